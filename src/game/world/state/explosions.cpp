// explosions: detonation, the chain ring and building hits (see
// explosions.h).
#include "game/world/state/explosions.h"

#include <cmath>

#include "game/shell/creatureshooks.h"
#include "game/shell/fxhooks.h"
#include "game/shell/gamestate.h"
#include "game/shell/gametime.h"
#include "game/shell/levelstate.h"
#include "game/shell/missionshooks.h"
#include "game/shell/recordutil.h"
#include "game/shell/vehicleshooks.h"
#include "game/shell/vfxremap.h"
#include "game/world/records/buildings.h"
#include "game/world/records/effectids.h"
#include "game/world/records/pfxloop.h"
#include "game/world/records/physblast.h"
#include "game/world/records/physobjowner.h"
#include "game/world/state/scorchmarks.h"

ExplosionRing g_explosionRing{};

namespace {

BuildingExplosionHitFn g_buildingHit = nullptr;
VuVec g_lastBuildingPosition;
s32 g_serial = 0;
constexpr f32 kScorchRaise = 0.5f;
constexpr u32 kPanicKind = 9;
constexpr f32 kPanicSeconds = 1.0f;
constexpr f32 kPanicScale = 2.5f;
constexpr f32 kCollisionDamageStart = 0.2f;
constexpr s32 kCollisionDamageLow = 2;

// Bit 11 alone, 0x800, is the pool mask handed to the owner query.
constexpr u32 kMissionTargetPools = 1u << 11;
constexpr u32 kMissionTargetsMost = 32;

// The missions' destruction targets this frame within the building reach.
void HitMissionTargets(const ExplosionRequest& r) {
    if (!g_physObjWorld.quickCastOwners || !g_shellMission.targetDestroyed) return;
    const void* owners[kMissionTargetsMost];
    const u32 n = g_physObjWorld.quickCastOwners(&r.position, r.buildingRadiusMax, kMissionTargetPools, owners,
                                                 kMissionTargetsMost);
    // The count is checked against the array size as well, so a query that reports more owners
    // than fit cannot lead the loop past the end.
    for (u32 i = 0; i < n && i < kMissionTargetsMost; ++i)
        if (owners[i]) g_shellMission.targetDestroyed(owners[i]);
}

VuVec SlotPoint(const VuVec& p, u8 hasMatrix, const VuMtx& m) { return hasMatrix ? p.TransformedBy(m) : p; }

}  // namespace

void ExplosionRing::Clear() { *this = ExplosionRing{}; }

// Head is the next slot to write, which in a full ring is also the oldest entry. An entry still in
// use there is taken off the count before it is overwritten, so pending stays at 8 instead of
// growing.
void ExplosionRing::Push(const VuVec& position, f32 time, u32 type) {
    ExplosionRingEntry& e = entries[head];
    if (e.inUse && pending > 0) --pending;
    e = ExplosionRingEntry{1, 1, position, time, type};
    head = (head + 1) % EXPLOSION_RING_SIZE;
    if (pending < EXPLOSION_RING_SIZE) ++pending;
}

void ExplosionRing::ProcessFrame(u32 frame) {
    // The processed flag tells a ring that has never run from one last run in frame 0. Both have
    // lastFrame 0, and without the flag a first call for frame 0 would be skipped.
    if (processed && lastFrame == frame) return;
    processed = 1;
    lastFrame = frame;
    Process();
}

void ExplosionRing::Process() {
    if (pending <= 0) return;
    // Only what waited before this pass may fire in it.
    for (ExplosionRingEntry& e : entries) e.fresh = 0;
    for (int k = 1; k <= EXPLOSION_RING_SIZE; ++k) {
        // Walks from the newest slot back to the oldest. Adding twice the ring size keeps the left
        // side of the remainder positive: head 0 and k 1 give 15 % 8 = 7.
        ExplosionRingEntry& e = entries[(head - k + EXPLOSION_RING_SIZE * 2) % EXPLOSION_RING_SIZE];
        if (!e.inUse || e.fresh) continue;
        e.remaining -= GameFrameTime;
        // The time must fall below zero, not just reach it. An entry of 0.25 with frames of 0.1
        // goes to 0.15, 0.05 and then -0.05, so it fires on the third pass.
        if (!(e.remaining < 0.0f)) continue;
        // The slot is released before the explosion goes off, because its chain may push into this
        // ring, even into this slot. Releasing it afterwards would drop the entry just queued.
        e.inUse = 0;
        --pending;
        // An entry of type 0 runs out without exploding. Entries do not carry a side, so a chained
        // explosion is fired with side 0.
        if (e.type != 0) ExplodeAt(this, 0, &e.position, e.type);
    }
}

