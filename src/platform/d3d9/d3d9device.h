#pragma once
// Inside the device: the object records shared by its files and by the
// backends (d3d9backend.h) that give them storage and do their work.
#include <atomic>
#include <cstdio>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/d3d9/d3d9backend.h"
#include "platform/d3d9/d3d9headless.h"

namespace d3d9dev {

enum DvKind : uint32_t {
    DV_SURFACE,
    DV_TEXTURE,
    DV_CUBE,
    DV_VERTEX_BUFFER,
    DV_INDEX_BUFFER,
    DV_DECLARATION,
    DV_VERTEX_SHADER,
    DV_PIXEL_SHADER,
};

constexpr uint32_t kMaxSamplers = 16;
constexpr uint32_t kVertexSamplerFirst = 256;  // displacement sampler, then four vertex samplers
constexpr uint32_t kVertexSamplerLast = 260;
constexpr uint32_t kMaxStreams = 16;
constexpr uint32_t kMaxRenderTargets = 4;
constexpr uint32_t kMaxStages = 8;
constexpr uint32_t kMaxVsConstants = 256;
constexpr uint32_t kMaxPsConstants = 224;
constexpr uint32_t kMaxTransforms = 512;
constexpr size_t kNoLogEntry = (size_t)-1;  // Begin's answer on a device that keeps no log

class DvDevice;
struct DvObj;

// An allocator whose new elements are left uninitialised. A new buffer's
// contents are undefined, as on the device this one stands in for, so a
// caller that fills a large buffer whole does not wait for a fill first.
template <class T>
struct DvNoFill : std::allocator<T> {
    template <class U>
    struct rebind {
        using other = DvNoFill<U>;
    };
    DvNoFill() noexcept = default;
    template <class U>
    DvNoFill(const DvNoFill<U>&) noexcept {}
    template <class U>
    void construct(U* p) noexcept {
        ::new ((void*)p) U;
    }
    template <class U, class... Args>
    void construct(U* p, Args&&... args) {
        ::new ((void*)p) U(std::forward<Args>(args)...);
    }
};

// Bytes whose new elements are left uninitialised (DvNoFill).
using DvBytes = std::vector<uint8_t, DvNoFill<uint8_t>>;

extern D3dHeadlessDesc g_desc;  // what the next headless Direct3D object is made from
extern bool g_descSet;

// Per-object bookkeeping, shared by all kinds. Surfaces of a texture or of the
// swap chain pass their counts to their owner.
struct DvObj {
    DvDevice* device = nullptr;
    DvKind kind = DV_SURFACE;
    uint32_t id = 0;
    uint32_t refs = 1;        // held by the caller
    uint32_t deviceRefs = 0;  // held by the device's bindings
    DvObj* owner = nullptr;
    D3dPool pool = D3DPOOL_DEFAULT;
    void* native = nullptr;  // the backend's record of the object
    virtual ~DvObj() = default;
    virtual D3d9Unknown* Iface() = 0;
};

uint32_t DvAddRef(DvObj* o);
uint32_t DvRelease(DvObj* o);
void DvDeviceMaybeDestroy(DvDevice* d);
void DvDeviceAddRef(DvObj* o);
void DvDeviceRelease(DvObj* o);

class DvSurface final : public D3d9Surface, public DvObj {
public:
    uint32_t width = 0, height = 0;
    D3dFormat format = D3DFMT_UNKNOWN;
    uint32_t usage = 0;
    D3dResourceType containerType = D3DRTYPE_SURFACE;
    D3dMultisampleType multiSample = D3DMULTISAMPLE_NONE;
    uint32_t quality = 0;
    bool lockable = false;
    bool locked = false;
    uint32_t pitch = 0;
    DvBytes bits;  // the memory copy, when the backend keeps one
    // The headless backend's clear of the whole surface, not yet written:
    // one pixel's bytes (1, 2 or 4 of them) that every pixel holds. It is
    // written out before anything reads or writes bits (DvHeadlessSettle).
    bool fillPending = false;
    uint8_t fillPixel[4] = {};

