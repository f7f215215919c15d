#pragma once
// Special-object handles over the named parts of a loaded scene, the
// lookup of named splines, and the settings game code sets around its
// draws (see vxspecial.cpp).
#include "vx2api/vx3d/pc/vxscenefile.h"
#include "vx2api/vxcore/vxptr32.h"
#include "vx2api/vxcore/vxtypes.h"
#include "vx2api/vxmath/vxmtx.h"

// Names a scene object of a display or, in a scene without one, a special
// record; at most one of the two is set. All zero names nothing.
struct VxHSpecial {
    VxPtr32<VxScene> scene;
    VxPtr32<VxSpecial> special;
    VxPtr32<VxSceneObject> object;
};
static_assert(sizeof(VxHSpecial) == 12, "special handle layout");

constexpr u32 VX_OBJECT_MOVED = 0x400;
constexpr u8 VX_OBJECT_SHOWN = 1u << 0;   // per-object flag byte, with display flag bit 16

void VxSpecialClear(VxHSpecial* handle);
int VxSpecialExists(const VxHSpecial* handle);
int VxSpecialSame(const VxHSpecial* a, const VxHSpecial* b);
s32 VxSceneGetSpecialCount(const VxScene* scene);
s32 VxSceneGetNamedCount(const VxScene* scene);
void VxSpecialGetByIndex(VxHSpecial* handle, VxScene* scene, s32 i);
int VxSpecialFind(VxScene* scene, VxHSpecial* handle, const char* name);
s32 VxSpecialFindAll(VxHSpecial* handles, VxScene* scene, const char* pattern, s32 max);
VxSpline* VxSceneFindSpline(VxScene* scene, const char* name);
s32 VxSceneFindSplines(VxScene* scene, const char* pattern, VxSpline** out, s32 max);

void* VxSpecialGetRecord(const VxHSpecial* handle);
const char* VxSpecialGetName(const VxHSpecial* handle);
const VuMtx* VxSpecialGetMatrix(const VxHSpecial* handle);
const VuMtx* VxSpecialGetAnimMatrix(const VxHSpecial* handle);
int VxSpecialGetPosition(const VxHSpecial* handle, VxVec* out);
int VxSpecialGetBasePosition(const VxHSpecial* handle, VxVec* out);
int VxSpecialGetBoundingBox(const VxHSpecial* handle, VxVec* minimum, VxVec* maximum);
int VxSpecialGetBoundingSphere(const VxHSpecial* handle, VxVec* centre, f32* radius);
s32 VxSpecialGetMaterialCount(const VxHSpecial* handle);
VxMaterial* VxSpecialGetMaterial(const VxHSpecial* handle, s32 i);
int VxSpecialIsVisible(const VxHSpecial* handle);
int VxSpecialIsEnabled(const VxHSpecial* handle);

void VxSpecialSetVisible(const VxHSpecial* handle, int on);
void VxSpecialSetEnabled(const VxHSpecial* handle, int on);
void VxSpecialSetBaseMatrix(const VxHSpecial* handle, const VuMtx* matrix);
void VxSpecialSetMatrix(const VxHSpecial* handle, const VuMtx* matrix);
void VxSpecialSetPosition(const VxHSpecial* handle, const VxVec* position);
// An object's entry of its display's bounds table, recomputed from its
// current matrix and local box.
void VxSpecialUpdateBounds(VxSceneDisplay* display, VxSceneObject* object);

// Settings read by the object drawing.
void VxRndrSetMaterialRemap(int enable, VxMaterial* const* table);
VxMaterial* const* VxRndrGetMaterialRemap();
s32 VxRndrSetVisibilityOverride(int enable, s32 value);
s32 VxRndrGetVisibilityOverride();

// A byte array at a memory cursor: its header, then ceil(n / 16) blocks of
// 16 zeroed bytes.
struct VxByteArray {
    u8 count;
    u8 blocks;
    u8 zero;
    u8 pad;
    VxPtr32<u8> bytes;
};
static_assert(sizeof(VxByteArray) == 8, "byte array header");
constexpr s32 VX_BYTE_ARRAY_MAX = 255;  // the count is a byte
VxByteArray* VxByteArrayCreate(u8** cursor, s32 n, const u8* end = nullptr);
s32 VxByteArraySet(VxByteArray* array, s32 i, u8 value);
