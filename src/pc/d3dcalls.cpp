// The call layer between the renderer and the one device.
//
// Every device call of the renderer goes through one of these functions:
// each fetches the device of VxPcDev and forwards its arguments unchanged,
// caching nothing (the renderer keeps its own state caches). Three rules are
// added here: buffers are made for software vertex processing on cards
// without vertex shaders (capability level 0); cube textures can be read
// whole through the engine's file layer; and the cursor calls answer 0.
// Before a device exists the calls refuse with D3DERR_INVALIDCALL.
//
// The device lock is one of the engine's numbered locks, held by the frame
// end while it draws and by the background loaders around filling and
// locking what they made. The wrappers that make a device object, and
// d3dRelease, take it themselves: the loader makes and releases objects
// while the main thread's draws look objects up in the device's object
// table, which a creation may rehash. The other wrappers take no lock.
#include "pc/d3dcalls.h"

#include "pc/d3dcore.h"
#include "pc/vxinput.h"
#include "vx2api/vxcore/vxlock.h"
#include "vx2api/vxcore/vxmem.h"

namespace {

// Zero means no lock yet; d3dLock and d3dUnlock test for it.
int g_lockId;
d3dFileHooks g_files;

// The forwarders call this twice, once to test and once to use the device, so the device must not
// be cleared while a call is under way.
D3d9Device* Dev() { return VxPcDev.device; }

// Adds the flag to the caller's bits and drops none. The level is read at each creation, so a
// buffer keeps the usage that held when it was made.
u32 BufferUsage(u32 usage) { return VxPcShaderLevel == 0 ? usage | D3DUSAGE_SOFTWAREPROCESSING : usage; }

}  // namespace

// Replaces the stored id, so it belongs before the threads that use the lock start. A second call
// would leave them on different locks.
void d3dLockCreate() { g_lockId = VxCriticalSectionCreate(); }
int d3dLockId() { return g_lockId; }
// Must not run while the lock is held: d3dUnlock reads the id afresh and would leave a different
// section from the one entered.
void d3dLockSetId(int id) { g_lockId = id; }

void d3dLock() {
    if (g_lockId) VxCriticalSectionEnter(g_lockId);
}

void d3dUnlock() {
    if (g_lockId) VxCriticalSectionLeave(g_lockId);
}

// The struct is copied, so the caller's may be a temporary. Null stores empty hooks, after which
// d3dCreateCubeTextureFromFile refuses.
void d3dSetFileHooks(const d3dFileHooks* hooks) { g_files = hooks ? *hooks : d3dFileHooks{}; }

D3dResult d3dClear(u32 count, const D3dRect* rects, u32 flags, u32 colour, f32 z, u32 stencil) {
    return Dev() ? Dev()->Clear(count, rects, flags, colour, z, stencil) : D3DERR_INVALIDCALL;
}

D3dResult d3dCreateDepthStencilSurface(u32 width, u32 height, D3dFormat format, D3dMultisampleType multiSample,
                                       u32 quality, int discard, D3d9Surface** surface) {
    // Declared ahead of the device test, so both the test and the creation run under the lock. The
    // result is computed before the hold's destructor releases it. The other creating wrappers
    // rely on the same order.
    d3dDeviceHold hold;
    return Dev() ? Dev()->CreateDepthStencilSurface(width, height, format, multiSample, quality, discard, surface,
                                                    nullptr)
                 : D3DERR_INVALIDCALL;
}

D3dResult d3dCreateIndexBuffer(u32 length, u32 usage, D3dFormat format, D3dPool pool, D3d9IndexBuffer** buffer) {
    // BufferUsage is applied under the hold here and in the vertex buffer call. Textures and other
    // objects get their usage as given.
    d3dDeviceHold hold;
    return Dev() ? Dev()->CreateIndexBuffer(length, BufferUsage(usage), format, pool, buffer, nullptr)
                 : D3DERR_INVALIDCALL;
}

