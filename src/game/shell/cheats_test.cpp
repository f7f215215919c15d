/*
 * Drives the cheat entry step one frame at a time through a faked first pad, then reads back the
 * applied mask, the debug and game flags, the unlocks and the recorded notices. Presses go through
 * the play hook, so the first three tests cover buffering and matching together. The last one
 * calls CheatApply directly to look at the effects by themselves. The pad must be plugged into
 * g_padPointers before the first press.
 */
#include "game/shell/cheats.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/shell/altskins.h"
#include "game/shell/framestate.h"
#include "game/shell/frontendhooks.h"
#include "game/shell/gameframe.h"
#include "game/shell/guihooks.h"
#include "game/shell/levelprogress.h"
#include "game/shell/progress_testkit.h"
#include "game/shell/savedata.h"
#include "game/shell/shellhooks.h"
#include "pc/vxpad.h"

namespace {

using shelltest::g_rec;

// Indexed by press code, so only 1, 2, 4 and 8 hold a button; Press must not be given a code above
// 8.
constexpr u32 kButton[9] = {0, CHEAT_BUTTON_1, CHEAT_BUTTON_2, 0, CHEAT_BUTTON_4, 0, 0, 0, CHEAT_BUTTON_8};

class CheatsTest : public progresstest::ProgressTest {
protected:
    // The base fixture goes first, and the hooks set here then replace whatever it installed. The
    // notice recorder captures nothing, so its calls land in the global g_rec, which is cleared
    // beforehand.
    void SetUp() override {
        ProgressTest::SetUp();
        std::memset(&pad_, 0, sizeof pad_);
        g_padPointers[0] = &pad_;
        g_rec.Clear();
        ShellGuiHooks gui = {};
        ShellFrontendHooks frontend = {};
        frontend.frontEndCheatNotice = [](int flag) { g_rec.Add("notice " + std::to_string(flag)); };
        ShellSetGuiHooks(&gui);
        ShellSetFrontendHooks(&frontend);
    }
    // The global pad pointer is dropped before the fixture that owns the pad goes away.
    void TearDown() override {
        g_padPointers[0] = nullptr;
        ProgressTest::TearDown();
    }
    // One frame of the start screen with the press of a code (0: none).
    void Press(int code) {
        pad_.pressed = code ? kButton[code] : 0;
        g_shellPlay.cheatEntryStep();
    }
    // The codes are raw bytes 1, 2, 4 and 8, not digits, and a zero byte ends the entry.
    void Enter(const char* code) {
        for (const char* c = code; *c; ++c) Press(*c);
    }
    VxPad pad_;
};

TEST_F(CheatsTest, ACodeIsFoundOnItsLastPressFromTheStart) {
    // Cheat 0 is seven presses: the places without a press match nothing,
    // so it is found on its seventh.
    const std::string code = g_cheatCodes[0];
    Enter(code.substr(0, 6).c_str());
    Press(0);  // a frame without a press changes nothing
    EXPECT_EQ(g_cheatState.mask, 0u);
    EXPECT_FALSE(g_levelState.debugBits & DEBUG_GOD_MODE);
    Press(code[6]);
    EXPECT_EQ(g_cheatState.mask, 1u);
    EXPECT_NE(g_levelState.debugBits & DEBUG_GOD_MODE, 0u);
    EXPECT_EQ(shelltest::Only(g_rec.Copy(), "notice"), std::vector<std::string>{"notice 0"});
    // The buffer is spent: none of its presses match again.
    for (u8 b : g_cheatState.buffer) EXPECT_EQ(b, CHEAT_SPENT);
}

TEST_F(CheatsTest, ACodeEnteredTwiceAppliesOnce) {
    Enter("\x08\x08\x08");
    Enter(g_cheatCodes[2]);
    Enter("\x08\x08\x08");
    Enter(g_cheatCodes[2]);
    EXPECT_EQ(g_cheatState.mask, 1u << 2);
    EXPECT_EQ(shelltest::Only(g_rec.Copy(), "notice").size(), 1u);
    EXPECT_NE(g_levelState.debugBits & 0x40, 0u);
}

TEST_F(CheatsTest, ThePressCodesTakeTheirPrecedence) {
    pad_.pressed = CHEAT_BUTTON_8 | CHEAT_BUTTON_2;  // 2 wins over 8
    g_shellPlay.cheatEntryStep();
    pad_.pressed = CHEAT_BUTTON_1 | CHEAT_BUTTON_4;
    g_shellPlay.cheatEntryStep();
    // Had this frame shifted the buffer, the 2 would have moved from place 8 to place 7.
    pad_.pressed = 0x10;  // another button: nothing
    g_shellPlay.cheatEntryStep();
    EXPECT_EQ(g_cheatState.buffer[8], 2);
    EXPECT_EQ(g_cheatState.buffer[9], 1);
    EXPECT_EQ(g_cheatState.buffer[7], CHEAT_SPENT);
}

TEST_F(CheatsTest, EachCheatDoesWhatItNames) {
    Levels({"city", "LumrCityBoss", "hexamar", "hexamarMrvi", "qatar"});
    LevelProgressReset();  // a new game's locks: records are read unlocked
    Bonus("Begin Missions Character\nMission a\nEnd\nBegin Missions Character\nMission b\nEnd\n"
          "Begin Missions Character\nMission c\nEnd\nBegin Missions Character\nMission d\nEnd\n"
          "Begin Missions Character\nMission e\nEnd\n");
    BonusContent* bc = BonusContentGet();
    CheatApply(&g_cheatState, 3, true);
    EXPECT_NE(g_levelState.debugBits & 0x80, 0u);
    CheatApply(&g_cheatState, 4, true);
    EXPECT_TRUE(bc->GetItem(BONUS_LIST_CHARACTER, 1)->Unlocked());
    EXPECT_EQ(g_alternateSkins[1].unlocked, 1);
    // Indexed by cheat number: cheats 5 to 8 open characters 4, 3, 0 and 2, and cheat 4 above
    // opened 1. The same index picks the alternate skin.
    const s32 characters[] = {-1, -1, -1, -1, 1, 4, 3, 0, 2};
    for (int k = 5; k <= 8; ++k) {
        CheatApply(&g_cheatState, k, false);
        EXPECT_TRUE(bc->GetItem(BONUS_LIST_CHARACTER, characters[k])->Unlocked()) << k;
        EXPECT_EQ(g_alternateSkins[characters[k]].unlocked, 1) << k;
    }
    EXPECT_EQ(shelltest::Only(g_rec.Copy(), "notice"), (std::vector<std::string>{"notice 0", "notice 1"}));
    CheatApply(&g_cheatState, 9, false);
    EXPECT_EQ(LevelFind("hexamar")->unlocked, 1u);
    EXPECT_EQ(LevelFind("hexamarMrvi")->unlocked, 1u);
    // Must be checked before cheat 1 below, which unlocks city as well.
    EXPECT_EQ(LevelFind("city")->unlocked, 0u);
    EXPECT_NE(g_levelState.gameFlags & GAME_FLAG_HOMEWORLD, 0u);
    CheatApply(&g_cheatState, 1, false);
    for (const char* n : {"city", "LumrCityBoss", "hexamar", "qatar"}) {
        EXPECT_EQ(LevelFind(n)->unlocked, 1u) << n;
        // The first letter picks the full count: city and qatar have four objectives, the boss and
        // Hexamar levels one.
        EXPECT_EQ(LevelFind(n)->objectivesDone, (n[0] == 'c' || n[0] == 'q') ? 4 : 1) << n;
    }
    EXPECT_NE(g_levelState.gameFlags & GAME_FLAG_CHEAT_LEVELS, 0u);
    // Once any cheat is in, no award can be earned.
    EXPECT_EQ(AwardFlagSet(5), (s32)g_cheatState.mask);
    EXPECT_EQ(g_saveData.AwardFlags[5], 0);
}

}  // namespace
