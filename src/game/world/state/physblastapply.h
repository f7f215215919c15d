#pragma once
// Applying a blast to the bodies of the world: every body whose shape
// reaches into the blast's sphere (its position within the radius plus its
// record's radius) is pushed along the blast's direction, when its kind is
// in the impulse mask, and hit (PhysObj::TakeHit), when its kind is in the
// damage mask. The blast's skip bodies are left out of each part.
#include "vx2api/vxcore/vxtypes.h"

struct PhysBlast;
struct VuVec;
class RigidBody;

constexpr f32 PHYSBLAST_APPLY_RADIUS_MAX = 15.0f;
constexpr s32 PHYSBLAST_APPLY_BODIES = 64;

// A blast: radius at most 15. Whether any body was reached.
bool PhysBlastApply(const PhysBlast* blast);
// A melee blow: 0 nothing reached, 1 bodies reached and none took damage,
// 2 an object took damage.
s32 PhysBlastApplyMelee(const PhysBlast* blast);
// Shoves the loose bodies within radius of point away from it with
// strength times a fall-off 1 - d/r held between the two factors; the
// excluded body and bodies of the excluded kind are left.
void PhysBlastBodies(const VuVec& point, f32 radius, f32 strength, f32 maxFactor, f32 minFactor,
                     const RigidBody* excluded, u32 excludedKind);
