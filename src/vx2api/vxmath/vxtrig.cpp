// vxtrig: angles and the trigonometric tables.
//
// An angle (VxAngle) is an integer in 1/65536 of a turn. Y is up, a heading
// of 0 faces +Z and a positive turn about Y takes +Z toward +X. Sines and
// cosines come from one table of 32768 floats indexed by half the angle, so
// the table holds every second angle unit of a full turn; an odd angle reads
// the entry below it. The table is filled once at start-up and is read-only
// afterwards, so any thread may read it.
//
// Arctangents go through a second table of 513 angles, atan(i/512) for the
// first octant; the other octants and quadrants are mirrored from it. The
// integer forms return headings in -16384 .. 49152 (callers that need a
// canonical angle wrap it), the float form a symmetric -32768 .. 32768.
//
// Arcsine is a polynomial split at 45 degrees. Its scale factor is 10430.4,
// a little above 65536 / 2 pi, so that an argument of 1 lands on 16384.
#include "vx2api/vxmath/vxtrig.h"

#include <cmath>

#include "vx2api/vxmath/vxscalar.h"

f32 VxSineTable[VX_SINE_TABLE_SIZE];

const u16 VxAtanTable[VX_ATAN_TABLE_SIZE] = {
    0, 20, 41, 61, 81, 102, 122, 143, 163, 183, 204, 224,
    244, 265, 285, 305, 326, 346, 367, 387, 407, 428, 448, 468,
    489, 509, 529, 550, 570, 590, 610, 631, 651, 671, 692, 712,
    732, 752, 773, 793, 813, 833, 854, 874, 894, 914, 935, 955,
    975, 995, 1015, 1036, 1056, 1076, 1096, 1116, 1136, 1156, 1177, 1197,
    1217, 1237, 1257, 1277, 1297, 1317, 1337, 1357, 1377, 1397, 1417, 1437,
    1457, 1477, 1497, 1517, 1537, 1557, 1577, 1597, 1617, 1637, 1656, 1676,
    1696, 1716, 1736, 1756, 1775, 1795, 1815, 1835, 1854, 1874, 1894, 1914,
    1933, 1953, 1973, 1992, 2012, 2031, 2051, 2071, 2090, 2110, 2129, 2149,
    2168, 2188, 2207, 2227, 2246, 2266, 2285, 2305, 2324, 2343, 2363, 2382,
    2401, 2421, 2440, 2459, 2478, 2498, 2517, 2536, 2555, 2574, 2594, 2613,
    2632, 2651, 2670, 2689, 2708, 2727, 2746, 2765, 2784, 2803, 2822, 2841,
    2860, 2879, 2897, 2916, 2935, 2954, 2973, 2991, 3010, 3029, 3047, 3066,
    3085, 3103, 3122, 3141, 3159, 3178, 3196, 3215, 3233, 3252, 3270, 3289,
    3307, 3325, 3344, 3362, 3380, 3399, 3417, 3435, 3453, 3472, 3490, 3508,
    3526, 3544, 3562, 3580, 3599, 3617, 3635, 3653, 3670, 3688, 3706, 3724,
    3742, 3760, 3778, 3796, 3813, 3831, 3849, 3867, 3884, 3902, 3920, 3937,
    3955, 3972, 3990, 4007, 4025, 4042, 4060, 4077, 4095, 4112, 4129, 4147,
    4164, 4181, 4199, 4216, 4233, 4250, 4267, 4284, 4302, 4319, 4336, 4353,
    4370, 4387, 4404, 4421, 4438, 4454, 4471, 4488, 4505, 4522, 4539, 4555,
    4572, 4589, 4605, 4622, 4639, 4655, 4672, 4688, 4705, 4721, 4738, 4754,
    4771, 4787, 4803, 4820, 4836, 4852, 4869, 4885, 4901, 4917, 4933, 4949,
    4966, 4982, 4998, 5014, 5030, 5046, 5062, 5078, 5094, 5109, 5125, 5141,
    5157, 5173, 5188, 5204, 5220, 5235, 5251, 5267, 5282, 5298, 5313, 5329,
    5344, 5360, 5375, 5391, 5406, 5421, 5437, 5452, 5467, 5483, 5498, 5513,
    5528, 5543, 5559, 5574, 5589, 5604, 5619, 5634, 5649, 5664, 5679, 5694,
    5708, 5723, 5738, 5753, 5768, 5782, 5797, 5812, 5826, 5841, 5856, 5870,
    5885, 5899, 5914, 5928, 5943, 5957, 5972, 5986, 6000, 6015, 6029, 6043,
    6058, 6072, 6086, 6100, 6114, 6128, 6142, 6157, 6171, 6185, 6199, 6213,
    6227, 6240, 6254, 6268, 6282, 6296, 6310, 6323, 6337, 6351, 6365, 6378,
    6392, 6406, 6419, 6433, 6446, 6460, 6473, 6487, 6500, 6514, 6527, 6540,
    6554, 6567, 6580, 6594, 6607, 6620, 6633, 6646, 6660, 6673, 6686, 6699,
    6712, 6725, 6738, 6751, 6764, 6777, 6790, 6803, 6815, 6828, 6841, 6854,
    6867, 6879, 6892, 6905, 6917, 6930, 6943, 6955, 6968, 6980, 6993, 7005,
    7018, 7030, 7043, 7055, 7068, 7080, 7092, 7105, 7117, 7129, 7141, 7154,
    7166, 7178, 7190, 7202, 7214, 7226, 7238, 7250, 7262, 7274, 7286, 7298,
    7310, 7322, 7334, 7346, 7358, 7369, 7381, 7393, 7405, 7416, 7428, 7440,
    7451, 7463, 7475, 7486, 7498, 7509, 7521, 7532, 7544, 7555, 7566, 7578,
    7589, 7601, 7612, 7623, 7635, 7646, 7657, 7668, 7679, 7691, 7702, 7713,
    7724, 7735, 7746, 7757, 7768, 7779, 7790, 7801, 7812, 7823, 7834, 7845,
    7856, 7866, 7877, 7888, 7899, 7910, 7920, 7931, 7942, 7952, 7963, 7974,
    7984, 7995, 8005, 8016, 8026, 8037, 8047, 8058, 8068, 8079, 8089, 8100,
    8110, 8120, 8131, 8141, 8151, 8161, 8172, 8182, 8192,
};

