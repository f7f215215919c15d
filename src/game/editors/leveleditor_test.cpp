// The level editor: the input channels' edges and the text entry that takes
// the keyboard from them, the main menu on the right button (with Tab the
// level editor's own), the save with and without the lock and its report,
// a saved list read back into the objects, and the status box's limits.
#include "game/editors/leveleditor.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "game/editors/editors_testkit.h"
#include "gameapi/edtools/edui.h"
#include "pc/vxinput.h"
#include "platform/dinput/dikeys.h"
#include "platform/dinput/dinput.h"
#include "platform/dinput/dinput_headless.h"
#include "platform/os/osfile.h"
#include "vx2api/vx3d/vxcamera.h"
#include "vx2api/vxcore/vxfile.h"
#include "vx2api/vxcore/vxpak.h"

namespace {

using edtest::Marker;
using edtest::MarkerClass;

constexpr f32 kFrame = 0.125f;

struct Mouse {
    f32 x = 0.5f, y = 0.5f;
    u32 buttons = 0;
} g_mouse;

TEST(LevelEditorInputTest, ChannelsGiveEdgesHeldValuesAndHoldTimes) {
    LevelEditorInput in{};
    in.frameTime = kFrame;
    struct Step {
        f32 fed;
        bool pressed, held, released;
    };
    const Step steps[] = {
        {1.0f, true, true, false},   // goes down: pressed on the first frame only
        {1.0f, false, true, false},  // held
        {2.0f, false, true, false},  // a new value is no new press
        {0.0f, false, false, true},  // let go: released
        {0.0f, false, false, false},  // until the next frame at 0
        {1.0f, true, true, false},
        {0.0f, false, false, true},
        {1.0f, true, true, true},     // a quick press again keeps the release
        {1.0f, false, true, true},
        {0.0f, false, false, true},   // set again from the hold
        {0.0f, false, false, false},
    };
    int frame = 0;
    for (const Step& s : steps) {
        LevelEditorFeed(&in, LE_LEFT, s.fed);
        EXPECT_EQ(LevelEditorPressed(&in, LE_LEFT) != 0.0f, s.pressed) << frame;
        EXPECT_EQ(LevelEditorHeld(&in, LE_LEFT) != 0.0f, s.held) << frame;
        EXPECT_EQ(LevelEditorReleased(&in, LE_LEFT), s.released) << frame;
        ++frame;
    }
    EXPECT_EQ(in.channels[LE_LEFT].holdTime, 0.0f);
    // With no repeat delay every held frame repeats (and starts the hold
    // time again); a delay holds the repeats back until it has passed.
    for (int f = 0; f < 3; ++f) {
        LevelEditorFeed(&in, LE_W, 1.0f);
        EXPECT_EQ(in.channels[LE_W].repeat, 1) << f;
    }
    EXPECT_FLOAT_EQ(in.channels[LE_W].holdTime, kFrame);
    in.repeatDelay = 0.3f;
    std::vector<int> repeats;
    for (int f = 0; f < 5; ++f) {
        LevelEditorFeed(&in, LE_E, 1.0f);
        repeats.push_back(in.channels[LE_E].repeat);
    }
    EXPECT_EQ(repeats, (std::vector<int>{1, 0, 0, 1, 1}));
    // Channels out of range read 0 and take nothing.
    LevelEditorFeed(&in, LE_CHANNELS, 1.0f);
    EXPECT_EQ(LevelEditorHeld(&in, LE_CHANNELS), 0.0f);
    EXPECT_EQ(LevelEditorPressed(&in, -1), 0.0f);
}

class LevelEditorTest : public ::testing::Test {
protected:
    void SetUp() override {
        VxSineTableInit();
        edtest::EditorsReset();
        VxReportSetSink(edtest::KeepReport);
        dir_ = std::filesystem::temp_directory_path() /
               ("leveleditor_" + std::to_string(::getpid()) + "_" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(dir_ / "level");
        VxFileInit();
        VxPakSetCurrent(nullptr);
        VxFileSetDataPath((dir_.string() + "/").c_str());
        DiSetBackend(DI_BACKEND_HEADLESS);
        DiHeadlessReset();
        ASSERT_EQ(VxInputInit(nullptr, nullptr), 1);
        const eduiPointerHost mouse = {
            [](f32* x, f32* y) { *x = g_mouse.x, *y = g_mouse.y; },
            [](f32, f32) {},
            [](int) {},
            [] { return 0; },
            [] { return g_mouse.buttons; },
            [] { return 0.0f; },
            [] { return 0.0f; },
            nullptr,
        };
        eduiPointerSetHost(&mouse);
        eduiPointerSetMode(1);
        g_mouse = Mouse{};
        VxCameraSetDefaults(&camera_);
        camera_.matrix.m[13] = 20.0f;
        VxCameraSet(&camera_);

        desc_ = edtest::MarkerDesc(&markers_);
        ASSERT_EQ(EditorsRegisterClass(&desc_), 1);
        le().AddEditor(&TheClassEditor());
        ASSERT_EQ(le().Init(), 1);
        std::snprintf(le().fileName, sizeof le().fileName, "level\\test.lst");
        le().active = 1;
        pad_ = VxPad{};
    }
    void TearDown() override {
        edtest::EditorsReset();
        VxInputClose();
        VxFileSetDataPath("");
        std::filesystem::remove_all(dir_);
        VxReportSetSink(nullptr);
    }
    static LevelEditor& le() { return TheLevelEditor(); }
    // One frame of the level editor with the keys and pad buttons held.
    void Frame(std::initializer_list<int> keys = {}, u32 held = 0) {
        for (int k : keys) DiHeadlessSetKey(k, 1);
        VxInputNewFrame();
        VxInputPollKeyboard();
        pad_.pressed = held & ~pad_.buttons;
        pad_.buttons = held;
        VxPad* p = &pad_;
        const EditorUpdateArgs args{kFrame, 0, &p, 1};
        le().Update(&args);
        le().Draw(0);
        for (int k : keys) DiHeadlessSetKey(k, 0);
    }
    // The press reaches the menu a frame later (the channels are read after
    // the menu step), so the keys are held over both frames.
    void RightClick(std::initializer_list<int> keys = {}) {
        g_mouse.buttons = 2;
        Frame(keys);
        g_mouse.buttons = 0;
        Frame(keys);
    }
    // The menu an item opens, chosen by the pad from the open main menu.
    void Choose(eduiMenu* m, const char* name) {
        ASSERT_NE(m, nullptr);
        int want = -1, at = 0, n = 0;
        for (eduiItem* i = m->first; i; i = i->next, ++n) {
            if (i->name && std::strcmp(i->name, name) == 0) want = n;
            if (i == (m->current ? m->current : m->first)) at = n;
        }
        ASSERT_GE(want, 0) << name;
        for (; at < want; ++at) Tap(0x4000);
        Tap(0x40);
    }
    void Tap(u32 bits) {
        Frame({}, bits);
        Frame();
    }

    std::filesystem::path dir_;
    VxCamera camera_;
    MarkerClass markers_;
    ClassEditorClassDesc desc_;
    VxPad pad_;
};

TEST_F(LevelEditorTest, ATextEntryTakesTheKeyboardFromEveryChannel) {
    DiHeadlessSetKey(DIK_Q, 1);
    VxInputNewFrame();
    VxInputPollKeyboard();
    LevelEditorInput in{};
    LevelEditorInputUpdate(&in, &camera_, 0.5f, 0.5f, nullptr, kFrame, 1);
    EXPECT_EQ(LevelEditorHeld(&in, LE_Q), 0.0f);
    LevelEditorInputUpdate(&in, &camera_, 0.5f, 0.5f, nullptr, kFrame, 0);
    EXPECT_NE(LevelEditorPressed(&in, LE_Q), 0.0f);
    // The ray goes through the camera, from its near plane along its view.
    EXPECT_NEAR(in.rayNear.y, 20.0f, 1e-4f);
    EXPECT_GT(in.rayDirection.z, 0.0f);
    DiHeadlessSetKey(DIK_Q, 0);
}

TEST_F(LevelEditorTest, TheRightButtonOpensTheMainMenuAndReopensItWhereTheMouseIs) {
    g_mouse.x = 0.25f, g_mouse.y = 0.5f;
    RightClick();
    ASSERT_TRUE(le().MenuOpen());
    EXPECT_EQ(le().menu->name, nullptr);  // the class editor's untitled menu
    EXPECT_STREQ(le().menu->first->name, "File");
    EXPECT_EQ(le().menu->x, 160);
    EXPECT_EQ(le().menu->y, 224);
    // Another right click with the menu open: closed and opened again at
    // the mouse.
    g_mouse.x = 0.5f;
    RightClick();
    ASSERT_TRUE(le().MenuOpen());
    EXPECT_EQ(le().menu->x, 320);
    // A left click beside it closes it.
    g_mouse.x = g_mouse.y = 0.95f;
    g_mouse.buttons = 1;
    Frame();
    g_mouse.buttons = 0;
    Frame();
    EXPECT_FALSE(le().MenuOpen());
    // With Tab held: the level editor's own menu.
    RightClick({DIK_TAB});
    ASSERT_TRUE(le().MenuOpen());
    EXPECT_STREQ(le().menu->name, "Level Editor");
    EXPECT_STREQ(le().menu->first->name, "Editors...");
    EXPECT_STREQ(le().menu->first->next->name, "Options...");
}

TEST_F(LevelEditorTest, SavingNeedsTheLockAndReportsEitherWay) {
    markers_.Add("Lamp", 1.0f, 2.0f, 3.0f);
    le().saveLock = 0;
    RightClick({DIK_TAB});
    Choose(le().menu, "Options...");
    eduiMenu* options = eduiMenuLast(le().menu);
    ASSERT_STREQ(options->name, "Options");
    Choose(options, "Save Data");
    eduiMenu* report = eduiMenuLast(le().menu);
    EXPECT_STREQ(report->name, "Editor List");
    EXPECT_STREQ(report->first->name, "Save Failed! Have you got the LOCK?");
    OsPathCacheFlush();
    EXPECT_LE(VxFileSize("level\\test.lst"), 0);
    EXPECT_EQ(edtest::g_warnings.size(), 1u);

    le().CloseMenus();
    le().saveLock = 1;
    RightClick({DIK_TAB});
    Choose(le().menu, "Options...");
    Choose(eduiMenuLast(le().menu), "Save Data");
    report = eduiMenuLast(le().menu);
    EXPECT_STREQ(report->name, "Save File");
    EXPECT_STREQ(report->first->name, "Save Ok");
    OsPathCacheFlush();
    EXPECT_GT(VxFileSize("level\\test.lst"), 0);
    EXPECT_EQ(le().saveCounter, 1);  // a refused save is no save
}

TEST_F(LevelEditorTest, CtrlSSavesAndAFreshLevelReadsTheObjectsBack) {
    Marker* lamp = markers_.Add("Lamp", 1.0f, 2.0f, 3.0f);
    lamp->radius = 4.5f;
    le().saveLock = 1;
    Frame({DIK_LCONTROL, DIK_S});
    OsPathCacheFlush();
    ASSERT_GT(VxFileSize("level\\test.lst"), 0);

    markers_.Reset();  // the level's objects are gone
    ASSERT_EQ(le().Load(), 1);
    ASSERT_EQ(markers_.Count(), 1);
    const Marker* back = static_cast<Marker*>(markers_.Next(nullptr));
    EXPECT_STREQ(back->name, "Lamp");
    EXPECT_EQ(back->position.z, 3.0f);
    EXPECT_EQ(back->radius, 4.5f);
    EXPECT_EQ(le().saveCounter, 1);
}

TEST_F(LevelEditorTest, TheStatusBoxKeepsThirtyTwoLinesInItsBuffer) {
    for (int i = 0; i < 40; ++i) le().Status("line %d", i);
    EXPECT_EQ(le().statusCount, kLevelEditorStatusLines);
    EXPECT_STREQ(le().status[31], "line 31");
    le().statusCount = le().statusUsed = 0;
    const std::string long_(600, 'x');
    le().Status("%s", long_.c_str());
    le().Status("%s", long_.c_str());  // no room left for it whole: dropped
    le().Status("short");
    EXPECT_EQ(le().statusCount, 2);
    EXPECT_STREQ(le().status[1], "short");
    // Every update starts the box afresh.
    Frame();
    EXPECT_EQ(le().statusCount, 0);
}

TEST_F(LevelEditorTest, TheBracketKeysScaleTheMenusAndKeepThemPositive) {
    Frame({DIK_RBRACKET});
    EXPECT_FLOAT_EQ(le().menuScale, kLevelEditorMenuScale + 0.1f);
    for (int i = 0; i < 12; ++i) {
        Frame({DIK_LBRACKET});
        Frame();
    }
    EXPECT_GT(le().menuScale, 0.0f);
}

// The class editor's main menu: Show/Hide hides and shows classes with
// their ticks following, Select makes an object the selection, New/Copy
// clones it, and a class that cannot make an object answers "Error!".
TEST_F(LevelEditorTest, TheClassEditorsMainMenuShowsSelectsMakesAndSaysWhyNot) {
    Marker* lamp = markers_.Add("Lamp", 1.0f, 2.0f, 3.0f);
    markers_.Add("Post", 4.0f, 0.0f, 0.0f);
    static const ClassEditorFieldDesc ghostFields[] = {
        {"name", EDITOR_TYPE_STRING, ClassEditorOffset(&Marker::name), 32, FIELD_ROLE_NAME, nullptr, nullptr},
    };
    const ClassEditorClassDesc ghost{"Ghost", 0, ghostFields, 1, nullptr};  // no class object
    ASSERT_GE(ClassEditorRegisterClass(TheClassEditor().Registry(), &ghost), 0);
    ClassEditor& ce = TheClassEditor();
    const ClassEditorClass* marker = ClassEditorFindClass(ce.Registry(), "Marker");
    ASSERT_NE(marker, nullptr);
    auto ticked = [](const eduiItem* i) { return (i->flags & EDUI_ITEM_TICKED) != 0; };
    // The main menu at the middle, then the mouse off it: the pad moves
    // through the menus (the pointer would pick what it hovers).
    auto OpenMenu = [this] {
        g_mouse.x = g_mouse.y = 0.5f;
        RightClick();
        g_mouse.x = g_mouse.y = 0.01f;
    };
    // An item chosen as the pointer chooses it: hovered (it becomes the
    // current item), then Cross. (The pad's own steps stop at a separator.)
    auto Pick = [this](eduiMenu* m, const char* name) {
        ASSERT_NE(m, nullptr);
        eduiItem* i = m->first;
        while (i && !(i->name && std::strcmp(i->name, name) == 0)) i = i->next;
        ASSERT_NE(i, nullptr) << name;
        m->current = i;
        Tap(0x40);
    };

    // Show/Hide: "None" hides every class and clears the ticks; the class's
    // own line shows it again.
    OpenMenu();
    Pick(le().menu, "Show/Hide");
    eduiMenu* show = eduiMenuLast(le().menu);
    ASSERT_STREQ(show->name, "Show/Hide");
    // "All", "None", "Invert", then a line a listed class: its digit key and name.
    char want[32];
    std::snprintf(want, sizeof want, "%d Marker", (marker->index + 1) % 10);
    eduiItem* line = show->first->next->next->next;
    ASSERT_STREQ(line->name, want);
    EXPECT_TRUE(ticked(line));
    Pick(show, "None");
    EXPECT_EQ(ce.showMask, 0u);
    EXPECT_FALSE(ticked(line));
    Pick(show, want);
    EXPECT_TRUE(ce.ClassShown(marker));
    EXPECT_TRUE(ticked(line));
    le().CloseMenus();

    // Select: the class, then its object by name; the menus close.
    OpenMenu();
    Pick(le().menu, "Select");
    Pick(eduiMenuLast(le().menu), "Marker");
    eduiMenu* objects = eduiMenuLast(le().menu);
    ASSERT_STREQ(objects->name, "Marker");
    Pick(objects, "Lamp");
    Frame();
    EXPECT_FALSE(le().MenuOpen());
    ASSERT_EQ(ce.selCount, 1);
    EXPECT_EQ(ce.selFirst->object, lamp);

    // New/Copy with the lamp selected: a clone with the next free name.
    OpenMenu();
    Pick(le().menu, "New/Copy");
    Pick(eduiMenuLast(le().menu), "Marker");
    Frame();
    EXPECT_FALSE(le().MenuOpen());
    ASSERT_EQ(markers_.Count(), 3);
    const Marker* copy = static_cast<const Marker*>(ce.selFirst->object);
    EXPECT_NE(copy, lamp);
    EXPECT_STREQ(copy->name, "Lamp01");

    // A class without a class object: "Error!" says why, and the menu stays.
    OpenMenu();
    Pick(le().menu, "New/Copy");
    Pick(eduiMenuLast(le().menu), "Ghost");
    eduiMenu* error = eduiMenuLast(le().menu);
    ASSERT_STREQ(error->name, "Error!");
    EXPECT_STREQ(error->first->name, "Failed to create new object");
    ASSERT_NE(error->first->next, nullptr);
    EXPECT_STREQ(error->first->next->name, "Unknown class id");
    EXPECT_TRUE(le().MenuOpen());
    le().CloseMenus();
    // A class that makes nothing (its pool is full): the first line alone.
    ce.SelectionClear();
    while (markers_.Count() < MarkerClass::kMax) markers_.Add("Filler", 0.0f, 0.0f, 0.0f);
    OpenMenu();
    Pick(le().menu, "New");
    Pick(eduiMenuLast(le().menu), "Marker");
    error = eduiMenuLast(le().menu);
    ASSERT_STREQ(error->name, "Error!");
    EXPECT_EQ(error->first->next, nullptr);
    le().CloseMenus();
}

}  // namespace
