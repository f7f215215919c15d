#pragma once
// Loading scene files into the caller's memory, loading them in copies, and
// freeing them (see vxscene.cpp). The records are in vx3d/pc/vxscenefile.h.
#include "vx2api/vx3d/pc/vxscenefile.h"
#include "vx2api/vxcore/vxfile.h"
#include "vx2api/vxcore/vxptr32.h"
#include "vx2api/vxcore/vxtypes.h"

struct VxMaterial;

// The loaders place everything at the caller's cursor (advanced past it)
// and never pass the end; a refused load leaves the cursor where it was,
// makes no texture, buffer or registration, and returns null with a
// warning. With an image (the scene image: the 24 bytes before the block,
// then the block) the image is used in place, with the device part read
// last (VxSceneReadDevicePart).
VxScene* VxSceneLoad(u8** cursor, u8* const* end, const char* name, void* image, u32 imageSize);
VxScene* VxSceneLoadNamed(const char* name, u8** cursor, u8* end);
VxScene* VxSceneLoadAt(u8** cursor, u8* end, const char* name);
// An image in place without a cursor: texture-animation instances go to
// engine blocks.
VxScene* VxSceneLoadImage(void* image, u32 imageSize);
// A whole scene file held in memory (a pak bundle's member), read into the
// caller's memory as from a file.
VxScene* VxSceneLoadMemory(const void* file, u32 size, u8** cursor, u8* end);
// A scene file from an open handle positioned at its start.
VxScene* VxSceneLoadHandle(u8** cursor, u8* end, VxFileHandle file);
// Loads the file once and makes copies - 1 copies sharing its geometry,
// textures and animations, each with a display of its own; header word 16
// lists them, ended by null. Copies that do not fit are left out (with a
// warning): the list ends before them.
VxScene* VxSceneLoadCopies(u8** cursor, u8* end, const char* name, s32 copies);
// Releases what the scene holds outside its memory: texture animations,
// textures (material references back in their file form), the displays of
// its copies and its own, its buffers. The memory stays the caller's.
void VxSceneFree(VxScene* scene);
// The physics a loaded scene carries (header words 64 and 65) and the image
// they lie in, 1 when it has a terrain record or a physics block.
int VxSceneGetPhysics(const VxScene* scene, const void** terrain, const void** physics, const void** image, u32* imageSize);

// A GUI image element's record: its material in word 16, a borrowed
// texture in bit 0 of byte 6.
struct VxImageRecord {
    u8 reserved0[6];
    u8 flags;
    u8 reserved7;
    u32 reserved8[14];
    VxPtr32<VxMaterial> material;
};
static_assert(sizeof(VxImageRecord) == 68, "image record layout");
constexpr u8 VX_IMAGE_BORROWED_TEXTURE = 1;
// Releases the record's material and, unless borrowed, its texture.
void VxImageRelease(VxImageRecord* record);
