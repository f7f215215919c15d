#pragma once
// The physics block of a converted scene file and its records, as the
// renderer's loader leaves them in the scene image (pointer words resolved).
#include "gameapi/rigosdk/geometries/convexmesh.h"
#include "gameapi/rigosdk/geometries/kdterrain.h"
#include "vx2api/vxcore/vxptr32.h"
#include "vx2api/vxmath/vxmtx.h"

// Blocks below this version carry no physics the kit reads.
constexpr s32 RIGO_BLOCK_MIN_VERSION = 10;
// From this version on, terrains carry edge flags.
constexpr s32 RIGO_BLOCK_EDGE_VERSION = 12;
// Up to this version a flags byte of 1 means a frozen platform.
constexpr s32 RIGO_BLOCK_OLD_FLAGS_VERSION = 14;
constexpr int RIGO_GEOMS_PER_OWNER = 1000;

// Body record flags.
constexpr u8 RIGO_BODY_DYNAMIC = 1;
constexpr u8 RIGO_BODY_PLATFORM = 2;
constexpr u8 RIGO_BODY_FROZEN = 4;
constexpr u8 RIGO_BODY_ADD = 16;

// Geom record kinds.
constexpr s8 RIGO_GEOM_SPHERE = 1;
constexpr s8 RIGO_GEOM_CAPSULE = 2;
constexpr s8 RIGO_GEOM_BOX = 3;
constexpr s8 RIGO_GEOM_CONVEX = 4;
constexpr s8 RIGO_GEOM_TERRAIN = 5;

struct RigoBodyRecord {
    f32 mass;
    u8 unused4[4];
    VxPtr32<const char> name;
    u8 flags;
    u8 unused13;
    s16 special;    // scene object index, -1 none
    s16 placement;  // placement matrix index, -1 none
    u8 unused18[14];
};
static_assert(sizeof(RigoBodyRecord) == 32, "body record layout");

struct RigoGeomRecord {
    s8 kind;
    u8 unused1;
    s16 owner;      // body record index, -1 the static world
    s16 placement;  // placement matrix index, -1 none
    s16 index;      // convex mesh or terrain record index
    f32 a, b, c;
};
static_assert(sizeof(RigoGeomRecord) == 20, "geom record layout");

struct RigoPhysicsBlock {
    s32 version;
    s32 bodyCount;
    VxPtr32<const RigoBodyRecord> bodies;
    u8 unused12[8];
    s32 geomCount;
    VxPtr32<const RigoGeomRecord> geoms;
    u8 unused28[12];
    VxPtr32<const ConvexMeshRecord> meshes;
    u8 unused44[4];
    VxPtr32<const VuMtx> meshReferences;
    u8 unused52[4];
    VxPtr32<const VuMtx> placements;
    u8 unused60[4];
    VxPtr32<const KdTerrainRecord> terrains;
    VxPtr32<const KdTerrainRecord> levelTerrain;
    VxPtr32<const VxPtr32<const u16>> terrainEdges;
    VxPtr32<const u16> levelEdges;
};
static_assert(sizeof(RigoPhysicsBlock) == 80, "physics block layout");
static_assert(offsetof(RigoPhysicsBlock, geomCount) == 20, "physics block layout");
static_assert(offsetof(RigoPhysicsBlock, meshes) == 40, "physics block layout");
static_assert(offsetof(RigoPhysicsBlock, placements) == 56, "physics block layout");
static_assert(offsetof(RigoPhysicsBlock, levelEdges) == 76, "physics block layout");