    D3d9Unknown* Iface() override { return this; }
    uint32_t AddRef() override { return DvAddRef(this); }
    uint32_t Release() override { return DvRelease(this); }
    D3dResourceType GetType() override { return D3DRTYPE_SURFACE; }
    D3dPool GetPool() override { return pool; }
    D3dResult GetDesc(D3dSurfaceDesc* desc) override;
    D3dResult LockRect(D3dLockedRect* locked, const D3dRect* rect, uint32_t flags) override;
    D3dResult UnlockRect() override;

    // The size and format; the backend gives the memory copy (bits) when it keeps one.
    void Init(uint32_t w, uint32_t h, D3dFormat f) {
        width = w;
        height = h;
        format = f;
        pitch = D3dFormatPitch(f, w);
    }
    size_t LevelBytes() const { return (size_t)D3dFormatLevelSize(format, width, height); }
    D3dResult LockArea(const char* name, D3dLockedRect* out, const D3dRect* rect, uint32_t flags);
};

class DvTexture final : public D3d9Texture, public DvObj {
public:
    uint32_t usage = 0;
    std::vector<DvSurface*> levels;
    D3d9Unknown* Iface() override { return this; }
    uint32_t AddRef() override { return DvAddRef(this); }
    uint32_t Release() override { return DvRelease(this); }
    D3dResourceType GetType() override { return D3DRTYPE_TEXTURE; }
    D3dPool GetPool() override { return pool; }
    uint32_t GetLevelCount() override { return (uint32_t)levels.size(); }
    D3dResult GetLevelDesc(uint32_t level, D3dSurfaceDesc* desc) override;
    D3dResult GetSurfaceLevel(uint32_t level, D3d9Surface** surface) override;
    D3dResult LockRect(uint32_t level, D3dLockedRect* locked, const D3dRect* rect,
                       uint32_t flags) override;
    D3dResult UnlockRect(uint32_t level) override;
    ~DvTexture() override {
        for (DvSurface* s : levels) delete s;
    }
};

class DvCube final : public D3d9CubeTexture, public DvObj {
public:
    uint32_t usage = 0;
    uint32_t levelCount = 0;
    std::vector<DvSurface*> faces;  // face-major: face x levelCount + level
    D3d9Unknown* Iface() override { return this; }
    uint32_t AddRef() override { return DvAddRef(this); }
    uint32_t Release() override { return DvRelease(this); }
    D3dResourceType GetType() override { return D3DRTYPE_CUBETEXTURE; }
    D3dPool GetPool() override { return pool; }
    uint32_t GetLevelCount() override { return levelCount; }
    D3dResult GetLevelDesc(uint32_t level, D3dSurfaceDesc* desc) override;
    D3dResult GetCubeMapSurface(D3dCubeFace face, uint32_t level, D3d9Surface** surface) override;
    D3dResult LockRect(D3dCubeFace face, uint32_t level, D3dLockedRect* locked, const D3dRect* rect,
                       uint32_t flags) override;
    D3dResult UnlockRect(D3dCubeFace face, uint32_t level) override;
    DvSurface* Face(uint32_t face, uint32_t level) {
        if (face >= D3D_CUBE_FACES || level >= levelCount) return nullptr;
        return faces[face * levelCount + level];
    }
    ~DvCube() override {
        for (DvSurface* s : faces) delete s;
    }
};

class DvBuffer final : public D3d9Buffer, public DvObj {
public:
    D3dFormat format = D3DFMT_VERTEXDATA;
    uint32_t usage = 0;
    bool locked = false;
    uint32_t lockOffset = 0, lockSize = 0;  // the bytes the open lock covers
    DvBytes bytes;  // the memory copy, always kept; undefined when new
    D3d9Unknown* Iface() override { return this; }
    uint32_t AddRef() override { return DvAddRef(this); }
    uint32_t Release() override { return DvRelease(this); }
    D3dResourceType GetType() override {
        return kind == DV_INDEX_BUFFER ? D3DRTYPE_INDEXBUFFER : D3DRTYPE_VERTEXBUFFER;
    }
    D3dPool GetPool() override { return pool; }
    D3dResult GetDesc(D3dBufferDesc* desc) override;
    D3dResult Lock(uint32_t offset, uint32_t size, void** data, uint32_t flags) override;
    D3dResult Unlock() override;
};

class DvDecl final : public D3d9VertexDeclaration, public DvObj {
public:
    std::vector<D3dVertexElement> elements;  // with the end marker
    D3d9Unknown* Iface() override { return this; }
    uint32_t AddRef() override { return DvAddRef(this); }
    uint32_t Release() override { return DvRelease(this); }
    D3dResult GetDeclaration(D3dVertexElement* out, uint32_t* count) override;
};

class DvShader final : public D3d9Shader, public DvObj {
public:
    std::vector<uint32_t> tokens;
    D3d9Unknown* Iface() override { return this; }
    uint32_t AddRef() override { return DvAddRef(this); }
    uint32_t Release() override { return DvRelease(this); }
    D3dResult GetFunction(void* data, uint32_t* sizeBytes) override;
};

enum DvCoop { DV_COOP_OK, DV_COOP_LOST, DV_COOP_NOTRESET };

// What changed since the backend last drew: it applies only those groups.
enum DvDirty : uint32_t {
    DV_DIRTY_TARGETS = 1u << 0,
    DV_DIRTY_VIEWPORT = 1u << 1,
    DV_DIRTY_RENDER = 1u << 2,
    DV_DIRTY_TEXTURES = 1u << 3,
    DV_DIRTY_SAMPLERS = 1u << 4,
    DV_DIRTY_STAGES = 1u << 5,
    DV_DIRTY_TRANSFORMS = 1u << 6,
    DV_DIRTY_INPUT = 1u << 7,  // declaration or streams
    DV_DIRTY_INDICES = 1u << 8,
    DV_DIRTY_PROGRAM = 1u << 9,
    DV_DIRTY_VS_CONSTANTS = 1u << 10,
    DV_DIRTY_PS_CONSTANTS = 1u << 11,
    DV_DIRTY_ALL = 0xFFFFFFFFu,
};

struct DvStream {
    DvBuffer* buffer = nullptr;
    uint32_t offset = 0;
    uint32_t stride = 0;
};

class DvD3d;

class DvDevice final : public D3d9Device {
public:
    DvD3d* d3d = nullptr;
    const D3dBackendOps* ops = nullptr;
    void* native = nullptr;  // the backend's record of the device
    bool logCalls = false;
    uint32_t refs = 1;
    uint32_t nextId = 1;
    uint32_t behaviour = 0;
    D3dCaps caps{};
    D3dPresentParameters present{};
    DvCoop coop = DV_COOP_OK;
    bool inScene = false;
    bool softwareVp = false;
    std::unordered_map<D3d9Unknown*, DvObj*> objects;
    std::vector<D3dCallRecord> log;
    // Records cleared (or dropped past the limit) before log[0]: a call's
    // number from Begin stays its own across a clear, and a call whose record
    // was cleared meanwhile writes nothing.
    size_t logCleared = 0;
    size_t logDropped = 0;  // past the limit since the last clear
    // The engine's loader thread makes objects while the main thread draws
    // (and clears the log at the end of a frame); the log they both use is
    // kept whole under its own lock.
    std::mutex logLock;
    D3dHeadlessStats stats{};

