// libFuzzer target: the level sound list and the command file readers (see
// shelltext_harness.h).
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "shelltext_harness.h"
#include "vx2api/vxcore/vxerror.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool ready = [] {
        VxReportSetSink([](VxReportKind, const char*) {});
        VxFileInit();
        shelltextfuzz::Setup("/tmp/brindlemark_shelltext_fuzz_" + std::to_string(getpid()));
        return true;
    }();
    (void)ready;
    if (shelltextfuzz::RunOne(data, size) < 0) std::abort();
    return 0;
}
