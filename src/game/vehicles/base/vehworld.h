#pragma once
// What the vehicles ask of the world folder's physics objects and quick-cast
// pools: the placements of a type near a point, a placement's rotation and
// whether its object still stands, and the count of quick-cast entries
// around a point.
//
// The world folder lies below this one, so these are plain calls once its
// modules stand; until VehiclesInstallHooks fills an entry it stays null,
// and each caller does what it does without that manager: no light poles
// are found or drawn without the physics-object manager, and no waiting
// vehicle or pedestrian is seen without the quick-cast manager.
#include "vx2api/vxcore/vxtypes.h"
#include "vx2api/vxmath/vxmathtypes.h"

struct PhysPlacement;
struct VuMtx;

struct VehWorldLinks {
    // Up to most placements of the global physics-object type within radius
    // of centre (PhysObjQueryPlacements); their number.
    s32 (*placementsNear)(u16 type, const VxVec* centre, f32 radius, PhysPlacement** out, s32 most);
    // The placement's rotation: four signed bytes, a quaternion x 127.
    int (*placementRotation)(const PhysPlacement* placement, s8 out[4]);
    // 1 with the transform of its object's body when the placement is
    // present and spawned and its object is not released; else 0.
    int (*placementStanding)(const PhysPlacement* placement, VuMtx* out);
    // QuickCastManager::Query: the entries of the pools in poolMask within
    // radius of at; with kind >= 0 only those of that entry kind count.
    s32 (*quickCastCount)(const VxVec* at, f32 radius, u32 poolMask, s32 kind);
};

extern VehWorldLinks g_vehWorld;

// Fills the table (null clears it).
void VehWorldSetLinks(const VehWorldLinks* links);
