// libFuzzer target: the text-table loaders.
#include "texttable_testkit.h"

#include "vx2api/vxcore/vxerror.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Static initialisation runs once, so the do-nothing report sink is in place before the first
    // load.
    static bool quiet = (VxReportSetSink([](VxReportKind, const char*) {}), true);
    (void)quiet;
    texttablefuzz::RunOne(data, size);
    return 0;
}
