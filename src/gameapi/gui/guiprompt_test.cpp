// GUI texts through the button-prompt text itself: the style's font chosen
// for the text and given back after the draw pass, tags expanded, a long
// text squeezed into its window; the prompt hook's icon at the place of its
// tag; text in 3D; and the 3D object names bound through a scene finder.
#include "gameapi/gui/gui_testkit.h"

#include "gameapi/gui/guibutton.h"
#include "gameapi/gui/guievent.h"
#include "gameapi/gui/guilist.h"
#include "gameapi/gui/guipartkeys.h"
#include "gameapi/gui/guitext.h"
#include "gameapi/gui/prompttext.h"

namespace {

struct Print {
    std::string text;
    f32 x, y, scaleX;
    VxFont* font;
};
std::vector<Print>& Prints() {
    static std::vector<Print> p;
    return p;
}
f32 g_scaleX = 1.0f;
u32 g_pushedFlags = 0;
int g_pushedMode = 0;

PromptFontOps RecordingOps() {
    PromptFontOps o{};
    o.findGlyph = [](VxFont*, u16 c) -> u16 { return c < 0x80 ? c : 0xFFFF; };
    o.glyphsWidth = [](VxFont*, const u16* g) {
        f32 n = 0;
        for (; *g; ++g) n += 0.01f;
        return n * g_scaleX;
    };
    o.height = [](VxFont*) { return -0.05f; };
    o.baseline = [](VxFont*) { return -0.04f; };
    o.setScale = [](VxFont*, f32 x, f32) { g_scaleX = x; };
    o.printGlyphs = [](VxFont* f, const u16* g) {
        std::string s;
        for (; *g; ++g) s += (char)*g;
        Prints().push_back({s, 0, 0, g_scaleX, f});
    };
    o.pushFlags = [](u32 f) { g_pushedFlags = f; };
    o.pushCoordMode = [](int m) { g_pushedMode = m; };
    return o;
}

class GuiPromptTest : public GuiTest {
protected:
    void SetUp() override {
        GuiTest::SetUp();
        Prints().clear();
        PromptTextReset();
        GuiPartsInstall();
        PromptFontOps ops = RecordingOps();
        PromptTextSetFontOps(&ops);
        GuiSetSoundFn([](const char*) {});
        GuiRegisterQuery("Says", [](GuiWindow*, void* v, s32) { *static_cast<const char**>(v) = text_; });
    }
    void TearDown() override {
        GuiSetSoundFn(nullptr);
        PromptTextSetFontOps(nullptr);
        PromptTextReset();
        GuiSetSceneFind(nullptr);
        GuiTest::TearDown();
    }
    // A page of one text window 200 x 40 in a style with a font.
    void Page(const char* extra = nullptr) {
        Put("gui/sheet", "t");
        GuiScriptWriter s;
        s.Begin("Font").Name("F").File("fonts\\f").End();
        s.Begin("Image").Name("Sheet").File("gui\\sheet").End();
        s.Begin("Icon").Name("ButtonBack").Line("Image", {"sheet"}).Values("Coords", {0, 0, 32, 32}).End();
        s.Begin("Style").Name("S").Line("Font", {"F", "128", "128", "128", "128", "16", "16"}).End();
        s.Begin("Window").Name("T").Position(100, 100).Size(200, 40).Line("Style", {"S"})
            .Line("Text", {"?", "Says", "0"});
        if (extra) s.Raw(extra);
        s.End();
        ASSERT_EQ(LoadScript(0, s.Text()), 1);
        Window("T")->Open(1);
    }
    static inline const char* text_ = nullptr;
};

TEST_F(GuiPromptTest, AGuiTextDrawsInItsStylesFontWithItsTagsExpanded) {
    Page();
    text_ = "Press [[accept]] now";
    DrawFrame();
    GuiFont* f = m_->FindFont("F");
    ASSERT_FALSE(Prints().empty());
    EXPECT_EQ(Prints()[0].text, "Press <> now");  // no input layer behind the tag
    EXPECT_EQ(Prints()[0].font, f->clone);
    EXPECT_EQ(PromptTextOverrideFont(), nullptr);  // given back after the pass
}

TEST_F(GuiPromptTest, ALongTextIsSqueezedIntoItsWindowOnItsLines) {
    Page("MaxLines 1");
    // 100 characters, 1.0 wide at scale 1; the window's box is 200 units,
    // 0.625 of the -1..1 range.
    std::string longText(49, 'a');
    longText += " " + std::string(50, 'b');
    text_ = longText.c_str();
    DrawFrame();
    ASSERT_EQ(Prints().size(), 1u);
    EXPECT_NEAR(Prints()[0].scaleX, 200.0f * 2.0f / 640.0f / 1.0f, 1e-4f);
    // Two lines allowed: broken at the space, each narrower than the box.
    Window("T")->text->maxLines = 2;
    Prints().clear();
    DrawFrame();
    ASSERT_EQ(Prints().size(), 2u);
    EXPECT_EQ(Prints()[0].text, std::string(49, 'a'));
    EXPECT_EQ(Prints()[1].text, std::string(50, 'b'));
}

TEST_F(GuiPromptTest, ThePromptHookDrawsTheTagsIconWhereTheTagStands) {
    Page("Align left");
    m_->promptHook = GuiButtonPromptHook;
    text_ = "[[fire]] go";
    DrawFrame();
    GuiImage* sheet = m_->FindImage("sheet");
    GuiIcon* icon = m_->FindIcon("ButtonBack");
    int found = 0;
    for (const GuiPrim& p : Recorder().prims) {
        if (p.material != sheet->material) continue;
        ++found;
        // A 24 x 24 rectangle centred at the tag: the window's left edge
        // (index 0, no inset), half the height down.
        EXPECT_NEAR(p.v[0].x, (100.0f - 12.0f) / 640.0f, 1e-5f);
        EXPECT_NEAR(p.v[0].y, (100.0f + 20.0f - 12.0f) / 480.0f, 1e-5f);
        EXPECT_NEAR(p.v[1].x, (100.0f + 12.0f) / 640.0f, 1e-5f);
        EXPECT_FLOAT_EQ(p.v[1].u, icon->u + icon->width);
    }
    EXPECT_EQ(found, 1);
    // A tag without an icon draws nothing more.
    text_ = "[[jump]] go";
    DrawFrame();
    for (const GuiPrim& p : Recorder().prims) EXPECT_NE(p.material, sheet->material);
}

TEST_F(GuiPromptTest, TextIn3DPushesItsModeAndScalesItsGlyphs) {
    VxFont* font = FakeFont(9);
    PromptTextSet3DFont(font);
    Text3DDraw(nullptr, "abc", 1.0f, 2.0f, 3.0f, 10.0f, 10.0f, 0, 0x80808080u, nullptr, 0);
    ASSERT_EQ(Prints().size(), 1u);
    EXPECT_EQ(Prints()[0].font, font);
    EXPECT_FLOAT_EQ(Prints()[0].scaleX, 0.04f);
    EXPECT_EQ(g_pushedFlags, kPrompt3DFlags);
    EXPECT_EQ(g_pushedMode, kPrompt3DCoordMode);
    PromptTextSetCounting(1);  // counting draws nothing
    Text3DDraw(nullptr, "abc", 1.0f, 2.0f, 3.0f, 10.0f, 10.0f, 0, 0x80808080u, nullptr, 0);
    EXPECT_EQ(Prints().size(), 1u);
}

// The engine's glyph widths depend on the coordinate mode and the spacing
// in force: a 3D text is measured in the state it is drawn in, so that a
// centred text is centred (the spinning texts place their letters by it).
TEST_F(GuiPromptTest, A3DTextIsMeasuredInTheStateItIsDrawnIn) {
    static int mode;
    static f32 spacing, scale;
    mode = 0;
    spacing = 0.0f;
    PromptFontOps o = RecordingOps();
    o.pushCoordMode = [](int m) { mode = m; };
    o.popCoordMode = [] { mode = 0; };
    o.setSpacing = [](VxFont*, f32 s) { spacing = s; };
    o.setScale = [](VxFont*, f32 x, f32) { scale = x; };
    o.glyphsWidth = [](VxFont*, const u16* g) {
        f32 n = 0.0f;
        for (; *g; ++g) n += 10.0f + spacing;
        return n * scale * (mode == kPrompt3DCoordMode ? 1.0f : 16.0f);
    };
    static f32 printedAt;
    o.setPosition = [](VxFont*, f32 x, f32, f32) { printedAt = x; };
    PromptTextSetFontOps(&o);
    PromptTextSet3DFont(FakeFont(9));
    const f32 width = (10.0f + kPrompt3DSpacing) * 3.0f * kPrompt3DScale * 10.0f;
    EXPECT_FLOAT_EQ(Text3DWidth(nullptr, "abc", 10.0f, 10.0f), width);
    EXPECT_EQ(mode, 0);  // given back
    Text3DDraw(nullptr, "abc", 1.0f, 2.0f, 3.0f, 10.0f, 10.0f, 0, 0x80808080u, nullptr, 0);
    EXPECT_FLOAT_EQ(printedAt, 1.0f - width * 0.5f);  // centred on x
}

TEST_F(GuiPromptTest, ObjectNamesBindThroughTheSceneFinderOnce) {
    GuiScriptWriter s;
    s.Begin("Window").Name("Cube").Size(10, 10).Line("3dObj", {"Lid"}).Line("Obj", {"Box"})
        .Line("3dFrame", {"Frame"}).End();
    ASSERT_EQ(LoadScript(0, s.Text()), 1);
    static int calls = 0;
    calls = 0;
    GuiSetSceneFind([](void* scene, GuiSceneObject* out, const char* name) {
        ++calls;
        if (std::string(name) == "Box") return 0;
        *out = GuiSceneObject{scene, (void*)name, nullptr};
        return 1;
    });
    int scene = 0;
    m_->RegisterScene3D(reinterpret_cast<VxScene*>(&scene));
    GuiWindow* cube = Window("Cube");
    EXPECT_EQ(cube->button->objectCount, 2);
    EXPECT_EQ(cube->button->bound[0].scene, &scene);
    EXPECT_EQ(cube->button->bound[1].special, nullptr);
    EXPECT_EQ(cube->list->frameObject.scene, &scene);
    EXPECT_EQ(calls, 3);
    m_->RegisterScene3D(reinterpret_cast<VxScene*>(&scene));
    EXPECT_EQ(calls, 4);  // only the unbound name is looked for again
}

}  // namespace
