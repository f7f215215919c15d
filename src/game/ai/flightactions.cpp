// The game's flight and spline actions (see flightactions.h).
//
// A creature in vehicle form is driven through its vehicle form; on foot it
// moves through the movement request. The spline actions share the
// creature's splineIndex, so one can pick up where another left off.
#include "game/ai/flightactions.h"

#include <algorithm>
#include <cmath>

#include "ai/ainav.h"
#include "game/ai/gameaiutil.h"
#include "game/creatures/base/creature.h"
#include "game/creatures/base/creaturehelpers.h"
#include "game/creatures/held/creaturesense.h"
#include "game/creatures/manager/creaturestep.h"
#include "game/shell/gamestate.h"
#include "game/vehicles/managers/vehicleform.h"
#include "game/world/state/physquery.h"
#include "game/world/state/physworld.h"
#include "gameapi/rigosdk/engine/rigoscene.h"
#include "gameapi/rigosdk/entities/rigidbody.h"
#include "gameapi/rigosdk/toolkit/rigoray.h"
#include "vx2api/vxmath/vxmtx.h"
#include "vx2api/vxmath/vxrand.h"
#include "vx2api/vxmath/vxtrig.h"

namespace {

constexpr f32 kMax = AI_FLT_MAX;
// The shape groups the flight actions' free-space tests meet: the level's
// static world and its bodies.
constexpr u16 kRayGroups = 1;
// Bits of combatMemory.interestFlags. kRestart is a one-shot request that Restart() consumes.
// kSplineEnd is raised by AiActFollowSpline when it runs out of points, and cleared at the start
// of the spline following, landing, fly-away and fly-to-player actions. kKeepDriving keeps the
// follower running past the end, kHoverHeight lets the creature's hoverHeight override the
// script's height, and kNoGroundRay makes the hover attack measure height from the player instead
// of the ground.
constexpr u32 kRestart = 0x2, kKeepDriving = 0x4, kSplineEnd = 0x8, kHoverHeight = 0x20, kNoGroundRay = 0x40;

f32 Eval(AiCharacter* ch, AiCharacter* sc, const char* v) { return GameAiEval(ch, sc, v); }
bool VehicleMode(const Creature* c) { return (c->flags & AIC_VEHICLE_MODE) != 0; }
const SpecialEntry* Spline(const Creature* c) { return static_cast<const SpecialEntry*>(c->aiSpline); }

// Clears the request bit as it acts on it, so one request rewinds the spline once and later frames
// can advance splineIndex again.
void Restart(Creature* c) {
    if (!(c->combatMemory.interestFlags & kRestart)) return;
    c->combatMemory.interestFlags &= ~kRestart;
    c->moveModeFlags &= ~AIC_REACHED_SPLINE_END;
    c->splineIndex = 0;
}

// AI driving on and, for a ground vehicle, the halt while the speed is 0.
void DriveOn(Creature* c, f32 speed) {
    VehicleForm* form = GameAiForm(c);
    // Called every frame by the spline actions, so the drive comes back on even after
    // AiActFollowSpline has switched it off at the end of a spline.
    GameAiFormSetAIDrive(form, true);
    if (!GameAiFormIsAircraft(form)) GameAiFormSetHalt(form, speed == 0.0f);
}

// Takes a tenth off the speed while the hit slowdown lasts: 50 becomes 45.
f32 SlowDown(const Creature* c, f32 speed) { return c->hitSlowTime > 0.0f ? speed * 0.9f : speed; }

// Sweeps a sphere along the segment. With no scene, or with both ends at the same place, the way
// counts as free; the length test also keeps the division below from dividing by zero.
bool SweepFree(const VuVec& from, const VuVec& to, f32 radius) {
    RigoScene* scene = PhysWorldGet();
    if (!scene) return true;
    RigoRay ray = {};
    ray.origin = from;
    VuVec d = to.Sub(from);
    const f32 len = d.Length();
    if (len <= 0.0f) return true;
    ray.direction = d.Scale(1.0f / len);
    ray.length = ray.fullLength = len;
    ray.radius = radius;
    RigoRayHit hit = {};
    return scene->SphereCast(&ray, &hit, RIGO_CAST_POINT, kRayGroups) == nullptr;
}

// desired is the distance to hold from the player and range the tolerance either side of it within
// which shots are allowed. clock counts down to the next shot.
struct Hover {
    f32 range, height, fireRate, clock;
    u16 desired;
    u8 attackType;
};
// The INSIDE bit of place doubles as the state of the action: clear while an orbit point is still
// being sought, set once orbit is fixed and being flown to.
struct Avoid {
    f32 range, height;
    u16 angle;
    VxVec orbit;
    AiPathPos place;
};
struct Away {
    f32 speed, goalSq;
    VxVec goal;
};
// In opts, bit 4 records the alignplane word and bit 2 says that the first leg is over. timer
// measures the current leg only.
struct ToPlayer {
    u8 speed, opts;
    f32 timer;
    VxVec goal;
};
// reach and speed are refreshed from the creature each frame, so changes to splineSpeeds take
// effect midway. best is carried between the navigation calls for one target and reset to kMax
// when the target changes.
struct Follow {
    u16 reach;
    u8 speed;
    f32 postSeek, best;
    AiPathPos place;
};
struct Landing {
    f32 speed, endSq;
    u8 shadow;
};
// index is 0xFFFF until a spline point has been chosen. reached separates travelling to that point
// from turning toward the next one.
struct Approach {
    u16 index;
    f32 rangeSq;
    u16 speed;
    u8 reached;
    VxVec face;
    AiPathPos place;
};

}  // namespace

