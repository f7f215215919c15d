#pragma once
// The device interface the PC layer draws through. The calls, their arguments,
// their results and their failure codes are those of the Direct3D 9 device,
// so that the engine above keeps its call order. One implementation of the
// abstract objects below checks the arguments and keeps the states for every
// backend: the headless backend (d3d9headless.h) keeps every resource in
// memory and records a call log; the OpenGL backend draws.
//
// Backends: D3d9Create takes the one BRINDLEMARK_BACKEND names through the
// host layer (OpenGL with sdl, headless otherwise) unless D3dSetBackend chose.
//
// Reference counts: every object starts with one reference for its creator.
// A surface taken from a texture or the swap chain shares the reference count
// of its owner. The device keeps references of its own to what is bound, so a
// bound object lives on until it is unbound; only the references the caller
// holds keep a default-pool resource "alive" for Reset.
#include <cstddef>

#include "platform/d3d9/d3d9types.h"

enum D3dBackend : uint32_t { D3D_BACKEND_DEFAULT = 0, D3D_BACKEND_HEADLESS = 1, D3D_BACKEND_OPENGL = 2 };
// Tests pick a backend for the next D3d9Create; DEFAULT follows the host layer.
void D3dSetBackend(D3dBackend backend);
D3dBackend D3dGetBackend();

// Where device objects live: records that name them in 32-bit pointer words
// (texture records, materials) need them below 4 GB, so the engine hands the
// backends its low allocator before the first object is made. An object
// made before that (or with none set) comes from the ordinary heap; each
// object is freed the way it was made.
typedef void* (*D3dObjectAlloc)(size_t size);
typedef void (*D3dObjectFree)(void* block);
void D3dSetObjectMemory(D3dObjectAlloc alloc, D3dObjectFree release);  // nulls restore the heap

class D3d9Unknown {
public:
    virtual uint32_t AddRef() = 0;
    virtual uint32_t Release() = 0;

    static void* operator new(size_t size);
    static void operator delete(void* block);

protected:
    virtual ~D3d9Unknown() = default;
};

class D3d9Resource : public D3d9Unknown {
public:
    virtual D3dResourceType GetType() = 0;
    virtual D3dPool GetPool() = 0;
};

class D3d9Surface : public D3d9Resource {
public:
    virtual D3dResult GetDesc(D3dSurfaceDesc* desc) = 0;
    virtual D3dResult LockRect(D3dLockedRect* locked, const D3dRect* rect, uint32_t flags) = 0;
    virtual D3dResult UnlockRect() = 0;
};

class D3d9BaseTexture : public D3d9Resource {
public:
    virtual uint32_t GetLevelCount() = 0;
};

class D3d9Texture : public D3d9BaseTexture {
public:
    virtual D3dResult GetLevelDesc(uint32_t level, D3dSurfaceDesc* desc) = 0;
    virtual D3dResult GetSurfaceLevel(uint32_t level, D3d9Surface** surface) = 0;
    virtual D3dResult LockRect(uint32_t level, D3dLockedRect* locked, const D3dRect* rect,
                               uint32_t flags) = 0;
    virtual D3dResult UnlockRect(uint32_t level) = 0;
};

class D3d9CubeTexture : public D3d9BaseTexture {
public:
    virtual D3dResult GetLevelDesc(uint32_t level, D3dSurfaceDesc* desc) = 0;
    virtual D3dResult GetCubeMapSurface(D3dCubeFace face, uint32_t level, D3d9Surface** surface) = 0;
    virtual D3dResult LockRect(D3dCubeFace face, uint32_t level, D3dLockedRect* locked,
                               const D3dRect* rect, uint32_t flags) = 0;
    virtual D3dResult UnlockRect(D3dCubeFace face, uint32_t level) = 0;
};

// Vertex and index buffers share one interface.
class D3d9Buffer : public D3d9Resource {
public:
    virtual D3dResult GetDesc(D3dBufferDesc* desc) = 0;
    // size 0 locks from offset to the end.
    virtual D3dResult Lock(uint32_t offset, uint32_t size, void** data, uint32_t flags) = 0;
    virtual D3dResult Unlock() = 0;
};
typedef D3d9Buffer D3d9VertexBuffer;
typedef D3d9Buffer D3d9IndexBuffer;

class D3d9VertexDeclaration : public D3d9Unknown {
public:
    // Copies the elements with the end marker; count is in and out.
    virtual D3dResult GetDeclaration(D3dVertexElement* elements, uint32_t* count) = 0;
};

// Shaders are byte code in the form of d3d9shaderblob.h (version token first,
// end token last, the constant table and SPIR-V between).
class D3d9Shader : public D3d9Unknown {
public:
    virtual D3dResult GetFunction(void* data, uint32_t* sizeBytes) = 0;
};
typedef D3d9Shader D3d9VertexShader;
typedef D3d9Shader D3d9PixelShader;

class D3d9Device : public D3d9Unknown {
public:
    virtual D3dBackend GetBackend() = 0;

