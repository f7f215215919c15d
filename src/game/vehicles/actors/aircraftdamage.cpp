// aircraftdamage: what an aircraft does with its damage (aircraft.h): smoke
// and fire as its energy falls, the crash when it is shot down (the body is
// handed to the physics with a kick and a first explosion, and wreckage is
// thrown), the final explosion; its engine sound; and its draw pass's near
// effects.
//
// Shot down: energy at most 10 starts the crash; the second explosion
// follows when the falling wreck hits something, when an AI wreck is
// damaged to 0, or after 9 seconds; the aircraft then leaves the world.
#include <cmath>

#include "chardef/pfxids.h"
#include "game/shell/creatureshooks.h"
#include "game/shell/fxhooks.h"
#include "game/shell/gamestate.h"
#include "game/shell/levelstate.h"
#include "game/shell/vfxremap.h"
#include "game/shell/gametime.h"
#include "game/shell/playview.h"
#include "game/shell/worldhooks.h"
#include "game/vehicles/actors/aircraft.h"
#include "game/vehicles/actors/ddvehicle.h"
#include "game/vehicles/base/vehconfig.h"
#include "game/vehicles/base/vehmath.h"
#include "game/vehicles/base/vehworld.h"
#include "game/world/managers/physman.h"
#include "game/world/managers/pickups.h"
#include "game/world/records/effectids.h"
#include "game/world/records/lodmodelset.h"
#include "game/world/records/pfxloop.h"
#include "game/world/state/explosions.h"
#include "gameapi/rigosdk/engine/rigoscene.h"
#include "gameapi/rigosdk/entities/rigidbody.h"
#include "gameapi/rigosdk/entities/rigidmass.h"
#include "gameapi/rigosdk/geometries/geom.h"
#include "pc/vxpad.h"
#include "vx2api/vxmath/vxrand.h"

namespace {

constexpr u32 EFX_HELICOPTER_DIE1 = 96;
constexpr u32 EFX_HELICOPTER_DIE2 = 97;
constexpr u32 EFX_JET_DIE1 = 98;
constexpr f32 kSoundRangeSq = 90000.0f;  // 300 units
constexpr f32 kNearRangeSq = 62500.0f;   // 250 units
constexpr u32 kHeadOnHit = 0x4000000;     // the driver's state flag: its jet hit head-on
constexpr s32 kGabiNoLevel = 10;          // 10 and above: the meter shows no level
constexpr u32 kWreckPickup = 4;

// As used here, row 1 of a matrix is up, row 2 forward and row 3 the position.
VuVec Row(const VuMtx& m, int r) { return VuVec(m.m[r * 4], m.m[r * 4 + 1], m.m[r * 4 + 2]); }

VuVec CameraPosition() {
    ShellViewCamera c;
    PlayViewCamera(&c);
    return VuVec::FromVxVec(c.position);
}

void Detonate(u32 type, u32 side, const VuVec& at) {
    if (!g_vehWorldOps.detonate) return;
    VehExplosion e;
    e.type = type;
    e.side = side;
    e.position = at;
    g_vehWorldOps.detonate(&e);
}

// A model of the level's vehicle model table by name; null for none.
const LodModelSet* BodyModel(const char* name) {
    if (!name) return nullptr;
    const LodModelSet* set = ObjectSkinGet(ObjectSkinKindOf(name));
    // A set without models counts as none, so callers need to test just the pointer.
    return set && set->count ? set : nullptr;
}

}  // namespace

