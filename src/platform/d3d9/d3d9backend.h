#pragma once
// What a backend provides under the device objects of d3d9device.h. The
// objects check every argument, keep the states, the bindings, the reference
// counts and the memory copies of lockable resources; a backend only gives
// them storage and does the work (clears, copies, draws, presents). It is
// called after a call's checks have passed, so it sees only valid requests.
// One table per backend, chosen once when the Direct3D object is made.
#include <cstdint>
#include <vector>

#include "platform/d3d9/d3d9headless.h"

namespace d3d9dev {
class DvDevice;
struct DvObj;
class DvSurface;
class DvBuffer;
}  // namespace d3d9dev

// One draw as the device checked it.
struct D3dDrawCall {
    D3dPrimitiveType type;
    uint32_t primitiveCount;
    uint32_t vertexCount;     // vertices the primitives use (indices when indexed)
    uint32_t startVertex;     // DrawPrimitive
    int32_t baseVertex;       // DrawIndexedPrimitive
    uint32_t minIndex;
    uint32_t indexRange;      // the call's vertex count
    uint32_t startIndex;
    bool indexed;
    const void* userVertices; // DrawPrimitiveUP: the caller's vertices, else null
    uint32_t userStride;
};

struct D3dBackendOps {
    D3dBackend backend;
    bool keepsCallLog;  // devices can record every call (when asked: D3dHeadlessKeepCallLogs)
    // The adapter as this backend sees it: modes, identity, capabilities,
    // multisample offers. 0 when the backend cannot serve (no display).
    int (*adapterDescribe)(D3dHeadlessDesc* desc);
    // A device whose presentation was checked; its swap chain comes next.
    D3dResult (*deviceCreate)(d3d9dev::DvDevice* device, void* focusWindow);
    void (*deviceDestroy)(d3d9dev::DvDevice* device);
    // After a reset made the new swap chain.
    D3dResult (*deviceReset)(d3d9dev::DvDevice* device);
    // The backend's own context: 0 while it serves, 1 while it is lost, 2
    // when it is lost and a reset can make it anew.
    int (*deviceLost)(d3d9dev::DvDevice* device);
    D3dResult (*present)(d3d9dev::DvDevice* device, const D3dRect* source, const D3dRect* dest);
    void (*gammaSet)(d3d9dev::DvDevice* device, const D3dGammaRamp* ramp);
    // Storage for a new surface, texture, cube texture, buffer, declaration or
    // shader (levels and faces come with their texture). 0 when out of memory.
    int (*objectCreate)(d3d9dev::DvDevice* device, d3d9dev::DvObj* object);
    void (*objectDestroy)(d3d9dev::DvDevice* device, d3d9dev::DvObj* object);
    // Before a lock hands out the memory copy of a surface the device draws
    // into, and after the caller is done with it.
    void (*surfaceLock)(d3d9dev::DvDevice* device, d3d9dev::DvSurface* surface, uint32_t flags);
    void (*surfaceUnlock)(d3d9dev::DvDevice* device, d3d9dev::DvSurface* surface);
    void (*bufferLock)(d3d9dev::DvDevice* device, d3d9dev::DvBuffer* buffer, uint32_t flags);
    void (*bufferUnlock)(d3d9dev::DvDevice* device, d3d9dev::DvBuffer* buffer);
    // One cleared rectangle, already cut to the viewport and the targets.
    void (*clear)(d3d9dev::DvDevice* device, const D3dRect* rect, uint32_t flags, uint32_t colour,
                  float z, uint32_t stencil);
    void (*stretchRect)(d3d9dev::DvDevice* device, d3d9dev::DvSurface* source, const D3dRect* sourceRect,
                        d3d9dev::DvSurface* dest, const D3dRect* destRect, D3dTextureFilter filter);
    void (*renderTargetData)(d3d9dev::DvDevice* device, d3d9dev::DvSurface* target,
                             d3d9dev::DvSurface* dest);
    void (*draw)(d3d9dev::DvDevice* device, const D3dDrawCall* call);
    // The back buffer as 0xAARRGGBB pixels, top row first.
    bool (*readBackBuffer)(d3d9dev::DvDevice* device, std::vector<uint32_t>* pixels);
};

extern const D3dBackendOps D3dHeadlessOps;
extern const D3dBackendOps D3dGlOps;
