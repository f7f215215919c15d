// Emitters and the public interface: rates on a fixed frame time, the on/off
// cycle, cycle counts, bursts and their shared emitters, the count rules,
// releases, switches and sounds.
#include "gameapi/particle/vxparticleemit.h"

#include <gtest/gtest.h>

#include <vector>

#include "gameapi/particle/particle_system_testkit.h"

namespace {

using particletest::SystemTest;

class EmitterTest : public SystemTest {};

// Frame times and rates that binary floats hold exactly.
constexpr f32 kFrame32 = 1.0f / 32.0f;

TEST_F(EmitterTest, ContinuousEmittersEmitAtTheirRatesOnAFixedFrameTime) {
    VxParticleSetFrameTime(kFrame32);
    const struct { s16 rate; int perFrame; } cases[] = {{64, 2}, {128, 4}, {32, 1}, {0, 0}};
    for (const auto& c : cases) {
        SetUp();
        VxParticleSetFrameTime(kFrame32);
        Type(1, c.rate, 4.0f)->particleCount = 1000;
        // Started once, as a placed effect: it switches itself on in the first
        // frame and emits from the second.
        u32 placed = VX_PARTICLE_NO_HANDLE;
        VxParticleStart(&placed, 1, 0.0f, 0.0f, 0.0f);
        Frames(1);
        EXPECT_EQ(Written(VxParticleEmitterGet(placed)), 0) << c.rate;
        Frames(8);
        EXPECT_EQ(Written(VxParticleEmitterGet(placed)), 8 * c.perFrame) << c.rate;
        // Refreshed every frame from where it is: exactly one frame's worth a
        // frame, no time emitted twice.
        u32 moving = VX_PARTICLE_NO_HANDLE;
        const VxVec at = {1.0f, 2.0f, 3.0f};
        for (int i = 0; i < 8; ++i) {
            VxParticleEmitEx(&moving, 1, &at, nullptr, nullptr, 0);
            Frames(1);
        }
        const VxParticleEmitter* e = VxParticleEmitterGet(moving);
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(Written(e), 8 * c.perFrame) << c.rate;
        EXPECT_EQ(e->position.y, 2.0f);
    }
}

TEST_F(EmitterTest, AFrameEmitsAtMostAHundredAfterAHold) {
    VxParticleSetFrameTime(kFrame32);
    Type(1, 1024, 2.0f)->particleCount = 1024;
    u32 h = VX_PARTICLE_NO_HANDLE;
    VxParticleStart(&h, 1, 0, 0, 0);
    Frames(2);
    VxParticleEmitter* e = VxParticleEmitterGet(h);
    const int before = Written(e);
    e->hold = 1;
    Frames(64);  // two seconds behind
    EXPECT_EQ(Written(e), before);
    e->hold = 0;
    Frames(1);
    EXPECT_EQ(Written(e), before + VX_PARTICLE_MAX_EMISSIONS);
}

TEST_F(EmitterTest, FixedCyclesPulseInStepHoweverLateTheyStart) {
    VxParticleSetFrameTime(kFrame32);
    VxParticleType* t = Type(1, 64, 0.5f);
    t->onTime = 1.0f;
    t->offTime = 1.0f;
    t->particleCount = 64;
    u32 first = VX_PARTICLE_NO_HANDLE, second = VX_PARTICLE_NO_HANDLE;
    VxParticleStart(&first, 1, 0, 0, 0);
    Frames(16);  // half a second later
    VxParticleStart(&second, 1, 5, 0, 0);
    const VxParticleEmitter* a = VxParticleEmitterGet(first);
    const VxParticleEmitter* b = VxParticleEmitterGet(second);
    EXPECT_EQ(a->phaseStart, b->phaseStart);
    EXPECT_EQ(a->phaseEnd, b->phaseEnd);
    // Through two cycles: both emit in the on halves and neither in the off ones.
    for (int frame = 0; frame < 128; ++frame) {
        Frames(1);
        const f32 now = VxParticleClock;
        const f32 inCycle = now - 2.0f * (f32)(int)(now / 2.0f);
        const int ba = particletest::SystemTest::BornBetween(a->chunks[0], now - kFrame32, now);
        const int bb = particletest::SystemTest::BornBetween(b->chunks[0], now - kFrame32, now);
        if (frame > 2 && inCycle > 1.1f && inCycle < 1.9f) {
            EXPECT_EQ(ba, 0) << now;
            EXPECT_EQ(bb, 0) << now;
        }
        if (frame > 2 && inCycle > 0.1f && inCycle < 0.9f) {
            EXPECT_EQ(ba, 2) << now;
            EXPECT_EQ(bb, 2) << now;
        }
    }
}

TEST_F(EmitterTest, CycleCountsReleaseOrSwitchOff) {
    VxParticleSetFrameTime(kFrame32);
    VxParticleType* t = Type(1, 64, 1.0f);
    t->onTime = 0.5f;
    t->particleCount = 64;
    const VxVec at = {0, 0, 0};
    // One cycle: released with its first on-period, its particles left to
    // live out in a group of their own.
    u32 once = VX_PARTICLE_NO_HANDLE;
    VxParticleEmitEx(&once, 1, &at, nullptr, nullptr, 1);
    const u32 onceIndex = once;
    Frames(8);
    EXPECT_NE(VxParticleEmitterGet(onceIndex), nullptr);
    Frames(16);  // past the end of the first on-period
    EXPECT_EQ(VxParticleEmitterGet(onceIndex), nullptr);
    const VxParticleGroup* g = g_vxParticleMem.drawList[0];
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->emitter, nullptr);
    EXPECT_EQ(g->next, nullptr);
    EXPECT_GT(BornBetween(g->first, 0.0f, VxParticleClock), 0);
    // Minus one: switched off for good after its first on-period, and kept.
    u32 off = VX_PARTICLE_NO_HANDLE;
    VxParticleEmitEx(&off, 1, &at, nullptr, nullptr, -1);
    Frames(24);
    const VxParticleEmitter* e = VxParticleEmitterGet(off);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->forcedState, 0);
    EXPECT_EQ(e->active, 0);
    EXPECT_EQ(e->chunkCount, 0);  // its particles left it to die
    Frames(32);
    EXPECT_EQ(e->active, 0);
    EXPECT_EQ(e->chunkCount, 0);
}