void VxSineTableInit() {
    for (int i = 0; i < VX_SINE_TABLE_SIZE; i++)
        VxSineTable[i] = (f32)std::sin((double)i * (double)VX_SINE_TABLE_STEP);
}

// The table position of the ratio num/den (num <= den) times 512. Dividing
// first keeps huge inputs finite; the clamp keeps anything else (a zero or
// non-finite denominator) on the table.
static f32 AtanRatio(f32 num, f32 den) {
    f32 q = (num / den) * 512.0f;
    if (!(q > 0.0f)) return 0.0f;  // also NaN
    if (q > 512.0f) return 512.0f;
    return q;
}

VxAngle VxAtanTab(f32 a, f32 b) {
    if (a <= b) return VxAtanTable[(int)AtanRatio(a, b)];
    return 16384 - VxAtanTable[(int)AtanRatio(b, a)];
}

// Rounding can carry a ratio just below 1 up to index 512, whose upper
// neighbour does not exist; the end entry is the answer there.
static f32 AtanLerpLow(f32 q) {
    int i = (int)q;
    if (i >= VX_ATAN_TABLE_SIZE - 1) return VxAtanTable[VX_ATAN_TABLE_SIZE - 1];
    f32 f = q - (f32)i;
    return (1.0f - f) * (f32)VxAtanTable[i] + f * (f32)VxAtanTable[i + 1];
}

