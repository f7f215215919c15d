// AI support services (creatureadvice.h).
#include "game/creatures/held/creatureadvice.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <initializer_list>

#include "ai/attackslots.h"
#include "chardef/characterdef.h"
#include "game/creatures/base/creature.h"
#include "game/creatures/hits/creaturehit.h"
#include "game/creatures/held/creaturesense.h"
#include "game/creatures/base/modulegroup.h"
#include "game/shell/fxhooks.h"
#include "game/shell/gamestate.h"
#include "game/shell/gametime.h"
#include "game/shell/worldhooks.h"
#include "game/vehicles/actors/ddgroundvehicle.h"
#include "game/vehicles/managers/pedestrians.h"
#include "game/vehicles/managers/vehicleform.h"
#include "game/world/records/physobjowner.h"
#include "vx2api/vxcore/vxstr.h"

// May stay null; CreatureNamedValue then answers 0 for GangSize.
CreatureGangSizeFunc g_creatureGangSize = nullptr;

namespace {

constexpr f32 kViewSphere = 8.7f;  // the sight cube's corner distance
constexpr u32 kPoolObjects = 1, kPoolCreatures = 6, kPoolTargets = 9, kPoolBodies = 8;
constexpr u32 kEntryBody = 4, kEntryCreature = 6;

bool PlayerControlled(const Creature* c) { return (c->flags2 & CREATURE_BEHAVIOUR_PLAYER) != 0; }
bool Vehicle(const Creature* c) { return (c->flags & CREATURE_VEHICLE_FORM) != 0; }

f32 Clamp01(f32 v) { return v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v); }

// The larger of the current threat and the creature's floor, held to 0 to 1: a threat of 0.2 with
// a floor of 0.5 gives 0.5, and a threat of 3 gives 1.
f32 Aggression(const Creature* c) {
    const f32 a = c->combatMemory.threatLevel > c->combatMemory.minAggression ? c->combatMemory.threatLevel
                                                                               : c->combatMemory.minAggression;
    return Clamp01(a);
}

bool Named(const char* name, std::initializer_list<const char*> names) {
    for (const char* n : names)
        if (VxStrICmp(name, n) == 0) return true;
    return false;
}

const Creature* Player() { return g_gameState.player; }

// The player is far from c or moving fast; near-and-slow the other band.
bool FarOrFast(const TransformAdvice& t, const Creature* c) {
    const Creature* p = Player();
    // With no player this and NearAndSlow both answer false, so neither may be read as the
    // opposite of the other.
    if (!p) return false;
    const f32 d = CreatureGetPosition(p).Sub(CreatureGetPosition(c)).Length();
    return d >= t.rangeCentre + t.rangeSpread || CreatureGetSpeed(p) >= t.speedCentre + t.speedSpread;
}

// Both conditions must hold here, while one is enough for FarOrFast. With a range centre of 50 and
// a spread of 10, near ends at 40 and far begins at 60; in between the distance favours neither
// form, which keeps a creature from flipping at a single limit.
bool NearAndSlow(const TransformAdvice& t, const Creature* c) {
    const Creature* p = Player();
    if (!p) return false;
    const f32 d = CreatureGetPosition(p).Sub(CreatureGetPosition(c)).Length();
    return d < t.rangeCentre - t.rangeSpread && CreatureGetSpeed(p) < t.speedCentre - t.speedSpread;
}

bool SpecialReady(const Creature* c) { return CreatureSpecialMoveReady(c) != 0; }

// The owner pointer carries no type, so it is accepted as a creature only if its own aiBody is the
// very body being looked at. Otherwise the opponent counts as none.
const Creature* TargetCreature(const Creature* c) {
    const AiBody* t = c->ai.opponent;
    if (!t) return nullptr;
    const Creature* tc = static_cast<const Creature*>(t->owner);
    return tc && &tc->aiBody == t ? tc : nullptr;
}

}  // namespace

// A three-bit order held in bits 6 to 8 of the flags: 0x40 reads as 1 and 0x80 as 2.
// TransformAdvice::Update fills the meter on 1 and empties it on 2.
u32 CreatureTransformOrder(const Creature* c) { return (c->flags >> 6) & 0x7; }

