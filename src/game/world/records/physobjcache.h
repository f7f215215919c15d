#pragma once
// The physics-object cache: a level's areas and placement records, worked
// out from its scenes once and kept in "<data folder>\newphysobj.dat"
// ("newphysobj_ng.dat" with next-generation data) for the loads after.
//
// Little-endian. A magic word (0x06041D00, not checked), the number of
// record kinds N (3), then for each kind a schema: (size, field id) pairs of
// i32 ended by a pair of field id 2, whose 4 bytes are the i32 count ahead
// of that kind's records. Then the records: the areas (centre, radius,
// group count), the groups (kind, count), the placements in area order
// (offsets, rotation, type), each kind as its count and its records, read
// field by field as its schema lists them. A known field reads its own
// values whatever size the schema gives it, an unknown one is skipped by
// its size, and a field the schema leaves out keeps its default. Field ids:
// 3 centre (3 x f32), 4 radius (f32), 5 group count (u16), 6 group kind
// (u16), 7 group count (u16), 8 offsets (3 x u16), 9 rotation (4 x u8), 10
// type (u16). Exactly one group is read for each area and its placements
// for each area in turn; the group and placement counts ahead of their
// records are read and not used.
//
// A cache that opens is read as it stands. It is refused whole, with one
// warning naming the file, only when it is damaged: a count or size that
// does not fit the file, more areas than the manager's 512, a group of more
// placements than a group holds, a type outside the global list. An odd
// value (a centre or radius that is no finite number of sane size) is set
// to its default with one warning. A refused cache leaves nothing behind.
//
// The writer also keeps a side file beside the cache ("newphysobj.stamp"):
// the size and hash of the cache it wrote and a stamp of the type table it
// was built with (PhysObjTypesStamp). A cache that is still the one the
// side file describes but was built for another type table is stale and is
// built again; a cache another tool wrote (no side file, or one that does
// not describe it) is never judged so. The cache's own layout is untouched.
#include "game/world/records/physarea.h"
#include "vx2api/vxcore/vxtypes.h"

struct PhysObjTypeTable;

constexpr u32 PHYS_CACHE_MAGIC = 0x06041D00;
constexpr s32 PHYS_CACHE_KINDS = 3;
constexpr u32 PHYS_CACHE_STAMP_MAGIC = 0x504D5453;  // "STMP"

enum PhysCacheResult : int {
    PHYS_CACHE_READ = 1,
    PHYS_CACHE_MISSING = 0,   // the file does not open
    PHYS_CACHE_REFUSED = -1,  // damaged
    PHYS_CACHE_STALE = -2,    // our own cache, built for another type table
};

// The cache's file name, and its side file's, for the current level and
// data generation.
bool PhysObjCacheFileName(char* out, int size);
bool PhysObjCacheStampFileName(char* out, int size);

// Reads an image into set: the records at the cursor (the cursor moves past
// them), never at or past limit. On any result but PHYS_CACHE_READ the set
// is empty and the cursor as it was.
PhysCacheResult PhysObjCacheFromImage(PhysAreaSet* set, const u8* image, u32 size, const char* file, u8** cursor,
                                      u8* limit);
// The file: read at the top of the free memory, checked against its side
// file and the level's type table, then as above.
PhysCacheResult ReadPhysObjCache(PhysAreaSet* set, const PhysObjTypeTable* types, u8** cursor, u8* limit);

// A schema for the writer: up to 8 (size, field id) pairs for each of the
// three kinds (the end pair is the writer's own), the kind count it states,
// and whether the placements of every group are written (the game writes
// those of placed-object groups only).
constexpr int PHYS_CACHE_SCHEMA_FIELDS = 8;
struct PhysCacheField {
    s32 size;
    s32 id;
};
struct PhysCacheSchema {
    s32 kinds = PHYS_CACHE_KINDS;
    s32 fieldCount[PHYS_CACHE_KINDS] = {};
    PhysCacheField fields[PHYS_CACHE_KINDS][PHYS_CACHE_SCHEMA_FIELDS] = {};
    bool everyGroup = false;
};
// The schema the game writes: (12, 3) (4, 4) (2, 5); (2, 6) (2, 7); (6, 8)
// (4, 9) (2, 10), each kind ended by (4, 2); the area count lies at 96.
PhysCacheSchema PhysObjCacheGameSchema();

// The image of the used areas of set: its size, 0 when it does not fit
// capacity.
u32 PhysObjCacheImage(const PhysAreaSet* set, u8* out, u32 capacity);
// The same in any schema (tests and seeds write the format's other cases
// with it): a known field is written as its own values, whatever size the
// schema gives it, any other as its size of filler. Null out: the size.
u32 PhysObjCacheImageAs(const PhysAreaSet* set, const PhysCacheSchema& schema, u8* out, u32 capacity);
// The bytes the image of set takes.
u32 PhysObjCacheImageSize(const PhysAreaSet* set);
// The side file's 16 bytes for an image and a type table.
void PhysObjCacheStampImage(const u8* image, u32 size, const PhysObjTypeTable* types, u8 out[16]);
// Writes the file and its side file through the atomic writer, the image
// made in scratch; a file that cannot be written is left alone (the next
// load builds again). 1 when the cache was written.
int WritePhysObjCache(const PhysAreaSet* set, const PhysObjTypeTable* types, u8* scratch, u32 scratchSize);
