#pragma once
// The device part of a scene file: its textures, vertex buffers and index
// buffers read into device objects, handed to the scene that follows, and
// released with it (see vxgscn_dlist.cpp).
#include "pc/d3dcalls.h"
#include "vx2api/vx3d/pc/vxscenefile.h"
#include "vx2api/vxcore/vxfile.h"
#include "vx2api/vxcore/vxptr32.h"
#include "vx2api/vxcore/vxtypes.h"

constexpr u32 VX_SCENE_SCRATCH_SIZE = 40u * 1024u * 1024u;  // the arena items are read into

// What the last device part made, until a scene takes it.
struct VxSceneDeviceTables {
    VxPtr32<D3d9BaseTexture>* textures;
    u32 textureCount;
    VxPtr32<D3d9VertexBuffer>* vertexBuffers;
    u32 vertexBufferCount;
    VxPtr32<D3d9IndexBuffer>* indexBuffers;
    u32 indexBufferCount;
};

// Reads the device part at the handle's position and makes its device
// objects. Returns the bytes the part occupies (its length + 4), the handle
// left behind it; 0 (with a warning, nothing made, the tables empty) when
// the part does not fit the file, an item passes the part's length or the
// scratch arena, or a cube map runs past the slot count.
u32 VxSceneReadDevicePart(VxFileHandle file);
// The tables of the part read last (empty after a scene took them).
const VxSceneDeviceTables* VxSceneGetDeviceTables();
// Releases every device object the tables still hold (a refused load).
void VxSceneDiscardDevicePart();

// Each texture record of the scene takes the device texture of the slot
// with its index (its DDS data pointer and size cleared); a device texture
// that no entry with refs 0 or above takes is released. The tables forget
// the textures.
void VxSceneAttachTextures(VxScene* scene);
// The geometry's buffer indices become the device buffers, the buffer
// tables with their counts are copied into the scene's own (which the
// loader checked can hold them), every material is updated and the portal
// depth limit of the file is put in use. The tables forget the buffers.
void VxSceneAttachBuffers(VxScene* scene);
// Releases the scene's vertex and index buffers, inside the device lock.
void VxSceneReleaseBuffers(VxScene* scene);
// Draws a whole scene through its object table: the scene-instance draw,
// which its module registers in the renderer hooks (nothing until then).
void VxSceneDraw(VxScene* scene);

// The arena's use, for statistics and tests; its release (shutdown, tests).
u32 VxSceneScratchUsed();
u32 VxSceneScratchHighWater();
void VxSceneDevicePartShutdown();
