// Movement modes and steering: the way choice of path following, blocked
// and denied connections, wandering, circling, corner limits, obstacle
// avoidance and the movement actions that drive them.
#include "ai/ai_testkit.h"

#include "vx2api/vxmath/vxvec.h"

namespace {

class AiSteerTest : public AiTest {
protected:
    void SetUp() override {
        AiTest::SetUp();
        level = EmptyLevel();
    }
    // One owner frame: the AI decides, the body moves towards moveOutput.
    void Step(AiTestBody& b, f32 speed = 4.0f, f32 dt = 0.1f) {
        aiUpdateLevel(level, level->player1, nullptr);
        aiProcessCharacter(level, &b.body, &b.ch, 1, dt, 0, 1);
        AiBody* body = &b.body;
        aiAvoidObstacles(level, 1, &body);
        VxVec d;
        VxVecSub(&d, &b.ch.moveOutput, &b.body.position);
        d.y = 0;
        f32 len = VxVecLength(&d);
        f32 step = speed * dt;
        if (len > step) VxVecScale(&d, &d, step / len);
        VxVecAdd(&b.body.position, &b.body.position, &d);
        b.body.speed = speed;
    }
    void Place(AiTestBody& b, f32 x, f32 z) {
        b.Init(x, 0, z);
        aiUpdatePathPosition(level, &b.body, &b.ch, 255, 1);
    }
    AiPathPos NodePlace(int node) {
        AiPath* path = level->network->paths[0];
        AiPathPos p = {};
        p.path = path;
        p.connection = path->nodes[node].links[0];
        p.t = p.connection->a == node ? 0.0f : 1.0f;
        p.pathCursor = AI_NONE8;
        return p;
    }
    // Mode 1 to a node, once.
    void RequestNode(AiTestBody& b, int node, f32 distance = 0.0f) {
        AiPathPos p = NodePlace(node);
        aiSetMoveRequest(&b.ch, &level->network->paths[0]->nodes[node].position, 0.0f, &p, AI_MODE_PATH, distance);
    }
    AiLevel* level = nullptr;
};

// A square ring 0-1-2-3-0 with a tail 2-4.
Ai2Path Ring() {
    return AiTestPath({{0, 0, 0}, {0, 0, 20}, {20, 0, 20}, {20, 0, 0}, {40, 0, 20}},
                      {{0, 1}, {1, 2}, {2, 3}, {3, 0}, {2, 4}});
}

TEST_F(AiSteerTest, FollowPathChoosesTheCheaperWayAndArrives) {
    level = Load(AiTestFile({Ring()}));
    AiPath* path = level->network->paths[0];
    AiTestBody b;
    Place(b, 0, 2);   // on 0-1 near node 0
    // To node 3: back through node 0 (2 + 20) beats on through 1 and 2 (18 + 40).
    RequestNode(b, 3);
    aiProcessCharacter(level, &b.body, &b.ch, 1, 0.1f, 0, 1);
    EXPECT_EQ(b.ch.destinationNode, 3);
    EXPECT_EQ(b.ch.connectionDir, 1);   // turned back towards node 0
    // From the middle of 0-1 to the middle of 2-3 both ways cost 40: the
    // character goes on, towards the target connection's end A.
    AiTestBody t;
    Place(t, 0, 10);
    VxVec mid = {20, 0, 10};
    AiPathPos half = NodePlace(2);
    half.connection = &path->connections[2];
    half.t = 0.5f;
    aiSetMoveRequest(&t.ch, &mid, 0.0f, &half, AI_MODE_PATH, 0.0f);
    aiProcessCharacter(level, &t.body, &t.ch, 1, 0.1f, 0, 1);
    EXPECT_EQ(t.ch.connectionDir, 0);
    EXPECT_EQ(t.ch.destinationNode, 2);
    // Driven to the end: the character reaches node 4 over the network.
    for (int i = 0; i < 400; ++i) {
        RequestNode(b, 4);
        Step(b);
    }
    EXPECT_LT(VxVecDistSqXZ(&b.body.position, &path->nodes[4].position, nullptr), 0.01f);
    EXPECT_EQ(b.ch.connection, &path->connections[4]);
}

// Standing in a dead end's circle, going on through the dead end and
// turning back cost the same: the way on is the way back, so the character
// turns round and leaves, where going on would hold it at the dead end.
TEST_F(AiSteerTest, AtADeadEndTheWayOnIsTheWayBack) {
    level = Load(AiTestFile({Ring()}));
    AiPath* path = level->network->paths[0];
    AiTestBody b;
    Place(b, 40, 20);   // at node 4, the tail's dead end
    AiConnection* tail = &path->connections[4];
    ASSERT_EQ(b.ch.connection, tail);
    aiEnterConnection(&b.ch, &b.ch.position, tail, tail->a == 4 ? 1 : 0);   // heading into the dead end
    ASSERT_EQ(aiNodeAhead(tail, b.ch.connectionDir), 4);
    RequestNode(b, 1);
    aiProcessCharacter(level, &b.body, &b.ch, 1, 0.1f, 0, 1);
    EXPECT_EQ(aiNodeAhead(b.ch.connection, b.ch.connectionDir), 2);
    for (int i = 0; i < 200; ++i) {
        RequestNode(b, 1);
        Step(b);
    }
    EXPECT_LT(VxVecDistSqXZ(&b.body.position, &path->nodes[1].position, nullptr), 0.01f);
}

TEST_F(AiSteerTest, EarlyArrivalNeedsAKeepAwayDistance) {
    level = Load(AiTestFile({Ring()}));
    AiTestBody b;
    Place(b, 0, 10);
    VxVec target = {0, 0.2f, 11};
    AiPathPos place = {};
    place.path = level->network->paths[0];
    place.connection = &place.path->connections[0];
    place.t = 0.55f;
    aiSetMoveRequest(&b.ch, &target, 0.0f, &place, AI_MODE_PATH, 0.0f);
    aiProcessCharacter(level, &b.body, &b.ch, 1, 0.1f, 0, 1);
    EXPECT_FLOAT_EQ(b.ch.steerTarget.z, 11.0f);   // distance 0: no early arrival
    aiSetMoveRequest(&b.ch, &target, 0.0f, &place, AI_MODE_PATH, 2.0f);
    aiProcessCharacter(level, &b.body, &b.ch, 1, 0.1f, 0, 1);
    EXPECT_FLOAT_EQ(b.ch.steerTarget.z, 10.0f);   // within 2: stand
}

TEST_F(AiSteerTest, BlockedAndDeniedConnections) {
    Ai2Path p = AiTestPath({{0, 0, 0}, {0, 0, 20}, {0, 0, 40}}, {{0, 1}, {1, 2}});
    level = Load(AiTestFile({p}));
    AiPath* path = level->network->paths[0];
    AiTestBody b;
    Place(b, 0, 10);
    // The way ahead is blocked: back to the node it came from.
    path->connections[0].dir[0] = AI_DIR_BLOCKED;
    RequestNode(b, 2);
    aiProcessCharacter(level, &b.body, &b.ch, 1, 0.1f, 0, 1);
    EXPECT_FLOAT_EQ(b.ch.steerTarget.z, 0.0f);
    EXPECT_TRUE(b.ch.moveFlags & AI_MOVE_BLOCKED);
    EXPECT_EQ(b.ch.blockWord, AI_DIR_BLOCKED);
    // The next connection asks for an access class the character lacks: it
    // walks to the node ahead and stops there.
    path->connections[0].dir[0] = 0;
    path->connections[1].dir[0] = 0x10;
    b.ch.accessMask = 0x1;
    b.ch.connectionDir = 0;
    RequestNode(b, 2);
    aiProcessCharacter(level, &b.body, &b.ch, 1, 0.1f, 0, 1);
    EXPECT_FLOAT_EQ(b.ch.steerTarget.z, 20.0f);
    EXPECT_TRUE(b.ch.moveFlags & AI_MOVE_DENIED);
    b.ch.accessMask = 0x11;
    RequestNode(b, 2);
    aiProcessCharacter(level, &b.body, &b.ch, 1, 0.1f, 0, 1);
    EXPECT_FALSE(b.ch.moveFlags & AI_MOVE_DENIED);
    EXPECT_TRUE(b.ch.trackFlags & AI_TRACK_ACCESS_USED);
    const AiConditionDef* blocked = aiLookupCondition("PathBlocked");
    EXPECT_EQ(blocked->evaluate(level, &b.ch, &b.ch, nullptr, 0), 0.0f);
}

TEST_F(AiSteerTest, WanderTurnsBackAtADeadEnd) {
    Ai2Path p = AiTestPath({{0, 0, 0}, {0, 0, 10}}, {{0, 1}});
    level = Load(AiTestFile({p}));
    AiTestBody b;
    Place(b, 0, 2);
    bool turned = false;
    f32 turnedAt = 0.0f;
    for (int i = 0; i < 60 && !turned; ++i) {
        aiSetMoveRequest(&b.ch, nullptr, 0.0f, nullptr, AI_MODE_WANDER, 0.0f);
        turnedAt = b.body.position.z;
        Step(b);
        turned = b.ch.connectionDir == 1;
    }
    EXPECT_TRUE(turned);
    EXPECT_LT(turnedAt, 10.0f);
    EXPECT_GT(turnedAt, 7.99f);   // inside node 1's circle when it turned
    EXPECT_LT(b.body.position.z, turnedAt);   // and on its way back
    EXPECT_EQ(b.ch.destinationNode, 0);
}

TEST_F(AiSteerTest, CircleDirectAndWallFlags) {
    level = Load(AiTestFile({Ring()}));
    AiTestBody b;
    Place(b, 0, 10);
    VxVec centre = {0, 0, 14};
    aiSetMoveRequest(&b.ch, &centre, 0.0f, nullptr, AI_MODE_CIRCLE, 3.0f);
    aiProcessCharacter(level, &b.body, &b.ch, 1, 0.1f, 0, 1);
    // On the circle of 3 below the centre, half a metre along its tangent.
    EXPECT_NEAR(b.ch.steerTarget.z, 11.0f, 1e-4f);
    EXPECT_NEAR(b.ch.steerTarget.x, -0.5f, 1e-3f);
    EXPECT_TRUE(b.ch.moveFlags & AI_MOVE_CIRCLING);
    b.ch.moveFlags |= AI_MOVE_CLOCKWISE;
    aiSetMoveRequest(&b.ch, &centre, 0.0f, nullptr, AI_MODE_CIRCLE, 3.0f);
    aiProcessCharacter(level, &b.body, &b.ch, 1, 0.1f, 0, 1);
    EXPECT_NEAR(b.ch.steerTarget.x, 0.5f, 1e-3f);
    aiSetMoveRequest(&b.ch, &centre, 0.0f, nullptr, AI_MODE_DIRECT, 5.0f);
    aiProcessCharacter(level, &b.body, &b.ch, 1, 0.1f, 0, 1);
    EXPECT_FLOAT_EQ(b.ch.steerTarget.z, 10.0f);   // within 5: stand
    VxVec far = {30, 0, 30};
    VxVec outputs[2];
    for (int walls = 0; walls < 2; ++walls) {
        b.ch.moveFlags = (b.ch.moveFlags & ~(AI_MOVE_IGNORE_WALLS | AI_MOVE_CHECK_WALLS)) |
                         (walls ? AI_MOVE_IGNORE_WALLS | AI_MOVE_CHECK_WALLS : 0);
        aiSetMoveRequest(&b.ch, &far, 0.0f, nullptr, AI_MODE_DIRECT, 0.0f);
        aiProcessCharacter(level, &b.body, &b.ch, 1, 0.1f, 0, 1);
        outputs[walls] = b.ch.moveOutput;
    }
    EXPECT_EQ(memcmp(&outputs[0], &outputs[1], sizeof(VxVec)), 0);
}

TEST_F(AiSteerTest, CornerLimitsHoldTheInnerEdge) {
    // A right-angle bend: 0-1 along +z, 1-2 along +x.
    Ai2Path p = AiTestPath({{0, 0, 0}, {0, 0, 20}, {20, 0, 20}}, {{0, 1}, {1, 2}});
    level = Load(AiTestFile({p}));
    AiPath* path = level->network->paths[0];
    AiTestBody b;
    Place(b, 0, 5);
    int limits = aiCornerLimits(level, &b.ch, &b.body, &path->connections[0], &path->connections[1]);
    EXPECT_EQ(limits, 1);
    ASSERT_TRUE(b.ch.moveFlags & AI_MOVE_CORNER_A);
    EXPECT_FALSE(b.ch.moveFlags & AI_MOVE_CORNER_B);
    // Radius 2 less the body's 0.5 and the margin: the inner corner at 1.45.
    EXPECT_NEAR(b.ch.cornerLimitA.x, 1.45f, 1e-3f);
    EXPECT_NEAR(b.ch.cornerLimitA.z, 18.55f, 1e-3f);
    // Cached for the same pair.
    b.ch.moveFlags &= ~AI_MOVE_CORNER_A;
    EXPECT_EQ(aiCornerLimits(level, &b.ch, &b.body, &path->connections[0], &path->connections[1]), 1);
    EXPECT_TRUE(b.ch.moveFlags & AI_MOVE_CORNER_A);
    // Wandering round the bend, the far node lies beyond the limit: the
    // character heads for the limit first.
    b.ch.wanderLink = &path->connections[1];
    b.ch.wanderDir = 0;
    aiSetMoveRequest(&b.ch, nullptr, 0.0f, nullptr, AI_MODE_WANDER, 0.0f);
    aiProcessCharacter(level, &b.body, &b.ch, 1, 0.1f, 0, 1);
    EXPECT_NEAR(b.ch.steerTarget.x, 1.45f, 1e-3f);
    EXPECT_TRUE(b.ch.moveFlags & AI_MOVE_TO_NODE);
}

TEST_F(AiSteerTest, ObstaclesBendTheMoveOutput) {
    level = Load(AiTestFile({Ring()}));
    AiTestBody b;
    Place(b, 0, 2);
    b.ch.moveRadius = 1.0f;
    VxVec target = {0, 0, 15};
    auto run = [&]() {
        aiSetMoveRequest(&b.ch, &target, 0.0f, nullptr, AI_MODE_DIRECT, 0.0f);
        aiProcessCharacter(level, &b.body, &b.ch, 1, 0.1f, 0, 1);
        AiBody* body = &b.body;
        aiAvoidObstacles(level, 1, &body);
        return b.ch.moveOutput;
    };
    VxVec plain = run();
    EXPECT_FLOAT_EQ(plain.x, 0.0f);
    VxVec at = {0, 0, 3.2f};
    ASSERT_NE(aiAddObstacle(&at, 1.0f), nullptr);
    VxVec bent = run();
    EXPECT_NE(bent.x, 0.0f);   // bent round the obstacle this frame
    EXPECT_TRUE(b.body.flags2 & AI_BODY2_AVOIDED);
    VxVec again = run();
    EXPECT_FLOAT_EQ(again.x, 0.0f);   // gone the next frame
    // An obstacle on the body's own model does not count.
    AiObstacle* own = aiAddObstacle(&at, 1.0f);
    own->object = reinterpret_cast<AiSceneObject>(0x10);
    b.body.model = own->object;
    EXPECT_FLOAT_EQ(run().x, 0.0f);
    // A rectangle across the way.
    AiObstacle rect = {};
    rect.position = {0, 0, 3.5f};
    rect.radius = 3.0f;
    rect.halfX = 3.0f;
    rect.halfZ = 0.5f;
    rect.shape = AI_SHAPE_RECTANGLE;
    rect.active = 1;
    rect.bottom = -1;
    rect.top = 1;
    level->obstacles = &rect;
    level->obstacleCount = 1;
    b.ch.detourTimer = 0.0f;
    VxVec r = run();
    EXPECT_NEAR(r.z, 3.5f - 0.5f - 1.0f, 1e-3f);   // held on the near side's edge
}

}  // namespace
