// The matrix operations of VFX keys (see vfxmatrix.h). A key acts at
// world = key matrix x play matrix (row vectors, translation in row 3).
#include "game/fx/vfxmatrix.h"

#include "vx2api/vx3d/vxcamera.h"
#include "vx2api/vxmath/vxvec.h"

namespace {

VxVec Row(const VuMtx* m, int r) { return VxVec{m->m[4 * r], m->m[4 * r + 1], m->m[4 * r + 2]}; }

void SetRow(VuMtx* m, int r, const VxVec& v, f32 scale) {
    m->m[4 * r] = v.x * scale;
    m->m[4 * r + 1] = v.y * scale;
    m->m[4 * r + 2] = v.z * scale;
    m->m[4 * r + 3] = 0.0f;
}

void Face(VuMtx* m, bool aboutY) {
    if (!m) return;
    const VxVec r0 = Row(m, 0), r1 = Row(m, 1), r2 = Row(m, 2);
    const f32 l0 = VxVecLength(&r0), l1 = VxVecLength(&r1), l2 = VxVecLength(&r2);
    const VuMtx& camera = VxCameraGetCurrent()->matrix;
    VxVec forward{camera.m[12] - m->m[12], camera.m[13] - m->m[13], camera.m[14] - m->m[14]};
    if (aboutY) forward.y = 0.0f;
    VxVecNormalise(&forward, &forward);
    const VxVec up{0.0f, 1.0f, 0.0f};
    VxVec right, newUp;
    // The cross of up with a forward that leans up or down is shorter than
    // 1: made unit, so that each axis ends at its kept length.
    VxVecCross(&right, &up, &forward);
    VxVecNormalise(&right, &right);
    VxVecCross(&newUp, &forward, &right);
    SetRow(m, 0, right, l0);
    SetRow(m, 1, newUp, l1);
    SetRow(m, 2, forward, l2);
    m->m[15] = 1.0f;
}

}  // namespace

void VfxMtxMul(VuMtx* out, const VuMtx* a, const VuMtx* b) { VxMtxMul(out, a, b); }

void VfxMtxSetRotateX(VuMtx* matrix, VxAngle angle) {
    if (matrix) VxMtxSetRotateX(matrix, angle);
}

void VfxMtxSetRotateZ(VuMtx* matrix, VxAngle angle) {
    if (matrix) VxMtxSetRotateZ(matrix, angle);
}

void VfxMtxPostRotateZ(VuMtx* matrix, VxAngle angle) {
    if (matrix) VxMtxRotateZ(matrix, angle);
}

f32 VfxMatrixScale(const VuMtx* matrix) {
    if (!matrix) return 1.0f;
    const VxVec r1 = Row(matrix, 1);
    return VxVecLength(&r1);
}

void VfxFaceCamera(VuMtx* matrix) { Face(matrix, false); }

void VfxFaceCameraY(VuMtx* matrix) { Face(matrix, true); }
