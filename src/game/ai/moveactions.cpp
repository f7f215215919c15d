// The game's movement actions (see moveactions.h).
#include "game/ai/moveactions.h"

#include <algorithm>
#include <cmath>

#include "ai/ainav.h"
#include "game/ai/gameaiutil.h"
#include "game/creatures/base/creature.h"
#include "game/creatures/forms/creatureplace.h"
#include "game/creatures/manager/creaturestep.h"
#include "game/creatures/states/creatureupdate.h"
#include "game/missions/modules/missionkeylocation.h"
#include "game/shell/gamestate.h"
#include "game/vehicles/managers/vehicleform.h"
#include "vx2api/vxmath/vxvec.h"

namespace {

constexpr f32 kMax = AI_FLT_MAX;
// The stateNumber that untildonestate waits to see left, so it can end later than untildone, which
// looks at the form alone.
constexpr s32 kTransformState = 6;

f32 Eval(AiCharacter* ch, AiCharacter* sc, const char* v) { return GameAiEval(ch, sc, v); }
bool VehicleMode(const Creature* c) { return (c->flags & AIC_VEHICLE_MODE) != 0; }
bool Transforming(const Creature* c) { return (c->flags & AIC_TRANSFORMING) != 0; }

// Kept between calls. The first call writes just the keys it is given, so captured, approach and
// charge must arrive as zero. approach counts seconds up and charge counts them down.
struct Charge {
    f32 delay;
    u8 range;
    u16 overshoot;
    u8 captured;
    f32 approach, charge;
    VxVec target;
    AiPathPos place;
};

constexpr u8 kToOpponent = 1, kToPlayer = 2, kEnd = 8, kPark = 16, kIgnoreLights = 32, kShootAtOpp = 64, kSmoke = 128;
struct Drive {
    u8 opts;
    f32 overshoot, speed, rangeSq;
    AiPathPos place;
};

struct Corvath {
    f32 range, tolerance;
    u8 approaching;
    f32 best;
    AiPathPos place;
    VxVec face;
};

struct NearestNode {
    u8 phase;
    f32 timer, best;
    AiPathPos place;
};

constexpr u8 kCar = 1, kUntilDone = 2, kInstant = 4, kSecondary = 8, kUntilDoneState = 16;
struct TransformRecord {
    u8 opts;
    f32 robotTime;
};

}  // namespace

