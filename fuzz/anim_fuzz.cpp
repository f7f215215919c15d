// libFuzzer target: any bytes as an animation image (or an event track),
// through the checked relocation and, when accepted, every sampler.
#include <cstddef>
#include <cstdint>

#include "vx2api/vxanim/animfuzzinput.h"
#include "vx2api/vxcore/vxerror.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool quiet = [] {
        VxReportSetSink([](VxReportKind, const char*) {});
        return true;
    }();
    (void)quiet;
    AnimFuzzRun(data, size);
    return 0;
}
