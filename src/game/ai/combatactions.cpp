// The game's combat actions (see combatactions.h).
//
// Each reads its arguments when it starts and keeps its options, clocks and
// counters in its own record over the action scratch; every frame it sets
// the creature's input requests (the bits the pad would set), what the
// character faces and the movement request the movement modes carry out.
// Input requests last one frame, so the actions repeat them.
#include "game/ai/combatactions.h"

#include <algorithm>
#include <cmath>

#include "ai/ainav.h"
#include "ai/attackslots.h"
#include "game/ai/gameaiutil.h"
#include "game/creatures/manager/creatman.h"
#include "game/creatures/base/creature.h"
#include "game/creatures/base/creaturemove.h"
#include "game/creatures/held/creaturesense.h"
#include "game/creatures/states/creaturestate.h"
#include "game/creatures/combat/creatureweapon.h"
#include "game/shell/gametime.h"
#include "game/world/records/effectids.h"
#include "game/world/records/physobj.h"
#include "gameapi/rigosdk/entities/rigidbody.h"
#include "vx2api/vxmath/vxrand.h"
#include "vx2api/vxmath/vxtrig.h"
#include "vx2api/vxmath/vxvec.h"

namespace {

// Stands for "no limit" in two ways: a best distance nothing has improved on yet, and a hold or
// block time that never runs out, since the timers below are only reduced while they are less than
// this.
constexpr f32 kMax = AI_FLT_MAX;
constexpr u32 kFullRateClock = 0x10000;  // flags2
constexpr u32 kWallLean = 0x800;         // flags2: the WL actions' stance
constexpr u32 kAiAimPoint = 0x10;        // flags3
constexpr u32 kSpecialRunning = 0x8000;  // flags3
constexpr u32 kPunchState = 0x1;         // flags4
constexpr u32 kBlockPose = 0x20;         // flags4

f32 Eval(AiCharacter* ch, AiCharacter* sc, const char* v) { return GameAiEval(ch, sc, v); }

// Time to add to a fire clock this frame. Without the full-rate bit only a quarter of dt counts,
// so an interval of 1.5 takes 6 seconds to pass.
f32 FireStep(const Creature* c, f32 dt) { return (c->flags2 & kFullRateClock) ? dt : dt * 0.25f; }
bool Strafing(const Creature* c) { return (c->moveModeFlags & AIC_STRAFE) != 0; }
// The manager's relation bit, or the opponent is the target the creature's
// own target choice made: nothing sets the relation bits, and without the
// second an AI robot would never strike the opponent it engages.
bool MayAttack(const Creature* c, const Creature* o) {
    if (!g_creatMan) return false;
    return g_creatMan->RelationBit(c, o) || (o && CreatureAttackTarget(c) == o);
}
AiPathPos OpponentPlace(AiCharacter* ch) { return ch->opponent ? GameAiPlaceOf(ch->opponent->ai) : GameAiNoPlace(); }

// A zero-length vector comes back unchanged instead of being divided by its length, so two
// creatures on the same spot give a zero direction.
VxVec Unit(const VxVec& v) {
    VxVec u = v;
    const f32 len = VxVecLength(&u);
    if (len > 0.0f) VxVecScale(&u, &u, 1.0f / len);
    return u;
}

// The point k from the opponent on the creature's slot of its ring; the
// opponent's own position while the creature holds no slot.
VuVec SlotPoint(Creature* c, Creature* o, f32 k) {
    if (!g_creatMan || c->attack.attackSlot < 0 || c->attack.attackSlot >= ATTACK_SLOTS) return CreatureGetPosition(o);
    AttackSlotLinks links;
    links.attackSlot = c->attack.attackSlot;
    links.attackTarget = &o->aiBody;
    links.self = &c->aiBody;
    VuVec out;
    g_creatMan->attackSlots.GetSlotPoint(&links, k, &out);
    return out;
}

// ---- EngageOpponent ----

constexpr u8 kStatic = 0x1, kWalk = 0x2, kRetreat = 0x4, kFlail = 0x8, kBoom = 0x10, kInstant = 0x20;
// Laid over the action scratch by GameAiRecord. EngageStart leaves clock, chainDelay, spread,
// jinkTime, shots, side and chainWait alone unless an argument sets them, and only ORs bits into
// opts, so the record must be zero when the action starts. A zero chainDelay means single attacks,
// a zero jinkTime means slot movement and zero shots means no limit.
struct Engage {
    f32 fireMin, fireMax, fireRange, nextFire, interval, clock, chainDelay, spread, jinkTime;
    u8 shots, opts, side, chainWait;
};

// Arguments apply in the order given, so a later one overrides an earlier one: "fireinterval=2"
// then "fireintervalmin=1" gives 1 to 2, while the reverse order gives 2 to 2. In the same way a
// goalrange after "static" replaces the 10000 that stops movement.
void EngageStart(AiCharacter* sc, AiCharacter* ch, Creature* c, char** args, int count) {
    Engage& e = GameAiRecord<Engage>(sc);
    e.fireMin = e.fireMax = 1.5f;
    ch->moveArg = 1.0f;
    f32 r = VxRandFloat();
    // Negative marks the fire range as not given. It is settled only after the loop, from moveArg,
    // so the result does not depend on where goalrange stands among the arguments.
    e.fireRange = -1.0f;
    c->combatMemory.jinkTimer = 0.0f;
    c->combatMemory.jinkPoint = VuVec(0.0f, 0.0f, 0.0f);
    for (int i = 0; i < count; ++i) {
        const char* a = args[i];
        const char* v;
        if ((v = GameAiKey(a, "firerange="))) e.fireRange = std::min(Eval(ch, sc, v), 10000.0f);
        else if ((v = GameAiKey(a, "goalrange="))) ch->moveArg = std::min(Eval(ch, sc, v), 10000.0f);
        else if (GameAiIs(a, "static")) e.opts |= kStatic, ch->moveArg = 10000.0f;
        else if (GameAiIs(a, "walk")) e.opts |= kWalk;
        else if (GameAiIs(a, "retreat")) e.opts |= kRetreat;
        else if (GameAiIs(a, "holdspecialflail")) e.opts |= kFlail;
        else if (GameAiIs(a, "holdspecialboom")) e.opts |= kBoom;
        else if ((v = GameAiKey(a, "fireinterval="))) e.fireMin = e.fireMax = Eval(ch, sc, v);
        else if ((v = GameAiKey(a, "fireintervalmin="))) e.fireMin = Eval(ch, sc, v);
        else if ((v = GameAiKey(a, "fireintervalmax="))) e.fireMax = Eval(ch, sc, v);
        else if (GameAiIs(a, "instant")) e.opts |= kInstant, r = 0.0f;
        else if ((v = GameAiKey(a, "numshots="))) e.shots = (u8)std::clamp(Eval(ch, sc, v), 0.0f, 255.0f);
        else if ((v = GameAiKey(a, "chainwithdelay="))) {
            // Kept above zero because a zero chainDelay is how the rest of the action recognises
            // that no combo was asked for.
            e.chainDelay = std::max(Eval(ch, sc, v), 0.01f);
            e.fireMin = e.fireMax = GAMEAI_TINY;
        } else if ((v = GameAiKey(a, "spread="))) e.spread = Eval(ch, sc, v);
        else if (GameAiKey(a, "attack=")) {
        } else if ((v = GameAiKey(a, "jinktime="))) e.jinkTime = Eval(ch, sc, v);
    }
    // The first attack waits a random part of the minimum interval, so creatures starting together
    // do not strike together: a draw of 0.4 with a minimum of 1.5 waits 0.6. "instant" removes
    // that wait. The interval between later attacks is drawn once here and kept for the whole
    // action.
    if (e.chainDelay == 0.0f) {
        e.nextFire = (e.opts & kInstant) ? 0.0f : r * e.fireMin;
        e.interval = RandRange(e.fireMin, e.fireMax);
    } else {
        e.nextFire = (e.opts & kInstant) ? 0.0f : r * e.chainDelay;
        e.interval = e.chainDelay;
    }
    if (e.fireRange < 0.0f) e.fireRange = ch->moveArg;
    sc->scratch.actionPlace = GameAiNoPlace();
    sc->scratch.actionPlace.path = ch->path;
}

}  // namespace

