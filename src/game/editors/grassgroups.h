#pragma once
// The grass instance groups: one per clump of a built set, in two pools
// (wind and still), each over the clump's transforms with its fade
// distances and bounds, and the draw that shows them: every instance of a
// group within its fade end of the camera is drawn as the clump's scene
// object, faded out between fade start and fade end. Also the level's own
// grass: the level entry names its folder (from the loader's worker), and
// the main thread's next grass draw loads "Level.gra" from it against the
// placement scene. Main thread only, but for GrassLevelRequest.
#include "game/editors/grass.h"

constexpr int GRASS_GROUPS = 256;  // in each pool
constexpr f32 GRASS_NO_GROUND = 2000000.0f;

struct GrassGroup {
    u8 used, wind;
    const VuMtx* transforms;
    s32 first, count;
    void* collisionWorld;
    const void* scene;
    s16 object;
    s32 collide;
    f32 fadeEndSquared, fadeSpan;  // fade end squared; end - start
    f32 windStrength, bendHeight;
    f32 windConstants[3];
    VxVec centre;
    f32 radiusSquared;
};

// A group over a clump's transforms: the first free of its pool, null when
// the pool is full.
GrassGroup* GrassGroupCreate(int wind, const GrassClump& clump, const VuMtx* transforms);
// Releases every group of a pool (wind 1) and frees it.
void GrassGroupsReset(int wind);
const GrassGroup* GrassGroupAt(int wind, int index);  // null for a free one or out of range
int GrassGroupCount(int wind);

// Where a group's instances are drawn: the scene object and matrix with an
// opacity. The renderer's faded special draw unless a test gives its own.
typedef void (*GrassDrawSink)(const void* scene, int object, const VuMtx* matrix, f32 opacity);
void GrassSetDrawSink(GrassDrawSink sink);
// Draws every group as seen from the camera position.
void GrassDrawGroups(const VxVec& camera);

// The level entry's request, from any thread: the level's data folder, or
// null at level exit (the grass is cleared).
void GrassLevelRequest(const char* folder);
// The pending request carried out and the groups drawn from the current
// camera (the shell's world draw).
void GrassWorldDraw();
