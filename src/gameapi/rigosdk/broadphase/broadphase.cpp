// The broad phase: sweep and prune over three sorted end-point lists.
//
// Every collider puts a minimum and a maximum end point into the X, Y and Z
// lists. A list is sorted by value and, at equal values, minima first, so
// boxes that merely touch overlap. Each end point also carries a stab count:
// how many intervals cover the gap just before it (a minimum not counting
// its own collider, a maximum counting it). With it a point query walks back
// only until it has found as many containing intervals as the gap holds.
//
// Moving a box moves its end points by adjacent exchanges; an exchange of a
// minimum with a maximum starts or ends an overlap on that axis, and when the
// two colliders overlap on the other two axes the broad phase records a begin
// or end encounter. The scene drains the encounter list (4000 records) and
// makes or deletes the pair's agent.
//
// Limits: the capacity given at construction (end-point lists of twice that,
// a collider beyond it is refused with a warning), 4000 encounters between
// drains. Everything, scratch arrays included, is taken from the kit heap at
// construction; nothing is allocated afterwards. Main thread only: colliders
// carry per-operation markers, so no operation is re-entrant.
#include "gameapi/rigosdk/broadphase/broadphase.h"

#include <cstring>
#include <initializer_list>

#include "gameapi/rigosdk/entities/rigidbody.h"
#include "gameapi/rigosdk/entities/scenecontroller.h"
#include "gameapi/rigosdk/toolkit/rigodraw.h"
#include "gameapi/rigosdk/toolkit/rigovec.h"
#include "vx2api/vxcore/vxerror.h"

using namespace rigovec;

namespace {

// The time returned for an axis with nothing more to cross. The query loops run only while a time
// is below 1, so it ends them.
constexpr f32 kFarAway = 3.4028235e38f;
// Indices are 16-bit words with 0xFFFF reserved, counts 16-bit signed.
constexpr s32 kMaxCapacity = 16383;
// The axis order of every update, add and remove.
constexpr int kAxisOrder[3] = {0, 2, 1};


// Orders by value, then kind. It is strict: two equal end points are not less either way, so the
// exchange loops stop at them.
inline bool Less(f32 av, s16 ak, f32 bv, s16 bk) { return av < bv || (av == bv && ak < bk); }

// Counts on how many axes a collider was found. It joins scratch at its first mark only, so it
// appears there once and ClearMarkers can reset it through that list.
void Mark(Collider* c, Array<Collider*>* scratch) {
    if (c->marker == 0) scratch->Add(c);
    ++c->marker;
}

}  // namespace

// Collider --------------------------------------------------------------------

Collider::Collider(RigidBody* body) : owner(body) {
    for (u16& i : index) i = COLLIDER_OUT;
}

// The axes are moved one after another, and each overlap test sees the axes already moved. A
// diagonal move can therefore record a begin on X and an end of the same pair on Z within one
// call.
void Collider::SetAABB(const VuVec& mn, const VuVec& mx) {
    boxMin = mn;
    boxMax = mx;
    if (!broadPhase || index[0] == COLLIDER_OUT) return;
    for (int axis : kAxisOrder) {
        broadPhase->lists[axis].UpdateInterval(Index(axis, 0), Index(axis, 1), Comp(mn, axis),
                                               Comp(mx, axis));
    }
}

// Reads the lists while the collider is added. They can differ from boxMin and boxMax, which
// SetAABB stores even when UpdateInterval refuses an axis.
void Collider::GetAABB(VuVec* mn, VuVec* mx) const {
    if (!IsAdded()) {
        *mn = boxMin;
        *mx = boxMax;
        return;
    }
    const EndPointList* l = broadPhase->lists;
    *mn = VuVec(l[0].points[Index(0, 0)].value, l[1].points[Index(1, 0)].value,
                l[2].points[Index(2, 0)].value);
    *mx = VuVec(l[0].points[Index(0, 1)].value, l[1].points[Index(1, 1)].value,
                l[2].points[Index(2, 1)].value);
    if (mx->x < mn->x || mx->y < mn->y || mx->z < mn->z)
        VX_ERROR("Inverted AABB.. Probably caused by a bad transform");
}

