#pragma once
// The physics-object cache: a level's areas and placement records, worked
// out from its scenes once and kept in "<data folder>\newphysobj.dat"
// ("newphysobj_ng.dat" with next-generation data) for the loads after.
//
// Little-endian. A magic word (0x06041D00, not checked), the number of
// record kinds N, then for each kind a schema: (size, field id) pairs of
// i32 ended by the pair (4, 2), whose 4 bytes are the count ahead of that
// kind's records. Then the records: the areas (centre, radius, group
// count), one group per area (kind, count), the placements in area order
// (offsets, rotation, type), each kind as its count and its records, read
// field by field as its schema lists them: a field id the reader does not
// know is skipped by its size, a field the schema leaves out keeps its
// default. Field ids: 3 centre (3 x f32), 4 radius (f32), 5 group count
// (u16), 6 group kind (u16), 7 group count (u16), 8 offsets (3 x u16), 9
// rotation (4 x u8), 10 type (u16), 11 the type-file stamp (u32).
//
// The writer adds a fourth kind after the placements: one record holding
// the stamp of the type table the areas were built with
// (PhysObjTypesStamp). Readers that know three kinds stop before it.
//
// A cache is never trusted blindly. It is refused whole, with one warning
// naming the file, when it is damaged: a count, size or field that does not
// fit the file, an area count above 512, a centre or radius that is not a
// finite number in range, a type outside the global list, group and
// placement counts that do not add up. It is stale, and rebuilt, when it
// does not match the level's type file: a stamp that differs, or a placement
// of a type the file does not load or does not place. Either way nothing of
// it stays: the memory it took is given back.
#include "game/world/records/physarea.h"
#include "vx2api/vxcore/vxtypes.h"

struct PhysObjTypeTable;

constexpr u32 PHYS_CACHE_MAGIC = 0x06041D00;
constexpr s32 PHYS_CACHE_KINDS = 4;

enum PhysCacheResult : int {
    PHYS_CACHE_READ = 1,
    PHYS_CACHE_MISSING = 0,   // the file does not open
    PHYS_CACHE_REFUSED = -1,  // damaged
    PHYS_CACHE_STALE = -2,    // made for another type file
};

// The cache's file name for the current level and data generation.
bool PhysObjCacheFileName(char* out, int size);

// Reads an image into set: the records at the cursor (the cursor moves past
// them), never at or past limit. types is the level's loaded type table.
// On any result but PHYS_CACHE_READ the set is empty and the cursor as it
// was.
PhysCacheResult PhysObjCacheFromImage(PhysAreaSet* set, const u8* image, u32 size, const PhysObjTypeTable* types,
                                      const char* file, u8** cursor, u8* limit);
// The file: read at the top of the free memory, then as above.
PhysCacheResult ReadPhysObjCache(PhysAreaSet* set, const PhysObjTypeTable* types, u8** cursor, u8* limit);

// The image of the used areas of set with the stamp of types: its size, 0
// when it does not fit capacity.
u32 PhysObjCacheImage(const PhysAreaSet* set, const PhysObjTypeTable* types, u8* out, u32 capacity);
// The bytes the image of set takes.
u32 PhysObjCacheImageSize(const PhysAreaSet* set);
// Writes the file through the atomic writer, the image made in scratch; a
// file that cannot be written is left alone (the next load builds again).
// 1 when it was written.
int WritePhysObjCache(const PhysAreaSet* set, const PhysObjTypeTable* types, u8* scratch, u32 scratchSize);
