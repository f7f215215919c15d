// libFuzzer target: any bytes as a scene file, loaded from memory on a
// headless device and, when accepted, copied, walked and freed, with the
// oracle that nothing outlives a refused or a freed scene.
#include <cstddef>
#include <cstdint>

#include "vx2api/vx3d/scenefuzzinput.h"
#include "vx2api/vxcore/vxerror.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool quiet = [] {
        VxReportSetSink([](VxReportKind, const char*) {});
        return true;
    }();
    (void)quiet;
    SceneFuzzRun(data, size);
    return 0;
}
