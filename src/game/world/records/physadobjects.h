#pragma once
// The advert-object table: the placed objects of a level that carry an
// advert surface, each with the advert id the advertising glue knows it by.
// A level keeps the ids from one run to the next in its data folder's
// "physadobjects.dat" (read with next-generation data only), so that the
// same billboard keeps its id while objects are added to the level.
//
// The file, little-endian: a word that is not read, the entry count (0 to
// 256), the next id to hand out, then per entry its position (3 x f32) and
// its id (i32). A file whose count, size or positions do not make sense is
// refused whole with one warning naming it; the table is then empty, as it
// is without a file, and ids are handed out afresh from 1.
#include "vx2api/vxcore/vxtypes.h"
#include "vx2api/vxmath/vxmathtypes.h"

constexpr int PHYS_ADVERT_OBJECTS = 256;
constexpr u32 PHYS_ADVERT_FIRST_ID = 1;
constexpr u32 PHYS_ADVERT_HEADER = 12;
constexpr u32 PHYS_ADVERT_ENTRY = 16;  // bytes of an entry in the file

struct PhysAdvertEntry {
    VxVec position;
    u32 id;
    u16 placement;  // the placed object's number in the level's placements
    u16 surface;    // its advert surface + 1, 0 while no placed object matches
    u16 area;
};

struct PhysAdvertTable {
    s32 count;
    u32 nextId;
    PhysAdvertEntry entries[PHYS_ADVERT_OBJECTS];

    void Clear();
};

// The table an image holds (the file's bytes); false, with one warning
// naming file and the table empty, when it is damaged.
bool PhysAdvertTableFromImage(PhysAdvertTable* table, const u8* image, u32 size, const char* file);
// The level's file into table: 1 read, 0 no file, -1 refused. The table is
// cleared first either way.
int ReadPhysAdvertObjects(PhysAdvertTable* table);

// The writer: the image of a table, its size (0 when it does not fit
// capacity; out null asks the size), and the file through the atomic writer
// (1 written).
u32 PhysAdvertTableImage(const PhysAdvertTable* table, u8* out, u32 capacity);
int PhysAdvertObjectsSave(const char* name, const PhysAdvertTable* table);
// The file's name for the current level.
bool PhysAdvertObjectsFileName(char* out, int size);
