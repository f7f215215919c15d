// The effects manager.
//
// Made once, the third of the persistent things, at the first level start;
// from then on it loads each level's particle list ("Level.ptl" in the
// level's data folder) into a level effect set at level entry and starts the
// effects placed in it, releases every handle-started emitter and unloads
// that set at level exit, ages the streak trails each frame and draws them.
// At its making it sets up the VFX remap table of the shell (the VFX scene,
// the VFX module, "VFXRemap.cfg") and the trails' materials. A level without
// a scene, or without the file, has no level set; a level can be left twice
// and the second time does nothing.
//
// The VFX player and the world's PART objects, which the manager also drives
// in its passes, come with their own modules.
#include "game/fx/effectsman.h"

#include <cstdio>
#include <new>

#include "game/shell/gamemain.h"
#include "game/shell/gametime.h"
#include "game/shell/levelheap.h"
#include "game/shell/levelrecord.h"
#include "game/shell/levelstate.h"
#include "game/shell/vfxremap.h"
#include "gameapi/particle/parfile.h"
#include "gameapi/particle/parlist.h"
#include "gameapi/particle/vxparticleemit.h"
#include "vx2api/vxcore/vxfile.h"

EffectsMan* g_effectsMan = nullptr;

namespace {

constexpr uintptr_t kCursorAlign = 64;
constexpr u32 kEditorLevel = 2;  // the VFX Editor's target words: "Level"
constexpr u32 kEditorVfx = 4;    // "VFX"

void Align(u8** cursor) {
    if (cursor && *cursor) *cursor = (u8*)(((uintptr_t)*cursor + kCursorAlign - 1) & ~(kCursorAlign - 1));
}

}  // namespace

EffectsMan::EffectsMan(u8** cursor, u8** end) {
    type = QL_EFFECTSMANAGER;
    g_effectsMan = this;
    u8* limit = end ? *end : nullptr;
    void* memory = cursor ? LevelHeapAllocAt(cursor, limit, sizeof(VfxRemapTable), true) : nullptr;
    if (memory) {
        remapTable = new (memory) VfxRemapTable();
        VfxRemapTableInit(remapTable);
    }
    Align(cursor);
    thingsScene = g_thingsScene;
    const LevelState& ls = g_levelState;
    g_vxParticleThingsScene =
        ls.vfxEditor && (ls.vfxEditorTargets & kEditorVfx) && remapTable ? (void*)remapTable->scene : thingsScene;
    VfxRemapLoad();
    trails.Init(cursor, limit, EFFECTS_STREAK_TEXTURE, EFFECTS_STREAK_HORIZONTAL_TEXTURE);
    skipFlags |= EFFECTS_SKIP_BIT;
}

EffectsMan::~EffectsMan() {
    if (g_effectsMan == this) g_effectsMan = nullptr;
}

void EffectsMan::EnterLevel(LevelRecord* record, u8**, u8**) {
    LevelStateMemMarkStart();
    Reset();
    VxScene* scene = record ? record->scenes[0] : nullptr;
    if (scene) {
        const LevelState& ls = g_levelState;
        g_vxParticlePlacementScene = ls.vfxEditor && !(ls.vfxEditorTargets & kEditorLevel) ? thingsScene : scene;
        const char* folder = record->dataPath ? record->dataPath : "";
        VxParticleSetDataPaths("misc", "general", nullptr, folder, "Level", nullptr);
        g_parEditor.levelZoneSet = scene;
        char path[VX_FILE_NAME_MAX];
        if (std::snprintf(path, sizeof path, "%s\\Level.ptl", folder) < (int)sizeof path && VxFileExists(path)) {
            levelParticleSet = ParFileLoad(path, PAR_LIST_LEVEL, scene);
            if (levelParticleSet >= 0) ParListStartPending(levelParticleSet);
        }
    }
    LevelStateMemMarkEnd("EffectsMan EnterLevel");
}

void EffectsMan::ExitLevel(LevelRecord*, int) {
    VxParticleReleaseStarted();
    if (levelParticleSet >= 0) {
        ParListRelease(levelParticleSet);
        ParListDiscard(levelParticleSet);
        levelParticleSet = -1;
    }
}

void EffectsMan::Process(ThingContext*, VxPad**) { trails.Age(GameFrameTime, g_levelState.paused); }

void EffectsMan::Draw() {
    g_levelState.vfxDrawPending = 1;
    trails.Draw();
}

void EffectsMan::Reset() { trails.Clear(); }

thing* EffectsManConstruct(void* memory, u8** cursor, u8** end, u32) {
    return memory ? new (memory) EffectsMan(cursor, end) : nullptr;
}
