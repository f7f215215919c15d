// libFuzzer target: the LevelLocal vehicle blocks (see levellocal_harness.h).
#include "levellocal_harness.h"
#include "vx2api/vxcore/vxerror.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool ready = [] {
        VxReportSetSink([](VxReportKind, const char*) {});
        levellocalfuzz::Setup();
        return true;
    }();
    (void)ready;
    levellocalfuzz::RunOne(data, size);
    return 0;
}