// Runs the way from damage to removal. While deathTimer is above 0 it counts down, and when it
// runs out the owner is told and the aircraft is switched off. Energy of 10 or less enters the
// crash branch on every call, but StartCrash does its work once. Without a body no crash starts,
// so a deathTimer still below 1 leads straight to Explode.
void Aircraft::UpdateDamage() {
    const f32 dt = GameFrameTime;
    if (state.deathTimer > 0.0f) {
        flags2 |= AC2_WRECKED;
        state.deathTimer -= dt;
        if (state.deathTimer <= 0.0f) {
            if (owner && owner->destroyedCallback) owner->destroyedCallback(owner);
            SetActive(false, false);
            physObj.serial = 0;
            return;
        }
    }
    if (physObj.energy > 10.0f) return;
    StartCrash();
    if (body) body->flags |= BODY_GRAVITY;
    // StartCrash has just set the timer to 10 and the energy to 1, so neither test holds in the
    // call that begins the crash. The timer falls below 1 after 9 seconds. An AI wreck goes sooner
    // if later damage takes that last point of energy; a player's wreck doesn't.
    if ((state.deathTimer < 1.0f) || (!(flags1 & AC1_PLAYER) && physObj.energy <= 0.0f)) {
        Explode();
        state.deathTimer = 0.01f;
    }
    // StartCrash zeroed the sum, so impacts from before the crash don't set this off.
    if ((flags1 & AC1_CRASHED) && physObj.impactSpeedSum > 1.0f) {
        Explode();
        state.deathTimer = 0.01f;
    }
}

// Turns the flown aircraft into a loose physics body, once, guarded by AC1_CRASHED. The order
// counts: the body is unfrozen and woken before it is kicked, and the wreckage comes last so that
// its pieces take over the kicked velocity.
void Aircraft::StartCrash() {
    if ((flags1 & AC1_CRASHED) || !body) return;
    flags1 |= AC1_CRASHED;
    flags2 |= AC2_WRECKED;
    physObj.energy = 1.0f;
    physObj.impactSpeedSum = 0.0f;
    physObj.flags2 &= (u8)~0x08;
    state.deathTimer = 10.0f;
    if (hull) {
        // The hull must leave its scene before it is deleted, or the scene would keep a dangling
        // pointer. It is then nulled because DrawNearEffects and CheckRotorStrike test it.
        if ((hull->flags & BODY_IN_SCENE) && hull->scene) hull->scene->RemoveBody(hull);
        delete hull;
        hull = nullptr;
    }
    if (body->geom) {
        body->geom->flags |= GEOM_WORLD_CONTACTS;
        body->geom->SetGroup(AIRCRAFT_GROUP_HULL);
    }
    body->SetFrozen(false);
    flags2 &= (u8)~AC2_FROZEN;
    physObj.scalars.SetRangedImmune(1);
    body->flags |= BODY_GRAVITY;
    physObj.ReleaseLink();
    physObj.serial = 0;
    RemoveFromScene();
    AddToScene();
    body->Wake();
    if (body->mass) {
        // Each draw gets its own variable because C++ leaves the evaluation order of arguments
        // open; drawn inside the call, the same random sequence could give different kicks. The
        // kick is added, so the wreck keeps the motion it had.
        const f32 r1 = VxRandFloat(), r2 = VxRandFloat();
        body->mass->linearVelocity.AddAssign(VuVec(5.0f * r1, 10.0f, 5.0f * r2));
        const f32 r3 = VxRandFloat(), r4 = VxRandFloat(), r5 = VxRandFloat();
        body->mass->angularVelocity.AddAssign(VuVec(5.0f * r3, 5.0f * r4, 5.0f * r5));
    }
    const VuVec at = Row(body->transform, 3);
    Detonate(IsJet() ? EFX_JET_DIE1 : EFX_HELICOPTER_DIE1, physObj.Side(), at);
    SpawnWreckage();
}

void Aircraft::SpawnWreckage() {
    // An AI aircraft leaves a pickup; two pieces of wreck are thrown from
    // the body.
    if (!body) return;
    if (!(flags1 & AC1_PLAYER) && g_pickupManager) g_pickupManager->Spawn(kWreckPickup, body->transform);
    if (!g_physManData) return;
    VuVec v(0.0f, 0.0f, 0.0f);
    if (body->mass) v = VuVec(body->mass->linearVelocity.x, body->mass->linearVelocity.y, body->mass->linearVelocity.z);
    for (u32 type : {16u, 17u}) {
        // For draws between 0 and 1 the scatter is -12 to 12 sideways and 0 to 12 upward, on top
        // of the body's own velocity. A sideways draw of 0.75 gives 6.
        const VuVec scatter((VxRandFloat() - 0.5f) * 24.0f, VxRandFloat() * 12.0f, (VxRandFloat() - 0.5f) * 24.0f);
        PhysMan::SpawnThrown(g_physManData, type, &body->transform, v.Add(scatter), 2.0f, 1.0f);
    }
}

