// splinepath: level splines measured and sampled by distance (see
// splinepath.h).
#include "game/world/state/splinepath.h"

#include <cmath>

#include "game/shell/leveldata.h"
#include "game/shell/levelheap.h"
#include "game/shell/playview.h"
#include "game/world/state/physquery.h"
#include "vx2api/vx3d/vxcamera.h"

namespace {

constexpr f32 kRaise = 4.0f;
constexpr f32 kSideProbe = 3.0f;
constexpr f32 kViewBox = 5.0f;
constexpr u16 kStaticGroups = 1;

VuVec PointOf(const SpecialEntry* s, u32 i) { return VuVec::FromVxVec(*SpecialEntryPoint(s, i)); }

}  // namespace

// Works once per path: a spline already set makes it fail. A buffer passed in stays in use as the
// length table, so it must outlive the path; without one the table comes from the level heap.
bool SplinePath::Init(const SpecialEntry* s, u8 isClosed, void* buffer, u32 capacity) {
    if (spline || !s || s->pointCount == 0 || !s->points.Get()) return false;
    // One entry more than there are points: the last holds the total, so that every segment can
    // read its end at index + 1.
    const u32 bytes = ((u32)s->pointCount + 1) * (u32)sizeof(SplineLengthEntry);
    SplineLengthEntry* table = nullptr;
    if (buffer) {
        // A table that does not fit the caller's buffer is refused rather
        // than written past its end.
        if (capacity < bytes) return false;
        table = static_cast<SplineLengthEntry*>(buffer);
    } else {
        table = static_cast<SplineLengthEntry*>(LevelHeapAllocUncleared(bytes));
    }
    if (!table) return false;
    for (u32 i = 0; i <= s->pointCount; ++i) table[i] = SplineLengthEntry{0.0f, 0};
    // These must be set before ComputeLengths, which reads the spline, the table and, through
    // Successor, the closed flag.
    spline = s;
    lengths = table;
    closed = isClosed;
    ComputeLengths();
    return true;
}

bool SplinePath::InitByName(const char* name, u8 isClosed, void* buffer, u32 capacity) {
    return name && Init(LevelFindSpecialEntry(name), isClosed, buffer, capacity);
}

// The last point of an open spline is its own successor, which gives its segment no length; on a
// closed one it leads back to point 0.
u32 SplinePath::Successor(u32 i) const {
    const u32 n = (u32)PointCount();
    if (n == 0) return 0;
    if (closed) return (i + 1) % n;
    return i + 1 < n ? i + 1 : n - 1;
}

// Each entry is the distance travelled on reaching its point. Points on a line at 0, 3 and 7 give
// 0, 3, 7, 7 when open and 0, 3, 7, 14 when closed.
void SplinePath::ComputeLengths() {
    if (!spline || !lengths) return;
    const u32 n = spline->pointCount;
    f32 total = 0.0f;
    for (u32 i = 0; i < n; ++i) {
        lengths[i].length = total;
        total += Dist(PointOf(spline, i), PointOf(spline, Successor(i)));
    }
    lengths[n].length = total;
    totalLength = total;
}

void SplinePath::ClampDistance(f32* distance) const {
    if (!distance) return;
    f32 d = *distance;
    if (std::isnan(d)) d = 0.0f;
    const f32 limit = totalLength - SPLINE_END_MARGIN;
    if (!closed) {
        if (d < 0.0f) d = 0.0f;
        // On a spline shorter than the margin the limit is negative, and so is the result;
        // PositionAt checks the total length before it searches.
        if (d > limit) d = limit;
    } else if (d < limit) {
        // Negative distances wrap with the whole length.
        if (d < 0.0f && totalLength > 0.0f) d = std::fmod(d + totalLength, totalLength);
        // fmod keeps the sign, so a distance more than one length below zero ends at the start:
        // with a length of 100, -30 becomes 70, but -130 becomes -30 and then 0.
        if (d < 0.0f) d = 0.0f;
    } else {
        // Past the end the period is the length less the margin.
        d = limit > 0.0f && std::isfinite(d) ? std::fmod(d, limit) : 0.0f;
        if (d > limit) d = limit;
    }
    *distance = d;
}

