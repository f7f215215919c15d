// libFuzzer target: any bytes as a ".rtl" light set or a burnout file
// (the first byte picks which), through the readers' checks and, when
// accepted, through the grid, the animation and a write and read back.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "gameapi/rtl/rtlfuzzinput.h"
#include "vx2api/vxcore/vxerror.h"
#include "vx2api/vxmath/vxtrig.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool ready = [] {
        VxReportSetSink([](VxReportKind, const char*) {});
        VxSineTableInit();
        return true;
    }();
    (void)ready;
    if (RtlFuzzRun(data, size) < 0) std::abort();
    return 0;
}
