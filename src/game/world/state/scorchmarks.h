#pragma once
// Scorch marks: the ground decals that explosions, landings and slams
// leave, cracks for small ones and burnt ground for large ones, textured
// to suit the surface (road, grass or sand). A mark takes the static
// world's triangles under it, clipped to its box and lifted a little off
// the ground, and fades with distance from the camera. At most 32 exist;
// with all in use, the least visible one (out of view, far, small) makes
// room, never one made in the same frame. A mark within 2.0 of another is
// not added, nor one with nothing of the static world under it; surfaces
// steeper than 60 degrees take no part of a mark.
//
// The store is reset, and the ground-decal materials found again, at each
// level's entry. Main thread only.
#include "vx2api/vxcore/vxtypes.h"
#include "vx2api/vxmath/vxvec.h"

struct VxMaterial;

constexpr int SCORCH_MARKS = 32;
constexpr int SCORCH_TRIANGLES = 32;
constexpr int SCORCH_MATERIALS = 9;
constexpr f32 SCORCH_SIZE_MOST = 4.0f;
constexpr f32 SCORCH_NEAR = 2.0f;
constexpr u16 SCORCH_IN_USE = 0x1;
constexpr u32 SCORCH_GREY = 0x7F7F7F7Fu;

enum ScorchMaterial : u32 {
    SCORCH_ROAD_CRACKS = 0,
    SCORCH_ROAD_BURNT,
    SCORCH_GRASS_CRACKS,
    SCORCH_GRASS_BURNT,
    SCORCH_SAND_CRACKS,
    SCORCH_SAND_BURNT,
    SCORCH_TYRE_TRACKS,
    SCORCH_SHADOW_CIRCLE,
    SCORCH_SHADOW_SQUARE,
};

struct ScorchMark {
    VuVec centre;
    u32 material;
    f32 size[4];  // half width, height, half depth, 1.0
    f32 rotation;  // degrees about Y
    u16 triangleCount;
    u16 colourIndex;  // the triangle whose fade the next draw sets
    VuVec triangles[SCORCH_TRIANGLES][3];
    f32 uv[SCORCH_TRIANGLES][3][2];
    u32 colours[SCORCH_TRIANGLES];
    f32 radius;
    u32 created;  // the game's frame counter
    u16 tag;
    u16 flags;
};

struct ScorchMarks {
    ScorchMark marks[SCORCH_MARKS];
    u32 word1, word0;

    bool IsNear(const VuVec& point) const;
    ScorchMark* TakeSlot();
    void ReleaseTag(u16 tag);
    void Reset();
    void Draw();
    // The decal of a taken mark from the clipped polygons of the ground.
    void Build(ScorchMark* mark, const struct DecalPolygons& polygons);
    // The eviction score of a mark seen from a camera (higher goes first).
    static f32 Score(const ScorchMark& mark, const VuVec& eye, const VuVec& right, const VuVec& forward, f32 viewSlope);
    // The ground-decal materials found at level entry (null not found).
    static VxMaterial* GetMaterial(u32 slot);
    static void FindMaterials();
};
extern ScorchMarks g_scorchMarks;
extern s32 g_scorchMarkCount;

// A mark at the point (the caller lifts it slightly) of a requested size.
void AddScorchMark(ScorchMarks* store, const VuVec& point, f32 size);
// The ground of a mark whose centre, rotation and size are set: the static
// world's triangles in its box, built into its decal (none without ground).
void ScorchMarkFetch(ScorchMarks* store, ScorchMark* mark);
// A mark's triangles into the open primitive batch.
void ScorchMarkEmit(const ScorchMark& mark);
