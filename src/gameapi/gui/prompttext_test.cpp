// Button-prompt text: tags expanded into the names the input layer gives,
// key names by language, and the drawing's lines, squeezing and colour
// escapes through a test font whose glyphs are all 0.01 wide at scale 1.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gameapi/gui/pckeynames.h"
#include "gameapi/gui/prompttext.h"
#include "pc/vxinput_testkit.h"
#include "pc/vxinputmap.h"
#include "platform/dinput/dikeys.h"
#include "vx2api/vxcore/vxstr.h"

namespace {

// ---------------------------------------------------------------- tags and key names

class PromptTagTest : public InputTest {
protected:
    void SetUp() override {
        InputTest::SetUp();
        sys_ = Start();
        VxInputApplyDeviceMapping(VX_MAP_BUILTIN, VX_INPUT_KEYBOARD_MOUSE);
        VxPadSetPort(0, VX_INPUT_KEYBOARD_MOUSE);
        Frame();
        PcControlTextsSelect();
    }
    void TearDown() override {
        VxInputSetKeyNameTable(nullptr);
        VxSetLanguage(1);
        InputTest::TearDown();
    }
    // Binds the cross button's control (14) to a control of the keyboard and mouse.
    void BindAccept(u8 kind, s16 index) { sys_->devices[VX_INPUT_KEYBOARD_MOUSE].controls[14] = {kind, 0, index}; }
    static std::string Expand(const std::string& text) {
        char out[kPromptTextSize];
        PromptTextExpandTags(text.c_str(), out);
        return out;
    }
    VxInputSystem* sys_ = nullptr;
};

TEST_F(PromptTagTest, TagsBecomeKeyNamesOrBracketedControlNames) {
    BindAccept(VXCK_KEYDIGITAL, DIK_RETURN);
    struct Case {
        const char* text;
        const char* expanded;
    } cases[] = {
        {"[[accept]] %s", "ENTER %s"},
        {"[[ACCEPT]]!", "ENTER!"},     // names without regard to case
        {"[[fire]]", "ENTER"},         // fire is the cross button too
        {"a[[accept]]]]b", "aENTERb"},  // every closing bracket skipped
        {"open [[accept", "open ENTER"},  // runs to the end of the text
        {"[[jump]]", "<>"},            // no button of that name
        {"\xC3\x84[[cross]]\xC3\x96", "\xC3\x84" "ENTER\xC3\x96"},
    };
    for (const Case& c : cases) EXPECT_EQ(Expand(c.text), c.expanded) << c.text;
    BindAccept(VXCK_MOUSEDIGITAL, 0);
    EXPECT_EQ(Expand("[[accept]] %s"), "<Mouse Left Button> %s");
}

TEST_F(PromptTagTest, ExpansionStopsAt480BytesAndLongTagNamesAreCut) {
    BindAccept(VXCK_KEYDIGITAL, DIK_RETURN);
    std::string many;
    for (int i = 0; i < 200; ++i) many += "[[accept]]";
    std::string out = Expand(many);
    EXPECT_EQ(out.size(), 480u);
    EXPECT_EQ(out.substr(0, 10), "ENTERENTER");
    // A tag name of 2000 bytes is cut at its buffer and names nothing.
    EXPECT_EQ(Expand("[[" + std::string(2000, 'x') + "]] end"), "<> end");
    // A UTF-8 character is never split at the limit.
    std::string wide(239, 'a');
    for (int i = 0; i < 200; ++i) wide += "\xC3\xA9";
    out = Expand(wide);
    EXPECT_LE(out.size(), 480u);
    EXPECT_EQ(((u8)out.back() & 0xC0) == 0x80 || (u8)out.back() < 0x80, true);
    EXPECT_EQ(out.size() % 2, 1u);  // 239 plus whole two-byte characters
}

TEST_F(PromptTagTest, KeyNamesFollowTheLanguage) {
    struct Case {
        int language, code;
        const char* name;
    } cases[] = {
        {4, 21, "Z"},           {4, 44, "Y"},           {4, 14, "R\xC3\x9C" "CKTASTE"},
        {6, 21, "Y"},           {6, 57, "SPACE"},       // Dutch: the English names
        {2, 222, "POWER"},      {2, 16, "A"},           {2, 50, "VIRGULE"},
        {3, 0, "(VAC\xC3\x8DO)"}, {5, 200, "FRECCIA SU"}, {8, 57, "MELLEMRUMSTAST"},
        {1, 237, "MEDIASELECT"}, {1, 84, ""},
    };
    for (const Case& c : cases) {
        VxSetLanguage(c.language);
        PcControlTextsSelect();
        EXPECT_STREQ(PcKeyName(c.code), c.name) << c.language << " " << c.code;
    }
    // The input layer names keys from the selected table.
    VxSetLanguage(4);
    PcControlTextsSelect();
    BindAccept(VXCK_KEYDIGITAL, DIK_Y);
    EXPECT_EQ(Expand("[[accept]]"), "Z");
}

TEST_F(PromptTagTest, ScanCodesOutsideTheTablesNameNothing) {
    // A mapping file may carry any code up to 255; the tables end at 237.
    BindAccept(VXCK_KEYDIGITAL, 240);
    reports_.clear();
    EXPECT_EQ(Expand("[[accept]]"), "<>");
    bool warned = false;
    for (const std::string& r : reports_) warned |= r.find("key code 240") != std::string::npos;
    EXPECT_TRUE(warned);
    EXPECT_STREQ(PcKeyName(238), "");
    EXPECT_STREQ(PcKeyName(-1), "");
}

// ---------------------------------------------------------------- drawing

struct Printed {
    std::string text;
    f32 x, y, scaleX;
    u32 colour;
};

struct TestFont {
    f32 sx = 1.0f, sy = 1.0f;
    u32 colour = 0;
    f32 x = 0.0f, y = 0.0f;
    bool box = true;  // has U+25A1
    std::vector<Printed> printed;
};
TestFont g_font;
TestFont g_other;

TestFont& Of(VxFont* f) { return reinterpret_cast<TestFont*>(f) == &g_other ? g_other : g_font; }

PromptFontOps TestOps() {
    PromptFontOps o{};
    o.findGlyph = [](VxFont* f, u16 c) -> u16 {
        if (c == 0x25A1) return Of(f).box ? c : 0xFFFF;
        return (c < 0x80 || (c >= kPromptButtonFirst && c <= kPromptButtonLast) || c == 0xE9) ? c : 0xFFFF;
    };
    o.glyphsWidth = [](VxFont* f, const u16* g) {
        f32 n = 0;
        for (; *g; ++g) n += 1.0f;
        return n * 0.01f * Of(f).sx;
    };
    o.height = [](VxFont* f) { return -0.05f * Of(f).sy; };
    o.baseline = [](VxFont* f) { return -0.04f * Of(f).sy; };
    o.setScale = [](VxFont* f, f32 x, f32 y) {
        Of(f).sx = x;
        Of(f).sy = y;
    };
    o.setColour = [](VxFont* f, u32 c) { Of(f).colour = c; };
    o.setPosition = [](VxFont* f, f32 x, f32 y, f32) {
        Of(f).x = x;
        Of(f).y = y;
    };
    o.printGlyphs = [](VxFont* f, const u16* g) {
        TestFont& t = Of(f);
        std::string s;
        std::vector<VxWChar> w(g, g + 1);
        for (w.clear(); *g; ++g) w.push_back(*g);
        w.push_back(0);
        char buf[3 * 512 + 1];
        VxWStrToUtf8(buf, w.data());
        s = buf;
        t.printed.push_back({s, t.x, t.y, t.sx, t.colour});
    };
    o.setCoordMode = [](int) {};
    o.pushFlags = [](u32) {};
    o.popFlags = [] {};
    o.pushCoordMode = [](int) {};
    o.popCoordMode = [] {};
    o.setSpaceWidth = [](f32) {};
    o.setMatrix = [](VxFont*, const VuMtx*) {};
    o.setSpacing = [](VxFont*, f32) {};
    return o;  // no input layer or camera: control names are empty
}

class PromptDrawTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_font = TestFont{};
        g_other = TestFont{};
        PromptTextReset();
        PromptFontOps ops = TestOps();
        PromptTextSetFontOps(&ops);
        PromptTextSetMenuFont(reinterpret_cast<VxFont*>(&g_font));
    }
    void TearDown() override {
        PromptTextSetFontOps(nullptr);
        PromptTextReset();
    }
    static std::vector<Printed>& Out() { return g_font.printed; }
    // White, opaque, centred, scale 1 unless told.
    static void DrawText(const char* text, u32 flags = 0, f32 maxWidth = 1.5f, int maxLines = 8,
                         PromptLayout* layout = nullptr) {
        PromptTextDraw(text, 0.0f, 0.0f, 0.0f, 1.0f, 1.0f, 0, flags, 255, 255, 255, maxWidth, maxLines, layout, 0,
                       255);
    }
    static std::vector<std::string> Texts() {
        std::vector<std::string> t;
        for (const Printed& p : Out()) t.push_back(p.text);
        return t;
    }
};