VuVec LandingPathPoint(const VuVec& o, const VuVec& s, f32 t) {
    const VuVec d = s.Sub(o);
    VuVec q = o.Add(d.Scale(t));
    q.y -= 0.1f * d.Length() * VxAngSin((s32)(t * 32768.0f));
    return q;
}

// Full speed up to t = 0.75, then a sine ease. The curve starts at its peak, 0.75 + 0.25 = 1, so
// there is no jump at the switch; at t = 1 the sine is zero and a quarter of the speed is left.
f32 LandingSpeed(f32 speed, f32 t) {
    if (t <= 0.75f) return speed;
    return speed * (0.75f * VxAngSin((s32)(16384.0f + (t - 0.75f) * 4.0f * 16384.0f)) + 0.25f);
}

// Holds a vehicle at a set distance and height from the player and fires when it is lined up. It
// reports done only when there is no creature, so the script has to leave the state by its own
// conditions.
int AiActHoverAttack(AiLevel*, AiCharacter* sc, AiCharacter* ch, char** args, int count, int first, f32 dt) {
    Creature* c = GameAiSelf(ch);
    if (!c) return 1;
    Hover& h = GameAiRecord<Hover>(sc);
    if (first) {
        h.range = 40.0f, h.height = 30.0f, h.fireRate = 1.0f, h.desired = 40;
        for (int i = 0; i < count; ++i) {
            const char* a = args[i];
            const char* v;
            // DesiredRange= is tested before range=, which it contains.
            if ((v = GameAiKey(a, "DesiredRange="))) h.desired = (u16)(s32)Eval(ch, sc, v);
            else if ((v = GameAiKey(a, "range="))) h.range = Eval(ch, sc, v);
            else if ((v = GameAiKey(a, "height="))) h.height = Eval(ch, sc, v);
            else if ((v = GameAiKey(a, "firerate="))) h.fireRate = Eval(ch, sc, v);
            else if ((v = GameAiKey(a, "attacktype="))) h.attackType = Eval(ch, sc, v) > 0.0f ? 1 : 0;
        }
        // Comes after the words are read, so the creature's own height wins over height=.
        if (c->combatMemory.interestFlags & kHoverHeight) h.height = c->hoverHeight;
    }
    Creature* player = g_gameState.player;
    if (!player) return 0;
    const VuVec P = CreatureGetPosition(player), K = CreatureGetPosition(c);
    VuVec V(P.x - K.x, 0.0f, P.z - K.z);
    // Directly above or below the player there is no horizontal direction. V then stays zero, the
    // target lies over the player, and the facing test further down fails, so no shot is asked
    // for.
    if (V.LengthSq() > 0.0f) V.Normalise();
    f32 ground = P.y;
    if (!(c->combatMemory.interestFlags & kNoGroundRay)) {
        f32 length = 30000.0f;
        // The ray starts at the creature, so the height follows the terrain beneath it, not
        // beneath the player. If nothing is hit, the player's height stands in.
        VuVec hit;
        if (PhysRayCastLength(K, VuVec(0.0f, -1.0f, 0.0f), &length, kRayGroups, 10, &hit)) ground = hit.y;
    }
    // The target lies on the creature's side of the player. With the player at z = 100, the
    // creature at z = 0 and a distance of 40 it is z = 60; a creature already at z = 80 gets the
    // same point and so backs off.
    VuVec T = P.Sub(V.Scale((f32)h.desired));
    T.y = ground + h.height;
    if (!VehicleMode(c)) return 0;
    VehicleForm* form = GameAiForm(c);
    GameAiFormSetDriveTarget(form, T, P, 50.0f, 0.0f, 14, 0.0f);
    if (!GameAiOpponent(ch) || !form) return 0;
    const VuMtx m = form->GetMatrix();
    VuVec fwd(m.m[8], 0.0f, m.m[10]);
    if (fwd.LengthSq() > 0.0f) fwd.Normalise();
    // Both vectors are horizontal and of unit length, so this is the cosine of the angle off the
    // player: 0.85 allows about 32 degrees to either side.
    if (!(fwd.x * V.x + fwd.z * V.z > 0.85f)) return 0;
    const f32 d = P.Sub(K).Length();
    // This distance includes the height difference, unlike the horizontal one used to place the
    // target. With the defaults, 40 and 40, it must lie between 0 and 80.
    if (!(d > (f32)h.desired - h.range && d < (f32)h.desired + h.range)) return 0;
    // Reached only when facing and distance are right, so the clock stands still otherwise.
    // fireRate is the number of seconds between shots: firerate=2 gives one shot every two
    // seconds.
    h.clock -= dt;
    if (h.clock <= 0.0f) {
        c->inputRequests |= h.attackType ? REQ_FIRE_RIGHT : REQ_FIRE_LEFT;
        h.clock = h.fireRate;
    }
    return 0;
}

