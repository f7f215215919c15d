// Editor shapes in the world.
//
// A light's reach, a fog zone or a burnout spot is shown as a circle that
// always faces the viewer, so it reads the same from every side: its points
// lie in the plane spanned by the current camera's X and Y axes (the first
// two rows of its camera-to-world matrix). Each shape is one immediate line
// primitive; angles come from the engine's sine table, so a shape is drawn
// the same way every frame.
#include "gameapi/edtools/eduishape.h"

#include "vx2api/vx3d/pc/vxgobj.h"
#include "vx2api/vx3d/pc/vxprim.h"
#include "vx2api/vx3d/vxcamera.h"
#include "vx2api/vx3d/vxdrawprim.h"
#include "vx2api/vxmath/vxtrig.h"

namespace {

// The camera's X and Y axes in the world.
void CameraAxes(VxVec* x, VxVec* y) {
    const f32* m = VxCam.camera.matrix.m;
    *x = {m[0], m[1], m[2]};
    *y = {m[4], m[5], m[6]};
}

// centre + a x + b y
void Vertex(const VxVec* centre, const VxVec* x, const VxVec* y, f32 a, f32 b, u32 colour) {
    VxRndrSetVertexColour(colour);
    VxRndrSetVertexUV(0.0f, 0.0f);
    VxRndrAddVertex3D(centre->x + a * x->x + b * y->x, centre->y + a * x->y + b * y->y,
                      centre->z + a * x->z + b * y->z);
}

}  // namespace

void eduiDrawCircle(const VxVec* centre, f32 radius, u32 colour, s32 segments, VxMaterial* material) {
    if (!centre || segments < 1 || segments > EDUI_CIRCLE_SEGMENTS_MAX) return;
    VxVec x, y;
    CameraAxes(&x, &y);
    VxRndrBeginPrim3D(VX_PRIM_LINES, VX_DRAW_FORMAT_PLAIN, material, &VxMtxIdentity);
    for (s32 k = 0; k < segments; ++k) {
        const VxAngle a0 = (VxAngle)(65536 * k / segments);
        const VxAngle a1 = (VxAngle)(65536 * (k + 1) / segments);
        Vertex(centre, &x, &y, radius * VxAngCos(a0), radius * VxAngSin(a0), colour);
        Vertex(centre, &x, &y, radius * VxAngCos(a1), radius * VxAngSin(a1), colour);
    }
    VxRndrEndPrim();
}

void eduiDrawSquare(const VxVec* centre, f32 halfSize, u32 colour, VxMaterial* material) {
    if (!centre) return;
    VxVec x, y;
    CameraAxes(&x, &y);
    const f32 h = halfSize;
    const f32 corners[5][2] = {{-h, -h}, {h, -h}, {h, h}, {-h, h}, {-h, -h}};
    VxRndrBeginPrim3D(VX_PRIM_LINES, VX_DRAW_FORMAT_PLAIN, material, &VxMtxIdentity);
    for (int k = 0; k < 4; ++k) {
        Vertex(centre, &x, &y, corners[k][0], corners[k][1], colour);
        Vertex(centre, &x, &y, corners[k + 1][0], corners[k + 1][1], colour);
    }
    VxRndrEndPrim();
}