void DetonateExplosion(ExplosionRing* ring, ExplosionRequest* r) {
    if (!r) return;
    const VuVec p = r->position;
    for (u32 i = 0; i < r->particleCount && i < EXPLOSION_PARTICLE_SLOTS; ++i) {
        const ExplosionParticleSlot& s = r->particles[i];
        if (s.effect == PFX_NONE) continue;
        const VuVec at = SlotPoint(p, s.hasMatrix, s.matrix);
        PfxEmit(s.effect, 1, &at);
    }
    for (u32 i = 0; i < r->vfxCount && i < EXPLOSION_VFX_SLOTS; ++i) {
        const ExplosionVfxSlot& s = r->vfx[i];
        if (s.vfx == EXPLOSION_VFX_NONE) continue;
        const VuVec at = SlotPoint(p, s.hasMatrix, s.matrix);
        VfxRemapPlayAt(static_cast<const VfxRemapTable*>(g_levelState.vfxRemapTable), (s32)s.vfx, &at);
    }
    // The sound depends on the slot counts alone, so it still plays when the slots hold no effect,
    // but a request without slots is silent.
    if ((r->particleCount > 0 || r->vfxCount > 0) && r->sound != SFX_NONE) SfxPlayAt(r->sound, &p, r->soundVolume);
    if (r->shakeTime > 0.0f && g_shellFx.gameCameraShake) {
        // The distance starts from the explosion's own centre, so with no player or no position
        // hook it is 0 and the shake is full.
        VxVec player{p.x, p.y, p.z};
        if (g_gameState.player && g_shellCreature.position) g_shellCreature.position(g_gameState.player, &player);
        const f32 d = VuVec::FromVxVec(player).Sub(p).Length();
        // At distance 50 this is (50 - 25) * 0.02 = 0.5, leaving half the shake; from 75 on the
        // clamp leaves none.
        f32 k = (d - EXPLOSION_SHAKE_FULL) * EXPLOSION_SHAKE_FADE;
        k = 1.0f - (k < 0.0f ? 0.0f : (k > 1.0f ? 1.0f : k));
        if (k > 0.01f) {
            const f32 scale = g_shellFx.gameCameraShakeScale ? g_shellFx.gameCameraShakeScale(EXPLOSION_SHAKE_CLASS) : 1.0f;
            ShakeAdd(g_shellFx.gameCameraShake(), r->shakeTime, k * r->shakeAmplitude * scale, r->shakeFrequency, 1.0f);
        }
    }
    // The offset moves the scorch mark and the blast only. Effects, sound, rumble, panic and the
    // chained explosion stay at the request's position.
    const VuVec q = p.Add(r->blastOffset);
    if (r->force > 0.0f) {
        // Unpinning blasts leave no mark.
        if (!(r->particleCount > 0 && r->particles[0].effect == PFX_UNPIN))
            AddScorchMark(&g_scorchMarks, VuVec(q.x, q.y + kScorchRaise, q.z), r->radius);
        PhysBlast b;
        b.Init();
        b.position = q;
        b.force = r->force;
        b.radius = r->radius;
        b.damageScale = r->forceDamageScale;
        b.impulseScale = r->forcePhysicsScale;
        // The source is exempted from both the push and the damage of its own blast.
        b.skipImpulse = b.skipDamage = r->source;
        b.offset = r->blastOffsetRef;
        b.impactType = r->impactType;
        b.side = r->side;
        b.damageMask = r->damageMask;
        // Bit 2 is dropped from the impulse mask whatever the request holds, while the damage mask
        // goes through unchanged.
        b.impulseMask = r->impulseMask & ~4u;
        b.Apply();
        if (r->buildingRadiusMax > 0.0f) {
            // A fresh serial replaces the one in the request, so detonating the same request again
            // counts as a new explosion to the buildings. The zeroed minimum lets the range test
            // in ExplosionHitBuildings pass.
            r->serial = ExplosionNextSerial();
            r->buildingRadiusMin = 0.0f;
            ExplosionHitBuildings(r);
        }
        HitMissionTargets(*r);
        if (g_shellCreature.hitInRadius) {
            // At most one of the two creature calls is made, and a knock-back radius takes
            // precedence over a recoil radius.
            if (r->knockBackRadius > 0.0f)
                g_shellCreature.hitInRadius(r, r->knockBackRadius, 1, nullptr);
            else if (r->recoilRadius > 0.0f)
                g_shellCreature.hitInRadius(r, r->recoilRadius, r->flags & EXPLOSION_RECOIL, r->source);
        }
        const VxVec at{p.x, p.y, p.z};
        RfxPlayAt(r->rumble, &at, r->rumbleScale);
    }
    // Panic is no part of the blast: a forceless request (the panic volume)
    // exists only to add it.
    if (r->radius > 0.0f && g_shellVehicle.addPanic)
        g_shellVehicle.addPanic(&r->position, r->radius, kPanicKind, kPanicSeconds, kPanicScale);
    // Without a ring the chain ends here, as there is nowhere for the next explosion to wait.
    if (r->chainTo != 0 && ring) ring->Push(p, r->chainTime, r->chainTo);
}

