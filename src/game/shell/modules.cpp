// modules: the game's managers and level modules, created by name.
//
// The game-wide modules exist from the first level load to the end of the
// run: the sound manager (with the registry's time bar, at the "Once Only
// Before CFG" stage), then the game manager, the cut-scene manager, the
// effects manager and the AI scripts (at "Once Only"); the registry count
// after them is the persistent count. Every other module belongs to a level
// and is created at its load from the record's extra module list, in list
// order, behind the persistent ones. Names are compared without regard to
// case; a name no row knows creates nothing.
#include "game/shell/modules.h"

#include "game/shell/fxhooks.h"
#include "game/shell/levelheap.h"
#include "game/shell/levelrecord.h"
#include "game/shell/levelstate.h"
#include "game/shell/renderhooks.h"
#include "game/shell/thing.h"
#include "vx2api/vxcore/vxerror.h"
#include "vx2api/vxcore/vxstr.h"

std::atomic<thing*> g_soundManager{nullptr};

namespace {

ThingFactory g_factories[MODULE_COUNT];

// One row of the name table: up to 12 modules, each with its mark label.
struct ModuleStep {
    ThingModule module;
    const char* label;
    u32 argument;
};
constexpr int kStepsMax = 12;
struct ModuleRow {
    const char* name;
    int perLevel;  // one of the chain of per-level classes
    ModuleStep steps[kStepsMax];
};

// Stands for the shockwave module in a row: made on first request.
constexpr ThingModule kShockWaves = MODULE_COUNT;

const ModuleRow kRows[] = {
    {"DebugRadar", 0, {{MODULE_DEBUG_RADAR, "DebugRadar", 0}}},
    {"Standard",
     0,
     {{MODULE_QUICKCAST_MANAGER, "QuickCast Manager", 0},
      {MODULE_PROJECTILE_MANAGER, "ProjectileManager", PROJECTILE_RECORDS},
      {MODULE_SCENE_MANAGER, "Scene Manager", 0},
      {MODULE_GAME_CAMERA, "GameCamera", 0},
      {MODULE_VEHICLES_DD, "Vehicles_DD", 0},
      {MODULE_VEHICLES, "Vehicles", 0},
      {MODULE_CREATURE_MANAGER, "Cre Man B", 0},
      {MODULE_VEHICLE_MANAGER, "VehicleManager", 0},
      {MODULE_MODULE_MANAGER, "Module Manager", 0},
      {MODULE_LEVEL_MANAGER, "level mgr code", 0},
      {MODULE_HELP_MANAGER, "Help Manager", 0},
      {kShockWaves, "ShockWaves", 0}}},
    {"GameCam", 0, {{MODULE_GAME_CAMERA, "GameCamera", 0}}},
    {"LevelTranquility", 1, {{MODULE_LEVEL_TRANQUILITY, "Level Tranquility", 0}}},
    {"LevelQatar", 1, {{MODULE_LEVEL_QATAR, "Level Qatar", 0}}},
    {"LevelHooverInt", 1, {{MODULE_LEVEL_HOOVER_EXT, "Level hooverInt", 0}}},
    {"LevelHooverExt", 1, {{MODULE_LEVEL_HOOVER_EXT, "Level hooverExt", 0}}},
    {"LevelAirBase", 1, {{MODULE_LEVEL_AIRBASE, "Level AirBase", 0}}},
    {"LevelCity", 1, {{MODULE_LEVEL_CITY, "Level City", 0}}},
    {"LevelHexamar", 1, {{MODULE_LEVEL_CITY, "Level Hexamar", 0}}},
    {"SceneManager", 0, {{MODULE_SCENE_MANAGER, "Scene Manager", 0}}},
    {"RadarManager", 0, {{MODULE_RADAR_MANAGER, "Radar Manager", 0}}},
    {"TargetManager", 0, {{MODULE_TARGET_MANAGER, "Target Manager", 0}}},
    {"Draw3Dto2DManager", 0, {{MODULE_DRAW3DTO2D_MANAGER, "Draw3Dto2D Manager", 0}}},
    {"Pedestrians", 0, {{MODULE_PEDESTRIANS, "Pedestrian Manager", 0}}},
    {"StatMan", 0, {{MODULE_STATMAN, "StatMan", STATMAN_ENTRIES}}},
    {"FlowManager", 0, {{MODULE_FLOW_MANAGER, "Flow Manager", 0}}},
    {"PhysMan", 0, {{MODULE_PHYSMAN, "PhysMan", 0}}},
    {"BuildingFXMan", 0, {{MODULE_BUILDINGFX_MAN, "BuildingFXMan", 0}}},
    {"StartScreen", 0, {{MODULE_START_SCREEN, "StartScreen", 0}}},
    {"CView", 0, {{MODULE_CVIEW, "CView", 0}}},
    {"PickupManager", 0, {{MODULE_PICKUP_MANAGER, "PickupManager", 0}}},
    {"RoadBlocks", 0, {{MODULE_ROADBLOCKS, "RoadBlocks", 0}}},
    {"LevelManager", 0, {{MODULE_LEVEL_MANAGER, "level mgr code", 0}}},
};

void CreateStep(const ModuleStep& step, u8** cursor, u8** end) {
    if (step.module == kShockWaves) {
        LevelStateMemMarkStart();
        thing* t = g_shellFx.shockWavesGet ? g_shellFx.shockWavesGet(cursor, end) : nullptr;
        ThingRegister(t);
        LevelStateMemMarkEnd(step.label);
        return;
    }
    CreateModule(step.module, step.argument, cursor, end, step.label);
}

}  // namespace

