// The effects manager.
//
// Made once, the third of the persistent things, at the first level start;
// from then on it loads each level's particle list ("Level.ptl" in the
// level's data folder) into a level effect set at level entry (on the
// loader's worker) and starts the effects placed in it at its first
// pre-process (on the main thread), releases every handle-started emitter and
// unloads that set at level exit, ages the streak trails each frame and draws them.
// At its making it sets up the VFX remap table of the shell (the VFX scene,
// the VFX module, "VFXRemap.cfg"), the PART type table with the general PART
// list, the VFX script file and the trails' materials. Each frame its
// pre-process steps the VFX player and the PART clock (by nothing while the
// game is paused, unless the VFX Editor holds a sequence) and its draw pass
// draws the PART objects and the trails. A level without a scene, or without
// its files, has no level set and no level PART list; a level can be left
// twice and the second time does nothing. The VFX player and the PART system
// are reached through their hooks; without them their steps do nothing.
#include "game/fx/effectsman.h"

#include <cstdio>
#include <new>

#include "game/shell/editorshooks.h"
#include "game/shell/fxhooks.h"
#include "game/shell/gamemain.h"
#include "game/shell/gametime.h"
#include "game/shell/levelheap.h"
#include "game/shell/levelrecord.h"
#include "game/shell/levelstate.h"
#include "game/shell/playview.h"
#include "game/shell/renderhooks.h"
#include "game/shell/vfxremap.h"
#include "game/shell/worldhooks.h"
#include "gameapi/particle/parfile.h"
#include "gameapi/particle/parlist.h"
#include "gameapi/particle/vxparticleemit.h"
#include "vx2api/vxcore/vxfile.h"

EffectsMan* g_effectsMan = nullptr;

namespace {

constexpr uintptr_t kCursorAlign = 64;
constexpr s32 kPartGeneral = 0, kPartLevel = 1;  // PART list kinds
constexpr u32 kEveryShadowMap = 0xFFFFFFFFu;  // a caster mask of every map in use
const char* const kPartTypeNames[EFFECTS_PART_TYPES] = {nullptr, "LEV01", "GEN01", "NOTHERE"};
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
    if (g_shellWorld.partSystemInit) g_shellWorld.partSystemInit(EFFECTS_PART_TYPE_COUNT, cursor, limit);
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
    const int previous = g_shellRender.materialSetClass ? g_shellRender.materialSetClass(EFFECTS_PART_MATERIAL_CLASS) : 0;
    if (g_shellWorld.partListLoad && VxFileExists(EFFECTS_GENERAL_PART_LIST)) {
        generalPartList = g_shellWorld.partListLoad(EFFECTS_GENERAL_PART_LIST, kPartGeneral, thingsScene);
        if (generalPartList >= 0 && g_shellWorld.partListStart) g_shellWorld.partListStart(generalPartList);
    }
    if (g_shellRender.materialSetClass) g_shellRender.materialSetClass(previous);
    RefreshPartTypes();
    if (g_shellFx.vfxScriptRead) g_shellFx.vfxScriptRead(EFFECTS_VFX_SCRIPT, cursor, limit, ls.editors);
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
        if (g_shellEditor.grassLevel) g_shellEditor.grassLevel(folder);
        char path[VX_FILE_NAME_MAX];
        if (std::snprintf(path, sizeof path, "%s\\Level.ptl", folder) < (int)sizeof path && VxFileExists(path)) {
            // Loaded here, on the loader's worker; started on the main thread,
            // as a start measures from the camera the loading screen moves.
            levelParticleSet = ParFileLoad(path, PAR_LIST_LEVEL, scene);
            levelSetStartPending = levelParticleSet >= 0;
        }
        if (g_shellWorld.partListLoad && std::snprintf(path, sizeof path, "%s/Level.par", folder) < (int)sizeof path &&
            VxFileExists(path)) {
            levelPartList = g_shellWorld.partListLoad(path, kPartLevel, scene);
            if (levelPartList >= 0 && g_shellWorld.partListStart) g_shellWorld.partListStart(levelPartList);
        }
    }
    RefreshPartTypes();
    LevelStateMemMarkEnd("EffectsMan EnterLevel");
}

void EffectsMan::ExitLevel(LevelRecord*, int) {
    levelSetStartPending = 0;
    if (g_shellEditor.grassLevel) g_shellEditor.grassLevel(nullptr);
    VxParticleReleaseStarted();
    if (levelPartList >= 0) {
        if (g_shellWorld.partListStop) g_shellWorld.partListStop(levelPartList);
        levelPartList = -1;
    }
    if (levelParticleSet >= 0) {
        ParListRelease(levelParticleSet);
        ParListDiscard(levelParticleSet);
        levelParticleSet = -1;
    }
    RefreshPartTypes();
}

void EffectsMan::RefreshPartTypes() {
    for (int i = 0; i < EFFECTS_PART_TYPES; ++i)
        partTypes[i] = kPartTypeNames[i] && g_shellWorld.partTypeFind ? g_shellWorld.partTypeFind(kPartTypeNames[i]) : -1;
}

void EffectsMan::PreProcess(ThingContext*, VxPad**) {
    if (levelSetStartPending) {
        levelSetStartPending = 0;
        ParListStartPending(levelParticleSet);
    }
    // The VFX Editor keeps its sequences playing while the game is paused.
    const bool editing = g_shellFx.vfxEditorActive && g_shellFx.vfxEditorActive();
    const f32 step = g_levelState.paused && !editing ? 0.0f : GameFrameTime;
    if (g_shellFx.vfxUpdate) g_shellFx.vfxUpdate(step);
    if (g_shellWorld.partUpdate) g_shellWorld.partUpdate(step);
}

void EffectsMan::Process(ThingContext*, VxPad**) { trails.Age(GameFrameTime, g_levelState.paused); }

void EffectsMan::Draw() {
    g_levelState.vfxDrawPending = 1;
    // While shadow maps are drawn the PART objects cast into every one of
    // them; the trails cast none.
    const bool shadows = LevelStateShadowMapsOn();
    if (shadows) ShadowFrustumDrawMask(kEveryShadowMap);
    if (g_shellWorld.partDraw) g_shellWorld.partDraw(g_levelState.paused);
    if (shadows) ShadowFrustumDrawMask(0);
    trails.Draw();
}

void EffectsMan::Reset() {
    if (g_shellFx.vfxReset) g_shellFx.vfxReset();
    if (g_shellWorld.partReset) g_shellWorld.partReset();
    trails.Clear();
}

thing* EffectsManConstruct(void* memory, u8** cursor, u8** end, u32) {
    return memory ? new (memory) EffectsMan(cursor, end) : nullptr;
}
