// The game's positioning actions (see positionactions.h).
//
// CloseStrafe and MoveSideways switch the creature's strafe mode on while
// they run and off whenever they finish; both give up once they have been
// blocked twice (the first block turns them round).
#include "game/ai/positionactions.h"

#include <algorithm>
#include <cmath>

#include "ai/ainav.h"
#include "game/ai/gameaiutil.h"
#include "game/creatures/base/creature.h"
#include "game/creatures/held/creaturesense.h"
#include "game/missions/modules/missiongeneral.h"
#include "game/missions/modules/missionkeylocation.h"
#include "game/shell/gamestate.h"
#include "game/world/managers/scenemanager.h"
#include "vx2api/vxcore/vxstr.h"
#include "vx2api/vxmath/vxrand.h"
#include "vx2api/vxmath/vxtrig.h"
#include "vx2api/vxmath/vxvec.h"

namespace {

constexpr f32 kMax = AI_FLT_MAX;

f32 Eval(AiCharacter* ch, AiCharacter* sc, const char* v) { return GameAiEval(ch, sc, v); }

// A key word's value one character after the key (MinAngle=30).
const char* After(const char* arg, const char* key) { return aiArgValue(arg, key); }

// Clears the mode and gives the 1 that ends the action in one step, so a new exit from either
// strafing action should return through here.
int Finish(Creature* c) {
    c->moveModeFlags &= ~AIC_STRAFE;
    return 1;
}

constexpr u8 kAnti = 0x1, kJump = 0x2, kRollAway = 0x4, kRoll = 0x8, kSlam = 0x10, kShoot = 0x20;
// limit is in degrees, time and elapsed in seconds, and a negative time means no time limit. lap
// records that the sweep has come close to a full turn.
struct Strafe {
    f32 limit, time, range, elapsed;
    VxVec start;
    u8 opts, reversals, lap;
};

struct Sideways {
    f32 step, rayTime, elapsed;
    VxVec start;
    u16 h0;
    u8 side, roll, reversals;
};

// Blocked past the threshold: 1 to turn round, 2 to give up, 0 neither.
int Blocked(const Creature* c, u8* reversals) {
    // The second threshold is higher so that the block that caused the turn does not also end the
    // action: at 0.3 s the first call turns round and the next, with 0.3 still standing, does
    // nothing until 0.4 is passed.
    const f32 threshold = *reversals == 0 ? 0.2f : 0.4f;
    if (c->blockedTime <= threshold) return 0;
    return (*reversals)++ == 0 ? 1 : 2;
}

}  // namespace

// The sign of s tells which way round is the short one, so a sweep against it is the rest of the
// circle: clockwise, -10 gives 10 and 170 gives 190. A difference of 0 reads as a full 360 either
// way, not as no movement.
f32 CloseStrafeSwept(f32 s, bool anticlockwise) {
    if (anticlockwise) return s <= 0.0f ? s + 360.0f : s;
    return s >= 0.0f ? 360.0f - s : -s;
}