// Cycles through a pause of delay seconds, an approach to a captured point and a run straight on.
// For the accepted characterKind values it returns 0 in every phase, so the cycle repeats until
// something else ends the action. Bit 0 of the flag word is set during the pause and clear
// otherwise.
int AiActSpecialCharge(AiLevel*, AiCharacter* sc, AiCharacter* ch, char** args, int count, int first, f32 dt) {
    Creature* c = GameAiSelf(ch);
    if (!c) return 1;
    u32* word = nullptr;
    if (c->characterKind == 7 || c->characterKind == 8) word = &c->chargeFlags;
    else if (c->characterKind == 28 || c->characterKind == 29) word = &c->specialStateFlags2;
    else return 1;
    Charge& k = GameAiRecord<Charge>(sc);
    AiActionScratch& s = sc->scratch;
    if (first) {
        for (int i = 0; i < count; ++i) {
            const char* a = args[i];
            const char* v;
            if ((v = GameAiKey(a, "delay="))) k.delay = Eval(ch, sc, v);
            else if ((v = GameAiKey(a, "range="))) k.range = (u8)(s32)Eval(ch, sc, v);
            else if ((v = GameAiKey(a, "overshoot="))) k.overshoot = (u16)(s32)Eval(ch, sc, v);
        }
    }
    *word &= ~1u;
    c->inputRequests |= REQ_SPECIAL_CHARGE;
    // Bit 1 is a one-shot signal: it is consumed here, cuts the pause short and forces a new
    // capture of the opponent's position.
    if (*word & 2u) {
        *word &= ~2u;
        k.captured = 0;
        s.actionTime = 0.0f;
    } else if (s.actionTime > 0.0f) {
        s.actionTime -= dt;
        *word |= 1u;
        aiSetMoveRequest(ch, nullptr, 1.0f, nullptr, AI_MODE_NONE, 1.0f);
        return 0;
    }
    // The target is copied once per cycle, so the approach heads for where the opponent stood at
    // that moment and does not follow it.
    if (ch->opponent && ch->opponent->ai && !k.captured) {
        k.target = ch->opponent->ai->pathPoint;
        k.place = GameAiPlaceOf(ch->opponent->ai);
        k.approach = 0.0f;
        k.captured = 1;
    }
    const VxVec cp = GameAiVx(CreatureGetPosition(c));
    if (k.charge <= 0.0f) {
        if (!k.captured) return 0;
        k.approach += dt;
        aiSetMoveRequest(ch, &k.target, 1.0f, &k.place, AI_MODE_PATH, 1.0f);
        const f32 r = (f32)k.range;
        // The approach gives way to the run once the target is within range, the creature has been
        // blocked for over 1 s, or 5 s have passed. With no range given r is 0, and distance alone
        // cannot end it.
        if (GameAiDistSqXZ(cp, k.target) >= r * r && c->blockedTime <= 1.0f && k.approach <= 5.0f) return 0;
        k.charge = (f32)k.overshoot;
        VxVec ahead;
        // The run aims 100 units along the present heading, not at the captured point. Half of the
        // 65536-unit turn is added because a heading of 0 faces -z.
        VxVecFromYaw(&ahead, 100.0f, (s32)c->heading + 32768);
        VxVecAdd(&k.target, &cp, &ahead);
        return 0;
    }
    k.charge -= dt;
    // overshoot is a time: a value of 3 runs for up to 3 s and breaks off after 0.3 s of being
    // blocked.
    if (k.charge > 0.0f && c->blockedTime < 0.1f * (f32)k.overshoot) {
        aiSetMoveRequest(ch, &k.target, 1.0f, nullptr, AI_MODE_DIRECT, 1.0f);
        return 0;
    }
    k.charge = 0.0f;
    s.actionTime = k.delay;
    k.captured = 0;
    return 0;
}

