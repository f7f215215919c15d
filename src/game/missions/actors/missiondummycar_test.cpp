// The scripted car on a fixed frame time: created on the loop, it crosses
// the loop past the player's spot, takes a route forwards or backwards by
// which end is near, and after its loops leaves by exit B or stops at once
// without one; exit A pulls it onto its last point; RESET starts over.
#include "game/missions/actors/missiondummycar.h"

#include <deque>

#include "game/missions/actors/actors_testkit.h"

namespace {

using namespace moduletest;

constexpr u32 kRoute = 0x456b98da;
constexpr u32 kMaxLoops = 0x4c1d76cc;
constexpr u32 kLoop = 0xc0b1b1f1;
constexpr u32 kExitA = 0xcad7539e;
constexpr u32 kExitBOnly = 0x4e841ec9;
constexpr u32 kPullTime = 0x7161d0dc;

std::deque<Creature> g_cars;
CharacterDef g_carDef;

class DummyCarTest : public actortest::ActorTest {
protected:
    void SetUp() override {
        ActorTest::SetUp();
        g_cars.clear();
        g_carDef = CharacterDef{};
        g_carDef.name = "dummycar";
        SetUpActors(&g_carDef, "BEGINCREATURE\n  NAME Car\n  SPECIES dummycar\nEND\n");
        // A square loop of side 200 around the origin, a route that starts
        // near its corner (0, 0), one that ends there, and an exit.
        LoadSplines({
            {"Loop", {{0, 0, 0}, {200, 0, 0}, {200, 0, 200}, {0, 0, 200}}},
            {"Out", {{5, 0, 5}, {100, 0, -100}, {200, 0, -200}}},
            {"Back", {{300, 0, -300}, {150, 0, -150}, {10, 0, 0}}},
            {"Exit", {{0, 0, 300}, {0, 0, 400}, {0, 0, 500}}},
        });
        ShellCreatureHooks c = g_shellCreature;
        c.spawnCreature = [](s32 character, const VxVec* at, s32, const char* script) -> Creature* {
            if (character != 0 || std::string(script) != "DummyCar") return nullptr;
            Creature* k = &g_cars.emplace_back();
            k->characterDef = &g_carDef;
            g_positions[k] = *at;
            return k;
        };
        ShellSetCreatureHooks(&c);
        PlacePlayer(100.0f, 0.0f, 100.0f);
    }
    MissionDummyCar* Car(std::vector<std::string> words) {
        words.insert(words.begin(), Key("Type", "Car"));
        return Create<MissionDummyCar>(MISSION_DUMMY_CAR_TYPE, "Chase", words);
    }
    Creature* car() { return g_cars.empty() ? nullptr : &g_cars.front(); }
    void MoveTo(f32 x, f32 z) {
        g_positions[car()] = VxVec{x, 0.0f, z};
        Frames(1);
    }
};

TEST_F(DummyCarTest, TheCarCrossesTheLoopTakesARouteAndLeavesWhenItsLoopsAreDone) {
    MissionDummyCar* m = Car({Key(kLoop, "Loop"), Key(kRoute, "Out"), Key(kMaxLoops, "1"), Key("SPEED", "30")});
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->state, DUMMY_FIND_LOOP);
    EXPECT_FLOAT_EQ(m->transformDistances[0], 0.0f);
    Frames(1);  // created at loop point 0, near the loop: the crossing starts
    ASSERT_NE(car(), nullptr);
    EXPECT_EQ(m->spawnedOnce, 1);
    Frames(1);
    EXPECT_EQ(m->state, DUMMY_CROSS_LOOP);
    EXPECT_EQ(m->nearestLoopPoint, 0);
    EXPECT_EQ(m->crossPoint, 2);
    EXPECT_EQ(m->firePending, 1);
    EXPECT_FLOAT_EQ(m->fireSpot.x, 100.0f);
    EXPECT_FLOAT_EQ(m->fireSpot.z, 100.0f);
    PlacePlayer(0.0f, 0.0f, 0.0f);  // the spot stays where the player stood
    MoveTo(90.0f, 90.0f);           // within 15 of the spot: fired once
    EXPECT_EQ(m->firePending, 0);
    MoveTo(195.0f, 195.0f);  // loop point 2 reached: one loop done
    EXPECT_EQ(m->loopsDone, 1);
    EXPECT_EQ(m->state, DUMMY_CHOOSE_ROUTE);