// Each call aims at a point on the circle round the opponent a little ahead of the creature,
// measures the angle covered since the start, makes at most one action request and then checks the
// limits. Both creatures are looked up again each time, and a missing one ends it.
int AiActCloseStrafe(AiLevel*, AiCharacter* sc, AiCharacter* ch, char** args, int count, int first, f32 dt) {
    Creature* c = GameAiSelf(ch);
    Creature* o = GameAiOpponent(ch);
    if (!c || !o) return 1;
    Strafe& s = GameAiRecord<Strafe>(sc);
    if (first) {
        s.limit = 180.0f, s.time = -1.0f, s.range = 5.0f;
        // The direction is drawn first, so AntiClockwise can force that way round, while leaving
        // it out leaves the choice to chance.
        if (VxRandFloat() <= 0.5f) s.opts |= kAnti;
        f32 minA = -1.0f, maxA = -1.0f;
        for (int i = 0; i < count; ++i) {
            const char* a = args[i];
            const char* v;
            if (GameAiIs(a, "AntiClockwise")) s.opts |= kAnti;
            else if (GameAiIs(a, "jump")) s.opts |= kJump;
            else if (GameAiIs(a, "rollaway")) s.opts |= kRollAway;
            else if (GameAiIs(a, "roll")) s.opts |= kRoll;
            else if (GameAiIs(a, "slam")) s.opts |= kSlam;
            else if (GameAiIs(a, "shoot")) s.opts |= kShoot;
            else if ((v = After(a, "MinAngle"))) minA = Eval(ch, sc, v);
            else if ((v = After(a, "MaxAngle"))) maxA = Eval(ch, sc, v);
            else if ((v = After(a, "time"))) s.time = Eval(ch, sc, v);
            else if ((v = After(a, "Range"))) s.range = Eval(ch, sc, v);
        }
        // -1 marks a bound as not given. Both are needed for a draw; one alone leaves the limit at
        // 180.
        if (minA != -1.0f && maxA != -1.0f) s.limit = minA + VxRandFloat() * (maxA - minA);
        c->moveModeFlags |= AIC_STRAFE;
        s.start = GameAiVx(CreatureGetPosition(c));
    }
    const VxVec cp = GameAiVx(CreatureGetPosition(c)), op = GameAiVx(CreatureGetPosition(o));
    VxVec d, dr;
    VxVecSub(&d, &cp, &op);
    // The lead is half a turn per second in units of 65536 to the turn: a dt of 1/30 gives 1092
    // units, or 6 degrees.
    const s32 turn = (s32)(dt * 32768.0f);
    VxVecRotateY(&dr, &d, (s.opts & kAnti) ? -turn : turn);
    VxVec unit = dr;
    const f32 len = VxVecLength(&unit);
    if (len > 0.0f) VxVecScale(&unit, &unit, 1.0f / len);
    VxVec target;
    // Placed at range whatever the present distance, so the creature is drawn in or pushed out to
    // the circle as it goes round.
    VxVecAddScaled(&target, &op, &unit, s.range);
    aiSetMoveRequest(ch, &target, 10.0f, &sc->scratch.actionPlace, AI_MODE_DIRECT, 1.0f);

    // The start bearing is worked out afresh from where the opponent is now, so an opponent that
    // moves changes the swept angle too.
    const s32 a0 = VxAngAtan2(s.start.x - op.x, s.start.z - op.z);
    const s32 a1 = VxAngAtan2(dr.x, dr.z);
    // The cast to 16 bits wraps the difference into half a turn either way: a start of 100 and a
    // bearing of 65436 differ by 200 units, about 1.1 degrees, and not by almost a full circle.
    const f32 sd = (f32)(s16)(u16)(a0 - a1) * 360.0f / 65536.0f;
    f32 swept = CloseStrafeSwept(sd, (s.opts & kAnti) != 0);
    // After a full turn the raw angle starts again from 0, so with lap set 20 is read as 380. This
    // adds up to just under 450 degrees, which a limit must stay below to be reached.
    if (s.lap && swept < 90.0f) swept += 360.0f;
    // Exactly 360 is left out because a difference of 0 gives it as well, with no turn made.
    if (swept > 270.0f && swept < 360.0f) s.lap = 1;

    const f32 dist = VxVecLength(&d);
    const bool near = std::fabs(dist - s.range) < 0.2f;
    const bool wantJump = (s.opts & kJump) && near;
    const bool wantRoll = ((s.opts & kRoll) && near) || ((s.opts & kRollAway) && dist < 5.5f);
    const bool wantSlam = (s.opts & kSlam) && dist < 7.5f && (c->airFlags & CREATURE_AIRBORNE);
    const bool wantShot = (s.opts & kShoot) && dist > 5.5f;

    // The move request is already made, so a turn round shows in the target from the next call.
    // Giving up here comes before any jump, roll, slam or shot.
    switch (Blocked(c, &s.reversals)) {
    case 1: s.opts ^= kAnti; break;
    case 2: return Finish(c);
    default: break;
    }
    // One request per call, in this order of preference. A roll is not asked for once the limit is
    // reached, and the slam, which needs the creature airborne, ends the action by itself.
    if (wantJump) c->inputRequests |= REQ_JUMP;
    else if (wantRoll && swept < s.limit) c->inputRequests |= REQ_DODGE;
    else if (wantSlam) {
        c->inputRequests |= REQ_JUMP_SLAM;
        return Finish(c);
    } else if (wantShot) c->inputRequests |= REQ_FIRE_LEFT;

    if (swept >= s.limit) return Finish(c);
    // Tested before elapsed grows, so a time of 0 ends on the first call.
    if (s.time >= 0.0f && s.elapsed >= s.time) return Finish(c);
    s.elapsed += dt;
    return 0;
}