D3dResult d3dCreateVertexBuffer(u32 length, u32 usage, u32 fvf, D3dPool pool, D3d9VertexBuffer** buffer) {
    d3dDeviceHold hold;
    return Dev() ? Dev()->CreateVertexBuffer(length, BufferUsage(usage), fvf, pool, buffer, nullptr)
                 : D3DERR_INVALIDCALL;
}

// Takes the size in bytes beside the code, where the Direct3D 9 method has just the token pointer;
// callers have to supply a matching length.
D3dResult d3dCreatePixelShader(const u32* function, u32 sizeBytes, D3d9PixelShader** shader) {
    d3dDeviceHold hold;
    return Dev() ? Dev()->CreatePixelShader(function, sizeBytes, shader) : D3DERR_INVALIDCALL;
}

D3dResult d3dCreateVertexShader(const u32* function, u32 sizeBytes, D3d9VertexShader** shader) {
    d3dDeviceHold hold;
    return Dev() ? Dev()->CreateVertexShader(function, sizeBytes, shader) : D3DERR_INVALIDCALL;
}

// In Direct3D 9 a level count of 0 asks for the full mip chain, so 0 is a meaningful value here
// and is passed on.
D3dResult d3dCreateTexture(u32 width, u32 height, u32 levels, u32 usage, D3dFormat format, D3dPool pool,
                           D3d9Texture** texture) {
    d3dDeviceHold hold;
    return Dev() ? Dev()->CreateTexture(width, height, levels, usage, format, pool, texture, nullptr)
                 : D3DERR_INVALIDCALL;
}

D3dResult d3dCreateVertexDeclaration(const D3dVertexElement* elements, D3d9VertexDeclaration** declaration) {
    d3dDeviceHold hold;
    return Dev() ? Dev()->CreateVertexDeclaration(elements, declaration) : D3DERR_INVALIDCALL;
}

// The vertex range is counted from baseVertex: with baseVertex 100 and minIndex 4 the first vertex
// used is 104.
D3dResult d3dDrawIndexedPrimitive(D3dPrimitiveType type, s32 baseVertex, u32 minIndex, u32 vertexCount,
                                  u32 startIndex, u32 primitiveCount) {
    return Dev() ? Dev()->DrawIndexedPrimitive(type, baseVertex, minIndex, vertexCount, startIndex, primitiveCount)
                 : D3DERR_INVALIDCALL;
}

D3dResult d3dDrawPrimitive(D3dPrimitiveType type, u32 startVertex, u32 primitiveCount) {
    return Dev() ? Dev()->DrawPrimitive(type, startVertex, primitiveCount) : D3DERR_INVALIDCALL;
}

// In Direct3D 9 this call leaves stream 0 unset, so a caller that remembers its last stream source
// has to set it again afterwards.
D3dResult d3dDrawPrimitiveUP(D3dPrimitiveType type, u32 primitiveCount, const void* vertices, u32 stride) {
    return Dev() ? Dev()->DrawPrimitiveUP(type, primitiveCount, vertices, stride) : D3DERR_INVALIDCALL;
}

D3dResult d3dEvictManagedResources() { return Dev() ? Dev()->EvictManagedResources() : D3DERR_INVALIDCALL; }

// Answers from the record in VxPcDev without asking the device, so it also works before one
// exists. A null pointer leaves the call without effect.
void d3dGetViewport(D3dViewport* viewport) {
    if (viewport) *viewport = VxPcDev.viewport;
}

D3dResult d3dSetIndices(D3d9IndexBuffer* buffer) { return Dev() ? Dev()->SetIndices(buffer) : D3DERR_INVALIDCALL; }

D3dResult d3dSetPixelShader(D3d9PixelShader* shader) {
    return Dev() ? Dev()->SetPixelShader(shader) : D3DERR_INVALIDCALL;
}

