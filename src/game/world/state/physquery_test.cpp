/*
 * Checks the physics queries against boxes placed in a world that SetUp makes anew for each test.
 * Ray and radius queries are compared with a plain loop over the same bodies, while the unpin,
 * clamp, push and lift tests use numbers small enough to work out by hand. The queries take no
 * world argument, so a test places its boxes, calls the query and reads the outcome back from each
 * body's mass, flags or owner.
 */
#include "game/world/state/physquery.h"

#include <algorithm>
#include <vector>

#include "game/world/state/physpairs.h"
#include "game/world/state/physworld.h"
#include "game/world/world_testkit.h"
#include "gameapi/rigosdk/entities/rigidmass.h"
#include "vx2api/vxmath/vxrand.h"

namespace {

class PhysQueryTest : public worldtest::WorldTest {
protected:
    RigidBody* Box(VuVec at, f32 half, f32 mass = 10.0f) { return AddBox(world_, at, half, mass); }
    void SetUp() override {
        WorldTest::SetUp();
        world_ = MakeWorld();
    }
    // Kept for adding boxes and for asking the scene directly about ignored pairs; the queries do
    // not get it from here.
    RigoScene* world_ = nullptr;
};

TEST_F(PhysQueryTest, RayAndSphereQueriesHitWhatABruteForceHits) {
    // A fixed seed makes a failure repeatable. The order in which a call's unit() arguments are
    // evaluated is the compiler's choice, so the layout may differ between compilers, which the
    // comparison does not mind.
    VxRandSetSeed(7);
    auto unit = [] { return (f32)(VxRand() >> 16) / 65536.0f; };
    std::vector<RigidBody*> bodies;
    for (int i = 0; i < 60; ++i)
        bodies.push_back(Box(VuVec(unit() * 60.0f - 30.0f, unit() * 10.0f, unit() * 60.0f - 30.0f), 0.5f + unit()));
    for (int q = 0; q < 40; ++q) {
        const VuVec centre(unit() * 60.0f - 30.0f, unit() * 10.0f, unit() * 60.0f - 30.0f);
        const f32 radius = 2.0f + unit() * 10.0f;
        RigidBody* found[PHYS_NEAR_MOST];
        const s32 n = PhysBodiesInRadius(centre, radius, found, PHYS_NEAR_MOST);
        std::vector<RigidBody*> got(found, found + n), want;
        for (RigidBody* b : bodies) {
            const VuMtx& m = b->GetTransform();
            // Measured to the body's position, not its surface, and a body exactly on the radius
            // counts, as in PhysBodiesInRadius.
            if (VuVec(m.m[12], m.m[13], m.m[14]).Sub(centre).LengthSq() <= radius * radius) want.push_back(b);
        }
        // The order in which the world gathers bodies is no part of the check, so both lists are
        // sorted by pointer before they are compared.
        std::sort(got.begin(), got.end());
        std::sort(want.begin(), want.end());
        EXPECT_EQ(got, want) << "sphere " << q;

        VuVec dir(unit() - 0.5f, unit() - 0.5f, unit() - 0.5f);
        dir.Normalise();
        // Starting at the full ray length makes a miss comparable too: best stays 80, and
        // PhysRayCastLength leaves length at 80.
        f32 best = 80.0f;
        for (RigidBody* b : bodies) {
            RigoRay ray{};
            ray.origin = centre;
            ray.direction = dir;
            ray.length = ray.fullLength = 80.0f;
            RigoRayHit hit{};
            hit.distance = 80.0f;
            // Casts against the one geometry, bypassing the world's own search, and keeps the
            // nearest hit as the reference answer.
            if (b->geom->RayCast(ray, &hit, 0) && hit.distance < best) best = hit.distance;
        }
        f32 length = 80.0f;
        const bool hit = PhysRayCastLength(centre, dir, &length, 0xFFFF, 0);
        EXPECT_EQ(hit, best < 80.0f) << "ray " << q;
        EXPECT_NEAR(length, best, 1e-3f) << "ray " << q;
    }
}

// With radius 3 the search still gathers out to 15, so big, whose centre is 14 away, is found, and
// its near face at 14 - 12 = 2 lies inside the radius. The near face of far is at 8 - 1 = 7,
// outside. The face of kept is at 0.5, but its pin is a kept one and must survive.
TEST_F(PhysQueryTest, UnpinReachesLargeBodiesByTheirSurface) {
    RigidBody* big = Box(VuVec(14.0f, 0.0f, 0.0f), 12.0f);
    RigidBody* far = Box(VuVec(0.0f, 0.0f, 8.0f), 1.0f);
    RigidBody* kept = Box(VuVec(1.5f, 0.0f, 0.0f), 1.0f);
    for (RigidBody* b : {big, far, kept}) PhysBodyOwner(b)->SetPinned(5.0f, 0, b == kept);
    PhysUnpinInRadius(VuVec(0.0f, 0.0f, 0.0f), 3.0f);
    EXPECT_EQ(PhysBodyOwner(big)->pinCount, 0);
    EXPECT_FALSE(big->flags & BODY_FROZEN);
    EXPECT_GT(PhysBodyOwner(far)->pinCount, 0);
    EXPECT_GT(PhysBodyOwner(kept)->pinCount, 0);
}

TEST_F(PhysQueryTest, SpeedClampKeepsDirectionAndCollisionPairsToggle) {
    RigidBody* a = Box(VuVec(0.0f, 0.0f, 0.0f), 1.0f);
    RigidBody* b = Box(VuVec(5.0f, 0.0f, 0.0f), 1.0f);
    // The speed is 5, so a limit of 10 changes nothing and a limit of 2.5 scales both components
    // by one half, to 1.5 and 2.
    a->mass->linearVelocity = VuVec(3.0f, 4.0f, 0.0f);
    PhysClampBodySpeed(a, 10.0f);
    EXPECT_FLOAT_EQ(a->mass->linearVelocity.x, 3.0f);
    PhysClampBodySpeed(a, 2.5f);
    EXPECT_NEAR(a->mass->linearVelocity.x, 1.5f, 1e-5f);
    EXPECT_NEAR(a->mass->linearVelocity.y, 2.0f, 1e-5f);

    // A null on either side must exclude nothing; this is checked before the real pair is
    // registered.
    PhysIgnoreCollision(a, nullptr);
    PhysIgnoreCollision(nullptr, b);
    EXPECT_FALSE(world_->IsIgnoredPair(a->geom, b->geom));
    PhysIgnoreCollision(a, b);
    EXPECT_TRUE(world_->IsIgnoredPair(a->geom, b->geom));
    PhysRestoreCollision(a, b);
    EXPECT_FALSE(world_->IsIgnoredPair(a->geom, b->geom));
}

TEST_F(PhysQueryTest, PushFromGrowsWithDistanceAndLiftSkipsMovingBodies) {
    RigidBody* pushed = Box(VuVec(6.0f, 0.0f, 0.0f), 0.5f, 2.0f);
    // With inner 1 and outer 11, f is (1 - 1) / 10 = 0, (6 - 1) / 10 = 0.5, and (20 - 1) / 10 =
    // 1.9, capped at 1.
    const struct {
        f32 x, expected;
    } cases[] = {{1.0f, 0.0f}, {6.0f, 0.5f}, {20.0f, 1.0f}};
    for (const auto& c : cases) {
        pushed->mass->linearVelocity = VuVec(0.0f, 0.0f, 0.0f);
        // The extra radius of -100 keeps the box out of the impulse given to nearby bodies, so the
        // velocity change alone is measured.
        PhysObjPushFrom(VuVec(0.0f, 0.0f, 0.0f), VuVec(c.x, 0.0f, 0.0f), pushed, -100.0f, 1.0f, 11.0f);
        EXPECT_NEAR(pushed->mass->linearVelocity.x, c.expected, 1e-4f) << c.x;
    }
    RigidBody* resting = Box(VuVec(2.0f, 0.0f, 0.0f), 0.5f);
    RigidBody* falling = Box(VuVec(-2.0f, 0.0f, 0.0f), 0.5f);
    PhysBodyOwner(resting)->kind = PhysBodyOwner(falling)->kind = PHYSOBJ_KIND_PLAIN;
    resting->mass->linearVelocity = VuVec(0.0f, 0.0f, 0.0f);
    falling->mass->linearVelocity = VuVec(0.0f, -3.0f, 0.0f);
    pushed->mass->linearVelocity = VuVec(0.0f, 0.0f, 0.0f);
    PhysLiftInRadius(VuVec(0.0f, 0.0f, 0.0f), 4.0f, 10.0f, 0.0f, 1.0f, nullptr, 0);
    // At distance 2 of radius 4 the factor is 1 - 2 / 4 = 0.5, and 0.5 of the lift of 10 gives 5.
    EXPECT_NEAR(resting->mass->linearVelocity.y, 5.0f, 1e-4f);
    EXPECT_FLOAT_EQ(falling->mass->linearVelocity.y, -3.0f);
    EXPECT_FLOAT_EQ(pushed->mass->linearVelocity.y, 0.0f);  // outside the radius
}

}  // namespace
