// A headless fight on a written level: an AI robot with a combat script
// finds the player, closes in over the path network, attacks, and takes
// cover at a locator once it is struck, all through the creature manager's
// frame at a fixed frame time.
#include <cmath>

#include "ai/ainav.h"
#include "game/ai/gameai_testkit.h"
#include "game/ai/gametables.h"
#include "game/creatures/forms/creatureplace.h"
#include "game/shell/aihooks.h"

namespace {

using gameaitest::GameAiManTest;

AiLevel* g_level = nullptr;
Creature* g_npc = nullptr;
int g_attacks = 0;

std::string Fighter() {
    return AiScriptWriter()
        .State("Base", {"IF DistanceBetweenOpponent < 100 goto Engage"}, {"SetMoveRadius"})
        .State("Engage", {"IF BeenStruck = 1 goto Cover"}, {"EngageOpponent goalrange=1 firerange=6 fireinterval=0.5 instant"})
        .State("Cover", {}, {"GoToLocator name Cover"})
        .Text();
}

// Back to where it was spawned and a turn to its spawn heading.
std::string Homing() {
    return AiScriptWriter()
        .State("Base", {}, {"SetMoveRadius", "GoToOrigin turntime=1"})
        .Text();
}

class FightTest : public GameAiManTest {
protected:
    void SetUp() override {
        GameAiManTest::SetUp();
        GameAiInstallTables();
        const Ai2File file = gameaifuzz::Corridor("Cover");  // the robot starts at node 2
        g_level = WrittenLevel(&file, {{"Fighter", Fighter()}, {"Homing", Homing()}});
        aiBindScripts(g_level);
        ShellAiHooks h = {};
        h.levelData = [] { return g_level; };
        ShellSetAiHooks(&h);
        // The move state as it drives a robot: toward its move request at run speed.
        g_creatureUpdate.stateUpdate = [](Creature* c) {
            if (c == g_npc && (c->inputRequests & REQ_ATTACK)) ++g_attacks;
            c->driveVector = c->moveDir.Scale(6.0f * c->moveAmount);
        };
        g_attacks = 0;
        Place(player, VuVec(26.0f, 1.0f, 20.0f));
        npc = g_npc = Npc(VuVec(0.0f, 0.0f, -18.0f));
        ASSERT_NE(npc, nullptr);
        man->attackSlots.Leave(&npc->attack);
        npc->ai.opponent = nullptr;
        Place(npc, VuVec(0.0f, 1.0f, -18.0f));
        aiUpdatePathPosition(g_level, &npc->aiBody, &npc->ai, 255, 1);  // as a spawn places it
        aiSetScript(g_level, nullptr, &npc->ai, nullptr, "Fighter", nullptr, 0, nullptr, nullptr);
        for (int i = 0; i < 10; ++i) Frame();  // settle on the ground
    }
    void TearDown() override {
        g_npc = nullptr;
        ShellSetAiHooks(nullptr);
        aiSetConditionTable(nullptr);
        aiSetActionTable(nullptr);
        aiSetGameHooks(nullptr);
        aiResetSettings();
        GameAiManTest::TearDown();
    }
    static void Place(Creature* c, VuVec p) {
        VuMtx m = VxMtxIdentity;
        VxMtxSetTranslation(&m, VxVecTemp(p.x, p.y, p.z));
        CreatureTeleport(c, m, 0, 0);
        Sync(c);
    }
    void Frame() {
        man->Process(nullptr, nullptr);
        man->PreStep();
        scene->Step(kDt, kDt, 1);
        man->PostStep();
        g_levelState.levelTime += kDt;
    }
    const char* State() { return npc->ai.state ? npc->ai.state->name : ""; }
    // Whether the point lies in a corridor of the network.
    bool OnNetwork(const VuVec& p) {
        AiPathPos place = GameAiNoPlace();
        const VxVec at = {p.x, p.y, p.z};
        return aiNavigate(g_level, &at, &place, nullptr, 255, 0, nullptr) && (place.flags & AI_PLACE_INSIDE);
    }
    Creature* npc = nullptr;
};

TEST_F(FightTest, TheRobotFindsClosesInAttacksAndTakesCover) {
    // It senses the player and its script moves to engage.
    for (int i = 0; i < 5; ++i) Frame();
    EXPECT_EQ(CreatureAttackTarget(npc), player);
    EXPECT_STREQ(State(), "Engage");

    // It closes in by the network: past the bend, never across the open corner.
    f32 nearestBend = 1e9f;
    int frames = 0;
    bool offNetwork = false;
    for (; frames < 600 && g_attacks == 0; ++frames) {
        Frame();
        const VuVec at = CreatureGetPosition(npc);
        nearestBend = std::min(nearestBend, std::hypot(at.x, at.z - 20.0f));
        if (!OnNetwork(at)) offNetwork = true;
    }
    ASSERT_GT(g_attacks, 0) << "no attack after " << frames << " frames";
    EXPECT_LT(nearestBend, 3.5f);
    EXPECT_FALSE(offNetwork);
    EXPECT_LT(CreatureGetPosition(npc).Sub(CreatureGetPosition(player)).Length(), 6.0f + 2.0f * CreatureGetRadius(npc));

    // It keeps attacking at its interval while it stands there (0.5 s on the
    // quarter-rate clock: every 2 s).
    const int before = g_attacks;
    for (int i = 0; i < 130; ++i) Frame();
    EXPECT_EQ(g_attacks - before, 2);

    // Struck, it breaks off and walks back along the network to its cover.
    npc->lastHitClock = g_levelState.levelTime;
    Frame();
    EXPECT_STREQ(State(), "Cover");
    const int atStrike = g_attacks;
    for (int i = 0; i < 600; ++i) Frame();
    EXPECT_EQ(g_attacks, atStrike);
    const VuVec at = CreatureGetPosition(npc);
    EXPECT_LT(std::hypot(at.x - 0.0f, at.z + 12.0f), 1.5f);
}

TEST_F(FightTest, AFrozenAiHoldsTheRobotWhereItStands) {
    ShellAiHooks h = g_shellAi;
    h.aiFrozen = [] { return 1; };
    ShellSetAiHooks(&h);
    for (int i = 0; i < 5; ++i) Frame();  // what it had under way settles
    const int attacks = g_attacks;
    const std::string state = State();
    const VuVec start = CreatureGetPosition(npc);
    for (int i = 0; i < 90; ++i) Frame();
    // Unfrozen it runs 6 m a second; frozen it only comes to rest.
    EXPECT_LT(CreatureGetPosition(npc).Sub(start).Length(), 0.15f);
    EXPECT_EQ(g_attacks, attacks);
    EXPECT_EQ(state, State());  // its script did not run
}

TEST_F(FightTest, GoToOriginWalksBackAndTurnsForItsTurnTime) {
    // Spawned at (0, -15), facing +x; now at the far end of the network.
    npc->spawnPosition = VuVec(0.0f, 0.0f, -15.0f);
    npc->tiltAngle = 16384;
    Place(npc, VuVec(20.0f, 1.0f, 20.0f));
    aiUpdatePathPosition(g_level, &npc->aiBody, &npc->ai, 255, 1);
    aiSetScript(g_level, nullptr, &npc->ai, nullptr, "Homing", nullptr, 0, nullptr, nullptr);
    int arrived = -1, done = -1;
    for (int f = 0; f < 900 && done < 0; ++f) {
        Frame();
        const VuVec at = CreatureGetPosition(npc);
        if (arrived < 0 && std::hypot(at.x, at.z + 15.0f) < 0.5f + 0.2f + 0.3f) arrived = f;
        // The state's actions have all run once GoToOrigin has finished.
        if (!npc->ai.action) done = f;
    }
    ASSERT_GE(arrived, 0) << "it never came back";
    ASSERT_GE(done, 0);
    EXPECT_NEAR(done - arrived, 30, 6);  // about one second of turning after it arrives
    // It turned toward the point 50 m out along its spawn heading.
    EXPECT_NEAR(npc->ai.scratch.actionFacePoint.x, 50.0f, 0.1f);
    EXPECT_NEAR(npc->ai.scratch.actionFacePoint.z, -15.0f, 0.1f);
}

}  // namespace