void Collider::Draw() const {
    VuVec mn, mx;
    GetAABB(&mn, &mx);
    RigoDrawBox(mn, mx, 0xFFFFFFFFu);
}

// EndPointList ----------------------------------------------------------------

bool EndPointList::Init(u16 a, s16 room) {
    axis = a;
    count = 0;
    // Stays 0 until the memory is there, so a failed Init leaves an empty list.
    capacity = 0;
    points = room > 0 ? static_cast<EndPoint*>(RigoHeapAllocLarge(sizeof(EndPoint) * room)) : nullptr;
    if (!points) return false;
    capacity = room;
    return true;
}

// Finds the first point that sorts after (value, kind), or count if there is none. With 1 min, 3
// min, 3 max, a search for 3 as a minimum gives 2: behind the equal minimum, before the maximum.
s32 EndPointList::Search(f32 value, s16 kind) const {
    s32 lo = 0, hi = count;
    while (lo < hi) {
        s32 mid = (lo + hi) / 2;
        if (Less(value, kind, points[mid].value, points[mid].kind)) hi = mid;
        else lo = mid + 1;
    }
    return lo;
}

// Marks every interval that holds value and returns the gap's index. For A 0..10 and B 2..3, the
// value 5 falls before A's maximum, whose stab count is 1. Walking back, B's minimum is passed
// over since B ends at 3, then A's is marked and the walk stops.
s32 EndPointList::QueryPoint(f32 value, s16 kind, Array<Collider*>* scratch) {
    s32 i = Search(value, kind);
    if (i == 0 || i == count) return i;
    s32 s = points[i].stab;
    for (s32 j = i - 1; j >= 0 && s > 0; --j) {
        if (points[j].kind != ENDPOINT_MIN) continue;
        Collider* c = points[j].collider;
        f32 top = points[c->Index(axis, ENDPOINT_MAX)].value;
        // A minimum that equals an interval's top still counts as inside, which matches the sort
        // order for touching boxes.
        if (value < top || (value == top && kind < ENDPOINT_MAX)) {
            Mark(c, scratch);
            --s;
        }
    }
    return i;
}

// An interval overlaps the range if it covers the low end or starts inside the range. The two
// cases exclude each other, so one call marks a collider at most once.
void EndPointList::QueryRange(f32 low, f32 high, Array<Collider*>* scratch, s32* lo, s32* hi) {
    *lo = QueryPoint(low, ENDPOINT_MIN, scratch);
    *hi = Search(high, ENDPOINT_MAX);
    for (s32 i = *lo; i < *hi; ++i) {
        if (points[i].kind == ENDPOINT_MIN) Mark(points[i].collider, scratch);
    }
}

// Frees the slots lo and hi + 1, working from the back so that no point is overwritten before it
// is copied. With four points, lo 1 and hi 3, point 3 goes to 5, 2 to 3 and 1 to 2, leaving 1 and
// 4. The caller must have room for two more and must renew the indices.
void EndPointList::OpenGaps(s32 lo, s32 hi) {
    for (s32 i = count - 1; i >= hi; --i) points[i + 2] = points[i];
    for (s32 i = hi - 1; i >= lo; --i) points[i + 1] = points[i];
    count = (s16)(count + 2);
}

// The query comes first, so c cannot mark itself. Each new end takes the stab count of the gap it
// splits, and all points after the new minimum up to the new maximum gain one. Putting 1..4 inside
// 0..10 gives the new minimum 1 and the new maximum 1 + 1 = 2.
void EndPointList::InsertPair(Collider* c, f32 mn, f32 mx, Array<Collider*>* scratch) {
    s32 lo, hi;
    QueryRange(mn, mx, scratch, &lo, &hi);
    // Read before the gaps open, because the points move. Behind the last point nothing covers the
    // gap, so the count is 0.
    s16 stabLo = lo < count ? points[lo].stab : 0;
    s16 stabHi = hi < count ? points[hi].stab : 0;
    OpenGaps(lo, hi);
    points[lo] = EndPoint{mn, c, ENDPOINT_MIN, stabLo};
    points[hi + 1] = EndPoint{mx, c, ENDPOINT_MAX, stabHi};
    for (s32 i = lo + 1; i <= hi + 1; ++i) ++points[i].stab;
    for (s32 i = lo; i < count; ++i) SetIndex(i);
}

