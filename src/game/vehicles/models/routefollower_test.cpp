#include "game/vehicles/models/routefollower.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "game/vehicles/base/route_testkit.h"

using namespace routetest;

namespace {

RouteFollower Walker(u16 spline, u16 point, f32 chance = 0.0f) {
    RouteFollower f;
    f.kind = ROUTE_PEDESTRIAN;
    EXPECT_TRUE(f.AttachToPoint(nullptr, &g_pedestrianNetwork.splines[spline], spline, point));
    f.linkChance = chance;
    return f;
}

RouteFollower Driver(const VuVec& at, f32 chance = 0.0f, f32 bias = 0.0f) {
    RouteFollower f;
    f.kind = ROUTE_VEHICLE;
    EXPECT_TRUE(f.Attach(&at, false));
    f.linkChance = chance;
    f.turnBias = bias;
    return f;
}

RouteFollower DriverAt(u16 spline, u16 point, f32 chance, f32 bias) {
    RouteFollower f;
    f.kind = ROUTE_VEHICLE;
    EXPECT_TRUE(f.AttachToPoint(nullptr, &g_vehicleNetwork.splines[spline], spline, point));
    f.linkChance = chance;
    f.turnBias = bias;
    return f;
}

std::string Where(const RouteFollower& f) { return std::to_string(f.spline) + ":" + std::to_string(f.point); }

void ExpectAt(const VuVec& v, f32 x, f32 y, f32 z) {
    EXPECT_NEAR(v.x, x, 1e-3f);
    EXPECT_NEAR(v.y, y, 1e-3f);
    EXPECT_NEAR(v.z, z, 1e-3f);
}

class FollowerTest : public RouteTest {
protected:
    void SetUp() override {
        RouteTest::SetUp();
        ASSERT_EQ(Read(Town(), &g_pedestrianNetwork), ROUTE_FILE_LOADED);
        ASSERT_EQ(Read(Town(), &g_vehicleNetwork), ROUTE_FILE_LOADED);
    }
};

}  // namespace

// Stepping forward with no wish to turn, a pedestrian walks the town's loop:
// each road to its last point's link and on at the next road's first point,
// passing the turn-off, 60 steps of 10 back to where it began.
TEST_F(FollowerTest, APedestrianWalksTheLoop) {
    RouteFollower f = Walker(SOUTH, 0);
    std::vector<std::string> changes;
    for (int step = 1; step <= 60; ++step) {
        const u16 was = f.spline;
        f.Advance(nullptr, true);
        EXPECT_NEAR(std::hypot(f.toPoint.x - f.fromPoint.x, f.toPoint.z - f.fromPoint.z), 10.0f, 1e-3f) << step;
        EXPECT_EQ(f.spline != was, (f.flags & ROUTE_FOLLOW_CHANGED) != 0) << step;
        if (f.spline != was) changes.push_back(std::to_string(step) + "->" + Where(f));
        EXPECT_FALSE(f.flags & ROUTE_FOLLOW_END);
    }
    EXPECT_EQ(changes, (std::vector<std::string>{"20->1:0", "30->2:0", "50->3:0", "60->0:0"}));
    ExpectAt(f.toPoint, -100.0f, 2.0f, 0.0f);
    ExpectAt(f.toDirection, 1.0f, 0.0f, 0.0f);
    ExpectAt(f.toSide, 0.0f, 0.0f, -1.0f);
}

