// missiondummycar: the one scripted car of a chase.
//
// The car is an ordinary creature whose character is "DummyCar"; the
// module steers its vehicle form itself. Every distance test is flat (x and
// z); a point is reached within 15. The module is done once the car has
// finished an exit spline, or at once when it has no exit to take.
#include "game/missions/actors/missiondummycar.h"

#include "chardef/characterdef.h"
#include "chardef/creaturescfg.h"
#include "game/creatures/base/creature.h"
#include "game/creatures/base/modulegroup.h"
#include "game/missions/base/missionargs.h"
#include "game/missions/base/missionhelpers.h"
#include "game/missions/base/nameliteral.h"
#include "game/missions/manager/missionfactory.h"
#include "game/shell/creatureshooks.h"
#include "game/shell/gamestate.h"
#include "game/shell/gametime.h"
#include "game/shell/leveldata.h"
#include "game/shell/namehash.h"
#include "game/shell/specialentry.h"
#include "game/vehicles/managers/vehicleform.h"
#include "game/world/managers/projectileman.h"
#include "game/world/state/physquery.h"
#include "vx2api/vxcore/vxstr.h"
#include "vx2api/vxmath/vxmtx.h"
#include "vx2api/vxmath/vxrand.h"
#include "vx2api/vxmath/vxtrig.h"

// Spawns one car on the loop spline and steers it each update through a chain of states. Update
// reads the car's position, lets Step advance the state and choose a target, then applies the
// pull, raises the target to the ground and hands it to the vehicle form. The usual round is find
// the loop, cross it with one shot, choose a route, drive it and find the loop again, until
// loopsDone reaches maxLoops and exit B is taken. Commands arrive between updates and may replace
// splines or jump the state, so the driving states check their indices again. Routes and loop
// share pointIndex, which is set anew on entering either.
MISSION_MODULE_CLASS(MissionDummyCar, MISSION_DUMMY_CAR_TYPE);

namespace {

constexpr u32 kCmdRoute = 0x456b98da;
constexpr u32 kCmdHeight = 0xa207e73b;
constexpr u32 kCmdPullTime = 0x7161d0dc;
constexpr u32 kCmdMaxLoops = 0x4c1d76cc;
constexpr u32 kCmdLoop = 0xc0b1b1f1;
constexpr u32 kCmdExitA = 0xcad7539e;
constexpr u32 kCmdExitB = 0xe1bc010e;
constexpr u32 kCmdExitBOnly = 0x4e841ec9;

// Squares of distances, to be compared without a root: 15 * 15 = 225 for arriving and 20 * 20 =
// 400 for being near.
constexpr f32 kArriveSq = 225.0f;
constexpr f32 kNearSq = 400.0f;
// The ray starts 25 above the car and is 50 long, so it finds ground down to 25 below it.
constexpr f32 kRayAbove = 25.0f;
constexpr f32 kRayLength = 50.0f;
constexpr u32 kDriveFlags = 14;
constexpr f32 kDriveRange = 100.0f;
constexpr u32 kShot = 12;
// A pull runs while its timer is above 0, so it has to start from a tiny positive value instead of
// 0.
constexpr f32 kPullStart = 1.1920929e-7f;
constexpr const char* kCharacter = "DummyCar";

struct Words {
    u32 speed = NameHash("SPEED");
    u32 height = NameHash("Height");
    u32 reset = NameHash("RESET");
};
// The hashes are worked out once, on the first call, and kept.
const Words& W() {
    static const Words w;
    return w;
}

// A missing spline counts as empty, so callers can test the count alone. Point has no such check:
// it needs a spline and an index in range.
s32 Count(const SpecialEntry* s) { return s ? (s32)s->pointCount : 0; }
VxVec Point(const SpecialEntry* s, s32 i) { return *SpecialEntryPoint(s, (u32)i); }

// The spline of a name; "null" (any case) clears.
const SpecialEntry* Spline(const char* value) {
    char name[64];
    ArgCopyString(value, name, sizeof name);
    if (VxStrICmp(name, "null") == 0) return nullptr;
    return LevelFindSpecialEntry(name);
}

// Returns -1 when the spline is missing or empty. Of two points equally far, the earlier one wins.
s32 Nearest(const SpecialEntry* s, const VxVec& at) {
    s32 best = -1;
    f32 bestD = 0.0f;
    for (s32 i = 0; i < Count(s); ++i) {
        const f32 d = DummyCarFlatDistSq(Point(s, i), at);
        if (best < 0 || d < bestD) {
            best = i;
            bestD = d;
        }
    }
    return best;
}

// The group's first member may be missing or some other creature, and Update steers it only if
// this test holds.
bool IsDummyCar(const Creature* c) {
    return c && c->characterDef && c->characterDef->name && VxStrICmp(c->characterDef->name, kCharacter) == 0;
}

f32 Number(const char* value) {
    f32 v = 0.0f;
    ArgReadFloatOrMax(value, &v);
    // Only NaN differs from itself; it becomes 0 here so that it can't reach the speed, the timers
    // or the cut to an integer.
    return v == v ? v : 0.0f;
}

}  // namespace

