// The particle positioner: placing, moving, copying and deleting effects by
// scripted pad frames, the multiple copy, the d-pad modes' limits, the info
// box, and the type commands of its menus.
#include "game/editors/parpositioner.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "game/editors/editorcamera.h"
#include "game/editors/placementpanel.h"
#include "gameapi/edtools/edui.h"
#include "gameapi/edtools/eduieditor.h"
#include "gameapi/particle/particle_system_testkit.h"
#include "vx2api/vxmath/vxtrig.h"

namespace {

// Drives the particle positioner through scripted pad frames and checks the placements, emitters,
// types and panel text that result. SetUp puts the shared editor state back to known values and
// then runs the descriptor's init and enter; TearDown runs leave and shutdown before the particle
// lists and the base fixture are cleared. A test moves the cursor by moving the editor camera with
// MoveTo, then calls Frame, which fills one pad record and runs one ParEditorUpdate. All of that
// state is global, so the order of the frames inside a test matters.
class PositionerTest : public particletest::SystemTest {
protected:
    void SetUp() override {
        particletest::SystemTest::SetUp();
        VxSineTableInit();
        VxParticleListsReset();
        VxParticleSets[0].used = 1;
        eduiCameraReset();
        *ParPositioner() = ParPositionerState{PAR_LIST_GENERAL, -1, 0, 0, 0, 0, 0, 0.0f, 0, 0, 0, 0.2f, {}, 0,
                                              {0, 0, 0}, 0, 0, 0, 0, 0, 1, 1, 1.0f, {0, 0, 0}, 1, nullptr};
        g_parEditor.cursor = {0, 0, 0};
        g_parPositionerDescriptor.init();
        g_parPositionerDescriptor.enter();
        // Type 1 exists and is current from the start, so Cross has something to place in tests
        // that pick no type themselves.
        smoke = Type(1);
        g_parEditor.currentType = 1;
    }
    void TearDown() override {
        g_parPositionerDescriptor.leave();
        g_parPositionerDescriptor.shutdown();
        VxParticleListsReset();
        particletest::SystemTest::TearDown();
    }
    // Runs one editor frame and returns what ParEditorUpdate returned: 1 when Start leaves the
    // editor, 0 when an open menu swallowed it. The last four arguments are d-pad pressures from 0
    // to 255.
    int Frame(u32 pressed, u32 held = 0, u8 right = 0, u8 left = 0, u8 up = 0, u8 down = 0) {
        VxPad p;
        std::memset(&p, 0, sizeof p);
        p.status = VX_PAD_STATUS_CONNECTED;
        // 128 is the sticks' centre, so the camera stays where MoveTo put it; the zeros left by
        // memset would be a full push.
        for (u8& s : p.sticks) s = 128;
        p.extra[0] = right, p.extra[1] = left, p.extra[2] = up, p.extra[3] = down;
        p.pressed = pressed;
        // A newly pressed button also counts as held in the same frame.
        p.buttons = held | pressed;
        return ParEditorUpdate(kFrame, &p);
    }
    static void MoveTo(f32 x, f32 y, f32 z) {
        const VxVec at{x, y, z};
        eduiCameraSetPos(&at);
    }
    static int Started() {
        int n = 0;
        // Counts running emitters, while ParPlacementCount is checked on its own, so a placement
        // without an emitter would show up as a difference between the two.
        for (const ParInstance& p : ParInstances) n += ParPlacementRunning(&p);
        return n;
    }
    VxParticleType* smoke = nullptr;
};

TEST_F(PositionerTest, ThePadPlacesMovesAndDeletesEffects) {
    MoveTo(1, 2, 3);
    Frame(EDUI_PAD_CROSS);
    ASSERT_EQ(Started(), 1);
    // A reference into the table, so the checks further down see the same entry after it has been
    // dragged.
    const ParInstance& p = ParInstances[0];
    EXPECT_EQ(p.position.x, 1.0f);
    EXPECT_EQ(p.typeIndex, 1);
    EXPECT_STREQ(p.typeName, smoke->name);
    EXPECT_EQ(p.bounceFactor, 0.9f);
    // 7 is 4 + 2 + 1: a new placement takes part in the high, medium and low detail levels.
    EXPECT_EQ(p.detailMask, 7);
    EXPECT_EQ(p.switchId, -1);
    EXPECT_EQ(p.basePriority, 30000);
    EXPECT_EQ(p.listSlot, PAR_SLOT_FIRST_LEVEL);
    EXPECT_EQ(VxParticleSets[PAR_SLOT_FIRST_LEVEL].active, 1u);
    EXPECT_EQ(ParPlacementCount, 1);
    EXPECT_EQ(g_parEditor.currentPlacement, 0);
    EXPECT_EQ(VxParticleEmitterGet(p.handle)->highlight, 1);

    // Circle held drags it with the cursor, with the editor's rotations.
    ParPositioner()->cursorRotY = 1000;
    MoveTo(1.5f, 2, 3);
    Frame(0, EDUI_PAD_CIRCLE);
    EXPECT_EQ(p.position.x, 1.5f);
    EXPECT_EQ(p.rotY, 1000);
    // The drag has to reach the live emitter as well as the placement record.
    EXPECT_EQ(VxParticleEmitterGet(p.handle)->position.x, 1.5f);
    // Nothing within 1: nothing current, and Circle moves nothing.
    MoveTo(10, 0, 0);
    Frame(0);
    EXPECT_EQ(g_parEditor.currentPlacement, -1);
    Frame(0, EDUI_PAD_CIRCLE);
    EXPECT_EQ(p.position.x, 1.5f);
    // Select finds the nearest of all and brings the camera onto it.
    Frame(0, EDUI_PAD_SELECT);
    EXPECT_EQ(g_parEditor.currentPlacement, 0);
    VxVec pivot;
    eduiCameraGet(&pivot, nullptr, nullptr);
    EXPECT_EQ(pivot.x, 1.5f);
    // The rotation set before the drag went into the placement, and selecting it leaves the editor
    // showing 1000.
    EXPECT_EQ(ParPositioner()->cursorRotY, 1000);
    // R1 wraps from the last entry to the first started one.
    MoveTo(-20, 0, 0);
    Frame(EDUI_PAD_CROSS);
    Frame(0);
    const s32 second = g_parEditor.currentPlacement;
    // Entry 0 is still taken by the first placement, so the second must have a higher index.
    ASSERT_GT(second, 0);
    Frame(EDUI_PAD_R1, EDUI_PAD_SELECT);
    EXPECT_EQ(g_parEditor.currentPlacement, 0);
    Frame(EDUI_PAD_R1, EDUI_PAD_SELECT);
    EXPECT_EQ(g_parEditor.currentPlacement, second);
    // Triangle deletes the current one.
    Frame(EDUI_PAD_TRIANGLE);
    EXPECT_EQ(Started(), 1);
    EXPECT_EQ(ParPlacementCount, 1);
    EXPECT_EQ(ParInstances[second].handle, PAR_HANDLE_FREE);
    // Without a current type Cross places nothing; Start leaves.
    g_parEditor.currentType = -1;
    Frame(EDUI_PAD_CROSS);
    EXPECT_EQ(Started(), 1);
    EXPECT_EQ(Frame(EDUI_PAD_START), 1);
}

TEST_F(PositionerTest, MultipleCopyPastesTheEnclosedTurnedAboutTheCursor) {
    // With a copyBox half-size of 0.2, the three points 0.1 from the origin are enclosed and the
    // one at x = 5 is not.
    const VxVec at[4] = {{0.1f, 0, 0}, {0, 0, 0.1f}, {-0.1f, 0, 0}, {5, 0, 0}};
    for (const VxVec& v : at) ASSERT_GE(ParPlacementAdd(&v, 1), 0);
    ParInstances[0].emitRotY = 100;
    MoveTo(0, 0, 0);
    Frame(EDUI_PAD_CIRCLE, EDUI_PAD_SELECT);
    ASSERT_EQ(ParPositioner()->multipleCopy, 1);
    MoveTo(0, 0, 0);  // Select brought the camera onto the nearest
    Frame(0, EDUI_PAD_CIRCLE);
    ASSERT_EQ(ParPositioner()->copyCount, 3);
    // A quarter turn by the d-pad, then paste at (10, 0, 0).
    for (int i = 0; i < 64; ++i) Frame(0, 0, 255);
    // Pressure adds up as rotation: 64 frames of 255 give 16320, and this 64 brings it to 16384, a
    // quarter of 65536.
    Frame(0, 0, 64);
    EXPECT_EQ(ParPositioner()->pasteRotation, 16384);
    MoveTo(10, 0, 0);
    Frame(EDUI_PAD_CROSS);
    // Four originals plus three pasted copies.
    EXPECT_EQ(Started(), 7);
    // The copy of (0.1, 0, 0) lands turned a quarter about Y.
    const ParInstance& copy = ParInstances[4];
    // A quarter turn moves the 0.1 offset from X to Z, which leaves x at the cursor's 10. The
    // absolute value below leaves the direction of the turn open.
    EXPECT_NEAR(copy.position.x, 10.0f, 1e-4f);
    EXPECT_NEAR(std::fabs(copy.position.z), 0.1f, 1e-4f);
    // The paste rotation is added to the source's own emitter rotation.
    EXPECT_EQ(copy.emitRotY, 100 + 16384);
    EXPECT_EQ(copy.typeIndex, 1);
    PlacementPanel panel;
    ParEditorPanel(&panel);
    EXPECT_STREQ(panel.lines[3].text, "Clipboard: 3 items");
    EXPECT_STREQ(panel.lines[6].text, "Multiple Copy Mode");
    // Triangle empties the copy list.
    Frame(EDUI_PAD_TRIANGLE);
    EXPECT_EQ(ParPositioner()->copyCount, 0);
    EXPECT_EQ(ParPositioner()->pasteRotation, 0);
}

TEST_F(PositionerTest, DpadModesKeepTheirLimits) {
    ParPositionerState& e = *ParPositioner();
    e.dpadMode = 2;
    Frame(0, 0, 0, 0, 255);
    EXPECT_FLOAT_EQ(e.startOffset, 0.01f);
    // One frame raised the offset to 0.01, so five frames down would pass zero if the limit did
    // not hold it there.
    for (int i = 0; i < 5; ++i) Frame(0, 0, 0, 0, 0, 255);
    EXPECT_EQ(e.startOffset, 0.0f);
    e.dpadMode = 1;
    Frame(0, 0, 0, 0, 255);
    // Zero is the upper limit of this angle, so pressing up changes nothing.
    EXPECT_EQ(e.cursorRotZ, 0);
    // 200 frames of 255 ask for 51000, well past the limit of 32768.
    for (int i = 0; i < 200; ++i) Frame(0, 0, 0, 0, 0, 255);
    EXPECT_EQ(e.cursorRotZ, -32768);
    Frame(0, PAR_PAD_L3);
    EXPECT_EQ(e.cursorRotZ, 0);
    e.dpadMode = 0;
    for (int i = 0; i < 200; ++i) Frame(0, 0, 0, 0, 255);
    EXPECT_EQ(e.emitRotZ, 32768);
    // With R3 held, right pressure goes to emitRotX one for one.
    Frame(0, PAR_PAD_R3, 10, 0, 255);
    EXPECT_EQ(e.emitRotX, 10);
    EXPECT_EQ(e.emitRotZ, 32768);
    PlacementPanel panel;
    e.dpadMode = 2;
    ParEditorPanel(&panel);
    EXPECT_STREQ(panel.lines[6].text, "Dpad Mode: Offset (0.00)");
    EXPECT_STREQ(panel.lines[2].text, "Current Type: T001");
}

TEST_F(PositionerTest, TypeCommandsNameCopiesAndNewTypesAndDeleteKeepsReplacedPlacements) {
    for (s32 i = 2; i <= 6; ++i) Type(i);
    std::strcpy(smoke->name, "SmokePlumeLarge");
    // Types 1 to 6 are taken, so the copy gets slot 7. Its name is the first twelve characters of
    // the source's followed by the slot in three digits.
    EXPECT_EQ(ParEditorCopyType(), 7);
    EXPECT_STREQ(VxParticleTypeGet(7)->name, "SmokePlumeLa007");
    EXPECT_EQ(g_parEditor.currentType, 7);
    for (s32 i = 8; i <= 11; ++i) Type(i);
    ParPositioner()->listKind = PAR_LIST_CHAR;
    EXPECT_EQ(ParEditorAddType(), 12);
    const VxParticleType* added = VxParticleTypeGet(12);
    EXPECT_STREQ(added->name, "New12");
    EXPECT_EQ(added->listKind, PAR_LIST_CHAR);
    EXPECT_EQ(added->listSlot, PAR_SLOT_CHAR);
    EXPECT_EQ(VxParticleSets[PAR_SLOT_CHAR].used, 1u);

    // Type 2 has a namesake in the character set: its placements move there.
    VxParticleType* twin = Type(20);
    std::strcpy(twin->name, VxParticleTypeGet(2)->name);
    twin->listSlot = PAR_SLOT_CHAR;
    const VxVec a{0, 0, 0}, b{3, 0, 0};
    const s32 kept = ParPlacementAdd(&a, 2), gone = ParPlacementAdd(&b, 3);
    ASSERT_GE(kept, 0);
    ASSERT_GE(gone, 0);
    // Type 20 carries the same name, so the placement of type 2 is handed over and restarted. Type
    // 3 has no namesake, and its placement is deleted with it.
    ParEditorDeleteType(2);
    EXPECT_EQ(VxParticleTypeGet(2), nullptr);
    EXPECT_EQ(ParInstances[kept].typeIndex, 20);
    EXPECT_TRUE(ParPlacementRunning(&ParInstances[kept]));
    ParEditorDeleteType(3);
    EXPECT_EQ(ParInstances[gone].handle, PAR_HANDLE_FREE);
    EXPECT_EQ(ParPlacementCount, 1);
}

TEST_F(PositionerTest, SquareOpensTheTreeThatTakesThePad) {
    MoveTo(0, 0, 0);
    Frame(EDUI_PAD_CROSS);
    Frame(EDUI_PAD_SQUARE);
    ASSERT_NE(ParPositioner()->popup, nullptr);
    EXPECT_STREQ(ParPositioner()->popup->name, "Options");
    // The same button returned 1 with no menu open; here the tree consumes it and the editor
    // stays.
    EXPECT_EQ(Frame(EDUI_PAD_START), 0);
    EXPECT_EQ(Started(), 1);
}

}  // namespace

