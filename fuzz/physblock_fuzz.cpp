// libFuzzer target: any bytes as a scene image holding a physics block at
// its start, through the block's checks and, when accepted, its load into
// bodies and the static world and a few steps of the scene.
#include <cstddef>
#include <cstdint>

#include "gameapi/rigosdk/engine/blockfuzzinput.h"
#include "vx2api/vxcore/vxerror.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool quiet = [] {
        VxReportSetSink([](VxReportKind, const char*) {});
        return true;
    }();
    (void)quiet;
    RigoBlockFuzzRun(data, size);
    return 0;
}
