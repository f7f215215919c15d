/*
 * Drives the one BonusContent object as the game would: a test feeds configuration text to Bonus,
 * which makes the items, then unlocks, counts or resets and reads back flags, counters and lists.
 * Two side effects are watched as well: the alternate skin table, which follows the character
 * items, and the GUI calls, which the fixture's hooks write into g_rec. Items are addressed by
 * their place in a list, counted from 0, so a test relies on starting with empty lists and on the
 * order of its own blocks. Some calls go through g_shellSave instead, to show that the installed
 * hooks reach the same object.
 */
#include "game/shell/bonuscontent.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/shell/altskins.h"
#include "game/shell/guihooks.h"
#include "game/shell/progress_testkit.h"
#include "game/shell/shellhooks.h"
#include "vx2api/vxcore/vxtime.h"

namespace {

using shelltest::g_rec;

// Only the address matters: it passes for a GuiWindow pointer and is compared, never read through.
int g_unlockedWindow;

// Keeps the language across a test because it is global state that the reset test changes.
class BonusContentTest : public progresstest::ProgressTest {
protected:
    void SetUp() override {
        ProgressTest::SetUp();
        language_ = VxGetLanguage();
        g_rec.Clear();
        ShellGuiHooks gui = {};
        // Each lookup is recorded before it is answered, so a test can count lookups. Any name but
        // BonusUnlocked gets null, the answer for a missing window.
        gui.findWindow = [](const char* name) -> GuiWindow* {
            g_rec.Add(std::string("find ") + name);
            return std::string(name) == "BonusUnlocked" ? reinterpret_cast<GuiWindow*>(&g_unlockedWindow) : nullptr;
        };
        // A window other than the expected one is recorded as "?", so comparing the whole text
        // checks both the window and the show argument.
        gui.windowShow = [](GuiWindow* w, int show) {
            g_rec.Add(std::string("show ") + (w == reinterpret_cast<GuiWindow*>(&g_unlockedWindow) ? "BonusUnlocked " : "? ") + std::to_string(show));
            return 1;
        };
        ShellSetGuiHooks(&gui);
        bc_ = BonusContentGet();
        // BonusContentGet gives null when the level heap is full. The fatal assertion keeps the
        // test body from running then, which is why the tests use bc_ without checking it.
        ASSERT_NE(bc_, nullptr);
    }
    void TearDown() override {
        VxSetLanguage(language_);
        ProgressTest::TearDown();
    }
    // Leaves out the lookups, so counts of shown windows are not disturbed by find records.
    std::vector<std::string> Shown() { return shelltest::Only(g_rec.Copy(), "show"); }
    BonusContent* bc_ = nullptr;
    int language_ = 1;
};

TEST_F(BonusContentTest, TheBlockMakesItemsOfTheKindsClassInItsList) {
    // Six blocks, but only four items: the unknown kind and the unknown list take no slot. The
    // Shield block therefore lands in image slot 1, directly behind pic0.
    Bonus("Begin Missions Image\nName pic0\nMission m0\nMission m0b\nEnd\n"
          "Begin MultiMissions Movie\nName film\nMission a\nMission b\nMission c\nEnd\n"
          "Begin VyriumCubes Character\nName cube\nCubeCount 10\nEnd\n"
          "Begin Nonsense Image\nName lost\nEnd\n"
          "Begin Submission Poster\nName lost\nEnd\n"
          "Begin Shield Image\nGabiFeatCount 3\nEnd\n");
    BonusItem* pic = bc_->GetItem(BONUS_LIST_IMAGE, 0);
    ASSERT_NE(pic, nullptr);
    EXPECT_STREQ(pic->displayName, "pic0");
    EXPECT_EQ(pic->kind, (u32)BONUS_KIND_MISSIONS);
    EXPECT_EQ(pic->list, BONUS_LIST_IMAGE);
    // The upper case text also shows that mission names are compared without regard to case.
    EXPECT_TRUE(pic->NameEquals("M0B"));  // a later name replaces the first
    EXPECT_FALSE(pic->NameEquals("m0"));
    EXPECT_EQ(pic->AsValueItem(), nullptr);
    BonusMultiItem* film = bc_->GetItem(BONUS_LIST_MOVIE, 0)->AsMultiItem();
    ASSERT_NE(film, nullptr);
    EXPECT_STREQ(film->missions[0], "a");
    EXPECT_STREQ(film->missions[1], "b");  // a third name is dropped
    EXPECT_EQ(film->AsNameItem(), film);
    BonusValueItem* cube = bc_->GetItem(BONUS_LIST_CHARACTER, 0)->AsValueItem();
    ASSERT_NE(cube, nullptr);
    EXPECT_EQ(cube->value, 10);
    // Unknown kinds and lists make nothing; their lines find no item.
    EXPECT_EQ(bc_->GetItem(BONUS_LIST_IMAGE, 1)->kind, (u32)BONUS_KIND_SHIELD);
    EXPECT_EQ(bc_->GetItem(BONUS_LIST_IMAGE, 1)->AsValueItem()->value, 3);  // any count keyword
    EXPECT_EQ(bc_->GetItem(BONUS_LIST_IMAGE, 2), nullptr);
    // The index counts within the item's own list: cube is the third item made, yet the first
    // character.
    EXPECT_EQ(bc_->IndexOf(cube), 0);
    EXPECT_EQ(bc_->IndexOf(nullptr), -1);
    // Image slots run from 0 to 157, so 158 is the first index outside. A bad list number and a
    // negative index also give null.
    EXPECT_EQ(bc_->GetItem(BONUS_LIST_IMAGE, 158), nullptr);
    EXPECT_EQ(bc_->GetItem(4, 0), nullptr);
    EXPECT_EQ(bc_->GetItem(BONUS_LIST_MOVIE, -1), nullptr);
}

TEST_F(BonusContentTest, TheHundredAndFiftyNinthImageFindsTheListFull) {
    std::string text;
    // Names run from img0 to img158, one more than the 158 slots. The last block must neither take
    // a slot nor rename the item before it.
    for (int i = 0; i < 159; ++i) text += "Begin Submission Image\nName img" + std::to_string(i) + "\nEnd\n";
    Bonus(text);
    EXPECT_STREQ(bc_->GetItem(BONUS_LIST_IMAGE, 157)->displayName, "img157");
    const char* name = "img158";
    // Looks at every slot, since the surplus item could also have replaced an earlier one.
    for (s32 i = 0; i < BONUS_IMAGES; ++i) EXPECT_STRNE(bc_->GetItem(BONUS_LIST_IMAGE, i)->displayName, name);
    EXPECT_EQ(bc_->AddItem(BONUS_LIST_IMAGE, BONUS_KIND_SUBMISSION), nullptr);
    // The movie list still has room, so this null comes from the kind, which lies outside 1 to 9.
    EXPECT_EQ(bc_->AddItem(BONUS_LIST_MOVIE, 12), nullptr);
}

TEST_F(BonusContentTest, CountedUnlocksTakeTheItemWhoseValueTheCountReaches) {
    Bonus("Begin VyriumCubes Image\nCubeCount 10\nEnd\n"
          "Begin Submission Image\nMissionCount 2\nEnd\n"
          "Begin Submission Movie\nMissionCount 2\nEnd\n"
          "Begin GABI Character\nGabiFeatCount 1\nEnd\n");
    BonusItem* cubes = bc_->GetItem(BONUS_LIST_IMAGE, 0);
    // Nine steps leave the count one short of the CubeCount of 10, so the item stays locked and no
    // window opens.
    for (int i = 1; i <= 9; ++i) bc_->AddProgress(BONUS_KIND_VYRIUM_CUBES);
    EXPECT_FALSE(cubes->Unlocked());
    EXPECT_TRUE(Shown().empty());
    bc_->AddProgress(BONUS_KIND_VYRIUM_CUBES);
    EXPECT_EQ(cubes->flags, BONUS_FLAG_NEW | BONUS_FLAG_UNLOCKED);
    EXPECT_EQ(Shown(), std::vector<std::string>{"show BonusUnlocked 1"});
    // The count goes on to 11, but no item has that value, so nothing more unlocks and the window
    // is not shown again.
    bc_->AddProgress(BONUS_KIND_VYRIUM_CUBES);
    EXPECT_EQ(bc_->counters[6], 11u);
    EXPECT_EQ(Shown().size(), 1u);
    // Two items of one kind and value: only the first found; sub-missions are silent.
    bc_->AddProgress(BONUS_KIND_SUBMISSION);
    bc_->AddProgress(BONUS_KIND_SUBMISSION);
    EXPECT_TRUE(bc_->GetItem(BONUS_LIST_IMAGE, 1)->Unlocked());
    EXPECT_FALSE(bc_->GetItem(BONUS_LIST_MOVIE, 0)->Unlocked());
    EXPECT_EQ(Shown().size(), 1u);
    // The window is looked up once and kept.
    bc_->AddProgress(BONUS_KIND_GABI);
    EXPECT_EQ(Shown().size(), 2u);
    EXPECT_EQ(shelltest::Only(g_rec.Copy(), "find").size(), 1u);
    // The named kinds and unknown kinds count nothing.
    u32 before[BONUS_COUNTERS];
    // Compares all seven counters at once, so a step that went to the wrong counter would show
    // too. Kinds 0 and 10 lie just outside the valid range.
    std::memcpy(before, bc_->counters, sizeof before);
    bc_->AddProgress(BONUS_KIND_MISSIONS);
    bc_->AddProgress(BONUS_KIND_MULTI_MISSIONS);
    bc_->AddProgress(0);
    bc_->AddProgress(10);
    EXPECT_EQ(std::memcmp(before, bc_->counters, sizeof before), 0);
    // The shell's GABI rewards count through the hook.
    g_shellSave.bonusContentAddProgress(BONUS_KIND_GABI);
    // The direct call above made this 1 and the hook call makes it 2, so both work on the same
    // object.
    EXPECT_EQ(bc_->counters[4], 2u);
}

TEST_F(BonusContentTest, NamedUnlocksAndTheTwoMissionsOfAMultiItem) {
    // Both image items wait for Hexamar, and the first also needs HexamarMrvi. That overlap shows
    // which item a name goes to.
    Bonus("Begin MultiMissions Image\nMission Hexamar\nMission HexamarMrvi\nEnd\n"
          "Begin MultiMissions Image\nMission Hexamar\nEnd\n"
          "Begin Missions Movie\nMission Qatar\nEnd\n"
          "Begin Missions Character\nCharacter Tamber\nEnd\n");
    BonusMultiItem* both = bc_->GetItem(BONUS_LIST_IMAGE, 0)->AsMultiItem();
    BonusMultiItem* one = bc_->GetItem(BONUS_LIST_IMAGE, 1)->AsMultiItem();
    bc_->UnlockNamed("Hexamar");  // no prefix: nothing
    EXPECT_EQ(both->marks[0], 0);
    // The prefix may stand in the middle of the text; the name is what follows it. One of two
    // marks is not enough to unlock.
    bc_->UnlockNamed("msg Mission_Hexamar");
    EXPECT_EQ(both->marks[0], 1);
    EXPECT_FALSE(both->Unlocked());
    // Prefix and name match in any case, and the Character_ prefix can also complete a mission
    // mark.
    bc_->UnlockNamed("CHARACTER_hexamarmrvi");
    EXPECT_TRUE(both->Unlocked());
    EXPECT_TRUE(both->IsNew());
    // The first multi item found takes the name: the second, with only
    // "Hexamar", unlocks as soon as a text names it for itself.
    EXPECT_FALSE(one->Unlocked());
    // This item's second name is empty and does not hold it back: marking its single mission is
    // enough.
    one->MarkMission("hexamar");
    EXPECT_TRUE(one->Unlocked());
    bc_->UnlockNamed("Mission_Qatar");
    EXPECT_TRUE(bc_->GetItem(BONUS_LIST_MOVIE, 0)->Unlocked());
    bc_->UnlockNamed("Character_Tamber");
    EXPECT_TRUE(bc_->GetItem(BONUS_LIST_CHARACTER, 0)->Unlocked());
    // The item sits at index 0 of the character list, so skin entry 0 is marked.
    EXPECT_EQ(g_alternateSkins[0].unlocked, 1);
    // No expectation follows: a null text and a prefix with nothing behind it only have to return.
    bc_->UnlockNamed(nullptr);
    bc_->UnlockNamed("Mission_");
}

TEST_F(BonusContentTest, CharacterItemsMarkTheirClassicSkin) {
    Bonus("Begin Submission Character\nEnd\nBegin Submission Character\nEnd\nBegin Submission Character\nEnd\n");
    BonusItem* third = bc_->GetItem(BONUS_LIST_CHARACTER, 2);
    third->SetUnlocked(true);
    // List index 2 selects skin entry 2; the neighbouring entry must stay untouched.
    EXPECT_EQ(g_alternateSkins[2].unlocked, 1);
    EXPECT_EQ(g_alternateSkins[1].unlocked, 0);
    third->SetUnlocked(false);
    EXPECT_EQ(g_alternateSkins[2].unlocked, 0);
    EXPECT_EQ(third->flags, 0);
    // An item unlocked again is not marked new again.
    third->SetUnlocked(true);
    bc_->ClearNewMarks();
    third->SetUnlocked(true);
    // The flags go from 3 to 2 when the marks are cleared and stay at 2, because only the step
    // from locked to unlocked sets the new bit.
    EXPECT_EQ(third->flags, BONUS_FLAG_UNLOCKED);
}

TEST_F(BonusContentTest, ResettingFollowsTheLanguageForMovies) {
    Bonus("Begin Missions Movie\nMission a\nEnd\nBegin MultiMissions Movie\nMission a\nMission b\nEnd\n"
          "Begin MultiMissions Image\nMission a\nMission b\nEnd\nBegin Submission Image\nMissionCount 1\nEnd\n");
    BonusMultiItem* image = bc_->GetItem(BONUS_LIST_IMAGE, 0)->AsMultiItem();
    // The star stands for any mission: one call unlocks the item although it waits for both a and
    // b.
    image->MarkMission("*");
    bc_->GetItem(BONUS_LIST_IMAGE, 1)->SetUnlocked(true);
    // Values other than zero, here and in the skin entry below, let the first reset show that it
    // clears them.
    for (u32& c : bc_->counters) c = 4;
    g_alternateSkins[3].inUse = 1;
    struct Case {
        int language;
        bool moviesUnlocked;
    };
    // English first: a multi item that a French reset unlocked stays unlocked.
    for (Case c : {Case{1, false}, Case{18, false}, Case{2, true}}) {
        SCOPED_TRACE(c.language);
        VxSetLanguage(c.language);
        g_shellSave.bonusCountersSnapshot(0);
        bc_->ResetAll();
        for (s32 i = 0; i < 2; ++i) {
            BonusItem* m = bc_->GetItem(BONUS_LIST_MOVIE, i);
            EXPECT_EQ(m->Unlocked(), c.moviesUnlocked) << i;
            // A movie unlocked by the reset is also marked new, as if the player had earned it.
            EXPECT_EQ(m->IsNew(), c.moviesUnlocked) << i;
        }
        for (u32 counter : bc_->counters) EXPECT_EQ(counter, 0u);
        EXPECT_EQ(g_alternateSkins[3].inUse, 0);
    }
    VxSetLanguage(1);
    bc_->ResetAll();
    EXPECT_FALSE(bc_->GetItem(BONUS_LIST_MOVIE, 0)->Unlocked());
    // A multi item's SetUnlocked does nothing, so a request to lock cannot undo the unlock that
    // language 2 gave it.
    EXPECT_TRUE(bc_->GetItem(BONUS_LIST_MOVIE, 1)->Unlocked());
    // A multi item keeps its unlock; its marks are cleared. A value item is locked.
    EXPECT_TRUE(image->Unlocked());
    EXPECT_EQ(image->marks[0] + image->marks[1], 0);
    EXPECT_FALSE(bc_->GetItem(BONUS_LIST_IMAGE, 1)->Unlocked());
    // The snapshot taken at "level entry" puts the counters back on a restart.
    g_shellSave.bonusCountersSnapshot(1);
    // The last snapshot was taken in the loop's third round, after two resets, so it holds 0 and
    // not the 4 of the first round.
    EXPECT_EQ(bc_->counters[0], 0u);
    bc_->counters[0] = 7;
    g_shellSave.bonusCountersSnapshot(0);
    bc_->counters[0] = 9;
    g_shellSave.bonusCountersSnapshot(1);
    // Argument 0 stored 7 and argument 1 brings it back over the 9 written since.
    EXPECT_EQ(bc_->counters[0], 7u);
}

TEST_F(BonusContentTest, NewMarksFractionsAndFinds) {
    // Must run before the block below is read, while the image list is still empty. Unknown list
    // numbers give 1 instead of 0.
    EXPECT_FLOAT_EQ(bc_->UnlockedFraction(BONUS_LIST_IMAGE), 0.0f);  // an empty list adds nothing
    EXPECT_FLOAT_EQ(bc_->UnlockedFraction(0), 1.0f);
    EXPECT_FLOAT_EQ(bc_->UnlockedFraction(4), 1.0f);
    Bonus("Begin Submission Image\nMissionCount 1\nEnd\nBegin Submission Image\nMissionCount 2\nEnd\n"
          "Begin Submission Image\nMissionCount 3\nEnd\nBegin Missions Character\nMission x\nEnd\n"
          "Begin Missions Character\nName Velkrys\nMission y\nEnd\n");
    EXPECT_FALSE(bc_->HasNew());
    bc_->GetItem(BONUS_LIST_IMAGE, 2)->SetUnlocked(true);
    EXPECT_NEAR(bc_->UnlockedFraction(BONUS_LIST_IMAGE), 1.0f / 3.0f, 1e-6);
    EXPECT_TRUE(bc_->HasNew());
    bc_->ClearNewMarks();
    EXPECT_FALSE(bc_->HasNew());
    // A new character counts only with a display name, and the first new
    // one decides.
    bc_->GetItem(BONUS_LIST_CHARACTER, 0)->SetUnlocked(true);
    // The first new character has no display name, so it hides any later one and HasNew stays
    // false.
    EXPECT_FALSE(bc_->HasNew());
    EXPECT_EQ(bc_->NewCharacterName(0), nullptr);
    bc_->GetItem(BONUS_LIST_CHARACTER, 1)->SetUnlocked(true);
    // The number counts the new characters, not the list slots. Once the first loses its mark, the
    // same name answers to 0.
    EXPECT_STREQ(bc_->NewCharacterName(1), "Velkrys");
    EXPECT_EQ(bc_->NewCharacterName(2), nullptr);
    EXPECT_FALSE(bc_->HasNew());
    // Takes away only the new bit; the character stays unlocked.
    bc_->GetItem(BONUS_LIST_CHARACTER, 0)->flags &= (u8)~BONUS_FLAG_NEW;
    EXPECT_TRUE(bc_->HasNew());
    EXPECT_STREQ(bc_->NewCharacterName(0), "Velkrys");
    EXPECT_EQ(bc_->FindByValue(BONUS_KIND_SUBMISSION, 2), bc_->GetItem(BONUS_LIST_IMAGE, 1));
    // Value 2 exists, but under another kind: kind and value must both match.
    EXPECT_EQ(bc_->FindByValue(BONUS_KIND_SHIELD, 2), nullptr);
    EXPECT_EQ(bc_->FindByName(BONUS_KIND_MISSIONS, "Y"), bc_->GetItem(BONUS_LIST_CHARACTER, 1));
    EXPECT_EQ(bc_->FindByName(BONUS_KIND_MISSIONS, nullptr), nullptr);
    // The block's end clears the marks of what was unlocked before it.
    Bonus("Begin Submission Movie\nEnd\n");
    EXPECT_FALSE(bc_->HasNew());
}

}  // namespace