bool EndPointList::RemoveAt(s32 mnIdx, s32 mxIdx) {
    if (mxIdx <= mnIdx || mxIdx >= count || mnIdx < 0) {
        VX_ERROR("");
        return false;
    }
    // Points between the two ends move down by one, those behind the maximum by two.
    for (s32 i = mnIdx + 1; i < mxIdx; ++i) points[i - 1] = points[i];
    for (s32 i = mxIdx + 1; i < count; ++i) points[i - 2] = points[i];
    count = (s16)(count - 2);
    for (s32 i = 0; i < count; ++i) SetIndex(i);
    return true;
}

void EndPointList::RemovePair(s32 mnIdx, s32 mxIdx, Array<Collider*>* scratch) {
    if (mnIdx < 0 || mxIdx < 0 || mnIdx >= count || mxIdx >= count) {
        VX_ERROR("");
        return;
    }
    // Copied because closing the gaps overwrites both slots, while the query below still needs
    // their values.
    EndPoint a = points[mnIdx];
    EndPoint b = points[mxIdx];
    if (!RemoveAt(mnIdx, mxIdx)) return;
    // The points that lay between the ends now sit at mnIdx to mxIdx - 2 and are covered by one
    // interval fewer. This must precede the query, which uses the stab counts to know when to
    // stop.
    for (s32 i = mnIdx; i <= mxIdx - 2; ++i) --points[i].stab;
    s32 lo, hi;
    QueryRange(a.value, b.value, scratch, &lo, &hi);
}

// Left and right name the places before the exchange. Two points of the same kind only trade their
// stab counts. A maximum passed by a minimum starts an overlap and both counts rise; the reverse
// ends one and both fall. For example, a maximum with 1 followed by a minimum with 0 become a
// minimum with 1 followed by a maximum with 2.
void EndPointList::SwapEndPoints(EndPoint* left, EndPoint* right) {
    ++owner->exchanges;
    if (left->kind == right->kind) {
        s16 d = left->kind == ENDPOINT_MIN ? 1 : -1;
        left->stab = (s16)(left->stab + d);
        right->stab = (s16)(right->stab - d);
        return;
    }
    if (left->kind == ENDPOINT_MAX) {
        ++left->stab;
        ++right->stab;
        if (owner->OverlapOnOtherAxes(axis, left->collider, right->collider))
            owner->AddEncounter(left->collider, right->collider, ENCOUNTER_BEGIN);
    } else {
        --left->stab;
        --right->stab;
        if (owner->OverlapOnOtherAxes(axis, left->collider, right->collider))
            owner->AddEncounter(left->collider, right->collider, ENCOUNTER_END);
    }
}

void EndPointList::MoveEndPoint(s32 i, f32 value) {
    if (points[i].value == value) return;
    bool down = value < points[i].value;
    // Most moves pass no neighbour: the value changes in place, without the
    // copy that the exchanges below work on.
    const s16 kind = points[i].kind;
    const bool passes = down ? i > 0 && Less(value, kind, points[i - 1].value, points[i - 1].kind)
                             : i < count - 1 && Less(points[i + 1].value, points[i + 1].kind, value, kind);
    if (!passes) {
        points[i].value = value;
        SetIndex(i);
        return;
    }
    // The moving point travels as a copy while its neighbours shift into the free slot. Its
    // collider's index on this axis is out of date until the end, which is harmless to the overlap
    // test because that reads the other two axes only.
    EndPoint mv = points[i];
    mv.value = value;
    if (down) {
        while (i > 0 && Less(mv.value, mv.kind, points[i - 1].value, points[i - 1].kind)) {
            points[i] = points[i - 1];
            SetIndex(i);
            SwapEndPoints(&points[i], &mv);
            --i;
        }
    } else {
        while (i < count - 1 && Less(points[i + 1].value, points[i + 1].kind, mv.value, mv.kind)) {
            points[i] = points[i + 1];
            SetIndex(i);
            SwapEndPoints(&mv, &points[i]);
            ++i;
        }
    }
    points[i] = mv;
    SetIndex(i);
}

