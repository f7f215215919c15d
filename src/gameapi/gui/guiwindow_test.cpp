// Windows: opening and closing with their animations, Timeout, Hold,
// Depends, the back-out direction, states, positions and hit tests.
#include "gameapi/gui/gui_testkit.h"
#include "gameapi/gui/guievent.h"

namespace {

// Global because Note is a plain function with no fixture to write to. It outlives each test, so
// SetUp empties it; otherwise events of an earlier test would show up in the next comparison.
std::vector<std::string> g_events;

// Each entry is the window name, a colon and the argument of the script's event line, so "OnOpened
// Note opened" on page P records "P:opened".
void Note(GuiWindow* w, const GuiArg& a) { g_events.push_back(std::string(w->GetName()) + ":" + GuiArgText(a)); }

class GuiWindowTest : public GuiTest {
protected:
    void SetUp() override {
        // The base fixture is set up first, and Note is registered before a test loads a page
        // whose event lines name it.
        GuiTest::SetUp();
        g_events.clear();
        GuiRegisterAction("Note", Note);
    }
    // A page "P" with the given extra lines.
    GuiWindow* Page(const std::string& lines, const char* name = "P", int bank = 0) {
        // End follows the given lines directly, so each of them must bring its own line break, or
        // End would join the last one.
        std::string text = std::string("Begin Window\r\nName ") + name + "\r\nSize 100 50\r\n" + lines + "End\r\n";
        // EXPECT and not ASSERT, since a gtest ASSERT returns without a value and cannot stand in
        // a function that returns a pointer. After a failed load the lookup below still runs.
        EXPECT_EQ(LoadScript(bank, text, std::string("gui/") + name + ".gui"), 1);
        return m_->FindWindow(name, 0);
    }
};

TEST_F(GuiWindowTest, TimeoutClosesTheWindowAndReopeningResetsTheAge) {
    GuiWindow* w = Page("Timeout 2\r\n");
    w->Open(1);
    EXPECT_TRUE(w->IsOpen());
    EXPECT_EQ(m_->TopOpenWindow(), w);
    Frames(32);  // 2.0 s: the age has not passed the timeout yet
    EXPECT_TRUE(w->IsOpen());
    Frames(1);
    EXPECT_FALSE(w->IsOpen());
    EXPECT_EQ(m_->openCount, 0);

    w->Open(1);
    // A frame is 1/16 s, so these 20 frames use up 1.25 s of the timeout. Without the reset the
    // window would close 13 frames later, inside the next 32.
    Frames(20);
    w->Open(1);  // already open: only the age starts again
    Frames(32);
    EXPECT_TRUE(w->IsOpen());
    Frames(1);
    EXPECT_FALSE(w->IsOpen());
}

TEST_F(GuiWindowTest, OpeningTwiceDoesNotRestartTheAnimation) {
    // Position takes the open pair and then the from pair: x runs from 0 to 100 in one second and
    // is 0 + 0.5 * 100 = 50 at half progress.
    GuiWindow* w = Page("Animation linear 1\r\nPosition 100 0 0 0\r\nOnActivate Note act\r\nOnOpened Note opened\r\n");
    w->Open(1);
    EXPECT_EQ(w->x, 0.0f);  // from the from value
    EXPECT_TRUE(m_->flags & kGuiInputBlocked);
    Frames(8);  // half a second
    EXPECT_FLOAT_EQ(w->progress, 0.5f);
    EXPECT_FLOAT_EQ(w->x, 50.0f);
    w->Open(1);
    EXPECT_FLOAT_EQ(w->progress, 0.5f);
    // With the first 8 this makes 17 frames, one more than the 16 that last a second. The second
    // Open must not add another "act" to the events.
    Frames(9);
    EXPECT_EQ(w->direction, 0.0f);
    EXPECT_EQ(w->x, 100.0f);
    EXPECT_EQ(g_events, (std::vector<std::string>{"P:act", "P:opened"}));
}

TEST_F(GuiWindowTest, EasingCurves) {
    struct Case {
        s32 kind;
        f32 t, expected;
    };
    // Accelerate and decelerate mirror each other: at 0.5 they give 0.2929 and 0.7071, which add
    // up to 1. Judder follows the linear value at the point tested here.
    const Case cases[] = {
        {GUI_ANIM_LINEAR, 0.25f, 0.25f},       {GUI_ANIM_JUDDER, 0.75f, 0.75f},
        {GUI_ANIM_DECELERATE, 0.5f, 0.70710677f}, {GUI_ANIM_ACCELERATE, 0.5f, 0.29289323f},
        {GUI_ANIM_DECELERATE, 1.0f, 1.0f},     {GUI_ANIM_ACCELERATE, 0.0f, 0.0f},
    };
    for (const Case& c : cases) EXPECT_NEAR(GuiEase(c.kind, c.t), c.expected, 1e-3f) << c.kind << " " << c.t;
}

TEST_F(GuiWindowTest, HoldStopsTheClosingAtOnePercentAndStays) {
    // Alpha is 1 when open and 0 at both ends, so a closing held at progress 0.01 leaves alpha at
    // 0.01.
    GuiWindow* w = Page("Animation linear 1\r\nAlpha 1 0 0\r\nHold\r\nNoBlockInput\r\n");
    w->Open(1);
    Frames(17);
    ASSERT_EQ(w->direction, 0.0f);
    w->Open(0);
    // 40 frames are 2.5 s, well past the one-second closing, so the window is still open because
    // of Hold and not for lack of time.
    Frames(40);
    EXPECT_TRUE(w->IsOpen());
    EXPECT_TRUE(w->IsClosing());
    EXPECT_FLOAT_EQ(w->progress, kGuiHoldProgress);
    EXPECT_NEAR(w->alpha, 0.01f, 1e-6f);
    EXPECT_EQ(m_->TopOpenWindow(), w);
}

TEST_F(GuiWindowTest, ClosingAnimationEndsClosedAndLeavesTheOpenList) {
    GuiWindow* w = Page("Animation accelerate 0.5\r\nOnClosing Note closing\r\nOnDeActivate Note gone\r\n");
    w->Open(1);
    Frames(9);
    w->Open(0);
    EXPECT_TRUE(w->IsClosing());
    // Half a second is exactly 8 frames, so the closing must end on the last of them. "gone" comes
    // after "closing" because deactivation waits for the animation.
    Frames(8);
    EXPECT_FALSE(w->IsOpen());
    EXPECT_EQ(m_->openCount, 0);
    EXPECT_EQ(g_events, (std::vector<std::string>{"P:closing", "P:gone"}));
}

TEST_F(GuiWindowTest, BackingOutAPageOpensFromItsToValues) {
    // The three pairs are open, from and to: x is 100 when open, -200 at the from end and 300 at
    // the to end.
    GuiWindow* w = Page("Animation linear 1\r\nPosition 100 0 -200 0 300 0\r\n");
    m_->flags |= kGuiBackingOut;
    w->Open(1);
    m_->flags |= kGuiInputBlocked;  // the back-out lasts while the animation blocks input
    // A frame time of zero leaves progress at 0, so x shows the starting end alone. Changing only
    // the back-out flag then switches that end from 300 to -200.
    w->Animate(0.0f);
    EXPECT_EQ(w->x, 300.0f);
    m_->flags &= ~kGuiBackingOut;
    w->Animate(0.0f);
    EXPECT_EQ(w->x, -200.0f);
}

TEST_F(GuiWindowTest, DependsOnPreviousWaitsForTheSiblingToOpen) {
    GuiScriptWriter s;
    s.Begin("Window").Name("Page").Size(300, 300);
    s.Begin("Window").Name("First").Line("Animation", {"linear", "0.5"}).End();
    s.Begin("Window").Name("Second").Line("Animation", {"linear", "0.5"}).Line("Depends", {"previous"}).End();
    s.End();
    ASSERT_EQ(LoadScript(0, s.Text()), 1);
    GuiWindow* first = Window("First");
    GuiWindow* second = Window("Second");
    ASSERT_EQ(second->dependsOn, first);
    m_->FindWindow("Page", 0)->Open(1);
    // Opening the page opens its children too. After 0.25 s the first is halfway through its 0.5
    // s, while the second has not moved.
    Frames(4);
    EXPECT_EQ(second->progress, 0.0f);
    EXPECT_GT(first->progress, 0.0f);
    Frames(5);  // the first has opened: the second starts
    EXPECT_EQ(first->direction, 0.0f);
    EXPECT_GT(second->progress, 0.0f);
    EXPECT_TRUE(second->IsOpening());
}

TEST_F(GuiWindowTest, ChildrenKindKeepsTheParentUntilItsChildrenClosed) {
    GuiScriptWriter s;
    s.Begin("Window").Name("Page");
    s.Begin("Window").Name("Slide").Line("Animation", {"linear", "0.5"}).End();
    s.End();
    ASSERT_EQ(LoadScript(0, s.Text()), 1);
    GuiWindow* page = m_->FindWindow("Page", 0);
    // The page has no Animation line of its own; the animated child gave it this kind, which makes
    // it wait for its children.
    ASSERT_EQ(page->animation, GUI_ANIM_CHILDREN);
    page->Open(1);
    Frames(10);
    EXPECT_TRUE(page->IsSettled());
    page->Open(0);
    // A quarter of a second is half of the child's closing, so both windows must still be open.
    // Six more frames carry it past 0.5 s.
    Frames(4);
    EXPECT_TRUE(page->IsOpen());
    EXPECT_TRUE(Window("Slide")->IsOpen());
    Frames(6);
    EXPECT_FALSE(page->IsOpen());
    EXPECT_FALSE(Window("Slide")->IsOpen());
}

TEST_F(GuiWindowTest, DeselectedFiresOnceWhenASelectedWindowIsEnabled) {
    GuiWindow* w = Page("State SELECTED\r\nOnDeselected Note off\r\n");
    w->SetState(GUI_STATE_ENABLED);
    // The window is already enabled here, so this call is no change of state and must not fire the
    // event again.
    w->SetState(GUI_STATE_ENABLED);
    EXPECT_EQ(g_events, (std::vector<std::string>{"P:off"}));
}

TEST_F(GuiWindowTest, StateQueryDecidesEnabledAndDisabled) {
    // Static, so that the lambda can read it without a capture and the loop can change the answer
    // between calls.
    static s32 enabled;
    GuiRegisterQuery("IsOn", [](GuiWindow*, void* v, s32) { *static_cast<s32*>(v) = enabled; });
    GuiWindow* w = Page("State ? IsOn\r\n");
    struct Case {
        s32 enabled, requested, expected;
    };
    // The query settles whether the state is a disabled one, and the request supplies only the
    // selected bit. Requesting 3 while enabled gives 1, and requesting 0 while disabled gives 2.
    const Case cases[] = {{1, 1, 1}, {1, 3, 1}, {1, 0, 0}, {1, 2, 0}, {0, 1, 3}, {0, 0, 2}, {0, 3, 3}};
    for (const Case& c : cases) {
        enabled = c.enabled;
        w->SetState(c.requested);
        EXPECT_EQ(w->state, c.expected) << c.enabled << " " << c.requested;
    }
}

TEST_F(GuiWindowTest, SetPositionGlidesWithAnAnimationAndJumpsWithout) {
    GuiWindow* w = Page("Animation linear 1\r\nPosition 10 20\r\n");
    GuiWindow* plain = Page("Position 10 20\r\n", "Q", 1);
    w->SetOpenNow(1);
    plain->SetOpenNow(1);
    plain->SetPosition(50, 60);
    EXPECT_EQ(plain->GetX(), 50.0f);
    // The jump moves the from value along with the current one.
    EXPECT_EQ(plain->yValues.from, 60.0f);
    w->SetPosition(110, 20);
    Frames(8);
    // Half of the way from 10 to 110 is 10 + 50 = 60.
    EXPECT_FLOAT_EQ(w->GetX(), 60.0f);
    Frames(9);
    EXPECT_EQ(w->GetX(), 110.0f);
}

TEST_F(GuiWindowTest, HitTestsFindTheWindowUnderThePoint) {
    GuiScriptWriter s;
    // On screen the page covers x 100 to 300 and y 100 to 200, and the button x 110 to 160 and y
    // 110 to 130. The point (120, 115) lies in both, and the child is found before its parent.
    s.Begin("Window").Name("Page").Position(100, 100).Size(200, 100);
    s.Begin("Window").Name("Button").Position(10, 10).Size(50, 20).End();
    s.End();
    // Turned by a quarter about (50, 10), the 100 by 20 box covers x 40 to 60 and y -40 to 60. So
    // (50, 40) is inside and (90, 10) outside, while the plain HitTest ignores the angle and finds
    // (90, 10).
    s.Begin("Window").Name("Turned").Position(0, 0).Size(100, 20).Values("Pivot", {50, 10}).Values("Angle", {16384}).End();
    ASSERT_EQ(LoadScript(0, s.Text()), 1);
    GuiWindow* page = m_->FindWindow("Page", 0);
    page->SetOpenNow(1);
    int skip = 0;
    EXPECT_EQ(page->HitTest(120, 115, &skip), Window("Button"));
    skip = 1;
    EXPECT_EQ(page->HitTest(120, 115, &skip), page);  // the second window under the point
    // Set again before the next test, because HitTest takes skip by pointer and can change it.
    skip = 0;
    EXPECT_EQ(page->HitTest(250, 150, &skip), page);
    EXPECT_EQ(page->HitTest(100, 150, &skip), nullptr);  // on the edge: outside
    GuiWindow* turned = Window("Turned");
    turned->SetOpenNow(1);
    skip = 0;
    EXPECT_EQ(turned->HitTestRotated(50, 40, &skip), turned);  // a quarter turn about the centre
    EXPECT_EQ(turned->HitTestRotated(90, 10, &skip), nullptr);
    EXPECT_EQ(turned->HitTest(90, 10, &skip), turned);
}

TEST_F(GuiWindowTest, AbsolutePositionAndIndexAmongSiblings) {
    GuiScriptWriter s;
    s.Begin("Window").Name("Page").Position(100, 50);
    s.Begin("Window").Name("A").Position(5, 6).End();
    s.Begin("Window").Name("B").Position(7, 8);
    s.Begin("Window").Name("C").Position(1, 1).End();
    s.End();
    s.End();
    ASSERT_EQ(LoadScript(0, s.Text()), 1);
    // Each ancestor's position is added: 1 + 7 + 100 = 108 across and 1 + 8 + 50 = 59 down.
    EXPECT_EQ(Window("C")->AbsoluteX(), 108.0f);
    EXPECT_EQ(Window("C")->AbsoluteY(), 59.0f);
    // Both siblings have the default z order, and equal ones keep their script order, so A comes
    // before B.
    EXPECT_EQ(Window("A")->GetIndex(), 0);
    EXPECT_EQ(Window("B")->GetIndex(), 1);
    EXPECT_EQ(GuiGetRootWindow(Window("C")), m_->FindWindow("Page", 0));
}

TEST_F(GuiWindowTest, UseCountsFollowActivation) {
    GuiScriptWriter s;
    s.Begin("Image").Name("Img").File("gui\\img").End();
    s.Begin("Icon").Name("Ic").Line("Image", {"img"}).End();
    s.Begin("Style").Name("St").Line("BackgroundIcon", {"ic"}).End();
    // The names are written in another case than where they were defined, so the lookups must
    // ignore case.
    s.Begin("Window").Name("W").Line("Icon", {"ic"}).Line("Style", {"st"}).End();
    ASSERT_EQ(LoadScript(0, s.Text()), 1);
    GuiImage* img = m_->FindImage("img");
    GuiWindow* w = m_->FindWindow("W", 0);
    w->SetOpenNow(1);
    // The single Style line fills all four states, and each counts its background icon: 1 + 4 = 5.
    // Closing must take back the same five.
    EXPECT_EQ(img->useCount, 5);  // the icon and the background icon of four styles
    w->SetOpenNow(0);
    EXPECT_EQ(img->useCount, 0);
    // A raise at 255 must give 129, so the count neither passes 255 nor falls to 0.
    img->useCount = 255;
    GuiIconUseRaise(m_->FindIcon("ic"));
    EXPECT_EQ(img->useCount, 129);
}

}  // namespace