// Works in two phases. Each frame it tries one point on a circle around the player until
// navigation places one inside the network; from the next frame on it flies to that fixed point
// and finishes within 10 units of it. If the player moves during the search the circle moves
// along, but an accepted point no longer changes.
int AiActHoverAvoid(AiLevel* level, AiCharacter* sc, AiCharacter* ch, char** args, int count, int first, f32) {
    Creature* c = GameAiSelf(ch);
    if (!c) return 1;
    Avoid& a = GameAiRecord<Avoid>(sc);
    if (first) {
        a.range = 40.0f, a.height = 30.0f;
        for (int i = 0; i < count; ++i) {
            const char* w = args[i];
            const char* v;
            if ((v = GameAiKey(w, "range="))) a.range = Eval(ch, sc, v);
            else if ((v = GameAiKey(w, "height="))) a.height = Eval(ch, sc, v);
        }
        a.angle = (u16)(s32)(VxRandFloat() * 65536.0f);
        a.place = GameAiPlaceOf(ch);
        // The copied place may already carry the bit, which would skip the search and leave orbit
        // unset.
        a.place.flags &= (u16)~AI_PLACE_INSIDE;
        if (c->combatMemory.interestFlags & kHoverHeight) a.height = c->hoverHeight;
    }
    Creature* player = g_gameState.player;
    if (!(a.place.flags & AI_PLACE_INSIDE)) {
        if (!player) return 0;
        // About 10 degrees a frame, so a full circle takes some 36 frames; the 16-bit angle wraps
        // by itself.
        a.angle = (u16)(a.angle + 1820);
        VxVec off;
        VxVecFromYaw(&off, a.range, (s32)a.angle);
        const VuVec P = CreatureGetPosition(player);
        a.orbit = VxVec{P.x + off.x, P.y + off.y + a.height, P.z + off.z};
        aiNavigate(level, &a.orbit, &a.place, ch->path, 255, 1, nullptr);
        return 0;
    }
    if (VehicleMode(c)) GameAiFormDriveTo(GameAiForm(c), GameAiVu(a.orbit), 50.0f, 14, 0.0f);
    return GameAiDistSq(GameAiVx(CreatureGetPosition(c)), a.orbit) < 100.0f ? 1 : 0;
}