namespace {

// The item of that name in the chain, and a plain or radio item chosen.
eduiItem* ItemIn(eduiMenu* chain, const char* name, eduiMenu** in) {
    // Walks the open menus from the given one onwards, so an item is found in whichever submenu
    // holds it. The owning menu is handed back because callbacks need it.
    for (eduiMenu* m = chain; m; m = m->next)
        for (eduiItem* i = m->first; i; i = i->next)
            if (i->name && std::strcmp(i->name, name) == 0) {
                *in = m;
                return i;
            }
    return nullptr;
}

// Calls the item's callback directly, without moving a menu cursor by pad. False means the name
// was not found or the item has no callback.
bool ChooseIn(eduiMenu* chain, const char* name) {
    eduiMenu* m = nullptr;
    eduiItem* i = ItemIn(chain, name, &m);
    eduiItemButton* b = reinterpret_cast<eduiItemButton*>(i);
    if (!i || !b->callback) return false;
    b->callback(m, i, 0);
    return true;
}

TEST_F(PositionerTest, ChoosingATypeClosesTheTreeAndTypeMenusNeedARunningPlacement) {
    Type(2);
    std::strcpy(VxParticleTypeGet(2)->name, "Alpha");
    std::strcpy(smoke->name, "beta");
    Frame(EDUI_PAD_SQUARE);
    eduiMenu* options = ParPositioner()->popup;
    ASSERT_NE(options, nullptr);
    // Without a current placement the type menus open nothing.
    ASSERT_TRUE(ChooseIn(options, "Emitter Settings..."));
    // No next menu means that the choice returned before building anything.
    EXPECT_EQ(options->next, nullptr);
    ASSERT_TRUE(ChooseIn(options, "Particle Type..."));
    ASSERT_NE(options->next, nullptr);
    EXPECT_STREQ(options->next->name, "Particle Types (2)");
    // "Add Effect" first, then the types by name.
    EXPECT_STREQ(options->next->first->name, "Add Effect");
    EXPECT_STREQ(options->next->first->next->name, "Alpha");
    ASSERT_TRUE(ChooseIn(options, "Alpha"));
    EXPECT_EQ(g_parEditor.currentType, 2);
    EXPECT_EQ(ParPositioner()->popup, nullptr);
    EXPECT_EQ(options->next, nullptr);
    Frame(0);  // the closed menus are freed
    // With a placement of the type current, its value menus edit it.
    MoveTo(0, 0, 0);
    // Places type 2, the one just chosen, so the edits below land on that type.
    Frame(EDUI_PAD_CROSS);
    Frame(0);
    ASSERT_NE(ParCurrentRunning(), nullptr);
    // The Options menu outlives the closing of the tree, so the pointer taken earlier is still
    // good.
    Frame(EDUI_PAD_SQUARE);
    ASSERT_TRUE(ChooseIn(options, "Emitter Settings..."));
    ASSERT_TRUE(ChooseIn(options, "Particle Life..."));
    eduiMenu* m = nullptr;
    eduiItem* life = ItemIn(options, "Particle Life", &m);
    ASSERT_NE(life, nullptr);
    // Setting the value has to reach the item's callback, which writes the life and then
    // recomputes the particle count.
    eduiItemSetValue(life, 2.0f, 0, 1);
    EXPECT_FLOAT_EQ(VxParticleTypeGet(2)->life, 2.0f);
    EXPECT_EQ(VxParticleTypeGet(2)->particleCount, 120);
}

}  // namespace