void ThingFactoryRegister(ThingModule module, u32 size, ThingConstructFunc construct) {
    if (module < 0 || module >= MODULE_COUNT) {
        VX_WARNING("thing factory %d outside the module table", (int)module);
        return;
    }
    g_factories[module] = ThingFactory{size, construct};
}

void ThingFactoriesClear() {
    for (ThingFactory& f : g_factories) f = ThingFactory{0, nullptr};
}

thing* CreateModule(ThingModule module, u32 argument, u8** cursor, u8** end, const char* markLabel) {
    LevelStateMemMarkStart();
    thing* t = nullptr;
    if (module >= 0 && module < MODULE_COUNT && g_factories[module].construct) {
        const ThingFactory& f = g_factories[module];
        void* memory = LevelHeapAllocAt(cursor, end ? *end : nullptr, f.size, true);
        if (memory) t = f.construct(memory, cursor, end, argument);
    }
    ThingRegister(t);
    LevelStateMemMarkEnd(markLabel);
    return t;
}

void GlobalThingsInit(u8** cursor, u8** end) {
    g_thingCount = 0;
    g_thingPersistentCount = 0;
    LevelStateMemMarkStart();
    g_thingTimeBar = g_shellRender.timeBarCreate ? g_shellRender.timeBarCreate(16) : nullptr;
    TimingsInit();
    LevelStateMemMarkEnd("TimingBars");
    g_soundManager.store(CreateModule(MODULE_SOUND_MANAGER, 0, cursor, end, "Sound Manager Code"),
                         std::memory_order_release);
}

void CreateGameManagers(u8** cursor, u8** end) {
    CreateModule(MODULE_GAME_MANAGER, 0, cursor, end, "Game Manager Code");
    CreateModule(MODULE_CUTSCENE_MANAGER, 0, cursor, end, "Cutscene Manager Code");
    CreateModule(MODULE_EFFECTS_MANAGER, 0, cursor, end, "Effects Manager Code");
    CreateModule(MODULE_SCRIPTS, 0, cursor, end, "game AI code");
    g_thingPersistentCount = g_thingCount;
}

void CreateLevelModules(u8** cursor, u8** end) {
    LevelRecord* record = g_currentLevel;
    if (!record) return;
    u32 count = record->extraModuleCount;
    if (count > LEVEL_EXTRA_MODULES) {
        VX_WARNING("level %s lists %u extra modules; %d are created", record->name ? record->name : "",
                   count, LEVEL_EXTRA_MODULES);
        count = LEVEL_EXTRA_MODULES;
    }
    for (u32 i = 0; i < count; ++i)
        CreateManagerByName(record, record->extraModuleNames[i], record->extraModuleValues[i], cursor, end);
}

void CreateManagerByName(LevelRecord* record, const char* name, u32 value, u8** cursor, u8** end) {
    (void)record;
    (void)value;
    if (!name) return;
    bool perLevelDone = false;
    for (const ModuleRow& row : kRows) {
        if (row.perLevel && perLevelDone) continue;
        if (VxStrICmp(name, row.name) != 0) continue;
        if (row.perLevel) perLevelDone = true;
        for (const ModuleStep& step : row.steps) {
            if (!step.label) break;
            CreateStep(step, cursor, end);
        }
    }
}
