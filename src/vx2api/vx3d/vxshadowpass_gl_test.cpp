// The screen-space shadow on the OpenGL device: a prepared shadow map
// darkens the part of a floor it covers and leaves the rest lit.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "pc/d3dcalls.h"
#include "pc/d3dcore.h"
#include "pc/vxpcvdecl.h"
#include "platform/d3d9/d3d9gl_testkit.h"
#include "vx2api/vx3d/pc/vxbuiltin.h"
#include "vx2api/vx3d/pc/vxpass.h"
#include "vx2api/vx3d/pc/vxsurface.h"
#include "vx2api/vx3d/vxcamera.h"
#include "vx2api/vx3d/vxshadowmap.h"
#include "vx2api/vx3d/vxshadowpass.h"
#include "vx2api/vx3d/vxviewport.h"
#include "vx2api/vxmath/vxmtx.h"
#include "vx2api/vxmath/vxtrig.h"

namespace {

constexpr u32 kSize = 64;

// A camera facing a wall (z = 0) from the distance where the wall's depth
// is exactly what a clear of the depth buffer to 0xF0 leaves (240 / 255),
// its normal facing the camera, the sun falling at 45 degrees: then every
// buffer the pass reads can be made by clears. The map holds the nearest
// depth over the part of the wall left of the screen's centre.
TEST(ShadowPassGl, AMapDarkensTheFloorItCoversAndLeavesTheRestLit) {
    GL_DEVICE_OR_SKIP(gl, kSize, kSize);
    VxSineTableInit();
    VxPcDev = VxPcDevice{};
    VxPcDev.d3d = gl.d3d;
    VxPcDev.device = gl.dev;
    VxPcDev.device->GetDeviceCaps(&VxPcDev.caps);
    VxPcDev.present.backBufferWidth = kSize;
    VxPcDev.present.backBufferHeight = kSize;
    VxPcDev.present.backBufferFormat = D3DFMT_X8R8G8B8;
    const int savedLevel = VxPcShaderLevel;
    VxPcShaderLevel = 3;  // the seven-tap blur
    VxPcCreateVertexDecls();
    VxPcCreateDeviceTargets();  // the full-screen quad the passes draw
    const D3dVertexElement quad[] = {{0, 0, D3DDECLTYPE_FLOAT3, 0, D3DDECLUSAGE_POSITION, 0},
                                     {0, 12, D3DDECLTYPE_FLOAT2, 0, D3DDECLUSAGE_TEXCOORD, 0}, D3D_DECL_END};
    d3dCreateVertexDeclaration(quad, &VxPcDev.quadDeclaration);
    VxSurfaceInitTable();
    VxRndrViewportReset();
    VxRndrSetScreenSize(kSize, kSize);
    VxCameraSystemInit();
    VxShadowMapPoolReset();

    VxCamera cam;
    VxCameraSetDefaults(&cam);
    cam.zNear = 1.0f;
    cam.zFar = 100.0f;
    cam.aspect = 1.0f;
    VxCameraSet(&cam);
    const VuMtx proj = *VxCameraGetProjMatrix();
    f32 l, r, b, t, n, f;
    VxMtxGetFrustum(&proj, &l, &r, &b, &t, &n, &f);
    const f32 q = proj.m[10];
    const f32 depth = 240.0f / 255.0f;
    const f32 height = n / (1.0f - depth / q);
    const VxVec eye = {0, 0, -height}, target = {0, 0, 0}, north = {0, 0, 1}, up = {0, 1, 0};
    VuMtx view;
    VxMtxViewLookAt(&view, &eye, &target, &up);
    VxMtxInvRigid(&cam.matrix, &view);
    VxCameraSet(&cam);

    VxShadowMapSet* set = VxShadowMapSetCreate();
    ASSERT_NE(set, nullptr);
    set->lightDirection = {0.0f, -1.0f, 1.0f};
    VxVecNormalise(&set->lightDirection, &set->lightDirection);
    const VxVec sun = {-20 * set->lightDirection.x, -20 * set->lightDirection.y, -20 * set->lightDirection.z};
    VxMtxViewLookAt(&set->lightMatrix[0], &sun, &target, &north);
    set->variant = 1;
    const f32 splits[2] = {n, 60.0f};
    VxShadowMapSetFit(set, &cam, splits, 1);
    VxShadowMapLightFit(set, 0);
    // Where a wall point seen at screen pixel (x, y) falls in the map.
    auto mapU = [&](f32 px, f32 py) {
        const f32 u = (px + 0.5f) / kSize, v = (py + 0.5f) / kSize;
        const VxVec p = {(l + u * (r - l)) / n * height, (b + (1 - v) * (t - b)) / n * height, height};
        VxVec4 c;
        VxVecMtxTransform4(&c, &p, &set->maps[0].textureMatrix);
        return c.x / c.w;
    };
    const f32 uShadowed = mapU(12, 32), uCentre = mapU(32, 32), uLit = mapU(52, 32);
    ASSERT_NE(uShadowed < uCentre, uLit < uCentre);

    VxRndrCreatePassTargets(kSize, kSize);
    VxPostEffectBindBuffers();
    VxBuiltinProgramsInit();
    VxShadowPassCreateSized(nullptr, kSize, kSize);
    VxScreenShadowPass pass{};
    pass.shadow.levels = VX_PASS_SHADOW_LEVELS;
    pass.shadow.blend = 1.0f;
    VxShadowPassCreate(&pass);
    ASSERT_NE(pass.shadowPairs[1], nullptr);
    ASSERT_NE(pass.composite[1], nullptr);
    const VxShadowTargets* maps = VxShadowPassTargets();
    ASSERT_NE(maps->sets[0], nullptr);

    VxSurface* depthRt = VxSurfaceCreate(kSize, kSize, 1, 1, VX_SURFACE_R32F);
    VxSurface* normal = VxSurfaceCreate(kSize, kSize, 1, 1, VX_SURFACE_A8R8G8B8);
    VxSurface* colour = VxSurfaceCreate(kSize, kSize, 1, 1, VX_SURFACE_A8R8G8B8);
    ASSERT_TRUE(depthRt && normal && colour);
    VxTargetSet* out = VxTargetSetCreate();
    VxTargetSet* fill = VxTargetSetCreate();
    VxTargetSetBindView(out, 0, colour, 0);
    VxPostEffectGetBinding(VX_POSTFX_DEPTH_RT)->surface = depthRt;
    VxPostEffectGetBinding(VX_POSTFX_NORMAL)->surface = normal;
    VxPostEffectSetOutput(out);

    std::vector<u32> pixels;
    gl.dev->BeginScene();
    auto clearInto = [&](VxSurface* s, u32 argb, const D3dRect* rect) {
        // The map through its own set, whose depth surface is as large.
        if (s == maps->colour[0]) {
            VxRndrSetTargets(maps->sets[0]);
        } else {
            VxTargetSetBindView(fill, 0, s, 0);
            VxRndrSetTargets(fill);
        }
        // A clear covers the viewport: the rectangle's, or the whole surface.
        const D3dViewport vp = rect ? D3dViewport{(u32)rect->left, (u32)rect->top, (u32)(rect->right - rect->left),
                                                  (u32)(rect->bottom - rect->top), 0.0f, 1.0f}
                                    : D3dViewport{0, 0, VxSurfaceGetWidth(s), VxSurfaceGetHeight(s), 0.0f, 1.0f};
        d3dSetViewport(&vp);
        d3dClear(0, nullptr, D3DCLEAR_TARGET, argb, 1.0f, 0);
    };
    clearInto(depthRt, 0xFFF00000u, nullptr);
    clearInto(normal, 0xFF808000u, nullptr);  // (0, 0, -1): towards the camera
    clearInto(colour, 0xFF808080u, nullptr);
    // The map: far (lit) everywhere, nearest depth on the shadowed side of
    // the centre's column.
    clearInto(maps->colour[0], 0xFFFFFFFFu, nullptr);
    const s32 split = (s32)(uCentre * VX_SHADOW_TARGET_WIDTH);
    const D3dRect cover = uShadowed < uCentre ? D3dRect{0, 0, split, (s32)VX_SHADOW_TARGET_HEIGHT}
                                              : D3dRect{split, 0, (s32)VX_SHADOW_TARGET_WIDTH,
                                                        (s32)VX_SHADOW_TARGET_HEIGHT};
    clearInto(maps->colour[0], 0x00000000u, &cover);
    // The map is ready: the pass shades from it without drawing casters,
    // with the registers a render of map 0 loads and the camera's near
    // plane in the vertex registers the frame's camera load fills.
    VxShadowSetConstants(set);
    const f32 projection[4] = {n, f, f - n, 1.0f / q};
    const f32 frustum[4] = {l, r - l, b, t - b};
    d3dSetVertexShaderConstantF(49, projection, 1);
    d3dSetVertexShaderConstantF(50, frustum, 1);
    set->mapCount = 0;
    VxShadowMapSetActive(set, 1);
    pass.shadow.sets[0] = set;
    pass.shadow.setCount = 1;
    VxShadowPassExecute(&pass);
    ASSERT_EQ(VxRndrGetTargets(), out);
    ASSERT_TRUE(gltest::ReadTarget(gl.dev, &pixels));
    gl.dev->EndScene();
    set->mapCount = 1;

    VxShadowPassRelease(&pass);
    VxShadowPassReleaseSized(nullptr);
    VxPostEffectSetOutput(nullptr);
    VxSurfaceShutdown();
    VxBuiltinShutdown();
    VxPcReleaseDeviceTargets();
    d3dRelease(&VxPcDev.quadDeclaration);
    VxPcReleaseVertexDecls();
    VxPcDev = VxPcDevice{};
    VxPcShaderLevel = savedLevel;
    VxShadowMapPoolReset();

    ASSERT_EQ(pixels.size(), (size_t)kSize * kSize);
    const u32 shadowed = pixels[32 * kSize + 12] & 0xFFu, lit = pixels[32 * kSize + 52] & 0xFFu;
    // Strength 0.8 at full blend: about a fifth of the grey is left.
    EXPECT_LT(shadowed, 0x40u) << std::hex << pixels[32 * kSize + 12];
    EXPECT_GE(lit, 0x7Du) << std::hex << pixels[32 * kSize + 52];
}

}  // namespace
