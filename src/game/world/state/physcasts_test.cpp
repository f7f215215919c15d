/*
 * Checks the surface ray against a box used as ground, and the horizontal push against spheres at
 * several distances. The ray is tried without a world, then with one, long enough and too short.
 */
#include "game/world/state/physcasts.h"

#include <gtest/gtest.h>

#include "game/world/world_testkit.h"
#include "gameapi/rigosdk/engine/rigoscene.h"
#include "gameapi/rigosdk/entities/rigidbody.h"
#include "gameapi/rigosdk/entities/rigidmass.h"
#include "gameapi/rigosdk/geometries/boxgeom.h"

namespace {

class PhysCastsTest : public worldtest::WorldTest {};

TEST_F(PhysCastsTest, PushRampsFromInnerToOuterAndRaysMeetTheGround) {
    // Without a world nothing is hit.
    VuVec hit;
    // Starting at 9 proves that the later 0 was really written by the cast.
    u32 surface = 9;
    EXPECT_EQ(PhysRayWithSurface(VuVec(0, 5, 0), VuVec(0, -1, 0), 10.0f, &hit, &surface), 0);
    RigoScene* w = MakeWorld();
    // The box is centred at y -1 and its top lies at y 0, so a ray from y 5 meets it after 5
    // units; a length of 2 ends in the air.
    RigidBody* ground = new RigidBody(nullptr, new BoxGeom(20.0f, 1.0f, 20.0f));
    VuMtx m;
    VxMtxSetTranslation(&m, VxVecTemp(0.0f, -1.0f, 0.0f));
    ground->SetTransform(m);
    ASSERT_TRUE(w->AddBody(ground));
    ASSERT_EQ(PhysRayWithSurface(VuVec(0, 5, 0), VuVec(0, -1, 0), 10.0f, &hit, &surface), 1);
    EXPECT_NEAR(hit.y, 0.0f, 1e-3f);
    EXPECT_EQ(surface, 0u);  // a box has no material
    EXPECT_EQ(PhysRayWithSurface(VuVec(0, 5, 0), VuVec(0, -1, 0), 2.0f, &hit, &surface), 0);

    struct Case {
        f32 x;      // the body's distance from the centre
        // The ramp from 1 to 5 gives 0, 0.25, 1 and, for 9 away, 2 capped to 1; each is multiplied
        // by the strength of 2.
        f32 speed;  // the horizontal speed it is given: strength x ramp
    } cases[] = {{1.0f, 0.0f}, {2.0f, 2.0f * 0.25f}, {5.0f, 2.0f}, {9.0f, 2.0f}};
    for (const Case& k : cases) {
        RigidBody* b = RigidBody::CreateSphere(3.0f, 0.5f);
        ASSERT_NE(b, nullptr);
        VxMtxSetTranslation(&m, VxVecTemp(k.x, 3.0f, 0.0f));
        b->SetTransform(m);
        ASSERT_TRUE(w->AddBody(b));
        PhysPushBodiesFrom(VuVec(0, 3, 0), 10.0f, 2.0f, 1.0f, 5.0f);
        EXPECT_NEAR(b->mass->linearVelocity.x, k.speed, 1e-4f) << k.x;
        EXPECT_EQ(b->mass->linearVelocity.y, 0.0f);
        // Each sphere leaves the world before the next comes, so a push meets one sphere at a
        // time.
        w->RemoveBody(b);
        delete b;
    }
}

}  // namespace
