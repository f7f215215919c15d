// The scripted player move module: arming by move literal, cues made of
// three values in any order, the limit of four, and the mission
// controller's entries.
#include "game/missions/modules/missionplayermove.h"

#include "game/creatures/base/playermovescript.h"
#include "game/missions/modules/modulehooks.h"
#include "game/missions/modules/modules_testkit.h"
#include "game/shell/leveldata_testkit.h"
#include "game/shell/placements.h"
#include "game/shell/vfxremap.h"

namespace {

using namespace moduletest;

// These repeat the literals that missionplayermove.cpp keeps in its unnamed namespace; a value
// changed there must be changed here too, or the key no longer reaches its case in ClassCommand.
constexpr u32 kMove = 0xbd5dc913;
constexpr u32 kKeyMove = 0xd7b9e8e0;
constexpr u32 kKeyPlacement = 0xe8805fa7;
constexpr u32 kKeyAt = 0x48bd3413;
constexpr u32 kKeyEffect = 0xc636ab46;
// Third entry of kMoves, at index 2, so MoveKind gives 2 + 1 = 3.
constexpr u32 kMoveThree = 0x67c35da1;

class PlayerMoveTest : public ModuleTestOn<leveltest::LevelDataTest> {
protected:
    void SetUp() override {
        ModuleTestOn<leveltest::LevelDataTest>::SetUp();
        // The script is a global that outlives the module, so each test has to start from a fresh
        // one for its cue counts to hold.
        g_playerMoveScript = PlayerMoveScript{};
        IniTextWriter w;
        // The tests expect this placement back in a cue as x 10 and z -5, a tenth of the numbers
        // written here, and look it up by a shorter name in either case.
        w.Begin("Placements")
            .Begin("Placement").Value("TagString", "Ledge_A").Value("PosX", 100.0f).Value("PosZ", -50.0f).End()
            .End();
        WriteIni("Placements", w);
        // The loader gets the address of a copy, so an advance made through that pointer does not
        // move g_heapCursor.
        u8* cursor = g_heapCursor;
        PlacementsLoad(&cursor, g_mainHeapEnd);
    }
    void TearDown() override {
        // The script may still point to a creature on a test's stack.
        g_playerMoveScript = PlayerMoveScript{};
        ModuleTestOn<leveltest::LevelDataTest>::TearDown();
    }
    std::string Effect() { return Key(kKeyEffect, g_vfxNames[3]); }
};

TEST_F(PlayerMoveTest, ArmingForgetsEarlierCuesAndEachFullTripleAddsOne) {
    // No move is armed yet: the given bits go 1, 3, 7 during creation, and the cue is added all
    // the same.
    MissionPlayerMove* m =
        Create<MissionPlayerMove>(kMove, "Move", {Key(kKeyPlacement, "ledge"), Key(kKeyAt, "0.2"), Effect()});
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(g_playerMoveScript.cueCount, 1);
    Send(m, {Key(kKeyMove, Key(kMoveThree))});
    EXPECT_EQ(g_playerMoveScript.kind, 3);
    EXPECT_TRUE(PlayerMoveIsArmed());
    EXPECT_EQ(g_playerMoveScript.firstFrame, 1);
    EXPECT_EQ(g_playerMoveScript.cueCount, 0);
    EXPECT_EQ(g_playerMoveScript.cues[0].effect, PLAYER_MOVE_NO_EFFECT);
    EXPECT_EQ(g_playerMoveScript.cues[0].at, -1.0f);

    // Six values in a row, in another order: two cues.
    Send(m, {Effect(), Key(kKeyAt, "0.5"), Key(kKeyPlacement, "Ledge"), Key(kKeyAt, "0.9"), Key(kKeyPlacement, "nowhere"),
             Key(kKeyEffect, "NOT_A_VFX")});
    // The bits go 4, 6, 7, which adds a cue and clears them, then 2, 3, 7 for the second.
    ASSERT_EQ(g_playerMoveScript.cueCount, 2);
    EXPECT_EQ(g_playerMoveScript.cues[0].effect, 3);
    EXPECT_EQ(g_playerMoveScript.cues[0].at, 0.5f);
    EXPECT_FLOAT_EQ(g_playerMoveScript.cues[0].position.x, 10.0f);
    EXPECT_FLOAT_EQ(g_playerMoveScript.cues[0].position.z, -5.0f);
    // An unknown effect name still sets its given bit, so the triple completes.
    EXPECT_EQ(g_playerMoveScript.cues[1].effect, PLAYER_MOVE_NO_EFFECT);
    EXPECT_FLOAT_EQ(g_playerMoveScript.cues[1].position.x, 10.0f);  // no match keeps the position

    // Two cues exist already, so these four triples run past the limit and the surplus is dropped.
    for (int i = 0; i < 4; ++i) Send(m, {Key(kKeyPlacement, "Ledge"), Key(kKeyAt, "1"), Effect()});
    EXPECT_EQ(g_playerMoveScript.cueCount, PLAYER_MOVE_CUES);

    // A word outside kMoves arms kind 0 rather than being refused.
    Send(m, {Key(kKeyMove, Key("SomethingElse"))});
    EXPECT_EQ(g_playerMoveScript.kind, 0);
}

TEST_F(PlayerMoveTest, TheControllerStartsAnArmedMoveAndStopRestoresTheSavedValues) {
    MissionPlayerMoveInstall();
    ASSERT_NE(g_missionModuleHooks.playerMoveStart, nullptr);
    Create<MissionPlayerMove>(kMove, "Move", {Key(kKeyMove, Key(kMoveThree))});
    // The 0 is passed over, since Start arms its argument only when nothing is armed.
    g_missionModuleHooks.playerMoveStart(0);
    EXPECT_TRUE(g_missionModuleHooks.playerMoveRunning());
    EXPECT_EQ(g_playerMoveScript.kind, 3);  // armed kept

    // What the creature update saved when the move started.
    Creature c;
    // Two counts share the word, the second from bit 9 up: 40 + 50 * 512 = 25640.
    c.moveCounts = 40 | (50u << 9);
    c.moveValue = 2.0f;
    g_playerMoveScript.savedCreature = &c;
    g_playerMoveScript.savedCount = 30;
    g_playerMoveScript.savedValue = 7.5f;
    g_missionModuleHooks.playerMoveStop();
    EXPECT_FALSE(PlayerMoveIsRunning());
    // Checked apart from the kind, because a move can also be armed as kind 0.
    EXPECT_FALSE(PlayerMoveIsArmed());
    EXPECT_EQ(c.moveCounts, 30u | (30u << 9));  // the second count lowered to it
    EXPECT_EQ(c.moveValue, 7.5f);
    EXPECT_EQ(g_playerMoveScript.savedCreature, nullptr);
    EXPECT_EQ(g_playerMoveScript.kind, 0);

    // Another kind touches no creature; an unarmed start arms kind 0.
    g_missionModuleHooks.playerMoveStart(2);
    EXPECT_EQ(g_playerMoveScript.kind, 2);
    g_playerMoveScript.savedCreature = &c;
    // A restore would put this 5 into moveCounts, so the unchanged 30s below show that kind 2
    // skips it.
    g_playerMoveScript.savedCount = 5;
    g_missionModuleHooks.playerMoveStop();
    EXPECT_EQ(c.moveCounts, 30u | (30u << 9));
}

}  // namespace
