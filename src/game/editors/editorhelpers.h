#pragma once
// The placement editors' wire shapes: boxes, stars, crosses, ellipses,
// circles, tori and spheres drawn as single world lines with a material (a
// null material is the renderer's default world one), and a line, circle
// and square in a matrix's frame.
#include "vx2api/vxcore/vxtypes.h"
#include "vx2api/vxmath/vxmtx.h"

struct VxMaterial;

// A line record: start, colour, end.
struct eduiLine3D {
    VxVec start;
    u32 colour;
    VxVec end;
};

// Where the lines go: the renderer, or a test's recorder.
typedef void (*EditorLineSink)(const VxVec* a, const VxVec* b, u32 colour, VxMaterial* material);
void EditorHelpersSetSink(EditorLineSink sink);  // null: the renderer

void EditorDrawBox(f32 x, f32 y, f32 z, f32 sx, f32 sy, f32 sz, VxAngle a1, VxAngle a2, VxAngle a3, VxAngle a4,
                   VxAngle a5, u32 colour, VxMaterial* material);
void EditorDrawStar(f32 x, f32 y, f32 z, f32 size, u32 colour, VxMaterial* material);
void EditorDrawCross(f32 x, f32 y, f32 z, f32 size, u32 colour, VxMaterial* material);
void EditorDrawEllipse(const VxVec* centre, f32 radiusX, f32 radiusZ, u32 colour, VxMaterial* material, VxAngle aboutZ,
                       VxAngle aboutY);
void EditorDrawCircle(const VxVec* centre, f32 radius, u32 colour, VxMaterial* material, VxAngle aboutZ, VxAngle aboutY);
void EditorDrawTorus(const VxVec* centre, f32 ringRadius, f32 tubeRadius, f32 tubeHeight, u32 colour,
                     VxMaterial* material);
void EditorDrawSphere(const VxVec* centre, f32 radius, u32 colour, VxMaterial* material);
void eduiDrawLine3D(const eduiLine3D* line, const VuMtx* matrix);
void eduiDrawCircleM(const VuMtx* matrix, f32 radius, u32 colour, s32 segments);
void eduiDrawSquareM(const VuMtx* matrix, f32 halfSize, u32 colour);
