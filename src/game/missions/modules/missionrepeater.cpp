// missionrepeater: a command sent on a timer.
//
// Scripts pulse another module with it (a spawner told to act every few
// seconds) instead of writing a loop: every interval the module of the
// target name with the repeater's owner is sent the command hash, a given
// number of times or, with a count of -1, until the repeater is released.
// The last send finishes the module. A target that is not there gets
// nothing (it is reported once) and the timing goes on. While a proximity
// gate holds the module (its skip-once flag) the interval starts over
// every held frame.
#include "game/missions/modules/missionrepeater.h"

#include "game/missions/base/missionargs.h"
#include "game/missions/base/nameliteral.h"
#include "game/missions/manager/missionfactory.h"
#include "game/missions/manager/modulemanager.h"
#include "game/shell/gametime.h"

MISSION_MODULE_CLASS(MissionRepeater, 0x9c5fe27b);

namespace {

constexpr u32 kKeyInterval = 0xb538d092;
constexpr u32 kKeyTarget = 0x48f49417;
constexpr u32 kKeyMessage = 0xb6d36068;
constexpr u32 kKeyRepeats = 0xfd144eff;

}  // namespace

bool MissionRepeater::ClassCommand(const char* text, u32 hash) {
    const char* value = ArgValueAfterLiteral(text);
    switch (hash) {
    case kKeyInterval: ArgReadFloatOrMax(value, &interval); return true;
    case kKeyTarget: targetName = HashFromAtLiteral(value); return true;
    case kKeyMessage: message = HashFromAtLiteral(value); return true;
    case kKeyRepeats: {
        f32 n = 0.0f;
        ArgReadFloatOrMax(value, &n);
        // "max" or a count past the integers repeats as often as an integer can.
        repeats = n >= 2147483520.0f ? 0x7FFFFFFF : n <= -2147483520.0f ? -0x7FFFFFFF : (s32)n;
        return true;
    }
    default: return false;
    }
}

void MissionRepeater::UpdateAlways() {
    if (flags & MODULE_SKIP_ONCE) nextIn = interval;
}

void MissionRepeater::Update() {
    if (nextIn > 0.0f) {
        nextIn -= GameFrameTime;
        if (nextIn <= 0.0f) {
            bool send = true;
            if (repeats == REPEATER_FOREVER) {
                nextIn = interval;
            } else if (repeats <= 0) {
                send = false;
            } else if (--repeats > 0) {
                nextIn = interval;
            } else {
                flags |= MODULE_FINISHED;
            }
            if (send) {
                if (MissionModule* target = ModuleManager::FindModule(targetName, owner))
                    target->Command(nullptr, message, 1);
                else
                    ModuleManager::ReportMissing(targetName, "A repeater");
            }
        }
    }
    BaseUpdate();
}
