#pragma once
// Immediate drawing routines: rectangles, lines, gradients, outlines,
// strips, boxes, axes and wire spheres on screen or in the world, each one
// immediate primitive (see vxdrawprim.cpp).
#include "vx2api/vxcore/vxtypes.h"
#include "vx2api/vxmath/vxmtx.h"

struct VxMaterial;

// Vertex-format codes handed to the primitives.
constexpr u32 VX_DRAW_FORMAT_PLAIN = 5;
constexpr u32 VX_DRAW_FORMAT_TEXTURED = 7;
constexpr f32 VX_DRAW_FIXED = 0.0625f;       // fixed coordinates are sixteenths
constexpr s32 VX_DRAW_SPHERE_MIN = 1;        // segments of a wire sphere at least

// A coloured world vertex: 36 bytes, three words between position and
// colour that the routines do not read.
struct VxWorldVertex {
    f32 x, y, z;
    u32 unread[3];
    u32 colour;
    f32 u, v;
};
static_assert(sizeof(VxWorldVertex) == 36, "coloured world vertex layout");

// Screen: fixed coordinates in sixteenths of the 2D mode's unit, float
// coordinates as they are; a null material is the default screen one.
void VxRndrLine2DFixed(s32 x0, s32 y0, s32 x1, s32 y1, u32 colour, VxMaterial* material);
void VxRndrRect2DFixed(s32 x, s32 y, s32 width, s32 height, u32 colour, VxMaterial* material);
void VxRndrRect2DFixedUV(s32 x, s32 y, s32 width, s32 height, f32 ua, f32 va, f32 ub, f32 vb, u32 colour,
                         VxMaterial* material);
void VxRndrRect2D(f32 x, f32 y, f32 z, f32 width, f32 height, u32 colour, VxMaterial* material);
void VxRndrRect2DUV(f32 x, f32 y, f32 z, f32 width, f32 height, f32 ua, f32 va, f32 ub, f32 vb, u32 colour,
                    VxMaterial* material);
void VxRndrRectOutline2DFixed(s32 x, s32 y, s32 width, s32 height, u32 colour, VxMaterial* material);
// colours: top left, top right, bottom left, bottom right
void VxRndrRectGradient2DFixed(s32 x, s32 y, s32 width, s32 height, u32 c0, u32 c1, u32 c2, u32 c3,
                               VxMaterial* material);
// count points (x, y pairs), with u, v pairs when uvs is given
void VxRndrLines2DFixed(const s32* points, const f32* uvs, s32 count, u32 colour, VxMaterial* material);
void VxRndrTriStrip2DFixed(const s32* points, const f32* uvs, s32 count, u32 colour, VxMaterial* material);
// count points 28 bytes apart, x and y their first two floats, in sixteenths
constexpr u32 VX_DRAW_POINT_STRIDE = 28;
int VxRndrLines2D(const f32* points, VxMaterial* material, s32 count);

// World: a null matrix is the identity, a null material the default world one.
int VxRndrLine3D(const VxWorldVertex* a, const VxWorldVertex* b, VxMaterial* material, const VuMtx* matrix);
void VxRndrDebugLine3D(f32 x0, f32 y0, f32 z0, f32 x1, f32 y1, f32 z1, u32 colour);
void VxRndrDebugLine3DUV(f32 x0, f32 y0, f32 z0, f32 x1, f32 y1, f32 z1, u32 colour);
void VxRndrTriOutline3D(const VxVec* p0, const VxVec* p1, const VxVec* p2, u32 colour);
int VxRndrTriStrip3D(const VxWorldVertex* records, s32 count, const VuMtx* matrix, VxMaterial* material);
int VxRndrTriStrip3D(const VxWorldVertex* records, VxMaterial* material, const VuMtx* matrix, s32 count);
void VxRndrBox3D(const VxVec* minimum, const VxVec* maximum, const VuMtx* matrix, u32 colour);
void VxRndrAxes(const VuMtx* matrix, f32 length, VxMaterial* material);
void VxRndrWireSphere(const VuMtx* matrix, u32 colour, s32 segments, VxMaterial* material);

// Makes VxRndrDebugLine3D the scene side's debug line.
void VxDrawPrimRegisterHooks();
