// missionfollowspline: the spline-following actors.
//
// FollowSpline hands each creature the follow-spline order of its stage
// (start, loop laps, end) every frame; the AI's FollowSpline carries it out
// and marks the creature when it reached the end of its spline (mode bit
// 0x8), which moves it on to the next stage here. The actor is done once
// one creature finished its last stage.
//
// goto keeps one path bound to the start spline and a progress record per
// group slot: the creature's place along the path (the nearest of five
// candidates around the last one), and a target that only advances while
// the creature keeps within 20.0 of the path. The creature is held to the
// farther of the two; one that drifts is pushed back, one that stays far
// from it for 15 s is put back on the path while neither it nor the spot
// can be seen.
#include "game/missions/actors/missionfollowspline.h"

#include <cstring>

#include "ai/airun.h"
#include "ai/aiscript.h"
#include "chardef/creaturescfg.h"
#include "game/creatures/base/creature.h"
#include "game/creatures/held/creatureadvice.h"
#include "game/creatures/base/creatureorders.h"
#include "game/creatures/base/modulegroup.h"
#include "game/missions/base/missionargs.h"
#include "game/missions/base/missionhelpers.h"
#include "game/missions/base/missionhud.h"
#include "game/missions/base/nameliteral.h"
#include "game/missions/manager/missionfactory.h"
#include "game/missions/manager/modulemanager.h"
#include "game/missions/modules/missiontimer.h"
#include "game/shell/creatureshooks.h"
#include "game/vehicles/managers/vehicleform.h"
#include "game/shell/gamestate.h"
#include "game/shell/gametime.h"
#include "game/shell/leveldata.h"
#include "game/shell/namehash.h"
#include "game/shell/specialentry.h"
#include "game/world/records/physobj.h"
#include "game/world/state/physquery.h"
#include "vx2api/vx3d/vxcamera.h"
#include "vx2api/vxcore/vxstr.h"
#include "vx2api/vxcore/vxtext.h"
#include "vx2api/vxmath/vxscalar.h"

MISSION_MODULE_CLASS(MissionFollowSpline, MISSION_FOLLOW_SPLINE_TYPE);
MISSION_MODULE_CLASS(MissionGoto, MISSION_GOTO_TYPE);

