#pragma once
// The engine's three deterministic generators: the 32-bit linear
// congruential one (global and caller-seeded), a 16-bit one and the
// minimal-standard one. Nothing here draws on time or the system.
#include "vx2api/vxcore/vxtypes.h"

void VxRandSetSeed(u32 seed);
u32 VxRandGetSeed();
u32 VxRand();
f32 VxRandFloat();                 // [0, 1)
u32 VxRandSeed(u32* seed);
f32 VxRandFloatSeed(u32* seed);    // [0, 1)
f32 RandRange(f32 lo, f32 hi);     // lo + VxRandFloat() (hi - lo)

u32 VxRand16();                    // 0 .. 65535

// A null seed pointer means the global minimal-standard seed.
u32* VxRandPMSeed(u32* seed, u32 x);
u32 VxRandPM(u32* seed);           // 0 .. 2^31 - 1
f32 VxRandPMFloat(u32* seed);      // [0, 1]
f32 VxRandCrtFloat();              // [0, 1], from the C library's rand()
