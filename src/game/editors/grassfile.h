#pragma once
// The grass file: the clumps of a level's grass, versions 1 to 8 read,
// version 8 written, little-endian; objects by name. See grassfile.cpp.
#include <cstddef>
#include <vector>

#include "game/editors/placementobjects.h"
#include "vx2api/vxcore/vxtypes.h"

constexpr int GRASS_FILE_VERSION = 8;
constexpr int GRASS_INSTANCES_MAX = 12288;
constexpr u8 GRASS_MODE_WIND = 1, GRASS_MODE_FADED = 2, GRASS_MODE_INDIVIDUAL = 3;

struct GrassGround {
    f32 tiltX, height, tiltZ;
};

struct GrassIndividual {
    f32 x, y, z;
    f32 scale;
    s16 angleZ, angleY;
};

// One clump as the file holds it.
struct GrassFileClump {
    char name[PLACEMENT_NAME_SIZE];
    s32 count;
    f32 centre[3];
    f32 size, wind;
    s32 collide;
    f32 bendHeight;
    u8 area, distribution, mode;
    s32 seed;
    f32 minimumSize, maximumSize;
    s16 tiltA, tiltB;
    f32 fadeStart, fadeEnd;
    u8 terraining, tilting;
    f32 terrainOffset;
    std::vector<GrassIndividual> individuals;  // mode 3, one per instance
    std::vector<GrassGround> ground;           // version 8: one per instance
};

struct GrassFileImage {
    s32 version;
    s32 total;  // instances over all clumps (12288 before version 8)
    std::vector<GrassFileClump> clumps;
};

// Version 8 bytes of the clumps (ground records written when a clump has
// count of them, else zeroed).
std::vector<u8> GrassFileWriteBytes(const std::vector<GrassFileClump>& clumps);
// A whole file: 1 with its clumps and the missing fields' defaults, 0 for a
// damaged file (one warning naming it, out left empty).
int GrassFileParse(const u8* bytes, size_t size, const char* name, GrassFileImage* out);
int GrassFileMakePath(char* out, int size, const char* folder, const char* name, const char* extension);