TEST_F(EmitterTest, ReleasesAreSafeTwiceAndThroughEmptyHandles) {
    Type(1);
    u32 h = VX_PARTICLE_NO_HANDLE;
    VxParticleRelease(&h);
    VxParticleReleaseFade(&h);
    EXPECT_EQ(h, VX_PARTICLE_NO_HANDLE);
    VxParticleStart(&h, 1, 0, 0, 0);
    const u32 index = h;
    u32 copy = h;
    VxParticleRelease(&h);
    EXPECT_EQ(h, VX_PARTICLE_NO_HANDLE);
    const s32 free = g_vxParticleMem.emittersFree;
    VxParticleRelease(&copy);      // already on the free stack
    VxParticleReleaseFade(&copy);
    EXPECT_EQ(copy, VX_PARTICLE_NO_HANDLE);
    EXPECT_EQ(g_vxParticleMem.emittersFree, free);
    EXPECT_EQ(VxParticleEmitterGet(index), nullptr);
    // Setters do nothing through an empty index.
    VxParticleSetPosition(VX_PARTICLE_NO_HANDLE, 1, 2, 3);
    VxParticleSetRotation(index, 100, 200);
    EXPECT_EQ(VxParticleGetChunkCount(index), 0);
}

TEST_F(EmitterTest, StartsStopWhenThePoolIsEmpty) {
    Type(1);
    std::vector<u32> handles(VX_PARTICLE_MAX_EMITTERS + 1, VX_PARTICLE_NO_HANDLE);
    for (u32& h : handles) VxParticleStart(&h, 1, 0, 0, 0);
    EXPECT_EQ(handles.back(), VX_PARTICLE_NO_HANDLE);
    VxParticleReleaseStarted();
    for (u32 i = 0; i < (u32)VX_PARTICLE_MAX_EMITTERS; ++i) EXPECT_EQ(VxParticleEmitterGet(i), nullptr);
    EXPECT_EQ(g_vxParticleMem.started, nullptr);
}

TEST_F(EmitterTest, CountsComeInChunksOfTheBlendModesKind) {
    VxParticleType* normal = Type(1);
    VxParticleType* glass = Type(2);
    glass->blendMode = VX_PARTICLE_BLEND_GLASS;
    const struct { s32 type, count, chunks, particles; } cases[] = {
        {1, 100, 4, 100}, {1, 2000, 32, 1024}, {2, 13, 2, 13}, {2, 1000, 32, 384}, {1, -5, 0, 0}};
    (void)normal;
    for (const auto& c : cases) {
        u32 h = VX_PARTICLE_NO_HANDLE;
        VxParticleStart(&h, c.type, 0, 0, 0);
        VxParticleEmitter* e = VxParticleEmitterGet(h);
        VxParticleSetCount(e, c.count);
        EXPECT_EQ(e->chunksWanted, c.chunks) << c.count;
        EXPECT_EQ(e->particlesWanted, c.particles) << c.count;
        EXPECT_EQ(e->chunkCount, c.chunks) << c.count;  // a first count takes its chunks at once
        for (int i = 0; i < e->chunkCount; ++i)
            EXPECT_EQ(VxParticleChunkIsGlass(e->chunks[i]), c.type == 2) << c.count;
        VxParticleRelease(&h);
        Frames(16);  // the chunks rest before they are used again
    }
}

