#pragma once
// RNC method 2: whole files packed by an offline tool, unpacked in place.
#include "vx2api/vxcore/vxfile.h"
#include "vx2api/vxcore/vxtypes.h"

constexpr u32 RNC_HEADER_SIZE = 18;
constexpr u32 RNC_LEEWAY = 256;  // room behind the unpacked data for in-place unpacking

// 1 when data begins with "RNC" and the method byte 2.
int RncIsPacked(const void* data, u32 size);
// Unpacked size from the header (0 when the mark is missing or size < 18).
u32 RncUnpackedSize(const void* data, u32 size);
// Unpacks a packed file of packedBytes into destination, which may overlap
// the packed bytes when they lie behind it. Returns the unpacked size, or -1
// when the header does not fit the input, the unpacked size does not fit the
// destination, or the bit stream is corrupt.
int RncUnpack(const void* packed, u32 packedBytes, void* destination, u32 destinationSize);
// Loads an open file into buffer, unpacking it when it is RNC packed; the
// buffer must then hold the unpacked size + RNC_LEEWAY. Returns the bytes
// placed in the buffer, or 0.
int VxFileLoadRnc(VxFileHandle handle, void* buffer, int bufferSize);