// At the turn-off (point 10 of the south road): a link chance of 1 always
// takes it and 0 never does; with a goal, the link is taken when the point
// after its target lies nearer the goal than the road's next point.
TEST_F(FollowerTest, ChanceOrGoalDecidesATurn) {
    struct Case {
        const char* name;
        f32 chance;
        bool hasGoal;
        VuVec goal;
        bool takes;
    };
    const Case cases[] = {
        {"chance 1", 1.0f, false, VuVec(), true},
        {"chance 0", 0.0f, false, VuVec(), false},
        {"a goal up the middle road", 0.0f, true, VuVec(0, 0, 100), true},
        {"a goal along the south road", 1.0f, true, VuVec(100, 0, 0), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RouteFollower f = Walker(SOUTH, 9, c.chance);
        f.Advance(c.hasGoal ? &c.goal : nullptr, true);
        EXPECT_EQ(Where(f), c.takes ? "4:0" : "0:10");
        EXPECT_EQ((f.flags & ROUTE_FOLLOW_CHANGED) != 0, c.takes);
        if (c.takes) {
            EXPECT_EQ(f.lane, 3.0f);
        }
    }
}

// A link at a spline's last point is always taken, unless it is red for a
// follower that obeys the lights: then it stays on its own spline and goes
// on at point 0. A red link does not bind the others.
TEST_F(FollowerTest, ARedLinkIsNotTakenByAFollowerThatObeysLights) {
    g_pedestrianNetwork.splines[SOUTH].links[0].SetRed(true);
    RouteFollower obeys = Walker(SOUTH, 19, 1.0f), ignores = Walker(SOUTH, 19, 1.0f);
    obeys.flags |= ROUTE_FOLLOW_LIGHTS;
    obeys.Advance(nullptr, true);
    ignores.Advance(nullptr, true);
    EXPECT_EQ(Where(obeys), "0:20");
    EXPECT_EQ(Where(ignores), "1:0");
    obeys.Advance(nullptr, true);
    EXPECT_EQ(Where(obeys), "0:0");
    EXPECT_TRUE(obeys.flags & ROUTE_FOLLOW_LIGHTS);  // kept by every step

    // Once green, the same follower takes it (the red refusal was not
    // remembered).
    obeys = Walker(SOUTH, 19, 1.0f);
    obeys.flags |= ROUTE_FOLLOW_LIGHTS;
    obeys.Advance(nullptr, true);
    obeys.Advance(nullptr, false);
    EXPECT_EQ(Where(obeys), "0:19");
    g_pedestrianNetwork.splines[SOUTH].links[0].SetRed(false);
    obeys.Advance(nullptr, true);
    EXPECT_EQ(Where(obeys), "1:0");
}

// Backward from point 0 a follower goes to the last point; forward onto the
// last point of a terminal spline that has no link it is told the end came.
TEST_F(FollowerTest, BackwardWrapsAndATerminalSplineEnds) {
    RouteFollower f = Walker(LANE, 0);
    f.Advance(nullptr, false);
    EXPECT_EQ(Where(f), "6:5");
    EXPECT_FALSE(f.flags & ROUTE_FOLLOW_END);
    f = Walker(LANE, 4);
    f.Advance(nullptr, true);
    EXPECT_EQ(Where(f), "6:5");
    EXPECT_TRUE(f.flags & ROUTE_FOLLOW_END);
    f = Walker(SHORT, 1);
    f.Advance(nullptr, true);
    EXPECT_EQ(Where(f), "5:2");
    EXPECT_FALSE(f.flags & ROUTE_FOLLOW_END);  // not terminal
    f.Advance(nullptr, true);
    EXPECT_EQ(Where(f), "5:0");
}

// The decision memory: each call ages it first; a decision asked for again
// in every call stands (one random draw), one call without lets it go, and
// with all eight slots busy a new one is not remembered, so it is drawn
// again at the next ask.
TEST_F(FollowerTest, DecisionsAreRememberedWhileAskedFor) {
    RouteFollower f = Walker(SOUTH, 9, 0.5f);
    bool d = false;
    f.Remember(3, 1, true);
    f.AgeMemory();
    EXPECT_TRUE(f.Recall(3, 1, &d) && d);
    f.AgeMemory();
    f.AgeMemory();
    EXPECT_FALSE(f.Recall(3, 1, &d));

    bool first = false;
    for (int call = 0; call < 10; ++call) {
        f.AgeMemory();
        const u32 seed = VxRandGetSeed();
        const bool now = f.DecideOnFoot(&g_pedestrianNetwork, SOUTH, 10, nullptr);
        EXPECT_EQ(VxRandGetSeed() != seed, call == 0) << call;
        if (call == 0) first = now;
        EXPECT_EQ(now, first);
    }
    f.AgeMemory();
    f.AgeMemory();
    u32 seed = VxRandGetSeed();
    f.DecideOnFoot(&g_pedestrianNetwork, SOUTH, 10, nullptr);
    EXPECT_NE(VxRandGetSeed(), seed);

    f.AgeMemory();
    f.AgeMemory();
    for (int k = 0; k < ROUTE_MEMORY_SLOTS; ++k) f.Remember((u16)(100 + k), 0, false);
    for (int call = 0; call < 3; ++call) {
        seed = VxRandGetSeed();
        f.DecideOnFoot(&g_pedestrianNetwork, SOUTH, 10, nullptr);
        EXPECT_NE(VxRandGetSeed(), seed) << call;
    }
}

// Attaching: at the nearest point by position, passing over the own spline
// when asked, ahead of a direction within a radius, at a node; with no
// network or nothing near, false and the follower as it was. The same
// nearest point is found without a grid, point by point.
TEST_F(FollowerTest, AttachFindsTheNearestPoint) {
    RouteFollower f;
    f.kind = ROUTE_VEHICLE;
    f.flags = ROUTE_FOLLOW_LIGHTS | ROUTE_FOLLOW_END;
    const VuVec p(-47.0f, 0.0f, 3.0f);
    ASSERT_TRUE(f.Attach(&p, false));
    EXPECT_EQ(Where(f), "0:5");
    ExpectAt(f.fromPoint, -47.0f, 0.0f, 3.0f);
    ExpectAt(f.toPoint, -50.0f, 2.0f, 0.0f);
    ExpectAt(f.farPoint, -50.0f, 2.0f, 0.0f);
    EXPECT_EQ(f.flags, ROUTE_FOLLOW_LIGHTS);
    EXPECT_EQ(f.linkChance, ROUTE_LINK_CHANCE);
    EXPECT_EQ(f.lane2, 1.5f);

    const VuVec crossing(0.5f, 0.0f, 1.0f), west(-1.0f, 0.0f, 0.0f);
    ASSERT_TRUE(f.Attach(&crossing, true));  // the south road passed over
    EXPECT_EQ(Where(f), "4:0");
    f.spline = SOUTH;
    ASSERT_TRUE(f.AttachAhead(&crossing, &west, 5.0f, false));  // the south road runs east
    EXPECT_EQ(Where(f), "4:0");
    ASSERT_TRUE(f.AttachToNode(&g_vehicleNetwork.nodes[2]));
    EXPECT_EQ(Where(f), "4:5");
    ExpectAt(f.fromPoint, 0.0f, 0.0f, 50.0f);
    EXPECT_FALSE(f.AttachToNode(&g_vehicleNetwork.nodes[3]));  // a free node

    const RouteFollower before = f;
    const VuVec nowhere(50.0f, 0.0f, 50.0f);
    EXPECT_FALSE(f.AttachAhead(&nowhere, &west, 1.0f, false));
    RouteNetworksReset();
    EXPECT_FALSE(f.Attach(&p, false));
    EXPECT_EQ(Where(f), Where(before));
    f.Track(&p, 5.0f, 10.0f, nullptr);  // a follower of a network now gone does nothing
    f.Advance(nullptr, true);
    EXPECT_EQ(Where(f), Where(before));

    ASSERT_EQ(Read(Town(), &g_vehicleNetwork, true), ROUTE_FILE_LOADED);
    ASSERT_EQ(g_vehicleNetwork.grid, nullptr);
    ASSERT_TRUE(f.Attach(&p, false));
    EXPECT_EQ(Where(f), "0:5");
    ASSERT_TRUE(f.AttachAhead(&crossing, &west, 5.0f, true));
    EXPECT_EQ(Where(f), "4:0");
}

// A follower of a spare network does nothing: none is ever loaded.
TEST_F(FollowerTest, ASpareFollowerDoesNothing) {
    RouteFollower f = Walker(SOUTH, 3);
    f.kind = ROUTE_SPARE;
    EXPECT_EQ(f.Network(), nullptr);
    const VuVec p(-65.0f, 0.0f, 0.0f);
    f.Advance(nullptr, true);
    f.Track(&p, 5.0f, 10.0f, nullptr);
    EXPECT_EQ(Where(f), "0:3");
}

// Tracking a vehicle: it is put on the last of the points around it that it
// has passed, projected onto the road there, and the near and far points lie
// those distances along the road, round corners through the links taken.
TEST_F(FollowerTest, TrackingFollowsTheRoadAndItsLinks) {
    struct Case {
        const char* name;
        u16 spline, point;
        VuVec position;
        f32 nearDist, farDist, chance, bias;
        bool red;
        const char* where;
        VxVec from, to, far;
        f32 farLane;
    };
    const Case cases[] = {
        {"along the south road", SOUTH, 1, VuVec(-93, 0, 1), 5, 20, 0, 0, false, "0:0",
         {-93, 2, 0}, {-88, 2, 0}, {-73, 2, 0}, 3.0f},
        {"round the corner north", SOUTH, 20, VuVec(96, 0, 1), 8, 30, 0, 0, false, "0:19",
         {96, 2, 0}, {100, 0, 4}, {100, 0, 26}, 3.0f},
        // Red at the last point, the road goes on at its own point 0, which
        // lies behind along its travel: the vehicle is put there.
        {"the corner red: on at the road's start", SOUTH, 20, VuVec(96, 0, 1), 8, 30, 0, 0, true, "0:1",
         {96, 2, 0}, {-96, 2, 0}, {-74, 2, 0}, 3.0f},
        {"turning left where the bias allows", SOUTH, 10, VuVec(3, 0, 0), 5, 30, 1, -1, false, "0:10",
         {3, 2, 0}, {0, 0, 18}, {0, 0, 43}, 3.0f},
        {"straight on where the bias forbids", SOUTH, 10, VuVec(3, 0, 0), 5, 30, 1, 1, false, "0:10",
         {3, 2, 0}, {8, 2, 0}, {33, 2, 0}, 3.0f},
        {"near beyond far leaves the near point here", SOUTH, 1, VuVec(-93, 0, 1), 50, 20, 0, 0, false,
         "0:0", {-93, 2, 0}, {-93, 2, 0}, {-73, 2, 0}, 3.0f},
        {"standing on a point counts as past it", SOUTH, 5, VuVec(-50, 2, 0), 1, 12, 0, 0, false, "0:5",
         {-50, 2, 0}, {-49, 2, 0}, {-38, 2, 0}, 3.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        g_vehicleNetwork.splines[SOUTH].links[0].SetRed(c.red);
        RouteFollower f = DriverAt(c.spline, c.point, c.chance, c.bias);
        f.flags |= ROUTE_FOLLOW_LIGHTS;
        f.Track(&c.position, c.nearDist, c.farDist, nullptr);
        EXPECT_EQ(Where(f), c.where);
        ExpectAt(f.fromPoint, c.from.x, c.from.y, c.from.z);
        ExpectAt(f.toPoint, c.to.x, c.to.y, c.to.z);
        ExpectAt(f.farPoint, c.far.x, c.far.y, c.far.z);
        EXPECT_EQ(f.farLane, c.farLane);
        EXPECT_NEAR(VxVecDot(&f.fromSide, &f.fromDirection), 0.0f, 1e-5f);
    }
}

// Driving on, the follower moves from point to point and keeps its target
// ahead of the vehicle all round the loop (a vehicle that steps a unit a
// frame toward it, cutting the corners and overshooting a little).
TEST_F(FollowerTest, ADriverGoesRoundTheLoop) {
    VuVec at(-88.0f, 2.0f, 0.0f);
    RouteFollower f = Driver(at);
    std::vector<u16> splines = {f.spline};
    for (int frame = 0; frame < 1900; ++frame) {
        f.Track(&at, 4.0f, 12.0f, nullptr);
        VuVec step = f.toPoint.Sub(at);
        step.y = 0.0f;
        ASSERT_GT(step.Length(), 1e-3f) << frame << " " << Where(f);
        step.ScaleAssign(1.0f / step.Length());
        at.AddAssign(step);
        if (f.spline != splines.back()) splines.push_back(f.spline);
    }
    EXPECT_EQ(splines, (std::vector<u16>{SOUTH, EAST, NORTH, WEST, SOUTH, EAST, NORTH, WEST, SOUTH, EAST, NORTH, WEST,
                                         SOUTH}));
}

// Links leading round in a circle of empty segments end the look-ahead walk
// after its most points rather than hanging the follower.
TEST_F(FollowerTest, ACircleOfEmptySegmentsCannotHangATrack) {
    RouteWriterFile f;
    for (int k = 0; k < 2; ++k) {
        RouteWriterSpline s = RouteWriterPolyline(Line(5, 5, 5, 5, 5), false);
        RouteWriterAddLink(&s, 4, (u16)(1 - k), 0);
        RouteWriterAddLink(&s, 0, (u16)(1 - k), 4);
        f.splines.push_back(s);
    }
    RouteNetworksReset();
    ASSERT_EQ(Read(f), ROUTE_FILE_LOADED);
    RouteFollower v = Driver(VuVec(5, 0, 5), 1.0f);
    const VuVec at(5.0f, 0.0f, 5.0f);
    v.Track(&at, 3.0f, 50.0f, nullptr);
    EXPECT_TRUE(std::isfinite(v.farPoint.x) && std::isfinite(v.toPoint.z));
    ExpectAt(v.farPoint, 5.0f, 0.0f, 5.0f);
}

TEST(RouteFollowerCopy, TheBasePartIsCopiedAndTheVehiclePartAndHighFlagsStay) {
    RouteFollower a;
    a.toPoint = VuVec(1.0f, 2.0f, 3.0f);
    a.toSide = VuVec(0.0f, 0.0f, 1.0f);
    a.lane = 2.5f;
    a.linkChance = 0.1f;
    a.spline = 4, a.point = 9;
    a.flags = 0xFF;
    a.memory[3].spline = 7;
    a.farPoint = VuVec(50.0f, 0.0f, 0.0f);
    RouteFollower b;
    b.flags = 0x30;
    b.farPoint = VuVec(-5.0f, 0.0f, 0.0f);
    b.CopyFrom(a);
    EXPECT_EQ(b.toPoint.z, 3.0f);
    EXPECT_EQ(b.toSide.z, 1.0f);
    EXPECT_EQ(b.lane, 2.5f);
    EXPECT_EQ(b.linkChance, 0.1f);
    EXPECT_EQ(b.spline, 4);
    EXPECT_EQ(b.point, 9);
    EXPECT_EQ(b.memory[3].spline, 7);
    EXPECT_EQ(b.flags, 0x37);
    EXPECT_EQ(b.farPoint.x, -5.0f);
}