// Picks a free upward direction once at the start and flies to its end. Arrival is judged
// horizontally, so the height still to climb does not count. Finishes at once when no free
// direction is found.
int AiActFlyAway(AiLevel*, AiCharacter* sc, AiCharacter* ch, char** args, int count, int first, f32) {
    Creature* c = GameAiSelf(ch);
    if (!c) return 1;
    Away& w = GameAiRecord<Away>(sc);
    if (first) {
        w.speed = 50.0f;
        f32 distance = 30.0f;
        for (int i = 0; i < count; ++i) {
            const char* a = args[i];
            const char* v;
            if ((v = GameAiKey(a, "speed="))) w.speed = Eval(ch, sc, v);
            else if ((v = GameAiKey(a, "goalrange="))) {
                const f32 r = Eval(ch, sc, v);
                w.goalSq = r * r;
            } else if ((v = GameAiKey(a, "distance="))) distance = Eval(ch, sc, v);
        }
        c->combatMemory.interestFlags &= ~kSplineEnd;
        const VuVec K = CreatureGetPosition(c);
        bool found = false;
        for (int i = 0; i < 16 && !found; ++i) {
            // The upward part is 1 and the others lie between -1 and 1, so the climb is never
            // flatter than about 35 degrees.
            VuVec d(2.0f * VxRandFloat() - 1.0f, 1.0f, 2.0f * VxRandFloat() - 1.0f);
            d.Normalise();
            f32 length = distance;
            if (PhysRayCastLength(K, d, &length, kRayGroups, 1)) continue;
            w.goal = GameAiVx(K.Add(d.Scale(distance)));
            found = true;
        }
        if (!found) return 1;
        c->combatMemory.trackedPosition = K;
        if (w.speed < 1.0f) w.speed = 0.0f;
    }
    if (GameAiDistSqXZ(GameAiVx(CreatureGetPosition(c)), w.goal) <= w.goalSq) return 1;
    if (!VehicleMode(c)) return 0;
    GameAiFormDriveTo(GameAiForm(c), GameAiVu(w.goal), w.speed, 14, w.speed);
    return 0;
}

// Approaches in two legs: first to a high point 30 out and 45 above the player, then down to one
// 10 out and 8 above. Both are fixed at the start and do not follow the player. The action ends at
// once if none of the six bearings is clear.
int AiActFlyToPlayer(AiLevel*, AiCharacter* sc, AiCharacter* ch, char** args, int count, int first, f32 dt) {
    Creature* c = GameAiSelf(ch);
    Creature* player = g_gameState.player;
    if (!c || !player) return 1;
    ToPlayer& t = GameAiRecord<ToPlayer>(sc);
    if (first) {
        t.speed = 50;
        for (int i = 0; i < count; ++i) {
            const char* a = args[i];
            const char* v;
            if ((v = GameAiKey(a, "speed="))) t.speed = (u8)(s32)Eval(ch, sc, v);
            else if (GameAiHas(a, "alignplane")) t.opts |= 4;
        }
        c->combatMemory.interestFlags &= ~kSplineEnd;
        t.timer = 0.0f;
        const VuVec P = CreatureGetPosition(player), K = CreatureGetPosition(c);
        // The bearing from the player to the creature, so the near side is tried first; each step
        // of 10922 adds 60 degrees and six of them go round the circle.
        s32 angle = VxAngAtan2(K.x - P.x, K.z - P.z);
        bool found = false;
        for (int i = 0; i < 6 && !found; ++i, angle += 10922) {
            VxVec o;
            const VxVec ten = {0.0f, 0.0f, 10.0f};
            VxVecRotateY(&o, &ten, angle);
            const VuVec A(P.x + o.x, P.y + o.y + 8.0f, P.z + o.z);
            VuVec B = GameAiVu(o);
            B.Normalise();
            B = P.Add(B.Scale(30.0f));
            B.y += 45.0f;
            // Both legs must be clear for a sphere of radius 4: the descent between the two points
            // and the flight from here to the high one.
            if (!SweepFree(A, B, 4.0f) || !SweepFree(K, B, 4.0f)) continue;
            c->combatMemory.trackedPosition = A;
            t.goal = GameAiVx(B);
            found = true;
        }
        if (!found) return 1;
        if ((t.opts & 4) && (c->flags & CREATURE_HAS_VEHICLE_FORM) && VehicleMode(c)) {
            VuMtx m = CreatureGetMatrix(c);
            VxMtxAimZAt(&m, &t.goal);
            CreaturePlaceInForm(c, m, 1, 0);
        }
    }
    const f32 speed = t.speed < 1 ? 0.0f : (f32)t.speed;
    const VxVec target = (t.opts & 2) ? GameAiVx(c->combatMemory.trackedPosition) : t.goal;
    // A leg ends within 10 units of its point or after ten seconds, so an unreachable point cannot
    // hold the action. The first time this starts the second leg with a fresh timer; the second
    // time it finishes.
    if (GameAiDistSq(GameAiVx(CreatureGetPosition(c)), target) <= 100.0f || t.timer > 10.0f) {
        t.timer = 0.0f;
        if (t.opts & 2) return 1;
        t.opts |= 2;
        return 0;
    }
    if (VehicleMode(c)) GameAiFormSetDriveTarget(GameAiForm(c), GameAiVu(target), GameAiVu(target), speed, speed, 14, 0.0f);
    t.timer += dt;
    return 0;
}

