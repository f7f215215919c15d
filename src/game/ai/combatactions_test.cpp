// The combat actions: when EngageOpponent fires and finishes, how a melee
// combo is planned and driven, the retreat's fire, and the single-shot,
// blocking and special-move rows.
#include "game/ai/combatactions.h"

#include <algorithm>

#include "game/ai/gameai_testkit.h"
#include "game/creatures/held/creaturesense.h"
#include "game/creatures/states/creaturestate.h"

namespace {

using gameaitest::GameAiManTest;

class CombatTest : public GameAiManTest {
protected:
    void SetUp() override {
        GameAiManTest::SetUp();
        PlacePlayer(VuVec(0.0f, 0.0f, 1.5f));
        npc = Npc(VuVec(0.0f, 0.0f, 0.0f));
        ASSERT_NE(npc, nullptr);
        // Within the default fire range: both radii and 1.0.
        ASSERT_LT(1.5f, CreatureGetRadius(npc) + CreatureGetRadius(player) + 1.0f);
    }
    // Frames at which the engage step asked for an attack, over n frames.
    std::vector<int> AttackFrames(const std::vector<std::string>& words, int n, int* finishedAt = nullptr) {
        std::vector<int> frames;
        if (finishedAt) *finishedAt = -1;
        for (int f = 0; f < n; ++f) {
            const int done = Call(AiActEngageOpponent, npc, words, f == 0);
            if (npc->inputRequests & (REQ_ATTACK | REQ_FIRE_LEFT)) frames.push_back(f);
            if (done) {
                if (finishedAt) *finishedAt = f;
                break;
            }
        }
        return frames;
    }
    Creature* npc = nullptr;
};

TEST_F(CombatTest, EngageFiresAtItsIntervalAndFinishesOnItsLastCountedShot) {
    npc->flags2 |= 0x10000;  // the full-rate fire clock
    int finished = 0;
    std::vector<int> shots = AttackFrames({"numshots=3", "fireinterval=0.5", "instant"}, 200, &finished);
    // Instant: the first chance; then every 0.5 s (15 frames).
    ASSERT_EQ(shots.size(), 3u);
    EXPECT_EQ(shots[0], 0);
    EXPECT_EQ(shots[1] - shots[0], 15);
    EXPECT_EQ(shots[2] - shots[1], 15);
    EXPECT_EQ(finished, shots[2]);
    // Without numshots it never finishes; without "instant" the first shot waits.
    shots = AttackFrames({"fireinterval=0.5"}, 200, &finished);
    EXPECT_EQ(finished, -1);
    ASSERT_GE(shots.size(), 10u);
    EXPECT_GT(shots[0], 0);
    // The quarter-rate clock without the full-rate bit: four times as long.
    npc->flags2 &= ~0x10000u;
    shots = AttackFrames({"fireinterval=0.5", "instant"}, 200);
    ASSERT_GE(shots.size(), 2u);
    EXPECT_NEAR(shots[1] - shots[0], 60, 1);
}

TEST_F(CombatTest, EngageNeedsTheRelationBitOrItsTargetAndTheFireRange) {
    npc->flags2 |= 0x10000;
    man->SetRelationBit(npc, player, false);
    man->attackSlots.Leave(&npc->attack);
    EXPECT_TRUE(AttackFrames({"instant"}, 60).empty());
    // The player chosen as its target: it strikes without the bit.
    man->attackSlots.Join(&npc->attack, &player->attack);
    EXPECT_FALSE(AttackFrames({"instant"}, 60).empty());
    man->attackSlots.Leave(&npc->attack);
    man->SetRelationBit(npc, player, true);
    PlacePlayer(VuVec(0.0f, 0.0f, 30.0f));  // beyond both radii and the 1.0 goal range
    EXPECT_TRUE(AttackFrames({"instant"}, 60).empty());
    EXPECT_FALSE(AttackFrames({"instant", "firerange=40"}, 60).empty());
}

TEST_F(CombatTest, EngageStaticRequestsNoMovementButStillFires) {
    npc->flags2 |= 0x10000;
    npc->targetAge = 5.0f;
    PlacePlayer(VuVec(0.0f, 0.0f, 8.0f));
    Call(AiActEngageOpponent, npc, {"static", "firerange=10", "instant"}, true);
    EXPECT_EQ(npc->ai.moveFlags & AI_MOVE_MODE_MASK, 0u);
    EXPECT_EQ(npc->ai.moveArg, 10000.0f);
    EXPECT_TRUE(npc->inputRequests & REQ_ATTACK);
    // Not static: it closes in on the opponent by a path request.
    Call(AiActEngageOpponent, npc, {"firerange=10"}, true);
    EXPECT_EQ(npc->ai.moveFlags & AI_MOVE_MODE_MASK, (u32)AI_MODE_PATH);
    EXPECT_EQ(npc->ai.faceTarget, &player->aiBody.position);
}

// The punch state as the melee states keep it: an attack asked for starts a
// punch or lands its next hit (progress bits 0x4, 0x8, 0x10); five frames
// without one end it.
struct Puncher {
    int hits = 0, idle = 0, punches = 0;
    void Step(Creature* c) {
        if (c->inputRequests & REQ_ATTACK) {
            if (!(c->flags4 & 0x1)) ++punches, hits = 0;
            c->flags4 |= 0x1 | (0x4u << std::min(hits++, 2));
            idle = 0;
        } else if ((c->flags4 & 0x1) && ++idle >= 5) {
            c->flags4 = 0;
        }
    }
};

TEST_F(CombatTest, ChainWithDelayRunsACombosThenWaitsOneCountedShot) {
    npc->flags2 |= 0x10000;
    Puncher punch;
    int finished = -1, lastPunchEnd = -1, gap = -1;
    for (int f = 0; f < 300 && finished < 0; ++f) {
        const bool wasPunching = npc->flags4 & 0x1;
        if (Call(AiActEngageOpponent, npc, {"chainwithdelay=0.5", "instant", "numshots=2"}, f == 0)) finished = f;
        const int before = punch.punches;
        punch.Step(npc);
        if (wasPunching && !(npc->flags4 & 0x1)) lastPunchEnd = f;
        if (punch.punches > before && before == 1) gap = f - lastPunchEnd;
    }
    // Two combos, each followed by half a second (15 frames) that counts a shot.
    EXPECT_NE(finished, -1);
    EXPECT_EQ(punch.punches, 2);
    EXPECT_NEAR(gap, 15, 2);
}

TEST_F(CombatTest, ComboPlansAKickFromAboveAndFinishersAtFullCharge) {
    defs[1]->abilities |= ABILITY_KICK;
    u16 plan = 0;
    npc->body.PlaceAt(VuVec(0.0f, 2.0f, 0.0f), 0);
    EXPECT_EQ(CreatureMeleeCombo(npc, player, &plan), 1);
    EXPECT_EQ(plan & MELEE_PLANNED, 1);
    EXPECT_TRUE(plan & MELEE_KICK);
    EXPECT_TRUE(npc->inputRequests & REQ_KICK);
    // Once the creature punches the kick counts done; out of the punch the combo is over.
    npc->flags4 |= 0x1;
    EXPECT_EQ(CreatureMeleeCombo(npc, player, &plan), 1);
    npc->flags4 = 0;
    EXPECT_EQ(CreatureMeleeCombo(npc, player, &plan), 0);
    EXPECT_EQ(plan & MELEE_PLANNED, 0);

    // Level ground and a full charge: three hits, and nine times in ten a slam finisher.
    npc->body.PlaceAt(VuVec(0.0f, 0.0f, 0.0f), 0);
    npc->chargeLevels[0] = npc->chargeLevels[1] = 1.0f;
    ASSERT_EQ(CreatureChargeLevel(npc), 1.0f);
    int finishers = 0;
    for (int i = 0; i < 200; ++i) {
        plan = 0;
        npc->inputRequests = 0;
        CreatureMeleeCombo(npc, player, &plan);
        EXPECT_EQ(plan & MELEE_PLANNED, 3);
        if (plan & MELEE_FINISHER) {
            ++finishers;
            EXPECT_EQ(npc->inputRequests & (REQ_SLAM | REQ_FINISHER), REQ_SLAM | REQ_FINISHER);
        }
    }
    EXPECT_GT(finishers, 160);
    EXPECT_LT(finishers, 200);
}

TEST_F(CombatTest, ComboOfTwoPunchesFollowsTheProgressBits) {
    u16 plan = 2;  // two planned, none done
    // Out of the punch state: the first punch is asked for.
    EXPECT_EQ(CreatureMeleeCombo(npc, player, &plan), 1);
    EXPECT_TRUE(npc->inputRequests & REQ_ATTACK);
    // In it with the first progress bit: one done, the second asked for.
    npc->flags4 = 0x1 | 0x4;
    npc->inputRequests = 0;
    EXPECT_EQ(CreatureMeleeCombo(npc, player, &plan), 1);
    EXPECT_EQ((plan & MELEE_DONE) >> 2, 1);
    EXPECT_TRUE(npc->inputRequests & REQ_ATTACK);
    // The second progress bit: two done; leaving the punch ends the combo.
    npc->flags4 = 0x1 | 0x8;
    EXPECT_EQ(CreatureMeleeCombo(npc, player, &plan), 1);
    EXPECT_EQ((plan & MELEE_DONE) >> 2, 2);
    npc->flags4 = 0;
    EXPECT_EQ(CreatureMeleeCombo(npc, player, &plan), 0);
}

TEST_F(CombatTest, RetreatWithoutAnIntervalFiresEveryFrameWhileStrafing) {
    npc->moveModeFlags |= AIC_STRAFE;
    int fired = 0;
    for (int f = 0; f < 10; ++f) {
        EXPECT_EQ(Call(AiActRetreat, npc, {"spread=0.3"}, f == 0), 0);
        if (npc->inputRequests & REQ_FIRE_LEFT) ++fired;
    }
    EXPECT_EQ(fired, 10);
    EXPECT_FLOAT_EQ(npc->fireSpread, 0.3f);
    npc->moveModeFlags &= ~AIC_STRAFE;
    Call(AiActRetreat, npc, {}, true);
    EXPECT_FALSE(npc->inputRequests & REQ_FIRE_LEFT);
}

TEST_F(CombatTest, SingleAttacksBlockingAndSpecialMoves) {
    struct Case {
        const char* word;
        u32 wanted;
    } cases[] = {{"slamkick", REQ_SLAM}, {"kick", REQ_ATTACK | REQ_KICK}, {"jump", REQ_JUMP}};
    for (const Case& k : cases) {
        EXPECT_EQ(Call(AiActDoAttack, npc, {k.word}, true), 1);
        EXPECT_EQ(npc->inputRequests, k.wanted) << k.word;
    }
    int kicks = 0;
    for (int i = 0; i < 100; ++i) {
        Call(AiActDoAttack, npc, {"jumporkick"}, true);
        EXPECT_TRUE(npc->inputRequests == (REQ_ATTACK | REQ_KICK) || npc->inputRequests == REQ_JUMP);
        if (npc->inputRequests & REQ_KICK) ++kicks;
    }
    EXPECT_GT(kicks, 30);
    EXPECT_LT(kicks, 70);

    // time=2 attackatend: 2 s of blocking, then one attack and done.
    const int done = RunUntilDone(AiActSetBlocking, npc, {"time=2", "attackatend"}, 200);
    EXPECT_NEAR(done, 60, 1);
    EXPECT_TRUE(npc->inputRequests & REQ_ATTACK);
    EXPECT_TRUE(npc->inputRequests & REQ_BLOCK_HELD);

    // holddowntime=max never finishes; a timed hold ends with the move.
    EXPECT_EQ(RunUntilDone(AiActSpecialMove, npc, {"holddowntime=max", "HoldBoom"}, 100), -1);
    EXPECT_TRUE(npc->inputRequests & REQ_SONIC_BOOM);
    npc->flags3 |= 0x8000;
    EXPECT_EQ(RunUntilDone(AiActSpecialMove, npc, {"holddowntime=0.5"}, 50), -1);
    npc->flags3 &= ~0x8000u;
    EXPECT_EQ(RunUntilDone(AiActSpecialMove, npc, {"holddowntime=0.5"}, 50), 1);
    EXPECT_EQ(npc->aiMemory.lastSpecialMoveTime > 0.0f, true);
}

TEST_F(CombatTest, TheWallLeaningGunnerAimsAndFiresOnlyWithFireIdZero) {
    int fired = 0;
    for (int f = 0; f < 120; ++f) {
        Call(AiActEngageOpponentWL, npc, {"FireId=1"}, f == 0);
        if (npc->inputRequests & REQ_FIRE_RIGHT) ++fired;
    }
    EXPECT_EQ(fired, 0);
    EXPECT_EQ(npc->tiltAngle, 14563);
    EXPECT_TRUE(npc->flags2 & 0x800);
    for (int f = 0; f < 120; ++f) {
        Call(AiActEngageOpponentWL, npc, {"FireId=0", "firetimemin=1", "firetimemax=1"}, f == 0);
        if (npc->inputRequests & REQ_FIRE_RIGHT) ++fired;
    }
    EXPECT_EQ(fired, 4);  // at once, then every second of the 4 s run
    EXPECT_EQ(npc->tiltAngle, -1820);
}

TEST_F(CombatTest, AttackPoiFiresAtAnyRangeWhileItsBitIsSet) {
    npc->combatMemory.interestPoint = VuVec(0.0f, 0.0f, 50.0f);
    int fired = 0;
    for (int f = 0; f < 60; ++f) {
        Call(AiActAttackPOI, npc, {}, f == 0);
        if (npc->inputRequests & REQ_FIRE_RIGHT) ++fired;
    }
    EXPECT_EQ(fired, 0);  // 50 m is beyond its fire range of 8
    EXPECT_TRUE(npc->flags3 & 0x10);
    EXPECT_EQ(npc->aimPoint.z, 50.0f);
    npc->combatMemory.interestFlags |= 0x100;
    std::vector<int> shots;
    for (int f = 0; f < 60; ++f) {
        Call(AiActAttackPOI, npc, {"fireinterval=0.5"}, f == 0);
        if (npc->inputRequests & REQ_FIRE_RIGHT) shots.push_back(f);
    }
    ASSERT_GE(shots.size(), 3u);
    EXPECT_NEAR(shots[0], 15, 1);
    EXPECT_NEAR(shots[1] - shots[0], 15, 1);
}

TEST_F(CombatTest, EngageWithPickupFinishesASecondAfterItCommits) {
    PhysObj candidate{};
    npc->combatMemory.pickupCandidate = &candidate;
    npc->heading = 32768;  // facing +z, toward the object below
    RigidBody* body = RigidBody::CreateBox(10.0f, VuVec(0.5f, 0.5f, 0.5f));
    VuMtx m;
    VxMtxSetTranslation(&m, VxVecTemp(0.0f, 0.0f, 1.5f));
    body->SetTransform(m);
    candidate.body = body;
    candidate.radius = 0.5f;
    Call(AiActEngageOpponentWithPickup, npc, {"acquirerange=1"}, true);
    EXPECT_TRUE(npc->inputRequests & REQ_PICKUP);  // near and faced: it commits at once
    // Whether or not the object was taken, a second later it is done.
    npc->combatMemory.pickupCandidate = nullptr;
    int done = -1;
    for (int f = 1; f < 100 && done < 0; ++f)
        if (Call(AiActEngageOpponentWithPickup, npc, {"acquirerange=1"}, false)) done = f;
    EXPECT_NEAR(done, 30, 1);
    delete body;
}

}  // namespace
