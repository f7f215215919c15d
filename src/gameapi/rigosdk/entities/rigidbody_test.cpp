/*
 * Runs bodies made by the shape creators through their life: starting state, transforms that reach
 * geom and mass, bounds, cloning, sleeping and deletion. Each test owns its bodies and deletes
 * them by hand. Where a collider takes part, it is removed from the broad phase and deleted, and
 * the body's pointer to it is cleared, before the body itself goes.
 */
#include "gameapi/rigosdk/broadphase/broadphase.h"
#include "gameapi/rigosdk/entities/rigidbody.h"
#include "gameapi/rigosdk/geometries/boxgeom.h"
#include "gameapi/rigosdk/geometries/capsulegeom.h"
#include "gameapi/rigosdk/geometries/spheregeom.h"
#include "gameapi/rigosdk/rigotestkit.h"

namespace {

using RigidBodyTest = RigoKitTest;

TEST_F(RigidBodyTest, CreatorsMakeDynamicBodiesAtTheIdentity) {
    RigidBody* bodies[3] = {RigidBody::CreateBox(2, VuVec(1, 2, 3)), RigidBody::CreateSphere(1, 0.5f),
                            RigidBody::CreateCapsule(1, 0.5f, 1)};
    const u8 shapes[3] = {GEOM_BOX, GEOM_SPHERE, GEOM_CAPSULE};
    for (int i = 0; i < 3; ++i) {
        RigidBody* b = bodies[i];
        ASSERT_NE(b, nullptr);
        EXPECT_FALSE(b->IsStatic());
        EXPECT_EQ(b->flags, BODY_GRAVITY);
        EXPECT_EQ(b->kind, BODY_KIND_KIT);
        EXPECT_EQ(b->geom->shape, shapes[i]);
        EXPECT_EQ(b->geom->owner, b);
        ASSERT_NE(b->mass, nullptr);
        for (int k = 0; k < 16; ++k) EXPECT_EQ(b->GetTransform().m[k], VxMtxIdentity.m[k]);
        delete b;
    }
    RigidBody world;
    EXPECT_TRUE(world.IsStatic());
    EXPECT_EQ(world.geom, nullptr);
}

TEST_F(RigidBodyTest, TransformKeepsItsFourthColumnAndMovesTheParts) {
    RigidBody* b = RigidBody::CreateBox(1, VuVec(1, 1, 1));
    VuMtx m = VxMtxIdentity;
    // Odd values in the fourth column prove that SetTransform puts back 0, 0, 0, 1 whatever it is
    // given. The move to x = 10 must reach both parts: the box of half width 1 then starts at 9,
    // and the mass sits at 10.
    m.m[3] = 5.0f, m.m[7] = 6.0f, m.m[11] = 7.0f, m.m[15] = 2.0f;
    m.m[12] = 10.0f;
    b->SetTransform(m);
    EXPECT_EQ(b->GetTransform().m[3], 0.0f);
    EXPECT_EQ(b->GetTransform().m[7], 0.0f);
    EXPECT_EQ(b->GetTransform().m[11], 0.0f);
    EXPECT_EQ(b->GetTransform().m[15], 1.0f);
    VuVec mn, mx;
    b->GetAABB(&mn, &mx);
    EXPECT_FLOAT_EQ(mn.x, 9.0f);
    EXPECT_FLOAT_EQ(b->mass->position.x, 10.0f);
    delete b;
    // With no geom to ask, the bounds collapse to a point at the origin.
    RigidBody bare;
    bare.GetAABB(&mn, &mx);
    EXPECT_EQ(mn.x, 0.0f);
    EXPECT_EQ(mx.z, 0.0f);
    EXPECT_EQ(mx.w, 1.0f);
}

TEST_F(RigidBodyTest, FastBodyBoxReachesAlongItsVelocity) {
    BroadPhase* bp = new BroadPhase(4);
    RigidBody* b = RigidBody::CreateBox(1, VuVec(1, 1, 1));
    b->geom->flags |= GEOM_FAST;
    b->collider = new Collider(b);
    bp->AddCollider(b->collider, VuVec(-1, -1, -1), VuVec(1, 1, 1));
    b->mass->linearVelocity = VuVec(10, 0, -5);
    b->UpdateCollider();
    VuVec mn, mx;
    b->GetAABB(&mn, &mx);
    // The box grows by a tenth of the velocity, and only on the side it moves towards: x speed 10
    // takes the maximum from 1 to 2, z speed -5 takes the minimum from -1 to -1.5, and y stays.
    EXPECT_FLOAT_EQ(mx.x, 2.0f);
    EXPECT_FLOAT_EQ(mn.x, -1.0f);
    EXPECT_FLOAT_EQ(mn.z, -1.5f);
    EXPECT_FLOAT_EQ(mx.z, 1.0f);
    EXPECT_FLOAT_EQ(mn.y, -1.0f);
    bp->RemoveCollider(b->collider);
    delete b->collider;
    b->collider = nullptr;
    delete b;
}

TEST_F(RigidBodyTest, CloneKeepsFrozenAndShape) {
    RigidBody* b = RigidBody::CreateSphere(3, 0.75f);
    b->SetFrozen(true);
    b->userWord = 99;
    VuMtx m;
    VxMtxSetTranslation(&m, VxVecTemp(1, 2, 3));
    b->SetTransform(m);
    RigidBody* c = b->Clone();
    ASSERT_NE(c, nullptr);
    EXPECT_NE(c->geom, b->geom);
    EXPECT_EQ(c->geom->owner, c);
    EXPECT_EQ(static_cast<SphereGeom*>(c->geom)->GetRadius(), 0.75f);
    // The copy has its own geom but takes over the pose, while the user word starts again at 0.
    EXPECT_EQ(static_cast<SphereGeom*>(c->geom)->centre.y, 2.0f);
    EXPECT_TRUE(c->flags & BODY_FROZEN);
    EXPECT_EQ(c->userWord, 0u);
    EXPECT_FLOAT_EQ(c->mass->GetMass(), 3.0f);
    delete c;
    delete b;
}

TEST_F(RigidBodyTest, SleepWakeAndDeleteInScene) {
    RigidBody* b = RigidBody::CreateBox(1, VuVec(1, 1, 1));
    b->restCounter = 5;
    b->Sleep();
    EXPECT_TRUE(b->IsAsleep());
    EXPECT_EQ(b->restCounter, 0);
    b->restCounter = 3;
    b->Wake();
    EXPECT_FALSE(b->IsAsleep());
    EXPECT_EQ(b->restCounter, 0);
    // The flag is set by hand, with no scene, just to provoke the report on deletion.
    b->flags |= BODY_IN_SCENE;
    delete b;
    EXPECT_EQ(RigoReportCount(VX_REPORT_ERROR, "Can't Delete Me While I'm In The Scene"), 1);
}

}  // namespace