void EndPointList::UpdateInterval(s32 mnIdx, s32 mxIdx, f32 mn, f32 mx) {
    // Written as a negation so that a NaN is refused too.
    if (!(mx >= mn)) {
        // The axis keeps its old interval: moving the ends past each other
        // would break the lists' order.
        VX_ERROR("Inverted AABB.. Probably caused by a bad transform");
        return;
    }
    // Taken before any move, since another collider's point may sit in this slot afterwards.
    Collider* c = points[mnIdx].collider;
    // The end that leads goes first, so the two never cross. From 0..1 to 5..6 the new minimum
    // lies beyond the old maximum, so the maximum moves to 6 before the minimum moves to 5.
    if (mn <= points[mxIdx].value) {
        MoveEndPoint(mnIdx, mn);
        MoveEndPoint(c->Index(axis, ENDPOINT_MAX), mx);
    } else {
        MoveEndPoint(mxIdx, mx);
        MoveEndPoint(c->Index(axis, ENDPOINT_MIN), mn);
    }
}

// Gives the time, as a fraction of delta, at which the ray crosses the next end point, and moves
// the gap index past it. The point crossed is then at i when going down and at i - 1 when going
// up. From 2 with delta 4, a point at 4 gives 0.5.
f32 EndPointList::StepRay(s32* i, f32 origin, f32 delta) const {
    if (delta == 0.0f) return kFarAway;
    if (delta < 0.0f) {
        if (*i <= 0) return kFarAway;
        --*i;
        return (points[*i].value - origin) / delta;
    }
    if (*i >= count) return kFarAway;
    f32 t = (points[*i].value - origin) / delta;
    ++*i;
    return t;
}

// Like StepRay, but for the face that leads: the low one when moving down, the high one when
// moving up. With start 0, half 1 and delta 4, a point at 3 gives (3 - 1) / 4 = 0.5.
f32 EndPointList::StepSweep(s32* low, s32* high, f32 start, f32 half, f32 delta) const {
    if (delta == 0.0f) return kFarAway;
    if (delta < 0.0f) {
        if (*low <= 0) return kFarAway;
        --*low;
        return (points[*low].value - (start - half)) / delta;
    }
    if (*high >= count) return kFarAway;
    f32 t = (points[*high].value - (start + half)) / delta;
    ++*high;
    return t;
}

void EndPointList::TrimSweepWindow(s32* low, s32* high, f32 delta, f32 half) const {
    if (count == 0) return;
    const f32 w = 2.0f * half;
    if (delta > 0.0f) {
        while (*low < *high && *low < count) {
            f32 top = *high < count ? points[*high].value : points[count - 1].value;
            if (!(top - points[*low].value > w)) break;
            Collider* c = points[*low].collider;
            if (points[*low].kind == ENDPOINT_MAX && c->marker > 0) --c->marker;
            ++*low;
        }
    } else if (delta < 0.0f) {
        // A window that reaches the end of the list has high equal to count, which is no point to
        // read.
        if (*high >= count) *high = count - 1;
        while (*high > *low && *high >= 0) {
            if (!(points[*high].value - points[*low].value > w)) break;
            Collider* c = points[*high].collider;
            if (points[*high].kind == ENDPOINT_MIN && c->marker > 0) --c->marker;
            --*high;
        }
    }
}

// BroadPhase ------------------------------------------------------------------