// Plays one combo over many frames, with its progress in the caller's plan word: blows planned in
// the low two bits, blows done in the two above, then the kick and finisher flags. Three planned
// with one done is 3 + (1 << 2) = 7. Call it each frame with the same word; it returns 1 while the
// combo runs and 0 once it is over, leaving planned at zero so that the next call draws a new
// combo.
int CreatureMeleeCombo(Creature* c, Creature* o, u16* plan) {
    u16 p = *plan;
    auto planned = [&] { return (int)(p & MELEE_PLANNED); };
    auto done = [&] { return (int)((p & MELEE_DONE) >> 2); };
    auto setDone = [&](int n) { p = (u16)((p & ~MELEE_DONE) | ((n & 3) << 2)); };
    auto setPlanned = [&](int n) { p = (u16)((p & ~MELEE_PLANNED) | (n & 3)); };
    const bool punching = (c->flags4 & kPunchState) != 0;
    if (planned() == 0) {
        p &= (u16)~MELEE_KICK;
        const bool kick = GameAiHasAbility(c, ABILITY_KICK);
        // A creature more than 1.5 above its opponent kicks, if it has the ability, instead of
        // drawing a punch count.
        if (kick && CreatureGetPosition(c).y - CreatureGetPosition(o).y > 1.5f) {
            setPlanned(1), setDone(0), p |= MELEE_KICK;
        } else {
            const f32 charge = CreatureChargeLevel(c);
            setDone(0);
            // The charge level shifts the draw towards longer combos. At charge 0.5 a draw of 0.3
            // gives 0.8 and two blows, a draw of 0.7 gives 1.2 and three, and a single blow can no
            // longer come up. A charge of 1 or more forces three, and nine times in ten turns them
            // into the finisher.
            const f32 q = VxRandFloat() + charge;
            setPlanned(q < 0.4f ? 1 : (q < 1.1f ? 2 : 3));
            if (charge >= 1.0f) {
                setPlanned(3);
                if (VxRandFloat() < 0.9f) p |= MELEE_FINISHER;
            }
        }
    }
    if (p & MELEE_KICK) {
        // The request is repeated until the punch state shows that the move has begun. From then
        // on all planned blows count as done, and the combo ends when that state does.
        if (!punching) c->inputRequests |= REQ_KICK;
        else setDone(planned());
    } else if (p & MELEE_FINISHER) {
        if (!punching) c->inputRequests |= REQ_SLAM | REQ_FINISHER;
        else setDone(planned());
    } else {
        // The three tests run in sequence, so a blow counted by one lets the next ask for its
        // follow-up in the same frame. Each presses attack until the flags4 bit for its blow
        // appears: 0x4, 0x8, then 0x10.
        if (done() == 0 && planned() >= 1) {
            if (!punching) c->inputRequests |= REQ_ATTACK;
            else if (c->flags4 & 0x4) setDone(1);
        }
        if (done() == 1 && planned() >= 2) {
            // The punch state ended before the second blow landed in the chain. Setting done to 3,
            // which is at least any planned count, closes the combo instead of waiting for a blow
            // that cannot follow.
            if (!punching) setDone(3);
            else if (c->flags4 & 0x8) setDone(2);
            else c->inputRequests |= REQ_ATTACK;
        }
        if (done() == 2 && planned() == 3) {
            if (punching && !(c->flags4 & 0x10)) c->inputRequests |= REQ_ATTACK;
            else setDone(3);
        }
    }
    int result = 1;
    // Both conditions must hold: the blows are counted and the punch state has ended. Without the
    // second, a new combo would be planned while the last blow is still playing.
    if (!(done() < planned() || punching)) {
        setPlanned(0);
        result = 0;
    }
    *plan = p;
    return result;
}

