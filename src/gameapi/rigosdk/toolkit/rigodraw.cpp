// Debug drawing. The primitives only forward to the installed sink, so the
// kit itself never depends on the renderer.
#include "gameapi/rigosdk/toolkit/rigodraw.h"

#include <cmath>

namespace {
// Static storage starts with every pointer null, so drawing before a sink is installed does
// nothing. The wrappers test the pointer they use, which lets a sink supply only some of the
// calls.
RigoDrawSink g_sink;
}

// Keeps a copy, so the caller's struct may go out of scope, but later changes to it have no effect
// until it is installed again.
void RigoDrawSetSink(const RigoDrawSink* sink) {
    g_sink = sink ? *sink : RigoDrawSink{};
}

void RigoDrawText2D(f32 x, f32 y, const char* text, f32 scale, u32 colour) {
    if (!text || !g_sink.text2D) return;
    g_sink.text2D(x, y, text, scale, colour);
}

void RigoDrawSphere(const VuMtx& m, f32 radius, u32 colour) {
    if (g_sink.sphere) g_sink.sphere(m, radius, colour);
}

void RigoDrawOrientedBox(const VuMtx& m, const VxVec& halfExtents, u32 colour) {
    if (g_sink.orientedBox) g_sink.orientedBox(m, halfExtents, colour);
}

void RigoDrawCapsule(const VuMtx& m, f32 halfLength, f32 radius, u32 colour) {
    if (g_sink.capsule) g_sink.capsule(m, halfLength, radius, colour);
}

void RigoDrawLine(const VuVec& a, const VuVec& b, u32 colour) {
    if (g_sink.line) g_sink.line(a, b, colour);
}

// Built from the line call, so it needs no sink entry of its own.
void RigoDrawTriangle(const VuVec& a, const VuVec& b, const VuVec& c, u32 colour) {
    RigoDrawLine(a, b, colour);
    RigoDrawLine(b, c, colour);
    RigoDrawLine(c, a, colour);
}

void RigoDrawBox(const VuVec& min, const VuVec& max, u32 colour) {
    if (g_sink.box) g_sink.box(min, max, colour);
}

namespace {
constexpr f32 kTwoPi = 6.2831853f;
constexpr f32 kLabelRange = 150.0f;
constexpr int kSphereSegments = 12;
constexpr int kConeLines = 10;
constexpr f32 kConeLength = 0.3f;
}  // namespace

void RigoDrawSolidTriangle(const VuVec& a, const VuVec& b, const VuVec& c, u32 colour) {
    if (g_sink.solidTriangle) g_sink.solidTriangle(a, b, c, colour);
}

void RigoDrawMarker(const VuVec& p, f32 s, u32 colour) {
    RigoDrawBox(p.Sub(VuVec(s, s, s)), p.Add(VuVec(s, s, s)), colour);
}

void RigoDrawWireSphere(const VuMtx& m, f32 start, f32 radius, u32 colour) {
    // Rings about the matrix's Y axis, then meridians through its poles.
    auto point = [&](f32 lat, f32 lon) {
        VuVec local(radius * std::cos(lat) * std::cos(lon), radius * std::sin(lat),
                    radius * std::cos(lat) * std::sin(lon));
        return local.TransformedBy(m);
    };
    // One step is 30 degrees. The six rings begin at start, which does not move the meridians.
    // Together they send 72 + 144 = 216 lines.
    const f32 step = kTwoPi / kSphereSegments;
    for (int i = 0; i < kSphereSegments / 2; ++i) {
        const f32 lat = start + i * step;
        for (int j = 0; j < kSphereSegments; ++j) {
            RigoDrawLine(point(lat, j * step), point(lat, (j + 1) * step), colour);
        }
    }
    for (int j = 0; j < kSphereSegments; ++j) {
        for (int i = 0; i < kSphereSegments; ++i) {
            RigoDrawLine(point(i * step, j * step), point((i + 1) * step, j * step), colour);
        }
    }
}

void RigoDrawCone(const VuVec& apex, const VuVec& axis, f32 degrees, u32 colour) {
    VuVec a = axis;
    if (a.Normalise() <= 0.0f) return;
    // The helper axis must not be nearly parallel to a, or the cross product would shrink towards
    // zero and leave u without a reliable direction.
    VuVec h = (a.x > 0.9f || a.x < -0.9f) ? VuVec(0.0f, 1.0f, 0.0f) : VuVec(1.0f, 0.0f, 0.0f);
    VuVec u, v;
    u.Cross(a, h);
    u.Normalise();
    // a and u are perpendicular unit vectors, so v is already unit length.
    v.Cross(a, u);
    const f32 t = degrees * kTwoPi / 360.0f;
    const f32 c = std::cos(t) * kConeLength, s = std::sin(t) * kConeLength;
    VuVec prev, first;
    // Runs one step past the last side line: at i = 10 the angle is back at the start, and only
    // the rim piece that closes the circle is drawn.
    for (int i = 0; i <= kConeLines; ++i) {
        const f32 phi = kTwoPi * (f32)i / kConeLines;
        VuVec end = apex.Add(a.Scale(c)).Add(u.Scale(s * std::cos(phi))).Add(v.Scale(s * std::sin(phi)));
        if (i < kConeLines) RigoDrawLine(apex, end, colour);
        if (i > 0) RigoDrawLine(prev, end, colour);
        prev = end;
    }
}

void RigoDrawLabel3D(const VuVec& p, const char* text, u32 colour) {
    if (!text || !g_sink.camera) return;
    VuMtx vp;
    VuVec eye;
    if (!g_sink.camera(&vp, &eye)) return;
    VuVec d = p.Sub(eye);
    if (d.LengthSq() > kLabelRange * kLabelRange) return;
    // The point is multiplied as a row vector with w = 1, so the translation comes from elements
    // 12 to 15.
    const f32 x = p.x * vp.m[0] + p.y * vp.m[4] + p.z * vp.m[8] + vp.m[12];
    const f32 y = p.x * vp.m[1] + p.y * vp.m[5] + p.z * vp.m[9] + vp.m[13];
    const f32 z = p.x * vp.m[2] + p.y * vp.m[6] + p.z * vp.m[10] + vp.m[14];
    const f32 w = p.x * vp.m[3] + p.y * vp.m[7] + p.z * vp.m[11] + vp.m[15];
    // Must come before the divide: a point behind the camera would otherwise be mirrored into
    // view. The negated form also rejects NaN.
    if (!(w > 0.0f)) return;
    const f32 sx = x / w, sy = y / w, sz = z / w;
    if (sx < -1.0f || sx > 1.0f || sy < -1.0f || sy > 1.0f || sz < 0.0f || sz > 1.0f) return;
    // Maps -1..1 to a 640 by 512 screen with y pointing down: (0, 0) lands at (320, 256) and (-1,
    // 1) at the top left corner.
    RigoDrawText2D(320.0f * sx + 320.0f, 256.0f - 256.0f * sy, text, 1.0f, colour);
}

// Without a view test installed the answer is false, so callers treat the box as out of view.
bool RigoDrawBoxInView(const VuVec& mn, const VuVec& mx, f32 distance) {
    return g_sink.boxInView && g_sink.boxInView(mn, mx, distance);
}