// Looks up a value by name, ignoring case. Returns 1 when the name is known and 0 otherwise, in
// which case out isn't written. The odd spellings of Aggression are accepted names, so removing
// one would turn its lookups into failures.
int CreatureNamedValue(Creature* c, const char* name, f32* out) {
    if (!c || !name || !out) return 0;
    const CharacterDef* d = c->characterDef;
    const TransformAdvice& t = c->transformAdvice;
    if (Named(name, {"Aggression", "Aggresion", "Agression", "Agresion"})) *out = Aggression(c);
    else if (Named(name, {"GangSize"})) *out = g_creatureGangSize ? (f32)g_creatureGangSize(c) : 0.0f;
    else if (Named(name, {"Thrashed", "ThrashedMelee"})) *out = c->combatMemory.meleeLevel;
    else if (Named(name, {"ThrashedPhys"})) *out = c->combatMemory.physicsLevel;
    else if (Named(name, {"PICKUPRATE"})) *out = d ? d->pickupBias : 0.0f;
    else if (Named(name, {"FIRERATE"})) *out = d ? d->fireRate : 0.0f;
    else if (Named(name, {"Health", "Energy"})) *out = CreatureGetEnergyFraction(c);
    else if (Named(name, {"TransRangeMin"})) *out = t.rangeCentre - t.rangeSpread;
    else if (Named(name, {"TransRangeMax"})) *out = t.rangeCentre + t.rangeSpread;
    else if (Named(name, {"TransSpeedMin"})) *out = t.speedCentre - t.speedSpread;
    else if (Named(name, {"TransSpeedMax"})) *out = t.speedCentre + t.speedSpread;
    else return 0;
    return 1;
}

// Any one reason is enough, tried in order: aggression above 0.1, a special mode for kinds 22 and
// 23, or at least a quarter of the energy left. A weaker creature must wait until
// CREATURE_MELEE_RETURN has passed since lowEnergyTime, and a lowEnergyTime of zero gives no wish.
bool CreatureWantsMelee(Creature* c) {
    if (!c) return false;
    if (Aggression(c) > 0.1f) return true;
    if ((c->characterKind == 22 || c->characterKind == 23) && c->specialState.mode != 0) return true;
    if (CreatureGetEnergyFraction(c) >= 0.25f) return true;
    return c->lowEnergyTime != 0.0f && CreatureGameClock() - c->lowEnergyTime > CREATURE_MELEE_RETURN;
}

void CreatureUpdateMeleeWish(AttackSlots* slots, Creature* c) {
    // A negative attackSlot means the creature holds no slot to update.
    if (slots && c && c->attack.attackSlot >= 0) slots->UpdateMeleeWish(c->attack.attackSlot, CreatureWantsMelee(c));
}

// The filled part of the meter, 0 to 1 once Update has clamped it. A zero total gives 0 instead of
// a division by zero.
f32 TransformAdvice::Meter() const {
    if (meterElapsed == 0.0f || meterTotal == 0.0f) return 0.0f;
    return meterElapsed / meterTotal;
}

// Sets the meter to full or empty by order or, in vehicle form, to full when the creature is
// tipped over or stuck close to its target. It doesn't advance the meter with time. A full meter
// is what makes ToRobot answer yes under advice flag 0x1.
void TransformAdvice::Update(Creature* c) {
    const u32 order = CreatureTransformOrder(c);
    if (order == 1) {
        meterElapsed = meterTotal;
    } else if (order == 2) {
        meterElapsed = 0.0f;
    } else if (Vehicle(c)) {
        const f32 tilt = (adviceFlags & 0x10) ? 1.0f : 0.0f;
        if (c->tiltTime > tilt) {
            meterElapsed = meterTotal;
        } else if (const Creature* t = TargetCreature(c)) {
            const VehicleForm* f = CreatureGetVehicleForm(c);
            const f32 speed = f ? f->GetSpeed() : 0.0f;
            // 225 is 15 squared, so the target must be within 15 units. A missing vehicle form
            // gives speed 0 and so passes the slow test.
            if (CreatureGetPosition(t).Sub(CreatureGetPosition(c)).LengthSq() < 225.0f &&
                (c->blockedTime > 0.25f || speed < 1.0f))
                meterElapsed = meterTotal;
        }
    }
    // Non-finite values are caught here because a NaN would pass both range comparisons untouched.
    if (meterElapsed < 0.0f || !std::isfinite(meterElapsed)) meterElapsed = 0.0f;
    if (meterElapsed > meterTotal) meterElapsed = meterTotal;
}

