// Generators and modifiers by table, ghosts in the ring, the ramp of the
// radial kinds, the star, and the two bounce kinds through their events.
#include "gameapi/particle/vxparticlegen.h"

#include <gtest/gtest.h>

#include <cmath>

#include "gameapi/particle/particle_system_testkit.h"
#include "vx2api/vxmath/vxtrig.h"

namespace {

using particletest::SystemTest;

class GeneratorTest : public SystemTest {
protected:
    void SetUp() override {
        SystemTest::SetUp();
        VxSineTableInit();
    }
    // A started emitter of a type holding count particles, held so that the
    // frames run its events but emit nothing of their own.
    VxParticleEmitter* Emitter(s32 type, s32 count) {
        u32 h = VX_PARTICLE_NO_HANDLE;
        VxParticleStart(&h, type, 0, 0, 0);
        VxParticleEmitter* e = VxParticleEmitterGet(h);
        VxParticleSetCount(e, count);
        e->hold = 1;
        return e;
    }
    static f32 Length(const VxVec& v) { return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z); }
};

TEST_F(GeneratorTest, ModifiersSetTheVelocityFromTheStartPosition) {
    const struct { int kind; VxVec p, v; } cases[] = {
        {1, {1, 2, 3}, {2, 0.5f, 6}},        // Pos
        {2, {1, 2, 3}, {-1, 0.5f, -3}},      // PosRev
        {3, {1, 2, 3}, {4, 0.5f, 12}},       // Splash
        {4, {1, 2, 3}, {16, 0.5f, 48}},      // AshRock
        {5, {3, 2, 4}, {-1.3f, 0.5f, -1.9f}},  // PosRevTree: v - 0.6 p, p.y drops by 0.4 |p.xz|
        {6, {1, 2, 3}, {5.4f, 10.8f, 16.2f}},  // PosAll
    };
    for (const auto& c : cases) {
        VxVec p = c.kind == 5 ? VxVec{3, 2, 4} : VxVec{1, 2, 3};
        VxVec v = {0.5f, 0.5f, 0.5f};
        f32 rate = 64.0f;
        g_vxParticlePosGens[c.kind - 1](&p, &v, 1.0f, &rate);
        EXPECT_NEAR(v.x, c.v.x, 1e-5f) << c.kind;
        EXPECT_NEAR(v.y, c.v.y, 1e-5f) << c.kind;
        EXPECT_NEAR(v.z, c.v.z, 1e-5f) << c.kind;
        if (c.kind == 5) {
            EXPECT_NEAR(p.y, 2.0f - 0.4f * 5.0f, 1e-5f);
        }
    }
}

// The reverse tree's life rate comes from its own generator: 64 / (life +
// life n 6.652304e-10) for n of 0 to 32767, never far from 64 / life.
TEST_F(GeneratorTest, PosRevTreeRateFollowsItsSecondGenerator) {
    VxParticleGenReset();
    u32 x = 1;
    for (int i = 0; i < 200; ++i) {
        x = x * 214013u + 2531011u;
        const u32 n = (x >> 16) & 0x7FFF;
        VxVec p = {1, 0, 1}, v = {0, 0, 0};
        f32 rate = 0.0f;
        g_vxParticlePosGens[4](&p, &v, 2.0f, &rate);
        EXPECT_FLOAT_EQ(rate, 64.0f / (2.0f + 2.0f * (f32)n * 6.652304e-10f)) << i;
        EXPECT_GT(rate, 31.9992f);
        EXPECT_LE(rate, 32.0f);
    }
}

TEST_F(GeneratorTest, GlassEmitsOnlyThroughTheFlatKindsInChunksOfTwelve) {
    const struct { u8 kind; bool makes; } cases[] = {
        {VX_PARTICLE_SORT_NORMAL, true},           {VX_PARTICLE_SORT_SPHEROID, true},
        {VX_PARTICLE_SORT_RADIAL, false},          {VX_PARTICLE_SORT_RADIAL_ROTOR, false},
        {VX_PARTICLE_SORT_BOUNCE_Y, false},        {VX_PARTICLE_SORT_BOUNCE_XZ, false},
        {VX_PARTICLE_SORT_IMPROVED_RADIAL, false}, {VX_PARTICLE_SORT_STAR_RADIAL, false}};
    for (const auto& c : cases) {
        SetUp();
        VxParticleType* t = Type(1);
        t->blendMode = VX_PARTICLE_BLEND_GLASS;
        t->sortType = c.kind;
        VxParticleEmitter* e = Emitter(1, 24);
        ASSERT_EQ(e->chunkCount, 2);
        for (int i = 0; i < 13; ++i) VxParticleGenerate(e, 0.1f * (f32)i, nullptr);
        EXPECT_EQ(Written(e), c.makes ? 12 + 1 : 0) << (int)c.kind;
        if (c.makes) {
            EXPECT_EQ(e->ringIndex, 13);
            EXPECT_TRUE(Written(e->chunks[1]->particles[0]));
            EXPECT_FALSE(Written(e->chunks[1]->particles[1]));
            EXPECT_FALSE(Written(e->chunks[0]->particles[12]));  // past the twelve of a glass chunk
        }
    }
}