// Steps aside until the distance from the start reaches step, a ray finds something in the way or
// a second block occurs. The opponent is required but its position is not used.
int AiActMoveSideways(AiLevel*, AiCharacter* sc, AiCharacter* ch, char** args, int count, int first, f32 dt) {
    Creature* c = GameAiSelf(ch);
    if (!c || !GameAiOpponent(ch)) return 1;
    Sideways& s = GameAiRecord<Sideways>(sc);
    if (first) {
        s.step = 3.0f, s.rayTime = 1.0f;
        if (VxRandFloat() <= 0.5f) s.side = 1;
        f32 minD = -1.0f, maxD = -1.0f;
        for (int i = 0; i < count; ++i) {
            const char* a = args[i];
            const char* v;
            if (GameAiIs(a, "Left")) s.side = 1;
            else if (GameAiIs(a, "Right")) s.side = 0;
            else if (GameAiIs(a, "Roll")) s.roll = 1;
            else if ((v = After(a, "MinDist"))) minD = Eval(ch, sc, v);
            else if ((v = After(a, "MaxDist"))) maxD = Eval(ch, sc, v);
            else if ((v = After(a, "RayTime"))) s.rayTime = Eval(ch, sc, v);
        }
        if (minD != -1.0f && maxD != -1.0f) s.step = minD + VxRandFloat() * (maxD - minD);
        c->moveModeFlags |= AIC_STRAFE;
        s.start = GameAiVx(CreatureGetPosition(c));
        s.h0 = c->heading;
    }
    // Both the step and the ray keep to the side the start heading gives;
    // the side flag is kept for the blocked turn only.
    const VxVec ahead = {0.0f, 0.0f, 1.0f};
    VxVec side;
    // A quarter turn from the heading of the first call. Using h0 instead of the present heading
    // keeps the path straight if the creature turns on the way.
    VxVecRotateY(&side, &ahead, (s32)s.h0 - 16384);
    const VxVec cp = GameAiVx(CreatureGetPosition(c));
    VxVec target;
    // The target moves along 5 units ahead of the creature, so it is not what stops the step; the
    // distance check further down does.
    VxVecAddScaled(&target, &cp, &side, 5.0f);
    aiSetMoveRequest(ch, &target, 10.0f, &sc->scratch.actionPlace, AI_MODE_DIRECT, 1.0f);
    if (s.roll) c->inputRequests |= REQ_DODGE;
    switch (Blocked(c, &s.reversals)) {
    case 1: s.side ^= 1; break;
    case 2: return Finish(c);
    default: break;
    }
    // The ray is cast once per rayTime seconds, for the first time after that much has passed. A
    // hit ends the step and a miss starts the count again.
    if (s.elapsed >= s.rayTime) {
        const f32 r = CreatureGetRadius(c);
        VuVec from(cp.x + side.x * r + 1.0f, cp.y + side.y * r + 1.0f, cp.z + side.z * r + 1.0f);
        VuVec dir(VxAngSin((s32)s.h0), 0.0f, VxAngCos((s32)s.h0));
        f32 length = r + 2.0f;
        if (g_sceneManager && g_sceneManager->RayCastLength(from, dir, &length, 9, 0)) return Finish(c);
        s.elapsed = 0.0f;
    }
    if (std::sqrt(GameAiDistSq(s.start, cp)) >= s.step) return Finish(c);
    s.elapsed += dt;
    return 0;
}