TEST_F(PromptDrawTest, ColourEscapesTakeNoSpaceAndClampToThePalette) {
    PromptTextDrawFitted("A ~1word~~ b", -0.5f, 0.0f, 0.0f, 1.0f, 1.0f, 0, kPromptLeft, 255, 255, 255, 200);
    ASSERT_EQ(Texts(), (std::vector<std::string>{"A ", "word", " b"}));
    EXPECT_EQ(Out()[0].colour, 0xC87F7F7Fu);  // halved into the font's scale
    EXPECT_EQ(Out()[1].colour, 0xC8000080u);  // palette 1: red, the call's alpha
    EXPECT_EQ(Out()[2].colour, 0xC87F7F7Fu);
    EXPECT_NEAR(Out()[1].x, -0.5f + 0.02f, 1e-6f);
    EXPECT_NEAR(Out()[2].x, -0.5f + 0.06f, 1e-6f);
    // Characters past the palette select its ends; black text stays black.
    Out().clear();
    PromptTextDrawFitted("~Zx~!y", 0.0f, 0.0f, 0.0f, 1.0f, 1.0f, 0, 0, 255, 255, 255, 255);
    ASSERT_EQ(Out().size(), 2u);
    EXPECT_EQ(Out()[0].colour & 0xFFFFFFu, 0u);         // entry 11
    EXPECT_EQ(Out()[1].colour & 0xFFFFFFu, 0x808080u);  // entry 0
    EXPECT_EQ(PromptPaletteIndex('7'), 7);
    EXPECT_EQ(PromptPaletteIndex(';'), 11);
    EXPECT_EQ(PromptPaletteIndex('z'), 11);
    Out().clear();
    PromptTextDrawFitted("~1black", 0.0f, 0.0f, 0.0f, 1.0f, 1.0f, 0, 0, 0, 0, 0, 255);
    ASSERT_EQ(Out().size(), 1u);
    EXPECT_EQ(Out()[0].colour, 0xFF000000u);
}

