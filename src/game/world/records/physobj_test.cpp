/*
 * Exercises PhysObj records bound to real rigid bodies: starting values, energy and sides,
 * contacts, impact sounds, throws, hits and joint links. The fixture builds a world, and its
 * Object helper makes a body with a bound record; each test then changes fields, calls the method
 * concerned and reads the result back from the record. Some results land in globals instead: the
 * score in g_gameState, the owner rows set through PhysObjSetOwnerOps and the damage values in the
 * ImpactDef table. Tests write these before the hit that reads them, and the score checks count on
 * starting at zero.
 */
#include "game/world/records/physobj.h"

#include <gtest/gtest.h>

#include <cmath>
#include <deque>

#include "game/world/records/physblast.h"
#include "game/world/world_testkit.h"
#include "gameapi/rigosdk/entities/rigidbody.h"
#include "gameapi/rigosdk/geometries/capsulegeom.h"

namespace {

class PhysObjTest : public worldtest::WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        world_ = MakeWorld();
    }
    // A record bound to a box body at a position.
    PhysObj* Object(VxVec at = {0, 0, 0}, u32 kind = PHYSOBJ_KIND_MANAGED) {
        RigidBody* b = RigidBody::CreateBox(100.0f, VuVec(0.5f, 0.5f, 0.5f));
        VuMtx m = VxMtxIdentity;
        // Row 3 of the matrix holds the position, so elements 12 to 14 are x, y and z.
        m.m[12] = at.x, m.m[13] = at.y, m.m[14] = at.z;
        b->SetTransform(m);
        objects_.push_back(PhysObj{});
        PhysObj* o = &objects_.back();
        o->Init(b, kind, SFX_IMPACT_OBJECT_SMALL_METAL_SOLID_HARD, "TEST");
        // The body must point back at its record, as PhysBodyOwner finds the record through this
        // word.
        b->userWord = reinterpret_cast<uintptr_t>(o);
        // Energy and ceiling are both 100, and side 0 is immune to nobody. The energy values
        // expected further down are worked out from this 100.
        o->SetEnergySide(100.0f, 0);
        return o;
    }
    // Places the body directly, keeping its rotation. No physics step runs, so the distance moved
    // is exactly the difference of the positions.
    static void Move(PhysObj* o, VxVec at) {
        VuMtx m = o->body->GetTransform();
        m.m[12] = at.x, m.m[13] = at.y, m.m[14] = at.z;
        o->body->SetTransform(m);
    }
    // Init comes first, since the fields set after it must not be overwritten. Force is zero to
    // leave the damage as the effect under test; a test that checks the hit point sets position
    // itself.
    static PhysBlast Hit(u32 impact, u32 side) {
        PhysBlast b;
        b.Init();
        b.impactType = impact;
        b.side = side;
        b.force = 0.0f;
        return b;
    }
    RigoScene* world_ = nullptr;
    // A deque because push_back leaves existing elements where they are. The bodies' user words
    // and the tests' pointers refer to these records, and a container that moves its elements as
    // it grows would leave them dangling.
    std::deque<PhysObj> objects_;
};

TEST_F(PhysObjTest, ResetAndInitGiveTheRecordsStartingValues) {
    PhysObj* o = Object();
    EXPECT_EQ(o->kind, PHYSOBJ_KIND_MANAGED);
    EXPECT_EQ(o->type, PHYSOBJ_TYPE_NONE);
    EXPECT_EQ(o->serial, 0xFFFFFFFFu);
    EXPECT_EQ(o->handle, PHYSOBJ_HANDLE_NONE);
    for (u16 a : o->attackers) EXPECT_EQ(a, PHYSOBJ_ATTACKER_NONE);
    for (u8 b : o->scalars.bytes) EXPECT_EQ(b, 0x55);
    EXPECT_EQ(o->score.destroy, -50);
    // Half extents of 0.5 give a cube with sides of 1, whose diagonal is the square root of 3, so
    // the radius is about 0.866.
    EXPECT_NEAR(o->radius, 0.5f * std::sqrt(3.0f), 1e-4f);  // half the box's diagonal
    // Sets each bit so that Reset shows which it keeps: 0xFF becomes 0x9C, the inert bit plus the
    // three hurt-by bits.
    o->flags2 = 0xFF;
    o->Reset();
    EXPECT_EQ(o->flags2, 0x80 | PHYSOBJ_F2_HURT_BY_ALL);  // the inert bit survives a reset
    EXPECT_EQ(o->kind, PHYSOBJ_KIND_PLAIN);
    EXPECT_EQ(o->impactSound, SFX_NONE);
}

