#pragma once
// What the vehicles ask of the world folder's physics objects and quick-cast
// pools: the placements of a type near a point, a placement's rotation and
// whether its object still stands, and the count of quick-cast entries
// around a point; and what the ground vehicles set off in it (explosions,
// blasts) and ask of its pools while they avoid and ram.
//
// The world folder lies below this one: VehiclesInstallHooks fills every
// entry with the world's own calls, and the vehicles' base records reach
// them through this table. A null entry (a test that leaves it) is a
// service that is not there, and each caller does what it does without it;
// the entries themselves find nothing without their managers: no light
// poles without the physics-object manager, no waiting vehicle or
// pedestrian without the quick-cast manager.
#include "vx2api/vxcore/vxtypes.h"
#include "vx2api/vxmath/vxmathtypes.h"
#include "vx2api/vxmath/vxvec.h"

class RigidBody;
struct PhysBlast;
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

// What a ground vehicle sets off: an explosion of a type (102 none: no
// particles or sound of its own, the sizes as given) at a position for a
// side, with at most one particle slot (39 none).
struct VehExplosion {
    u32 type = 102;
    VuVec position;
    u32 side = 0;
    f32 radius = 0.0f;
    f32 force = 0.0f;
    f32 buildingRadiusMin = 0.0f;
    f32 buildingRadiusMax = 0.0f;
    f32 buildingDamageStart = 0.0f;
    f32 buildingDamageEnd = 0.0f;
    u32 particle = 39;
};

// The first hit of a query of the gathered quick-cast candidates.
struct VehCastHit {
    VuVec point;
    VuVec normal;
    f32 distance = 0.0f;
    f32 radius = 0.0f;  // the entry's
    u32 kind = 0;
    RigidBody* owner = nullptr;
};

// The ground vehicles' calls into the world's explosions, blasts, physics
// queries and quick-cast pools; a null entry: no explosion, no push, no
// clamp, no target gathered or found.
struct VehWorldOps {
    void (*detonate)(const VehExplosion* request);     // DetonateExplosion
    void (*blastApply)(const PhysBlast* blast);        // PhysBlast::Apply
    void (*clampBodySpeed)(RigidBody* body, f32 speed);  // PhysClampBodySpeed
    // QuickCastManager: the current range squared, and back to its default.
    void (*quickCastSetRange)(f32 rangeSquared);
    void (*quickCastResetRange)();
    // GatherNear: the candidates of the pools in poolMask within radius,
    // leaving out one body; QueryCandidates: the first along a segment, 1
    // with it in hit.
    void (*quickCastGatherNear)(const VxVec* at, f32 radius, u32 poolMask, const RigidBody* leaveOut);
    int (*quickCastQueryCandidates)(const VxVec* from, const VxVec* direction, f32 length, VehCastHit* hit);
};

extern VehWorldLinks g_vehWorld;
extern VehWorldOps g_vehWorldOps;
void VehWorldSetOps(const VehWorldOps* ops);  // null clears

// Fills the table (null clears it).
void VehWorldSetLinks(const VehWorldLinks* links);
