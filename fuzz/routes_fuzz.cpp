// libFuzzer target: the route network reader and what runs over a network
// (see routes_harness.h).
#include "routes_harness.h"
#include "vx2api/vxcore/vxerror.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool ready = [] {
        VxReportSetSink([](VxReportKind, const char*) {});
        routesfuzz::Setup();
        return true;
    }();
    (void)ready;
    routesfuzz::RunOne(data, size);
    return 0;
}
