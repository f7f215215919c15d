// missionspeech: one spoken line of the level's speech table.
//
// Once triggered ("Start", or the once-only trigger) the module waits its
// delay, starts the line's voice and shows the speaker's head and text on
// the HUD, then finishes one second after the line's active time has run
// out. A trigger opens a window of 7.5 s: a voice channel that stays busy
// for longer means the line is not played at all (and the module never
// finishes by itself). A line placed in the world only runs down while the
// player is within both its radii, so it never finishes while he is away.
#include "game/missions/modules/missionspeech.h"

#include "game/missions/base/missionargs.h"
#include "game/missions/base/nameliteral.h"
#include "game/missions/manager/missionfactory.h"
#include "game/shell/creatureshooks.h"
#include "game/shell/gamestate.h"
#include "game/shell/gametime.h"
#include "game/shell/locator.h"
#include "game/shell/speech.h"
#include "vx2api/vxmath/vxmtx.h"

MISSION_MODULE_CLASS(MissionSpeech, 0x2f2f9177);

namespace {

constexpr u32 kKeySpeech = 0x2f2f9177;
constexpr u32 kKeyInnerRadius = 0xf65fb7bd;
constexpr u32 kKeyOuterRadius = 0xe6139b6b;
constexpr u32 kKeyDelay = 0x54feba36;
constexpr u32 kKeyLocator = 0x39157290;
constexpr u32 kKeyStart = 0xd4ca2b43;
constexpr u32 kKeyOnce = 0x8ecd16a3;
constexpr u32 kKeyNothing = 0x8425b087;

constexpr f32 kWindow = 7.5f;
constexpr f32 kSoon = 0.0001f;          // tried at the next update
constexpr f32 kRetry = 1.19e-7f;        // tried again next frame while the channel is busy
constexpr f32 kFinishAfter = -1.0f;     // finished one second after the line ran out

}  // namespace

bool MissionSpeech::TriggerKey(const char* text, u32 hash) {
    switch (hash) {
    case kKeyStart:
        delay = delaySetting > 0.0f ? delaySetting : kSoon;
        window = kWindow;
        return true;
    case kKeyOnce:
        if (!(speechFlags & SPEECH_ONCE_USED)) {
            const char* value = ArgValueAfterLiteral(text);
            if (text && value[0]) {
                ArgReadFloatOrMax(value, &delay);
            } else {
                delay = kSoon;
            }
            speechFlags |= SPEECH_ONCE_USED;
        }
        window = kWindow;
        return true;
    case kKeyNothing: return true;
    default: return false;
    }
}

void MissionSpeech::ParseArg(const char* text) {
    if (!text) return;
    const u32 hash = HashFromAtLiteral(text);
    const char* value = ArgValueAfterLiteral(text);
    switch (hash) {
    case kKeySpeech: line = SpeechFind(HashFromAtLiteral(value)); return;
    case kKeyInnerRadius: ArgReadFloatOrMax(value, &innerRadius); return;
    case kKeyOuterRadius: ArgReadFloatOrMax(value, &outerRadius); return;
    case kKeyDelay: ArgReadFloatOrMax(value, &delaySetting); return;
    case kKeyLocator: {
        LocatorTransform t;
        LocatorTransformInit(&t);
        VxMtxSetIdentity(&t.matrix);  // a locator that is not there places the line at the origin
        LocatorGetTransform(&t, HashFromAtLiteral(value));
        linePosition = VuVec(t.matrix.m[12], t.matrix.m[13], t.matrix.m[14]);
        speechFlags |= SPEECH_PLACED;
        return;
    }
    default:
        if (!TriggerKey(text, hash)) BaseParseArg(text);
        return;
    }
}

void MissionSpeech::Command(const char* text, u32 hash, int first) {
    const u32 h = text ? HashFromAtLiteral(text) : hash;
    if (!TriggerKey(text, h)) BaseCommand(text, hash, first);
}

bool MissionSpeech::MayRun() const {
    if (!(speechFlags & SPEECH_PLACED)) return true;
    VxVec player;
    if (!g_gameState.player || !g_shellCreature.position || !g_shellCreature.position(g_gameState.player, &player))
        return false;
    const f32 dx = player.x - linePosition.x, dy = player.y - linePosition.y, dz = player.z - linePosition.z;
    const f32 d2 = dx * dx + dy * dy + dz * dz;
    return d2 <= innerRadius * innerRadius && d2 <= outerRadius * outerRadius;
}

void MissionSpeech::Update() {
    if (!line) return;
    const f32 dt = GameFrameTime;
    if (playing && MayRun()) {
        remaining -= dt;
        if (remaining < kFinishAfter) {
            flags |= MODULE_FINISHED;
            remaining = 0.0f;
            playing = 0;
        }
    }
    if (delay > 0.0f && window > 0.0f) {
        delay -= dt;
        window -= dt;
        if (delay <= 0.0f) {
            if (SpeechPlay(line)) {
                remaining = line->activeTime;
                playing = 1;
            } else {
                delay = kRetry;
            }
        }
    }
    BaseUpdate();
}

void MissionSpeech::Release() {
    line = nullptr;
    MissionModule::Release();
}

f32 MissionSpeech::GetValue(const u32* words) {
    if (!words) return 0.0f;
    if (words[0] == MISSION_QUERY_END) return window > 0.0f ? (remaining > 0.0f ? remaining : 0.0f) : 0.0f;
    const u32* last = words;
    while (last[1] != MISSION_QUERY_END) ++last;
    const u32 one[2] = {*last, MISSION_QUERY_END};
    return BaseGetValue(one);
}