// The count is in registers of four floats, not in floats: start 4 and count 2 read eight floats
// into registers 4 and 5.
D3dResult d3dSetPixelShaderConstantF(u32 start, const f32* data, u32 count) {
    return Dev() ? Dev()->SetPixelShaderConstantF(start, data, count) : D3DERR_INVALIDCALL;
}

D3dResult d3dSetRenderState(D3dRenderState state, u32 value) {
    return Dev() ? Dev()->SetRenderState(state, value) : D3DERR_INVALIDCALL;
}

D3dResult d3dSetSamplerState(u32 sampler, D3dSamplerState type, u32 value) {
    return Dev() ? Dev()->SetSamplerState(sampler, type, value) : D3DERR_INVALIDCALL;
}

D3dResult d3dSetSoftwareVertexProcessing(int software) {
    return Dev() ? Dev()->SetSoftwareVertexProcessing(software) : D3DERR_INVALIDCALL;
}

D3dResult d3dSetStreamSource(u32 stream, D3d9VertexBuffer* buffer, u32 offset, u32 stride) {
    return Dev() ? Dev()->SetStreamSource(stream, buffer, offset, stride) : D3DERR_INVALIDCALL;
}

D3dResult d3dSetTexture(u32 stage, D3d9BaseTexture* texture) {
    return Dev() ? Dev()->SetTexture(stage, texture) : D3DERR_INVALIDCALL;
}

D3dResult d3dSetTextureStageState(u32 stage, D3dTextureStageState type, u32 value) {
    return Dev() ? Dev()->SetTextureStageState(stage, type, value) : D3DERR_INVALIDCALL;
}

D3dResult d3dSetTransform(u32 state, const D3dMatrix* matrix) {
    return Dev() ? Dev()->SetTransform(state, matrix) : D3DERR_INVALIDCALL;
}

D3dResult d3dSetVertexDeclaration(D3d9VertexDeclaration* declaration) {
    return Dev() ? Dev()->SetVertexDeclaration(declaration) : D3DERR_INVALIDCALL;
}

D3dResult d3dSetVertexShader(D3d9VertexShader* shader) {
    return Dev() ? Dev()->SetVertexShader(shader) : D3DERR_INVALIDCALL;
}

// Counts four-float registers as the pixel shader call does, so a 4x4 matrix takes a count of 4.
D3dResult d3dSetVertexShaderConstantF(u32 start, const f32* data, u32 count) {
    return Dev() ? Dev()->SetVertexShaderConstantF(start, data, count) : D3DERR_INVALIDCALL;
}

// Goes through the core's own setter instead of Dev(), so there is no device test here and no
// result for the caller.
void d3dSetViewport(const D3dViewport* viewport) {
    if (viewport) VxPcSetViewportRecord(viewport);
}

// The device's answer is dropped, so a caller cannot learn from the 0 whether the cursor was shown
// before.
int d3dShowCursor(int show) {
    if (Dev()) Dev()->ShowCursor(show);
    return 0;
}

// The last argument is the flags word; 0 asks for no immediate update. As with d3dShowCursor, the
// 0 returned does not tell whether a device was there.
int d3dSetCursorPosition(int x, int y) {
    if (Dev()) Dev()->SetCursorPosition(x, y, 0);
    return 0;
}

D3dResult d3dStretchRect(D3d9Surface* source, const D3dRect* sourceRect, D3d9Surface* dest, const D3dRect* destRect,
                         D3dTextureFilter filter) {
    return Dev() ? Dev()->StretchRect(source, sourceRect, dest, destRect, filter) : D3DERR_INVALIDCALL;
}

D3dResult d3dTestCooperativeLevel() { return Dev() ? Dev()->TestCooperativeLevel() : D3DERR_INVALIDCALL; }

void d3dSetGammaRamp(const D3dGammaRamp* ramp) {
    if (Dev()) Dev()->SetGammaRamp(0, D3DSGR_CALIBRATE, ramp);
}

