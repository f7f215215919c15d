/*
 * Runs the start placement against a small Placements table, with a teleport hook that records its
 * call instead of moving anything. The fixture saves the global hooks, player and start name, puts
 * its own in their place and restores them afterwards. Load must run before a test expects a
 * locator to be found, as it writes the table and reads it in. The tests then set the start name
 * and compare the recorded matrix with the placement's numbers.
 */
#include "game/shell/playerstart.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "game/shell/creatureshooks.h"
#include "game/shell/gamestate.h"
#include "game/shell/leveldata_testkit.h"
#include "game/shell/levelstate.h"
#include "game/shell/shellhooks.h"

namespace {

using leveltest::LevelDataTest;

// What the last teleport call was given, and how many calls there were. A drop of -1 means that no
// call came.
struct Placed {
    int count = 0;
    Creature* who = nullptr;
    VuMtx matrix = VxMtxZero;
    int drop = -1;
};
Placed s_placed;

class PlayerStartTest : public LevelDataTest {
protected:
    void SetUp() override {
        LevelDataTest::SetUp();
        // Saved after the base set-up and restored before the base tear-down, so the base class
        // finds its own state again.
        savedHooks_ = g_shellCreature;
        savedPlayer_ = g_gameState.player;
        savedName_ = g_levelState.startPositionName;
        ShellCreatureHooks h{};
        // The hook is a plain function pointer, so the lambda cannot capture and writes to the
        // file-level s_placed. The matrix is copied because the caller's one is a local that ends
        // with the call.
        h.teleport = [](Creature* c, const VuMtx* m, int drop) {
            ++s_placed.count;
            s_placed.who = c;
            s_placed.matrix = *m;
            s_placed.drop = drop;
        };
        g_shellCreature = h;
        s_placed = Placed{};
        // Stands in as an address to compare; nothing may read a Creature through it.
        g_gameState.player = reinterpret_cast<Creature*>(&player_);
    }
    void TearDown() override {
        g_shellCreature = savedHooks_;
        g_gameState.player = savedPlayer_;
        g_levelState.startPositionName = savedName_;
        LevelDataTest::TearDown();
    }
    void Load() {
        IniTextWriter p;
        // StartPos is neither first nor last, so a look-up that just took an end of the table
        // would fail the test. Its PosX is absent and must read as 0.
        p.Begin("Placements")
            .Begin("Placement").Value("TagString", "PropRed").Value("PosX", -6.0f).Value("PosZ", 20.0f).End()
            .Begin("Placement").Value("TagString", "StartPos").Value("PosY", 10.0f).Value("PosZ", -60.0f)
            .Value("RotY", 128.0f).End()
            .Begin("Placement").Value("TagString", "Gate").Value("PosX", 90.0f).End()
            .End();
        WriteIni("Placements", p);
        u8* cursor = g_heapCursor;
        PlacementsLoad(&cursor, g_mainHeapEnd);
    }
    ShellCreatureHooks savedHooks_;
    Creature* savedPlayer_ = nullptr;
    const char* savedName_ = nullptr;
    int player_ = 0;
};

// The START option's name picks the locator; the player is dropped there,
// turned as the placement turns.
TEST_F(PlayerStartTest, PlayerStandsAtTheNamedLocator) {
    Load();
    g_levelState.startPositionName = "StartPos";
    VuMtx used = VxMtxZero;
    ASSERT_TRUE(LevelPlacePlayerAtStart(&used));
    EXPECT_EQ(s_placed.count, 1);
    EXPECT_EQ(s_placed.who, g_gameState.player);
    EXPECT_EQ(s_placed.drop, 1);
    EXPECT_EQ(s_placed.matrix.m[12], 0.0f);
    EXPECT_FLOAT_EQ(s_placed.matrix.m[13], 1.0f);  // coordinates in tenths of a metre
    // PosZ -60 times 0.1 is -6.
    EXPECT_FLOAT_EQ(s_placed.matrix.m[14], -6.0f);
    // A quarter turn (128 of 511 units) about the vertical axis.
    EXPECT_NEAR(s_placed.matrix.m[0], 0.0f, 0.01f);
    // The size alone is checked, so the test does not depend on which way a positive angle turns.
    // 128 / 511 of a turn is about 90.18 degrees, hence the tolerance.
    EXPECT_NEAR(std::fabs(s_placed.matrix.m[2]), 1.0f, 0.01f);
    EXPECT_EQ(std::memcmp(&used, &s_placed.matrix, sizeof used), 0);

    g_levelState.startPositionName = "gate";  // names match without regard to case
    ASSERT_TRUE(LevelPlacePlayerAtStart());
    EXPECT_FLOAT_EQ(s_placed.matrix.m[12], 9.0f);
}

// No locator of the name, no player, no placement service or no name: the
// player is not moved.
TEST_F(PlayerStartTest, NothingMovesWithoutLocatorPlayerOrService) {
    Load();
    g_levelState.startPositionName = "Elsewhere";
    EXPECT_FALSE(LevelPlacePlayerAtStart());
    g_levelState.startPositionName = "";
    EXPECT_FALSE(LevelPlacePlayerAtStart());
    g_levelState.startPositionName = "StartPos";
    g_gameState.player = nullptr;
    EXPECT_FALSE(LevelPlacePlayerAtStart());
    // The player is put back first, so the missing hook alone accounts for the last refusal.
    g_gameState.player = reinterpret_cast<Creature*>(&player_);
    g_shellCreature.teleport = nullptr;
    EXPECT_FALSE(LevelPlacePlayerAtStart());
    EXPECT_EQ(s_placed.count, 0);
}

}  // namespace
