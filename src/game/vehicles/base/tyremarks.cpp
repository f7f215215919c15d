// tyremarks: the skid-mark strips (tyremarks.h).
#include "game/vehicles/base/tyremarks.h"

#include <initializer_list>

// Lays skid marks as rings of short flat quads and turns them into triangles. Take hands out
// strips from a fixed pool until Reset; AddPoint stretches the segment at a strip's head, then
// closes it and starts the next from its end. The flags AddPoint leaves, with the corners
// BuildQuad stores, tell TyreMarkStripTriangles what to draw and where to join.
TyreMarkStrips g_tyreMarkStrips;

namespace {

constexpr f32 kHalfWidth = 0.2f;
constexpr f32 kLift = 0.1f;
constexpr f32 kOpenStrength = 0.01f;

u16 Grown(u16 count) { return (u16)(count < TYRE_MARK_SEGMENTS ? count + 1 : TYRE_MARK_SEGMENTS); }

}  // namespace

void TyreMarkSegment::BuildQuad() {
    const VuVec d = end.Sub(start);
    const VuVec up(0.0f, 1.0f, 0.0f);
    VuVec side;
    side.Cross(up, d);
    // A zero-length or vertical segment has no sideways direction, so its quad collapses to a line
    // instead of dividing by zero.
    if (side.Length() > 0.0f) {
        side.Normalise();
        side = side.Scale(kHalfWidth);
    } else {
        side = VuVec(0.0f, 0.0f, 0.0f);
    }
    corners[0] = start.Sub(side);
    corners[1] = start.Add(side);
    corners[2] = end.Add(side);
    corners[3] = end.Sub(side);
    for (VuVec& c : corners) c.y += kLift;
}

void TyreMarkStrip::AddPoint(const VuVec& point, f32 strength) {
    // Strength 0.5 gives 48 and 1 gives 96; it must stay from 0 to about 2.65 to fit the byte.
    const u8 fade = (u8)(strength * 96.0f);
    TyreMarkSegment& s = segments[head];
    if (!(s.flags & TMS_OPEN)) {
        if (strength <= kOpenStrength) return;
        s.start = s.end = point;
        s.startFade = s.endFade = fade;
        s.flags = (u8)((s.flags | TMS_OPEN) & ~(TMS_JOINED | TMS_CONTINUED));
        count = Grown(count);
        return;
    }
    const VuVec d = s.end.Sub(s.start);
    // Measures the segment before the new point is added. With points at 0, 0.6, 1.2 and 1.8 m,
    // the fourth call finds 1.2, cuts the tile at 1.0 and runs the next from 1.0 to 1.8.
    const f32 length = d.Length();
    if (length < 1.0f && strength >= kOpenStrength) {
        s.end = point;
        s.endFade = fade;
        s.BuildQuad();
        return;
    }
    // The segment is finished as a tile of exactly one metre.
    s.end = length > 0.0f ? s.start.Add(d.Scale(1.0f / length)) : s.start;
    s.endFade = fade;
    // The ring wraps here, so a full strip reuses its oldest segment.
    head = (u16)((head + 1) % TYRE_MARK_SEGMENTS);
    count = Grown(count);
    TyreMarkSegment& n = segments[head];
    if (strength <= kOpenStrength) {
        s.BuildQuad();
        // The reused slot may still be flagged from an earlier lap. Clearing it leaves a gap when
        // drawing and makes the next strong point start afresh; the finished tile keeps TMS_OPEN,
        // without which it would not be drawn.
        n.flags &= (u8)~TMS_OPEN;
        return;
    }
    s.flags |= TMS_CONTINUED;
    s.BuildQuad();
    n.start = s.end;
    n.startFade = fade;
    n.flags = (u8)((n.flags & ~TMS_CONTINUED) | TMS_OPEN | TMS_JOINED);
    n.end = point;
    n.endFade = fade;
    n.BuildQuad();
}

void TyreMarkStrip::Empty() {
    count = 0;
    head = 0;
    for (TyreMarkSegment& s : segments) s.flags &= (u8)~(TMS_OPEN | TMS_JOINED | TMS_CONTINUED);
}

TyreMarkStrip* TyreMarkStrips::Take() {
    if (handedOut >= TYRE_MARK_STRIPS) return nullptr;
    return &strips[handedOut++];
}

// Strips taken earlier will be handed out again, so their holders must call Take anew.
void TyreMarkStrips::Reset() {
    for (TyreMarkStrip& s : strips) s.Empty();
    handedOut = 0;
}

u32 TyreMarkStripTriangles(const TyreMarkStrip& strip, TyreMarkVertex* out, u32 most) {
    if (!out) return 0;
    const u32 count = strip.count > TYRE_MARK_SEGMENTS ? TYRE_MARK_SEGMENTS : strip.count;
    const u32 head = strip.head % TYRE_MARK_SEGMENTS;
    u32 n = 0;
    const TyreMarkSegment* previous = nullptr;
    for (u32 k = 0; k < count; ++k) {
        // Walks from oldest to head; head 1 with count 3 visits the last slot, 0 and 1. The added
        // double length keeps the unsigned sum from going below zero.
        const TyreMarkSegment& s = strip.segments[(head + TYRE_MARK_SEGMENTS * 2 - (count - 1) + k) % TYRE_MARK_SEGMENTS];
        if (!(s.flags & TMS_OPEN)) {
            previous = nullptr;
            continue;
        }
        // Only whole quads go out: room for 10 vertices yields 6.
        if (n + 6 > most) break;
        // Starting from the previous tile's end corners closes the crack that a bend would open.
        const bool joined = (s.flags & TMS_JOINED) && previous;
        const VuVec c0 = joined ? previous->corners[3] : s.corners[0];
        const VuVec c1 = joined ? previous->corners[2] : s.corners[1];
        const u32 a0 = (u32)s.startFade << 24 | 0xFFFFFFu, a1 = (u32)s.endFade << 24 | 0xFFFFFFu;
        const TyreMarkVertex quad[4] = {
            {c0, a0, 0.0f, 0.0f}, {c1, a0, 1.0f, 0.0f}, {s.corners[2], a1, 1.0f, 1.0f}, {s.corners[3], a1, 0.0f, 1.0f}};
        for (int i : {0, 1, 2, 0, 2, 3}) out[n++] = quad[i];
        previous = &s;
    }
    return n;
}
