// libFuzzer target: any bytes as a level script run by a robot of the
// creature manager through the game's own condition and action tables (see
// gameaifuzzinput.h).
#include <cstddef>
#include <cstdint>

#include "game/ai/gameaifuzzinput.h"
#include "vx2api/vxcore/vxerror.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool quiet = [] {
        VxReportSetSink([](VxReportKind, const char*) {});
        return true;
    }();
    (void)quiet;
    gameaifuzz::RunOne(data, size);
    return 0;
}
