// The built-in font drawn through the renderer onto the OpenGL device: the
// shot of a line of text, written by the screenshot module, holds every
// glyph exactly where the font puts it, texel for texel. With
// BM_FONT_SHOT_DIR set, the BMP and a PNG of it stay there to look at.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/os/osfile.h"
#include "testsupport/pngwriter.h"
#include "vx2api/vx3d/pc/vxgl2d_testkit.h"
#include "vx2api/vx3d/vxfont.h"
#include "vx2api/vx3d/vxfontprint.h"

namespace {

constexpr u32 kWidth = 640, kHeight = 448;  // one texel a pixel at scale 1
constexpr const char* kLine = "Brindlemark 0123456789 Ax\xC3\xA9gjy! \xC3\x84\xC3\x96\xC3\x9C\xC3\x9F {|}";

// The folder BM_FONT_SHOT_DIR names (kept), else a temporary one (removed).
std::string ShotDir(bool* keep) {
    const char* d = std::getenv("BM_FONT_SHOT_DIR");
    *keep = d && d[0];
    if (*keep) return d;
    char tmpl[] = "/tmp/bmfontshotXXXXXX";
    return mkdtemp(tmpl) ? tmpl : "/tmp";
}

TEST(FontShot, ALineOfTextReadsInAScreenshot) {
    VxLowDeviceObjects low;
    GL_DEVICE_OR_SKIP(g, kWidth, kHeight);
    bool keep = false;
    const std::string dir = ShotDir(&keep);
    VxGl2DStage stage;
    ASSERT_TRUE(stage.Start(g, dir, kWidth, kHeight));
    VxFont* font = VxTestFontStart(stage.arena);
    ASSERT_NE(font, nullptr);
    ASSERT_GT(font->material->attributes.vertexProgram, 0) << "no program for the font's material";

    // The line at scale 1: 18 pixels high, its top row at 67, from x = 20.
    // The device follows Direct3D 9's rule that a pixel's centre lies on
    // whole coordinates, so the quads start half a pixel up and to the left
    // for every pixel centre to fall on a texel centre: x 19.5 units,
    // the top 33.25 units (a unit is two pixels down), the baseline 6.5
    // below it.
    VxFontSetScale(nullptr, 1.0f, 1.0f);
    VxFontSetColour(nullptr, 0xFFFFFFFFu);
    VxFontSetPosition(nullptr, 19.5f * 16, (33.25f + 6.5f) * 16, 0);
    VxFontPrint(nullptr, kLine);
    u16 glyphs[VX_TEXT_GLYPHS];
    const int n = VxFontTextToGlyphs(nullptr, kLine, glyphs, VX_TEXT_GLYPHS);

    // The frame captured tile by tile by the screenshot module.
    const std::vector<u32> shot = stage.Shot("fontshot");
    ASSERT_EQ(shot.size(), (size_t)kWidth * kHeight);
    auto grey = [&](u32 x, u32 y) -> int {
        const u32 p = shot[(size_t)y * kWidth + x];
        return (int)((p >> 16 & 0xFF) + (p >> 8 & 0xFF) + (p & 0xFF)) / 3;
    };
    std::vector<u32> pixels(kWidth * kHeight);
    for (u32 y = 0; y < kHeight; ++y)
        for (u32 x = 0; x < kWidth; ++x) pixels[y * kWidth + x] = 0xFF000000u | (u32)grey(x, y) * 0x010101u;
    testsupport::PngWrite(dir + "/fontshot.png", kWidth, kHeight, pixels);

    // Every glyph where the font says: each pixel of its cell the texel's
    // coverage (white over black), nothing between the cells.
    const testsupport::Bytes image(VxFontBuiltinImage(), VxFontBuiltinImage() + VxFontBuiltinImageSize());
    const u32 dds = image[8] | image[9] << 8 | image[10] << 16 | (u32)image[11] << 24;
    const u8* texels = image.data() + 8 + dds + 128;
    int worst = 0, inked = 0;
    std::vector<bool> covered(kWidth, false);
    f32 x = 20.0f;  // pixels
    for (int i = 0; i < n; ++i) {
        const VxFontGlyph* r = glyphs[i] == ' ' ? nullptr : VxFontGlyphOf(font, glyphs[i]);
        const f32 advance = glyphs[i] == ' ' ? VxFontGetSpaceWidth() : r ? r->width : 0.0f;
        if (r) {
            for (u32 dy = 0; dy < 18; ++dy)
                for (u32 dx = 0; dx < (u32)r->width; ++dx) {
                    const u32 px = (u32)x + dx, py = 67 + dy;
                    const int want = texels[(((u32)r->v + dy) * 128 + (u32)r->u + dx) * 2 + 1];
                    const int got = grey(px, py);
                    worst = std::max(worst, std::abs(got - want));
                    inked += want > 128;
                    covered[px] = true;
                }
        }
        x += advance + font->spacing;
    }
    EXPECT_LE(worst, 3) << "a glyph's pixels differ from its texels";
    EXPECT_GT(inked, 300);
    int stray = 0;
    for (u32 y = 0; y < kHeight; ++y)
        for (u32 px = 0; px < kWidth; ++px)
            if ((y < 67 || y >= 85 || !covered[px]) && grey(px, y) > 3) ++stray;
    EXPECT_EQ(stray, 0) << "light outside the glyphs";
    if (keep) std::printf("font shot: %s/FONTSHOT0.BMP and fontshot.png\n", dir.c_str());

    if (!keep) {
        EXPECT_EQ(std::system(("rm -rf '" + dir + "'").c_str()), 0);
    }
}

}  // namespace