int AiActCarDrive(AiLevel*, AiCharacter* sc, AiCharacter* ch, char** args, int count, int first, f32) {
    Creature* c = GameAiSelf(ch);
    if (!c || !(c->flags & CREATURE_HAS_VEHICLE_FORM)) return 1;
    Drive& d = GameAiRecord<Drive>(sc);
    if (first) {
        d.speed = 60.0f;
        for (int i = 0; i < count; ++i) {
            const char* a = args[i];
            const char* v;
            if (GameAiIs(a, "gotoopponent")) d.opts |= kToOpponent;
            else if (GameAiIs(a, "gotoplayer")) d.opts |= kToPlayer;
            else if (GameAiIs(a, "ignorelights")) d.opts |= kIgnoreLights;
            else if (GameAiIs(a, "end")) d.opts |= kEnd;
            else if (GameAiIs(a, "park")) d.opts |= kPark;
            else if (GameAiIs(a, "shootatopp")) d.opts |= kShootAtOpp;
            else if (GameAiIs(a, "smoke")) d.opts |= kSmoke;
            else if ((v = GameAiKey(a, "overshoot="))) d.overshoot = Eval(ch, sc, v);
            else if ((v = GameAiKey(a, "speed="))) d.speed = Eval(ch, sc, v);
            else if ((v = GameAiKey(a, "range="))) {
                const f32 r = Eval(ch, sc, v);
                // Stored squared to match the squared distance below. Without the key it stays 0,
                // which the strict less-than can never meet.
                d.rangeSq = r * r;
            }
        }
    }
    c->moveModeFlags &= ~AIC_FOLLOWING_SPLINE;
    if (c->combatMemory.interestFlags & 0x10) d.opts |= kIgnoreLights;
    else d.opts &= (u8)~kIgnoreLights;
    // A non-zero aiDriveSpeed overrides the speed argument, and its last value stays in force
    // after the field returns to 0.
    if (c->aiDriveSpeed != 0.0f) d.speed = c->aiDriveSpeed;
    if (d.opts & kShootAtOpp) c->padButtons[1] |= PAD_FIRE;
    VehicleForm* form = GameAiForm(c);
    // park is tested before end and wins if both are given. It keeps the action alive with the
    // vehicle halted, while end lifts the halt and finishes.
    if (d.opts & kPark) {
        GameAiFormSetAIDrive(form, false);
        GameAiFormSetHalt(form, true);
        return 0;
    }
    if (d.opts & kEnd) {
        GameAiFormSetAIDrive(form, false);
        GameAiFormSetHalt(form, false);
        return 1;
    }
    GameAiFormSetAIDrive(form, true);
    GameAiFormSetHalt(form, false);
    Creature* player = g_gameState.player;
    // gotoopponent takes precedence and does not fall back on the player when there is no
    // opponent; the call then returns without a new destination.
    AiBody* target = (d.opts & kToOpponent) ? ch->opponent : ((d.opts & kToPlayer) && player ? &player->aiBody : nullptr);
    if (!target || !target->owner) return 0;
    c->combatMemory.trackedPosition = GameAiVu(target->position);
    d.place = GameAiPlaceOf(target->ai);
    if (player && GameAiDistSq(target->position, GameAiVx(CreatureGetPosition(player))) < d.rangeSq) {
        GameAiFormSetAIDrive(form, false);
        return 1;
    }
    // moveOutput is read before this call's move request. overshoot pushes the aim further along
    // the line from the body: with the body at x 0, the output at x 10 and an overshoot of 5, it
    // lies at x 15.
    VuVec aim = GameAiVu(ch->moveOutput);
    if (d.overshoot != 0.0f) {
        VuVec u = aim.Sub(GameAiVu(ch->body->position));
        if (u.LengthSq() > 0.0f) u.Normalise();
        aim = aim.Add(u.Scale(d.overshoot));
    }
    aiSetMoveRequest(ch, &target->position, 10.0f, &d.place, AI_MODE_PATH, 1.0f);
    GameAiFormDriveTo(form, aim, d.speed, (d.opts & kIgnoreLights) ? 2 : 1, 100.0f);
    return 0;
}

int AiActCorvathShoot(AiLevel* level, AiCharacter* sc, AiCharacter* ch, char** args, int count, int first, f32 dt) {
    Creature* c = GameAiSelf(ch);
    if (!c || c->characterKind != 7 || c->specialState.mode != 0) return 1;
    Corvath& k = GameAiRecord<Corvath>(sc);
    AiActionScratch& s = sc->scratch;
    if (first) {
        for (int i = 0; i < count; ++i) {
            const char* a = args[i];
            const char* v;
            if ((v = aiArgValue(a, "range"))) k.range = Eval(ch, sc, v);
            else if ((v = aiArgValue(a, "tolerance"))) k.tolerance = Eval(ch, sc, v);
        }
    }
    if (!ch->opponent) return 0;
    Creature* o = GameAiOpponent(ch);
    if (!o) return 1;
    k.face = GameAiVx(CreatureGetPosition(o));
    // faceTarget holds a pointer, so the point lives in the record and not in a local that would
    // be gone after the call.
    ch->faceTarget = &k.face;
    const VxVec cp = GameAiVx(CreatureGetPosition(c));
    const f32 d2 = GameAiDistSq(cp, k.face);
    // Shots fall in the last 0.1 s of a countdown from 1. With a dt of 0.04 the 23rd step gives
    // 0.08 and opens the window. While the opponent's bit 0x80 is set the countdown is held near
    // its start, so firing waits about 0.9 s after it clears.
    if (o->flags4 & 0x80) s.actionTime = 1.0f - dt;
    else if (s.actionTime > 0.0f) s.actionTime -= dt;
    else s.actionTime = 1.0f;
    if (s.actionTime < 0.1f) {
        const bool oppVehicle = VehicleMode(o) || Transforming(o);
        // A robot opponent draws the right weapon, strictly inside range. One in an aircraft form
        // draws both at any distance, and one in another vehicle form draws neither.
        if (!oppVehicle && d2 < k.range * k.range) c->inputRequests |= REQ_FIRE_RIGHT;
        if (oppVehicle && GameAiFormIsAircraft(GameAiForm(o))) c->inputRequests |= REQ_FIRE_LEFT | REQ_FIRE_RIGHT;
    }
    if (c->inputRequests & (REQ_FIRE_LEFT | REQ_FIRE_RIGHT)) {
        c->inputRequests |= REQ_ALL_WEAPONS;
        k.approaching = 0;
        return 0;
    }
    MissionKeyLocation* key = MissionKeyLocationCurrent();
    if (!key) return 0;
    const VxVec centre = GameAiVx(key->keyPoint);
    const f32 r2 = key->radius * key->radius;
    const f32 dc = GameAiDistSq(cp, centre);
    // Two radii keep the creature from dithering at one border: 0.5625 is 0.75 squared and 0.0625
    // is 0.25 squared. With a radius of 20 the walk back starts beyond 15 from the centre and
    // stops inside 5.
    if (!k.approaching && dc <= 0.5625f * r2) return 0;
    if (!k.approaching) {
        // Both are handed to aiNavigate again on later calls, so they are reset just when a new
        // walk starts.
        k.place = GameAiNoPlace();
        k.best = kMax;
    }
    k.approaching = 1;
    aiNavigate(level, &centre, &k.place, nullptr, 32, 1, &k.best);
    aiSetMoveRequest(ch, &centre, 10.0f, &k.place, AI_MODE_PATH, 10.0f);
    if (dc < 0.0625f * r2) k.approaching = 0;
    return 0;
}

