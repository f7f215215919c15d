#pragma once
// The save slots' checksum word: stored after the payload in a slot's
// data, a fixed starting value plus the sum of the payload's 32-bit
// little-endian words, modulo 2^32 (see savechecksum.cpp).
#include "vx2api/vxcore/vxtypes.h"

constexpr u32 kSaveChecksumStart = 0x1E5A7C0Du;

// The checksum of size bytes (whole words; a last part word is left out).
u32 SaveMenuChecksum(const u8* payload, u32 size);
// The slot data of a payload: the payload and its checksum word after it
// (out holds size + 4 bytes).
void SaveMenuSlotData(u8* out, const u8* payload, u32 size);
// Whether slot data of size + 4 bytes carries the checksum of its payload;
// false for a size that is not whole words.
bool SaveMenuChecksumOk(const u8* data, u32 size);
