#pragma once
// The draw of a loaded scene instance through its object table, the draw of
// jointed objects layer by layer, and the sway of objects in the wind (see
// vxinstdraw.cpp).
#include "vx2api/vx3d/pc/vxscenefile.h"
#include "vx2api/vx3d/vxdrawhelp.h"
#include "vx2api/vx3d/vxspecial.h"
#include "vx2api/vxcore/vxtypes.h"
#include "vx2api/vxmath/vxmtx.h"

// The instance's words in the scene header: its flags (hidden, no draw)
// and its draw-once word.
constexpr u32 VX_INSTANCE_HIDDEN = 1u << 0;
constexpr u32 VX_INSTANCE_NO_DRAW = 1u << 1;
inline u32& VxSceneInstanceFlags(VxScene* scene) { return scene->reserved83[0]; }
inline u32& VxSceneInstanceDrawOnce(VxScene* scene) { return scene->reserved83[1]; }

// A layer of a jointed object: per joint a rigid geometry (a handle naming
// nothing for none), a skinned geometry, and a second of each.
struct VxJointLayer {
    u32 word;
    VxPtr32<VxHSpecial> rigid;
    VxHSpecial skinned;
    VxPtr32<VxHSpecial> rigid2;
    VxHSpecial skinned2;
};
static_assert(sizeof(VxJointLayer) == 36, "joint layer layout");

void VxSceneInstanceDraw(VxScene* instance);
void VxSceneInstanceDrawCasters(VxScene* instance, s32 a, s32 b);
s32 VxJointObjDraw(VxJointObj* object, const VuMtx* world, s32 layerCount, const s32* layers, const VuMtx* joints,
                   const u32* extraWords);
// The stencil shadow volumes register how a drawn jointed object's casters
// join the frame (they keep to their shadow method and their limit a frame).
typedef void (*VxShadowCasterHook)(VxJointObj* object, const VuMtx* world, const VuMtx* joints);
void VxJointObjSetShadowCasterHook(VxShadowCasterHook hook);  // null clears
void VxSwayOffsets(f32* dx, f32* dz, u16 amplitude, u16 speed);
void VxSwayMatrix(VuMtx* out, const VuMtx* in, u16 amplitude, u16 speed);

// An object drawn through the object drawing each frame rather than by
// its display's static items: it moved, has an animated matrix or sways.
int VxSceneObjectIsDynamic(const VxSceneObject* object);

// Switches, on at start; each returns the previous setting.
int VxSceneInstanceDrawEnable(int on);       // all instance drawing
int VxSceneInstanceObjectsEnable(int on);    // the walk over the objects
int VxSceneInstanceVisibilityTest(int on);   // the visible set skips objects

// The scene side's entries into the hook tables: the object and jointed
// draws, the fix-up, the occluders' camera change and the scene draw.
void VxSceneObjectsRegisterHooks();