namespace {

constexpr u32 kSpawnSpline2 = 0x8e661819;
// These word hashes are written out as constants because switch labels must be known at compile
// time. The words held in Words are hashed at run time, so the handlers compare those with if
// statements before the switch.
constexpr u32 kStartSpline = 0x27deb9bf, kStartSpline2 = 0xa20fb708;
constexpr u32 kLoopSpline = 0x456b98da, kEndSpline = 0x4e841ec9;
constexpr u32 kLapCount = 0x07efba2a, kSpawnPoint = 0x1aad6872;
constexpr u32 kNearDistance = 0xf7097a7e, kFarDistance = 0xf6ce3ed0, kFarSpeed = 0xf80f360d, kNearSpeed = 0xe5c7cb5b;
constexpr u32 kHealthTimer = 0xe322a1ec, kDropNow = 0x14863480, kDropValue = 0x3d43f70b;
constexpr u32 kEscort = 0xe4768a26, kClearFlag = 0x0a4f69e1;
// Query words: GetValue answers these two, and HandleCommand has no case for them.
constexpr u32 kQueryLapsLeft = 0x20c4ef7a, kQueryPointsLeft = 0x72b7dbec;
constexpr u32 kTimerType = 0xfd0cc910;

constexpr u32 kGoalStyle = 0x3f51f264, kGoalStyleNone = 0xd49a1f83;
constexpr u32 kDropKind = 0xe545b245, kDropKindHeavy = 0x9e7316c1;
constexpr u32 kSpeaker = 0xe3478f4f, kSpeech = 0xa41ec839, kSpeechRange = 0xd2f28584, kGoalTimeMax = 0x0ed78b81;
constexpr u32 kTransformHold = 0x0db7dce4, kTransformKeep = 0x33562801, kKeepOff = 0x11f9dc0d, kRobotKeep = 0x24b0c276;
constexpr u32 kVehicleToGoal = 0xaaa28f85, kNoEndBlipFlag = 0x2eae5ae1, kSideOne = 0xe329d653;
constexpr u32 kGoalIndex = 0x50e2e176, kGoalSource = 0xf622d4f3;

constexpr f32 kHoldStep = 0.2f;              // candidate spacing: the creature's speed x this
// Holds the creature back from nothing for its first seconds: the clock counts from the setup of
// its progress record, not from the moment it gets onto the path.
constexpr f32 kRunIn = 5.0f;                 // seconds before the target moves
constexpr f32 kKeepUpSq = 400.0f;            // the target waits for a creature farther than 20.0
constexpr f32 kTargetRate = 0.14898148f;     // speed x frame time x this: the target's advance
constexpr f32 kTargetLead = 10.0f;
constexpr f32 kPullSq = 100.0f;              // pushed back within 10.0 of its held point
constexpr f32 kPullInner = 3.0f, kPullOuter = 4.0f;
constexpr f32 kStuckTime = 15.0f;
constexpr f32 kLookAhead = 5.0f;
constexpr f32 kDropReachSq = 900.0f;         // the player within 30.0 behind it
constexpr f32 kDropDot = 0.8660254f;         // within 30 degrees of straight behind
constexpr f32 kDropFollow = 0.3f, kDropCooldown = 2.0f;
// Equal to FLT_EPSILON: a drop time above zero, yet far shorter than a frame.
constexpr f32 kDropAtOnce = 1.1920929e-7f;

struct Words {
    u32 spline = NameHash("SPLINE");
    u32 count = NameHash("COUNT");
    u32 range = NameHash("Range");
    u32 speed = NameHash("SPEED");
    u32 health = NameHash("Health");
    u32 location = NameHash("Location");
    u32 object = NameHash("OBJECT");
    u32 transform = NameHash("Transform");
    u32 teleport = NameHash("teleport");
};
const Words& W() {
    // Built on the first call and shared by both command handlers, so the names are hashed once.
    static const Words w;
    return w;
}


// A value is given when anything but separators follows the literal.
bool HasValue(const char* value) {
    // Looks at no more than 16 characters, so a value behind 16 separators counts as missing. " =
    // " gives false and " = 0.5" gives true. A null pointer also gives false.
    for (int i = 0; value && value[i] && i < 16; ++i)
        if (value[i] != ' ' && value[i] != '\t' && value[i] != '=') return true;
    return false;
}

// A spline by name; "null" (any case) or a name the level lacks gives null.
const SpecialEntry* SplineNamed(const char* value) {
    char name[64];
    ArgCopyString(value, name, sizeof name);
    if (VxStrICmp(name, "null") == 0) return nullptr;
    return LevelFindSpecialEntry(name);
}

// Stays squared to spare the root, so compare it only with squared limits: 20.0 of distance is 400
// here, as in kKeepUpSq.
f32 DistSq(const VxVec& a, const VuVec& b) {
    const f32 dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
    return dx * dx + dy * dy + dz * dz;
}

// Calls f with the slot number and the creature, skipping empty slots; a null group does nothing.
// The slot number is also the index into stage, laps and records, so it must not be renumbered
// when slots are empty. A return inside f ends the work for that one creature and the loop goes
// on.
template <typename F>
void EachSlot(ModuleGroup* g, F&& f) {
    if (!g) return;
    for (int i = 0; i < MODULE_GROUP_MEMBERS; ++i)
        if (Creature* c = g->members[i]) f(i, c);
}

// The creature's AI starts its script over from the script's first state.
void FirstState(Creature* c) {
    // A creature without a script, or with a script that has no states, is left as it is. The cast
    // relies on the list node lying at the very start of AiState.
    AiScript* s = c->ai.script;
    if (!s || !s->states.head) return;
    const AiState* first = reinterpret_cast<const AiState*>(s->states.head);
    if (first->name) aiGotoState(&c->ai, first->name);
}

// Tests an upright box that reaches radius to each side of the centre, 2 x radius along an edge.
// With radius 0 it shrinks to the point itself.
bool SeenBox(const VuVec& centre, f32 radius) {
    const VxVec lo{centre.x - radius, centre.y - radius, centre.z - radius};
    const VxVec hi{centre.x + radius, centre.y + radius, centre.z + radius};
    return VxCameraTestBox(&lo, &hi, nullptr, 0.0f, 0) != 0;
}

}  // namespace

// --- FollowSpline -----------------------------------------------------------

MissionFollowSpline::MissionFollowSpline() {
    for (f32& d : transformDistances) d = 0.0f;
    VxStrNCpy(scriptName, "FollowSpline", MISSION_ACTOR_SCRIPT_SIZE);
    // The call is qualified because a virtual call from a constructor would not reach a derived
    // override anyway; this says plainly which Start runs.
    MissionFollowSpline::Start();
}

MissionModule* MissionFollowSpline::AsSplineFollower() { return ReturnThis<MissionModule>(this); }

void MissionFollowSpline::ApplyArgs() {
    // With no end spline there is nothing to go on to after the laps, so a given lap count is
    // overruled: 3 laps without an end spline become laps without limit.
    if (!endSpline) lapCount = MISSION_ACTOR_NO_LIMIT;
    // The spawn and start splines stand in for each other when only one is given. If neither is,
    // both stay null and Update spawns no batch.
    if (startSpline && !spawnSpline) spawnSpline = startSpline;
    if (!startSpline) startSpline = spawnSpline;
}

void MissionFollowSpline::Start() {
    std::memset(stage, 0, sizeof stage);
    std::memset(laps, 0, sizeof laps);
    MissionActor::Start();
}

// Moves the number spawned and the limit together, so the room left does not change: with 3 of 5
// spawned, how 0 gives 4 of 6, still 2 to go, and how 1 gives 2 of 4. Other values change nothing.
int MissionFollowSpline::AdjustCounts(int how) {
    if (how == 0) {
        ++spawnedCount;
        ++maxSpawn;
    } else if (how == 1) {
        --spawnedCount;
        --maxSpawn;
    }
    return how;
}