// Energy is -1 while the detonation and the removal run, and 0 once they are done. Clearing
// AC1_IN_WORLD stops Draw and keeps a second call from removing the aircraft again. The body
// itself is not deleted here. Jets use the same final explosion type as helicopters.
void Aircraft::Explode() {
    physObj.energy = -1.0f;
    if (body) Detonate(EFX_HELICOPTER_DIE2, physObj.Side(), Row(body->transform, 3));
    if (flags1 & AC1_IN_WORLD) {
        physObj.serial = 0;
        RemoveFromScene();
        flags1 &= (u8)~AC1_IN_WORLD;
    }
    physObj.energy = 0.0f;
}

void Aircraft::DamageSmoke() {
    UpdateDamage();
    // Draw sets and clears AC1_VISIBLE, so an aircraft outside the view emits no smoke, though its
    // damage above is still advanced.
    if (!(flags1 & AC1_VISIBLE) || !body) return;
    const f32 most = (f32)physObj.maxEnergy;
    // With a maximum of 100, smoke starts below 75 and fire joins it below 30.
    if (!(physObj.energy < 0.75f * most)) return;
    VuMtx m;
    MtxMulAffine(&m, &modelMatrix, &body->transform);
    const VuVec at = smokeOffset.TransformedBy(m);
    PfxEmitOriented(PFX_AIRCRAFTSMOKE, 60, &at, &body->transform);
    if (physObj.energy < 0.3f * most) PfxEmitOriented(PFX_AIRCRAFTFIRE, 120, &at, &body->transform);
}

void Aircraft::RequestSounds() {
    for (u32 s : {engineSound, boostStartSound, boostLoopSound, rollSound})
        if (s != SFX_NONE) SfxRequest(s);
}

void Aircraft::UpdateEngineSound(f32 horizontalSpeed) {
    if (!body) return;
    const VuVec at = Row(body->transform, 3);
    // Distance limits just the request for the samples; the play calls below are made at any
    // range.
    if ((flags1 & AC1_PLAYER) || DistSq(at, CameraPosition()) < kSoundRangeSq) RequestSounds();
    if (IsJet()) JetEngineSound(horizontalSpeed, at);
    else HeliEngineSound(horizontalSpeed, at);
}

void Aircraft::JetEngineSound(f32 horizontalSpeed, const VuVec& at) {
    // A speed of 50 gives t = 0.5, hence 0.875 and 1.55 for the last two arguments; from 100
    // upward both stay at their highest, 1.0 and 2.3.
    const f32 t = ClampFloat(horizontalSpeed * 0.01f, 0.0f, 1.0f);
    SfxPlayAtPitched(engineSound, &at, 0.75f + 0.25f * t, 0.8f + 1.5f * t);
}

void Aircraft::HeliEngineSound(f32 horizontalSpeed, const VuVec& at) {
    // Acceleration enters unscaled, so a length of 1 already gives the full effect even when
    // hovering, while speed alone needs 100.
    const f32 t = ClampFloat(acceleration.Length() + horizontalSpeed * 0.01f, 0.0f, 1.0f);
    SfxPlayAtPitched(engineSound, &at, 0.75f + 0.25f * t, 1.0f + 0.4f * t);
}

void Aircraft::UpdatePartSources() {
    const f32 dt = GameFrameTime;
    f32 lx = 0.0f;
    if (const VxPad* pad = g_gameState.pad) lx = ClampFloat(pad->stickFloats[0], -1.0f, 1.0f);
    const f32 x = ClampFloat(state.forwardSpeed * 0.11187073f, -1.0f, 1.0f);
    state.partSources[0] = -lx;
    state.partSources[1] = lx;
    state.partSources[2] = ClampFloat(velocity.y, -1.0f, 1.0f);
    state.partSources[3] = 0.0f;
    // Squaring loses the sign, so it is put back by hand. A forward speed of 4.47 gives x of about
    // 0.5 and a source of 0.5; the same speed in reverse gives -0.5. The range is -2 to 2, reached
    // at a speed of about 8.94.
    state.partSources[4] = state.partSources[5] = 2.0f * (x < 0.0f ? -x * x : x * x);
    for (u16 i = 0; i < movingPartCount; ++i) {
        AircraftMovingPart& p = parts[i];
        // The value closes a share dt of its gap to the source, and limiting the share to 1 keeps
        // a very long frame from overshooting. It runs after the sources are written, so a part
        // pointing at one follows this frame's value.
        if (p.source) p.value += (*p.source - p.value) * ClampFloat(dt, 0.0f, 1.0f);
    }
}