TEST_F(PromptDrawTest, PlacementByTheFlags) {
    struct Case {
        u32 flags;
        f32 x, y;  // of the printed run, for a text 0.04 wide at (0.2, 0.1)
    } cases[] = {
        {0, 0.2f - 0.02f, 0.1f - 0.04f + 0.025f},
        {kPromptLeft, 0.2f, 0.1f - 0.04f + 0.025f},
        {kPromptRight, 0.2f - 0.04f, 0.1f - 0.04f + 0.025f},
        {kPromptLeft | kPromptLower, 0.2f, 0.1f - 0.04f + 0.025f - 0.025f},
        {kPromptLeft | kPromptHigher, 0.2f, 0.1f - 0.04f + 0.025f + 0.025f},
    };
    for (const Case& c : cases) {
        Out().clear();
        PromptTextDrawFitted("abcd", 0.2f, 0.1f, 0.0f, 1.0f, 1.0f, 0, c.flags, 255, 255, 255, 255);
        ASSERT_EQ(Out().size(), 1u);
        EXPECT_NEAR(Out()[0].x, c.x, 1e-6f) << c.flags;
        EXPECT_NEAR(Out()[0].y, c.y, 1e-6f) << c.flags;
    }
    // Outside [-2, 2], without a font or text: nothing.
    Out().clear();
    PromptTextDrawFitted("abcd", 2.5f, 0.0f, 0.0f, 1.0f, 1.0f, 0, 0, 255, 255, 255, 255);
    DrawText("");
    PromptTextSetMenuFont(nullptr);
    DrawText("abcd");
    EXPECT_TRUE(Out().empty());
}