// Does its work in the first call and finishes. The place is the opponent's, else a point found by
// strikesource, else the creature's own.
int AiActGameSetLocator(AiLevel* level, AiCharacter* sc, AiCharacter* ch, char** args, int count, int first, f32) {
    Creature* c = GameAiSelf(ch);
    if (!c || !first) return 1;
    VxVec point = ch->pathPoint;
    AiPathPos place = GameAiPlaceOf(ch);
    bool opponent = false;
    f32 d = 0.0f;
    for (int i = 0; i < count; ++i) {
        const char* a = args[i];
        const char* v;
        if (GameAiIs(a, "opponent")) opponent = true;
        else if ((v = GameAiKey(a, "strikesource="))) d = Eval(ch, sc, v);
        else if ((v = GameAiKey(a, "minrange="))) Eval(ch, sc, v);
        else if ((v = GameAiKey(a, "maxrange="))) Eval(ch, sc, v);
    }
    AiCharacter* oc = opponent && ch->opponent ? ch->opponent->ai : nullptr;
    if (oc) {
        point = oc->pathPoint;
        place = GameAiPlaceOf(oc);
    } else if (d != 0.0f) {
        const VuVec cp = CreatureGetPosition(c);
        VuVec u(c->targetPoint.x - cp.x, 0.0f, c->targetPoint.z - cp.z);
        if (u.LengthSq() > 0.0f) u.Normalise();
        // The point lies d units from the character towards targetPoint, measured flat, so its
        // height is the character's own. If targetPoint is straight above or below, u is zero and
        // the point is the character's position.
        point = VxVec{ch->position.x + d * u.x, ch->position.y + d * u.y, ch->position.z + d * u.z};
        aiNavigate(level, &point, &place, nullptr, 255, 1, nullptr);
    }
    // There is one such locator per creature, so each use overwrites the last. currentLocator
    // points into the creature's memory and not at a local.
    AiLocator& l = c->aiMemory.personalLocator;
    l = AiLocator{};
    VxStrNCpy(l.name, "CreaturePos", AI_NAME_SIZE);
    l.position = point;
    l.yaw = 0;
    l.path = place.path;
    l.connection = place.connection;
    l.direction = place.direction;
    l.t = place.t;
    l.offset = place.offset;
    l.relYaw = 0;
    ch->currentLocator = &l;
    return 1;
}

namespace {
struct Origin {
    f32 turnTime, best;
    u16 heading;
    u8 xz, arrived;
};
struct KeyWalk {
    f32 finish, best;
    u8 arrived;
};
}  // namespace

// Walks to the spawn position, then faces a fixed direction for turnTime seconds. It is for
// characters on the network whose body has the home leash flag, and losing either ends it.
int AiActGameGoToOrigin(AiLevel* level, AiCharacter* sc, AiCharacter* ch, char** args, int count, int first, f32 dt) {
    Creature* c = GameAiSelf(ch);
    if (!c || !ch->path || !ch->connection || !(ch->body->flags & AI_BODY_HOME_LEASH)) return 1;
    Origin& o = GameAiRecord<Origin>(sc);
    AiActionScratch& s = sc->scratch;
    const VxVec origin = GameAiVx(c->spawnPosition);
    if (first) {
        ch->moveArg = 0.2f;
        o.turnTime = GAMEAI_TINY;
        for (int i = 0; i < count; ++i) {
            const char* a = args[i];
            const char* v;
            if ((v = GameAiKey(a, "turntime="))) o.turnTime = Eval(ch, sc, v);
            else if (GameAiIs(a, "xz_rangecheck")) o.xz = 1;
            else if ((v = GameAiKey(a, "goalrange="))) ch->moveArg = Eval(ch, sc, v);
            else if ((v = GameAiKey(a, "speed="))) {
                const AiGameHooks* h = aiGameHooks();
                if (h->actionArgument) h->actionArgument(ch, v);
            }
        }
        o.best = kMax;
        s.actionPlace = GameAiNoPlace();
        aiNavigate(level, &origin, &s.actionPlace, nullptr, 255, 1, &o.best);
        s.actionFacePoint = origin;
        o.heading = (u16)c->tiltAngle;
    }
    if (!o.arrived) {
        aiNavigate(level, &origin, &s.actionPlace, nullptr, 4, 1, &o.best);
        aiSetMoveRequest(ch, &s.actionFacePoint, 10.0f, &s.actionPlace, AI_MODE_PATH, 1.0f);
        // One frame of travel is added so that a fast body does not step over the goal: at speed 6
        // and a dt of 1/30 the reach is 0.5 + 0.2 + 0.2 = 0.9.
        const f32 reach = 0.5f + ch->moveArg + dt * ch->body->speed;
        const f32 d2 = o.xz ? GameAiDistSqXZ(ch->position, s.actionFacePoint) : GameAiDistSq(ch->position, s.actionFacePoint);
        if (d2 >= reach * reach) return 0;
        // From here actionFacePoint changes from the goal into a point 50 units ahead of it to
        // look at. arrived keeps the distance test from running against that new point.
        o.arrived = 1;
        VxVec ahead;
        VxVecFromYaw(&ahead, 50.0f, (s32)o.heading);
        VxVecAdd(&s.actionFacePoint, &origin, &ahead);
    }
    ch->faceTarget = &s.actionFacePoint;
    if (o.turnTime <= 0.0f) return 1;
    o.turnTime = std::max(0.0f, o.turnTime - dt);
    return 0;
}