// Each frame picks a point to stand at, files the movement request, then runs the fire clock and
// presses the attack. Returns 1 when the creature is missing or the numshots count is used up,
// otherwise 0 to go on. The held special requests come before the opponent test, so they continue
// while there is no opponent.
int AiActEngageOpponent(AiLevel* level, AiCharacter* sc, AiCharacter* ch, char** args, int count, int first, f32 dt) {
    Creature* c = GameAiSelf(ch);
    if (!c) return 1;
    if (first) EngageStart(sc, ch, c, args, count);
    Engage& e = GameAiRecord<Engage>(sc);
    if (e.opts & kFlail) c->inputRequests |= REQ_FLAIL;
    if (e.opts & kBoom) c->inputRequests |= REQ_SONIC_BOOM;
    Creature* o = GameAiOpponent(ch);
    if (!o) return 0;
    const bool may = MayAttack(c, o);
    const f32 radii = CreatureGetRadius(o) + CreatureGetRadius(c);
    const VuVec cp = CreatureGetPosition(c), op = CreatureGetPosition(o);
    CreatureCombatMemory& m = c->combatMemory;
    VuVec target;
    if (e.jinkTime == 0.0f) {
        f32 k = 0.0f;
        if (g_creatMan && c->attack.attackSlot >= 0 && c->attack.attackSlot < ATTACK_SLOTS) {
            const s32 a = VxAngAtan2(cp.x - op.x, cp.z - op.z);
            // The cast to 16 bits wraps the difference to the short way round: a raw difference of
            // -64900 becomes 636. Without it a creature just across the zero angle would seem
            // almost a full turn away from its slot.
            const s16 d = (s16)(u16)(a - (s32)g_creatMan->attackSlots.slots[c->attack.attackSlot].angle);
            // The further round the ring the creature is from its slot, the further out the point
            // it heads for, up to 15. A quarter of a half turn, 8192, gives 0.25 * 70 - 8 = 9.5;
            // differences below about 3745 give 0.
            k = std::clamp(std::fabs((f32)d) / 32768.0f * 70.0f - 8.0f, 0.0f, 15.0f);
        }
        target = SlotPoint(c, o, k);
    } else {
        m.jinkTimer -= dt;
        // EngageStart zeroes the timer, so the first frame picks a point. Each new one lies 39 to
        // 42 from the opponent and on the other side from the last, with a sideways share of 0.1
        // to 0.8. With jinktime=2 it is replaced after 1.6 to 2 seconds.
        if (m.jinkTimer <= 0.0f) {
            const VxVec u = Unit(GameAiVx(cp.Sub(op)));
            e.side ^= 1;
            const f32 r1 = VxRandFloat(), r2 = VxRandFloat();
            f32 lateral = 0.1f + 0.7f * r2;
            if (e.side) lateral = -lateral;
            const VxVec from = GameAiVx(op);
            VxVec out = GameAiVx(m.jinkPoint);
            aiPointAlongPath(ch, &from, &u, 39.0f + 3.0f * r1, lateral, 1, &out);
            m.jinkPoint = GameAiVu(out);
            m.jinkTimer = e.jinkTime * RandRange(0.8f, 1.0f);
        }
        target = m.jinkPoint;
    }
    bool move = true;
    f32 g = 0.0f;
    // A goal range of 10000 or more means stay put. A creature that may not attack ignores its
    // goal range and closes right in, unless it is static.
    if (ch->moveArg != 0.0f) {
        if (!may && !(e.opts & kStatic)) g = 0.0f;
        else if (ch->moveArg >= 10000.0f) move = false;
        else g = ch->moveArg;
    }
    if (move) {
        // Centre-to-centre distance: a goal range of 3 between two creatures of radius 0.5 gives
        // 4.
        const f32 G = g + radii;
        const f32 stop = CreatureGetRadius(c);
        const AiPathPos oppPlace = OpponentPlace(ch);
        const VxVec oppAt = ch->opponent->position;
        ch->walk = (e.opts & kWalk) ? 1 : 0;
        // While targetAge is below 1 the request goes to the opponent itself; the slot or jink
        // point is used only from then on.
        if (c->targetAge < 1.0f) {
            aiSetMoveRequest(ch, &oppAt, stop, &oppPlace, AI_MODE_PATH, G);
        } else {
            const VxVec t = GameAiVx(target);
            const f32 e2 = GameAiDistSq(GameAiVx(cp), t);
            // The distance is to the chosen point, not to the opponent. Inside G a retreating
            // creature backs away from the opponent, while one without the option files no new
            // request and so holds its ground; outside G both head for the point.
            if ((e.opts & kRetreat) && e2 < G * G) {
                aiSetMoveRequest(ch, &oppAt, stop, &oppPlace, AI_MODE_AWAY, G);
            } else if (e2 > G * G) {
                sc->scratch.actionPlace = oppPlace;
                aiNavigate(level, &t, &sc->scratch.actionPlace, nullptr, 2, 1, nullptr);
                aiSetMoveRequest(ch, &t, stop, &sc->scratch.actionPlace, AI_MODE_PATH, G);
            }
        }
    }
    ch->faceTarget = &ch->opponent->position;
    const f32 reach = radii + e.fireRange;
    // The clock advances only past this test, so time spent out of reach, without permission or
    // against a dormant opponent does not bring the next attack closer.
    if (!may || GameAiDistSq(GameAiVx(cp), GameAiVx(op)) >= reach * reach || o->dormant) return 0;
    e.clock += FireStep(c, dt);
    // These two kinds skip the wait while strafing: with the clock at 100 they fire each frame for
    // any interval up to 100.
    if (Strafing(c) && (c->characterKind == 1 || c->characterKind == 5)) e.clock = 100.0f;
    if (e.clock < e.nextFire) return 0;
    e.clock = GAMEAI_TINY;
    e.nextFire = e.interval;
    bool shot = false;
    if (Strafing(c)) {
        c->fireSpread = e.spread;
        c->inputRequests |= REQ_FIRE_LEFT;
        shot = true;
    } else if (e.chainDelay == 0.0f) {
        c->inputRequests |= REQ_ATTACK;
        shot = true;
    } else {
        // A zero wait lets the combo be driven each frame. When it ends, chainDelay has to pass,
        // and the pass after that only counts the shot; the next combo starts one frame later. So
        // numshots counts whole combos here, and the action ends after the last one's delay.
        e.nextFire = 0.0f;
        if (e.chainWait) {
            e.chainWait = 0;
            shot = true;
        } else if (!CreatureMeleeCombo(c, o, &sc->scratch.meleePlan)) {
            e.nextFire = e.chainDelay;
            e.chainWait = 1;
        }
    }
    // A count of zero is tested first, so it means unlimited and is never decremented below zero.
    if (shot && e.shots != 0 && --e.shots == 0) return 1;
    return 0;
}

