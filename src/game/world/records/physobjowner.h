#pragma once
// What a PhysObj asks of others: the operations of its owner, one row per
// body kind, and the world's own services that sit above the records.
//
// Damage rides the PhysObj. A hit on a record whose owner field names a
// creature goes on to that creature through the row of the record's kind:
// the creatures folder fills the rows of its kinds (4 a creature's own body,
// 8 a robot's vehicle form) from its install. Records of the other kinds (2
// scenery, 16 a direct-drive vehicle, 32 a managed object) are given no
// owner, so their rows stay empty. A row entry left null means the owner
// has no such handling; the record then does what it does for an object
// without an owner.
//
// The world services are explosions, quick-cast targets and the projectile
// manager's shots, built in this folder above the records; the folder's glue
// fills them, all but the firing of a shot, which the creatures' glue fills
// (it hands the shot to the state that fired it). A null entry: no explosion
// goes off, no target is registered, nothing flies.
#include "vx2api/vxcore/vxtypes.h"
#include "vx2api/vxmath/vxmathtypes.h"

class Creature;
class RigidBody;
struct PhysObj;
struct PhysBlast;
struct VuVec;
struct VuMtx;

struct PhysObjOwnerOps {
    // CreatureTakeDamage: the owner's damage handling for a hit on obj.
    void (*takeDamage)(Creature* owner, f32 damage, u32 hitParam, PhysObj* obj, u32 impactType, u32 recoilType,
                       u32 attacker, const PhysBlast* hit);
    // CreatureTakeImpact: the hit reaction of an owner immune to the impact.
    void (*takeImpact)(Creature* owner, u32 hitParam, PhysObj* obj, u32 impactType, u32 recoilType);
    // CreatureGetPhysObj: the record of the owner's active body (its own or
    // its vehicle's).
    PhysObj* (*activeRecord)(Creature* owner);
    // The owner's state word; bit 14 lets objects it threw score.
    u32 (*stateWord)(Creature* owner);
    // What a run-over reads of the owner's character definition: its mass
    // value (the fifth word) and its three run-over speed limits; 0 when it
    // has none.
    int (*runOverValues)(Creature* owner, f32* mass, f32 limits[3]);
};

// The row of a body kind (2, 4, 8, 16 or 32); an unknown kind has an empty
// row. Setting copies the row; null clears it.
void PhysObjSetOwnerOps(u32 kind, const PhysObjOwnerOps* ops);
const PhysObjOwnerOps& PhysObjOwnerOpsOf(u32 kind);
void PhysObjClearOwnerOps();

struct PhysObjWorldOps {
    // ExplodeAt: an explosion of a type (EFX_ index) at a position for a side.
    void (*explodeAt)(u32 side, const VuVec* position, u32 explosionType);
    // QuickCastManager::Add: one target for this frame in one of the pools.
    void (*quickCastAdd)(const VxVec* position, f32 radius, u32 pool, u32 kind, RigidBody* owner, u32 flag);
    // The projectile manager: ProjectileManager::FireFrom of one projectile
    // of a type (0..69) from a start along a unit direction for a side, with
    // its owner, a target record (null none), the carrier's motion as anchor
    // (null none) and an aim point (null none), a non-zero handle when it
    // flew; ProjectileManager::CountLive of a type and owner; and whether a
    // type's definition launches physics objects. Null: nothing flies, none
    // live, no type is physical.
    u32 (*projectileFireFrom)(s32 type, const VuVec* start, const VuVec* direction, u32 side, const void* owner,
                              const void* target, const VuVec* anchor, const VuVec* aimPoint);
    s32 (*projectileCountLive)(s32 type, const void* owner);
    int (*projectileIsPhysical)(s32 type);
    // A physics object of a type launched from a matrix with a velocity as
    // a projectile of its owner at a target (PhysMan::SpawnThrown, then
    // ProjectileManager::AdoptPhysObj); 0 when none was made.
    u32 (*projectileLaunchPhysical)(s32 type, const VuMtx* matrix, const void* owner, const void* target);
    // A collision's damage to the buildings at a contact point: building
    // radius up to radiusMax, the source's kind and physics-object type, and
    // whether a thrown object hit (then the damage has no limit).
    void (*collisionHitBuildings)(const VuVec* point, f32 radiusMax, u32 sourceKind, u32 type, u32 byThrown);
    // QuickCastManager::Query: the owners of this frame's targets of the
    // pools in poolMask within radius of centre, at most `most`; 0 without
    // the quick-cast manager.
    u32 (*quickCastOwners)(const VuVec* centre, f32 radius, u32 poolMask, const void** owners, u32 most);
};
extern PhysObjWorldOps g_physObjWorld;
void PhysObjSetWorldOps(const PhysObjWorldOps* ops);  // null clears
