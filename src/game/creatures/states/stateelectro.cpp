// The electrocution special (stateelectro.h).
#include "game/creatures/states/stateelectro.h"

#include <algorithm>
#include <cmath>

#include "game/shell/gametime.h"
#include "game/world/state/physpairs.h"
#include "vx2api/vxmath/vxtrig.h"

namespace {

// Carries the electrocution from choosing a victim to throwing it off. Enter picks the nearest
// opponent around a point ahead, turns towards it and switches off collision between the two
// bodies. Update then works through the start, main and end animations, and CheckTransitions
// returns the creature to STATE_MOVE once done is set. The victim pointer ties these calls
// together: Update does nothing without it, and Exit needs the same pointer to restore the
// collision.
constexpr u32 kElectrocuting = 0x8000;  // flags3
constexpr s32 kStart = 127, kMain = 128, kEnd = 129;

u16 YawTo(const VuVec& from, const VuVec& to) { return (u16)VxAngAtan2(-(to.x - from.x), -(to.z - from.z)); }

struct VictimSearch {
    Creature* self;
    VuVec origin;
    Creature* best;
    VuVec bestPosition;
    // Squared distance: an offset of (3, 0, 4) is held as 25.
    f32 bestDist;
};

// Returns false for every entry; the nearest opponent comes from comparing distances, and on a tie
// the earlier entry stays.
bool VisitVictim(void* user, Creature* entry, const VuVec& position) {
    VictimSearch* s = static_cast<VictimSearch*>(user);
    if (!StateOpponent(s->self, entry)) return false;
    const VuVec d = position.Sub(s->origin);
    const f32 d2 = d.x * d.x + d.y * d.y + d.z * d.z;
    if (d2 < 1e9f && d2 < s->bestDist) {
        s->best = entry;
        s->bestPosition = position;
        s->bestDist = d2;
    }
    return false;
}

}  // namespace

bool CreatureElectrocuteCheck(Creature* victim, Creature* e, bool testAbility) {
    if (!e || !victim) return false;
    const VuVec pv = CreatureBodyOrigin(victim), pe = CreatureBodyOrigin(e);
    // A full turn is 65536 units, so 8192 is 45 degrees; a difference of exactly 8192 already
    // fails.
    if (std::abs(StateAngleDiff(YawTo(pv, pe), victim->heading)) >= 8192) return false;
    if (std::abs(StateAngleDiff(YawTo(pe, pv), e->heading)) >= 8192) return false;
    if (testAbility && !StateHas(victim, ABILITY_CAN_BE_ELECTROCUTED)) return false;
    if (CreatureIsAirborne(victim)) return false;
    const s32 n = victim->stateNumber;
    return n != STATE_ELECTROCUTED && n != STATE_BLOCK && n != STATE_DODGE;
}

void CreatureStateElectrocute::Enter(Creature* c) {
    c->flags3 |= kElectrocuting;
    mainTimer = 0.0f;
    victim = nullptr;
    c->allowedTransitions &= ~(c->transitionMaskSource & TRANS_ALL);
    StateRequestAnim(c, kStart);
    startPosition = CreatureGetPosition(c);
    const VuVec origin = CreatureBodyOrigin(c);
    const VuVec centre = origin.Add(
        VuVec(3.5f * VxAngSin((VxAngle)c->heading), 3.0f, 3.5f * VxAngCos((VxAngle)c->heading)));
    VictimSearch s{c, origin, nullptr, VuVec(0.0f, 0.0f, 0.0f), 1e9f};
    if (g_creatureStateServices.quickCastQuery)
        g_creatureStateServices.quickCastQuery(centre, 36.0f, 512, VisitVictim, &s);
    if (!s.best) {
        // Without a victim Update stays idle and CheckTransitions can leave the state.
        done = 1;
        return;
    }
    victim = s.best;
    const VuVec to = s.bestPosition.Sub(origin);
    c->driveVector = to;
    c->faceVector = to;
    c->faceWeight = 1.0f;
    c->headingTarget = YawTo(origin, s.bestPosition);
    // Turns by at most 15360 units a second: at 1/30 s a difference of 2000 moves the heading by
    // about 512. The target is cut back to the same value.
    const s32 step = (s32)(StateFrameTime() * 15360.0f);
    const s32 diff = std::clamp(StateAngleDiff(c->headingTarget, c->heading), -step, step);
    c->heading = c->headingTarget = (u16)(c->heading + diff);
    PhysIgnoreCollision(c->body.rigidBody(), CreatureGetBody(victim));
    done = 0;
}

void CreatureStateElectrocute::Exit(Creature* c) {
    c->flags3 &= ~kElectrocuting;
    StateRestoreMask(c);
    c->strafeLockTime = 0.1f;
    if (victim) PhysRestoreCollision(c->body.rigidBody(), CreatureGetBody(victim));
}

void CreatureStateElectrocute::CheckTransitions(Creature* c) {
    if (CheckCommonTransitions(this, c)) return;
    if (done) CreatureSetState(c, STATE_MOVE, nullptr);
}

void CreatureStateElectrocute::Update(Creature* c) {
    if (!victim) return;
    const VuVec p0 = startPosition;
    const VuVec v = CreatureGetPosition(victim).Add(VuVec(0.0f, 0.75f * CreatureGetRadius(victim), 0.0f));
    VuVec toV = v.Sub(p0);
    const f32 len = toV.Length();
    if (len > 0.0f) toV.ScaleAssign(1.0f / len);
    // The goal lies half a unit short of the victim on the line from the start position.
    const VuVec e = v.Sub(toV.Scale(0.5f));
    if (StatePlaying(c, kStart)) {
        const f32 t = StateProgress(c);
        // No pull in the first half of the animation, then the weight climbs to 1. At t = 0.75, b
        // is 0.5, so the point lies midway between the present position and the spot three
        // quarters of the way to e.
        const f32 b = t >= 0.5f ? 2.0f * t - 1.0f : 0.0f;
        const VuVec q = p0.Add(e.Sub(p0).Scale(t));
        const VuVec here = CreatureGetPosition(c);
        c->attractPoint = q.Scale(b).Add(here.Scale(1.0f - b));
        // A victim that turns away, leaves the ground or starts to block during the approach ends
        // the attempt.
        if (!CreatureElectrocuteCheck(victim, c, true)) {
            done = 1;
            return;
        }
        if (t >= 1.0f) {
            CreatureSetState(victim, STATE_ELECTROCUTED, nullptr);
            victim->captor = c;
            StateRequestAnim(c, kMain);
        }
        return;
    }
    if (StatePlaying(c, kMain)) {
        c->attractPoint = e;
        if (mainTimer < 2.0f) {
            mainTimer += StateFrameTime();
            return;
        }
    }
    if (mainTimer >= 2.0f && !StatePlaying(c, kEnd)) {
        StateRequestAnim(c, kEnd);
        // Written before the state change, so they are in place when the fly-back state is built.
        victim->lastDamage = 100.0f;
        victim->flyBackReason = 0;
        CreatureSetState(victim, STATE_FLY_BACK, nullptr);
        return;
    }
    if (StatePlaying(c, kEnd) && StateProgress(c) >= 1.0f) done = 1;
}
