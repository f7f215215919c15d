// A small simulation: bare bodies on a six-node network driven by their
// scripts at a fixed frame time, the owner moving each body towards its
// move output. What the scripts and the paths require is checked: the goal
// node is reached and the script moves on, a character of the route's type
// keeps to the route, a blocked way stops its character where the script
// learns of it, and a wanderer rounding a bend never leaves the corridors.
#include "ai/ai_testkit.h"

#include "vx2api/vxmath/vxvec.h"

namespace {

constexpr f32 kDt = 1.0f / 30.0f;
constexpr f32 kSpeed = 6.0f;

int TypeIndex(const char* name) { return VxStrICmp(name, "Courier") == 0 ? 2 : -1; }

//   5 (0,45) ------- 3 (20,45)
//   |                |
//   4 (-15,30)       2 (20,20)
//    \              /
//     1 (0,20) ----
//     |
//     0 (0,0)
// The plain way from 0 to 3 is 0-1-2-3 (65 m); the route "Lane" runs
// 0-1-4-5-3 (about 81 m) for couriers only.
Ai2Path Network() {
    Ai2Path p = AiTestPath({{0, 0, 0}, {0, 0, 20}, {20, 0, 20}, {20, 0, 45}, {-15, 0, 30}, {0, 0, 45}},
                           {{0, 1}, {5, 3}, {1, 2}, {2, 3}, {1, 4}, {4, 5}}, 3.0f);
    for (int c : {0, 1, 4, 5}) p.connections[c].routes = 1;
    Ai2Route lane;
    lane.name = "Lane";
    lane.nodes = {0, 1, 4, 5, 3};
    lane.types = {"Courier"};
    p.routes = {lane};
    Ai2FinishPath(&p);
    return p;
}

struct Sim : AiTest {
    void SetUp() override {
        AiTest::SetUp();
        AiGameHooks hooks = {};
        hooks.typeIndex = TypeIndex;
        aiSetGameHooks(&hooks);
        level = Load(AiTestFile({Network()}));
    }
    void Spawn(AiTestBody& b, f32 x, f32 z, const char* script) {
        b.Init(x, 0, z);
        aiUpdatePathPosition(level, &b.body, &b.ch, 255, 1);
        aiSetScript(level, nullptr, &b.ch, nullptr, script, nullptr, 0, nullptr, nullptr);
        bodies.push_back(&b);
    }
    void Frame() {
        aiUpdateLevel(level, nullptr, nullptr);
        if (director.script) aiRunScript(level, nullptr, nullptr, &director, kDt);
        std::vector<AiBody*> list;
        for (AiTestBody* b : bodies) {
            aiProcessCharacter(level, &b->body, &b->ch, 1, kDt, 0, 1);
            list.push_back(&b->body);
        }
        aiAvoidObstacles(level, (int)list.size(), list.data());
        for (AiTestBody* b : bodies) {
            VxVec d;
            VxVecSub(&d, &b->ch.moveOutput, &b->body.position);
            d.y = 0.0f;
            f32 len = VxVecLength(&d);
            // The move output never lies further than the move radius.
            EXPECT_LE(len, b->ch.moveRadius + 1e-3f);
            f32 step = kSpeed * kDt;
            if (len > step) VxVecScale(&d, &d, step / len);
            VxVecAdd(&b->body.position, &b->body.position, &d);
            b->body.speed = kSpeed;
        }
    }
    bool OnNetwork(const AiTestBody& b) {
        AiPathPos place = {};
        place.pathCursor = AI_NONE8;
        return aiNavigate(level, &b.body.position, &place, nullptr, 255, 0, nullptr) != 0;
    }
    AiLevel* level = nullptr;
    AiCharacter director = {};
    std::vector<AiTestBody*> bodies;
};

std::string Runner() {
    return AiScriptWriter()
        .State("Base", {"IF InLevelNode N3 = 1 goto Done", "IF PathBlocked = 1 goto Stuck"}, {"SetMoveRadius 1", "GoToNode N3"})
        .State("Done", {}, {"Idle"})
        .State("Stuck", {}, {"Idle"})
        .Text();
}

TEST_F(Sim, RunnersReachTheGoalByTheirWays) {
    LoadScripts({{"Runner", Runner()}});
    aiBindScripts(level);
    AiTestBody plain, courier;
    courier.ch.typeMask = 0;
    Spawn(plain, 0.5f, 2, "Runner");
    Spawn(courier, -0.5f, 2, "Runner");
    courier.ch.typeMask = 1ull << 2;
    aiSetPath(&courier.ch, nullptr);   // take the path again with the courier's routes
    aiUpdatePathPosition(level, &courier.body, &courier.ch, 255, 1);
    ASSERT_EQ(courier.ch.routeMask, 1);
    std::vector<int> seen[2];
    int arrived[2] = {-1, -1};
    AiTestBody* who[2] = {&plain, &courier};
    int frames = 0;
    for (; frames < 900 && (arrived[0] < 0 || arrived[1] < 0); ++frames) {
        Frame();
        for (int i = 0; i < 2; ++i) {
            ASSERT_TRUE(OnNetwork(*who[i])) << i << " left the network at frame " << frames;
            int n = who[i]->ch.currentNode;
            if (n >= 0 && (seen[i].empty() || seen[i].back() != n)) seen[i].push_back(n);
            if (arrived[i] < 0 && who[i]->ch.state->name[0] == 'D') arrived[i] = frames;
        }
    }
    ASSERT_LT(frames, 900);
    EXPECT_EQ(seen[0], (std::vector<int>{0, 1, 2, 3}));
    EXPECT_EQ(seen[1], (std::vector<int>{0, 1, 4, 5, 3}));
    for (AiTestBody* b : who) {
        EXPECT_STREQ(b->ch.state->name, "Done");
        EXPECT_LT(VxVecDistXZ(&b->body.position, &level->network->paths[0]->nodes[3].position, nullptr), 3.0f);
    }
    // The plain way is the shorter: its runner arrived first.
    EXPECT_LT(arrived[0], arrived[1]);
}

TEST_F(Sim, ABlockedWayStopsTheRunnerWhereTheScriptSeesIt) {
    // The director blocks 2 to 3 at once: the runner stands as soon as the
    // next connection of its way is the blocked one, and its script learns of
    // it through PathBlocked.
    LoadScripts({{"Runner", Runner()},
                 {"Level", AiScriptWriter().State("Base", {}, {"BlockPath from=N2 to=N3"}).Text()}});
    aiBindScripts(level);
    aiCharacterInit(&director, nullptr);
    aiSetScript(level, nullptr, &director, nullptr, "Level", nullptr, 0, nullptr, nullptr);
    AiTestBody runner;
    Spawn(runner, 0, 2, "Runner");
    AiPath* path = level->network->paths[0];
    int frames = 0;
    for (; frames < 600 && runner.ch.state->name[0] != 'S'; ++frames) {
        Frame();
        ASSERT_NE(runner.ch.connection, &path->connections[3]);
    }
    ASSERT_STREQ(runner.ch.state->name, "Stuck");
    EXPECT_EQ(runner.ch.connection, &path->connections[2]);   // 1-2, the one before the blocked way
    EXPECT_EQ(runner.ch.blockWord, AI_DIR_BLOCKED);
    VxVec at = runner.body.position;
    for (int i = 0; i < 30; ++i) Frame();
    EXPECT_LT(VxVecDistXZ(&runner.body.position, &at, nullptr), 0.01f);
    // Unblocked, it goes on to the goal.
    aiSetConnectionBlocked(path, "N2", "N3", 0);
    aiGotoState(&runner.ch, "Base");
    for (frames = 0; frames < 600 && runner.ch.state->name[0] != 'D'; ++frames) Frame();
    EXPECT_STREQ(runner.ch.state->name, "Done");
}

TEST_F(Sim, AWandererHoldsToTheCorridorsAtBends) {
    LoadScripts({{"Wanderer", AiScriptWriter().State("Base", {}, {"SetMoveRadius 1", "FollowPath"}).Text()}});
    aiBindScripts(level);
    AiTestBody w;
    Spawn(w, 0, 2, "Wanderer");
    int limited = 0;
    for (int f = 0; f < 900; ++f) {
        Frame();
        ASSERT_TRUE(OnNetwork(w)) << "frame " << f;
        if (w.ch.moveFlags & (AI_MOVE_CORNER_A | AI_MOVE_CORNER_B)) {
            const VxVec& s = w.ch.steerTarget;
            if ((s.x == w.ch.cornerLimitA.x && s.z == w.ch.cornerLimitA.z) ||
                (s.x == w.ch.cornerLimitB.x && s.z == w.ch.cornerLimitB.z))
                ++limited;
        }
    }
    EXPECT_GT(limited, 0);   // it steered to a corner limit on its way round
}

}  // namespace
