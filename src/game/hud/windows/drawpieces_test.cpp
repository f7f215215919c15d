// The draw actions' sums: the reticle's segments, the ammunition fill, the
// health flash, the combo texts, the radar's placing, the dialog's scroll
// and the sprite tables.
#include "game/hud/windows/drawpieces.h"

#include <gtest/gtest.h>

#include <string>

#include "game/hud/base/hudsprites.h"
#include "game/hud/windows/dialogtext.h"
#include "game/hud/windows/radarblips.h"
#include "game/shell/gametime.h"

namespace {

// Checks the HUD's drawing sums against values worked out by hand, mostly as tables of cases run
// through one function. The combo and dialog tests instead step global state frame by frame and
// count the frames, so they set that state up afresh before stepping. Their loops have a frame
// limit, so a scroll or fade that never ends fails the test instead of hanging it.
TEST(DrawPieces, TheReticleSegmentsFillByFifths) {
    struct Case {
        f32 health;
        f32 fills[5];
    };
    for (const Case& c : {Case{1.0f, {1, 1, 1, 1, 1}}, Case{0.5f, {1, 1, 0.5f, 0, 0}}, Case{0.0f, {0, 0, 0, 0, 0}},
                          Case{0.1f, {0.5f, 0, 0, 0, 0}}, Case{-1.0f, {0, 0, 0, 0, 0}}}) {
        HudSegment s[5];
        HudReticleHealthSegments(c.health, s);
        for (int i = 0; i < 5; ++i) EXPECT_NEAR(s[i].fill, c.fills[i], 1e-4f) << c.health << " segment " << i;
    }
    HudSegment s[5];
    HudReticleHealthSegments(1.0f, s);
    EXPECT_EQ(s[0].colour, 0x8000ff00u) << "full: green at full GUI alpha";
    HudReticleHealthSegments(0.0f, s);
    EXPECT_EQ(s[0].colour, 0x0000ffffu) << "empty: the empty colour, transparent";
}

TEST(DrawPieces, TheAmmunitionBarFillsByWhatIsLeftOrByTheRecharge) {
    struct Case {
        u32 capacity, left;
        f32 start, now, length, fill;
    };
    // The third case has no rounds left, so the recharge decides: (3 - 2) / 4 = 0.25. The last two
    // cover a zero recharge length and a zero capacity, either of which would otherwise be a
    // divisor.
    for (const Case& c : {Case{20, 5, 0, 0, 0, 0.25f}, Case{20, 20, 0, 0, 0, 1.0f}, Case{20, 0, 2.0f, 3.0f, 4.0f, 0.25f},
                          Case{20, 0, 0, 0, 0, 0.0f}, Case{0, 3, 0, 0, 0, 0.0f}}) {
        // Packs the word as HudAmmoFill unpacks it, with the capacity in the low nine bits and the
        // rounds left in the nine above.
        const HudWeaponState s{c.capacity | (c.left << 9), c.start, c.now, c.length, 1};
        EXPECT_FLOAT_EQ(HudAmmoFill(s), c.fill) << c.capacity << "/" << c.left;
        EXPECT_EQ(HudAmmoLeft(s.word), (s32)c.left);
    }
}

TEST(DrawPieces, TheHealthBarFlashesRedAfterDamageAndPaleAfterHealing) {
    const u32 base = 0x80ff0000u;  // blue at full alpha
    // Both events are older than the half second flash, so the base colour comes back unchanged.
    EXPECT_EQ(HudHealthColour(base, 5.0f, 5.0f), base);
    EXPECT_EQ(HudHealthColour(base, 0.0f, 5.0f), 0x8000007fu) << "just hit: the red, the style's alpha";
    // Halfway through the flash only the alpha is checked, which must stay the style's whatever
    // the blend gives.
    EXPECT_EQ(HudHealthColour(base, 0.25f, 5.0f) & 0xff000000u, 0x80000000u);
    EXPECT_EQ(HudHealthColour(base, 5.0f, 0.0f), 0x807f7f7fu) << "just healed: the grey-white";
}

TEST(DrawPieces, ComboTextsFadeInSettleAndLeave) {
    g_comboTexts = HudComboTexts{};
    HudComboText& c = g_comboTexts.entries[0];
    c = HudComboText{"x2", nullptr, 0.0f, 0.0f, 100.0f, 80.0f, 0.0f, 1.0f, 1};
    g_comboTexts.count = 1;
    const f32 dt = 0.0625f;  // exact in binary: the steps add up to the limits
    // SeekFloat is not handed dt, so the global frame time is set and the seek constants are
    // updated before the first step.
    GameFrameTime = dt;
    SeekConstantsUpdate();
    HudComboStep(dt);
    HudComboStep(dt);
    // The first step runs at age 0 and the second at 0.0625, so alpha is 4 x 0.0625 = 0.25.
    EXPECT_NEAR(c.alpha, 0.25f, 1e-4f) << "4 x its age while young";
    int steps = 2;
    while (c.active && steps < 200) {
        HudComboStep(dt);
        ++steps;
        // Step 36 runs at age 35 / 16 = 2.1875, the last one before 2.25, where the text starts to
        // lift and y moves away from its target.
        if (steps == 36) {
            EXPECT_NEAR(c.y, 80.0f, 1.0f) << "settled on its place";
        }
    }
    // Step k runs at age (k - 1) / 16, and 3.25 is 52 / 16, so the entry ends in step 53.
    EXPECT_EQ(steps, 53);
    EXPECT_EQ(g_comboTexts.count, 0);
}

TEST(DrawPieces, RadarItemsArePlacedOnA94UnitRadarCentredInTheirElement) {
    struct Case {
        f32 x, y, w, h, px, py;
        f32 W, H, wantX, wantY;
    };
    // In the second case the item sits at the top right corner: 94 - 5 = 89 across and 0 - 5 = -5
    // down. The last has a pivot two thirds down its height of 9, so 47 - 6 = 41.
    for (const Case& c : {Case{0, 0, 0, 0, 0.5f, 0.5f, 94, 94, 47, 47}, Case{1, 1, 10, 10, 0.5f, 0.5f, 94, 94, 89, -5},
                          Case{-1, -1, 0, 0, 0.5f, 0.5f, 120, 100, 13, 97}, Case{0, 0, 12, 9, 0.5f, 2.0f / 3.0f, 94, 94, 41, 41}}) {
        RadarDrawItem it{};
        it.x = c.x, it.y = c.y, it.width = c.w, it.height = c.h, it.pivotX = c.px, it.pivotY = c.py;
        f32 x, y;
        RadarItemPlace(it, c.W, c.H, &x, &y);
        EXPECT_FLOAT_EQ(x, c.wantX);
        EXPECT_FLOAT_EQ(y, c.wantY);
    }
}

TEST(DialogText, AHashGivesThePauseAndTheTextScrollsUpThenStops) {
    f32 pause = 0.0f;
    EXPECT_STREQ(DialogTextBody("#2 Hello there", &pause), "Hello there");
    EXPECT_FLOAT_EQ(pause, 2.0f);
    EXPECT_STREQ(DialogTextBody("Plain", &pause), "Plain");
    EXPECT_FLOAT_EQ(pause, 6.0f);

    // Two lines in a one-line box: waits 2 s, then rises until the second
    // line is up.
    const char* text = "#2 aaaa bbbb";
    DialogReset();
    DialogGlyph glyphs[32];
    f32 height = 0.0f;
    const int n = DialogLayout(DialogTextBody(text, &pause), 40.0f, 10.0f, 8.0f, 10.0f, 0.0f, glyphs, 32, &height);
    EXPECT_EQ(n, 8) << "the blank that breaks the line is not drawn";
    EXPECT_FLOAT_EQ(glyphs[4].y, 10.0f);
    EXPECT_FLOAT_EQ(glyphs[4].x, 0.0f);
    // This line's y equals the box height of 10, and the lower bound of the box is inclusive.
    EXPECT_FALSE(glyphs[4].visible == 0);
    // The text pointer must be set along with the height: if it differed, the first DialogStep
    // would reset the state and lose the height.
    g_dialogScroll.text = text;
    g_dialogScroll.textHeight = height;
    int frames = 0;
    while (g_dialogScroll.offset == 0.0f && frames < 1000) {
        DialogStep(text, 10.0f, 0.1f);
        ++frames;
    }
    EXPECT_EQ(frames, 21) << "20 frames of pause, then the first step";
    while (!g_dialogScroll.stopped && frames < 1000) {
        DialogStep(text, 10.0f, 0.1f);
        ++frames;
    }
    // The height is 20 in a box of 10, so the travel is 10. Steps of 0.8 pass it by less than one
    // step, hence the tolerance.
    EXPECT_NEAR(g_dialogScroll.offset, -10.0f, 0.81f);
    glyphs[0] = {};
    EXPECT_EQ(DialogLayout("a@b", 40.0f, 100.0f, 8.0f, 10.0f, 0.0f, glyphs, 32, &height), 2);
    EXPECT_FLOAT_EQ(glyphs[1].y, 15.0f) << "@ starts a line half a line further down";
    // Codes above 127 are laid out as blanks but still take a character's width.
    const char high[] = {'a', (char)200, 'b', 0};
    DialogLayout(high, 40.0f, 100.0f, 8.0f, 10.0f, -20.0f, glyphs, 32, &height);
    EXPECT_EQ(glyphs[1].c, ' ');
    EXPECT_EQ(glyphs[0].visible, 0) << "above the top margin: transparent";
}

TEST(HudSprites, TheTablesCarryTheirNamesAndSizes) {
    HudSpritesReset();
    const HudSprite* s = HudSpriteFind("RADAR_TRIANGLE");
    // An assertion rather than an expectation, since the lines below dereference the pointer.
    ASSERT_NE(s, nullptr);
    EXPECT_FLOAT_EQ(s->width, 12.0f);
    EXPECT_FLOAT_EQ(s->height, 10.0f);
    EXPECT_EQ(HudRadarSprite("map_mask")->width, 110.0f);
    EXPECT_STREQ(HudSpriteFind("GB_meter")->styleName, "GBMETER_RED");
    EXPECT_EQ(HudSpriteFind("no_such_icon"), nullptr);
    // Unbound: neither icon nor style yet, colour 0 (it draws black).
    EXPECT_EQ(HudSpriteColour(*s, 1.0f), 0x80000000u);
}

}  // namespace
