// missioncampathactor: one scripted camera move for a mission to wait on.
//
// The path starts on the first update that has an eye spline; the progress
// is the running path's elapsed share, 1.0 once no path runs, so a path
// that the game camera ends early reads as done too.
#include "game/missions/actors/missioncampathactor.h"

#include "game/fx/campath.h"
#include "game/missions/base/missionargs.h"
#include "game/missions/base/nameliteral.h"
#include "game/missions/manager/missionfactory.h"
#include "vx2api/vxcore/vxstr.h"

// Turns command words into the settings of one camera path, starts that path once and copies its
// elapsed share into the module's progress. Words come in through ParseArg or ClassHandleCommand,
// and both hand them to HandleCommand, which only stores values. Update chooses the start call
// from what is stored at that moment, so settings must arrive before the path starts; later ones
// wait until Start clears the started flag.
MISSION_MODULE_CLASS(MissionCameraPathActor, MISSION_CAMERA_PATH_TYPE);

namespace {

constexpr u32 kCmdDuration = 0x7cbc3aa6;
constexpr u32 kCmdHideHud = 0x6139a1fa;
constexpr u32 kCmdEased = 0x7be5335d;
constexpr u32 kCmdEye = 0xaff00bba;
constexpr u32 kCmdTarget = 0x5c67cd0b;
constexpr u32 kCmdPlayerSpline = 0xd9399bc5;

f32 Number(const char* value) {
    // Preset so that the result is defined even if the read stores nothing.
    f32 v = 0.0f;
    ArgReadFloatOrMax(value, &v);
    return v;
}

}  // namespace

MissionCameraPathActor::MissionCameraPathActor() { timeLeft = time; }

void MissionCameraPathActor::Start() {
    // Lets the next update start the path again, with the settings as they are then.
    started = 0;
    timeLeft = time;
}

void MissionCameraPathActor::Update() {
    if (!started && eyeSpline[0]) {
        // The order decides which setting wins: looking at the player comes before a target
        // spline, and a player spline given without a target falls through to the plain path.
        if (lookAtPlayer)
            CameraPathStartLookAtPlayer(eyeSpline, playerSpline, duration, hideHud);
        else if (targetSpline[0] && playerSplineGiven)
            CameraPathStartWithPlayerSpline(eyeSpline, targetSpline, playerSpline, duration, hideHud);
        else if (targetSpline[0])
            CameraPathStartWithTargetSpline(eyeSpline, targetSpline, duration, eased, hideHud);
        else
            CameraPathStart(eyeSpline, duration, eased, hideHud);
        started = 1;
    }
    BaseUpdate();
    // Set after BaseUpdate so that the path's share is the value that stays.
    progress = CameraPathProgress();
}

void MissionCameraPathActor::ParseArg(const char* text) {
    const u32 hash = HashFromAtLiteral(text);
    if (HandleCommand(text, hash) || HandleSpawnerCommand(text, hash)) return;
    BaseParseArg(text);
}

bool MissionCameraPathActor::ClassHandleCommand(const char* text, u32 hash) {
    return HandleCommand(text, hash) || MissionActor::ClassHandleCommand(text, hash);
}

bool MissionCameraPathActor::HandleCommand(const char* text, u32 hash) {
    // The value begins a fixed number of bytes into the text, so text without the literal mark is
    // refused before anything is read from there.
    if (!text || text[0] != NAME_LITERAL_MARK) return false;
    const char* value = text + NAME_LITERAL_SIZE;
    switch (hash) {
    case kCmdDuration: duration = Number(value); return true;
    case kCmdHideHud: hideHud = Number(value) != 0.0f; return true;
    case kCmdEased: eased = Number(value) != 0.0f; return true;
    case kCmdEye: ArgCopyString(value, eyeSpline, sizeof eyeSpline); return true;
    case kCmdTarget: {
        // The word is read into a buffer first because "Creature" is a mode and not a spline name;
        // it must not overwrite targetSpline.
        char word[MISSION_CAMERA_SPLINE_NAME];
        ArgCopyString(value, word, sizeof word);
        if (VxStrICmp(word, "Creature") == 0) lookAtPlayer = 1;
        else VxStrNCpy(targetSpline, word, sizeof targetSpline);
        return true;
    }
    case kCmdPlayerSpline:
        ArgCopyString(value, playerSpline, sizeof playerSpline);
        playerSplineGiven = 1;
        return true;
    default: return false;
    }
}
