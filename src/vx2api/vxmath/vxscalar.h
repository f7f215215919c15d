#pragma once
// Scalar helpers: guarded roots, sign tricks, floor and remainder, and the
// table-driven logarithm and powers with their small result cache.
#include "vx2api/vxcore/vxtypes.h"

constexpr f32 VX_FLT_MAX = 3.4028235e38f;

f32 VxSqrt(f32 x);            // 0 for x < 0
f32 VxRSqrt(f32 x);           // 0 for x <= 0
f32 VxFAbs(f32 x);
f32 VxFNegAbs(f32 x);
f32 VxFNeg(f32 x);
f32 VxFSign(f32 x);           // -1 when the sign bit is set (also -0.0)
f32 VxFDivSafe(f32 a, f32 b); // 0 when a or b is 0
f32 VxFMax(f32 a, f32 b);     // b on equality
f32 VxFMin(f32 a, f32 b);     // b on equality
int VxFEqual(f32 a, f32 b);   // |a - b| < epsilon (0.01 until set)
void VxFSetEpsilon(f32 e);
f32 VxFloor(f32 x);
f32 VxFmod(f32 x, f32 y);     // takes the sign of x

constexpr int VX_POW_CACHE_SLOTS = 32;
f32 VxPowCached(f32 x, f32 y);  // 0 for x = 0
u32 VxPowCachedMisses();        // how many results were computed so far

constexpr int VX_LOG10_TABLE_SIZE = 9000;   // log10(1 + k / 1000)
constexpr int VX_POW10_TABLE_SIZE = 10000;  // 10^(i / 10000)
f32 VxLog10(f32 x);             // VX_FLT_MAX when there is no logarithm
f32 VxPow10(f32 x);             // VX_FLT_MAX passes through
f32 VxPowFast(f32 x, f32 y);    // 0 for x = 0

u32 VxNextPow2(s32 n);          // smallest power of two >= n; 1 for n <= 1
u32 VxPow2AtLeast(s32 n);
s32 VxLog2Floor(s32 n);         // 0 for n < 2
s32 VxLog2Ceil(s32 n);          // 0 for n < 2
