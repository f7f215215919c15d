// The Scripts module: the level's directors, their failure states when a
// mission fails, the death points on the player's death, and the trigger
// areas kept for the player and the creatures.
#include "game/ai/scripts.h"

#include <map>

#include "ai/aimem.h"
#include "ai/aiwriter.h"
#include "game/ai/aiinstall.h"
#include "game/ai/gameai_testkit.h"
#include "game/ai/gametables.h"
#include "game/shell/aihooks.h"
#include "game/shell/gamestate.h"
#include "testsupport/pakwriter.h"
#include "vx2api/vxcore/vxpakfile.h"

namespace {

using gameaitest::GameAiManTest;

class ScriptsTest : public GameAiManTest {
protected:
    void SetUp() override {
        GameAiManTest::SetUp();
        GameAiInstallTables();
        u8* c = cursor;
        scripts = new (LevelHeapAllocAt(&c, end, sizeof(Scripts), true)) Scripts(&c, &end);
        cursor = c;
        ASSERT_EQ(Scripts::Instance(), scripts);
    }
    void TearDown() override {
        scripts->~Scripts();
        aiSetConditionTable(nullptr);
        aiSetActionTable(nullptr);
        aiSetGameHooks(nullptr);
        aiResetSettings();
        GameAiManTest::TearDown();
    }
    // A level whose scripts are the texts given, entered by the module.
    void Level(const std::map<std::string, std::string>& texts) {
        scripts->level = WrittenLevel(nullptr, texts);
        scripts->Reset();
    }
    static std::string States(const std::vector<std::string>& names) {
        AiScriptWriter w;
        for (const std::string& n : names) w.State(n, {}, {});
        return w.Text();
    }
    const char* DirectorState(int i) { return scripts->directors[i].state ? scripts->directors[i].state->name : ""; }

