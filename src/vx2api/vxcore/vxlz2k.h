#pragma once
// LZ2K blocks: a 12-byte header and an -lh5- payload (or the data itself when
// the payload is as long as the data). Pak members of type 2 are chains of
// independent blocks.
#include "vx2api/vxcore/vxfile.h"
#include "vx2api/vxcore/vxtypes.h"

constexpr u32 LZ2K_HEADER_SIZE = 12;
constexpr u32 LZ2K_BLOCK_MAX = 32768;  // payload and unpacked data of one block

struct Lz2kHeader {
    char mark[4];  // "LZ2K"
    u32 unpackedSize;
    u32 totalSize;  // header included
};
static_assert(sizeof(Lz2kHeader) == 12, "LZ2K header layout");

// Sizes from a block header; 0 without the "LZ2K" mark.
u32 Lz2kUnpackedSize(const void* header);
u32 Lz2kPackedSize(const void* header);

// Decodes one block payload into destination (unpackedSize bytes). Returns
// the bytes produced, or -1 with a warning for an inconsistent code table or
// a size above the block limit.
int Lz2kDecode(const void* source, void* destination, u32 payloadSize, u32 unpackedSize);
// The same decode with every symbol through the careful step that
// Lz2kDecode keeps for the ends of a block; tests compare the two.
int Lz2kDecodeCareful(const void* source, void* destination, u32 payloadSize, u32 unpackedSize);

// Reads and decodes the next block of an open LZ2K pak member into that
// member's decoded buffer (vxpak); bytes decoded, 0 at the member's end, -1
// for a block that is corrupt or does not lie inside the member.
int Lz2kReadBlock(VxFileHandle member);
