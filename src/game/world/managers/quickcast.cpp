// quickcast: the per-frame target pools and their shape tests (see
// quickcast.h).
#include "game/world/managers/quickcast.h"

#include <cmath>
#include <new>

#include "game/shell/gamestate.h"
#include "game/shell/levelheap.h"
#include "game/shell/modules.h"
#include "game/shell/playview.h"
#include "game/shell/shellhandles.h"

// Set by the constructor and cleared by the destructor; null while no manager exists, so users
// must check it.
QuickCastManager* g_quickCastManager = nullptr;

// Entries per pool; the index is also the pool's bit in a query mask. Pools 3 and 5 have size 0:
// they get no memory, refuse entries and are skipped by the queries.
const u32 g_quickCastPoolSizes[QUICKCAST_POOLS] = {32, 400, 128, 0, 32, 0, 24, 400, 400, 400, 8, 12};

namespace {

f32 Dot(const VuVec& a, const VuVec& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
f32 Len(const VuVec& a) { return std::sqrt(Dot(a, a)); }
VuVec Flat(const VuVec& a) { return VuVec(a.x, 0.0f, a.z); }

bool Selected(u32 mask, u32 pool, u32 poolSize) { return (mask & (1u << pool)) && poolSize; }
// With a null leaveOut every entry counts, including those whose own owner is null.
bool Counts(const QuickCastEntry& e, const void* leaveOut) { return !leaveOut || e.owner != leaveOut; }

// Segment from o along unit d up to L against a sphere; t the distance.
bool SegmentSphere(const VuVec& o, const VuVec& d, f32 L, const VuVec& e, f32 r, f32* t) {
    // d must be a unit vector, so that t0 is the distance along it to the point nearest the
    // centre. A centre level with or behind the start is a miss, even if the start is inside the
    // sphere.
    const VuVec eo = e.Sub(o);
    const f32 t0 = Dot(eo, d);
    if (!(t0 > 0.0f)) return false;
    // Squared distance of the centre from the line, by Pythagoras. A centre 10 ahead and 3 aside
    // gives 109 - 100 = 9; with radius 5 the line enters the sphere at 10 - sqrt(25 - 9) = 6.
    const f32 p2 = Dot(eo, eo) - t0 * t0;
    if (p2 > r * r) return false;
    const f32 tt = t0 - std::sqrt(r * r - p2);
    // Strictly nearer than L: callers pass their best distance so far, so on a tie the earlier
    // entry stays.
    if (!(tt < L)) return false;
    *t = tt;
    return true;
}

// Segment against a disc: where it crosses the disc's plane within r of e.
bool SegmentDisc(const VuVec& o, const VuVec& d, f32 L, const VuVec& e, const VuVec& n, f32 r, f32* t) {
    const f32 den = Dot(d, n);
    // A segment nearly parallel to the plane has no usable crossing, and the division below would
    // blow up.
    if (std::fabs(den) < 1e-6f) return false;
    // The signs of both products flip together, so a disc is hit from either side.
    const f32 tt = Dot(e.Sub(o), n) / den;
    if (!(tt >= 0.0f) || !(tt < L)) return false;
    const VuVec p = o.Add(d.Scale(tt));
    if (DistSq(p, e) > r * r) return false;
    *t = tt;
    return true;
}

}  // namespace

QuickCastManager::QuickCastManager(u8** cursor, u8** end) {
    type = QL_QUICKCASTMANAGER;
    g_quickCastManager = this;
    g_gameState.quickCastManager = this;
    for (int p = 0; p < QUICKCAST_POOLS; ++p) {
        const u32 n = g_quickCastPoolSizes[p];
        // Without a cursor no pool gets memory, and Slot then turns entries away instead of
        // writing to them.
        if (!n || !cursor) continue;
        void* mem = LevelHeapAllocAt(cursor, end ? *end : nullptr, (u32)(sizeof(QuickCastEntry) * n), true);
        entries[p] = static_cast<QuickCastEntry*>(mem);
    }
    Reset();
}

QuickCastManager::~QuickCastManager() {
    // Cleared only if they still name this manager, so one built before the old one is destroyed
    // stays registered. The pool memory belongs to the level heap and is not freed here.
    if (g_quickCastManager == this) g_quickCastManager = nullptr;
    if (g_gameState.quickCastManager == this) g_gameState.quickCastManager = nullptr;
}

void QuickCastManager::Reset() {
    for (u32& c : counts) c = 0;
    hitCount = candidateCount = 0;
}

// Restores the range limit, so a change to it lasts no longer than the frame. Hits and candidates
// point into the pools being emptied and must not be used past this call.
void QuickCastManager::BeginFrame() {
    rangeSquared = defaultRangeSquared;
    for (u32& c : counts) c = 0;
}

void QuickCastManager::Process(ThingContext* context, VxPad** pads) {
    (void)context, (void)pads;
    ShellViewCamera camera{};
    PlayViewCamera(&camera);
    // The camera position must be set before the pass, because Slot measures each new entry
    // against it. BeginFrame also has to come first, or it would discard what the pass adds.
    cameraPosition = VuVec::FromVxVec(camera.position);
    BeginFrame();
    ThingsQuickCastPass();
}

// Gives the next free entry of a pool, or null for a pool number out of range, a pool without
// memory, a full pool or a position too far from the camera.
QuickCastEntry* QuickCastManager::Slot(const VuVec& position, u32 pool, u32 kind) {
    if (pool >= QUICKCAST_POOLS || !entries[pool] || counts[pool] >= g_quickCastPoolSizes[pool]) return nullptr;
    // Kinds 6 and 7 use the fixed wide limit, whatever rangeSquared is set to for the frame.
    const f32 limit = kind == 6 || kind == 7 ? QUICKCAST_WIDE_RANGE_SQUARED : rangeSquared;
    if (!(DistSq(position, cameraPosition) <= limit)) return nullptr;
    // The slot still holds an entry of an earlier frame, so it is zeroed before it is handed out.
    QuickCastEntry* e = &entries[pool][counts[pool]++];
    *e = QuickCastEntry{};
    return e;
}

void QuickCastManager::Fill(const VuVec& position, const VuVec& normal, u8 shape, f32 radius, u32 pool, u32 kind,
                            const void* owner, u32 flag) {
    QuickCastEntry* e = Slot(position, pool, kind);
    // A refused entry is dropped without a word to the caller, so pools fill in first come order.
    if (!e) return;
    e->position = position;
    e->normal = normal;
    e->pool = (u8)pool;
    e->shape = shape;
    e->kind = (u8)kind;
    e->flag = (u8)flag;
    e->radius = radius;
    e->owner = owner;
}

void QuickCastManager::Add(const VuVec& position, f32 radius, u32 pool, u32 kind, const void* owner, u32 flag) {
    // The upward normal is a filler: for spheres the queries work out the normal from the hit.
    Fill(position, VuVec(0.0f, 1.0f, 0.0f), QUICKCAST_SPHERE, radius, pool, kind, owner, flag);
}

void QuickCastManager::AddDisc(const VuVec& position, const VuVec& normal, f32 radius, u32 pool, u32 kind,
                               const void* owner, u32 flag) {
    Fill(position, normal, QUICKCAST_DISC, radius, pool, kind, owner, flag);
}

void QuickCastManager::AddHit(const VuVec& point, const VuVec& normal, f32 distance, const QuickCastEntry* entry) {
    if (hitCount >= QUICKCAST_HITS) return;
    hits[hitCount++] = QuickCastHit{point, normal, distance, entry};
}

// Collects each entry the sphere of radius R around c touches, in pool order and not by distance,
// until the hit list is full.
u32 QuickCastManager::Query(const VuVec& c, f32 R, u32 mask, const void* leaveOut) {
    hitCount = 0;
    for (u32 p = 0; p < QUICKCAST_POOLS; ++p) {
        if (!Selected(mask, p, g_quickCastPoolSizes[p])) continue;
        for (u32 i = 0; i < counts[p] && hitCount < QUICKCAST_HITS; ++i) {
            const QuickCastEntry& e = entries[p][i];
            if (!Counts(e, leaveOut)) continue;
            const VuVec ce = c.Sub(e.position);
            const f32 dist = Len(ce);
            if (!(dist <= R + e.radius)) continue;
            if (e.shape == QUICKCAST_DISC) {
                const f32 above = Dot(ce, e.normal);
                // A disc is passed over when the whole sphere lies behind its plane. The distance
                // reported for a disc is signed, negative when c is behind it; for a sphere entry
                // it is the absolute gap to the surface.
                if (!(above > -R)) continue;
                AddHit(c.Sub(e.normal.Scale(above)), e.normal, above, &e);
            } else {
                // When c is exactly on the centre there is no direction to scale, so +z stands in
                // and avoids dividing by zero.
                const VuVec n = dist > 0.0f ? ce.Scale(1.0f / dist) : VuVec(0.0f, 0.0f, 1.0f);
                AddHit(e.position.Add(n.Scale(e.radius)), n, std::fabs(dist - e.radius), &e);
            }
        }
    }
    return hitCount;
}

// Treats c as an upright line: heights are ignored, and an entry counts when its horizontal
// distance is within its radius.
u32 QuickCastManager::QueryColumn(const VuVec& c, u32 mask, const void* leaveOut) {
    hitCount = 0;
    for (u32 p = 0; p < QUICKCAST_POOLS; ++p) {
        if (!Selected(mask, p, g_quickCastPoolSizes[p])) continue;
        for (u32 i = 0; i < counts[p] && hitCount < QUICKCAST_HITS; ++i) {
            const QuickCastEntry& e = entries[p][i];
            if (!Counts(e, leaveOut)) continue;
            const VuVec ce = Flat(c.Sub(e.position));
            const f32 dist = Len(ce);
            if (!(dist <= e.radius)) continue;
            if (e.shape == QUICKCAST_DISC) {
                VuVec n = Flat(e.normal);
                const f32 nl = Len(n);
                // A disc lying flat has no horizontal normal, so it cannot be hit by this test.
                if (!(nl > 0.0f)) continue;
                n = n.Scale(1.0f / nl);
                const f32 above = Dot(ce, n);
                if (!(above >= 0.0f)) continue;
                AddHit(c.Sub(n.Scale(above)), n, above, &e);
            } else {
                const VuVec n = dist > 0.0f ? ce.Scale(1.0f / dist) : VuVec(0.0f, 0.0f, 1.0f);
                const VuVec at = e.position.Add(n.Scale(e.radius));
                // The point is put back at the height of c, since the test itself ignored height.
                AddHit(VuVec(at.x, c.y, at.z), n, std::fabs(dist - e.radius), &e);
            }
        }
    }
    return hitCount;
}

u32 QuickCastManager::QuerySegment(const VuVec& o, const VuVec& d, f32 L, u32 mask, const void* leaveOut) {
    hitCount = 0;
    // The segment's horizontal projection: unit direction and length; the
    // hits are reported along the segment itself.
    const VuVec dh = Flat(d);
    const f32 scale = Len(dh);
    // An upright segment has no horizontal length, so it finds nothing.
    if (!(scale > 0.0f) || !(L > 0.0f)) return 0;
    const VuVec u = dh.Scale(1.0f / scale);
    const VuVec oh = Flat(o);
    for (u32 p = 0; p < QUICKCAST_POOLS && hitCount < QUICKCAST_HITS; ++p) {
        if (!Selected(mask, p, g_quickCastPoolSizes[p])) continue;
        // Keeps the nearest hit of each pool, so a call gives at most one hit a pool. Distances
        // are horizontal here: for d = (0.6, 0.8, 0) and L = 10 the limit is 6, and a hit at 3
        // becomes 3 / 0.6 = 5 along the segment.
        f32 best = L * scale;
        const QuickCastEntry* found = nullptr;
        VuVec normal;
        for (u32 i = 0; i < counts[p]; ++i) {
            const QuickCastEntry& e = entries[p][i];
            if (!Counts(e, leaveOut)) continue;
            const VuVec eh = Flat(e.position);
            f32 t = 0.0f;
            if (e.shape == QUICKCAST_DISC) {
                VuVec n = Flat(e.normal);
                const f32 nl = Len(n);
                if (!(nl > 0.0f) || !SegmentDisc(oh, u, best, eh, n.Scale(1.0f / nl), e.radius, &t)) continue;
                found = &e, best = t, normal = n.Scale(1.0f / nl);
            } else {
                if (!SegmentSphere(oh, u, best, eh, e.radius, &t)) continue;
                const VuVec at = oh.Add(u.Scale(t));
                const VuVec n = at.Sub(eh);
                const f32 nl = Len(n);
                found = &e, best = t, normal = nl > 0.0f ? n.Scale(1.0f / nl) : u.Negate();
            }
        }
        if (found) {
            const f32 along = best / scale;
            AddHit(o.Add(d.Scale(along)), normal, along, found);
        }
    }
    return hitCount;
}

// A coarse pass by bounding spheres, discs included, that leaves the hits alone. R has to cover
// all segments tested afterwards, since QueryCandidates looks at nothing else.
u32 QuickCastManager::GatherNear(const VuVec& c, f32 R, u32 mask, const void* leaveOut) {
    candidateCount = 0;
    for (u32 p = 0; p < QUICKCAST_POOLS; ++p) {
        if (!Selected(mask, p, g_quickCastPoolSizes[p])) continue;
        for (u32 i = 0; i < counts[p] && candidateCount < QUICKCAST_CANDIDATES; ++i) {
            const QuickCastEntry& e = entries[p][i];
            const f32 reach = R + e.radius;
            if (Counts(e, leaveOut) && DistSq(c, e.position) <= reach * reach) candidates[candidateCount++] = &e;
        }
    }
    return candidateCount;
}

// Tests a segment against the entries GatherNear kept this frame, so one gathering can serve
// several segments. Unlike QuerySegment it works in full 3D, takes d as a unit vector and reports
// the single nearest hit of all pools.
u32 QuickCastManager::QueryCandidates(const VuVec& o, const VuVec& d, f32 L) {
    hitCount = 0;
    f32 best = L;
    const QuickCastEntry* found = nullptr;
    for (u32 i = 0; i < candidateCount; ++i) {
        const QuickCastEntry& e = *candidates[i];
        f32 t = 0.0f;
        const bool hit = e.shape == QUICKCAST_DISC ? SegmentDisc(o, d, best, e.position, e.normal, e.radius, &t)
                                                   : SegmentSphere(o, d, best, e.position, e.radius, &t);
        if (hit) found = &e, best = t;
    }
    if (!found) return 0;
    const VuVec at = o.Add(d.Scale(best));
    // A disc reports its stored normal whichever side was struck; a sphere gets the direction from
    // its centre to the hit.
    VuVec n = found->normal;
    if (found->shape == QUICKCAST_SPHERE) {
        n = at.Sub(found->position);
        const f32 nl = Len(n);
        n = nl > 0.0f ? n.Scale(1.0f / nl) : d.Negate();
    }
    AddHit(at, n, best, found);
    return 1;
}

void QuickCastManagerRegister() {
    // The factory receives memory of the registered size and builds the manager in place; the
    // cursor and end go on to the constructor, which takes the pools from the same heap.
    ThingFactoryRegister(MODULE_QUICKCAST_MANAGER, sizeof(QuickCastManager),
                         [](void* memory, u8** cursor, u8** end, u32) -> thing* {
                             return new (memory) QuickCastManager(cursor, end);
                         });
}
