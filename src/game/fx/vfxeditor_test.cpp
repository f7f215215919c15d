// The VFX Editor driven by scripted pad frames: the menus that open, make
// and save sequences and make, copy, paste and delete keys; the timeline
// cursor, key picking and dragging, zoom; moving, scaling and turning a key;
// the preview; and a script saved through the menus read back equal.
#include "game/fx/vfxeditor.h"

#include <cmath>

#include "game/fx/vfx_testkit.h"
#include "vx2api/vxmath/vxtrig.h"

namespace {

using vfxtest::VfxTest;

class VfxEditorTest : public VfxTest {
protected:
    void SetUp() override {
        VfxTest::SetUp();
        VxSineTableInit();
        VfxEditorReset();
        ASSERT_EQ(Read("Begin Show\n"
                       " WaitUntil 0.5\n SFX a 1\n"
                       " WaitUntil 1\n SFX b 1\n SFX c 1\n SFX d 1\n"
                       " WaitUntil 2\n SFX e 1\n"
                       "End\n"
                       "Begin NEW1\n SFX x 1\nEnd\n"
                       "Begin NEW2\n SFX y 1\nEnd\n",
                       1),
                  1);
        std::memset(&pad_, 0, sizeof pad_);
        VfxEditorEnter();
    }
    void TearDown() override {
        VfxEditorLeave();
        VfxEditorReset();
        VfxTest::TearDown();
    }
    // One frame of the editor with these buttons held (pressed: new this
    // frame) and the left stick at (sx, sy), -128..127.
    int Frame(u32 held, u32 pressed = 0, int sx = 0, int sy = 0) {
        pad_.buttons = held | pressed;
        pad_.pressed = pressed;
        pad_.sticks[0] = (u8)(128 + sx);
        pad_.sticks[1] = (u8)(128 + sy);
        return VfxEditorUpdate(kFrame, &pad_);
    }
    void Press(u32 button) {
        Frame(0, button);
        Frame(0);
    }
    // The menu taking the pad now: the last of the open chain.
    static eduiMenu* Focused() {
        const VfxEditorState& e = g_vfxEditor;
        eduiMenu* root = e.sequence ? e.keyMenu : e.openMenu;
        return root ? eduiMenuLast(root) : nullptr;
    }
    static eduiItem* Item(eduiMenu* m, const char* label) {
        for (eduiItem* i = m ? m->first : nullptr; i; i = i->next)
            if (i->name && std::string(i->name) == label) return i;
        return nullptr;
    }
    static int Place(eduiMenu* m, const eduiItem* item) {
        int n = 0;
        for (eduiItem* i = m->first; i && i != item; i = i->next) ++n;
        return n;
    }
    // Up or down to the item of that label in the focused menu, then CROSS.
    void Choose(const char* label) {
        eduiMenu* m = Focused();
        ASSERT_NE(Item(m, label), nullptr) << label << " in " << (m && m->name ? m->name : "?");
        const int want = Place(m, Item(m, label));
        for (int n = 0; n < 64 && (m->current ? m->current : m->first) != Item(m, label); ++n)
            Press(Place(m, m->current ? m->current : m->first) < want ? VFX_PAD_DOWN : VFX_PAD_UP);
        ASSERT_EQ(m->current ? m->current : m->first, Item(m, label));
        Press(VFX_PAD_CROSS);
    }
    void Open(const char* sequence) {
        Frame(0);  // builds the main menu
        Choose("Edit VFX");
        Choose(sequence);
    }
    static VfxKey* Key(int i) { return &g_vfxEditor.sequence->keys[i]; }
    static constexpr u32 VFX_PAD_CROSS = 0x0040;
    VxPad pad_;
};

TEST_F(VfxEditorTest, ChoosingASequenceOpensItForPadEditing) {
    EXPECT_EQ(Frame(0), 0);
    ASSERT_NE(g_vfxEditor.mainMenu, nullptr);
    Choose("Edit VFX");
    ASSERT_STREQ(Focused()->name, "Select VFX");
    EXPECT_STREQ(Focused()->first->name, "Create new VFX");  // first, the sequences sorted after it
    EXPECT_STREQ(Focused()->first->next->name, "NEW1");
    Choose("Show");
    EXPECT_EQ(g_vfxEditor.sequence, Sequence("Show"));
    EXPECT_EQ(VfxEditorActive(), 1);
    EXPECT_NEAR(g_vfxEditor.timeSpan, 2.01f * 1.2f, 1e-5f);
    // TRIANGLE closes it; the menus take the pad again, where they were.
    Press(VFX_PAD_TRIANGLE);
    EXPECT_EQ(VfxEditorActive(), 0);
    EXPECT_EQ(g_vfxEditor.sequence, nullptr);
    EXPECT_EQ(g_vfxEditor.openMenu, g_vfxEditor.mainMenu);
    EXPECT_STREQ(Focused()->name, "Select VFX");
    // Backing out of them and of the main menu ends the stay.
    Press(VFX_PAD_TRIANGLE);
    EXPECT_STREQ(Focused()->name, "VFX Editor");
    EXPECT_EQ(Frame(0, VFX_PAD_TRIANGLE), 0);
    EXPECT_EQ(Frame(0), 1);
}

TEST_F(VfxEditorTest, TheStickMovesTheCursorWithinTheSequence) {
    Open("Show");
    g_vfxEditor.timeSpan = 1.0f;
    Frame(0, 0, 127);
    EXPECT_NEAR(g_vfxEditor.currentTime, 0.0127f, 1e-6f);
    for (int i = 0; i < 4000; ++i) Frame(0, 0, 127);
    EXPECT_NEAR(g_vfxEditor.currentTime, 2.01f + 5.0f, 1e-4f);  // the length + 5 s at most
    EXPECT_NEAR(g_vfxEditor.timeSpan, g_vfxEditor.currentTime, 1e-4f);  // the span grew with it
    for (int i = 0; i < 8000; ++i) Frame(0, 0, -128);
    EXPECT_EQ(g_vfxEditor.currentTime, 0.0f);
    Frame(0, 0, 20);  // inside the dead zone
    EXPECT_EQ(g_vfxEditor.currentTime, 0.0f);
    // Zoom: R2 narrows to just under 0.1 s, R1 widens to just over 120 s.
    for (int i = 0; i < 2000; ++i) Frame(VFX_PAD_R2);
    EXPECT_LE(g_vfxEditor.timeSpan, 0.1f);
    EXPECT_GT(g_vfxEditor.timeSpan, 0.1f * 0.99f - 1e-6f);
    for (int i = 0; i < 2000; ++i) Frame(VFX_PAD_R1);
    EXPECT_GE(g_vfxEditor.timeSpan, 120.0f);
    EXPECT_LT(g_vfxEditor.timeSpan, 120.0f * 1.01f + 1e-3f);
}

TEST_F(VfxEditorTest, TheKeyButtonPicksAndDragsKeys) {
    Open("Show");
    g_vfxEditor.currentTime = 0.9f;
    // Three keys at 1.0: picked in array order, wrapping after the third.
    const s16 order[] = {1, 2, 3, 1, 2};
    for (s16 want : order) {
        Press(VFX_PAD_KEY);
        EXPECT_EQ(g_vfxEditor.selectedKey, want);
        EXPECT_EQ(g_vfxEditor.currentTime, 1.0f);
    }
    Press(VFX_PAD_UP);  // the same backwards
    EXPECT_EQ(g_vfxEditor.selectedKey, 1);
    Press(VFX_PAD_RIGHT);  // the next key in time
    EXPECT_EQ(g_vfxEditor.selectedKey, 4);
    Press(VFX_PAD_LEFT);
    EXPECT_EQ(g_vfxEditor.selectedKey, 1);
    Press(VFX_PAD_LEFT);
    EXPECT_EQ(g_vfxEditor.selectedKey, 0);
    EXPECT_EQ(g_vfxEditor.currentTime, 0.5f);
    // Held, the key follows the cursor past the sequence's end.
    g_vfxEditor.timeSpan = 10.0f;
    for (int i = 0; i < 30; ++i) Frame(VFX_PAD_KEY, 0, 127);
    EXPECT_NEAR(Key(0)->time, 0.5f + 30 * 127 * 10.0f * 0.0001f, 1e-4f);
    EXPECT_EQ(g_vfxEditor.sequence->time, Key(0)->time);
}

TEST_F(VfxEditorTest, L2AndL1MoveScaleAndTurnTheSelectedKey) {
    Open("Show");
    g_vfxEditor.currentTime = 2.0f;
    Press(VFX_PAD_KEY);
    ASSERT_EQ(g_vfxEditor.selectedKey, 4);
    VuMtx& m = Key(4)->matrix;
    // Mode 1: up 10 frames scales the axes by 1.05 each, the place kept.
    m.m[12] = 3.0f;
    Frame(0, VFX_PAD_L2);  // the frame L2 goes down is not yet mode 1
    EXPECT_EQ(g_vfxEditor.mode, VFX_EDIT_TIMELINE);
    for (int i = 0; i < 10; ++i) Frame(VFX_PAD_L2 | VFX_PAD_UP);
    EXPECT_EQ(g_vfxEditor.mode, VFX_EDIT_POSITION);
    EXPECT_NEAR(m.m[0], std::pow(1.05f, 10.0f), 1e-4f);
    EXPECT_NEAR(m.m[10], std::pow(1.05f, 10.0f), 1e-4f);
    EXPECT_EQ(m.m[12], 3.0f);
    Frame(VFX_PAD_L2, 0, 0, -100);  // the stick up moves it up
    EXPECT_NEAR(m.m[13], 100 * 0.0005f, 1e-6f);
    Frame(VFX_PAD_L2 | VFX_PAD_L1 | VFX_PAD_R1);  // back to the origin
    EXPECT_EQ(m.m[12], 0.0f);
    EXPECT_EQ(m.m[13], 0.0f);
    // Mode 2: L1 held, then R1 pressed: a pure scale, cut to hundredths.
    m = VxMtxIdentity;
    m.m[0] = m.m[5] = m.m[10] = 1.237f;
    m.m[1] = 0.0f;
    m.m[14] = 2.0f;
    Frame(0, VFX_PAD_L1);
    Frame(VFX_PAD_L1);
    Frame(VFX_PAD_L1, VFX_PAD_R1);
    EXPECT_EQ(g_vfxEditor.mode, VFX_EDIT_ROTATION);
    EXPECT_NEAR(m.m[0], 1.23f, 1e-6f);
    EXPECT_NEAR(m.m[5], 1.23f, 1e-6f);
    EXPECT_EQ(m.m[14], 2.0f);
    // A quarter turn about the slot's Y with the D-pad; the stick turns 2
    // degrees a frame.
    m = VxMtxIdentity;
    Frame(VFX_PAD_L1, VFX_PAD_RIGHT);
    EXPECT_NEAR(m.m[2], -1.0f, 1e-4f);  // x turned to -z
    Frame(VFX_PAD_L1, VFX_PAD_LEFT);
    EXPECT_NEAR(m.m[0], 1.0f, 1e-4f);
    for (int i = 0; i < 45; ++i) Frame(VFX_PAD_L1, 0, 127);
    EXPECT_NEAR(m.m[0], 0.0f, 0.01f);  // 45 x 2 degrees
}

TEST_F(VfxEditorTest, ThePreviewPlaysAttachedAtThePivot) {
    Open("Show");
    Press(VFX_PAD_CIRCLE);
    const s16 slot = g_vfxEditor.previewSlot;
    ASSERT_GE(slot, 0);
    EXPECT_TRUE(VfxSlotGet(slot)->flags & VFX_SLOT_ATTACHED);
    EXPECT_EQ(VfxSlotGet(slot)->matrix.m[13], 6.0f);  // the first entry's pivot
    Frames(30);
    EXPECT_GT(VfxSlotGet(slot)->time, 0.0f);
    Press(VFX_PAD_CIRCLE);  // restarts, from 0, in the same slot
    EXPECT_EQ(g_vfxEditor.previewSlot, slot);
    EXPECT_EQ(VfxSlotGet(slot)->time, 0.0f);
    EXPECT_TRUE(VfxSlotGet(slot)->flags & VFX_SLOT_ATTACHED);
    for (int i = 0; i < 200; ++i) VfxUpdate(kFrame);
    EXPECT_EQ(VfxSlotGet(slot)->sequence, VfxFind("Show"));  // ended, kept for the editor
    VfxEditorLeave();
    EXPECT_EQ(VfxSlotGet(slot)->sequence, -1);
    EXPECT_EQ(g_vfxEditor.previewSlot, -1);
}

TEST_F(VfxEditorTest, MenusMakeSequencesUntilTheNamesRunOut) {
    Frame(0);
    Choose("Edit VFX");
    Choose("Create new VFX");
    ASSERT_NE(Sequence("NEW3"), nullptr);
    EXPECT_EQ(g_vfxEditor.sequence, Sequence("NEW3"));
    EXPECT_STREQ(eduiMenuLast(g_vfxEditor.mainMenu)->first->name, "Created OK");
    for (int n = 4; n <= 10; ++n) VfxSequenceCreate(("NEW" + std::to_string(n)).c_str());
    Press(VFX_PAD_TRIANGLE);  // close NEW3
    const s16 count = g_vfxState->sequenceCount;
    Press(VFX_PAD_TRIANGLE);  // the message box
    Press(VFX_PAD_TRIANGLE);  // "Select VFX"
    Choose("Edit VFX");
    Choose("Create new VFX");
    EXPECT_EQ(g_vfxState->sequenceCount, count);
    EXPECT_EQ(g_vfxEditor.sequence, nullptr);
    EXPECT_STREQ(eduiMenuLast(g_vfxEditor.mainMenu)->first->name, "Unable to create");
}

TEST_F(VfxEditorTest, TheKeyMenuMakesCopiesPastesAndDeletesKeys) {
    Open("Show");
    g_vfxEditor.currentTime = 0.7f;
    Press(VFX_PAD_SQUARE);
    ASSERT_NE(g_vfxEditor.keyMenu, nullptr);
    EXPECT_EQ(Item(g_vfxEditor.keyMenu, "Copy selected key"), nullptr);  // no key selected
    Choose("Create new key");
    Choose("Particle key");
    EXPECT_EQ(g_vfxEditor.keyMenu, nullptr);
    ASSERT_EQ(g_vfxEditor.sequence->keyCount, 6);
    const VfxKey* k = Key(5);
    EXPECT_EQ(g_vfxEditor.selectedKey, 5);
    EXPECT_EQ(k->kind, VFX_KEY_PARTICLE);
    EXPECT_EQ(k->item.index, 0);
    EXPECT_EQ(k->valueA, 1.0f);
    EXPECT_EQ(k->priority, 30000);
    EXPECT_FLOAT_EQ(k->time, 0.7f);

    // Copy key 0 (at 0.5) and paste it with the cursor past the end.
    g_vfxEditor.selectedKey = 0;
    Press(VFX_PAD_SQUARE);
    Choose("Copy selected key");
    g_vfxEditor.currentTime = 2.5f;
    Press(VFX_PAD_SQUARE);
    Choose("Paste copied key");
    ASSERT_EQ(g_vfxEditor.sequence->keyCount, 7);
    EXPECT_EQ(Key(6)->time, 2.5f);
    EXPECT_STREQ(VfxKeyItemName(Key(6)), "a");
    EXPECT_EQ(g_vfxEditor.sequence->time, 2.5f);

    // Delete key 2: the later keys move down, none is selected.
    g_vfxEditor.selectedKey = 2;
    Press(VFX_PAD_SQUARE);
    Choose("Delete selected key");
    Choose("No");
    EXPECT_EQ(g_vfxEditor.sequence->keyCount, 7);
    Choose("Delete selected key");
    Choose("Yes");
    ASSERT_EQ(g_vfxEditor.sequence->keyCount, 6);
    EXPECT_EQ(g_vfxEditor.selectedKey, -1);
    const char* names[] = {"a", "b", "d", "e"};
    for (int i = 0; i < 4; ++i) EXPECT_STREQ(VfxKeyItemName(Key(i)), names[i]) << i;
    EXPECT_EQ(g_vfxEditor.keyMenu, nullptr);

    // A Special key takes a record of its own; its flags toggle from the menu.
    Press(VFX_PAD_SQUARE);
    Choose("Create new key");
    Choose("Special Obj key");
    VfxKey* s = Key(6);
    ASSERT_NE(s->anim, nullptr);
    EXPECT_EQ(s->anim->scaleXTo, 1.0f);
    EXPECT_EQ(s->alpha, 1.0f);
    Press(VFX_PAD_SQUARE);
    Choose("Hide this key");
    EXPECT_EQ(s->flags & VFX_KEY_HIDDEN, VFX_KEY_HIDDEN);
    EXPECT_TRUE(Item(g_vfxEditor.keyMenu, "Hide this key")->flags & EDUI_ITEM_TICKED);
    Choose("Hide this key");
    EXPECT_EQ(s->flags & VFX_KEY_HIDDEN, 0);
}

// A key's name as the file holds it (none is written as empty).
std::string Name(const VfxKey& k) {
    const char* n = VfxKeyItemName(&k);
    return n ? n : "";
}

TEST_F(VfxEditorTest, ASavedScriptReadsBackEqual) {
    Open("Show");
    g_vfxEditor.currentTime = 1.5f;
    Press(VFX_PAD_SQUARE);
    Choose("Create new key");
    Choose("Special Obj key");
    VfxKey* s = Key(5);
    s->anim->rotYTo = 90.0f;
    s->anim->animType = VFX_ANIM_ACCELERATE;
    s->matrix.m[12] = 1.25f;
    Press(VFX_PAD_TRIANGLE);  // the sequence
    Press(VFX_PAD_TRIANGLE);  // "Select VFX"
    Choose("Save");
    Choose("Save VFX");
    EXPECT_STREQ(eduiMenuLast(g_vfxEditor.mainMenu)->first->name, "Saved OK");
    EXPECT_FALSE(ReadFile("VFX.cfg.bak").empty());  // the file read at start-up

    std::vector<std::vector<VfxKey>> before;
    for (s16 i = 0; i < g_vfxState->sequenceCount; ++i) {
        const VfxSequence& q = g_vfxState->sequences[i];
        before.emplace_back(q.keys, q.keys + q.keyCount);
    }
    const VfxSpecialAnim anim = *s->anim;
    VfxEditorReset();
    Restart();
    ASSERT_EQ(VfxScriptRead("VFX.cfg", &cursor_, end_, 1), 1);
    ASSERT_EQ(g_vfxState->sequenceCount, (s16)before.size());
    for (size_t i = 0; i < before.size(); ++i) {
        const VfxSequence& q = g_vfxState->sequences[i];
        ASSERT_EQ(q.keyCount, (s8)before[i].size());
        for (int k = 0; k < q.keyCount; ++k) {
            EXPECT_EQ(q.keys[k].kind, before[i][k].kind);
            EXPECT_FLOAT_EQ(q.keys[k].time, before[i][k].time);
            EXPECT_EQ(Name(q.keys[k]), Name(before[i][k])) << i << " " << k;
            for (int m = 0; m < 16; ++m) EXPECT_FLOAT_EQ(q.keys[k].matrix.m[m], before[i][k].matrix.m[m]);
        }
    }
    const VfxKey& back = g_vfxState->sequences[0].keys[5];
    ASSERT_NE(back.anim, nullptr);
    EXPECT_EQ(back.anim->rotYTo, anim.rotYTo);
    EXPECT_EQ(back.anim->animType, anim.animType);
    EXPECT_EQ(back.valueA, 1.0f);
}

TEST_F(VfxEditorTest, AFailedSaveIsReportedAndLeavesTheFile) {
    const std::string before = ReadFile("VFX.cfg");
    std::strcpy(g_vfxState->scriptName, "no\\such\\folder\\VFX.cfg");
    Frame(0);
    Choose("Save");
    EXPECT_EQ(Item(Focused(), "Save Particles"), nullptr);  // nothing was scaled
    Choose("Save VFX");
    EXPECT_STREQ(eduiMenuLast(g_vfxEditor.mainMenu)->first->name, "Save failed");
    EXPECT_EQ(ReadFile("VFX.cfg"), before);
    // "Reload" is refused: scripts are read once.
    Press(VFX_PAD_TRIANGLE);
    Press(VFX_PAD_TRIANGLE);
    Choose("Reload");
    EXPECT_STREQ(eduiMenuLast(g_vfxEditor.mainMenu)->first->name, "Reload no longer allowed");
}

}  // namespace