    Scripts* scripts = nullptr;
};

TEST_F(ScriptsTest, LevelScriptsBecomeDirectorsInNameOrder) {
    Level({{"Level", States({"Base"})}, {"Level2", States({"Base"})}, {"Other", States({"Base"})}});
    ASSERT_EQ(scripts->directorCount, 2);
    EXPECT_STREQ(scripts->directors[0].script->name, "Level");
    EXPECT_STREQ(scripts->directors[1].script->name, "Level2");
    EXPECT_STREQ(DirectorState(0), "Base");
    // Four director scripts: the first two run, and the level is told once.
    Level({{"Level", States({"Base"})}, {"Level1", States({"Base"})}, {"Level2", States({"Base"})},
           {"Level3", States({"Base"})}});
    ASSERT_EQ(scripts->directorCount, 2);
    EXPECT_STREQ(scripts->directors[1].script->name, "Level1");
    EXPECT_TRUE(gameaitest::Warnings::Any("Level script Level2 not run"));
    EXPECT_TRUE(gameaitest::Warnings::Any("Level script Level3 not run"));
}

TEST_F(ScriptsTest, AFailedMissionSendsDirectorsToTheirFailureStates) {
    struct Case {
        const char* in;
        const char* out;
    } cases[] = {{"Chapter3_Fight", "Chapter3_FailMission"}, {"SubMission2", "SubMission2_Fail"},
                 {"chapter7", "Chapter7_FailMission"}, {"Base", ""}, {"Chapter", ""}};
    for (const Case& k : cases) {
        char out[32] = {};
        EXPECT_EQ(ScriptsFailState(k.in, out, sizeof out), *k.out != 0) << k.in;
        if (*k.out) {
            EXPECT_STREQ(out, k.out) << k.in;
        }
    }
    Level({{"Level", States({"Base", "Chapter3_Fight", "Chapter3_FailMission"})},
           {"Level1", States({"Base", "SubMission2"})}});
    aiGotoState(&scripts->directors[0], "Chapter3_Fight");
    aiGotoState(&scripts->directors[1], "SubMission2");
    g_gameState.flags.fetch_or(SCRIPTS_MISSION_FAILED);
    scripts->Process(nullptr, nullptr);
    EXPECT_STREQ(DirectorState(0), "Chapter3_FailMission");
    EXPECT_STREQ(DirectorState(1), "SubMission2");  // it has no SubMission2_Fail: it stays
    EXPECT_FALSE(g_gameState.flags.load() & SCRIPTS_MISSION_FAILED);
}

TEST_F(ScriptsTest, DeathPointsAreRestoredElseTheDirectorsRestart) {
    Level({{"Level",
            AiScriptWriter().State("Base", {}, {}).State("Fight", {}, {"SetDeathPoint Checkpoint"}).State("Checkpoint", {}, {}).Text()}});
    AiCharacter& d = scripts->directors[0];
    EXPECT_EQ(Scripts::RestoreStates(), 0);
    aiGotoState(&d, "Fight");
    scripts->Process(nullptr, nullptr);  // the action stores the death point
    aiGotoState(&d, "Base");
    EXPECT_EQ(Scripts::RestoreStates(), 1);
    EXPECT_STREQ(d.state->name, "Checkpoint");
    Scripts::SaveState(0, nullptr);
    aiGotoState(&d, "Fight");
    Scripts::RestartAll();
    EXPECT_STREQ(d.state->name, "Base");
    // The shell reaches the same through its table.
    ShellAiHooks h = {};
    h.restoreStates = Scripts::RestoreStates;
    ShellSetAiHooks(&h);
    EXPECT_EQ(g_shellAi.restoreStates(), 0);
}

TEST_F(ScriptsTest, TriggerAreasMarkThePlayerEveryFrameAndOneAreaOfCreatures) {
    Level({});
    AiLevel* l = scripts->level;
    AiTriggerArea* areas = static_cast<AiTriggerArea*>(aiAlloc(&cursor, &end, 2 * sizeof(AiTriggerArea)));
    // A 4 x 2 x 4 box at the origin, and one at x = 20 turned a quarter.
    areas[0].centre = VxVec{0.0f, 0.0f, 0.0f};
    areas[0].halfWidth = areas[0].halfDepth = 2.0f, areas[0].height = 2.0f;
    areas[1].centre = VxVec{20.0f, 0.0f, 0.0f};
    areas[1].halfWidth = 1.0f, areas[1].halfDepth = 4.0f, areas[1].height = 2.0f, areas[1].yaw = 16384;
    l->triggerAreas = areas;
    l->triggerAreaCount = 2;
    Creature* npc = Npc(VuVec(23.0f, 0.0f, 0.5f));  // inside the second only when it is turned
    PlacePlayer(VuVec(1.0f, 0.5f, -1.5f));
    scripts->Process(nullptr, nullptr);  // the player; creatures against area 0
    EXPECT_TRUE(areas[0].flags & AI_AREA_PLAYER);
    EXPECT_EQ(player->aiBody.areaMask, 0x1u);
    EXPECT_TRUE(areas[0].flags & AI_AREA_ENEMY);  // the player is one of the manager's creatures too
    scripts->Process(nullptr, nullptr);  // creatures against area 1
    EXPECT_TRUE(areas[1].flags & AI_AREA_ENEMY);
    EXPECT_EQ(npc->aiBody.areaMask, 0x2u);
    npc->aiBody.noAreaTest = 1;
    PlacePlayer(VuVec(1.0f, 2.5f, 0.0f));  // above the box
    scripts->Process(nullptr, nullptr);
    scripts->Process(nullptr, nullptr);
    EXPECT_EQ(player->aiBody.areaMask, 0u);
    EXPECT_FALSE(areas[1].flags & AI_AREA_ENEMY);
    EXPECT_EQ(npc->aiBody.areaMask, 0x2u);  // not tested: kept
}

TEST_F(ScriptsTest, TheShellsTableReachesTheModule) {
    Level({{"Level1", States({"Base", "SkipLevel"})}});
    AiInstallHooks();
    ASSERT_NE(g_shellAi.levelCharacterSetState, nullptr);
    EXPECT_EQ(g_shellAi.levelData(), scripts->level);
    g_shellAi.levelCharacterSetState("level1", "SkipLevel");
    EXPECT_STREQ(DirectorState(0), "SkipLevel");
    g_shellAi.levelCharacterSetState("Level1", "NoSuchState");  // stays
    EXPECT_STREQ(DirectorState(0), "SkipLevel");
    g_shellAi.levelMessageSet("MissionMessage", 2.0f);
    AiMessage* m = aiMessageFind(ScriptsMessagePool(), "MissionMessage", nullptr);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->value, 2.0f);
    g_shellAi.setStateBits(SCRIPTS_FREEZE_AI);
    EXPECT_EQ(g_shellAi.aiFrozen(), 1);
    g_shellAi.clearRestart();  // the reset of the AI clears the freeze
    EXPECT_EQ(g_shellAi.aiFrozen(), 0);
    ShellSetAiHooks(nullptr);
}

}  // namespace
