#pragma once
// What the creatures ask of the world folder's managers that come after
// the records: scorch marks, pickups, the quick-cast pool of creatures, the
// push of loose bodies around a point, the static world's rays with their
// surface.
//
// The world folder lies below this one, so these become plain calls once
// its managers stand; until the world's install fills an entry it stays
// null, and each caller does what the game does without that manager: no
// scorch mark is left, no pickup dropped, no creature found in a radius, no
// body pushed, no surface found under a foot.
#include "vx2api/vxcore/vxtypes.h"
#include "vx2api/vxmath/vxmathtypes.h"

class Creature;
class BuildingInstance;
struct VuMtx;
struct VuVec;

constexpr int CREATURE_RADIUS_CANDIDATES = 512;  // creatures one radius query gathers at most

struct CreatureWorldLinks {
    // AddScorchMark: a decal on the static world below point, turned by heading.
    void (*addScorchMark)(const VuVec* point, u16 heading, f32 size, f32 verticalSpeed);
    // PickupManager::Spawn: a pickup of kind 1..5 at the matrix; 0 refused.
    int (*pickupSpawn)(s32 kind, const VuMtx* matrix);
    // QuickCastManager::Query of the creature pool: up to most creatures
    // whose entries lie within radius of centre; their number.
    s32 (*creaturesInRadius)(const VuVec* centre, f32 radius, Creature** out, s32 most);
    // PhysObjPushFrom on each loose body within radius of centre.
    void (*pushBodiesFrom)(const VuVec* centre, f32 radius, f32 strength, f32 inner, f32 falloff);
    // A ray against the static world: 1 on a hit with its point and surface type.
    int (*staticRay)(const VuVec* origin, const VuVec* direction, f32 length, VuVec* hit, u32* surface);
    // 1 when the building's section nearest a point is of the building's
    // stop surface, which no robot climbs past; null: no wall stops a climb.
    int (*buildingStopsClimb)(BuildingInstance* building, const VuVec* point);
};

extern CreatureWorldLinks g_creatureWorld;

// Fills the table (null clears it).
void CreatureWorldSetLinks(const CreatureWorldLinks* links);
