#pragma once
// "buildfx.dat": where a level's destroyed building sections start their
// effects, and the class byte of each building type.
//
// The file, little-endian: a version word, the record count, a list of
// field descriptors {byte count, field type} ended by the first of type 1,
// the records (each its fields in descriptor order), then, from version
// 0x7022800 on, 256 class bytes (low nibble: the destruction class) and,
// from 0x7032200 on, 256 grade bytes (low two bits: the debris grade).
// Field types 2 to 10 are one byte each (building type, kind, effect,
// section, local x, y, z, yaw, lifetime); any other type is skipped by its
// byte count.
//
// In memory each record is 8 bytes: byte 0 kind (bits 0-1) and effect
// (bits 2-7), then section, x, y, z, yaw, lifetime and a zero. Records of
// kind 2, with an effect past the effect table, or a PART record past the
// PART table, are dropped (all bytes 0xFF) and skipped by every reader.
// A building type's records are one run of the array, found through its
// list entry.
//
// A file is refused whole, with one warning naming it and nothing kept,
// when it ends early, has more than eleven descriptors, names a kind before
// any building type, or gives a type's records in more than one run.
#include <vector>

#include "vx2api/vxcore/vxtypes.h"

constexpr u32 BUILDFX_VERSION_CLASSES = 0x7022800;
constexpr u32 BUILDFX_VERSION_GRADES = 0x7032200;
constexpr int BUILDFX_TYPES = 256;
constexpr int BUILDFX_EFFECTS = 45;
constexpr int BUILDFX_PARTS = 9;
constexpr int BUILDFX_DESCRIPTORS_MOST = 11;
constexpr s32 BUILDFX_RECORDS_MOST = 32768;
constexpr s32 BUILDFX_SKIP_MOST = 4096;  // bytes of one unknown field
constexpr u8 BUILDFX_DROPPED = 0xFF;

enum BuildFxField : s32 {
    BUILDFX_FIELD_END = 1,
    BUILDFX_FIELD_TYPE = 2,
    BUILDFX_FIELD_KIND = 3,
    BUILDFX_FIELD_EFFECT = 4,
    BUILDFX_FIELD_SECTION = 5,
    BUILDFX_FIELD_X = 6,
    BUILDFX_FIELD_Y = 7,
    BUILDFX_FIELD_Z = 8,
    BUILDFX_FIELD_YAW = 9,
    BUILDFX_FIELD_LIFETIME = 10,
};

enum BuildFxKind : u8 { BUILDFX_KIND_PARTICLE = 0, BUILDFX_KIND_PART = 1, BUILDFX_KIND_OCCUPANT = 2, BUILDFX_KIND_NONE = 3 };

struct BuildFxRecord {
    u8 bytes[8];

    bool Dropped() const { return bytes[0] == BUILDFX_DROPPED && bytes[1] == BUILDFX_DROPPED; }
    u8 Kind() const { return bytes[0] & 3; }
    u8 Effect() const { return bytes[0] >> 2; }
    u8 Section() const { return bytes[1]; }
};
static_assert(sizeof(BuildFxRecord) == 8, "a record is eight bytes");

struct BuildFxList {
    s32 first;  // index into the records
    u32 count;
};

struct BuildFxFile {
    u32 version;
    s32 recordCount;
    BuildFxRecord* records;  // at the caller's cursor
    BuildFxList lists[BUILDFX_TYPES];
    u8 classes[BUILDFX_TYPES];  // bits 0-3 destruction class, 4-5 debris grade

    void Clear();
};

// The file an image holds, its records at the cursor; false, with one
// warning naming file and everything cleared, when it is damaged.
bool BuildFxFromImage(BuildFxFile* out, const u8* image, u32 size, const char* file, u8** cursor, u8* limit);
// The level's file: 1 read, 0 no file, -1 refused; cleared first either way.
int ReadBuildFx(BuildFxFile* out, u8** cursor, u8* limit);
bool BuildFxFileName(char* out, int size);

// The writer. One entry a record with every field; entries of one building
// type are written together in the order given.
struct BuildFxEntry {
    u8 type, kind, effect, section, x, y, z, yaw, lifetime;
};
struct BuildFxSource {
    u32 version = BUILDFX_VERSION_GRADES;
    std::vector<BuildFxEntry> entries;
    u8 classes[BUILDFX_TYPES] = {};  // destruction class, low nibble
    u8 grades[BUILDFX_TYPES] = {};   // debris grade, low two bits
};
std::vector<u8> BuildFxImage(const BuildFxSource& source);
// The entries and tables of a read file (dropped records left out).
BuildFxSource BuildFxSourceOf(const BuildFxFile& file);
int BuildFxSave(const char* name, const BuildFxSource& source);  // 1 written
