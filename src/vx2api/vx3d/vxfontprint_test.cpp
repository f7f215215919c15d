// Text printing: the flag and mode stacks, widths, heights and positions.
#include "vx2api/vx3d/vxfontprint.h"

#include <cstring>
#include <string>

#include "vx2api/vx3d/vx3dscene_testkit.h"
#include "vx2api/vx3d/vxfontwriter.h"

namespace {

class TextTest : public VxSceneTest {
protected:
    void SetUp() override {
        VxSceneTest::SetUp();
        VxFontShutdown();
        VxFontPrintReset();
        arena_.cursor = arena_.Base();
        font_ = VxTestFontFromImage(&arena_, fontwriter::Packed(VxTestFont(), VxTestFontTexture()));
        ASSERT_NE(font_, nullptr);
    }
    void TearDown() override {
        VxFontShutdown();
        VxFontPrintReset();
        VxSceneTest::TearDown();
    }
    VxLowArena arena_{64 * 1024};
    VxFont* font_ = nullptr;
};

TEST_F(TextTest, FlagStackKeepsSixteen) {
    EXPECT_EQ(VxFontGetFlags(), 0u);
    VxFontPopFlags();  // empty: nothing
    EXPECT_EQ(VxFontGetFlags(), 0u);
    for (u32 i = 1; i <= 16; ++i) VxFontPushFlags(i);
    EXPECT_EQ(VxFontGetFlags(), 16u);
    VxFontPushFlags(100);  // full: sets the word, saves nothing
    EXPECT_EQ(VxFontGetFlags(), 100u);
    VxFontPopFlags();
    EXPECT_EQ(VxFontGetFlags(), 15u);  // the older word comes back
    for (int i = 0; i < 20; ++i) VxFontPopFlags();
    EXPECT_EQ(VxFontGetFlags(), 0u);
}

TEST_F(TextTest, CoordinateModes) {
    struct Case {
        int mode;
        f32 kx, ky;
    };
    const Case cases[] = {{1, 16, 16}, {3, 1.0f / 320, -1.0f / 112}, {4, 1, -1}, {0, 16, 16}, {2, 16, 16}, {9, 16, 16}};
    for (const Case& c : cases) {
        VxFontSetCoordMode(c.mode);
        EXPECT_FLOAT_EQ(VxFontGetModeScaleX(), c.kx) << c.mode;
        EXPECT_FLOAT_EQ(VxFontGetModeScaleY(), c.ky) << c.mode;
    }
    VxFontSetCoordMode(1);
    EXPECT_EQ(VxFontSetCoordMode(3), 1);
    for (int i = 0; i < 17; ++i) VxFontPushCoordMode(4);
    VxFontPushCoordMode(1);
    EXPECT_EQ(VxFontGetCoordMode(), 1);
    VxFontPopCoordMode();
    EXPECT_EQ(VxFontGetCoordMode(), 4);
    for (int i = 0; i < 17; ++i) VxFontPopCoordMode();
    EXPECT_EQ(VxFontGetCoordMode(), 3);
    EXPECT_FLOAT_EQ(VxFontGetModeScaleX(), 1.0f / 320);  // the mode's scales come back with it
}

// Widths in sixteenths (mode 1) at scale 1: each glyph's width plus the
// font's spacing of 1 after every glyph, the last included.
TEST_F(TextTest, WidthsAddSpacingAfterEveryGlyph) {
    struct Case {
        const char* text;
        u32 flags;
        f32 spaceOverride;
        f32 texels;
    };
    const Case cases[] = {
        {"", 0, 0, 0},
        {"A", 0, 0, 8},
        {"AM", 0, 0, 8 + 10},
        {"A M", 0, 0, 8 + 4 + 10},
        {"A M", 0, 6, 8 + 7 + 10},          // the override replaces the space's width
        {"10", 0, 0, 3 + 7},
        {"10", VX_TEXT_FIXED_DIGITS, 0, 7 + 7},  // "1" as wide as "0"
        {"Aq", 0, 0, 8 + 5},                // missing: the "?" glyph
        {"\xE2\x82\xAC", 0, 0, 5},          // a three-byte character: one glyph
    };
    for (const Case& c : cases) {
        VxFontPushFlags(c.flags);
        VxFontSetSpaceWidth(c.spaceOverride);
        EXPECT_FLOAT_EQ(VxFontGetTextWidth(font_, c.text), c.texels * 16) << c.text;
        u16 glyphs[16];
        VxFontTextToGlyphs(font_, c.text, glyphs, 16);
        EXPECT_FLOAT_EQ(VxFontGetGlyphsWidth(font_, glyphs), c.texels * 16) << c.text;
        VxFontPopFlags();
    }
    // A larger spacing moves every glyph on; the scale multiplies it all.
    VxFontSetSpaceWidth(0);
    VxFontSetSpacing(font_, 3);
    EXPECT_FLOAT_EQ(VxFontGetTextWidth(font_, "AM"), (10 + 12) * 16);
    VxFontSetScale(font_, 2.0f, 1.0f);
    EXPECT_FLOAT_EQ(VxFontGetTextWidth(font_, "AM"), (10 + 12) * 32);
    // The missing glyph counts the spacing only.
    const u16 missing[] = {0xFFFF, 1, 0};
    EXPECT_FLOAT_EQ(VxFontGetGlyphsWidth(font_, missing), (3 + 10) * 32);
    // No font at all: 0.
    EXPECT_EQ(VxFontGetTextWidth(nullptr, "AM"), 0.0f);
}

TEST_F(TextTest, HeightsAndPositions) {
    VxFontSetScale(font_, 1.0f, 2.0f);  // a vertical factor of 1.0
    EXPECT_FLOAT_EQ(VxFontGetHeight(font_), 10 * 16);
    EXPECT_FLOAT_EQ(VxFontGetBaseline(font_), 8 * 16);
    // Mode 1: sixteenths; y names the baseline.
    VxFontSetPosition(font_, 160, 320, 0.5f);
    EXPECT_FLOAT_EQ(font_->drawState->x, 10);
    EXPECT_FLOAT_EQ(font_->drawState->y, 20 - 8);
    EXPECT_FLOAT_EQ(font_->drawState->z, 0.5f);
    // Mode 3: (0, 0) puts the baseline at the middle of the screen.
    VxFontSetCoordMode(3);
    VxFontSetPosition(font_, 0, 0, 0);
    EXPECT_FLOAT_EQ(font_->drawState->x, 320);
    EXPECT_FLOAT_EQ(font_->drawState->y + *font_->scaleY * font_->baseline, 112);
    VxFontSetPosition(font_, 1, 1, 0);
    EXPECT_FLOAT_EQ(font_->drawState->x, 640);
    EXPECT_FLOAT_EQ(font_->drawState->y, 0 - 8);
    EXPECT_FLOAT_EQ(VxFontGetHeight(font_), -10.0f / 112);
    // Mode 4: unchanged.
    VxFontSetCoordMode(4);
    VxFontSetPosition(font_, 3, 4, 5);
    EXPECT_FLOAT_EQ(font_->drawState->x, 3);
    EXPECT_FLOAT_EQ(font_->drawState->y, 4);
    // The screen wrappers push and pop their word around the call.
    VxFontSetCoordMode(1);
    VxFontPushFlags(VX_TEXT_FIXED_DIGITS);
    VxFontSetPosition2D(font_, 16, 16, 0);
    VxFontSetColour2D(font_, 0xFF00FF00u);
    VxFontSetScale2D(font_, 1.0f, 1.0f);
    EXPECT_EQ(VxFontGetFlags(), VX_TEXT_FIXED_DIGITS);
    EXPECT_FLOAT_EQ(font_->drawState->x, 1);
    EXPECT_EQ(font_->drawState->colour, 0xFF00FF00u);
    EXPECT_FLOAT_EQ(*font_->scaleY, 0.5f);
    VxFontPopFlags();
}

}  // namespace
