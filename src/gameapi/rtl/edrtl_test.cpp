// The realtime light editor driven by scripted pad frames at a fixed frame
// time: lights added, adjusted, deleted and stepped through, the menus,
// clipboards and history, saves and reloads of the level's ".rtl" file,
// and the fog-zone and burnout sub-editors.
#include "gameapi/rtl/edrtl.h"

#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <string>

#include "gameapi/edtools/edui.h"
#include "gameapi/particle/vxparticle.h"
#include "gameapi/rtl/burnoutwriter.h"
#include "gameapi/rtl/edrtlburnout.h"
#include "gameapi/rtl/edrtlfog.h"
#include "gameapi/rtl/edrtlhooks.h"
#include "gameapi/rtl/edrtlmenu.h"
#include "gameapi/rtl/rtl_testkit.h"
#include "vx2api/vx3d/vxcamera.h"

namespace {

constexpr f32 kFrame = 0.125f;  // sums exactly
constexpr u32 kX = 0x40, kO = 0x20, kSqr = 0x80, kTri = 0x10, kSelect = 0x100, kStart = 0x800;
constexpr u32 kL1 = 0x4, kR1 = 0x8, kR2 = 0x2;
constexpr u32 kUp = 0x1000, kRight = 0x2000, kDown = 0x4000, kLeft = 0x8000;
constexpr f32 kStickSpeed = 8.0f;  // units a second at full stick: one a frame

// The editor camera of the test: the left stick moves the pivot along X and
// Z, the right stick turns the second angle.
struct TestCamera {
    VxVec pivot;
    VxAngle angles[2];
    f32 distance;
};
TestCamera g_cam;

f32 Stick(u8 v) { return ((f32)v - 128.0f) / 127.0f; }
void CamUpdate(VxPad* pad, f32 frameTime) {
    g_cam.pivot.x += Stick(pad->sticks[0]) * kStickSpeed * frameTime;
    g_cam.pivot.z += Stick(pad->sticks[1]) * kStickSpeed * frameTime;
    g_cam.angles[1] += (VxAngle)(Stick(pad->sticks[2]) * 1024.0f);
}
void CamGet(VxVec* p, VxAngle* a, VxAngle* b) {
    if (p) *p = g_cam.pivot;
    if (a) *a = g_cam.angles[0];
    if (b) *b = g_cam.angles[1];
}
void CamSetPos(const VxVec* p) { g_cam.pivot = *p; }
void CamSetAngles(VxAngle a, VxAngle b) {
    g_cam.angles[0] = a;
    g_cam.angles[1] = b;
}
f32 CamDistance() { return g_cam.distance; }

RtlLightSet* g_levelSet;
u8* g_levelEnd;
const char* g_levelPath = "level/";
RtlLightSet* LevelSet() { return g_levelSet; }
u8* LevelEnd() { return g_levelEnd; }
const char* LevelPath() { return g_levelPath; }
const char* LevelName() { return "test"; }

class EdrtlTest : public RtlTest {
protected:
    void SetUp() override {
        RtlTest::SetUp();
        std::filesystem::create_directories(dir_ / "level");
        g_cam = TestCamera{{0.0f, 0.0f, 0.0f}, {0, 0}, 5.0f};
        g_levelEnd = nullptr;
        g_levelPath = "level/";
        EdrtlHooks cam{};
        cam.cameraUpdate = CamUpdate;
        cam.cameraGet = CamGet;
        cam.cameraSetPos = CamSetPos;
        cam.cameraSetAngles = CamSetAngles;
        cam.cameraGetDistance = CamDistance;
        EdrtlSetHooks(&cam);
        RtlHooks level{};
        level.levelManagerLightSet = LevelSet;
        level.levelLightSetEnd = LevelEnd;
        level.levelPathWithSlash = LevelPath;
        level.levelLightSetName = LevelName;
        RtlSetHooks(&level);
        g_levelSet = Load("level/test.rtl");
        ASSERT_NE(g_levelSet, nullptr);
        std::memset(&pad_, 0, sizeof pad_);
        edrtl_init();
        edrtl_enter();
        Frame(0);
    }
    void TearDown() override {
        edrtl_free();
        edrtl_history_set_depth(EDRTL_HISTORY_DEFAULT);
        std::memset(&g_edrtlFogClipboard, 0, sizeof g_edrtlFogClipboard);
        EdrtlSetHooks(nullptr);
        RtlTest::TearDown();
    }
    // One frame: the buttons held, the direction pad's pressures (left,
    // right, up, down) and the left stick's X.
    int Frame(u32 held, std::array<u8, 4> pressure = {0, 0, 0, 0}, u8 stickX = 128, u8 stickTurn = 128) {
        pad_.pressed = held & ~pad_.buttons;
        pad_.buttons = held;
        for (int i = 0; i < 4; ++i) pad_.pressure[i] = pressure[(size_t)i];
        pad_.sticks[0] = stickX;
        pad_.sticks[1] = 128;
        pad_.sticks[2] = stickTurn;
        pad_.sticks[3] = 128;
        return edrtl_update(kFrame, &pad_);
    }
    int Tap(u32 bits) {
        const int r = Frame(bits);
        Frame(0);
        return r;
    }
    void MoveCursor(VxVec to) { g_cam.pivot = to; }
    // Moves the cursor of the last open menu of a chain to the entry and
    // chooses it with Cross, all by pad frames.
    void Choose(eduiMenu* chain, const char* name) {
        eduiMenu* m = eduiMenuLast(chain);
        ASSERT_NE(m, nullptr);
        int want = -1, at = 0, n = 0;
        for (eduiItem* i = m->first; i; i = i->next, ++n) {
            if (std::string(i->name) == name) want = n;
            if (i == (m->current ? m->current : m->first)) at = n;
        }
        ASSERT_GE(want, 0) << name;
        for (; at < want; ++at) Tap(kDown);
        for (; at > want; --at) Tap(kUp);
        ASSERT_STREQ(m->current ? m->current->name : m->first->name, name);
        Tap(kX);
    }
    eduiItem* Entry(eduiMenu* m, const char* name) {
        for (eduiItem* i = m->first; i; i = i->next)
            if (std::string(i->name) == name) return i;
        return nullptr;
    }
    static bool Greyed(const eduiItem* i) { return i && (i->flags & EDUI_ITEM_DISABLED); }
    RtlLight* Light(int i) { return &g_edrtl.set->lights[i]; }
    // A file of the data folder as the file layer finds it (names fold
    // case on the way to the disc).
    std::vector<u8> FileBytes(const char* name) {
        OsPathCacheFlush();
        const s64 size = VxFileSize(name);
        if (size <= 0) return {};
        std::vector<u8> bytes((size_t)size);
        if (VxFileLoadBuffer(name, bytes.data(), (int)size) != (int)size) return {};
        return bytes;
    }
    // Lights placed directly in the level's set, for the cases that start
    // from a given set.
    void Place(int count) {
        for (int i = 0; i < count; ++i) {
            RtlLight l = RtlTestLight(RTL_POINT, {(f32)(10 * i), 0.0f, 0.0f}, 2.0f, 1.0f);
            l.serial = (u16)(100 + i);
            *Light(i) = l;
        }
    }
    VxPad pad_;
};

// Scheme 1 (the start scheme): X adds a point light at the cursor; holding
// O adjusts it, the stick moving it and full right pressure for a second
// at camera distance 5 raising its inner radius by 25.5 (the reach follows);
// "Save Lights/Fog" writes the set through the menu, a reload through "Load
// lights?" gives the same lights back.
TEST_F(EdrtlTest, LightAddedAdjustedSavedAndReloadedEqual) {
    EXPECT_EQ(g_edrtl.scheme, 1);
    MoveCursor({3.0f, 1.0f, -2.0f});
    Frame(kX);
    EXPECT_EQ(g_edrtl.selected, Light(0));
    ASSERT_EQ(RtlLightsInUse(g_edrtl.set), 1);
    const RtlLight& added = *Light(0);
    EXPECT_EQ(added.type, RTL_POINT);
    EXPECT_EQ(added.position.x, 3.0f);
    EXPECT_EQ(added.falloffStart, 1.0f);
    EXPECT_EQ(added.radius, 2.0f);
    EXPECT_EQ(added.multiplier, 1.0f);  // the cleared slot held 0
    EXPECT_EQ(added.firstAlternate, RTL_NO_LINK);
    Frame(0);
    EXPECT_EQ(g_edrtl.selected, Light(0));
    EXPECT_EQ(g_edrtl.helpState, EDRTL_HELP_SELECTED);

    Frame(kO);  // the press starts the adjust mode
    ASSERT_EQ(g_edrtl.adjusting, 1);
    for (int f = 0; f < 8; ++f) Frame(kO, {0, 255, 0, 0}, f < 2 ? 255 : 128, f == 0 ? 255 : 128);
    EXPECT_EQ(g_edrtl.helpState, EDRTL_HELP_ADJUSTING);
    EXPECT_FLOAT_EQ(Light(0)->falloffStart, 26.5f);
    EXPECT_FLOAT_EQ(Light(0)->radius, 26.5f);
    EXPECT_FLOAT_EQ(Light(0)->position.x, 5.0f);  // two frames of full stick
    EXPECT_EQ(Light(0)->angles[1], 1024);          // the camera's turn went to the light
    EXPECT_EQ(g_cam.angles[1], 0);
    Frame(0);
    EXPECT_EQ(g_edrtl.adjusting, 0);
    EXPECT_EQ(g_edrtlHistory.undoCount, 2);  // the add and the first change

    Tap(kSqr);  // scheme 1's menu button
    ASSERT_EQ(g_edrtl.mainMenuOpen, 1);
    Choose(g_edrtlMenus.light, "Save Lights/Fog");
    eduiMenu* box = eduiMenuLast(g_edrtlMenus.light);
    ASSERT_NE(box, g_edrtlMenus.light);
    EXPECT_STREQ(box->first->name, EDRTL_SAVED_TEXT);
    Tap(kTri);  // the message box
    const std::vector<u8> file = FileBytes("level/test.rtl");
    ASSERT_EQ(file.size(), sizeof(RtlLightSet));
    std::vector<u8> image(sizeof(RtlLightSet));
    LightSetWriteImage(g_edrtl.set, RTL_VERSION, image.data(), (u32)image.size());
    EXPECT_EQ(file, image);
    const RtlLight saved = *Light(0);

    // Changed in the editor, then the file loaded back.
    Light(0)->radius = 99.0f;
    Choose(g_edrtlMenus.light, "Load Lights/Fog");
    ASSERT_EQ(eduiMenuLast(g_edrtlMenus.light), g_edrtlMenus.loadQuestion);
    Choose(g_edrtlMenus.light, "Yes");
    EXPECT_EQ(eduiMenuLast(g_edrtlMenus.light), g_edrtlMenus.loadQuestion);  // the question stays
    EXPECT_EQ(RtlLightsInUse(g_edrtl.set), 1);
    EXPECT_FALSE(edrtl_lights_differ(Light(0), &saved));
    EXPECT_EQ(g_edrtlHistory.undoCount, 0);
    EXPECT_TRUE(Greyed(g_edrtlMenus.undo));
    EXPECT_EQ(LightSetGrid(g_edrtl.set)->flags, 0u);  // every light searched while editing
    Tap(kTri);
    Frame(kTri);
    EXPECT_EQ(g_edrtl.mainMenuOpen, 0);
    EXPECT_EQ(g_edrtl.waitAfterMenu, 1);
    EXPECT_EQ(Frame(kTri | kStart), 0);  // nothing until every button is up
    Frame(0);
    EXPECT_EQ(Tap(kStart), 1);
}

// Undo and redo over three adds: the ring keeps the lights with the
// selection and cursor; a new change drops what could be redone; with no
// history nothing is recorded and both entries stay greyed.
TEST_F(EdrtlTest, UndoHistoryStepsBackAndForward) {
    for (int i = 0; i < 3; ++i) {
        MoveCursor({(f32)(10 * i), 0.0f, 0.0f});
        Tap(kX);
    }
    ASSERT_EQ(RtlLightsInUse(g_edrtl.set), 3);
    EXPECT_EQ(g_edrtlHistory.undoCount, 3);
    EXPECT_FALSE(Greyed(g_edrtlMenus.undo));
    EXPECT_TRUE(Greyed(g_edrtlMenus.redo));

    Tap(kSqr);
    Choose(g_edrtlMenus.light, "Undo");
    Choose(g_edrtlMenus.light, "Undo");
    EXPECT_EQ(RtlLightsInUse(g_edrtl.set), 1);
    EXPECT_EQ(g_edrtlHistory.undoCount, 1);
    EXPECT_EQ(g_cam.pivot.x, 10.0f);  // where the cursor was before the second add
    EXPECT_FALSE(Greyed(g_edrtlMenus.redo));
    Choose(g_edrtlMenus.light, "Redo");
    EXPECT_EQ(RtlLightsInUse(g_edrtl.set), 2);
    EXPECT_EQ(g_edrtlHistory.redoLimit, 3);
    Tap(kTri);

    // A change after an undo: nothing left to redo.
    Frame(0);
    Frame(0);
    MoveCursor({50.0f, 0.0f, 0.0f});
    Tap(kX);
    EXPECT_EQ(g_edrtlHistory.undoCount, g_edrtlHistory.redoLimit);
    EXPECT_TRUE(Greyed(g_edrtlMenus.redo));
    edrtl_redo();
    EXPECT_EQ(RtlLightsInUse(g_edrtl.set), 3);

    // The ring keeps depth - 1 steps.
    edrtl_history_set_depth(4);
    for (int i = 0; i < 6; ++i) edrtl_history_push();
    EXPECT_EQ(g_edrtlHistory.undoCount, 3);

    edrtl_history_set_depth(0);
    MoveCursor({70.0f, 0.0f, 0.0f});
    Tap(kX);
    EXPECT_EQ(RtlLightsInUse(g_edrtl.set), 4);
    EXPECT_EQ(g_edrtlHistory.undoCount, 0);
    EXPECT_TRUE(Greyed(g_edrtlMenus.undo));
    edrtl_undo();
    EXPECT_EQ(RtlLightsInUse(g_edrtl.set), 4);
}

// A save that cannot be written is reported to the designer and leaves the
// old file as it was: a read-only level folder (which a root user writes
// anyway, so there a folder stands in the temporary's place), and a level
// path leaving the data folder, which is refused.
TEST_F(EdrtlTest, FailedSaveReportedAndOldFileKept) {
    Place(2);
    ASSERT_EQ(edrtl_save_lights(nullptr), 1);
    const std::vector<u8> old = FileBytes("level/test.rtl");
    ASSERT_EQ(old.size(), sizeof(RtlLightSet));
    Light(0)->radius = 50.0f;

    const std::filesystem::path level = dir_ / "level";
    const bool root = ::geteuid() == 0;
    if (root) std::filesystem::create_directories(level / "test.rtl.tmp" / "busy");
    else ::chmod(level.c_str(), 0555);
    OsPathCacheFlush();
    Tap(kSqr);
    Choose(g_edrtlMenus.light, "Save Lights/Fog");
    eduiMenu* box = eduiMenuLast(g_edrtlMenus.light);
    ASSERT_NE(box, g_edrtlMenus.light);
    EXPECT_STREQ(box->first->name, EDRTL_SAVE_ERROR_TEXT);
    EXPECT_TRUE(Reported("not saved"));
    if (root) std::filesystem::remove_all(level / "test.rtl.tmp");
    else ::chmod(level.c_str(), 0755);
    OsPathCacheFlush();
    EXPECT_EQ(FileBytes("level/test.rtl"), old);

    // Level paths made from data that would leave the data folder.
    const std::string outside = dir_.parent_path().string() + "/";
    for (const std::string& path : {std::string("../"), std::string("level/../../"), outside}) {
        g_levelPath = path.c_str();
        reports_.clear();
        EXPECT_EQ(edrtl_save_lights(nullptr), 0) << path;
        EXPECT_TRUE(Reported("not saved")) << path;
        EXPECT_FALSE(std::filesystem::exists(dir_.parent_path() / "test.rtl")) << path;
        EXPECT_FALSE(std::filesystem::exists(dir_.parent_path() / "TEST.RTL")) << path;
    }
    g_levelPath = "level/";
    EXPECT_EQ(edrtl_save_lights(nullptr), 1);
    EXPECT_NE(FileBytes("level/test.rtl"), old);
}

// A reload stays inside the memory the level gave the set: the end the
// level names, or else the end of the set and grid found on entering. A
// file whose grid needs more room loads without its grid.
TEST_F(EdrtlTest, ReloadStaysInsideTheLevelsMemory) {
    RtlLightSet* spread = RtlTestSet();
    for (int i = 0; i < 4; ++i) spread->lights[i] = RtlTestLight(RTL_POINT, {(f32)(20 * i), 0.0f, 0.0f}, 3.0f);
    PutVersion("level/test.rtl", spread, RTL_VERSION);
    edrtl_leave();
    g_levelSet = Load("level/test.rtl");
    ASSERT_EQ(LightSetGrid(g_levelSet)->flags, RTL_GRID_BUILT);
    u8* end = arena_.cursor;
    ASSERT_EQ(LightSetExtentEnd(g_levelSet), end);
    std::memset(end, 0xAB, 4096);
    edrtl_enter();
    EXPECT_EQ(LightSetGrid(g_levelSet)->flags, 0u);
    EXPECT_EQ(g_edrtl.setEnd, end);

    RtlLightSet* crowded = RtlTestSet();
    for (int i = 0; i < 40; ++i) crowded->lights[i] = RtlTestLight(RTL_POINT, {(f32)(2 * i), 0.0f, 0.0f}, 30.0f);
    PutVersion("level/test.rtl", crowded, RTL_VERSION);
    ASSERT_EQ(edrtl_reload_lights(), 1);
    EXPECT_EQ(RtlLightsInUse(g_edrtl.set), 40);
    EXPECT_TRUE(Reported("no room for its grid"));
    for (int i = 0; i < 4096; ++i) ASSERT_EQ(end[i], 0xAB) << i;

    // The level's own end wins over the one found.
    edrtl_leave();
    g_levelEnd = end + 64;
    edrtl_enter();
    EXPECT_EQ(g_edrtl.setEnd, end + 64);

    // A missing file leaves an empty set.
    std::filesystem::remove(dir_ / "level/test.rtl");
    OsPathCacheFlush();
    ASSERT_EQ(edrtl_reload_lights(), 1);
    EXPECT_EQ(RtlLightsInUse(g_edrtl.set), 0);
}

// Deleting light 3 of 6 closes the gap and lowers the links past it; a
// light with two alternate settings goes with both; the delete question
// takes the pad until it is answered.
TEST_F(EdrtlTest, DeletingClosesTheGapAndTakesTheAlternates) {
    Place(6);
    Light(5)->parent = 4;  // 5 is 4's alternate setting
    Light(4)->firstAlternate = 5;
    edrtl_delete_light(Light(3));
    EXPECT_EQ(RtlLightsInUse(g_edrtl.set), 5);
    EXPECT_EQ(Light(5)->type, RTL_NONE);
    EXPECT_EQ(Light(3)->serial, 104);
    EXPECT_EQ(Light(3)->firstAlternate, 4);
    EXPECT_EQ(Light(4)->parent, 3);

    std::memset(g_edrtl.set->lights, 0, sizeof g_edrtl.set->lights);
    for (RtlLight& l : g_edrtl.set->lights) l.firstAlternate = l.parent = RTL_NO_LINK;
    Place(2);
    // Two alternate settings of light 0 added through the pad.
    MoveCursor(Light(0)->position);
    Frame(0);
    ASSERT_EQ(g_edrtl.selected, Light(0));
    Tap(kLeft);
    ASSERT_EQ(g_edrtl.altParent, Light(0));
    Tap(kX);
    Tap(kX);
    EXPECT_EQ(RtlLightsInUse(g_edrtl.set), 4);
    EXPECT_EQ(Light(0)->firstAlternate, 3);  // parent, second new light, first new light
    EXPECT_EQ(Light(3)->firstAlternate, 2);
    EXPECT_EQ(Light(2)->parent, 3);
    EXPECT_EQ(Light(3)->parent, 0);
    EXPECT_EQ(Light(2)->firstAlternate, RTL_NO_LINK);
    EXPECT_EQ(g_edrtl.helpState, EDRTL_HELP_ALTERNATE);
    Tap(kLeft);  // leaves the mode, the pivot back on the parent
    EXPECT_EQ(g_edrtl.altParent, nullptr);
    EXPECT_EQ(g_cam.pivot.x, 0.0f);
    Frame(0);
    ASSERT_EQ(g_edrtl.selected, Light(0));

    Tap(kTri);
    ASSERT_EQ(g_edrtl.deleteQuestionOpen, 1);
    Tap(kX);  // the cursor starts on "Yes"
    EXPECT_EQ(g_edrtl.deleteQuestionOpen, 0);
    EXPECT_EQ(RtlLightsInUse(g_edrtl.set), 1);
    EXPECT_EQ(Light(0)->position.x, 10.0f);
    EXPECT_EQ(Light(0)->parent, RTL_NO_LINK);
}

// A loaded set may hold an alternate setting in front of its parent:
// deleting the parent takes both and keeps every other light.
TEST_F(EdrtlTest, DeletingAParentWhoseAlternatesLieInFrontOfIt) {
    Place(6);
    // 4's alternates are 1 and then 2.
    Light(4)->firstAlternate = 1;
    Light(1)->parent = 4;
    Light(1)->firstAlternate = 2;
    Light(2)->parent = 1;
    g_edrtl.selected = Light(5);
    edrtl_delete_light(Light(4));
    EXPECT_EQ(RtlLightsInUse(g_edrtl.set), 3);
    const u16 kept[] = {100, 103, 105};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(Light(i)->serial, kept[i]) << i;
        EXPECT_EQ(Light(i)->firstAlternate, RTL_NO_LINK) << i;
        EXPECT_EQ(Light(i)->parent, RTL_NO_LINK) << i;
    }
    EXPECT_EQ(g_edrtl.selected, Light(2));

