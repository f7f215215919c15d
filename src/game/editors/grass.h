#pragma once
// Grass clumps: the clump table and the individually placed instances, the
// seeded placement that turns a clump into instance transforms, the ground
// records that make it follow the terrain, the eight grass sets, and the
// grass file's save and load over the table. Main thread only.
#include "game/editors/grassfile.h"
#include "vx2api/vxmath/vxmtx.h"

constexpr int GRASS_SETS = 8;
constexpr int GRASS_CLUMPS = 256;            // the clump table's capacity
constexpr int GRASS_INDIVIDUAL_SLOTS = 32;   // clumps in individual mode at once
constexpr int GRASS_PER_SLOT = 256;          // entries of one individual slot
constexpr u8 GRASS_AREA_LEGACY = 1, GRASS_AREA_CIRCLE = 2, GRASS_AREA_SQUARE = 3, GRASS_AREA_GRID = 4;
constexpr u8 GRASS_DIST_LEGACY = 1, GRASS_DIST_RANDOM = 2, GRASS_DIST_LINEAR = 3, GRASS_DIST_BELL = 4;

struct GrassClump {
    s32 object;  // placement scene object, -1 for none
    s32 count;   // 0: a free record
    f32 centre[3];
    f32 size, wind;
    s32 collide;
    f32 bendHeight;
    u8 set, area, distribution, mode;
    s32 seed;
    f32 minimumSize, maximumSize;
    s16 tiltA, tiltB;
    f32 fadeStart, fadeEnd;
    s16 individualSlot;  // -1 for none
    u8 terraining, tilting;
    f32 terrainOffset;
    s32 first;  // its transforms and ground records start here in the shared buffers
};

struct GrassSet {
    u8 active, transformsBuilt, built;
    const void* scene;
};

struct GrassState {
    GrassClump clumps[GRASS_CLUMPS];
    GrassIndividual individual[GRASS_INDIVIDUAL_SLOTS][GRASS_PER_SLOT];
    u8 slotUsed[GRASS_INDIVIDUAL_SLOTS];
    GrassSet sets[GRASS_SETS];
    VuMtx* transforms;     // GRASS_INSTANCES_MAX of them, made at init
    GrassGround* ground;   // GRASS_INSTANCES_MAX of them
    s32 groundCursor;      // the end of the ground data in use
    s32 instancesInUse;    // counted by the last set builds
    int selected;          // -1 for none
    VxVec cursor;
};

GrassState* Grass();
// Makes the shared buffers (once) and empties every table and set.
void GrassInit();
void GrassClear();

GrassGround GrassGroundProbe(const VxVec* position);
void GrassBuildClumps(int set, int ground);
void GrassBuildSet(int set);
void GrassRebuildAll();

int GrassFileSave(const char* path);  // 1 when written whole
int GrassFileLoad(const char* path, const void* scene);  // 1 when a file was read
int GrassSelectNearest(f32 maxDistanceSquared);
