/*
 * Drives creatures through whole frames and calls the body's methods directly, checking where the
 * capsule ends up and what its record reports. The fixture supplies the scene and the creatures;
 * Make returns one that is already in the scene, and Frame advances it. The id test needs no scene
 * but changes the shared counter. Expected sizes follow from SetSize, which takes the skin, the
 * tolerance and 0.1 off the radius.
 */
#include "game/creatures/base/creaturebody.h"

#include <cmath>

#include "game/creatures/base/creature_testkit.h"
#include "gameapi/rigosdk/contacts/contactpoint.h"

namespace {

using creaturetest::CreatureTest;

TEST_F(CreatureTest, RobotStandsOnTheGroundAndStaysPut) {
    Creature* c = Make(VuVec(2.0f, 0.5f, -3.0f));
    for (int f = 0; f < 90; ++f) Frame(c);
    const VuVec p = CreatureGetPosition(c);
    EXPECT_NEAR(p.x, 2.0f, 0.01f);
    EXPECT_NEAR(p.z, -3.0f, 0.01f);
    // The capsule's bottom rests on the slab within the controller's skin.
    const RigidBody* b = c->body.rigidBody();
    // centreOffset includes the skin, so adding the skin back leaves the body's centre less half
    // the capsule, which is its lowest point.
    EXPECT_NEAR(b->transform.m[13] - c->body.centreOffset.y + c->body.skin, 0.0f, 0.3f);
    EXPECT_FALSE(CreatureIsAirborne(c));
    EXPECT_TRUE(c->airFlags & CREATURE_TOUCHED_GROUND);
    EXPECT_EQ(c->fallTimer, 0.0f);
}

TEST_F(CreatureTest, RobotDropsOntoTheGroundFromAbove) {
    Creature* c = Make(VuVec(0.0f, 4.0f, 0.0f));
    // One frame is too short to fall from 4, so the airborne state must show before the long run
    // brings the robot down.
    Frame(c);
    EXPECT_TRUE(CreatureIsAirborne(c));
    for (int f = 0; f < 120; ++f) Frame(c);
    EXPECT_FALSE(CreatureIsAirborne(c));
    EXPECT_LT(CreatureGetPosition(c).y, 0.5f);
    EXPECT_GT(CreatureGetPosition(c).y, -0.5f);
}

TEST_F(CreatureTest, SceneMembershipIsCountedOnce) {
    Creature* c = Make(VuVec(0.0f, 0.0f, 0.0f));
    const s32 before = scene->bodyCount;
    // Already a member, so this add must leave the count alone; the second removal below is
    // likewise ignored through inSceneFlag.
    c->body.AddToScene(scene);
    EXPECT_EQ(scene->bodyCount, before);
    c->body.RemoveFromScene();
    EXPECT_EQ(scene->bodyCount, before - 1);
    c->body.RemoveFromScene();
    EXPECT_EQ(scene->bodyCount, before - 1);
    c->body.AddToScene(scene);
    EXPECT_EQ(scene->bodyCount, before);
}

TEST_F(CreatureTest, BodyIsACreatureRecordWithItsSideAndId) {
    g_gameState.player = nullptr;
    Creature* c = Make(VuVec(0.0f, 0.0f, 0.0f));
    const PhysObj& o = c->body.physObj;
    EXPECT_EQ(o.kind, PHYSOBJ_KIND_CREATURE);
    EXPECT_TRUE(o.flags1 & PHYSOBJ_F1_CREATURE);
    EXPECT_EQ(o.owner, c);
    // Side 2 and group 2 are what Init gives a creature without the player flag; the player gets 1
    // for both.
    EXPECT_EQ(o.Side(), 2u);
    EXPECT_EQ(PhysBodyOwner(c->body.rigidBody()), &o);
    EXPECT_EQ(c->body.gravity, CREATURE_BODY_GRAVITY);
    EXPECT_EQ(c->body.rigidBody()->geom->group, 2);
    // Forces never turn the capsule.
    for (f32 v : c->body.rigidBody()->mass->invInertia) EXPECT_EQ(v, 0.0f);
}

TEST(CreatureBodyId, CounterWrapsToOneNeverZero) {
    // The first call steps to 0x7fffffff, still allowed; the next reaches 0x80000000, which is
    // past the limit and becomes 1.
    CreatureSetUniqueIdCounter(0x7ffffffeu);
    EXPECT_EQ(CreatureNextUniqueId(), 0x7fffffffu);
    EXPECT_EQ(CreatureNextUniqueId(), 1u);
    EXPECT_EQ(CreatureNextUniqueId(), 2u);
}

TEST_F(CreatureTest, ResizingKeepsTheBodyDownAndRaisesItForGrowth) {
    Creature* c = Make(VuVec(0.0f, 0.0f, 0.0f), 1.0f, 2.0f);
    RigidBody* b = c->body.rigidBody();
    const f32 y0 = b->transform.m[13];
    const f32 offset0 = c->body.centreOffset.y;
    // Here r = 0.49 and the full capsule is 3 * 0.49 * 0.75 = 1.1025, so the offset is 0.55125 +
    // 0.2 = 0.75125.
    c->body.SetSize(0.8f, 1.0f);  // smaller: not lowered
    EXPECT_FLOAT_EQ(b->transform.m[13], y0);
    const f32 offsetSmall = c->body.centreOffset.y;
    EXPECT_LT(offsetSmall, offset0);
    // The offset grows from 0.75125 to 2.43125, so the body rises by 1.68. The growth counts from
    // the small size, not from the size at the start.
    c->body.SetSize(1.5f, 3.0f);  // larger: raised by the growth
    EXPECT_NEAR(b->transform.m[13], y0 + (c->body.centreOffset.y - offsetSmall), 1e-4f);
    // The geom follows: radius less skin, tolerance and 0.1.
    EXPECT_NEAR(c->body.radius, 1.5f - (0.2f + 0.01f + 0.1f), 1e-5f);
}

TEST_F(CreatureTest, WalkingSlowlyIntoACrateDoesNotPushIt) {
    Creature* c = Make(VuVec(0.0f, 0.0f, 0.0f));
    RigidBody* crate = RigidBody::CreateBox(10.0f, VuVec(0.5f, 0.5f, 0.5f));
    PhysObj record{};
    record.Init(crate, PHYSOBJ_KIND_MANAGED, 217, "CRATE");
    // OnHitBody looks up the record through this word; a managed record without the not-pushable
    // flag may be shoved.
    crate->userWord = reinterpret_cast<uintptr_t>(&record);
    VuMtx m;
    VxMtxSetTranslation(&m, VxVecTemp(1.5f, 0.5f, 0.0f));
    crate->SetTransform(m);
    crate->SetFrozen(true);
    ContactPoint contact(nullptr, nullptr, VuVec(1.0f, 0.5f, 0.0f), VuVec(-1.0f, 0.0f, 0.0f), 0.0f, 0, 0, 0);
    // Half the threshold speed of 0.0001, so the hook returns before it unfreezes, pushes or
    // reports.
    c->body.velocity = VuVec(0.00005f, 0.0f, 0.0f);
    c->body.OnHitBody(crate, contact);
    EXPECT_TRUE(crate->flags & BODY_FROZEN);
    EXPECT_EQ(crate->mass->force.x, 0.0f);
    EXPECT_NE(c->body.physObj.ContactBody(), crate);  // nor is the touch reported
    // Walking into it: unfrozen and shoved away.
    c->body.velocity = VuVec(3.0f, 0.0f, 0.0f);
    c->body.OnHitBody(crate, contact);
    EXPECT_FALSE(crate->flags & BODY_FROZEN);
    EXPECT_GT(crate->mass->force.x, 0.0f);
    EXPECT_EQ(c->body.physObj.ContactBody(), crate);
    // The crate was never added to the scene, so the test deletes it itself.
    delete crate;
}

TEST_F(CreatureTest, SizesFromDataThatAreNotPositiveNumbersTakeOne) {
    const f32 nan = std::nanf("");
    Creature* bad = creatures.emplace_back(std::make_unique<Creature>()).get();
    // NaN, a negative and an infinity each fail the check in a different way, and all become 1.0.
    // The body must then match one made with unit sizes.
    bad->body.Init(bad, nan, -2.0f, INFINITY);
    Creature* unit = Make(VuVec(0.0f, 0.0f, 0.0f), 1.0f, 1.0f);
    EXPECT_EQ(bad->body.mass, 1.0f);
    EXPECT_EQ(bad->body.radius, unit->body.radius);
    EXPECT_EQ(bad->body.height, 1.0f);
    EXPECT_TRUE(std::isfinite(bad->body.rigidBody()->transform.m[13]));
}

}  // namespace