// ---- Retreat ----

namespace {
struct Retreat {
    f32 jinkTime, retreatRange, spread, fireMin, fireMax, clock;
    u8 side;
};
}  // namespace

// Keeps the creature at a point retreatrange from the opponent, on the line from the opponent
// through the creature, and picks that point again as the jink timer runs out. It shoots only
// while strafing. It does not finish by itself: 1 comes back only when there is no creature.
int AiActRetreat(AiLevel* level, AiCharacter* sc, AiCharacter* ch, char** args, int count, int first, f32 dt) {
    Creature* c = GameAiSelf(ch);
    if (!c) return 1;
    Retreat& r = GameAiRecord<Retreat>(sc);
    CreatureCombatMemory& m = c->combatMemory;
    if (first) {
        m.jinkTimer = 0.0f;
        m.jinkPoint = VuVec(0.0f, 0.0f, 0.0f);
        for (int i = 0; i < count; ++i) {
            const char* a = args[i];
            const char* v;
            if ((v = GameAiKey(a, "jinktime="))) r.jinkTime = Eval(ch, sc, v);
            else if ((v = GameAiKey(a, "goalrange="))) ch->moveArg = Eval(ch, sc, v);
            else if ((v = GameAiKey(a, "retreatrange="))) r.retreatRange = Eval(ch, sc, v);
            else if ((v = GameAiKey(a, "spread="))) r.spread = Eval(ch, sc, v);
            else if ((v = GameAiKey(a, "fireinterval="))) r.fireMin = r.fireMax = Eval(ch, sc, v);
            else if ((v = GameAiKey(a, "fireintervalmin="))) r.fireMin = Eval(ch, sc, v);
            else if ((v = GameAiKey(a, "fireintervalmax="))) r.fireMax = Eval(ch, sc, v);
        }
        sc->scratch.actionPlace = GameAiNoPlace();
        sc->scratch.actionPlace.path = ch->path;
        // Unless both limits are set the clock starts at zero, so the first shot is due on the
        // first frame that allows one.
        r.clock = (r.fireMin != 0.0f && r.fireMax != 0.0f) ? RandRange(r.fireMin, r.fireMax) : 0.0f;
    }
    Creature* o = GameAiOpponent(ch);
    if (!o) return 0;
    const bool may = MayAttack(c, o);
    const VuVec cp = CreatureGetPosition(c), op = CreatureGetPosition(o);
    m.jinkTimer -= dt;
    if (m.jinkTimer <= 0.0f) {
        const VxVec u = Unit(GameAiVx(cp.Sub(op)));
        r.side ^= 1;
        const VxVec from = GameAiVx(op);
        VxVec out = GameAiVx(m.jinkPoint);
        aiPointAlongPath(ch, &from, &u, r.retreatRange, 0.0f, 1, &out);
        m.jinkPoint = GameAiVu(out);
        m.jinkTimer = r.jinkTime * RandRange(0.8f, 1.0f);
    }
    const f32 g = (ch->moveArg != 0.0f && may) ? ch->moveArg : 0.0f;
    if (g < 10000.0f) {
        const f32 stop = CreatureGetRadius(c);
        if (c->targetAge < 1.0f) {
            const AiPathPos place = OpponentPlace(ch);
            aiSetMoveRequest(ch, &ch->opponent->position, stop, &place, AI_MODE_PATH, g);
            ch->walk = 0;
        } else {
            const VxVec jp = GameAiVx(m.jinkPoint);
            if (GameAiDistSq(GameAiVx(cp), jp) > g * g) {
                AiPathPos& place = sc->scratch.actionPlace;
                // The place stays in the scratch between frames, so each call carries on from the
                // last result. The larger count of 15 is passed only until the place has a
                // connection, then 1.
                aiNavigate(level, &jp, &place, nullptr, place.connection ? 1 : 15, 1, nullptr);
                aiSetMoveRequest(ch, &jp, stop, &place, AI_MODE_PATH, g);
                ch->walk = 0;
            }
        }
    }
    ch->faceTarget = &ch->opponent->position;
    if (!may || o->dormant) return 0;
    // Unlike EngageOpponent this clock counts down and has no range test. It is redrawn when it
    // runs out even if the creature is not strafing, so that shot is passed over rather than saved
    // up.
    r.clock -= FireStep(c, dt);
    if (r.clock > 0.0f) return 0;
    r.clock = RandRange(r.fireMin, r.fireMax);
    if (Strafing(c)) {
        c->fireSpread = r.spread;
        c->inputRequests |= REQ_FIRE_LEFT;
    }
    return 0;
}

