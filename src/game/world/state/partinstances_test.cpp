// Live PARTs: the pool, flight, bouncing and rest against a physics world,
// ending, and drawing.
#include "game/world/state/partinstances.h"

#include "game/world/partworld_testkit.h"
#include "gameapi/rigosdk/geometries/boxgeom.h"
#include "gameapi/rigosdk/geometries/staticworld.h"

namespace {

using namespace parttest;

// Runs the live PART pool through whole scenarios: creation, flight, contact, rest, ending and
// slot reuse. A test builds a spawn request with At, hands it to PartInstanceCreate and steps the
// pool with Run, or calls PartInstancesUpdate directly where the number of frames matters. Boxes
// and Floor register a static world through PartSetPhysicsScene, so they must come before the
// frames that should collide; without them a PART meets no contacts. Effects on emitters and
// debris are read from the counters of R().
class PartInstanceTest : public PartWorldTest {
protected:
    // A static world of boxes (centre, half extents).
    void Boxes(std::initializer_list<std::pair<VuVec, VuVec>> boxes) {
        RigoScene* w = MakeWorld();
        StaticWorld* s = new StaticWorld();
        for (const auto& b : boxes) {
            BoxGeom* g = new BoxGeom(b.second.x, b.second.y, b.second.z);
            VuMtx at = VxMtxIdentity;
            at.SetTrans(b.first);
            g->SetTransform(at);
            s->AddGeom(g);
        }
        w->staticWorld = s;
        PartSetPhysicsScene(w, 1);
    }
    // Centre y -1 with a half extent of 1 puts the floor's top at y = 0, the height the resting
    // checks compare with.
    void Floor() { Boxes({{VuVec(0, -1, 0), VuVec(50, 1, 50)}}); }

