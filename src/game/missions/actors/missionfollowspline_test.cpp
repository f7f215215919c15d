// The spline followers on a fixed frame time: the batch at every second
// spawn point, the stages through laps to the end and the module done,
// laps without end, the speed by the player's distance, the energy tied to
// a timer, and goto's target that waits for a creature that falls behind,
// its stuck creature put back on the path unseen, and its restart.
#include "game/missions/actors/missionfollowspline.h"

#include <deque>

#include "game/missions/actors/actors_testkit.h"
#include "game/missions/modules/missiontimer.h"
#include "vx2api/vx3d/vxcamera.h"

namespace {

using namespace moduletest;

constexpr u32 kStart = 0x27deb9bf, kLoop = 0x456b98da, kEnd = 0x4e841ec9, kLaps = 0x07efba2a;
constexpr u32 kNearD = 0xf7097a7e, kFarD = 0xf6ce3ed0, kFarS = 0xf80f360d, kNearS = 0xe5c7cb5b;
constexpr u32 kKeepToPath = 0x33562801, kRestartWhenDone = 0x456b98da;

std::deque<Creature> g_pool;
std::vector<VxVec> g_spawnedAt;
std::vector<VuMtx> g_teleports;

class FollowSplineTest : public actortest::ActorTest {
protected:
    void SetUp() override {
        ActorTest::SetUp();
        g_pool.clear();
        g_spawnedAt.clear();
        g_teleports.clear();
        def = CharacterDef{};
        def.name = "Runner";
        SetUpActors(&def, "BEGINCREATURE\n  NAME Runner\n  SPECIES Runner\nEND\n");
        std::vector<VxVec> line;
        for (int i = 0; i < 20; ++i) line.push_back({(f32)(i * 10), 0.0f, 0.0f});
        LoadSplines({{"Spawn", line},
                     {"In", {{0, 0, 0}, {0, 0, 50}, {0, 0, 100}}},
                     {"Round", {{0, 0, 100}, {100, 0, 100}, {100, 0, 200}, {0, 0, 200}}},
                     {"Out", {{0, 0, 200}, {0, 0, 300}}},
                     {"Road", {{0, 0, 0}, {0, 0, 1000}}}});
        ShellCreatureHooks c = g_shellCreature;
        c.spawnCreature = [](s32 character, const VxVec* at, s32, const char*) -> Creature* {
            if (character != 0) return nullptr;
            Creature* k = &g_pool.emplace_back();
            k->maxEnergy = 200.0f;
            g_positions[k] = *at;
            g_spawnedAt.push_back(*at);
            return k;
        };
        c.removeCreature = [](Creature* k) {
            g_positions.erase(k);
            ModuleManager::BroadcastCreatureRemoved(k);
        };
        c.teleport = [](Creature* k, const VuMtx* m, int) {
            g_teleports.push_back(*m);
            g_positions[k] = VxVec{m->m[12], m->m[13], m->m[14]};
        };
        c.speed = [](Creature*) { return 10.0f; };
        ShellSetCreatureHooks(&c);
    }
    // The creature marks the end of its current spline, as the AI does.
    static void AtEnd(Creature* c) {
        c->splineIndex = c->followOrder.spline ? (s32)c->followOrder.spline->pointCount : 0;
        c->missionMode |= CREATURE_MODE_SPLINE_END;
    }
    static void Going(Creature* c) {
        c->splineIndex = 1;
        c->missionMode &= ~CREATURE_MODE_SPLINE_END;
    }
    CharacterDef def;
};

TEST_F(FollowSplineTest, ACountOfFiveFillsEverySecondSpawnPointInTheFirstUpdate) {
    auto* m = Create<MissionFollowSpline>(MISSION_FOLLOW_SPLINE_TYPE, "Runners",
                                          {Key("Type", "Runner"), Key("SPLINE", "Spawn"), Key("COUNT", "5")});
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->startSpline, LevelFindSpecialEntry("Spawn"));  // the spawn spline stands in
    EXPECT_EQ(m->lapCount, MISSION_ACTOR_NO_LIMIT);             // no end spline
    Frames(1);
    ASSERT_EQ(g_spawnedAt.size(), 5u);
    for (int i = 0; i < 5; ++i) EXPECT_FLOAT_EQ(g_spawnedAt[i].x, (f32)(i * 20)) << i;
    Creature* c = m->group->GetMember(2);
    EXPECT_EQ(c->splineIndex, 5);  // its spawn point, plus one
    EXPECT_TRUE(c->missionMode & CREATURE_MODE_ORDER_GIVEN);
    EXPECT_EQ(c->followOrder.spline, LevelFindSpecialEntry("Spawn"));
    EXPECT_FLOAT_EQ(c->followOrder.range, 900.0f);
    EXPECT_FLOAT_EQ(c->followOrder.speed, 90.0f);
    Frames(3);
    EXPECT_EQ(g_spawnedAt.size(), 5u);  // one batch only
}

