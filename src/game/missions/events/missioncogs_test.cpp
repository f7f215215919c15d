// The cog pickups: one cog at a time with the next on the radar, any order
// in all-at-once mode with the progress a frame late, no collection while
// climbing, an empty list, and a cog made collectable again.
#include "game/missions/events/missioncogs.h"

#include "game/missions/events/events_testkit.h"

namespace {

using namespace eventtest;

constexpr u32 kType = 0x02c26805;

class CogTest : public EventTest {
protected:
    void SetUp() override {
        EventTest::SetUp();
        Splines({{"Cogs", {{0, 0, 0}, {50, 0, 0}, {100, 0, 0}}}, {"Empty", {}}});
        PlacePlayer(0.0f, 0.0f, 500.0f);
    }
    MissionCogPickups* Cogs(std::vector<std::string> words) { return Create<MissionCogPickups>(kType, "Cogs", words); }
};

TEST_F(CogTest, SequentialCogsAreTakenInOrderWithTheNextOnTheRadar) {
    MissionCogPickups* c = Cogs({Key(0x3ca47186, "Cogs")});
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->count, 3);
    EXPECT_EQ(c->end, 1);
    ClearShown();
    Frames(1);
    EXPECT_EQ(g_fakeHud.blips2, (std::vector<std::string>{"7 ff00ff00 1", "5 ff00ff00 0"}));
    PlacePlayer(50.0f, 0.0f, 0.0f);  // the second cog is not yet shown: nothing
    Frames(2);
    EXPECT_EQ(c->first, 0);
    for (f32 x : {0.0f, 50.0f}) {
        PlacePlayer(x, 0.0f, 0.0f);
        Frames(1);
    }
    EXPECT_EQ(c->first, 2);
    EXPECT_LT(c->progress, 1.0f);
    PlacePlayer(100.0f, 8.0f, 0.0f);  // the height counts a quarter
    Frames(1);
    EXPECT_FLOAT_EQ(c->progress, 1.0f);
    EXPECT_EQ(c->first, 0);
    EXPECT_EQ(c->end, 0);
    Frames(1);
    EXPECT_TRUE(c->flags & MODULE_DONE);
}

TEST_F(CogTest, AllAtOnceInAnyOrderAndNeverWhileClimbing) {
    MissionCogPickups* c = Cogs({Key(0x3ca47186, "Cogs"), Key(0x7724778a)});
    EXPECT_EQ(c->end, 3);
    player.stateNumber = CREATURE_STATE_CLIMB;
    PlacePlayer(100.0f, 0.0f, 0.0f);
    Frames(2);
    EXPECT_TRUE(c->Active(2));
    player.stateNumber = 0;
    Frames(1);
    EXPECT_FALSE(c->Active(2));
    EXPECT_FLOAT_EQ(c->progress, 0.0f);  // counted on the next frame
    Frames(1);
    EXPECT_NEAR(c->progress, 1.0f / 3.0f, 1e-6f);
    for (f32 x : {0.0f, 50.0f}) {
        PlacePlayer(x, 0.0f, 0.0f);
        Frames(1);
    }
    Frames(1);
    EXPECT_FLOAT_EQ(c->progress, 1.0f);
    Send(c, {Key(0x9225afce, "2")});
    EXPECT_TRUE(c->Active(14));
}

TEST_F(CogTest, AnEmptyListIsDoneAllAtOnceButNeverInSequence) {
    MissionCogPickups* all = Cogs({Key(0x3ca47186, "Empty"), Key(0x7724778a)});
    MissionCogPickups* seq = Create<MissionCogPickups>(kType, "Seq", {Key(0x3ca47186, "Empty")});
    Frames(2);
    EXPECT_FLOAT_EQ(all->progress, 1.0f);
    EXPECT_FLOAT_EQ(seq->progress, 0.0f);
}

}  // namespace