// Steers to the current spline point and moves on by at most one point per frame. splineIndex
// lives on the creature, so the place on the spline outlasts the action.
int AiActFollowSpline(AiLevel* level, AiCharacter* sc, AiCharacter* ch, char** args, int count, int first, f32 dt) {
    Creature* c = GameAiSelf(ch);
    if (!c) return 1;
    Follow& f = GameAiRecord<Follow>(sc);
    if (first) {
        c->combatMemory.interestFlags &= ~kSplineEnd;
        for (int i = 0; i < count; ++i)
            if (const char* v = GameAiKey(args[i], "postseektime=")) f.postSeek = Eval(ch, sc, v);
        f.best = kMax;
        f.place = GameAiNoPlace();
    }
    const SpecialEntry* spline = Spline(c);
    // Clamped before the casts, since converting a float outside the integer's range is undefined.
    // The reach is compared with a squared distance below, so a value of 25 means 5 units.
    f.reach = (u16)std::clamp(c->splineSpeeds[0], 0.0f, 65535.0f);
    f.speed = (u8)std::clamp(c->splineSpeeds[2], 0.0f, 255.0f);
    Restart(c);
    const bool vehicle = VehicleMode(c);
    if (vehicle) DriveOn(c, (f32)f.speed);
    const s32 n = GameAiSplineCount(spline);
    if (n <= 0) return 0;
    // After the end splineIndex equals n. Pulling it back to the last point gives later frames,
    // while post-seeking or driving on, a valid target.
    if (c->splineIndex >= n) c->splineIndex = n - 1;
    if (c->splineIndex < 0) c->splineIndex = 0;
    VuVec target;
    GameAiSplinePoint(spline, c->splineIndex, &target);
    const VuVec K = CreatureGetPosition(c);
    if (GameAiDistSqXZ(GameAiVx(K), GameAiVx(target)) <= (f32)f.reach) {
        f.best = kMax;
        ++c->splineIndex;
        if (c->splineIndex < n) GameAiSplinePoint(spline, c->splineIndex, &target);
    }
    bool postSeek = false;
    if (c->splineIndex >= n) {
        if (f.postSeek > 0.0f) {
            // Runs down only in frames that find the creature within reach of the last point; if
            // it drifts away, it steers back first.
            f.postSeek -= dt;
            postSeek = true;
        } else {
            if (vehicle) GameAiFormSetAIDrive(GameAiForm(c), false);
            c->combatMemory.interestFlags |= kSplineEnd;
            // With kKeepDriving set the action goes on below with the last point as its target,
            // and the next frame's DriveOn switches the AI drive back on.
            if (!(c->combatMemory.interestFlags & kKeepDriving)) return 1;
        }
    }
    if (vehicle) {
        const VuVec aim = GameAiLookAhead(K, target);
        const f32 speed = SlowDown(c, (f32)f.speed);
        VehicleForm* form = GameAiForm(c);
        Creature* player = g_gameState.player;
        if (postSeek && (c->flags & CREATURE_HAS_VEHICLE_FORM) && GameAiFormIsAircraft(form) && player)
            GameAiFormSetDriveTarget(form, aim, CreatureGetPosition(player), 5.0f, 0.0f, 14, 0.0f);
        else
            GameAiFormDriveTo(form, aim, speed, 14, 100.0f);
        return 0;
    }
    ch->walk = 0;
    const VxVec t = GameAiVx(target);
    if (MissionContextType() == 9 && c->characterKind == 1) {
        // Here the action keeps its own place for the target, refining it each frame, and hands it
        // to the move request; in the other case the request gets none.
        ch->faceTarget = nullptr;
        aiNavigate(level, &t, &f.place, nullptr, 64, 1, &f.best);
        aiSetMoveRequest(ch, &t, 1.0f, &f.place, AI_MODE_PATH, 1.0f);
    } else {
        aiSetMoveRequest(ch, &t, 1.0f, nullptr, AI_MODE_PATH, 1.0f);
    }
    return 0;
}