// Alternates 5 s towards a node with 5 s towards the attack target. It returns 0 for as long as
// there is a creature, so it has to be ended from outside.
int AiActGoToNearestNode(AiLevel* level, AiCharacter* sc, AiCharacter* ch, char**, int, int first, f32 dt) {
    Creature* c = GameAiSelf(ch);
    if (!c) return 1;
    NearestNode& n = GameAiRecord<NearestNode>(sc);
    if (first) {
        n.timer = 5.0f;
        n.best = kMax;
        n.place = GameAiNoPlace();
    }
    n.timer -= dt;
    if (n.timer < 0.0f) {
        n.phase ^= 1;
        n.timer = 5.0f;
        n.best = kMax;
    }
    const f32 stop = CreatureGetRadius(c);
    if (n.phase) {
        if (Creature* t = CreatureAttackTarget(c)) aiSetMoveRequest(ch, &t->aiBody.position, stop, nullptr, AI_MODE_DIRECT, 1.0f);
        else aiSetMoveRequest(ch, nullptr, stop, nullptr, AI_MODE_NONE, 1.0f);
        return 0;
    }
    aiNavigate(level, &ch->body->position, &n.place, nullptr, 64, 1, &n.best);
    if (!n.place.connection || !n.place.path) {
        aiSetMoveRequest(ch, nullptr, stop, nullptr, AI_MODE_NONE, 1.0f);
        return 0;
    }
    const AiConnection* link = n.place.connection;
    const AiNode& a = n.place.path->nodes[link->a];
    const AiNode& b = n.place.path->nodes[link->b];
    const VxVec cp = GameAiVx(CreatureGetPosition(c));
    // Distances count to the edge of a node, so a wide one can win: 10 away with radius 4 gives 6
    // and beats 8 away with radius 1, which gives 7.
    const f32 da = std::sqrt(GameAiDistSq(cp, a.position)) - a.radius;
    const f32 db = std::sqrt(GameAiDistSq(cp, b.position)) - b.radius;
    aiSetMoveRequest(ch, da < db ? &a.position : &b.position, stop, nullptr, AI_MODE_DIRECT, 1.0f);
    ch->walk = 0;
    return 0;
}

