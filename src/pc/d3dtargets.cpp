// The surfaces every frame draws into: the back buffer, the depth-stencil
// surface and up to three extra colour targets planned from the bloom and
// shadow settings, their creation and release around a reset, and the
// binding of targets for a frame (a cache of what each slot holds, so a bind
// that changes nothing never reaches the device). Main thread only.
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

// Decides which colour targets the settings and the device allow, creates them with the shared
// screen geometry, and binds them for drawing. VxPcCreateDeviceTargets runs the plan first, then
// builds what targetKinds and targetCountSetting describe; VxPcReleaseDeviceTargets undoes it. The
// plan starts from the desired methods each time and lowers only the effective ones, so a choice
// returns once the limits allow it. The binding functions fall back to the back buffer when slot 0
// has no surface of its own, and those that change slot 0 also publish the size and reset the
// viewport.
void VxPcPlanRenderTargets() {
    VxPcDevice& d = VxPcDev;
    PcConfig& c = VxPcConfig;
    c.ShadowMethod = c.DesiredShadowMethod;
    c.BloomMethod = c.DesiredBloomMethod;
    if (VxPcShaderLevel < 2) {
        if (c.ShadowMethod > 1) c.ShadowMethod = 1;
        if (c.BloomMethod > 1) c.BloomMethod = 1;
    }
    if (VxPcShaderLevel < 3 && c.ShadowMethod > 1) c.ShadowMethod = 1;
    if (VxPcMultisampleOn()) {
        if (c.ShadowMethod > 1) c.ShadowMethod = 0;
        if (c.BloomMethod > 1) c.BloomMethod = 1;
    }
    d.renderFlags = 1;
    d.targetFlags = 1;
    // 0x13 includes bit 2, so shadow method 2 brings the second target along. The shadow target
    // therefore lands in slot 2, the slot whose write mask VxPcSetColourWriteMask changes for it.
    if (c.ShadowMethod == 2) {
        d.renderFlags = 0x21;
        d.targetFlags = 0x13;
    }
    if (c.BloomMethod != 0) d.renderFlags |= 4;
    if (c.BloomMethod == 2) d.targetFlags |= 2;
    if (c.SpeedBlurSupported) d.renderFlags |= 0x80;
    // Kinds are packed in slot order. Bloom 2 alone gives target flags 3 and two targets, main and
    // second; shadow 2 gives 0x13 and three: main, second and shadow.
    int n = 0;
    d.targetKinds[n++] = VX_PC_TARGET_MAIN;
    if (d.targetFlags & 2) d.targetKinds[n++] = VX_PC_TARGET_SECOND;
    if (d.targetFlags & 4) d.targetKinds[n++] = VX_PC_TARGET_NO_TEXTURE;
    if (d.targetFlags & 0x10) d.targetKinds[n++] = VX_PC_TARGET_SHADOW;
    for (int i = n; i < VX_PC_MAX_TARGETS; ++i) d.targetKinds[i] = VX_PC_TARGET_MAIN;
    d.targetCountSetting = n;
    PcConfig::Save();
}

static void ReleaseTargetSurfaces() {
    VxPcDevice& d = VxPcDev;
    for (int i = 0; i < VX_PC_MAX_TARGETS; ++i) {
        // The surface reference goes before the record whose texture it came from.
        d3dRelease(&d.targetSurfaces[i]);
        if (d.targetRecords[i] && g_hooks.surfaceFree) g_hooks.surfaceFree(d.targetRecords[i]);
        d.targetRecords[i] = nullptr;
    }
}

// Direct3D 9 cannot reset a device while default-pool resources or back buffer references are
// held, so this has to run before a reset.
void VxPcReleaseDeviceTargets() {
    VxPcDevice& d = VxPcDev;
    d3dRelease(&d.backBuffer);
    d3dRelease(&d.depthSurface);
    d3dRelease(&d.quadBuffer);
    d3dRelease(&d.triangleBuffer);
    d3dRelease(&d.gridVertices);
    d3dRelease(&d.gridIndices);
    ReleaseTargetSurfaces();
    d.currentTarget0 = nullptr;
    // The binding cache must not keep pointers to released surfaces, or a new surface at the same
    // address could look already bound.
    ForgetBoundTargets();
}

