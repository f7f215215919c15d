// vxrand: pseudo-random generators.
//
// Three independent generators, each with its own state, all main-thread
// only:
//   - 32 bits: x = x * 1664525 + 1013904223. The global seed starts at 0
//     (the physics set-up sets it to 1); callers with a private stream pass
//     their own seed word. The float form puts the low 23 bits of the new
//     state into the mantissa of a number in [1, 2) and subtracts 1, so it
//     never returns 1.0.
//   - 16 bits: x = (x * 9421 + 1) & 0xffff, seed 4965.
//   - Minimal standard (Park and Miller, 16807 mod 2^31 - 1) in its masked
//     form: the seed is stored XOR 0x75BD924 and the stored word is what is
//     returned. The global seed starts at 1; a caller's seed of 0 is taken
//     as 1.
// Every run with the same inputs repeats the same numbers.
#include "vx2api/vxmath/vxrand.h"

#include <cstdlib>
#include <cstring>

static u32 sSeed = 0;
static u32 sSeed16 = 4965;
static u32 sSeedPM = 1;

static constexpr u32 kPMMask = 0x75BD924;

static u32 Step(u32* x) {
    *x = *x * 1664525u + 1013904223u;
    return *x;
}

static f32 UnitFromBits(u32 x) {
    u32 bits = (x & 0x7fffffu) | 0x3f800000u;
    f32 f;
    std::memcpy(&f, &bits, 4);
    return f - 1.0f;
}

void VxRandSetSeed(u32 seed) { sSeed = seed; }
u32 VxRandGetSeed() { return sSeed; }
u32 VxRand() { return Step(&sSeed); }
f32 VxRandFloat() { return UnitFromBits(Step(&sSeed)); }

u32 VxRandSeed(u32* seed) {
    if (!seed) return 0;
    return Step(seed);
}

f32 VxRandFloatSeed(u32* seed) {
    if (!seed) return 0.0f;
    return UnitFromBits(Step(seed));
}

f32 RandRange(f32 lo, f32 hi) { return lo + VxRandFloat() * (hi - lo); }

u32 VxRand16() {
    sSeed16 = (sSeed16 * 9421u + 1u) & 0xffffu;
    return sSeed16;
}

u32* VxRandPMSeed(u32* seed, u32 x) {
    u32* s = seed ? seed : &sSeedPM;
    *s = x;
    return s;
}

u32 VxRandPM(u32* seed) {
    u32* s = seed;
    if (s) {
        if (*s == 0) *s = 1;
    } else {
        s = &sSeedPM;
    }
    // Schrage's method on the signed word, widened so no step can overflow.
    s64 v = (s32)(*s ^ kPMMask);
    s64 k = v / 127773;
    v = 16807 * (v - 127773 * k) - 2836 * k;
    if (v < 0) v += 2147483647;
    *s = (u32)v ^ kPMMask;
    return *s;
}

f32 VxRandPMFloat(u32* seed) { return (f32)VxRandPM(seed) * 4.656613e-10f; }

// The C library's range differs between platforms; the low 15 bits keep the
// [0, 1] range the scale factor was made for.
f32 VxRandCrtFloat() { return (f32)(std::rand() & 0x7fff) * 3.051851e-5f; }
