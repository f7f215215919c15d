#pragma once
// SplinePath: one of the level's splines bound for queries by distance.
//
// A level spline is a plain point list joined by straight segments. A path
// binds one once, measures it into a table of cumulative lengths (entry i:
// the distance from point 0 to point i, then the closing entry with the
// total), and then answers where the point a given distance along lies and
// which way the path faces there. Open paths clamp the distance to
// 0 .. total - 0.01; closed ones include the way back from the last point to
// the first and wrap. Vehicle patrols, mission actors and the scripted
// camera paths move things along them.
//
// The owner holds the path zeroed (unbound); Init binds it once and a second
// Init changes nothing. The table lives in the caller's buffer or in the
// level heap and goes with the level. Queries are read-only.
#include "game/shell/specialentry.h"
#include "vx2api/vxcore/vxtypes.h"
#include "vx2api/vxmath/vxmtx.h"
#include "vx2api/vxmath/vxvec.h"

struct SplineLengthEntry {
    f32 length;  // from point 0 to this point
    u32 spare;   // 0
};
static_assert(sizeof(SplineLengthEntry) == 8, "spline length entry layout");

// Paths shorter than this answer every query with their first point.
constexpr f32 SPLINE_END_MARGIN = 0.01f;
// The point ahead that MatrixAt faces.
constexpr f32 SPLINE_LOOK_AHEAD = 5.0f;

struct SplinePath {
    const SpecialEntry* spline = nullptr;
    SplineLengthEntry* lengths = nullptr;
    f32 totalLength = 0.0f;
    u8 closed = 0;

    // Binds an unbound path to a spline with at least one point and measures
    // it; the table (count x 8 + 8 bytes) goes into buffer when it fits its
    // capacity, else into the level heap when buffer is null. False, leaving
    // the path as it was, when it is bound already, the spline is missing or
    // empty, or the table has no room.
    bool Init(const SpecialEntry* spline, u8 closed, void* buffer, u32 capacity);
    // Init with the level spline of that name (case-blind); false when the
    // level has none.
    bool InitByName(const char* name, u8 closed, void* buffer, u32 capacity);
    void ComputeLengths();
    // Brings a distance into the path's range (see the opening comment);
    // not-a-number becomes 0.
    void ClampDistance(f32* distance) const;
    // The segment i with entry i <= distance <= entry i + 1, by binary
    // search from index over [low, high]; -1 when none holds it.
    s32 FindSegment(s32 index, s32 low, s32 high, f32 distance) const;
    // The point at a distance along the path (x, y, z written).
    void PositionAt(f32 distance, VuVec* out) const;
    // An upright frame at a distance facing the horizontal heading toward the
    // point 5.0 further on: rows right, up, forward, position. Where that
    // heading has no length the three axes come out zero.
    void MatrixAt(f32 distance, VuMtx* out) const;

    bool IsBound() const { return spline != nullptr; }
    const char* GetName() const;
    s32 PointCount() const { return spline ? (s32)spline->pointCount : 0; }
    // The successor of point i: wraps on a closed path, stays on the last
    // point of an open one.
    u32 Successor(u32 i) const;
};

// Whether a point of a point list is hidden from the active camera, so that
// something can appear there unseen: the point raised by 4.0 is hidden when
// both sight lines to points 3.0 to either side of it are blocked by the
// static world, or, with one clear, when a box of 5.0 about it lies outside
// the camera's view. *distance, when asked for, gets the camera's distance
// to the raised point. False for an index outside the list.
bool SplinePointHidden(const VxVec* points, s32 count, s32 index, f32* distance);