// Height is left out so that a target raised above the ground can still be reached. A point 3 away
// in x and 4 in z gives 25, whatever its y.
f32 DummyCarFlatDistSq(const VxVec& p, const VxVec& q) {
    const f32 dx = p.x - q.x, dz = p.z - q.z;
    return dx * dx + dz * dz;
}

MissionDummyCar::MissionDummyCar() {
    VxStrNCpy(scriptName, kCharacter, MISSION_ACTOR_SCRIPT_SIZE);
    for (f32& d : transformDistances) d = 0.0f;
}

void MissionDummyCar::ApplyArgs() {
    if (!group) return;
    group->ApplySettings(transformDistances, formControl);
    group->RefreshAI();
}

void MissionDummyCar::OnCreatureRemoved(Creature* c) { DropCreature(c); }

bool MissionDummyCar::HandleCommand(const char* text, u32 hash) {
    // A null text gives an empty value, so the cases below can read it without a test.
    const char* value = text ? ArgValueAfterLiteral(text) : "";
    const Words& w = W();
    if (hash == w.speed) return speed = Number(value), true;
    if (hash == w.height || hash == kCmdHeight) return heightOffset = Number(value), true;
    // Starts the rounds over but leaves the splines and spawnedOnce alone, so no second car is
    // spawned.
    if (hash == w.reset) {
        progress = 0.0f;
        state = DUMMY_FIND_LOOP;
        loopsDone = 0;
        VxStrNCpy(scriptName, kCharacter, MISSION_ACTOR_SCRIPT_SIZE);
        if (group) group->SetScript(scriptName);
        return true;
    }
    switch (hash) {
    case kCmdRoute: {
        const SpecialEntry* s = Spline(value);
        // Each route command fills the first free slot. Once all eight are taken, a further route
        // is dropped, though the command still counts as handled. An unknown name or "null" leaves
        // the slot free.
        for (const SpecialEntry*& r : routes)
            if (!r) {
                r = s;
                break;
            }
        return true;
    }
    case kCmdPullTime: pullTime = Number(value); return true;
    case kCmdMaxLoops: {
        const s32 n = CutToInt(Number(value));
        // With 2, the car crosses the loop twice and drives a route after each crossing; at the
        // end of the second route 2 < 2 fails and it heads for exit B.
        maxLoops = n == -1 ? MISSION_ACTOR_NO_LIMIT : n;
        return true;
    }
    case kCmdLoop: loopSpline = Spline(value); return true;
    // Giving an exit this way also sends the car there on the next update, whatever it was doing.
    case kCmdExitA:
        exitA = Spline(value);
        state = DUMMY_START_EXIT_A;
        progress = 0.0f;
        return true;
    case kCmdExitB:
        exitB = Spline(value);
        state = DUMMY_START_EXIT_B;
        progress = 0.0f;
        return true;
    // Stores the spline without touching the state; the car takes it when its loops run out.
    case kCmdExitBOnly: exitB = Spline(value); return true;
    default: return MissionActor::HandleCommand(text, hash);
    }
}