static f32 AtanLerpHigh(f32 q) {
    int i = (int)q;
    if (i >= VX_ATAN_TABLE_SIZE - 1) return 16384.0f - VxAtanTable[VX_ATAN_TABLE_SIZE - 1];
    f32 f = q - (f32)i;
    return (1.0f - f) * (f32)(16384 - VxAtanTable[i]) + f * (f32)(16384 - VxAtanTable[i + 1]);
}

f32 VxAtanTabLerpF(f32 a, f32 b) {
    if (a == b) return 8192.0f;
    if (a < b) return AtanLerpLow(AtanRatio(a, b));
    return AtanLerpHigh(AtanRatio(b, a));
}

VxAngle VxAtanTabLerp(f32 a, f32 b) { return (VxAngle)VxAtanTabLerpF(a, b); }

VxAngle VxAngAtan2(f32 x, f32 z) {
    if (!std::isfinite(x) || !std::isfinite(z)) return 0;  // no direction to measure
    if (x == 0.0f) return z < 0.0f ? 32768 : 0;
    if (z == 0.0f) return x > 0.0f ? 16384 : 49152;
    if (x > 0.0f) {
        if (z > 0.0f) return VxAtanTab(x, z);
        return 32768 - VxAtanTab(x, -z);
    }
    if (z > 0.0f) return -VxAtanTab(-x, z);
    return 32768 + VxAtanTab(-x, -z);
}

VxAngle VxAngAtan2Lerp(f32 x, f32 z) {
    if (!std::isfinite(x) || !std::isfinite(z)) return 0;  // no direction to measure
    if (x == 0.0f) return z < 0.0f ? 32768 : 0;
    if (z == 0.0f) return x > 0.0f ? 16384 : 49152;
    if (x > 0.0f) {
        if (z > 0.0f) return VxAtanTabLerp(x, z);
        return 32768 - VxAtanTabLerp(x, -z);
    }
    if (z > 0.0f) return -VxAtanTabLerp(-x, z);
    return 32768 + VxAtanTabLerp(-x, -z);
}

f32 VxAngAtan2F(f32 x, f32 z) {
    if (!std::isfinite(x) || !std::isfinite(z)) return 0.0f;  // no direction to measure
    if (x == 0.0f) return z < 0.0f ? 32768.0f : 0.0f;
    if (z == 0.0f) return x >= 0.0f ? 16384.0f : -16384.0f;
    if (x > 0.0f) {
        if (z > 0.0f) return VxAtanTabLerpF(x, z);
        return 32768.0f - VxAtanTabLerpF(x, -z);
    }
    if (z > 0.0f) return -VxAtanTabLerpF(-x, z);
    return VxAtanTabLerpF(-x, -z) - 32768.0f;
}

// Integer octant lookup; 64-bit so that large inputs neither overflow the
// shift nor the negation.
static VxAngle AtanTabI(s64 a, s64 b) {
    if (a <= b) return VxAtanTable[(a << 9) / b];
    return 16384 - VxAtanTable[(b << 9) / a];
}

VxAngle VxAngAtan2I(s32 x, s32 z) {
    s64 x64 = x, z64 = z;
    if (x == 0) return z < 0 ? 32768 : 0;
    if (z == 0) return x > 0 ? 16384 : 49152;
    if (x > 0) {
        if (z > 0) return AtanTabI(x64, z64);
        return 32768 - AtanTabI(x64, -z64);
    }
    if (z > 0) return -AtanTabI(-x64, z64);
    return 32768 + AtanTabI(-x64, -z64);
}

f32 VxAtan2(f32 x, f32 z) { return (f32)VxAngAtan2(x, z) * VX_ANG_TO_RAD; }

f32 VxAtan2I(s32 x, s32 z) {
    if (x == 0) return z < 0 ? VX_PI : 0.0f;
    if (z == 0) return x > 0 ? VX_HALF_PI : 4.712389f;
    return (f32)VxAngAtan2I(x, z) * VX_ANG_TO_RAD;
}

static f32 Clamp1(f32 v) {
    if (v > 1.0f) return 1.0f;
    if (v < -1.0f) return -1.0f;
    return v;
}