    // Lights past a free place keep their places and their links.
    *Light(80) = *Light(0);
    *Light(81) = *Light(1);
    Light(80)->firstAlternate = 81;
    Light(81)->parent = 80;
    edrtl_delete_light(Light(0));
    EXPECT_EQ(Light(0)->serial, 103);
    EXPECT_EQ(Light(80)->firstAlternate, 81);
    EXPECT_EQ(Light(81)->parent, 80);
}

// Picking with and without select held, stepping with L1/R1 (scheme 1) and
// with the two directions (scheme 0), the lock following the selection.
TEST_F(EdrtlTest, PickingSteppingAndLocking) {
    Place(3);
    MoveCursor({25.0f, 0.0f, 0.0f});  // 5 from light 2, outside every reach
    Frame(0);
    EXPECT_EQ(g_edrtl.selected, nullptr);
    Frame(kSelect);
    EXPECT_EQ(g_edrtl.selected, Light(2));
    EXPECT_EQ(g_edrtl.helpState, EDRTL_HELP_SELECT_MODE);
    Frame(kSelect | kR1);  // wraps to light 0
    EXPECT_EQ(g_edrtl.selected, Light(0));
    Frame(kSelect);
    Frame(kSelect | kL1);
    EXPECT_EQ(g_edrtl.selected, Light(2));
    EXPECT_EQ(g_cam.pivot.x, 0.0f);  // the pivot sat on the light stepped from
    Frame(kSelect);
    EXPECT_EQ(g_cam.pivot.x, 20.0f);
    Frame(0);
    Frame(0);
    ASSERT_EQ(g_edrtl.selected, Light(2));
    Tap(kUp);  // lock
    ASSERT_EQ(g_edrtl.locked, Light(2));
    MoveCursor({100.0f, 0.0f, 0.0f});
    Frame(0);
    EXPECT_EQ(g_edrtl.selected, Light(2));
    Frame(kSelect);
    Frame(kSelect | kR1);
    EXPECT_EQ(g_edrtl.locked, Light(0));

    // Scheme 0: select mode on O, steps on the direction pad.
    g_edrtl.scheme = 0;
    Frame(0);
    Frame(kO);
    Frame(kO | kRight);
    EXPECT_EQ(g_edrtl.selected, Light(1));
    EXPECT_EQ(g_edrtl.locked, Light(1));

    // A hidden type is passed over by the pick.
    Frame(0);
    Tap(kUp);  // unlock
    EXPECT_EQ(g_edrtl.locked, nullptr);
    g_edrtl.hidden[RTL_POINT] = 1;
    MoveCursor({10.0f, 0.0f, 0.0f});
    Frame(0);
    EXPECT_EQ(g_edrtl.selected, nullptr);
    // A type past the table has no hide switch: it is picked (and shown as
    // invalid), a free place never is.
    *Light(3) = RtlTestLight(9, {30.0f, 0.0f, 0.0f}, 2.0f);
    MoveCursor({30.0f, 0.0f, 0.0f});
    Frame(0);
    EXPECT_EQ(g_edrtl.selected, Light(3));
    Light(3)->type = RTL_NONE;
    Frame(0);
    EXPECT_EQ(g_edrtl.selected, nullptr);
    Frame(kSelect);
    EXPECT_EQ(g_edrtl.selected, nullptr);  // every light left is hidden
}

