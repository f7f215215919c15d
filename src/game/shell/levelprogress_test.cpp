#include "game/shell/levelprogress.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/shell/progress_testkit.h"
#include "game/shell/savedata.h"

namespace {

class LevelProgressTest : public progresstest::ProgressTest {
protected:
    void SetUp() override {
        ProgressTest::SetUp();
        std::vector<std::string> names;
        for (int i = 0; i < 9; ++i) names.push_back("level" + std::to_string(i));
        Levels(names);
        LevelFind("level0")->levelFlags = LEVEL_FLAG_FACTION_A;
        LevelFind("level1")->levelFlags = LEVEL_FLAG_BONUS | LEVEL_FLAG_FACTION_A;
        bc_ = BonusContentGet();
        ASSERT_NE(bc_, nullptr);
    }
    // Shield, LumrShield and MrviShield.
    std::string Shields() const {
        return std::to_string(bc_->counters[1]) + " " + std::to_string(bc_->counters[2]) + " " +
               std::to_string(bc_->counters[3]);
    }
    BonusContent* bc_ = nullptr;
};

TEST_F(LevelProgressTest, AMarkSetsItsBitAndCountsTheShields) {
    g_currentLevel = LevelFind("level0");  // faction A
    g_gameState.SetLevelProgressBit(33);   // n & 31
    EXPECT_EQ(g_currentLevel->progressBits, 0x2u);
    EXPECT_EQ(Shields(), "1 1 0");
    // Setting it again changes nothing and counts nothing.
    g_gameState.SetLevelProgressBit(1);
    EXPECT_EQ(Shields(), "1 1 0");
    // Two bits of which one is set: neither is set.
    LevelProgressSet(0x2 | 0x8);
    EXPECT_EQ(g_currentLevel->progressBits, 0x2u);
    EXPECT_EQ(Shields(), "1 1 0");
    // Another side's level, and a bonus level that counts only "Shield".
    g_currentLevel = LevelFind("level2");
    LevelProgressSet(0x1);
    EXPECT_EQ(Shields(), "2 1 1");
    g_currentLevel = LevelFind("level1");
    LevelProgressSet(0x1);
    EXPECT_EQ(Shields(), "3 1 1");
    // Without a current level nothing happens.
    g_currentLevel = nullptr;
    LevelProgressSet(0x1);
    EXPECT_EQ(Shields(), "3 1 1");
}

TEST_F(LevelProgressTest, TheFortiethCountedMarkEarnsTheAward) {
    // Eight levels with all five counted marks make 40; marks above the five
    // low bits do not count.
    int set = 0;
    for (int i = 0; i < 8; ++i) {
        g_currentLevel = LevelFind(("level" + std::to_string(i)).c_str());
        LevelProgressSet(0x100);
        for (int b = 0; b < 5; ++b) {
            EXPECT_EQ(g_saveData.AwardFlags[AWARD_ALL_SHIELDS], 0) << set;
            g_gameState.SetLevelProgressBit(b);
            ++set;
        }
    }
    EXPECT_EQ(LevelProgressCountedTotal(), 40);
    EXPECT_EQ(g_saveData.AwardFlags[AWARD_ALL_SHIELDS], 1);
    // A 41st on a list with more levels earns nothing more.
    g_saveData.AwardFlags[AWARD_ALL_SHIELDS] = 0;
    g_currentLevel = LevelFind("level8");
    LevelProgressSet(0x1);
    EXPECT_EQ(g_saveData.AwardFlags[AWARD_ALL_SHIELDS], 0);
}

}  // namespace
