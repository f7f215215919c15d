#pragma once
// The PART file's fuzz body, shared by fuzz/part_fuzz.cpp, its seed writer
// and the tests: Run reads any bytes as a PART file. A file read must write
// again (as version 16) and read back to the same bytes; a refused one must
// leave nothing. Below 0: a promise broke. Sample makes a type with every
// field set, for seeds and tests.
#include <cstring>
#include <vector>

#include "game/world/records/partformat.h"
#include "game/world/records/parttypes.h"

namespace partfuzz {

inline int Run(const u8* data, size_t size) {
    PartFileImage image;
    image.types.resize(1);
    if (!PartFileParse(data, size, "fuzz.par", &image)) return image.types.empty() && image.emitters.empty() ? 0 : -1;
    const std::vector<u8> once = PartFileWriteBytes(image);
    PartFileImage again;
    if (!PartFileParse(once.data(), once.size(), "fuzz.par", &again) || again.types.size() != image.types.size() ||
        again.emitters.size() != image.emitters.size())
        return -2;
    if (PartFileWriteBytes(again) != once) return -3;
    return 1;
}

inline void Name(char* out, const char* in) {
    std::memset(out, 0, 16);
    std::memcpy(out, in, strnlen(in, 16));
}

inline PartFileType Sample(int k, const char* name) {
    PartFileType t = PartFileTypeDefaults();
    Name(t.name, name);
    t.modelScene[0] = PART_SCENE_WORLD;
    Name(t.modelNames[0], k % 2 ? PART_NULL_INSTANCE : "crate");
    if (k % 2 == 0) {
        t.modelScene[1] = PART_SCENE_THINGS;
        Name(t.modelNames[1], "bolt");
        Name(t.modelNames[2], "lost_model");
        t.modelScene[2] = PART_SCENE_WORLD;
    }
    t.distribution = (u8)(k % 2);
    t.instanceScale = 1.5f + (f32)k;
    t.debrisScale = 0.5f;
    t.baseMaxLife = 2.0f;
    t.randomMaxLife = 0.5f;
    t.emitterVelocity = 3.0f;
    t.gravity = -9.0f;
    t.emitsPerSecond = 4.0f + (f32)k;
    t.bounce = 0.4f;
    for (int i = 0; i < 3; ++i) t.randomStart[i] = 0.1f * (f32)(i + 1), t.randomEmit[i] = 0.2f * (f32)(i + 1);
    t.onTime = 1.0f;
    t.randomOnTime = 0.25f;
    t.offTime = 2.0f;
    t.randomOffTime = 0.5f;
    for (int i = 0; i < 3; ++i) t.baseRotation[i] = 1000 * (i + 1), t.rotationVariation[i] = -200 * (i + 1);
    t.flags = PART_DIE_WHEN_STOPPED | PART_ROTATE_RANDOMLY | (k % 2 ? PART_KEEP_OFF_SCREEN : 0);
    Name(t.trail1, "Smoke");
    Name(t.trail2, k % 2 ? "" : "Sparks");
    Name(t.emitterDebris, "Dust");
    t.trail1Rate = 30.0f;
    t.trail2Rate = 45.0f;
    Name(t.dieDebris, "Sparks");
    Name(t.impactDebris, "Dust");
    Name(t.impactPart, k % 2 ? "" : "Chip");
    Name(t.sounds[0], "Clang");
    t.soundControl[0] = PART_SOUND_PER_PART;
    Name(t.sounds[2], "Thud");
    t.soundControl[2] = PART_SOUND_ON_EDGE;
    t.cutoffRadius = 40.0f;
    t.tint[0] = 0.5f;
    return t;
}

inline PartFileEmitter Emitter(int k, const char* type) {
    PartFileEmitter e{};
    e.position[0] = 1.0f + (f32)k;
    e.position[1] = 2.0f;
    e.position[2] = -3.0f * (f32)k;
    Name(e.type, type);
    e.angleX = (u16)(100 * k);
    e.angleY = 0x4000;
    e.angleZ = 0x2000;
    e.switchType = (u16)(k % 2);
    e.switchId = (u16)(7 * k);
    return e;
}

}  // namespace partfuzz