void d3dBeginFrame() { VxPcBeginFrame(); }
void d3dEndScene() { VxPcEndScene(); }

// Goes to the buffer itself, so the null test is on the buffer and not on the device. It takes no
// device lock; a background loader holds d3dLock around its own lock, fill and unlock.
D3dResult d3dLockBuffer(D3d9Buffer* buffer, u32 offset, u32 size, void** data, u32 flags) {
    return buffer ? buffer->Lock(offset, size, data, flags) : D3DERR_INVALIDCALL;
}

D3dResult d3dUnlockBuffer(D3d9Buffer* buffer) { return buffer ? buffer->Unlock() : D3DERR_INVALIDCALL; }

D3dResult d3dCreateTextureFromFileInMemory(const void* data, u32 size, D3d9Texture** texture) {
    // The hold covers the whole D3DX call, reading the image included, so another thread that
    // wants the device lock waits that long.
    d3dDeviceHold hold;
    return Dev() ? D3dxCreateTextureFromFileInMemory(Dev(), data, size, texture) : D3DERR_INVALIDCALL;
}

D3dResult d3dCreateTextureFromFileInMemoryEx(const void* data, u32 size, u32 width, u32 height, u32 mipLevels,
                                             u32 usage, D3dFormat format, D3dPool pool, u32 filter, u32 mipFilter,
                                             u32 colourKey, D3dxImageInfo* srcInfo, void* palette,
                                             D3d9Texture** texture) {
    d3dDeviceHold hold;
    return Dev() ? D3dxCreateTextureFromFileInMemoryEx(Dev(), data, size, width, height, mipLevels, usage, format,
                                                       pool, filter, mipFilter, colourKey, srcInfo, palette, texture)
                 : D3DERR_INVALIDCALL;
}

D3dResult d3dCreateCubeTextureFromFileInMemory(const void* data, u32 size, D3d9CubeTexture** texture) {
    d3dDeviceHold hold;
    return Dev() ? D3dxCreateCubeTextureFromFileInMemory(Dev(), data, size, texture) : D3DERR_INVALIDCALL;
}

// Asks the size, loads the file, builds the texture from memory and frees the image. On the early
// returns the texture pointer is left untouched, so the caller should go by the result.
D3dResult d3dCreateCubeTextureFromFile(const char* name, D3d9CubeTexture** texture) {
    // Both hooks are needed, since the load hook returns a bare pointer and the length has to come
    // from the size hook.
    if (!name || !texture || !g_files.size || !g_files.load) return D3DERR_INVALIDCALL;
    s64 size = g_files.size(name);
    // Covers -1 for a missing file and 0 for an empty one, before anything is loaded.
    if (size <= 0) return D3DERR_NOTFOUND;
    // Keeps the cast to u32 below exact and stops before the load: 0x7FFFFFFF passes, 0x80000000
    // is refused.
    if (size > 0x7FFFFFFF) return D3DERR_INVALIDCALL;
    void* image = g_files.load(name);
    if (!image) return D3DERR_NOTFOUND;
    // The device lock is taken inside this call, so the file is read without holding it and
    // drawing is not held up by the disk.
    D3dResult r = d3dCreateCubeTextureFromFileInMemory(image, (u32)size, texture);
    // The image is a VxMemAlloc block owned here, and it is freed whether or not the texture was
    // made.
    VxMemFree(image, "d3dCalls", __LINE__);
    return r;
}

// Mind the sense: 1 means there is no device, 0 that there is one.
int d3dHasNoDevice() { return Dev() ? 0 : 1; }

u8 VxPcMouseButton(int button) {
    const DIMOUSESTATE2* state = VxInputGetMouseState();
    // The cast keeps the comparison signed. The limit comes from the array's size in bytes, one
    // per button, so the first index past the array already gives 0.
    if (button < 0 || button >= (int)sizeof state->buttons) return 0;
    return state->buttons[button];
}