BroadPhase::BroadPhase(s32 room) {
    if (room < 0) room = 0;
    // Each collider needs two end points, and 2 * 16383 = 32766 still fits the signed 16-bit
    // counts.
    if (room > kMaxCapacity) {
        VX_WARNING("Broad phase capacity %d cut to %d", (int)room, (int)kMaxCapacity);
        room = kMaxCapacity;
    }
    encounters = static_cast<Encounter*>(RigoHeapAllocLarge(sizeof(Encounter) * BROADPHASE_ENCOUNTERS));
    encounterCapacity = encounters ? BROADPHASE_ENCOUNTERS : 0;
    bool ok = room > 0;
    for (int a = 0; a < 3 && ok; ++a) {
        lists[a].owner = this;
        ok = lists[a].Init((u16)a, (s16)(2 * room));
    }
    // The loop above stops at the first list that fails; the remaining ones get their owner here.
    for (int a = 0; a < 3; ++a) lists[a].owner = this;
    if (ok) {
        // One slot per collider is enough here because Mark adds each only once. The second array
        // holds two, as a walk can add a collider once for X and once for Z.
        m_scratchA = static_cast<Collider**>(RigoHeapAllocLarge(sizeof(Collider*) * room));
        m_scratchB = static_cast<Collider**>(RigoHeapAllocLarge(sizeof(Collider*) * 2 * room));
        ok = m_scratchA && m_scratchB;
    }
    // If any list or scratch array is missing the capacity is 0, and AddCollider then refuses
    // every collider.
    capacity = ok ? room : 0;
}

// Markers must be 0 between operations, or the next one would count marks left by this one.
void BroadPhase::ClearMarkers(Array<Collider*>* s) {
    for (s32 i = 0; i < s->count; ++i) s->data[i]->marker = 0;
    s->Clear();
}

// Both comparisons include equality, so 0..5 and 5..9 overlap, as in the sort order.
bool BroadPhase::OverlapOnAxis(int axis, const Collider* a, const Collider* b) const {
    const EndPoint* p = lists[axis].points;
    return p[b->Index(axis, 1)].value >= p[a->Index(axis, 0)].value &&
           p[b->Index(axis, 0)].value <= p[a->Index(axis, 1)].value;
}

bool BroadPhase::OverlapOnOtherAxes(int axis, const Collider* a, const Collider* b) const {
    int u = (axis + 1) % 3, v = (axis + 2) % 3;
    return OverlapOnAxis(u, a, b) && OverlapOnAxis(v, a, b);
}

void BroadPhase::AddEncounter(Collider* a, Collider* b, u32 flag) {
    // A full list drops the record, and the controllers do not hear of it either.
    if (encounterCount >= encounterCapacity) {
        VX_ERROR("Encounter list overflow");
        return;
    }
    if (!a || !b || !a->broadPhase || !b->broadPhase) {
        VX_ERROR("Bad Collider");
        return;
    }
    // Only beginnings are filtered, so a pair that began under older masks still gets its end.
    // Groups outside 0 to 31 pass unfiltered. Only the row of a's group is read, so the table has
    // to be symmetric if the order of the pair is not to matter.
    if (flag == ENCOUNTER_BEGIN && groupMasks) {
        const Geom* ga = a->owner ? a->owner->geom : nullptr;
        const Geom* gb = b->owner ? b->owner->geom : nullptr;
        if (ga && gb && ga->group >= 0 && ga->group < 32 && gb->group >= 0 && gb->group < 32 &&
            !((groupMasks[ga->group] >> gb->group) & 1u)) {
            return;
        }
    }
    // The controllers hear of it first; the scene pairs the bodies later.
    RigidBody* ba = a->owner;
    RigidBody* bb = b->owner;
    // These calls can come in the middle of an exchange, while a list still holds a point twice,
    // so a controller must not move, add or remove colliders from here.
    if (ba && ba->controller) ba->controller->OnEncounter(bb, flag);
    if (bb && bb->controller) bb->controller->OnEncounter(ba, flag);
    encounters[encounterCount++] = Encounter{a, b, flag};
}

