/*
 * Tests the life of a pickup: choosing an object, grabbing it, carrying it in the hand, and
 * dropping or throwing it. The fixture builds one robot with its own character definition and
 * fills a real physics scene with crates whose size, mass and weight class a test picks. Most
 * tests grab a crate directly, call the drop, throw or per-frame update, and then read the crate's
 * velocity, flags and scene membership. The fixture owns the crates and their bodies, so a test
 * that frees a body must null the pointer.
 */
#include "game/creatures/held/creaturepickup.h"

#include <cmath>
#include <memory>
#include <vector>

#include "chardef/characterdef.h"
#include "game/creatures/base/creature_testkit.h"
#include "game/creatures/held/creatureheld.h"
#include "game/creatures/creaturesinstall.h"
#include "game/shell/hudhooks.h"
#include "game/vehicles/actors/ddvehicle_testkit.h"
#include "game/world/records/physobj.h"
#include "game/world/state/physpairs.h"
#include "gameapi/rigosdk/entities/rigidmass.h"

namespace {

using creaturetest::CreatureTest;

class PickupTest : public CreatureTest {
protected:
    void SetUp() override {
        CreatureTest::SetUp();
        def = std::make_unique<CharacterDef>();
        def->throwScale = 1.0f;
        def->abilities = ABILITY_PICKUP_BLOCK | ABILITY_PICKUP_POLE | ABILITY_PICKUP_SMALL;
        def->blockDropObjectVelocity = VxVec4{0.0f, 2.0f, -5.0f, 0.0f};
        robot = Make(VuVec(0.0f, 2.0f, 0.0f));  // held clear of the slab: the throw's line check
        robot->characterDef = def.get();
        robot->reachScale = 1.0f;
        // The counter outlives a test, so it is reset here; the first drop of each test then gets
        // serial 1.
        CreatureSetSpawnCounter(0);
    }
    // The hand is emptied before the bodies are deleted, so the robot keeps no pointer to a freed
    // one. Held crates are out of the scene already, which is why the flag is checked before the
    // removal, and deleting a null body does nothing.
    void TearDown() override {
        robot->heldBody = nullptr;
        for (auto& o : objects) {
            if (o->body && (o->body->flags & BODY_IN_SCENE)) scene->RemoveBody(o->body);
            delete o->body;
        }
        objects.clear();
        CreatureTest::TearDown();
    }
    // A crate of the given half size and mass; the robot faces -Z.
    PhysObj* Crate(VuVec p, f32 half = 0.5f, f32 mass = 50.0f, u8 weightClass = 0) {
        RigidBody* b = RigidBody::CreateBox(mass, VuVec(half, half, half));
        VuMtx m = VxMtxIdentity;
        m.SetTrans(p);
        b->SetTransform(m);
        // Each object has its own allocation, so the address stored in the body's userWord stays
        // good when the vector grows.
        objects.push_back(std::make_unique<PhysObj>());
        PhysObj* o = objects.back().get();
        *o = PhysObj{};
        o->Init(b, PHYSOBJ_KIND_MANAGED, 217, "crate");
        // Replaces the hold type after Init and leaves the other bits of the byte alone.
        o->flags2 = (u8)((o->flags2 & ~PHYSOBJ_F2_HOLD_TYPE) | weightClass);
        b->userWord = reinterpret_cast<uintptr_t>(o);
        EXPECT_TRUE(scene->AddBody(b));
        return o;
    }
    static VuVec Pos(const RigidBody* b) { return VuVec(b->transform.m[12], b->transform.m[13], b->transform.m[14]); }

