// The bars over things (see statman.h).
#include "game/hud/hud/statman.h"

#include <cmath>

#include "game/shell/levelheap.h"

void StatMan::Init(s32 cap) {
    queue = cap > 0 ? static_cast<StatBar*>(LevelHeapAlloc((u32)(sizeof(StatBar) * (u32)cap), true)) : nullptr;
    capacity = queue ? cap : 0;
    count = 0;
}

f32 StatBarFraction(f32 f, bool squareRoot) {
    if (!(f == f)) return 0.0f;
    if (squareRoot && f > 0.0f) f = std::sqrt(f);
    if (f > 0.0f && f <= 0.1f) f = 0.1f;
    return f < 0.0f ? 0.0f : (f > 1.0f ? 1.0f : f);
}

bool StatMan::AddBar(const VuVec& p, f32 height, f32 fraction, s32 segments, s32 kind, f32 extra, u8 squareRoot) {
    if (!queue || count >= capacity) return false;
    StatBar& b = queue[count++];
    b.position[0] = p.x;
    b.position[1] = p.y + 0.8f * height;
    b.position[2] = p.z;
    b.fraction = StatBarFraction(fraction, squareRoot != 0);
    b.kind = kind;
    s32 n = segments < 0 ? 0 : segments;
    if (n > kStatBarMaxSegments) n = kStatBarMaxSegments;
    b.segments = kind == STAT_BAR_HEALTH ? 0 : n;
    b.extra = extra;
    return true;
}

f32 StatBarAlpha(f32 depth, f32 extra) {
    f32 a;
    if (depth < 2.0f || depth > 90.0f)
        a = 0.0f;
    else if (depth < 3.0f)
        a = 128.0f * (depth - 2.0f);
    else if (depth > 70.0f)
        a = 128.0f * (90.0f - depth) / 20.0f;
    else
        a = 128.0f;
    return a * extra;
}

f32 StatBarSizeFactor(f32 depth) {
    if (depth < 10.0f) return depth / 10.0f;
    if (depth > 35.0f) return depth / 35.0f;
    return 1.0f;
}