void ExplodeAt(ExplosionRing* ring, u32 side, const VuVec* position, u32 type) {
    ExplosionRequest r;
    r.Reset();
    r.side = side;
    if (position) r.position = *position;
    r.SetType(type);
    DetonateExplosion(ring, &r);
}

void ExplosionSetBuildingHit(BuildingExplosionHitFn hit) { g_buildingHit = hit; }

const VuVec& ExplosionLastBuildingPosition() { return g_lastBuildingPosition; }

// The first serial is 1, and after 0xFE comes 0x100. The largest value wraps to 0 by test, since
// adding to it would overflow a signed integer.
s32 ExplosionNextSerial() {
    // A building keeps the low bytes of recent serials with 0xFF for none:
    // a serial ending in 0xFF would look already applied, so none is handed out.
    do g_serial = g_serial == 0x7FFFFFFF ? 0 : g_serial + 1;
    while ((g_serial & 0xFF) == BUILDING_NO_EXPLOSION);
    return g_serial;
}

bool ExplosionHitBuildings(ExplosionRequest* r) {
    if (!r) return false;
    // The position is recorded before any refusal, so it changes even for a creature's explosion
    // or when no hit function is set.
    g_lastBuildingPosition = r->position;
    if (r->sourceKind == EXPLOSION_SOURCE_CREATURE) return false;
    if (!(r->buildingRadiusMin < r->buildingRadiusMax) || !g_buildingHit) return false;
    bool any = false;
    // Every building is offered the hit, with no stop at the first success; the result only tells
    // whether at least one took it.
    for (s32 i = 0; i < g_buildings.instanceCount; ++i)
        if (g_buildingHit(&g_buildings.instances[i], r)) any = true;
    return any;
}

bool ExplosionHitBuildingsAll(ExplosionRequest* r) {
    if (!r) return false;
    r->buildingRadiusMin = 0.0f;
    return ExplosionHitBuildings(r);
}

bool DamageBuildingsAt(const VuVec& position, f32 radiusMax, f32 damageStart, f32 damageEnd, s32 serial, s32 low,
                       s32 high, bool side1) {
    ExplosionRequest r;
    r.Reset();
    r.position = position;
    r.buildingRadiusMin = 0.0f;
    r.buildingRadiusMax = radiusMax;
    r.buildingDamageStart = damageStart;
    r.buildingDamageEnd = damageEnd;
    r.serial = serial;
    // The low limit is masked so that a negative one cannot spill into the high half: high 5 and
    // low 3 pack to 0x50003, and low -1 fills only the bottom 16 bits. The unsigned casts keep the
    // shift well defined.
    r.maxBuildingDamage = (s32)(((u32)high << 16) | ((u32)low & 0xFFFF));
    if (side1) r.side = 1;
    return ExplosionHitBuildings(&r);
}

bool ExplosionDamageBuildings(ExplosionRequest* r) {
    if (!r) return false;
    r->buildingRadiusMin = 0.0f;
    return ExplosionHitBuildings(r);
}

void ExplosionCollisionHitBuildings(const VuVec* point, f32 radiusMax, u32 sourceKind, u32 type, u32 byThrown) {
    if (!point) return;
    ExplosionRequest r;
    r.Reset();
    r.position = *point;
    r.buildingRadiusMin = 0.0f;
    r.buildingRadiusMax = radiusMax;
    r.buildingDamageStart = kCollisionDamageStart;
    r.buildingDamageEnd = 0.0f;
    // Each contact takes its own serial, so two collisions in a row are separate hits to a
    // building.
    r.serial = ExplosionNextSerial();
    r.sourceKind = sourceKind;
    r.physObjType = type;
    // The high half stays none; a thrown object's hit has no limit.
    if (!byThrown) r.maxBuildingDamage = (s32)(((u32)r.maxBuildingDamage & 0xFFFF0000u) | (u32)kCollisionDamageLow);
    ExplosionHitBuildings(&r);
}