// The menus follow the selection and the clipboard; the masks exclude each
// other; scaling reaches lights not in use; the clip entries keep far above
// near.
TEST_F(EdrtlTest, MenusFollowSelectionAndClipboard) {
    Place(2);
    Light(0)->colour = {1.0f, 0.5f, 0.0f};
    Light(0)->groupId = 3;
    Light(1)->groupId = 3;
    Light(127)->multiplier = 1.5f;
    MoveCursor(Light(0)->position);
    Frame(0);
    Tap(kSqr);
    EXPECT_TRUE(Greyed(g_edrtlMenus.pasteNew));
    EXPECT_TRUE(Greyed(g_edrtlMenus.pasteInto));
    EXPECT_FALSE(Greyed(g_edrtlMenus.copyToGroup));
    Choose(g_edrtlMenus.light, "Copy");
    Tap(kTri);
    Frame(0);
    Tap(kSqr);
    EXPECT_FALSE(Greyed(g_edrtlMenus.pasteNew));
    EXPECT_FALSE(Greyed(g_edrtlMenus.pasteInto));
    EXPECT_EQ(g_edrtlMenus.pasteNew->colours[2], 0x80007FFFu);

    // Light Properties: Exclude ID 3 after Assoc ID 3.
    Choose(g_edrtlMenus.light, "Light Properties...");
    Choose(g_edrtlMenus.light, "Associate ID(s)...");
    Choose(g_edrtlMenus.light, "ID 3");
    EXPECT_EQ(Light(0)->assocMask, 0x8);
    Tap(kTri);
    Choose(g_edrtlMenus.light, "Exclude ID(s)...");
    Choose(g_edrtlMenus.light, "ID 3");
    EXPECT_EQ(Light(0)->excludeMask, 0x8);
    EXPECT_EQ(Light(0)->assocMask, 0);
    Tap(kTri);
    const int before = g_edrtlHistory.undoCount;
    Tap(kTri);  // closing "Light Properties" after a change takes a snapshot
    EXPECT_EQ(g_edrtlHistory.undoCount, before + 1);
    edrtl_undo();
    EXPECT_EQ(Light(0)->excludeMask, 0);

    // The type menu refreshes the entries: a flickering type opens its own
    // flicker menu, a plain one greys the entry.
    Choose(g_edrtlMenus.light, "Light Properties...");
    EXPECT_TRUE(Greyed(g_edrtlMenus.flicker));
    Choose(g_edrtlMenus.light, "Type...");
    Choose(g_edrtlMenus.light, "Wib Flicker");
    EXPECT_EQ(Light(0)->type, RTL_WIBFLICKER);
    EXPECT_FALSE(Greyed(g_edrtlMenus.flicker));
    Choose(g_edrtlMenus.light, "Point Flicker");
    Tap(kTri);
    Choose(g_edrtlMenus.light, "Flicker Light Options...");
    EXPECT_EQ(eduiMenuLast(g_edrtlMenus.light), g_edrtlMenus.flickerMenu[0]);
    Tap(kTri);
    Choose(g_edrtlMenus.light, "Type...");
    Choose(g_edrtlMenus.light, "Point");
    EXPECT_TRUE(Greyed(g_edrtlMenus.flicker));
    Tap(kTri);
    Tap(kTri);

    Choose(g_edrtlMenus.light, "Copy To Group");
    EXPECT_EQ(Light(1)->colour.y, 0.5f);
    EXPECT_EQ(Light(1)->position.x, 10.0f);
    EXPECT_EQ(Light(1)->serial, 101);

    // Paste Into keeps the target's place and links; Paste New goes to the
    // first free place at the cursor.
    g_edrtl.selected = Light(1);
    Light(1)->parent = 0;
    edrtl_paste_into();
    EXPECT_EQ(Light(1)->position.x, 10.0f);
    EXPECT_EQ(Light(1)->parent, 0);
    EXPECT_EQ(Light(1)->colour.y, 0.5f);
    Light(1)->parent = RTL_NO_LINK;
    edrtl_paste_new();
    EXPECT_EQ(g_edrtl.selected, Light(2));
    EXPECT_EQ(Light(2)->position.x, g_cam.pivot.x);
    EXPECT_EQ(Light(2)->parent, RTL_NO_LINK);
    g_edrtl.selected = Light(0);

    Choose(g_edrtlMenus.light, "Global Adjustments...");
    Choose(g_edrtlMenus.light, "Scale All Multipliers Up");
    EXPECT_EQ(Light(127)->multiplier, 3.0f);
    EXPECT_EQ(eduiMenuLast(g_edrtlMenus.light), g_edrtlMenus.changeApplied);
    Choose(g_edrtlMenus.light, "Okay");
    Tap(kTri);
    Tap(kTri);
    EXPECT_EQ(g_edrtl.mainMenuOpen, 0);

    // Clip entries: a near clip of 600 with a far clip of 500 makes it 601.
    g_edrtl.farClip = 500.0f;
    eduiItemSetValue(g_edrtlMenus.nearClip, 600.0f, 0, 1);
    EXPECT_EQ(g_edrtl.nearClip, 600.0f);
    EXPECT_EQ(g_edrtl.farClip, 601.0f);
    eduiItemSetValue(g_edrtlMenus.farClip, 300.0f, 0, 1);
    EXPECT_EQ(g_edrtl.nearClip, 300.0f);

    // The scheme entries switch both main menus.
    Tap(kSqr);
    Choose(g_edrtlMenus.light, "Controls: SQR=ADD");
    EXPECT_EQ(g_edrtl.scheme, 0);
    EXPECT_TRUE(g_edrtlMenus.fogScheme[1]->flags & EDUI_ITEM_TICKED);
}

