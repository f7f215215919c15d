// missioncutscene: level cut-scenes started from mission scripts.
//
// The trigger keeps up to 32 cut-scene names, each selected by a key hash;
// the play command with a key plays the last entry of that key and the
// module finishes as soon as it has started it (it does not wait for the
// end). Other modules ask it whether the cut-scene of a key is playing. The
// cut-scene module plays the one cut-scene of its own name, waits for the
// cut-scene manager to stop playing it and can frame it with quarter-second
// fades. Both mark their cut-scenes as wanted so that the manager loads
// them ahead, and a cut-scene that cannot start yet (still loading) is
// tried again every frame. The cut-scenes themselves are the fx folder's,
// reached through its hooks; while they are absent nothing starts.
#include "game/missions/modules/missioncutscene.h"

#include "game/missions/base/missionargs.h"
#include "game/missions/base/missionhud.h"
#include "game/missions/base/nameliteral.h"
#include "game/missions/manager/missionfactory.h"
#include "game/shell/fxhooks.h"
#include "game/shell/gametime.h"

MISSION_MODULE_CLASS(MissionCutsceneTrigger, 0xcdcebc81);
MISSION_MODULE_CLASS(MissionCutscene, 0xe9b9014f);

namespace {

constexpr u32 kKeyEntry = 0xcdcebc81;
constexpr u32 kKeyEntryKey = 0xdcb1770b;
constexpr u32 kKeyNoFade = 0xf95373c2;

constexpr s32 kQueryKindPlaying = 1;
constexpr f32 kFadeSeconds = 0.25f;

bool TriggerCutScene(const char* name) {
    return g_shellFx.cutSceneTrigger && g_shellFx.cutSceneTrigger(name, 0, 1);
}
void SetWanted(const char* name) {
    if (g_shellFx.cutSceneSetWanted && name[0]) g_shellFx.cutSceneSetWanted(name);
}
void ClearWanted(const char* name) {
    if (g_shellFx.cutSceneClearWanted && name[0]) g_shellFx.cutSceneClearWanted(name);
}
bool CutScenePlaying() { return g_shellFx.cutScenePlaying && g_shellFx.cutScenePlaying(); }

}  // namespace

// ---- the trigger ----

void MissionCutsceneTrigger::Start() {
    state = CUTSCENE_IDLE;
    timeLeft = time;
}

bool MissionCutsceneTrigger::ClassCommand(const char* text, u32 hash) {
    const char* value = ArgValueAfterLiteral(text);
    switch (hash) {
    case kKeyEntry: {
        // Names past the 32nd are not kept: the list is full.
        if (entryCount >= CUTSCENE_TRIGGER_ENTRIES) return true;
        CutsceneTriggerEntry& e = entries[entryCount++];
        e = CutsceneTriggerEntry{};
        ArgCopyString(value, e.name, sizeof e.name);
        SetWanted(e.name);
        return true;
    }
    case kKeyEntryKey:
        if (entryCount > 0) {
            entries[entryCount - 1].key = HashFromAtLiteral(value);
            entries[entryCount - 1].keyed = 1;
        }
        return true;
    case CUTSCENE_PLAY_KEY:
        if (state == CUTSCENE_IDLE || state == CUTSCENE_DONE) {
            const u32 key = HashFromAtLiteral(value);
            current = -1;
            for (s32 i = 0; i < entryCount; ++i)
                if (entries[i].key == key) {
                    current = i;
                    state = CUTSCENE_REQUESTED;
                }
        }
        return true;
    default: return false;
    }
}

void MissionCutsceneTrigger::Update() {
    timeLeft -= GameFrameTime;
    if (state == CUTSCENE_REQUESTED && current >= 0 && current < entryCount) {
        if (TriggerCutScene(entries[current].name)) state = CUTSCENE_STARTED;
    } else if (state == CUTSCENE_STARTED) {
        flags |= MODULE_FINISHED;
        state = CUTSCENE_DONE;
    }
    BaseUpdate();
}

s32 MissionCutsceneTrigger::QueryState(const MissionStateQuery* query) {
    if (!query || query->kind != kQueryKindPlaying || !g_shellFx.cutSceneInstanceState) return 0;
    for (s32 i = 0; i < entryCount; ++i) {
        if (entries[i].key != query->keyHash) continue;
        const s32 s = g_shellFx.cutSceneInstanceState(entries[i].name);
        if (s == CUTSCENE_QUERY_PLAYING || s == CUTSCENE_QUERY_INSTANCE) return s;
    }
    return 0;
}

void MissionCutsceneTrigger::Release() {
    ClearWanted(name);
    MissionModule::Release();
}

// ---- the cut-scene of the module's name ----

void MissionCutscene::ApplyArgs() { SetWanted(name); }

void MissionCutscene::Start() {
    state = CUTSCENE_IDLE;
    timeLeft = time;
}

void MissionCutscene::Command(const char* text, u32 hash, int) {
    switch (text ? HashFromAtLiteral(text) : hash) {
    case CUTSCENE_PLAY_KEY:
        if (state == CUTSCENE_IDLE || state == CUTSCENE_DONE) state = CUTSCENE_REQUESTED;
        break;
    case kKeyNoFade: fadeFrame = 1; break;
    default: break;
    }
}

void MissionCutscene::Update() {
    timeLeft -= GameFrameTime;
    if (state == CUTSCENE_REQUESTED) {
        if (TriggerCutScene(name)) {
            state = CUTSCENE_STARTED;
            if (fadeFrame) MissionHudFadeSetHold(false);
        } else if (fadeFrame) {
            MissionHudFadeSetHold(true);
        }
    } else if (state == CUTSCENE_STARTED) {
        if (!CutScenePlaying()) {
            flags |= MODULE_FINISHED;
            if (fadeFrame) MissionHudFadeIn(kFadeSeconds);
            state = CUTSCENE_DONE;
        } else if (fadeFrame) {
            const f32 left = g_shellFx.cutSceneTimeRemaining ? g_shellFx.cutSceneTimeRemaining() : 0.0f;
            if (!MissionHudFade().FadingOut() && left <= kFadeSeconds) MissionHudFadeOut(kFadeSeconds);
        }
    }
    BaseUpdate();
}

void MissionCutscene::Release() {
    ClearWanted(name);
    MissionModule::Release();
}
