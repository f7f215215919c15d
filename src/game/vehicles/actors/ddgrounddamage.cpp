// ddgrounddamage: what a ground vehicle suffers (ddgroundvehicle.h): the
// damage modes and the wreck sequence (burning, the first blast, the
// explosion, removal), the crash explosion of a hard impact, and the
// vehicle's quick-cast targets of each frame.
//
// Mode 1 (from creation): energy gone, the vehicle burns for 6 s: smoke at
// once, fire, the pedestrians' danger sphere and the fire sound from the
// 2 s mark, a first blast at 4 s, the explosion at 4.65 s, and it is
// switched off one update later. Mode 2 (after a hard throw, or a burning
// vehicle the player's side keeps hitting): the explosion at once. Mode 0:
// switched off the moment the energy falls below 0.
#include "game/shell/creatureshooks.h"
#include "game/shell/gametime.h"
#include "game/vehicles/actors/ddgroundvehicle.h"
#include "game/vehicles/actors/ddvehicle.h"
#include "game/vehicles/base/vehmath.h"
#include "game/vehicles/base/vehworld.h"
#include "game/world/managers/physdebris.h"
#include "game/world/records/effectids.h"
#include "game/world/records/pfxloop.h"
#include "game/world/records/physblast.h"
#include "game/world/records/physobjowner.h"
#include "gameapi/rigosdk/entities/rigidbody.h"
#include "gameapi/rigosdk/entities/rigidmass.h"
#include "vx2api/vxmath/vxrand.h"

namespace {

constexpr u32 EFX_GENERIC_CAR = 42;
constexpr f32 kCrashThreshold = 15.0f;

// Callers get the side as a small number, the form that the explosion and blast records take.
u32 SideOf(const PhysObj& o) { return (o.flags0 & PHYSOBJ_F0_SIDE) >> 2; }

// Chooses only between the two explosion sounds in PlayExplosionSound; the blast and its particles
// are the same for both groups. A type missing from the list gets the medium sound.
bool LargeExplosion(u32 type) {
    switch (type) {
    case DDRIVETYPE_BUS:
    case DDRIVETYPE_HUMVEE:
    case DDRIVETYPE_CONVOYTRUCK:
    case DDRIVETYPE_SHILKA:
    case DDRIVETYPE_COMSTRUCK:
    case DDRIVETYPE_ALDRIXCAR:
    case DDRIVETYPE_DRONECEMENTMIXER:
    case DDRIVETYPE_HACKMAWCAR:
    case DDRIVETYPE_CORVATHCAR:
    case DDRIVETYPE_GRUNDELCAR:
    case DDRIVETYPE_DRONETOWTRUCK:
    case DDRIVETYPE_ALDRIXCAR_Q1:
        return true;
    default:
        return false;
    }
}

void Detonate(const VehExplosion& e) {
    if (g_vehWorldOps.detonate) g_vehWorldOps.detonate(&e);
}

}  // namespace

