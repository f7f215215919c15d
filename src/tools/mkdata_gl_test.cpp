// The sample level's scene drawn through its display, seen straight along
// +Z with a parallel projection: on the OpenGL device (SDL's offscreen
// driver, Mesa's software renderer) the props' models stand about their
// origin before the tower, in their prelit colours, and nothing stands where
// the level places them as physics objects; on the headless device the
// frame's call log holds one draw of every object.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/d3d9/d3d9gl_testkit.h"
#include "platform/d3d9/d3d9headless.h"
#include "testsupport/pngwriter.h"
#include "tools/mkdata.h"
#include "vx2api/vx3d/pc/vxrenderer_testkit.h"
#include "vx2api/vx3d/vxdisplay.h"
#include "vx2api/vx3d/vxscene.h"
#include "vx2api/vx3d/vxscene_testkit.h"

namespace {

constexpr u32 kWidth = 320, kHeight = 240;
constexpr u32 kClear = 0xFF204060u;
constexpr f32 kScale = 0.1f;  // world units to the screen's half sizes

// Writes the sample folder, brings the renderer up on the device in VxPcDev
// and draws one frame of the level's scene; then calls check with it.
template <typename Check>
void DrawSampleScene(Check check) {
    const std::string dir = ::testing::TempDir() + "mkdata_draw_" + std::to_string(getpid());
    std::filesystem::remove_all(dir);
    std::vector<mkdata::File> files;
    std::string why;
    mkdata::Options o;
    o.sourceData = BM_DATA_DIR;
    ASSERT_EQ(mkdata::Build(o, &files, &why), 1) << why;
    ASSERT_EQ(mkdata::Write(dir, files, &why), 1) << why;

    D3d9Device* dev = VxPcDev.device;
    VxReportCollector reports;
    {
        VxTestRenderer renderer(24u << 20);
        ASSERT_TRUE(renderer.Start({.library = dir, .dataPath = dir})) << renderer.why;
        VxLowArena& arena = renderer.arena;
        scenetest::SceneRig rig;
        VxScene* scene = VxSceneLoadNamed("levels\\sample\\sample.gsc", &arena.cursor, arena.End());
        ASSERT_NE(scene, nullptr) << reports.First();
        ASSERT_NE(scene->display.Get(), nullptr);
        for (s32 i = 0; i < scene->materialCount; ++i)
            EXPECT_GT(scene->materials[i]->attributes.vertexProgram, 0) << "material " << i << " has no program";

        // World x and y scaled to the screen, z from 0 to 100 to depth 0 to 1.
        VuMtx projection = VxMtxIdentity;
        projection.m[0] = kScale;
        projection.m[5] = kScale;
        projection.m[10] = 0.01f;
        ASSERT_TRUE(scenetest::DrawWholeDisplay(scene, &projection, kWidth, kHeight, kClear));
        check(dev);
        EXPECT_TRUE(reports.texts.empty()) << reports.texts[0];
        VxSceneFree(scene);
    }
    std::filesystem::remove_all(dir);
}

TEST(SampleSceneGl, ThePropModelsStandAboutTheirOriginBeforeTheTower) {
    VxLowDeviceObjects low;
    GL_DEVICE_OR_SKIP(g, kWidth, kHeight);
    VxPcDevUseGl(g);
    DrawSampleScene([](D3d9Device* dev) {
        std::vector<uint32_t> pixels;
        ASSERT_TRUE(gltest::ReadTarget(dev, &pixels));
        auto px = [](f32 x) { return (s32)((x * kScale + 1.0f) * 0.5f * kWidth); };
        auto py = [](f32 y) { return (s32)((1.0f - y * kScale) * 0.5f * kHeight); };
        auto at = [&](f32 x, f32 y) { return pixels[(size_t)py(y) * kWidth + (size_t)px(x)]; };
        // The props' models stand about their own origin (x and y -1 to 1),
        // in front of the tower (x -6 to 6, y 0 to 36): the level places
        // them as physics objects, whose manager draws them where their
        // point lists say, so the scene's own drawing has nothing where the
        // props stand in the level (x -7 to -5 and 5 to 7, y 0 to 2). A
        // prop's prelit colour shows, red or blue, not drawn black.
        auto channel = [](uint32_t c, int shift) { return (s32)((c >> shift) & 0xFF); };
        const uint32_t prop = at(0.0f, -0.5f);
        EXPECT_GT(std::max(channel(prop, 16), channel(prop, 0)), 0x80) << std::hex << "prop " << prop;
        EXPECT_GT(std::max(channel(prop, 16), channel(prop, 0)), channel(prop, 8) + 0x40) << std::hex << "prop " << prop;
        for (f32 side : {-1.0f, 1.0f}) {
            EXPECT_EQ(at(side * 6.6f, 1.0f), kClear) << "where the level places the prop at x " << side * 6;
            EXPECT_EQ(at(side * 1.6f, -0.5f), kClear) << "beside the models at x " << side;
        }
        EXPECT_NE(at(0.0f, 10.0f), kClear) << "the tower";
        EXPECT_EQ(at(0.0f, -3.0f), kClear) << "below the ground, nothing";
        // With BM_SAMPLE_SHOT_DIR set, the picture stays there to look at.
        const char* keep = std::getenv("BM_SAMPLE_SHOT_DIR");
        if (keep && keep[0]) {
            EXPECT_TRUE(testsupport::PngWrite(std::string(keep) + "/sample_scene.png", kWidth, kHeight, pixels));
        }
    });
    VxPcDev = VxPcDevice{};
}

TEST(SampleSceneHeadless, TheFramesCallLogDrawsEveryObject) {
    D3dHeadlessKeepCallLogs(true);
    ASSERT_TRUE(scenetest::HeadlessDeviceOpen(kWidth, kHeight));
    D3dHeadlessClearCallLog(VxPcDev.device);
    DrawSampleScene([](D3d9Device* dev) {
        std::vector<std::string> draws = D3dHeadlessCallTexts(dev, "DrawIndexedPrimitive(");
        // The ground, three buildings and their roofs, the ground blob's
        // square, the player car's wheel, the traffic's wheel and two bodies
        // (two boxes each), the mission ring's beacon, two props: one strip
        // each, of two triangles a quad and two of no area between quads (a
        // building's four sides 20, a box's five faces 26, two boxes 56), the
        // beacon's hoop of twelve segments on both faces 52.
        const std::vector<u32> triangles = {2, 20, 2, 20, 2, 20, 2, 2, 26, 26, 56, 56, 52, 26, 26};
        ASSERT_EQ(draws.size(), triangles.size());
        std::vector<u32> seen;
        for (const std::string& d : draws) seen.push_back((u32)std::stoul(d.substr(d.rfind(", ") + 2)));
        std::sort(seen.begin(), seen.end());
        std::vector<u32> expected = triangles;
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(seen, expected);
    });
    scenetest::HeadlessDeviceClose();
}

}  // namespace