bool BroadPhase::AddCollider(Collider* c, const VuVec& mn, const VuVec& mx) {
    if (!c || c->broadPhase) return false;
    if (count >= capacity) {
        VX_WARNING("Broad phase full: %d colliders", (int)capacity);
        return false;
    }
    // Set before the encounters are recorded, as AddEncounter rejects a collider without a broad
    // phase.
    c->broadPhase = this;
    c->boxMin = mn;
    c->boxMax = mx;
    Array<Collider*> scratch(m_scratchA, capacity);
    for (int axis : kAxisOrder) lists[axis].InsertPair(c, Comp(mn, axis), Comp(mx, axis), &scratch);
    for (s32 i = 0; i < scratch.count; ++i) {
        // A marker of 3 means an overlap on all three axes; fewer means that the boxes are apart
        // on at least one.
        if (scratch.data[i]->marker == 3) AddEncounter(scratch.data[i], c, ENCOUNTER_BEGIN);
    }
    ClearMarkers(&scratch);
    c->prev = nullptr;
    c->next = colliders;
    if (colliders) colliders->prev = c;
    colliders = c;
    ++count;
    return true;
}

void BroadPhase::RemoveCollider(Collider* c) {
    if (!c || c->broadPhase != this) return;
    if (c->prev) c->prev->next = c->next;
    else colliders = c->next;
    if (c->next) c->next->prev = c->prev;
    c->next = c->prev = nullptr;
    Array<Collider*> scratch(m_scratchA, capacity);
    // Each list marks what the removed interval overlapped, so a marker of 3 again picks out the
    // pairs to end.
    for (int axis : kAxisOrder) lists[axis].RemovePair(c->Index(axis, 0), c->Index(axis, 1), &scratch);
    for (s32 i = 0; i < scratch.count; ++i) {
        if (scratch.data[i]->marker == 3) AddEncounter(scratch.data[i], c, ENCOUNTER_END);
    }
    ClearMarkers(&scratch);
    // Only now is the collider marked as out: the removal needed its indices, and the end
    // encounters its broad phase.
    for (u16& i : c->index) i = COLLIDER_OUT;
    c->broadPhase = nullptr;
    --count;
}

// Finds candidates on X and Z through the lists, then compares Y directly. Results are appended to
// what the array already holds.
void BroadPhase::QueryBox(const VuVec& centre, const VuVec& half, Array<Collider*>* results) {
    if (count == 0) return;
    Array<Collider*> scratch(m_scratchA, capacity);
    s32 lo, hi;
    lists[0].QueryRange(centre.x - half.x, centre.x + half.x, &scratch, &lo, &hi);
    lists[2].QueryRange(centre.z - half.z, centre.z + half.z, &scratch, &lo, &hi);
    const EndPoint* y = lists[1].points;
    for (s32 i = 0; i < scratch.count; ++i) {
        Collider* c = scratch.data[i];
        if (c->marker != 2) continue;
        // Strict on Y, so a box that only touches the query from above or below is left out, while
        // touching on X or Z counts.
        if (centre.y + half.y > y[c->Index(1, 0)].value && centre.y - half.y < y[c->Index(1, 1)].value)
            results->Add(c);
    }
    ClearMarkers(&scratch);
}