    DvSurface* backBuffer = nullptr;  // device-held
    DvSurface* autoDepth = nullptr;   // device-held, null without one
    DvSurface* targets[kMaxRenderTargets] = {};
    DvSurface* depth = nullptr;
    DvObj* textures[kMaxSamplers + 5] = {};  // 16 pixel samplers, then 256..260
    DvStream streams[kMaxStreams];
    DvBuffer* indices = nullptr;
    DvDecl* declaration = nullptr;
    DvShader* vertexShader = nullptr;
    DvShader* pixelShader = nullptr;
    uint32_t renderStates[D3D_RENDER_STATE_LIMIT] = {};
    uint32_t samplerStates[kMaxSamplers + 5][D3D_SAMPLER_STATE_LIMIT] = {};
    uint32_t stageStates[kMaxStages][D3D_STAGE_STATE_LIMIT] = {};
    D3dMatrix transforms[kMaxTransforms];
    D3dViewport viewport{};
    float vsConstants[kMaxVsConstants][4] = {};
    float psConstants[kMaxPsConstants][4] = {};
    D3dGammaRamp gamma{};
    int32_t cursorShown = 0;
    // What the backend must apply again before a draw. Atomic: a device
    // object made on the loader's thread (under the device lock) marks the
    // bindings it changed while the main thread sets its state.
    std::atomic<uint32_t> dirty{DV_DIRTY_ALL};