// Fog zones: added at the cursor, picked by the nearest centre (the surface
// is outside), resized no smaller than 1.0, stepped from -1 backwards onto
// the highest zone in use, deleted with the zones behind moving down.
TEST_F(EdrtlTest, FogZonesAddPickResizeStepAndDelete) {
    Tap(kDown);
    ASSERT_EQ(g_edrtl.subEditor, EDRTL_SUB_FOG);
    MoveCursor({0.0f, 0.0f, 0.0f});
    Tap(kX);
    ASSERT_EQ(g_edrtl.set->fogZones[0].zoneType, RTL_FOG_SPHERICAL);
    EXPECT_EQ(g_edrtl.set->fogZones[0].fogDensity, 128);
    EXPECT_EQ(g_edrtl.set->fogZones[0].fStop, 1);
    MoveCursor({1.5f, 0.0f, 0.0f});
    Tap(kX);
    RtlFogZone* zones = g_edrtl.set->fogZones;
    zones[0].radius = 5.0f;
    zones[1].radius = 1.5f;
    MoveCursor({1.0f, 0.0f, 0.0f});  // inside both, nearer zone 1's centre
    Frame(0);
    EXPECT_EQ(g_edrtl.selectedFog, &zones[1]);
    MoveCursor({0.0f, 0.0f, 0.0f});
    Frame(0);
    EXPECT_EQ(g_edrtl.selectedFog, &zones[0]);
    MoveCursor({5.0f, 0.0f, 0.0f});  // on zone 0's surface
    Frame(0);
    EXPECT_EQ(g_edrtl.selectedFog, nullptr);

    MoveCursor({1.5f, 0.0f, 0.0f});
    Frame(0);
    Frame(kO);
    for (int f = 0; f < 8; ++f) Frame(kO, {255, 0, 0, 0}, 255);
    EXPECT_EQ(zones[1].radius, 1.0f);
    EXPECT_FLOAT_EQ(zones[1].centre.x, 9.5f);
    Frame(0);

    g_edrtl.fogIndex = -1;
    EXPECT_EQ(edrtl_prev_fog_zone(), &zones[1]);
    EXPECT_EQ(edrtl_next_fog_zone(), &zones[0]);
    zones[1].zoneType = RTL_FOG_UNUSED;
    EXPECT_EQ(edrtl_next_fog_zone(), nullptr);  // only the starting zone is in use
    EXPECT_EQ(g_edrtl.fogIndex, 0);
    zones[1].zoneType = RTL_FOG_SPHERICAL;

    // The level's fog: the selection, or the zone around the camera.
    g_edrtl.selectedFog = &zones[0];
    EXPECT_EQ(edrtl_fog_zone_for_level(), &zones[0]);
    Frame(0);
    Tap(kUp);
    EXPECT_EQ(g_edrtl.fogMode, EDRTL_FOG_CAMERA);
    VxCamera far{};
    VxCameraSetDefaults(&far);
    far.matrix.m[12] = 500.0f;
    VxCameraSet(&far);
    EXPECT_EQ(edrtl_fog_zone_for_level(), nullptr);

    MoveCursor({0.0f, 0.0f, 0.0f});
    Frame(0);
    Tap(kTri);  // no question
    EXPECT_EQ(zones[0].centre.x, 9.5f);
    EXPECT_EQ(zones[1].zoneType, RTL_FOG_UNUSED);

    // Copy and paste through "Fog Editor Options".
    MoveCursor({9.5f, 0.0f, 0.0f});
    Frame(0);
    Tap(kSqr);
    ASSERT_EQ(g_edrtl.mainMenuOpen, 1);
    EXPECT_TRUE(Greyed(g_edrtlMenus.fogPasteNew));
    Choose(g_edrtlMenus.fog, "Copy");
    Tap(kTri);
    Frame(0);
    MoveCursor({40.0f, 0.0f, 0.0f});
    Frame(0);
    Tap(kSqr);
    Choose(g_edrtlMenus.fog, "Paste New");
    EXPECT_EQ(zones[1].zoneType, RTL_FOG_SPHERICAL);
    EXPECT_EQ(zones[1].centre.x, 40.0f);
    EXPECT_EQ(zones[1].radius, 1.0f);
    Tap(kTri);
    Frame(0);
    Tap(kDown);
    EXPECT_EQ(g_edrtl.subEditor, EDRTL_SUB_BURNOUTS);
}

