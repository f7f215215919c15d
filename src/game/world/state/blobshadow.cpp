// blobshadow: the ground shadow of one frame (see blobshadow.h).
#include "game/world/state/blobshadow.h"

#include <cmath>

#include "game/world/state/physcasts.h"
#include "game/world/state/scorchmarks.h"
#include "vx2api/vx3d/pc/vxprim.h"
#include "vx2api/vx3d/vxcamera.h"

// Returns true only when out holds a complete blob. The early refusals, down to the missed ray,
// leave out untouched; the last one, when no triangles are fetched, leaves it overwritten.
bool BlobShadowBuild(const VuVec& position, f32 probeHeight, const VuVec& size, f32 opacity, f32 nearRange,
                     f32 farRange, ScorchMark* out) {
    // The comparisons are negated so that a NaN opacity, height or width is refused as well.
    if (!out || !(opacity > 0.0f) || !(probeHeight > 0.0f) || !(size.x > 0.0f) || !std::isfinite(size.x) ||
        !std::isfinite(size.y))
        return false;
    if (const VxCamera* cam = VxCameraGetCurrent()) {
        const VuVec eye(cam->matrix.m[12], cam->matrix.m[13], cam->matrix.m[14]);
        const f32 d = position.Sub(eye).Length();
        // Both limits are inclusive. With no current camera this test is skipped and the blob is
        // built at any distance.
        if (!(d >= nearRange && d <= farRange)) return false;
    }
    VuVec ground;
    u32 surface = 0;
    if (!PhysRayWithSurface(position, VuVec(0.0f, -1.0f, 0.0f), probeHeight, &ground, &surface)) return false;
    // A blob of the decals' own make: centred its half width above the
    // ground, its box reaching down through it, square to the world.
    ScorchMark& m = *out;
    m = ScorchMark{};
    m.centre = VuVec(ground.x, ground.y + size.x, ground.z);
    m.rotation = 0.0f;
    m.size[0] = size.x;
    m.size[1] = size.y + 2.0f;
    // An unusable z size falls back to the x size, where a bad x or y size refuses the whole blob.
    m.size[2] = size.z > 0.0f && std::isfinite(size.z) ? size.z : size.x;
    m.size[3] = 1.0f;
    ScorchMarkFetch(&g_scorchMarks, &m);
    if (m.triangleCount == 0) return false;
    m.material = SCORCH_SHADOW_CIRCLE;
    const f32 a = opacity > 1.0f ? 1.0f : opacity;
    // Opacity becomes the top byte by truncation: 0.5 gives 127.5, stored as 127. The clamp above
    // keeps it from passing 255.
    for (u16 t = 0; t < m.triangleCount; ++t) m.colours[t] = ((u32)(a * 255.0f) << 24) | (SCORCH_GREY & 0xFFFFFFu);
    return true;
}

void DrawBlobShadow(const VuVec& position, f32 probeHeight, const VuVec& size, f32 opacity, f32 nearRange,
                    f32 farRange) {
    static ScorchMark blob;  // main thread only
    if (!BlobShadowBuild(position, probeHeight, size, opacity, nearRange, farRange, &blob)) return;
    VxRndrBeginPrim3D(VX_PRIM_TRIANGLES, 0, ScorchMarks::GetMaterial(SCORCH_SHADOW_CIRCLE), &VxMtxIdentity);
    ScorchMarkEmit(blob);
    VxRndrEndPrim();
}