    static PartSpawnRequest At(f32 x, f32 y, f32 z, VxVec velocity, u32 flags = 0) {
        PartSpawnRequest r = PartSpawnRequestTemplate();
        r.hasStart = 1;
        r.start = {x, y, z};
        r.velocity = velocity;
        r.flags = flags | PART_KEEP_OFF_SCREEN;
        return r;
    }
    static VxVec Pos(const PartInstance* p) { return {p->matrix.m[12], p->matrix.m[13], p->matrix.m[14]}; }
    static void Run(f32 seconds) {
        // Steps at a fixed 30 frames a second, so the result does not depend on real time; a span
        // that is not a whole number of frames runs on to the next one.
        for (f32 t = 0.0f; t < seconds; t += 1.0f / 30.0f) PartInstancesUpdate(1.0f / 30.0f);
    }
};

TEST_F(PartInstanceTest, AFullPoolStealsTheOldestUnprotectedSlotOrRefuses) {
    PartSpawnRequest r = At(0, 10, 0, {0, 0, 0});
    r.dieDebris = 2;
    for (int i = 0; i < PART_POOL_DEFAULT; ++i) ASSERT_NE(PartInstanceCreate(&r), nullptr);
    // Exactly PART_POOL_DEFAULT creations bring the cursor round to slot 0, so the next creation
    // has to steal there.
    EXPECT_EQ(PartPoolCursor(), 0);
    PartInstance* stolen = PartInstanceCreate(&r);
    EXPECT_EQ(stolen, PartInstanceAt(0));
    EXPECT_EQ(R().emits, 1);  // the stolen PART ended with its die debris
    EXPECT_EQ(PartPoolCursor(), 1);

    for (int i = 0; i < PART_POOL_DEFAULT; ++i) PartInstanceAt(i)->flags |= PART_SLOT_PROTECTED;
    // With the cursor at 1 and slot 5 alone unprotected, the search must pass over the protected
    // slots to find it.
    PartInstanceAt(5)->flags &= ~PART_SLOT_PROTECTED;
    EXPECT_EQ(PartInstanceCreate(&r), PartInstanceAt(5));
    PartInstanceAt(5)->flags |= PART_SLOT_PROTECTED;
    EXPECT_EQ(PartInstanceCreate(&r), nullptr);
    EXPECT_EQ(PartInstancesAlive(), PART_POOL_DEFAULT);

    // Refused outright: a model that was not found, and no position at all.
    PartResetInstances();
    PartSpawnRequest missing = At(0, 0, 0, {0, 0, 0});
    missing.modelIndex = PART_MODEL_MISSING;
    EXPECT_EQ(PartInstanceCreate(&missing), nullptr);
    PartSpawnRequest nowhere = PartSpawnRequestTemplate();
    EXPECT_EQ(PartInstanceCreate(&nowhere), nullptr);
    EXPECT_EQ(PartInstancesAlive(), 0);
}

TEST_F(PartInstanceTest, WithoutContactsAPartFliesItsArcAndDiesWhenItsLifeRunsOut) {
    PartSpawnRequest r = At(0, 0, 0, {1, 5, 0});
    r.life = 1.5f;
    r.emitterType = 1;
    r.dieDebris = 3;
    PartInstance* p = PartInstanceCreate(&r);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(R().emitterStarts, 1);
    for (int i = 0; i < 30; ++i) PartInstancesUpdate(1.0f / 30.0f);
    EXPECT_NEAR(Pos(p).y, 2.5f, 0.15f);  // 5 t - 2.5 t^2 at t = 1
    EXPECT_NEAR(Pos(p).x, 1.0f, 1e-3f);
    EXPECT_NEAR(p->velocity.y, 0.0f, 1e-3f);
    // 30 + 14 frames are about 1.47 s, just inside the life of 1.5 s; the further 0.2 s crosses
    // it.
    for (int i = 0; i < 14; ++i) PartInstancesUpdate(1.0f / 30.0f);
    EXPECT_TRUE(p->state & PART_ALIVE);
    EXPECT_LT(p->velocity.y, 0.0f);  // past the top, smoothly downwards
    Run(0.2f);
    // The pointer may still be read after the PART ended because it points into the pool, whose
    // slots stay in place.
    EXPECT_EQ(p->state, 0u);  // ended, slot zeroed
    EXPECT_EQ(R().emitterReleases, 1);
    ASSERT_EQ(R().emitted.size(), 1u);
    EXPECT_EQ(R().emitted[0], 3);
}

TEST_F(PartInstanceTest, OnAFloorAPartBouncesThenRestsAndCanDieWhenStopped) {
    Floor();
    PartSpawnRequest r = At(0, 1, 0, {0.5f, 0, 0});
    r.bounce = 0.5f;
    r.impactDebris = 1;
    PartInstance* p = PartInstanceCreate(&r);
    ASSERT_NE(p, nullptr);
    Run(4.0f);
    EXPECT_TRUE(p->state & PART_STOPPED);
    EXPECT_TRUE(p->state & PART_ALIVE);
    EXPECT_GT(Pos(p).y, 0.0f);
    EXPECT_LT(Pos(p).y, 0.3f);  // resting on the floor, not through it
    EXPECT_GE(R().emits, 2);    // impact debris at the bounces

    PartResetInstances();
    // The same request is used again with one more flag, so the different ending comes from that
    // flag alone.
    r.flags |= PART_DIE_WHEN_STOPPED;
    p = PartInstanceCreate(&r);
    Run(4.0f);
    EXPECT_FALSE(p->state & PART_ALIVE);

    // "No Bounce" stops at the first contact and stays.
    PartResetInstances();
    PartSpawnRequest n = At(0, 1, 0, {0, 0, 0}, PART_NO_BOUNCE);
    p = PartInstanceCreate(&n);
    Run(1.5f);
    EXPECT_TRUE(p->state & PART_STOPPED);
    EXPECT_TRUE(p->state & PART_ALIVE);
    EXPECT_GT(Pos(p).y, -0.05f);

    // "Ignore Terrain" falls through.
    PartResetInstances();
    PartSpawnRequest g = At(0, 1, 0, {0, 0, 0}, PART_IGNORE_TERRAIN);
    p = PartInstanceCreate(&g);
    Run(1.5f);
    EXPECT_LT(Pos(p).y, -1.0f);
}

TEST_F(PartInstanceTest, AtAWallOnlyTheHorizontalSpeedIsDamped) {
    Boxes({{VuVec(3, 0, 0), VuVec(0.5f, 10, 10)}});
    PartSpawnRequest r = At(0, 0, 0, {4, 1, 0});
    r.gravity = 0.0f;
    r.bounce = 0.5f;
    PartInstance* p = PartInstanceCreate(&r);
    Run(1.0f);
    // The box's near face is at x = 2.5. The speed of 4 comes back as -4 x 0.5 = -2, while the 1
    // along the wall keeps its full value; zero gravity leaves both readable at the end.
    EXPECT_NEAR(p->velocity.x, -2.0f, 1e-3f);
    EXPECT_NEAR(p->velocity.y, 1.0f, 1e-3f);
    EXPECT_FALSE(p->state & PART_STOPPED);
    EXPECT_LT(Pos(p).x, 2.5f);
}

TEST_F(PartInstanceTest, APartStartingInsideASteepSurfaceIsPushedOutAndShrinks) {
    Boxes({{VuVec(1, 0, 0), VuVec(1, 10, 10)}});  // a wall from x = 0 to 2
    PartSpawnRequest r = At(-0.05f, 0, 0, {0.5f, 0, 0});
    r.gravity = 0.0f;
    r.growTimer = 0.3f;  // beyond the 0.1 s look-ahead
    PartInstance* p = PartInstanceCreate(&r);
    // Growth is ended by hand so that the sweep uses the full radius: the centre is 0.05 from the
    // wall, closer than the radius, and the sphere starts in contact.
    p->state &= ~PART_GROWING;
    p->currentRadius = p->radius;
    PartInstanceSweep(p, PART_LOOK_AHEAD);
    // The push of 0.105 x the radius is slightly more than the penetration of 0.1 x the radius
    // that PartSweep reports for a start in contact.
    EXPECT_NEAR(Pos(p).x, -0.05f - 0.105f * p->radius, 2e-3f);
    EXPECT_TRUE(p->state & PART_SHRINKING);
    PartInstancesUpdate(1.0f / 30.0f);
    EXPECT_LT(p->growTimer, 0.3f);
    // 0.06 is PART_RADIUS x 0.3 / PART_GROW_TIME, the size matching the timer before this frame
    // ran it down.
    EXPECT_LT(p->currentRadius, 0.06f);
}

}  // namespace
