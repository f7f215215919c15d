// Animation event actions and the heavy shot (see creatureevents.h).
#include "game/creatures/states/creatureevents.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "chardef/animinstance.h"
#include "chardef/creaturepoi.h"
#include "game/creatures/base/creature.h"
#include "game/creatures/forms/creatureanim.h"
#include "game/creatures/hits/creaturefx.h"
#include "game/creatures/base/creaturehelpers.h"
#include "game/creatures/combat/creaturemelee.h"
#include "game/creatures/base/creaturemove.h"
#include "game/creatures/held/creaturepickup.h"
#include "game/creatures/states/creaturestate.h"
#include "game/creatures/base/creatureworld.h"
#include "game/shell/fxhooks.h"
#include "game/shell/gamestate.h"
#include "game/shell/hudhooks.h"
#include "game/shell/levelstate.h"
#include "game/shell/recordutil.h"
#include "game/shell/vfxremap.h"
#include "game/world/records/explosiondefs.h"
#include "game/world/managers/quickcast.h"
#include "game/world/records/physobj.h"
#include "game/world/state/explosions.h"
#include "game/world/state/physworld.h"
#include "gameapi/particle/vxparticleemit.h"
#include "gameapi/rigosdk/engine/rigoscene.h"
#include "gameapi/rigosdk/toolkit/rigoray.h"
#include "pc/audio.h"
#include "vx2api/vxmath/vxtrig.h"

// Turns the animation event records that are current for a creature into effects on the world:
// turns, melee requests, the heavy shot, camera shake, foot points, the slam, and the throw or
// drop of a held object. CreatureWeaponsStep runs the helpers in a fixed order, and the heavy shot
// has to come before the blows, because it may fill an idle fist or foot record that the blow step
// then picks up in the same call. Melee requests leave through this function pointer, which starts
// out as CreatureApplyMeleeHits.
void (*g_creatureEventHits)(Creature* c, MeleeHitRequest* r) = CreatureApplyMeleeHits;

