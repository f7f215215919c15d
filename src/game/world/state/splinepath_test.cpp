#include "game/world/state/splinepath.h"

#include <cmath>

#include "game/shell/leveldata.h"
#include "game/world/world_testkit.h"
#include "gameapi/rigosdk/geometries/boxgeom.h"
#include "gameapi/rigosdk/geometries/staticworld.h"

namespace {

class SplinePathTest : public worldtest::WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        SetPointLists({{"Bend", {{0, 0, 0}, {3, 4, 0}, {3, 4, 12}}},
                       {"Climb", {{0, 0, 0}, {10, 10, 0}, {20, 20, 0}}},
                       {"Dot", {{1, 2, 3}}}});
    }
    SplinePath Bound(const char* name, u8 closed) {
        SplinePath p;
        EXPECT_TRUE(p.InitByName(name, closed, nullptr, 0));
        return p;
    }
};

TEST_F(SplinePathTest, OpenPathMeasuresAndClampsTheDistance) {
    SplinePath p = Bound("Bend", 0);
    EXPECT_FLOAT_EQ(p.totalLength, 17.0f);
    const f32 table[] = {0.0f, 5.0f, 17.0f, 17.0f};
    for (int i = 0; i < 4; ++i) EXPECT_FLOAT_EQ(p.lengths[i].length, table[i]) << i;
    const struct {
        f32 distance;
        VxVec at;
    } cases[] = {
        {-1.0f, {0, 0, 0}},  {0.0f, {0, 0, 0}},     {2.5f, {1.5f, 2.0f, 0}},
        {5.0f, {3, 4, 0}},   {11.0f, {3, 4, 6}},    {100.0f, {3, 4, 11.99f}},
    };
    for (const auto& c : cases) {
        VuVec out;
        p.PositionAt(c.distance, &out);
        EXPECT_NEAR(out.x, c.at.x, 1e-4f) << c.distance;
        EXPECT_NEAR(out.y, c.at.y, 1e-4f) << c.distance;
        EXPECT_NEAR(out.z, c.at.z, 1e-4f) << c.distance;
    }
    // A polyline's length is the sum of its segments, whatever the spline.
    SplinePath climb = Bound("Climb", 0);
    EXPECT_NEAR(climb.totalLength, 2.0f * std::sqrt(200.0f), 1e-4f);
}

TEST_F(SplinePathTest, ClosedPathWrapsWithItsOwnPeriods) {
    SplinePath p = Bound("Bend", 1);
    // The closing segment is 13 long.
    EXPECT_FLOAT_EQ(p.totalLength, 30.0f);
    EXPECT_FLOAT_EQ(p.lengths[3].length, 30.0f);
    const struct {
        f32 in, out;
    } clamps[] = {{30.0f, 0.01f}, {-1.0f, 29.0f}, {10.0f, 10.0f}, {62.0f, 2.02f}, {NAN, 0.0f}};
    for (const auto& c : clamps) {
        f32 d = c.in;
        p.ClampDistance(&d);
        EXPECT_NEAR(d, c.out, 1e-3f) << c.in;
    }
    VuVec out;
    p.PositionAt(-1.0f, &out);  // on the closing segment, 1 before the start
    EXPECT_NEAR(out.x, 3.0f / 13.0f, 1e-3f);
    EXPECT_NEAR(out.y, 4.0f / 13.0f, 1e-3f);
    EXPECT_NEAR(out.z, 12.0f / 13.0f, 1e-3f);
}

TEST_F(SplinePathTest, MatrixKeepsOnlyTheHeading) {
    SplinePath p = Bound("Climb", 0);
    VuMtx m;
    p.MatrixAt(3.0f, &m);
    // Up stays up on a 45-degree climb; forward is the horizontal heading.
    EXPECT_NEAR(m.m[4], 0.0f, 1e-4f);
    EXPECT_NEAR(m.m[5], 1.0f, 1e-4f);
    EXPECT_NEAR(m.m[8], 1.0f, 1e-4f);
    EXPECT_NEAR(m.m[9], 0.0f, 1e-4f);
    EXPECT_NEAR(m.m[2], -1.0f, 1e-4f);  // right = up x forward
    EXPECT_NEAR(m.m[12], 3.0f / std::sqrt(2.0f), 1e-4f);
    EXPECT_FLOAT_EQ(m.m[15], 1.0f);
    // At the very end both points coincide: no axes, the position kept.
    p.MatrixAt(1000.0f, &m);
    EXPECT_FLOAT_EQ(m.m[0] * m.m[0] + m.m[1] * m.m[1] + m.m[2] * m.m[2], 0.0f);
    EXPECT_NEAR(m.m[12], 20.0f, 0.01f);
}

TEST_F(SplinePathTest, BindingRefusesWhatItCannotHold) {
    SplinePath p;
    EXPECT_FALSE(p.Init(nullptr, 0, nullptr, 0));
    EXPECT_FALSE(p.InitByName("NoSuchSpline", 0, nullptr, 0));
    EXPECT_FALSE(p.IsBound());
    // A table larger than the caller's buffer is refused, not overrun.
    alignas(8) u8 small[16];
    EXPECT_FALSE(p.InitByName("Bend", 0, small, sizeof small));
    alignas(8) u8 room[2048];
    EXPECT_TRUE(p.InitByName("Bend", 0, room, sizeof room));
    EXPECT_EQ(static_cast<void*>(p.lengths), static_cast<void*>(room));
    // Bound once: a second bind changes nothing.
    EXPECT_FALSE(p.InitByName("Climb", 0, nullptr, 0));
    EXPECT_STREQ(p.GetName(), "Bend");
    // A path with no length answers with its point and ends its searches.
    SplinePath dot = Bound("Dot", 1);
    VuVec out;
    dot.PositionAt(5.0f, &out);
    EXPECT_FLOAT_EQ(out.x, 1.0f);
    EXPECT_EQ(dot.FindSegment(0, 0, 1, 5.0f), -1);
}

TEST_F(SplinePathTest, PointBehindWallsOnBothSidesIsHidden) {
    RigoScene* w = MakeWorld();
    // The camera (at the origin without a renderer) looks at a point 20
    // ahead; a wall at z 10 spanning x -10..10 blocks both side probes.
    VxVec points[] = {{0.0f, -4.0f, 20.0f}, {0.0f, -4.0f, -20.0f}};
    f32 distance = 0.0f;
    const bool open = SplinePointHidden(points, 2, 1, &distance);
    (void)open;
    EXPECT_NEAR(distance, 20.0f, 1e-3f);
    BoxGeom* wall = new BoxGeom(10.0f, 10.0f, 0.5f);
    VuMtx at = VxMtxIdentity;
    at.SetTrans(VuVec(0.0f, 0.0f, 10.0f));
    wall->SetTransform(at);
    StaticWorld* world = new StaticWorld();
    ASSERT_NE(world->AddGeom(wall), nullptr);
    w->staticWorld = world;
    EXPECT_TRUE(SplinePointHidden(points, 2, 0, &distance));
    EXPECT_FALSE(SplinePointHidden(points, 2, 5, nullptr));
}

}  // namespace
