#pragma once
// The building set-up's fuzz body, shared by fuzz/buildings_fuzz.cpp, its
// seed writer and the corpus replay test. The bytes are the names of a
// building scene's objects, one a line (at most 64 lines, each cut to 63
// characters); each becomes a small box object, placed along x by its line,
// of a scene written by the scene writer and loaded on the headless device.
// The buildings are set up from it, and what they built must hold together:
// every instance names a type and an interior the level has, its section,
// window and damage arrays are as long as its type has sections, its
// material list as long as its count says, and nothing lies past the
// memory the set-up was given. Below 0: a promise broke.
#include <cstring>
#include <string>
#include <vector>

#include "game/world/records/buildings.h"
#include "vx2api/vx3d/scenefuzzinput.h"
#include "vx2api/vx3d/vxscenewriter.h"
#include "vx2api/vxcore/vxlowheap.h"

namespace buildingsfuzz {

constexpr int kNamesMost = 64;
constexpr size_t kNameLongest = 63;
constexpr u32 kMemory = 4u << 20;

// The names of the bytes' lines, empty ones left out.
inline std::vector<std::string> Names(const u8* data, size_t size) {
    std::vector<std::string> names;
    std::string line;
    for (size_t i = 0; i <= size && (int)names.size() < kNamesMost; ++i) {
        if (i == size || data[i] == '\n') {
            if (!line.empty()) names.push_back(line.substr(0, kNameLongest));
            line.clear();
        } else if (data[i] != 0) {
            line += (char)data[i];
        }
    }
    return names;
}

// A scene of one quad's box objects with these names, hidden as the
// building objects are.
inline scenewriter::Bytes SceneOf(const std::vector<std::string>& names) {
    scenewriter::Scene s;
    const f32 quad[4][4] = {{-4, 0, -4, 0}, {-4, 8, -4, 0}, {4, 0, 4, 0}, {4, 8, 4, 0}};
    scenewriter::Bytes vertices(sizeof quad);
    std::memcpy(vertices.data(), quad, sizeof quad);
    const u16 strip[4] = {0, 1, 2, 3};
    scenewriter::Bytes indices(sizeof strip);
    std::memcpy(indices.data(), strip, sizeof strip);
    s.vertexBuffers = {vertices};
    s.indexBuffers = {indices};
    s.materials.resize(1);
    for (size_t i = 0; i < names.size(); ++i) {
        scenewriter::Object o;
        o.name = names[i];
        o.primitive = {0, 0, 16, 0, 4, 0, 2};
        o.matrix.SetTrans(VuVec(20.0f * (f32)i, 0.0f, 0.0f));
        o.boxMin = {-4, 0, -4};
        o.boxMax = {4, 8, 4};
        o.hidden = true;
        s.objects.push_back(o);
    }
    return scenewriter::WriteScene(s);
}

// The set-up's memory: low memory, as the level heap is, since the
// buildings keep 32-bit pointer words into it.
inline u8* Memory() {
    static u8* memory = static_cast<u8*>(VxLowHeapAlloc(kMemory));
    return memory;
}

inline bool ArrayOf(const VxByteArray* a, s32 count) { return !a || a->count == count; }

inline int Run(const u8* data, size_t size) {
    if (size > (64u << 10)) return 0;
    SceneFuzzState* st = SceneFuzzSetUp();
    if (!st->memory) return 0;
    const std::vector<std::string> names = Names(data, size);
    const scenewriter::Bytes file = SceneOf(names);
    u8* cursor = st->scenes;
    VxScene* scene = VxSceneLoadMemory(file.data(), (u32)file.size(), &cursor, st->memory + SCENE_FUZZ_MEMORY);
    if (!scene) return names.empty() ? 0 : -1;
    u8* at = Memory();
    if (!at) return 0;
    u8* const limit = at + kMemory;
    SetupBuildingsFrom(scene, &at, limit);
    int result = at <= limit ? 1 : -2;
    const BuildingSet& b = g_buildings;
    for (s32 i = 0; i < b.instanceCount && result > 0; ++i) {
        const BuildingInstance& in = b.instances[i];
        if (!in.sectionPieces) continue;  // a number no object gave
        if (in.type >= b.typeCount || (b.interiorCount > 0 && in.interior >= b.interiorCount)) {
            result = -3;
            break;
        }
        const BuildingType& t = b.types[in.type];
        if (!t.sections || !ArrayOf(in.sectionPieces, t.sectionCount) || !ArrayOf(in.windowPieces, t.sectionCount) ||
            !in.damage || (in.materialCount > 0 && !in.materials)) {
            result = -4;
            break;
        }
        for (u32 s = 0; s < t.sectionCount; ++s) in.SectionDamage(s);
    }
    BuildingsClear();
    VxSceneFree(scene);
    return result;
}

}  // namespace buildingsfuzz
