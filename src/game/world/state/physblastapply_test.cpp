/*
 * Checks blasts against crates placed at known distances, and the ignored collision pairs of
 * physpairs. Crate makes a body and its record, links them both ways and adds the body to the
 * world. No simulation step runs, so velocities and damage are read just as the calls left them.
 */
#include "game/world/state/physblastapply.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "game/world/records/impactdefs.h"
#include "game/world/records/physblast.h"
#include "game/world/records/physobj.h"
#include "game/world/state/physpairs.h"
#include "game/world/world_testkit.h"
#include "gameapi/rigosdk/engine/rigoscene.h"
#include "gameapi/rigosdk/entities/rigidbody.h"
#include "gameapi/rigosdk/entities/rigidmass.h"

namespace {

class PhysBlastApplyTest : public worldtest::WorldTest {
protected:
    // Bodies leave their scene before they are deleted, and all this comes before the base class
    // takes down its own state. Clearing the impact definitions drops the damage that a test wrote
    // there.
    void TearDown() override {
        for (auto& o : objects) {
            if (o->body && o->body->scene) o->body->scene->RemoveBody(o->body);
            delete o->body;
        }
        objects.clear();
        ImpactDefsClear();
        worldtest::WorldTest::TearDown();
    }
    PhysObj* Crate(RigoScene* w, VuVec p) {
        RigidBody* b = RigidBody::CreateBox(10.0f, VuVec(0.5f, 0.5f, 0.5f));
        VuMtx m = VxMtxIdentity;
        m.SetTrans(p);
        b->SetTransform(m);
        // Each record has its own allocation, so its address, which the body keeps in userWord,
        // holds when the vector grows.
        objects.push_back(std::make_unique<PhysObj>());
        PhysObj* o = objects.back().get();
        *o = PhysObj{};
        o->Init(b, PHYSOBJ_KIND_MANAGED, 217, "crate");
        o->SetEnergySide(100.0f, 0);
        b->userWord = reinterpret_cast<uintptr_t>(o);
        EXPECT_TRUE(w->AddBody(b));
        return o;
    }
    std::vector<std::unique_ptr<PhysObj>> objects;
};

TEST_F(PhysBlastApplyTest, MeleeAnswersNothingTouchedOrDamageAndSkipsItsBody) {
    PhysBlast b;
    b.Init();
    EXPECT_EQ(PhysBlastApplyMelee(&b), 0);  // no world
    RigoScene* w = MakeWorld();
    PhysObj* near = Crate(w, VuVec(1.0f, 0.0f, 0.0f));
    PhysObj* far = Crate(w, VuVec(9.0f, 0.0f, 0.0f));
    b.position = VuVec(0.0f, 0.0f, 0.0f);
    b.velocity = VuVec(1.0f, 0.0f, 0.0f);
    b.force = 20.0f;
    b.radius = 1.0f;
    b.impactType = 21;
    b.side = 1;
    // The near crate, 1 away, is pushed and so counts as reached, but its damage total doesn't
    // rise: the answer is 1.
    EXPECT_EQ(PhysBlastApplyMelee(&b), 1);  // the class does no damage yet
    EXPECT_GT(near->body->mass->linearVelocity.x, 0.0f);
    EXPECT_EQ(far->body->mass->linearVelocity.x, 0.0f);
    GetImpactDef(21)->damage = 5.0f;
    EXPECT_EQ(PhysBlastApplyMelee(&b), 2);
    EXPECT_EQ(near->lastDamage, 5.0f);
    EXPECT_EQ(far->damageThisFrame, 0.0f);
    // With both skips on the near crate and the far one 9 away, nothing counts as reached.
    b.skipImpulse = b.skipDamage = near->body;
    EXPECT_EQ(PhysBlastApplyMelee(&b), 0);
    // A blast reaches at most 15.
    b.skipImpulse = b.skipDamage = nullptr;
    // From x -8 the near crate is 9 away and the far one 17; a radius of 100 would take both, but
    // the cap of 15 leaves the far one out.
    b.position = VuVec(-8.0f, 0.0f, 0.0f);
    b.radius = 100.0f;
    far->damageThisFrame = 0.0f;
    EXPECT_TRUE(PhysBlastApply(&b));
    EXPECT_EQ(far->damageThisFrame, 0.0f);  // 17 away
}

TEST_F(PhysBlastApplyTest, IgnoredPairsAreKeptOnceAndRestored) {
    RigoScene* w = MakeWorld();
    PhysObj* a = Crate(w, VuVec(0.0f, 0.0f, 0.0f));
    PhysObj* c = Crate(w, VuVec(3.0f, 0.0f, 0.0f));
    PhysIgnoreCollision(a->body, c->body);
    // The second request finds the pair already there, so the body's count stays 1 and one restore
    // is enough.
    PhysIgnoreCollision(a->body, c->body);
    EXPECT_TRUE(PhysCollisionIgnored(a->body, c->body));
    EXPECT_EQ(a->body->ignoredPairs, 1);
    PhysRestoreCollision(a->body, c->body);
    EXPECT_FALSE(PhysCollisionIgnored(a->body, c->body));
    EXPECT_EQ(a->body->ignoredPairs, 0);
    PhysRestoreCollision(a->body, c->body);  // twice: nothing more
    EXPECT_EQ(a->body->ignoredPairs, 0);
}

}  // namespace