// Starts with the colliders around the origin, then walks the X and Z end points in the order the
// ray crosses them. Y is not tested, so the results can hold boxes above or below the ray.
void BroadPhase::QueryRay(const VuVec& o, const VuVec& d, Array<Collider*>* results) {
    if (count == 0) return;
    Array<Collider*> start(m_scratchA, capacity);
    Array<Collider*> walk(m_scratchB, 2 * capacity);
    s32 idx[3];
    idx[0] = lists[0].QueryPoint(o.x, ENDPOINT_MIN, &start);
    idx[2] = lists[2].QueryPoint(o.z, ENDPOINT_MIN, &start);
    for (s32 i = 0; i < start.count; ++i) {
        if (start.data[i]->marker == 2) results->Add(start.data[i]);
    }
    const f32 od[3] = {o.x, o.y, o.z};
    const f32 dd[3] = {d.x, d.y, d.z};
    f32 t[3];
    t[0] = lists[0].StepRay(&idx[0], od[0], dd[0]);
    t[2] = lists[2].StepRay(&idx[2], od[2], dd[2]);
    for (;;) {
        // Takes the earlier crossing of the two axes, X on a tie. Crossings at 1 or later lie
        // beyond the ray's end.
        int a = t[2] < t[0] ? 2 : 0;
        if (!(t[a] < 1.0f)) break;
        const EndPointList& l = lists[a];
        // StepRay has already moved the index past the point, hence the - 1 when going up.
        const EndPoint& e = dd[a] < 0.0f ? l.points[idx[a]] : l.points[idx[a] - 1];
        s16 entering = dd[a] >= 0.0f ? ENDPOINT_MIN : ENDPOINT_MAX;
        Collider* c = e.collider;
        if (e.kind == entering) {
            ++c->marker;
            if (c->marker == 2) results->Add(c);
            else walk.Add(c);
        } else {
            // A straight ray never comes back into an interval it has left. With the marker at 0,
            // a later entry on the other axis brings it only to 1, so the collider is rightly not
            // reported.
            c->marker = 0;
        }
        t[a] = l.StepRay(&idx[a], od[a], dd[a]);
    }
    ClearMarkers(&start);
    ClearMarkers(&walk);
    for (s32 i = 0; i < results->count; ++i) results->data[i]->marker = 0;
}

// The same walk as QueryRay with the box's leading faces in place of the ray, again on X and Z
// only.
void BroadPhase::QuerySweptBox(const VuVec& s, const VuVec& h, const VuVec& d,
                               Array<Collider*>* results) {
    if (count == 0) return;
    Array<Collider*> start(m_scratchA, capacity);
    Array<Collider*> walk(m_scratchB, 2 * capacity);
    s32 lo[3], hi[3];
    lists[0].QueryRange(s.x - h.x, s.x + h.x, &start, &lo[0], &hi[0]);
    lists[2].QueryRange(s.z - h.z, s.z + h.z, &start, &lo[2], &hi[2]);
    for (s32 i = 0; i < start.count; ++i) {
        if (start.data[i]->marker == 2) results->Add(start.data[i]);
    }
    const f32 sd[3] = {s.x, s.y, s.z};
    const f32 hd[3] = {h.x, h.y, h.z};
    const f32 dd[3] = {d.x, d.y, d.z};
    f32 t[3];
    for (int a : {0, 2}) {
        t[a] = lists[a].StepSweep(&lo[a], &hi[a], sd[a], hd[a], dd[a]);
        lists[a].TrimSweepWindow(&lo[a], &hi[a], dd[a], hd[a]);
    }
    for (;;) {
        int a = t[2] < t[0] ? 2 : 0;
        if (!(t[a] < 1.0f)) break;
        const EndPointList& l = lists[a];
        s32 at = dd[a] < 0.0f ? lo[a] : hi[a] - 1;
        if (at < 0 || at >= l.count) break;
        const EndPoint& e = l.points[at];
        s16 entering = dd[a] >= 0.0f ? ENDPOINT_MIN : ENDPOINT_MAX;
        // A leading face that meets the far end of an interval changes nothing yet, since the rest
        // of the box is still inside it.
        if (e.kind == entering) {
            Collider* c = e.collider;
            ++c->marker;
            if (c->marker == 2) results->Add(c);
            else walk.Add(c);
        }
        t[a] = l.StepSweep(&lo[a], &hi[a], sd[a], hd[a], dd[a]);
        l.TrimSweepWindow(&lo[a], &hi[a], dd[a], hd[a]);
    }
    ClearMarkers(&start);
    ClearMarkers(&walk);
    for (s32 i = 0; i < results->count; ++i) results->data[i]->marker = 0;
}

void BroadPhase::DrawColliders() const {
    const EndPointList& x = lists[0];
    for (s32 i = 0; i < x.count; ++i) {
        // Each collider has one minimum in the X list, so it is drawn once.
        if (x.points[i].kind == ENDPOINT_MIN) x.points[i].collider->Draw();
    }
}
