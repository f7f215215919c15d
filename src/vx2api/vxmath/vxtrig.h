#pragma once
// Integer angles, the shared sine table and the table-driven arctangent and
// arcsine. No routine here calls a library sine or arctangent at run time.
#include "vx2api/vxmath/vxmathtypes.h"

constexpr f32 VX_DEG_TO_ANG = 182.04445f;       // 65536 / 360
constexpr f32 VX_ANG_TO_RAD = 9.58738e-5f;      // 2 pi / 65536
constexpr f32 VX_RAD_TO_SINE = 5215.189f;       // 32768 / 2 pi
constexpr f32 VX_RAD_TO_FOV_DEG = 114.59155f;   // just below 360 / pi
constexpr f32 VX_PI = 3.1415927f;
constexpr f32 VX_HALF_PI = 1.5707964f;
constexpr f32 VX_TWO_PI = 6.2831855f;

constexpr int VX_SINE_TABLE_SIZE = 32768;       // half-angle steps of a turn
constexpr f32 VX_SINE_TABLE_STEP = 0.0001917476f;  // 2 pi / 32768 as a float
constexpr int VX_ATAN_TABLE_SIZE = 513;         // atan(i / 512), i = 0..512

extern f32 VxSineTable[VX_SINE_TABLE_SIZE];
extern const u16 VxAtanTable[VX_ATAN_TABLE_SIZE];

// Fills VxSineTable; start-up calls it before anything turns an angle.
void VxSineTableInit();

// The lookup rule of every routine and of inline game code: the angle is
// halved with an arithmetic shift, so negative and odd angles wrap and round
// down; the cosine adds a quarter turn first.
inline f32 VxAngSin(VxAngle a) { return VxSineTable[(a >> 1) & 0x7fff]; }
inline f32 VxAngCos(VxAngle a) {
    return VxSineTable[((VxAngle)((u32)a + 16384u) >> 1) & 0x7fff];
}

// Headings of the direction (x, z): 0 along +z, 16384 along +x.
VxAngle VxAngAtan2(f32 x, f32 z);       // -16384 .. 49152
VxAngle VxAngAtan2Lerp(f32 x, f32 z);   // same, interpolated and truncated
f32 VxAngAtan2F(f32 x, f32 z);          // interpolated, -32768 .. 32768
VxAngle VxAngAtan2I(s32 x, s32 z);      // integer inputs, no interpolation
f32 VxAtan2(f32 x, f32 z);              // VxAngAtan2 in radians
f32 VxAtan2I(s32 x, s32 z);             // radians from integers

// atan(a / b) as an angle for a, b > 0 (0 .. 16384).
VxAngle VxAtanTab(f32 a, f32 b);
VxAngle VxAtanTabLerp(f32 a, f32 b);
f32 VxAtanTabLerpF(f32 a, f32 b);

VxAngle VxAngAsin(f32 s);               // -16384 .. 16384
VxAngle VxAngAcos(f32 c);               // 0 .. 32768
f32 VxAsinRad(f32 x);
f32 VxSinRad(f32 r);                    // -2 pi <= r < 2 pi, interpolated

f32 VxAngSinPoly(VxAngle a);
f32 VxSinPoly(VxAngle a);
f32 VxCosPoly(VxAngle a);

VxAngle VxAngAdd(VxAngle a, VxAngle b);   // wrapped into -32768 .. 32767
VxAngle VxAngDiff(VxAngle a, VxAngle b);  // shortest signed turn from b to a
VxAngle AngleWrap(VxAngle a);             // -32767 .. 32768
void VxAngVecFlip(VxAngle* outX, VxAngle* outY, VxAngle* outZ,
                  VxAngle x, VxAngle y, VxAngle z);