TEST_F(PhysObjTest, EnergyIsClampedAndGodModeKeepsThePlayersRecord) {
    PhysObj* o = Object();
    o->SetEnergySide(120.0f, 0);
    struct Case {
        f32 set, expect;
    };
    // The last case matters beyond the loop: it leaves the energy at 30, the value the god mode
    // checks start from.
    for (const Case& c : {Case{-5.0f, -0.0001f}, Case{500.0f, 120.0f}, Case{30.0f, 30.0f}}) {
        o->SetEnergy(c.set);
        EXPECT_EQ(o->energy, c.expect) << c.set;
    }
    // Static because a lambda converted to a plain function pointer cannot capture a local
    // variable.
    static PhysObj* s_player;
    s_player = o;
    PhysObjOwnerOps ops{};
    ops.activeRecord = [](Creature*) { return s_player; };
    PhysObjSetOwnerOps(PHYSOBJ_KIND_CREATURE, &ops);
    // The address serves as an identity; the activeRecord lambda ignores its argument and returns
    // s_player.
    g_gameState.player = reinterpret_cast<Creature*>(&s_player);
    g_levelState.debugBits |= DEBUG_GOD_MODE;
    o->SetEnergy(10.0f);
    EXPECT_EQ(o->energy, 30.0f);  // lower: refused
    o->SetEnergy(90.0f);
    EXPECT_EQ(o->energy, 90.0f);  // higher: taken
    // God mode guards the player's own record, so on this one the drop from 100 to 10 is taken.
    PhysObj* other = Object();
    other->SetEnergy(10.0f);
    EXPECT_EQ(other->energy, 10.0f);
}

TEST_F(PhysObjTest, EnergySideSetsCeilingSidesAndWhoMayHurt) {
    struct Case {
        u32 side;
        u8 hurtBy;
    };
    // Each side clears its own bit from 0x1C: side 1 clears 0x08 and leaves 0x14, side 2 clears
    // 0x10 and leaves 0x0C.
    const Case cases[] = {{0, 0x1C}, {1, 0x14}, {2, 0x0C}};
    for (const Case& c : cases) {
        PhysObj* o = Object();
        o->SetEnergySide(80.5f, c.side);
        // The ceiling is a whole number, so 80.5 is cut to 80, while the energy is stored
        // unclamped and may start above it.
        EXPECT_EQ(o->maxEnergy, 80);
        EXPECT_EQ(o->energy, 80.5f);
        EXPECT_EQ(o->Side(), c.side);
        EXPECT_EQ((o->flags0 & PHYSOBJ_F0_SIDE_AFTER) >> 4, c.side);
        EXPECT_EQ(o->flags2 & PHYSOBJ_F2_HURT_BY_ALL, c.hurtBy) << c.side;
    }
    PhysObj* o = Object();
    // Sets a mask unlike the default 0x1C, so that a side 3 call which rewrote it would show.
    o->SetHitSides(0, 0, 1, 0);
    o->SetEnergySide(10.0f, 3);  // side 3 leaves them
    EXPECT_EQ(o->flags2 & PHYSOBJ_F2_HURT_BY_ALL, PHYSOBJ_F2_HURT_BY_SIDE1);
}

TEST_F(PhysObjTest, AFrameKeepsFourContactsAndThePoolGivesOut128Lists) {
    PhysObj* o = Object();
    // With a pin count left, storing a contact must not set the released flag.
    o->pinCount = 3;
    // Contacts arrive with x from 0 to 4. The fifth is dropped, so the last one kept has x = 3.
    for (int i = 0; i < 5; ++i) o->StoreContact(VxVec{(f32)i, 0, 0}, VxVec{0, 1, 0}, VxVec{0, 0, 0});
    ASSERT_NE(o->contacts, nullptr);
    EXPECT_EQ(o->contacts->Count(), 4u);
    EXPECT_EQ(o->contacts->contacts[3].position.x, 3.0f);
    EXPECT_FALSE(o->IsReleased());
    const VuVec n = PhysContactUnpackNormal(o->contacts->contacts[0].packedNormal);
    EXPECT_NEAR(n.y, 1.0f, 1e-6f);
    // Starts at 1 because the first object already holds a list: 1 + 127 takes the pool to its
    // 128.
    for (int i = 1; i < PHYSOBJ_CONTACT_LISTS; ++i) Object()->StoreContact(VxVec{0, 0, 0}, VxVec{0, 1, 0}, VxVec{0, 0, 0});
    EXPECT_EQ(PhysContactPoolUsed(), (u32)PHYSOBJ_CONTACT_LISTS);
    PhysObj* late = Object();
    late->StoreContact(VxVec{0, 0, 0}, VxVec{0, 1, 0}, VxVec{0, 0, 0});
    EXPECT_EQ(late->contacts, nullptr);  // the 129th list is not given out
    EXPECT_TRUE(late->IsReleased());     // not pinned: released all the same
    PhysContactPoolReset();
    EXPECT_EQ(PhysContactPoolUsed(), 0u);
}

