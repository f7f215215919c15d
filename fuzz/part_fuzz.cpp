// libFuzzer target: any bytes as a PART file (see partfuzzinput.h).
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "game/world/records/partfuzzinput.h"
#include "vx2api/vxcore/vxerror.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool ready = [] {
        VxReportSetSink([](VxReportKind, const char*) {});
        return true;
    }();
    (void)ready;
    if (partfuzz::Run(data, size) < 0) std::abort();
    return 0;
}
