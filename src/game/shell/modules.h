#pragma once
// Module creation by name: the game-wide managers, created once, and the
// level's modules, created at each load from the level record's extra
// module names.
//
// The classes live in the subsystems that own them; each registers a
// factory for its module here at start-up (ThingFactoryRegister). Creating
// a module takes its memory from the level heap, cleared, constructs it with
// the factory, registers it and closes a memory mark named after it. A
// module whose factory is not registered, or whose factory yields nothing,
// is not registered (its mark is still recorded).
#include <atomic>

#include "vx2api/vxcore/vxtypes.h"

class thing;
struct LevelRecord;

enum ThingModule : int {
    MODULE_DEBUG_RADAR = 0,
    MODULE_QUICKCAST_MANAGER,  // QuickCastManager
    MODULE_PROJECTILE_MANAGER,
    MODULE_SCENE_MANAGER,
    MODULE_GAME_CAMERA,
    MODULE_VEHICLES_DD,
    MODULE_VEHICLES,
    MODULE_CREATURE_MANAGER,
    MODULE_VEHICLE_MANAGER,
    MODULE_MODULE_MANAGER,  // ModuleManager
    MODULE_LEVEL_MANAGER,
    MODULE_HELP_MANAGER,  // HelpManager
    MODULE_LEVEL_TRANQUILITY,
    MODULE_LEVEL_QATAR,
    MODULE_LEVEL_HOOVER_EXT,
    MODULE_LEVEL_AIRBASE,
    MODULE_LEVEL_CITY,
    MODULE_RADAR_MANAGER,
    MODULE_TARGET_MANAGER,
    MODULE_DRAW3DTO2D_MANAGER,
    MODULE_PEDESTRIANS,
    MODULE_STATMAN,
    MODULE_FLOW_MANAGER,
    MODULE_PHYSMAN,
    MODULE_BUILDINGFX_MAN,
    MODULE_START_SCREEN,
    MODULE_CVIEW,
    MODULE_PICKUP_MANAGER,
    MODULE_ROADBLOCKS,
    MODULE_SOUND_MANAGER,  // SoundMgr
    MODULE_GAME_MANAGER,
    MODULE_CUTSCENE_MANAGER,
    MODULE_EFFECTS_MANAGER,  // EffectsMan
    MODULE_SCRIPTS,  // Scripts, the AI script system
    MODULE_COUNT
};

constexpr u32 PROJECTILE_RECORDS = 30;
constexpr u32 STATMAN_ENTRIES = 32;

// Constructs the module in memory (size bytes, cleared, 16-byte aligned).
// cursor and end are the heap's, for modules that take more memory; the
// argument is the count some modules are made with. Returns the thing to
// register, or null.
typedef thing* (*ThingConstructFunc)(void* memory, u8** cursor, u8** end, u32 argument);
struct ThingFactory {
    u32 size;
    ThingConstructFunc construct;
};
void ThingFactoryRegister(ThingModule module, u32 size, ThingConstructFunc construct);
void ThingFactoriesClear();

// Creates one module: memory mark, memory, construction, registration.
thing* CreateModule(ThingModule module, u32 argument, u8** cursor, u8** end, const char* markLabel);

// The sound manager once it exists: the loading screen reaches it from the
// main thread while the loader registers things on the worker.
extern std::atomic<thing*> g_soundManager;

void GlobalThingsInit(u8** cursor, u8** end);
void CreateGameManagers(u8** cursor, u8** end);
void CreateLevelModules(u8** cursor, u8** end);
void CreateManagerByName(LevelRecord* record, const char* name, u32 value, u8** cursor, u8** end);