// Can be called again without a release in between, since it drops the old objects first. Without
// a device it stops there, with nothing created.
void VxPcCreateDeviceTargets() {
    VxPcDevice& d = VxPcDev;
    d3dRelease(&d.backBuffer);
    d3dRelease(&d.depthSurface);
    d3dRelease(&d.quadBuffer);
    d3dRelease(&d.gridVertices);
    d3dRelease(&d.gridIndices);
    d3dRelease(&d.triangleBuffer);
    if (!d.device) return;
    d.device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &d.backBuffer);
    d.device->GetDepthStencilSurface(&d.depthSurface);

    VxPcPlanRenderTargets();
    ReleaseTargetSurfaces();
    ForgetBoundTargets();

    int count = d.targetCountSetting;
    if (count <= 0) count = 1;
    if (count > VX_PC_MAX_TARGETS) count = VX_PC_MAX_TARGETS;
    d.targetCount = count;
    for (int i = 0; i < count; ++i) {
        int kind = d.targetKinds[i];
        VxSurface* s = nullptr;
        // When neither branch applies or a hook is absent, the slot keeps no surface, and the main
        // target falls back to the back buffer.
        if ((kind == VX_PC_TARGET_MAIN || kind == VX_PC_TARGET_SECOND) && BigTargetsNeeded()) {
            if (g_hooks.surfaceCreateScreenSized) s = g_hooks.surfaceCreateScreenSized(1, 1);
        } else if (kind == VX_PC_TARGET_SHADOW && VxPcConfig.ShadowsEnabled && VxPcConfig.ShadowMethod == 2) {
            if (g_hooks.surfaceCreateScreenSizedFormat) s = g_hooks.surfaceCreateScreenSizedFormat(1, 1, kR32fFormatCode);
        }
        d.targetRecords[i] = s;
        D3d9Texture* t = s && g_hooks.surfaceTexture ? g_hooks.surfaceTexture(s) : nullptr;
        // GetSurfaceLevel adds a reference, which ReleaseTargetSurfaces gives back.
        if (t) t->GetSurfaceLevel(0, &d.targetSurfaces[i]);
    }

    u32 w = d.present.backBufferWidth, h = d.present.backBufferHeight;
    // Position x, y, z, then u, v, ordered top left, bottom left, top right, bottom right for a
    // triangle strip.
    const f32 quad[4][5] = {{-1, 1, 0, 0, 0}, {-1, -1, 0, 0, 1}, {1, 1, 0, 1, 0}, {1, -1, 0, 1, 1}};
    if (d3dCreateVertexBuffer(sizeof quad, D3DUSAGE_WRITEONLY, 0, D3DPOOL_DEFAULT, &d.quadBuffer) == D3D_OK)
        FillBuffer(d.quadBuffer, quad, sizeof quad);
    // One triangle covers the whole screen: its legs are three times the width and height, so the
    // corner (w, h) lies inside it, with texture coordinates (1, 1).
    const f32 tri[3][4] = {{0, 0, 0, 0}, {0, 3.0f * (f32)h, 0, 3}, {3.0f * (f32)w, 0, 3, 0}};
    if (d3dCreateVertexBuffer(sizeof tri, D3DUSAGE_WRITEONLY, 0, D3DPOOL_DEFAULT, &d.triangleBuffer) == D3D_OK)
        FillBuffer(d.triangleBuffer, tri, sizeof tri);

    // Rows follow the screen's proportions to keep the cells nearly square: a height of half the
    // width gives half as many rows as columns. A zero width gives no rows and no grid.
    int rows = w ? (int)((f32)h / (f32)w * (f32)VX_PC_GRID_COLUMNS) : 0;
    d.gridRows = rows;
    if (rows <= 0) return;
    const int cols = VX_PC_GRID_COLUMNS;
    u32 vertexCount = (u32)(rows + 1) * (cols + 1);
    u32 indexCount = (u32)rows * cols * 6;
    if (d3dCreateVertexBuffer(vertexCount * VX_PC_QUAD_STRIDE, D3DUSAGE_WRITEONLY, 0, D3DPOOL_DEFAULT,
                              &d.gridVertices) == D3D_OK) {
        void* p = nullptr;
        if (d3dLockBuffer(d.gridVertices, 0, 0, &p, 0) == D3D_OK) {
            f32* v = static_cast<f32*>(p);
            // Both loops include their end value because n cells need n + 1 edges. Positions and
            // texture coordinates follow the quad's layout, so the two share a vertex declaration.
            for (int r = 0; r <= rows; ++r) {
                for (int c = 0; c <= cols; ++c) {
                    *v++ = 2.0f * (f32)c / (f32)cols - 1.0f;
                    *v++ = 1.0f - 2.0f * (f32)r / (f32)rows;
                    *v++ = 0.0f;
                    *v++ = (f32)c / (f32)cols;
                    *v++ = (f32)r / (f32)rows;
                }
            }
            d3dUnlockBuffer(d.gridVertices);
        }
    }
    if (d3dCreateIndexBuffer(indexCount * 2, D3DUSAGE_WRITEONLY, D3DFMT_INDEX16, D3DPOOL_DEFAULT, &d.gridIndices) ==
        D3D_OK) {
        void* p = nullptr;
        if (d3dLockBuffer(d.gridIndices, 0, 0, &p, 0) == D3D_OK) {
            u16* ix = static_cast<u16*>(p);
            for (int r = 0; r < rows; ++r) {
                for (int c = 0; c < cols; ++c) {
                    // a and b are the cell's upper corners, e and f the lower ones. With C columns
                    // the first cell has 0, 1, C + 1 and C + 2, and its two triangles share the
                    // edge from b to e. Indices are 16-bit, so the grid must stay within 65536
                    // vertices.
                    u16 a = (u16)(r * (cols + 1) + c), b = (u16)(a + 1);
                    u16 e = (u16)((r + 1) * (cols + 1) + c), f = (u16)(e + 1);
                    *ix++ = a;
                    *ix++ = b;
                    *ix++ = e;
                    *ix++ = e;
                    *ix++ = b;
                    *ix++ = f;
                }
            }
            d3dUnlockBuffer(d.gridIndices);
        }
    }
}

