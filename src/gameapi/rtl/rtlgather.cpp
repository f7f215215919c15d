// One record serves the view: the search fills it, the prepare step hands
// it to the renderer, and its ambient is what the level's lighting update
// sets as the renderer's ambient light. Main thread only, like the search.
#include "gameapi/rtl/rtlgather.h"

#include <cmath>

namespace {

RtlObjectLight g_view;
bool g_made;

RtlObjectLight& View() {
    if (!g_made) {
        RtlObjectLightInit(&g_view);
        g_made = true;
    }
    return g_view;
}

}  // namespace

void LightGatherSearch(const RtlLightSet* set, const VxVec* position, f32 scale) {
    if (!position) return;
    LightSearch(set, &View(), position, nullptr, -1, scale);
}

f32 LightGatherBlend() { return View().shadowSmoothing; }

void LightGatherSetBlend(f32 blend) {
    if (std::isnan(blend)) return;
    View().shadowSmoothing = blend < 0.0f ? 0.0f : blend > 1.0f ? 1.0f : blend;
}

void LightGatherPrepare() { LightApplyToRenderer(&View()); }

void LightGatherAmbient(f32 colour[3]) {
    if (!colour) return;
    const VxVec& a = View().ambient;
    colour[0] = a.x;
    colour[1] = a.y;
    colour[2] = a.z;
}

const RtlObjectLight* LightGatherRecord() { return &View(); }

void LightGatherReset() {
    RtlObjectLightInit(&g_view);
    g_made = true;
}
