#pragma once
// Physics queries: what the game does to the level's physics world and its
// bodies without touching the kit itself. Ray casts with the level's
// surface filters, speed clamps, collision exclusion between two bodies,
// unpinning, pushes and lifts around a point. They keep no state of their
// own beyond the bodies they are given, and do nothing without a world
// (PhysWorldGet) where they need one.
//
// Main thread only (the frame's passes and the physics step's callbacks).
#include "vx2api/vxcore/vxtypes.h"
#include "vx2api/vxmath/vxvec.h"

class RigidBody;
struct RigoRay;
struct RigoRayHit;

// Bodies near a point: the kit gathers by position, at most this many.
constexpr s32 PHYS_NEAR_MOST = 1024;
// Searches that measure against a body's surface look at least this far,
// so that large bodies are not missed.
constexpr f32 PHYS_SEARCH_MIN = 15.0f;

// When the body's linear speed is above maximum, its velocity is scaled
// down to exactly the maximum; nothing otherwise.
void PhysClampBodySpeed(RigidBody* body, f32 maximum);
void PhysClampAngularSpeed5(RigidBody* body);

// Collision exclusion between two bodies: PhysIgnoreCollision and
// PhysRestoreCollision (physpairs.h).

// A ray through the world: for this cast only the terrain's surface-ignore
// mask gets extraSurfaceFlags ORed in. castFlags are the kit's
// (RIGO_CAST_SKIP_WORLD leaves the static world out), groupMask the shape
// groups it may hit. The body hit, null on a miss or without a world.
RigidBody* PhysRayCast(const RigoRay& ray, RigoRayHit* hit, u32 castFlags, u16 groupMask, u16 extraSurfaceFlags);
// A ray of *length from origin along a unit direction; on a hit *length
// becomes the hit's distance (and *point, when asked, the hit point),
// otherwise it stays. Whether something was hit.
bool PhysRayCastLength(const VuVec& origin, const VuVec& direction, f32* length, u16 groupMask,
                       u16 extraSurfaceFlags, VuVec* point = nullptr);

// Bodies with mass within max(radius, 15) of the point whose objects are not
// keep-pinned are unfrozen and unpinned when their surface lies closer than
// radius.
void PhysUnpinInRadius(const VuVec& point, f32 radius);

// A push away from centre, by the horizontal distance d of reference from
// it: f = (d - inner) / (outer - inner) up to 1.0, nothing below 0.01. A
// held object makes the player drop it at full push and is not moved;
// otherwise the body gets the velocity change dir x f and every body within
// 15 of centre that lies within its object's radius + extraRadius gets the
// impulse dir' x f x 10 (a creature half of it as a velocity).
void PhysObjPushFrom(const VuVec& centre, const VuVec& reference, RigidBody* body, f32 extraRadius, f32 inner,
                     f32 outer);

// Bodies within radius of centre (at most 32), but skip, frozen ones and
// objects of skipMask, that are nearly at rest vertically get the upward
// velocity change lift x clamp(1 - d / radius, minimum, maximum) and are
// woken; objects of kind 32 only when they have contacts this frame.
void PhysLiftInRadius(const VuVec& centre, f32 radius, f32 lift, f32 minimum, f32 maximum, RigidBody* skip,
                      u32 skipMask);

// Small helpers other folders use.
u32 ExplosionTypeIndexOf(const char* name);
// -1 for a null or empty name, else the PART type of that name.
s32 PartTypeFindOrNone(const char* name);
// -1 for type -1, else an emitter of the type at the point for one burst.
s32 PartStartEmitterOrNone(s32 type, const VuVec* position);
// The frame time follows the clock again.
void ClearFixedFrameRate();
