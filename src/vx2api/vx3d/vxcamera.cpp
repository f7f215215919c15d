// Cameras.
//
// A VxCamera says where the world is seen from (a camera-to-world matrix
// whose Z axis looks forward), how wide (vertical field of view and the
// height-to-width aspect) and how deep (near and far planes), with a shift
// and a scale of the projection and a per-axis scale of the view for
// cut-scenes and editors. Making a camera current computes, once, everything
// later queries read: the view matrix (the rigid inverse, scaled), a
// left-handed perspective projection adjusted by the viewport's clip
// correction, their products, the half-angle tangents, the side planes in
// camera space and the frustum in world space (side planes as the columns
// of one matrix so a box is tested with two transforms, the guard band 4096
// pixels wide and high, near and far), each beside its absolute-value copy.
//
// Angles come from the engine's sine table. No query checks its camera: a
// near plane of 0 or an aspect of 0 divide by zero, so callers keep near
// above 0 and the aspect non-zero. Main thread only.
#include "vx2api/vx3d/vxcamera.h"

#include <cstring>

#include "vx2api/vx3d/pc/vxdlist.h"
#include "vx2api/vx3d/pc/vxrndr.h"
#include "vx2api/vx3d/vxcamapply.h"
#include "vx2api/vx3d/vxscenehooks.h"
#include "vx2api/vx3d/vxviewport.h"
#include "vx2api/vxcore/vxmem.h"
#include "vx2api/vxmath/vxscalar.h"
#include "vx2api/vxmath/vxtrig.h"
#include "vx2api/vxmath/vxvec.h"

VxCameraState VxCam;

namespace {

void HalfAngle(f32 fov, f32* s, f32* c) {
    VxAngle a = (VxAngle)(fov * 0.5f * VX_RADIANS_TO_ANGLE);
    *s = VxAngSin(a);
    *c = VxAngCos(a);
}

void AbsMatrix(VuMtx* out, const VuMtx* m) {
    for (int i = 0; i < 16; ++i) out->m[i] = VxFAbs(m->m[i]);
}

// A side-plane matrix: columns right, left, top, bottom for horizontal and
// vertical tangents h and t, in camera space; row 3 stays zero.
void SidePlanes(VuMtx* out, f32 h, f32 t, f32 zNear) {
    const f32 a = 1.0f / (zNear * VxSqrt(h * h + 1.0f));
    const f32 b = 1.0f / (zNear * VxSqrt(t * t + 1.0f));
    VxMtxSetZero(out);
    out->m[0] = -a * zNear;
    out->m[1] = a * zNear;
    out->m[6] = -b * zNear;
    out->m[7] = b * zNear;
    out->m[8] = a * h * zNear;
    out->m[9] = a * h * zNear;
    out->m[10] = b * t * zNear;
    out->m[11] = b * t * zNear;
}

void BuildProjection(VuMtx* p, const VxCamera* c) {
    // A viewport that reaches beyond the screen keeps its projection for
    // its visible part; the camera's own scale and shift come on top.
    VxCameraProjection(p, c->fov, c->aspect, c->zNear, c->zFar);
    p->m[0] *= c->scaleX;
    p->m[5] *= c->scaleY;
    p->m[8] += c->offsetX;
    p->m[9] += c->offsetY;
}

void BuildFrustum(VxCameraState* st) {
    const VxCamera& c = st->camera;
    f32 s, co;
    HalfAngle(c.fov, &s, &co);
    st->tanV = s / co;
    st->tanH = st->tanV / c.aspect;
    const f32 w = (f32)(VxRndrScreen.width ? VxRndrScreen.width : 1);
    const f32 h = (f32)(VxRndrScreen.height ? VxRndrScreen.height : 1);
    st->guardTanH = st->tanH * VX_CAMERA_GUARD_BAND / w;
    st->guardTanV = st->tanV * VX_CAMERA_GUARD_BAND / h;

    const f32 a = 1.0f / VxSqrt(st->tanH * st->tanH + 1.0f);
    VuMtx& cp = st->sidePlanes;
    VxMtxSetZero(&cp);
    cp.m[0] = -a;                      // x components
    cp.m[1] = a;
    cp.m[6] = co;                      // y components
    cp.m[7] = -co;
    cp.m[8] = st->tanH * a;            // z components
    cp.m[9] = st->tanH * a;
    cp.m[10] = s;
    cp.m[11] = s;

    VuMtx local;
    SidePlanes(&local, st->tanH, st->tanV, c.zNear);
    VxMtxMulD3DX(&st->frustum, &st->view, &local);
    AbsMatrix(&st->frustumAbs, &st->frustum);
    SidePlanes(&local, st->guardTanH, st->guardTanV, c.zNear);
    VxMtxMulD3DX(&st->guard, &st->view, &local);
    AbsMatrix(&st->guardAbs, &st->guard);

    VxVec z, pos;
    VxMtxGetZAxis(&c.matrix, &z);
    VxMtxGetTranslation(&c.matrix, &pos);
    const f32 pz = VxVecDot(&pos, &z);
    st->farPlane = VxPlane{-z.x, -z.y, -z.z, c.zFar + pz};
    st->nearPlane = VxPlane{z.x, z.y, z.z, -pz - c.zNear};
    st->farAbs = VxPlane{VxFAbs(z.x), VxFAbs(z.y), VxFAbs(z.z), 0.0f};
    st->nearAbs = st->farAbs;
}

// Distance of a point to the plane i of a column-plane matrix, and the reach
// of a box's half extents across it.
f32 ColumnDistance(const VuMtx* m, int i, const VxVec* p) {
    return p->x * m->m[i] + p->y * m->m[4 + i] + p->z * m->m[8 + i] + m->m[12 + i];
}
f32 ColumnReach(const VuMtx* abs, int i, const VxVec* e) {
    return e->x * abs->m[i] + e->y * abs->m[4 + i] + e->z * abs->m[8 + i];
}
f32 PlaneDistance(const VxPlane* p, const VxVec* v) { return p->a * v->x + p->b * v->y + p->c * v->z + p->d; }
f32 PlaneReach(const VxPlane* abs, const VxVec* e) { return abs->a * e->x + abs->b * e->y + abs->c * e->z; }

const VuMtx* ViewSource() { return &VxCam.view; }
const VuMtx* ProjectionSource() { return &VxCam.projection; }
u32 ScreenWidth() { return VxRndrScreen.width; }
u32 ScreenHeight() { return VxRndrScreen.height; }

}  // namespace