TEST_F(PromptDrawTest, LinesBreakByEscapesGreedilyOrInEqualShares) {
    // Two escapes: three lines, whatever the width, centred on y.
    DrawText("one\\n  two\\nthree", 0, 1.5f);
    ASSERT_EQ(Texts(), (std::vector<std::string>{"one", "two", "three"}));
    const f32 H = -0.05f;
    EXPECT_NEAR(Out()[0].y, -H + (-0.04f - H * 0.5f), 1e-6f);
    EXPECT_NEAR(Out()[2].y, H + (-0.04f - H * 0.5f), 1e-6f);
    // Left-aligned: filled greedily while narrower than the width.
    Out().clear();
    DrawText("aaaa bbbb cccc dddd", kPromptLeft, 0.1f);
    EXPECT_EQ(Texts(), (std::vector<std::string>{"aaaa bbbb", "cccc dddd"}));
    // Centred: cut near equal shares at the nearest break.
    Out().clear();
    DrawText("aaaa bbbb cccc dddd", 0, 0.1f);
    EXPECT_EQ(Texts(), (std::vector<std::string>{"aaaa", "bbbb cccc", "dddd"}));
    // Punctuation ends its line; a "." followed by "." is no break.
    Out().clear();
    DrawText("xx-yyyy,zz...ww", kPromptLeft, 0.06f);
    EXPECT_EQ(Texts(), (std::vector<std::string>{"xx-", "yyyy,", "zz...ww"}));
}

TEST_F(PromptDrawTest, ATextTooWideForItsLinesIsSqueezed) {
    // 40 characters, twice the width at most one line: one line at half scale.
    std::string text(20, 'a');
    text += " " + std::string(19, 'b');
    PromptLayout layout{};
    DrawText(text.c_str(), 0, 0.2f, 1, &layout);
    ASSERT_EQ(Out().size(), 1u);
    EXPECT_NEAR(Out()[0].scaleX, 0.2f / 0.4f, 1e-5f);
    EXPECT_NEAR(layout.width, 0.2f, 1e-5f);
    EXPECT_NEAR(layout.height, 0.05f, 1e-6f);
    // Measuring draws nothing.
    Out().clear();
    PromptTextDraw("abc", 0.0f, 0.0f, 0.0f, 1.0f, 1.0f, 0, 0, 255, 255, 255, 1.5f, 8, &layout, 1, 255);
    EXPECT_TRUE(Out().empty());
    EXPECT_NEAR(layout.width, 0.03f, 1e-6f);
}

TEST_F(PromptDrawTest, ButtonGlyphsKeepTheMeanScaleWhenTheTextIsNarrowed) {
    // "A" and a button glyph at 0.5 x 1.0: the glyph takes 0.75, the text
    // the rest of the line's width.
    PromptTextDrawFitted("A\xD4\xB1" "B", 0.0f, 0.0f, 0.0f, 0.5f, 1.0f, 0, kPromptLeft, 255, 255, 255, 255);
    ASSERT_EQ(Out().size(), 3u);
    EXPECT_EQ(Out()[1].text, "\xD4\xB1");
    EXPECT_NEAR(Out()[1].scaleX, 0.75f, 1e-6f);
    const f32 line = 3 * 0.005f;
    EXPECT_NEAR(Out()[0].scaleX, (line - 0.0075f) / (2 * 0.01f * 0.5f) * 0.5f, 1e-5f);
    EXPECT_NEAR(Out()[2].x + Out()[0].scaleX * 0.01f, line, 1e-5f);  // the line keeps its width
}

TEST_F(PromptDrawTest, MissingGlyphsFallBackToTheBoxThenTheQuestionMark) {
    u16 glyphs[kPromptGlyphsMax];
    ASSERT_EQ(PromptTextToGlyphs("a\xE4\xB8\x80" "b~3\xC2\xAC", glyphs), 4);
    EXPECT_EQ(glyphs[1], 0x25A1);
    EXPECT_EQ(glyphs[2], 'b');  // the escape makes no glyph
    EXPECT_EQ(glyphs[3], ' ');  // U+00AC is a space
    PromptTextSetOverrideFont(reinterpret_cast<VxFont*>(&g_other));
    g_other.box = false;
    ASSERT_EQ(PromptTextToGlyphs("\xE4\xB8\x80~", glyphs), 1);
    EXPECT_EQ(glyphs[0], '?');
}

TEST_F(PromptDrawTest, WrapWritesNewlinesWhereTheMenuFontRunsOutOfWidth) {
    char text[64] = "aaaa bbbb cccc dd\\nee";
    PromptTextWrap(text, 0.1f);
    EXPECT_STREQ(text, "aaaa bbbb\ncccc dd\n ee");
    char same[] = "short";
    PromptTextWrap(same, 0.0f);
    EXPECT_STREQ(same, "short");
}

}  // namespace
