// Spline paths: the cumulative lengths along a level spline. An open path
// measures its points in order; a closed one adds the way from the last
// point back to the first as the closing entry's length.
#include "game/shell/splinepath.h"

#include "game/shell/levelheap.h"
#include "vx2api/vxmath/vxvec.h"

bool SplinePath::Init(const SpecialEntry* s, u32 isClosed, void* buffer, u32 bufferSize) {
    if (spline || !s || s->pointCount == 0 || !s->points.Get()) return false;
    const u32 n = s->pointCount;
    const u32 bytes = (n + 1) * (u32)sizeof(SplineLengthEntry);
    SplineLengthEntry* table = nullptr;
    if (buffer && bufferSize >= bytes)
        table = static_cast<SplineLengthEntry*>(buffer);
    else
        table = static_cast<SplineLengthEntry*>(LevelHeapAlloc(bytes, true));
    if (!table) return false;
    f32 total = 0.0f;
    for (u32 i = 0; i < n; ++i) {
        table[i].length = total;
        const u32 next = i + 1 < n ? i + 1 : (isClosed ? 0 : i);
        const f32 d = VxVecDistNoDiff(SpecialEntryPoint(s, i), SpecialEntryPoint(s, next));
        table[i].segment = d;
        if (i + 1 < n || isClosed) total += d;
    }
    table[n].length = total;
    table[n].segment = 0.0f;
    spline = s;
    lengths = table;
    totalLength = total;
    closed = isClosed;
    return true;
}

const char* SplinePath::GetName() const { return spline ? spline->name.Get() : nullptr; }
