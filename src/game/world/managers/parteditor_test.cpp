// The PART Editor: value ranges and conversions, the type commands, saving
// and loading with their messages, and the pad controls.
#include "game/world/managers/parteditor.h"

#include <filesystem>

#include "game/shell/editorshooks.h"
#include "game/world/partworld_testkit.h"
#include "game/world/records/partfuzzinput.h"
#include "gameapi/edtools/edui.h"
#include "gameapi/particle/vxparticle.h"
#include "pc/vxpad.h"

namespace {

using namespace parttest;

// Drives the editor as a user would: Press feeds one frame of pad input to PartEdUpdate, Click
// finds a menu item by its label and runs its callback, and the tests then read g_parts and
// g_partEditor for the result. The cursor comes from g_pivot, which the hook set in SetUp hands to
// the editor, so a test moves the cursor by assigning g_pivot before the next Press. Tests that
// need an emitter begin with Placed, which leaves one level type with one emitter at the cursor.
VxVec g_pivot{0, 0, 0};

// The item of a menu with a label, and a click on it (a value item takes
// the value first); the menu it opened is the last of the chain.
eduiItem* Item(eduiMenu* m, const char* label) {
    // A null menu gives a null item, so a chain of clicks that lost its menu fails its
    // expectations instead of crashing.
    for (eduiItem* i = m ? m->first : nullptr; i; i = i->next)
        if (i->name && std::strcmp(i->name, label) == 0) return i;
    return nullptr;
}
// When the label is missing this records a failure and returns null, so nested calls such as
// Click(Click(main, ...), ...) can be written without checks between them. An item that opens
// nothing returns whatever menu is last already.
eduiMenu* Click(eduiMenu* m, const char* label, f32 value = 0.0f) {
    eduiItem* i = Item(m, label);
    EXPECT_NE(i, nullptr) << label;
    if (!i) return nullptr;
    if (i->kind == EDUI_KIND_VALUE) {
        eduiItemValue* v = reinterpret_cast<eduiItemValue*>(i);
        v->value = value;
        if (v->callback) v->callback(m, i, 0);
    } else if (eduiItemFunc f = reinterpret_cast<eduiItemButton*>(i)->callback) {
        if (i->kind == EDUI_KIND_TOGGLE) i->flags ^= EDUI_ITEM_TICKED;  // as the toolkit does
        f(m, i, 0);
    }
    return eduiMenuLast(m);
}
// The label must belong to a value item, since the cast is not checked against the kind. A missing
// item reads as -1, which none of the expected values here equals.
f32 Shown(eduiMenu* m, const char* label) {
    eduiItem* i = Item(m, label);
    return i ? reinterpret_cast<eduiItemValue*>(i)->value : -1.0f;
}

class PartEditorTest : public PartWorldTest {
protected:
    void SetUp() override {
        PartWorldTest::SetUp();
        // The path cache is flushed after the directory is made, so that no earlier lookup of it
        // is remembered.
        std::filesystem::create_directories(dir_ / "misc");
        OsPathCacheFlush();
        VxParticleSetDataPaths("misc", "general", nullptr, "lvl", "Level", nullptr);
        g_parts.worldScene = WorldScene();
        g_parts.thingsScene = ThingsScene();
        ShellEditorHooks h{};
        // The lambda captures nothing; it can reach g_pivot because that lives at file scope.
        h.cameraGetPivot = [](VxVec* out) { *out = g_pivot; };
        ShellSetEditorHooks(&h);
        // g_pivot outlives each test, so the cursor is put back at the origin before the editor
        // starts.
        g_pivot = {0, 0, 0};
        PartEdInit();
        PartEdEnter();
    }
    void TearDown() override {
        PartEdShutdown();
        ShellSetEditorHooks(nullptr);
        PartWorldTest::TearDown();
    }
    // Runs one frame of 1/30 second. The pad is cleared on each call, so no button carries over; a
    // pressed button also counts as held, while Press(0, PARTED_PAD_DRAG) is a button held from
    // before with no new press.
    int Press(u32 pressed, u32 held = 0) {
        static VxPad pad;
        pad = VxPad{};
        pad.pressed = pressed;
        pad.buttons = held | pressed;
        return PartEdUpdate(1.0f / 30.0f, &pad);
    }
    // A level type with a model, current, and an emitter of it highlighted.
    s32 Placed(const char* name, VxVec at) {
        const s32 t = PartEdAddType(PART_LIST_LEVEL);
        // The whole field is zeroed before the copy, so no bytes of the name given by
        // PartEdAddType remain after the new terminator. The new name must be shorter than
        // PART_NAME_SIZE.
        std::memset(g_parts.types[t].name, 0, PART_NAME_SIZE);
        std::strcpy(g_parts.types[t].name, name);
        PartType& p = g_parts.types[t];
        std::strcpy(p.modelNames[0], "crate");
        p.modelIndex[0] = 0;
        p.modelScene[0] = PART_SCENE_WORLD;
        p.modelSlot[0] = 1;
        PartTypeCountModels(&p);
        // The cursor moves before the press, because the emitter is placed where the cursor is in
        // that frame.
        g_pivot = at;
        Press(PARTED_PAD_PLACE);
        return t;
    }
};

TEST_F(PartEditorTest, SuperScaleWidensRangesAndGravityShowsHalf) {
    struct Case {
        int field;
        s32 superScale;
        f32 lo, hi;
    } cases[] = {
        {PARTED_EMITTER_VEL, 1, -10, 10}, {PARTED_EMITTER_VEL, 2, -20, 20}, {PARTED_ON, 2, 0.01f, 10.01f},
        {PARTED_TINT_R, 2, 0, 2},         {PARTED_ROT_X, 2, -360, 360},     {PARTED_EMITS, 3, 0, 3600},
    };
    for (const Case& c : cases) {
        g_partEditor.superScale = c.superScale;
        f32 lo, hi;
        PartEdFieldRange(c.field, &lo, &hi);
        EXPECT_FLOAT_EQ(lo, c.lo) << c.field;
        EXPECT_FLOAT_EQ(hi, c.hi) << c.field;
    }
    PartType t{};
    PartTypeClear(&t);
    // superScale is still 3 from the last case, so a shown value of 3 proves that the scale was
    // not applied; it would read 9 otherwise.
    t.emitterVelocity = 3.0f;
    EXPECT_FLOAT_EQ(PartEdFieldShown(t, PARTED_EMITTER_VEL), 3.0f);  // the scale leaves values alone
    // Gravity is stored at twice the value shown: 2 is set, 4 is stored and 2 is read back.
    PartEdFieldSet(&t, PARTED_GRAVITY, 2.0f);
    EXPECT_FLOAT_EQ(t.gravity, 4.0f);
    EXPECT_FLOAT_EQ(PartEdFieldShown(t, PARTED_GRAVITY), 2.0f);
    // Rotations are stored as whole units of 65536 to the turn, so 90 degrees becomes 16384, and
    // the value read back is compared with a tolerance.
    PartEdFieldSet(&t, PARTED_ROT_Y, 90.0f);
    EXPECT_EQ(t.baseRotation[1], 16384);
    EXPECT_NEAR(PartEdFieldShown(t, PARTED_ROT_Y), 90.0f, 0.01f);
    // The fraction is cut off, not rounded: 12.7 would round to 13.
    PartEdFieldSet(&t, PARTED_EMITS, 12.7f);
    EXPECT_FLOAT_EQ(t.emitsPerSecond, 12.0f);
}

TEST_F(PartEditorTest, MenusEditTheHighlightedType) {
    const s32 t = Placed("Crates", {1, 2, 3});
    Press(PARTED_PAD_MENU);
    eduiMenu* main = g_partEditor.mainMenu;
    ASSERT_NE(main, nullptr);
    EXPECT_FALSE(Item(main, "Instance Settings...")->flags & EDUI_ITEM_DISABLED);
    eduiMenu* gravity = Click(Click(main, "Emitter Settings..."), "Gravity...");
    ASSERT_NE(gravity, nullptr);
    EXPECT_STREQ(gravity->name, "Gravity");
    Click(gravity, "Gravity", 2.0f);
    EXPECT_FLOAT_EQ(g_parts.types[t].gravity, 4.0f);
    // Opened again from its parent, the menu must show 2, not the stored 4.
    eduiMenu* again = Click(gravity->previous, "Gravity...");
    EXPECT_FLOAT_EQ(Shown(again, "Gravity"), 2.0f);
    eduiMenu* flags = Click(Click(main, "Instance Settings..."), "Instance Flags...");
    // The first click sets the flag and the second clears it, so the toggle is checked both ways.
    Click(flags, "No Bounce");
    EXPECT_EQ(g_parts.types[t].flags & PART_NO_BOUNCE, PART_NO_BOUNCE);
    Click(flags, "No Bounce");
    EXPECT_EQ(g_parts.types[t].flags & PART_NO_BOUNCE, 0u);
    // Choosing a type closes every menu.
    eduiMenu* level = Click(Click(main, "Emitter Type..."), "Level List...");
    ASSERT_NE(level, nullptr);
    EXPECT_STREQ(level->name, "Emitter Type (Level)");
    Click(level, "Crates");
    EXPECT_EQ(g_partEditor.mainMenu, nullptr);
    EXPECT_EQ(g_partEditor.currentType, t);
    Press(0);  // the closed menus are freed on the next frame
}

TEST_F(PartEditorTest, ThePadPlacesHighlightsAndDeletesEmitters) {
    const s32 t = Placed("Crates", {1, 2, 3});
    ASSERT_EQ(g_parts.emittersLive, 1);
    EXPECT_EQ(g_parts.emitters[0].type, t);
    EXPECT_EQ(g_parts.emitters[0].position[1], 2.0f);
    EXPECT_EQ(g_partEditor.highlighted, 0);  // the emitter at the cursor
    g_pivot = {5, 2, 3};
    Press(0, PARTED_PAD_DRAG);  // it follows the cursor while held
    EXPECT_EQ(g_parts.emitters[0].position[0], 5.0f);
    g_pivot = {50, 0, 0};
    Press(0);
    EXPECT_EQ(g_partEditor.highlighted, -1);  // too far
    // Half a unit from the dragged emitter is near enough to highlight it; the 45 units before
    // were not.
    g_pivot = {5.5f, 2, 3};
    Press(0);
    EXPECT_EQ(g_partEditor.highlighted, 0);
    Press(PARTED_PAD_DELETE);
    EXPECT_EQ(g_parts.emittersLive, 0);
    EXPECT_EQ(Press(PARTED_PAD_LEAVE), 1);
    // The menu takes the input while it is open.
    EXPECT_EQ(Press(PARTED_PAD_MENU), 0);
    ASSERT_NE(g_partEditor.mainMenu, nullptr);
    // Both buttons would act with the menu closed; here nothing is placed and the editor is not
    // left.
    EXPECT_EQ(Press(PARTED_PAD_PLACE | PARTED_PAD_LEAVE), 0);
    EXPECT_EQ(g_parts.emittersLive, 0);
}

TEST_F(PartEditorTest, TypeCommandsKeepTablesAndEmittersInStep) {
    const s32 t = Placed("Crates", {0, 0, 0});
    g_pivot = {3, 0, 0};
    Press(PARTED_PAD_PLACE);
    EXPECT_EQ(g_parts.emittersLive, 2);
    EXPECT_STREQ(g_parts.types[PartEdAddType(PART_LIST_GENERAL)].name, "New1");
    EXPECT_EQ(g_parts.typesInUse, 2);

    g_partEditor.currentType = t;
    const s32 copy = PartEdCopyType();
    char expected[16];
    // The copy's name is the source's name with its own type index in three digits, so index 2
    // would give Crates002.
    std::snprintf(expected, sizeof expected, "Crates%03d", (int)copy);
    EXPECT_STREQ(g_parts.types[copy].name, expected);
    EXPECT_EQ(g_partEditor.currentType, copy);

    g_partEditor.currentType = t;
    // Emitters carry their type's name as well as its index, so a rename has to reach them too.
    PartEdRenameType("Boxes");
    EXPECT_STREQ(g_parts.emitters[1].typeName, "Boxes");

    g_parts.types[copy].set = 3;  // a level list loaded into another set
    g_partEditor.currentType = copy;
    PartEdMoveType();
    EXPECT_EQ(g_parts.types[copy].list, PART_LIST_GENERAL);
    PartEdMoveType();
    EXPECT_EQ(g_parts.types[copy].list, PART_LIST_LEVEL);
    EXPECT_EQ(g_parts.types[copy].set, 1);

    g_partEditor.currentType = t;
    // Both emitters of the type go with it, the new general type and the copy remain, and no type
    // is current.
    PartEdDeleteType();
    EXPECT_EQ(g_parts.emittersLive, 0);
    EXPECT_EQ(g_parts.typesInUse, 2);
    EXPECT_EQ(g_partEditor.currentType, -1);
}

TEST_F(PartEditorTest, SavedListsLoadBackEqualByteForByte) {
    const s32 t = Placed("Crates", {1, 0, 0});
    g_parts.types[t].sounds[0] = 1;
    g_parts.types[t].soundControl[0] = PART_SOUND_ON_EDGE;
    g_parts.types[t].trail1 = 2;
    g_pivot = {4, 0, 0};
    Press(PARTED_PAD_PLACE);
    PartEdAddType(PART_LIST_GENERAL);
    const VxVec at{9, 9, 9};
    ASSERT_GE(PartStartEmitter(t, &at, 1), 0);  // game code's: not saved

    int ok = 0;
    // The arguments choose the general and the level list. The first save finds no older files to
    // back up; the level-only save after it does, which is why the .bak compared below equals the
    // unchanged level file.
    EXPECT_STREQ(PartEdSave(1, 1, &ok), "Saved OK - Both Backups Failed");  // nothing to back up yet
    EXPECT_EQ(ok, 1);
    EXPECT_STREQ(PartEdSave(0, 1, &ok), "Saved OK");
    const std::vector<u8> general = Get("misc/general.par"), level = Get("lvl/Level.par");
    EXPECT_EQ(Get("lvl/Level.par.bak"), level);
    PartFileImage image;
    ASSERT_EQ(PartFileParse(level.data(), level.size(), "Level.par", &image), 1) << level.size() << (PartWarnings().empty() ? "" : PartWarnings().back());
    EXPECT_EQ(image.emitters.size(), 2u);

    // Two emitters come back of the three that were live, as the one started by PartStartEmitter
    // never reached the file.
    PartEdLoadAll();
    EXPECT_EQ(g_parts.typesInUse, 2);
    EXPECT_EQ(g_parts.emittersLive, 2);
    EXPECT_TRUE(g_parts.sets[1].active);
    EXPECT_STREQ(PartEdSave(1, 1, &ok), "Saved OK");
    EXPECT_EQ(Get("misc/general.par"), general);
    EXPECT_EQ(Get("lvl/Level.par"), level);

    // Failures are told apart.
    VxParticleSetDataPaths("nowhere", "general", nullptr, "lvl", "Level", nullptr);
    // With both lists asked for, the message names the one that failed; with one asked for, it is
    // just "Save Failed".
    EXPECT_STREQ(PartEdSave(1, 1, &ok), "General Save Failed");
    EXPECT_EQ(ok, 0);
    EXPECT_STREQ(PartEdSave(1, 0, &ok), "Save Failed");
    VxParticleSetDataPaths("nowhere", "general", nullptr, "nowhere", "Level", nullptr);
    EXPECT_STREQ(PartEdSave(1, 1, &ok), "Both Saves Failed");
    char name[64];
    VxParticleSetDataPaths(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
    PartEdFileName(name, sizeof name, 1);
    EXPECT_STREQ(name, ".\\part.par");
}

}  // namespace