// Flies a sagging path from spawnPosition to the current spline point, slowing near the end.
// spawnPosition serves as the start of the run and is moved to the vehicle's position on
// finishing, so a following landing run begins there. splineIndex is not advanced here.
int AiActFollowLandingSpline(AiLevel*, AiCharacter* sc, AiCharacter* ch, char** args, int count, int first, f32) {
    Creature* c = GameAiSelf(ch);
    if (!c) return 1;
    Landing& l = GameAiRecord<Landing>(sc);
    const SpecialEntry* spline = Spline(c);
    const s32 index = c->splineIndex > -1 ? c->splineIndex : 0;
    if (first) {
        for (int i = 0; i < count; ++i) {
            const char* a = args[i];
            const char* v;
            if ((v = GameAiKey(a, "speed="))) l.speed = Eval(ch, sc, v);
            else if (GameAiHas(a, "shadow")) l.shadow = 1;
        }
        c->combatMemory.interestFlags &= ~kSplineEnd;
        VuVec s0, s1;
        // Past the last point there is no next one: the end distance is then
        // the run's own length, so that the landing ends at its point.
        if (GameAiSplinePoint(spline, index, &s0)) {
            // The run ends as far before its point as the next point lies beyond it: if they are
            // 10 apart, it ends 10 short, measured horizontally.
            if (GameAiSplinePoint(spline, index + 1, &s1)) l.endSq = s1.Sub(s0).LengthSq();
            else l.endSq = s0.Sub(c->spawnPosition).LengthSq();
        }
    }
    if (l.speed < 1.0f) l.speed = 0.0f;
    Restart(c);
    const bool vehicle = VehicleMode(c);
    VuVec W = CreatureGetPosition(c);
    VehicleForm* form = GameAiForm(c);
    if (vehicle) {
        DriveOn(c, l.speed);
        if (form && form->GetBody()) {
            const VuMtx& m = form->GetBody()->GetTransform();
            // The form's rigid body gives the position when there is one; the creature's own
            // position is the fallback.
            W = VuVec(m.m[12], m.m[13], m.m[14]);
        }
    }
    VuVec S;
    if (!GameAiSplinePoint(spline, index, &S)) return 0;
    const VuVec O = c->spawnPosition;
    VuVec nearest;
    SegmentNearestPoint(O, S, W, &nearest);
    const VuVec D = S.Sub(O);
    const f32 dd = D.LengthSq();
    const VuVec tmpN = nearest.Sub(O);
    // Progress along the line plus a lead of 0.075, so the path point lies ahead of the vehicle
    // and not beside it. A line of no length counts as fully travelled, which avoids dividing by
    // zero.
    const f32 t = (dd > 0.0f ? VxVecDot(&tmpN, &D) / dd : 1.0f) + 0.075f;
    const VuVec Q = LandingPathPoint(O, S, t);
    if (GameAiDistSqXZ(GameAiVx(W), GameAiVx(S)) <= l.endSq) {
        c->spawnPosition = W;
        return 1;
    }
    if (!vehicle) return 0;
    const VuVec aim = GameAiLookAhead(W, Q);
    const f32 speed = SlowDown(c, LandingSpeed(l.speed, t));
    GameAiFormSetDriveTarget(form, aim, Q, speed, speed, 14, speed);
    if (l.shadow) {
        c->flags |= 0x10000000;
        // The shadow grows with progress: halfway, at t = 0.5, its size is 3.
        c->shadowSize = 6.0f * t;
    }
    return 0;
}