// The tests run from strongest to weakest: block 0x4 refuses outright, flag 0x10 forces the
// vehicle, a robot form younger than CREATURE_ADVICE_AGE waits, and the player's distance and
// speed decide last. Reordering them changes which rule wins.
bool TransformAdvice::ToVehicle(const Creature* c) const {
    if (adviceBlocks & 0x4) return false;
    if (adviceFlags & 0x10) return true;
    if (!Vehicle(c) && c->ageTime < CREATURE_ADVICE_AGE) return false;
    // Under flag 0x1 the meter rules the change both ways: a robot may turn into a vehicle with
    // anything above 0, and ToRobot waits for a full 1.
    if ((adviceFlags & 0x1) && !Vehicle(c)) return Meter() > 0.0f;
    if (adviceBlocks & 0x1) return false;
    return FarOrFast(*this, c);
}

bool TransformAdvice::ToRobot(const Creature* c) const {
    if (adviceBlocks & 0x2) return false;
    if ((adviceFlags & 0x10) && (c->moveModeFlags & 0x20000)) return false;
    if ((adviceFlags & 0x1) && Vehicle(c)) return Meter() >= 1.0f;
    // Block 0x1 works on both sides: it refuses the vehicle in ToVehicle and asks for the robot
    // here.
    if (adviceBlocks & 0x1) return true;
    if (NearAndSlow(*this, c)) return true;
    if (Vehicle(c) && c->ageTime < CREATURE_ADVICE_AGE) return false;
    if (SpecialReady(c)) return true;
    return holdValue > 0.0f;
}

// Like ToRobot but for staying in the form, so it ends on RemainVehicle, which holds in the band
// between near and far as well.
bool TransformAdvice::RemainRobot(const Creature* c) const {
    if (adviceBlocks & 0x2) return false;
    // With 0x80 set, bit 0x20 alone picks the form: set means vehicle, clear means robot.
    // CreatureKeepVehicle reads the same bit the other way round.
    if (adviceFlags & 0x80) return !(adviceFlags & 0x20);
    if ((adviceFlags & 0x10) && (c->moveModeFlags & 0x20000)) return false;
    if (adviceFlags & 0x1) return Vehicle(c) || Meter() > 0.0f;
    if (adviceBlocks & 0x1) return true;
    if (Vehicle(c) && c->ageTime < CREATURE_ADVICE_AGE) return false;
    if (SpecialReady(c)) return true;
    if (holdValue > 0.0f) return true;
    return RemainVehicle(c);
}

// Needs a player, since without one FarOrFast is false and its negation would be true.
bool TransformAdvice::RemainVehicle(const Creature* c) const { return Player() && !FarOrFast(*this, c); }

bool CreatureKeepVehicle(const TransformAdvice& t, const Creature* c) {
    if (t.adviceBlocks & 0x4) return false;
    if (t.adviceFlags & (0x40 | 0x80)) return (t.adviceFlags & 0x20) != 0;
    if (t.adviceFlags & 0x10) return true;
    if (t.adviceFlags & 0x1) return t.Meter() < 1.0f;
    if (t.adviceBlocks & 0x1) return false;
    if (!Vehicle(c) && c->ageTime < CREATURE_ADVICE_AGE) return false;
    if (SpecialReady(c)) return false;
    if (t.holdValue > 0.0f) return false;
    // The vehicle is kept through the middle band and given up only when the player is both near
    // and slow.
    return !NearAndSlow(t, c);
}

// Clears blocks before updating the meter, then renews the hit immunity and runs down the hold. An
// immunity of FLT_MAX is left alone, as writing 0.5 over it would turn a lasting immunity into a
// short one.
void TransformAdviceStep(TransformAdvice* t, Creature* c) {
    // A block goes once its reason has passed.
    if ((t->adviceBlocks & 0x1) && !FarOrFast(*t, c)) t->adviceBlocks &= ~0x1u;
    // Blocks 0x2 and 0x4 each fall once the creature has been in the form they protect for over a
    // second.
    if ((t->adviceBlocks & 0x2) && Vehicle(c) && c->ageTime > 1.0f) t->adviceBlocks &= ~0x2u;
    if ((t->adviceBlocks & 0x4) && !Vehicle(c) && c->ageTime > 1.0f) t->adviceBlocks &= ~0x4u;
    t->Update(c);
    // A robot held in its vehicle form shrugs hits off for a moment.
    if (((t->adviceFlags & 0x10) || ((t->adviceFlags & 0x1) && Vehicle(c))) && c->hitImmuneTime != FLT_MAX)
        c->hitImmuneTime = 0.5f;
    if (t->holdValue > 0.0f) t->holdValue = std::max(0.0f, t->holdValue - GameFrameTime);
}

