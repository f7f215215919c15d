// libFuzzer target: a level's building-effects file (see world_harness.h).
#include "vx2api/vxcore/vxerror.h"
#include "world_harness.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool ready = [] {
        VxReportSetSink([](VxReportKind, const char*) {});
        return true;
    }();
    (void)ready;
    worldfuzz::RunBuildFx(data, size);
    return 0;
}