// Empties the extra slots, so later draws write only to the back buffer. The viewport comes last
// because setting render target 0 in Direct3D 9 resets the device's viewport.
void VxPcBindBackBuffer() {
    VxPcDevice& d = VxPcDev;
    BindTarget(0, d.backBuffer);
    for (int i = 1; i < VX_PC_MAX_TARGETS; ++i) BindTarget(i, nullptr);
    if (d.device) d.device->SetDepthStencilSurface(d.depthSurface);
    u32 w, h;
    SurfaceSize(d.backBuffer, &w, &h);
    PublishScreenSize(w, h);
    VxPcResetViewport();
}

void VxPcBindFrameTargets() {
    VxPcDevice& d = VxPcDev;
    if (!VxPcMultisampleOn()) {
        BindTarget(0, d.targetSurfaces[0] ? d.targetSurfaces[0] : d.backBuffer);
        // The extra surfaces are bound only while big targets are needed; otherwise their slots
        // are emptied.
        bool big = BigTargetsNeeded();
        BindTarget(1, big ? d.targetSurfaces[1] : nullptr);
        BindTarget(2, big ? d.targetSurfaces[2] : nullptr);
        BindTarget(3, nullptr);
    } else {
        BindTarget(0, d.backBuffer);
    }
    if (d.device) d.device->SetDepthStencilSurface(d.depthSurface);
    u32 w, h;
    SurfaceSize(d.currentTarget0, &w, &h);
    PublishScreenSize(w, h);
    VxPcResetViewport();
}

// A null texture, or one whose top level cannot be had, restores the frame's own target in slot 0
// and empties another slot. Only slot 0 affects the screen size and viewport. The depth surface
// stays as it was; VxPcSetDepthTarget changes that.
void VxPcSetRenderTarget(D3d9Texture* texture, int index) {
    VxPcDevice& d = VxPcDev;
    if (index < 0 || index >= VX_PC_MAX_TARGETS) return;
    D3d9Surface* s = nullptr;
    if (texture && texture->GetSurfaceLevel(0, &s) != D3D_OK) s = nullptr;
    if (s) {
        BindTarget(index, s);
        if (index == 0) {
            u32 w, h;
            SurfaceSize(s, &w, &h);
            PublishScreenSize(w, h);
            VxPcResetViewport();
        }
        s->Release();  // the device holds it while bound; the texture owns it
        return;
    }
    if (index != 0) {
        BindTarget(index, nullptr);
        return;
    }
    BindTarget(0, !VxPcMultisampleOn() && d.targetSurfaces[0] ? d.targetSurfaces[0] : d.backBuffer);
    u32 w, h;
    SurfaceSize(d.backBuffer, &w, &h);
    PublishScreenSize(w, h);
    VxPcResetViewport();
}

// Null goes back to the device's own depth-stencil surface.
void VxPcSetDepthTarget(D3d9Surface* surface) {
    VxPcDevice& d = VxPcDev;
    if (d.device) d.device->SetDepthStencilSurface(surface ? surface : d.depthSurface);
}

// Copies the whole of slot 0's target over the whole destination, so differing sizes are scaled
// with the given filter.
void VxPcCopyRenderTarget(D3d9Surface* destination, D3dTextureFilter filter) {
    VxPcDevice& d = VxPcDev;
    if (!destination || !d.currentTarget0) return;
    d3dStretchRect(d.currentTarget0, nullptr, destination, nullptr, filter);
}