// Runs last in Update. The timer counts down, so the marks below are seconds left, not seconds
// burnt: from 6 s, 4.0 left is the 2 s mark and 1.35 left is 4.65 s. Modes 1 and 2 both end
// through the countdown, which is why it comes before the modes.
void DDGroundVehicle::UpdateWreck() {
    const f32 dt = GameFrameTime;
    if (wreckTimer > 0.0f) {
        flags |= DDG_WRECK;
        wreckTimer -= dt;
        if (wreckTimer <= 0.0f) {
            if (owner && owner->destroyedCallback) owner->destroyedCallback(owner);
            SetActive(false, false);
            physObj.serial = 0;
            return;
        }
    }
    const f32 energy = physObj.energy;
    if (damageMode == 0) {
        // Exactly 0 keeps a mode 0 vehicle going, where modes 1 and 2 already count it as
        // destroyed. Update skips an inactive vehicle, so the callback runs once.
        if (energy < 0.0f) {
            SetActive(false, false);
            if (owner && owner->destroyedCallback) owner->destroyedCallback(owner);
        }
        return;
    }
    if (damageMode == 2) {
        if (energy <= 0.0f) {
            Explode();
            ThrowDebris();
            // Shorter than a usual frame (about 0.017 s at 60 frames per second), so the next
            // update runs the timer out and takes the removal branch above.
            wreckTimer = 0.01f;
            physObj.ReleaseLink();
            if (physObj.IsHeld()) physObj.detonationTimer = -1;
        }
        return;
    }
    if (!(wreckTimer > 0.0f)) {
        // The DDG_WRECK test keeps one wreck from starting a second sequence; SetActive clears the
        // bit when the vehicle is switched on again. A player's vehicle catches fire with up to 1
        // energy left.
        if ((energy <= 0.0f || (IsPlayerDriven() && energy <= 1.0f)) && !(flags & DDG_WRECK)) {
            wreckTimer = WRECK_BURN_TIME;
            wreckStage = WRECK_BURNING;
        }
        return;
    }
    // The wreck sequence.
    if (!physObj.IsHeld() && (physObj.flags1 & PHYSOBJ_F1_HIT_BY_SIDE1) && wreckTimer < 5.0f) damageMode = 2;
    const VuVec p = ChassisPosition();
    VuMtx o = Chassis()->transform;
    o.m[12] = o.m[13] = o.m[14] = 0.0f;
    o.m[15] = 1.0f;
    PfxEmitOriented(PFX_SMOKE, 30, &p, &o);
    if (wreckTimer < 4.0f) {
        PfxEmitOriented(PFX_FIRE, 60, &p, &o);
        PfxEmitOriented(PFX_FIREA, 30, &p, &o);
        PfxEmitOriented(PFX_FIREB, 30, &p, &o);
        PedRegisterDanger(&physObj, 4, false, 4.0f);
        SfxPlayAt(SFX_ONFIRE, &p, 1.0f);
    }
    // The stage lets each blast happen once. A frame long enough to carry the timer from above 2.0
    // to below 1.35 still runs both in order, because the stage set here satisfies the next test.
    if (wreckTimer < 2.0f && wreckStage == WRECK_BURNING) {
        const u32 side = SideOf(physObj) | ((physObj.flags0 & PHYSOBJ_F0_SIDE_AFTER) >> 4);
        VuVec centre = p;
        if (Chassis()->mass) centre = Chassis()->mass->position;
        WreckPop(side, &centre, 3.0f, 10000.0f, Chassis());
        PlayExplosionSound();
        wreckStage = WRECK_POPPED;
    }
    if (wreckTimer < 1.35f && wreckStage == WRECK_POPPED) {
        Explode();
        ThrowDebris();
        physObj.ReleaseLink();
        if (physObj.IsHeld()) physObj.detonationTimer = -1;
        wreckTimer = 0.01f;
        wreckStage = WRECK_EXPLODED;
    }
}

void DDGroundVehicle::Explode() {
    VehExplosion e;
    e.type = EFX_GENERIC_CAR;
    e.position = ChassisPosition();
    e.side = SideOf(physObj);
    e.particle = PFX_DEBRIS;
    Detonate(e);
    PfxPlay(PFX_CAREXPLODETYRES1, &e.position, 0);  // a one-shot emitter of the whole effect
}

void DDGroundVehicle::PlayExplosionSound() {
    const VuVec p = ChassisPosition();
    SfxPlayAt(LargeExplosion(driveType) ? SFX_EXPLOSION_VEHICLE_LARGE : SFX_EXPLOSION_VEHICLE_MED, &p, 0.5f);
}

void DDGroundVehicle::ThrowDebris() {
    if (!(flags2 & DDG2_THROW_DEBRIS) || !g_physDebris || !Chassis()) return;
    const u8 kinds[4] = {18, 18, 18, 18};
    g_physDebris->Queue(Chassis(), 15.0f, kinds, 4);
}

// Blasts the surroundings, then throws the wreck itself. The blast skips the body for both impulse
// and damage, so its throw comes from the random velocities below. Without a body only the blast
// happens.
void WreckPop(u32 side, const VuVec* position, f32 radius, f32 force, RigidBody* body) {
    PfxPlay(PFX_SHOCKWAVE, position, 0);  // a one-shot
    PhysBlast blast;
    blast.Init();
    blast.position = *position;
    blast.force = force;
    blast.radius = radius;
    blast.skipImpulse = blast.skipDamage = body;
    blast.impactType = 0;
    blast.side = side;
    if (g_vehWorldOps.blastApply) g_vehWorldOps.blastApply(&blast);
    if (!body) return;
    body->Wake();
    if (!body->mass) return;
    // Separate draws fix the order of the random numbers, which C++ leaves open between function
    // arguments. With all six at 0.5 the body gains 12.5 upward and no sideways motion or spin.
    const f32 r1 = VxRandFloat(), r2 = VxRandFloat(), r3 = VxRandFloat();
    body->mass->linearVelocity.AddAssign(VuVec(2.0f * (r1 - 0.5f), 5.0f * r2 + 10.0f, 2.0f * (r3 - 0.5f)));
    const f32 r4 = VxRandFloat(), r5 = VxRandFloat(), r6 = VxRandFloat();
    body->mass->angularVelocity.AddAssign(VuVec(5.0f * (r4 - 0.5f), 5.0f * (r5 - 0.5f), 5.0f * (r6 - 0.5f)));
}