void Aircraft::Draw() {
    if (!(flags1 & AC1_CREATED) || !(flags1 & AC1_IN_WORLD) || !body) return;
    const VuVec at = Row(worldMatrix, 3);
    if (!g_gameState.SphereInView(&at, physObj.radius, -5.0f, 1000.0f)) {
        flags1 &= (u8)~(AC1_VISIBLE | AC1_DRAWN);
        return;
    }
    flags1 |= AC1_VISIBLE | AC1_DRAWN;
    // The model at the body (crashed) or the flight matrix, under the
    // model matrix; the bomber's model faces back along its body.
    VuMtx m;
    MtxMulAffine(&m, &modelMatrix, (flags1 & AC1_CRASHED) ? &body->transform : &worldMatrix);
    if (driveType == DDRIVETYPE_STEALTH_B2) {
        VuMtx turn, turned;
        // 32768 is half of the 65536 units of a full turn. The turn is the left factor, so it acts
        // in the model's own space before the model and world matrices.
        VxMtxSetRotateY(&turn, (VxAngle)32768);
        MtxMulAffine(&turned, &turn, &m);
        m = turned;
    }
    if (const LodModelSet* set = BodyModel(modelSet)) {
        const u32 casts = LevelStateShadowMapsOn() ? ShadowFrustumTestBody(body) : 0;
        // The mask is set for this one draw and put back to 0, so that what is drawn next doesn't
        // inherit it.
        ShadowFrustumDrawMask(casts);
        set->DrawFraction(&m, physObj.energy, (f32)physObj.maxEnergy);
        ShadowFrustumDrawMask(0);
    }
    // What is near the camera shows its parts and effects.
    if (DistSq(at, CameraPosition()) >= kNearRangeSq) return;
    // The parts are placed by worldMatrix, whereas a crashed model is drawn at the body's
    // transform.
    if (!(flags1 & AC1_CRASHED)) DrawMovingParts();
    UpdateWingTrails();
    DrawNearEffects();
    UnpinAlongFuselage();
    if (flags1 & AC1_PLAYER) UpdateFlak();
}

void AircraftMovingPart::Draw(const VuMtx& modelWorld) const {
    const LodModelSet* set = BodyModel(model);
    if (!enabled || !set) return;
    // The sign of the value picks the scale: -0.5 with a negativeScale of 30 gives -15 degrees,
    // which is -2730 angle units after the cut to s32. Converting a negative float directly to an
    // unsigned type would be undefined.
    const f32 degrees = (value < 0.0f ? negativeScale : positiveScale) * value;
    VuMtx rx, m, w;
    MtxSetRotationX(&rx, (VxAngle)(s32)(degrees * 182.04445f));
    MtxMulAffine(&m, &rx, &local);
    MtxMulAffine(&w, &m, &modelWorld);
    set->DrawNear(&w);
}

void Aircraft::DrawMovingParts() {
    VuMtx modelWorld;
    MtxMulAffine(&modelWorld, &modelMatrix, &worldMatrix);
    for (u16 i = 0; i < movingPartCount; ++i) parts[i].Draw(modelWorld);
}

void Aircraft::UpdateWingTrails() {
    if (!g_shellFx.streakTrailAddPoint) return;
    const VuVec up = Row(worldMatrix, 1);
    for (u16 i = 0; i < wingTrailCount; ++i) {
        AircraftWingTrail& t = trails[i];
        const VuVec p = t.tip.TransformedBy(worldMatrix);
        const VuVec u = up.Scale(t.halfHeight);
        // The trail's edge is a vertical line in the aircraft's frame, halfHeight above and below
        // the tip. The handles are passed by address and live in the aircraft, so they carry over
        // from frame to frame.
        const VuVec edges[2] = {p.Add(u), p.Sub(u)};
        for (u32& handle : t.trails) g_shellFx.streakTrailAddPoint(edges, t.width, t.colour, &handle);
    }
}