TEST_F(EmitterTest, ABurstEmitsAtTheMultiplesOfItsStepInsideItsWindow) {
    VxParticleType* t = Type(1, 60, 1.0f);
    VxParticleClock = 10.004f;
    const VxVec at = {5.0f, 0.0f, 0.0f};
    VxParticleAddEffect(1, &at, nullptr, 60, 1.0f / 60.0f, nullptr, nullptr);
    ASSERT_NE(t->sharedEmitters[0], VX_PARTICLE_NO_EMITTER);
    VxParticleEmitter* e = VxParticleEmitterGet(t->sharedEmitters[0]);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->capacity, 1);
    EXPECT_EQ(Written(e), 1);
    const VxParticle& p = e->chunks[0]->particles[0];
    EXPECT_NEAR(p.birth, 601.0f / 60.0f, 1e-4f);
    EXPECT_EQ(p.position.x, 5.0f);  // the burst's place is in the particle
    EXPECT_EQ(e->position.x, 0.0f);
    // With two ghosts it needs three.
    t->ghosts = 2;
    t->ghostSeparation = 0.05f;
    VxParticleAddEffect(1, &at, nullptr, 60, 1.0f / 60.0f, nullptr, nullptr);
    EXPECT_EQ(e->capacity, 4);
    EXPECT_EQ(Written(e), 4);
    EXPECT_NEAR(e->chunks[0]->particles[3].birth - e->chunks[0]->particles[1].birth, 0.1f, 1e-5f);
    // Nothing for a bad type, a rate of 0 or a window that holds no multiple.
    VxParticleAddEffect(0, &at, nullptr, 60, 1.0f, nullptr, nullptr);
    VxParticleAddEffect(1, &at, nullptr, 0, 1.0f, nullptr, nullptr);
    VxParticleAddEffect(1, &at, nullptr, 1, 0.001f, nullptr, nullptr);
    EXPECT_EQ(Written(e), 4);
}

// Bursts share up to eight emitters a type and never pass the chunk pool:
// what does not fit is dropped, and the pool comes back when they expire.
TEST_F(EmitterTest, BurstsAreBoundedByThePool) {
    particletest::ResetTables(40, 4);
    VxParticleSets[0].used = 1;
    VxParticleSetFrameTime(kFrame32);
    VxParticleType* t = Type(1, 60, 0.5f);
    const VxVec at = {0, 0, 0};
    for (int i = 0; i < 200; ++i) VxParticleAddEffect(1, &at, nullptr, 6000, 1.0f / 60.0f, nullptr, nullptr);
    int shared = 0, written = 0, capacity = 0, chunks = 0;
    for (u16 s : t->sharedEmitters) {
        const VxParticleEmitter* e = VxParticleEmitterGet(s);
        if (!e) continue;
        ++shared;
        written += Written(e);
        capacity += e->capacity;
        chunks += e->chunkCount;
        EXPECT_LE(e->capacity, VX_PARTICLE_MAX_PER_EMITTER);
        EXPECT_GT(e->chunkCount, 0);  // one that found no chunks went back
    }
    EXPECT_EQ(shared, 2);
    EXPECT_EQ(written, capacity);
    EXPECT_EQ(chunks + VxParticleChunksFree(0), 40);
    EXPECT_GE(chunks, 38);
    EXPECT_EQ(g_vxParticleMem.emittersFree, VX_PARTICLE_MAX_EMITTERS - 2);
    // Life 0.5 s, then two rests of 0.1 s: every chunk and emitter is back.
    Frames(32);
    EXPECT_EQ(VxParticleChunksFree(0), 40);
    for (u16 s : t->sharedEmitters) EXPECT_EQ(s, VX_PARTICLE_NO_EMITTER);
    EXPECT_EQ(g_vxParticleMem.emittersFree, VX_PARTICLE_MAX_EMITTERS);
    EXPECT_EQ(g_vxParticleMem.eventsFree, g_vxParticleMem.eventCount);
    EXPECT_EQ(g_vxParticleMem.groupsFree, g_vxParticleMem.groupCount);
}

