#pragma once
// Burnout sets: a level's bright-spot glare, its defaults, its exposure
// transitions and up to 32 placed spots, and the burnout file they are kept
// in (see burnout.cpp; the writer is burnoutwriter.h).
#include "vx2api/vxcore/vxtypes.h"
#include "vx2api/vxmath/vxmathtypes.h"

constexpr int BURNOUT_MAX_SPOTS = 32;
constexpr s32 BURNOUT_VERSION = 4;          // written; 1 to 4 are read
constexpr int BURNOUT_RUN_WORDS = 6;
constexpr u32 BURNOUT_FILE_SPOT_SIZE = 32;  // position and five values
constexpr u32 BURNOUT_FILE_MAX = 1u << 20;  // larger files are refused
// The parts of the default burnout file name, "%s\\%s.%s".
constexpr const char* BURNOUT_DEFAULT_FOLDER = ".";
constexpr const char* BURNOUT_DEFAULT_NAME = "burnout";
constexpr const char* BURNOUT_DEFAULT_EXTENSION = "bur";
// What the editor tells the designer.
constexpr const char* BURNOUT_LOADED_TEXT = "Loaded OK";
constexpr const char* BURNOUT_SAVED_TEXT = "Saved OK";
constexpr const char* BURNOUT_SAVE_ERROR_TEXT = "File Save Error";

struct BurnoutSpot {
    u32 inUse;
    VxVec position;
    f32 threshold;
    f32 intensity;
    f32 flare;
    f32 radius;
    f32 falloff;
};
static_assert(sizeof(BurnoutSpot) == 9 * 4, "burnout spot layout");

struct BurnoutSet {
    f32 threshold;            // the level defaults
    f32 intensity;
    f32 flare;
    f32 run[BURNOUT_RUN_WORDS];  // the burnout editor's; run[1] is the current intensity
    u32 changed;              // set to 1 by a load
    f32 normalRate;           // the exposure transitions
    f32 overshootRate;
    f32 overshootCutIn;
    f32 overshootAmount;
    f32 overbrightCap;
    f32 overdarkCap;
    BurnoutSpot spots[BURNOUT_MAX_SPOTS];
    u32 usedCount;
    s32 selected;             // -1 none
    f32 defaultRadius;
    f32 defaultFalloff;
    u32 spare;
};
static_assert(sizeof(BurnoutSet) == 309 * 4, "burnout set layout");

// The defaults: every spot free, no selection, the transitions' defaults,
// default radius 1.0 and fall-off 0.2.
void BurnoutSetInit(BurnoutSet* set);
// Frees every spot and reads a file into the set: 1 when it was read, 0
// when it is missing or refused (the spots then stay free).
int BurnoutLoad(const char* path, BurnoutSet* set);
// The same from the bytes of a file in memory.
int BurnoutReadImage(BurnoutSet* set, const void* bytes, u64 size);
// Selects the used spot nearest to the editor's cursor whose squared
// distance is below the limit (any distance for a negative limit); the
// selected spot stays when the cursor lies exactly on it.
void BurnoutSelectNearest(f32 limit, BurnoutSet* set);
// "%s\\%s.%s" from a folder, a name and an extension, each of them the
// default when null or empty: 1 when it fits.
int BurnoutMakePath(char* out, int size, const char* folder, const char* name, const char* extension);
