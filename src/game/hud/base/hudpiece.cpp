// Placing a HUD piece in front of the camera (see hudpiece.h).
#include "game/hud/base/hudpiece.h"

#include <cmath>

#include "game/hud/base/hudlayout.h"
#include "vx2api/vx3d/vxcamera.h"
#include "vx2api/vxmath/vxtrig.h"

// Builds a piece's local matrix from its state, then carries it into the world through the
// camera's matrix.
void HUDPieceDraw(const HUDState& c, f32 x, f32 y, VuMtx* out, f32 size, const VxVec* direction) {
    if (!out) return;
    const VxCamera* camera = VxCameraGetCurrent();
    // Declared outside the branch because the camera pointer may refer to it until the final
    // multiply.
    VxCamera fallback;
    if (!camera || !(camera->fov > 0.0f)) {  // no camera made current yet
        VxCameraSetDefaults(&fallback);
        camera = &fallback;
    }
    const f32 aspect = camera->aspect > 0.0f ? camera->aspect : 0.75f;
    const f32 k = std::tan(camera->fov * 0.5f) * g_hudLayout.pieceDepth;
    // With a 90 degree view the slope is 1 and k is 0.65, so x = 1 at aspect 0.75 lands at about
    // 0.87.
    const VxVec place{(c.position[0] + x) * k / aspect, (c.position[1] + y) * k, 1.0f};

    const f32 s = c.scale * (size != 0.0f ? size : 1.0f) * g_hudLayout.hudScale;
    VuMtx local;
    const VxVec scale{s, s, s};
    VxMtxSetScale(&local, &scale);
    VxMtxRotateX(&local, c.rotation[0]);
    VxMtxRotateY(&local, c.rotation[1]);
    VxMtxRotateZ(&local, c.rotation[2]);
    if (direction) VxMtxRotateZ(&local, VxAngAtan2(direction->x, direction->z));
    VxMtxTranslate(&local, &place);
    VxMtxMul(out, &local, &camera->matrix);
}
