#pragma once
// Occluders: large opaque quads registered each frame, projected, sorted
// near to far, and asked whether a sphere or a box lies wholly behind one
// of them (see vxoccluder.cpp).
#include "vx2api/vxcore/vxtypes.h"
#include "vx2api/vxmath/vxmathtypes.h"
#include "vx2api/vxmath/vxmtx.h"

constexpr f32 VX_OCCLUDER_DEFAULT_FACING = 0.3f;   // below it a quad is seen too edge-on
constexpr f32 VX_OCCLUDER_DEFAULT_AREA = -1.0f;    // below 0: the area test is off
constexpr f32 VX_OCCLUDER_MIN_W = 0.001f;
constexpr int VX_OCCLUDER_TESTED_MAX = 100;        // occluders a test looks at
constexpr f32 VX_OCCLUDER_DEPTH_MARGIN = 2.0f;

struct VxOccluder {
    VxVec4 world[4];     // w 1
    VxVec4 screen[4];    // x, y, z divided by w, and w
    f32 minX, maxX, minY, maxY;
    f32 nearW, farW;
};

struct VxOccluderSet {
    VxOccluder* occluders;
    s32* indexes;        // sorted at the build; -1 for occluders not kept
    s32 capacity;
    s32 count;
    s32 built;
    VuMtx viewProj;
    VuMtx view;
};

// The module's block: the set being filled this frame and the one being
// tested (last frame's), swapped at every frame start.
struct VxOccluderState {
    u8 enable[2];
    VxOccluderSet sets[2];
    VxOccluderSet* filling;
    VxOccluderSet* testing;
    f32 minFacing;
    f32 minArea;
};
extern VxOccluderState VxOccluders;

// Lays a set's arrays out at the cursor (records at 16) and clears it; 0
// with a warning when they do not fit below the limit.
int VxOccluderSetInit(VxOccluderSet* set, s32 capacity, u8** cursor, const u8* limit);
// Both sets of the block at the cursor, the thresholds at their defaults,
// the block enabled; 0 when the sets do not fit.
int VxOccludersInit(s32 capacity, u8** cursor, const u8* limit);
void VxOccludersShutdown();  // everything forgotten (tests)

void VxOccluderAddQuad(VxOccluderState* block, const VxVec* p0, const VxVec* p1, const VxVec* p2, const VxVec* p3);
void VxOccluderAddBoxSections(VxOccluderState* block, const VxVec* minimum, const VxVec* maximum,
                              const VuMtx* matrix);
void VxOccluderAddBox(const VxVec* minimum, const VxVec* maximum, const VuMtx* matrix);
void VxOccluderSetBuild(VxOccluderSet* set, const VuMtx* view, const VuMtx* viewProj);
void VxOccluderSwap();

// Hands the sets to the occlusion entry points (VxOccluderTestSphere and
// VxOccluderTestBox), which build the tested set once per camera change and
// count the tests and hits.
void VxOccluderRegisterOps();

// The tests against a built set (1 hidden).
int VxOccluderSetTestSphere(const VxOccluderSet* set, const VxVec* centre, f32 radius);
int VxOccluderSetTestBox(const VxOccluderSet* set, const VxVec* minimum, const VxVec* maximum, const VuMtx* matrix);