// Returns the segment whose two ends enclose the distance, ends included, so a distance exactly at
// a point may yield either neighbour. With the table 0, 3, 7, 7 and a start at index 1, distance 5
// matches at once and distance 1 moves to index 0.
s32 SplinePath::FindSegment(s32 index, s32 low, s32 high, f32 distance) const {
    const s32 n = PointCount();
    if (!lengths || n <= 0) return -1;
    // The search halves its range each round; a distance outside the table
    // ends it rather than looping.
    for (s32 round = 0; round < 64; ++round) {
        if (index < 0 || index >= n) return -1;
        if (lengths[index].length <= distance && distance <= lengths[index + 1].length) return index;
        const s32 before = index;
        if (distance <= lengths[index].length) {
            high = index;
            index = (index + low) / 2;
        } else {
            low = index;
            index = (index + high) / 2;
        }
        // Integer halving can stall on the same index, which means that no segment in the range
        // holds the distance.
        if (index == before) return -1;
    }
    return -1;
}

void SplinePath::PositionAt(f32 distance, VuVec* out) const {
    if (!out) return;
    if (!spline || !lengths) {
        *out = VuVec();
        return;
    }
    // The caller's w survives the sampling, as only the position is meant to change.
    const f32 keepW = out->w;
    ClampDistance(&distance);
    const s32 n = PointCount();
    // A spline shorter than the margin skips the search, and this or a failed search yields the
    // first point.
    const s32 i = totalLength >= SPLINE_END_MARGIN ? FindSegment(n / 2, 0, n, distance) : -1;
    if (i < 0) {
        *out = PointOf(spline, 0);
        out->w = keepW;
        return;
    }
    const f32 span = lengths[i + 1].length - lengths[i].length;
    // Coinciding points make a segment of no length, which would otherwise divide by zero.
    const f32 t = span > 0.0f ? (distance - lengths[i].length) / span : 0.0f;
    *out = VuVecLerpClamped(PointOf(spline, (u32)i), PointOf(spline, Successor((u32)i)), t);
    out->w = keepW;
}

void SplinePath::MatrixAt(f32 distance, VuMtx* out) const {
    if (!out) return;
    VuVec p, q;
    PositionAt(distance, &p);
    PositionAt(distance + SPLINE_LOOK_AHEAD, &q);
    VuVec f = q.Sub(p);
    f.Normalise();
    const VuVec up(0.0f, 1.0f, 0.0f);
    VuVec r;
    r.Cross(up, f);
    r.Normalise();
    // Recomputed from the sideways axis so that it lies level: the matrix turns with the path but
    // stays upright on slopes.
    f.Cross(r, up);
    VuVec u;
    u.Cross(f, r);
    *out = VxMtxIdentity;
    out->SetRowX(r);
    out->SetRowY(u);
    out->SetRowZ(f);
    out->SetTrans(p);
}

const char* SplinePath::GetName() const { return spline ? spline->name.Get() : nullptr; }

// True when the static world blocks the view on both sides of the raised point, or when a box
// around it is out of the view. A bad index or null points give false and leave the distance
// unwritten.
bool SplinePointHidden(const VxVec* points, s32 count, s32 index, f32* distance) {
    if (!points || index < 0 || index >= count) return false;
    ShellViewCamera cam;
    PlayViewCamera(&cam);
    const VuVec c = VuVec::FromVxVec(cam.position);
    const VuVec p(points[index].x, points[index].y + kRaise, points[index].z);
    const f32 dist = Dist(c, p);
    if (distance) *distance = dist;
    const VuVec d = dist > 0.0f ? p.Sub(c).Scale(1.0f / dist) : VuVec(0.0f, 0.0f, 1.0f);
    // Level and at right angles to the view line: a direction of (0.6, 0, 0.8) gives (2.4, 0,
    // -1.8), 3 units long.
    const VuVec side = VuVec(d.z, 0.0f, -d.x).Scale(kSideProbe);
    auto blocked = [&](const VuVec& target) {
        VuVec dir = target.Sub(c);
        f32 length = dir.Normalise();
        // The ray ends at the target, so nothing behind it can count as blocking.
        return length > 0.0f && PhysRayCastLength(c, dir, &length, kStaticGroups, 0);
    };
    // Both sides must be blocked, so something narrow that covers one of them does not hide the
    // point.
    if (blocked(p.Sub(side)) && blocked(p.Add(side))) return true;
    const VxVec lo{p.x - kViewBox, p.y - kViewBox, p.z - kViewBox};
    const VxVec hi{p.x + kViewBox, p.y + kViewBox, p.z + kViewBox};
    return VxCameraTestBox(&lo, &hi, nullptr, 0.0f, 0) == 0;
}