void VxCameraSystemInit() {
    VxRndrCameraSource source{ViewSource, ProjectionSource, VxRndrGetViewportPos, VxRndrGetViewportSize,
                              ScreenWidth, ScreenHeight};
    VxRndrSetCameraSource(&source);
    VxCamera c;
    VxCameraSetDefaults(&c);
    VxCameraSet(&c);
}

void VxCameraSetDefaults(VxCamera* c) {
    if (!c) return;
    std::memset(c, 0, sizeof *c);
    VxMtxSetIdentity(&c->matrix);
    c->fov = VX_CAMERA_DEFAULT_FOV;
    c->aspect = VX_CAMERA_DEFAULT_ASPECT;
    c->zNear = VX_CAMERA_DEFAULT_NEAR;
    c->zFar = VX_CAMERA_DEFAULT_FAR;
    c->scaleX = c->scaleY = 1.0f;
    c->viewScale = VxVec{1.0f, 1.0f, 1.0f};
}

VxCamera* VxCameraCreate() {
    VxCamera* c = (VxCamera*)VxMemAlloc(sizeof(VxCamera), "vxcamera", __LINE__);
    VxCameraSetDefaults(c);
    return c;
}

void VxCameraDestroy(VxCamera* camera) {
    if (camera) VxMemFree(camera, "vxcamera", __LINE__);
}