int AiActGoToKeyLocation(AiLevel* level, AiCharacter* sc, AiCharacter* ch, char** args, int count, int first, f32 dt) {
    Creature* c = GameAiSelf(ch);
    if (!c || !(ch->body->flags & AI_BODY_HOME_LEASH)) return 1;
    const bool onNetwork = ch->path && ch->connection;
    const s32 type = SubMissionKind();
    // Off the network the walk is allowed for sub-mission kind 3 or these context types, and then
    // goes straight at the centre without a path.
    if (!onNetwork) {
        const s32 ctx = MissionContextType();
        if (type != 3 && ctx != 2 && ctx != 5 && ctx != 9 && ctx != 15) return 1;
    }
    VuVec centre;
    f32 radius = 0.0f;
    if (type == 3) {
        if (!MissionGeneralRing(&centre, &radius)) return 1;
    } else {
        MissionKeyLocation* k = MissionKeyLocationCurrent();
        if (!(c->moveModeFlags & AIC_STICK_TO_KEY) || !k) return 1;
        centre = k->keyPoint, radius = k->radius;
    }
    KeyWalk& w = GameAiRecord<KeyWalk>(sc);
    AiActionScratch& s = sc->scratch;
    if (first) {
        ch->moveArg = 0.2f;
        // rangeInside is a share of the radius: 0.5 with a radius of 20 gives 10, so arrival
        // counts from 10.5. The default of 0.2 is a plain distance.
        for (int i = 0; i < count; ++i)
            if (const char* v = GameAiKey(args[i], "rangeInside=")) ch->moveArg = Eval(ch, sc, v) * radius;
        w.finish = GAMEAI_TINY;
        // The centre is fixed on the first call; a key location that moves later is not followed.
        s.actionFacePoint = GameAiVx(centre);
        w.best = kMax;
        s.actionPlace = GameAiNoPlace();
        aiNavigate(level, &s.actionFacePoint, &s.actionPlace, nullptr, 64, 1, &w.best);
    }
    if (!w.arrived) {
        if (onNetwork) {
            aiNavigate(level, &s.actionFacePoint, &s.actionPlace, nullptr, 4, 1, &w.best);
            aiSetMoveRequest(ch, &s.actionFacePoint, 10.0f, &s.actionPlace, AI_MODE_PATH, 1.0f);
        } else {
            aiSetMoveRequest(ch, &s.actionFacePoint, 10.0f, nullptr, AI_MODE_DIRECT, 1.0f);
        }
        const f32 reach = 0.5f + ch->moveArg;
        if (GameAiDistSqXZ(GameAiVx(CreatureGetPosition(c)), s.actionFacePoint) >= reach * reach) return 0;
        w.arrived = 1;
    }
    ch->faceTarget = &s.actionFacePoint;
    if (w.finish <= 0.0f) return 1;
    w.finish = std::max(0.0f, w.finish - dt);
    return 0;
}