namespace {

constexpr s32 kBlockIdleAnim = 50;
// Compared exactly with params[1] of a fist or foot event; a match makes the blow reuse the
// record's previous hit id.
constexpr f32 kUseOldHitId = 1234.0f;
constexpr f32 kCarryThrowPhase = 2.0f;
// These two are bits of flags3, while the throw and release requests below are bits of flags2.
constexpr u32 kCarryLifted = 0x8000000, kCarryLifting = 0x10000000;
constexpr u32 kThrowHeld = 0x100, kReleaseHeld = 0x200;
constexpr u32 kPlayerThrew = 0x10;
constexpr f32 kHeavyShotRadius = 10.0f;
constexpr u32 kHeavyShotPools = 0x200;  // the targets' pool
constexpr u8 kQuickCastCreature = 6;
// The lowest cosine between aim and target, exclusive: a target must lie within about 36.9 degrees
// of the aim.
constexpr f32 kHeavyShotCone = 0.8f;
constexpr f32 kHeavyShotRange = 50.0f;
constexpr u16 kHeavyShotMask = 8;
constexpr s32 kSlamVfx = 51;

VuVec Row(const VuMtx& m, int r) { return VuVec(m.m[4 * r], m.m[4 * r + 1], m.m[4 * r + 2]); }
VuVec Point(const CreatureEventRecord& r) { return Row(r.matrix, 3); }
bool Fires(const Creature* c, int e) { return CreatureEventCurrent(c->events[e]); }
bool IsPlayerCreature(const Creature* c) { return c && c == g_gameState.player; }

const VfxRemapTable* VfxTable() { return static_cast<const VfxRemapTable*>(g_levelState.vfxRemapTable); }

void PlayAt(const char* name, const VuVec& at) {
    const f32 p[3] = {at.x, at.y, at.z};
    AudioPlayNameAt(name, p);
}

// A request as every blow starts: no spheres, the default strength and radius.
MeleeHitRequest FreshRequest() {
    MeleeHitRequest r{};
    r.force = 10000.0f;
    r.radius = 2.5f;
    r.damage = 1.0f;
    r.attackType = -1;
    r.buildingRow = -1;
    r.soundIndex = -1;
    r.blastFlags = 0;
    r.hitId = 0xffff;
    for (MeleeSphere& s : r.spheres) s.factor = 1.0f, s.flags = 0;
    return r;
}

void AddSphere(MeleeHitRequest* r, const VuVec& at, f32 factor, u32 flags = 0) {
    // A full request drops further spheres silently, so the important ones must be added first.
    if (r->sphereCount >= MELEE_SPHERES) return;
    MeleeSphere& s = r->spheres[r->sphereCount++];
    s.centre = at;
    s.factor = factor;
    s.flags = flags;
}

// The level is truncated, so 1.9 counts as 1, and the same number goes into both fields.
void SetLevel(MeleeHitRequest* r, f32 level) { r->attackType = r->buildingRow = (s32)level; }

VuVec Forward(const Creature* c) {
    const VuMtx m = CreatureGetMatrix(c);
    return Row(m, 2).Negate();
}

void Trails(Creature* c) {
    for (int e = (int)EVENT_POLESTREAK; e <= (int)EVENT_POLESTREAK + 4; ++e) CreatureAddTrailPoint(c, e);
}

void SnapRotate(Creature* c) {
    if (!Fires(c, EVENT_SNAPROTATE)) return;
    const s32 turn = (s32)c->events[EVENT_SNAPROTATE].params[0];
    // The cast wraps the heading at 16 bits: 65000 turned by 1000 becomes 464.
    c->heading = (u16)(c->heading + turn);
    VuVec v = c->faceVector;
    // Rotating a zero vector would leave it zero, so the facing is taken from the creature's
    // matrix instead.
    if (v.x == 0.0f && v.y == 0.0f && v.z == 0.0f) v = Forward(c);
    // A heading h faces (-sin h, 0, -cos h): a turn by t carries x, z so.
    const f32 s = VxAngSin((VxAngle)turn), k = VxAngCos((VxAngle)turn);
    // For a quarter turn s is 1 and k is 0, so (0, 0, -1) becomes (-1, 0, 0), which is what the
    // heading formula gives for that angle.
    c->faceVector = VuVec(v.x * k + v.z * s, v.y, v.z * k - v.x * s);
    CreatureUpdateHeadingTarget(c);
}

void PoleAttack(Creature* c) {
    const CreatureEventRecord& e = c->events[EVENT_POLEATTACK];
    if (!CreatureEventCurrent(e) || !c->heldBody) return;
    MeleeHitRequest r = FreshRequest();
    // The event's matrix is used as a list of points, not as a transform: rows 3, 0 and 1 are
    // three positions, with factors rising from 0.8 to 1.
    AddSphere(&r, Point(e), 0.8f);
    AddSphere(&r, Row(e.matrix, 0), 0.9f);
    AddSphere(&r, Row(e.matrix, 1), 1.0f);
    r.radius = 1.0f;
    r.force = 100000.0f;
    r.hitId = e.hitId;
    const f32 radius = c->heldObj ? c->heldObj->radius : 0.0f;
    // The held object's diameter, truncated, picks the level parameter: radius 1.4 gives 2 and
    // params[0], 1.5 gives 3 and params[1], 3.5 gives 7 and params[2]. Without an object record
    // the radius is 0, which means params[0].
    const s32 n = (s32)(2.0f * radius);
    const f32 level = n >= 7 ? e.params[2] : n >= 3 ? e.params[1] : e.params[0];
    SetLevel(&r, (f32)std::clamp((s32)level, 0, 2));
    g_creatureEventHits(c, &r);
}

// The shot's melee part rides the first fist or foot record not in use.
void TakeOverBlowRecord(Creature* c, const CreatureEventRecord& shot) {
    for (int e : {EVENT_RIGHTFIST, EVENT_LEFTFIST, EVENT_RIGHTFOOT, EVENT_LEFTFOOT}) {
        CreatureEventRecord& r = c->events[e];
        if (CreatureEventCurrent(r)) continue;
        // Blows reads the centre from row 3, the level from params[0] and the hit id choice from
        // params[1], so the shot's own parameters take those roles once copied.
        r.matrix = shot.matrix;
        for (int i = 0; i < 3; ++i) r.params[i] = shot.params[i];
        r.hitId = shot.hitId;
        r.previousHitId = shot.previousHitId;
        r.stamp = shot.stamp;
        // Only the lowest flag bit follows the shot; the record keeps its other flags.
        r.eventFlags = (r.eventFlags & ~1u) | (shot.eventFlags & 1u);
        CreatureNextHitId();
        return;
    }
    // All four in use this frame: the shot makes no blow of its own.
}

struct ShotCandidate {
    VuVec from, aim;
    Creature* skip;
    Creature* best;
    f32 score;
};

void HeavyShot(Creature* c) {
    const CreatureEventRecord& e = c->events[EVENT_SHOOT];
    if (!CreatureEventCurrent(e)) return;
    // Done ahead of the later returns, so the shot still gets its melee part when it has no hit
    // effect or finds no target.
    TakeOverBlowRecord(c, e);
    const s32 fireVfx = (s32)e.params[1], hitVfx = (s32)e.params[2];
    if (fireVfx != EVENT_VFX_NONE && VfxTable()) VfxRemapPlay(VfxTable(), fireVfx, &e.matrix);
    Creature* player = g_gameState.player;
    // The aiming cone starts at the player when there is one, although the candidates are gathered
    // around the event's own point.
    const VuVec from = player ? CreatureGetPosition(player) : CreatureGetPosition(c);
    const VuVec aim = c->characterKind == KIND_CORVATH ? Row(e.matrix, 2) : Forward(c);
    VuVec target;
    Creature* winner = CreatureHeavyShotTarget(Point(e), from, aim, player, &target);
    // Without a hit effect the shot ends here: no sounds, no ray and no explosion, whether or not
    // a target was found.
    if (hitVfx == EVENT_VFX_NONE) return;
    if (winner) {
        if (VfxTable()) {
            // The effect takes its orientation from the player, or none without a player, and its
            // position from the target.
            VuMtx m = player ? CreatureGetMatrix(player) : VxMtxIdentity;
            m.SetTrans(target);
            VfxRemapPlay(VfxTable(), hitVfx, &m);
        }
        PlayAt(HEAVY_SHOT_FIRE_SOUND, from);
        PlayAt(HEAVY_SHOT_EXPLO_SOUND, target);
        return;
    }
    PlayAt(HEAVY_SHOT_FIRE_SOUND, from);
    RigoScene* scene = PhysWorldGet();
    VuVec dir = aim;
    // A zero aim has no direction to normalise, so no ray is cast.
    if (!scene || dir.Length() <= 0.0f) return;
    dir.Normalise();
    RigoRay ray;
    RigoRayInit(&ray, Point(e), dir, kHeavyShotRange);
    RigoRayHit hit{};
    // Only a ray hit within kHeavyShotRange makes an explosion; otherwise the fire sound is all
    // that happens.
    if (!scene->RayCast(ray, &hit, 0, kHeavyShotMask)) return;
    ExplosionRequest x;
    x.Reset();
    x.position = VuVec(hit.point.x, hit.point.y - 5.0f, hit.point.z);
    x.radius = 40.0f;
    x.buildingRadiusMax = 40.0f;
    x.force = 100000.0f;
    x.AddVFX((u32)hitVfx, nullptr);
    x.side = 1;
    x.sound = SFX_CORVATH_HEAVY_EXPLO;
    x.source = CreatureGetBody(c);
    x.sourceKind = 6;
    DetonateExplosion(&g_explosionRing, &x);
}

void Blows(Creature* c) {
    for (int e = (int)EVENT_LEFTFIST; e <= (int)EVENT_RIGHTFOOT; ++e) {
        CreatureEventRecord& rec = c->events[e];
        if (!CreatureEventCurrent(rec)) continue;
        MeleeHitRequest r = FreshRequest();
        AddSphere(&r, Point(rec), 1.0f);
        SetLevel(&r, rec.params[0]);
        // The choice must come before previousHitId is overwritten. If id 7 was used last and the
        // record now holds 8, the sentinel gives this blow 7, and the next sentinel would give 8.
        r.hitId = rec.params[1] == kUseOldHitId ? rec.previousHitId : rec.hitId;
        rec.previousHitId = rec.hitId;
        const bool fist = e == EVENT_LEFTFIST || e == EVENT_RIGHTFIST;
        r.force = fist ? 40000.0f : 50000.0f;
        r.soundIndex = fist ? 78 : 75;
        g_creatureEventHits(c, &r);
    }
}

void Flail(Creature* c) {
    const CreatureEventRecord& e = c->events[EVENT_FLAIL];
    if (!CreatureEventCurrent(e)) return;
    MeleeHitRequest r = FreshRequest();
    // params[2] says how many of matrix rows 0 to 2 hold flail points; the clamp keeps the loop
    // inside those rows.
    const s32 n = std::clamp((s32)e.params[2], 0, 3);
    const VuVec at = CreatureGetPosition(c);
    f32 farthest = 0.0f;
    for (s32 i = 0; i < n; ++i) {
        const VuVec p = Row(e.matrix, i);
        AddSphere(&r, p, 1.0f);
        farthest = std::max(farthest, p.Sub(at).Length());
    }
    r.blastFlags |= 1;
    // One more sphere covers the space around the creature itself. With a radius of 3, a farthest
    // point at 10 gives min(10, 5) + 1 = 6, and one at 4 gives 5. With no points, or all of them
    // on the creature, it is left out.
    if (farthest > 0.0f)
        AddSphere(&r, at, std::min(farthest, CreatureGetRadius(c) + 2.0f) + 1.0f, MELEE_SPHERE_UNIT_RADIUS | 0x2);
    SetLevel(&r, e.params[0]);
    r.hitId = e.hitId;
    r.force = 50000.0f;
    r.soundIndex = 75;
    // The player's short immunity would let it walk through the flail.
    if (Creature* p = g_gameState.player; p && CreatureGetPosition(p).Sub(at).LengthSq() < 256.0f) {
        // This has to happen before the request is applied below. The reach is 16 units, compared
        // as a square.
        p->hitImmuneTime = 0.0f;
        if (PhysObj* o = CreatureGetPhysObj(p)) o->flags0 &= (u8)~0x80u;
    }
    g_creatureEventHits(c, &r);
}

void FloorImpact(Creature* c) {
    const CreatureEventRecord& e = c->events[EVENT_FLOORIMPACT];
    if (!CreatureEventCurrent(e)) return;
    const VuVec at = Point(e);
    if (e.params[0] > 0.0f && g_creatureWorld.addScorchMark) g_creatureWorld.addScorchMark(&at, c->heading, e.params[0], 0.0f);
    Creature* player = g_gameState.player;
    // The player's own impacts always ask for a shake. Another creature's needs a nonzero
    // params[2], and then reaches a player on foot at any distance but one in vehicle form only
    // within 30 units.
    bool shake = IsPlayerCreature(c);
    if (!shake && e.params[2] != 0.0f && player) {
        const bool driving = (player->flags & CREATURE_VEHICLE_FORM) != 0;
        shake = !driving || CreatureGetPosition(player).Sub(CreatureGetPosition(c)).LengthSq() < 900.0f;
    }
    if (!shake || !g_shellFx.gameCameraShake) return;
    ShakeRecord* record = g_shellFx.gameCameraShake();
    if (!record) return;
    const f32 s = e.params[1] * c->shakeScale;
    const f32 g = g_shellFx.gameCameraShakeScale ? g_shellFx.gameCameraShakeScale(0) : 1.0f;
    ShakeSlotStart(record, 1.5f, s * g * 0.75f, 1.5f, 0);
    ShakeSlotStart(record, 2.0f, s * g * 4.0f * record->sign, 0.25f, 1);
    // Flipping the sign makes successive impacts push the second slot in opposite directions: with
    // s * g at 1 it gets 4, then -4.
    record->sign = -record->sign;
}

void FootPoints(Creature* c) {
    // Both sets of foot bits are rebuilt on each call, so a foot without a current event reads as
    // neither down nor touched.
    c->flags &= ~(CREATURE_FEET_DOWN | CREATURE_FEET_TOUCHED);
    for (int i = 0; i < CREATURE_FEET; ++i) {
        const CreatureEventRecord& e = c->events[EVENT_SPARKS1 + i];
        if (!CreatureEventCurrent(e)) continue;
        c->flags |= 1u << i;
        const VuVec p = Point(e);
        c->footPoints[i] = VuVec(p.x, p.y + 0.5f, p.z);
        // The touched bits sit three above the down bits: foot 1 uses 0x2 and 0x10. More than
        // three feet would make the two sets overlap.
        if (e.params[0] != 0.0f) c->flags |= 8u << i;
    }
}

void Slam(Creature* c) {
    CreatureEventRecord& e = c->events[EVENT_SLAM];
    if (!CreatureEventCurrent(e)) {
        // The count starts again once the event is no longer current, so the next slam gets its
        // full allowance of frames.
        c->slamCount = 0;
        return;
    }
    // Postponed frames count as well, so a creature that stays in the air uses up the limit and
    // the slam is dropped.
    if (c->slamCount++ >= SLAM_MOST_FRAMES) return;
    // Not before the pose that wrote it has been drawn, and not in the air.
    if ((e.eventFlags & 1u) || (c->airFlags & CREATURE_AIRBORNE) || c->slamPoint.y > 1.0f) {
        // Clearing the bit and stamping the record for the next frame postpones the slam, to be
        // tried again on the following step.
        e.eventFlags &= ~1u;
        e.stamp = g_creatureFrame + 1;
        return;
    }
    // slamPoint is in model space, so the height test above is relative to the model, and only
    // here does the point become a world position.
    const VuVec p = c->slamPoint.TransformedBy(c->modelMatrix);
    PlayAt("H2H_Punch_Lg", CreatureGetPosition(c));
    MeleeHitRequest r = FreshRequest();
    AddSphere(&r, p, 1.0f);
    r.radius = 18.0f;
    r.force = 25000.0f;
    r.buildingRow = 6;
    r.attackType = e.params[0] == 1.0f ? 1 : e.params[0] == 2.0f ? 2 : 0;
    r.hitId = e.hitId;
    if (c->effectIds[0] != -1) {
        u32 handle = 0;
        VxParticleEmit(&handle, c->effectIds[0], &p, 1);
    }
    if (g_creatureWorld.addScorchMark) g_creatureWorld.addScorchMark(&p, 0, (f32)r.attackType + 4.0f, 0.0f);
    if (VfxTable()) {
        const VxVec at{p.x, p.y, p.z};
        VfxRemapPlayAt(VfxTable(), kSlamVfx, &at);
    }
    g_creatureEventHits(c, &r);
}

void DropAimTarget(Creature* c) {
    const int player = IsPlayerCreature(c) ? 1 : 0;
    if (g_shellHud.dropAimTarget) g_shellHud.dropAimTarget(&c->aimTarget, player);
    c->aimTarget = nullptr;
}

void RefuseCarry(Creature* c, s32 anim) {
    // The callers return without clearing carrying, so the object stays in hand and the state goes
    // back from lifting to lifted.
    StateForceAnim(c, anim);
    c->animRequest.first = 0;
    c->flags3 = (c->flags3 & ~kCarryLifting) | kCarryLifted;
}

// The drop animation of the carry set-up has played out.
bool DropPlayed(const Creature* c) {
    const CarryRecord* carry = c->loco.carryRecord;
    // With no drop animation to wait for, the drop counts as played; otherwise the release would
    // never go through.
    if (!carry || !StateHasAnim(c, carry->dropAnim)) return true;
    const AnimInstance* in = c->animInstance;
    const s32 group = CreatureSlotGroup(c, carry->dropAnim);
    if (!in || in->current.group != group) return false;
    if (!StateHasAnim(c, c->requestedAnim)) return true;
    return in->current.phase >= 1.0f;
}

void Carrying(Creature* c) {
    if (!c->carrying) return;
    const bool throwFrame = c->events[EVENT_CARRYPOS].params[0] == kCarryThrowPhase;
    // The throw is handled first and returns in each case, so a release requested at the same time
    // waits until the throw flag is gone.
    if (c->flags2 & kThrowHeld) {
        if (!throwFrame) return;
        // A failed throw leaves kThrowHeld set here, so it is tried again at the next throw phase.
        if (!CreatureThrowAt(c, 0.0f)) {
            RefuseCarry(c, kBlockIdleAnim);
            return;
        }
        if (IsPlayerCreature(c) && g_creatureStateServices.playerAction) g_creatureStateServices.playerAction(kPlayerThrew);
        c->carrying = 0;
        c->flags2 &= ~kThrowHeld;
        DropAimTarget(c);
        return;
    }
    if (!(c->flags2 & kReleaseHeld) || !c->heldBody) return;
    // The release waits for the throw phase or the end of the drop animation, whichever comes
    // first.
    if (!throwFrame && !DropPlayed(c)) return;
    if (CreatureHeldLineBlocked(c, c->heldObj)) {
        RefuseCarry(c, c->requestedAnim);
        // A blocked release is cancelled, not postponed: the object stays held until a new request
        // sets the flag.
        c->flags2 &= ~kReleaseHeld;
        return;
    }
    c->flags2 &= ~kThrowHeld;
    c->carrying = 0;
    PhysObj* held = c->heldObj;
    if (held && held->owner && (held->kind == PHYSOBJ_KIND_CREATURE || held->kind == PHYSOBJ_KIND_VEHICLE_FORM)) {
        // A held creature, in either form, is pushed 20 units of speed forward on the ground plane
        // and 20 up before it is let go.
        const VuVec f = Forward(c);
        CreatureAddVelocity(held->owner, VuVec(20.0f * f.x, 20.0f, 20.0f * f.z), 0, 1.0f);
    }
    CreatureDropHeld(c, 1);
    c->flags2 &= ~kReleaseHeld;
    DropAimTarget(c);
}

}  // namespace

