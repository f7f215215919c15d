// Objective sets and proximity gates: weighted progress over members made
// before and after the set, a released member and a reused slot, commands
// and queries for all; a gate that holds its target inside or beyond a
// radius, boundary included, and one that follows another module.
#include "game/missions/modules/missionobjective.h"

#include "game/missions/events/missiondataspark.h"
#include "game/missions/modules/missiontimer.h"
#include "game/missions/modules/modules_testkit.h"

namespace {

using namespace moduletest;

constexpr u32 kSet = 0x2ce764c4;
constexpr u32 kGate = 0x49b226fa;
constexpr u32 kTimer = 0xfd0cc910;
constexpr u32 kMember = 0x305237ff;
constexpr u32 kGated = 0x48f49417;
constexpr u32 kPointModule = 0xea934bf8;
constexpr u32 kStop = 0xcf0801c7;  // a timer's stop word
constexpr u32 kSparkType = 0x2f582893;
constexpr u32 kSparkWatchFrom = 0xb17e5ffd;  // a data spark's watch time, from a module's query

using ObjectiveTest = ModuleTest;

TEST_F(ObjectiveTest, ProgressIsTheWeightedMeanOfTheMembersThatCount) {
    MissionTimer* a = Create<MissionTimer>(kTimer, "A", {Key("Time", "100")});
    MissionObjectiveSet* set = Create<MissionObjectiveSet>(
        kSet, "Goal", {Key(kMember, Key("A")), Key(kMember, Key("B")), Key(kMember, Key("Never"))});
    ASSERT_NE(set, nullptr);
    EXPECT_EQ(set->memberCount, 3);
    EXPECT_EQ(set->members[1].module, nullptr);  // B comes later
    Frames(1);
    EXPECT_FLOAT_EQ(set->progress, a->progress);  // A alone counts

    MissionTimer* b = Create<MissionTimer>(kTimer, "B", {Key("Time", "100")});
    a->weight = 1.0f;
    a->progress = 1.0f;
    b->weight = 3.0f;
    b->progress = 0.0f;
    set->Update();
    EXPECT_FLOAT_EQ(set->progress, 0.25f);

    // B released and its slot taken by a module of another name: only A counts.
    b->Release();
    MissionTimer* other = Create<MissionTimer>(kTimer, "Other", {Key("Time", "100")});
    EXPECT_EQ((void*)other, (void*)b);
    other->progress = 0.0f;
    set->Update();
    EXPECT_FLOAT_EQ(set->progress, 1.0f);
    // B made again is found again.
    MissionTimer* b2 = Create<MissionTimer>(kTimer, "B", {Key("Time", "100")});
    b2->weight = 3.0f;
    b2->progress = 0.0f;
    set->Update();
    EXPECT_FLOAT_EQ(set->progress, 0.25f);
}

TEST_F(ObjectiveTest, QueriesAndCommandsGoToEveryMember) {
    MissionTimer* a = Create<MissionTimer>(kTimer, "A", {Key("Time", "100")});
    MissionTimer* b = Create<MissionTimer>(kTimer, "B", {Key("Time", "100")});
    MissionObjectiveSet* set = Create<MissionObjectiveSet>(kSet, "Goal", {Key(kMember, Key("A")), Key(kMember, Key("B"))});
    a->doneTime = 4.0f;
    b->doneTime = 2.0f;
    a->progress = 1.0f;
    b->progress = 0.5f;
    EXPECT_EQ(Value(set, {MISSION_QUERY_DONE_TIME}), Value(b, {MISSION_QUERY_DONE_TIME}));  // the smallest
    EXPECT_FLOAT_EQ(Value(set, {MISSION_QUERY_PROGRESS_B}),
                    (Value(a, {MISSION_QUERY_PROGRESS_B}) + Value(b, {MISSION_QUERY_PROGRESS_B})) / 2.0f);

    Send(set, {Key(kStop)});
    EXPECT_TRUE(a->timerFlags & TIMER_STOPPED);
    EXPECT_TRUE(b->timerFlags & TIMER_STOPPED);

    MissionObjectiveSet* empty = Create<MissionObjectiveSet>(kSet, "Nothing", {Key(kMember, Key("Never"))});
    EXPECT_EQ(Value(empty, {MISSION_QUERY_DONE_TIME}), 0.0f);
    EXPECT_EQ(Value(empty, {MISSION_QUERY_DONE}), 0.0f);
}

TEST_F(ObjectiveTest, MembersStopAtTwelve) {
    std::vector<std::string> words;
    for (int i = 0; i < 14; ++i) words.push_back(Key(kMember, Key(("M" + std::to_string(i)).c_str())));
    MissionObjectiveSet* set = Create<MissionObjectiveSet>(kSet, "Goal", words);
    EXPECT_EQ(set->memberCount, OBJECTIVE_SET_MEMBERS);
}

// A script that lists a set in itself, or two sets in each other: a command
// or query reaches every member once, never the set that is passing it on
// already, and the script hears of it once for the set.
TEST_F(ObjectiveTest, ASetThatLeadsBackToItselfPassesCommandsAndQueriesRoundOnce) {
    MissionTimer* a = Create<MissionTimer>(kTimer, "A", {Key("Time", "100")});
    MissionObjectiveSet* self =
        Create<MissionObjectiveSet>(kSet, "Self", {Key(kMember, Key("Self")), Key(kMember, Key("A"))});
    MissionObjectiveSet* x = Create<MissionObjectiveSet>(kSet, "X", {Key(kMember, Key("Y"))});
    MissionObjectiveSet* y = Create<MissionObjectiveSet>(kSet, "Y", {Key(kMember, Key("X")), Key(kMember, Key("A"))});
    ASSERT_TRUE(self && x && y);
    a->progress = 0.5f;
    for (int i = 0; i < 3; ++i) {
        EXPECT_FLOAT_EQ(Value(self, {MISSION_QUERY_PROGRESS_B}), 0.5f);  // A alone answers
        EXPECT_FLOAT_EQ(Value(self, {MISSION_QUERY_DONE_TIME}), Value(a, {MISSION_QUERY_DONE_TIME}));
        EXPECT_FLOAT_EQ(Value(x, {MISSION_QUERY_PROGRESS_B}), 0.5f);  // X asks Y, which asks A
    }
    Send(x, {Key(kStop)});
    EXPECT_TRUE(a->timerFlags & TIMER_STOPPED);
    Send(self, {Key(kStop)});
    // A member whose command asks the set on its way (a data spark taking
    // its watch time from a module) leaves the set still passing: the set
    // does not reach itself again after it.
    MissionModule* spark = Create<MissionModule>(kSparkType, "Spark");
    MissionObjectiveSet* asked =
        Create<MissionObjectiveSet>(kSet, "Asked", {Key(kMember, Key("Spark")), Key(kMember, Key("Asked"))});
    ASSERT_TRUE(spark && asked);
    Send(asked, {Key(kSparkWatchFrom, Key("Asked"))});
    EXPECT_FALSE(asked->passing);
    Frames(2);
    int told = 0;
    for (const std::string& w : g_warnings) told += w.find("leads back to it") != std::string::npos;
    EXPECT_EQ(told, 3);  // once for Self, once for Y, once for Asked
}

class GateTest : public ModuleTest {
protected:
    // A timer held by a gate of one condition about the origin; true when
    // the timer missed its update in a frame.
    bool Held(MissionTimer* t) {
        const f32 before = t->timeLeft;
        Frames(1);
        return t->timeLeft == before;
    }
};

TEST_F(GateTest, ConditionsHoldTheTargetInsideOrBeyondWithTheBoundaryIncluded) {
    struct Case {
        u32 kind;
        f32 playerX;
        bool held;
    };
    const Case cases[] = {
        {PROXIMITY_WITHIN, 5.0f, true}, {PROXIMITY_WITHIN, 10.0f, true},  {PROXIMITY_WITHIN, 10.5f, false},
        {PROXIMITY_BEYOND, 5.0f, false}, {PROXIMITY_BEYOND, 10.0f, true}, {PROXIMITY_BEYOND, 30.0f, true},
    };
    for (const Case& c : cases) {
        manager = std::make_unique<ModuleManager>();
        MissionTimer* t = Create<MissionTimer>(kTimer, "Clock", {Key("Time", "100"), Key("Start")});
        MissionProximityGate* g =
            Create<MissionProximityGate>(kGate, "Gate", {Key(c.kind, "10"), Key(kGated, Key("Clock"))});
        ASSERT_TRUE(g->flags & MODULE_FIRST);
        PlacePlayer(c.playerX, 0.0f, 0.0f);
        Frames(1);
        EXPECT_EQ(Held(t), c.held) << std::hex << c.kind << " at " << c.playerX;
    }
}

TEST_F(GateTest, NoTargetOrNoPlayerHoldsNothingAndThePointFollowsAModule) {
    MissionTimer* t = Create<MissionTimer>(kTimer, "Clock", {Key("Time", "100"), Key("Start")});
    MissionProximityGate* g = Create<MissionProximityGate>(
        kGate, "Gate", {Key(PROXIMITY_WITHIN, "5"), Key(kGated, Key("Clock")), Key(kPointModule, Key("Mover"))});
    Frames(1);
    EXPECT_FALSE(Held(t));  // no player
    PlacePlayer(50.0f, 0.0f, 0.0f);
    EXPECT_FALSE(Held(t));
    MissionTimer* mover = Create<MissionTimer>(kTimer, "Mover", {Key("Time", "100")});
    mover->position = VuVec(48.0f, 0.0f, 0.0f);
    EXPECT_TRUE(Held(t));
    EXPECT_FLOAT_EQ(g->point.x, 48.0f);
    EXPECT_EQ(Value(g, {}), 0.0f);
    EXPECT_EQ(Value(g, {MISSION_QUERY_DONE}), g->timeLeft);

    // More than eight conditions stop at eight.
    std::vector<std::string> words;
    for (int i = 0; i < 10; ++i) words.push_back(Key(PROXIMITY_BEYOND, "max"));
    MissionProximityGate* many = Create<MissionProximityGate>(kGate, "Many", words);
    EXPECT_EQ(many->conditionCount, PROXIMITY_GATE_CONDITIONS);
    EXPECT_EQ(many->conditions[0].radius, 3.4028235e38f);
}

}  // namespace