void MissionFollowSpline::OnSpawned(Creature* c) {
    MissionActor::OnSpawned(c);
    if (!c) return;
    // A creature put down on point 4 heads for point 5. With newSpawnPoint at -1 it heads for
    // point 0, which is why the value is put back to -1 below: the next creature must not inherit
    // this one's place.
    c->splineIndex = newSpawnPoint + 1;
    c->missionMode |= CREATURE_MODE_ORDER_GIVEN | CREATURE_MODE_FOLLOW_ORDER;
    newSpawnPoint = -1;
}

// Maps a stage to its spline. A finished slot, or a stage whose spline was not given, yields null,
// which callers must allow for.
const SpecialEntry* MissionFollowSpline::StageSpline(s32 s) const {
    switch (s) {
    case FOLLOW_STAGE_START: return startSpline;
    case FOLLOW_STAGE_LOOP: return loopSpline;
    case FOLLOW_STAGE_END: return endSpline;
    default: return nullptr;
    }
}

// Blends between nearSpeed and farSpeed by the distance to the player. With distances 10 and 50
// and speeds 20 and 40, a creature 20 away has t = 10 / 40 = 0.25 and runs at 25. Outside the two
// distances t is held to 0 or 1.
f32 MissionFollowSpline::SpeedFor(Creature* c) const {
    // All four values at zero means that no blend was asked for. As soon as one is set, baseSpeed
    // no longer counts.
    if (nearDistance == 0.0f && farDistance == 0.0f && farSpeed == 0.0f && nearSpeed == 0.0f) return baseSpeed;
    VxVec a, p;
    f32 t = 0.0f;
    // If a position cannot be had, or the two distances are equal and would divide by zero, t
    // stays 0 and the creature gets nearSpeed.
    if (MissionCreaturePosition(c, &a) && MissionCreaturePosition(g_gameState.player, &p) && farDistance != nearDistance) {
        const f32 dx = a.x - p.x, dy = a.y - p.y, dz = a.z - p.z;
        t = (VxSqrt(dx * dx + dy * dy + dz * dz) - nearDistance) / (farDistance - nearDistance);
        t = t < 0.0f ? 0.0f : t > 1.0f ? 1.0f : t;
    }
    return (1.0f - t) * nearSpeed + t * farSpeed;
}

void MissionFollowSpline::Update() {
    if (group && !(group->flags & MODULE_GROUP_SPAWNED) && spawnSpline && creatureType) {
        // The whole batch in the first update after the start.
        const s32 single[1] = {spawnPoint};
        // With spawnPoint -1 the creatures go on alternate points to leave a gap between them. A
        // spline of 7 points takes at most four, on 0, 2, 4 and 6; otherwise the batch is one
        // creature on the given point.
        static constexpr s32 kEven[10] = {0, 2, 4, 6, 8, 10, 12, 14, 16, 18};
        const s32* points = spawnPoint == -1 ? kEven : single;
        const int n = spawnPoint == -1 ? 10 : 1;
        for (int k = 0; k < n; ++k) {
            const s32 p = points[k];
            // Any of these ends the whole batch, not just this point. The points rise, so once one
            // lies past the end of the spline the later ones would too.
            if (spawnedCount >= maxSpawn || !CanSpawn() || p < 0 || p >= (s32)spawnSpline->pointCount) break;
            Creature* c = group->SpawnCreatureOnSpline(spawnSpline, p, ModCreTypeCharacterIndex(creatureType), scriptName);
            if (!c) break;
            // Must be set before OnSpawned, which reads it for the creature's first target point
            // and then clears it.
            newSpawnPoint = p;
            OnSpawned(c);
            ++spawnedCount;
        }
    }
    // Stages move on in this pass and the orders go out in the next one, so a creature that
    // finishes a spline gets the order for its new stage in the same frame.
    EachSlot(group, [&](int i, Creature* c) {
        const SpecialEntry* spline = StageSpline(stage[i]);
        // Two things must agree before a stage counts as finished: the index has run past the last
        // point (4 or more on a spline of 4 points) and the end mark is set. The mark alone is not
        // enough.
        if (!spline || c->splineIndex < (s32)spline->pointCount || !(c->missionMode & CREATURE_MODE_SPLINE_END)) return;
        switch (stage[i]) {
        case FOLLOW_STAGE_START:
            // A lap count of 0 skips the loop even when a loop spline is given.
            if (loopSpline && lapCount != 0) {
                c->missionMode |= CREATURE_MODE_STEP_DONE;
                stage[i] = FOLLOW_STAGE_LOOP;
                break;
            }
            if (endSpline) {
                c->missionMode |= CREATURE_MODE_STEP_DONE;
                stage[i] = FOLLOW_STAGE_END;
                break;
            }
            // With neither a loop nor an end spline to go to, the start spline was the last stage,
            // so the slot finishes just as it would after the end spline.
            [[fallthrough]];
        case FOLLOW_STAGE_END:
            c->missionMode &= ~CREATURE_MODE_FOLLOW_ORDER;
            stage[i] = FOLLOW_STAGE_DONE;
            ++finished;
            break;
        case FOLLOW_STAGE_LOOP:
            c->missionMode |= CREATURE_MODE_STEP_DONE;
            // The lap is counted before the test: with a lap count of 3 the first two passes stay
            // in the loop and the third leaves it.
            if (++laps[i] >= lapCount) stage[i] = endSpline ? FOLLOW_STAGE_END : FOLLOW_STAGE_DONE;
            break;
        default: break;
        }
    });
    EachSlot(group, [&](int i, Creature* c) {
        // The order is written anew each frame, so changes to the splines, the range or the speed
        // take effect at the next update. A finished slot is handed a null spline.
        CreatureSetFollowSpline(&c->followOrder, StageSpline(stage[i]), rangeSq, 0, SpeedFor(c));
    });
    progress = finished > 0 ? 1.0f : 0.0f;
    weight = 0.0f;
    if (healthLink && !healthLink->Live()) healthLink = nullptr;
    if (healthLink) {
        // Energy runs opposite to the linked module's progress: at progress 0.25 the creatures are
        // set to 0.75 of their maxEnergy. This happens every frame while the link lives, so damage
        // taken in between is overwritten.
        const f32 share = 1.0f - healthLink->progress;
        EachSlot(group, [&](int, Creature* c) {
            if (g_shellCreature.creatureSetEnergy) g_shellCreature.creatureSetEnergy(c, share * c->maxEnergy);
        });
    }
    CommonUpdate();
}

