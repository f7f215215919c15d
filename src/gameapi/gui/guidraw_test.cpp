// Drawing through the recorder of the 2D calls: z order, nested alphas, the
// conversion to the renderer's 2D space, widescreen anchors, rotated and
// outlined quads, icons and the text colours and shadows.
#include "gameapi/gui/gui_testkit.h"
#include "gameapi/gui/guievent.h"

namespace {

// The alpha sits in the top byte. 0x80 halves without rounding to 0x40 and then 0x20, which the
// alpha checks below rely on.
constexpr u32 kWhite = 0x80FFFFFF;

class GuiDrawTest : public GuiTest {
protected:
    // A style per colour and one window per entry: name, z order, colour.
    struct PageLook {
        const char* name;
        f32 z;
        u32 colour;
    };
    // Loads all pages as one script into databank 0 and opens them in the order given, so a test
    // can tell z order apart from opening order. It returns void because ASSERT_EQ can only be
    // used in functions that do. Page A gets the style SA, page B the style SB.
    void Pages(std::initializer_list<PageLook> pages) {
        GuiScriptWriter s;
        for (const PageLook& p : pages) s.Begin("Style").Name(std::string("S") + p.name).Colour("BackgroundColour", p.colour).End();
        for (const PageLook& p : pages)
            s.Begin("Window").Name(p.name).Values("ZOrder", {p.z}).Size(64, 48).Line("Style", {std::string("S") + p.name}).End();
        ASSERT_EQ(LoadScript(0, s.Text()), 1);
        for (const PageLook& p : pages) m_->FindWindow(p.name, 0)->Open(1);
    }
    // One colour per recorded primitive, in the order drawn, taken from its first vertex.
    // Comparing the whole vector therefore checks the order and the number of draws at once; it
    // needs every primitive to have at least one vertex.
    static std::vector<u32> Colours() {
        std::vector<u32> out;
        for (const GuiPrim& p : Recorder().prims) out.push_back(p.v[0].colour);
        return out;
    }
};

TEST_F(GuiDrawTest, OpenWindowsDrawInZOrderWithTheirChildrenAfterThem) {
    // The z values disagree with the order of listing and opening on purpose: sorted upwards they
    // give B (0.1), C (0.2), A (0.3), hence the colours 2, 3, 1 below.
    Pages({{"A", 0.3f, 0x80000001}, {"B", 0.1f, 0x80000002}, {"C", 0.2f, 0x80000003}});
    DrawFrame();
    EXPECT_EQ(Colours(), (std::vector<u32>{0x80000002, 0x80000003, 0x80000001}));
    for (const GuiPrim& p : Recorder().prims) {
        EXPECT_EQ(p.type, kGuiPrimRects);
        EXPECT_EQ(p.material, m_->solidMaterial);
    }
    EXPECT_EQ(Recorder().coordDepth, 0);  // the 2D mode pushed and popped

    // The first three pages go before the next script is loaded, so the colours compared at the
    // end come from Parent and its children alone.
    m_->Clear();
    GuiScriptWriter s;
    s.Begin("Style").Name("P").Colour("BackgroundColour", 0x80000010).End();
    s.Begin("Style").Name("K").Colour("BackgroundColour", 0x80000020).End();
    s.Begin("Style").Name("L").Colour("BackgroundColour", 0x80000030).End();
    // Parent stays open in the script until the End after its children, which is what nests them.
    // Names match without regard to case, so "p" finds the style P.
    s.Begin("Window").Name("Parent").Size(100, 100).Line("Style", {"p"});
    // Late is written before Early but has the higher z, so drawing children in script order would
    // give 0x30 before 0x20 and fail the comparison.
    s.Begin("Window").Name("Late").Values("ZOrder", {0.9}).Size(10, 10).Line("Style", {"l"}).End();
    s.Begin("Window").Name("Early").Values("ZOrder", {0.1}).Size(10, 10).Line("Style", {"k"}).End();
    s.End();
    ASSERT_EQ(LoadScript(0, s.Text()), 1);
    m_->FindWindow("Parent", 0)->Open(1);
    DrawFrame();
    EXPECT_EQ(Colours(), (std::vector<u32>{0x80000010, 0x80000020, 0x80000030}));
}

TEST_F(GuiDrawTest, NestedAlphasMultiply) {
    GuiScriptWriter s;
    s.Begin("Style").Name("W").Colour("BackgroundColour", kWhite).End();
    s.Begin("Window").Name("Outer").Size(200, 200).Values("Alpha", {0.5}).Line("Style", {"w"});
    s.Begin("Window").Name("Inner").Position(10, 10).Size(50, 50).Values("Alpha", {0.5}).Line("Style", {"w"}).End();
    s.End();
    ASSERT_EQ(LoadScript(0, s.Text()), 1);
    m_->FindWindow("Outer", 0)->Open(1);
    Frames(1);
    DrawFrame();
    ASSERT_EQ(Recorder().prims.size(), 2u);
    // Outer's own alpha: 0x80 x 0.5 = 0x40. Inner then takes 0x80 x 0.5 x 0.5 = 0x20, its parent's
    // alpha multiplied by its own.
    EXPECT_EQ(Recorder().prims[0].v[0].colour >> 24, 0x40u);
    EXPECT_EQ(Recorder().prims[1].v[0].colour >> 24, 0x20u);  // a quarter of the colour's alpha
    // Alpha composition touches only the top byte; the colour channels must come through at full
    // strength.
    EXPECT_EQ(Recorder().prims[1].v[0].colour & 0xFFFFFF, 0xFFFFFFu);

    // An alpha that composes to nothing draws nothing.
    Window("Inner")->alphaValues.open = 0.0f;
    Frames(1);
    DrawFrame();
    // Outer is still there at 0.5; only Inner, now 0.5 x 0, is left out instead of being drawn
    // with a zero alpha.
    EXPECT_EQ(Recorder().prims.size(), 1u);
}

TEST_F(GuiDrawTest, VirtualUnitsBecomeTheUnitSquare) {
    GuiScriptWriter s;
    s.Begin("Style").Name("W").Colour("BackgroundColour", kWhite).End();
    s.Begin("Window").Name("P").Position(64, 48).Size(320, 240).Line("Style", {"w"});
    // The position counts from the parent's corner and the scale leaves that corner alone: the
    // left edge is (64 + 32) / 640 = 0.15, and the doubled width adds 128 / 640 = 0.2 to reach
    // 0.35.
    s.Begin("Window").Name("C").Position(32, 24).Size(64, 48).Values("Scale", {2}).Line("Style", {"w"}).End();
    s.End();
    ASSERT_EQ(LoadScript(0, s.Text()), 1);
    m_->FindWindow("P", 0)->Open(1);
    Frames(1);
    DrawFrame();
    ASSERT_EQ(Recorder().prims.size(), 2u);
    // An unrotated rectangle is recorded as two vertices, the top left and the bottom right
    // corner. P spans 64 to 384 of 640 across and 48 to 288 of 480 down, so both axes run from 0.1
    // to 0.6.
    const GuiPrim& p = Recorder().prims[0];
    EXPECT_FLOAT_EQ(p.v[0].x, 0.1f);
    EXPECT_FLOAT_EQ(p.v[0].y, 0.1f);
    EXPECT_FLOAT_EQ(p.v[1].x, 0.6f);
    EXPECT_FLOAT_EQ(p.v[1].y, 0.6f);
    EXPECT_EQ(p.v[1].u, 1.0f);
    const GuiPrim& c = Recorder().prims[1];
    EXPECT_FLOAT_EQ(c.v[0].x, 0.15f);
    EXPECT_FLOAT_EQ(c.v[1].x, 0.35f);  // twice its size
}

TEST_F(GuiDrawTest, WidescreenAnchorsKeepTheShapeAtTheirSide) {
    // Static so that the lambda below can read it without a capture; only a lambda without
    // captures converts to a plain function pointer.
    static int setting;
    // A copy of the test operations with one entry replaced, so everything else still goes to the
    // recorder.
    GuiRenderOps ops = GuiTestOps();
    ops.widescreenSetting = [] { return setting; };
    GuiSetRenderOps(&ops);
    GuiScriptWriter s;
    s.Begin("Style").Name("W").Colour("BackgroundColour", kWhite).End();
    // The empty entry writes no Widescreen line, which makes page 0 the reference that is
    // stretched over the full width.
    const char* anchors[] = {"", "LEFT", "CENTRE", "RIGHT"};
    for (int i = 0; i < 4; ++i) {
        // The rising z order makes primitive i belong to page i, so the expected edges can be
        // indexed by page.
        s.Begin("Window").Name("P" + std::to_string(i)).Values("ZOrder", {i * 0.1}).Size(640, 480).Line("Style", {"w"});
        if (anchors[i][0]) s.Line("Widescreen", {anchors[i]});
        s.End();
    }
    ASSERT_EQ(LoadScript(0, s.Text()), 1);
    for (int i = 0; i < 4; ++i) m_->FindWindow(("P" + std::to_string(i)).c_str(), 0)->Open(1);
    Frames(1);
    // Changed only after the pages are loaded and open: the anchor has to be worked out while
    // drawing, not fixed at load.
    setting = 1;
    DrawFrame();
    ASSERT_EQ(Recorder().prims.size(), 4u);
    // An anchored 4:3 page keeps its shape by filling (4/3) / (16/9) = 0.75 of the width. The
    // spare 0.25 lies to the right for LEFT, is split into 0.125 on each side for CENTRE, and lies
    // to the left for RIGHT.
    const f32 left[4] = {0.0f, 0.0f, 0.125f, 0.25f};
    const f32 right[4] = {1.0f, 0.75f, 0.875f, 1.0f};
    for (int i = 0; i < 4; ++i) {
        EXPECT_FLOAT_EQ(Recorder().prims[i].v[0].x, left[i]) << anchors[i];
        EXPECT_FLOAT_EQ(Recorder().prims[i].v[1].x, right[i]) << anchors[i];
    }
    setting = 0;  // 4:3: every page stretched again
    DrawFrame();
    // The RIGHT page is the telling one, because its left edge has to move back from 0.25 to 0.
    EXPECT_FLOAT_EQ(Recorder().prims[3].v[0].x, 0.0f);
    EXPECT_FLOAT_EQ(Recorder().prims[3].v[1].x, 1.0f);
}

TEST_F(GuiDrawTest, RotatedQuadsAndDebugOutlines) {
    // Nothing is asserted about this call; it only has to return when there is no display to draw
    // into.
    m_->DrawIcon(0, 0, 64, 48, 0, 0, 1, 1, 0, 0, 0, kWhite, nullptr);  // no display entry yet
    GuiScriptWriter s;
    s.Begin("Style").Name("W").Colour("BackgroundColour", kWhite).End();
    // Angles count 65536 to the full turn, so 16384 is a quarter. The pivot is measured from the
    // window's own corner: (320 + 32, 240 + 24) gives the centre (352, 264).
    s.Begin("Window").Name("T").Position(320, 240).Size(64, 48).Values("Angle", {16384}).Values("Pivot", {32, 24})
        .Line("Style", {"w"}).End();
    ASSERT_EQ(LoadScript(0, s.Text()), 1);
    m_->FindWindow("T", 0)->Open(1);
    Frames(1);
    m_->flags |= kGuiDebugOutlines;
    DrawFrame();
    ASSERT_EQ(Recorder().prims.size(), 2u);
    const GuiPrim& q = Recorder().prims[0];
    // Two corners can't describe a turned rectangle, so a rotated quad is recorded as a strip of
    // four. The size is asserted before the corners are indexed.
    ASSERT_EQ(q.type, kGuiPrimTriStrip);
    ASSERT_EQ(q.v.size(), 4u);
    // A quarter turn about the centre (352, 264): the top left corner goes
    // to (376, 232), the top right to (376, 296).
    EXPECT_NEAR(q.v[0].x, 376.0f / 640.0f, 1e-4f);
    // The turn sends an offset (dx, dy) from the pivot to (-dy, dx). The top left, (-32, -24),
    // becomes (24, -32), and the top right, (32, -24), becomes (24, 32).
    EXPECT_NEAR(q.v[0].y, 232.0f / 480.0f, 1e-4f);
    EXPECT_NEAR(q.v[1].x, 376.0f / 640.0f, 1e-4f);
    EXPECT_NEAR(q.v[1].y, 296.0f / 480.0f, 1e-4f);
    const GuiPrim& o = Recorder().prims[1];
    EXPECT_EQ(o.type, kGuiPrimLineStrip);
    // Four corners and the first one again, which closes the line strip.
    EXPECT_EQ(o.v.size(), 5u);
    EXPECT_EQ(o.v[0].colour, 0x80404040u);
    EXPECT_EQ(o.v[4].x, o.v[0].x);
}

TEST_F(GuiDrawTest, WindowsWithoutBackgroundDrawAnOutlineOnlyInDebugMode) {
    GuiScriptWriter s;
    s.Begin("Window").Name("Bare").Position(10, 10).Size(20, 20).End();
    ASSERT_EQ(LoadScript(0, s.Text()), 1);
    m_->FindWindow("Bare", 0)->Open(1);
    // Bare names no style, so it has nothing to fill its rectangle with and an ordinary frame
    // records no primitive for it.
    DrawFrame();
    EXPECT_TRUE(Recorder().prims.empty());
    m_->flags |= kGuiDebugOutlines;
    DrawFrame();
    ASSERT_EQ(Recorder().prims.size(), 1u);
    EXPECT_EQ(Recorder().prims[0].type, kGuiPrimLineStrip);
    EXPECT_EQ(Recorder().prims[0].v[0].colour, kGuiOutlineGrey);
    // The outline runs one unit outside the window: its left edge is at 10 - 1 = 9.
    EXPECT_FLOAT_EQ(Recorder().prims[0].v[0].x, 9.0f / 640.0f);
}

TEST_F(GuiDrawTest, IconsModulateTheColourAndShowTheirRectangle) {
    // Sizes are looked up by the name as the script spells it, with a backslash, while the file
    // itself is put under a forward slash.
    Recorder().sizesByName["gui\\sheet"] = {256, 128};
    Put("gui/sheet", "t");
    GuiScriptWriter s;
    s.Begin("Image").Name("Sheet").File("gui\\sheet").End();
    // The texel rectangle is divided by the 256 x 128 sheet: it starts at 64 / 256 and 32 / 128,
    // both 0.25, and ends at 128 / 256 and 64 / 128, both 0.5.
    s.Begin("Icon").Name("Half").Line("Image", {"sheet"}).Values("Coords", {64, 32, 64, 32}).Colour("Colour", 0x7F7F7F3F).End();
    s.Begin("Icon").Name("Pass").Line("Image", {"sheet"}).Values("Coords", {0, 0, 256, 128}).Colour("Colour", kGuiIconNeutral).End();
    s.Begin("Style").Name("W").Colour("BackgroundColour", 0x80FF40FF).End();
    s.Begin("Window").Name("A").Size(10, 10).Line("Icon", {"half"}).Line("Style", {"w"}).End();
    // The explicit z order puts B after A, which makes it the second primitive.
    s.Begin("Window").Name("B").Values("ZOrder", {0.6}).Size(10, 10).Line("Icon", {"pass"}).Line("Style", {"w"}).End();
    ASSERT_EQ(LoadScript(0, s.Text()), 1);
    m_->FindWindow("A", 0)->Open(1);
    m_->FindWindow("B", 0)->Open(1);
    Frames(1);
    DrawFrame();
    ASSERT_EQ(Recorder().prims.size(), 2u);
    const GuiPrim& a = Recorder().prims[0];
    EXPECT_EQ(a.material, m_->FindImage("sheet")->material);
    EXPECT_FLOAT_EQ(a.v[0].u, 0.25f);
    EXPECT_FLOAT_EQ(a.v[0].v, 0.25f);
    EXPECT_FLOAT_EQ(a.v[1].u, 0.5f);
    EXPECT_FLOAT_EQ(a.v[1].v, 0.5f);
    // Only the lowest byte changes: 0xFF x 0x3F / 0x7F = 255 x 63 / 127 = 126.5, cut to 126 =
    // 0x7E. In the other three channels the icon holds 0x7F, which divides out to the caller's
    // value.
    EXPECT_EQ(a.v[0].colour, 0x80FF407Eu);  // per channel icon x caller / 127
    EXPECT_EQ(Recorder().prims[1].v[0].colour, 0x80FF40FFu);  // the neutral colour passes it through
}

TEST_F(GuiDrawTest, IconQueryChangesCrossFade) {
    static GuiIcon* wanted;
    // The query hands its result back through the untyped pointer, which for an icon binding is
    // the address of a GuiIcon pointer. The test changes the window's icon just by changing the
    // static.
    GuiRegisterQuery("PickIcon", [](GuiWindow*, void* v, s32) { *static_cast<GuiIcon**>(v) = wanted; });
    Put("gui/sheet", "t");
    GuiScriptWriter s;
    s.Begin("Image").Name("Sheet").File("gui\\sheet").End();
    s.Begin("Icon").Name("One").Line("Image", {"sheet"}).Colour("Colour", kGuiIconNeutral).End();
    s.Begin("Icon").Name("Two").Line("Image", {"sheet"}).Colour("Colour", kGuiIconNeutral).End();
    s.Begin("Style").Name("W").Colour("BackgroundColour", kWhite).End();
    s.Begin("Window").Name("F").Size(10, 10).Line("Icon", {"?", "PickIcon", "0"}).Line("Style", {"w"})
        .Line("Animation", {"linear", "0.25"}).End();
    ASSERT_EQ(LoadScript(0, s.Text()), 1);
    GuiWindow* f = m_->FindWindow("F", 0);
    wanted = m_->FindIcon("one");
    f->SetOpenNow(1);
    DrawFrame();  // the first icon comes in
    // Two frames are half of the 0.25 s duration, so eight last 0.5 s and the first icon's own
    // fade is well over before the second is asked for.
    Frames(8);
    DrawFrame();
    ASSERT_EQ(Recorder().prims.size(), 1u);
    EXPECT_EQ(f->previousIcon, nullptr);
    wanted = m_->FindIcon("two");
    DrawFrame();  // the change: the fade starts at 0
    // The new icon is noticed during the draw itself, with no frame run in between; the icon it
    // replaces is kept for the fade.
    EXPECT_EQ(f->previousIcon, m_->FindIcon("one"));
    Frames(2);  // half of the duration
    DrawFrame();
    ASSERT_EQ(Recorder().prims.size(), 2u);
    EXPECT_EQ(Recorder().prims[0].v[0].colour >> 24, 0x40u);  // the old icon at 1 - fade
    EXPECT_EQ(Recorder().prims[1].v[0].colour >> 24, 0x40u);  // the new one at fade
}

TEST_F(GuiDrawTest, TextColoursAreDoubledAndShadowsFollowTheAlpha) {
    GuiPartHooks hooks = GuiTestPromptHooks();
    GuiSetPartHooks(&hooks);
    // Built straight in the pool and put on no list, so emptying a list can't reach it; the test
    // gives it back itself at the end.
    GuiStyle* style = GuiElementCreate<GuiStyle>(&m_->Databank(0)->pools[GUI_POOL_STYLES], "style");
    // Set on the fields directly, since GuiFontSetStyleScale would divide by 16 and leave 1.
    style->fontScaleX = style->fontScaleY = 16.0f;
    // DrawText is called outside a frame here, so the test supplies the one full-screen display
    // entry that drawing needs.
    m_->displayDepth = 0;
    m_->PushDisplay(0, 0, 640, 480, 1.0f, 1.0f, 0.0f);

    struct Case {
        u32 colour, expected;
    };
    // Each channel is doubled and held at 0xFF: 0x80 would become 0x100 and stops at 0xFF, while
    // 0x40102030 becomes 0x80204060 without reaching the limit.
    const Case colours[] = {{0x80808080, 0xFFFFFFFF}, {0xFFFFFFFF, 0xFFFFFFFF}, {0x40102030, 0x80204060}};
    for (const Case& c : colours) {
        Recorder().ClearDraws();
        m_->DrawText(320, 240, 0, c.colour, "Hi", style, 100, 20, nullptr, 1);
        ASSERT_EQ(Recorder().prompts.size(), 1u);
        EXPECT_EQ(Recorder().prompts[0].colour, c.expected) << std::hex << c.colour;
        // The prompt space has its origin in the middle of the screen, so the point (320, 240)
        // lands on 0, 0.
        EXPECT_FLOAT_EQ(Recorder().prompts[0].x, 0.0f);
        EXPECT_FLOAT_EQ(Recorder().prompts[0].y, 0.0f);
    }

    style->dropShadow = 2.0f;
    // The shadow colour has no alpha of its own; the alphas expected below follow from the text's
    // alone.
    style->dropShadowColour = 0x00000040;
    struct Shadow {
        u32 alpha, expected;
    };
    // The shadow fades much faster than the text: at half alpha it keeps 8 of 128, a sixteenth.
    // Unlike the colour channels its alpha isn't doubled, so 128 stays 128.
    const Shadow shadows[] = {{128, 128}, {64, 8}, {0, 0}};
    for (const Shadow& sh : shadows) {
        Recorder().ClearDraws();
        // Starts negative so that the check for a positive value fails if DrawText never writes
        // it.
        f32 half = -1.0f;
        m_->DrawText(320, 240, 0x2 | 0x1, (sh.alpha << 24) | 0x808080, "Hi", style, 100, 20, &half, 1);
        // The shadow is recorded first so that the text lies over it, and both are sent even when
        // the alpha is 0.
        ASSERT_EQ(Recorder().prompts.size(), 2u);
        const GuiPrompt& shadow = Recorder().prompts[0];
        EXPECT_EQ(shadow.colour >> 24, sh.expected) << sh.alpha;
        EXPECT_EQ(shadow.colour & 0xFF, 0x80u);  // the shadow colour doubled too
        // The 640 units span 2 in prompt space, so a shadow of 2 units is 2 x 2 / 640 across, and
        // 2 x 2 / 480 down.
        EXPECT_FLOAT_EQ(shadow.x, -2.0f * 2.0f / 640.0f);
        EXPECT_FLOAT_EQ(shadow.y, -2.0f * 2.0f / 480.0f);
        EXPECT_EQ(shadow.flags, 2u | 1u);
        EXPECT_GT(half, 0.0f);
    }

    style->outlineWidth = 1.0f;
    Recorder().ClearDraws();
    // The drop shadow is still set at 2, yet with flag 0x20 the five prompts leave no room for a
    // shadow copy: the outline takes its place.
    m_->DrawText(320, 240, 0x20, 0x80808080, "Hi", style, 100, 20, nullptr, 1);
    ASSERT_EQ(Recorder().prompts.size(), 5u);  // four outline copies, then the text
    EXPECT_EQ(Recorder().prompts[0].flags, 8u);
    EXPECT_FLOAT_EQ(Recorder().prompts[3].x, -2.0f / 640.0f);

    // A point far outside the screen draws nothing.
    Recorder().ClearDraws();
    EXPECT_EQ(m_->DrawText(5000, 240, 0, 0x80808080, "Far", style, 100, 20, nullptr, 1), 0.0f);
    EXPECT_TRUE(Recorder().prompts.empty());
    GuiElementDestroy(style);
}

TEST_F(GuiDrawTest, BackdropAndPulse) {
    Pages({{"A", 0.5f, kWhite}});
    m_->flags |= kGuiBackdrop;
    m_->backdropColour = 0x80000000;
    m_->pulseWindow = m_->FindWindow("A", 0);
    // Set by hand with no frame run before the draw, so p is exactly 0.5: the pulse has scale 1.5
    // - 0.5 = 1 and alpha 0x80 x 0.5 = 0x40.
    m_->pulseTimer = 0.5f;
    DrawFrame();
    ASSERT_EQ(Recorder().prims.size(), 3u);
    EXPECT_EQ(Recorder().prims[0].material, m_->backdropMaterial);
    EXPECT_FLOAT_EQ(Recorder().prims[0].v[1].x, 1.0f);
    // The pulse: the content again, centred, at scale 1.5 - p and alpha p.
    const GuiPrim& pulse = Recorder().prims[2];
    EXPECT_EQ(pulse.v[0].colour >> 24, 0x40u);
    EXPECT_FLOAT_EQ(pulse.v[1].x - pulse.v[0].x, 64.0f / 640.0f);
    m_->pulseTimer = 0.25f;
    DrawFrame();
    // Fetched again because the second DrawFrame has replaced the recording that pulse refers to.
    const GuiPrim& later = Recorder().prims[2];
    EXPECT_FLOAT_EQ(later.v[1].x - later.v[0].x, 1.25f * 64.0f / 640.0f);
    // At p = 0.25 the 64 units grow to 80, from -8 to 72, and the middle stays at 32.
    EXPECT_FLOAT_EQ((later.v[0].x + later.v[1].x) * 0.5f, 32.0f / 640.0f);
}

}  // namespace