void VxCameraSet(const VxCamera* camera) {
    if (!camera) return;
    VxCameraState& st = VxCam;
    st.camera = *camera;
    const VxSceneHooks* hooks = VxSceneGetHooks();
    VxRndrApplyViewport();

    VxMtxInvRigid(&st.view, &st.camera.matrix);
    const VxVec& vs = st.camera.viewScale;
    for (int r = 0; r < 4; ++r) {
        st.view.m[r * 4 + 0] *= vs.x;
        st.view.m[r * 4 + 1] *= vs.y;
        st.view.m[r * 4 + 2] *= vs.z;
    }
    BuildProjection(&st.projection, &st.camera);
    st.screen = VxRndrViewport.screen;
    VxMtxMulD3DX(&st.viewProj, &st.view, &st.projection);
    VxMtxMulD3DX(&st.viewProjScreen, &st.viewProj, &st.screen);
    BuildFrustum(&st);

    // The block's camera part follows the camera; a new camera makes the
    // occluder set stale (the occluders' module says whether they are on).
    VxRndrState.rev.word0 = 0;
    VxRndrState.rev.word1 = 0;
    VxRndrUpdateCameraState();
    if (hooks->occludersInvalidate) hooks->occludersInvalidate();

    VxMtxMulD3DX(&st.viewProjTest, &st.viewProj, &VxRndrViewport.postProjection);
    st.viewProjTest2 = st.viewProjTest;
    VxCameraApply(&st.view, &st.projection);
}

const VxCamera* VxCameraGetCurrent() { return &VxCam.camera; }

void VxCameraCopyCurrent(VxCamera* out) {
    if (out) *out = VxCam.camera;
}

const VuMtx* VxCameraGetViewMatrix() { return &VxCam.view; }
const VuMtx* VxCameraGetProjMatrix() { return &VxCam.projection; }
const VuMtx* VxCameraGetViewProjMatrix() { return &VxCam.viewProjTest; }
const VuMtx* VxCameraGetViewProjScreenMatrix() { return &VxCam.viewProjScreen; }

void VxCameraGetViewProjMatrices(VuMtx* a, VuMtx* b) {
    if (a) *a = VxCam.viewProjTest;
    if (b) *b = VxCam.viewProjTest2;
}

void VxCameraGetPosition(VxVec* out) {
    if (out) VxMtxGetTranslation(&VxCam.camera.matrix, out);
}

f32 VxCameraDistanceSq(const VxVec* point) {
    VxVec p;
    VxCameraGetPosition(&p);
    return VxVecDistSqNoDiff(&p, point);
}

f32 VxCameraDistance(const VxVec* point) { return VxSqrt(VxCameraDistanceSq(point)); }

void VxCameraProjectPoints(VxVec* out, const VxVec* points, s32 count, const VuMtx* matrix) {
    if (!out || !points || count < 1) return;
    VuMtx m = VxCam.viewProjTest;
    if (matrix) VxMtxMulD3DX(&m, matrix, &VxCam.viewProjTest);
    for (s32 i = 0; i < count; ++i) VxVecMtxTransformProject(&out[i], &points[i], &m);
}

int VxCameraSphereCulled(const VxVec* centre, f32 radius, const VuMtx* objectMatrix) {
    VxVec p = *centre;
    if (objectMatrix) VxVecMtxTransform(&p, &p, objectMatrix);
    VxVecMtxTransform(&p, &p, &VxCam.view);
    const VxCamera& c = VxCam.camera;
    if (p.z - c.zNear + radius < 0.0f || c.zFar - p.z + radius < 0.0f) return 1;
    for (int i = 0; i < 4; ++i)
        if (ColumnDistance(&VxCam.sidePlanes, i, &p) < -radius) return 1;
    return 0;
}

s32 VxCameraPointsOutcode(const VxVec* points, s32 count, const VuMtx* matrix) {
    if (count < 1 || !points) return -1;
    VuMtx m = VxCam.view;
    if (matrix) VxMtxMul(&m, matrix, &VxCam.view);
    const VxCamera& c = VxCam.camera;
    const f32 h = VxCam.tanH, t = VxCam.tanV;
    s32 all = -1;
    for (s32 i = 0; i < count; ++i) {
        VxVec p;
        VxVecMtxTransform(&p, &points[i], &m);
        s32 code = p.z < c.zNear ? 0x20 : 0;
        if (p.z > c.zFar) code = code ? 0x30 : 0x10;
        if (p.x < -h * p.z) code |= 1;
        if (p.x > h * p.z) code |= 2;
        if (p.y < -t * p.z) code |= 8;
        if (p.y > t * p.z) code |= 4;
        all &= code;
    }
    return all;
}

