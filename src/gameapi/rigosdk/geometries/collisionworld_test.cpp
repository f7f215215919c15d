/*
 * Checks the height probe against a small terrain and the readers of the shared hit record against
 * values written by hand. The probe fixture lays out a kd-tree in an image, wraps it in a static
 * world and makes that the current collision world. That world is global, so the fixture clears it
 * again after each test.
 */
#include "gameapi/rigosdk/geometries/collisionworld.h"
#include "gameapi/rigosdk/geometries/staticworld.h"
#include "gameapi/rigosdk/geometries/terraintestkit.h"
#include "gameapi/rigosdk/rigotestkit.h"
#include "gameapi/rigosdk/toolkit/material.h"

namespace {

// Two up-facing squares over x, z in [0, 2]: a floor at 0 and a shelf at
// the given height, and a down-facing ceiling at 10.
class ProbeTest : public RigoKitTest {
protected:
    // The ceiling's corners run the opposite way round to those of the floor and shelf, which
    // turns its normal down.
    void Build(f32 shelf) {
        TerrainLayout s;
        s.vertices = {{0, 0, 0},     {0, 0, 2},     {2, 0, 2},     {2, 0, 0},
                      {0, shelf, 0}, {0, shelf, 2}, {2, shelf, 2}, {2, shelf, 0},
                      {0, 10, 0},    {2, 10, 0},    {2, 10, 2},    {0, 10, 2}};
        s.quads = {{{0, 3, 2, 1}, 0}, {{4, 7, 6, 5}, 0}, {{8, 11, 10, 9}, 0}};
        s.materials = {{0, 0, 0}};
        s.materialIndex = {0, 0, 0};
        BuildKdTree(&s, nullptr);
        TerrainImage t = LayOutTerrain(&image, s);
        ASSERT_TRUE(KdTerrainCheckRecord(t.record, nullptr, image.base(), image.size()));
        world = new StaticWorld();
        world->AddGeom(new KdTerrain(t.record, nullptr));
        CollisionSetWorld(world);
    }
    void TearDown() override {
        // Cleared before the base class tears down, so the global pointer does not outlast this
        // test's world.
        CollisionSetWorld(nullptr);
        RigoKitTest::TearDown();
    }
    LowImage image{8192};
    StaticWorld* world = nullptr;
};

TEST_F(ProbeTest, PrefersTheSurfaceJustAboveWithinReach) {
    struct Case {
        f32 shelf, y, reach, height;
    } cases[] = {
        {6.0f, 1.0f, 5.0f, 0.0f},   // shelf 5 above: beyond the reach
        {6.0f, 1.5f, 5.0f, 6.0f},   // shelf 4.5 above
        {6.0f, -0.5f, 5.0f, 0.0f},  // just below the floor: the floor
        {6.0f, 0.0f, 5.0f, 0.0f},   // exactly on it: the surface below
        {3.0f, 3.5f, 5.0f, 3.0f},   // on the shelf
        {3.0f, 12.0f, 5.0f, 3.0f},  // the ceiling faces down and never counts
    };
    // The reach is a strict bound: from y = 1 the shelf at 6 is not below 1 + 5, so the floor
    // wins, while from 1.5 the bound is 6.5 and the shelf wins.
    for (const Case& c : cases) {
        RigoReports().clear();
        Build(c.shelf);
        EXPECT_EQ(CollisionProbeHeight(VuVec(1.0f, c.y, 1.0f), 0, c.reach, 0), c.height) << c.y;
        EXPECT_GT(CollisionProbeNormal().y, 0.0f);
        EXPECT_EQ(CollisionProbeNormal().x, 0.0f);
    }
    Build(6.0f);
    // x = 5 lies off every square, and a miss also resets the normal to straight up.
    EXPECT_EQ(CollisionProbeHeight(VuVec(5.0f, 1.0f, 1.0f), 0, 5.0f, 0), COLLISION_NO_HEIGHT);
    EXPECT_EQ(CollisionProbeNormal().y, 1.0f);
    CollisionSetWorld(nullptr);
    EXPECT_EQ(CollisionGetWorld(), nullptr);
    EXPECT_EQ(CollisionProbeHeight(VuVec(1.0f, 1.0f, 1.0f), 0, 5.0f, 0), COLLISION_NO_HEIGHT);
}

TEST(CollisionHitTest, ReadersAndReflection) {
    RigoRayHit* hit = CollisionGetHit();
    struct {
        f32 distance, clearance, penetration;
    } cases[] = {{0.0f, 0.0f, 0.0f}, {-0.25f, 0.0f, -0.25f}, {1.5f, 1.5f, 0.0f}};
    for (auto c : cases) {
        hit->distance = c.distance;
        EXPECT_EQ(CollisionHitClearance(), c.clearance);
        EXPECT_EQ(CollisionHitPenetration(), c.penetration);
    }
    Material m;
    m.materialId = 0x12345678u;
    hit->wordB = reinterpret_cast<uintptr_t>(&m);
    EXPECT_EQ(CollisionHitMaterialId(), 0x5678u);
    // Also drops the address of the local material from the program-wide record.
    hit->wordB = 0;
    EXPECT_EQ(CollisionHitMaterialId(), 0u);

    VuVec v(1.0f, -1.0f, 0.0f);
    // The output is the input vector: the dot product is taken before any write, giving d = -2 and
    // y = -1 + 2 = 1.
    CollisionReflect(VuVec(0.0f, 1.0f, 0.0f), v, &v);
    EXPECT_EQ(v.x, 1.0f);
    EXPECT_EQ(v.y, 1.0f);
    EXPECT_EQ(v.z, 0.0f);
}

}  // namespace
