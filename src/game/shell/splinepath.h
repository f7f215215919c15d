#pragma once
// A path along one of the level's splines (special entries), bound for
// distance queries: the spline, its table of cumulative lengths (one 8-byte
// entry a point, the length first, then the closing entry) and its total
// length. The table lives in a caller's buffer, else in the level heap;
// a path is bound once and stays bound until the level heap is reset.
#include "game/shell/specialentry.h"
#include "vx2api/vxcore/vxtypes.h"

struct SplineLengthEntry {
    f32 length;  // from the first point to this one
    f32 segment;  // from this point to the next
};
static_assert(sizeof(SplineLengthEntry) == 8, "spline length entry layout");

struct SplinePath {
    const SpecialEntry* spline = nullptr;
    SplineLengthEntry* lengths = nullptr;
    f32 totalLength = 0.0f;
    u32 closed = 1;

    // Binds an unbound path to a spline and measures it; false when the
    // path is bound already, the spline is missing or has no point, or the
    // table fits neither the buffer nor the level heap.
    bool Init(const SpecialEntry* spline, u32 closed, void* buffer, u32 bufferSize);
    // The name of the bound spline, null when unbound.
    const char* GetName() const;
    s32 PointCount() const { return spline ? (s32)spline->pointCount : 0; }
};
