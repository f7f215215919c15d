#pragma once
// Immediate-mode primitives: lines, rectangles, debug shapes, text and HUD
// quads recorded into the command stream and hooked into the display list
// of their material (see vxprim.cpp).
#include "vx2api/vx3d/pc/vxdlistitem.h"
#include "vx2api/vx3d/pc/vxgobj.h"
#include "vx2api/vxcore/vxtypes.h"
#include "vx2api/vxmath/vxmtx.h"

struct VxMaterial;

constexpr int VX_COORD_MODES = 3;            // 0 the 640 x 224 screen, 1 -1..1, 2 the unit square
constexpr int VX_COORD_STACK = 16;

// What primitives without a material of their own use: the default 2D and
// 3D materials and the default display list (a batch) for materials
// without a dynamic list; with no list given, the default 3D material's
// own. Set by the renderer's start-up.
void VxRndrSetImmediateDefaults(VxMaterial* material2D, VxMaterial* material3D, VxDisplayBatch* list);

// Opens a primitive (the vertex-format argument is not used). Until the
// matching end every vertex follows the header in the stream directly, so
// nothing else may be written into the stream in between. A primitive that
// cannot be recorded (no list, a full stream) is not opened: its vertices
// are dropped and its end returns 0.
void VxRndrBeginPrim2D(u32 type, u32 vertexFormat, VxMaterial* material);
void VxRndrBeginPrim3D(u32 type, u32 vertexFormat, VxMaterial* material, const VuMtx* matrix);
// The next vertex: x and y through the 2D mapping, the z word as it is. In
// a rectangle primitive every second vertex completes a rectangle of two
// triangles (six vertices).
void VxRndrAddVertex2D(f32 x, f32 y, u32 z);
// A 3D vertex at the given position (its colour and texture coordinates set
// before, as for 2D).
void VxRndrAddVertex3D(f32 x, f32 y, f32 z);
// The colour (0xAARRGGBB; stored red in byte 0, with red, green and blue
// halved unless the material has a texture) and the texture coordinates of
// the vertex about to be written.
void VxRndrSetVertexColour(u32 argb);
void VxRndrSetVertexUV(f32 u, f32 v);
// Closes the open primitive: stores and returns its vertex count.
u32 VxRndrEndPrim();

// The 2D coordinate mode of the current entry of the mode stack; other
// values are recorded and leave the mapping as it is.
void VxRndrSet2DCoordMode(s32 mode);
void VxRndrPush2DCoordMode(s32 mode);  // a full stack only sets
void VxRndrPop2DCoordMode();
s32 VxRndrGet2DCoordMode();
// The mapping in use: screen = scale x input + offset.
void VxRndrGet2DMapping(f32* scaleX, f32* scaleY, f32* offsetX, f32* offsetY);

// The renderer's 2D matrix, reset to the identity whenever the viewport is
// applied.
extern VuMtx VxRndr2DMatrix;
