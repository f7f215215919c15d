// libFuzzer target: any bytes as a grass file (see grassfuzzinput.h).
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "game/editors/grassfuzzinput.h"
#include "vx2api/vxcore/vxerror.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool ready = [] {
        VxReportSetSink([](VxReportKind, const char*) {});
        return true;
    }();
    (void)ready;
    if (grassfuzz::Run(data, size) < 0) std::abort();
    return 0;
}