TEST_F(GeneratorTest, GhostsTakeTheNextSlotsAndTheRingWraps) {
    VxParticleType* t = Type(1);
    t->ghosts = 2;
    t->ghostSeparation = 0.125f;
    VxParticleEmitter* e = Emitter(1, 32);
    for (int i = 0; i < 10; ++i) VxParticleGenerate(e, (f32)i, nullptr);
    EXPECT_EQ(Written(e), 30);
    const VxParticle* p = e->chunks[0]->particles;
    for (int i = 0; i < 10; ++i)
        for (int k = 0; k < 3; ++k) {
            EXPECT_EQ(p[3 * i + k].birth, (f32)i + 0.125f * (f32)k) << i << " " << k;
            EXPECT_EQ(p[3 * i + k].position.y, p[3 * i].position.y);
        }
    VxParticleGenerate(e, 10.0f, nullptr);  // slots 30, 31 and, wrapped, 0
    EXPECT_EQ(p[30].birth, 10.0f);
    EXPECT_EQ(p[31].birth, 10.125f);
    EXPECT_EQ(p[0].birth, 10.25f);
    EXPECT_EQ(e->ringIndex, 1);
}

TEST_F(GeneratorTest, FlatKindsStayInsideTheirBoxesAndBalls) {
    VxParticleType* t = Type(1);
    t->start = {1.0f, 2.0f, 0.5f};
    t->variation = {0.25f, 0.5f, 0.75f};
    t->emitterVelocity = 3.0f;
    VxParticleEmitter* e = Emitter(1, 512);
    for (int i = 0; i < 500; ++i) {
        const VxParticle* p = VxParticleGenerate(e, 0.0f, nullptr);
        ASSERT_NE(p, nullptr);
        EXPECT_LE(std::fabs(p->position.x), 1.0f);
        EXPECT_LE(std::fabs(p->position.y), 2.0f);
        EXPECT_LE(std::fabs(p->position.z), 0.5f);
        EXPECT_LE(std::fabs(p->velocity.x), 0.25f);
        EXPECT_LE(std::fabs(p->velocity.y - 3.0f), 0.5f);
        EXPECT_EQ(p->rate, 64.0f);
    }
    t->sortType = VX_PARTICLE_SORT_SPHEROID;
    e->sortGen = g_vxParticleSortGens[VX_PARTICLE_SORT_SPHEROID];
    for (int i = 0; i < 500; ++i) {
        const VxVec q = VxParticleGenerate(e, 0.0f, nullptr)->position;
        const f32 r = (q.x / 1.0f) * (q.x / 1.0f) + (q.y / 2.0f) * (q.y / 2.0f) + (q.z / 0.5f) * (q.z / 0.5f);
        EXPECT_LE(r, 1.0f + 1e-3f);
    }
}

TEST_F(GeneratorTest, RadialKindsRampFromTheCentre) {
    VxParticleType* t = Type(1);
    t->sortType = VX_PARTICLE_SORT_RADIAL;
    t->start = {4.0f, 0.0f, 0.0f};
    t->rampTime = 2.0f;
    VxParticleEmitter* e = Emitter(1, 64);
    e->startTime = 0.0f;
    const struct { f32 clock, radius; } ramp[] = {{0.0f, 0.0f}, {1.0f, 2.0f}, {2.0f, 4.0f}, {5.0f, 4.0f}};
    for (const auto& r : ramp) {
        VxParticleClock = r.clock;
        EXPECT_NEAR(Length(VxParticleGenerate(e, r.clock, nullptr)->position), r.radius, 1e-4f) << r.clock;
    }
}

TEST_F(GeneratorTest, AStarHasItsPointsAtTheSegmentBoundaries) {
    VxParticleType* t = Type(1);
    t->sortType = VX_PARTICLE_SORT_STAR_RADIAL;
    t->starPoints = 5;
    t->starRadiusRatio = 0.5f;
    VxParticleEmitter* e = Emitter(1, 64);
    const s32 segment = 65536 / 5;
    const struct { f32 angle, radius; } cases[] = {
        {0.0f, 10.0f}, {(f32)segment, 10.0f}, {(f32)(3 * segment), 10.0f}, {(f32)(segment / 2), 5.0f},
        {(f32)(-segment / 2), 5.0f}};
    for (const auto& c : cases) {
        t->start = {10.0f, c.angle, 0.0f};
        EXPECT_NEAR(Length(VxParticleGenerate(e, 0.0f, nullptr)->position), c.radius, 0.01f) << c.angle;
    }
}