    ~DvDevice() override;
    uint32_t CallerHeld();

    // Log helpers: Begin appends the call with a pending result, End fills it.
    size_t Begin(const char* format, ...) __attribute__((format(printf, 2, 3)));
    D3dResult End(size_t entry, D3dResult result) {
        if (entry != kNoLogEntry) {
            std::lock_guard<std::mutex> hold(logLock);
            if (D3dCallRecord* r = LogRecord(entry)) r->result = result;
        }
        return result;
    }
    void LogAppend(size_t entry, const char* text) {
        if (entry == kNoLogEntry) return;
        std::lock_guard<std::mutex> hold(logLock);
        if (D3dCallRecord* r = LogRecord(entry)) r->text += text;
    }
    // " -> #n" after a call that made an object.
    void LogMade(size_t entry, DvObj* o) {
        if (entry == kNoLogEntry) return;
        char b1[16];
        const char* name = Name(o, b1, sizeof b1);
        std::lock_guard<std::mutex> hold(logLock);
        if (D3dCallRecord* r = LogRecord(entry)) {
            r->text += " -> ";
            r->text += name;
        }
    }
    // The record of a call numbered by Begin, null once cleared; under logLock.
    D3dCallRecord* LogRecord(size_t entry) {
        return entry >= logCleared && entry - logCleared < log.size() ? &log[entry - logCleared] : nullptr;
    }
    static const char* Name(DvObj* o, char* buf, size_t size) {
        if (!o) return "null";
        std::snprintf(buf, size, "#%u", o->id);
        return buf;
    }
    DvObj* Find(D3d9Unknown* o) {
        if (!o) return nullptr;
        auto it = objects.find(o);
        return it == objects.end() ? nullptr : it->second;
    }
    template <class T>
    T* FindAs(D3d9Unknown* o, DvKind kind) {
        DvObj* h = Find(o);
        return h && h->kind == kind ? static_cast<T*>(h) : nullptr;
    }
    // An argument written for the log: "#n", "null", or "?" for a stranger;
    // nothing is looked up or formatted while no log is kept.
    const char* Arg(D3d9Unknown* o, char* buf, size_t size) {
        if (!logCalls) return "";
        if (!o) return "null";
        DvObj* h = Find(o);
        if (!h) return "?";
        return Name(h, buf, size);
    }
    void Register(DvObj* o, DvKind kind, D3dPool pool) {
        o->device = this;
        o->kind = kind;
        o->pool = pool;
        o->id = nextId++;
        objects[o->Iface()] = o;
        stats.liveObjects++;
    }
    // Gives a registered object its backend storage; on failure destroys it.
    bool Adopt(DvObj* o);
    void Forget(DvObj* o) {
        objects.erase(o->Iface());
        stats.liveObjects--;
    }
    DvSurface* MakeSurface(uint32_t w, uint32_t h, D3dFormat f, uint32_t usage, D3dPool pool,
                           DvObj* owner) {
        DvSurface* s = new DvSurface;
        s->Init(w, h, f);
        s->usage = usage;
        s->owner = owner;
        Register(s, DV_SURFACE, pool);
        if (owner) s->refs = 0;
        return s;
    }