f32 MissionFollowSpline::GetValue(const u32* words) {
    if (!words) return GetGroupValue(words);
    // The two drop queries read the group's first member through GetMember, while the lap and
    // point queries below read slot 0, whose stage and laps they need.
    Creature* first = group ? group->GetMember(0) : nullptr;
    switch (words[0]) {
    case kQueryLapsLeft: {
        // The difference is taken in 64 bits so that it cannot overflow, and a slot past its laps
        // reports 0 rather than a negative number.
        const s64 left = (s64)lapCount - (s64)laps[0];
        return left > 0 ? (f32)left : 0.0f;
    }
    case kDropNow: return first ? first->dropTime : 0.0f;
    case kDropValue: return first ? first->dropValue : 0.0f;
    case kQueryPointsLeft: {
        const SpecialEntry* spline = StageSpline(stage[0]);
        Creature* c = group ? group->members[0] : nullptr;
        return spline && c ? (f32)((s32)spline->pointCount - c->splineIndex) : 0.0f;
    }
    default: return GetGroupValue(words);
    }
}

// Words of the follower are handled here and the rest go to MissionActor. A null text acts like an
// empty value, and each word handled here returns true even if its value could not be used.
bool MissionFollowSpline::HandleCommand(const char* text, u32 hash) {
    const char* value = text ? ArgValueAfterLiteral(text) : "";
    const Words& w = W();
    if (hash == w.spline || hash == kSpawnSpline2) return spawnSpline = SplineNamed(value), true;
    if (hash == w.count) return maxSpawn = MissionActorCount(CutToInt(ArgFloat(value))), true;
    if (hash == w.range) {
        const f32 r = ArgFloat(value);
        // Stored squared, as the follow order takes it: a range of 20 is kept as 400.
        return rangeSq = r * r, true;
    }
    if (hash == w.speed) return baseSpeed = ArgFloat(value), true;
    if (hash == w.health) {
        if (const u32 h = HashFromAtLiteral(value)) healthLink = ModuleManager::FindModule(h, owner);
        return true;
    }
    switch (hash) {
    case kStartSpline:
    case kStartSpline2: startSpline = SplineNamed(value); return true;
    case kLoopSpline: loopSpline = SplineNamed(value); return true;
    case kEndSpline: endSpline = SplineNamed(value); return true;
    case kLapCount:
        lapCount = MissionActorCount(CutToInt(ArgFloat(value)));
        // A new lap count starts the counting over in all slots, so laps already driven do not
        // count towards it.
        std::memset(laps, 0, sizeof laps);
        return true;
    case kSpawnPoint: spawnPoint = CutToInt(ArgFloat(value)); return true;
    case kNearDistance: nearDistance = ArgFloat(value); return true;
    case kFarDistance: farDistance = ArgFloat(value); return true;
    case kFarSpeed: farSpeed = ArgFloat(value); return true;
    case kNearSpeed: nearSpeed = ArgFloat(value); return true;
    case kHealthTimer: {
        const f32 s = ArgFloat(value);
        // The type check is what makes the cast below valid, since healthLink may be any kind of
        // module. A time of 0 is refused because it would divide by zero.
        if (healthLink && healthLink->Live() && healthLink->typeHash == kTimerType && s != 0.0f) {
            // The timer's remaining time runs out in s seconds.
            MissionTimer* t = static_cast<MissionTimer*>(healthLink);
            t->refillRate = (t->time - t->timeLeft) / s;
            t->timerFlags |= TIMER_STOPPED | TIMER_REFILLING;
        }
        return true;
    }
    case kDropNow:
        EachSlot(group, [](int, Creature* c) {
            c->dropType = 1;
            c->dropTime = 0.1f;
        });
        return true;
    case kDropValue: {
        const f32 v = ArgFloat(value);
        EachSlot(group, [&](int, Creature* c) { c->dropValue = v; });
        return true;
    }
    case kEscort: {
        // The escort variant replaces the four transform distances and the script name together.
        // The name is read when a creature is spawned, so those already out are not changed by it.
        static constexpr f32 kDistances[4] = {65.0f, 35.0f, 40.0f, 0.0f};
        std::memcpy(transformDistances, kDistances, sizeof kDistances);
        VxStrNCpy(scriptName, "FollowSplineEsc", MISSION_ACTOR_SCRIPT_SIZE);
        return true;
    }
    case kClearFlag: followFlags &= ~0x1u; return true;
    default: return MissionActor::HandleCommand(text, hash);
    }
}

