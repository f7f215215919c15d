// libFuzzer target: any bytes as a level's mission script, through the AI
// loader with the mission action rows, the script pre-pass, module creation
// and the Module Manager's passes (see missionsfuzzinput.h).
#include <cstddef>
#include <cstdint>

#include "game/missions/manager/missionsfuzzinput.h"
#include "vx2api/vxcore/vxerror.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool quiet = [] {
        VxReportSetSink([](VxReportKind, const char*) {});
        return true;
    }();
    (void)quiet;
    MissionsFuzzRun(data, size);
    return 0;
}
