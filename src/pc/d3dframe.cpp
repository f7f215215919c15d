// The frame's device work: begin and end of the scene, the present (which
// starts the next input frame), the full-screen quad and grid, viewports,
// colour write masks, the default render and sampler states, gamma and the
// screen capture. Main thread only; the default states are set under the
// device lock.
#include "pc/d3dcore.h"
#include "pc/d3dcore_internal.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "pc/d3dcalls.h"
#include "pc/pcapi.h"
#include "pc/pcconfig.h"
#include "pc/pcdiag.h"
#include "pc/vxinput.h"
#include "platform/d3dx/d3dx.h"
#include "vx2api/vxcore/vxerror.h"
#include "vx2api/vxcore/vxmem.h"
#include "vx2api/vxcore/vxtime.h"

using namespace d3dcore;

// Opens, closes and shows a frame through the shared VxPcDev record, with the state and capture
// helpers used around it. A frame goes from VxPcBeginFrame, which opens the scene, clears the
// targets and leaves them bound through VxPcBindFrameTargets, to VxPcEndScene and then
// VxPcPresentFrame. The quad and grid draws rely on buffers that VxPcCreateDeviceTargets filled. A
// capture is kept in VxPcDev until it is freed or the next capture replaces it.
void VxPcBeginFrame() {
    VxPcDevice& d = VxPcDev;
    if (!d.device) return;
    d.device->BeginScene();
    if (VxPcMultisampleOn()) {
        BindTarget(0, d.backBuffer);
        d.device->SetDepthStencilSurface(d.depthSurface);
        d.device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL, 0, 1.0f, 0);
    } else {
        BindTarget(0, d.targetSurfaces[0] ? d.targetSurfaces[0] : d.backBuffer);
        d.device->SetDepthStencilSurface(d.depthSurface);
        d.device->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0);
        // The two extra surfaces need clear colours of their own, and one Clear writes the same
        // colour to the bound targets, so they go through slot 0 one at a time. Each leaves its
        // own slot first, so that it is not bound twice. VxPcBindFrameTargets puts them back.
        if (d.targetSurfaces[1]) {
            BindTarget(1, nullptr);
            BindTarget(0, d.targetSurfaces[1]);
            d.device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000u, 1.0f, 0);
        }
        if (d.targetSurfaces[2]) {
            BindTarget(2, nullptr);
            BindTarget(0, d.targetSurfaces[2]);
            d.device->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0);
        }
    }
    VxPcBindFrameTargets();
}

// Has to run before VxPcPresentFrame, because Direct3D 9 refuses a present inside an open scene.
void VxPcEndScene() {
    if (VxPcDev.device) VxPcDev.device->EndScene();
}

void VxPcPresentFrame() {
    VxPcDevice& d = VxPcDev;
    if (!d.device) return;
    d.device->Present(nullptr, nullptr, nullptr, nullptr);
    // Usable slots are marked stale, so the next BindTarget reaches the device even when it names
    // the same surface. The other slots are recorded as empty. With multisampling or a shader
    // level below 2 only slot 0 counts as usable.
    u32 usable = (VxPcMultisampleOn() || VxPcShaderLevel < 2) ? 1 : d.caps.numSimultaneousRTs;
    for (u32 i = 0; i < (u32)VX_PC_MAX_TARGETS; ++i) d.boundTargets[i] = i < usable ? kStaleTarget : nullptr;
    VxInputNewFrame();  // the PC layer owns both sides: no hook
}

void VxPcFrameHook() {}

// Shaders, textures and render states are the caller's; this supplies only the geometry, four
// strip vertices making two triangles.
void VxPcDrawScreenQuad() {
    VxPcDevice& d = VxPcDev;
    d3dSetVertexDeclaration(d.quadDeclaration);
    d3dSetStreamSource(0, d.quadBuffer, 0, VX_PC_QUAD_STRIDE);
    d3dDrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 2);
}

void VxPcDrawScreenGrid() {
    VxPcDevice& d = VxPcDev;
    if (d.gridRows <= 0) return;
    d3dSetVertexDeclaration(d.quadDeclaration);
    d3dSetStreamSource(0, d.gridVertices, 0, VX_PC_QUAD_STRIDE);
    d3dSetIndices(d.gridIndices);
    // These counts must match the ones the buffers were filled with: 3 rows of 4 columns would
    // give 4 x 5 = 20 vertices and 3 x 4 x 2 = 24 triangles.
    u32 vertices = (u32)(d.gridRows + 1) * (VX_PC_GRID_COLUMNS + 1);
    d3dDrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 0, vertices, 0, (u32)d.gridRows * VX_PC_GRID_COLUMNS * 2);
}