TEST_F(EmitterTest, SwitchesFollowTheirTable) {
    VxParticleSetFrameTime(kFrame32);
    VxParticleType* t = Type(1, 64, 0.5f);
    t->onTime = 0.25f;
    t->particleCount = 64;
    u32 h = VX_PARTICLE_NO_HANDLE;
    VxParticleStart(&h, 1, 0, 0, 0);
    VxParticleSetSwitch(h, 1, 7, 0.0f);
    VxParticleEmitter* e = VxParticleEmitterGet(h);
    const struct { u8 value; u8 active, after; } cases[] = {{1, 1, 1}, {0, 0, 0}, {3, 0, 0}, {2, 2, 3}, {4, 2, 0}};
    for (const auto& c : cases) {
        e->active = 0;
        VxParticleSwitches[7] = c.value;
        VxParticleSwitchPass();
        EXPECT_EQ(e->active, c.active) << (int)c.value;
        EXPECT_EQ(VxParticleSwitches[7], c.after) << (int)c.value;
    }
    // A fired emitter emits one on-period and goes off by itself.
    e->active = 0;
    VxParticleSwitches[7] = 4;
    Frames(1);
    EXPECT_EQ(e->active, 2);
    Frames(12);
    EXPECT_EQ(e->active, 0);
    const f32 end = VxParticleClock;
    Frames(8);
    EXPECT_EQ(e->active, 0);
    EXPECT_EQ(e->chunkCount, 0);
    // About a quarter second of particles at 64 a second, none after.
    int born = 0, late = 0;
    for (const VxParticleGroup* g = g_vxParticleMem.drawList[0]; g; g = g->next) {
        born += BornBetween(g->first, 0.0f, end);
        late += BornBetween(g->first, end, VxParticleClock);
    }
    EXPECT_GE(born, 14);
    EXPECT_LE(born, 18);
    EXPECT_EQ(late, 0);
}

struct SoundLog {
    static std::vector<std::pair<s32, f32>>& Played() {
        static std::vector<std::pair<s32, f32>> p;
        return p;
    }
    static void Request(s32) {}
    static void Play(s32 s, const VxVec*, f32 v) { Played().push_back({s, v}); }
};

TEST_F(EmitterTest, SoundsPlayInsideTheirRadiusByMode) {
    const VxParticleSoundOps saved = g_vxParticleSoundOps;
    g_vxParticleSoundOps = {SoundLog::Request, SoundLog::Play};
    SoundLog::Played().clear();
    VxParticleType* t = Type(1, 60, 1.0f);
    t->soundCutOffRadius = 10.0f;
    t->sounds[0] = {3, VX_PARTICLE_SOUND_ON_EDGE, 0};
    t->sounds[1] = {4, VX_PARTICLE_SOUND_CONTINUOUS, 0};
    const VxVec listener = {0, 0, 0};
    VxParticleSetListener(&listener);
    const VxVec near = {4, 0, 0}, far = {12, 0, 0};
    u32 a = VX_PARTICLE_NO_HANDLE, b = VX_PARTICLE_NO_HANDLE;
    VxParticleEmitEx(&a, 1, &near, nullptr, nullptr, 0);
    VxParticleEmitEx(&b, 1, &far, nullptr, nullptr, 0);
    ASSERT_EQ(SoundLog::Played().size(), 1u);  // the on edge, near only
    EXPECT_EQ(SoundLog::Played()[0].first, 3);
    EXPECT_NEAR(SoundLog::Played()[0].second, 0.6f, 1e-6f);
    SoundLog::Played().clear();
    Frames(3);
    EXPECT_EQ(SoundLog::Played().size(), 3u);  // the continuous one, every frame
    for (const auto& p : SoundLog::Played()) EXPECT_EQ(p.first, 4);
    VxParticleSetListener(nullptr);
    g_vxParticleSoundOps = saved;
}

TEST_F(EmitterTest, NearAndFarRadiiSwitchEmittersWithTheListener) {
    VxParticleSetFrameTime(kFrame32);
    VxParticleType* t = Type(1, 64, 0.5f);
    t->cutOnRadius = 10.0f;
    t->cutOffRadius = 50.0f;
    t->particleCount = 64;
    VxVec listener = {30, 0, 0};
    VxParticleSetListener(&listener);
    u32 h = VX_PARTICLE_NO_HANDLE;
    VxParticleStart(&h, 1, 0, 0, 0);
    const VxParticleEmitter* e = VxParticleEmitterGet(h);
    const struct { f32 x; u8 active; } walk[] = {{30, 1}, {5, 0}, {9.5f, 0}, {20, 1}, {60, 0}, {40, 1}};
    for (const auto& w : walk) {
        listener.x = w.x;
        Frames(2);
        EXPECT_EQ(e->active, w.active) << w.x;
    }
    VxParticleSetListener(nullptr);
}

}  // namespace
