// Camera and viewport application.
//
// Making a camera current ends here: the viewport that changed since it was
// last applied goes to the device, and the camera's view and projection
// become the device's transforms. A viewport may reach beyond the screen
// (split screens sliding in, a shaking camera): the device gets the part
// that lies on the screen, and the clip correction (a scale and an offset
// of the projection) keeps the picture as the whole rectangle would have
// shown it. A viewport wholly off the screen gives an empty device viewport
// and the neutral correction.
//
// The screen matrix maps clip space to pixels and depth; the 2D mapping
// factors derive from the viewport's 2D ranges. The box test transforms a
// box's eight corners into view space, four at a time on the scalar path or
// all eight at once on the vector unit; the two paths compute the same
// products in the same order, so their outcodes agree.
#include "vx2api/vx3d/vxcamapply.h"

#include <cstring>

#include "pc/d3dcalls.h"
#include "vx2api/vx3d/pc/vxprim.h"
#include "vx2api/vx3d/vxcamera.h"
#include "vx2api/vx3d/vxviewport.h"
#include "vx2api/vxmath/vxtrig.h"

#if defined(__SSE__)
#include <xmmintrin.h>
#endif

namespace {

constexpr f32 kDepthRange = 16777215.0f;  // 24-bit depth
#if defined(__SSE__)
int g_vectorPath = 1;
#else
int g_vectorPath = 0;
#endif

void ToDevice(D3dMatrix* out, const VuMtx* m) { std::memcpy(out->m, m->m, sizeof m->m); }

// One 2D mapping axis: the range 0..1 maps whole (the second factor the
// viewport's extent in 1/65536 of a sixteenth); any other by its length.
void MappingFactors(f32 start, f32 end, s32 extent16, f32* factor, f32* second) {
    if (start == 0.0f && end == 1.0f) {
        *factor = 1.0f;
        *second = (f32)extent16 / 65536.0f;
    } else {
        const f32 length = end - start;
        *factor = *second = length != 0.0f ? 1.0f / length : 0.0f;
    }
}

}  // namespace

void VxRndrApplyViewport() {
    VxViewportState& v = VxRndrViewport;
    if (!v.pending) return;
    v.clipScale[0] = v.clipScale[1] = 1.0f;
    v.clipOffset[0] = v.clipOffset[1] = 0.0f;
    const s64 w16 = (s64)VxRndrScreen.width * 16, h16 = (s64)VxRndrScreen.height * 16;
    const s64 x = v.x16, y = v.y16, w = v.w16, h = v.h16;
    s64 px = 0, py = 0, pw = 0, ph = 0;
    if (x + w >= 0 && x < w16 && y + h >= 0 && y < h16) {
        s64 cx = x, cw = w, cy = y, ch = h;
        if (cx < 0) {
            cw += cx;
            cx = 0;
        }
        if (cx + cw > w16) cw = w16 - cx;
        if (cy < 0) {
            ch += cy;
            cy = 0;
        }
        if (cy + ch > h16) ch = h16 - cy;
        if (cw > 0 && ch > 0) {
            v.clipScale[0] = (f32)w / (f32)cw;
            v.clipScale[1] = (f32)h / (f32)ch;
            v.clipOffset[0] = (f32)(w - cw) / (f32)cw;
            v.clipOffset[1] = -(f32)(h - ch) / (f32)ch;
            if (x < 0) v.clipOffset[0] = -v.clipOffset[0];
            if (y < 0) v.clipOffset[1] = -v.clipOffset[1];
            px = cx;
            py = cy;
            pw = cw;
            ph = ch;
        }
    }
    v.pending = 0;
    D3dViewport d{(u32)(px / 16), (u32)(py / 16), (u32)(pw / 16), (u32)(ph / 16), v.minZ, v.maxZ};
    d3dSetViewport(&d);
    VxRndr2DMatrix = VxMtxIdentity;
    VxRndrUpdateScreenMatrix();
    MappingFactors(v.value[VX_VP_RANGE_X0], v.value[VX_VP_RANGE_X1], v.w16, &v.value[VX_VP_FACTOR0],
                   &v.value[VX_VP_FACTOR0 + 2]);
    MappingFactors(v.value[VX_VP_RANGE_Y0], v.value[VX_VP_RANGE_Y1], v.h16, &v.value[VX_VP_FACTOR0 + 1],
                   &v.value[VX_VP_FACTOR0 + 3]);
}

void VxRndrInitViewport() {
    D3dViewport d{};
    d3dGetViewport(&d);
    VxViewportState& v = VxRndrViewport;
    v.x16 = (s32)d.x * 16;
    v.y16 = (s32)d.y * 16;
    v.w16 = (s32)d.width * 16;
    v.h16 = (s32)d.height * 16;
    v.minZ = d.minZ;
    v.maxZ = d.maxZ;
    static constexpr f32 kStart[6] = {0.5f, 0.5f, 0.0f, 0.0f, 1.0f, 1.0f};
    std::memcpy(v.value, kStart, sizeof kStart);
    v.pending = 1;
    VxRndrApplyViewport();
}

