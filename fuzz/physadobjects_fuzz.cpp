// libFuzzer target: a level's advert-object file (see world_harness.h).
#include "vx2api/vxcore/vxerror.h"
#include "world_harness.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool ready = [] {
        VxReportSetSink([](VxReportKind, const char*) {});
        return true;
    }();
    (void)ready;
    worldfuzz::RunAdverts(data, size);
    return 0;
}
