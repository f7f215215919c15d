#pragma once
// The PART file layout: one list of PART types and, for a level list, the
// emitters placed in the level. Binary, little-endian, no padding; versions
// 1 to 16 read, 16 written (any version can be written, for tests and
// seeds). See partformat.cpp.
#include <cstddef>
#include <vector>

#include "vx2api/vxcore/vxtypes.h"

constexpr int PART_FILE_NAME = 16;
constexpr int PART_FILE_MODELS = 8;
constexpr int PART_FILE_SOUNDS = 4;
constexpr s32 PART_FILE_VERSION = 16;
constexpr s32 PART_FILE_TYPE_RECORD = 441;   // version 16
constexpr s32 PART_FILE_EMITTER_RECORD = 38;  // version 11 and later; 34 before

// A type record as the file holds it, every field of version 16; names are
// 16 bytes, NUL-padded when shorter.
struct PartFileType {
    char name[PART_FILE_NAME];
    u8 modelScene[PART_FILE_MODELS];
    char modelNames[PART_FILE_MODELS][PART_FILE_NAME];
    u8 distribution;
    f32 instanceScale, debrisScale, baseMaxLife, randomMaxLife, emitterVelocity, gravity, emitsPerSecond, bounce;
    f32 randomStart[3], randomEmit[3];
    f32 onTime, randomOnTime, offTime, randomOffTime;
    s32 baseRotation[3], rotationVariation[3];
    u32 flags;
    char trail1[PART_FILE_NAME], trail2[PART_FILE_NAME], emitterDebris[PART_FILE_NAME];
    f32 trail1Rate, trail2Rate;
    char dieDebris[PART_FILE_NAME], impactDebris[PART_FILE_NAME], impactPart[PART_FILE_NAME];
    char sounds[PART_FILE_SOUNDS][PART_FILE_NAME];
    u8 soundControl[PART_FILE_SOUNDS];
    f32 cutoffRadius;
    f32 tint[3];
};

struct PartFileEmitter {
    f32 position[3];
    char type[PART_FILE_NAME];
    u16 angleX, angleY, angleZ;
    u16 switchType, switchId;
};

struct PartFileImage {
    s32 version = PART_FILE_VERSION;
    std::vector<PartFileType> types;
    std::vector<PartFileEmitter> emitters;
};

// The bytes of a type record's size for a version (1..16), 0 outside.
s32 PartFileTypeRecordSize(s32 version);
// A whole file in the layout of a version (1..16); fields an older version
// lacks are left out. Empty for a version outside 1..16.
std::vector<u8> PartFileWriteBytes(const PartFileImage& image, s32 version = PART_FILE_VERSION);
// A whole file: 1 with every record (the fields an older version lacks take
// their defaults), 0 for a damaged file (one warning naming it, out left
// empty): a version outside 1..16, a count that the bytes do not hold, a
// float that is not finite or is beyond a million.
int PartFileParse(const u8* bytes, size_t size, const char* name, PartFileImage* out);
// A type record with the defaults a missing field takes (all names empty).
PartFileType PartFileTypeDefaults();