// Burnouts: the set made on the first frame, spots added at the cursor
// with the defaults, the nearest selected, r1 stepping in select mode with
// the cursor on the spot, a 33rd spot refused, saved and loaded through
// the menu in the burnout file of the particle data paths.
TEST_F(EdrtlTest, BurnoutSpotsEditedSavedAndLoaded) {
    g_edrtl.subEditor = EDRTL_SUB_BURNOUTS;
    VxParticleSetDataPaths("level", "burn", "", "", "", "");
    Frame(0);
    ASSERT_NE(edrtl_edit_burnset, nullptr);
    BurnoutSet* s = edrtl_edit_burnset;
    MoveCursor({3.0f, 0.0f, 0.0f});
    Tap(kX);
    MoveCursor({-4.0f, 0.0f, 0.0f});
    Tap(kX);
    EXPECT_EQ(s->usedCount, 2u);
    EXPECT_EQ(s->spots[0].radius, 1.0f);
    MoveCursor({0.0f, 0.0f, 0.0f});
    Frame(0);
    EXPECT_EQ(s->selected, 0);
    MoveCursor({-4.0f, 0.0f, 0.0f});
    Frame(0);
    EXPECT_EQ(s->selected, 1);
    s->spots[0].radius = 7.0f;
    Frame(kSelect);
    Frame(kSelect | kR1);
    EXPECT_EQ(s->selected, 0);
    EXPECT_EQ(g_cam.pivot.x, 3.0f);
    EXPECT_EQ(s->defaultRadius, 7.0f);
    Frame(kSelect | kR2);
    EXPECT_EQ(s->selected, 1);
    Frame(0);
    for (int i = 0; i < 40; ++i) edrtl_add_burnset(&g_cam.pivot);
    EXPECT_EQ(s->usedCount, 32u);
    EXPECT_EQ(edrtl_add_burnset(&g_cam.pivot), -1);
    for (int i = 2; i < 32; ++i) edrtl_remove_burnset(i);

    char path[VX_FILE_NAME_MAX];
    ASSERT_EQ(edrtl_burnout_path(path, sizeof path), 1);
    EXPECT_STREQ(path, "level\\burn.bur");
    Tap(kSqr);
    ASSERT_NE(edrtl_burnout_menu(), nullptr);
    Choose(edrtl_burnout_menu(), "Save Burnouts");
    EXPECT_STREQ(eduiMenuLast(edrtl_burnout_menu())->first->name, BURNOUT_SAVED_TEXT);
    Tap(kTri);
    EXPECT_EQ(FileBytes("level/burn.bur").size(), 8u + 12u + 24u + 2u * BURNOUT_FILE_SPOT_SIZE);
    edrtl_remove_burnset(0);
    Choose(edrtl_burnout_menu(), "Load Burnouts");
    EXPECT_STREQ(eduiMenuLast(edrtl_burnout_menu())->first->name, BURNOUT_LOADED_TEXT);
    Tap(kTri);
    EXPECT_EQ(s->usedCount, 2u);
    EXPECT_EQ(s->spots[0].radius, 7.0f);
    Choose(edrtl_burnout_menu(), "Level Defaults...");
    eduiMenu* sub = eduiMenuLast(edrtl_burnout_menu());
    ASSERT_STREQ(sub->name, "Level Defaults");
    eduiItemSetValue(sub->first, 1.5f, 0, 1);
    EXPECT_EQ(s->threshold, 1.5f);
    Tap(kTri);
    Tap(kTri);
    EXPECT_EQ(edrtl_burnout_menu(), nullptr);
    EXPECT_EQ(g_edrtlBurnoutMenuOpen, 0);

    // "Burnset Properties..." does nothing without a selected spot.
    for (int i = 0; i < 2; ++i) edrtl_remove_burnset(i);
    Frame(0);
    Tap(kSqr);
    Choose(edrtl_burnout_menu(), "Burnset Properties...");
    EXPECT_EQ(eduiMenuLast(edrtl_burnout_menu()), edrtl_burnout_menu());
    Tap(kTri);

    // Back to the lights; start leaves from every sub-editor.
    Tap(kDown);
    EXPECT_EQ(g_edrtl.subEditor, EDRTL_SUB_LIGHTS);
    EXPECT_EQ(Tap(kStart), 1);
}

