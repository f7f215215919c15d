#pragma once
// Pak-file bundles: named items loaded whole at a memory cursor, checked,
// used in place and squeezed once the caller knows what it keeps.
#include "vx2api/vxcore/vxtypes.h"

constexpr u32 VX_PAKFILE_MAGIC_PLAIN = 0x12345678u;
constexpr u32 VX_PAKFILE_MAGIC_CHECKED = 0x12345679u;
constexpr u32 VX_PAKFILE_MAGIC_FLAGGED = 0x1234567Au;
constexpr u32 VX_PAKFILE_CHECKSUM_START = 0x12345678u;
constexpr u32 VX_PAKFILE_ALIGN_MAX = 8192;
constexpr u32 VX_PAKFILE_SCRAMBLED = 1u;       // header flag
constexpr u32 VX_PAKFILE_ENTRY_KEEP = 1u;      // entry flags
constexpr u32 VX_PAKFILE_ENTRY_GONE = 2u;

// The bundle error word.
constexpr int VX_PAKFILE_OK = 0;
constexpr int VX_PAKFILE_ERR_NOTHING = 1;
constexpr int VX_PAKFILE_ERR_CHECKSUM = 3;
constexpr int VX_PAKFILE_ERR_MAGIC = 4;
constexpr int VX_PAKFILE_ERR_SIZE = 5;       // alignment above 8192, size mismatch, entry outside
constexpr int VX_PAKFILE_ERR_SCRAMBLED = 6;

struct VxPakFileEntry {
    u32 nameOffset;  // from the bundle start, NUL-terminated
    u32 dataOffset;  // from the bundle start
    u32 size;
    u32 alignment;   // a power of two, or 0
    u32 flags;       // keep, gone
    u32 spare[2];
};
static_assert(sizeof(VxPakFileEntry) == 28, "bundle entry layout");

// The bundle as loaded: the header words, then the entries at the offset its
// magic gives (12, 20 or 24).
typedef u8 VxPakFile;

VxPakFile* VxPakFileLoad(const char* name, u8** cursor, const u8* limit, u32 alignment);
int VxPakFileFindEntry(VxPakFile* bundle, const char* name);
int VxPakFileGetEntry(VxPakFile* bundle, int number, void** dataOut, u32* sizeOut);
int VxPakFileSetKeep(VxPakFile* bundle, int number, int keep);
u32 VxPakFileCompact(VxPakFile* bundle);
int VxPakFileGetError();

// Checks a bundle already in memory (size bytes) as the loader does and
// restores a scrambled one when a key is given (the loader gives none).
// Returns 1, or 0 with the error word set.
int VxPakFileCheck(VxPakFile* bundle, u32 size, const u8* key, u32 keyLength);
// 0x12345678 plus every byte of size bytes, wrapping.
u32 VxPakFileChecksum(const void* data, u32 size);
