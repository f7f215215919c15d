// vxscalar: the scalar maths beside the angle tables.
//
// Most routines are one-liners with a fixed answer at the edge of their
// domain: a negative root is 0, a division involving 0 is 0, the logarithm of
// a non-positive number is FLT_MAX (which the power routine passes straight
// through, so a failed logarithm survives a round trip).
//
// VxLog10 and VxPow10 read tables built on their first call from VxMemAlloc
// (36000 and 40000 bytes) and kept for the run; if the allocation fails the
// call returns 0 and the next call tries again. VxPowCached keeps the last 32
// distinct (x, y) pairs in a ring because the game's timing constants ask for
// the same powers of two every frame. All of this is main-thread state.
#include "vx2api/vxmath/vxscalar.h"

#include <cmath>
#include <cstring>

#include "vx2api/vxcore/vxmem.h"

static f32 sEpsilon = 0.01f;

static u32 FloatBits(f32 f) {
    u32 u;
    std::memcpy(&u, &f, 4);
    return u;
}
static f32 BitsFloat(u32 u) {
    f32 f;
    std::memcpy(&f, &u, 4);
    return f;
}

f32 VxSqrt(f32 x) { return x < 0.0f ? 0.0f : std::sqrt(x); }
f32 VxRSqrt(f32 x) { return x <= 0.0f ? 0.0f : 1.0f / std::sqrt(x); }
f32 VxFAbs(f32 x) { return BitsFloat(FloatBits(x) & 0x7fffffffu); }
f32 VxFNegAbs(f32 x) { return BitsFloat(FloatBits(x) | 0x80000000u); }
f32 VxFNeg(f32 x) { return -x; }
f32 VxFSign(f32 x) { return (FloatBits(x) & 0x80000000u) ? -1.0f : 1.0f; }
f32 VxFDivSafe(f32 a, f32 b) { return (a == 0.0f || b == 0.0f) ? 0.0f : a / b; }
f32 VxFMax(f32 a, f32 b) { return a > b ? a : b; }
f32 VxFMin(f32 a, f32 b) { return a < b ? a : b; }
int VxFEqual(f32 a, f32 b) { return VxFAbs(a - b) < sEpsilon ? 1 : 0; }
void VxFSetEpsilon(f32 e) { sEpsilon = e; }

f32 VxFloor(f32 x) {
    // From 2^23 up every float is a whole number, and the 32-bit truncation
    // would wrap for larger ones; such values (and NaN) are their own floor.
    if (!(VxFAbs(x) < 8388608.0f)) return x;
    f32 t = (f32)(s32)x;
    return t > x ? t - 1.0f : t;
}

f32 VxFmod(f32 x, f32 y) { return x - std::trunc(x / y) * y; }

// Power cache: a ring of the last distinct pairs.
struct PowSlot {
    f32 x, y, r;
};
static PowSlot sPowSlots[VX_POW_CACHE_SLOTS];
static int sPowNext = 0;
static int sPowFresh = 1;
static u32 sPowMisses = 0;

f32 VxPowCached(f32 x, f32 y) {
    if (x == 0.0f) return 0.0f;
    if (sPowFresh) {
        for (PowSlot& s : sPowSlots) s.x = VX_FLT_MAX;
        sPowFresh = 0;
    }
    for (const PowSlot& s : sPowSlots)
        if (s.x == x && s.y == y) return s.r;
    f32 r = (f32)std::exp2((long double)y * std::log2((long double)x));
    sPowSlots[sPowNext] = {x, y, r};
    sPowNext = (sPowNext + 1) % VX_POW_CACHE_SLOTS;
    sPowMisses++;
    return r;
}

u32 VxPowCachedMisses() { return sPowMisses; }

static f32* sLog10Table = nullptr;
static f32* sPow10Table = nullptr;

