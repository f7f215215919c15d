// The spline and flight actions: a robot following a written spline point
// by point within its reach range, the end-of-spline rules, the approach
// that picks the nearest point, the landing run's path and speed, and the
// orbit search of HoverAvoid.
#include "game/ai/flightactions.h"

#include <cmath>
#include <cstring>

#include "game/ai/gameai_testkit.h"
#include "game/shell/specialentry.h"
#include "vx2api/vxcore/vxmem.h"

namespace {

using gameaitest::GameAiManTest;

// A level spline in low memory, as the level's special entries are.
struct Spline {
    SpecialEntry entry{};
    VxVec* points = nullptr;
    explicit Spline(const std::vector<VxVec>& p) {
        points = static_cast<VxVec*>(VxMemAlloc((u32)(p.size() * sizeof(VxVec)), __FILE__, __LINE__));
        std::memcpy(points, p.data(), p.size() * sizeof(VxVec));
        entry.pointCount = (u16)p.size();
        entry.stride = SPECIAL_ENTRY_STRIDE;
        entry.points = points;
    }
    ~Spline() { VxMemFree(points, __FILE__, __LINE__); }
};

class SplineTest : public GameAiManTest {
protected:
    void SetUp() override {
        GameAiManTest::SetUp();
        npc = Npc(VuVec(0.0f, 0.0f, 0.0f));
        ASSERT_NE(npc, nullptr);
        npc->splineSpeeds[0] = 4.0f;  // reach: 2 m
        npc->splineSpeeds[2] = 6.0f;
    }
    // The robot's owner moving it toward its movement request at 6 m/s.
    void Move() {
        VuVec at = CreatureGetPosition(npc);
        VuVec d(npc->ai.moveTarget.x - at.x, 0.0f, npc->ai.moveTarget.z - at.z);
        const f32 len = d.Length(), step = 6.0f * kDt;
        if (len > step) d.ScaleAssign(step / len);
        npc->body.PlaceAt(at.Add(d), npc->heading);
        Sync(npc);
    }
    Creature* npc = nullptr;
};

const std::vector<VxVec> kPoints = {{10, 0, 0}, {10, 0, 10}, {0, 0, 20}, {-10, 0, 20}};

TEST_F(SplineTest, FollowSplineVisitsEachPointWithinItsReachThenFinishes) {
    Spline s(kPoints);
    npc->aiSpline = &s.entry;
    npc->splineIndex = 0;
    std::vector<f32> nearest(kPoints.size(), 1e9f);
    std::vector<s32> order;
    int finished = -1;
    for (int f = 0; f < 600 && finished < 0; ++f) {
        if (Call(AiActFollowSpline, npc, {}, f == 0)) finished = f;
        if (order.empty() || order.back() != npc->splineIndex) order.push_back(npc->splineIndex);
        Move();
        const VuVec at = CreatureGetPosition(npc);
        for (size_t i = 0; i < kPoints.size(); ++i)
            nearest[i] = std::min(nearest[i], std::hypot(at.x - kPoints[i].x, at.z - kPoints[i].z));
    }
    ASSERT_GT(finished, 0);
    for (size_t i = 0; i < kPoints.size(); ++i) EXPECT_LE(nearest[i], 2.0f + 6.0f * kDt) << "point " << i;
    EXPECT_EQ(order, (std::vector<s32>{0, 1, 2, 3, 4}));
    EXPECT_TRUE(npc->combatMemory.interestFlags & 0x8);  // end of spline reached
    EXPECT_EQ(npc->ai.walk, 0);
}

TEST_F(SplineTest, TheEndOfTheSplineAndItsRestart) {
    Spline s(kPoints);
    npc->aiSpline = &s.entry;
    // An index beyond the count starts at the last point.
    npc->splineIndex = 9;
    Call(AiActFollowSpline, npc, {}, true);
    EXPECT_EQ(npc->splineIndex, 3);
    EXPECT_FLOAT_EQ(npc->ai.moveTarget.x, -10.0f);
    // Keep driving: at the last point it goes on toward it and never finishes.
    npc->combatMemory.interestFlags |= 0x4;
    npc->body.PlaceAt(VuVec(-10.0f, 0.0f, 20.0f), 0);
    Sync(npc);
    for (int f = 0; f < 30; ++f) EXPECT_EQ(Call(AiActFollowSpline, npc, {}, false), 0);
    EXPECT_TRUE(npc->combatMemory.interestFlags & 0x8);
    // A post-seek time holds the finish off for its length.
    npc->combatMemory.interestFlags &= ~0x4u;
    npc->splineIndex = 3;
    EXPECT_NEAR(RunUntilDone(AiActFollowSpline, npc, {"postseektime=1"}, 100), 30, 1);
    // The restart request puts the index back to the first point.
    npc->combatMemory.interestFlags |= 0x2;
    npc->moveModeFlags |= AIC_REACHED_SPLINE_END;
    Call(AiActFollowSpline, npc, {}, true);
    EXPECT_EQ(npc->splineIndex, 0);
    EXPECT_FALSE(npc->moveModeFlags & AIC_REACHED_SPLINE_END);
    EXPECT_FALSE(npc->combatMemory.interestFlags & 0x2);
    // Without a spline it waits.
    npc->aiSpline = nullptr;
    EXPECT_EQ(Call(AiActFollowSpline, npc, {}, true), 0);
}

TEST_F(SplineTest, ApproachPicksTheNearestPointThenLinesUp) {
    Spline s(kPoints);
    npc->aiSpline = &s.entry;
    npc->splineIndex = -1;
    npc->body.PlaceAt(VuVec(-2.0f, 0.0f, 15.0f), 0);
    Sync(npc);
    Call(AiActApproachSpline, npc, {"range=3"}, true);
    EXPECT_EQ(npc->splineIndex, 2);  // (0, 0, 20) is nearest
    EXPECT_TRUE(npc->flags & 0x2000);
    EXPECT_EQ(npc->splineApproachTime, g_levelState.levelTime - kDt);
    // Within range: reached, on to the next point; finished once lined up,
    // or at the latest when the turn time of 2 s is out.
    int done = -1, reached = -1;
    for (int f = 0; f < 200 && done < 0; ++f) {
        if (Call(AiActApproachSpline, npc, {"range=3"}, false)) done = f;
        if (reached < 0 && npc->splineIndex == 3) reached = f;
        Move();
    }
    ASSERT_GE(reached, 0);
    EXPECT_LT(reached, 20);  // 2.4 m to go at 6 m/s
    EXPECT_GT(done, reached);
    EXPECT_LE(done, reached + 61);
}

TEST(LandingRun, PathSagsAtTheMiddleAndSpeedEasesToAQuarter) {
    VxSineTableInit();
    const VuVec o(0.0f, 10.0f, 0.0f), s(0.0f, 10.0f, 100.0f);
    const VuVec mid = LandingPathPoint(o, s, 0.5f);
    EXPECT_NEAR(mid.z, 50.0f, 1e-3f);
    EXPECT_NEAR(mid.y, 0.0f, 0.01f);  // a tenth of the 100 m run
    EXPECT_NEAR(LandingPathPoint(o, s, 1.0f).y, 10.0f, 0.01f);
    EXPECT_FLOAT_EQ(LandingSpeed(40.0f, 0.3f), 40.0f);
    EXPECT_FLOAT_EQ(LandingSpeed(40.0f, 0.75f), 40.0f);
    EXPECT_NEAR(LandingSpeed(40.0f, 1.0f), 10.0f, 0.01f);
    EXPECT_GT(LandingSpeed(40.0f, 0.9f), 10.0f);
    EXPECT_LT(LandingSpeed(40.0f, 0.9f), 40.0f);
}

}  // namespace