// --- goto -------------------------------------------------------------------

MissionGoto::MissionGoto() { VxStrNCpy(scriptName, "FollowSplGoto", MISSION_ACTOR_SCRIPT_SIZE); }

void MissionGoto::OnSpawned(Creature* c) {
    // The base call must come first: it sets CREATURE_MODE_FOLLOW_ORDER, which is taken off again
    // below.
    MissionFollowSpline::OnSpawned(c);
    if (!c) return;
    CreatureMissionSettings& s = c->missionSettings;
    // The scale is applied once, at the spawn. A scale given later reaches only creatures spawned
    // after it.
    s.transformDistances[3] *= transformScale;
    s.transformMeter *= transformScale;
    s.transformMeterFull *= transformScale;
    c->missionMode &= ~CREATURE_MODE_FOLLOW_ORDER;
    if (gotoFlags & GOTO_SIDE_ONE) {
        // Its own body and its vehicle form's play for side 1.
        PhysObj* own = CreatureGetPhysObj(c);
        VehicleForm* form = CreatureGetVehicleForm(c);
        PhysObj* vehicle = form ? form->GetPhysObj() : nullptr;
        // The vehicle form may share the creature's own body; it is then replaced by null so that
        // the same object is not set twice.
        for (PhysObj* o : {own, vehicle == own ? nullptr : vehicle})
            if (o) {
                o->SetSide(1);
                o->SetSideAfterDestruction(1);
            }
    }
}

// Copies bits 0x1 and 0x10 of the module's formControl to each creature and leaves its other bits
// alone: 0x15 with a module value of 0x01 becomes 0x05. The meter is emptied unless bit 0x1 was
// off and stays off.
void MissionGoto::ApplyForm() {
    EachSlot(group, [&](int, Creature* c) {
        CreatureMissionSettings& s = c->missionSettings;
        const u8 before = s.formControl;
        s.formControl = (u8)((before & ~0x11) | (formControl & 0x11));
        if (((before ^ s.formControl) & 0x1) || (s.formControl & 0x1)) s.transformMeter = 0.0f;
    });
}

// Sends the creatures back to the first point and the first script state. Clearing the initialised
// flag makes HoldToPath build each record afresh, so no distance from the earlier run is carried
// over.
void MissionGoto::Restart() {
    EachSlot(group, [](int, Creature* c) {
        c->missionMode |= CREATURE_MODE_STEP_DONE;
        c->moveModeFlags &= ~CREATURE_AI_REACHED_GOAL;
        c->splineIndex = 0;
        FirstState(c);
    });
    std::memset(stage, 0, sizeof stage);
    finished = 0;
    for (GotoProgress& r : records) r.flags &= ~GOTO_RECORD_INITIALISED;
}