void MissionDummyCar::Update() {
    // Waits until the loop spline, the group and the creature type are all there. spawnedOnce is
    // set only on success, so a failed spawn is tried again on the next update.
    if (!spawnedOnce && loopSpline && Count(loopSpline) > 0 && group && creatureType) {
        if (Creature* c = group->SpawnCreatureOnSpline(loopSpline, 0, ModCreTypeCharacterIndex(creatureType), kCharacter)) {
            OnSpawned(c);
            spawnedOnce = 1;
        }
    }
    Creature* car = group ? group->members[0] : nullptr;
    VxVec at;
    if (IsDummyCar(car) && MissionCreaturePosition(car, &at)) {
        // Starts at the car's own position, which means staying put if Step finds nowhere to go.
        VxVec target = at;
        Step(car, at, &target);
        if (pullTimer > 0.0f) {
            pullTimer += GameFrameTime;
            // The share of pullTime gone by, held between 0 and 1. The two factors below fall from
            // 6 and 11 at the start to 1 and 1 at the end; halfway they are 3.5 and 6. After that
            // they stay at 1 until the state clears the timer.
            f32 t = pullTime != 0.0f && pullTimer != 0.0f ? pullTimer / pullTime : 0.0f;
            t = t < 0.0f ? 0.0f : t > 1.0f ? 1.0f : t;
            const f32 radius = g_shellCreature.radius ? g_shellCreature.radius(car) : 0.0f;
            if (RigidBody* body = CreatureGetBody(car))
                PhysObjPushFrom(VuVec(at.x, at.y, at.z), VuVec(pullPoint.x, pullPoint.y, pullPoint.z), body, radius,
                                1.0f + 5.0f * (1.0f - t), 1.0f + 10.0f * (1.0f - t));
        }
        // The target raised to the ground below the car.
        f32 ground = target.y + heightOffset;
        // For a commanded car no ray is cast, and the height offset is added to the target's own
        // height, as it also is when the ray hits nothing.
        if (!(car->missionMode & CREATURE_MODE_COMMANDED)) {
            f32 len = kRayLength;
            VuVec hit;
            if (PhysRayCastLength(VuVec(at.x, at.y + kRayAbove, at.z), VuVec(0.0f, -1.0f, 0.0f), &len, 0xFFFF, 0, &hit))
                ground = hit.y + heightOffset;
        }
        // The target is only ever raised: with ground at 12 and an offset of 3, a target at 10
        // goes up to 15, while one at 20 stays.
        if (ground > target.y) target.y = ground;
        if (VehicleForm* form = CreatureGetVehicleForm(car)) {
            // On the exits and while holding, the range passed on is 0 instead of kDriveRange.
            const bool still = state == DUMMY_DRIVE_EXIT_B || state == DUMMY_DRIVE_EXIT_A || state == DUMMY_HOLD;
            const VuVec to(target.x, target.y, target.z);
            form->DriveTo(&to, speed, kDriveFlags, still ? 0.0f : kDriveRange);
        }
    }
    // Runs even when there is no car to steer.
    CommonUpdate();
}

