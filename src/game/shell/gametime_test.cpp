/*
 * Drives the frame-time globals through their real entry points and compares the results with
 * hand-worked numbers. All the state is global and outlives a test, so the tests write the inputs
 * they depend on first. Frame feeds in a measured time and runs the refresh, and Rule recomputes
 * the smoothing factors in double precision as the yardstick. FrameRateConstantsInit comes before
 * Frame because some per-frame values, such as FramePeriod2Step, build on the nominal rate. The
 * countdown, seek and approach tests write GameFrameTime directly and need no refresh.
 */
#include "game/shell/gametime.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace {

// Sets a measured frame time and runs the per-frame refresh.
void Frame(float dt, float fixedRate = 0.0f, float limit = 0.0f) {
    FixedFrameRate = fixedRate;
    LevelFrameTimeLimit = limit;
    // GameFrameTime is input and output at once: the refresh replaces it with the fixed or clamped
    // time, so it has to be written anew before each call.
    GameFrameTime = dt;
    SeekConstantsUpdate();
}

// The fraction of a gap closed in dt for half-life h: dt = h gives 1 - 2^-1 = 0.5, and dt = 2h
// gives 0.75.
double Rule(double dt, double h) { return 1.0 - std::exp2(-dt / h); }

TEST(GameTime, FixedRateConstantsAndNames) {
    // Before the first call the previous period is 0: its angle form is 0
    // and the reciprocal falls back to 1. (Other tests of this program may
    // have run the set-up already.)
    FramePeriodCopy = 0.0f;
    FrameRateConstantsInit(0);
    EXPECT_EQ(FramePrevPeriodAngle, 0.0f);
    EXPECT_EQ(FramePrevPeriodAngleInv, 1.0f);
    EXPECT_EQ(FrameRate, 60);
    EXPECT_EQ(FrameRateF, 60.0f);
    EXPECT_EQ(FramePeriod, 0.016666668f);
    EXPECT_EQ(FramePeriod2, 0.033333335f);
    EXPECT_EQ(FrameRateRatio, 1.0f);
    EXPECT_EQ(FrameRateRatioInv, 1.0f);
    EXPECT_EQ(FrameScale2, 0.93333334f);
    EXPECT_EQ(FrameOffset, 0);
    EXPECT_EQ(FrameQuadCoef, 0.002f);
    EXPECT_EQ(FrameSmallCoef, 4.0000004e-06f);
    EXPECT_EQ(FrameConstantsEnabled, 1);
    EXPECT_EQ(FrameUnit, 1.0f);
    // A turn is 65536 angle units, so one turn a second is about 1092.27 units in a 60 Hz frame.
    EXPECT_FLOAT_EQ(FramePeriodAngle, 65536.0f / 60);
    EXPECT_FLOAT_EQ(FrameRateFromPeriod, 60.0f);
    EXPECT_EQ(FramePeriodCopy, FramePeriod);
    EXPECT_EQ(FrameRateCopy, 60);
    // The rule to float precision; the quoted examples lie within 5e-8.
    EXPECT_NEAR(FrameSeek_0_03, Rule(1.0 / 60, 0.03), 3e-8);
    // (1/60) / 0.03 is 0.5556 half-lives, and 1 - 2^-0.5556 is about 0.3196.
    EXPECT_NEAR(FrameSeek_0_03, 0.31960502, 5e-8);
    EXPECT_NEAR(FrameSeek_4_0, Rule(1.0 / 60, 4.0), 1e-9);
    EXPECT_NEAR(FrameSeek_4_0, 0.0028839149, 5e-8);
    EXPECT_EQ(FrameSeekCopy_0_03, FrameSeek_0_03);
    EXPECT_EQ(FrameSeekCopy_2_0, FrameSeek_2_0);
    EXPECT_EQ(FrameRateRatioCopy, 1.0f);

    EXPECT_EQ(SeekNameCount, 19);
    EXPECT_STREQ(SeekNameTable[0].name, "SEEK_0_0");
    // The table holds the address of the live global, so a lookup by name sees the value of the
    // current frame.
    EXPECT_EQ(SeekNameTable[0].value, &SEEK_0_0);
    EXPECT_STREQ(SeekNameTable[7].name, "SEEK_0_125");
    EXPECT_EQ(SeekNameTable[7].value, &SEEK_0_125);
    EXPECT_STREQ(SeekNameTable[18].name, "SEEK_4_0");
    EXPECT_EQ(SeekNameTable[19].name, nullptr);

    FrameRateConstantsInit(1);
    // The set-up reads FramePeriodCopy before overwriting it, so this call still sees the period
    // of the call before.
    EXPECT_FLOAT_EQ(FramePrevPeriodAngle, 65536.0f / 60);  // from the 60 Hz period
    EXPECT_EQ(FrameRate, 50);
    EXPECT_EQ(FramePeriod, 0.02f);
    EXPECT_EQ(FramePeriod2, 0.04f);
    EXPECT_EQ(FrameRateRatio, 1.2f);
    EXPECT_EQ(FrameRateRatioInv, 1.0f / 1.2f);
    EXPECT_EQ(FrameRateRatioInv2, 1.0f / 1.2f);
    EXPECT_EQ(FrameScale2, 1.0f);
    EXPECT_EQ(FrameOffset, -4);
    EXPECT_NEAR(FrameSeek_0_03, 0.37003946, 3e-8);
    EXPECT_NEAR(FrameSeek_4_0, 0.0034597209, 5e-8);
    EXPECT_NEAR(FrameSeek_0_5, Rule(0.02, 0.5), 3e-8);
    EXPECT_EQ(SeekNameCount, 19);  // registered once
    // Puts the 60 Hz constants back, since the globals stay as they are for whatever runs next.
    FrameRateConstantsInit(0);
}

