// The positioning and movement actions: circling and side steps with their
// limits and blocked turns, the personal locator, and the transformation,
// charge, Corvath and nearest-node rows.
#include "game/ai/positionactions.h"

#include <cmath>

#include "game/ai/gameai_testkit.h"
#include "game/ai/moveactions.h"
#include "game/creatures/manager/creaturestep.h"
#include "game/vehicles/actors/ddvehicle_testkit.h"
#include "game/vehicles/managers/vehicleform.h"
#include "gameapi/rigosdk/entities/rigidbody.h"
#include "vx2api/vxmath/vxtrig.h"

namespace {

using gameaitest::GameAiManTest;

class PositionTest : public GameAiManTest {
protected:
    void SetUp() override {
        GameAiManTest::SetUp();
        PlacePlayer(VuVec(0.0f, 0.0f, 0.0f));
        npc = Npc(VuVec(0.0f, 0.0f, -5.0f));
        ASSERT_NE(npc, nullptr);
    }
    // The owner moving the robot straight at its request at 8 m/s.
    static void Move(Creature* c) {
        VuVec at = CreatureGetPosition(c);
        VuVec d(c->ai.moveTarget.x - at.x, 0.0f, c->ai.moveTarget.z - at.z);
        const f32 len = d.Length(), step = 8.0f * kDt;
        if (len > step) d.ScaleAssign(step / len);
        c->body.PlaceAt(at.Add(d), c->heading);
        Sync(c);
    }
    f32 Bearing() {
        const VuVec at = CreatureGetPosition(npc);
        return std::atan2(at.x, at.z) * 180.0f / 3.14159265f;
    }
    Creature* npc = nullptr;
};

TEST(CloseStrafeAngle, TheSweptAngleCountsTheWayRound) {
    struct Case {
        f32 s;
        bool anti;
        f32 swept;
    } cases[] = {{-10.0f, false, 10.0f}, {-179.0f, false, 179.0f}, {170.0f, false, 190.0f}, {0.0f, false, 360.0f},
                 {10.0f, true, 10.0f},   {-170.0f, true, 190.0f},  {0.0f, true, 360.0f}};
    for (const Case& k : cases) EXPECT_FLOAT_EQ(CloseStrafeSwept(k.s, k.anti), k.swept) << k.s << " " << k.anti;
}

TEST_F(PositionTest, CloseStrafeCirclesHalfATurnAtItsRangeThenLeavesStrafeMode) {
    const f32 start = Bearing();
    f32 widest = 0.0f;
    int done = -1;
    for (int f = 0; f < 600 && done < 0; ++f) {
        if (Call(AiActCloseStrafe, npc, {"AntiClockwise"}, f == 0)) done = f;
        if (f > 30) widest = std::max(widest, std::fabs(CreatureGetPosition(npc).Length() - 5.0f));
        if (done < 0) {
            EXPECT_TRUE(npc->moveModeFlags & AIC_STRAFE);
        }
        Move(npc);
    }
    ASSERT_GT(done, 0);
    EXPECT_FALSE(npc->moveModeFlags & AIC_STRAFE);
    f32 turned = std::fabs(Bearing() - start);
    if (turned > 180.0f) turned = 360.0f - turned;
    EXPECT_GT(turned, 160.0f);  // about half a turn round the opponent
    EXPECT_LT(widest, 1.0f);    // at the range of 5
}

TEST_F(PositionTest, CloseStrafeEndsOnItsTimeAndAfterTwoBlocks) {
    // Standing still: the angle hardly grows, the time ends it.
    EXPECT_NEAR(RunUntilDone(AiActCloseStrafe, npc, {"time=2"}, 200), 60, 1);
    // Blocked: the first block turns it round, the second ends it.
    Call(AiActCloseStrafe, npc, {"AntiClockwise"}, true);
    npc->blockedTime = 0.3f;
    EXPECT_EQ(Call(AiActCloseStrafe, npc, {}, false), 0);
    const VxVec turned = npc->ai.moveTarget;
    EXPECT_GT(turned.x, 0.0f);  // now clockwise: the target swings to +x
    EXPECT_EQ(Call(AiActCloseStrafe, npc, {}, false), 0);  // 0.3 is within the second threshold
    npc->blockedTime = 0.5f;
    EXPECT_EQ(Call(AiActCloseStrafe, npc, {}, false), 1);
    EXPECT_FALSE(npc->moveModeFlags & AIC_STRAFE);
    // The drawn limit lies between its bounds; MinAngle alone keeps 180.
    for (int i = 0; i < 20; ++i) {
        npc->blockedTime = 0.0f;
        const int frames = RunUntilDone(AiActCloseStrafe, npc, {"MinAngle=90", "MaxAngle=91"}, 600, Move);
        EXPECT_GT(frames, 0);
    }
}

TEST_F(PositionTest, MoveSidewaysStepsThreeMetresToTheSideOfItsHeading) {
    npc->heading = 0;  // facing -z: the side is -x
    const VuVec start = CreatureGetPosition(npc);
    const int done = RunUntilDone(AiActMoveSideways, npc, {}, 200, Move);
    ASSERT_GT(done, 0);
    const VuVec moved = CreatureGetPosition(npc).Sub(start);
    EXPECT_NEAR(moved.Length(), 3.0f, 0.3f);
    EXPECT_LT(moved.x, -2.5f);
    EXPECT_FALSE(npc->moveModeFlags & AIC_STRAFE);
    // The drawn step lies between MinDist and MaxDist.
    const VuVec again = CreatureGetPosition(npc);
    RunUntilDone(AiActMoveSideways, npc, {"MinDist=5", "MaxDist=6"}, 200, Move);
    const f32 step = CreatureGetPosition(npc).Sub(again).Length();
    EXPECT_GE(step, 5.0f);
    EXPECT_LE(step, 6.3f);
}

TEST_F(PositionTest, SetLocatorWithoutAnOpponentTakesTheRobotsOwnPlace) {
    npc->ai.opponent = nullptr;
    npc->ai.pathPoint = VxVec{1.0f, 2.0f, 3.0f};
    EXPECT_EQ(Call(AiActGameSetLocator, npc, {"opponent"}, true), 1);
    ASSERT_EQ(npc->ai.currentLocator, &npc->aiMemory.personalLocator);
    EXPECT_STREQ(npc->ai.currentLocator->name, "CreaturePos");
    EXPECT_EQ(npc->ai.currentLocator->position.z, 3.0f);
    // With an opponent, the opponent's place.
    npc->ai.opponent = &player->aiBody;
    player->ai.pathPoint = VxVec{7.0f, 0.0f, 8.0f};
    Call(AiActGameSetLocator, npc, {"opponent"}, true);
    EXPECT_EQ(npc->ai.currentLocator->position.x, 7.0f);
}

TEST_F(PositionTest, TransformRequestsOnlyWhatTheFormNeeds) {
    // A robot time is kept and nothing transforms.
    EXPECT_EQ(Call(AiActTransform, npc, {"car", "robottime=4"}, true), 1);
    EXPECT_EQ(npc->robotTime, 4.0f);
    EXPECT_EQ(npc->inputRequests, 0u);
    // Already in its first vehicle form: "car" asks nothing and never finishes.
    npc->flags |= AIC_VEHICLE_MODE;
    npc->vehicleFormSelector = 0;
    for (int f = 0; f < 10; ++f) {
        EXPECT_EQ(Call(AiActTransform, npc, {"car"}, f == 0), 0);
        EXPECT_EQ(npc->inputRequests & (REQ_TRANSFORM | REQ_TRANSFORM_SECOND), 0u);
    }
    EXPECT_EQ(Call(AiActTransform, npc, {"car", "untildone"}, true), 1);
    // In robot form the robot asks to transform until it is done.
    npc->flags &= ~AIC_VEHICLE_MODE;
    EXPECT_EQ(Call(AiActTransform, npc, {"car", "untildone"}, true), 0);
    EXPECT_TRUE(npc->inputRequests & REQ_TRANSFORM);
    EXPECT_EQ(Call(AiActTransform, npc, {}, true), 0);  // back to robot: already a robot, nothing asked
    EXPECT_EQ(npc->inputRequests & REQ_TRANSFORM, 0u);
}

TEST_F(PositionTest, InstantTransformTakesTheFormItNames) {
    // A robot with two vehicle forms, each a car of its own.
    RigidBody* bodies[2] = {RigidBody::CreateBox(1000.0f, VuVec(1.0f, 0.5f, 2.0f)),
                            RigidBody::CreateBox(1000.0f, VuVec(1.0f, 0.5f, 2.0f))};
    TestVehicle cars[2] = {TestVehicle(bodies[0]), TestVehicle(bodies[1])};
    VehicleForm forms[2];
    for (int i = 0; i < 2; ++i) forms[i].vehicle = &cars[i].vehicle;
    npc->vehicleForm1 = &forms[0];
    npc->vehicleForm2 = &forms[1];
    npc->flags |= CREATURE_HAS_VEHICLE_FORM;
    const VuVec robotAt = CreatureGetPosition(npc);
    // "secondary instant": the second form, driven at once where the robot stood.
    EXPECT_EQ(Call(AiActTransform, npc, {"secondary", "instant"}, true), 1);
    EXPECT_TRUE(npc->flags & AIC_VEHICLE_MODE);
    EXPECT_EQ(npc->vehicleFormSelector, 1);
    EXPECT_EQ(CreatureGetVehicleForm(npc), &forms[1]);
    EXPECT_TRUE(cars[1].vehicle.IsActive());
    EXPECT_FALSE(cars[0].vehicle.IsActive());
    EXPECT_EQ(npc->stateNumber, 14);
    EXPECT_NEAR(bodies[1]->transform.m[12], robotAt.x, 1e-3f);
    EXPECT_NEAR(bodies[1]->transform.m[14], robotAt.z, 1e-3f);
    // Asked again it stays as it is, and "untildone" finds it reached.
    EXPECT_EQ(Call(AiActTransform, npc, {"secondary", "instant"}, true), 1);
    EXPECT_TRUE(cars[1].vehicle.IsActive());
    EXPECT_FALSE(cars[0].vehicle.IsActive());
    EXPECT_EQ(Call(AiActTransform, npc, {"secondary", "untildone"}, true), 1);
    // "car instant" from the second form: the first drives where the second
    // stood, and the second is put away.
    bodies[1]->transform.m[12] += 5.0f;
    const VuVec secondAt(bodies[1]->transform.m[12], bodies[1]->transform.m[13], bodies[1]->transform.m[14]);
    EXPECT_EQ(Call(AiActTransform, npc, {"car", "instant"}, true), 1);
    EXPECT_TRUE(npc->flags & AIC_VEHICLE_MODE);
    EXPECT_EQ(npc->vehicleFormSelector, 0);
    EXPECT_EQ(CreatureGetVehicleForm(npc), &forms[0]);
    EXPECT_TRUE(cars[0].vehicle.IsActive());
    EXPECT_FALSE(cars[1].vehicle.IsActive());
    EXPECT_NEAR(bodies[0]->transform.m[12], secondAt.x, 1e-3f);
    EXPECT_NEAR(bodies[0]->transform.m[14], secondAt.z, 1e-3f);
    EXPECT_EQ(Call(AiActTransform, npc, {"car", "untildone"}, true), 1);
    // "instant" alone: a robot again, the form put away.
    EXPECT_EQ(Call(AiActTransform, npc, {"instant"}, true), 1);
    EXPECT_FALSE(npc->flags & AIC_VEHICLE_MODE);
    EXPECT_FALSE(cars[0].vehicle.IsActive());
    EXPECT_FALSE(cars[1].vehicle.IsActive());
    // Without a second form, "secondary instant" drives the first.
    npc->vehicleForm2 = nullptr;
    EXPECT_EQ(Call(AiActTransform, npc, {"secondary", "instant"}, true), 1);
    EXPECT_TRUE(npc->flags & AIC_VEHICLE_MODE);
    EXPECT_TRUE(cars[0].vehicle.IsActive());
    CreatureSwitchToRobot(npc);
    npc->vehicleForm1 = nullptr;
    npc->flags &= ~CREATURE_HAS_VEHICLE_FORM;
    for (RigidBody* b : bodies) delete b;
}

TEST_F(PositionTest, ChargeCorvathAndNearestNodeRows) {
    // Only the charging kinds charge.
    EXPECT_EQ(Call(AiActSpecialCharge, npc, {}, true), 1);
    EXPECT_EQ(Call(AiActCorvathShoot, npc, {}, true), 1);
    npc->characterKind = KIND_CORVATH;
    for (int f = 0; f < 30; ++f) {
        EXPECT_EQ(Call(AiActSpecialCharge, npc, {"range=3"}, f == 0), 0);
        EXPECT_TRUE(npc->inputRequests & REQ_SPECIAL_CHARGE);
    }
    // The Corvath gunner at exactly its range does not fire; inside it does.
    int fired = 0;
    for (int f = 0; f < 60; ++f) {
        Call(AiActCorvathShoot, npc, {"range 5"}, f == 0);
        if (npc->inputRequests & REQ_FIRE_RIGHT) ++fired;
    }
    EXPECT_EQ(fired, 0);
    for (int f = 0; f < 60; ++f) {
        Call(AiActCorvathShoot, npc, {"range 6"}, f == 0);
        if (npc->inputRequests & REQ_FIRE_RIGHT) {
            ++fired;
            EXPECT_TRUE(npc->inputRequests & REQ_ALL_WEAPONS);
        }
    }
    EXPECT_GT(fired, 0);
    // The nearest-node run starts with 5 s in its node phase (no network:
    // no request), then heads for the attack target.
    man->attackSlots.Join(&npc->attack, &player->attack);
    int nodePhase = 0;
    for (int f = 0; f < 160; ++f) {
        Call(AiActGoToNearestNode, npc, {}, f == 0);
        if ((npc->ai.moveFlags & AI_MOVE_MODE_MASK) == AI_MODE_DIRECT) break;
        ++nodePhase;
    }
    EXPECT_NEAR(nodePhase, 150, 1);
}

}  // namespace
