// libFuzzer target: the light editor's operations on any light set the
// reader accepts (see rtleditfuzzinput.h).
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "gameapi/rtl/rtleditfuzzinput.h"
#include "vx2api/vxcore/vxerror.h"
#include "vx2api/vxmath/vxtrig.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool ready = [] {
        VxReportSetSink([](VxReportKind, const char*) {});
        VxSineTableInit();
        return true;
    }();
    (void)ready;
    if (rtleditfuzz::Run(data, size) < 0) std::abort();
    return 0;
}