// ---- AttackPOI ----

namespace {
struct AttackPoi {
    f32 fireRange, goalRange, fireInterval, best, clock;
};
}  // namespace

// Moves within range of the creature's interest point, aims at it and fires at a fixed interval.
// The path search is spread over frames: place and best distance are kept, and each call improves
// on them. It runs until something else ends it.
int AiActAttackPOI(AiLevel* level, AiCharacter* sc, AiCharacter* ch, char** args, int count, int first, f32 dt) {
    Creature* c = GameAiSelf(ch);
    if (!c) return 1;
    AttackPoi& p = GameAiRecord<AttackPoi>(sc);
    AiActionScratch& s = sc->scratch;
    CreatureCombatMemory& m = c->combatMemory;
    const VxVec poi = GameAiVx(m.interestPoint);
    if (first) {
        p.fireRange = 8.0f, p.goalRange = 10.0f, p.fireInterval = 0.75f, p.best = kMax;
        for (int i = 0; i < count; ++i) {
            const char* a = args[i];
            const char* v;
            // Clamped to 0 to 255 and cut to a whole number, so firerange=7.9 becomes 7.
            if ((v = GameAiKey(a, "firerange="))) p.fireRange = (f32)(s32)std::clamp(Eval(ch, sc, v), 0.0f, 255.0f);
            else if ((v = GameAiKey(a, "fireinterval="))) p.fireInterval = Eval(ch, sc, v);
            else if ((v = GameAiKey(a, "goalrange="))) p.goalRange = (f32)(s32)std::clamp(Eval(ch, sc, v), 0.0f, 255.0f);
        }
        if (!s.actionPlace.path) {
            s.actionPlace = GameAiNoPlace();
            s.actionFacePoint = poi;
            aiNavigate(level, &poi, &s.actionPlace, ch->path, 255, 1, &p.best);
        }
    }
    // A raised 0x80 bit, or a move of more than about 0.32 (0.1 squared distance), counts as a new
    // point. The best distance must then be dropped, or results for the old point would block
    // worse but valid ones for the new.
    if ((m.interestFlags & 0x80) || GameAiDistSq(s.actionFacePoint, poi) > 0.1f) {
        s.actionFacePoint = poi;
        m.interestFlags &= ~0x80u;
        p.best = kMax;
    }
    aiNavigate(level, &s.actionFacePoint, &s.actionPlace, nullptr, 64, 1, &p.best);
    ch->faceTarget = &s.actionFacePoint;
    // best is a squared distance from the point to the nearest place found. Its root widens the
    // goal range, so a point off the paths can still be satisfied: a best of 9 with goal range 10
    // gives 13. With nothing found yet it adds nothing.
    const f32 dist = (p.best < kMax ? std::sqrt(p.best) : 0.0f) + p.goalRange;
    aiSetMoveRequest(ch, &s.actionFacePoint, CreatureGetRadius(c), &s.actionPlace, AI_MODE_PATH, dist);
    ch->walk = 0;
    c->aimPoint = m.interestPoint;
    c->aimPoint.w = 1.0f;
    c->flags3 |= kAiAimPoint;
    const VxVec cp = GameAiVx(CreatureGetPosition(c));
    // Leaving range clears the clock, so a full interval must pass in range before a shot. The
    // 0x100 bit lifts the range limit.
    if (GameAiDistSq(cp, poi) > p.fireRange * p.fireRange && !(m.interestFlags & 0x100)) {
        p.clock = 0.0f;
        return 0;
    }
    p.clock += dt;
    if (p.clock >= p.fireInterval) {
        p.clock = 0.0f;
        c->inputRequests |= REQ_FIRE_RIGHT;
    }
    return 0;
}

// ---- EngageTrackPos ----

namespace {
struct TrackPos {
    f32 fireRadius, fireInterval, goalRange, countdown;
};
}  // namespace

