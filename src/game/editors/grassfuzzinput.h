#pragma once
// The grass file's fuzz body, shared by fuzz/grass_fuzz.cpp, its seed writer
// and the tests: Run reads any bytes as a grass file. A file read must write
// again (as version 8) and read back to the same bytes; a refused one must
// leave no clump. Below 0: a promise broke.
#include <cstring>
#include <vector>

#include "game/editors/grassfile.h"

namespace grassfuzz {

inline int Run(const u8* data, size_t size) {
    GrassFileImage image;
    image.clumps.resize(1);
    if (!GrassFileParse(data, size, "fuzz.gra", &image)) return image.clumps.empty() ? 0 : -1;
    const std::vector<u8> once = GrassFileWriteBytes(image.clumps);
    GrassFileImage again;
    if (!GrassFileParse(once.data(), once.size(), "fuzz.gra", &again) || again.clumps.size() != image.clumps.size())
        return -2;
    if (GrassFileWriteBytes(again.clumps) != once) return -3;
    return 1;
}

// A clump with every field set, for seeds and tests.
inline GrassFileClump Sample(int k, const char* name, u8 mode, int count) {
    GrassFileClump c{};
    std::strncpy(c.name, name ? name : "", PLACEMENT_NAME_SIZE - 1);
    c.count = count;
    c.centre[0] = 3.0f * (f32)k;
    c.centre[1] = 1.0f;
    c.centre[2] = -2.5f;
    c.size = 0.5f + (f32)k;
    c.wind = 0.25f;
    c.collide = 1;
    c.bendHeight = 1.0f;
    c.area = (u8)(1 + k % 4);
    c.distribution = (u8)(1 + (k + 1) % 4);
    c.mode = mode;
    c.seed = 12345 + k;
    c.minimumSize = 0.2f;
    c.maximumSize = 1.0f;
    c.tiltA = (s16)(100 * k);
    c.tiltB = (s16)(-300 * k);
    c.fadeStart = 15.0f;
    c.fadeEnd = 25.0f;
    c.terraining = 1;
    c.tilting = 1;
    c.terrainOffset = 0.05f;
    if (mode == GRASS_MODE_INDIVIDUAL)
        for (int i = 0; i < count; ++i) c.individuals.push_back({0.1f * (f32)i, 0.0f, -0.1f * (f32)i, 0.5f, (s16)i, (s16)-i});
    for (int i = 0; i < count; ++i) c.ground.push_back({100.0f * (f32)i, 0.5f, -50.0f});
    return c;
}

}  // namespace grassfuzz