TEST_F(GeneratorTest, TheRotorTakesItsStepsFromThePhase) {
    VxParticleType* t = Type(1);
    t->sortType = VX_PARTICLE_SORT_RADIAL_ROTOR;
    t->variation = {0.0f, 100.0f, -50.0f};
    VxParticleEmitter* e = Emitter(1, 32);
    VxParticleInitTiming(e, 0.5f);
    EXPECT_EQ(e->rotorAngles[0], 3000);
    EXPECT_EQ(e->rotorAngles[1], (u16)-1500);
}

// Floor bounces: the event at the impact rewrites the start state so the
// path goes through the impact point and leaves it reflected and damped.
TEST_F(GeneratorTest, FloorBouncesReflectAtTheImpactAndStopWhenClose) {
    VxParticleType* t = Type(1, 60, 3.0f);
    t->sortType = VX_PARTICLE_SORT_BOUNCE_Y;
    t->gravity = -5.0f;
    t->emitterVelocity = 0.0f;
    VxParticleEmitter* e = Emitter(1, 32);
    VxParticleSetGenParams(e->ownIndex, 0, 0, -1.0f, 0.5f);
    const VxParticle* p = VxParticleGenerate(e, 0.0f, nullptr);
    ASSERT_NE(p, nullptr);
    const f32 g = -5.0f * VX_PARTICLE_GRAVITY_SCALE;
    const f32 impact = std::sqrt(1.0f / -g);  // from rest at 0 to the floor at -1
    const VxParticleEvent* ev = g_vxParticleMem.eventHead[0];
    ASSERT_NE(ev, nullptr);
    EXPECT_EQ(ev->kind, VX_PEV_FLOOR);
    EXPECT_NEAR(ev->time, impact, 1e-5f);
    const f32 at = ev->time;
    VxParticleClock = at;
    Frames(1, 1);  // paused: the main clock's events do not run
    EXPECT_EQ(p->velocity.y, 0.0f);
    VxParticleSetFrameTime(0.0f);
    VxParticleClock = at - 1e-5f;
    Frames(1);
    EXPECT_EQ(p->velocity.y, 0.0f);
    VxParticleClock = at;
    Frames(1);
    auto y = [&](f32 t) { return p->position.y + p->velocity.y * t + g * t * t; };
    auto vy = [&](f32 t) { return p->velocity.y + 2.0f * g * t; };
    EXPECT_NEAR(y(impact), -1.0f, 1e-4f);
    EXPECT_NEAR(vy(impact), -0.5f * (2.0f * g * impact), 1e-4f);  // half the fall speed, upward
    // Later bounces follow until they come closer than 0.02 s.
    int bounces = 1;
    for (int i = 0; i < 40 && g_vxParticleMem.eventHead[0]; ++i) {
        VxParticleClock = g_vxParticleMem.eventHead[0]->time;
        Frames(1);
        ++bounces;
    }
    EXPECT_EQ(g_vxParticleMem.eventHead[0], nullptr);
    EXPECT_GT(bounces, 3);
    EXPECT_LT(bounces, 20);
    // A particle that would reach the floor only after its life gets no event.
    t->life = 0.1f;
    VxParticleGenerate(e, 10.0f, nullptr);
    EXPECT_EQ(g_vxParticleMem.eventHead[0], nullptr);
}

TEST_F(GeneratorTest, WallBouncesReflectAcrossTheWall) {
    VxParticleType* t = Type(1, 60, 2.0f);
    t->sortType = VX_PARTICLE_SORT_BOUNCE_XZ;
    t->emitterVelocity = 0.0f;
    VxParticleEmitter* e = Emitter(1, 32);
    // The wall x = 1, its normal +x; a modifier sends the particle from the
    // origin along +x at 2 a second, so it meets the wall after 0.5 s.
    VxParticleSetGenParams(e->ownIndex, 0, 0, 1.0f, 1.0f);
    e->posGen = [](VxVec* q, VxVec* v, f32, f32*) {
        q->x = 0.0f;
        *v = {2.0f, 0.0f, 0.0f};
    };
    VxParticle* p = VxParticleGenerate(e, 0.0f, nullptr);
    ASSERT_NE(p, nullptr);
    const VxParticleEvent* ev = g_vxParticleMem.eventHead[0];
    ASSERT_NE(ev, nullptr);
    EXPECT_EQ(ev->kind, VX_PEV_WALL);
    EXPECT_NEAR(ev->time, 0.5f, 1e-5f);
    VxParticleSetFrameTime(0.0f);
    VxParticleClock = 0.5f;
    Frames(1);
    EXPECT_EQ(g_vxParticleMem.eventHead[0], nullptr);
    EXPECT_NEAR(p->velocity.x, -2.0f, 1e-5f);  // a bounce factor of 1 reflects it whole
    EXPECT_NEAR(p->position.x + p->velocity.x * 0.5f, 1.0f, 1e-5f);
    EXPECT_NEAR(p->position.x + p->velocity.x * 1.5f, -1.0f, 1e-5f);
}

}  // namespace
