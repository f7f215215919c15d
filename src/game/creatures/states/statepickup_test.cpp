/*
 * Drives the pick-up state frame by frame, with one crate, or a second robot, as the thing to
 * grab. What the state finds and whether it is in reach come from two static values behind the
 * grab services, so a case sets those, requests a pick-up and runs frames until a flag bit or a
 * state change shows the outcome. The waiting loops stop after 40 frames, so a stuck state fails
 * an expectation instead of hanging. Where a load must reach the hands, the test writes heldBody
 * itself.
 */
#include "game/creatures/states/statepickup.h"

#include "game/creatures/held/creaturepickup.h"
#include "game/creatures/states/creaturestate_testkit.h"
#include "gameapi/rigosdk/entities/rigidbody.h"

namespace {

using statetest::StateTest;

class PickupStateTest : public StateTest {
protected:
    void SetUp() override {
        StateTest::SetUp();
        // Abilities and animations are in place before Start, because Move's entry reads the
        // abilities.
        Abilities(ABILITY_PICKUP_BLOCK | ABILITY_PICKUP_SMALL);
        for (const CarryRecord* r : {&g_carryBlock, &g_carrySmall})
            Give({r->startAnim, r->liftAnim, r->failAnim, r->throwAnim, r->dropAnim, r->idleAnim, r->walkAnim});
        crate = RigidBody::CreateBox(50.0f, VuVec(0.5f, 0.5f, 0.5f));
        crateRecord.Init(crate, PHYSOBJ_KIND_PLAIN, 217, "CRATE");
        // Links the body back to its record; the state's size check goes from body to record.
        crate->userWord = reinterpret_cast<uintptr_t>(&crateRecord);
        // The services are plain function pointers, so their lambdas can't capture the fixture and
        // read statics. Statics outlive a test, hence the reset here.
        s_target = nullptr;
        s_reach = 1;
        g_creatureStateServices.CreatureFindGrabTarget = [](Creature*, u8) { return s_target; };
        g_creatureStateServices.CreatureInGrabReach = [](Creature*, RigidBody*) { return s_reach; };
        Start();
    }
    // Detaches the crate before deleting it, so the base tear-down finds no dangling heldBody.
    void TearDown() override {
        c->heldBody = nullptr;
        c->carrying = 0;
        delete crate;
        StateTest::TearDown();
    }
    // Valid only while the pick-up state is current, as the cast is unchecked.
    u32 Flags() const { return static_cast<CreatureStatePickup*>(c->currentState)->Flags(); }
    static RigidBody* s_target;
    static u8 s_reach;
    RigidBody* crate = nullptr;
    PhysObj crateRecord{};
};
RigidBody* PickupStateTest::s_target;
u8 PickupStateTest::s_reach;

TEST_F(PickupStateTest, NothingToLiftPlaysTheBlockStartAndFail) {
    Frame(REQUEST_PICKUP);
    ASSERT_EQ(State(), STATE_PICKUP);
    EXPECT_EQ(c->loco.carryRecord, &g_carryBlock);
    Frame();
    EXPECT_EQ(c->requestedAnim, g_carryBlock.startAnim);
    for (int i = 0; i < 40 && !(Flags() & 0x20); ++i) Frame();
    EXPECT_EQ(c->requestedAnim, g_carryBlock.failAnim);
    for (int i = 0; i < 40 && State() == STATE_PICKUP; ++i) Frame();
    EXPECT_EQ(State(), STATE_MOVE);
    EXPECT_EQ(c->carrying, 0);
}

TEST_F(PickupStateTest, ACandidateOfTheWrongSizeClassFails) {
    crateRecord.flags2 = (crateRecord.flags2 & ~PHYSOBJ_F2_HOLD_TYPE) | CARRY_SIZE_SMALL;
    s_target = crate;
    Frame(REQUEST_PICKUP);
    ASSERT_EQ(State(), STATE_PICKUP);
    EXPECT_EQ(c->loco.carryRecord, &g_carrySmall);
    // Between the choice and the lift the object turned out a block.
    crateRecord.flags2 = (crateRecord.flags2 & ~PHYSOBJ_F2_HOLD_TYPE) | CARRY_SIZE_BLOCK;
    // 0x60 joins failed (0x20) and lifting (0x40), so the loop ends on either outcome and the
    // expectations tell which.
    for (int i = 0; i < 40 && !(Flags() & 0x60); ++i) Frame();
    EXPECT_TRUE(Flags() & 0x20);
    EXPECT_FALSE(Flags() & 0x40);
}

TEST_F(PickupStateTest, LiftsAndCarriesThenThrowsReleasingPastAFifth) {
    crateRecord.flags2 = (crateRecord.flags2 & ~PHYSOBJ_F2_HOLD_TYPE) | CARRY_SIZE_BLOCK;
    s_target = crate;
    Frame(REQUEST_PICKUP);
    ASSERT_EQ(State(), STATE_PICKUP);
    // The lifting bit appears once the start animation is done and the crate has passed the size
    // and reach checks.
    for (int i = 0; i < 40 && !(Flags() & 0x40); ++i) Frame();
    ASSERT_TRUE(Flags() & 0x40);
    c->heldBody = crate;  // the held-object code takes it into the hands
    for (int i = 0; i < 40 && State() == STATE_PICKUP; ++i) Frame();
    ASSERT_EQ(State(), STATE_MOVE);
    EXPECT_EQ(c->carrying, 1);
    EXPECT_EQ(c->loco.attackState, STATE_PICKUP);
    EXPECT_EQ(c->loco.idleAnim, g_carryBlock.idleAnim);

    Frame(REQUEST_ATTACK);  // with a load, the attack throws it
    ASSERT_EQ(State(), STATE_PICKUP);
    bool early = false;
    for (int i = 0; i < 40 && !(c->flags2 & CREATURE_THROW_HELD); ++i) {
        if (StatePlaying(c, g_carryBlock.throwAnim) && StateProgress(c) <= 0.2f && (c->flags2 & CREATURE_THROW_HELD))
            early = true;
        Frame();
    }
    EXPECT_FALSE(early);
    EXPECT_TRUE(c->flags2 & CREATURE_THROW_HELD);
    // The release must come past a fifth of the throw animation.
    EXPECT_GT(StateProgress(c), 0.2f);
}

TEST_F(PickupStateTest, GrabbingARobotHoldsItWithThisCreatureAsItsHolder) {
    Creature* other = Make(VuVec(0.0f, 0.0f, -2.0f));
    other->characterDef = def.get();
    other->characterKind = KIND_WEXBOLT;
    other->stateFactory = CreatureStateFactoryFor(KIND_WEXBOLT);
    other->transitionMaskSource = TRANS_ALL;
    CreatureSetState(other, STATE_MOVE, nullptr);
    // Grabbing a robot needs the whole chain: userWord leads from the body to its physObj, and
    // owner from there to the creature.
    other->body.physObj.owner = other;
    s_target = other->body.rigidBody();
    other->body.rigidBody()->userWord = reinterpret_cast<uintptr_t>(&other->body.physObj);
    Frame(REQUEST_PICKUP);
    ASSERT_EQ(State(), STATE_PICKUP);
    // The lifting bit is set in the same call that puts the other robot into its held state, so
    // both can be checked right after.
    for (int i = 0; i < 40 && !(Flags() & 0x40); ++i) Frame();
    EXPECT_EQ(other->stateNumber, STATE_PICKED_UP);
    EXPECT_EQ(other->captor, c);
}

}  // namespace