// Faces and aims at the tracked position on each frame, walks up to it, then fires at a fixed
// interval. The countdown stands still while walking. spawnPosition is set to the tracked position
// only at the start and does not follow it later.
int AiActEngageTrackPos(AiLevel*, AiCharacter* sc, AiCharacter* ch, char** args, int count, int first, f32 dt) {
    Creature* c = GameAiSelf(ch);
    if (!c) return 1;
    TrackPos& t = GameAiRecord<TrackPos>(sc);
    CreatureCombatMemory& m = c->combatMemory;
    if (first) {
        t.fireRadius = 5.0f, t.fireInterval = 1.0f, t.goalRange = 5.0f;
        for (int i = 0; i < count; ++i) {
            const char* a = args[i];
            const char* v;
            if ((v = GameAiKey(a, "FireRadius="))) t.fireRadius = Eval(ch, sc, v);
            else if ((v = GameAiKey(a, "fireinterval="))) t.fireInterval = Eval(ch, sc, v);
            else if ((v = GameAiKey(a, "GoalRange="))) t.goalRange = Eval(ch, sc, v);
        }
        c->spawnPosition = m.trackedPosition;
        t.countdown = t.fireInterval;
    }
    sc->scratch.actionFacePoint = GameAiVx(m.trackedPosition);
    ch->faceTarget = &sc->scratch.actionFacePoint;
    c->aimPoint = m.trackedPosition;
    c->aimPoint.w = 1.0f;
    c->flags3 |= kAiAimPoint;
    const VxVec tp = GameAiVx(m.trackedPosition);
    // Walking goes on until the creature is 1.5 inside the goal range, so with the default of 5 it
    // fires from 3.5 or nearer. GoalRange therefore needs to be above 1.5 for the shooting part to
    // be reached.
    if (std::sqrt(GameAiDistSq(ch->position, tp)) > t.goalRange - 1.5f) {
        aiSetMoveRequest(ch, &tp, 1.0f, nullptr, AI_MODE_PATH, 1.0f);
        return 0;
    }
    t.countdown -= dt;
    if (t.countdown <= 0.0f) {
        c->inputRequests |= REQ_FIRE_LEFT;
        t.countdown = t.fireInterval;
    }
    return 0;
}

// ---- EngageOpponentWL ----

namespace {
struct WallLean {
    s32 fireId;
    f32 fireMin, fireMax, interval, countdown;
};
// ApproachAngle works on a signed 16-bit angle through a pointer, so the tilt goes through a local
// copy.
void ApproachTilt(Creature* c, s32 target, f32 rate) {
    s16 a = (s16)c->tiltAngle;
    ApproachAngle(&a, target, rate);
    c->tiltAngle = a;
}
}  // namespace

// Holds the wall-lean stance and turns the aim towards the player, not towards ch->opponent, which
// only has to exist. FireId 0 leans and shoots; FireId 1 only leans.
int AiActEngageOpponentWL(AiLevel*, AiCharacter* sc, AiCharacter* ch, char** args, int count, int first, f32 dt) {
    Creature* c = GameAiSelf(ch);
    if (!c) return 1;
    WallLean& w = GameAiRecord<WallLean>(sc);
    if (first) {
        for (int i = 0; i < count; ++i) {
            const char* a = args[i];
            const char* v;
            if (GameAiKey(a, "rapidshootrange=")) {
            } else if ((v = GameAiKey(a, "FireId="))) w.fireId = (s32)Eval(ch, sc, v);
            else if ((v = GameAiKey(a, "firetimemin="))) w.fireMin = Eval(ch, sc, v);
            else if ((v = GameAiKey(a, "firetimemax="))) w.fireMax = Eval(ch, sc, v);
        }
        // Negative times become zero, and if both are then zero the interval is 1.5. The countdown
        // itself is not set here, so from a zeroed record the first shot is due at once.
        w.fireMin = std::max(w.fireMin, 0.0f), w.fireMax = std::max(w.fireMax, 0.0f);
        if (w.fireMin == 0.0f && w.fireMax == 0.0f) w.fireMin = w.fireMax = 1.5f;
        w.interval = RandRange(w.fireMin, w.fireMax);
    }
    w.countdown -= dt;
    if (!ch->opponent || !ch->opponent->owner) return 0;
    Creature* p = g_gameState.player;
    if (p) {
        const VuVec cp = CreatureGetPosition(c), pp = CreatureGetPosition(p);
        // Heading zero faces along -z, so the angle from the player to the creature equals the
        // heading when the creature looks straight at the player, and the difference is then 0.
        const s32 rel = AngleWrap(VxAngAtan2(cp.x - pp.x, cp.z - pp.z) - (s32)c->heading);
        CreatureSeekAimX(c, rel, 1);
    }
    c->inputRequests |= REQ_STRAFE_MOVE;
    c->flags2 |= kWallLean;
    // With 65536 units to a turn, -1820 is about -10 degrees and 14563 about 80.
    if (w.fireId == 0) ApproachTilt(c, -1820, 10000.0f);
    else if (w.fireId == 1) ApproachTilt(c, 14563, 10000.0f);
    if (w.countdown <= 0.0f && w.fireId == 0) {
        w.countdown = w.interval;
        c->inputRequests |= REQ_FIRE_RIGHT;
    }
    return 0;
}

// ---- EngageWLRandom ----

namespace {
struct WlRandom {
    u8 pick;
    s32 index;
    f32 wait, targetYaw, targetPitch, aimYaw;
};
}  // namespace

