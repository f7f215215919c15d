// The story read from the level records: the story screen a side's
// progress offers, the chain of a side's levels, the level a continue
// starts and the level selector's first place.
#include "game/frontend/base/storylevels.h"

#include "game/frontend/frontend_testkit.h"

namespace {

using fetest::LevelRow;

class StoryLevelsTest : public fetest::FrontEndTest {};

TEST_F(StoryLevelsTest, TheStoryScreenFollowsTheSidesProgress) {
    struct Case {
        const char* what;
        std::vector<LevelRow> rows;
        bool unlockAll;
        int factionA;
        const char* screen;
        u8 allFinished;
    };
    const Case cases[] = {
        {"nothing played yet",
         {{"FrontEnd", -1, false, nullptr, 1, 0}, {"DemoTranquility", 0, true, nullptr, 1, 0},
          {"Sample", 0, true, "DemoTranquility", 0, 0}},
         false, 1, "begin_story_screen_lumr", 0},
        {"the first level begun",
         {{"DemoTranquility", 0, true, nullptr, 1, 2}, {"Sample", 0, true, "DemoTranquility", 0, 0}},
         false, 1, "continue_only_screen_lumr", 0},
        {"two levels reached",
         {{"DemoTranquility", 0, true, nullptr, 1, 4}, {"Sample", 0, true, "DemoTranquility", 1, 0}},
         false, 1, "continue_replay_screen_lumr", 0},
        {"every level finished",
         {{"DemoTranquility", 0, true, nullptr, 1, 4}, {"Sample", 0, true, "DemoTranquility", 1, 4}},
         false, 1, "replay_only_screen_lumr", 1},
        {"unlock all",
         {{"DemoTranquility", 0, true, nullptr, 1, 0}, {"Sample", 0, true, "DemoTranquility", 0, 0}},
         true, 1, "replay_only_screen_lumr", 0},
        {"an extra level of the side reached",
         {{"DemoTranquility", 0, true, nullptr, 1, 0}, {"Qatar", 1, false, nullptr, 1, 0},
          {"Bonus", 3, true, nullptr, 1, 0}},
         false, 1, "continue_replay_screen_lumr", 0},
        {"the other side's extra level does not count",
         {{"DemoTranquility", 0, true, nullptr, 1, 0}, {"Qatar", 1, false, nullptr, 1, 0},
          {"Bonus", 3, true, nullptr, 1, 0}},
         false, 0, "begin_story_screen_mrv", 0},
    };
    for (const Case& c : cases) {
        Levels(c.rows);
        if (c.unlockAll)
            g_levelState.debugBits |= DEBUG_UNLOCK_ALL;
        else
            g_levelState.debugBits &= ~DEBUG_UNLOCK_ALL;
        EXPECT_STREQ(StoryScreenName(c.factionA), c.screen) << c.what;
        EXPECT_EQ(g_storyScreen.faction, (u8)c.factionA) << c.what;
        EXPECT_EQ(g_storyScreen.allFinished, c.allFinished) << c.what;
    }
}

TEST_F(StoryLevelsTest, TheChainWalksAlongTheUnlockRules) {
    Levels({{"Qatar", 1, false, nullptr, 1, 4},
            {"MrviCityBoss", 1, false, "Airbase", 1, 1},
            {"Airbase", 1, false, "Qatar", 1, 4},
            {"DemoTranquility", 0, true, nullptr, 1, 0}});
    // The level after a level: the first that its name unlocks, in list order.
    EXPECT_STREQ(StoryLevelAt(0, 1)->name, "Airbase");
    EXPECT_STREQ(StoryLevelAt(0, 2)->name, "MrviCityBoss");
    // Past the chain's end the walk stays on its last level.
    EXPECT_STREQ(StoryLevelAt(0, 5)->name, "MrviCityBoss");
    // A boss level is finished at progress 1: the whole chain is, so a
    // continue starts again at the first level and no next level is left.
    EXPECT_TRUE(StoryLevelFinished(LevelFind("MrviCityBoss")));
    EXPECT_STREQ(StoryContinueLevel(0)->name, "Qatar");
    EXPECT_EQ(StoryNextUnfinished(0), nullptr);
    records_[2].objectivesDone = 3;
    EXPECT_STREQ(StoryContinueLevel(0)->name, "Airbase");
    EXPECT_STREQ(StoryNextUnfinished(0)->name, "Airbase");
    // Faction A's chain is one level long.
    EXPECT_STREQ(StoryContinueLevel(1)->name, "DemoTranquility");
    EXPECT_STREQ(StoryLevelAt(1, 3)->name, "DemoTranquility");
}

TEST_F(StoryLevelsTest, UnlockRulesInARingEndTheWalk) {
    Levels({{"Qatar", 1, false, "Airbase", 1, 4}, {"Airbase", 1, false, "Qatar", 1, 4}});
    EXPECT_STREQ(StoryLevelAt(0, kStoryLevelSlots)->name, "Qatar");
    EXPECT_STREQ(StoryContinueLevel(0)->name, "Qatar");
    EXPECT_EQ(StoryNextUnfinished(0), nullptr);
    Levels({});
    EXPECT_EQ(StoryFirstLevel(1), nullptr);
    EXPECT_EQ(StoryContinueLevel(1), nullptr);
}

TEST_F(StoryLevelsTest, TheSelectorStartsAtTheFirstLevelToPlay) {
    struct Case {
        s8 progress[3];
        u32 available[3];
        int first;
    };
    const Case cases[] = {
        {{0, 0, 0}, {1, 0, 0}, 0},  // the first level to begin
        {{4, 2, 0}, {1, 1, 0}, 1},  // the second one, begun
        {{4, 4, 4}, {1, 1, 1}, 5},  // all finished: the last place
        {{4, 4, 0}, {1, 1, 0}, 0},  // the rest not reached yet
        {{4, 4, 4}, {1, 1, 0}, 0},
    };
    for (const Case& c : cases) {
        Levels({{"DemoTranquility", 0, true, nullptr, c.available[0], c.progress[0]},
                {"Level2", 0, true, "DemoTranquility", c.available[1], c.progress[1]},
                {"Level3", 0, true, "Level2", c.available[2], c.progress[2]}});
        EXPECT_EQ(StoryFirstSelectable(1), c.first) << (int)c.progress[0] << (int)c.progress[1] << (int)c.progress[2];
    }
}

}  // namespace