    void SetDefaultStates();
    void DropBindings();
    void Bind(DvObj** slot, DvObj* o) {
        if (*slot == o) return;
        if (o) DvDeviceAddRef(o);
        DvObj* old = *slot;
        *slot = o;
        if (old) DvDeviceRelease(old);
    }
    template <class T>
    void BindAs(T** slot, T* o) {
        DvObj* s = *slot;
        Bind(&s, o);
        *slot = static_cast<T*>(s);
    }
    D3dResult CheckPresent(D3dPresentParameters* p, bool* withDepth);
    D3dResult MakeSwapChain();
    uint32_t LiveDefaultPool();
    bool TargetsConsistent();
    D3dResult CheckDraw(uint32_t vertexEnd, bool userPointer);
    uint32_t PsConstantLimit() const {
        uint32_t major = (caps.pixelShaderVersion >> 8) & 0xFF;
        return major >= 3 ? 224 : major >= 2 ? 32 : 8;
    }

    D3dBackend GetBackend() override { return ops->backend; }
    uint32_t AddRef() override { return ++refs; }
    uint32_t Release() override;

    D3dResult TestCooperativeLevel() override;
    D3dResult EvictManagedResources() override;
    D3dResult GetDeviceCaps(D3dCaps* out) override;
    D3dResult Reset(D3dPresentParameters* params) override;
    D3dResult Present(const D3dRect* source, const D3dRect* dest, void* window,
                      const void* dirtyRegion) override;
    D3dResult GetBackBuffer(uint32_t swapChain, uint32_t index, uint32_t type,
                            D3d9Surface** surface) override;
    void SetGammaRamp(uint32_t swapChain, uint32_t flags, const D3dGammaRamp* ramp) override;
    void GetGammaRamp(uint32_t swapChain, D3dGammaRamp* ramp) override;
    void SetCursorPosition(int32_t x, int32_t y, uint32_t flags) override;
    int32_t ShowCursor(int32_t show) override;
    D3dResult CreateTexture(uint32_t width, uint32_t height, uint32_t levels, uint32_t usage,
                            D3dFormat format, D3dPool pool, D3d9Texture** texture,
                            void* sharedHandle) override;
    D3dResult CreateCubeTexture(uint32_t edge, uint32_t levels, uint32_t usage, D3dFormat format,
                                D3dPool pool, D3d9CubeTexture** texture,
                                void* sharedHandle) override;
    D3dResult CreateVertexBuffer(uint32_t length, uint32_t usage, uint32_t fvf, D3dPool pool,
                                 D3d9VertexBuffer** buffer, void* sharedHandle) override;
    D3dResult CreateIndexBuffer(uint32_t length, uint32_t usage, D3dFormat format, D3dPool pool,
                                D3d9IndexBuffer** buffer, void* sharedHandle) override;
    D3dResult CreateRenderTarget(uint32_t width, uint32_t height, D3dFormat format,
                                 D3dMultisampleType multiSample, uint32_t quality, int32_t lockable,
                                 D3d9Surface** surface, void* sharedHandle) override;
    D3dResult CreateDepthStencilSurface(uint32_t width, uint32_t height, D3dFormat format,
                                        D3dMultisampleType multiSample, uint32_t quality,
                                        int32_t discard, D3d9Surface** surface,
                                        void* sharedHandle) override;
    D3dResult CreateOffscreenPlainSurface(uint32_t width, uint32_t height, D3dFormat format,
                                          D3dPool pool, D3d9Surface** surface,
                                          void* sharedHandle) override;
    D3dResult StretchRect(D3d9Surface* source, const D3dRect* sourceRect, D3d9Surface* dest,
                          const D3dRect* destRect, D3dTextureFilter filter) override;
    D3dResult GetRenderTargetData(D3d9Surface* target, D3d9Surface* dest) override;
    D3dResult SetRenderTarget(uint32_t index, D3d9Surface* surface) override;
    D3dResult GetRenderTarget(uint32_t index, D3d9Surface** surface) override;
    D3dResult SetDepthStencilSurface(D3d9Surface* surface) override;
    D3dResult GetDepthStencilSurface(D3d9Surface** surface) override;
    D3dResult BeginScene() override;
    D3dResult EndScene() override;
    D3dResult Clear(uint32_t rectCount, const D3dRect* rects, uint32_t flags, uint32_t colour,
                    float z, uint32_t stencil) override;
    D3dResult SetTransform(uint32_t state, const D3dMatrix* matrix) override;
    D3dResult GetTransform(uint32_t state, D3dMatrix* matrix) override;
    D3dResult SetViewport(const D3dViewport* vp) override;
    D3dResult GetViewport(D3dViewport* vp) override;
    D3dResult SetRenderState(D3dRenderState state, uint32_t value) override;
    D3dResult GetRenderState(D3dRenderState state, uint32_t* value) override;
    D3dResult SetTexture(uint32_t stage, D3d9BaseTexture* texture) override;
    D3dResult GetTexture(uint32_t stage, D3d9BaseTexture** texture) override;
    D3dResult SetTextureStageState(uint32_t stage, D3dTextureStageState type,
                                   uint32_t value) override;
    D3dResult GetTextureStageState(uint32_t stage, D3dTextureStageState type,
                                   uint32_t* value) override;
    D3dResult SetSamplerState(uint32_t sampler, D3dSamplerState type, uint32_t value) override;
    D3dResult GetSamplerState(uint32_t sampler, D3dSamplerState type, uint32_t* value) override;
    D3dResult SetSoftwareVertexProcessing(int32_t software) override;
    int32_t GetSoftwareVertexProcessing() override {
        Begin("GetSoftwareVertexProcessing()");
        return softwareVp ? 1 : 0;
    }
    D3dResult DrawPrimitive(D3dPrimitiveType type, uint32_t startVertex,
                            uint32_t primitiveCount) override;
    D3dResult DrawIndexedPrimitive(D3dPrimitiveType type, int32_t baseVertex, uint32_t minIndex,
                                   uint32_t vertexCount, uint32_t startIndex,
                                   uint32_t primitiveCount) override;
    D3dResult DrawPrimitiveUP(D3dPrimitiveType type, uint32_t primitiveCount, const void* vertices,
                              uint32_t stride) override;
    D3dResult CreateVertexDeclaration(const D3dVertexElement* elements,
                                      D3d9VertexDeclaration** out) override;
    D3dResult SetVertexDeclaration(D3d9VertexDeclaration* decl) override;
    D3dResult GetVertexDeclaration(D3d9VertexDeclaration** decl) override;
    D3dResult CreateVertexShader(const uint32_t* function, uint32_t sizeBytes,
                                 D3d9VertexShader** shader) override;
    D3dResult SetVertexShader(D3d9VertexShader* shader) override;
    D3dResult SetVertexShaderConstantF(uint32_t start, const float* data, uint32_t count) override;
    D3dResult GetVertexShaderConstantF(uint32_t start, float* data, uint32_t count) override;
    D3dResult CreatePixelShader(const uint32_t* function, uint32_t sizeBytes,
                                D3d9PixelShader** shader) override;
    D3dResult SetPixelShader(D3d9PixelShader* shader) override;
    D3dResult SetPixelShaderConstantF(uint32_t start, const float* data, uint32_t count) override;
    D3dResult GetPixelShaderConstantF(uint32_t start, float* data, uint32_t count) override;
    D3dResult SetStreamSource(uint32_t stream, D3d9VertexBuffer* buffer, uint32_t offset,
                              uint32_t stride) override;
    D3dResult SetIndices(D3d9IndexBuffer* buffer) override;

