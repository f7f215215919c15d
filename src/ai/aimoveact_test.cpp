// The built-in movement actions: their arguments, the requests they make and
// when they finish.
#include "ai/ai_testkit.h"

#include "vx2api/vxmath/vxvec.h"

namespace {

// Stands in for a game's argument hook: returning 1 claims the word, so the action does not read
// it as one of its own arguments; returning 0 leaves it to the action.
int ClaimRun(AiCharacter* ch, const char* word) {
    if (VxStrICmp(word, "RUN") == 0) ch->walk = 0;
    else if (VxStrICmp(word, "WALK") == 0) ch->walk = 1;
    else return 0;
    return 1;
}

// Holds a level with one L-shaped path, N0 (0,0,0) to N1 (0,0,20) to N2 (20,0,20), and a character
// on its first connection. The tests drive actions through Act and then read the request left in
// the character.
class AiMoveActTest : public AiTest {
protected:
    void SetUp() override {
        AiTest::SetUp();
        Ai2Path p = AiTestPath({{0, 0, 0}, {0, 0, 20}, {20, 0, 20}}, {{0, 1}, {1, 2}});
        Ai2File f = AiTestFile({p});
        Ai2Locator loc;
        loc.name = "Post";
        loc.position = {0, 0, 15};
        loc.connection = 0;
        // Agrees with the position above: 15 of the connection's 20 units is 0.75.
        loc.t = 0.75f;
        f.locators = {loc};
        Ai2Placement pl;
        pl.name = "G";
        pl.origin = {0, 0, 1};
        f.placements = {pl};
        level = Load(f);
        LoadScripts({{"T", AiScriptWriter().State("Base", {}, {}).Text()}});
        who.Init(0, 0, 5);
        who.body.onGround = 1;
        // Gives the character its path and connection before an action runs; the budget of 255
        // covers the whole three-node path in one call.
        aiUpdatePathPosition(level, &who.body, &who.ch, 255, 1);
        aiSetScript(level, nullptr, &who.ch, nullptr, "T", nullptr, 0, nullptr, nullptr);
    }
    // Runs one frame of an action. A first call clears the scratch and stores the words; a later
    // call ignores the words it is given and passes the stored ones again, which is why the tests
    // hand it an empty list.
    int Act(const char* name, std::vector<std::string> words, int first = 1, f32 dt = 0.1f) {
        if (first) {
            who.ch.scratch = {};
            saved = words;
        }
        ptrs.clear();
        // The pointers are rebuilt on each call because assigning new words may move the strings'
        // storage.
        for (std::string& w : saved) ptrs.push_back(w.data());
        return aiLookupAction(name)->function(level, &who.ch, &who.ch, ptrs.data(), (int)ptrs.size(), first, dt);
    }
    u32 Mode() const { return who.ch.moveFlags & AI_MOVE_MODE_MASK; }
    AiLevel* level = nullptr;
    AiTestBody who;
    std::vector<std::string> saved;
    std::vector<char*> ptrs;
};

TEST_F(AiMoveActTest, GoToLocatorArrivesThenWaits) {
    AiLocator* post = &level->locators[0];
    EXPECT_EQ(Act("GoToLocator", {"name", "Post", "goalrange=0.5", "xz_rangecheck"}), 0);
    EXPECT_EQ(Mode(), AI_MODE_PATH);
    EXPECT_FLOAT_EQ(who.ch.moveTarget.z, 15.0f);
    EXPECT_EQ(who.ch.movePathPos.connection, post->connection);
    EXPECT_FLOAT_EQ(who.ch.moveDistance, 0.5f);
    EXPECT_EQ(Act("GoToLocator", {}, 0), 0);   // far away
    // The body is 3 above the locator but only 0.2 from it in the ground plane, inside the goal
    // range of 0.5, so arrival here depends on xz_rangecheck.
    who.body.position = who.ch.position = {0, 3, 14.8f};   // within reach in the ground plane
    EXPECT_EQ(Act("GoToLocator", {}, 0), 0);   // arrived: waits 0.01 s
    EXPECT_EQ(who.ch.faceTarget, &who.ch.scratch.actionFacePoint);
    // One frame of 0.1 s outlasts the 0.01 s wait.
    EXPECT_EQ(Act("GoToLocator", {}, 0), 1);
    // "teleport" moves the body at once and finishes in the same call.
    EXPECT_EQ(Act("GoToLocator", {"teleport", "Post"}), 1);
    EXPECT_FLOAT_EQ(who.body.position.z, 15.0f);
    // Without a locator there is nothing to do.
    EXPECT_EQ(Act("GoToLocator", {"name", "Nowhere"}), 1);
    // ignore_path goes straight; the moveArg stays for the next action.
    EXPECT_EQ(Act("GoToLocator", {"name", "Post", "ignore_path", "2"}), 0);
    EXPECT_EQ(Mode(), AI_MODE_DIRECT);
    EXPECT_FLOAT_EQ(who.ch.moveArg, 2.0f);
}

TEST_F(AiMoveActTest, NodeActions) {
    who.ch.moveArg = 3.0f;
    EXPECT_EQ(Act("GoToNode", {"N2"}), 0);
    EXPECT_EQ(Mode(), AI_MODE_PATH);
    EXPECT_FLOAT_EQ(who.ch.moveDistance, 3.0f);   // a node name alone keeps the distance
    // N2 is the b end of the second connection, hence t = 1 on connections[1].
    EXPECT_FLOAT_EQ(who.ch.movePathPos.t, 1.0f);
    EXPECT_EQ(who.ch.movePathPos.connection, &level->network->paths[0]->connections[1]);
    EXPECT_EQ(Act("GoToNode", {}, 0), 0);
    // This is 0.5 short of N2, well within the distance of 3 kept from moveArg.
    who.ch.position = {19.5f, 0, 20};
    EXPECT_EQ(Act("GoToNode", {}, 0), 1);
    EXPECT_EQ(Act("GoToNode", {"Missing"}), 1);
    EXPECT_EQ(Act("GoToNode", {}), 0);   // no arguments: holds with no request
    who.ch.position = {0, 0, 1};
    EXPECT_EQ(Act("MoveAwayFromNode", {"N0", "4"}), 0);
    EXPECT_EQ(Mode(), AI_MODE_AWAY);
    EXPECT_FLOAT_EQ(who.ch.moveDistance, 4.0f);
    EXPECT_EQ(Act("MoveAwayFromNode", {}, 0), 1);   // started inside the node: done on the second call
    // The choice is random, so it is drawn ten times; each draw must be one of the two named nodes
    // and never N1.
    for (int i = 0; i < 10; ++i) {
        Act("GoToNodeRandom", {"N0", "N2"});
        AiNode* n = who.ch.scratch.actionNode;
        ASSERT_TRUE(n == &level->network->paths[0]->nodes[0] || n == &level->network->paths[0]->nodes[2]);
    }
}

TEST_F(AiMoveActTest, FollowCircleAndFlee) {
    AiTestBody target;
    target.Init(20, 0, 20);
    aiUpdatePathPosition(level, &target.body, &target.ch, 255, 1);
    // The target's own radius is expected back as moveStop, and as 0 once ignore_radius is given.
    target.ch.moveRadius = 1.5f;
    who.ch.opponent = &target.body;
    EXPECT_EQ(Act("FollowOpponent", {"2"}), 0);
    EXPECT_EQ(Mode(), AI_MODE_PATH);
    EXPECT_FLOAT_EQ(who.ch.moveStop, 1.5f);
    EXPECT_FLOAT_EQ(who.ch.moveDistance, 2.0f);
    EXPECT_EQ(who.ch.movePathPos.connection, target.ch.connection);
    Act("FollowOpponent", {"ignore_radius"});
    EXPECT_FLOAT_EQ(who.ch.moveStop, 0.0f);
    // can_go_off_path follows on the network only where the tables join both.
    Act("FollowOpponent", {"can_go_off_path"});
    EXPECT_EQ(Mode(), AI_MODE_PATH);
    // Removes the hop from N0 to N1, so the table no longer leads from the character's connection
    // to the target's and the follow must go straight.
    level->network->paths[0]->nextHop[0][1] = AI_NONE8;
    Act("FollowOpponent", {"can_go_off_path"});
    EXPECT_EQ(Mode(), AI_MODE_DIRECT);
    who.ch.opponent = nullptr;
    // With nobody to follow the action keeps running instead of finishing, so it can pick up an
    // opponent who appears later.
    EXPECT_EQ(Act("FollowOpponent", {}), 0);

    EXPECT_EQ(Act("RetreatFromOpponent", {}), 0);
    who.ch.opponent = &target.body;
    EXPECT_EQ(Act("RetreatFromOpponent", {}), 0);
    EXPECT_EQ(Mode(), AI_MODE_AWAY);
    EXPECT_FLOAT_EQ(who.ch.moveDistance, 1.0f);
    Act("RetreatFromOpponent", {"5", "7"});
    // With two numbers given, the second one ends up as the distance.
    EXPECT_FLOAT_EQ(who.ch.moveDistance, 7.0f);

    level->player1 = &target.body;
    EXPECT_EQ(Act("Circle", {"6", "CLOCKWISE", "facing"}), 0);
    EXPECT_EQ(Mode(), AI_MODE_CIRCLE);
    EXPECT_FLOAT_EQ(who.ch.moveTarget.z, 5.0f);   // round where it stood
    EXPECT_TRUE(who.ch.moveFlags & AI_MOVE_CLOCKWISE);
    EXPECT_EQ(who.ch.faceTarget, &who.ch.scratch.actionFacePoint);
    Act("Circle", {"locator=Post", "currentdist"});
    EXPECT_FLOAT_EQ(who.ch.moveTarget.z, 15.0f);
    // currentdist takes the distance at the start: from z = 5 to the locator at z = 15 is 10.
    EXPECT_FLOAT_EQ(who.ch.moveDistance, 10.0f);
    who.ch.placementIndex = 0;
    Act("Circle", {"origin", "ANTICLOCKWISE"});
    EXPECT_FLOAT_EQ(who.ch.moveTarget.z, 1.0f);
    EXPECT_FALSE(who.ch.moveFlags & AI_MOVE_CLOCKWISE);
    Act("CirclePlayer", {"4"});
    EXPECT_FLOAT_EQ(who.ch.moveStop, 1.5f);
    // The circle is centred on the target's point on the network, not on its raw position.
    EXPECT_FLOAT_EQ(who.ch.moveTarget.x, target.ch.pathPoint.x);
    Act("MoveAwayFromPlayer", {"face", "3"});
    EXPECT_EQ(Mode(), AI_MODE_AWAY);
    EXPECT_EQ(who.ch.faceTarget, &target.body.position);
    level->player1 = nullptr;
    EXPECT_EQ(Act("Circle", {}), 1);   // no first player record
}

TEST_F(AiMoveActTest, FollowPathWandersForItsTime) {
    EXPECT_EQ(Act("FollowPath", {"0"}), 0);
    EXPECT_EQ(Mode(), AI_MODE_WANDER);
    for (int i = 0; i < 100; ++i) ASSERT_EQ(Act("FollowPath", {}, 0), 0);   // 0: for ever
    // The first call already uses up a frame: 0.25 falls to 0.15, then 0.05, then below zero, so
    // the third call finishes.
    EXPECT_EQ(Act("FollowPath", {"0.25"}), 0);
    EXPECT_EQ(Act("FollowPath", {}, 0), 0);
    EXPECT_EQ(Act("FollowPath", {}, 0), 1);
    EXPECT_EQ(Act("FollowPath", {"mintime=1", "maxtime=1.5"}), 0);
    EXPECT_GE(who.ch.scratch.actionTime, 0.9f);   // drawn from 1 to 1.5, one frame run down
    EXPECT_LT(who.ch.scratch.actionTime, 1.4f);
}

TEST_F(AiMoveActTest, OriginAndSpeedWords) {
    EXPECT_EQ(Act("GoToOrigin", {}), 1);   // the body does not allow it
    // The leash flag alone is not enough: a placement is needed as well, because the origin is
    // read from it.
    who.body.flags |= AI_BODY_HOME_LEASH;
    EXPECT_EQ(Act("GoToOrigin", {}), 1);   // no placement
    who.ch.placementIndex = 0;
    EXPECT_EQ(Act("GoToOrigin", {}), 0);
    EXPECT_FLOAT_EQ(who.ch.moveDistance, 0.2f);
    EXPECT_FLOAT_EQ(who.ch.moveTarget.z, 1.0f);
    EXPECT_EQ(Act("GoToOrigin", {"WALK"}), 0);
    EXPECT_FLOAT_EQ(who.ch.moveDistance, 0.0f);   // unclaimed, the word is a distance
    AiGameHooks hooks = {};
    hooks.actionArgument = ClaimRun;
    aiSetGameHooks(&hooks);
    EXPECT_EQ(Act("GoToOrigin", {"WALK"}), 0);
    EXPECT_EQ(who.ch.walk, 1);
    EXPECT_FLOAT_EQ(who.ch.moveDistance, 0.2f);   // the claimed word is no distance
    // The origin is at z = 1, so the character is 0.1 away, inside the default distance of 0.2.
    who.ch.position = {0, 0, 1.1f};
    EXPECT_EQ(Act("GoToOrigin", {}, 0), 0);   // arrived: the wait
    EXPECT_EQ(Act("GoToOrigin", {}, 0), 1);
}

}  // namespace
