// Text drawing: where each glyph's quad lands and what part of the texture
// it shows, the space, fixed digits, missing glyphs, text in 3D, alignment,
// long texts, and the device calls.
#include <cstring>
#include <string>
#include <vector>

#include "vx2api/vx3d/vx3dscene_testkit.h"
#include "vx2api/vx3d/vxfontprint.h"
#include "vx2api/vx3d/vxfontwriter.h"

namespace {

// A quad drawn on screen: its corners in screen units and texels.
struct Quad {
    f32 left, top, right, bottom;
    f32 u0, v0, u1, v1;
};

class FontDrawTest : public VxDrawTest {
protected:
    void SetUp() override {
        VxDrawTest::SetUp();
        VxFontShutdown();
        VxFontPrintReset();
        arena_.cursor = arena_.Base();
        font_ = VxTestFontFromImage(&arena_, fontwriter::Packed(VxTestFont(), VxTestFontTexture()));
        ASSERT_NE(font_, nullptr);
        VxFontSetScale(font_, 1.0f, 2.0f);  // glyphs their own size: 10 units high
    }
    void TearDown() override {
        VxFontShutdown();
        VxFontPrintReset();
        VxDrawTest::TearDown();
    }
    // The quads of the last primitive, back in units and texels.
    std::vector<Quad> Quads() {
        std::vector<Quad> out;
        const std::vector<const VxGeomPrim*> prims = Prims();
        if (prims.empty()) return out;
        const std::vector<VxImmVertex> v = Vertices(prims.back());
        for (size_t i = 0; i + 5 < v.size(); i += 6)
            out.push_back({ScreenX(v[i]), ScreenY(v[i]), ScreenX(v[i + 2]), ScreenY(v[i + 2]), v[i].u * 64,
                           v[i].v * 64, v[i + 2].u * 64, v[i + 2].v * 64});
        return out;
    }
    VxLowArena arena_{64 * 1024};
    VxFont* font_ = nullptr;
};

TEST_F(FontDrawTest, GlyphsLandWhereTheFontSays) {
    VxFontSetColour(font_, 0xFF204080u);
    VxFontSetPosition(font_, 160, 480, 0);  // (10, 30), the baseline
    VxFontPrint(font_, "AM A");
    const std::vector<Quad> q = Quads();
    ASSERT_EQ(q.size(), 3u);  // the space draws nothing
    // "A" at 10, 7 wide; "M" after its spacing, 9 wide; the space 3 and its
    // spacing; the last "A". Each from the baseline less 8 down 10.
    const f32 lefts[3] = {10, 18, 18 + 10 + 4};
    const f32 widths[3] = {7, 9, 7};
    const u32 glyphs[3] = {1, 2, 1};
    for (int i = 0; i < 3; ++i) {
        EXPECT_NEAR(q[i].left, lefts[i], 1e-3f) << i;
        EXPECT_NEAR(q[i].right, lefts[i] + widths[i], 1e-3f) << i;
        EXPECT_NEAR(q[i].top, 22, 1e-3f) << i;
        EXPECT_NEAR(q[i].bottom, 32, 1e-3f) << i;
        EXPECT_FLOAT_EQ(q[i].u0, (glyphs[i] % 8) * 8.0f) << i;
        EXPECT_FLOAT_EQ(q[i].u1, (glyphs[i] % 8) * 8.0f + widths[i]) << i;
        EXPECT_FLOAT_EQ(q[i].v0, 0) << i;
        EXPECT_FLOAT_EQ(q[i].v1, 10) << i;
    }
    const VxImmVertex v = Vertices(Prims().back())[0];
    EXPECT_EQ(v.colour, 0xFF804020u);  // a textured material: full intensity, red first
    // Printing leaves the position where it was.
    EXPECT_FLOAT_EQ(font_->drawState->x, 10);
}

TEST_F(FontDrawTest, FixedDigitsSpacesAndMissingGlyphs) {
    VxFontSetPosition(font_, 0, 128, 0);
    VxFontPushFlags(VX_TEXT_FIXED_DIGITS);
    VxFontPrint(font_, "101");
    VxFontPopFlags();
    std::vector<Quad> q = Quads();
    ASSERT_EQ(q.size(), 3u);
    // Each digit in a cell as wide as "0" (6), the "1" at its right.
    EXPECT_NEAR(q[0].left, 4, 1e-3f);
    EXPECT_NEAR(q[0].right, 6, 1e-3f);
    EXPECT_NEAR(q[1].left, 7, 1e-3f);
    EXPECT_NEAR(q[1].right, 13, 1e-3f);
    EXPECT_NEAR(q[2].left, 18, 1e-3f);
    EXPECT_NEAR(q[2].right, 20, 1e-3f);
    // A glyph the font lacks draws nothing and moves on by the spacing.
    list_->Build();
    const u16 glyphs[] = {1, 0xFFFF, 1, 200, 1, 0};
    VxFontPrintGlyphs(font_, glyphs);
    q = Quads();
    ASSERT_EQ(q.size(), 3u);
    EXPECT_NEAR(q[1].left, 8 + 1, 1e-3f);
    EXPECT_NEAR(q[2].left, 8 + 1 + 8 + 1, 1e-3f);
    // The override widens the space.
    list_->Build();
    VxFontSetSpaceWidth(10);
    VxFontPrint(font_, "A A");
    q = Quads();
    EXPECT_NEAR(q[1].left, 8 + 11, 1e-3f);
    VxFontSetSpaceWidth(0);
    // An empty text opens and closes an empty primitive.
    list_->Build();
    VxFontPrint(font_, "");
    ASSERT_EQ(Prims().size(), 1u);
    EXPECT_EQ(Prims()[0]->vertexCount, 0u);
}

TEST_F(FontDrawTest, TextIn3D) {
    VuMtx m = VxMtxIdentity;
    m.m[12] = 100;
    VxFontSetMatrix(font_, &m);
    VxFontSetCoordMode(VX_TEXT_MODE_WORLD);
    VxFontSetPosition(font_, 1, 20, 5);
    VxFontPushFlags(VX_TEXT_3D);
    VxFontPrint(font_, "M");
    VxFontPopFlags();
    const std::vector<const VxGeomPrim*> prims = Prims();
    ASSERT_EQ(prims.size(), 1u);
    EXPECT_EQ(prims[0]->type, VX_PRIM_TRIANGLES);
    const std::vector<VxImmVertex> v = Vertices(prims[0]);
    ASSERT_EQ(v.size(), 6u);
    // y goes up: the position names the top line; the bottom row takes the
    // texture's lower edge. The font's material draws raw vertices, so each
    // stands where the text's matrix places it (100 along x).
    const f32 want[6][4] = {{101, 10, 16, 10}, {110, 10, 25, 10}, {110, 20, 25, 0},
                            {110, 20, 25, 0},  {101, 20, 16, 0},  {101, 10, 16, 10}};
    for (int i = 0; i < 6; ++i) {
        EXPECT_FLOAT_EQ(v[i].x, want[i][0]) << i;
        EXPECT_FLOAT_EQ(v[i].y, want[i][1]) << i;
        EXPECT_FLOAT_EQ(v[i].z, 5) << i;
        EXPECT_FLOAT_EQ(v[i].u * 64, want[i][2]) << i;
        EXPECT_FLOAT_EQ(v[i].v * 64, want[i][3]) << i;
    }
}

TEST_F(FontDrawTest, PrintfAlignsAndTheModeComesBack) {
    VxRndrSet2DCoordMode(2);
    VxFontPrintf(font_, 320, 480, VX_TEXT_RIGHT, "A%d", 1);  // 8 + 3 = 11 wide: starts at 20 - 11
    EXPECT_EQ(VxRndrGet2DCoordMode(), 2);
    std::vector<Quad> q = Quads();
    ASSERT_EQ(q.size(), 2u);
    EXPECT_NEAR(q[0].left, 9, 1e-3f);
    list_->Build();
    VxFontPrintf(font_, 320, 480, VX_TEXT_CENTRE, "%s", "AM");  // 18 wide
    EXPECT_NEAR(Quads()[0].left, 11, 1e-3f);
    list_->Build();
    VxFontPrintf(font_, 320, 480, 99, "A");  // anything else: left
    EXPECT_NEAR(Quads()[0].left, 20, 1e-3f);
    // Printf runs under the screen flag word: fixed digits do not apply.
    list_->Build();
    VxFontPushFlags(VX_TEXT_FIXED_DIGITS);
    VxFontPrintf(font_, 0, 480, VX_TEXT_LEFT, "1");
    VxFontPopFlags();
    EXPECT_NEAR(Quads()[0].right - Quads()[0].left, 2, 1e-3f);
}

TEST_F(FontDrawTest, LongTextsStopAt1023Glyphs) {
    const std::string text(3000, 'A');
    VxFontPrint(font_, text.c_str());
    EXPECT_EQ(Prims().back()->vertexCount, 1023u * 6);
    list_->Build();
    VxFontPrintf(font_, 0, 0, VX_TEXT_LEFT, "%s", text.c_str());
    EXPECT_EQ(Prims().back()->vertexCount, 1023u * 6);
}

TEST_F(FontDrawTest, TextReachesTheDevice) {
    VxFontSetPosition(font_, 0, 160, 0);
    VxFontPrint(font_, "AM 1");
    const std::vector<std::string> draws = DrawLog();
    EXPECT_EQ(draws, (std::vector<std::string>{"DrawPrimitiveUP(4, 6, data, 24)"}));
    // With its own texture bound at stage 0.
    const std::vector<std::string> textures = Log("SetTexture(0");
    EXPECT_FALSE(textures.empty());
}

}  // namespace