    MoveTo(0.0f, 0.0f);  // route "Out" starts near: driven forwards
    EXPECT_EQ(m->state, DUMMY_DRIVE_ROUTE);
    EXPECT_EQ(m->routeIndex, 0);
    EXPECT_EQ(m->pointIndex, 0);
    EXPECT_EQ(m->direction, 1);
    MoveTo(5.0f, 5.0f);
    EXPECT_EQ(m->pointIndex, 1);
    MoveTo(100.0f, -100.0f);
    MoveTo(200.0f, -200.0f);  // off its end with the loops done: exit B, which is missing
    EXPECT_EQ(m->state, DUMMY_START_EXIT_B);
    Frames(1);
    EXPECT_FLOAT_EQ(m->progress, 1.0f);
    Frames(2);
    EXPECT_EQ(m->state, DUMMY_HOLD);
    EXPECT_FLOAT_EQ(m->holdPosition.x, 200.0f);
    EXPECT_TRUE(m->flags & MODULE_DONE);

    Send(m, {Key("RESET")});
    EXPECT_EQ(m->state, DUMMY_FIND_LOOP);
    EXPECT_EQ(m->loopsDone, 0);
    EXPECT_FLOAT_EQ(m->progress, 0.0f);
}

TEST_F(DummyCarTest, ARouteWhoseLastPointIsNearIsDrivenBackwardsAndExitBIsTaken) {
    MissionDummyCar* m = Car({Key(kLoop, "Loop"), Key(kRoute, "null"), Key(kRoute, "Back"), Key(kMaxLoops, "0"),
                              Key(kExitBOnly, "Exit")});
    EXPECT_EQ(m->routes[0], LevelFindSpecialEntry("Back"));  // "null" fills nothing
    EXPECT_EQ(m->routes[1], nullptr);
    Frames(1);
    m->state = DUMMY_CHOOSE_ROUTE;
    MoveTo(0.0f, 0.0f);
    EXPECT_EQ(m->state, DUMMY_DRIVE_ROUTE);
    EXPECT_EQ(m->pointIndex, 2);
    EXPECT_EQ(m->direction, -1);
    MoveTo(10.0f, 0.0f);
    MoveTo(150.0f, -150.0f);
    MoveTo(300.0f, -300.0f);  // maxLoops 0: straight on to exit B
    Frames(1);
    EXPECT_EQ(m->state, DUMMY_DRIVE_EXIT_B);
    MoveTo(0.0f, 300.0f);
    MoveTo(0.0f, 400.0f);
    MoveTo(0.0f, 500.0f);
    EXPECT_EQ(m->state, DUMMY_STOP);
    EXPECT_FLOAT_EQ(m->progress, 1.0f);
}

TEST_F(DummyCarTest, ExitAPullsOntoItsLastPointAndOtherCarsAreNotDriven) {
    MissionDummyCar* m = Car({Key(kLoop, "Loop"), Key(kPullTime, "2")});
    Frames(1);
    Send(m, {Key(kExitA, "Exit")});
    EXPECT_EQ(m->state, DUMMY_START_EXIT_A);
    Frames(1);
    EXPECT_EQ(m->state, DUMMY_DRIVE_EXIT_A);
    MoveTo(0.0f, 300.0f);
    EXPECT_FLOAT_EQ(m->pullTimer, 0.0f);
    MoveTo(0.0f, 400.0f);  // the last point is next: the pull begins
    EXPECT_GT(m->pullTimer, 0.0f);
    EXPECT_FLOAT_EQ(m->pullPoint.z, 500.0f);
    Run(1.0f);
    EXPECT_NEAR(m->pullTimer, 1.0f + kFrame, 1e-4f);
    MoveTo(0.0f, 495.0f);
    EXPECT_EQ(m->state, DUMMY_STOP);
    Frames(1);
    EXPECT_FLOAT_EQ(m->pullTimer, 0.0f);

    // A car of another character is left alone.
    g_carDef.name = "Truck";
    const s32 before = m->state;
    m->state = DUMMY_FIND_LOOP;
    Frames(2);
    EXPECT_EQ(m->state, DUMMY_FIND_LOOP);
    (void)before;
}

}  // namespace