    virtual D3dResult TestCooperativeLevel() = 0;
    virtual D3dResult EvictManagedResources() = 0;
    virtual D3dResult GetDeviceCaps(D3dCaps* caps) = 0;
    virtual D3dResult Reset(D3dPresentParameters* params) = 0;
    virtual D3dResult Present(const D3dRect* source, const D3dRect* dest, void* window,
                              const void* dirtyRegion) = 0;
    virtual D3dResult GetBackBuffer(uint32_t swapChain, uint32_t index, uint32_t type,
                                    D3d9Surface** surface) = 0;
    virtual void SetGammaRamp(uint32_t swapChain, uint32_t flags, const D3dGammaRamp* ramp) = 0;
    virtual void GetGammaRamp(uint32_t swapChain, D3dGammaRamp* ramp) = 0;
    virtual void SetCursorPosition(int32_t x, int32_t y, uint32_t flags) = 0;
    virtual int32_t ShowCursor(int32_t show) = 0;

    virtual D3dResult CreateTexture(uint32_t width, uint32_t height, uint32_t levels, uint32_t usage,
                                    D3dFormat format, D3dPool pool, D3d9Texture** texture,
                                    void* sharedHandle) = 0;
    virtual D3dResult CreateCubeTexture(uint32_t edge, uint32_t levels, uint32_t usage,
                                        D3dFormat format, D3dPool pool, D3d9CubeTexture** texture,
                                        void* sharedHandle) = 0;
    virtual D3dResult CreateVertexBuffer(uint32_t length, uint32_t usage, uint32_t fvf, D3dPool pool,
                                         D3d9VertexBuffer** buffer, void* sharedHandle) = 0;
    virtual D3dResult CreateIndexBuffer(uint32_t length, uint32_t usage, D3dFormat format,
                                        D3dPool pool, D3d9IndexBuffer** buffer,
                                        void* sharedHandle) = 0;
    virtual D3dResult CreateRenderTarget(uint32_t width, uint32_t height, D3dFormat format,
                                         D3dMultisampleType multiSample, uint32_t quality,
                                         int32_t lockable, D3d9Surface** surface,
                                         void* sharedHandle) = 0;
    virtual D3dResult CreateDepthStencilSurface(uint32_t width, uint32_t height, D3dFormat format,
                                                D3dMultisampleType multiSample, uint32_t quality,
                                                int32_t discard, D3d9Surface** surface,
                                                void* sharedHandle) = 0;
    virtual D3dResult CreateOffscreenPlainSurface(uint32_t width, uint32_t height, D3dFormat format,
                                                  D3dPool pool, D3d9Surface** surface,
                                                  void* sharedHandle) = 0;
    virtual D3dResult StretchRect(D3d9Surface* source, const D3dRect* sourceRect, D3d9Surface* dest,
                                  const D3dRect* destRect, D3dTextureFilter filter) = 0;
    // Copies a render target into a system-memory surface of the same size and format.
    virtual D3dResult GetRenderTargetData(D3d9Surface* target, D3d9Surface* dest) = 0;

    virtual D3dResult SetRenderTarget(uint32_t index, D3d9Surface* surface) = 0;
    virtual D3dResult GetRenderTarget(uint32_t index, D3d9Surface** surface) = 0;
    virtual D3dResult SetDepthStencilSurface(D3d9Surface* surface) = 0;
    virtual D3dResult GetDepthStencilSurface(D3d9Surface** surface) = 0;

    virtual D3dResult BeginScene() = 0;
    virtual D3dResult EndScene() = 0;
    virtual D3dResult Clear(uint32_t rectCount, const D3dRect* rects, uint32_t flags, uint32_t colour,
                            float z, uint32_t stencil) = 0;

    virtual D3dResult SetTransform(uint32_t state, const D3dMatrix* matrix) = 0;
    virtual D3dResult GetTransform(uint32_t state, D3dMatrix* matrix) = 0;
    virtual D3dResult SetViewport(const D3dViewport* viewport) = 0;
    virtual D3dResult GetViewport(D3dViewport* viewport) = 0;
    virtual D3dResult SetRenderState(D3dRenderState state, uint32_t value) = 0;
    virtual D3dResult GetRenderState(D3dRenderState state, uint32_t* value) = 0;
    virtual D3dResult SetTexture(uint32_t stage, D3d9BaseTexture* texture) = 0;
    virtual D3dResult GetTexture(uint32_t stage, D3d9BaseTexture** texture) = 0;
    virtual D3dResult SetTextureStageState(uint32_t stage, D3dTextureStageState type,
                                           uint32_t value) = 0;
    virtual D3dResult GetTextureStageState(uint32_t stage, D3dTextureStageState type,
                                           uint32_t* value) = 0;
    virtual D3dResult SetSamplerState(uint32_t sampler, D3dSamplerState type, uint32_t value) = 0;
    virtual D3dResult GetSamplerState(uint32_t sampler, D3dSamplerState type, uint32_t* value) = 0;
    virtual D3dResult SetSoftwareVertexProcessing(int32_t software) = 0;
    virtual int32_t GetSoftwareVertexProcessing() = 0;