TEST_F(PhysObjTest, TheImpactSoundWaitsForItsCooldown) {
    struct Case {
        u32 kind;
        f32 sum, max;
        s16 cooldown;
        s16 expect;  // before the frame's ticks run it down
    };
    // The two volumes noted fit (sum - 1) / 20: 11 gives 0.5 and 1.01 gives 0.0005. For ground
    // vehicles the sum is ignored: 100 with a largest speed of 4.9 stays silent, 6.0 with a sum of
    // 0 plays.
    const Case cases[] = {
        {PHYSOBJ_KIND_MANAGED, 11.0f, 0, 0, 25},   // plays (volume 0.5)
        {PHYSOBJ_KIND_MANAGED, 1.01f, 0, 0, 0},    // volume 0.0005: nothing, cooldown left
        {PHYSOBJ_KIND_MANAGED, 2.0f, 0, 10, 25},   // running: set back to 25
        {PHYSOBJ_KIND_MANAGED, 0.5f, 0, 10, 10},   // below the threshold
        {PHYSOBJ_KIND_CREATURE, 11.0f, 0, 0, 0},   // creatures make no sound here
        {PHYSOBJ_KIND_GROUND_VEHICLE, 100.0f, 4.9f, 0, 0},  // vehicles measure the largest speed
        {PHYSOBJ_KIND_GROUND_VEHICLE, 0.0f, 6.0f, 0, 25},
    };
    for (const Case& c : cases) {
        PhysObj* o = Object({0, 0, 0}, c.kind);
        o->impactSpeedSum = c.sum;
        o->impactSpeedMax = c.max;
        o->soundCooldown = c.cooldown;
        o->Update();
        // Update sets the cooldown first and then runs it down by the frame's ticks, so a positive
        // value ends one frame lower; zero stays zero.
        const s16 expect = c.expect > 0 ? (s16)(c.expect - FrameTime256) : c.expect;
        EXPECT_EQ(o->soundCooldown, expect) << c.kind << " " << c.sum;
        EXPECT_EQ(o->impactSpeedSum, 0.0f);
    }
}

TEST_F(PhysObjTest, ThrowTrackingEndsOnTheFirstContactAfterTenUnits) {
    for (f32 flown : {12.0f, 6.0f}) {
        PhysObj* o = Object();
        o->flags1 |= PHYSOBJ_F1_THROWN;
        o->flags3 |= PHYSOBJ_F3_THROW_SCORING;
        // Far beyond both flights, so neither throw reaches the record's minimum distance.
        o->score.throwDist = 1000;
        // Must come before Move: it stores the body's present position, from which the flown
        // distance is measured.
        o->StartThrowTracking();
        Move(o, {flown, 0, 0});
        o->Update();
        EXPECT_NEAR(o->throwDistance, flown, 1e-4f);
        // Zero is a contact without a body, which differs from PHYSOBJ_CONTACT_NONE with its bits
        // all set.
        o->contact = 0;  // a contact with the static world
        o->Update();
        EXPECT_EQ((o->flags1 & PHYSOBJ_F1_THROW_TRACKING) != 0, flown < 10.0f) << flown;
    }
}

