#pragma once
// Textures and the one texture slot table (see vxtex_pc.cpp).
#include "pc/d3dcalls.h"
#include "vx2api/vxcore/vxptr32.h"
#include "vx2api/vxcore/vxtypes.h"

// A 1-based index into the slot table; 0 means no texture.
typedef s32 VxTexId;

constexpr VxTexId VX_TEX_NONE = 0;
constexpr u32 VX_TEX_DEFAULT_SLOTS = 2048;   // when the start-up names no count
constexpr u32 VX_TEX_KEY_SIZE = 16;
constexpr s32 VX_TEX_BORROWED = -1;          // refs of a record whose device object is not ours
constexpr VxTexId VX_TEX_SHARED = 0x4000;    // a scene's reference by key
constexpr VxTexId VX_TEX_SHARED_INDEX = 0x3FFF;
constexpr u32 VX_TEX_NAME_SIZE = 1024;
constexpr u32 VX_TEX_BLACK_SIZE = 640;       // the built-in black DDS image
constexpr u32 VX_TEX_RECORD_SIZE = 40;

// The texture record, owned by whoever made it (a memory cursor, an engine
// block, a scene image); the slot table only points to it.
struct VxTexture {
    u32 width;                          // of level 0, set when the device texture exists
    u32 height;
    u8 key[VX_TEX_KEY_SIZE];            // identity for shared look-ups; zero when loaded by name
    s32 refs;                           // -1 borrowed; else shared references resolved to it
    VxPtr32<const u8> data;             // DDS file bytes to create from; cleared once created
    u32 size;                           // bytes of data; cleared likewise
    VxPtr32<D3d9BaseTexture> texture;   // plain or cube
};
static_assert(sizeof(VxTexture) == VX_TEX_RECORD_SIZE, "texture record layout");

// What a scene keeps of its textures, as the first three words of its
// header: the id each texture entry resolved to, the entry count, and the
// entries themselves (records inside the scene image).
struct VxTexSceneTextures {
    VxPtr32<u32> ids;
    s32 count;
    VxPtr32<VxPtr32<VxTexture>> entries;
};
static_assert(sizeof(VxTexSceneTextures) == 12, "scene texture words");

// Start-up: takes the slot and serial arrays from the cursor (each 4-aligned)
// and creates the two built-in cube textures. Arrays that would pass the
// limit (when one is given) are refused with a warning and leave an empty
// table, on which every creation fails, as with a count of 0.
void VxTexInit(u8** cursor, u32 count, const u8* limit = nullptr);
// Destroys the built-in textures and forgets the table (shutdown, tests).
void VxTexShutdown();

VxTexId VxTexCreate(VxTexture* record);
VxTexId VxTexLoad(const char* name, u8** cursor, const u8* limit = nullptr);
VxTexId VxTexRegister(VxTexture* record, VxTexId id);
// Creates the device texture of a record from the DDS bytes it holds, under
// the device lock; on success width and height are set and the bytes
// forgotten. 0, with a warning, when the device refuses them.
int VxTexCreateDevice(VxTexture* record);
void VxTexUnregister(VxTexId id);
u32 VxTexGetWidth(VxTexId id);     // 0 (with a warning) for an empty or foreign slot
u32 VxTexGetHeight(VxTexId id);
VxTexture* VxTexGetRecord(VxTexId id);
VxTexId VxTexResolveSceneId(VxTexSceneTextures* scene, VxTexId id);
VxTexId VxTexGetBlack();
void VxTexBind(const VxTexture* record, u32 stage);
void VxTexDestroyDevice(VxTexture* record);
void VxTexRelease(VxTexId id);

// The built-in cube textures the shader constants bind (null when their
// files were missing).
D3d9CubeTexture* VxTexGetEnvironmentCube();
D3d9CubeTexture* VxTexGetPhongCube();

// The table as it stands, for statistics and tests.
u32 VxTexSlotCount();
u32 VxTexSlotSerial(VxTexId id);   // 0 for an id outside the table
u32 VxTexSerialCounter();
// The 640-byte image behind the black texture.
const u8* VxTexBlackImage();
