#include "game/creatures/creatureshellglue.h"

#include <cmath>
#include <memory>
#include <new>

#include "game/creatures/manager/creatman.h"
#include "game/creatures/base/creature_testkit.h"
#include "game/shell/creatureshooks.h"
#include "game/shell/levelheap.h"

namespace {

using creaturetest::CreatureTest;

class ShellGlueTest : public CreatureTest {
protected:
    static constexpr u32 kHeap = 8u << 20;
    void SetUp() override {
        CreatureTest::SetUp();
        heap = static_cast<u8*>(OsLowMemReserve(kHeap));
        ASSERT_NE(heap, nullptr);
        u8* cursor = heap;
        u8* end = heap + kHeap;
        man = new (LevelHeapAllocAt(&cursor, end, sizeof(CreatMan), true)) CreatMan(&cursor, &end);
        h = ShellCreatureHooks{};
        CreatureShellGlueFill(&h);
    }
    void TearDown() override {
        man->creatures = CreatureList{};  // the test's creatures are not the pool's
        man->~CreatMan();
        OsLowMemRelease(heap, kHeap);
        CreatureTest::TearDown();
    }
    // A creature of the manager's list.
    Creature* Listed(VuVec p) {
        Creature* c = Make(p);
        c->next = man->creatures.first;
        man->creatures.first = c;
        return c;
    }
    u8* heap = nullptr;
    CreatMan* man = nullptr;
    ShellCreatureHooks h{};
};

TEST_F(ShellGlueTest, NearestCreatureIsTheClosestStrictlyInsideTheRadius) {
    Creature* near = Listed(VuVec(3.0f, 1.0f, 0.0f));
    Listed(VuVec(6.0f, 1.0f, 0.0f));
    const VxVec at{0.0f, 1.0f, 0.0f};
    EXPECT_EQ(h.findNearestCreature(&at, 100.0f), near);
    EXPECT_EQ(h.findNearestCreature(&at, 9.0f), nullptr);  // at exactly the radius
    EXPECT_EQ(h.findNearestCreature(&at, 9.5f), near);
    const VxVec far{50.0f, 1.0f, 50.0f};
    EXPECT_EQ(h.findNearestCreature(&far, 100.0f), nullptr);
}

TEST_F(ShellGlueTest, CarriedOnlyWhileTheCaptorHoldsItInHand) {
    Creature* lifter = Make(VuVec(0.0f, 1.0f, 0.0f));
    Creature* victim = Make(VuVec(2.0f, 1.0f, 0.0f));
    EXPECT_EQ(h.carried(victim), 0);
    victim->captor = lifter;  // an electrocuter holds nothing in hand
    EXPECT_EQ(h.carried(victim), 0);
    lifter->heldBody = victim->body.rigidBody();
    lifter->heldObj = &victim->body.physObj;
    EXPECT_EQ(h.carried(victim), 1);
    // Thrown: the captor is kept, the hand is empty.
    lifter->heldBody = nullptr;
    lifter->heldObj = nullptr;
    EXPECT_EQ(h.carried(victim), 0);
    // What the hints read: the carried object only while carrying.
    lifter->heldBody = victim->body.rigidBody();
    lifter->heldObj = &victim->body.physObj;
    EXPECT_EQ(h.carriedObject(lifter), nullptr);
    lifter->carrying = 1;
    EXPECT_EQ(h.carriedObject(lifter), &victim->body.physObj);
}

TEST_F(ShellGlueTest, HeldEnergyRaisesTheCeilingAndTheEnergy) {
    Creature* c = Make(VuVec(0.0f, 1.0f, 0.0f), 1.0f, 1.0f, 100.0f);
    CreatureSetEnergy(c, 40.0f);
    h.holdEnergy(c, 32000.0f);
    EXPECT_EQ(c->maxEnergy, 32000.0f);
    EXPECT_EQ(c->body.physObj.maxEnergy, 32000);
    EXPECT_EQ(CreatureGetEnergy(c), 32000.0f);
    h.holdEnergy(c, NAN);  // refused whole
    EXPECT_EQ(c->maxEnergy, 32000.0f);
    EXPECT_EQ(CreatureGetEnergy(c), 32000.0f);
}

TEST_F(ShellGlueTest, TheRecordReadsAndWritesTheWorldAndMissionsAskFor) {
    Creature* c = Make(VuVec(0.0f, 1.0f, 0.0f));
    // A push: the body's velocity and the knock flag with its time.
    h.addVelocity(c, VuVec(0.0f, 5.0f, 0.0f), 1, 0.25f);
    EXPECT_EQ(c->body.velocity.y, 5.0f);
    EXPECT_TRUE(c->flags2 & CREATURE_KNOCK_REQUESTED);
    EXPECT_EQ(c->knockTime, 0.25f);
    // Killed is the record's down-for-good bit; pressed is this frame's word.
    EXPECT_EQ(h.creatureKilled(c), 0);
    c->flags2 |= CREATURE_DEAD;
    EXPECT_EQ(h.creatureKilled(c), 1);
    c->padButtons[0] = 0x40, c->padButtons[1] = 0x41;
    EXPECT_EQ(h.pressedButtons(c), 0x40u);
    // No definition: no index; no vehicle form: no aircraft, nothing flies.
    EXPECT_EQ(h.definitionIndex(c), -1);
    EXPECT_EQ(h.vehicleFormIsAircraft(c), 0);
    EXPECT_EQ(h.flyingAircraft(c), 0);
    // The animation request as the mission controller sets it.
    h.setAnimRequest(c, 0, 1, 5);
    EXPECT_EQ(c->animRequest.requestedAnim, 1);
    EXPECT_EQ(c->animRequest.flags, 5u);
    // The manager's angle word is the attack ring's arc width.
    h.setManagerAngle(8192);
    EXPECT_EQ(man->attackSlots.slotWidth, 8192u);
}

}  // namespace
