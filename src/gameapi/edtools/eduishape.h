#pragma once
// Shapes the editors draw in the world around what they edit, facing the
// viewer: circles and squares in the plane of the current camera (see
// eduishape.cpp).
#include "vx2api/vxcore/vxtypes.h"
#include "vx2api/vxmath/vxmathtypes.h"

struct VxMaterial;

constexpr s32 EDUI_CIRCLE_SEGMENTS_MAX = 256;

// A circle of segments world lines (1 to 256) around the centre; a null
// material is the default world line material.
void eduiDrawCircle(const VxVec* centre, f32 radius, u32 colour, s32 segments, VxMaterial* material);
// A square with its corners at plus and minus the half size along the
// camera's X and Y axes.
void eduiDrawSquare(const VxVec* centre, f32 halfSize, u32 colour, VxMaterial* material);
