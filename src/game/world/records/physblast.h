#pragma once
// PhysBlast: the description of a hit. Explosions, projectiles, contacts
// and melee blows fill one and hand it to PhysObj::TakeHit; a blast also
// says which bodies it pushes (impulse mask) and which it hurts (damage
// mask), tested against the physics object's kind. One concept with
// physobj: the hit and what it hits include each other.
#include "vx2api/vxcore/vxtypes.h"
#include "vx2api/vxmath/vxvec.h"

class RigidBody;

constexpr u32 PHYSBLAST_ALL_KINDS = 0xFFFF;
constexpr u16 PHYSBLAST_NO_ID = 0xFFFF;
constexpr u8 PHYSBLAST_SKIP_THROWN = 0x1;  // leaves out objects flying after a throw

struct PhysBlast {
    VuVec position;
    VuVec velocity;          // of the hitting thing; a melee blow's direction
    f32 force;
    f32 radius;
    f32 damageScale;
    f32 impulseScale;
    RigidBody* skipImpulse;  // pushed by nothing of this blast
    RigidBody* skipDamage;   // hurt by nothing of this blast
    const VxVec* offset;     // subtracted from the position before each body is measured
    const VuVec* positionOverride;  // where the hit lands on the object, when not the position
    u32 impactType;
    u32 side;
    u32 damageMask;
    u32 impulseMask;
    u32 attacker;            // handed on to the creature damage notification
    u16 id;
    u16 word;                // a melee blow's score word
    u8 flags;

    // Force, radius and both scales 1.0, both masks every kind, no id.
    void Init();
    // The blast on the bodies around its position (at least 15 searched, so
    // that large bodies are found by their surface): each body with mass
    // whose nearest surface point lies within its object's radius + the
    // blast's radius, and not on the centre itself, is pushed by
    // force x (1 - distance / reach) (unless the masks or the skipped body
    // say otherwise) and hit with this description. Whether any body was.
    bool Apply();
};