TEST_F(FollowSplineTest, ACreatureRunsStartLapsAndEndAndTheModuleIsDoneWhenItFinishes) {
    auto* m = Create<MissionFollowSpline>(
        MISSION_FOLLOW_SPLINE_TYPE, "Racer",
        {Key("Type", "Runner"), Key(kStart, "In"), Key(kLoop, "Round"), Key(kEnd, "Out"), Key(kLaps, "2")});
    ASSERT_NE(m, nullptr);
    Frames(1);
    ASSERT_EQ(g_spawnedAt.size(), 1u);
    Creature* c = m->group->GetMember(0);
    EXPECT_EQ(c->followOrder.spline, LevelFindSpecialEntry("In"));
    const char* expected[] = {"Round", "Round", "Out"};
    for (const char* name : expected) {
        AtEnd(c);
        Frames(1);
        EXPECT_EQ(c->followOrder.spline, LevelFindSpecialEntry(name)) << name;
        EXPECT_TRUE(c->missionMode & CREATURE_MODE_STEP_DONE);
        EXPECT_FLOAT_EQ(m->progress, 0.0f);
        Going(c);
        Frames(1);
    }
    EXPECT_FLOAT_EQ(Value(m, {0x20c4ef7a}), 0.0f);  // no laps left
    AtEnd(c);
    Frames(1);
    EXPECT_EQ(m->finished, 1);
    EXPECT_EQ(c->followOrder.spline, nullptr);
    EXPECT_FALSE(c->missionMode & CREATURE_MODE_FOLLOW_ORDER);
    EXPECT_FLOAT_EQ(m->progress, 1.0f);
    EXPECT_TRUE(m->flags & MODULE_DONE);
}

TEST_F(FollowSplineTest, WithoutAnEndSplineTheLoopNeverEnds) {
    auto* m = Create<MissionFollowSpline>(MISSION_FOLLOW_SPLINE_TYPE, "Lapper",
                                          {Key("Type", "Runner"), Key(kStart, "In"), Key(kLoop, "Round")});
    Frames(1);
    Creature* c = m->group->GetMember(0);
    for (int lap = 0; lap < 50; ++lap) {
        AtEnd(c);
        Frames(1);
        Going(c);
        Frames(1);
    }
    EXPECT_EQ(m->laps[0], 49);
    EXPECT_EQ(c->followOrder.spline, LevelFindSpecialEntry("Round"));
    EXPECT_FLOAT_EQ(m->progress, 0.0f);
}

TEST_F(FollowSplineTest, TheSpeedFollowsThePlayersDistance) {
    auto* m = Create<MissionFollowSpline>(MISSION_FOLLOW_SPLINE_TYPE, "Paced",
                                          {Key("Type", "Runner"), Key(kStart, "Road"), Key("SPEED", "33")});
    Frames(1);
    Creature* c = m->group->GetMember(0);
    EXPECT_FLOAT_EQ(m->SpeedFor(c), 33.0f);  // all four 0: the plain speed
    Send(m, {Key(kNearD, "50"), Key(kFarD, "150"), Key(kNearS, "80"), Key(kFarS, "20")});
    struct Case {
        f32 playerZ, speed;
    } cases[] = {{100.0f, 50.0f}, {0.0f, 80.0f}, {50.0f, 80.0f}, {150.0f, 20.0f}, {400.0f, 20.0f}, {75.0f, 65.0f}};
    for (const Case& k : cases) {
        PlacePlayer(0.0f, 0.0f, k.playerZ);
        EXPECT_FLOAT_EQ(m->SpeedFor(c), k.speed) << k.playerZ;
    }
    PlacePlayer(0.0f, 0.0f, 100.0f);
    Frames(1);
    EXPECT_FLOAT_EQ(c->followOrder.speed, 50.0f);
}

TEST_F(FollowSplineTest, EnergyTiedToATimerIsHalfAtTheTimersHalfway) {
    auto* t = Create<MissionTimer>(0xfd0cc910, "Clock", {Key("Time", "10")});
    ASSERT_NE(t, nullptr);
    auto* m = Create<MissionFollowSpline>(MISSION_FOLLOW_SPLINE_TYPE, "Tied",
                                          {Key("Type", "Runner"), Key(kStart, "Road"), Key("Health", Key("Clock"))});
    ASSERT_EQ(m->healthLink, t);
    while (t->timeLeft > 5.0f) Frames(1);  // the timer half run out
    Frames(1);
    Creature* c = m->group->GetMember(0);
    EXPECT_NEAR(g_energy[c], 100.0f, 1.0f);
    Send(m, {Key("Health", "none")});  // a value that is no literal changes nothing
    EXPECT_EQ(m->healthLink, t);
}

class GotoTest : public FollowSplineTest {
protected:
    MissionGoto* Escort(std::vector<std::string> more = {}) {
        std::vector<std::string> w = {Key("Type", "Runner"), Key(kStart, "Road"), Key(kKeepToPath)};
        w.insert(w.end(), more.begin(), more.end());
        auto* m = Create<MissionGoto>(MISSION_GOTO_TYPE, "Escort", w);
        if (!m) return nullptr;
        Frames(1);
        creature = m->group->GetMember(0);
        creature->moveModeFlags |= CREATURE_AI_ON_PATH;
        return m;
    }
    Creature* creature = nullptr;
};

