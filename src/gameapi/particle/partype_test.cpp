/*
 * Checks the rules that keep an effect type consistent by driving them from outside: a type is put
 * into the global table, one rule is called, and the type's fields, placements or emitters are
 * read back. The fixture resets the tables before each test, since types, sets, placements and
 * emitters are shared globals that would otherwise carry over. Emitters are started directly
 * through a handle or by way of a placement, so tests can see a change to a type reach what is
 * already running.
 */
#include "gameapi/particle/partype.h"

#include <gtest/gtest.h>

#include "gameapi/particle/particle_testkit.h"
#include "gameapi/particle/vxparticleemit.h"
#include "vx2api/vxcore/vxerror.h"

namespace {

class ParTypeTest : public ::testing::Test {
protected:
    void SetUp() override {
        particletest::ResetTables();
        // Set 0 has to be enabled because the template's listSlot is 0, and look-ups by name pass
        // over types of sets that are not in use.
        VxParticleSets[0].used = 1;
    }
    // Publishes a copy of the template in slot 1 of the general list.
    VxParticleType* Add(s32 index = 1) {
        VxParticleType* t = VxParticleTypeStorage(index);
        *t = *VxParticleTemplate();
        // Slot 1 gives the name "B", the same string the glass test passes for its placements.
        t->name[0] = (char)('A' + index);
        VxParticleTypes[index] = t;
        ++VxParticleTypeCount;
        return t;
    }
};

TEST_F(ParTypeTest, CountFollowsRateLifeTimesAndGhosts) {
    VxParticleType* t = Add();
    // Row one: 10 a second over an on time of 0.5 makes 5 a cycle, and a life of 2.0 spans two
    // cycles of 1.0, so 10. Two ghosts triple that to 30. The last row counts the random on time
    // in: 100 x 0.5 x 3 cycles = 150. Where nothing can be counted the result is 1, still
    // multiplied by ghosts + 1.
    const struct { s16 pps; f32 life, on, randomOn, off; s16 ghosts; s16 count; } cases[] = {
        {10, 2.0f, 0.5f, 0.0f, 0.5f, 0, 10},    // E = 1.0
        {10, 2.0f, 0.5f, 0.0f, 0.5f, 2, 30},
        {60, 0.0f, 1.0f, 0.0f, 0.0f, 0, 1},     // no life
        {60, 0.0f, 1.0f, 0.0f, 0.0f, 3, 4},
        {60, 2.0f, 0.0f, 0.0f, 0.0f, 0, 1},     // a walk that never ends
        {60, 2.0f, -1.0f, 0.0f, -2.0f, 1, 2},
        {60, 1.0f, 1e-30f, 0.0f, 0.0f, 0, 60},  // countless bursts, summed at once
        {0, 1.0f, 1.0f, 0.0f, 0.0f, 0, 1},
        {100, 3.0f, 0.25f, 0.25f, 0.5f, 0, 150},
    };
    for (const auto& c : cases) {
        t->particlesPerSecond = c.pps;
        t->life = c.life;
        t->onTime = c.on;
        t->randomOnTime = c.randomOn;
        t->offTime = c.off;
        t->ghosts = c.ghosts;
        EXPECT_EQ(ParTypeCountOf(t), c.count) << c.pps << " " << c.life << " " << c.on;
    }
    // The count reaches the type's running emitters in chunks.
    t->particlesPerSecond = 1000;
    t->life = 2.0f;
    t->onTime = 1.0f;
    t->offTime = 0.0f;
    t->ghosts = 0;
    u32 h = VX_PARTICLE_NO_HANDLE;
    VxParticleStart(&h, 1, 0, 0, 0);
    ASSERT_NE(h, VX_PARTICLE_NO_HANDLE);
    ParTypeUpdateCount(1);
    EXPECT_EQ(t->particleCount, 2000);
    // The type keeps its full count of 2000, but the emitter stops at 32 chunks of 32 particles,
    // which is 1024.
    EXPECT_EQ(VxParticleEmitterGet(h)->chunksWanted, 32);
    EXPECT_EQ(VxParticleEmitterGet(h)->particlesWanted, 1024);
}

TEST_F(ParTypeTest, PairedFieldsStayConsistent) {
    VxParticleType* t = Add();
    t->cutOnRadius = 5.0f;
    // A cut-off of 3 below the cut-on of 5 pulls the cut-on down with it; further on, a cut-on of
    // 30 pushes the cut-off of 25 up.
    ParTypeSetCutOffRadius(t, 3.0f);
    EXPECT_EQ(t->cutOnRadius, 3.0f);
    EXPECT_EQ(t->cutOffRadius, 3.0f);
    t->cutOffRadius = 25.0f;
    ParTypeSetCutOnRadius(t, 30.0f);
    EXPECT_EQ(t->cutOffRadius, 30.0f);

    ParKey keys[2] = {{0.0f, 0.0f, 0, 0, 0}, {1.0f, 1.0f, 0, 0, 0}};
    // Equal bounds would leave an empty range, so the maximum is moved up by 0.1 degrees. The key
    // value 0 then maps to the minimum, 90 degrees, or 16384 as an angle.
    EXPECT_EQ(ParTypeSetRotationEnvelope(t, keys, 2, 90.0f, 90.0f), 1);
    EXPECT_FLOAT_EQ(t->maxRotation, 90.1f);
    EXPECT_EQ(t->rotation[0].value, (f32)ParDegreesToAngle(90.0f));
    EXPECT_EQ(ParTypeSetRotationEnvelope(t, keys, 1, 0.0f, 90.0f), 0);

    // Channels are scaled by 255 and truncated, not rounded: 0.5 gives 127 and 0.999 gives 254.
    // The alpha byte is no part of the gradient and must survive.
    ParKey colour[2] = {{0.0f, 0, 1.0f, 0.5f, 0.999f}, {1.0f, 0, 0.0f, 0.0f, 1.0f}};
    t->colour[0].alpha = 77;
    ASSERT_EQ(ParTypeSetColourGradient(t, colour, 2), 1);
    EXPECT_EQ(t->colour[0].red, 255);
    EXPECT_EQ(t->colour[0].green, 127);
    EXPECT_EQ(t->colour[0].blue, 254);
    EXPECT_EQ(t->colour[0].alpha, 77);

    t->sortType = VX_PARTICLE_SORT_IMPROVED_RADIAL;
    // The two angles may add up to a quarter turn, 16384, so a start of 8000 leaves 8384 for the
    // variation.
    t->variation.z = 10000.0f;
    ParTypeSetStartZAngle(t, 8000.0f);
    EXPECT_EQ(t->variation.z, 8384.0f);
}

TEST_F(ParTypeTest, SortTypeChangesConvertOrClearTheVectors) {
    VxParticleType* t = Add();
    const struct { u8 from, to; f32 z; bool cleared; } cases[] = {
        {6, 11, 2.0f, false}, {11, 6, 8.0f, false}, {6, 12, 4.0f, false}, {12, 6, 4.0f, false},
        {6, 8, 0.0f, true},   {0, 9, 0.0f, true},   {6, 6, 4.0f, false},
    };
    for (const auto& c : cases) {
        t->sortType = c.from;
        // All three vectors start equal, so one expected z serves for each: 4 is halved from 6 to
        // 11, doubled from 11 to 6, and zeroed where the vectors are cleared.
        t->variation = t->start = t->velocity = {1.0f, 2.0f, 4.0f};
        t->ghosts = 3;
        t->rampTime = 0.5f;
        ParTypeSetSortType(1, c.to, -1);
        EXPECT_EQ(t->sortType, c.to);
        EXPECT_EQ(t->start.z, c.z) << (int)c.from << "->" << (int)c.to;
        EXPECT_EQ(t->velocity.z, c.z);
        EXPECT_EQ(t->ghosts, c.cleared ? 0 : 3);
    }
}

// Into glass: the emitters of the type start again, the placement takes the
// glass priority and the type the glass draw stage.
TEST_F(ParTypeTest, BlendModeChangeIntoGlassRestartsEmitters) {
    VxParticleType* t = Add();
    for (int i = 0; i < 2; ++i) {
        ParInstances[i] = particletest::SamplePlacement("B", (f32)i);
        ParInstances[i].typeIndex = 1;
        ParInstances[i].handle = PAR_HANDLE_FREE;
        ParPlacementStart(i);
        ASSERT_TRUE(ParPlacementRunning(&ParInstances[i]));
    }
    ParPlacementCount = 2;
    // A mark on the emitter of the placement that is not current: it can only vanish if that
    // emitter was started afresh too.
    VxParticleEmitterGet(ParInstances[1].handle)->highlight = 1;
    ParTypeSetBlendMode(1, VX_PARTICLE_BLEND_GLASS, 0);
    EXPECT_EQ(t->blendMode, VX_PARTICLE_BLEND_GLASS);
    EXPECT_EQ(t->drawFlag, VX_PARTICLE_DRAW_GLASS);
    EXPECT_EQ(ParInstances[0].basePriority, 20000);
    for (int i = 0; i < 2; ++i) {
        const VxParticleEmitter* e = VxParticleEmitterGet(ParInstances[i].handle);
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(e->highlight, 0);  // a new start
        EXPECT_EQ(e->detailMask, 7);
        EXPECT_EQ(e->basePriority, 20000);
    }
    ParTypeSetBlendMode(1, VX_PARTICLE_BLEND_MODULATIVE, 0);
    EXPECT_EQ(t->drawFlag, VX_PARTICLE_DRAW_AFTER_FOG);
    EXPECT_EQ(ParInstances[0].basePriority, 50000);
}

TEST_F(ParTypeTest, EmitterStartRefusesWhatItCannotRun) {
    VxParticleType* t = Add();
    u32 h = VX_PARTICLE_NO_HANDLE;
    // Below the table, the template's slot, an empty slot, and one past the end.
    for (s32 bad : {-1, 0, 5, VX_PARTICLE_MAX_TYPES}) {
        VxParticleStart(&h, bad, 0, 0, 0);
        EXPECT_EQ(h, VX_PARTICLE_NO_HANDLE) << bad;
    }
    t->discarded = 1;
    VxParticleStart(&h, 1, 0, 0, 0);
    EXPECT_EQ(h, VX_PARTICLE_NO_HANDLE);
    t->discarded = 0;
    // One handle more than the pool holds, so the last start has to fail. After a reset handles
    // are given out in order, which is why the last good one equals its index.
    u32 handles[VX_PARTICLE_MAX_EMITTERS + 1];
    for (u32& k : handles) {
        k = VX_PARTICLE_NO_HANDLE;
        VxParticleStart(&k, 1, 0, 0, 0);
    }
    EXPECT_EQ(handles[VX_PARTICLE_MAX_EMITTERS - 1], (u32)VX_PARTICLE_MAX_EMITTERS - 1);
    EXPECT_EQ(handles[VX_PARTICLE_MAX_EMITTERS], VX_PARTICLE_NO_HANDLE);
    VxParticleRelease(&handles[3]);
    EXPECT_EQ(handles[3], VX_PARTICLE_NO_HANDLE);
    // A second release of the same variable finds no handle in it and must change nothing.
    VxParticleRelease(&handles[3]);
    EXPECT_EQ(VxParticleEmitterGet(3), nullptr);
}

}  // namespace
