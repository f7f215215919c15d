// Colour blends (see colourlerp.h).
#include "game/vehicles/base/colourlerp.h"

u32 ColourLerp(u32 a, u32 b, f32 t) {
    // Only NaN differs from itself; it becomes 0 and gives a.
    if (!(t == t) || t < 0.0f) t = 0.0f;
    if (t > 1.0f) t = 1.0f;
    u32 out = 0xff000000u;
    for (int shift = 0; shift < 24; shift += 8) {
        const f32 ca = (f32)((a >> shift) & 0xff), cb = (f32)((b >> shift) & 0xff);
        // Adding a half rounds to nearest: 0 to 255 at 0.5 gives 128.
        f32 c = ca + (cb - ca) * t + 0.5f;
        c = c < 0.0f ? 0.0f : (c > 255.0f ? 255.0f : c);
        out |= ((u32)c & 0xff) << shift;
    }
    return out;
}
