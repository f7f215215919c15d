// The font maker reproduces the built-in font shipped in data/fonts byte for
// byte, and what it makes is a font the engine reads.
#include "tools/mkfont.h"

#include <gtest/gtest.h>

#include <string>

#include "testsupport/pakwriter.h"

namespace {

TEST(MkFont, ReproducesTheShippedBuiltInFont) {
    mkfont::Result r;
    std::string why;
    ASSERT_TRUE(mkfont::Build(mkfont::Options{}, &r, &why)) << why;
    const testsupport::Bytes shipped = testsupport::ReadFileBytes(std::string(BM_DATA_DIR) + "/fonts/default_pc.fnt");
    ASSERT_FALSE(shipped.empty());
    ASSERT_EQ(r.image.size(), shipped.size());
    EXPECT_TRUE(r.image == shipped) << "data/fonts/default_pc.fnt differs from what brindlemark-mkfont makes: "
                                       "run it again (FreeType or DejaVu changed?)";
}

TEST(MkFont, GlyphSetAndLayout) {
    mkfont::Result r;
    std::string why;
    ASSERT_TRUE(mkfont::Build(mkfont::Options{}, &r, &why)) << why;
    const fontwriter::Font& f = r.font;
    ASSERT_EQ(f.glyphs.size(), 123u);
    ASSERT_EQ(f.codes.size(), 123u);
    EXPECT_EQ(f.lineHeight, 18.0f);
    EXPECT_EQ(f.baseline, 13.0f);
    EXPECT_EQ(f.spaceWidth, 4.0f);
    for (size_t i = 1; i < f.codes.size(); ++i) EXPECT_LT(f.codes[i - 1].code, f.codes[i].code);
    EXPECT_EQ(f.codes.back().code, 0xFFFF);  // the filler
    for (const VxFontCode& c : f.codes) EXPECT_NE(c.glyph, 0);  // glyph 0 would end a glyph string
    for (const VxFontCode& c : f.codes) {
        if (c.code >= 32 && c.code < 123) {
            EXPECT_EQ(c.glyph, c.code);
        }
    }
    // Cells inside the texture, on rows of the line height, not overlapping.
    EXPECT_EQ(f.glyphs[0].width, 0.0f);
    for (size_t i = 1; i < f.glyphs.size(); ++i) {
        const VxFontGlyph& g = f.glyphs[i];
        EXPECT_LE(g.u + g.width, 128.0f) << i;
        EXPECT_LE(g.v + 18.0f, 128.0f) << i;
        EXPECT_EQ((int)g.v % 18, 0) << i;
        if (i > 1 && f.glyphs[i - 1].v == g.v) {
            EXPECT_GE(g.u, f.glyphs[i - 1].u + f.glyphs[i - 1].width) << i;
        }
    }
    // Ink where the glyphs are: "H" has coverage inside its cell; the space none.
    const VxFontGlyph& h = f.glyphs['H'];
    int ink = 0;
    for (int y = 0; y < 18; ++y)
        for (int x = 0; x < (int)h.width; ++x) ink += r.texels[(((int)h.v + y) * 128 + (int)h.u + x) * 2 + 1] > 128;
    EXPECT_GT(ink, 10);
    EXPECT_EQ(f.glyphs[' '].width, 4.0f);
    // A font file that is not there is reported, not made.
    mkfont::Options o;
    o.ttf = "/nonexistent.ttf";
    EXPECT_FALSE(mkfont::Build(o, &r, &why));
    EXPECT_FALSE(why.empty());
}

}  // namespace
