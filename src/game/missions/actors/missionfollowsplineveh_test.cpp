// The step programs: messages compile into steps of a record, a step makes
// its creature on its spline and waits for its goal without blocking, a
// delay or an empty-record wait blocks every later step, the live maximum
// holds a second creature back until the first is gone, a lost creature is
// not made again, and the limits of records, arena and step bytes hold.
#include "game/missions/actors/missionfollowsplineveh.h"

#include <deque>

#include "game/missions/actors/actors_testkit.h"

namespace {

using namespace moduletest;

constexpr u32 kRecord = 0xd2f86d4a;
constexpr u32 kMaxLive = 0x3cbb909e;
constexpr u32 kRoute = 0x6a5177aa;
constexpr u32 kStartPoint = 0x1aad6872;
constexpr u32 kWaitEmpty = 0x1cc5c24d;
constexpr u32 kWaitGoal = 0x3f45480f;
constexpr u32 kDelay = 0xb538d092;

std::deque<Creature> g_pool;
std::vector<std::string> g_spawns;

class StepProgramTest : public actortest::ActorTest {
protected:
    void SetUp() override {
        ActorTest::SetUp();
        g_pool.clear();
        g_spawns.clear();
        def = CharacterDef{};
        def.name = "Hauler";
        SetUpActors(&def, "BEGINCREATURE\n  NAME Convoy\n  SPECIES Hauler\n  ENERGYSCALE 2\nEND\n");
        LoadSplines({{"Route", {{0, 0, 0}, {0, 0, 10}, {0, 0, 20}, {10, 0, 20}}}});
        ShellCreatureHooks c = g_shellCreature;
        c.spawnCreature = [](s32 character, const VxVec* at, s32 heading, const char*) -> Creature* {
            if (character != 0) return nullptr;
            Creature* k = &g_pool.emplace_back();
            g_positions[k] = *at;
            g_spawns.push_back(std::to_string((int)at->x) + " " + std::to_string((int)at->z) + " " +
                               std::to_string(heading));
            return k;
        };
        c.removeCreature = [](Creature* k) {
            g_positions.erase(k);
            ModuleManager::BroadcastCreatureRemoved(k);
        };
        c.scaleMaxEnergy = [](Creature* k, f32 f) { k->maxEnergy *= f; };
        ShellSetCreatureHooks(&c);
    }
    MissionFollowSplineVeh* Programs(std::vector<std::string> words = {Key(kRecord, Key("Convoy"))},
                                     const char* name = "Chase") {
        return Create<MissionFollowSplineVeh>(MISSION_FOLLOW_SPLINE_VEH_TYPE, name, words);
    }
    std::vector<std::string> Convoy(std::vector<std::string> more = {}) {
        std::vector<std::string> m = {Key("CREATURE", "Convoy"), Key("SPLINE", "Route")};
        m.insert(m.end(), more.begin(), more.end());
        return m;
    }
    CharacterDef def;
};

TEST_F(StepProgramTest, ACreatureStepWaitsForItsGoalWhileADelayStepBlocksTheRest) {
    MissionFollowSplineVeh* m = Programs();
    ASSERT_NE(m, nullptr);
    Send(m, Convoy({Key(kWaitGoal)}));
    Send(m, {Key(kDelay, "5")});
    ASSERT_EQ(m->recordCount, 1);
    ASSERT_EQ(m->records[0].stepCount, 2);
    EXPECT_EQ(m->records[0].nameHash, NameHash("Convoy"));

    Frames(1);
    ASSERT_EQ(g_spawns.size(), 1u);
    EXPECT_EQ(g_spawns[0], "0 0 0");  // at point 0, facing point 1 (+z)
    Creature* c = m->records[0].first->creature;
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(m->records[0].live, 1);
    EXPECT_EQ(c->followOrder.spline, LevelFindSpecialEntry("Route"));
    EXPECT_FLOAT_EQ(c->followOrder.range, 900.0f);
    EXPECT_FLOAT_EQ(c->followOrder.speed, 55.0f);
    EXPECT_FLOAT_EQ(c->missionSettings.transformDistances[0], 65.0f);  // not the convoy script
    EXPECT_TRUE(c->flags2 & CREATURE_MISSION_STEP);
    EXPECT_EQ(m->records[0].last->word & STEP_DELAY_MASK, 500u << STEP_DELAY_SHIFT);

    Run(5.0f - kFrame);
    EXPECT_NE(m->records[0].last->word & STEP_DELAY_MASK, 0u);  // 5 s of delay, to the frame
    Frames(1);
    EXPECT_EQ(m->records[0].last->word & STEP_DELAY_MASK, 0u);
    Frames(2);
    EXPECT_FLOAT_EQ(m->progress, 0.0f);  // the first step still waits for its goal
    c->moveModeFlags |= CREATURE_AI_REACHED_GOAL;
    Frames(2);
    EXPECT_FLOAT_EQ(m->progress, 1.0f);
    EXPECT_FLOAT_EQ(Value(m, {0xc08d034b}), 1.0f);
    EXPECT_FLOAT_EQ(Value(m, {MISSION_QUERY_COMPLETE}), 1.0f);
    EXPECT_EQ(g_spawns.size(), 1u);
}

TEST_F(StepProgramTest, TheLiveMaximumHoldsBackTheNextCreatureAndALostOneIsNotMadeAgain) {
    MissionFollowSplineVeh* m = Programs({Key(kRecord), Key(kMaxLive, "1")});
    Send(m, Convoy());
    Send(m, Convoy({Key(kStartPoint, "2")}));
    Send(m, {Key(kWaitEmpty)});
    Frames(3);
    ASSERT_EQ(g_spawns.size(), 1u);
    ProgramStep* first = m->records[0].first;
    ProgramStep* second = first->next;
    EXPECT_EQ(second->creature, nullptr);
    Creature* a = first->creature;
    g_shellCreature.removeCreature(a);
    EXPECT_EQ(first->creature, nullptr);
    EXPECT_EQ(m->records[0].live, 0);
    Frames(1);
    ASSERT_EQ(g_spawns.size(), 2u);
    EXPECT_EQ(g_spawns[1], "0 20 16384");  // point 2, facing point 3 (+x)
    Frames(3);
    EXPECT_FLOAT_EQ(m->progress, 0.0f);  // the wait for an empty record blocks
    g_shellCreature.removeCreature(second->creature);
    Frames(2);
    EXPECT_EQ(g_spawns.size(), 2u);  // the first step is not run again
    EXPECT_FLOAT_EQ(m->progress, 1.0f);
}

TEST_F(StepProgramTest, ADelayBeforeTheCreatureIsNotWaitedForAndAFailedMakeRepeats) {
    MissionFollowSplineVeh* m = Programs();
    Send(m, {Key("CREATURE", "Convoy"), Key(kDelay, "3"), Key(kRoute, "Route"), Key("strength", "2")});
    ShellCreatureHooks h = g_shellCreature;
    auto spawn = h.spawnCreature;
    h.spawnCreature = [](s32, const VxVec*, s32, const char*) -> Creature* { return nullptr; };
    ShellSetCreatureHooks(&h);
    Frames(1);  // the delay: blocking, nothing made
    ProgramStep* s = m->records[0].first;
    const u32 afterDelay = s->word;
    Frames(3);  // the make fails: the same operations again each frame
    EXPECT_EQ(s->creature, nullptr);
    EXPECT_EQ(s->word, afterDelay);
    h.spawnCreature = spawn;
    ShellSetCreatureHooks(&h);
    Frames(1);
    ASSERT_NE(s->creature, nullptr);
    EXPECT_FLOAT_EQ(s->creature->strength, 2.0f);
    EXPECT_EQ(g_spawns.size(), 1u);
}

TEST_F(StepProgramTest, StepsWithoutARecordAreIgnoredAndTheLimitsHold) {
    MissionFollowSplineVeh* m = Programs({});
    Send(m, Convoy());  // before any record: nothing
    EXPECT_EQ(m->recordCount, 0);
    EXPECT_EQ(m->arenaCursor, m->arena);
    for (int i = 0; i < 20; ++i) Send(m, {Key(kRecord)});
    EXPECT_EQ(m->recordCount, STEP_RECORDS);
    for (int i = 0; i < 100; ++i) Send(m, Convoy());
    EXPECT_LE(m->arenaCursor, m->arenaEnd);
    EXPECT_LT(m->records[15].stepCount, 100);
    EXPECT_GT(m->records[15].stepCount, 10);
    // One step's bytes stop at 63.
    MissionFollowSplineVeh* n = Programs({Key(kRecord)}, "Other");
    ASSERT_NE(n, nullptr);
    std::vector<std::string> many;
    for (int i = 0; i < 40; ++i) many.push_back(Key("strength", "1"));
    Send(n, many);
    ASSERT_NE(n->records[0].first, nullptr);
    EXPECT_LE(n->records[0].first->opsLength, STEP_OPS_MOST);
    EXPECT_EQ(n->records[0].first->opsLength, 60);  // twelve 5-byte operations
    Frames(1);
    EXPECT_FLOAT_EQ(n->progress, 0.0f);
    Frames(1);
    EXPECT_FLOAT_EQ(n->progress, 1.0f);  // no creature type: its operations run and end
}

}  // namespace