// Makes at most one state change per call. The target is first set to the car's position, so a
// state that returns early keeps the car where it is.
void MissionDummyCar::Step(Creature* car, const VxVec& at, VxVec* target) {
    auto arrived = [&](const VxVec& p) { return DummyCarFlatDistSq(p, at) < kArriveSq; };
    *target = at;
    switch (state) {
    case DUMMY_CHOOSE_ROUTE: {
        progress = 0.0f;
        pullTimer = 0.0f;
        routeIndex = pointIndex = -1;
        direction = 0;
        struct Candidate {
            s32 route, point;
        };
        // Every route can add both of its ends, hence twice the number of routes.
        Candidate near[DUMMY_CAR_ROUTES * 2];
        int n = 0;
        Candidate best = {-1, -1};
        f32 bestD = 0.0f;
        for (s32 r = 0; r < DUMMY_CAR_ROUTES; ++r) {
            const s32 count = Count(routes[r]);
            if (!count) continue;
            // Only the two ends are looked at, since a route is driven from one end to the other.
            for (s32 p : {count - 1, 0}) {
                const f32 d = DummyCarFlatDistSq(Point(routes[r], p), at);
                if (d < kNearSq) near[n++] = {r, p};
                if (best.route < 0 || d < bestD) {
                    best = {r, p};
                    bestD = d;
                }
            }
        }
        // With no end within 20, the nearest end of all is taken, however far away. With no routes
        // at all the state stays as it is and the search repeats on the next update.
        if (!n && best.route >= 0) near[n++] = best;
        if (!n) return;
        // Picks at random among the ends in reach; n is at least 1 here, so the remainder is
        // defined.
        const Candidate& c = near[(VxRand() >> 16) % (u32)n];
        routeIndex = c.route;
        pointIndex = c.point;
        // From the first point the index climbs, from the last it falls. On a route of 5 points
        // entered at 4 it goes 4, 3, 2, 1, 0 and then -1, which ends the route.
        direction = c.point == 0 ? 1 : -1;
        state = DUMMY_DRIVE_ROUTE;
        return;
    }
    case DUMMY_DRIVE_ROUTE: {
        const SpecialEntry* r = routeIndex >= 0 ? routes[routeIndex] : nullptr;
        if (pointIndex < 0 || pointIndex >= Count(r)) {
            state = loopsDone < maxLoops ? DUMMY_FIND_LOOP : DUMMY_START_EXIT_B;
            return;
        }
        *target = Point(r, pointIndex);
        if (!arrived(*target)) return;
        pointIndex += direction;
        if (pointIndex < 0 || pointIndex >= Count(r)) state = loopsDone < maxLoops ? DUMMY_FIND_LOOP : DUMMY_START_EXIT_B;
        return;
    }
    case DUMMY_FIND_LOOP:
        progress = 0.0f;
        pullTimer = 0.0f;
        pointIndex = Nearest(loopSpline, at);
        // A car already within 20 of the loop skips the drive to it. Without a loop the index is
        // -1, and the car switches between this state and the next until a loop is given.
        state = pointIndex >= 0 && DummyCarFlatDistSq(Point(loopSpline, pointIndex), at) < kNearSq ? DUMMY_START_CROSSING
                                                                                                 : DUMMY_DRIVE_TO_LOOP;
        return;
    case DUMMY_DRIVE_TO_LOOP:
        if (pointIndex < 0 || pointIndex >= Count(loopSpline)) {
            state = DUMMY_FIND_LOOP;
            return;
        }
        *target = Point(loopSpline, pointIndex);
        if (arrived(*target)) state = DUMMY_START_CROSSING;
        return;
    case DUMMY_START_CROSSING: {
        progress = 0.0f;
        pullTimer = 0.0f;
        const s32 count = Count(loopSpline);
        if (!count) return;
        nearestLoopPoint = Nearest(loopSpline, at);
        // The point half way round from the nearest one: with 10 points and the nearest at 7, (7 +
        // 5) % 10 = 2.
        crossPoint = (nearestLoopPoint + count / 2) % count;
        // Preset to the car's position, which serves as the spot if the player's can't be had.
        VxVec player = at;
        MissionCreaturePosition(g_gameState.player, &player);
        // Taken once, with the loop's height, so the car drives to and fires at where the player
        // was when the crossing began.
        fireSpot = VuVec(player.x, Point(loopSpline, nearestLoopPoint).y, player.z);
        firePending = 1;
        state = DUMMY_CROSS_LOOP;
        return;
    }
    case DUMMY_CROSS_LOOP: {
        // The crossing has two legs: first to the fire spot for the shot, then on to the far point
        // of the loop.
        if (firePending) {
            *target = VxVec{fireSpot.x, fireSpot.y, fireSpot.z};
            if (!arrived(*target)) return;
            if (g_projectileManager) {
                VuMtx m;
                // The identity gives a forward axis of (0, 0, 1) if no hook supplies the car's
                // matrix.
                VxMtxSetIdentity(&m);
                if (g_shellCreature.worldMatrix) g_shellCreature.worldMatrix(car, &m);
                const VuVec from(at.x, at.y, at.z);
                g_projectileManager->Fire(kShot, from, VuVec(m.m[8], m.m[9], m.m[10]), (u32)car->side, nullptr, 1.0f,
                                          1.0f, nullptr, &fireSpot, 4.4f, 1.5f, 10.0f);
            }
            // Cleared even when there is no projectile manager, or the car would never go on to
            // the second leg.
            firePending = 0;
            return;
        }
        // A loop command may have brought a shorter spline since the index was worked out.
        if (crossPoint < 0 || crossPoint >= Count(loopSpline)) return;
        *target = Point(loopSpline, crossPoint);
        if (arrived(*target)) {
            // A loop counts only when the far point is reached, not when the shot is fired.
            ++loopsDone;
            state = DUMMY_CHOOSE_ROUTE;
        }
        return;
    }
    case DUMMY_START_EXIT_B:
    case DUMMY_START_EXIT_A: {
        const bool b = state == DUMMY_START_EXIT_B;
        progress = 0.0f;
        pullTimer = 0.0f;
        exitPoint = 0;
        // Without an exit spline the module reports itself done at once and the car stops where it
        // is.
        if (!(b ? exitB : exitA)) {
            progress = 1.0f;
            state = DUMMY_STOP;
        } else {
            state = b ? DUMMY_DRIVE_EXIT_B : DUMMY_DRIVE_EXIT_A;
        }
        return;
    }
    case DUMMY_DRIVE_EXIT_B:
    case DUMMY_DRIVE_EXIT_A: {
        const bool b = state == DUMMY_DRIVE_EXIT_B;
        const SpecialEntry* s = b ? exitB : exitA;
        const s32 count = Count(s);
        if (exitPoint >= count) {
            state = DUMMY_STOP;
            progress = 1.0f;
            return;
        }
        *target = Point(s, exitPoint);
        if (!arrived(*target)) return;
        ++exitPoint;
        if (exitPoint >= count) {
            state = DUMMY_STOP;
            // Reached on arrival at the last point, so progress is 1.0 in the same update. The
            // pull below belongs to exit A alone and starts one point earlier: with 5 points,
            // arriving at point 3 makes exitPoint 4 and pulls towards the last one.
            progress = 1.0f;
        } else if (!b && exitPoint == count - 1 && pullTime != 0.0f) {
            pullTimer = kPullStart;
            pullPoint = Point(s, exitPoint);
        }
        return;
    }
    case DUMMY_STOP:
        // Recorded once before the state moves on, so that DUMMY_HOLD keeps steering to one fixed
        // point even if the car is pushed away.
        holdPosition = VuVec(at.x, at.y, at.z);
        pullTimer = 0.0f;
        state = DUMMY_HOLD;
        return;
    case DUMMY_HOLD: *target = VxVec{holdPosition.x, holdPosition.y, holdPosition.z}; return;
    default: return;
    }
}