    std::unique_ptr<CharacterDef> def;
    Creature* robot = nullptr;
    std::vector<std::unique_ptr<PhysObj>> objects;
};

TEST_F(PickupTest, GrabTargetIsInFrontAndTheLargerOneWins) {
    // The largest crate of the three and no farther off than the others, yet it must lose, because
    // the robot faces -Z and it lies at +Z.
    PhysObj* behind = Crate(VuVec(0.0f, 2.0f, 4.0f), 1.0f);
    PhysObj* small = Crate(VuVec(0.8f, 2.0f, -4.0f), 0.3f);
    EXPECT_EQ(CreatureFindGrabTarget(robot, 0), small->body);
    // The mirror image of the small crate's place, so distance and angle are equal and size alone
    // decides.
    PhysObj* large = Crate(VuVec(-0.8f, 2.0f, -4.0f), 0.6f);
    EXPECT_EQ(CreatureFindGrabTarget(robot, 0), large->body);
    // A recent hit makes a small object worth more than the large one.
    small->damageCooldown = PHYSOBJ_DAMAGE_COOLDOWN;
    EXPECT_EQ(CreatureFindGrabTarget(robot, 0), small->body);
    (void)behind;
    robot->flags |= CREATURE_VEHICLE_FORM;
    EXPECT_EQ(CreatureFindGrabTarget(robot, 0), nullptr);
}

TEST_F(PickupTest, WhatMayBeGrabbed) {
    PhysObj* o = Crate(VuVec(0.0f, 2.0f, -3.0f));
    EXPECT_TRUE(CreatureCanGrab(o->body));
    o->flags0 |= 1;  // never
    EXPECT_FALSE(CreatureCanGrab(o->body));
    // The pickup mode is a field, not a single flag: the old value is masked out before 2 is
    // written.
    o->flags0 = (u8)((o->flags0 & ~PHYSOBJ_F0_PICKUP_MODE) | 2);  // only while loose
    o->body->SetFrozen(true);
    EXPECT_FALSE(CreatureCanGrab(o->body));
    o->body->SetFrozen(false);
    EXPECT_TRUE(CreatureCanGrab(o->body));
    TestVehicle car;
    car.SetWrecked(true);
    o->vehicle = &car.vehicle;
    EXPECT_FALSE(CreatureCanGrab(o->body));
    car.SetActive(true), car.SetWrecked(false);
    EXPECT_TRUE(CreatureCanGrab(o->body));
    // The object outlives the car, which is local to this test, so the link must not be left
    // behind.
    o->vehicle = nullptr;
    // Another robot only while it is held down.
    Creature* other = Make(VuVec(0.0f, 1.0f, -3.0f));
    EXPECT_FALSE(CreatureCanGrab(other->body.rigidBody()));
    other->flags2 |= CREATURE_HELD_DOWN;
    EXPECT_TRUE(CreatureCanGrab(other->body.rigidBody()));
    // Too far, or unliftable: out of reach.
    EXPECT_EQ(CreatureInGrabReach(robot, o->body), 1);
    o->flags2 |= HELD_F2_UNLIFTABLE;
    EXPECT_EQ(CreatureInGrabReach(robot, o->body), 0);
    PhysObj* far = Crate(VuVec(0.0f, 2.0f, -9.0f));
    EXPECT_EQ(CreatureInGrabReach(robot, far->body), 0);
    // A refused grab reports 0 and leaves the hands empty.
    EXPECT_EQ(CreatureGrab(robot, far->body), 0);
    EXPECT_EQ(robot->heldBody, nullptr);
}

TEST_F(PickupTest, HeldObjectLeavesTheSceneAndFollowsTheHand) {
    PhysObj* o = Crate(VuVec(0.0f, 2.0f, -3.0f));
    o->score.pickup = 0;
    EXPECT_EQ(CreatureHoldValue(robot), 0.0f);  // holding nothing
    ASSERT_EQ(CreatureGrab(robot, o->body), 1);
    EXPECT_EQ(robot->heldBody, o->body);
    EXPECT_TRUE(o->IsHeld());
    EXPECT_FALSE(o->body->flags & BODY_IN_SCENE);
    EXPECT_EQ(robot->holdBlendTime, 1.0f);
    // Overwrites the identity that the grab left, so the object should settle 0.5 above the hand:
    // 3.0 + 0.5 = 3.5.
    robot->heldMatrix.SetTrans(VxVec{0.0f, 0.5f, 0.0f});
    VuMtx hand = VxMtxIdentity;
    hand.SetTrans(VxVec{1.0f, 3.0f, -1.0f});
    // The first frames of the blend leave the object between where it was
    // and the hand.
    for (int f = 0; f < 3; ++f) CreatureUpdateHeld(robot, hand);
    const VuVec mid = Pos(o->body);
    EXPECT_GT(mid.x, 0.01f);
    EXPECT_LT(mid.x, 0.5f);
    // With the three frames before, 45 in all, after which the blend must be over and the hold
    // time must be 45 frames.
    for (int f = 0; f < 42; ++f) CreatureUpdateHeld(robot, hand);
    EXPECT_NEAR(Pos(o->body).x, 1.0f, 1e-4f);
    EXPECT_NEAR(Pos(o->body).y, 3.5f, 1e-4f);
    EXPECT_NEAR(Pos(o->body).z, -1.0f, 1e-4f);
    EXPECT_NEAR(robot->holdTime, 45 * kDt, 1e-4f);
    EXPECT_NEAR(CreatureHoldValue(robot), 45 * kDt, 1e-4f);  // what a car's bail-out reads
    // The hand moves on: the object keeps to it.
    hand.SetTrans(VxVec{-2.0f, 4.0f, 0.0f});
    // One frame is enough to follow the hand now that no blend is left.
    CreatureUpdateHeld(robot, hand);
    EXPECT_NEAR(Pos(o->body).x, -2.0f, 1e-4f);
    EXPECT_NEAR(Pos(o->body).y, 4.5f, 1e-4f);
}

TEST_F(PickupTest, AGrabScoresTheObjectsPointsOnceByItsCategory) {
    // Static, because the hook is a lambda without captures; it therefore keeps its contents
    // between cases and is cleared at the start of each.
    static std::vector<s32> feats;
    // The hooks are global, so they are put back at the end for the tests that follow.
    const ShellHudHooks saved = g_shellHud;
    g_shellHud.gabiReward = [](s32 code) { feats.push_back(code); };
    // A destruction award shows its feat (code 6); objects of a point
    // category of 2 or more score silently (code 0).
    struct Case {
        s16 category;
        s32 code;
    } cases[] = {{0, 6}, {1, 6}, {2, 0}, {7, 0}};
    for (const Case& k : cases) {
        feats.clear();
        PhysObj* o = Crate(VuVec(0.0f, 2.0f, -3.0f));
        o->score.pickup = 40;
        o->score.unnamed1 = k.category;
        const s32 before = g_gameState.score;
        ASSERT_EQ(CreatureGrab(robot, o->body), 1);
        EXPECT_EQ(g_gameState.score - before, 40) << k.category;
        EXPECT_EQ(o->score.pickup, 0);
        // The hands must be empty before the same crate can be lifted a second time.
        CreatureDropHeld(robot, 0);
        ASSERT_EQ(CreatureGrab(robot, o->body), 1);  // cleared: nothing the second time
        EXPECT_EQ(g_gameState.score - before, 40);
        CreatureDropHeld(robot, 0);
        // Exactly one code in the list also shows that the second grab announced nothing.
        EXPECT_EQ(feats, std::vector<s32>{k.code}) << k.category;
    }
    g_shellHud = saved;
}

// Two conditions must hold before the object falls out: its energy is at the floor and its
// detonation timer no longer runs. Each of the first two steps leaves one of them unmet.
TEST_F(PickupTest, DestroyedInTheHandsFallsOutOnceItsBlastIsOverButNotAtZeroEnergy) {
    PhysObj* o = Crate(VuVec(0.0f, 2.0f, -3.0f));
    ASSERT_EQ(CreatureGrab(robot, o->body), 1);
    o->detonationTimer = -1;
    o->energy = 0.0f;
    CreatureUpdateHeld(robot, VxMtxIdentity);
    EXPECT_EQ(robot->heldBody, o->body);
    // Destroyed and about to go off: still in the hands.
    o->energy = PHYSOBJ_ENERGY_FLOOR;
    o->detonationTimer = 20;
    CreatureUpdateHeld(robot, VxMtxIdentity);
    EXPECT_EQ(robot->heldBody, o->body);
    o->detonationTimer = -1;
    CreatureUpdateHeld(robot, VxMtxIdentity);
    EXPECT_EQ(robot->heldBody, nullptr);
}

TEST_F(PickupTest, AFreedObjectIsLetGoWithoutReadingItsBody) {
    PhysObj* o = Crate(VuVec(0.0f, 2.0f, -3.0f));
    ASSERT_EQ(CreatureGrab(robot, o->body), 1);
    // Set by hand to show that letting go of the freed object clears it as well.
    robot->carrying = 1;
    // What the physics-object manager does when it frees an object.
    delete o->body;
    // The null body is how the robot can tell that the object is gone. It also keeps TearDown from
    // deleting the body twice.
    o->body = nullptr;
    CreatureUpdateHeld(robot, VxMtxIdentity);
    EXPECT_EQ(robot->heldBody, nullptr);
    EXPECT_EQ(robot->carrying, 0);
    // With nothing held, a drop does nothing and a throw reports true, and neither leaves a thrown
    // body behind.
    CreatureDropHeld(robot, 1);
    EXPECT_TRUE(CreatureThrowAt(robot, 0.0f));
    EXPECT_EQ(robot->thrownBody, nullptr);
}

TEST_F(PickupTest, DropReturnsTheObjectAndExcludesTheThrowerForAWhile) {
    PhysObj* o = Crate(VuVec(0.0f, 2.0f, -3.0f));
    ASSERT_EQ(CreatureGrab(robot, o->body), 1);
    CreatureDropHeld(robot, 1);
    EXPECT_EQ(robot->heldBody, nullptr);
    EXPECT_EQ(robot->thrownBody, o->body);
    EXPECT_TRUE(o->body->flags & BODY_IN_SCENE);
    EXPECT_FALSE(o->IsHeld());
    EXPECT_EQ(o->serial, 1u);  // the next spawn number
    // The block drop velocity in the robot's frame (identity here).
    EXPECT_NEAR(o->body->mass->linearVelocity.y, 2.0f, 1e-5f);
    EXPECT_NEAR(o->body->mass->linearVelocity.z, -5.0f, 1e-5f);
    EXPECT_TRUE(PhysCollisionIgnored(o->body, robot->body.rigidBody()));
    // 0.01 s of exclusion, then the check waits one more frame past zero.
    int frames = 0;
    while (robot->thrownBody && frames < 10) CreatureUpdateThrownExclusion(robot), ++frames;
    // The bound of 10 frames keeps the loop from hanging if the exclusion never ends. Once it
    // does, the pair must collide again.
    EXPECT_EQ(robot->thrownBody, nullptr);
    EXPECT_GE(frames, 2);
    EXPECT_FALSE(PhysCollisionIgnored(o->body, robot->body.rigidBody()));
}

// Masses 50 and 100 both clamp to the light end, speed 75 and spin 10; 5000 lies past the heavy
// end, speed 30 and spin 2.5.
TEST_F(PickupTest, ThrowSpeedsByMass) {
    struct Case {
        f32 mass;
        f32 speed;
        f32 spin;
    } cases[] = {{50.0f, 75.0f, 10.0f}, {100.0f, 75.0f, 10.0f}, {5000.0f, 30.0f, 2.5f}};
    for (const Case& k : cases) {
        PhysObj* o = Crate(VuVec(0.0f, 2.0f, -3.0f), 0.5f, k.mass);
        ASSERT_EQ(CreatureGrab(robot, o->body), 1);
        robot->aimTarget = nullptr;
        robot->aimPoint = VuVec(0.0f, 2.0f, -8.0f);  // 5 away: no lift
        ASSERT_TRUE(CreatureThrowAt(robot, 0.0f));
        const VuVec v = o->body->mass->linearVelocity;
        EXPECT_NEAR(v.Length(), k.speed, 1e-3f) << k.mass;
        EXPECT_LT(v.z, 0.0f);
        EXPECT_NEAR(o->body->mass->angularVelocity.Length(), k.spin, 1e-3f) << k.mass;
        EXPECT_TRUE(o->IsThrown());
        // Cleared away so that the next crate, made at the same place, does not start inside this
        // one.
        scene->RemoveBody(o->body);
    }
}

TEST_F(PickupTest, ThrowLiftsForDistanceAndFallsBackToTheHeading) {
    PhysObj* o = Crate(VuVec(0.0f, 2.0f, -3.0f));
    ASSERT_EQ(CreatureGrab(robot, o->body), 1);
    robot->aimPoint = VuVec(0.0f, 2.0f, -33.0f);  // 30 away
    ASSERT_TRUE(CreatureThrowAt(robot, 0.0f));
    const VuVec v = o->body->mass->linearVelocity;
    // Lift 20 x 9.8 x 0.5 / 50 over a run of 30, before normalising.
    EXPECT_NEAR(v.y / -v.z, (20.0f * 9.8f * 0.5f / 50.0f) / 30.0f, 1e-4f);
    scene->RemoveBody(o->body);
    // A target closer than 1: along the heading (heading 16384 faces -X).
    PhysObj* p = Crate(VuVec(0.0f, 2.0f, -3.0f));
    ASSERT_EQ(CreatureGrab(robot, p->body), 1);
    robot->heading = 16384;
    // Only 0.2 from the crate. The aim is level, so the heading alone gives the direction and the
    // full speed of 75 goes along -X.
    robot->aimPoint = VuVec(0.0f, 2.0f, -3.2f);
    ASSERT_TRUE(CreatureThrowAt(robot, 0.0f));
    EXPECT_LT(p->body->mass->linearVelocity.x, -70.0f);
}

TEST_F(PickupTest, BlockedThrowKeepsTheObject) {
    PhysObj* o = Crate(VuVec(0.0f, 2.0f, -3.0f));
    ASSERT_EQ(CreatureGrab(robot, o->body), 1);
    // A wall of the static world between the robot and its held object.
    RigidBody* wall = new RigidBody(nullptr, new BoxGeom(5.0f, 5.0f, 0.2f));
    VuMtx m = VxMtxIdentity;
    m.SetTrans(VxVec{0.0f, 2.0f, -1.5f});
    wall->SetTransform(m);
    // The wall stands at z = -1.5, halfway to the crate at -3, so the sweep meets it before it
    // reaches the crate.
    ASSERT_TRUE(scene->AddBody(wall));
    EXPECT_TRUE(CreatureHeldLineBlocked(robot, o));
    EXPECT_FALSE(CreatureThrowAt(robot, 0.0f));
    EXPECT_EQ(robot->heldBody, o->body);
    // The wall is not in the fixture's list, so the test takes it out of the scene and frees it
    // itself.
    scene->RemoveBody(wall);
    delete wall;
}

// Calls CreatureThrowHeld directly, without a grab. The factor is the length of a unit direction
// with 0.2 added at right angles, about 1.02, so the expected speeds are near 40.8 and 30.6.
TEST_F(PickupTest, ThrownRobotFliesByTheThrowersStrength) {
    struct Case {
        f32 mass;
        f32 speed;
    } cases[] = {{100.0f, 40.0f}, {10000.0f, 30.0f}};
    for (const Case& k : cases) {
        Creature* held = Make(VuVec(0.0f, 1.0f, -3.0f));
        held->body.rigidBody()->mass->mass = k.mass;
        CreatureThrowHeld(robot, held->body.rigidBody(), VuVec(0.0f, 0.0f, -1.0f));
        // The creature's velocity request carries the throw.
        EXPECT_NEAR(held->body.velocity.Length(), k.speed * std::sqrt(1.0f + 0.04f), 1e-3f) << k.mass;
        EXPECT_TRUE(held->body.physObj.flags1 & PHYSOBJ_F1_NOT_PUSHABLE);
    }
}

TEST_F(PickupTest, SearchTakesApproachingObjectsOfAllowedClasses) {
    PhysObj* rolling = Crate(VuVec(0.0f, 2.0f, -6.0f));
    // A speed of 5 is above the limit of 3.5, so only the direction decides: toward the robot the
    // crate is taken, away from it the crate is refused.
    rolling->body->mass->linearVelocity = VuVec(0.0f, 0.0f, 5.0f);  // toward the robot
    EXPECT_EQ(CreatureFindPickup(robot), rolling->body);
    rolling->body->mass->linearVelocity = VuVec(0.0f, 0.0f, -5.0f);  // away
    EXPECT_EQ(CreatureFindPickup(robot), nullptr);
    rolling->body->mass->linearVelocity = VuVec(0.0f, 0.0f, 0.0f);
    // Only poles: blocks and small objects are refused, class 3 taken.
    def->abilities = ABILITY_PICKUP_POLE;
    EXPECT_EQ(CreatureFindPickup(robot), nullptr);
    PhysObj* any = Crate(VuVec(3.0f, 2.0f, -10.0f), 0.5f, 50.0f, 3);
    EXPECT_EQ(CreatureFindPickup(robot), any->body);
    PhysObj* pole = Crate(VuVec(0.0f, 2.0f, -4.5f), 0.5f, 50.0f, 1);
    EXPECT_EQ(CreatureFindPickup(robot), pole->body);  // nearest to the reach end
}

}  // namespace
