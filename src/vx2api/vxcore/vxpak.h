#pragma once
// Pak archives: a directory read once into caller memory, members read
// through handles of the file layer, stored or in LZ2K blocks.
#include "vx2api/vxcore/vxfile.h"
#include "vx2api/vxcore/vxtypes.h"

constexpr int VX_PAK_MEMBERS_MAX = 20;   // open members, all paks together
constexpr int VX_PAK_SUBHANDLES = 8;     // open members of one pak
constexpr int VX_PAK_HASHED_VERSION = -2;  // this and below: hashed, offsets in 256-byte units
constexpr int VX_PAK_TYPE_STORED = 0;
constexpr int VX_PAK_TYPE_LZ2K = 2;
constexpr u32 VX_PAK_HASH_START = 0x811C9DC5u;
constexpr u32 VX_PAK_HASH_MULTIPLIER = 0x199933u;

struct VxPakEntry {
    s32 offset;      // from the base offset; 256-byte units in hashed paks
    u32 storedSize;
    u32 size;        // unpacked
    u32 type;        // 0 stored, 2 LZ2K blocks
};
static_assert(sizeof(VxPakEntry) == 16, "pak entry layout");

struct VxPakNode {
    s16 child;       // above 0: first node of a folder; else minus the entry index
    s16 next;        // 0 ends the sibling chain
    u32 nameOffset;  // into the strings
};
static_assert(sizeof(VxPakNode) == 8, "pak node layout");

struct VxPakHeader {
    s32 directoryOffset;  // negative: -value x 256
    s32 directorySize;
};
static_assert(sizeof(VxPakHeader) == 8, "pak header layout");

struct VxPakSubHandle {
    VxFileHandle file;  // 0 until first used
    int owner;          // member slot, -1 when free
    s64 position;
};

// The opened archive, placed at the caller's cursor, followed by its stored
// name and its directory. Node names stay offsets into the strings and are
// checked on every use, so the record needs no pointer words.
struct VxPak {
    s32 version;
    s32 fileCount;
    VxPakEntry* entries;
    s32 nodeCount;
    VxPakNode* nodes;
    s32 stringSize;
    const char* strings;
    const u8* hashes;        // fileCount u32 words, hashed paks only
    s32 nameListCount;
    s32 nameListSize;
    const u8* nameList;
    s64 fileSize;            // of the pak file, for checking member extents
    VxPakSubHandle sub[VX_PAK_SUBHANDLES];
    s16 zero;
    s16 mode;
    s32 sectorBase;
    const char* storedName;  // translated name, reopened for further sub-handles
};

// Opens a pak and places its record at *cursor; the record must fit below
// limit (the end of the caller's memory), and a pak opened without one is
// refused: the directory's size comes from the file. sizeOut receives the
// bytes used before a hashed directory is compacted.
VxPak* VxPakOpen(const char* name, u8** cursor, s32* sizeOut, int mode, const u8* limit);
VxPak* VxPakOpenRead(const char* name, u8** cursor, s32* sizeOut, const u8* limit);
// Closes the pak's file handles (a pak otherwise lives as long as its
// memory); its members must be closed first.
void VxPakClose(VxPak* pak);
VxPak* VxPakSetCurrent(VxPak* pak);
VxPak* VxPakGetCurrent();
void VxPakSetBaseOffset(s64 offset);

u32 VxPakNameHash(const char* name);
int VxPakFind(VxPak* pak, const char* name);
int VxPakHashFind(VxPak* pak, const char* normalisedName);
s64 VxPakEntryOffset(const VxPak* pak, s32 entryOffset);
int VxPakLocate(VxPak* pak, const char* name, s64* offsetOut, u32* storedSizeOut);

VxFileHandle VxPakMemberOpen(VxPak* pak, const char* name, int mode);
int VxPakMemberRead(VxFileHandle handle, void* buffer, int count);
s64 VxPakMemberSeek(VxFileHandle handle, s64 offset, int origin);
s64 VxPakMemberTell(VxFileHandle handle);
s64 VxPakMemberSize(VxFileHandle handle);
void VxPakMemberClose(VxFileHandle handle);
int VxPakLoadMember(VxPak* pak, const char* name, void* buffer, int bufferSize);

// Clears the member table (start-up).
void VxPakResetMembers();
int VxPakOpenMemberCount();
