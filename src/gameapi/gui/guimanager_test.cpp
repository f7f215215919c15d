// The manager's frame cycle: the input record, the page queue, focus stack,
// open-window and death lists with their limits, back-out, clear, exit and
// editor requests, and the databanks.
#include "gameapi/gui/gui_testkit.h"
#include "gameapi/gui/guievent.h"

#include "testsupport/wait_testkit.h"
#include "vx2api/gamelib/vxbg.h"

namespace {

// Actions are plain functions with no user pointer, so what they record has to live at file scope.
// SetUp empties the list, which keeps one test's events out of the next.
std::vector<std::string> g_events;

// Writes one entry per fired event as "window:argument", for example "Options:o1". An argument
// without text gives a null pointer, which becomes an empty string here, because adding a null
// char pointer to a std::string is undefined.
void Note(GuiWindow* w, const GuiArg& a) {
    const char* t = GuiArgText(a);
    g_events.push_back(std::string(w->GetName()) + ":" + (t ? t : ""));
}

// The common fixture: it registers the recording action before a test loads its script, so that
// scripts can bind "Note" by name.
class GuiManagerTest : public GuiTest {
protected:
    void SetUp() override {
        GuiTest::SetUp();
        g_events.clear();
        GuiRegisterAction("Note", Note);
    }
    // n top-level windows W0.. in databank 0, z order by index unless given.
    void Windows(int n, f32 z = -1.0f) {
        GuiScriptWriter s;
        // With the default z, W3 gets z order 0.03, so a higher index lies nearer the top. A z of
        // zero or more gives every window that same value.
        for (int i = 0; i < n; ++i)
            s.Begin("Window").Name("W" + std::to_string(i)).Values("ZOrder", {z < 0 ? i * 0.01 : z}).End();
        ASSERT_EQ(LoadScript(0, s.Text()), 1);
    }
    // Looks the window up by name on every call, hidden databanks included. The result therefore
    // turns null once the window is destroyed, which the tests below rely on.
    GuiWindow* W(int i) { return m_->FindWindow(("W" + std::to_string(i)).c_str(), 1); }
    // The input words hold one bit per channel number, not pad masks: GUI_CHANNEL_ACCEPT is 2, so
    // its bit is 0x4.
    u32 Channel(int c) const { return 1u << c; }
};

TEST_F(GuiManagerTest, HeldDirectionTriggersAtOnceThenAfterTheDelayThenAtTheRate) {
    pad_->buttons = kGuiPadDown;
    std::vector<int> triggered;
    for (int frame = 0; frame < 8; ++frame) {
        m_->Process(0.1f);
        // The trigger bit comes and goes with the repeat timer, while the value stays at 1 for as
        // long as the direction is down.
        if (m_->input.trigger & Channel(GUI_CHANNEL_VERTICAL)) triggered.push_back(frame);
        EXPECT_EQ(m_->input.values[GUI_CHANNEL_VERTICAL], 1.0f);
    }
    // 0, 0.4, 0.5, 0.6 and 0.7 s.
    EXPECT_EQ(triggered, (std::vector<int>{0, 4, 5, 6, 7}));
    EXPECT_TRUE(m_->input.held & Channel(GUI_CHANNEL_VERTICAL));
    ReleaseAll();
    m_->Process(0.1f);
    EXPECT_TRUE(m_->input.released & Channel(GUI_CHANNEL_VERTICAL));
    EXPECT_FALSE(m_->input.held & Channel(GUI_CHANNEL_VERTICAL));
}

// Each case runs one frame with a raw stick byte and a button word and expects the combined
// horizontal value.
TEST_F(GuiManagerTest, StickDeadZoneAndDigitalPad) {
    struct Case {
        u8 stick;
        u32 buttons;
        f32 expected;
    };
    // The stick rests at 128 and the first 120 steps either way count as nothing; the remaining 8
    // are scaled to full range. So 248 is 120 off and gives 0, 252 gives (124 - 120) / 8 = 0.5,
    // and 0 gives -1. In the last case the stick is outside the dead zone and wins over the
    // opposite digital button.
    const Case cases[] = {{128, 0, 0.0f}, {248, 0, 0.0f}, {252, 0, 0.5f},
                          {0, 0, -1.0f},  {128, kGuiPadLeft, -1.0f}, {128, kGuiPadRight, 1.0f},
                          {4, kGuiPadRight, -0.5f}};
    for (const Case& c : cases) {
        pad_->sticks[0] = c.stick;
        pad_->buttons = c.buttons;
        m_->Process(kGuiTestFrame);
        EXPECT_EQ(m_->input.values[GUI_CHANNEL_HORIZONTAL], c.expected) << (int)c.stick << " " << c.buttons;
    }
}

TEST_F(GuiManagerTest, AcceptBackAndInfo) {
    // Accept pressed with back held: only accept is seen.
    Press(kGuiPadAccept | kGuiPadBack);
    m_->Process(kGuiTestFrame);
    EXPECT_TRUE(m_->input.pressed & Channel(GUI_CHANNEL_ACCEPT));
    EXPECT_FALSE(m_->input.held & Channel(GUI_CHANNEL_BACK));
    // The next frame accept is no longer pressed, back is held.
    pad_->pressed = 0;
    m_->Process(kGuiTestFrame);
    // Back was masked on the frame before, so its channel goes down only now and reports a press,
    // though the button itself has been down all along.
    EXPECT_TRUE(m_->input.pressed & Channel(GUI_CHANNEL_BACK));
    EXPECT_FALSE(m_->input.held & Channel(GUI_CHANNEL_ACCEPT));
    ReleaseAll();
    // 0x4 is one of the bits in kGuiPadShoulders, which drive the fast channel. Info and fast can
    // be held together, unlike accept and back.
    Press(kGuiPadInfo | 0x4);
    m_->Process(kGuiTestFrame);
    EXPECT_TRUE(m_->input.held & Channel(GUI_CHANNEL_INFO));
    EXPECT_TRUE(m_->input.held & Channel(GUI_CHANNEL_FAST));

    // With the button swap, 0x20 accepts and 0x40 backs out.
    ReleaseAll();
    m_->Process(kGuiTestFrame);
    m_->buttonSwap = 1;
    Press(0x20);
    m_->Process(kGuiTestFrame);
    EXPECT_TRUE(m_->input.pressed & Channel(GUI_CHANNEL_ACCEPT));
    ReleaseAll();
    m_->Process(kGuiTestFrame);
    // Only the held word is set, since back is read from held buttons. Without the swap 0x40 is
    // the accept mask, so this also shows that the bit has changed sides.
    pad_->buttons = 0x40;
    m_->Process(kGuiTestFrame);
    EXPECT_TRUE(m_->input.held & Channel(GUI_CHANNEL_BACK));
    EXPECT_FALSE(m_->input.held & Channel(GUI_CHANNEL_ACCEPT));
}

TEST_F(GuiManagerTest, FrozenOrBlockedFramesKeepTheInputReset) {
    // An override of zero freezes GUI time; a negative one, the default, lets the real frame time
    // through.
    m_->frameTimeOverride = 0.0f;
    Press(kGuiPadAccept);
    pad_->buttons |= kGuiPadDown;
    Frames(3);
    EXPECT_EQ(m_->input.held, 0u);
    EXPECT_EQ(m_->input.pressed, 0u);
    // The reset record is not all zeroes: the repeat delay is put back to its default, so that
    // repeats work again once input returns.
    EXPECT_EQ(m_->input.repeatDelay, kGuiRepeatDelay);
    m_->frameTimeOverride = -1.0f;
    // The manager keeps the address of this local, so it has to be detached again before the test
    // returns.
    u32 editor = 1;
    m_->SetEditorActiveWord(&editor);
    Frames(1);
    EXPECT_EQ(m_->input.held, 0u);
    editor = 0;
    m_->SetInputDisabled(1);
    Frames(1);
    EXPECT_EQ(m_->input.held, 0u);
    m_->SetInputDisabled(0);
    Frames(1);
    // The direction was never let go, so the first unblocked frame picks it up again from the pad.
    EXPECT_TRUE(m_->input.held & Channel(GUI_CHANNEL_VERTICAL));
    m_->SetEditorActiveWord(nullptr);
}

TEST_F(GuiManagerTest, PageQueueFocusStackAndListLimits) {
    Windows(40);
    // The page queue holds 8; the ninth page is dropped.
    for (int i = 0; i < kGuiPageSlots; ++i) EXPECT_EQ(m_->QueuePage(W(i)), i);
    EXPECT_EQ(m_->QueuePage(W(8)), kGuiPageSlots);
    Frames(1);
    EXPECT_EQ(m_->openCount, 8);
    EXPECT_FALSE(W(8)->IsOpen());
    for (GuiWindow* p : m_->pageQueue) EXPECT_EQ(p, nullptr);

    // The focus stack: the top is not pushed twice; the eighth entry falls
    // off when a ninth comes.
    m_->PushFocus(W(0));
    m_->PushFocus(W(0));
    EXPECT_EQ(m_->focus[1], nullptr);
    // Eight more pushes on top of W0 make nine entries for eight places. W0 at the bottom is lost,
    // W8 is on top and W1 is last.
    for (int i = 1; i < 9; ++i) m_->PushFocus(W(i));
    EXPECT_EQ(m_->focus[0], W(8));
    EXPECT_EQ(m_->focus[7], W(1));
    m_->PopFocus();
    EXPECT_EQ(m_->focus[0], W(7));
    EXPECT_EQ(m_->focus[7], nullptr);

    // 32 open windows at most: the others neither process nor draw.
    for (int i = 0; i < 40; ++i) W(i)->Open(1);
    EXPECT_EQ(m_->openCount, kGuiOpenMax);
    EXPECT_TRUE(W(39)->IsOpen());
    EXPECT_EQ(m_->TopOpenWindow(), W(31));
    DrawFrame();

    // 32 on the death list at most.
    for (int i = 0; i < 40; ++i) m_->GiveDeathSentence(W(i));
    EXPECT_EQ(m_->deathCount, kGuiDeathMax);
    Frames(1);
    EXPECT_EQ(m_->deathCount, 0);
    EXPECT_EQ(W(0), nullptr);
    EXPECT_NE(W(35), nullptr);
    EXPECT_EQ(m_->Databank(0)->lists[GUI_LIST_WINDOWS].count, 8);

    // The display stack holds 16; further pushes are ignored.
    m_->displayDepth = 0;
    // The x value carries the push number. The sixteenth push has x 15, and finding it on top
    // shows that later pushes did not overwrite the last level.
    for (int i = 0; i < 20; ++i) m_->PushDisplay((f32)i, 0, 1, 1, 1, 1, 0);
    EXPECT_EQ(m_->displayDepth, kGuiDisplayDepth);
    EXPECT_EQ(m_->TopDisplay().x, 15.0f);
}

TEST_F(GuiManagerTest, EqualZOrderOpensOnTopOfTheEarlier) {
    Windows(3, 0.5f);
    W(2)->Open(1);
    W(0)->Open(1);
    W(1)->Open(1);
    ASSERT_EQ(m_->openCount, 3);
    EXPECT_EQ(m_->open[0], W(2));
    EXPECT_EQ(m_->open[2], W(1));
    // The table is sorted on insertion, and writing the field moves nothing by itself. The window
    // has to be taken out and added again to find its new place at the bottom.
    W(0)->zOrder = 0.1f;
    m_->RemoveOpenWindow(W(0));
    m_->AddOpenWindow(W(0));
    EXPECT_EQ(m_->open[0], W(0));
    // Adding a window that is already in the table changes nothing.
    m_->AddOpenWindow(W(0));
    EXPECT_EQ(m_->openCount, 3);
}

TEST_F(GuiManagerTest, BackOutClosesThePageAndOpensItsBackPage) {
    GuiScriptWriter s;
    s.Begin("Window").Name("Menu").Event("OnBackout", "Note", "m1").End();
    s.Begin("Window").Name("Options").Event("OnBackout", "Note", "o1").Line("Animation", {"linear", "0.25"});
    s.Begin("Window").Name("Button").End();
    s.End();
    ASSERT_EQ(LoadScript(0, s.Text()), 1);
    GuiWindow* menu = m_->FindWindow("Menu", 0);
    GuiWindow* options = m_->FindWindow("Options", 0);
    options->backPage = menu;
    options->Open(1);
    // Five test frames of 0.0625 s make 0.3125 s, enough for the 0.25 s opening animation to
    // finish before the back-out begins.
    Frames(5);
    // The request names a child window. The back-out climbs to its page, so OnBackout fires on
    // Options and not on the button.
    m_->backOutRequest = Window("Button");
    Frames(1);
    EXPECT_TRUE(m_->flags & kGuiBackingOut);
    EXPECT_TRUE(options->IsClosing());
    EXPECT_TRUE(menu->IsOpen());
    EXPECT_EQ(g_events, (std::vector<std::string>{"Options:o1"}));
    EXPECT_EQ(m_->backOutRequest, nullptr);
    Frames(6);  // the animation has ended: so has the back-out
    EXPECT_FALSE(options->IsOpen());
    EXPECT_FALSE(m_->flags & kGuiBackingOut);

    // Without a back page only OnBackout fires; BackOut follows a chain.
    g_events.clear();
    m_->BackOut(menu, 1);
    EXPECT_EQ(g_events, (std::vector<std::string>{"Menu:m1"}));
    GuiWindow* button = Window("Button");
    options->backPage = menu;
    menu->backPage = button;  // any window will do as a page here
    options->SetOpenNow(1);
    // Three levels are asked for, but the chain has two links, Options to Menu to Button. The last
    // page of the chain is the one queued.
    m_->BackOut(Window("Button"), 3);
    EXPECT_EQ(m_->pageQueue[0], button);
}

TEST_F(GuiManagerTest, CloseAllButAndCloseAllExcept) {
    Windows(4);
    for (int i = 0; i < 4; ++i) W(i)->Open(1);
    m_->QueuePage(W(3));
    // This one spares the page queue, so W3 is closed but still waits in its slot. CloseAllExcept
    // below empties the queue as well, and with null it spares no window.
    m_->CloseAllBut(W(1));
    EXPECT_EQ(m_->openCount, 1);
    EXPECT_EQ(m_->open[0], W(1));
    EXPECT_EQ(m_->pageQueue[0], W(3));
    m_->CloseAllExcept(nullptr);
    EXPECT_EQ(m_->openCount, 0);
    EXPECT_EQ(m_->pageQueue[0], nullptr);
    EXPECT_EQ(m_->OpenWindow("W2", 1), 1);
    EXPECT_EQ(m_->OpenWindow("Nope", 1), 0);
    EXPECT_TRUE(W(2)->IsOpen());
}

TEST_F(GuiManagerTest, ClearExitAndEditorRequests) {
    Windows(2);
    W(0)->Open(1);
    m_->flags |= kGuiClearPending;
    Frames(1);
    EXPECT_EQ(W(0), nullptr);
    EXPECT_EQ(m_->openCount, 0);
    EXPECT_FALSE(m_->flags & (kGuiClearPending | kGuiLoaded));

    // The built-in requests, bound by name as scripts bind them.
    GuiScriptWriter s;
    s.Begin("Window").Name("Edit").Event("OnActivate", "startEditor").End();
    s.Begin("Window").Name("Quit").Event("OnActivate", "ExitGUI").End();
    ASSERT_EQ(LoadScript(0, s.Text()), 1);
    u32 editor = 0;
    m_->SetEditorActiveWord(&editor);
    m_->FindWindow("Edit", 0)->Open(1);
    // Opening fires OnActivate at once, but the action only raises a flag. The next frame writes
    // the editor word, lowers the flag and turns drawing off.
    EXPECT_TRUE(m_->flags & kGuiStartEditor);
    Frames(1);
    EXPECT_EQ(editor, 1u);
    EXPECT_FALSE(m_->flags & (kGuiDrawEnabled | kGuiStartEditor));
    m_->SetEditorActiveWord(nullptr);

    // Drawing is switched back on so that the empty picture below can come only from the exit.
    m_->flags |= kGuiDrawEnabled;
    m_->FindWindow("Quit", 0)->Open(1);
    m_->timer = 1.0f;
    Frames(1);
    EXPECT_EQ(m_->timer, 1.0f);  // nothing runs any more
    DrawFrame();
    EXPECT_TRUE(Recorder().prims.empty());
    EXPECT_EQ(Recorder().coordDepth, 0);

    const char* tip = nullptr;
    m_->tooltip = "GUI_TIP";
    // The query writes its answer through the pointer and needs no window. It hands back the
    // tooltip string as it was set.
    m_->FindQuery("gettooltip")->function(nullptr, &tip, 0);
    EXPECT_STREQ(tip, "GUI_TIP");
}

TEST_F(GuiManagerTest, TimersAndTheTextRing) {
    m_->timer = 0.1f;
    m_->pulseTimer = 0.1f;
    Windows(1);
    m_->pulseWindow = W(0);
    Frames(1);
    // One frame takes 0.0625 s off 0.1 s. The second would go below zero, so the timer stops at 0,
    // and the pulse window is dropped when its own timer runs out.
    EXPECT_FLOAT_EQ(m_->timer, 0.0375f);
    Frames(1);
    EXPECT_EQ(m_->timer, 0.0f);
    EXPECT_EQ(m_->pulseWindow, nullptr);
    char* first = m_->NextTextBuffer();
    // With the first call this makes 42, one full round, so the next call returns the first buffer
    // again. A returned string lasts only until the ring comes round, and drawing a frame restarts
    // the count.
    for (int i = 1; i < kGuiTextRingCount; ++i) m_->NextTextBuffer();
    EXPECT_EQ(m_->NextTextBuffer(), first);
    DrawFrame();
    EXPECT_EQ(m_->textRingCounter, 0u);
}

TEST_F(GuiManagerTest, UnloadingADatabankDropsWhatOtherDatabanksPointAt) {
    GuiScriptWriter styles;
    styles.Begin("Icon").Name("Shared").End().Begin("Style").Name("Look").Colour("BackgroundColour", 0x80FFFFFF).End();
    styles.Begin("Window").Name("Back").End();
    ASSERT_EQ(LoadScript(2, styles.Text(), "gui/styles.gui"), 1);
    GuiScriptWriter page;
    // Page databank 0 now refers to databank 2 in four ways: style, icon, back page and an event
    // argument that names a window. Style and icon names match regardless of case.
    page.Begin("Window").Name("User").Line("Style", {"look"}).Line("Icon", {"shared"}).Event("OnActivate", "Note", "Back").End();
    ASSERT_EQ(LoadScript(0, page.Text(), "gui/page.gui"), 1);
    GuiWindow* user = m_->FindWindow("User", 0);
    EXPECT_EQ(user->styles[0], m_->FindStyle("look"));
    user->backPage = m_->FindWindow("Back", 0);
    m_->UnloadDatabank(2);
    EXPECT_EQ(user->styles[0], nullptr);
    EXPECT_EQ(user->icon, nullptr);
    EXPECT_EQ(user->backPage, nullptr);
    EXPECT_EQ(user->events->events[0].argument.kind, GUI_ARG_NONE);
    // Firing the event and drawing exercise the cleared references: nothing may still follow a
    // pointer into the emptied databank.
    user->Open(1);
    DrawFrame();
    EXPECT_EQ(m_->FindStyle("look"), nullptr);
}

// The level loader loads a databank on the worker while the loading screen
// processes and draws the GUI: the load runs on the main thread between two
// frames, so the windows released before it are destroyed once and the
// flags it sets (menu sounds among them) are not lost to the frame's write.
TEST_F(GuiManagerTest, ALoadFromAWorkerJobRunsOnTheMainThreadBetweenFrames) {
    Windows(3);
    W(0)->Open(1);
    W(1)->Open(1);
    Frames(1);
    // The job function converts to a plain function pointer and so can capture nothing; statics
    // let it report back. They are atomic because both threads use them, and are set again below
    // in case the test runs more than once in a process.
    static std::atomic<int> loaded{0};
    static std::atomic<int> loadedOnWorker{-1};
    loaded = 0;
    struct Job {
        GuiManager* m;
        u8** cursor;
        u8* end;
    } job{m_, &cursor_, arena_ + kArenaBytes};
    // The queue is given the bytes of this pointer, not the Job itself. The Job stays on this
    // stack frame, which the wait below keeps alive until the work is done.
    Job* handed = &job;
    GuiScriptWriter page;
    page.Begin("Window").Name("Loaded").End();
    Put("gui/loaded.gui", page.Text());
    VxBGStart();
    ASSERT_NE(VxBGQueueData(
                  [](VxBGJob* j) {
                      Job* at = *reinterpret_cast<Job**>(j->arguments);
                      loadedOnWorker = VxBGIsWorkerThread();
                      const int ok = at->m->Load(1, at->cursor, at->end, "gui/loaded.gui", 0);
                      at->m->UnloadDatabank(0);  // what a level change does to the old pages
                      // Failure gets its own value, 2, so the wait ends in either case and the
                      // check afterwards tells them apart.
                      loaded = ok ? 1 : 2;
                  },
                  nullptr, &handed, sizeof handed),
              nullptr);
    // The loading screen's frames.
    ASSERT_TRUE(testsupport::WaitUntil([&] {
        // The frames have to keep coming while the job waits, because the load is carried out
        // between them.
        Frames(1);
        DrawFrame();
        VxBGWaitStep();
        return loaded.load() != 0;
    }));
    EXPECT_EQ(loadedOnWorker.load(), 1);
    EXPECT_EQ(loaded.load(), 1);
    EXPECT_NE(m_->FindWindow("Loaded", 1), nullptr);
    EXPECT_EQ(W(0), nullptr);
    Frames(1);
    DrawFrame();
    EXPECT_TRUE(reports_.empty());
}

TEST_F(GuiManagerTest, WidescreenTextFactorAndVirtualSize) {
    m_->SetWidescreen(1);
    EXPECT_FLOAT_EQ(m_->textFactorX, 9.0f / 16.0f);
    m_->SetWidescreen(2);
    EXPECT_FLOAT_EQ(m_->textFactorX, 10.0f / 16.0f);
    m_->SetWidescreen(0);
    EXPECT_EQ(m_->textFactorX, 1.0f);
    m_->SetVirtualSize(320, 240);
    EXPECT_FLOAT_EQ(m_->scaleX, 1.0f / 320.0f);
    // The wide scale is worked out even with widescreen off: three quarters of the normal one, the
    // ratio of 4:3 to 16:9.
    EXPECT_FLOAT_EQ(m_->wideScaleX, 0.75f / 320.0f);
    // A zero width has no reciprocal to scale by. The call is refused as a whole and the earlier
    // size stays.
    m_->SetVirtualSize(0, 240);
    EXPECT_TRUE(Reported("virtual screen 0 x 240 refused"));
    EXPECT_EQ(m_->virtualWidth, 320.0f);
}

}  // namespace
