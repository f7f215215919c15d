/*
 * Checks progress scoring by building small level lists and bonus lists, setting their results by
 * hand and comparing what the completion code derives from them. The fixture's weights add up to
 * 100, so each expected percentage can be worked out from the parts. Other tests point
 * g_currentLevel at a record and look at the awards, unlock lists, objective counts and skins that
 * follow from it. Level names are given in mixed case on purpose, since the look-ups ignore case.
 */
#include "game/shell/completion.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "game/shell/altskins.h"
#include "game/shell/levelprogress.h"
#include "game/shell/missionshooks.h"
#include "game/shell/progress_testkit.h"
#include "game/shell/provider_testkit.h"
#include "game/shell/savedata.h"
#include "game/shell/savemodule.h"
#include "game/shell/shellhooks.h"

namespace {

class CompletionTest : public progresstest::ProgressTest {
protected:
    // With these weights a full game totals 100; with the defaults of 0.2 each it would total only
    // 1.
    void Weights() {
        Read("PercentComplete\nStandardLevels 40\nChallenges 20\nImages 20\nMovies 10\nCharacters 10\n"
             "EndPercentComplete\n");
    }
    // Three of the six levels count: city, the boss level and hexamar. The two Hoover levels are
    // skipped by name.
    void Story() {
        // The last name is in the bonus set, which never counts.
        Levels({"city", "LumrCityBoss", "hexamar", "hooverdam", "HooverExt", "bonuslevel"}, 5);
    }
    // A failed ASSERT leaves only this helper, not the calling test, which goes on with the record
    // unchanged.
    static void Set(const char* level, s8 objectives, u32 ratings) {
        LevelRecord* r = LevelFind(level);
        ASSERT_NE(r, nullptr) << level;
        r->objectivesDone = objectives;
        r->challengeRatings = ratings;
    }
};

TEST_F(CompletionTest, TheWeightsComeFromTheirBlock) {
    EXPECT_FLOAT_EQ(g_completionWeights.standardLevels, 0.2f);
    EXPECT_FLOAT_EQ(g_completionWeights.characters, 0.2f);
    Weights();
    EXPECT_FLOAT_EQ(g_completionWeights.standardLevels, 40.0f);
    EXPECT_FLOAT_EQ(g_completionWeights.challenges, 20.0f);
    EXPECT_FLOAT_EQ(g_completionWeights.images, 20.0f);
    EXPECT_FLOAT_EQ(g_completionWeights.movies, 10.0f);
    EXPECT_FLOAT_EQ(g_completionWeights.characters, 10.0f);
}

TEST_F(CompletionTest, ThePercentageWeighsObjectivesRatingsAndBonusLists) {
    Weights();
    Story();
    struct Case {
        const char* what;
        s8 city, boss, hexamar;
        u32 cityRatings, bossRatings;
        s32 want;
    };
    // The full case is 3/3 of 40 plus 4/4 of 20, which is 60. Half the city gives 2.5/3 of 40, or
    // 33.3, and 0x3F holds three ratings of 3, so 3/4 of 20 adds 15: 48.3 is cut to 48. The boss
    // case gives 0.5/3 of 40, or 6.67, cut to 6.
    const Case cases[] = {
        {"nothing done", 0, 0, 0, 0, 0, 0},
        {"every objective and every rating", 4, 1, 1, 0xFF, 0, 60},
        // city 0.5, boss 1.0, hexamar 1.0 of 3; three ratings of 3 of the city's 4
        {"half the city and three ratings", 2, 1, 1, 0x3F, 0, 48},
        // a boss level with 2 objectives counts 0.5; its ratings count nothing
        {"a boss level past its one objective", 0, 2, 0, 0, 0xFF, 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Set("city", c.city, c.cityRatings);
        Set("LumrCityBoss", c.boss, c.bossRatings);
        Set("hexamar", c.hexamar, 0xFF);  // a Hexa level has no challenge part
        // Full results on the levels that must not count: if one of them slipped in, each wanted
        // value would change.
        Set("hooverdam", 4, 0xFF);
        Set("HooverExt", 4, 0xFF);
        Set("bonuslevel", 4, 0xFF);
        EXPECT_EQ(CompletionPercent(), c.want);
    }
    // Half the images add half their weight.
    Bonus("Begin Submission Image\nMissionCount 1\nEnd\nBegin Submission Image\nMissionCount 2\nEnd\n");
    // One of two images is unlocked, so the part is 0.5 of 20. The levels that count are then set
    // to zero, which leaves 10 as the whole total.
    BonusContentGet()->GetItem(BONUS_LIST_IMAGE, 1)->SetUnlocked(true);
    Set("city", 0, 0);
    Set("LumrCityBoss", 0, 0);
    Set("hexamar", 0, 0);
    EXPECT_EQ(CompletionPercent(), 10);
}

TEST_F(CompletionTest, NothingToCountGivesZeroAndAFullGameEarnsTheAward) {
    // No levels and no bonus content: both ratios are 0 / 0.
    EXPECT_EQ(CompletionPercent(), 0);
    Weights();
    EXPECT_EQ(CompletionPercent(), 0);
    EXPECT_EQ(g_saveData.AwardFlags[AWARD_COMPLETE], 0);
    Story();
    Bonus("Begin Submission Image\nMissionCount 1\nEnd\nBegin Missions Movie\nMission m\nEnd\n"
          "Begin Missions Character\nMission c\nEnd\n");
    // Relies on the list ids being consecutive from images to characters. Each list has a single
    // item, so unlocking item 0 makes its fraction 1.
    for (u32 list = BONUS_LIST_IMAGE; list <= BONUS_LIST_CHARACTER; ++list)
        BonusContentGet()->GetItem(list, 0)->SetUnlocked(true);
    Set("city", 4, 0xFF);
    Set("LumrCityBoss", 1, 0);
    Set("hexamar", 1, 0);
    // 40 + 20 + 20 + 10 + 10 reaches exactly the 100 at which the award is set.
    EXPECT_EQ(CompletionPercent(), 100);
    EXPECT_EQ(g_saveData.AwardFlags[AWARD_COMPLETE], 1);
    EXPECT_EQ(SavePercentForSlot(), 1000u);
    // The slot stores it times ten; a weight that makes no sense gives 0, not a wrapped number.
    Read("PercentComplete\nStandardLevels -1000\nEndPercentComplete\n");
    // The block replaces only the weight it names, so the total is -1000 plus the 60 of the other
    // parts, and a total that is not above zero gives 0.
    EXPECT_EQ(CompletionPercent(), 0);
    // One far past 100% is kept at the most the slot's trailer holds.
    Read("PercentComplete\nStandardLevels 1000000000\nEndPercentComplete\n");
    // The total is about 1000000000, still below the limit of s32, so CompletionPercent returns it
    // uncapped and the slot has to do the limiting.
    EXPECT_GT(CompletionPercent(), 100000);
    EXPECT_EQ(SavePercentForSlot(), SAVE_SLOT_PERCENT_MAX);
}

TEST_F(CompletionTest, FinishingALevelSetsItsAward) {
    const std::vector<std::pair<std::string, int>> levels = {
        {"demoTranquility", 0}, {"Tranquility2", 2},   {"hooverInt", 4},      {"City", 6},
        {"LumrCityBoss", 8},    {"Qatar", 9},          {"sentraxTranquility", 11}, {"Airbase", 13},
        {"inthecity", 15},      {"MrviCityBoss", 17},  {"hexamar", -1},
    };
    std::vector<std::string> names;
    for (const auto& l : levels) names.push_back(l.first);
    Levels(names);
    for (const auto& l : levels) {
        SCOPED_TRACE(l.first);
        // Flags stay set once earned, so they are cleared to keep one level's award out of the
        // next level's check.
        for (u8& f : g_saveData.AwardFlags) f = 0;
        g_currentLevel = LevelFind(l.first.c_str());
        AwardLevelFlag();
        // Compares every flag, so a stray award shows too. The -1 of hexamar equals no index and
        // therefore demands that none is set.
        for (int f = 0; f < SAVE_AWARD_FLAGS; ++f) EXPECT_EQ(g_saveData.AwardFlags[f], f == l.second ? 1 : 0) << f;
    }
}

TEST_F(CompletionTest, TheLevelEndListsTheLevelsItsScoreUnlocks) {
    std::vector<std::string> names = {"city", "free", "above", "below"};
    for (int i = 0; i < 10; ++i) names.push_back("more" + std::to_string(i));
    Levels(names);
    // The level name is in capitals because the rule must match the current level's name in any
    // case. The record keeps the bare pointer, so a literal is used.
    auto rule = [](const char* level, f32 gabi) {
        LevelRecord* r = LevelFind(level);
        r->unlockRule.level = "CITY";
        r->unlockRule.gabi = gabi;
    };
    // A gabi of zero asks for no score, a positive one needs a score above it, and a negative one
    // a score below it.
    rule("free", 0.0f);
    rule("above", 50.0f);
    rule("below", -50.0f);
    rule("city", 0.0f);  // the current level itself is never listed
    LevelRecord* city = LevelFind("city");
    g_currentLevel = city;
    auto listed = [] {
        // Left uninitialised, as the call sets the count to zero first; only the entries below the
        // count may be read.
        LevelEndUnlocks screen;
        LevelsUnlockedByCurrent(&screen);
        std::string out;
        for (s32 i = 0; i < screen.count; ++i) out += std::string(screen.levels[i]->name) + " ";
        return out;
    };
    city->levelScore = 60.0f;
    EXPECT_EQ(listed(), "above free ");  // level-list order: newest first
    // Both comparisons are strict, so a score of exactly 50 does not open the level that asks for
    // 50.
    city->levelScore = 50.0f;
    EXPECT_EQ(listed(), "free ");
    city->levelScore = -60.0f;
    EXPECT_EQ(listed(), "below free ");
    // Room for nine.
    for (int i = 0; i < 10; ++i) rule(("more" + std::to_string(i)).c_str(), 0.0f);
    LevelEndUnlocks screen;
    // The score is still -60, so twelve levels qualify: the ten new ones, below and free. Listing
    // stops when the nine places are taken.
    LevelsUnlockedByCurrent(&screen);
    EXPECT_EQ(screen.count, LEVEL_END_UNLOCKS);
}

TEST_F(CompletionTest, UnlocksByNameAndObjectivesFromTheTrackedOnes) {
    Levels({"alpha", "beta"});
    LevelProgressReset();  // a new game's locks: records are read unlocked
    LevelUnlockByName("BETA");
    // An unknown name finds no record and changes nothing.
    LevelUnlockByName("nowhere");
    EXPECT_EQ(LevelFind("beta")->unlocked, 1u);
    EXPECT_EQ(LevelFind("alpha")->unlocked, 0u);

    ShellMissionHooks m = {};
    m.objectiveState = [](MissionObjective* o) { return o->state; };
    ShellSetMissionHooks(&m);
    // Bit 0x4 marks an objective as done, whatever else is set, so the first and third count. The
    // array is static because g_gameState keeps pointers to it after the test body ends.
    static MissionObjective states[4] = {{0x4}, {0}, {0x4 | 0x1}, {0x2}};
    for (int i = 0; i < 4; ++i) g_gameState.trackedObjectives[i] = &states[i];
    g_currentLevel = LevelFind("alpha");
    LevelObjectivesCount();
    EXPECT_EQ(g_currentLevel->objectivesDone, 2);

    // A record's unlock entries are cleared with their flags.
    LevelRecord* r = LevelFind("beta");
    // Sets a mix of unlocked and flag fields across the three arrays, so a clear that missed one
    // array would show.
    r->imageUnlocks[4].unlocked = r->movieUnlocks[3].flag = r->creatureUnlocks[2].unlocked = 1;
    LevelUnlocksClear(r);
    EXPECT_EQ(r->imageUnlocks[4].unlocked, 0u);
    EXPECT_EQ(r->movieUnlocks[3].flag, 0);
    EXPECT_EQ(r->creatureUnlocks[2].unlocked, 0u);
}

TEST_F(CompletionTest, AlternateSkinsApplyOnTheirSideWhileInUse) {
    Levels({"lumari", "morvai"}, 1000, "");
    // Only lumari carries the side flag; morvai without it stands for the other side.
    LevelFind("lumari")->levelFlags = LEVEL_FLAG_FACTION_A;
    struct Case {
        const char* level;
        const char* character;
        int inUse;  // the entry put in use, -1 none
        const char* alternate;  // null: no skin applies
    };
    // Entries 0 and 1 share the base name AldrixSovra, so the one in use decides the alternate.
    // The base may sit anywhere in the character's name and in any case, as in the path with a
    // suffix.
    const Case cases[] = {
        {"lumari", "chars\\AldrixSovra_red", 0, "Q1ALDRIXSOVRA"},
        {"lumari", "AldrixSovra", 1, "ALDRIXSOVRA01"},
        {"lumari", "Tamber", 3, "TAMBER01"},
        {"lumari", "Draxmoor", 2, nullptr},  // a skin of the other side
        {"morvai", "DRAXMOOR", 2, "Q1DRAXMOOR"},
        {"morvai", "Velkrys", 4, "VELKRYS01"},
        {"morvai", "AldrixSovra", 0, nullptr},
        {"lumari", "AldrixSovra", -1, nullptr},  // nothing in use
        {"lumari", "Grundel", 0, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.level) + " " + c.character);
        // Without the reset, a skin put in use by an earlier case would still apply in this one.
        AlternateSkinsReset();
        if (c.inUse >= 0) g_alternateSkins[c.inUse].inUse = 1;
        g_currentLevel = LevelFind(c.level);
        const char* base = nullptr;
        const char* alternate = nullptr;
        EXPECT_EQ(AlternateSkinFind(c.character, &base, &alternate), c.alternate != nullptr);
        if (c.alternate) {
            EXPECT_STREQ(alternate, c.alternate);
            EXPECT_NE(base, nullptr);
            // the play state's substitution goes through the same look-up
            EXPECT_STREQ(AlternateSkinName(c.character), c.alternate);
        } else {
            EXPECT_EQ(alternate, nullptr);
            // When no skin applies, the substitution hands back the name it was given rather than
            // null.
            EXPECT_STREQ(AlternateSkinName(c.character), c.character);
        }
    }
    EXPECT_FALSE(AlternateSkinFind(nullptr, nullptr, nullptr));
    // The command-line options: draxmoor, tamber, velkrys, aldrix.
    AlternateSkinsReset();
    for (int robot = 0; robot < 4; ++robot) g_shellPlay.alternateSkinUnlock(robot);
    // A sum of 2 means both flags are set: the option unlocks the skin and puts it in use. Entry
    // 1, the second AldrixSovra skin, must stay out of use, as checked next.
    for (int e : {0, 2, 3, 4}) EXPECT_EQ(g_alternateSkins[e].unlocked + g_alternateSkins[e].inUse, 2) << e;
    EXPECT_EQ(g_alternateSkins[1].inUse, 0);
}

}  // namespace
