// Emitter schedules, switches, the clock's rebase, bursts, the cut-off
// radius and scaled variants.
#include "game/world/state/partemitters.h"

#include <algorithm>
#include <cstdio>

#include "game/world/part_testkit.h"

namespace {

using namespace parttest;
using PartEmitterTest = PartTest;

// A type whose every throw plays its "Per PART" sound (sound 0): the count
// of plays is the count of PARTs thrown.
s32 CountedType(const char* name, f32 on, f32 off, f32 perSecond) {
    const s32 t = MakeType(name);
    PartType& p = g_parts.types[t];
    p.onTime = on;
    p.offTime = off;
    p.emitsPerSecond = perSecond;
    p.sounds[0] = 0;
    p.soundControl[0] = PART_SOUND_PER_PART;
    return t;
}
int Thrown() { return R().plays[0]; }
const VxVec kAt{1.0f, 2.0f, 3.0f};

TEST_F(PartEmitterTest, APeriodicScheduleKeepsItsPhaseFromClockZero) {
    const s32 t = CountedType("Periodic", 0.5f, 0.5f, 10.0f);
    Step(0.05f, 6);  // clock 0.3
    const s32 e = PartEmitterCreate(t, &kAt);
    ASSERT_GE(e, 0);
    EXPECT_FLOAT_EQ(g_parts.emitters[e].windowStart, 0.0f);
    EXPECT_FLOAT_EQ(g_parts.emitters[e].windowEnd, 0.5f);
    Step(0.05f, 5);  // to 0.55: inside the first window
    const int firstWindow = Thrown();
    EXPECT_GE(firstWindow, 1);
    Step(0.05f, 8);  // to 0.95: off
    EXPECT_EQ(Thrown(), firstWindow);
    Step(0.05f, 6);  // to 1.25
    EXPECT_NEAR(g_parts.emitters[e].windowStart, 1.0f, 1e-3f);
    EXPECT_NEAR(g_parts.emitters[e].windowEnd, 1.5f, 1e-3f);
    EXPECT_GT(Thrown(), firstWindow);
}

TEST_F(PartEmitterTest, AOneBurstEmitterRunsOneWindowAndFreesItself) {
    const s32 t = CountedType("Once", 0.5f, 0.5f, 10.0f);
    const s32 e = PartStartEmitter(t, &kAt, 1);
    ASSERT_GE(e, 0);
    EXPECT_EQ(Thrown(), 0);
    PartUpdate(0.01f);
    EXPECT_EQ(Thrown(), 1);  // the first PART leaves at once
    Step(0.05f, 18);          // to 0.91: the window ended, the next not begun
    EXPECT_EQ(Thrown(), 5);
    EXPECT_NE(PartEmitterGet(e), nullptr);
    Step(0.05f, 4);
    EXPECT_EQ(PartEmitterGet(e), nullptr);
    EXPECT_EQ(g_parts.emittersLive, 0);
    EXPECT_EQ(Thrown(), 5);
    EXPECT_EQ(PartStartEmitter(-1, &kAt, 1), -1);
    EXPECT_EQ(PartStartEmitter(64, &kAt, 1), -1);
    EXPECT_EQ(PartStartEmitter(40, &kAt, 1), -1);  // not in use
}

TEST_F(PartEmitterTest, GlobalSwitchesTurnEmittersAndTriggersLastOneFrame) {
    // Short windows: a triggered emitter ignores its switch until its window ends.
    const s32 t = CountedType("Switched", 0.04f, 0.01f, 50.0f);
    const s32 e = PartEmitterCreate(t, &kAt);
    g_parts.emitters[e].switchType = PART_SWITCH_GLOBAL;
    g_parts.emitters[e].switchId = 5;
    GlobalEffectSwitch[5] = 0;
    Step(0.05f, 4);
    EXPECT_EQ(Thrown(), 0);  // off
    GlobalEffectSwitch[5] = 1;
    Step(0.05f, 4);
    EXPECT_GT(Thrown(), 0);

    struct Case {
        u8 value, afterOne, afterTwo;
    } cases[] = {{2, 4, 0}, {3, 0, 0}, {4, 0, 0}};
    for (const Case& c : cases) {
        g_parts.emitters[e].state = PART_EMITTER_ON;
        GlobalEffectSwitch[5] = c.value;
        PartUpdate(0.05f);
        EXPECT_EQ(GlobalEffectSwitch[5], c.afterOne) << (int)c.value;
        PartUpdate(0.05f);
        EXPECT_EQ(GlobalEffectSwitch[5], c.afterTwo) << (int)c.value;
    }
    // A switch id beyond the table is never read or written.
    g_parts.emitters[e].switchId = 500;
    PartUpdate(0.05f);
}

TEST_F(PartEmitterTest, TheClockRebasesWithoutSkippingOrRepeating) {
    const s32 t = CountedType("Steady", 2000.0f, 0.0f, 20.0f);
    g_parts.clock = 899.0f;
    ASSERT_GE(PartEmitterCreate(t, &kAt), 0);
    for (int i = 0; i < 40; ++i) {
        const int before = Thrown();
        PartUpdate(0.05f);
        EXPECT_LE(Thrown() - before, 2) << i;
    }
    EXPECT_NEAR(g_parts.clock, 101.0f, 0.01f);
    EXPECT_NEAR(Thrown(), 40, 1);
}

TEST_F(PartEmitterTest, BurstsThrowWhatTheirRateGivesAtOnce) {
    struct Case {
        f32 typeRate, rate, duration, clock;
        int thrown;
    } cases[] = {
        {5.0f, 10.0f, 1.0f, 0.05f, 10},   // times 0.1 to 1.0
        {5.0f, 0.0f, 1.0f, 0.0f, 5},      // the type's rate
        {0.0f, 10.0f, 1.0f, 0.0f, 0},     // a type that emits nothing
        {5.0f, 1000.0f, 1.0f, 0.0f, 99},  // never more than 99
    };
    for (const Case& c : cases) {
        PartSetup(&memory_);
        const s32 t = CountedType("Burst", 1.0f, 0.0f, c.typeRate);
        g_parts.clock = c.clock;
        PartEmitBurst(t, &kAt, c.rate, c.duration, nullptr);
        EXPECT_EQ(Thrown(), c.thrown) << c.rate << " " << c.clock;
        EXPECT_EQ(PartInstancesAlive(), std::min(c.thrown, PART_POOL_DEFAULT));
    }
}

TEST_F(PartEmitterTest, BeyondTheCutOffTheScheduleRunsButNothingIsThrown) {
    const s32 t = CountedType("Far", 0.5f, 0.5f, 10.0f);
    g_parts.types[t].cutoffRadius = 25.0f;
    R().cameraDistance = 30.0f;
    const s32 e = PartEmitterCreate(t, &kAt);
    Step(0.05f, 30);
    EXPECT_EQ(Thrown(), 0);
    EXPECT_NEAR(g_parts.emitters[e].windowStart, 2.0f, 1e-3f);  // the windows moved on
    R().cameraDistance = 10.0f;
    Step(0.05f, 12);
    EXPECT_GT(Thrown(), 0);
}

TEST_F(PartEmitterTest, TriggerInsideCutOffRunsOneWindowPerEntry) {
    const s32 t = CountedType("Trigger", 0.5f, 0.5f, 10.0f);
    g_parts.types[t].cutoffRadius = 25.0f;
    g_parts.types[t].flags |= PART_TRIGGER_INSIDE_CUTOFF;
    R().cameraDistance = 30.0f;
    PartEmitterCreate(t, &kAt);
    Step(0.05f, 10);
    const int outside = Thrown();
    R().cameraDistance = 10.0f;
    Step(0.05f, 60);  // three seconds inside: one window only
    const int once = Thrown() - outside;
    EXPECT_GE(once, 4);
    EXPECT_LE(once, 6);
    R().cameraDistance = 30.0f;
    PartUpdate(0.05f);
    R().cameraDistance = 10.0f;
    Step(0.05f, 60);
    EXPECT_NEAR(Thrown() - outside, 2 * once, 1);
}

TEST_F(PartEmitterTest, ScaledVariantsAreReusedMadeAndCollected) {
    MakeType("Pad");  // slot 0, which is never scaled
    const s32 t = CountedType("Rock", 1.0f, 0.0f, 10.0f);
    ASSERT_GT(t, 0);
    g_parts.types[t].cutoffRadius = 4.0f;
    EXPECT_EQ(PartTypeScaled(0, 3.0f), -1);
    EXPECT_EQ(PartStartScaledEmitter(0, &kAt, 1, 3.0f), -1);
    EXPECT_EQ(PartTypeScaled(64, 3.0f), -1);
    EXPECT_EQ(PartTypeScaled(t, 1.5f), t);  // close enough to the type itself
    const s32 v = PartTypeScaled(t, 3.0f);
    ASSERT_GT(v, t);
    char expected[32];
    std::snprintf(expected, sizeof expected, "Rock%03d", (int)v);
    EXPECT_STREQ(g_parts.types[v].name, expected);
    EXPECT_FLOAT_EQ(g_parts.types[v].variantScale, 3.0f);
    EXPECT_FLOAT_EQ(g_parts.types[v].cutoffRadius, 12.0f);
    EXPECT_FLOAT_EQ(g_parts.types[v].gravity, -15.0f);
    EXPECT_EQ(PartTypeScaled(t, 3.2f), v);  // reused
    EXPECT_EQ(PartTypeScaled(v, 1.0f), t);  // a scale of 1 from a variant gives its base
    Step(0.05f, 96);  // 4.8 s: not yet collected
    EXPECT_TRUE(PartTypeInUse(v));
    Step(0.05f, 400);
    EXPECT_FALSE(PartTypeInUse(v));
    EXPECT_TRUE(PartTypeInUse(t));
}

TEST_F(PartEmitterTest, ATypeWithNoScheduleCannotHangTheFrame) {
    const s32 t = CountedType("Stuck", 0.0f, 0.0f, 10.0f);
    PartEmitterCreate(t, &kAt);
    Step(0.05f, 20);
    EXPECT_LE(Thrown(), 20 * 100);
}

}  // namespace
