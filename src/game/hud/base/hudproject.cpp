// Projecting world points onto the HUD's screen (see hudproject.h).
#include "game/hud/base/hudproject.h"

#include <cmath>

#include "vx2api/vx3d/vxcamera.h"

// Turns a world point into camera space, then divides by depth and view slope to reach screen
// units.
f32 HudProjectToScreen(const VuVec& p, f32* x, f32* y) {
    VxCamera fallback;
    const VxCamera* c = VxCameraGetCurrent();
    if (!c || !(c->fov > 0.0f)) {  // no camera made current yet
        VxCameraSetDefaults(&fallback);
        c = &fallback;
    }
    const f32* m = c->matrix.m;
    const f32 dx = p.x - m[12], dy = p.y - m[13], dz = p.z - m[14];
    // Dot products with the matrix's axis rows undo the camera's turn without inverting the
    // matrix.
    const f32 cx = dx * m[0] + dy * m[1] + dz * m[2];
    const f32 cy = dx * m[4] + dy * m[5] + dz * m[6];
    const f32 cz = dx * m[8] + dy * m[9] + dz * m[10];
    const f32 tanV = std::tan(c->fov * 0.5f);
    const f32 tanH = c->aspect > 0.0f ? tanV / c->aspect : tanV;
    f32 depth = std::fabs(cz);
    if (depth < 1.0e-4f) depth = 1.0e-4f;
    // With tanV 1, aspect 0.75, cx 1 and depth 2, x is 320 + 120 = 440.
    if (x) *x = 320.0f + 320.0f * cx / (depth * tanH);
    if (y) *y = 240.0f - 240.0f * cy / (depth * tanV);
    return cz;
}
