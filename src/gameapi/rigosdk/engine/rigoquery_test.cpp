/*
 * Exercises the scene's ray, sphere and body queries, and the handling of fast spheres during a
 * step. The query tests share a fixed level without gravity: a floor in the static world and two
 * boxes in groups 1 and 2, so each expected distance follows from plain geometry. The impact tests
 * build their own scenes, step them and judge by the positions and speeds that result. In both,
 * the kit's base fixture has to be set up before a scene is made.
 */
#include "gameapi/rigosdk/broadphase/broadphase.h"
#include "gameapi/rigosdk/engine/island.h"
#include "gameapi/rigosdk/engine/rigoscene.h"
#include <algorithm>

#include "gameapi/rigosdk/geometries/boxgeom.h"
#include "gameapi/rigosdk/geometries/spheregeom.h"
#include "gameapi/rigosdk/geometries/staticworld.h"
#include "gameapi/rigosdk/geometries/terraintestkit.h"
#include "gameapi/rigosdk/rigotestkit.h"

namespace {

VuMtx At(f32 x, f32 y, f32 z) {
    VuMtx m;
    VxMtxSetTranslation(&m, VxVecTemp(x, y, z));
    return m;
}

// The ray starts at y = 10 and points straight down, so a hit distance is 10 minus the height of
// the surface below.
RigoRay Down(f32 x, f32 z, f32 length, f32 radius = 0.0f) {
    return RigoRay{VuVec(x, 10.0f, z), VuVec(0.0f, -1.0f, 0.0f), length, 0.0f, length, radius};
}

class QueryTest : public RigoKitTest {
protected:
    void SetUp() override {
        RigoKitTest::SetUp();
        scene = new RigoScene(64);
        scene->SetGravity(0.0f);
        // The static world: a floor at y = 0, owned by the world body.
        floor = new BoxGeom(20.0f, 0.5f, 20.0f);
        // With a half height of 0.5 and its centre at y = -0.5, the floor has its top face at y =
        // 0.
        floor->SetTransform(At(0.0f, -0.5f, 0.0f));
        scene->worldBody.geom = scene->GetStaticWorld();
        scene->GetStaticWorld()->owner = &scene->worldBody;
        scene->GetStaticWorld()->AddGeom(floor);
        floor->owner = &scene->worldBody;
        // Both bodies are boxes with half extent 0.5 centred at y = 2, so their tops lie at y =
        // 2.5.
        crate = Body(0.0f, 2.0f, 0.0f, 1);
        ball = Body(4.0f, 2.0f, 0.0f, 2);
    }
    // Transform and group are set before AddBody, because adding takes the geom's box and pairs it
    // by group at once.
    RigidBody* Body(f32 x, f32 y, f32 z, int group) {
        RigidBody* b = RigidBody::CreateBox(1.0f, VuVec(0.5f, 0.5f, 0.5f));
        b->SetTransform(At(x, y, z));
        b->geom->SetGroup(group);
        scene->AddBody(b);
        return b;
    }
    RigoScene* scene = nullptr;
    BoxGeom* floor = nullptr;
    RigidBody* crate = nullptr;
    RigidBody* ball = nullptr;
};

// At x = 0 the crate's top gives 10 - 2.5 = 7.5; with group 1 masked out the ray goes on to the
// floor at 10. Mask 0 rejects the static world too, and x = 30 lies beyond the floor's edge at 20,
// so both report the full length of 12.
TEST_F(QueryTest, RaysFindTheNearestCastableGeomOfTheMask) {
    struct Case {
        f32 x;
        u32 flags;
        u16 mask;
        int expect;  // 0 none, 1 crate, 2 ball, 3 world
        f32 distance;
    } cases[] = {
        {0.0f, RIGO_CAST_NORMAL, 0xFFFF, 1, 7.5f},
        {0.0f, RIGO_CAST_NORMAL, 0xFFFF & ~2, 3, 10.0f},  // group 1 masked out
        {0.0f, RIGO_CAST_NORMAL | RIGO_CAST_SKIP_WORLD, 0x0001, 0, 12.0f},
        {4.0f, RIGO_CAST_NORMAL, 0x0004, 2, 7.5f},
        {0.0f, RIGO_CAST_NORMAL, 0, 0, 12.0f},
        {30.0f, RIGO_CAST_NORMAL, 0xFFFF, 0, 12.0f},
    };
    RigidBody* bodies[4] = {nullptr, crate, ball, &scene->worldBody};
    for (const Case& c : cases) {
        RigoRayHit hit{};
        RigidBody* got = scene->RayCast(Down(c.x, 0.0f, 12.0f), &hit, c.flags, c.mask);
        EXPECT_EQ(got, bodies[c.expect]) << c.x << " " << c.mask;
        EXPECT_NEAR(hit.distance, c.distance, 1e-4f) << c.x << " " << c.mask;
        // On a miss no geom has supplied a normal, so there is none to check.
        if (got) {
            EXPECT_NEAR(hit.normal.y, 1.0f, 1e-5f);
            EXPECT_EQ(hit.normal.w, 1.0f);
        }
    }
    // A geom that is not castable is never hit.
    crate->geom->flags &= ~GEOM_CASTABLE;
    RigoRayHit hit{};
    EXPECT_EQ(scene->RayCast(Down(0.0f, 0.0f, 12.0f), &hit, 0, 0xFFFF), &scene->worldBody);
}

TEST_F(QueryTest, SphereCastsShortenTheRayAndAlwaysTestTheWorld) {
    RigoRay ray = Down(0.0f, 0.0f, 12.0f, 0.25f);
    RigoRayHit hit{};
    EXPECT_EQ(scene->SphereCast(&ray, &hit, RIGO_CAST_NORMAL, 0xFFFF), crate);
    EXPECT_NEAR(hit.distance, 7.25f, 1e-3f);
    EXPECT_EQ(ray.length, hit.distance);

    RigoRay masked = Down(0.0f, 0.0f, 12.0f, 0.25f);
    // The skip flag and an empty mask together still leave the world as the hit.
    EXPECT_EQ(scene->SphereCast(&masked, &hit, RIGO_CAST_SKIP_WORLD, 0), &scene->worldBody);
    EXPECT_NEAR(masked.length, 9.75f, 1e-3f);
}

TEST_F(QueryTest, BodiesNearAPointAndInABox) {
    RigidBody* found[4] = {};
    // Both bodies are 2 units from the point, and 4 is within the squared radius of 5.
    EXPECT_EQ(scene->FindBodiesNear(VuVec(2.0f, 2.0f, 0.0f), 5.0f, 4, found), 2);
    EXPECT_EQ(scene->FindBodiesNear(VuVec(2.0f, 2.0f, 0.0f), 5.0f, 1, found), 1);
    EXPECT_EQ(found[0], scene->islands->bodies);  // the first in island order
    // From the origin the nearer body is at squared distance 4, outside the limit of 1.
    EXPECT_EQ(scene->FindBodiesNear(VuVec(0.0f, 0.0f, 0.0f), 1.0f, 4, found), 0);

    RigidBody* storage[1];
    Array<RigidBody*> out(storage, 1);
    // The box spans x from -1 to 5 and takes in both bodies, but the output has room for one; the
    // second is dropped with a warning.
    scene->FindBodiesInBox(VuVec(2.0f, 2.0f, 0.0f), VuVec(3.0f, 1.0f, 1.0f), &out);
    EXPECT_EQ(out.count, 1);
    EXPECT_EQ(RigoReportCount(VX_REPORT_WARNING, "Array Overflow"), 1);
}

// The continuous pass: a small fast sphere against a wall of the static
// world, one quad at x = 5.
class ImpactTest : public RigoKitTest {
protected:
    // Fires a sphere along +x at the wall and returns the largest x it reached. If asked, hits
    // becomes 1 when the sphere ended slower than it started, otherwise 0.
    f32 Shoot(u8 flags, int* hits = nullptr) {
        RigoScene* scene = new RigoScene(16);
        scene->SetGravity(0.0f);
        TerrainLayout layout;
        layout.vertices = {{5, -2, -2}, {5, -2, 2}, {5, 2, 2}, {5, 2, -2}};
        layout.quads = {{{0, 1, 2, 3}, 0}};
        layout.materials = {{0, 0, 0}};
        layout.materialIndex = {0};
        BuildKdTree(&layout, nullptr);
        TerrainImage t = LayOutTerrain(&image, layout);
        EXPECT_TRUE(KdTerrainCheckRecord(t.record, nullptr, image.base(), image.size()));
        KdTerrain* wall = new KdTerrain(t.record, nullptr);
        scene->GetStaticWorld()->AddGeom(wall);
        RigidBody* ball = RigidBody::CreateSphere(0.1f, 0.05f);
        ball->geom->flags |= flags;
        scene->AddBody(ball);
        // At 150 units a second the sphere covers 2.5 units per frame, many times its own size, so
        // one step can carry it across the wall.
        ball->mass->linearVelocity = VuVec(150.0f, 0.0f, 0.0f);
        f32 x = 0.0f;
        for (int f = 0; f < 20; ++f) {
            scene->Step(1.0f / 60.0f, 1.0f / 30.0f, 2);
            // The maximum is kept rather than the last position, so a sphere that went through and
            // came back would still count as through.
            x = std::max(x, ball->transform.m[12]);
        }
        if (hits) *hits = ball->mass->linearVelocity.x < 150.0f;
        scene->RemoveBody(ball);
        return x;
    }
    LowImage image{4096};
};

TEST_F(ImpactTest, FastSphereDoesNotPassThroughAThinWall) {
    EXPECT_GT(Shoot(0), 5.0f);  // without the pass it tunnels
    int hit = 0;
    EXPECT_LT(Shoot(GEOM_FAST | GEOM_WORLD_TOI, &hit), 5.0f);
    EXPECT_TRUE(hit);
}

// The flagged sphere moves away from the other one, so it must cover its full step: -30 / 60 =
// -0.5.
TEST_F(ImpactTest, SlowOrPartingPairsKeepTheirStep) {
    RigoScene* scene = new RigoScene(16);
    scene->SetGravity(0.0f);
    RigidBody* a = RigidBody::CreateSphere(1.0f, 0.5f);
    RigidBody* b = RigidBody::CreateSphere(1.0f, 0.5f);
    a->geom->flags |= GEOM_FAST;
    a->SetTransform(At(0.0f, 0.0f, 0.0f));
    b->SetTransform(At(3.0f, 0.0f, 0.0f));
    scene->AddBody(a);
    scene->AddBody(b);
    a->mass->linearVelocity = VuVec(-30.0f, 0.0f, 0.0f);  // parting
    scene->Step(1.0f / 60.0f, 1.0f / 30.0f, 2);
    EXPECT_NEAR(a->transform.m[12], -0.5f, 1e-4f);
}

}  // namespace