static int Log10TableBuild() {
    if (sLog10Table) return 1;
    f32* t = (f32*)VX_MEM_ALLOC(VX_LOG10_TABLE_SIZE * sizeof(f32));
    if (!t) return 0;
    for (int k = 0; k < VX_LOG10_TABLE_SIZE; k++) t[k] = (f32)std::log10(1.0 + k / 1000.0);
    sLog10Table = t;
    return 1;
}

static int Pow10TableBuild() {
    if (sPow10Table) return 1;
    f32* t = (f32*)VX_MEM_ALLOC(VX_POW10_TABLE_SIZE * sizeof(f32));
    if (!t) return 0;
    for (int i = 0; i < VX_POW10_TABLE_SIZE; i++) t[i] = (f32)std::pow(10.0, i / 10000.0);
    sPow10Table = t;
    return 1;
}

f32 VxLog10(f32 x) {
    if (!Log10TableBuild()) return 0.0f;
    if (x <= 0.0f) return VX_FLT_MAX;
    // An infinite value would never leave the scaling loop and NaN has no
    // index; neither has a logarithm.
    if (!std::isfinite(x)) return VX_FLT_MAX;
    f32 e = 3.0f;
    f32 m = x;
    if (m < 10000.0f) {
        while (m < 1000.0f) {
            m *= 10.0f;
            e -= 1.0f;
        }
    } else {
        while (m > 10000.0f) {
            m *= 0.1f;
            e += 1.0f;
        }
    }
    m -= 1000.0f;
    int i = (int)m;
    f32 f = m - (f32)i;
    // A mantissa of exactly 10000 lands one past the table: its logarithm is
    // the next whole power.
    if (i >= VX_LOG10_TABLE_SIZE) return e + 1.0f;
    if (i >= VX_LOG10_TABLE_SIZE - 1) return e + sLog10Table[i];
    return e + (1.0f - f) * sLog10Table[i] + f * sLog10Table[i + 1];
}

f32 VxPow10(f32 x) {
    if (!Pow10TableBuild()) return 0.0f;
    if (x == VX_FLT_MAX) return VX_FLT_MAX;
    if (std::isnan(x) || x > VX_FLT_MAX) return VX_FLT_MAX;
    // Beyond 10^+-64 the repeated scaling has long reached infinity or 0, so
    // bounding the exponent keeps the result and bounds the loop.
    if (x > 64.0f) x = 64.0f;
    if (x < -64.0f) x = -64.0f;
    int n = (int)x;
    f32 f = x - (f32)n;
    if (f < 0.0f) {
        f += 1.0f;
        n -= 1;
    }
    f32 q = f * 10000.0f;
    int i = (int)q;
    f32 g = q - (f32)i;
    f32 v;
    // A fraction just below 1 can round up to a full step past the table;
    // that is the next power of ten.
    if (i < VX_POW10_TABLE_SIZE - 1) v = (1.0f - g) * sPow10Table[i] + g * sPow10Table[i + 1];
    else if (i == VX_POW10_TABLE_SIZE - 1) v = sPow10Table[i];
    else v = 10.0f;
    for (; n > 0; n--) v = (f32)(v * 10.0);
    for (; n < 0; n++) v = (f32)(v * 0.1);
    return v;
}

f32 VxPowFast(f32 x, f32 y) {
    if (x == 0.0f) return 0.0f;
    return VxPow10(VxLog10(x) * y);
}

u32 VxNextPow2(s32 n) {
    if (n <= 1) return 1;
    u32 p = 1;
    while (p < (u32)n) p <<= 1;
    return p;
}

u32 VxPow2AtLeast(s32 n) { return VxNextPow2(n); }

s32 VxLog2Floor(s32 n) {
    if (n < 2) return 0;
    s32 k = 0;
    while ((n >> 1) > 0) {
        n >>= 1;
        k++;
    }
    return k;
}

s32 VxLog2Ceil(s32 n) {
    if (n < 2) return 0;
    s32 k = 1;
    while (((u64)1 << k) < (u64)(u32)n) k++;
    return k;
}