VxAngle VxAngAsin(f32 s) {
    f32 c = VxSqrt(1.0f - s * s);
    f32 a = VxFAbs(s);
    f32 m = c < a ? c : a;
    // Branch-free selectors: k picks the half above or below 45 degrees, g
    // carries the sign of s.
    f32 k = Clamp1((a - 0.70710677f) * 3.4028235e38f);
    f32 g = Clamp1(s * 3.4028235e38f);
    f32 u = k * g * m;
    f32 u2 = u * u;
    f32 p = u + u * u2 * (0.166667f + u2 * (0.075f + u2 * (0.0446429f + u2 * 0.0303819f)));
    return (VxAngle)(((k * g + g) * 0.785398f - p) * 10430.4f);
}

VxAngle VxAngAcos(f32 c) { return 16384 - VxAngAsin(c); }

f32 VxAsinRad(f32 x) {
    if (x >= 1.0f) return VX_HALF_PI;
    if (x <= -1.0f) return -VX_HALF_PI;
    if (x >= 0.0f)
        return VX_HALF_PI -
               std::sqrt(1.0f - x) * (1.5707288f - 0.2121144f * x + 0.074261f * x * x - 0.0187293f * x * x * x);
    return std::sqrt(1.0f + x) * (1.5707288f + 0.2121144f * x + 0.074261f * x * x + 0.0187293f * x * x * x) -
           VX_HALF_PI;
}

f32 VxSinRad(f32 r) {
    if (r < 0.0f) r += VX_TWO_PI;
    f32 q = r * VX_RAD_TO_SINE;
    // The domain is -2 pi .. 2 pi; anything outside it (or a value that rounds
    // onto the end of the table) is wrapped instead of read past the table.
    if (!(q >= 0.0f && q < (f32)VX_SINE_TABLE_SIZE)) {
        if (!std::isfinite(q)) return 0.0f;
        q -= std::floor(q / (f32)VX_SINE_TABLE_SIZE) * (f32)VX_SINE_TABLE_SIZE;
        if (!(q >= 0.0f && q < (f32)VX_SINE_TABLE_SIZE)) q = 0.0f;
    }
    int i = (int)q;
    f32 s0 = VxSineTable[i];
    return s0 + (VxSineTable[(i + 1) & 0x7fff] - s0) * (q - (f32)i);
}

f32 VxAngSinPoly(VxAngle angle) {
    u32 a = (u32)angle & 0xffff;
    u32 v;
    if (a <= 16384) v = a + 16384;
    else if (a < 49153) v = 49152 - a;
    else v = a - 49152;
    f32 x = (f32)v * VX_ANG_TO_RAD - 1.5707964f;
    f32 x2 = x * x;
    return x + x * x2 * (-0.16666657f + x2 * (0.0083330255f + x2 * (-0.00019807414f + x2 * 2.601887e-6f)));
}

f32 VxSinPoly(VxAngle a) { return VxAngSinPoly(a); }
f32 VxCosPoly(VxAngle a) { return VxAngSinPoly((VxAngle)((u32)a + 16384u)); }

VxAngle VxAngAdd(VxAngle a, VxAngle b) { return (s16)(u16)((u32)a + (u32)b); }
VxAngle VxAngDiff(VxAngle a, VxAngle b) { return (s16)(u16)((u32)a - (u32)b); }

VxAngle AngleWrap(VxAngle a) {
    VxAngle v = a & 0xffff;
    return v > 32768 ? v - 65536 : v;
}

void VxAngVecFlip(VxAngle* outX, VxAngle* outY, VxAngle* outZ, VxAngle x, VxAngle y, VxAngle z) {
    if (!outX || !outY || !outZ) return;
    *outX = (VxAngle)((u32)x + 32768u);
    *outY = (VxAngle)(0u - 32768u - (u32)y);
    *outZ = (VxAngle)((u32)z + 32768u);
}