// Returns the creature whose direction from `from` lies closest to the aim, scored by the cosine
// between them: of 0.85 and 0.95 the second wins, and on a tie the first one found stays. The
// result is null without a quick-cast manager or when no score exceeds kHeavyShotCone. `position`
// may be null and is written only when a candidate takes the lead, so the caller must check the
// result before using it.
Creature* CreatureHeavyShotTarget(const VuVec& at, const VuVec& from, const VuVec& aim, const Creature* player,
                                  VuVec* position) {
    QuickCastManager* q = g_quickCastManager;
    if (!q) return nullptr;
    const u32 n = q->Query(at, kHeavyShotRadius, kHeavyShotPools, nullptr);
    VuVec dir = aim;
    const f32 len = dir.Length();
    // A zero aim stays zero, which makes each score 0 and leaves no winner.
    if (len > 0.0f) dir = dir.Scale(1.0f / len);
    Creature* winner = nullptr;
    f32 best = kHeavyShotCone;
    for (u32 i = 0; i < n && i < QUICKCAST_HITS; ++i) {
        const QuickCastEntry* entry = q->hits[i].entry;
        if (!entry || entry->kind != kQuickCastCreature) continue;
        const PhysObj* o = PhysBodyOwner(static_cast<const RigidBody*>(entry->owner));
        const bool creature = o && (o->kind == PHYSOBJ_KIND_CREATURE || o->kind == PHYSOBJ_KIND_VEHICLE_FORM);
        Creature* owner = creature ? o->owner : nullptr;
        if (!owner || owner == player) continue;
        VuVec u = entry->position.Sub(from);
        const f32 l = u.Length();
        // A candidate exactly at the origin has no direction; the negated test also rejects a NaN
        // length.
        if (!(l > 0.0f)) continue;
        u = u.Scale(1.0f / l);
        const f32 score = VxVecDot(&u, &dir);
        if (score > best) {
            best = score;
            winner = owner;
            if (position) *position = entry->position;
        }
    }
    return winner;
}

void CreatureWeaponsStep(Creature* c) {
    if (!c) return;
    Trails(c);
    SnapRotate(c);
    PoleAttack(c);
    HeavyShot(c);
    Blows(c);
    Flail(c);
    FloorImpact(c);
    FootPoints(c);
    Slam(c);
    Carrying(c);
}
