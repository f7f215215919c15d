// The editors menu and the runs of the editors chosen in it, and the
// timings editor: the entry points in their order, the update results that
// end a run or leave the editors, refused registrations, the disabled flag;
// the timings menu's choices and what they do to the things' switches and
// the time bars.
#include "game/editors/editorhost.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/editors/editors_testkit.h"
#include "game/editors/timingseditor.h"
#include "game/shell/renderhooks.h"
#include "game/shell/shell_testkit.h"
#include "game/shell/thing.h"
#include "gameapi/edtools/edui.h"

namespace {

constexpr f32 kFrame = 0.125f;
// Pad button masks, tested as bits of VxPad's pressed and buttons words.
constexpr u32 kCross = 0x40, kTriangle = 0x10, kDown = 0x4000;

// The descriptors' entry points are lambdas without captures, so they can report only through
// globals: each logs its name here, and the updates of kFull and kBare return g_result. A test
// sets g_result before the frame that should see it.
std::vector<std::string> g_calls;
int g_result = 0;
void Call(const char* c) { g_calls.push_back(c); }

const EditorDescriptor kFull = {
    "Full",
    [] { Call("init"); },
    [] { Call("shutdown"); },
    [] { Call("enter"); },
    [] { Call("leave"); },
    {'f', 'u', 'l', 'l'},
    [](f32, VxPad*) {
        Call("update");
        return g_result;
    },
    [] { Call("draw"); },
    nullptr,
    0,
};
// Only the update is given. The null entry points check that the host gets through a whole run
// without calling them.
const EditorDescriptor kBare = {
    "Bare", nullptr, nullptr, nullptr, nullptr, {'b', 'a', 'r', 'e'},
    [](f32, VxPad*) {
        Call("bare update");
        return g_result;
    },
    nullptr, nullptr, 0,
};
const EditorDescriptor kOff = {
    "Off", nullptr, nullptr, nullptr, nullptr, {'o', 'f', 'f', 0}, [](f32, VxPad*) { return 0; }, nullptr, nullptr,
    EDITOR_FLAG_DISABLED,
};

class HostTest : public ::testing::Test {
protected:
    // The pad starts with nothing held, so the first button a test gives counts as a fresh press.
    void SetUp() override {
        edtest::EditorsReset();
        VxReportSetSink(edtest::KeepReport);
        g_calls.clear();
        g_result = 0;
        pad_ = VxPad{};
    }
    void TearDown() override {
        edtest::EditorsReset();
        VxReportSetSink(nullptr);
    }
    // One host frame, update then draw. The edge must be taken before buttons is overwritten: 0x40
    // after an idle frame gives pressed 0x40, and held for a second frame it gives 0x40 & ~0x40 =
    // 0.
    int Frame(u32 held = 0) {
        pad_.pressed = held & ~pad_.buttons;
        pad_.buttons = held;
        const int r = EditorHostFrame(kFrame, &pad_);
        EditorHostDraw();
        return r;
    }
    // A press frame and a release frame, so that the next Tap of the same button is an edge again.
    // The first non-zero result is kept, whichever frame gave it.
    int Tap(u32 bits) {
        const int r = Frame(bits);
        const int after = Frame();
        return r ? r : after;
    }
    VxPad pad_;
};

TEST_F(HostTest, ARunCallsTheEntryPointsInOrderAndEndsOnItsResult) {
    ASSERT_EQ(EditorsRegisterEditor(&kFull), 0);
    ASSERT_EQ(EditorsRegisterEditor(&kBare), 1);
    eduiMenu* m = EditorHostMenu();
    ASSERT_NE(m, nullptr);
    EXPECT_STREQ(m->first->name, "Full");
    EXPECT_STREQ(m->first->next->name, "Bare");

    Tap(kCross);  // the first entry: started and drawn in the frame chosen
    // The press frame gives init, enter and draw with no update; the update and the second draw
    // come from Tap's release frame.
    EXPECT_EQ(g_calls, (std::vector<std::string>{"init", "enter", "draw", "update", "draw"}));
    g_calls.clear();
    g_result = 1;  // ends the run: back to the menu, the editors stay
    EXPECT_EQ(Frame(), 0);
    // Frame still calls EditorHostDraw after the run has ended, but the editor is not drawn again.
    EXPECT_EQ(g_calls, (std::vector<std::string>{"update", "leave"}));
    EXPECT_EQ(eduiRunningDescriptor(), nullptr);
    g_calls.clear();
    // Back to 0 before the tap, or the update in its release frame would end the new run at once.
    g_result = 0;
    Tap(kCross);  // again: init ran once
    EXPECT_EQ(g_calls.front(), "enter");
    g_result = 2;  // ends the run and leaves the editors, in the same frame
    g_calls.clear();
    EXPECT_EQ(Frame(), 1);
    EXPECT_EQ(g_calls, (std::vector<std::string>{"update", "leave"}));
    EXPECT_EQ(eduiRunningDescriptor(), nullptr);

    // One without a leave: the run just ends.
    g_result = 0;
    g_calls.clear();
    // The menu works again after the editors were left, without a reset; Down moves from "Full" to
    // "Bare".
    Tap(kDown);
    Tap(kCross);
    ASSERT_EQ(eduiRunningDescriptor(), &kBare);
    g_result = 2;
    EXPECT_EQ(Frame(), 1);
    EXPECT_EQ(eduiRunningDescriptor(), nullptr);

    // The debug pause ends: the editors are torn down, every editor started
    // is shut down once, and the next start initialises it again.
    g_calls.clear();
    EditorHostReset();
    // Full was started twice but is shut down once. No "leave" is logged, because no run is active
    // by now.
    EXPECT_EQ(g_calls, std::vector<std::string>{"shutdown"});
}

TEST_F(HostTest, BackingOutLeavesTheEditorsAndDisabledEntriesDoNotStart) {
    ASSERT_EQ(EditorsRegisterEditor(&kOff), 0);
    ASSERT_EQ(EditorsRegisterEditor(&kFull), 1);
    Frame();
    eduiMenu* m = EditorHostMenu();
    EXPECT_TRUE(m->first->flags & EDUI_ITEM_DISABLED);
    EXPECT_FALSE(m->first->next->flags & EDUI_ITEM_DISABLED);
    EXPECT_EQ(Tap(kTriangle), 1);
    EXPECT_EQ(eduiRunningDescriptor(), nullptr);
    // Full is enabled and listed, yet its init was not called: listing an editor does not start
    // it.
    EXPECT_TRUE(g_calls.empty());
}

TEST_F(HostTest, RefusedRegistrationsAreWarnedAndLeaveTheTable) {
    ASSERT_EQ(EditorsRegisterEditor(&kFull), 0);
    // It borrows a working update, so that the tag already taken by kFull is the only ground for
    // refusal.
    const EditorDescriptor sameTag = {"Other", nullptr, nullptr, nullptr, nullptr, {'f', 'u', 'l', 'l'},
                                      kBare.update, nullptr, nullptr, 0};
    const EditorDescriptor noUpdate = {"Idle", nullptr, nullptr, nullptr, nullptr, {'i', 'd', 'l', 'e'},
                                       nullptr, nullptr, nullptr, 0};
    EXPECT_EQ(EditorsRegisterEditor(&sameTag), -1);
    EXPECT_EQ(EditorsRegisterEditor(&noUpdate), -1);
    EXPECT_EQ(EditorsRegisterEditor(nullptr), -1);
    EXPECT_EQ(eduiDescriptorCount(), 1);
    // One warning for each refusal: the taken tag, the missing update and the null descriptor.
    EXPECT_EQ(edtest::g_warnings.size(), 3u);
    EXPECT_EQ(EditorHostStart("full"), 1);
    EXPECT_EQ(EditorHostStart("none"), 0);
}

// ---- the timings editor -------------------------------------------------------------

int g_barsShown = -1;

class TimingsTest : public HostTest {
protected:
    void SetUp() override {
        HostTest::SetUp();
        shelltest::ResetShellState();
        ShellRenderHooks r{};
        r.timeBarShow = [](int on) { g_barsShown = on; };
        ShellSetRenderHooks(&r);
        g_barsShown = -1;
        // The things are registered before the editor starts, so that its menu has a toggle for
        // each.
        for (auto& t : things_) ThingRegister(&t);
        ASSERT_EQ(EditorsRegisterEditor(&g_timingsDescriptor), 0);
        EXPECT_EQ(EditorHostStart("time"), 1);
        menu_ = TimingsEditorMenu();
        // A fatal failure in SetUp makes gtest skip the test body, so the tests can use menu_
        // without checking it.
        ASSERT_NE(menu_, nullptr);
    }
    void TearDown() override {
        // The things are members of the fixture and go with it, so the table is emptied first.
        g_thingCount = 0;
        HostTest::TearDown();
    }
    // Null past the end of the list. Ticked does not check for that, so its index must be 0 to 6
    // here.
    eduiItem* Item(int i) {
        eduiItem* item = menu_->first;
        for (int k = 0; item && k < i; ++k) item = item->next;
        return item;
    }
    bool Ticked(int i) { return (Item(i)->flags & EDUI_ITEM_TICKED) != 0; }
    thing things_[3];
    eduiMenu* menu_ = nullptr;
};

TEST_F(TimingsTest, TheMenuListsTheChoicesAndOneToggleAThing) {
    EXPECT_STREQ(menu_->name, "Timings");
    EXPECT_EQ(menu_->x, kTimingsX);
    const char* const fixed[4] = {"Off", "System", "No Things", "All Things"};
    for (int i = 0; i < 4; ++i) EXPECT_STREQ(Item(i)->name, fixed[i]);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(Item(4 + i)->kind, EDUI_KIND_TOGGLE);
    // Four fixed choices and three things fill items 0 to 6, so item 7 must not exist.
    EXPECT_EQ(Item(7), nullptr);
}

TEST_F(TimingsTest, AllThingsChecksEveryToggleAndNoThingsClearsThem) {
    TimingsEditorSelect(3);
    EXPECT_EQ(g_timingsSelection, 3);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(g_thingTiming[i], 1);
    for (int i = 0; i < 3; ++i) EXPECT_FALSE(Ticked(i));
    // Thing i has item 4 + i, so 3 to 6 are "All Things" itself and the three toggles.
    for (int i = 3; i < 7; ++i) EXPECT_TRUE(Ticked(i));
    EXPECT_EQ(g_barsShown, 1);
    EXPECT_EQ(Frame(), 0);  // the menu stays
    TimingsEditorSelect(2);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(g_thingTiming[i], 0);
    for (int i = 3; i < 7; ++i) EXPECT_FALSE(Ticked(i));
    EXPECT_EQ(Frame(), 0);
}

TEST_F(TimingsTest, OneToggleFlipsOnlyItsThingAndShowsTheBars) {
    // Item 5 is the toggle of thing 1; the selection keeps the item's index, not the thing's.
    TimingsEditorSelect(4 + 1);
    EXPECT_EQ(g_thingTiming[0], 0);
    EXPECT_EQ(g_thingTiming[1], 1);
    EXPECT_EQ(g_thingTiming[2], 0);
    EXPECT_EQ(g_timingsSelection, 5);
    EXPECT_EQ(g_barsShown, 1);
}

TEST_F(TimingsTest, OffClosesTheMenuHidesTheBarsAndLeavesTheEditors) {
    // The host turns the update's 2 into 1, which Tap passes on from either of its frames.
    EXPECT_EQ(Tap(kCross), 1);  // "Off", by the pad: the update answers 2
    EXPECT_EQ(g_barsShown, 0);
    EXPECT_EQ(g_timingsSelection, 0);
    // menu_ was taken in SetUp and does not follow the change, so the editor is asked again.
    EXPECT_EQ(TimingsEditorMenu(), nullptr);
    EXPECT_EQ(eduiRunningDescriptor(), nullptr);
}

}  // namespace
