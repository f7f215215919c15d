// The editors in the game's frame, driven by scripted pad, keyboard and
// mouse frames: the editor key starts the debug pause and its editors menu;
// the menu picks the level editor; a click selects a marker, W takes the
// Move mode and a drag of the gizmo's Y handle raises the marker; Start
// leaves. The light editor opens through the same menu and its save writes
// the level's light file.
#include <gtest/gtest.h>

#include <cmath>

#include "game/editors/bridge.h"
#include "game/editors/editorcamera.h"
#include "game/editors/editors_testkit.h"
#include "game/editors/grasseditor.h"
#include "game/editors/parpositioner.h"
#include "game/shell/editorshooks.h"
#include "game/shell/enginehooks.h"
#include "game/shell/framestate.h"
#include "game/shell/gameframe.h"
#include "game/shell/shell_testkit.h"
#include "gameapi/edtools/edui.h"
#include "gameapi/gui/console.h"
#include "gameapi/rtl/edrtl.h"
#include "gameapi/rtl/edrtlmenu.h"
#include "gameapi/rtl/rtl_testkit.h"
#include "pc/vxinput.h"
#include "platform/dinput/dikeys.h"
#include "platform/dinput/dinput.h"
#include "platform/dinput/dinput_headless.h"
#include "vx2api/vx3d/vxcamera.h"

namespace {

using edtest::Marker;
using edtest::MarkerClass;

constexpr f32 kFrame = 0.125f;
constexpr u32 kCross = 0x40, kTriangle = 0x10, kSquare = 0x80, kStart = 0x800, kUp = 0x1000, kDown = 0x4000;
constexpr f32 kCameraZ = -10.0f;

// The mouse the toolkit's pointer and the level editor read, with the left
// Alt key as the program's host reads it.
struct Mouse {
    f32 x = 0.5f, y = 0.5f;
    u32 buttons = 0;
    f32 dx = 0.0f, dy = 0.0f, wheel = 0.0f;
} g_mouse;
void Cursor(f32* x, f32* y) { *x = g_mouse.x, *y = g_mouse.y; }
void SetCursor(f32 x, f32 y) { g_mouse.x = x, g_mouse.y = y; }
void Show(int) {}
int Alt() { return VxInputKeyDown(DIK_LMENU); }
u32 Buttons() { return g_mouse.buttons; }
f32 DeltaX() { return g_mouse.dx; }
f32 DeltaY() { return g_mouse.dy; }
f32 Wheel() { return g_mouse.wheel; }

RtlLightSet* g_lightSet = nullptr;
RtlLightSet* LightSet() { return g_lightSet; }
const char* LightPath() { return "level/"; }
const char* LightName() { return "test"; }

class EditorsFlowTest : public RtlTest {
protected:
    void SetUp() override {
        shelltest::ResetShellState();
        RtlTest::SetUp();
        edtest::EditorsReset();
        ShellEngineHooks engine{};
        engine.frameEnd = [] { return kFrame; };
        ShellSetEngineHooks(&engine);
        DiSetBackend(DI_BACKEND_HEADLESS);
        DiHeadlessReset();
        ASSERT_EQ(VxInputInit(nullptr, nullptr), 1);

        // The looking camera: at z = -10 facing +Z.
        VxCameraSetDefaults(&camera_);
        camera_.matrix.m[14] = kCameraZ;
        VxCameraSet(&camera_);

        // Two markers before the install: the class editor takes them at
        // its first start.
        desc_ = edtest::MarkerDesc(&markers_);
        ASSERT_EQ(EditorsRegisterClass(&desc_), 1);
        lamp_ = markers_.Add("Lamp", 0.0f, 0.0f, 0.0f);
        other_ = markers_.Add("Post", 6.0f, 0.0f, 0.0f);
        EditorsInstallHooks();
        const eduiPointerHost mouse = {Cursor, SetCursor, Show, Alt, Buttons, DeltaX, DeltaY, Wheel};
        eduiPointerSetHost(&mouse);
        g_mouse = Mouse{};

        std::filesystem::create_directories(dir_ / "level");
        RtlLightSet* image = RtlTestSet();
        image->lights[0] = RtlTestLight(RTL_POINT, {1.0f, 2.0f, 3.0f}, 4.0f, 1.0f);
        PutVersion("level/test.rtl", image, RTL_VERSION);
        g_lightSet = Load("level/test.rtl");
        ASSERT_NE(g_lightSet, nullptr);
        RtlHooks level = *RtlGetHooks();
        level.levelManagerLightSet = LightSet;
        level.levelPathWithSlash = LightPath;
        level.levelLightSetName = LightName;
        RtlSetHooks(&level);

        std::memset(&pad_, 0, sizeof pad_);
        pad_.firstWord = 0xffffffffu;  // no controller behind it: the script is the pad
        g_padPointers[0] = &pad_;
    }
    void TearDown() override {
        g_padPointers[0] = nullptr;
        if (eduiRunningDescriptor()) eduiDescriptorStop();
        edrtl_free();
        edtest::EditorsReset();
        VxInputClose();
        RtlTest::TearDown();
    }