void Aircraft::DrawNearEffects() {
    if (!(flags1 & AC1_VISIBLE)) return;
    RunEmitters();
    DownwashDust();
    AfterburnerEffects();
    NoseSparks();
    if (hull) CheckRotorStrike();
}

void Aircraft::RunEmitters() {
    for (u16 i = 0; i < emitterCount; ++i) {
        const AircraftEmitter& e = emitters[i];
        if (!(e.flags & AIRCRAFT_EMITTER_ENABLED)) continue;
        VuMtx m;
        MtxMulAffine(&m, &e.local, &worldMatrix);
        const VuVec p = Row(m, 3);
        // The emitter's address serves as a number that differs between emitters and stays the
        // same from frame to frame.
        if (e.flags & AIRCRAFT_EMITTER_DIRECTED) PfxPlayDirected(e.effect, &p, &m, (uintptr_t)&emitters[i]);
        else PfxEmitOriented(e.effect, e.count, &p, &m);
    }
}

void Aircraft::DownwashDust() {
    const VuVec dust = groundPoint.Add(VuVec(0.0f, 0.5f, 0.0f));
    PfxEmit(PFX_HELIDUST, 60, &dust);
}

void Aircraft::AfterburnerEffects() {
    if (!(flags1 & AC1_PLAYER) || !(state.boostTime > 0.0f && state.boostTime < 5.0f) || state.boostCooldown > 0.0f)
        return;
    if (!(flags2 & AC2_BOOSTING) && !(state.boostStart > 0.0f)) return;
    // At most the first two emitters are used, for their places alone: their enabled flag isn't
    // asked, and they follow the body's transform rather than worldMatrix.
    for (u16 i = 0; i < emitterCount && i < 2; ++i) {
        VuMtx m;
        MtxMulAffine(&m, &emitters[i].local, &body->transform);
        const VuVec p = Row(m, 3);
        PfxPlayDirected(PFX_AFTERBURNER, &p, &m, (uintptr_t)&emitters[i]);
    }
}

void Aircraft::NoseSparks() {
    if (physObj.damageThisFrame < 5.0f || g_levelState.paused) return;
    const VuMtx& bt = body->transform;
    // The point lies half the capsule's length ahead of the centre and sparkHeight below it, both
    // along the body's own axes.
    const VuVec nose = Row(bt, 3).Add(Row(bt, 2).Scale(capsuleHalfLength)).Sub(Row(bt, 1).Scale(sparkHeight));
    PfxEmit(PFX_DAMAGE_SPARKS1, 1, &nose);
}

void Aircraft::CheckRotorStrike() {
    // Sparks run before the contact test, so a new strike shows from the next pass on, and the
    // timer keeps them going after contact ends.
    RotorSparks();
    const PhysObj* h = hull ? reinterpret_cast<const PhysObj*>(hull->userWord) : nullptr;
    if (!h || !h->contacts || h->contacts->Count() == 0) return;
    rotorStrikeTimer = 512;
    if (h->impactSpeedSum >= 1.0f) {
        physObj.impactSound = SFX_EXPLOSION_METAL_LARGE_SOLID;
        physObj.impactSpeedSum = 150.0f;
        physObj.flags1 |= 0x01;
    }
    VuVec heading(velocity.x, velocity.y, velocity.z);
    heading.Normalise();
    bool headOn = false;
    // The count is capped at the size of the contact array, so the loop can't read past its end.
    const u32 n = h->contacts->Count() < (u32)PHYSOBJ_CONTACTS ? h->contacts->Count() : (u32)PHYSOBJ_CONTACTS;
    for (u32 i = 0; i < n; ++i) {
        const PhysContact& c = h->contacts->contacts[i];
        if (IsJet()) {
            PfxEmit(PFX_SMOKE, 30, &c.position);
            PfxEmit(PFX_FIRE, 30, &c.position);
            const VuVec n = PhysContactUnpackNormal(c.packedNormal);
            // Both vectors have unit length, so 0.5 means the normal lies within 60 degrees of the
            // flight direction. One such contact is enough, and the driver's flag is changed once
            // after the loop.
            if (n.x * heading.x + n.y * heading.y + n.z * heading.z >= 0.5f) headOn = true;
        } else {
            PfxEmit(PFX_DAMAGE_SPARKS1, 120, &c.position);
            PfxEmit(PFX_SMOKE, 30, &c.position);
        }
    }
    if (headOn && physObj.owner && g_shellCreature.changeFlags)
        g_shellCreature.changeFlags(physObj.owner, 0, kHeadOnHit);
}