    D3dResult CreateShader(const char* name, DvKind kind, const uint32_t* function,
                           uint32_t sizeBytes, D3d9Shader** shader);
};

class DvD3d final : public D3d9 {
public:
    const D3dBackendOps* ops = nullptr;
    D3dHeadlessDesc desc{};  // the adapter, as the backend described it
    uint32_t refs = 1;
    uint32_t createFailuresUsed = 0;

    uint32_t AddRef() override { return ++refs; }
    uint32_t Release() override {
        uint32_t r = --refs;
        if (r == 0) delete this;
        return r;
    }
    uint32_t GetAdapterCount() override { return 1; }
    D3dResult GetAdapterIdentifier(uint32_t adapter, uint32_t, D3dAdapterIdentifier* id) override {
        if (adapter != 0 || !id) return D3DERR_INVALIDCALL;
        *id = desc.identifier;
        return D3D_OK;
    }
    uint32_t GetAdapterModeCount(uint32_t adapter, D3dFormat format) override {
        if (adapter != 0) return 0;
        uint32_t n = 0;
        for (uint32_t i = 0; i < desc.modeCount; ++i)
            if (desc.modes[i].format == format) ++n;
        return n;
    }
    D3dResult EnumAdapterModes(uint32_t adapter, D3dFormat format, uint32_t index,
                               D3dDisplayMode* mode) override {
        if (adapter != 0 || !mode) return D3DERR_INVALIDCALL;
        uint32_t n = 0;
        for (uint32_t i = 0; i < desc.modeCount; ++i) {
            if (desc.modes[i].format != format) continue;
            if (n++ == index) {
                *mode = desc.modes[i];
                return D3D_OK;
            }
        }
        return D3DERR_INVALIDCALL;
    }
    D3dResult GetAdapterDisplayMode(uint32_t adapter, D3dDisplayMode* mode) override {
        if (adapter != 0 || !mode) return D3DERR_INVALIDCALL;
        *mode = desc.desktop;
        return D3D_OK;
    }
    D3dResult GetDeviceCaps(uint32_t adapter, D3dDevType type, D3dCaps* caps) override {
        if (adapter != 0 || !caps) return D3DERR_INVALIDCALL;
        if (type != D3DDEVTYPE_HAL) return D3DERR_NOTAVAILABLE;
        *caps = desc.caps;
        return D3D_OK;
    }
    D3dResult CheckDeviceMultiSampleType(uint32_t adapter, D3dDevType type, D3dFormat format,
                                         int32_t, D3dMultisampleType ms,
                                         uint32_t* qualities) override {
        if (adapter != 0 || type != D3DDEVTYPE_HAL || ms > D3D_MULTISAMPLE_MAX)
            return D3DERR_INVALIDCALL;
        if (D3dFormatBitsPerPixel(format) == 0 || D3dFormatIsCompressed(format))
            return D3DERR_INVALIDCALL;
        if (ms == D3DMULTISAMPLE_NONE) {
            if (qualities) *qualities = 1;
            return D3D_OK;
        }
        if (!(desc.multisampleMask & (1u << ms))) return D3DERR_NOTAVAILABLE;
        if (qualities) *qualities = desc.multisampleQualities ? desc.multisampleQualities : 1;
        return D3D_OK;
    }
    D3dResult CheckDeviceFormat(uint32_t adapter, D3dDevType type, D3dFormat adapterFormat, uint32_t usage,
                                D3dResourceType resourceType, D3dFormat checkFormat) override;
    bool ModeListed(uint32_t w, uint32_t h, uint32_t rate, D3dFormat f) const {
        for (uint32_t i = 0; i < desc.modeCount; ++i) {
            const D3dDisplayMode& m = desc.modes[i];
            if (m.width == w && m.height == h && m.format == f && (rate == 0 || m.refreshRate == rate))
                return true;
        }
        return false;
    }
    D3dResult CreateDevice(uint32_t adapter, D3dDevType type, void* focusWindow, uint32_t behaviour,
                           D3dPresentParameters* params, D3d9Device** device) override;
};


DvObj* Root(DvObj* o);
void DvDestroy(DvObj* o);
bool IsPow2(uint32_t v);
bool RectInside(const D3dRect* r, uint32_t w, uint32_t h);
// Whether the caller may lock the surface, by its pool, usage and format.
bool DvSurfaceLockable(const DvSurface* s);
DvDevice* AsDevice(D3d9Device* device);
// Whether new headless devices record their calls (D3dHeadlessKeepCallLogs).
bool KeepCallLogs();
// A plain shader-model-3 card: what both backends report before their own limits.
D3dCaps DvShaderModel3Caps();
// Writes out a headless surface's pending clear (fillPending), so that its
// bits hold every pixel; the backend does it before any use of them, a test
// before it reads them itself.
void DvHeadlessSettle(DvSurface* s);

}  // namespace d3d9dev