// Repeats a cycle: wait a second, pick a random point of the creature's spline, swing the aim onto
// it, fire, then pick again. Yaw and pitch are kept in degrees in the record and turned into angle
// units, about 182 to a degree, where they are applied.
int AiActEngageWLRandom(AiLevel*, AiCharacter* sc, AiCharacter* ch, char** args, int count, int first, f32 dt) {
    (void)args, (void)count;
    Creature* c = GameAiSelf(ch);
    if (!c) return 1;
    const SpecialEntry* spline = static_cast<const SpecialEntry*>(c->aiSpline);
    const s32 n = GameAiSplineCount(spline);
    if (n <= 0) return 0;
    WlRandom& w = GameAiRecord<WlRandom>(sc);
    if (first) w.pick = 1;
    if (w.pick) {
        // pick stays set during the wait, so the stance and the old aim hold but no shot is fired.
        if (w.wait < 1.0f) {
            w.wait += dt;
        } else {
            w.index = (s32)(VxRand() % (u32)n);
            VuVec point;
            GameAiSplinePoint(spline, w.index, &point);
            VuVec u = CreatureGetPosition(c).Sub(point);
            if (u.LengthSq() > 0.0f) u.Normalise();
            w.targetYaw = (f32)VxAngAtan2(u.x, u.z) * 360.0f / 65536.0f - (f32)c->heading * 360.0f / 65536.0f;
            // u points from the target to the creature, so a target on a level gives -28 and one
            // well below, with u.y at 0.5, gives -73.
            w.targetPitch = -(u.y * 90.0f + 28.0f);
            w.aimYaw = (f32)c->aimAngleX * 360.0f / 65536.0f;
            w.pick = 0;
            w.wait = 0.0f;
        }
    }
    c->inputRequests |= REQ_STRAFE_MOVE;
    c->flags2 |= kWallLean;
    CreatureSeekAimX(c, (s32)(w.aimYaw * 182.0f), 1);
    ApproachFloat(&w.aimYaw, w.targetYaw, 50.0f, 50.0f);
    ApproachTilt(c, (s32)(w.targetPitch * 182.04445f), 10000.0f);
    const f32 off = w.targetYaw - w.aimYaw;
    const bool onTarget = off > -2.0f && off < 2.0f;
    if (!onTarget) {
        const VxVec at = GameAiVx(CreatureGetPosition(c));
        SfxPlayAt(129, &at, 1.0f);
    }
    if (onTarget && !w.pick) {
        VuVec point;
        GameAiSplinePoint(spline, w.index, &point);
        VuVec dir = point.Sub(c->weaponPoint);
        if (dir.LengthSq() > 0.0f) dir.Normalise();
        // A new point is picked only when the weapon reports a shot; otherwise the same one is
        // tried again next frame. The tilt is pushed by 910, about 5 degrees, on each try, and
        // ApproachTilt pulls it back on the following frames.
        if (CreatureFireWeapon(c, 0, &c->weaponPoint, dir, nullptr, 1.0f, nullptr, 1, 0, 2, -1)) w.pick = 1;
        c->tiltAngle += 910;
    }
    return 0;
}

// ---- EngageOpponentWithPickup ----

namespace {
struct WithPickup {
    f32 acquire, throwRange, radius, approach, commit;
    u8 dontPickup, committed, chosen, thrown;
};
}  // namespace

// Goes to a throwable object, picks it up, carries it towards the opponent and throws it within
// throwrange. The first branch covers an object held or asked for, the second nothing to fetch,
// the third the walk to the object.
int AiActEngageOpponentWithPickup(AiLevel*, AiCharacter* sc, AiCharacter* ch, char** args, int count, int first,
                                  f32 dt) {
    Creature* c = GameAiSelf(ch);
    if (!c) return 1;
    WithPickup& w = GameAiRecord<WithPickup>(sc);
    AiActionScratch& s = sc->scratch;
    CreatureCombatMemory& m = c->combatMemory;
    if (first) {
        for (int i = 0; i < count; ++i) {
            const char* a = args[i];
            const char* v;
            if ((v = GameAiKey(a, "acquirerange="))) w.acquire = aiParamValue(ch, v);
            else if ((v = GameAiKey(a, "throwrange="))) w.throwRange = aiParamValue(ch, v);
            else if (GameAiIs(a, "dontpickup")) w.dontPickup = 1;
        }
    }
    m.lastPickupTime = GameAiClock();
    Creature* o = GameAiOpponent(ch);
    if (!o) return 0;
    if (c->heldBody || w.committed || w.dontPickup) {
        w.approach += dt;
        // For the first second of this branch the creature keeps facing the object, and only then
        // turns to the opponent.
        ch->faceTarget = w.approach <= 1.0f ? &s.actionFacePoint : &ch->opponent->position;
        if (c->carrying) {
            const AiPathPos place = OpponentPlace(ch);
            aiSetMoveRequest(ch, &ch->opponent->position, 1.0f, &place, AI_MODE_PATH, 1.0f);
            ch->walk = 0;
            if (w.throwRange != 0.0f && GameAiDistSq(ch->position, ch->opponent->position) < w.throwRange * w.throwRange) {
                w.thrown = 1;
                c->inputRequests |= REQ_THROW;
            }
        }
    } else if (!m.pickupCandidate && !w.chosen) {
        aiSetMoveRequest(ch, nullptr, 1.0f, nullptr, AI_MODE_NONE, 1.0f);
        ch->walk = 0;
    } else {
        // The object is fixed once: its radius and position are copied and later changes of the
        // candidate are ignored. A candidate without a body counts as radius 2.
        if (!w.chosen && m.pickupCandidate) {
            const PhysObj* cand = m.pickupCandidate;
            w.radius = cand->body ? cand->radius : 2.0f;
            if (cand->body) {
                const VuMtx& t = cand->body->GetTransform();
                s.actionFacePoint = VxVec{t.m[12], t.m[13], t.m[14]};
            }
            w.chosen = 1;
        }
        const f32 reach = CreatureGetRadius(c) + w.radius + w.acquire;
        ch->faceTarget = &s.actionFacePoint;
        const VuVec cp = CreatureGetPosition(c);
        VuVec d(s.actionFacePoint.x - cp.x, 0.0f, s.actionFacePoint.z - cp.z);
        const f32 d2 = GameAiDistSq(GameAiVx(cp), s.actionFacePoint);
        if (d.LengthSq() > 0.0f) d.Normalise();
        // Cosine of the level angle between the heading and the object. Above 0.9 means within
        // about 26 degrees, so the creature does not grab at something beside or behind it.
        const f32 facing = d.x * -VxAngSin(c->heading) + d.z * -VxAngCos(c->heading);
        if (d2 < reach * reach && facing > 0.9f) {
            c->inputRequests |= REQ_PICKUP;
            w.committed = 1;
        }
        if (!(c->inputRequests & REQ_PICKUP) && w.acquire != 0.0f) {
            aiSetMoveRequest(ch, &s.actionFacePoint, 1.0f, nullptr, AI_MODE_DIRECT, 1.0f);
            ch->walk = 0;
        }
    }
    if (w.committed) {
        // Once the pickup is asked for, the action ends a second later whether or not the object
        // was taken.
        w.commit += dt;
        return w.commit > 1.0f ? 1 : 0;
    }
    return (w.thrown && !c->carrying && !(c->flags4 & 0xC00)) ? 1 : 0;
}