bool MissionGoto::HandleCommand(const char* text, u32 hash) {
    const char* value = text ? ArgValueAfterLiteral(text) : "";
    const Words& w = W();
    const bool literal = value[0] == NAME_LITERAL_MARK;
    // Only a value that starts with the literal mark yields a hash. Anything else gives 0, which
    // for the location and object styles switches the blips off.
    const u32 named = literal ? HashFromAtLiteral(value) : 0;
    // Clears, then sets, bits of formControl and passes them on. Bit 0x10 matters beyond the form:
    // HoldToPath pushes or puts back only creatures that have it. A word without a number keeps
    // the old scale.
    auto transform = [&](u8 clear, u8 set) {
        formControl = (u8)((formControl & ~clear) | set);
        ApplyForm();
        if (HasValue(value)) transformScale = ArgFloat(value);
        return true;
    };
    if (hash == w.location) return locationStyle = named, true;
    if (hash == w.object) return objectStyle = named, true;
    if (hash == w.transform) return transform(0x10, 0x1);
    if (hash == w.teleport) {
        if (!path.IsBound()) return true;
        const s32 n = path.PointCount();
        const VxVec* last = SpecialEntryPoint(path.spline, (u32)(n - 1));
        const VxVec* before = n > 1 ? SpecialEntryPoint(path.spline, (u32)(n - 2)) : last;
        const VuVec at(last->x, last->y, last->z);
        // The facing runs from the last point but one to the last, with the height left out so
        // that the creature stands level.
        const VuVec facing(last->x - before->x, 0.0f, last->z - before->z);
        EachSlot(group, [&](int, Creature* c) {
            VxVec p;
            // A creature the player can see stays where it is, while the others in the group are
            // still moved.
            if (MissionCreaturePosition(c, &p) && PointVisibleToPlayer(VuVec(p.x, p.y, p.z), 1)) return;
            CreatureTeleportFacing(c, at, facing, 0, 0);
            // The index and flags are set by hand to match the new place. The reached-goal flag is
            // what the goal blip and goalTime in Update look at.
            c->splineIndex = n - 1;
            c->moveModeFlags |= CREATURE_AI_REACHED_GOAL;
            c->missionMode |= CREATURE_MODE_SPLINE_END;
        });
        return true;
    }
    switch (hash) {
    case kGoalStyle: goalStyle = named == kGoalStyleNone ? 0 : named; return true;
    case kDropKind:
        dropType = named == kDropKindHeavy ? 406 : 1;
        gotoFlags |= GOTO_DROPS;
        return true;
    case kSpeaker: speaker = PortraitIndexFromHash(named); return true;
    case kSpeech: {
        char label[64];
        ArgCopyString(value, label, sizeof label);
        // An empty value falls back to a fixed text label.
        speechText = VxTextGet(label[0] ? label : "A2_ch3_obj1");
        return true;
    }
    case kSpeechRange: speechRange = ArgFloat(value); return true;
    case kGoalTimeMax: goalTimeMax = ArgFloat(value); return true;
    case kTransformHold: formControl |= 0x4; return transform(0x10, 0x1);
    case kTransformKeep: return transform(0, 0x11);
    case kKeepOff:
        formControl &= (u8)~0x10;
        ApplyForm();
        return true;
    case kRobotKeep:
        formControl = (u8)((formControl | 0x10) & ~0x1);
        ApplyForm();
        return true;
    case kVehicleToGoal:
        gotoFlags |= GOTO_VEHICLE_TO_GOAL;
        formControl |= 0x40;
        return true;
    case kNoEndBlipFlag: gotoFlags &= ~GOTO_END_BLIP_FLAG; return true;
    // For a goto this word takes no spline: it asks for the run to be repeated, and loopSpline is
    // not set here.
    case kLoopSpline: gotoFlags |= GOTO_RESTART; return true;
    case kSideOne: gotoFlags |= GOTO_SIDE_ONE; return true;
    case kEndSpline: return true;  // a goto run has no end spline
    case kStartSpline:
    case kStartSpline2:
        MissionFollowSpline::HandleCommand(text, hash);
        if (startSpline) {
            // The block is allocated once and used again for later paths.
            if (!pathBlock) pathBlock = ModuleManager::AllocBlock(this);
            path = SplinePath{};
            // A table too long for the block goes to the level heap.
            if (!path.Init(startSpline, 0, pathBlock, MISSION_MODULE_BLOCK_SIZE)) path.Init(startSpline, 0, nullptr, 0);
            // Records hold distances along the old path, which mean nothing on the new one, so a
            // change of spline must restart the run.
            Restart();
            progress = 0.0f;
            timeLeft = time;
        }
        return true;
    case kGoalIndex: goalIndex = CutToInt(ArgFloat(value)); return true;
    case kGoalSource: goalSource = CutToInt(ArgFloat(value)); return true;
    default: return MissionFollowSpline::HandleCommand(text, hash);
    }
}

