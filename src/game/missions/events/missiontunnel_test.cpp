// The tunnel explosion: the front's speed in miles per hour, the event
// points firing once as the front's radius grows over the delay, the end
// command sent once, EndExplosion and Reset.
#include "game/missions/events/missiontunnel.h"

#include "game/missions/events/events_testkit.h"

namespace {

using namespace eventtest;

constexpr u32 kType = 0x33187f15;

class TunnelTest : public EventTest {
protected:
    void SetUp() override {
        EventTest::SetUp();
        Splines({{"Tunnel", {{0, 0, 0}, {1600, 0, 0}}}, {"Marks", {{5, 0, 0}, {400, 0, 0}, {1590, 0, 0}}}});
        PlacePlayer(2000.0f, 0.0f, 0.0f);
    }
    MissionTunnelExplosion* Tunnel(std::vector<std::string> extra = {}) {
        std::vector<std::string> words = {Key("SPLINE", "Tunnel"), Key(0x929813a8, "60")};
        words.insert(words.end(), extra.begin(), extra.end());
        return Create<MissionTunnelExplosion>(kType, "Fire", words);
    }
};

TEST_F(TunnelTest, SixtyMilesAnHourTakeAMinuteOverSixteenHundredUnits) {
    MissionTunnelExplosion* t = Tunnel();
    ASSERT_NE(t, nullptr);
    Send(t, {Key("Start", "0")});
    Run(30.0f);
    EXPECT_NEAR(t->progress, 0.5f, 0.01f);
    EXPECT_NEAR(t->front.x, 800.0f, 16.0f);
    Run(29.5f);
    EXPECT_LT(t->progress, 1.0f);
    Run(1.0f);
    EXPECT_FLOAT_EQ(t->progress, 1.0f);
    EXPECT_EQ(t->finished, 1);
    EXPECT_FLOAT_EQ(t->endBlastTimer, 2.0f);  // arrived moving: the end explosion (shown with fire on)
    EXPECT_TRUE(t->flags & MODULE_DONE);
}

TEST_F(TunnelTest, EventPointsFireOnceAsTheRadiusGrowsOverTheDelay) {
    MissionTunnelExplosion* t = Tunnel({Key(0x71069967, "Marks"), Key(0x9fb55408, Key(0x0b713bc0)),
                                        Key(0x1ea3a8d2, "20"), Key(0x71069967, "NoSuchSpline")});
    ASSERT_EQ(t->eventCount, 2);
    EXPECT_EQ(t->events[1].spline, nullptr);
    Send(t, {Key("Start", "2")});
    Run(0.1f);
    EXPECT_EQ(t->events[0].fired[0], 0u);  // 5 away, radius still about 1.1
    Run(1.0f);
    EXPECT_EQ(t->events[0].fired[0], 1u);  // the radius has grown past 5 while the front stands
    EXPECT_FLOAT_EQ(t->along, 0.0f);
    Run(60.0f);
    EXPECT_EQ(t->events[0].fired[0], 7u);
    // Reset lets the front run again; fired points stay fired.
    Send(t, {Key("Reset")});
    EXPECT_FLOAT_EQ(t->along, 0.0f);
    EXPECT_EQ(t->finished, 0);
    EXPECT_EQ(t->events[0].fired[0], 7u);
}

TEST_F(TunnelTest, EndExplosionSendsTheEndCommandOnceOnTheNextUpdate) {
    ASSERT_NE(Teller("Door"), nullptr);
    MissionTunnelExplosion* t = Tunnel({Key(0x48f49417, Key("Door"))});
    Send(t, {Key("EndExplosion")});
    EXPECT_EQ(t->finished, 1);
    Frames(2);
    EXPECT_TRUE(g_told.empty());  // no Param: nothing to send
    Send(t, {Key("Param", Key("Open"))});
    Frames(3);
    char want[16];
    std::snprintf(want, sizeof want, "%08x", NameHash("Open"));
    EXPECT_EQ(g_told, std::vector<std::string>{want});
    EXPECT_FLOAT_EQ(t->progress, 1.0f);
}

TEST_F(TunnelTest, AFrontThatReachesTheEndFromAStopGetsNoEndEffects) {
    MissionTunnelExplosion* t = Tunnel({Key(0x5d2dee57)});
    Send(t, {Key(0x50f1f17b)});  // at the end, stopped
    Frames(2);
    EXPECT_FLOAT_EQ(t->endBlastTimer, 0.0f);
    EXPECT_FLOAT_EQ(t->endSmokeTimer, 0.0f);
    EXPECT_FLOAT_EQ(t->progress, 1.0f);
}

TEST_F(TunnelTest, WithoutASplineTheFrontStandsStill) {
    MissionTunnelExplosion* t = Create<MissionTunnelExplosion>(kType, "Fire", {Key(0x929813a8, "60")});
    Send(t, {Key("Start", "0")});
    Frames(10);
    EXPECT_FLOAT_EQ(t->along, 0.0f);
    EXPECT_FLOAT_EQ(Value(t, {0x20ad2a2b}), 1e8f);
}

}  // namespace
