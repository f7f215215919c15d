// The dragnet's own sums: the wanted speed by the player's distance, the
// load that hangs straight down from a vehicle standing still and trails
// one that speeds up, the finish that needs the distance past the length,
// and a module without a path or vehicle doing nothing.
#include "game/missions/events/missiondragnet.h"

#include "game/missions/modules/modules_testkit.h"

namespace {

using namespace moduletest;

constexpr u32 kFinish = 0x1f5c1028;

class DragnetTest : public ModuleTest {
protected:
    MissionDragnetVehicle* Dragnet(std::vector<std::string> words = {}) {
        return Create<MissionDragnetVehicle>(MISSION_DRAGNET_TYPE, "Net", words);
    }
};

TEST_F(DragnetTest, TheWantedSpeedFollowsThePlayersDistanceAndNeverGoesBelowFifty) {
    MissionDragnetVehicle* m = Dragnet();
    ASSERT_NE(m, nullptr);
    EXPECT_FLOAT_EQ(m->speed, 20.0f);  // the slow speed to start
    struct Case {
        f32 distance, wanted;
    } cases[] = {{75.0f, 85.0f}, {200.0f, 50.0f}, {50.0f, 150.0f}, {0.0f, 150.0f}, {100.0f, 50.0f}};
    for (const Case& c : cases) EXPECT_FLOAT_EQ(m->WantedSpeed(c.distance), c.wanted) << c.distance;
    Send(m, {Key(0x666f87c, "100")});
    m->progress = 0.5f;
    EXPECT_FLOAT_EQ(m->WantedSpeed(75.0f), 135.0f);  // both ends raised by bonus x progress
}

TEST_F(DragnetTest, TheLoadHangsBelowAStillVehicleAndTrailsOneThatSpeedsUp) {
    MissionDragnetVehicle* m = Dragnet();
    const VuVec at(10.0f, 50.0f, 0.0f);
    m->vehiclePosition = at;
    for (int i = 0; i < 200; ++i) m->SwingLoad(at, kFrame);
    EXPECT_NEAR(m->loadPoint.x, 10.0f, 1e-4f);
    EXPECT_NEAR(m->loadPoint.y, 45.0f, 1e-4f);
    EXPECT_NEAR(m->swing.Length(), 10.0f, 1e-3f);
    // Speeding up along +x: the load swings back towards -x.
    VuVec p = at;
    f32 v = 0.0f;
    for (int i = 0; i < 10; ++i) {
        v += 20.0f * kFrame;
        p.x += v * kFrame;
        m->SwingLoad(p, kFrame);
    }
    EXPECT_LT(m->loadPoint.x, p.x);
    EXPECT_NEAR(m->loadPoint.Sub(p).Length(), DRAGNET_CABLE, 1e-3f);
}

TEST_F(DragnetTest, FinishNeedsTheDistancePastTheLengthAndNoPathDoesNothing) {
    MissionDragnetVehicle* m = Dragnet({Key(0x3ca47186, "NoSuchSpline"), Key(0x764b4932, "DDRIVETYPE_NOTHING")});
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->driveType, 0);
    EXPECT_FALSE(m->path.IsBound());
    EXPECT_EQ(m->vehicle, nullptr);
    Frames(3);
    EXPECT_FLOAT_EQ(m->distance, 0.0f);
    m->path.totalLength = 100.0f;
    m->distance = 100.0f;
    EXPECT_FLOAT_EQ(Value(m, {kFinish}), 0.0f);
    m->distance = 100.5f;
    EXPECT_FLOAT_EQ(Value(m, {kFinish}), 1.0f);
}

}  // namespace