// work[1] decides whether there is an explosion, work[0] how strong it is: a work[0] of 40 gives f
// = 25 * 0.02 = 0.5, so a force of 25000 and building damage from 0.5 to 0.1. From 65 on the force
// is the full 50000.
void DDGroundVehicle::CrashExplosion() {
    const f32 w1 = physObj.work[0], w2 = physObj.work[1];
    if (w2 <= 0.05f) return;
    if (w2 > kCrashThreshold && crashCooldown <= 0) {
        const f32 f = ClampFloat((w1 - kCrashThreshold) * 0.02f, 0.0f, 1.0f);
        VehExplosion e;
        e.position = ChassisPosition().Add(VuVec(0.0f, 0.25f, 0.0f));
        e.radius = 9.0f;
        e.force = 50000.0f * f;
        e.buildingRadiusMin = 1.0f;
        e.buildingRadiusMax = 4.0f;
        e.buildingDamageStart = f;
        e.buildingDamageEnd = 0.2f * f;
        e.side = SideOf(physObj);
        Detonate(e);
        physObj.work[0] = 0.0f;
        crashCooldown = 20;
    } else if (crashCooldown > 0) {
        // Counts updates, not seconds, and only those with work[1] above 0.05, since the early
        // return skips this line.
        --crashCooldown;
    }
}

void DDGroundVehicle::QuickCastPass() {
    auto add = g_physObjWorld.quickCastAdd;
    if (!(flags & DDG_CREATED) || !IsActive() || !add || !Chassis() || !wheeled.InScene() || physObj.IsInert()) return;
    if (owner && (owner->flags & DDV_RELEASE_REQUESTED)) return;
    RigidBody* body = Chassis();
    const VuVec p = ChassisPosition();
    const f32 r = physObj.radius;
    add(&p, r, 8, 4, body, 0);
    add(&p, r, 7, 4, body, 0);
    if (g_vehWorldOps.quickCastSetRange) g_vehWorldOps.quickCastSetRange(62500.0f);
    add(&p, IsPlayerDriven() ? r * 1.5f : r, 1, 4, body, 0);
    if (g_vehWorldOps.quickCastResetRange) g_vehWorldOps.quickCastResetRange();
    if (IsPlayerDriven()) return;
    // The player's vehicle has stopped at three targets. Without an owner or the missionFlags hook
    // the fourth is still added.
    if (physObj.owner && g_shellCreature.missionFlags && (g_shellCreature.missionFlags(physObj.owner) & 4)) return;
    add(&p, r, 9, (flags2 & DDG2_QUICKCAST_KIND2) ? 2 : 8, body, 2);
}

// Marks where a moving body will be in one second, with a sphere that grows with speed: radius 2,
// scale 4 and 20 m/s give 0.074 * 20 + 8 = 9.48. A body without mass counts as standing still, so
// the sphere sits on it. Kind 6 looks 0.7 s ahead, and kinds outside the switch add nothing.
void PedRegisterDanger(PhysObj* object, u32 kind, bool extra, f32 scale) {
    auto add = g_physObjWorld.quickCastAdd;
    if (!add || !object || !object->body) return;
    RigidBody* body = object->body;
    const VuVec p(body->transform.m[12], body->transform.m[13], body->transform.m[14]);
    VuVec v(0.0f, 0.0f, 0.0f);
    if (body->mass) v = VuVec(body->mass->linearVelocity.x, body->mass->linearVelocity.y, body->mass->linearVelocity.z);
    const f32 speed = v.Length(), r0 = object->radius * scale;
    switch (kind) {
    case 1: case 2: case 3: case 4: case 7: case 8: {
        const VuVec ahead = p.Add(v);
        add(&ahead, 0.074f * speed + r0, 2, kind, body, 0);
        if (extra) {
            const VuVec mid = p.Add(v.Scale(0.85f));
            add(&mid, 0.068f * speed + r0, 2, kind, body, 0);
            add(&p, 0.068f * speed + r0, 2, kind, body, 0);
        }
        break;
    }
    case 6: {
        const VuVec ahead = p.Add(v.Scale(0.7f));
        add(&ahead, 0.06f * speed + r0, 2, kind, body, 0);
        break;
    }
    default:
        break;
    }
}