TEST(GameTime, FixedRateAndClamps) {
    FrameRateConstantsInit(0);
    // A fixed rate of 30 replaces the measured 0.016 s with 0.0333 s, while the raw copy keeps the
    // measured time.
    Frame(0.016f, 30.0f);
    EXPECT_FLOAT_EQ(GameFrameTime, 1.0f / 30);
    EXPECT_EQ(GameFrameTimeRaw, 0.016f);
    // The limit selects a clamp and is not itself a time: 0.5 is below 1.0, so 0.2 s is cut to
    // 0.05 s and not left alone.
    Frame(0.2f, 0.0f, 0.5f);
    EXPECT_EQ(GameFrameTime, 0.05f);
    Frame(0.2f, 0.0f, 1.0f);
    EXPECT_EQ(GameFrameTime, 0.2f);
    Frame(0.7f, 0.0f, 1.0f);
    EXPECT_EQ(GameFrameTime, 0.5f);
    EXPECT_EQ(GameFrameTimeRaw, 0.7f);
    EXPECT_EQ(GameFrameTimeCopy, 0.5f);
    Frame(0.7f, 10.0f, 0.0f);  // the fixed rate is clamped too
    EXPECT_EQ(GameFrameTime, 0.05f);
}

TEST(GameTime, DerivedFrameValues) {
    FrameRateConstantsInit(0);
    // The limit of 1.0 lets 0.1 s through. Under the 0.05 s clamp SEEK_0_1 would come out near
    // 0.293 and not 0.5.
    Frame(0.1f, 0.0f, 1.0f);
    EXPECT_FLOAT_EQ(SEEK_0_1, 0.5f);
    EXPECT_EQ(SEEK_0_0, 0.0f);
    Frame(0.2f, 0.0f, 1.0f);
    EXPECT_FLOAT_EQ(SEEK_0_1, 0.75f);
    struct Named {
        const float* v;
        double h;
    } named[] = {{&SEEK_0_01, 0.01}, {&SEEK_0_075, 0.075}, {&Seek0_1125, 0.1125}, {&Seek0_15, 0.15},
                 {&SEEK_0_25, 0.25}, {&SEEK_1_0, 1.0},     {&SEEK_4_0, 4.0}};
    // None of these times exceeds 0.05 s, so the default clamp leaves them alone and dt can stand
    // in the expected values.
    for (float dt : {0.016666668f, 0.033f, 0.05f}) {
        Frame(dt);
        for (const Named& n : named) EXPECT_NEAR(*n.v, Rule(dt, n.h), 2e-7) << n.h << " at " << dt;
        EXPECT_FLOAT_EQ(FrameTime60, dt * 60);
        EXPECT_EQ(FrameTime60Copy, FrameTime60);
        EXPECT_FLOAT_EQ(FrameTime60Inv, 1 / (dt * 60));
        // Grows with the square of the frame count: 0.05 s is 3 frames at 60 Hz, giving 0.002 * 9
        // = 0.018.
        EXPECT_FLOAT_EQ(FrameQuadStep, 0.002f * dt * 60 * dt * 60);
        EXPECT_FLOAT_EQ(FrameQuadStepSq, FrameQuadStep * FrameQuadStep);
        EXPECT_FLOAT_EQ(FrameRateStep, 60 * dt * 60);
        EXPECT_FLOAT_EQ(FramePeriod2Step, FramePeriod2 * dt * 60);
        EXPECT_FLOAT_EQ(FrameTimeInv, 1 / dt);
        EXPECT_FLOAT_EQ(FrameTimeAngle, dt * 65536);
        // The fraction is cut off, not rounded: 0.05 * 256 = 12.8 gives 12.
        EXPECT_EQ(FrameTime256, (int)(dt * 256));
    }
    // With no time passed the reciprocals fall back to 1 instead of dividing by zero, and the
    // seeks close none of the gap.
    Frame(0.0f);
    EXPECT_EQ(FrameTimeInv, 1.0f);
    EXPECT_EQ(FrameTime60Inv, 1.0f);
    EXPECT_EQ(FrameTimeAngleInv, 1.0f);
    EXPECT_EQ(SEEK_0_5, 0.0f);
}