TEST_F(PhysObjTest, HitsTakeTheScaledDamageAndPayThePointsOnce) {
    GetImpactDef(IMPACT_EXPLOSION_MED)->damage = 30.0f;
    PhysObj* o = Object();
    // The definition's 30 doubles to 60, which takes the energy from 100 to 40.
    o->scalars.SetExplosion(2.0f);
    o->score.destroy = 100;
    PhysBlast hit = Hit(IMPACT_EXPLOSION_MED, 1);
    hit.position = VuVec(1, 2, 3);
    o->TakeHit(&hit);
    EXPECT_EQ(o->energy, 40.0f);
    EXPECT_EQ(o->lastDamage, 60.0f);
    EXPECT_EQ(o->damageCooldown, PHYSOBJ_DAMAGE_COOLDOWN);
    EXPECT_TRUE(o->flags1 & PHYSOBJ_F1_HIT_BY_SIDE1);
    EXPECT_EQ(o->hitPoint.y, 2.0f);
    EXPECT_EQ(g_gameState.score, 0);  // the manager's objects pay when destroyed
    // A negative scale destroys at one hit: 30 damage at scale 1.0 would leave 10 of the 40, yet
    // the energy goes to its floor.
    o->scalars.SetExplosion(-1.0f);
    o->TakeHit(&hit);
    EXPECT_EQ(o->energy, PHYSOBJ_ENERGY_FLOOR);
    EXPECT_TRUE(o->IsReleased());      // destroyed
    EXPECT_EQ(o->score.destroy, 0);
    const s32 paid = g_gameState.score;
    EXPECT_EQ(paid, 130);              // the whole point value on top of its share: 100 + 100 x 30 / 100
    o->TakeHit(&hit);
    EXPECT_EQ(g_gameState.score, paid);  // nothing more
    // Scenery pays its share while it stands; side 2's hits count as
    // destruction points.
    PhysObj* scenery = Object({0, 0, 0}, PHYSOBJ_KIND_PLAIN);
    scenery->score.destroy = 100;
    scenery->scalars.SetExplosion(1.0f);
    // The share is damage over ceiling, 100 x 30 / 100 = 30 points, and side 2 books it as
    // destruction points, not score. The record keeps its 100 because the object still stands at
    // 70.
    hit.side = 2;
    scenery->TakeHit(&hit);
    EXPECT_EQ(scenery->energy, 70.0f);
    EXPECT_EQ(g_gameState.destructionPoints, 30);
    EXPECT_EQ(scenery->score.destroy, 100);
}

TEST_F(PhysObjTest, HitsFromASideTheObjectIgnoresOrThatCannotKillDoNothingElse) {
    GetImpactDef(IMPACT_MELEENORMAL_MAX)->damage = 500.0f;
    PhysObj* friendOf1 = Object();
    friendOf1->SetEnergySide(100.0f, 1);
    PhysBlast hit = Hit(IMPACT_MELEENORMAL_MAX, 1);
    friendOf1->TakeHit(&hit);
    EXPECT_EQ(friendOf1->energy, 100.0f);
    PhysObj* tough = Object();
    tough->flags1 |= PHYSOBJ_F1_CANNOT_DIE;
    hit.side = 2;
    hit.position = VuVec(9, 9, 9);
    // The 500 damage would kill, so the energy is put back to 1.0 and the rest of the hit is
    // skipped: no cooldown, hit point or points. The default destroy value is -50, so a payment
    // would show as a nonzero total.
    tough->TakeHit(&hit);
    EXPECT_EQ(tough->energy, 1.0f);
    EXPECT_EQ(tough->damageCooldown, 0);
    EXPECT_EQ(tough->hitPoint.x, 0.0f);
    EXPECT_EQ(g_gameState.destructionPoints, 0);
    PhysObj* ghost = Object();
    ghost->flags0 |= PHYSOBJ_F0_IGNORE_HITS;
    ghost->TakeHit(&hit);
    EXPECT_EQ(ghost->energy, 100.0f);
}

// Records what the owner callbacks receive. Recoil starts at 99 so that a reported 0 can be told
// from a callback that never ran.
struct OwnerCall {
    int damage = 0, impact = 0;
    f32 amount = 0.0f;
    u32 recoil = 99;
};
OwnerCall g_owner;

