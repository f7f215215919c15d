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

#include "game/shell/gamestate.h"
#include "game/shell/gametime.h"
#include "game/shell/playview.h"
#include "game/shell/worldhooks.h"
#include "game/vehicles/actors/aircraft.h"
#include "game/vehicles/actors/ddvehicle.h"
#include "game/vehicles/base/vehmath.h"
#include "game/vehicles/base/vehworld.h"
#include "game/world/managers/physman.h"
#include "game/world/records/effectids.h"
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

}  // namespace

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
    if ((state.deathTimer < 1.0f) || (!(flags1 & AC1_PLAYER) && physObj.energy <= 0.0f)) {
        Explode();
        state.deathTimer = 0.01f;
    }
    if ((flags1 & AC1_CRASHED) && physObj.impactSpeedSum > 1.0f) {
        Explode();
        state.deathTimer = 0.01f;
    }
}

void Aircraft::StartCrash() {
    if ((flags1 & AC1_CRASHED) || !body) return;
    flags1 |= AC1_CRASHED;
    flags2 |= AC2_WRECKED;
    physObj.energy = 1.0f;
    physObj.impactSpeedSum = 0.0f;
    physObj.flags2 &= (u8)~0x08;
    state.deathTimer = 10.0f;
    if (hull) {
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
    // Pickups wait for their manager; the two pieces of wreck are thrown
    // from the body.
    if (!g_physManData || !body) return;
    VuVec v(0.0f, 0.0f, 0.0f);
    if (body->mass) v = VuVec(body->mass->linearVelocity.x, body->mass->linearVelocity.y, body->mass->linearVelocity.z);
    for (u32 type : {16u, 17u}) {
        const VuVec scatter((VxRandFloat() - 0.5f) * 24.0f, VxRandFloat() * 12.0f, (VxRandFloat() - 0.5f) * 24.0f);
        PhysMan::SpawnThrown(g_physManData, type, &body->transform, v.Add(scatter), 2.0f, 1.0f);
    }
}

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
    if (!(flags1 & AC1_VISIBLE) || !body) return;
    const f32 most = (f32)physObj.maxEnergy;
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
    if ((flags1 & AC1_PLAYER) || DistSq(at, CameraPosition()) < kSoundRangeSq) RequestSounds();
    f32 t, volume, pitch;
    if (IsJet()) {
        t = ClampFloat(horizontalSpeed * 0.01f, 0.0f, 1.0f);
        volume = 0.75f + 0.25f * t;
        pitch = 0.8f + 1.5f * t;
    } else {
        t = ClampFloat(acceleration.Length() + horizontalSpeed * 0.01f, 0.0f, 1.0f);
        volume = 0.75f + 0.25f * t;
        pitch = 1.0f + 0.4f * t;
    }
    SfxPlayAtPitched(engineSound, &at, volume, pitch);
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
    state.partSources[4] = state.partSources[5] = 2.0f * (x < 0.0f ? -x * x : x * x);
    for (u16 i = 0; i < movingPartCount; ++i) {
        AircraftMovingPart& p = parts[i];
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
    // The body's model waits for the level's vehicle models; what is near
    // the camera shows its effects.
    if (DistSq(at, CameraPosition()) >= kNearRangeSq) return;
    const VuMtx& bt = body->transform;
    for (u16 i = 0; i < emitterCount; ++i) {
        const AircraftEmitter& e = emitters[i];
        if (!(e.flags & AIRCRAFT_EMITTER_ENABLED) || (e.flags & AIRCRAFT_EMITTER_DIRECTED)) continue;
        VuMtx m;
        MtxMulAffine(&m, &e.local, &worldMatrix);
        const VuVec p = Row(m, 3);
        PfxEmitOriented(e.effect, e.count, &p, &m);
    }
    const VuVec dust = groundPoint.Add(VuVec(0.0f, 0.5f, 0.0f));
    PfxEmit(PFX_HELIDUST, 60, &dust);
    const VuVec fwd = Row(bt, 2), up = Row(bt, 1), pos = Row(bt, 3);
    if (physObj.damageThisFrame >= 5.0f) {
        const VuVec nose = pos.Add(fwd.Scale(capsuleHalfLength)).Sub(up.Scale(sparkHeight));
        PfxEmit(PFX_DAMAGE_SPARKS1, 1, &nose);
    }
    if (g_shellWorld.unpinInRadius) {
        for (f32 back : {0.0f, 7.0f, 14.0f}) {
            const VuVec p = pos.Add(fwd.Scale(capsuleHalfLength - 1.0f - back));
            g_shellWorld.unpinInRadius(&p, 3.5f);
        }
    }
}
