#pragma once
// The world render set-up of a scene (grid, zones and portals, or the box
// tree) and the occlusion entry points (see vxworldsetup.cpp).
#include "vx2api/vx3d/pc/vxscenefile.h"
#include "vx2api/vxcore/vxtypes.h"
#include "vx2api/vxmath/vxmathtypes.h"
#include "vx2api/vxmath/vxmtx.h"

constexpr u32 VX_SETUP_CLEARED_FLAGS = (1u << 0) | (1u << 2) | (1u << 4);

// The scene's set-up record, prepared for the current camera, or null (no
// buffer, or set-up switched off). codeBytes is the size of the caller's
// code buffer, which receives the box tree's codes.
VxSceneRenderSetup* VxWorldRenderSetup(VxScene* scene, u8* codeBuffer, u32 codeBytes);
VxSceneRenderSetup* VxWorldRenderSetup(VxScene* scene, u8* codeBuffer);
// The switches, all on at start; each returns the previous setting.
int VxWorldRenderSetupEnable(int on);
int VxGridLookupEnable(int on);

// The occluder sets are a module of their own; it registers what the block
// calls: each set's start, its build from the view and the view-projection,
// and its sphere and box tests (1 hidden).
struct VxOccluderOps {
    void (*init)(int set, s32 capacity, s32 a, s32 b);
    void (*build)(int set, const VuMtx* view, const VuMtx* viewProj);
    int (*testSphere)(int set, const VxVec* centre, f32 radius);
    int (*testBox)(int set, const VxVec* minimum, const VxVec* maximum, const VuMtx* matrix);
};
void VxOccluderSetOps(const VxOccluderOps* ops);  // null clears

struct VxOccluderBlock {
    int inUse;               // the set tests use
    int built[2];            // built since the last camera change
    f32 minFacing;
    f32 minArea;
    u8 enable[2];
    u32 tests;
    u32 hits;
};
constexpr f32 VX_OCCLUDER_MIN_FACING = 0.3f;
constexpr f32 VX_OCCLUDER_MIN_AREA = -1.0f;

void VxOccluderInit(s32 capacity, s32 a, s32 b);
int VxOccluderTestSphere(const VxVec* centre, f32 radius);
int VxOccluderTestBox(const VxVec* minimum, const VxVec* maximum, const VuMtx* matrix);
// A new camera: the sets are built again at their next test.
void VxOccluderInvalidate();
const VxOccluderBlock* VxOccluderGetBlock();
// The tests and hits counted so far cleared (the occluders' frame swap).
void VxOccluderClearCounts();
void VxOccluderShutdown();  // everything forgotten (tests)
