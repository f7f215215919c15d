// An object's lights to the renderer (see renderobjectlights.h).
#include "game/shell/renderobjectlights.h"

#include "game/shell/renderhooks.h"

// Repacks the colour vectors into the float triples the hook takes, passes the directions through
// unchanged, then sends the ambient colour with 1 as its fourth value. Each hook is tested
// separately, so either may be absent.
void RenderSetObjectLights(const VxVec directions[RENDER_OBJECT_LIGHTS], const VxVec colours[RENDER_OBJECT_LIGHTS],
                           const VxVec& ambient) {
    const ShellRenderHooks& h = g_shellRender;
    if (h.storeDirectionalLights) {
        f32 c[RENDER_OBJECT_LIGHTS][3];
        for (int i = 0; i < RENDER_OBJECT_LIGHTS; ++i) c[i][0] = colours[i].x, c[i][1] = colours[i].y, c[i][2] = colours[i].z;
        h.storeDirectionalLights(directions, c, RENDER_OBJECT_LIGHTS);
    }
    if (h.setAmbient) {
        const f32 a[4] = {ambient.x, ambient.y, ambient.z, 1.0f};
        h.setAmbient(a);
    }
}