TEST(GameTime, CountDownAndSeeks) {
    GameFrameTime = 0.016f;
    float timer = 0.01f;
    EXPECT_EQ(CountDown(&timer), 1);
    EXPECT_EQ(timer, 0.0f);
    EXPECT_EQ(CountDown(&timer), 1);  // stays run out
    EXPECT_EQ(timer, 0.0f);
    timer = 1.0f;
    EXPECT_EQ(CountDown(&timer), 0);
    EXPECT_FLOAT_EQ(timer, 0.984f);

    float v = 2.0f;
    SeekFloat(&v, 10.0f, 0.25f);
    EXPECT_EQ(v, 4.0f);
    VxVec p = {0, 0, 0}, t = {4, -8, 2};
    SeekVec(&p, &t, 0.5f);
    EXPECT_EQ(p.y, -4.0f);
    EXPECT_EQ(p.z, 1.0f);

    s16 a = 32000;
    SeekAngle(&a, -32000, 0.5f);  // 1536 the short way, half of it
    // 32000 + 768 is 32768, one past the s16 maximum, so the stored angle wraps to -32768.
    EXPECT_EQ(a, (s16)(32000 + 768));
    a = 32000;
    SeekAngle(&a, -32000, 1.0f);
    EXPECT_EQ(a, -32000);
    EXPECT_EQ(LerpClamped(2, 4, 0.5f), 3.0f);
    EXPECT_EQ(LerpClamped(2, 4, 7.0f), 4.0f);
    EXPECT_EQ(LerpClamped(2, 4, -1.0f), 2.0f);
}

TEST(GameTime, Approaches) {
    GameFrameTime = 0.1f;
    float v = 0.0f;
    // 15 a second over 0.1 s is a step of 1.5, more than the gap of 1.
    ApproachFloat(&v, 1.0f, 15.0f, 1.0f);  // overshoot lands exactly
    EXPECT_EQ(v, 1.0f);
    v = 0.0f;
    ApproachFloat(&v, 1.0f, 2.0f, 100.0f);
    EXPECT_FLOAT_EQ(v, 0.2f);
    v = 1.0f;
    ApproachFloat(&v, -1.0f, 100.0f, 2.0f);  // down at its own rate
    EXPECT_FLOAT_EQ(v, 0.8f);
    ApproachFloat(&v, -1.0f, 0.0f, 100.0f);
    EXPECT_EQ(v, -1.0f);

    VuVec p(0, 0, 0), target(3, 4, 0);
    // A w unlike the 1.0 of a partial step shows which branch wrote the result.
    target.w = 7.0f;
    ApproachVec(&p, &target, 10.0f);  // one unit along the gap
    EXPECT_FLOAT_EQ(p.x, 0.6f);
    EXPECT_FLOAT_EQ(p.y, 0.8f);
    EXPECT_EQ(p.w, 1.0f);
    ApproachVec(&p, &target, 100.0f);  // within reach: all four floats copied
    EXPECT_EQ(p.x, 3.0f);
    EXPECT_EQ(p.w, 7.0f);

    s16 a = (s16)65000;
    // As an s16 65000 is -536, so the gap to 100 is 636 and the step of 1000 covers it.
    EXPECT_EQ(ApproachAngle(&a, 100, 10000.0f), 1);  // 636 the short way, through 0
    EXPECT_EQ(a, 100);
    a = (s16)65000;
    EXPECT_EQ(ApproachAngle(&a, 100, 3000.0f), 0);  // a step of 300 forward
    EXPECT_EQ(a, (s16)(65000 + 300));
    a = 1000;
    EXPECT_EQ(ApproachAngle(&a, 0, 3000.0f), 0);   // backward
    EXPECT_EQ(a, 700);
    a = 300;
    EXPECT_EQ(ApproachAngle(&a, 0, 3000.0f), 1);   // diff + step = 0 exactly
    EXPECT_EQ(a, 0);
    a = 0;
    EXPECT_EQ(ApproachAngle(&a, 5, 0.0f), 0);      // at least one unit a frame
    EXPECT_EQ(a, 1);
    // A product beyond half a turn must not wrap into a crawl.
    a = 0;
    // The step is 100000 units, well past the half turn of 32768.
    EXPECT_EQ(ApproachAngle(&a, 30000, 1e6f), 1);
    EXPECT_EQ(a, 30000);
}

}  // namespace
