// Replays the kept corpus of the building-scene target (seeds and past
// findings) on the headless device the scenes load on: each input keeps
// the set-up's promises, and the sample's names make its three buildings.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "game/world/records/buildingsfuzzinput.h"
#include "vx2api/vxcore/vxerror.h"

namespace {

std::string Corpus() { return std::string(BM_TESTDATA_DIR) + "/fuzz/buildings"; }

std::string Read(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), {});
}

TEST(BuildingsCorpus, EveryKeptBuildingSceneSetsUpWhole) {
    VxReportSetSink([](VxReportKind, const char*) {});
    int count = 0;
    for (const auto& e : std::filesystem::directory_iterator(Corpus())) {
        if (!e.is_regular_file()) continue;
        const std::string bytes = Read(e.path());
        EXPECT_GE(buildingsfuzz::Run(reinterpret_cast<const u8*>(bytes.data()), bytes.size()), 0) << e.path();
        ++count;
    }
    EXPECT_GE(count, 8);
    const std::string sample = Read(Corpus() + "/sample");
    SceneFuzzState* st = SceneFuzzSetUp();
    const scenewriter::Bytes file =
        buildingsfuzz::SceneOf(buildingsfuzz::Names(reinterpret_cast<const u8*>(sample.data()), sample.size()));
    u8* cursor = st->scenes;
    VxScene* scene = VxSceneLoadMemory(file.data(), (u32)file.size(), &cursor, st->memory + SCENE_FUZZ_MEMORY);
    ASSERT_NE(scene, nullptr);
    u8* at = buildingsfuzz::Memory();
    ASSERT_NE(at, nullptr);
    SetupBuildingsFrom(scene, &at, at + buildingsfuzz::kMemory);
    EXPECT_EQ(g_buildings.instanceCount, 3);
    EXPECT_EQ(g_buildings.typeCount, 3);
    for (s32 i = 0; i < g_buildings.instanceCount; ++i) {
        EXPECT_EQ(g_buildings.instances[i].type, (u8)i);
        EXPECT_NE(g_buildings.instances[i].windowPieces, nullptr) << i;
    }
    EXPECT_EQ(g_buildings.types[2].sectionCount, 4u);  // one section a floor, four floors
    BuildingsClear();
    VxSceneFree(scene);
    SceneFuzzTearDown();
    VxReportSetSink(nullptr);
}

}  // namespace
