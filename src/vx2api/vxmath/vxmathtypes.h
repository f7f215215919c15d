#pragma once
// The plain value types every maths routine reads and writes. Their layouts
// are those of the data files and loaded images, so they stay fixed.
#include "vx2api/vxcore/vxtypes.h"

// Angle in 1/65536 of a turn (16384 = 90 degrees). Any integer value is legal;
// only the low 16 bits matter where an angle indexes the sine table.
typedef s32 VxAngle;

// Rotations about X, then Y, then Z.
struct VxAngVec {
    VxAngle x, y, z;
};
static_assert(sizeof(VxAngVec) == 12, "angle vector layout");

// The engine's 12-byte vector; arrays of points use this stride.
struct VxVec {
    f32 x, y, z;
};
static_assert(sizeof(VxVec) == 12, "vector layout");

// Four floats with no alignment requirement: a homogeneous point, a plane or
// a quaternion.
struct VxVec4 {
    f32 x, y, z, w;
};
static_assert(sizeof(VxVec4) == 16, "four-float layout");

// Quaternion, vector part first, scalar part last.
struct VxQuat {
    f32 x, y, z, w;
};
static_assert(sizeof(VxQuat) == 16, "quaternion layout");

// Plane a x + b y + c z + d = 0; (a, b, c) is the normal.
struct VxPlane {
    f32 a, b, c, d;
};
static_assert(sizeof(VxPlane) == 16, "plane layout");