TEST_F(PhysObjTest, ACreaturesRecordHandsItsDamageToTheCreature) {
    g_owner = OwnerCall{};
    PhysObjOwnerOps ops{};
    ops.takeDamage = [](Creature*, f32 d, u32, PhysObj*, u32, u32 recoil, u32, const PhysBlast*) {
        ++g_owner.damage;
        g_owner.amount = d;
        g_owner.recoil = recoil;
    };
    ops.takeImpact = [](Creature*, u32, PhysObj*, u32, u32 recoil) {
        ++g_owner.impact;
        g_owner.recoil = recoil;
    };
    PhysObjSetOwnerOps(PHYSOBJ_KIND_CREATURE, &ops);
    ImpactDef* d = GetImpactDef(IMPACT_PROJECTILE_MED);
    d->damage = 25.0f;
    d->recoilType = RECOILTYPE_STEPBACK;
    d->flags = IMPACT_DEF_NO_PLAYER_RECOIL;
    static int s_creature;
    PhysObj* o = Object({0, 0, 0}, PHYSOBJ_KIND_CREATURE);
    o->owner = reinterpret_cast<Creature*>(&s_creature);
    PhysBlast hit = Hit(IMPACT_PROJECTILE_MED, 2);
    o->TakeHit(&hit);
    EXPECT_EQ(o->energy, 100.0f);  // the creature's own handling takes it
    EXPECT_EQ(g_owner.damage, 1);
    EXPECT_EQ(g_owner.amount, 25.0f);
    EXPECT_EQ(g_owner.recoil, (u32)RECOILTYPE_STEPBACK);
    // Once the owner is the player, the definition's no-player-recoil flag turns the recoil into
    // 0; the damage is still handed over, making two damage calls.
    g_gameState.player = o->owner;
    o->TakeHit(&hit);
    EXPECT_EQ(g_owner.recoil, 0u);  // the player's creature takes no such recoil
    // An immune creature gets takeImpact instead of takeDamage, so the damage count stays at 2.
    o->scalars.SetRangedImmune(1);
    o->TakeHit(&hit);
    EXPECT_EQ(g_owner.impact, 1);
    EXPECT_EQ(g_owner.damage, 2);
}

TEST_F(PhysObjTest, AnInstantImpactSetsOffADyingObjectAtTheNextUpdate) {
    ImpactDef* d = GetImpactDef(IMPACT_MISSILE_MAX);
    d->damage = 1.0f;
    d->flags = IMPACT_DEF_INSTANT_DETONATE;
    PhysObj* o = Object();
    // Energy below zero marks the object as already destroyed, with 300 ticks left to wait. The
    // hit cuts that to 1, which the next update uses up.
    o->energy = -0.0001f;
    o->detonationTimer = 300;
    PhysBlast hit = Hit(IMPACT_MISSILE_MAX, 0);
    o->TakeHit(&hit);
    EXPECT_EQ(o->detonationTimer, 1);
}

TEST_F(PhysObjTest, ExtentsFollowTheShape) {
    PhysObj* box = Object();
    VuVec e;
    PhysBodyGetExtents(box->body, &e);
    EXPECT_EQ(e.x, 0.5f);
    EXPECT_EQ(e.w, 1.0f);
    // Made without a record, so the extents must come from the shape itself, and the test deletes
    // the body.
    RigidBody* cap = RigidBody::CreateCapsule(10.0f, 0.3f, 0.8f);
    PhysBodyGetExtents(cap, &e);
    EXPECT_FLOAT_EQ(e.x, 0.3f);
    EXPECT_FLOAT_EQ(e.y, 0.8f);
    PhysBodyGetExtents(nullptr, &e);
    EXPECT_EQ(e.x, 0.0f);
    delete cap;
}

TEST_F(PhysObjTest, HandlesRoundTripAndAttackersShift) {
    // Slot 255 is left out because with instance 255 it would make 0xFFFF, the value for no
    // handle.
    for (u32 slot : {0u, 7u, 254u})
        for (u32 inst : {0u, 1u, 255u}) {
            const PhysObjHandle h = PhysObjHandleMake(slot, inst);
            EXPECT_EQ(PhysObjHandleSlot(h), slot);
            EXPECT_EQ(PhysObjHandleInstance(h), inst);
            EXPECT_NE(h, PHYSOBJ_HANDLE_NONE);
        }
    PhysObj* o = Object();
    // Five pushes into four places leave 5, 4, 3, 2; the oldest, 1, falls out.
    for (u16 a = 1; a <= 5; ++a) o->PushAttacker(a);
    EXPECT_EQ(o->attackers[0], 5);
    EXPECT_EQ(o->attackers[3], 2);
    PhysObj* other = Object();
    // A free kind with null joints leaves no joint to remove, so the release comes down to
    // unbinding. Releasing from one end must clear both records and the link's own pointers.
    PhysObjLink link{PHYSOBJ_LINK_FREE, {nullptr, nullptr}, {o, other}};
    other->link = &link;
    o->link = &link;
    o->ReleaseLink();
    EXPECT_EQ(o->link, nullptr);
    EXPECT_EQ(other->link, nullptr);
    EXPECT_EQ(link.objects[0], nullptr);
    PhysLinkRelease(nullptr);
}

}  // namespace
