// pedestrian: the life of one pedestrian of the crowd (pedestrian.h):
// walking its lane, fleeing the danger pool, re-pathing round obstacles,
// stepping round the player, shooting when armed, lingering out of range.
#include "game/vehicles/actors/pedestrian.h"

#include <cmath>

#include "chardef/charbase.h"
#include "chardef/charbaseinstance.h"
#include "chardef/characterdef.h"
#include "game/vehicles/models/wheel.h"
#include "game/world/managers/projectileman.h"
#include "game/world/managers/quickcast.h"
#include "game/world/state/physworld.h"
#include "gameapi/rigosdk/engine/rigoscene.h"
#include "gameapi/rigosdk/entities/rigidbody.h"
#include "pc/audio.h"
#include "vx2api/vxmath/vxrand.h"
#include "vx2api/vxmath/vxtrig.h"

namespace {

// Runs a pedestrian frame by frame along straight segments, with the position worked out from a
// segment's start, delta and elapsed time. Think is the frame's entry: on staggered frames it
// senses danger and obstacles, then it picks the next segment, moves, shoots, counts timers down
// and checks whether to linger. Scares add up in one counter, and Repath spends them on turning
// back or leaving the route. A segment's duration comes from the speed, so a change between
// walking and running has to start the segment anew. The crowd's part here sorts loaded characters
// into lists by kind and binds their animations, from which the speeds are taken.
constexpr f32 kHeadingRate = 91022.0f;
// In heading units, where 65536 make a full turn: 2048 is 11.25 degrees for each call of
// AvoidPlayer.
constexpr s32 kAvoidTurn = 2048;
constexpr f32 kAvoidPull = 30.0f;
constexpr u32 kShotProjectile = 1;  // "POLICECARBULLET"
constexpr u32 kDangerVehicleFast = 6;
constexpr u32 kDangerVehicle = 4;
constexpr u32 kDangerFixed = 9;

const char* const kAnimNames[2][PED_ANIMS] = {
    {"walk", "run", "dive", "prone_idle", "prone_getup", "cower", "fall", "standing"},
    {"walk2", "run2", "dive2", "prone_idle2", "prone_getup2", "cower2", "fall2", "standing2"},
};

// A random draw of 0 gives 15 seconds and one of 0.5 gives 15.75, so a crowd scared together does
// not calm down in one frame.
f32 RunTime() { return 15.0f + 1.5f * VxRandFloat(); }

// The difference of two heading words in -32768..32767.
s32 AngleDiff(u32 to, u32 from) { return (s16)(u16)(to - from); }

// Eases a heading toward another by a fraction of the way.
u32 Ease(u32 from, u32 to, f32 factor) { return (u16)((s32)(u16)from + (s32)((f32)AngleDiff(to, from) * factor)); }

// Turns a heading toward another by at most step.
u32 TurnToward(u32 from, u32 to, f32 step) {
    // The signed 16-bit difference takes the short way round the wrap. From 65000 to 500 it is
    // 1036, so a step of 400 ends at 65400 and not far back the other way. A negative step counts
    // as 0.
    const s32 d = AngleDiff(to, from);
    const f32 limit = step < 0.0f ? 0.0f : step;
    const s32 turn = (f32)std::abs(d) <= limit ? d : (d < 0 ? -(s32)limit : (s32)limit);
    return (u16)((s32)(u16)from + turn);
}

// Dropping the height keeps slopes and steps out of headings and ground distances.
VuVec Flat(const VuVec& v) { return VuVec(v.x, 0.0f, v.z); }
f32 Dot(const VxVec& a, const VxVec& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

VuVec Unit(const VuVec& v) {
    const f32 l = v.Length();
    // A vector of no length stays zero instead of dividing by zero; its dot products are then 0,
    // which the callers' tests read as neither ahead nor behind.
    return l > 0.0f ? v.Scale(1.0f / l) : VuVec(0.0f, 0.0f, 0.0f);
}

// Where a danger is sensed: its owner's body for the moving kinds, the
// entry itself for a fixed sphere or an entry without an owner.
VuVec DangerPosition(const QuickCastEntry& e) {
    // The owner of a moving kind has to be a RigidBody, as the pointer is cast to one.
    if (e.kind != kDangerFixed && e.owner) {
        const VuMtx& m = static_cast<const RigidBody*>(e.owner)->transform;
        return VuVec(m.m[12], m.m[13], m.m[14]);
    }
    return VuVec(e.position.x, e.position.y, e.position.z);
}

}  // namespace

// Heading 0 looks along +z and 0x4000 along +x. AvoidPlayer relies on this when it takes the sine
// for x and the cosine for z.
u32 PedHeadingOf(const VxVec& v) { return (u16)VxAngAtan2(v.x, v.z); }

// ---- character types -------------------------------------------------------

void PedCharacterType::BindAnims() {
    AnimSet* set = def ? def->animSet : nullptr;
    for (int a = 0; a < PED_ANIMS; ++a) {
        anims[a] = set ? charbaseFindAnimGroup(set, kAnimNames[variant & 1][a]) : -1;
        records[a] = PedAnimRecord{};
        // The test for -1 has to come first: with no animation set the index is already -1, and
        // the set pointer is not read.
        if (anims[a] < 0 || !set->groups || anims[a] >= set->groupCount) {
            anims[a] = -1;
            continue;
        }
        const AnimGroup& g = set->groups[anims[a]];
        if (!set->entries || g.firstEntry < 0 || g.firstEntry >= set->entryCount) continue;
        const AnimEntry& e = set->entries[g.firstEntry];
        PedAnimRecord& r = records[a];
        r.words[0] = e.anim;
        r.words[1] = e.anim2;
        r.words[2] = e.name;
        r.stride = e.frameDistance;
        r.loop = (e.flags & CB_ENTRY_LOOP) ? 1 : 0;
        const f32 length = charbaseEntryLength(set, &e);
        // A speed of 0 marks an entry without usable animation data, and PedTypeSpeed then turns
        // to the character definition. The stride test also keeps the division from a zero.
        r.speed = charbaseEntryAnim(set, &e) && length != 0.0f && r.stride != 0.0f ? length / r.stride : 0.0f;
    }
}

// The anim value indexes the records directly and must be below PED_ANIMS. Without a type the
// answer is 0, which leaves the pedestrian standing.
f32 PedTypeSpeed(const PedCharacterType* t, int anim) {
    if (!t) return 0.0f;
    const f32 s = t->records[anim].speed;
    if (s > 0.0f || !t->def) return s;
    // A character without animation data walks at its definition's speeds.
    const f32 own = anim == PED_ANIM_RUN ? t->def->runSpeed : t->def->walkSpeed;
    return std::isfinite(own) && own > 0.0f ? own : 0.0f;
}

void PedCrowd::CollectTypes(CharacterDef* const* defs, int count, bool nextGen) {
    // The lists hold indices into the type table, so both are emptied together and earlier type
    // indices lose their meaning.
    typeCount = 0;
    for (u32& c : listCounts) c = 0;
    const u32 limit = nextGen ? PED_CHARACTER_TYPES : PED_CHARACTER_TYPES_OLD;
    for (int i = 0; i < count && typeCount < limit && listCounts[0] < limit; ++i) {
        CharacterDef* def = defs[i];
        if (!def || def->loadState != CHARACTER_LOADED || !IsPedName(def->name)) continue;
        // Each accepted character fills up to two entries, one for each set of animation names,
        // and the limit is tested again before the second.
        for (u32 variant = 0; variant < 2 && typeCount < limit && listCounts[0] < limit; ++variant) {
            PedCharacterType& t = types[typeCount];
            t = PedCharacterType{};
            t.def = def;
            t.kind = PedKindFromName(def->name);
            t.variant = variant;
            if (t.kind == PED_KIND_OTHER || t.kind >= PED_KIND_LISTS) continue;  // the next entry takes its place
            lists[t.kind][listCounts[t.kind]++] = (u8)typeCount;
            // List 0 gathers every accepted type whatever its kind, next to the list of its own
            // kind.
            lists[0][listCounts[0]++] = (u8)typeCount;
            ++typeCount;
        }
    }
    // Binding waits until the table is final, so an entry refused for its kind and left past the
    // count is not bound.
    for (u32 i = 0; i < typeCount; ++i) types[i].BindAnims();
}

s32 PedCrowd::PickFromList(u32 kind) const {
    if (kind >= PED_KIND_LISTS || !listCounts[kind]) return -1;
    // The upper 16 bits of the random word choose the entry: a value of 10 with three entries
    // gives index 1. The empty list was turned away above, which also keeps the remainder from
    // dividing by zero.
    return lists[kind][((VxRand() >> 16) & 0xFFFF) % listCounts[kind]];
}

s32 PedCrowd::PedPickCharacterType(u32 code) const {
    switch (code) {
    case 2: {
        // The kinds are tried in this order with a fresh roll each, so a later percentage applies
        // only to what the earlier ones left. With 10 for the first kind and 20 for the second,
        // the second gets about 18 per cent overall. Kinds with an empty list are passed over
        // without a roll.
        for (u32 kind : {PED_KIND_TRAMP, PED_KIND_POLICE, PED_KIND_AMBULANCE, PED_KIND_MILITARY, PED_KIND_W9,
                         PED_KIND_JUMPSUIT}) {
            if (!listCounts[kind]) continue;
            // The percentages start at kind 1, hence the index one lower.
            if (100.0f * VxRandFloat() < percentages[kind - 1]) return PickFromList(kind);
        }
        return PickFromList(PED_KIND_CIVVY);
    }
    case 3: return PickFromList(PED_KIND_MILITARY);
    case 4: return PickFromList(PED_KIND_CIVVY);
    case 5: return PickFromList(PED_KIND_POLICE);
    case 6: return PickFromList(PED_KIND_AMBULANCE);
    case 7: return PickFromList(PED_KIND_TRAMP);
    case 8: return PickFromList(PED_KIND_W9);
    case 9: return PickFromList(PED_KIND_JUMPSUIT);
    default: return -1;
    }
}

void PedCrowd::PlayPanicSound(const Pedestrian& p) {
    // The timer belongs to the whole crowd, so many pedestrians panicking together cause one sound
    // until it has run out.
    if (screamsOff || panicTimer > 0.0f || !playerPresent) return;
    if (DistSq(p.position, player) >= PED_PANIC_RANGE_SQ) return;
    AudioPlayNameAt("pub_panic", &player.x);
    panicTimer = PED_PANIC_INTERVAL;
}

const PedCharacterType* PedCrowd::TypeOf(const Pedestrian& p) const {
    // Null for an index outside the table, which PedTypeSpeed and PedStateAnim both accept.
    return p.TypeIndex() < typeCount ? &types[p.TypeIndex()] : nullptr;
}

// ---- setting out -----------------------------------------------------------

void Pedestrian::ResetForSpawn(const PedCrowd& crowd, s16 s) {
    slot = s;
    SetStateBits(PED_WALK);
    SetDetailBits(PED_DETAIL_FAR);
    flags &= ~(PED_RELEASE | PED_CROSSING | PED_FLEES_VEHICLE | PED_WAITS_PROBE | PED_BIT22 | PED_ALERT | PED_ARMED |
               PED_FACE_ON_RUN);
    flags |= PED_ALIVE | PED_FOLLOWS_ROUTE;
    scareCount = 0;
    lingerTimer = PED_LINGER_TIME;
    runTimer = lookDelay = repathDelay = 0.0f;
    alertRadius = 12.0f + 8.0f * VxRandFloat();
    shotTimer = 2.0f * (VxRandFloat() + 1.0f);
    animSlot = PED_NO_ANIM_SLOT;
    cell = -1;
    // One factor scales both speeds, so a slow walker is also a slow runner and the ratio between
    // the two is kept.
    const f32 factor = 0.85f + 0.3f * VxRandFloat();
    // The type index must be set before this call, since both speeds are looked up through it.
    const PedCharacterType* t = crowd.TypeOf(*this);
    walkSpeed = speed = factor * PedTypeSpeed(t, PED_ANIM_WALK);
    runSpeed = factor * PedTypeSpeed(t, PED_ANIM_RUN);
}

void Pedestrian::ChooseLane() {
    // Seven tenths of the lane width is split into one to three strips. A lane of 3 gives 2.1, so
    // two strips of 1.05 each.
    const f32 w = follower.lane * 0.7f;
    const u32 lanes = w < 1.3f ? 1u : w <= 2.6f ? 2u : 3u;
    const u32 lane = lanes == 1 ? 0u : lanes == 2 ? ((VxRand() >> 16) & 1u) : ((VxRand() >> 16) & 0xFFFFu) % 3u;
    // Leaves 0.25 free at each edge of the strip. In the second of two 1.05 strips a roll of 0.5
    // gives 0.275 + 1.3 = 1.575.
    lateral = VxRandFloat() * (w / (f32)lanes - 0.5f) + ((f32)lane * w / (f32)lanes + 0.25f);
    flags |= PED_FORWARD;
    sign = 1.0f;
    if (VxRand() & 0x10000u) {
        flags &= ~PED_FORWARD;
        sign = -1.0f;
        // A walker going the other way has its offset mirrored too, which puts it on the other
        // side of the line.
        lateral = -lateral;
    }
    // The offset is added to the present position, so that must lie on the route's line
    // beforehand; a second call would shift it again.
    position.AddAssign(follower.fromSide.Scale(lateral));
    drawnPosition = position;
}

VuVec Pedestrian::PedGoalOffset() const {
    const VuVec goal = Has(PED_OFF_NETWORK) ? target : follower.toPoint.Add(follower.toSide.Scale(lateral));
    return Flat(goal.Sub(position));
}

u32 PedFaceGoal(Pedestrian* p) {
    p->goalHeading = PedHeadingOf(p->PedGoalOffset());
    return p->goalHeading;
}

void Pedestrian::FaceGoal() {
    // At near detail the goal heading is left alone, because Move turns it there by a limited step
    // each frame.
    if (Detail() < PED_DETAIL_NEAR) PedFaceGoal(this);
}

void Pedestrian::PlaceOnRoute(PedCrowd& crowd, const VuVec* wanted) {
    // The lane comes first, because the segment that SteerFree starts needs both the shifted
    // position and the lateral offset.
    ChooseLane();
    SteerFree(crowd, true, wanted);
    goalHeading = PedHeadingOf(PedGoalOffset());
    if (Has(PED_OFF_NETWORK)) {
        const VuVec way = Unit(Flat(follower.toPoint.Sub(position)));
        // Off the network the side is the flat way turned a quarter: a way of (0, 0, 1) gives a
        // side of (1, 0, 0).
        follower.fromSide = VuVec(way.z, 0.0f, -way.x);
    }
    drawnHeading = goalHeading;
}

bool PedGroundProbe(const VuVec& point, VuVec* hit, VuVec* normal) {
    RigoScene* scene = PhysWorldGet();
    if (!scene) return false;
    // Each pair is the height above the point and the length of the ray, so the casts reach 3, 9
    // and 20 above and below. Trying the short one first prefers the ground close by over a roof
    // or bridge higher up.
    static constexpr f32 kCasts[3][2] = {{3.0f, 6.0f}, {9.0f, 18.0f}, {20.0f, 40.0f}};
    for (const auto& c : kCasts) {
        const VuVec from = point.Add(VuVec(0.0f, c[0], 0.0f));
        RigoRayHit h{};
        if (!scene->RayCast(WheelRay(from, VuVec(0.0f, -1.0f, 0.0f), c[1]), &h, RIGO_CAST_NO_INSIDE, 0xFFFF)) continue;
        // The hit lies straight below the start: for a point at height 10 the first ray starts at
        // 13, and a distance of 3.4 gives 9.6. When all casts miss, neither output is written.
        if (hit) *hit = VuVec(from.x, from.y - h.distance, from.z);
        if (normal) *normal = VuVec(h.normal.x, h.normal.y, h.normal.z);
        return true;
    }
    return false;
}

bool Pedestrian::SteerFree(PedCrowd& crowd, bool forced, const VuVec* wanted) {
    if (!Has(PED_OFF_NETWORK)) {
        target = follower.toPoint;
        direction = target.Sub(position);
    } else {
        // Probes are rationed for each frame, and slots below the last one served wait their turn.
        // A forced call skips the ration and is not counted against it.
        if (!forced && (crowd.probesThisFrame >= PED_PROBES_PER_FRAME || slot < crowd.probeResume)) {
            flags |= PED_WAITS_PROBE;
            return false;
        }
        follower.fromPoint = position;
        routeVelocity = follower.toDirection.Scale(sign);
        direction = follower.toPoint.Sub(position);
        // Within 2 m of the route point the pedestrian rejoins the network, and the delay keeps it
        // from leaving again at once.
        if (direction.LengthSq() < 4.0f) {
            target = follower.toPoint;
            flags &= ~PED_OFF_NETWORK;
            repathDelay = PED_REPATH_DELAY;
        } else {
            const VuVec want = Unit(wanted ? *wanted : direction);
            VuVec hit, n;
            // With no ground found the old segment stays in place and the caller may try again.
            if (!PedGroundProbe(position.Add(want.Scale(PED_PROBE_STEP)), &hit, &n)) return false;
            target = hit;
            direction = target.Sub(position);
            VuVec side, forward;
            // The two cross products remove the part of the wanted direction along the ground
            // normal, leaving a forward that lies in the ground's plane.
            side.Cross(want, n);
            forward.Cross(n, side);
            groundForward = forward;
            if (!forced) {
                ++crowd.probesThisFrame;
                crowd.probeResume = slot;
            }
        }
        flags &= ~PED_WAITS_PROBE;
    }
    const f32 L = direction.Length();
    // A goal right underfoot has no direction to normalise, so it counts as level.
    if (L == 0.0f) {
        slope = 0.0f;
    } else {
        direction = direction.Scale(1.0f / L);
        slope = direction.y;  // rise per metre
    }
    // Has to come last, as it reads the target and the off-network flag settled above.
    StartSegment();
    return true;
}

void Pedestrian::StartSegment() {
    segmentStart = position;
    const VuVec goal = Has(PED_OFF_NETWORK) ? target : follower.toPoint.Add(follower.toSide.Scale(lateral));
    segmentDelta = goal.Sub(position);
    // A standing pedestrian's segment is over at once.
    segmentDuration = speed > 0.0f ? segmentDelta.Length() / speed : 0.0f;
    segmentElapsed = segmentDuration == 0.0f ? 0.2f : 0.0f;
}

void Pedestrian::StartSegmentToward(const VuVec& dir, f32 distance) {
    // Only x and z are set, so the segment climbs or falls to whatever height the target already
    // had.
    target.x = position.x + dir.x * distance;
    target.z = position.z + dir.z * distance;
    segmentStart = position;
    segmentDelta = target.Sub(position);
    goalHeading = drawnHeading = PedHeadingOf(segmentDelta);
    segmentElapsed = 0.0f;
    segmentDuration = speed > 0.0f ? segmentDelta.Length() / speed : 0.0f;
}

// ---- the route -------------------------------------------------------------

bool Pedestrian::AdvanceOnRoute(PedCrowd& crowd) {
    // The end of the route is the one case that returns false; the pedestrian is then flagged for
    // release and gets no new segment.
    if (follower.flags & ROUTE_FOLLOW_END) {
        flags |= PED_RELEASE;
        return false;
    }
    follower.Advance(nullptr, Has(PED_FORWARD));
    if (follower.flags & ROUTE_FOLLOW_CHANGED) {
        // On a changed link the pedestrian starts over walking forward on the centre line, since
        // its old offset belonged to the road it left.
        flags |= PED_FORWARD | PED_CROSSING;
        lateral = 0.0f;
        sign = 1.0f;
    } else {
        // Past the junction the pedestrian is no longer crossing.
        flags &= ~PED_CROSSING;
    }
    SteerFree(crowd, true, nullptr);
    return true;
}

bool Pedestrian::TurnBack(PedCrowd& crowd) {
    flags ^= PED_FORWARD;
    sign = Has(PED_FORWARD) ? 1.0f : -1.0f;
    if (Has(PED_OFF_NETWORK)) {
        // Off the network there is no link to walk back along, so the follower is first attached
        // again at the present position.
        follower.Attach(&position, true);
        SteerFree(crowd, true, nullptr);
    } else if (!AdvanceOnRoute(crowd)) {
        return false;
    }
    FaceGoal();
    drawnHeading = goalHeading;
    repathDelay = PED_REPATH_DELAY;
    scareCount = 0;
    return true;
}

void Pedestrian::LeaveRoute(PedCrowd& crowd) {
    follower.Attach(&position, true);
    // Half the time the follower goes one point further before the pedestrian leaves, so two of
    // them at one spot may head for different points.
    if (VxRand() & 0x10000u) AdvanceOnRoute(crowd);
    // SteerFree takes this flag off again when the route point is less than 2 m away, which is why
    // Repath tests it once more before counting.
    flags |= PED_OFF_NETWORK;
    SteerFree(crowd, true, nullptr);
    FaceGoal();
    drawnHeading = goalHeading;
    repathDelay = PED_REPATH_DELAY;
    scareCount = 0;
}

void Pedestrian::Repath(PedCrowd& crowd) {
    if (!Has(PED_OFF_NETWORK)) offNetworkSteps = 0;
    else if (offNetworkSteps > PED_REPATHS_OFF_NETWORK) return;
    // One scare is enough half the time and two are needed otherwise, so neighbours do not all
    // turn at the same moment.
    const s16 needed = (VxRand() & 0x10000u) ? 1 : 2;
    if (repathDelay > 0.0f || scareCount < needed) return;
    if (VxRand() & 0x10000u) LeaveRoute(crowd);
    else TurnBack(crowd);
    if (Has(PED_OFF_NETWORK)) ++offNetworkSteps;
}

// ---- senses ----------------------------------------------------------------

bool Pedestrian::ObstacleAhead() {
    QuickCastManager* q = g_quickCastManager;
    if (!q) return false;
    const u32 n = q->Query(position, PED_OBSTACLE_RADIUS, PED_OBSTACLE_POOL_MASK, nullptr);
    if (!n) return false;
    const QuickCastHit* nearest = &q->hits[0];
    for (u32 i = 1; i < n; ++i)
        if (q->hits[i].distance < nearest->distance) nearest = &q->hits[i];
    // Only the nearest hit is judged, and it must lie in the half ahead of the walking direction.
    // One beside or behind adds no scare.
    if (Dot(Unit(nearest->point.Sub(position)), direction) <= 0.01f) return false;
    ++scareCount;
    return true;
}

bool Pedestrian::SenseDanger(PedCrowd& crowd) {
    QuickCastManager* q = g_quickCastManager;
    if (!q) return false;
    const u32 n = q->Query(position, 0.0f, PED_DANGER_POOL_MASK, nullptr);
    if (!n) return false;
    f32 best = 0.0f;
    VuVec towards;
    u32 kind = 0;
    for (u32 i = 0; i < n; ++i) {
        const QuickCastEntry* e = q->hits[i].entry;
        const VuVec at = DangerPosition(*e);
        const f32 d = Dist(position, at);
        // The first entry is always taken, which gives the later ones a distance to beat.
        if (i && d >= best) continue;
        best = d;
        towards = at.Sub(position);
        kind = e->kind;
    }
    const VuVec u = Unit(towards);
    // An alert pedestrian holds out until the danger comes inside its own radius, drawn at
    // spawning, and only then breaks into a run.
    if (Has(PED_ALERT)) {
        if (best >= alertRadius) return false;
        flags &= ~PED_ALERT;
        flags |= PED_FLEES_VEHICLE;
        SetState(crowd, PED_RUN);
    }
    if (best >= PED_DANGER_RANGE) return false;
    bool counted = false;
    // Only a danger close by and ahead counts as a scare, as a new path helps there; one from
    // behind just makes the pedestrian run on. Nobody turns round while crossing.
    if (!Has(PED_CROSSING) && Dot(u, direction) > PED_DANGER_CONE && best < PED_CLOSE_DANGER) {
        ++scareCount;
        counted = true;
    }
    if (kind == kDangerVehicleFast) flags |= PED_FLEES_VEHICLE;
    if (kind == kDangerVehicle && crowd.playerDriving) crowd.PlayPanicSound(*this);
    // Called even when already running, because that winds the run timer up again.
    SetState(crowd, PED_RUN);
    return counted;
}

void Pedestrian::Look(PedCrowd& crowd) {
    if (!Has(PED_FOLLOWS_ROUTE)) return;
    const bool found = SenseDanger(crowd);
    // ObstacleAhead stands last in the chain because it costs a query and raises the scare count.
    // A danger counted already this frame leaves it out.
    if (!found && !Has(PED_ALERT) && lookDelay <= 0.0f && !Has(PED_CROSSING) &&
        Flat(crowd.camera.Sub(position)).LengthSq() < PED_LOOK_RANGE * PED_LOOK_RANGE && ObstacleAhead())
        lookDelay = 0.5f;
    // Comes after both senses, so scares from this frame can already change the path.
    Repath(crowd);
}

// ---- states ----------------------------------------------------------------

void Pedestrian::SetState(PedCrowd& crowd, u32 state) {
    const u32 was = State();
    switch (state) {
    case PED_WALK:
        if (was != PED_WALK) {
            flags |= PED_FOLLOWS_ROUTE;
            speed = walkSpeed;
            lookDelay = 0.0f;
            follower.linkChance = 0.0f;
            // The running segment was timed for the old speed and must start again from here.
            // While waiting for a probe there is no new target yet, so the restart is left to
            // SteerFree.
            if (!Has(PED_WAITS_PROBE)) StartSegment();
        }
        SetStateBits(PED_WALK);
        break;
    case PED_RUN:
        if (was != PED_RUN) {
            flags &= ~(PED_BIT22 | PED_ALERT | PED_ARMED);
            flags |= PED_FOLLOWS_ROUTE;
            lookDelay = 0.0f;
            runStartTimer = 0.3f;
            // Set before SteerFree below, which times its new segment with this speed.
            speed = runSpeed;
            if (Has(PED_FACE_ON_RUN)) {
                SteerFree(crowd, true, nullptr);
                FaceGoal();
                flags &= ~PED_FACE_ON_RUN;
                drawnHeading = goalHeading;
            }
            // Raises the chance to 0.1 for a runner but leaves a value of 1 or more as it is.
            if (follower.linkChance < 1.0f) follower.linkChance = 0.1f;
            if (!Has(PED_WAITS_PROBE)) StartSegment();
        }
        SetStateBits(PED_RUN);
        // Outside the test above on purpose of the timer: each new fright while running starts the
        // full time again.
        runTimer = RunTime();
        break;
    case PED_STAND:
        if (was != PED_STAND) {
            flags |= PED_FOLLOWS_ROUTE;
            speed = 0.0f;
        }
        SetStateBits(PED_STAND);
        break;
    default: break;
    }
}

bool Pedestrian::IsThinkFrame(const PedCrowd& crowd) const {
    switch (Detail()) {
    // A far pedestrian thinks every eighth frame and a near one every second, spread out by slot:
    // far slot 13 has its turn when the counter's low three bits are 5. An unseen one gets no turn
    // at all.
    case PED_DETAIL_FAR: return (crowd.frameCounter & 7) == ((u16)slot & 7);
    case PED_DETAIL_NEAR: return ((crowd.frameCounter ^ (u16)slot) & 1) == 0;
    default: return false;
    }
}

void Pedestrian::KeepFleeingVehicle(const PedCrowd& crowd) {
    if (!crowd.playerDriving || !Has(PED_FLEES_VEHICLE) || Has(PED_CROSSING)) return;
    // Near the player's vehicle the run time is refilled. Once out of range the flag goes, and the
    // time left simply runs out.
    if (crowd.playerPresent && DistSq(crowd.player, position) < PED_VEHICLE_FLIGHT_SQ) runTimer = RunTime();
    else flags &= ~PED_FLEES_VEHICLE;
}

void Pedestrian::NextSegment(PedCrowd& crowd) {
    if (segmentElapsed < segmentDuration) return;
    if (!Has(PED_OFF_NETWORK)) {
        AdvanceOnRoute(crowd);
        FaceGoal();
    } else if (SteerFree(crowd, false, nullptr)) {
        FaceGoal();
    }
}

void Pedestrian::Think(PedCrowd& crowd, bool inView) {
    const u32 state = State();
    if (state == PED_RUN) {
        if (IsThinkFrame(crowd)) {
            Look(crowd);
            KeepFleeingVehicle(crowd);
        }
        // Someone crossing runs on to the far side even after the run time is over.
        if (!Has(PED_CROSSING) && runTimer <= 0.0f) SetState(crowd, PED_WALK);
    } else if (IsThinkFrame(crowd)) {
        Look(crowd);
    }
    if (Has(PED_FOLLOWS_ROUTE) && !Has(PED_ALERT)) NextSegment(crowd);
    if (!Alive()) return;
    Move(crowd);
    // Must follow Move, as shooting replaces the headings Move has just eased.
    if (Has(PED_ARMED)) ShootAtPlayer(crowd);
    UpdateTimers(crowd.dt);
    AvoidPlayer(crowd);
    CheckLinger(crowd, inView);
}

void Pedestrian::UpdateTimers(f32 dt) {
    switch (State()) {
    case PED_WALK:
        if (lookDelay > 0.0f) lookDelay -= dt;
        if (repathDelay > 0.0f) repathDelay -= dt;
        break;
    case PED_RUN:
        if (runStartTimer > 0.0f) runStartTimer -= dt;
        else if (lookDelay > 0.0f) lookDelay -= dt;
        if (runTimer > 0.0f) runTimer -= dt;
        if (repathDelay > 0.0f) repathDelay -= dt;
        break;
    default: break;
    }
}

void Pedestrian::Move(const PedCrowd& crowd) {
    const u32 state = State();
    if (state != PED_WALK && state != PED_RUN) return;
    const f32 dt = crowd.dt;
    switch (Detail()) {
    case PED_DETAIL_FAR:
        // The far turn factor is applied only on think frames, so it covers the frames between two
        // turns as well.
        if (IsThinkFrame(crowd)) drawnHeading = Ease(drawnHeading, goalHeading, crowd.turnFactor);
        break;
    case PED_DETAIL_UNSEEN: drawnHeading = goalHeading; break;
    default: {
        // The turn grows with speed and shrinks with lane width. At 1/30 s, 1.5 m/s and a lane of
        // 2 it is about 1138 units, or 6.25 degrees.
        f32 step = dt * kHeadingRate * speed * 0.5f;
        if (follower.lane != 0.0f) step /= follower.lane;
        goalHeading = TurnToward(goalHeading, PedHeadingOf(PedGoalOffset()), step);
        drawnHeading = Ease(drawnHeading, goalHeading, 0.3f);
        break;
    }
    }
    segmentElapsed += dt;
    // The fraction is not held at 1: while the next segment is delayed the pedestrian walks on
    // past its goal in a straight line. A duration of 0 keeps it at the segment's start.
    const f32 t = segmentDuration == 0.0f ? 0.0f : segmentElapsed / segmentDuration;
    position = segmentStart.Add(segmentDelta.Scale(t));
}

void Pedestrian::AvoidPlayer(const PedCrowd& crowd) {
    const PedAvoidance& a = crowd.avoidance;
    const VuVec e = position.Sub(a.centre);
    const f32 el = e.Length();
    VuVec wanted = position;
    if (a.radius > 0.0f && el < a.radius) {
        // Runs from 0 at the centre to 1 at the edge and weakens the pull outward. With a radius
        // of 4, at 1 m from the centre, the wanted point lies three quarters of the way to the
        // rim.
        const f32 t = el / a.radius;
        const VuVec h(VxAngSin((VxAngle)(u16)goalHeading), 0.0f, VxAngCos((VxAngle)(u16)goalHeading));
        const f32 dot = Dot(h, Unit(e));
        VuVec escape = e;
        // A pedestrian not already heading outward gets a sideways push as well, stronger near the
        // centre and the more it walks inward, so it goes round instead of straight back.
        if (dot < 0.3f) {
            VuVec push;
            push.Cross(e, VuVec(0.0f, 1.0f, 0.0f));
            escape.AddAssign(push.Scale((1.0f - t) * (1.0f - dot) * a.radius * 0.05f));
        }
        avoidHeading = TurnToward(avoidHeading, PedHeadingOf(escape), (f32)kAvoidTurn);
        // The rim point in the ellipse's own frame, turned back by its heading.
        const VxAngle local = (VxAngle)(u16)(avoidHeading - a.heading);
        const f32 lx = a.radius * VxAngSin(local) * a.xScale, lz = a.radius * VxAngCos(local) * a.zScale;
        const f32 s = VxAngSin((VxAngle)a.heading), c = VxAngCos((VxAngle)a.heading);
        const VuVec rim(lx * c + lz * s, 0.0f, -lx * s + lz * c);
        wanted.x += (a.centre.x + rim.x - position.x) * (1.0f - t);
        wanted.z += (a.centre.z + rim.z - position.z) * (1.0f - t);
        flags = (flags | PED_INSIDE_ELLIPSE) & ~PED_OUTSIDE_ELLIPSE;
    } else {
        // Followed while outside too, so on entering the turn begins from the bearing at which the
        // pedestrian came in.
        avoidHeading = PedHeadingOf(e);
        flags = (flags | PED_OUTSIDE_ELLIPSE) & ~PED_INSIDE_ELLIPSE;
    }
    // Only the drawn position gives way. The walking position stays on its segment, so the route
    // is undisturbed and the figure can return to it.
    drawnPosition = VuVecLerpLimited(drawnPosition, wanted, 1.0f, crowd.dt * a.speedScale * kAvoidPull);
}

void Pedestrian::ShootAtPlayer(const PedCrowd& crowd) {
    if (!crowd.playerPresent) return;
    // Aims 1 m above the player's position, starting from the pedestrian's own.
    const VuVec aim = crowd.player.Add(VuVec(0.0f, 1.0f, 0.0f)).Sub(position);
    if (shotTimer <= 0.0f) {
        if (g_projectileManager) {
            VuVec from = position;
            g_projectileManager->FireFrom(kShotProjectile, &from, Unit(aim), 0, nullptr, 0.25f, 0.25f, nullptr,
                                          nullptr, 0, 0.0f);
        }
        // The next wait is drawn afresh: a roll of 0.5 gives 3 seconds. It is set even when there
        // is no projectile manager.
        shotTimer = 2.0f * (VxRandFloat() + 1.0f);
    } else {
        shotTimer -= crowd.dt;
    }
    goalHeading = drawnHeading = PedHeadingOf(aim);
}

bool Pedestrian::CheckLinger(const PedCrowd& crowd, bool inView) {
    const f32 d = Flat(position.Sub(crowd.spawnCentre)).LengthSq();
    // Seen, or with the player driving, the spawn radius decides; unseen with the player on foot,
    // the fixed distance does. Inside, the linger time is refilled, and outside it runs down until
    // the release flag is set.
    if (inView || crowd.playerDriving) {
        if (d < crowd.spawnRadius * crowd.spawnRadius) {
            lingerTimer = PED_LINGER_TIME;
            return true;
        }
    } else if (d < PED_UNSEEN_KEEP_SQ) {
        lingerTimer = PED_LINGER_TIME;
    }
    if (lingerTimer > 0.0f) {
        lingerTimer -= crowd.dt;
        return true;
    }
    flags |= PED_RELEASE;
    return false;
}

// ---- detail ----------------------------------------------------------------

// A change of detail faces the goal and starts the segment anew from where
// the pedestrian stands.
void Pedestrian::FaceAndRestart() {
    if (Has(PED_FOLLOWS_ROUTE) || !Has(PED_ALERT)) PedFaceGoal(this);
    const u32 s = State();
    if ((s == PED_WALK || s == PED_RUN) && !Has(PED_WAITS_PROBE)) StartSegment();
}

void Pedestrian::SetDetail(u32 detail) {
    // Only a change into far detail needs a restart; the other cases just store the new value.
    if (detail != PED_DETAIL_FAR || Detail() == PED_DETAIL_FAR) {
        SetDetailBits(detail);
        return;
    }
    FaceAndRestart();
    SetDetailBits(PED_DETAIL_FAR);
}

bool Pedestrian::SetDetailByDistance(bool inView, f32 d) {
    if (inView) {
        if (d < PED_NEAR_DETAIL_SQ) SetDetailBits(PED_DETAIL_NEAR);
        else SetDetail(PED_DETAIL_FAR);
        return true;
    }
    // The work below is done once, on the frame the pedestrian goes out of view.
    if (Detail() == PED_DETAIL_UNSEEN) return false;
    SetDetailBits(PED_DETAIL_UNSEEN);
    FaceAndRestart();
    drawnHeading = goalHeading;
    return false;
}

// ---- animation -------------------------------------------------------------

s32 PedStateAnim(const PedCharacterType* type, u32 state) {
    if (!type) return -1;
    switch (state) {
    case PED_WALK: return type->anims[PED_ANIM_WALK];
    case PED_RUN: return type->anims[PED_ANIM_RUN];
    case PED_STAND: return type->anims[PED_ANIM_STANDING];
    default: return -1;
    }
}

void PedAnimSlot::Pose(const Pedestrian& p) {
    matrix = VxMtxIdentity;
    // The model is turned half a turn from the heading, so heading 0 is drawn at an angle of
    // 32768.
    matrix.SetRotateY3x3((VxAngle)(u16)(p.drawnHeading + 0x8000));
    // Uses the drawn position, so the step aside from AvoidPlayer shows on the model.
    matrix.m[12] = p.drawnPosition.x;
    matrix.m[13] = p.drawnPosition.y;
    matrix.m[14] = p.drawnPosition.z;
    matrix.m[15] = 1.0f;
}

void PedAnimSlot::Update(const Pedestrian& p, const PedCharacterType* type, f32 dt) {
    if (!instance) return;
    Pose(p);
    const s32 group = PedStateAnim(type, p.State());
    // Without a matching group the animation already set goes on.
    if (group >= 0) charbaseSetAnim(instance, group, 0);
    // A standing pedestrian is updated with no time passing.
    charbaseUpdateInstance(instance, p.State() == PED_STAND ? 0.0f : dt);
    state = (u16)p.State();
}

void PedAnimSlot::Free() {
    if (instance) charbaseReleaseInstance(instance);
    // Cleared so that a second call releases nothing and Update returns at once.
    instance = nullptr;
    word = 0;
}