int VxCameraTestBoxFar(const VxVec* centre, const VxVec* halfExtents, f32 farDistance) {
    VxCameraState& st = VxCam;
    VxPlane farPlane = st.farPlane;
    if (farDistance != 0.0f) {
        VxVec z, pos;
        VxMtxGetZAxis(&st.camera.matrix, &z);
        VxMtxGetTranslation(&st.camera.matrix, &pos);
        farPlane.d = farDistance + VxVecDot(&pos, &z);
    }
    f32 d[4], e[4];
    for (int i = 0; i < 4; ++i) {
        d[i] = ColumnDistance(&st.frustum, i, centre);
        e[i] = ColumnReach(&st.frustumAbs, i, halfExtents);
        if (d[i] < -e[i]) return 0;
    }
    if (PlaneDistance(&st.nearPlane, centre) < -PlaneReach(&st.nearAbs, halfExtents)) return 0;
    if (PlaneDistance(&farPlane, centre) < -PlaneReach(&st.farAbs, halfExtents)) return 0;
    if (d[0] >= e[0] && d[1] >= e[1] && d[2] >= e[2] && d[3] >= e[3]) return 1;
    for (int i = 0; i < 4; ++i)
        if (ColumnDistance(&st.guard, i, centre) < ColumnReach(&st.guardAbs, i, halfExtents)) return 2;
    return 1;
}

int VxCameraTestBox(const VxVec* minimum, const VxVec* maximum, const VuMtx* matrix, f32 farDistance, int) {
    const VxCameraState& st = VxCam;
    if (st.cullingOff) return 1;
    if (!minimum || !maximum) return 0;
    const f32 zFar = farDistance != 0.0f ? farDistance : st.farOverride != 0.0f ? st.farOverride : st.camera.zFar;
    VuMtx m = st.view;
    if (matrix && VxMtxCompare(matrix, &VxMtxIdentity) != 0) VxMtxMul(&m, matrix, &st.view);
    VxVec corners[8], p[8];
    for (int i = 0; i < 8; ++i)
        corners[i] = VxVec{(i & 1) ? maximum->x : minimum->x, (i & 2) ? maximum->y : minimum->y,
                           (i & 4) ? maximum->z : minimum->z};
    if (VxCameraVectorPath())
        VxCameraTransformPoints8(p, corners, &m);
    else
        VxCameraTransformPoints(p, corners, 8, &m);
    const f32 h = st.tanH, t = st.tanV, zNear = st.camera.zNear;
    s32 all = -1, any = 0;
    for (const VxVec& q : p) {
        s32 code = 0;
        if (q.z < zNear) code |= 0x20;
        if (q.z > zFar) code |= 0x10;
        if (q.x < -q.z * h) code |= 0x01;
        if (q.x > q.z * h) code |= 0x02;
        if (q.y < -q.z * t) code |= 0x08;
        if (q.y > q.z * t) code |= 0x04;
        all &= code;
        any |= code;
    }
    if (all) return 0;
    return any ? 2 : 1;
}

void VxCameraScreenToRay(f32 sx, f32 sy, VxVec* nearPoint, VxVec* farPoint, const VxCamera* camera) {
    const VxCamera* c = camera ? camera : &VxCam.camera;
    f32 s, co;
    HalfAngle(c->fov, &s, &co);
    const f32 t = s / co;
    const f32 x = ((2.0f * sx - 1.0f) / c->aspect) * t;
    const f32 y = (1.0f - 2.0f * sy) * t;
    VxVec n{x * c->zNear, y * c->zNear, c->zNear};
    VxVec f{x * c->zFar, y * c->zFar, c->zFar};
    if (nearPoint) VxVecMtxTransform(nearPoint, &n, &c->matrix);
    if (farPoint) VxVecMtxTransform(farPoint, &f, &c->matrix);
}

void VxCameraFacingMatrix(VuMtx* out, const VxVec* position) { VxRndrFacingMatrix(out, &VxCam.view, position); }
