// The window parts driven by scripted pad frames: buttons change pages,
// back out and keep to the focused window, a held direction walks a list at
// 0, 0.4, 0.5 and 0.6 s, sliders stop at their ends, lists navigate with
// their flags and grow and shrink from a count query, texts break into
// lines; and the GUI's own actions and queries.
#include "gameapi/gui/gui_testkit.h"

#include "gameapi/gui/guiactions.h"
#include "gameapi/gui/guibutton.h"
#include "gameapi/gui/guievent.h"
#include "gameapi/gui/guilist.h"
#include "gameapi/gui/guipartkeys.h"
#include "gameapi/gui/guitext.h"
#include "vx2api/vxcore/vxtime.h"

namespace {

std::vector<std::string>& Sounds() {
    static std::vector<std::string> s;
    return s;
}
std::vector<std::string>& Calls() {
    static std::vector<std::string> c;
    return c;
}
s32 g_count = 0;
const char* g_text = nullptr;

class GuiPartsTest : public GuiTest {
protected:
    void SetUp() override {
        GuiTest::SetUp();
        GuiPartsInstall();
        GuiPartHooks h = GuiParts();
        const GuiPartHooks t = GuiTestPromptHooks();
        h.promptDraw = t.promptDraw;
        h.promptMeasure = t.promptMeasure;
        GuiSetPartHooks(&h);
        Sounds().clear();
        Calls().clear();
        GuiSetSoundFn([](const char* n) { Sounds().push_back(n); });
        // What a game would register: an action that notes its call.
        GuiRegisterAction("Note", [](GuiWindow* w, const GuiArg& a) {
            const char* t = GuiArgText(a);
            Calls().push_back(std::string(w->GetName()) + ":" + (t ? t : ""));
        });
        GuiRegisterQuery("ItemCount", [](GuiWindow*, void* v, s32) { *static_cast<s32*>(v) = g_count; });
        GuiRegisterQuery("TextOf", [](GuiWindow*, void* v, s32) { *static_cast<const char**>(v) = g_text; });
    }
    void TearDown() override {
        GuiSetSoundFn(nullptr);
        GuiTest::TearDown();
    }
    // Pressed for one frame, then released for one.
    void Tap(u32 buttons) {
        Press(buttons);
        Frames(1);
        ReleaseAll();
        Frames(1);
    }
    GuiListPart* List(const char* name) { return Window(name)->list; }
    int Selected(const char* name) { return List(name)->selection; }
};

// Items of a vertical list 100 wide, each 100 x 20.
void Items(GuiScriptWriter& s, int n, int disabled = -1) {
    for (int i = 0; i < n; ++i) {
        s.Begin("Button").Name("Item" + std::to_string(i)).Size(100, 20).Line("Action", {"Note", "item"});
        if (i == disabled) s.Line("State", {"DISABLED"});
        s.End();
    }
}

TEST_F(GuiPartsTest, PadFramesChangePagesBackOutAndKeepToTheFocus) {
    GuiScriptWriter s;
    s.Begin("Window").Name("Options").Size(640, 480).Event("OnBackout", "Note", "left");
    s.Begin("Button").Name("Back").Size(100, 20).Line("Action", {"Note", "back"}).End();
    s.End();
    s.Begin("Window").Name("Main").Size(640, 480);
    s.Begin("Button").Name("Start").Size(100, 20).Line("Action", {"GotoPage", "Options"}).End();
    s.Begin("Window").Name("Dialog").Size(200, 100);
    s.Begin("Button").Name("Yes").Size(100, 20).Line("Action", {"Note", "ok"}).Line("Action", {"SetFocus"}).End();
    s.End();
    s.End();
    ASSERT_EQ(LoadScript(0, s.Text()), 1);
    GuiWindow* main = Window("Main");
    GuiWindow* options = Window("Options");
    main->Open(1);
    Frames(1);
    EXPECT_EQ(Window("Start")->state, GUI_STATE_SELECTED);  // taken the first time it is handled

    // Accept: the page changes at the end of the frame, and remembers where
    // it came from. The other button of the page ran too.
    Tap(kGuiPadAccept);
    EXPECT_FALSE(main->IsOpen());
    EXPECT_TRUE(options->IsOpen());
    EXPECT_EQ(options->backPage, main);
    EXPECT_TRUE(Calls().empty());  // the page closed before its other button's turn
    EXPECT_EQ(Sounds(), std::vector<std::string>{"SFX_MENUSELECT"});

    // Back on the options page returns to the main page.
    Sounds().clear();
    Calls().clear();
    Tap(kGuiPadBack);
    EXPECT_TRUE(main->IsOpen());
    EXPECT_FALSE(options->IsOpen());
    EXPECT_EQ(Calls(), std::vector<std::string>{"Options:left"});
    EXPECT_EQ(Sounds(), std::vector<std::string>{"SFX_MENUBACK"});

    // With the dialog focused only its button answers; its SetFocus without
    // a window gives the focus back.
    Calls().clear();
    m_->PushFocus(Window("Dialog"));
    Tap(kGuiPadAccept);
    EXPECT_TRUE(main->IsOpen());  // Start stayed quiet
    EXPECT_EQ(Calls(), std::vector<std::string>{"Yes:ok"});
    EXPECT_EQ(m_->focus[0], nullptr);
    Tap(kGuiPadAccept);
    EXPECT_FALSE(main->IsOpen());
}

TEST_F(GuiPartsTest, AHeldDirectionWalksTheListAtZeroThenPointFourFiveAndSix) {
    GuiScriptWriter s;
    s.Begin("List").Name("Menu").Size(100, 100).Values("Space", {0});
    Items(s, 10);
    s.End();
    ASSERT_EQ(LoadScript(0, s.Text()), 1);
    Window("Menu")->Open(1);
    EXPECT_EQ(List("Menu")->visible, 5);
    pad_->buttons = kGuiPadDown;
    std::vector<int> moves;
    int last = 0;
    for (int frame = 0; frame < 8; ++frame) {
        m_->Process(0.1f);
        if (Selected("Menu") != last) moves.push_back(frame);
        last = Selected("Menu");
    }
    EXPECT_EQ(moves, (std::vector<int>{0, 4, 5, 6, 7}));
    EXPECT_EQ(Selected("Menu"), 5);
    EXPECT_EQ(List("Menu")->scroll, 1);  // the selection kept in view
    EXPECT_EQ(Window("Item5")->state, GUI_STATE_SELECTED);
    EXPECT_EQ(Window("Item4")->state, GUI_STATE_ENABLED);
    EXPECT_EQ(Sounds().size(), 5u);
}

TEST_F(GuiPartsTest, ListNavigationByItsFlags) {
    struct Case {
        const char* flags;
        int disabled, from;
        u32 pad;
        int to;
    } cases[] = {
        {"", -1, 4, kGuiPadDown, 4},             // no Loop: stays on the last
        {"Loop", -1, 4, kGuiPadDown, 0},         // around to the first
        {"Loop", -1, 0, kGuiPadUp, 4},           // and back
        {"", -1, 0, kGuiPadUp, 0},
        {"SkipDeadButtons", 2, 1, kGuiPadDown, 3},  // over the disabled one
        {"", 2, 1, kGuiPadDown, 2},              // onto it without the flag
        {"PageScroll", -1, 0, kGuiPadDown, 4},   // a page is the list's rows
    };
    for (const Case& c : cases) {
        GuiScriptWriter s;
        s.Begin("List").Name("L").Size(100, c.flags == std::string("PageScroll") ? 80 : 100).Values("Space", {0});
        if (c.flags[0]) s.Line(c.flags);
        Items(s, 5, c.disabled);
        s.End();
        ASSERT_EQ(LoadScript(0, s.Text()), 1);
        Window("L")->Open(1);
        Frames(1);
        List("L")->SelectIndex(c.from);
        Press(c.pad);
        Frames(1);
        EXPECT_EQ(Selected("L"), c.to) << c.flags << " from " << c.from;
        ReleaseAll();
        Frames(1);
        m_->Clear();
    }
}

TEST_F(GuiPartsTest, SlidersStartByTheirRangeAndStopAtTheirEnds) {
    GuiScriptWriter s;
    s.Begin("Window").Name("Page").Size(640, 480);
    s.Begin("Button").Name("Volume").Size(100, 20).Line("Slider", {"0", "200", "5"}).End();
    s.Begin("Button").Name("Small").Size(100, 20).Line("Slider", {"0", "10", "1"})
        .Line("State", {"?", "CanSliderMoveRight"}).End();
    s.End();
    ASSERT_EQ(LoadScript(0, s.Text()), 1);
    GuiButtonPart* volume = Window("Volume")->button;
    GuiButtonPart* small = Window("Small")->button;
    EXPECT_EQ(volume->sliderValue, 100);
    EXPECT_EQ(small->sliderValue, 0);
    Window("Page")->Open(1);
    Frames(1);
    Tap(kGuiPadRight);
    EXPECT_EQ(volume->sliderValue, 105);
    EXPECT_EQ(small->sliderValue, 1);
    EXPECT_EQ(Sounds(), (std::vector<std::string>{"SFX_MENUMOVE", "SFX_MENUMOVE"}));
    // Ten steps with a shoulder button held; the small slider stops at 10.
    Sounds().clear();
    pad_->buttons = 0x4;
    Tap(kGuiPadRight | 0x4);
    EXPECT_EQ(volume->sliderValue, 155);
    EXPECT_EQ(small->sliderValue, 10);
    EXPECT_EQ(Sounds(), std::vector<std::string>{"SFX_MENUMOVE"});
    // At its maximum its state query disables it: it takes no more input.
    EXPECT_EQ(Window("Small")->state, GUI_STATE_SELECTED_DISABLED);
    Sounds().clear();
    Tap(kGuiPadLeft);
    EXPECT_EQ(small->sliderValue, 10);
    EXPECT_EQ(volume->sliderValue, 150);
    // Left all the way: clamped to the minimum without a sound.
    for (int i = 0; i < 40; ++i) Tap(kGuiPadLeft);
    EXPECT_EQ(volume->sliderValue, 0);
    EXPECT_EQ(Sounds().size(), 31u);
    // CycleSlider starts again at the minimum past the maximum.
    small->sliderValue = 10;
    m_->FindAction("CycleSlider")->function(Window("Small"), GuiArgNone());
    EXPECT_EQ(small->sliderValue, 0);
    s32 can = -1;
    m_->FindQuery("CanSliderMoveLeft")->function(Window("Small"), &can, 0);
    EXPECT_EQ(can, 0);
    m_->FindQuery("CanSliderMoveLeft")->function(Window("Page"), &can, 0);
    EXPECT_EQ(can, 0);  // no slider
}

TEST_F(GuiPartsTest, ADynamicListGrowsAndShrinksWithItsCountQuery) {
    GuiScriptWriter s;
    s.Begin("Window").Name("Saves").Size(100, 60).Line("Dynamic", {"?", "ItemCount", "0"});
    s.Begin("Button").Name("Slot").Size(100, 20).Line("Action", {"Note", "slot"}).End();
    s.End();
    ASSERT_EQ(LoadScript(0, s.Text()), 1);
    GuiWindow* saves = Window("Saves");
    ASSERT_NE(List("Saves")->templateItem, nullptr);
    EXPECT_EQ(saves->children.count, 0);
    EXPECT_EQ(List("Saves")->visible, 3);
    g_count = 3;
    saves->Open(1);
    EXPECT_EQ(saves->children.count, 3);
    Frames(2);
    EXPECT_EQ(Selected("Saves"), 0);
    Press(kGuiPadDown);
    Frames(1);
    ReleaseAll();
    Frames(1);
    EXPECT_EQ(Selected("Saves"), 1);
    // Only the selected item's button is active.
    Tap(kGuiPadAccept);
    EXPECT_EQ(Calls(), std::vector<std::string>{"Slot:slot"});
    GuiWindow* first = saves->FirstChild();
    g_count = 1;
    Frames(1);
    EXPECT_EQ(saves->children.count, 1);
    EXPECT_EQ(saves->FirstChild(), first);
    EXPECT_EQ(Selected("Saves"), 0);
    EXPECT_EQ(first->state, GUI_STATE_SELECTED);
    g_count = 4;
    Frames(1);
    EXPECT_EQ(saves->children.count, 4);
    EXPECT_TRUE(saves->FirstChild()->NextSibling()->IsOpen());
    // Closed at once, the list drops its items.
    saves->SetOpenNow(0);
    EXPECT_EQ(saves->children.count, 0);
}

TEST_F(GuiPartsTest, AnItemThatClosesItsDynamicListRunsToTheEndOfItsFrame) {
    GuiScriptWriter s;
    s.Begin("Window").Name("Saves").Size(100, 60).Line("Dynamic", {"?", "ItemCount", "0"});
    s.Begin("Button").Name("Slot").Size(100, 20).Line("Action", {"ClosePageImmediately"})
        .Line("Action", {"Note", "after"}).Event("OnProcess", "Note", "processed").End();
    s.End();
    ASSERT_EQ(LoadScript(0, s.Text()), 1);
    g_count = 2;
    Window("Saves")->Open(1);
    Frames(1);
    Calls().clear();
    // The slot's first action closes the page and so drops the slot itself;
    // the slot still finishes its frame, and goes at the end of it.
    Tap(kGuiPadAccept);
    EXPECT_FALSE(Window("Saves")->IsOpen());
    EXPECT_EQ(Window("Saves")->children.count, 0);
    EXPECT_EQ(Calls(), (std::vector<std::string>{"Slot:after", "Slot:processed"}));
    EXPECT_EQ(Window("Slot"), nullptr);
}

TEST_F(GuiPartsTest, ListActionsScrollHighlightCycleAndArrows) {
    GuiScriptWriter s;
    s.Begin("List").Name("Few").Size(100, 100).Values("Space", {0});
    Items(s, 3);
    s.End();
    s.Begin("List").Name("Many").Size(100, 60).Values("Space", {0});
    Items(s, 6);
    s.End();
    s.Begin("Window").Name("Down").Size(10, 10).Event("OnActivate", "AttachDownArrow", "Many").End();
    ASSERT_EQ(LoadScript(0, s.Text()), 1);
    Window("Few")->Open(1);
    Window("Many")->Open(1);
    Window("Down")->Open(1);
    Frames(1);
    GuiListPart* few = List("Few");
    GuiListPart* many = List("Many");
    EXPECT_EQ(many->downArrow, Window("Down"));
    EXPECT_EQ(Window("Down")->alphaValues.open, 1.0f);  // items below the view
    auto run = [&](const char* action, GuiWindow* w, GuiArg a = GuiArgNone()) { m_->FindAction(action)->function(w, a); };
    run("ScrollToBottom", Window("Few"));
    EXPECT_EQ(few->scroll, 0);  // fewer items than fit
    run("ScrollToBottom", Window("Many"));
    EXPECT_EQ(many->scroll, 3);
    run("HighlightBottom", Window("Many"));
    EXPECT_EQ(many->selection, 5);
    EXPECT_EQ(Window("Down")->alphaValues.open, 0.0f);
    run("Cycle", nullptr, GuiArg{GUI_ARG_WINDOW, 0, Window("Many")});
    EXPECT_EQ(many->selection, 0);
    EXPECT_EQ(many->scroll, 0);
    run("HighlightTopButOne", Window("Many"));
    EXPECT_EQ(many->selection, 1);
    run("ScrollToMe", Window("Item4"));  // Few has three items: this is Many's
    EXPECT_EQ(many->scroll, 3);           // the middle of the view, no further than the end
    run("ScrollToTop", Window("Many"));
    EXPECT_EQ(many->scroll, 0);
    // Hit tests find the items where the list lays them out.
    EXPECT_EQ(many->HitTest(50, 30, nullptr), many->ItemAt(1));
    EXPECT_EQ(many->HitTest(50, 50, nullptr), many->ItemAt(2));
    int skip = 1;
    EXPECT_EQ(many->HitTest(50, 50, &skip), Window("Many"));  // the next window under the point
    EXPECT_EQ(many->HitTest(150, 50, nullptr), nullptr);
}

TEST_F(GuiPartsTest, PageActionsQueueTheirPagesAndRememberTheBackPage) {
    GuiScriptWriter s;
    s.Begin("Window").Name("A").Size(10, 10).Begin("Window").Name("InA").Size(5, 5).End().End();
    s.Begin("Window").Name("B").Size(10, 10).End();
    s.Begin("Window").Name("C").Size(10, 10).End();
    ASSERT_EQ(LoadScript(0, s.Text()), 1);
    GuiWindow *a = Window("A"), *b = Window("B"), *c = Window("C");
    auto run = [&](const char* action, GuiWindow* w, GuiWindow* arg) {
        m_->FindAction(action)->function(w, arg ? GuiArg{GUI_ARG_WINDOW, 0, arg} : GuiArgNone());
    };
    a->Open(1);
    run("GotoPage", Window("InA"), b);
    EXPECT_FALSE(a->IsOpen());
    EXPECT_FALSE(b->IsOpen());  // queued, opens at the end of the frame
    Frames(1);
    EXPECT_TRUE(b->IsOpen());
    EXPECT_EQ(b->backPage, a);
    run("ChangePageNoBack", b, c);
    Frames(1);
    EXPECT_TRUE(c->IsOpen());
    EXPECT_EQ(c->backPage, nullptr);
    run("AddPage", c, a);
    run("GotoPage", c, nullptr);  // no argument: nothing
    Frames(1);
    EXPECT_TRUE(a->IsOpen());
    EXPECT_TRUE(c->IsOpen());
    run("ClosePageImmediately", Window("InA"), nullptr);
    EXPECT_FALSE(a->IsOpen());
    run("ClosePage", nullptr, c);
    EXPECT_FALSE(c->IsOpen());
    // Backout two levels follows the chain of back pages.
    c->backPage = b;
    b->backPage = a;
    c->Open(1);
    m_->FindAction("Backout")->function(c, GuiArgInt(2));
    Frames(1);
    EXPECT_TRUE(a->IsOpen());
    EXPECT_FALSE(b->IsOpen());
    // SetTarget puts the target (here by its pivot) where the caller is on
    // screen; Attract offsets by the caller's pivot instead.
    GuiWindow* in = Window("InA");
    in->xValues.open = in->xValues.from = in->xValues.to = in->x = 4.0f;
    a->x = 100.0f;
    a->y = 50.0f;
    b->pivotX = 1.0f;
    b->pivotY = 2.0f;
    in->pivotX = 3.0f;
    run("SetTarget", in, b);
    EXPECT_FLOAT_EQ(b->xValues.open, 105.0f);
    EXPECT_FLOAT_EQ(b->yValues.open, 52.0f);
    run("Attract", in, b);
    EXPECT_FLOAT_EQ(b->xValues.open, 107.0f);
    s32 parentLive = -1;
    m_->FindQuery("GetParentState")->function(in, &parentLive, 0);
    EXPECT_EQ(parentLive, 1);
    a->state = GUI_STATE_DISABLED;
    m_->FindQuery("GetParentState")->function(in, &parentLive, 0);
    EXPECT_EQ(parentLive, 0);
    a->state = GUI_STATE_ENABLED;
    // A window on the death list goes at the end of the frame.
    run("GiveDeathSentence", Window("InA"), nullptr);
    Frames(1);
    EXPECT_EQ(Window("InA"), nullptr);
    EXPECT_EQ(a->children.count, 0);
    // The language screen's order: the window's index among its siblings.
    VxSetLanguage(1);
    run("SelectLanguage", b, nullptr);  // the second top-level window: french
    EXPECT_EQ(VxGetLanguage(), 2);
    EXPECT_EQ(m_->language, 2);
    VxSetLanguage(1);
}

TEST_F(GuiPartsTest, TextsBreakAtBackslashNAndLongLinesAreCut) {
    GuiScriptWriter s;
    s.Begin("Font").Name("F").File("fonts\\f").End();
    s.Begin("Style").Name("S").Line("Font", {"F", "128", "64", "32", "128", "16", "16"}).End();
    s.Begin("Window").Name("T").Position(100, 100).Size(200, 100).Line("Style", {"S"}).Line("Text", {"?", "TextOf", "0"})
        .Line("Align", {"left"}).Line("Margin", {"8", "0"}).End();
    ASSERT_EQ(LoadScript(0, s.Text()), 1);
    GuiWindow* t = Window("T");
    ASSERT_NE(t->text, nullptr);
    EXPECT_EQ(t->text->alignX, kGuiTextLeft);
    g_text = "Hello\\nWorld";
    t->Open(1);
    DrawFrame();
    ASSERT_EQ(Recorder().prompts.size(), 2u);
    const GuiPrompt& one = Recorder().prompts[0];
    const GuiPrompt& two = Recorder().prompts[1];
    EXPECT_EQ(one.text, "Hello");
    EXPECT_EQ(two.text, "World");
    EXPECT_EQ(one.flags & 2u, 2u);  // left edge
    EXPECT_NEAR(one.x, 2.0f * 108.0f / 640.0f - 1.0f, 1e-5f);
    // The second line one line height lower (the test font's line is 12 units).
    EXPECT_NEAR(one.y - two.y, 2.0f * 12.0f / 480.0f, 1e-5f);
    EXPECT_EQ(one.colour, 0xFF4080FFu);  // doubled, clamped
    // A text far longer than a line is cut to the line's buffer.
    std::string longText(3000, 'x');
    g_text = longText.c_str();
    DrawFrame();
    ASSERT_EQ(Recorder().prompts.size(), 1u);
    EXPECT_EQ(Recorder().prompts[0].text.size(), (size_t)kGuiTextLineSize - 1);
    g_text = nullptr;
}

}  // namespace
