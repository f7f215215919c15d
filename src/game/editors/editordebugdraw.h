#pragma once
// The editors' debug drawing: immediate world lines and triangles batched
// between begin and end, and the helper shapes made of them (crosses,
// circles, boxes, spheres, arcs, cones, arrows). Main thread only.
#include "vx2api/vxcore/vxtypes.h"
#include "vx2api/vxmath/vxmtx.h"

constexpr int EDITOR_DRAW_CLOSED = 0, EDITOR_DRAW_BEGUN = 1, EDITOR_DRAW_LINES = 2, EDITOR_DRAW_TRIANGLES = 3;

struct VxMaterial;
// A translucent line material: depth-tested (depth mode 0) or always
// passing (3), with an alpha; null without a renderer.
VxMaterial* EdDrawMakeMaterial(u32 depthMode, f32 alpha);

void EdDrawBegin(int mode);  // 0 depth-tested, 1 over the scene
void EdDrawEnd();
int EdDrawState();
// The vertex count the last end closed (0 when nothing was open).
u32 EdDrawLastCount();
void EdDrawLine(const VxVec* a, const VxVec* b, u32 colour);
void EdDrawTriangle(const VxVec* a, const VxVec* b, const VxVec* c, u32 colour);
void EdDrawCross(const VxVec* centre, f32 size, u32 colour);
// axis 0: the YZ plane from +Z; 1: the XZ plane from +Z; 2: the XY plane from +Y.
void EdDrawCircle(int axis, const VxVec* centre, f32 radius, u32 colour, s32 segments);
void EdDrawBox(const VuMtx* matrix, f32 halfSize, u32 colour);
void EdDrawSphere(const VxVec* centre, f32 radius, f32 verticalScale, u32 colour);
void EdDrawArc(const VxVec* centre, f32 radius, int axis, VxAngle from, VxAngle to, u32 colour, s32 segments);
void EdDrawCone(const VuMtx* matrix, f32 halfLength, f32 bottomRadius, f32 topRadius, s32 segments, u32 colour,
                int bottomCap, int topCap);
void EdDrawArrow(const VxVec* from, const VxVec* to, s32 segments, u32 colour, f32 minimumWidth, f32 maximumWidth,
                 f32 widthFactor, f32 widthAddend);

// What the batching writes to: the renderer's immediate primitives, or a
// test's recorder.
struct EdDrawSink {
    void (*begin)(u32 type, int mode, const VuMtx* matrix);
    void (*vertex)(const VxVec* p, u32 colour);
    u32 (*end)();
};
void EdDrawSetSink(const EdDrawSink* sink);  // null: the renderer