TEST_F(GotoTest, TheTargetAdvancesWhileTheCreatureKeepsUpAndWaitsWhenItFallsBehind) {
    MissionGoto* m = Escort();
    ASSERT_NE(m, nullptr);
    EXPECT_STREQ(m->scriptName, "FollowSplGoto");
    ASSERT_TRUE(m->path.IsBound());
    EXPECT_TRUE(creature->missionSettings.formControl & 0x10);
    Run(5.0f);  // the run-in: the target does not move
    EXPECT_FLOAT_EQ(m->records[0].target, 0.0f);
    for (int i = 0; i < 64; ++i) {  // 2 s keeping up: the creature stands at its held point
        Frames(1);
        g_positions[creature] = m->records[0].held;
    }
    // The target moves at speed x time x rate.
    const f32 moved = m->records[0].target;
    EXPECT_NEAR(moved, 90.0f * 2.0f * 0.14898148f, 0.2f);
    EXPECT_FLOAT_EQ(m->records[0].distance, moved);  // held to the target
    EXPECT_FLOAT_EQ(m->records[0].held.z, moved);
    // Left behind at the start, more than 20 away: the target waits.
    g_positions[creature] = VxVec{0.0f, 0.0f, 0.0f};
    Run(2.0f);
    EXPECT_FLOAT_EQ(m->records[0].target, moved);
}

TEST_F(GotoTest, ACreatureFarFromItsHeldPointIsPutBackOnlyWhileUnseen) {
    MissionGoto* m = Escort();
    ASSERT_NE(m, nullptr);
    g_positions[creature] = VxVec{40.0f, 0.0f, 0.0f};  // 40 off the path's start
    const VxCameraState saved = VxCam;
    VxCam.cullingOff = 1;  // everything counts as seen
    Run(20.0f);
    EXPECT_TRUE(g_teleports.empty());
    EXPECT_GT(m->records[0].stuckClock, 15.0f);  // it keeps counting while seen
    VxCam.cullingOff = 0;
    VxCamera away;
    VxCameraSetDefaults(&away);
    away.matrix = VxMtxIdentity;  // far behind the path's start, looking away from it
    away.matrix.m[0] = -1.0f;
    away.matrix.m[10] = -1.0f;
    away.matrix.m[14] = -5000.0f;
    VxCameraSet(&away);
    Frames(1);
    VxCam = saved;
    ASSERT_EQ(g_teleports.size(), 1u);
    EXPECT_FLOAT_EQ(g_teleports[0].m[12], 0.0f);  // on the path, facing along it
    EXPECT_FLOAT_EQ(g_teleports[0].m[10], 1.0f);
    EXPECT_FLOAT_EQ(m->records[0].stuckClock, 0.0f);
}

TEST_F(GotoTest, WithTheRestartFlagADoneRunStartsOver) {
    MissionGoto* m = Escort({Key(kRestartWhenDone)});
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->loopSpline, nullptr);  // in goto the word restarts, it names no loop
    creature->moveModeFlags |= CREATURE_AI_REACHED_GOAL;
    AtEnd(creature);
    Frames(1);
    // The end reached: it starts over at once, never staying done.
    EXPECT_EQ(creature->splineIndex, 0);
    EXPECT_FALSE(creature->missionMode & CREATURE_MODE_SPLINE_END);
    EXPECT_FALSE(creature->moveModeFlags & CREATURE_AI_REACHED_GOAL);
    EXPECT_EQ(m->stage[0], FOLLOW_STAGE_START);
    Frames(1);
    EXPECT_FALSE(m->flags & MODULE_DONE);
    EXPECT_EQ(m->finished, 0);
}

TEST_F(GotoTest, GoalTimeAndDropKindsByCommand) {
    MissionGoto* m = Escort({Key(0x3f51f264, Key("Friend")), Key(0x0ed78b81, "4")});
    ASSERT_NE(m, nullptr);
    creature->moveModeFlags |= CREATURE_AI_REACHED_GOAL;
    Run(1.0f);
    EXPECT_FLOAT_EQ(Value(m, {0x0ed78b81}), 1.0f);
    EXPECT_FLOAT_EQ(Value(m, {0x3f51f264}), 0.25f);
    Run(5.0f);
    EXPECT_FLOAT_EQ(Value(m, {0x0ed78b81}), 4.0f);  // capped
    creature->moveModeFlags &= ~CREATURE_AI_REACHED_GOAL;
    Frames(1);
    EXPECT_FLOAT_EQ(Value(m, {0x0ed78b81}), 0.0f);
    Send(m, {Key(0xe545b245, Key(0x9e7316c1))});
    EXPECT_EQ(m->dropType, 406);
    Send(m, {Key(0xe545b245, Key("Crate"))});
    EXPECT_EQ(m->dropType, 1);
    EXPECT_TRUE(m->gotoFlags & GOTO_DROPS);
}

}  // namespace
