/*
 * Feeds config text through the real keyword handlers and checks the level record, the global GABI
 * table and the number of warnings that result. The reward cases read a LEVEL block and then query
 * or earn rewards on its record, while the last case reads LevelLocal.cfg text into the global
 * table. Earning also needs g_currentLevel and a save hook, which that test sets itself. Expected
 * numbers depend on the order of the lines, so moving a line in the text can change them.
 */
#include "game/shell/gabilevels.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/shell/config_testkit.h"
#include "game/shell/shellhooks.h"

namespace {

using configtest::ConfigTest;

class GabiTest : public ConfigTest {
protected:
    // Reads all five slots through the public getter, so the mapping from type to timing row is
    // tested along with the values.
    std::vector<f32> Timings(const LevelRecord* r, u32 type) {
        std::vector<f32> t;
        for (u32 k = 0; k < 5; ++k) t.push_back(GabiRewardTiming(&r->rewards, type, k));
        return t;
    }
};

TEST_F(GabiTest, GabiLinesRepeatTheirLastTiming) {
    const LevelRecord* r = ReadLevel(
        "GABI Skid 2 3\nGABI Jump 1 Timeout 20 2\nGABI Heroic\nGABI Nonsense 4\nGABI Throw 1 2 3 4 5 6 7\n");
    EXPECT_EQ(Timings(r, GABI_REWARD_SKID), (std::vector<f32>{2, 3, 3, 3, 3}));
    EXPECT_EQ(Timings(r, GABI_REWARD_JUMP), (std::vector<f32>{1, 2, 2, 2, 2}));
    EXPECT_EQ(r->rewards.timeout[GABI_REWARD_JUMP], 20.0f);
    // No values: the slots keep what they held.
    EXPECT_EQ(Timings(r, GABI_REWARD_HEROIC), (std::vector<f32>{-1, -1, -1, -1, -1}));
    EXPECT_TRUE(GabiRewardAvailable(&r->rewards, GABI_REWARD_HEROIC));
    // Seven values are given and the first five kept.
    EXPECT_EQ(Timings(r, GABI_REWARD_THROW), (std::vector<f32>{1, 2, 3, 4, 5}));
    EXPECT_FALSE(GabiRewardAvailable(&r->rewards, GABI_REWARD_SPEEDY));
    // Only the Throw line warns, once for its two extra values. The unknown name Nonsense is
    // skipped silently.
    EXPECT_EQ(Warnings(), 1u) << AllWarnings();
    // The arrays keep their own order: Skid first.
    EXPECT_EQ(r->rewards.timings[0][0], 2.0f);
    EXPECT_EQ(r->rewards.timings[2][0], 1.0f);
    // 6 is the first number past the reward types.
    EXPECT_EQ(GabiRewardTimings(&r->rewards, 6), nullptr);
    EXPECT_EQ(GabiRewardTiming(&r->rewards, GABI_REWARD_SKID, 5), -1.0f);
}

TEST_F(GabiTest, RewardBlocks) {
    const LevelRecord* r = ReadLevel(
        "BEGINGABIREWARD\nUNLOCK Image 2\nTIMEOUT 5\nTIMINGS 9\nTYPE Speedy\nTIMEOUT 30\nTIMINGS 4 5\n"
        "UNLOCK Movie 3\nUNLOCK Picture 1\nTYPE bogus\nENDGABIREWARD\n"
        "BEGINGABIREWARD\nTYPE Destruction\nUNLOCK Creature 3\nTIMINGS 1 2 3 4 5 6\nENDGABIREWARD\n");
    const GabiRewardBlock& b = r->rewards;
    EXPECT_EQ(b.unlockKind[GABI_REWARD_NONE], GABI_UNLOCK_IMAGE);  // before any TYPE: the unlock for all
    EXPECT_EQ(b.unlockIndex[GABI_REWARD_NONE], 1);
    EXPECT_EQ(b.unlockKind[GABI_REWARD_SPEEDY], GABI_UNLOCK_MOVIE);
    EXPECT_EQ(b.unlockIndex[GABI_REWARD_SPEEDY], 2);
    // The TIMEOUT 5 ahead of the first TYPE left no trace.
    EXPECT_EQ(b.timeout[GABI_REWARD_SPEEDY], 30.0f);
    EXPECT_EQ(GabiRewardTiming(&b, GABI_REWARD_SPEEDY, 1), 5.0f);
    // TIMINGS does not repeat its last value, so the slot keeps its initial -1.
    EXPECT_EQ(GabiRewardTiming(&b, GABI_REWARD_SPEEDY, 2), -1.0f);
    EXPECT_TRUE(GabiRewardAvailable(&b, GABI_REWARD_SPEEDY));
    EXPECT_TRUE(GabiRewardAvailable(&b, GABI_REWARD_DESTRUCTION));
    // The second block adds to the same record: Speedy's values from the first one are still
    // there.
    EXPECT_EQ(b.unlockKind[GABI_REWARD_DESTRUCTION], GABI_UNLOCK_CREATURE);
    EXPECT_EQ(GabiRewardTiming(&b, GABI_REWARD_DESTRUCTION, 4), 5.0f);
    EXPECT_EQ(Warnings(), 1u) << AllWarnings();  // the sixth timing
}

int g_progress = 0;

TEST_F(GabiTest, EarningEveryOfferedRewardAppliesTheUnlockForAll) {
    ShellSaveHooks save{};
    // Kind 2 adds 1 and any other kind 100, so a wrong kind shows up in the total. The lambda
    // captures nothing, which is why the counter is a global.
    save.bonusContentAddProgress = [](int kind) { g_progress += kind == 2 ? 1 : 100; };
    ShellSetSaveHooks(&save);
    g_progress = 0;
    LevelRecord* r = const_cast<LevelRecord*>(ReadLevel(
        "LEVELTYPE LUMARI\nGABI Jump 1\nGABI Skid 1\nGABI Speedy 1\nGABI Throw 1\nGABI Destruction 1\n"
        "BEGINGABIREWARD\nUNLOCK Image 5\nTYPE Heroic\nUNLOCK Movie 2\nTYPE Jump\nUNLOCK Creature 1\n"
        "ENDGABIREWARD\n"));
    // Unlocks are looked up through the current level, so without this the earned bytes would
    // change but no content would open.
    g_currentLevel = r;
    GabiRewardBlock* b = &r->rewards;
    EXPECT_EQ(GabiRewardCount(b), 5);  // Destruction does not count on a faction-A level
    const u32* list = GabiRewardTypeList(b);
    // Type 4, Destruction, is offered by the text but missing from the list.
    EXPECT_EQ(std::vector<u32>(list, list + 5), (std::vector<u32>{0, 1, 2, 3, 5}));

    GabiRewardSetEarned(b, GABI_REWARD_JUMP, true, false);
    EXPECT_EQ(r->creatureUnlocks[0].unlocked, 1u);
    GabiRewardSetEarned(b, GABI_REWARD_JUMP, true, false);  // already earned: no second progress unit
    EXPECT_EQ(g_progress, 1);
    // Silent calls count as earned but add no progress, so the total stays at 1 through this loop.
    for (u32 t : {GABI_REWARD_SKID, GABI_REWARD_SPEEDY, GABI_REWARD_THROW}) GabiRewardSetEarned(b, t, true, true);
    EXPECT_EQ(GabiRewardEarnedCount(b), 4);
    // Four of five are earned, so the unlock for all must still be closed.
    EXPECT_EQ(r->imageUnlocks[4].unlocked, 0u);
    GabiRewardSetEarned(b, GABI_REWARD_HEROIC, true, false);
    EXPECT_EQ(GabiRewardEarnedCount(b), 5);
    EXPECT_EQ(r->movieUnlocks[1].unlocked, 1u);
    // Heroic is the fifth of five: it opens its own movie and then Image 5, stored at index 4.
    EXPECT_EQ(r->imageUnlocks[4].unlocked, 1u);
    EXPECT_EQ(g_progress, 2);
    GabiRewardSetEarned(b, GABI_REWARD_DESTRUCTION, true, true);
    // Destruction's byte is set but the count stays at 5.
    EXPECT_EQ(GabiRewardEarnedCount(b), 5);

    EXPECT_TRUE(GabiRewardEarned(b, GABI_REWARD_NONE));
    EXPECT_TRUE(GabiRewardAvailable(b, 9));
    GabiRewardSetEarned(b, GABI_REWARD_JUMP, false, true);
    EXPECT_FALSE(GabiRewardEarned(b, GABI_REWARD_JUMP));
    // Later tests must not find this record through the global.
    g_currentLevel = nullptr;
}

TEST_F(GabiTest, EventCodesNameRewardTypes) {
    const struct {
        s32 code;
        u32 type;
    } cases[] = {{1, GABI_REWARD_THROW}, {2, GABI_REWARD_JUMP},        {3, GABI_REWARD_SKID},
                 {5, GABI_REWARD_SPEEDY}, {6, GABI_REWARD_DESTRUCTION}, {8, GABI_REWARD_HEROIC},
                 {0, GABI_REWARD_NONE},   {4, GABI_REWARD_NONE},        {7, GABI_REWARD_NONE}};
    for (auto c : cases) EXPECT_EQ(GabiRewardTypeOfEvent(c.code), c.type) << c.code;
}

// The range changes in mid-block: LEVEL 1 and 2 are scaled by 10000, so 0.33333 gives 3333, and
// LEVEL 3 by 20000, so 0.5 gives 10000.
TEST_F(GabiTest, GabiLevels) {
    Read("GABILEVELS\nLEVEL 1\nCLAMPEDSCORE 0.25\nTRAFFICLEVEL 1\nRESPONSELEVEL 3.7\nHOTZONERADIUS 55\nENDLEVEL\n"
         "LEVEL 2\nCLAMPEDSCORE 0.33333\nENDLEVEL\nSCORERANGE 20000\nLEVEL 3\nCLAMPEDSCORE 0.5\nENDLEVEL\n"
         "LEVEL 11\nCLAMPEDSCORE 0.9\nENDLEVEL\nLEVEL 0\nENDLEVEL\nLEVEL 4\nCLAMPEDSCORE -2\nENDLEVEL\nENDGABILEVELS\n"
         "ScorePoints CAR_BUS\nPickup 1\nEndScorePoints\n",
         LevelLocalTable());
    EXPECT_EQ(GabiLevelEntry(0)->clampedScore, 2500u);
    EXPECT_EQ(GabiLevelEntry(0)->trafficLevel, 0);
    EXPECT_EQ(GabiLevelEntry(0)->responseLevel, 2);
    EXPECT_EQ(GabiLevelEntry(0)->hotZoneRadius, 55.0f);
    EXPECT_EQ(GabiLevelEntry(1)->clampedScore, 3333u);
    EXPECT_EQ(GabiLevelEntry(2)->clampedScore, 10000u);
    EXPECT_EQ(GabiLevelEntry(3)->clampedScore, 0u);
    // LEVEL 10 is never named. Its threshold stays at the default even though the range was raised
    // to 20000.
    EXPECT_EQ(GabiLevelEntry(9)->clampedScore, 10000u);
    EXPECT_EQ(GabiLevelEntry(9)->hotZoneRadius, 100.0f);
    EXPECT_EQ(GabiLevelEntry(10), nullptr);
    EXPECT_EQ(GabiScoreRange(), 20000u);
    // One for LEVEL 11 and one for LEVEL 0. The negative score is turned into 0 without a warning.
    EXPECT_EQ(Warnings(), 2u) << AllWarnings();
    // The out-of-range LEVELs still ended at their own ENDLEVEL: the block
    // after them was read.
    EXPECT_EQ(g_scorePointClasses[12].pickup, 1);
    // Each block starts from the defaults.
    Read("GABILEVELS\nENDGABILEVELS\n", LevelLocalTable());
    EXPECT_EQ(GabiLevelEntry(0)->clampedScore, 10000u);
    EXPECT_EQ(GabiScoreRange(), 10000u);
}

}  // namespace