// Tests a sphere about the point against the camera's view and, if checkLine is set, a ray from
// the player. Without the camera hooks the answer is false, so callers treat the point as unseen.
bool PointVisibleToPlayer(const VuVec& point, u8 checkLine) {
    VuMtx cam;
    if (!g_shellFx.gameCameraMatrix || !g_shellFx.gameCameraMatrix(&cam) || !g_shellFx.gameCameraViewSlope) return false;
    // The cube's corners within the view: a sphere about them against the
    // camera's frustum, in the camera's frame.
    VuVec rel(point.x - cam.m[12], point.y - cam.m[13], point.z - cam.m[14]);
    // The camera looks along its negative third axis, hence the minus signs on forward.
    const VuVec fwd(-cam.m[8], -cam.m[9], -cam.m[10]), right(cam.m[0], cam.m[1], cam.m[2]), up(cam.m[4], cam.m[5], cam.m[6]);
    const f32 z = VxVecDot(&rel, &fwd), x = VxVecDot(&rel, &right), y = VxVecDot(&rel, &up);
    const f32 slope = g_shellFx.gameCameraViewSlope();
    if (z < -kViewSphere) return false;
    // The half-width of the view at depth z plus the sphere's margin; the root accounts for the
    // slant of the side planes. With slope 1 and z 10 it is 10 + 8.7 * 1.414, about 22.3. The same
    // slope serves both x and y.
    const f32 reach = z * slope + kViewSphere * std::sqrt(1.0f + slope * slope);
    if (std::fabs(x) > reach || std::fabs(y) > reach) return false;
    if (!checkLine) return true;
    const Creature* p = Player();
    if (!p) return false;
    VuVec from = CreatureGetPosition(p);
    // The ray starts two units above the player's position instead of at the position itself.
    from.y += 2.0f;
    VuVec dir = point.Sub(from);
    const f32 len = dir.Length();
    // A point at the ray's start has no direction to normalise and counts as visible.
    if (!(len > 0.0f)) return true;
    dir.ScaleAssign(1.0f / len);
    VxVec hit;
    return !(g_shellWorld.sceneRayCast && g_shellWorld.sceneRayCast(&from, &dir, len, &hit));
}

// Enters the creature in the quick-cast pools, a robot in more of them than a vehicle. Dormant
// creatures and a missing hook are skipped, so nothing is registered for them.
void CreatureQuickCastRegister(Creature* c) {
    if (!c || c->dormant || !g_physObjWorld.quickCastAdd) return;
    const auto add = g_physObjWorld.quickCastAdd;
    VuVec p;
    RigidBody* body = CreatureGetBody(c);
    // The pedestrians flee a robot as a danger ahead of it, and a vehicle
    // form as a moving car (the player's with its longer trail).
    if (g_pedestrians) {
        if (!Vehicle(c)) PedRegisterDanger(CreatureGetPhysObj(c), 6, PlayerControlled(c), 18.0f);
        else PedRegisterDanger(CreatureGetPhysObj(c), 4, PlayerControlled(c), 0.38f);
    }
    if (!Vehicle(c)) {
        p = CreatureBodyOrigin(c);
        // The height field is scaled by the radius, so 2.0 and 1.0 give h 2 and entries of size 4
        // and 5.
        const f32 h = c->body.height * c->body.radius;
        add(&p, 2.0f * h, kPoolObjects, kEntryBody, c->body.rigidBody(), 0);
        // The creature pool names the creature through its body's record.
        add(&p, 2.5f * h, kPoolCreatures, kEntryCreature, c->body.rigidBody(), 0);
    } else {
        p = CreatureGetPosition(c);
    }
    // The class is built from bits: 4 for everyone, 8 more for the listed kinds and 16 more for
    // KIND_QUILLAX, in vehicle form or under ground. Bit 1 then marks the player and bit 2 the
    // others, so a listed kind driven by the player is 13.
    u32 cls = 4;
    const s32 k = c->characterKind;
    if (Vehicle(c) || (c->flags & CREATURE_UNDER_GROUND)) {
        if (k == 8 || k == 9 || k == 10 || k == 22 || k == 23) cls = 12;
        else if (k == KIND_QUILLAX) cls = 20;
    }
    // A captive robot has already entered the object and creature pools above; it is left out of
    // the target and body pools.
    if (c->captor) return;
    const u8 aiFlags = c->combatFlags;
    // This keeps a creature out of the target pool alone; the body entry below is still made. The
    // player's creature is never skipped.
    const bool skip = !PlayerControlled(c) && (aiFlags & 0x10) && !(aiFlags & 0x1);
    if (!skip) add(&p, 4.0f, kPoolTargets, kEntryCreature, body, cls | (PlayerControlled(c) ? 1u : 2u));
    add(&p, 4.0f, kPoolBodies, kEntryBody, body, 0);
}