    virtual D3dResult DrawPrimitive(D3dPrimitiveType type, uint32_t startVertex,
                                    uint32_t primitiveCount) = 0;
    virtual D3dResult DrawIndexedPrimitive(D3dPrimitiveType type, int32_t baseVertex,
                                           uint32_t minIndex, uint32_t vertexCount,
                                           uint32_t startIndex, uint32_t primitiveCount) = 0;
    virtual D3dResult DrawPrimitiveUP(D3dPrimitiveType type, uint32_t primitiveCount,
                                      const void* vertices, uint32_t stride) = 0;

    // elements ends with D3D_DECL_END.
    virtual D3dResult CreateVertexDeclaration(const D3dVertexElement* elements,
                                              D3d9VertexDeclaration** declaration) = 0;
    virtual D3dResult SetVertexDeclaration(D3d9VertexDeclaration* declaration) = 0;
    virtual D3dResult GetVertexDeclaration(D3d9VertexDeclaration** declaration) = 0;
    // The blob's size is given: the device never scans past it.
    virtual D3dResult CreateVertexShader(const uint32_t* function, uint32_t sizeBytes,
                                         D3d9VertexShader** shader) = 0;
    virtual D3dResult SetVertexShader(D3d9VertexShader* shader) = 0;
    virtual D3dResult SetVertexShaderConstantF(uint32_t start, const float* data, uint32_t count) = 0;
    virtual D3dResult GetVertexShaderConstantF(uint32_t start, float* data, uint32_t count) = 0;
    virtual D3dResult CreatePixelShader(const uint32_t* function, uint32_t sizeBytes,
                                        D3d9PixelShader** shader) = 0;
    virtual D3dResult SetPixelShader(D3d9PixelShader* shader) = 0;
    virtual D3dResult SetPixelShaderConstantF(uint32_t start, const float* data, uint32_t count) = 0;
    virtual D3dResult GetPixelShaderConstantF(uint32_t start, float* data, uint32_t count) = 0;

    virtual D3dResult SetStreamSource(uint32_t stream, D3d9VertexBuffer* buffer, uint32_t offset,
                                      uint32_t stride) = 0;
    virtual D3dResult SetIndices(D3d9IndexBuffer* buffer) = 0;
};

// The Direct3D object: adapters, their modes and capabilities, and devices.
class D3d9 : public D3d9Unknown {
public:
    virtual uint32_t GetAdapterCount() = 0;
    virtual D3dResult GetAdapterIdentifier(uint32_t adapter, uint32_t flags,
                                           D3dAdapterIdentifier* identifier) = 0;
    virtual uint32_t GetAdapterModeCount(uint32_t adapter, D3dFormat format) = 0;
    virtual D3dResult EnumAdapterModes(uint32_t adapter, D3dFormat format, uint32_t index,
                                       D3dDisplayMode* mode) = 0;
    virtual D3dResult GetAdapterDisplayMode(uint32_t adapter, D3dDisplayMode* mode) = 0;
    virtual D3dResult GetDeviceCaps(uint32_t adapter, D3dDevType type, D3dCaps* caps) = 0;
    virtual D3dResult CheckDeviceMultiSampleType(uint32_t adapter, D3dDevType type,
                                                 D3dFormat format, int32_t windowed,
                                                 D3dMultisampleType multiSample,
                                                 uint32_t* qualityLevels) = 0;
    // D3D_OK when a resource of the type, usage and format can be made on a
    // device of this adapter (what CreateTexture and the others accept),
    // D3DERR_NOTAVAILABLE when not.
    virtual D3dResult CheckDeviceFormat(uint32_t adapter, D3dDevType type, D3dFormat adapterFormat,
                                        uint32_t usage, D3dResourceType resourceType,
                                        D3dFormat checkFormat) = 0;
    virtual D3dResult CreateDevice(uint32_t adapter, D3dDevType type, void* focusWindow,
                                   uint32_t behaviour, D3dPresentParameters* params,
                                   D3d9Device** device) = 0;
};

// Creates the Direct3D object of the backend BRINDLEMARK_BACKEND names; null
// when sdkVersion is not D3D_SDK_VERSION.
D3d9* D3d9Create(uint32_t sdkVersion);

// Format facts shared by the backends and the image loaders.
bool D3dFormatIsCompressed(D3dFormat format);
bool D3dFormatIsDepth(D3dFormat format);
uint32_t D3dFormatBitsPerPixel(D3dFormat format);  // 0 for a format the device does not know
// Bytes of one row (of 4x4 blocks for compressed formats) and of one level.
uint32_t D3dFormatPitch(D3dFormat format, uint32_t width);
uint32_t D3dFormatRows(D3dFormat format, uint32_t height);
uint64_t D3dFormatLevelSize(D3dFormat format, uint32_t width, uint32_t height);
// The number of levels of a full chain down to 1 x 1.
uint32_t D3dFullMipCount(uint32_t width, uint32_t height);
// Uncompressed colour formats whose pixels convert to and from 0xAARRGGBB.
bool D3dFormatConvertible(D3dFormat format);
uint32_t D3dPixelRead(D3dFormat format, const uint8_t* pixel);
void D3dPixelWrite(D3dFormat format, uint8_t* pixel, uint32_t argb);
