#pragma once
// Guards for the AI engine's maths on values that come from files and
// scripts: an argument may evaluate to the largest float or an infinity,
// and the table arctangent and float-to-integer conversions are only
// defined for moderate finite values.
#include "vx2api/vxmath/vxscalar.h"
#include "vx2api/vxmath/vxtrig.h"

constexpr f32 AI_COORD_LIMIT = 1.0e30f;

// The heading of (x, z); 0 for a direction the table cannot take.
inline VxAngle aiAngleOf(f32 x, f32 z) {
    if (!(VxFAbs(x) < AI_COORD_LIMIT) || !(VxFAbs(z) < AI_COORD_LIMIT)) return 0;
    return VxAngAtan2(x, z);
}

// A float as an integer, held to the integer range (NaN gives 0).
inline s32 aiToInt(f32 v) {
    if (!(v == v)) return 0;
    if (v >= 2147483520.0f) return 2147483647;
    if (v <= -2147483648.0f) return (-2147483647 - 1);
    return (s32)v;
}