namespace {

// The second vehicle form at once. The creature's switch takes it into its
// first form; the second then takes the first one's place and the first is
// put away. Without a second form the first serves, as it does for the
// selector everywhere.
void SwitchToSecondForm(Creature* c) {
    VehicleForm* second = c->vehicleForm2;
    if (second && VehicleMode(c) && CreatureGetVehicleForm(c) == second) return;
    CreatureSwitchToVehicle(c);
    if (!second || !VehicleMode(c)) return;
    VehicleForm* first = CreatureGetVehicleForm(c);
    // Taken while the first form is still selected, so that the second can be put down in the same
    // place once it is active.
    const VuMtx at = CreatureGetMatrix(c);
    if (first) first->SetActive(false, c);
    CreatureSelectVehicleForm(c, 1);
    second->SetActive(true, c);
    CreatureTeleport(c, at, 1, 0);
}

}  // namespace

int AiActTransform(AiLevel*, AiCharacter* sc, AiCharacter* ch, char** args, int count, int first, f32) {
    Creature* c = GameAiSelf(ch);
    if (!c) return 1;
    TransformRecord& t = GameAiRecord<TransformRecord>(sc);
    if (first) {
        for (int i = 0; i < count; ++i) {
            const char* a = args[i];
            const char* v;
            if (GameAiIs(a, "car")) t.opts |= kCar;
            else if (GameAiIs(a, "secondary")) t.opts |= kSecondary;
            else if (GameAiIs(a, "untildone")) t.opts |= kUntilDone;
            else if (GameAiIs(a, "instant")) t.opts |= kInstant;
            else if (GameAiIs(a, "untildonestate")) t.opts |= kUntilDoneState;
            else if ((v = GameAiKey(a, "robottime="))) t.robotTime = Eval(ch, sc, v);
        }
    }
    // A robot time comes before all other options: "car robottime=4" stores 4 and finishes without
    // transforming. A value of 0 counts as not given.
    if (t.robotTime != 0.0f) {
        c->robotTime = t.robotTime;
        return 1;
    }
    if (t.opts & kCar) c->moveModeFlags &= ~AIC_STRAFE;
    if (t.opts & kInstant) {
        if (t.opts & kSecondary) {
            SwitchToSecondForm(c);
        } else if (t.opts & kCar) {
            CreatureSwitchToVehicle(c);
        } else {
            CreatureSwitchToRobot(c);
        }
        return 1;
    }
    const bool vehicle = VehicleMode(c);
    const s32 selector = c->vehicleFormSelector;
    bool reached;
    if (t.opts & kSecondary) reached = vehicle && selector == 1;
    else if (t.opts & kCar) reached = vehicle && selector == 0;
    else reached = !vehicle;
    // Without untildone or untildonestate the action does not finish by itself; it goes on holding
    // the creature in the form asked for.
    if ((t.opts & kUntilDone) && reached) return 1;
    if ((t.opts & kUntilDoneState) && reached && c->stateNumber != kTransformState) return 1;
    // In all three branches below the request is repeated while a change is under way, and it
    // stops once the creature has settled in the form asked for.
    const bool changing = Transforming(c);
    if (t.opts & kSecondary) {
        if (!(vehicle && !changing)) c->inputRequests |= REQ_TRANSFORM_SECOND;
    } else if (t.opts & kCar) {
        if (changing || selector == 1 || (!vehicle && selector == 0)) c->inputRequests |= REQ_TRANSFORM;
    } else if (changing || vehicle) {
        c->inputRequests |= REQ_TRANSFORM;
    }
    return 0;
}

int AiActSpawnIntro(AiLevel*, AiCharacter*, AiCharacter* ch, char**, int, int first, f32) {
    Creature* c = GameAiSelf(ch);
    if (!c) return 1;
    if (first) CreatureSwitchToVehicle(c);
    // The switch is asked for once; until the creature is in vehicle mode the action waits, and
    // from then on it sends the same drive target on every call.
    if (!VehicleMode(c)) return 0;
    const VuVec point(495.0f, 180.0f, 523.69f);
    GameAiFormSetDriveTarget(GameAiForm(c), point, point, 10.0f, 0.0f, 14, 0.0f);
    return 0;
}
