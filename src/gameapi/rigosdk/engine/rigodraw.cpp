// Debug drawing. Colours are ARGB words. The primitives only forward to the
// installed sink, so the kit itself never depends on the renderer.
#include "gameapi/rigosdk/engine/rigodraw.h"

namespace {
RigoDrawSink g_sink;
}

void RigoDrawSetSink(const RigoDrawSink* sink) {
    g_sink = sink ? *sink : RigoDrawSink{};
}

void RigoDrawText2D(f32 x, f32 y, const char* text, f32 scale, u32 colour) {
    if (!text || !g_sink.text2D) return;
    g_sink.text2D(x, y, text, scale, colour);
}
