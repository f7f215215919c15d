#pragma once
// The call layer: one small function per device call, forwarding to the one
// device. Each returns what the device returns; with no device yet the
// calls that return a result give D3DERR_INVALIDCALL and the others do
// nothing.
#include "platform/d3d9/d3d9.h"
#include "platform/d3dx/d3dx.h"
#include "vx2api/vxcore/vxtypes.h"

// The device lock guards the device against the background threads; id 0
// (not created) makes entering and leaving do nothing.
void d3dLockCreate();
int d3dLockId();
void d3dLockSetId(int id);
void d3dLock();
void d3dUnlock();
// The device lock for a scope.
struct d3dDeviceHold {
    d3dDeviceHold() { d3dLock(); }
    ~d3dDeviceHold() { d3dUnlock(); }
    d3dDeviceHold(const d3dDeviceHold&) = delete;
    d3dDeviceHold& operator=(const d3dDeviceHold&) = delete;
};

D3dResult d3dClear(u32 count, const D3dRect* rects, u32 flags, u32 colour, f32 z, u32 stencil);
D3dResult d3dCreateDepthStencilSurface(u32 width, u32 height, D3dFormat format, D3dMultisampleType multiSample,
                                       u32 quality, int discard, D3d9Surface** surface);
// Adds D3DUSAGE_SOFTWAREPROCESSING at capability level 0.
D3dResult d3dCreateIndexBuffer(u32 length, u32 usage, D3dFormat format, D3dPool pool, D3d9IndexBuffer** buffer);
D3dResult d3dCreateVertexBuffer(u32 length, u32 usage, u32 fvf, D3dPool pool, D3d9VertexBuffer** buffer);
D3dResult d3dCreatePixelShader(const u32* function, u32 sizeBytes, D3d9PixelShader** shader);
D3dResult d3dCreateVertexShader(const u32* function, u32 sizeBytes, D3d9VertexShader** shader);
D3dResult d3dCreateTexture(u32 width, u32 height, u32 levels, u32 usage, D3dFormat format, D3dPool pool,
                           D3d9Texture** texture);
D3dResult d3dCreateVertexDeclaration(const D3dVertexElement* elements, D3d9VertexDeclaration** declaration);
D3dResult d3dDrawIndexedPrimitive(D3dPrimitiveType type, s32 baseVertex, u32 minIndex, u32 vertexCount,
                                  u32 startIndex, u32 primitiveCount);
D3dResult d3dDrawPrimitive(D3dPrimitiveType type, u32 startVertex, u32 primitiveCount);
D3dResult d3dDrawPrimitiveUP(D3dPrimitiveType type, u32 primitiveCount, const void* vertices, u32 stride);
D3dResult d3dEvictManagedResources();
void d3dGetViewport(D3dViewport* viewport);  // the device object's copy; null ignored
D3dResult d3dSetIndices(D3d9IndexBuffer* buffer);
D3dResult d3dSetPixelShader(D3d9PixelShader* shader);
D3dResult d3dSetPixelShaderConstantF(u32 start, const f32* data, u32 count);
D3dResult d3dSetRenderState(D3dRenderState state, u32 value);
D3dResult d3dSetSamplerState(u32 sampler, D3dSamplerState type, u32 value);
D3dResult d3dSetSoftwareVertexProcessing(int software);
D3dResult d3dSetStreamSource(u32 stream, D3d9VertexBuffer* buffer, u32 offset, u32 stride);
D3dResult d3dSetTexture(u32 stage, D3d9BaseTexture* texture);
D3dResult d3dSetTextureStageState(u32 stage, D3dTextureStageState type, u32 value);
D3dResult d3dSetTransform(u32 state, const D3dMatrix* matrix);
D3dResult d3dSetVertexDeclaration(D3d9VertexDeclaration* declaration);
D3dResult d3dSetVertexShader(D3d9VertexShader* shader);
D3dResult d3dSetVertexShaderConstantF(u32 start, const f32* data, u32 count);
void d3dSetViewport(const D3dViewport* viewport);  // through VxPcSetViewportRecord; null ignored
int d3dShowCursor(int show);                        // 0
int d3dSetCursorPosition(int x, int y);             // 0
D3dResult d3dStretchRect(D3d9Surface* source, const D3dRect* sourceRect, D3d9Surface* dest,
                         const D3dRect* destRect, D3dTextureFilter filter);
D3dResult d3dTestCooperativeLevel();
void d3dSetGammaRamp(const D3dGammaRamp* ramp);  // swap chain 0, calibrated
void d3dBeginFrame();
void d3dEndScene();
D3dResult d3dLockBuffer(D3d9Buffer* buffer, u32 offset, u32 size, void** data, u32 flags);
D3dResult d3dUnlockBuffer(D3d9Buffer* buffer);
D3dResult d3dCreateTextureFromFileInMemory(const void* data, u32 size, D3d9Texture** texture);
D3dResult d3dCreateTextureFromFileInMemoryEx(const void* data, u32 size, u32 width, u32 height, u32 mipLevels,
                                             u32 usage, D3dFormat format, D3dPool pool, u32 filter, u32 mipFilter,
                                             u32 colourKey, D3dxImageInfo* srcInfo, void* palette,
                                             D3d9Texture** texture);
D3dResult d3dCreateCubeTextureFromFileInMemory(const void* data, u32 size, D3d9CubeTexture** texture);
// Reads the file whole through the file layer; a missing or empty file
// creates nothing and says nothing.
D3dResult d3dCreateCubeTextureFromFile(const char* name, D3d9CubeTexture** texture);
int d3dHasNoDevice();
// The held state of mouse button i (0 left, 1 right, 2 middle) in the last
// mouse state the input system read: 0x80 held, 0 up; 0 for a button the
// state has no byte for.
u8 VxPcMouseButton(int button);

// Releases what the pointer holds and clears it, under the device lock; a
// null pointer (or a pointer to null) is ignored.
template <class T>
void d3dRelease(T** object) {
    if (object && *object) {
        d3dDeviceHold hold;
        (*object)->Release();
        *object = nullptr;
    }
}

// The engine's file layer as the cube loader reads it: the size of a file
// (-1 or 0 when missing or empty) and the whole file in a VxMemAlloc block.
// The PC initialisation sets these to VxFileSize and VxFileLoad.
struct d3dFileHooks {
    s64 (*size)(const char* name);
    void* (*load)(const char* name);
};
void d3dSetFileHooks(const d3dFileHooks* hooks);  // null clears
