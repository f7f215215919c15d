// tyremarks: the skid-mark strips (tyremarks.h).
#include "game/vehicles/base/tyremarks.h"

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
    head = (u16)((head + 1) % TYRE_MARK_SEGMENTS);
    count = Grown(count);
    TyreMarkSegment& n = segments[head];
    if (strength <= kOpenStrength) {
        s.BuildQuad();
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

void TyreMarkStrips::Reset() {
    for (TyreMarkStrip& s : strips) s.Empty();
    handedOut = 0;
}