// Without a level set (no level manager) the editor runs and changes
// nothing; a save says it failed.
TEST_F(EdrtlTest, WithoutALevelSetNothingHappens) {
    edrtl_leave();
    g_levelSet = nullptr;
    edrtl_enter();
    Frame(0);
    for (u32 bits : {kX, kO, kTri, kUp, kLeft, kSelect, kSelect | kR1}) Tap(bits);
    EXPECT_EQ(g_edrtl.selected, nullptr);
    EXPECT_EQ(g_edrtlHistory.undoCount, 0);
    Tap(kSqr);
    Choose(g_edrtlMenus.light, "Save Lights/Fog");
    EXPECT_STREQ(eduiMenuLast(g_edrtlMenus.light)->first->name, EDRTL_SAVE_ERROR_TEXT);
    Tap(kTri);
    Tap(kTri);
    Frame(0);
    Tap(kDown);  // fog zones
    for (u32 bits : {kX, kO, kTri, kSelect | kR1}) Tap(bits);
    EXPECT_EQ(edrtl_fog_zone_for_level(), nullptr);
    EXPECT_EQ(edrtl_reload_lights(), 0);
}

// The blink, the difference test and a type past the table.
TEST_F(EdrtlTest, BlinkAndLightDifferences) {
    int shown = 0;
    for (int f = 0; f < 56; ++f) {  // seven seconds
        Frame(0);
        shown += g_edrtl.blink > EDRTL_BLINK_PERIOD * 0.5f;
    }
    EXPECT_NEAR(shown, 28, 1);
    RtlLight a = RtlTestLight(RTL_POINT, {1.0f, 2.0f, 3.0f}, 2.0f);
    RtlLight b = a;
    b.currentColour = {9.0f, 9.0f, 9.0f};
    b.serial = 77;
    b.groupId = 4;  // not compared
    EXPECT_FALSE(edrtl_lights_differ(&a, &b));
    const struct {
        const char* what;
        void (*change)(RtlLight*);
    } cases[] = {
        {"position", [](RtlLight* l) { l->position.y = 0.0f; }},
        {"flag bit 0", [](RtlLight* l) { l->flags ^= RTL_FLAG_OFF; }},
        {"angle", [](RtlLight* l) { l->angles[1] = 5; }},
        {"user id", [](RtlLight* l) { l->userId = 2; }},
        {"random low time", [](RtlLight* l) { l->randomLowTime = 0.3f; }},
        {"exclusion", [](RtlLight* l) { l->excludeMask = 1; }},
    };
    for (const auto& c : cases) {
        RtlLight d = a;
        c.change(&d);
        EXPECT_TRUE(edrtl_lights_differ(&a, &d)) << c.what;
    }
    // Shadow and specular bits are not compared.
    RtlLight e = a;
    e.flags |= RTL_FLAG_SHADOW;
    EXPECT_FALSE(edrtl_lights_differ(&a, &e));
}

}  // namespace
