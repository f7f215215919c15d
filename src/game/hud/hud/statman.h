#pragma once
// Bars and icons over creatures, vehicles and mission objects: any game code
// queues one for this frame with AddBar; the queue is drawn and emptied in
// the display-draw pass. Bars fade in and out with distance and keep a
// readable size. Main thread only.
#include "vx2api/vxcore/vxtypes.h"
#include "vx2api/vxmath/vxvec.h"

enum StatBarKind : s32 {
    STAT_BAR_SEGMENTS = 0,
    STAT_BAR_ICON = 1,
    STAT_BAR_MARKER = 2,
    STAT_BAR_HEALTH = 3,
};
constexpr s32 kStatBarMaxSegments = 16;

struct StatBar {
    f32 position[3];  // y raised by 0.8 x the height given
    f32 fraction;
    s32 kind;
    s32 segments;
    f32 extra;  // the alpha factor
};

class StatMan {
public:
    // The queue, capacity bars from the level heap (none when refused).
    void Init(s32 capacity);
    // False, and nothing queued, when the queue is full.
    bool AddBar(const VuVec& position, f32 height, f32 fraction, s32 segments, s32 kind, f32 extra, u8 squareRoot);
    void Reset() { count = 0; }

    StatBar* queue = nullptr;
    s32 capacity = 0;
    s32 count = 0;
};

// The bar's alpha (0 to 128) at a view depth, times its factor.
f32 StatBarAlpha(f32 depth, f32 extra);
// The quads' scale at a view depth: near bars shrink, far ones keep their size.
f32 StatBarSizeFactor(f32 depth);
// A queued fraction: its square root when asked, at least 0.1 when positive,
// within 0 to 1.
f32 StatBarFraction(f32 fraction, bool squareRoot);
