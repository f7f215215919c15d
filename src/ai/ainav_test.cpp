// Navigation: corridors, placing points and characters on the network,
// path costs with routes and gateways, next links, stamps and exits.
#include "ai/ai_testkit.h"

#include "vx2api/vxmath/vxvec.h"

namespace {

class AiNavTest : public AiTest {
protected:
    // A line 0-1-2 along +z and a branch 1-3 along +x; radius 2.
    AiLevel* Line() {
        Ai2Path p = AiTestPath({{0, 0, 0}, {0, 0, 10}, {0, 0, 20}, {10, 0, 10}}, {{0, 1}, {1, 2}, {1, 3}});
        return Load(AiTestFile({p}));
    }
    AiPath* PathOf(AiLevel* l, int i = 0) { return l->network->paths[i]; }
};

TEST_F(AiNavTest, CorridorShapes) {
    // Unequal radii: node 0 radius 1, node 1 radius 4, 10 apart; a third node
    // of radius 0.55 for a narrow corridor; heights rise from node 0 to 1.
    Ai2Path p = AiTestPath({{0, 0, 0}, {0, 0, 10}, {0, 0, 13}}, {{0, 1}, {1, 2}});
    p.nodes[0].radius = 1.0f;
    p.nodes[1].radius = 4.0f;
    p.nodes[2].radius = 0.55f;
    p.nodes[1].position.y = 10.0f;
    p.nodes[1].bottom = -1.0f;
    p.nodes[1].top = 1.0f;
    p.nodes[0].bottom = -1.0f;
    p.nodes[0].top = 1.0f;
    AiLevel* level = Load(AiTestFile({p}));
    AiPath* path = PathOf(level);
    AiConnection* c = &path->connections[0];
    struct Case {
        VxVec point;
        f32 mover;
        int inside;
    } cases[] = {
        {{0.9f, 0, 0}, 0, 1},        // in node 0's circle
        {{1.1f, 0, 0}, 0, 0},
        {{0, 0, -0.9f}, 0, 1},       // behind node 0, still in its circle
        {{3.5f, 10, 10}, 0, 1},      // in node 1's circle
        {{2.3f, 5, 5}, 0, 1},        // the hull widens between the tangents
        {{2.8f, 5, 5}, 0, 0},
        {{0, 6, 5}, 0, 1},           // heights interpolate: about 4.8 .. 6.8 at z 5
        {{0, 3, 5}, 0, 0},
        {{0, 8, 5}, 0, 0},
        {{0.4f, 0, 0}, 0.5f, 1},     // radius 1 less the mover's 0.5
        {{0.6f, 0, 0}, 0.5f, 0},
    };
    for (const Case& k : cases) {
        AiPathPos out = {};
        int r = aiInCorridor(level, &k.point, path, c, 0, nullptr, AI_NONE8, 0, &out, k.mover, 1);
        EXPECT_EQ(r, k.inside) << k.point.x << "," << k.point.y << "," << k.point.z;
        if (r) {
            EXPECT_EQ(out.connection, c);
            EXPECT_NEAR(out.t, k.point.z / 10.0f, 1e-4f);
            EXPECT_NEAR(out.offset, k.point.x, 1e-4f);
        }
    }
    // A node of radius mover + 0.05 keeps its full radius: the corridor is
    // narrow (cut to 0.05 it would not hold the point).
    Ai2Path n = AiTestPath({{0, 0, 0}, {0, 0, 10}}, {{0, 1}});
    n.nodes[1].radius = 0.55f;
    AiLevel* narrow = Load(AiTestFile({n}));
    AiPathPos out = {};
    VxVec nearTip = {0.54f, 0, 10};
    EXPECT_EQ(aiInCorridor(narrow, &nearTip, PathOf(narrow), &PathOf(narrow)->connections[0], 0, nullptr, AI_NONE8,
                           0, &out, 0.5f, 1),
              1);
    EXPECT_TRUE(out.flags & AI_PLACE_NARROW);
    // One circle inside the other: the bigger one decides.
    Ai2Path d = AiTestPath({{0, 0, 0}, {0, 0, 1}}, {{0, 1}});
    d.nodes[1].radius = 5.0f;
    AiLevel* inner = Load(AiTestFile({d}));
    VxVec deep = {4.0f, 0, 1.5f};
    EXPECT_EQ(aiInCorridor(inner, &deep, PathOf(inner), &PathOf(inner)->connections[0], 0, nullptr, AI_NONE8, 0,
                           &out, 0.0f, 1),
              1);
}

TEST_F(AiNavTest, StampsSkipAndWrap) {
    AiLevel* level = Line();
    AiPath* path = PathOf(level);
    VxVec p = {0, 0, 5};
    aiStampPath(path);
    EXPECT_EQ(aiInCorridor(level, &p, path, &path->connections[0], 0, nullptr, AI_NONE8, 0, nullptr, 0, 0), 1);
    EXPECT_EQ(aiInCorridor(level, &p, path, &path->connections[0], 0, nullptr, AI_NONE8, 0, nullptr, 0, 0), 0);
    u8 was = path->stamp;
    path->connections[2].stamp = 1;
    for (int i = 0; i < 255; ++i) aiStampPath(path);
    EXPECT_EQ(path->stamp, was);   // 255 steps wrap past 0 back to the same value
    EXPECT_NE(path->stamp, 0);
    // The rotating clear has visited every node: no connection keeps an old stamp.
    for (u32 i = 0; i < path->connectionCount; ++i) EXPECT_NE(path->connections[i].stamp, path->stamp);
}

TEST_F(AiNavTest, NavigatePlacesPointsWithinBudgets) {
    AiLevel* level = Line();
    AiPath* path = PathOf(level);
    // Overlapping corridors at node 1: the place's own connection wins.
    AiPathPos place = {};
    place.path = path;
    place.connection = &path->connections[2];
    VxVec atNode1 = {0, 0, 10};
    EXPECT_EQ(aiNavigate(level, &atNode1, &place, nullptr, 4, 0, nullptr), 1);
    EXPECT_EQ(place.connection, &path->connections[2]);
    // Without a connection the scan goes node by node from its cursor.
    AiPathPos scan = {};
    VxVec nearEnd = {0, 0, 19};
    EXPECT_EQ(aiMoveTo(level, &nearEnd, &scan, nullptr, 1), 0);   // node 0's link 0-1 does not hold it
    EXPECT_EQ(scan.nodeCursor, 1);
    EXPECT_EQ(aiMoveTo(level, &nearEnd, &scan, nullptr, 1), 1);   // node 1's links do
    EXPECT_EQ(scan.connection, &path->connections[1]);
    EXPECT_TRUE(scan.flags & AI_PLACE_INSIDE);
    // A point off every corridor: a full search keeps the nearest segment.
    AiPathPos full = {};
    full.pathCursor = AI_NONE8;
    f32 best = AI_FLT_MAX;
    VxVec off = {6, 0, 3};
    EXPECT_EQ(aiNavigate(level, &off, &full, nullptr, 100, 1, &best), 0);
    EXPECT_EQ(full.connection, &path->connections[0]);
    EXPECT_FLOAT_EQ(best, 36.0f);
    AiPathPos none = {};
    EXPECT_EQ(aiNavigate(nullptr, &off, &none, nullptr, 10, 0, nullptr), 0);
}

TEST_F(AiNavTest, TrackingFindsTheCharacterOrTheNearestEdge) {
    AiLevel* level = Line();
    AiPath* path = PathOf(level);
    AiTestBody b;
    b.Init(0, 0, 4);
    EXPECT_EQ(aiUpdatePathPosition(level, &b.body, &b.ch, 255, 1), 1);
    EXPECT_EQ(b.ch.connection, &path->connections[0]);
    EXPECT_NEAR(b.ch.pathT, 0.4f, 1e-4f);
    EXPECT_EQ(b.ch.currentNode, -1);
    b.body.position = {0.5f, 0, 10};
    aiTrackPath(level, &b.body, &b.ch, 1, 0.1f);
    EXPECT_EQ(b.ch.currentNode, 1);
    EXPECT_TRUE(path->occupied[0] & 2);
    // Off the network: the character keeps the nearest connection tried and
    // its point on that corridor's edge, and its time off the path grows.
    b.body.position = {4, 0, 3};
    aiTrackPath(level, &b.body, &b.ch, 1, 0.5f);
    aiTrackPath(level, &b.body, &b.ch, 1, 0.5f);
    EXPECT_FALSE(b.ch.pathFlags & AI_PATH_INSIDE);
    EXPECT_FLOAT_EQ(b.ch.timeOffPath, 1.0f);
    EXPECT_EQ(b.ch.connection, &path->connections[0]);
    EXPECT_NEAR(b.ch.pathPoint.x, 1.5f, 1e-3f);   // radius 2 less the body's 0.5
    EXPECT_NEAR(b.ch.pathPoint.z, 3.0f, 1e-3f);
    b.body.position = {0, 0, 5};
    aiTrackPath(level, &b.body, &b.ch, 1, 0.5f);
    EXPECT_FLOAT_EQ(b.ch.timeOffPath, 0.0f);
}

TEST_F(AiNavTest, PathCostsWalkTheNextHopTables) {
    // 0-1 and 1-2 on route 0 (cost 1 each), 2-3 off it (1), 1-3 off it (10);
    // gateways 1 and 2.
    Ai2Path p = AiTestPath({{0, 0, 0}, {0, 0, 10}, {0, 0, 20}, {10, 0, 20}, {50, 0, 50}},
                           {{0, 1}, {1, 2}, {2, 3}, {1, 3}});
    for (int i : {0, 1, 2, 3}) p.connections[i].cost = i == 3 ? 10.0f : 1.0f;
    p.connections[0].routes = p.connections[1].routes = 1;
    Ai2Route r;
    r.name = "Lane";
    r.nodes = {0, 1, 2};
    r.gateways = {1, 2};
    p.routes = {r};
    Ai2FinishPath(&p);
    AiLevel* level = Load(AiTestFile({p}));
    AiPath* path = PathOf(level);
    EXPECT_FLOAT_EQ(aiPathCost(path, 0, 3, AI_NONE8, 0), 3.0f);
    EXPECT_FLOAT_EQ(aiPathCost(path, 2, 2, AI_NONE8, 0), 0.0f);
    EXPECT_FLOAT_EQ(aiPathCost(path, 4, 4, AI_NONE8, 0), 0.0f);   // itself, although cut off
    EXPECT_EQ(aiPathCost(path, 0, 4, AI_NONE8, 0), AI_FLT_MAX);
    EXPECT_EQ(path->nodes[0].costDest[0], 4);   // the cache keeps the last two answers
    EXPECT_EQ(path->nodes[0].costDest[1], 3);
    EXPECT_FLOAT_EQ(aiPathCost(path, 0, 2, 0, 0), 2.0f);
    // Off the route through the cheapest gateway; from gateway 1 the plain
    // way runs over route connection 1-2, which the second leg may not use.
    EXPECT_FLOAT_EQ(aiPathCost(path, 0, 3, 0, 0), 3.0f);
    EXPECT_EQ(aiPathCost(path, 1, 3, AI_NONE8, 1), AI_FLT_MAX);
    EXPECT_EQ(aiPathCost(path, 3, 0, 0, 0), AI_FLT_MAX);   // not on the route
    EXPECT_EQ(aiPathCost(path, 0, 3, 7, 0), AI_FLT_MAX);   // no such route
}

TEST_F(AiNavTest, CostWalksEndOnLoopsAndRepeats) {
    Ai2Path p = AiTestPath({{0, 0, 0}, {0, 0, 10}, {10, 0, 5}, {30, 0, 30}}, {{0, 1}, {1, 2}, {2, 0}});
    // Hops towards node 3 run 0 -> 1 -> 2 -> 0 for ever.
    p.nextHop[0][3] = 0;   // node 0 link 0: 0-1
    p.nextHop[1][3] = 1;   // node 1 link 1: 1-2
    p.nextHop[2][3] = 1;   // node 2 link 1: 2-0
    // Towards node 2 node 1 sends the walk back the way it came.
    p.nextHop[0][2] = 0;
    p.nextHop[1][2] = 0;
    AiLevel* level = Load(AiTestFile({p}));
    AiPath* path = PathOf(level);
    EXPECT_EQ(aiPathCost(path, 0, 3, AI_NONE8, 0), AI_FLT_MAX);
    EXPECT_FLOAT_EQ(aiPathCost(path, 0, 2, AI_NONE8, 0), 10.0f);   // the total so far
}

TEST_F(AiNavTest, NextLinksFollowTheTablesAndRoutes) {
    AiLevel* level = Line();
    AiPath* path = PathOf(level);
    AiTestBody b;
    b.Init(0, 0, 4);
    aiUpdatePathPosition(level, &b.body, &b.ch, 255, 1);
    b.ch.destinationNode = 3;
    int dir = -1;
    EXPECT_EQ(aiNextLink(&b.ch, &dir), &path->connections[2]);
    EXPECT_EQ(dir, 0);
    b.ch.destinationNode = AI_NONE8;
    EXPECT_EQ(aiNextLink(&b.ch, &dir), nullptr);
    VxVec next;
    b.ch.movePathPos = {};
    b.ch.movePathPos.connection = b.ch.connection;
    EXPECT_EQ(aiNextNodePosition(&b.ch, &next), 0);   // already on the request's connection
    b.ch.movePathPos.connection = nullptr;
    b.ch.destinationNode = 2;
    EXPECT_EQ(aiNextNodePosition(&b.ch, &next), 1);
    EXPECT_FLOAT_EQ(next.z, 10.0f);
}

TEST_F(AiNavTest, SnapAndNearestNodes) {
    AiLevel* level = Line();
    AiPath* path = PathOf(level);
    AiTestBody b;
    b.Init(0, 0, 4);
    aiUpdatePathPosition(level, &b.body, &b.ch, 255, 1);
    b.ch.moveTarget = {11, 0, 12};   // off the network, nearest node 3
    b.ch.movePathPos = {};
    EXPECT_EQ(aiSnapTarget(&b.ch, &b.body), 1);
    EXPECT_FLOAT_EQ(b.ch.moveTarget.x, 10.0f);
    EXPECT_FLOAT_EQ(b.ch.moveDistance, 1.0f);
    EXPECT_EQ(b.ch.movePathPos.connection, &path->connections[2]);
    EXPECT_FLOAT_EQ(b.ch.movePathPos.t, 1.0f);
    EXPECT_EQ(aiSnapTarget(&b.ch, &b.body), 0);   // on the path now
    // Four probes a call: a fresh search of five nodes needs two calls.
    Ai2Path five = AiTestPath({{0, 0, 0}, {0, 0, 10}, {0, 0, 20}, {0, 0, 30}, {0, 0, 40}}, {{0, 1}, {1, 2}, {2, 3}, {3, 4}});
    AiLevel* l5 = Load(AiTestFile({five}));
    AiCharacter c = {};
    aiCharacterInit(&c, nullptr);
    VxVec far = {0, 0, 41};
    EXPECT_EQ(aiNearestNode(&c, PathOf(l5), &far), 3);
    EXPECT_EQ(aiNearestNode(&c, PathOf(l5), &far), 4);
}

TEST_F(AiNavTest, ExitsChangePath) {
    Ai2Path a = AiTestPath({{0, 0, 0}, {0, 0, 10}}, {{0, 1}});
    Ai2Path b = AiTestPath({{0, 0, 12}, {0, 0, 30}}, {{0, 1}});
    b.name = "B";
    Ai2Path c = AiTestPath({{0, 0, 14}, {30, 0, 14}}, {{0, 1}});
    c.name = "C";
    a.exits = {{1, 0}};
    a.nodes[1].exit = 0;
    b.exits = {{0, 0}};
    b.nodes[0].exit = 0;
    c.exits = {{0, 0}};
    c.nodes[0].exit = 0;
    Ai2File f = AiTestFile({a, b, c});
    f.groups = {{1, 2}};
    AiLevel* level = Load(f);
    AiTestBody w;
    w.Init(0, 0, 9);
    aiUpdatePathPosition(level, &w.body, &w.ch, 255, 1);
    w.ch.moveTarget = {30, 0, 14};
    w.ch.movePathPos = {};
    EXPECT_EQ(aiChangePathByExit(level, &w.ch, &w.body), 1);
    EXPECT_EQ(w.ch.path, level->network->paths[2]);   // its exit lies nearest the target
    EXPECT_EQ(w.ch.connection, nullptr);
    int node = -1;
    f32 d = 0;
    EXPECT_EQ(aiNearestExit(level->network->paths[1], &w.ch.moveTarget, &node, &d), 1);
    EXPECT_EQ(node, 0);
}

TEST_F(AiNavTest, PointsAlongThePath) {
    AiLevel* level = Line();
    AiPath* path = PathOf(level);
    AiTestBody b;
    b.Init(0, 0, 4);
    aiUpdatePathPosition(level, &b.body, &b.ch, 255, 1);
    VxVec from = {0, 0, 4}, dir = {0, 0, 1}, out;
    aiPointAlongPath(&b.ch, &from, &dir, 3.0f, 1.0f, 0, &out);
    EXPECT_NEAR(out.z, 7.0f, 1e-4f);
    EXPECT_NEAR(out.x, 1.0f, 1e-4f);   // lateral along +x for a connection along +z
    aiPointAlongPath(&b.ch, &from, &dir, 9.0f, 5.0f, 0, &out);   // runs on into 1-2, width clamped
    EXPECT_NEAR(out.z, 13.0f, 1e-4f);
    EXPECT_NEAR(out.x, 2.0f, 1e-4f);
    VxVec back = {0, 0, -1};
    aiPointAlongPath(&b.ch, &from, &back, 10.0f, 0.0f, 0, &out);
    EXPECT_NEAR(out.z, 0.0f, 1e-4f);   // node 0 has no further link
    (void)path;
}

}  // namespace
