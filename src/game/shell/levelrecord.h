#pragma once
// One level's definition as the level cycle reads it: the record that a
// LEVEL block of the main configuration file fills, and the current one.
// These are the fields the loader, the module creation and the frame use;
// the block reader's other fields join them in the same record.
#include "game/shell/shellhooks.h"
#include "vx2api/vxcore/vxtypes.h"

struct VxScene;

constexpr int LEVEL_SCENES = 8;
constexpr int LEVEL_EXTRA_MODULES = 32;
constexpr u32 LEVEL_FLAG_FACTION_A = 0x1;

struct LevelRecord {
    const char* name;
    const char* path;
    const char* dataPath;
    const char* sceneNames[LEVEL_SCENES];
    VxScene* scenes[LEVEL_SCENES];
    ShellSpecial skySpecial;
    u32 backgroundColour;  // BACKGROUNDCOLOUR
    const char* playerCharacter;
    const char* startCharacter;
    const char* controllerScreenCharacter;
    s32 levelIndex;
    const char* extraModuleNames[LEVEL_EXTRA_MODULES];  // one per EXTRATHING line
    u32 extraModuleValues[LEVEL_EXTRA_MODULES];
    u32 extraModuleCount;
    u32 levelHeapUsed;   // main-heap bytes in use after this level's last load
    VxScene* thingsScene;
    u32 levelFlags;
    LevelRecord* next;
};

// The level being played (or set up); null between levels.
extern LevelRecord* g_currentLevel;

// Whether the current level is the frontend ("FrontEnd", any case).
bool LevelIsFrontEnd(const LevelRecord* record);