void Aircraft::RotorSparks() {
    if (IsJet() || rotorStrikeTimer <= 0) return;
    rotorStrikeTimer = (s16)(rotorStrikeTimer - FrameTime256);
    const f32 clock = g_levelState.levelTime;
    VuMtx tilt;
    MtxSetRotationX(&tilt, (VxAngle)910);
    // The rotor's tip at a yaw, tilted forward 5 degrees, on the body.
    auto tip = [&](f32 yawDegrees, const VuVec& local, VuMtx* orientation) {
        VuMtx yaw;
        // The clock keeps growing, so the angle is brought below one turn before it becomes an
        // integer.
        VxMtxSetRotateY(&yaw, (VxAngle)(s32)(std::fmod(yawDegrees, 360.0f) * 182.04445f));
        MtxMulRot(orientation, &yaw, &tilt);
        return local.TransformedBy(*orientation).TransformedBy(body->transform);
    };
    for (int i = 0; i < 6; ++i) {
        VuMtx o;
        // Each spark sits 150 degrees and 0.75 units further out than the one before: i = 2 is 300
        // degrees ahead of the first, at 10.5 units. Together they reach from 9 to 12.75.
        const VuVec p = tip(clock * 200.0f + 150.0f * (f32)i, VuVec(0.0f, 2.75f, 9.0f + 0.75f * (f32)i), &o);
        PfxEmitOriented(PFX_DAMAGE_SPARKS1, 240, &p, &o);
    }
    VuMtx o;
    // The point that damages buildings circles at twice the sparks' rate, so it doesn't coincide
    // with one of them.
    const VuVec strike = tip(clock * 400.0f + 900.0f, VuVec(0.0f, 2.75f, 12.5f), &o);
    DamageBuildingsAt(strike, 5.0f, 1.0f, 0.25f, 0, -1, -1, false);
}

void Aircraft::UnpinAlongFuselage() {
    if (!g_shellWorld.unpinInRadius) return;
    const VuMtx& bt = body->transform;
    const VuVec fwd = Row(bt, 2), pos = Row(bt, 3);
    for (f32 back : {0.0f, 7.0f, 14.0f}) {
        // With a half length of 10 the centres lie 9, 2 and -5 units along the forward axis. They
        // are 7 apart, twice the radius of 3.5, so the spheres touch without a gap.
        const VuVec p = pos.Add(fwd.Scale(capsuleHalfLength - 1.0f - back));
        g_shellWorld.unpinInRadius(&p, 3.5f);
    }
}

void Aircraft::UpdateFlak() {
    // Bursts around the player while the GABI meter shows a level: the
    // higher it is, the sooner the next.
    const s32 level = g_gameState.gabi.GetLevel();
    if (g_levelState.paused || level == 0 || level >= kGabiNoLevel) return;
    state.flakTimer -= GameFrameTime;
    if (state.flakTimer > 0.0f) return;
    const f32 r1 = VxRandFloat(), r2 = VxRandFloat(), r3 = VxRandFloat(), r4 = VxRandFloat();
    // For draws between 0 and 1 this spans -25 to 25 sideways but -5 to 45 upward and forward, so
    // most bursts appear ahead of and above the aircraft.
    const VuVec local((r1 - 0.5f) * 50.0f, (r2 - 0.1f) * 50.0f, (r3 - 0.1f) * 50.0f);
    const VuVec at = local.TransformedBy(body->transform);
    VfxRemapPlayAt(static_cast<const VfxRemapTable*>(g_levelState.vfxRemapTable), VFX_FLAK, &at);
    // Level 1 gives 1.75 * 0.4 = 0.7 seconds and level 4 gives 0.4, either stretched up to double
    // by a draw between 0 and 1.
    state.flakTimer = (1.0f + (4.0f - (f32)level) * 0.25f) * 0.4f * (1.0f + r4);
}