void MissionGoto::HoldToPath() {
    const f32 dt = GameFrameTime;
    EachSlot(group, [&](int i, Creature* c) {
        GotoProgress& r = records[i];
        VxVec at;
        if (!MissionCreaturePosition(c, &at)) return;
        // A fresh record starts at distance 0 with its held point on the start of the path, which
        // gives the search below a place to begin.
        if (!(r.flags & GOTO_RECORD_INITIALISED)) {
            r = GotoProgress{};
            path.PositionAt(0.0f, &r.held);
            r.flags |= GOTO_RECORD_INITIALISED;
        }
        // The nearest of five candidates about its last place.
        const f32 step = (g_shellCreature.speed ? g_shellCreature.speed(c) : 0.0f) * kHoldStep;
        // At speed 30 the step is 6, so the places tried lie 0, -12, -6, 6 and 12 from the last
        // one. The search is local on purpose of cost and order: a path that passes close to
        // itself cannot draw the creature's place to a far stretch. The unmoved place comes first
        // and only a strictly nearer one replaces it, so a tie does not shift it.
        static constexpr f32 kSteps[5] = {0.0f, -2.0f, -1.0f, 1.0f, 2.0f};
        f32 bestD = r.distance, bestQ = VX_FLT_MAX;
        VuVec best = r.held;
        for (f32 k : kSteps) {
            f32 d = r.distance + k * step;
            path.ClampDistance(&d);
            VuVec p;
            path.PositionAt(d, &p);
            const f32 q = DistSq(at, p);
            if (q < bestQ) {
                bestQ = q;
                bestD = d;
                best = p;
            }
        }
        r.distance = bestD;
        r.runClock += dt;
        const bool onPath = c->moveModeFlags & CREATURE_AI_ON_PATH;
        if (onPath && r.runClock > kRunIn) {
            // A target of 0 counts as not started and takes the creature's present place.
            if (r.target == 0.0f) r.target = r.highestTarget = bestD;
            if (bestD <= r.target) {
                // A creature level with the target or behind it is led on slowly: at speed 30 the
                // target gains about 4.5 in a second. If the creature is 20.0 or more off the path
                // the target waits. One that is ahead pulls the target up to itself instead.
                if (bestQ < kKeepUpSq) r.target += SpeedFor(c) * dt * kTargetRate;
            } else {
                r.target = bestD;
            }
            // Limits a jump to 10.0 past the highest target so far: with the highest at 50 and the
            // creature at 75, the target becomes 60 in this frame. The highest is raised
            // afterwards, so the gap closes over the next frames.
            if (r.target > r.highestTarget + kTargetLead) r.target = r.highestTarget + kTargetLead;
            if (r.target > r.highestTarget) r.highestTarget = r.target;
        } else if (!onPath) {
            // Off the path the target follows the creature, so no lead builds up against it while
            // it is away.
            r.target = r.highestTarget = bestD;
        }
        if (r.distance < r.target) {
            // The place itself is moved up to the target, so the next frame searches around the
            // target and not around where the creature fell behind.
            r.distance = r.target;
            path.PositionAt(r.target, &r.held);
        } else {
            r.held = best;
        }
        if (!((c->missionSettings.formControl & 0x10) && onPath)) {
            r.stuckClock = 0.0f;
            return;
        }
        const VuVec here(at.x, at.y, at.z);
        // Within 10.0 a push will do and the clock starts over; only an unbroken stay farther out
        // adds up to the 15 s.
        if (DistSq(at, r.held) < kPullSq) {
            r.stuckClock = 0.0f;
            const f32 radius = g_shellCreature.radius ? g_shellCreature.radius(c) : 0.0f;
            if (RigidBody* body = CreatureGetBody(c)) PhysObjPushFrom(here, r.held, body, radius, kPullInner, kPullOuter);
            return;
        }
        r.stuckClock += dt;
        if (r.stuckClock <= kStuckTime) return;
        const f32 radius = g_shellCreature.radius ? g_shellCreature.radius(c) : 0.0f;
        // The clock is not reset here, so a creature kept in place because it or the spot is in
        // view is moved in the first later frame in which neither is, if it is still too far off.
        if (SeenBox(here, radius) || SeenBox(r.held, radius)) return;
        VuVec ahead;
        path.PositionAt(r.distance + kLookAhead, &ahead);
        // It is turned towards a point 5.0 farther along, with the height left out, so that it
        // comes back facing the way the path runs.
        CreatureTeleportFacing(c, r.held, VuVec(ahead.x - r.held.x, 0.0f, ahead.z - r.held.z), 0, 0);
        r.stuckClock = 0.0f;
    });
}