// Brings a creature or ground vehicle to the spline, then turns it toward the next point, leaving
// splineIndex there for a following action. Aircraft finish at once.
int AiActApproachSpline(AiLevel* level, AiCharacter* sc, AiCharacter* ch, char** args, int count, int first, f32 dt) {
    Creature* c = GameAiSelf(ch);
    if (!c) return 1;
    const bool vehicle = VehicleMode(c);
    if ((c->flags & CREATURE_HAS_VEHICLE_FORM) && vehicle && GameAiFormIsAircraft(GameAiForm(c))) return 1;
    Approach& a = GameAiRecord<Approach>(sc);
    AiActionScratch& s = sc->scratch;
    // The first frame gets a larger navigation budget to place the target from nothing; later
    // calls refine the stored place.
    const int budget = first ? 255 : 4;
    if (first) {
        a.index = 0xFFFF;
        a.rangeSq = 225.0f;
        for (int i = 0; i < count; ++i)
            if (const char* v = GameAiKey(args[i], "range=")) {
                const f32 r = Eval(ch, sc, v);
                a.rangeSq = r * r;
            }
        s.actionTime = 2.0f;
        a.place = GameAiNoPlace();
        Restart(c);
    }
    const SpecialEntry* spline = Spline(c);
    const s32 n = GameAiSplineCount(spline);
    a.speed = (u16)(s32)c->splineSpeeds[2];
    const VuVec K = CreatureGetPosition(c);
    if (a.index == 0xFFFF && n > 0) {
        // An index of -1 means no point is set, so the nearest one is taken; otherwise a valid
        // index is kept, which lets the action resume along the spline.
        if (c->splineIndex == -1) {
            f32 best = kMax;
            for (s32 i = 0; i < n; ++i) {
                VuVec p;
                GameAiSplinePoint(spline, i, &p);
                const f32 d = p.Sub(K).LengthSq();
                if (d < best) best = d, a.index = (u16)i;
            }
        } else if (c->splineIndex >= 0 && c->splineIndex < n) {
            a.index = (u16)c->splineIndex;
        }
        VuVec p;
        if (a.index != 0xFFFF && GameAiSplinePoint(spline, a.index, &p)) {
            const VxVec at = GameAiVx(p);
            aiNavigate(level, &at, &a.place, nullptr, budget, 1, nullptr);
        }
        c->splineIndex = a.index == 0xFFFF ? 65535 : a.index;
    }
    if (vehicle) DriveOn(c, (f32)a.speed);
    else c->flags |= 0x2000;
    // Stamped each frame until arrival, so it ends up holding the time at which the point was
    // reached.
    if (!a.reached) c->splineApproachTime = GameAiClock();
    VuVec point;
    if (n <= 0 || a.index == 0xFFFF || !GameAiSplinePoint(spline, a.index, &point)) return 0;
    if (a.reached) {
        VuVec p;
        if (GameAiSplinePoint(spline, c->splineIndex, &p)) {
            const s32 to = VxAngAtan2(p.x - K.x, p.z - K.z);
            // heading is half a turn away from the direction faced, hence the 32768. The 16-bit
            // cast wraps the difference to the shorter way round: 100 against 65436 gives 200, not
            // -65336. Under 1820, about 10 degrees, counts as facing.
            const s16 d = (s16)(u16)(to - ((s32)c->heading + 32768));
            if (std::abs((s32)d) < 1820) return 1;
        }
        // Runs only after arrival, and ends the action after two seconds even if the turn is not
        // complete.
        s.actionTime -= dt;
        if (s.actionTime < 0.0f) return 1;
    } else if (a.index < n && GameAiDistSqXZ(GameAiVx(K), GameAiVx(point)) <= a.rangeSq) {
        a.reached = 1;
        // At the last point there is no next one, so the index stays and the creature turns toward
        // that point itself.
        if (a.index + 1 < n) ++a.index;
        c->splineIndex = a.index;
        GameAiSplinePoint(spline, a.index, &point);
    }
    s.actionFacePoint = GameAiVx(point);
    if (!first) {
        if (!a.reached) {
            aiNavigate(level, &s.actionFacePoint, &a.place, nullptr, 4, 1, nullptr);
            aiSetMoveRequest(ch, &s.actionFacePoint, 10.0f, &a.place, AI_MODE_PATH, 1.0f);
        } else {
            aiSetMoveRequest(ch, &s.actionFacePoint, 10.0f, nullptr, AI_MODE_DIRECT, 1.0f);
        }
    }
    ch->walk = 0;
    // faceTarget keeps a pointer, so the point is copied into the action's record, which outlives
    // this call.
    a.face = s.actionFacePoint;
    ch->faceTarget = &a.face;
    if (vehicle) {
        // The vehicle steers by the character's moveOutput and not straight at the spline point.
        const VuVec aim = GameAiLookAhead(K, GameAiVu(ch->moveOutput));
        GameAiFormDriveTo(GameAiForm(c), aim, SlowDown(c, (f32)a.speed), 14, 100.0f);
    }
    return 0;
}