// ---- DoAttack, SetBlocking, SpecialMove ----

int AiActDoAttack(AiLevel*, AiCharacter*, AiCharacter* ch, char** args, int count, int first, f32) {
    Creature* c = GameAiSelf(ch);
    if (!c || !first) return 1;
    bool slam = false, kick = false, jump = false;
    for (int i = 0; i < count; ++i) {
        const char* a = args[i];
        // Tested before the looser matches because the word contains both "kick" and "jump". The
        // draw is close to even.
        if (GameAiIs(a, "jumporkick")) {
            if ((VxRand() >> 16 & 0xFFFF) <= 0x8000) kick = true;
            else jump = true;
        } else if (GameAiHas(a, "slam")) slam = true;
        else if (GameAiHas(a, "kick")) kick = true;
        else if (GameAiHas(a, "jump")) jump = true;
    }
    if (slam) c->inputRequests |= REQ_SLAM;
    else if (kick) c->inputRequests |= REQ_ATTACK | REQ_KICK;
    else if (jump) c->inputRequests |= REQ_JUMP;
    return 1;
}

namespace {
struct Blocking {
    f32 time;
    u8 attackAtEnd, faceOpp;
};
struct Special {
    f32 hold, countdown;
    u32 request;
    u8 faceOpp;
};
}  // namespace

// Holds the block for the given time, or without end if time is absent or "max". With time=1 and
// frames of 0.5 two calls return 0 and the third returns 1, adding the attack if attackatend was
// given.
int AiActSetBlocking(AiLevel*, AiCharacter* sc, AiCharacter* ch, char** args, int count, int first, f32 dt) {
    Creature* c = GameAiSelf(ch);
    if (!c) return 1;
    Blocking& b = GameAiRecord<Blocking>(sc);
    if (first) {
        b.time = kMax;
        for (int i = 0; i < count; ++i) {
            const char* a = args[i];
            const char* v;
            if ((v = aiArgValue(a, "time"))) b.time = GameAiIs(v, "max") ? kMax : Eval(ch, sc, v);
            else if (GameAiIs(a, "attackatend")) b.attackAtEnd = 1;
            else if (GameAiIs(a, "faceopp")) b.faceOpp = 1;
        }
    }
    // The block press is repeated only until the pose appears, while the held request must go out
    // each frame to keep it up.
    if (!(c->flags4 & kBlockPose)) c->inputRequests |= REQ_BLOCK;
    c->inputRequests |= REQ_BLOCK_HELD;
    if (b.faceOpp && ch->opponent) ch->faceTarget = &ch->opponent->position;
    if (b.time > 0.0f) {
        if (b.time < kMax) b.time -= dt;
        return 0;
    }
    if (b.attackAtEnd) c->inputRequests |= REQ_ATTACK;
    return 1;
}

// Starts a special move and can hold its button. The first call presses and returns 0, which
// leaves the move a frame to set its running bit; without holddowntime the button is pressed that
// once.
int AiActSpecialMove(AiLevel*, AiCharacter* sc, AiCharacter* ch, char** args, int count, int first, f32 dt) {
    Creature* c = GameAiSelf(ch);
    if (!c) return 1;
    Special& s = GameAiRecord<Special>(sc);
    if (first) {
        u8 charge = 0, flail = 0, flame = 0, boom = 0;
        for (int i = 0; i < count; ++i) {
            const char* a = args[i];
            const char* v;
            if ((v = GameAiKey(a, "holddowntime="))) s.hold = GameAiIs(v, "max") ? kMax : Eval(ch, sc, v);
            else if (GameAiIs(a, "faceopp")) s.faceOpp = 1;
            else if (GameAiIs(a, "HoldCharge")) charge = 1;
            else if (GameAiIs(a, "HoldFlail")) flail = 1;
            else if (GameAiIs(a, "HoldDraxmoorFlame")) flame = 1;
            else if (GameAiIs(a, "HoldBoom")) boom = 1;
        }
        s.countdown = s.hold;
        c->aiMemory.lastSpecialMoveTime = GameAiClock();
        // If several hold options are given, charge wins, then flail, flame and boom; with none it
        // is the plain special. The choice is stored so that later frames repeat the same button.
        s.request = charge ? REQ_SPECIAL_CHARGE
                           : flail ? REQ_FLAIL : flame ? REQ_FLAME_SPECIAL : boom ? REQ_SONIC_BOOM : REQ_SPECIAL;
        c->inputRequests |= s.request;
        return 0;
    }
    if (s.faceOpp && ch->opponent) ch->faceTarget = &ch->opponent->position;
    if (s.countdown > 0.0f) {
        if (s.countdown < kMax) s.countdown -= dt;
        c->inputRequests |= s.request;
    }
    // A "max" hold never ends here. Otherwise the action lasts as long as the running bit is set
    // and ends when it clears, even with hold time left.
    if (s.hold >= kMax) return 0;
    return (c->flags3 & kSpecialRunning) ? 0 : 1;
}