// The record is updated even without a device; a null viewport changes nothing.
void VxPcSetViewportRecord(const D3dViewport* viewport) {
    if (!viewport) return;
    VxPcDev.viewport = *viewport;
    if (VxPcDev.device) VxPcDev.device->SetViewport(viewport);
}

// Takes the size from g_screenWidth and g_screenHeight, so these must already describe the newly
// bound target. The size hook gets 16 units per pixel: 640 x 480 is passed as 10240 x 7680. The
// apply hook comes last, once range, position and size are set.
void VxPcResetViewport() {
    D3dViewport vp = {0, 0, g_screenWidth, g_screenHeight, 0.0f, 1.0f};
    VxPcSetViewportRecord(&vp);
    if (g_hooks.setDepthRange) g_hooks.setDepthRange(0.0f, 1.0f);
    if (g_hooks.setViewportPosPixels) g_hooks.setViewportPosPixels(0, 0);
    if (g_hooks.setViewportSizePixels) g_hooks.setViewportSizePixels((s32)g_screenWidth * 16, (s32)g_screenHeight * 16);
    if (g_hooks.applyViewport) g_hooks.applyViewport();
}

// Bit 0x20 is set by VxPcPlanRenderTargets when the effective shadow method is 2.
int VxPcShadowTargetFlag() { return (VxPcDev.renderFlags & 0x20) ? 16 : 0; }
int VxPcShadowTargetEnabled() { return (VxPcDev.renderFlags & 0x20) ? 1 : 0; }

// The mask bits are red 1, green 2, blue 4 and alpha 8, so colour off leaves 8 and alpha off
// leaves 7. Requests for the extra targets are dropped while only one target exists.
void VxPcSetColourWriteMask(int colourOff, int alphaOff, int kind) {
    u32 mask = 15;
    if (colourOff && alphaOff)
        mask = 0;
    else if (colourOff)
        mask = 8;
    else if (alphaOff)
        mask = 7;
    if (kind != VX_PC_TARGET_MAIN && VxPcDev.targetCount <= 1) return;
    switch (kind) {
    case VX_PC_TARGET_MAIN: d3dSetRenderState(D3DRS_COLORWRITEENABLE, mask); break;
    case VX_PC_TARGET_SECOND: d3dSetRenderState(D3DRS_COLORWRITEENABLE1, mask); break;
    case VX_PC_TARGET_SHADOW: d3dSetRenderState(D3DRS_COLORWRITEENABLE2, mask); break;
    default: break;
    }
}

void VxPcSetDefaultStates() {
    if (!VxPcDev.device) return;
    d3dLock();
    d3dSetRenderState(D3DRS_LIGHTING, 0);
    d3dSetRenderState(D3DRS_ZENABLE, 1);
    d3dSetRenderState(D3DRS_ZWRITEENABLE, 1);
    d3dSetRenderState(D3DRS_ALPHATESTENABLE, 0);
    // One and zero pass the source through unchanged, should blending be enabled before other
    // factors are set.
    d3dSetRenderState(D3DRS_SRCBLEND, D3DBLEND_ONE);
    d3dSetRenderState(D3DRS_DESTBLEND, D3DBLEND_ZERO);
    d3dSetRenderState(D3DRS_ALPHAREF, 0);
    d3dSetRenderState(D3DRS_ALPHAFUNC, D3DCMP_ALWAYS);
    d3dSetRenderState(D3DRS_ALPHABLENDENABLE, 0);
    d3dSetRenderState(D3DRS_STENCILENABLE, 0);
    for (u32 i = 0; i < (u32)VX_PC_SAMPLERS; ++i) {
        d3dSetSamplerState(i, D3DSAMP_MAGFILTER, D3DTEXF_LINEAR);
        d3dSetSamplerState(i, D3DSAMP_MINFILTER, D3DTEXF_LINEAR);
        d3dSetSamplerState(i, D3DSAMP_MIPFILTER, D3DTEXF_LINEAR);
    }
    d3dSetTexture(0, nullptr);
    d3dSetTexture(1, nullptr);
    d3dSetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    // Disabling stage 1 ends the fixed-function texture chain after stage 0.
    d3dSetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_DISABLE);
    d3dSetTextureStageState(1, D3DTSS_ALPHAOP, D3DTOP_DISABLE);
    d3dUnlock();
}

