#pragma once
// Culling a scene's bounding-box tree against the current camera (see
// vxboxtree.cpp).
#include "vx2api/vx3d/pc/vxscenefile.h"
#include "vx2api/vxcore/vxtypes.h"
#include "vx2api/vxmath/vxmathtypes.h"

// The code buffer the scene-instance draw hands the set-up: four codes a
// byte, so it covers object numbers below four times its size.
constexpr u32 VX_SCENE_CODE_BUFFER_BYTES = 10240;

// Visibility codes, two bits an object.
constexpr u32 VX_VIS_HIDDEN = 0;
constexpr u32 VX_VIS_INSIDE = 1;
constexpr u32 VX_VIS_CROSSING = 2;
constexpr u32 VX_BOXTREE_ASCENDING = 1u << 0;   // tree word 0: the object list ascends (set at load)
constexpr u32 VX_SETUP_TREE_CULLED = 1u << 0;   // the per-object clip is not needed
constexpr u32 VX_SETUP_TREE_FLAG = 1u << 4;     // the tree was culled

// Culls the record's tree into its code buffer (codeBytes long) for the
// current camera, ORing codes in. Object numbers past the buffer are not
// written; a walk that would hold more than the stack's pending nodes gives
// the subtree it cannot visit code 2 (drawn with clipping) instead.
void VxBoxTreeCull(VxSceneRenderSetup* setup, u32 codeBytes = VX_SCENE_CODE_BUFFER_BYTES);
// The world-space planes of the current camera, as a cull makes them (the
// camera-space ones once a run).
void VxBoxTreeSetCamera();
// One box (centre, half extents) against the planes of the last cull:
// 0 outside, 1 inside, 2 crossing. Node level (objectLevel 0) calls a box
// that reaches past the near or far distance crossing; object level tests
// a box that crosses a side against the guard band.
u32 VxBoxTreeTestBox(const VxVec* centre, const VxVec* halfExtents, f32 farDistance, int objectLevel);
// Many boxes at object level against the planes of the last cull, on the
// current path: boxes holds a centre and half extents a box (two VxVec4, as
// the tree keeps them), and box k's code is ORed in for object numbers[k]
// (numbers past four times codeBytes are not written). The codes
// VxBoxTreeTestBox gives one by one, without its dispatch for every box.
void VxBoxTreeTestBoxes(const VxVec4* boxes, const u16* numbers, u32 count, f32 farDistance, u8* codes,
                        u32 codeBytes);

// The box test by scalars (0), four-lane vector registers (1) or eight-lane
// ones (2); all give the same codes. At start the widest the processor has;
// a path it lacks becomes the widest it has. Returns the previous path.
int VxBoxTreeSetVectorPath(int path);
int VxBoxTreeVectorPath();

// Tree culling on or off (on at start); returns the previous setting.
int VxBoxTreeSetCulling(int on);
int VxBoxTreeGetCulling();
// The camera-space planes are built at the first cull of a run; tests start
// a new run with this.
void VxBoxTreeResetPlanes();
// Boxes tested by culls since the last reset (for the tests and the bench).
u32 VxBoxTreeBoxesTested();
void VxBoxTreeResetCount();

// The code of object k in a code buffer.
inline u32 VxVisCode(const u8* codes, u32 k) { return (codes[k >> 2] >> ((k & 3) * 2)) & 3u; }