void VxRndrUpdateScreenMatrix() {
    const f32 w = (f32)VxRndrScreen.width, h = (f32)VxRndrScreen.height, z0 = VxRndrViewport.minZ;
    VuMtx& s = VxRndrViewport.screen;
    VxMtxSetZero(&s);
    s.m[0] = w / 2.0f;
    s.m[5] = -h / 2.0f;
    s.m[10] = kDepthRange - z0;
    s.m[12] = w / 2.0f;
    s.m[13] = h / 2.0f;
    s.m[14] = z0;
    s.m[15] = 1.0f;
}

void VxCameraApply(const VuMtx* view, const VuMtx* projection) {
    D3dMatrix m;
    // A camera set while the loader thread makes textures (the loading
    // screen) must not meet it inside the device.
    d3dLock();
    if (view) {
        ToDevice(&m, view);
        d3dSetTransform(D3DTS_VIEW, &m);
    }
    if (projection) {
        ToDevice(&m, projection);
        d3dSetTransform(D3DTS_PROJECTION, &m);
    }
    d3dUnlock();
}

void VxCameraProjection(VuMtx* out, f32 fov, f32 aspect, f32 zNear, f32 zFar) {
    if (!out) return;
    const VxAngle a = (VxAngle)(fov * 0.5f * VX_RADIANS_TO_ANGLE);
    const f32 c = VxAngCos(a) / VxAngSin(a);
    const f32 q = zFar / (zFar - zNear);
    VxMtxSetZero(out);
    out->m[0] = c * aspect;
    out->m[5] = c;
    out->m[10] = q;
    out->m[11] = 1.0f;
    out->m[14] = -q * zNear;
    const VxViewportState& vp = VxRndrViewport;
    out->m[0] *= vp.clipScale[0];
    out->m[5] *= vp.clipScale[1];
    out->m[8] = vp.clipOffset[0];
    out->m[9] = vp.clipOffset[1];
}

void VxCameraTransformPoints(VxVec* out, const VxVec* points, s32 count, const VuMtx* matrix) {
    if (!out || !points || !matrix || count < 1) return;
    const f32* a = matrix->m;
    s32 i = 0;
    for (; i + 4 <= count; i += 4)
        for (int k = 0; k < 4; ++k) {
            const VxVec p = points[i + k];
            out[i + k] = VxVec{p.x * a[0] + p.y * a[4] + p.z * a[8] + a[12], p.x * a[1] + p.y * a[5] + p.z * a[9] + a[13],
                               p.x * a[2] + p.y * a[6] + p.z * a[10] + a[14]};
        }
    for (; i < count; ++i) {
        const VxVec p = points[i];
        out[i] = VxVec{p.x * a[0] + p.y * a[4] + p.z * a[8] + a[12], p.x * a[1] + p.y * a[5] + p.z * a[9] + a[13],
                       p.x * a[2] + p.y * a[6] + p.z * a[10] + a[14]};
    }
}

void VxCameraTransformPoints8(VxVec* out, const VxVec* points, const VuMtx* matrix) {
    if (!out || !points || !matrix) return;
#if defined(__SSE__)
    const f32* a = matrix->m;
    for (int half = 0; half < 2; ++half) {
        const VxVec* p = points + half * 4;
        const __m128 x = _mm_setr_ps(p[0].x, p[1].x, p[2].x, p[3].x);
        const __m128 y = _mm_setr_ps(p[0].y, p[1].y, p[2].y, p[3].y);
        const __m128 z = _mm_setr_ps(p[0].z, p[1].z, p[2].z, p[3].z);
        alignas(16) f32 r[3][4];
        for (int c = 0; c < 3; ++c) {
            __m128 v = _mm_add_ps(_mm_mul_ps(x, _mm_set1_ps(a[c])), _mm_mul_ps(y, _mm_set1_ps(a[4 + c])));
            v = _mm_add_ps(v, _mm_mul_ps(z, _mm_set1_ps(a[8 + c])));
            v = _mm_add_ps(v, _mm_set1_ps(a[12 + c]));
            _mm_store_ps(r[c], v);
        }
        for (int k = 0; k < 4; ++k) out[half * 4 + k] = VxVec{r[0][k], r[1][k], r[2][k]};
    }
#else
    VxCameraTransformPoints(out, points, 8, matrix);
#endif
}

int VxCameraSetVectorPath(int on) {
    const int previous = g_vectorPath;
#if defined(__SSE__)
    g_vectorPath = on ? 1 : 0;
#else
    (void)on;
#endif
    return previous;
}

int VxCameraVectorPath() { return g_vectorPath; }