// Covers as many samplers as the device reports, and mip level 0 lets the largest level be used.
void VxPcSetSamplerFilters() {
    for (u32 i = 0; i < VxPcDev.caps.maxSimultaneousTextures; ++i) {
        d3dSetSamplerState(i, D3DSAMP_MAGFILTER, D3DTEXF_LINEAR);
        d3dSetSamplerState(i, D3DSAMP_MINFILTER, D3DTEXF_LINEAR);
        d3dSetSamplerState(i, D3DSAMP_MIPFILTER, D3DTEXF_LINEAR);
        d3dSetSamplerState(i, D3DSAMP_MAXMIPLEVEL, 0);
    }
}

// Scales each step around mid grey. Contrast 1 gives the straight ramp, i x 257; contrast 2 sends
// step 63 below zero and step 192 above 65535, and the clamps keep those from wrapping in the
// 16-bit entries.
void VxPcGammaRamp(D3dGammaRamp* ramp, f32 contrast) {
    if (!ramp) return;
    for (int i = 0; i < 256; ++i) {
        f32 v = (((f32)i / 255.0f - 0.5f) * contrast + 0.5f) * 65535.0f;
        s32 t = (s32)v;
        if (t < 0) t = 0;
        if (t > 65535) t = 65535;
        ramp->red[i] = ramp->green[i] = ramp->blue[i] = (u16)t;
    }
}

void VxPcSetGamma(f32 contrast) {
    D3dGammaRamp ramp;
    VxPcGammaRamp(&ramp, contrast);
    d3dSetGammaRamp(&ramp);
}

void VxPcSetIdentityWorld() {
    static D3dMatrix identity;
    static bool built;
    // The matrix is built on the first call and reused; the flag has no lock, which relies on the
    // main-thread rule.
    if (!built) {
        D3dxMatrixIdentity(&identity);
        built = true;
    }
    d3dSetTransform(D3DTS_WORLD, &identity);
}

// Returns the byte size of a BMP file image held in VxPcDev, or 0 on failure. The old screenshot
// is freed first, so a failed capture leaves none. A height of 0 is derived from the width: 1280
// at an aspect of 1.6 gives 800.
u32 VxPcCaptureScreen(u32 width, u32 height) {
    VxPcDevice& d = VxPcDev;
    VxPcFreeScreenshot();
    if (height == 0) height = (u32)((f32)width / VxPcGetAspectRatio());
    D3d9Surface* source = d.currentTarget0 && d.currentTarget0 != kStaleTarget ? d.currentTarget0 : d.backBuffer;
    if (!d.device || !source || width == 0 || height == 0) return 0;
    D3d9Surface* target = nullptr;
    D3d9Surface* plain = nullptr;
    D3dxBuffer* image = nullptr;
    u32 size = 0;
    // The stretch scales the picture and resolves multisampling, since GetRenderTargetData cannot
    // read a multisampled surface and needs a system-memory surface of equal size and format. The
    // first failing step skips the rest, and the releases below run either way.
    if (d.device->CreateRenderTarget(width, height, D3DFMT_A8R8G8B8, D3DMULTISAMPLE_NONE, 0, 0, &target, nullptr) ==
            D3D_OK &&
        d.device->CreateOffscreenPlainSurface(width, height, D3DFMT_A8R8G8B8, D3DPOOL_SYSTEMMEM, &plain, nullptr) ==
            D3D_OK &&
        d3dStretchRect(source, nullptr, target, nullptr, D3DTEXF_LINEAR) == D3D_OK &&
        d.device->GetRenderTargetData(target, plain) == D3D_OK &&
        D3dxSaveSurfaceToFileInMemory(&image, D3DXIFF_BMP, plain, nullptr, nullptr) == D3D_OK) {
        u32 n = image->GetBufferSize();
        // The copy outlives the D3DX buffer, which is released below.
        void* copy = VxMemAlloc(n, "d3dCore", __LINE__);
        if (copy) {
            std::memcpy(copy, image->GetBufferPointer(), n);
            d.screenshot = copy;
            d.screenshotSize = n;
            size = n;
        }
    }
    if (image) image->Release();
    d3dRelease(&plain);
    d3dRelease(&target);
    return size;
}

// The pointer is valid until VxPcFreeScreenshot or the next capture.
const void* VxPcGetScreenshot() { return VxPcDev.screenshot; }
u32 VxPcGetScreenshotSize() { return VxPcDev.screenshotSize; }

void VxPcFreeScreenshot() {
    if (VxPcDev.screenshot) VxMemFree(VxPcDev.screenshot, "d3dCore", __LINE__);
    VxPcDev.screenshot = nullptr;
    VxPcDev.screenshotSize = 0;
}