    // One game frame with the pad buttons and keys held.
    void Frame(u32 held = 0, std::initializer_list<int> keys = {}) {
        for (int k : keys) DiHeadlessSetKey(k, 1);
        pad_.pressed = held & ~pad_.buttons;
        pad_.buttons = held;
        VxInputNewFrame();
        VxInputPollKeyboard();
        GameFrame();
        for (int k : keys) DiHeadlessSetKey(k, 0);
    }
    void Tap(u32 held) {
        Frame(held);
        Frame();
    }
    // The editor key, then "Level Editor" chosen in the editors menu.
    void OpenLevelEditor() {
        Frame(0, {DIK_GRAVE});
        Frame();
        Choose(EditorHostMenu(), "Level Editor");
    }
    // Moves the cursor of a menu to the entry and chooses it with Cross,
    // all by pad frames.
    void Choose(eduiMenu* m, const char* name) {
        ASSERT_NE(m, nullptr);
        int want = -1, at = 0, n = 0;
        for (eduiItem* i = m->first; i; i = i->next, ++n) {
            if (std::strcmp(i->name, name) == 0) want = n;
            if (i == (m->current ? m->current : m->first)) at = n;
        }
        ASSERT_GE(want, 0) << name;
        for (; at < want; ++at) Tap(kDown);
        for (; at > want; --at) Tap(kUp);
        ASSERT_STREQ((m->current ? m->current : m->first)->name, name);
        Tap(kCross);
    }
    // The mouse's screen point for a world point (the camera has no turn:
    // the screen is linear in x / depth and y / depth).
    void Aim(f32 x, f32 y, f32 z) {
        VxVec n0, f0, n1, f1;
        VxCameraScreenToRay(0.0f, 0.0f, &n0, &f0, &camera_);
        VxCameraScreenToRay(1.0f, 1.0f, &n1, &f1, &camera_);
        const f32 depth = n0.z - kCameraZ;  // both near points lie at one depth
        const f32 at = (z - kCameraZ) / depth;
        g_mouse.x = (x / at - n0.x) / (n1.x - n0.x);
        g_mouse.y = (y / at - n0.y) / (n1.y - n0.y);
    }

