// A font's copy drawn through the renderer onto the OpenGL device (SDL's
// offscreen driver, Mesa's software renderer): it draws as its source does.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#define BM_DATA_DIR BM_TESTDATA_DIR "/../data"
#include "vx2api/vx3d/pc/vxgl2d_testkit.h"
#include "vx2api/vx3d/vxfont.h"
#include "vx2api/vx3d/vxfontprint.h"

namespace {

constexpr u32 kWidth = 640, kHeight = 448;  // one texel a pixel at scale 1

// Lit pixels in the columns [x0, x1).
int Lit(const std::vector<u32>& pixels, u32 x0, u32 x1) {
    int n = 0;
    for (u32 y = 0; y < kHeight; ++y)
        for (u32 x = x0; x < x1; ++x) n += (pixels[(size_t)y * kWidth + x] & 0xFFFFFF) > 0x404040 ? 1 : 0;
    return n;
}

TEST(FontGl, ACopyDrawsItsTextAsTheSourceDoes) {
    VxLowDeviceObjects low;
    GL_DEVICE_OR_SKIP(g, kWidth, kHeight);
    char dir[] = "/tmp/bmfontcloneXXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    // In the last case the camera puts the text at depth 0.5 and the depth
    // buffer holds 0.25, as where a model stands in front of it: the copy
    // whose material tests depth still covers it, as 2D covers the picture.
    struct Case {
        u32 flags;
        s32 klass;
        f32 depth;
    } cases[] = {{0, 0, 1.0f}, {VX_FONT_CLONE_NO_DEPTH, 3, 1.0f}, {VX_FONT_CLONE_NO_DEPTH, 3, 0.25f}};
    for (const Case& c : cases) {
        VxGl2DStage stage;
        ASSERT_TRUE(stage.Start(g, dir, kWidth, kHeight));
        stage.clearDepth = c.depth;
        if (c.depth < 1.0f) stage.projection.m[14] = 0.5f;
        VxFont* source = VxTestFontStart(stage.arena);
        ASSERT_NE(source, nullptr);
        VxFont* copy = VxFontClone(source, c.flags, c.klass, &stage.arena.cursor, stage.arena.End());
        ASSERT_NE(copy, nullptr);
        // "MM" on the left half with the source, on the right half with the copy.
        VxFontSetScale(source, 1.0f, 1.0f);
        VxFontSetColour(source, 0xFFFFFFFFu);
        VxFontSetPosition(source, 20.0f * 16, 40.0f * 16, 0);
        VxFontPrint(source, "MM");
        VxFontSetColour(copy, 0xFFFFFFFFu);
        VxFontSetPosition(copy, 340.0f * 16, 40.0f * 16, 0);
        VxFontPrint(copy, "MM");
        stage.Frame();  // the font's texture reaches the device on its first draw
        stage.Frame();
        std::vector<u32> pixels;
        ASSERT_TRUE(gltest::ReadTarget(g.dev, &pixels));
        ASSERT_EQ(pixels.size(), (size_t)kWidth * kHeight);
        const int bySource = Lit(pixels, 0, kWidth / 2), byCopy = Lit(pixels, kWidth / 2, kWidth);
        EXPECT_GT(bySource, 40) << "flags " << c.flags << ", depth " << c.depth;
        EXPECT_NEAR(byCopy, bySource, bySource / 10 + 2) << "flags " << c.flags << ", depth " << c.depth;
    }
    std::filesystem::remove_all(dir);
}

}  // namespace
