// The meteor strike on a fixed frame time: a meteor is launched two seconds
// before its time on the line that reaches its point exactly then, strikes
// with a shake, a scorch mark and at most four fires, tells the target
// module where, and meteors of one time never share a point.
#include "game/missions/events/missionmeteorstrike.h"

#include "game/creatures/base/creatureworld.h"
#include "game/missions/events/events_testkit.h"
#include "game/shell/fxhooks.h"
#include "game/shell/recordutil.h"

namespace {

using namespace eventtest;

constexpr u32 kType = 0x0f9b83b7;

ShakeRecord g_shake;
int g_scorches = 0;

class MeteorTest : public EventTest {
protected:
    void SetUp() override {
        EventTest::SetUp();
        // Every point lies within 70 of the player, so each launch takes the
        // last free point of the list once the random tries are spent.
        Splines({{"Drops", {{10, 0, 0}, {0, 0, 20}, {-30, 0, 0}, {0, 0, -40}}}});
        PlacePlayer(0.0f, 0.0f, 0.0f);
        g_shake = ShakeRecord{};
        g_scorches = 0;
        ShellFxHooks fx{};
        fx.gameCameraShake = [] { return &g_shake; };
        ShellSetFxHooks(&fx);
        g_creatureWorld.addScorchMark = [](const VuVec*, u16, f32 size, f32) { g_scorches += size == 8.0f ? 1 : 0; };
    }
    void TearDown() override {
        g_creatureWorld.addScorchMark = nullptr;
        EventTest::TearDown();
    }
    MissionMeteorStrike* Meteors(std::vector<std::string> times, bool told = true) {
        std::vector<std::string> words = {Key("SPLINE", "Drops")};
        if (told) words.push_back(Key(0x48f49417, Key("Actor")));
        words.insert(words.end(), times.begin(), times.end());
        return Create<MissionMeteorStrike>(kType, "Meteors", words);
    }
    static int Fires(const MissionMeteorStrike* m) {
        int n = 0;
        for (const MeteorFire& f : m->fires) n += f.burnTime > 0.0f ? 1 : 0;
        return n;
    }
};

TEST_F(MeteorTest, LaunchedOnTheLineThatReachesItsPointWhenItStrikes) {
    Teller("Actor");
    MissionMeteorStrike* m = Meteors({Key("Time", "1.5")});
    ASSERT_NE(m, nullptr);
    ASSERT_EQ(m->count, 1);
    Frames(1);
    const Meteor& k = m->meteors[0];
    ASSERT_TRUE(k.launched);
    EXPECT_FLOAT_EQ(k.impact.z, -40.0f);  // the last point
    const f32 length = 4.905f * 1.5f * 1.5f + 50.0f * 1.5f;  // 86.036
    EXPECT_NEAR(k.start.y, k.impact.y + 0.4f * length, 1e-3f);
    EXPECT_NEAR(k.start.x, k.impact.x - k.direction.x * length, 1e-3f);
    EXPECT_FLOAT_EQ(k.speed, 50.0f);
    Run(1.5f);
    EXPECT_FALSE(k.landed);
    // Falling the whole way brought it onto its point.
    EXPECT_NEAR(k.position.y, k.impact.y, 0.5f * 9.81f / 32.0f * 1.5f + 0.2f);
    Frames(1);
    EXPECT_TRUE(k.landed);
    EXPECT_FLOAT_EQ(m->progress, 1.0f);
    EXPECT_EQ(g_scorches, 1);
    EXPECT_EQ(Fires(m), 4);
    EXPECT_GT(g_shake.slots[0].duration + g_shake.slots[1].duration, 0.0f);  // a shake was added
    EXPECT_EQ(g_told, (std::vector<std::string>{"spawn 0 -40"}));
}

TEST_F(MeteorTest, MeteorsOfOneTimeTakeDifferentPointsAndFiresOnlyFreeSlots) {
    MissionMeteorStrike* m = Meteors({Key("Time", "3"), Key("Time", "3"), Key("Time", "3"), Key("Time", "3"),
                                      Key("Time", "3")},
                                     false);
    Frames(1);
    EXPECT_EQ(m->launchedCount, 0);  // 3 s ahead: not yet
    Run(1.0f + 1.0f / 32.0f);
    EXPECT_EQ(m->launchedCount, 4);  // four points for five meteors
    for (int a = 0; a < 4; ++a)
        for (int b = a + 1; b < 4; ++b) EXPECT_FALSE(m->meteors[a].impact.z == m->meteors[b].impact.z &&
                                                     m->meteors[a].impact.x == m->meteors[b].impact.x);
    // The fifth found no point: it stays unset and strikes at the origin.
    EXPECT_TRUE(m->meteors[4].launched);
    EXPECT_FLOAT_EQ(m->meteors[4].direction.x + m->meteors[4].direction.y + m->meteors[4].direction.z, 0.0f);
    EXPECT_FLOAT_EQ(m->meteors[4].position.y, 0.0f);
    Run(2.5f);
    EXPECT_FLOAT_EQ(m->progress, 1.0f);
    EXPECT_EQ(g_scorches, 5);
    EXPECT_EQ(Fires(m), 16);  // five strikes of four fires fill the sixteen slots
    EXPECT_TRUE(g_told.empty());  // no target module
}

TEST_F(MeteorTest, TimeKeysPastTheEighthAreIgnoredAndProgressCountsStrikes) {
    std::vector<std::string> times;
    for (int i = 0; i < 10; ++i) times.push_back(Key("Time", i < 2 ? "0.5" : "60"));
    MissionMeteorStrike* m = Meteors(times);
    EXPECT_EQ(m->count, METEOR_COUNT);
    Run(1.0f);
    EXPECT_FLOAT_EQ(m->progress, 2.0f / 8.0f);
    EXPECT_FALSE(m->flags & MODULE_FINISHED);
}

}  // namespace
