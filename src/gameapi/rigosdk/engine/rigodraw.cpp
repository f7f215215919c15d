// Debug drawing. The primitives only forward to the installed sink, so the
// kit itself never depends on the renderer.
#include "gameapi/rigosdk/engine/rigodraw.h"

namespace {
// Shared by all the primitives below; an entry that is null turns its primitive into a no-op,
// hence the test before each call.
RigoDrawSink g_sink;
}

// Copies the table, so the caller's struct need not outlive the call; null resets the sink to its
// defaults.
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

// Needs no sink entry of its own: three edges go through the line entry, giving an outline that
// closes from c back to a.
void RigoDrawTriangle(const VuVec& a, const VuVec& b, const VuVec& c, u32 colour) {
    RigoDrawLine(a, b, colour);
    RigoDrawLine(b, c, colour);
    RigoDrawLine(c, a, colour);
}

void RigoDrawBox(const VuVec& min, const VuVec& max, u32 colour) {
    if (g_sink.box) g_sink.box(min, max, colour);
}