    VxCamera camera_;
    MarkerClass markers_;
    ClassEditorClassDesc desc_;
    Marker* lamp_ = nullptr;
    Marker* other_ = nullptr;
    VxPad pad_;
};

TEST_F(EditorsFlowTest, TheLevelEditorPicksAnObjectAndTheGizmoMovesIt) {
    Frame();
    EXPECT_EQ(g_debugPause, 0);
    Frame(0, {DIK_GRAVE});  // the editor key
    EXPECT_EQ(g_debugPause, 1);
    ASSERT_NE(EditorHostMenu(), nullptr);
    Frame();
    Choose(EditorHostMenu(), "Level Editor");
    LevelEditor& le = TheLevelEditor();
    ClassEditor& ce = TheClassEditor();
    ASSERT_EQ(le.active, 1);
    ASSERT_NE(eduiRunningDescriptor(), nullptr);
    ASSERT_STREQ(eduiRunningDescriptor()->name, "Level Editor");
    ASSERT_EQ(le.current, &ce);
    ASSERT_NE(ClassEditorFindClass(ce.Registry(), "Marker"), nullptr);
    ASSERT_EQ(markers_.Count(), 2);  // the level's objects stay (no list file yet)

    // The pointer moves once a frame: a press stays a press for the level
    // editor's menus.
    g_mouse.buttons = 1;
    Frame();
    EXPECT_EQ(eduiPointerPressed(), EDUI_POINTER_LEFT);
    g_mouse.buttons = 0;
    Frame();

    // A click on the lamp selects it and names it in the status box.
    Aim(0.0f, 0.0f, 0.0f);
    Frame();
    EXPECT_EQ(ce.hover.object, lamp_);
    ASSERT_EQ(le.statusCount, 1);
    EXPECT_STREQ(le.status[0], "object : Lamp");
    g_mouse.buttons = 1;
    Frame();
    g_mouse.buttons = 0;
    Frame();
    ASSERT_EQ(ce.selCount, 1);
    EXPECT_EQ(ce.selFirst->object, lamp_);

    // W: the Move mode; the mouse on the Y handle's end, then dragged up
    // and sideways: the lamp rises and stays on its vertical.
    Frame(0, {DIK_W});
    ASSERT_EQ(ce.modeNumber, CLASS_EDITOR_MOVE);
    Aim(0.0f, g_gizmoSize, 0.0f);
    Frame();
    EXPECT_EQ(g_moveHandler.handle, GIZMO_Y);
    EXPECT_EQ(le.pointerColour, g_gizmoColours[GIZMO_Y]);
    g_mouse.buttons = 1;
    Frame();  // the press takes the handle; nothing moves yet
    EXPECT_EQ(lamp_->position.y, 0.0f);
    Aim(1.5f, g_gizmoSize + 3.0f, 0.0f);
    Frame();
    // The cursor point keeps the lamp's distance from the eye, so the lamp
    // rises less than the 3 units the mouse moved in the lamp's plane.
    const f32 raised = lamp_->position.y;
    EXPECT_GT(raised, 1.0f);
    EXPECT_LT(raised, 3.0f);
    EXPECT_EQ(lamp_->position.x, 0.0f);
    EXPECT_EQ(lamp_->position.z, 0.0f);
    g_mouse.buttons = 0;
    Frame();
    Aim(0.0f, 10.0f, 0.0f);  // released: the mouse moves the lamp no more
    Frame();
    EXPECT_EQ(lamp_->position.y, raised);
    EXPECT_EQ(other_->position.x, 6.0f);
    EXPECT_EQ(other_->position.y, 0.0f);

    // Start leaves the level editor for the editors menu; the menu's back
    // button leaves the editors and the debug pause.
    Tap(kStart);
    EXPECT_EQ(le.active, 0);
    EXPECT_EQ(eduiRunningDescriptor(), nullptr);
    EXPECT_EQ(EditorModulesActive(), static_cast<EditorModule*>(&TheConsole()));
    EXPECT_EQ(g_debugPause, 1);
    Tap(kTriangle);
    EXPECT_EQ(g_debugPause, 0);
}

// The level editor's view: the game's on entry, then the editor camera's,
// which Alt with the mouse flies (the middle button pans, the wheel zooms);
// leaving gives the game's view back.
TEST_F(EditorsFlowTest, TheLevelEditorsViewStartsAtTheGamesAndFliesWithTheMouse) {
    OpenLevelEditor();
    LevelEditor& le = TheLevelEditor();
    ASSERT_EQ(le.active, 1);
    Frame();
    const VuMtx start = *VxCameraGetViewMatrix();
    EXPECT_NEAR(start.m[12], 0.0f, 1e-3f);  // the game's eye at z = -10, looking along +Z
    EXPECT_NEAR(start.m[14], -kCameraZ, 1e-3f);
    EXPECT_NEAR(le.pivot.z, kCameraZ + 2.0f, 1e-3f);  // the editor camera's distance ahead

    // Alt and the middle button: the view pans right.
    g_mouse.buttons = 4;
    g_mouse.dx = 100.0f;
    for (int f = 0; f < 8; ++f) Frame(0, {DIK_LMENU});
    g_mouse = Mouse{g_mouse.x, g_mouse.y};
    Frame();
    const VuMtx panned = *VxCameraGetViewMatrix();
    EXPECT_LT(panned.m[12], start.m[12] - 0.5f);  // the world moved left in the view
    EXPECT_NEAR(panned.m[14], start.m[14], 1e-3f);
    EXPECT_GT(le.pivot.x, 0.5f);
    // Alt and the wheel: it zooms out, the eye backs away from the pivot.
    const f32 distance = eduiCameraGetDistance();
    g_mouse.wheel = 30.0f;
    Frame(0, {DIK_LMENU});
    g_mouse.wheel = 0.0f;
    Frame();
    EXPECT_LT(eduiCameraGetDistance(), distance);
    EXPECT_GT(VxCameraGetViewMatrix()->m[14], panned.m[14] + 0.1f);
    // Without Alt the mouse does not fly it.
    const VuMtx still = *VxCameraGetViewMatrix();
    g_mouse.buttons = 4;
    g_mouse.dx = 100.0f;
    Frame();
    g_mouse = Mouse{g_mouse.x, g_mouse.y};
    Frame();
    EXPECT_EQ(std::memcmp(&still, VxCameraGetViewMatrix(), sizeof still), 0);

    Tap(kStart);
    EXPECT_EQ(le.active, 0);
    EXPECT_NEAR(VxCameraGetViewMatrix()->m[12], 0.0f, 1e-3f);
    EXPECT_NEAR(VxCameraGetViewMatrix()->m[14], -kCameraZ, 1e-3f);
    Tap(kTriangle);
}

// The level editor's menus take the mouse in the game's frame: the hit
// rectangles their draw leaves are there for the next frame's mouse (the
// toolkit's frame draw empties the table first, then the level editor
// draws).
TEST_F(EditorsFlowTest, TheLevelEditorsMenuKeepsItsHitRectanglesForTheMouse) {
    OpenLevelEditor();
    LevelEditor& le = TheLevelEditor();
    ASSERT_EQ(le.active, 1);
    g_mouse.buttons = 2;
    Frame();
    g_mouse.buttons = 0;
    Frame();
    ASSERT_TRUE(le.MenuOpen());
    Frame();
    EXPECT_GE(eduiPointerRectCount(), 9);  // a line a rectangle, and the title's
    // (Without a font the lines have no height to aim at: the mouse's own
    // hit is the whole program's run, editorrun_test.cmake.)
    le.CloseMenus();
    Tap(kStart);
    Tap(kTriangle);
}

TEST_F(EditorsFlowTest, TheLightEditorOpensThroughTheListAndSaves) {
    Frame(0, {DIK_GRAVE});
    Frame();
    Choose(EditorHostMenu(), "Realtime Light Editor");
    ASSERT_EQ(eduiRunningDescriptor(), &g_edrtlDescriptor);
    ASSERT_EQ(g_edrtl.set, g_lightSet);
    g_lightSet->lights[0].radius = 9.0f;  // edited

    Tap(kSquare);  // the light editor's menu
    ASSERT_EQ(g_edrtl.mainMenuOpen, 1);
    eduiMenu* m = g_edrtlMenus.light;
    Choose(m, "Save Lights/Fog");
    EXPECT_STREQ(eduiMenuLast(m)->first->name, EDRTL_SAVED_TEXT);

    OsPathCacheFlush();
    RtlLightSet* saved = Load("level/test.rtl", true);
    ASSERT_NE(saved, nullptr);
    EXPECT_EQ(saved->lights[0].radius, 9.0f);
    EXPECT_EQ(saved->lights[0].position.y, 2.0f);
}

TEST_F(EditorsFlowTest, ThePlacementEditorsAreOfferedAndTheWorldDrawIsTheirs) {
    EXPECT_NE(g_shellEditor.grassLevel, nullptr);
    EXPECT_NE(g_shellEditor.worldDraw, nullptr);
    for (const EditorDescriptor* d : {&g_grassEditorDescriptor, &g_parPositionerDescriptor, &g_bridgeEditorDescriptor}) {
        Frame(0, {DIK_GRAVE});
        Frame();
        Choose(EditorHostMenu(), d->name);
        EXPECT_EQ(eduiRunningDescriptor(), d) << d->name;
        Tap(kStart);
        EXPECT_EQ(eduiRunningDescriptor(), nullptr) << d->name;
        Tap(kTriangle);
    }
}

}  // namespace