void MissionGoto::Update() {
    const f32 dt = GameFrameTime;
    // Begins the run again before anything below reads the state, and takes the done flag off so
    // that the module counts as running.
    if ((flags & MODULE_DONE) && (gotoFlags & GOTO_RESTART)) {
        Restart();
        flags &= ~MODULE_DONE;
    }
    if (locationStyle && startSpline && startSpline->pointCount) {
        const RadarBlipStyleRecord s = RadarBlipStyle(locationStyle);
        MissionRadarAdd(startSpline, *SpecialEntryPoint(startSpline, startSpline->pointCount - 1u), s.kind,
                        (gotoFlags & GOTO_END_BLIP_FLAG) ? 1 : 0, s.colour, 1.0f);
    }
    // The style serves only as a switch here: kind and colour depend on the creature's side.
    if (objectStyle)
        EachSlot(group, [&](int, Creature* c) {
            VxVec p;
            if (!(c->flags2 & CREATURE_MISSION_GROUP) || !MissionCreaturePosition(c, &p)) return;
            const bool sideOne = c->side == 1;
            MissionRadarAdd(c, p, sideOne ? 2 : 1, 1, sideOne ? 0xFF0000FFu : 0xFFFF0000u, 1.0f);
        });
    if (speechText && path.IsBound() && !(gotoFlags & GOTO_SPOKEN) && group) {
        for (Creature* c : group->members) {
            if (!c) continue;
            const s32 n = path.PointCount();
            // The index can equal the point count once the spline is finished, so it is held to 0
            // .. n - 1 before it is used in the length table.
            const s32 k = c->splineIndex < 0 ? 0 : c->splineIndex >= n ? n - 1 : c->splineIndex;
            // Compares the length still ahead with speechRange: on a path of 300, a creature whose
            // point lies at 260 has 40 left and sets off a range of 50. The first such creature
            // speaks for the group, once.
            if (path.totalLength - path.lengths[k].length < speechRange) {
                MissionHudSpeechHead(speaker, speechText, 4.0f);
                gotoFlags |= GOTO_SPOKEN;
                break;
            }
        }
    }
    if (goalStyle && startSpline) {
        const RadarBlipStyleRecord s = RadarBlipStyle(goalStyle);
        bool any = false;
        EachSlot(group, [&](int, Creature* c) {
            VxVec p;
            if (!(c->moveModeFlags & CREATURE_AI_REACHED_GOAL)) return;
            any = true;
            if (MissionCreaturePosition(c, &p)) MissionRadarAdd(c, p, s.kind, 1, s.colour, 1.0f);
        });
        // Counts the time during which at least one creature is at the goal, up to goalTimeMax,
        // and falls to 0 as soon as none is. It runs only while a goal style and a start spline
        // are set.
        goalTime = any ? (goalTime + dt < goalTimeMax ? goalTime + dt : goalTimeMax) : 0.0f;
    }
    if (goalIndex >= 0 || goalSource >= 0)
        EachSlot(group, [&](int, Creature* c) {
            if (c->moveModeFlags & CREATURE_AI_REACHED_GOAL) {
                // The flag makes the copy happen on arrival rather than in each frame spent at the
                // goal.
                if (!(gotoFlags & GOTO_AT_GOAL)) {
                    goalIndex = goalSource;
                    gotoFlags |= GOTO_AT_GOAL;
                }
            } else {
                gotoFlags &= ~GOTO_AT_GOAL;
            }
        });
    if (path.IsBound()) HoldToPath();
    if (gotoFlags & GOTO_VEHICLE_TO_GOAL)
        if (Creature* first = group ? group->GetMember(0) : nullptr)
            formControl = first->moveModeFlags & CREATURE_AI_REACHED_GOAL ? (u8)(formControl & ~0x20) : (u8)(formControl | 0x20);
    if (gotoFlags & GOTO_DROPS) {
        VxVec player;
        const bool hasPlayer = MissionCreaturePosition(g_gameState.player, &player);
        for (int i = 0; i < MODULE_GROUP_MEMBERS; ++i) {
            Creature* c = group ? group->members[i] : nullptr;
            if (!c) continue;
            dropCooldown[i] -= dt;
            VxVec at;
            bool behind = false;
            if (dropCooldown[i] <= 0.0f && hasPlayer && MissionCreaturePosition(c, &at)) {
                const f32 dx = at.x - player.x, dy = at.y - player.y, dz = at.z - player.z;
                const f32 d2 = dx * dx + dy * dy + dz * dz;
                if (d2 < kDropReachSq && d2 > 0.0f) {
                    const VuMtx m = CreatureGetMatrix(c);
                    const f32 l = VxSqrt(d2);
                    // The vector runs from the player to the creature and is measured against the
                    // third axis of its matrix. With that axis along z and the creature 20 ahead,
                    // the result is 1 and the player is behind; with another 20 to the side it is
                    // 0.71, below the limit. The check for d2 above 0 keeps the division valid.
                    behind = (dx * m.m[8] + dy * m.m[9] + dz * m.m[10]) / l >= kDropDot;
                }
            }
            if (!behind) {
                // The player must stay behind without a break. The cooldown also ends up here, so
                // the 0.3 s start only after the 2 s have passed and two drops lie at least about
                // 2.3 s apart.
                dropTimer[i] = 0.0f;
                continue;
            }
            dropTimer[i] += dt;
            if (dropTimer[i] > kDropFollow) {
                c->dropType = (u32)dropType;
                c->dropTime = kDropAtOnce;
                dropCooldown[i] = kDropCooldown;
                dropTimer[i] = 0.0f;
            }
        }
    }
    // Runs after the steps above, so the speed and stage work sees this frame's restart. It must
    // also come before the block below, because it needs the end mark still set to count a finish.
    MissionFollowSpline::Update();
    if (gotoFlags & GOTO_RESTART)
        EachSlot(group, [&](int i, Creature* c) {
            if (!(c->missionMode & CREATURE_MODE_SPLINE_END)) return;
            // Starts a single creature over without touching the rest of the group, unlike
            // Restart.
            c->moveModeFlags &= ~CREATURE_AI_REACHED_GOAL;
            c->missionMode = (c->missionMode & ~CREATURE_MODE_SPLINE_END) | CREATURE_MODE_STEP_DONE;
            c->splineIndex = 0;
            FirstState(c);
            stage[i] = FOLLOW_STAGE_START;
        });
}

f32 MissionGoto::GetValue(const u32* words) {
    if (words && words[0] == kGoalTimeMax) return goalTime;
    // The same word that sets the style asks here for the share of the goal time reached: 3 of 12
    // seconds gives 0.25.
    if (words && words[0] == kGoalStyle) return SafeDivide(goalTime, goalTimeMax);
    return MissionFollowSpline::GetValue(words);
}
