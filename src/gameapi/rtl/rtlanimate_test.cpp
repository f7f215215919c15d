/*
 * Checks the per-frame light animation by loading a one-off set, stepping LightSetUpdate by hand
 * and comparing colours and timers with values worked out beforehand. The fixture copies a light
 * into a set image and loads it, and the tests then change the loaded light directly, since that
 * is the one the update animates. Random parts are mostly zero, so each step has one exact result.
 */
#include "gameapi/rtl/rtllightset.h"

#include <string>

#include "gameapi/rtl/rtl_testkit.h"

namespace {

class AnimateTest : public RtlTest {
protected:
    // The returned pointer lies in the fixture's arena. Another LoadImage starts at the arena's
    // base again, so a test should keep only one loaded light at a time.
    RtlLight* Loaded(const RtlLight& l) {
        RtlLightSet* image = RtlTestSet();
        image->lights[0] = l;
        return &LoadImage(image)->lights[0];
    }
};

// The red channels must differ, because Share divides by their difference (0.8).
const VxVec kHigh{1.0f, 0.8f, 0.6f};
const VxVec kLow{0.2f, 0.4f, 0.0f};

// For a WIB light the high time serves as the blend rate and the low time as the duration between
// turns.
RtlLight Timed(u8 type, f32 high, f32 randomHigh, f32 low, f32 randomLow) {
    RtlLight l = RtlTestLight(type, {0, 0, 0}, 5.0f, 0.0f, kHigh);
    // Black is neither the high nor the low colour, so a matching share has to come from the
    // update.
    l.currentColour = {0, 0, 0};
    l.lowColour = kLow;
    l.highTime = high;
    l.randomHighTime = randomHigh;
    l.lowTime = low;
    l.randomLowTime = randomLow;
    return l;
}

// The share of the high colour in the current colour (red channel).
f32 Share(const RtlLight* l) { return (l->currentColour.x - kLow.x) / (kHigh.x - kLow.x); }

TEST_F(AnimateTest, FlickeringLightsSwitchAfterTheirTimes) {
    RtlLight* l = Loaded(Timed(RTL_POINTFLICKER, 0.75f, 0.0f, 0.5f, 0.0f));
    l->flickerTimer = 0.5f;
    // The colour is set before the timer moves, so the step that ends a phase still shows the old
    // colour: step 2 runs 0.25 down to 0, shows high and leaves -0.5.
    const f32 expected[] = {1, 1, 0, 0, 1, 1, 1};
    const f32 timers[] = {0.25f, -0.5f, -0.25f, 0.75f, 0.5f, 0.25f, -0.5f};
    for (int i = 0; i < 7; ++i) {
        SCOPED_TRACE(i);
        LightSetUpdate(0.25f);
        EXPECT_FLOAT_EQ(Share(l), expected[i]);
        EXPECT_FLOAT_EQ(l->flickerTimer, timers[i]);
    }
    EXPECT_FLOAT_EQ(g_rtlTime, 7 * 0.25f);
    // Random times lie between the time and the time plus its random part.
    l->randomLowTime = 2.0f;
    // One step passes zero, and the new timer is -(0.5 + r * 2.0); the overshoot is dropped.
    l->flickerTimer = 0.1f;
    LightSetUpdate(0.25f);
    EXPECT_LE(l->flickerTimer, -0.5f);
    EXPECT_GT(l->flickerTimer, -2.5f);
}

TEST_F(AnimateTest, BlendLightsFadeOneWayAndBack) {
    RtlLight* l = Loaded(Timed(RTL_POINTBLEND, 2.0f, 0.0f, 0.5f, 0.0f));
    l->blendTimer = 1.0f;
    struct Step {
        // A negative blend timer fades towards the low colour: in step 5, -0.25 / -0.5 gives half.
        f32 share, blendTimer, flickerTimer;
    } steps[] = {{0.25f, 1.0f, 0.25f}, {0.5f, 1.0f, 0.5f}, {0.75f, 1.0f, 0.75f}, {1.0f, -0.5f, 0.0f},
                 {0.5f, -0.5f, -0.25f}, {0.0f, 2.0f, 0.0f}, {0.125f, 2.0f, 0.25f}};
    for (const Step& s : steps) {
        LightSetUpdate(0.25f);
        EXPECT_NEAR(Share(l), s.share, 1e-6f);
        EXPECT_FLOAT_EQ(l->blendTimer, s.blendTimer);
        EXPECT_FLOAT_EQ(l->flickerTimer, s.flickerTimer);
    }
    l->blendTimer = 0.0f;   // a blend timer of 0 holds the colour
    LightSetUpdate(0.25f);
    EXPECT_FLOAT_EQ(Share(l), 1.0f);
    EXPECT_EQ(l->blendTimer, 0.0f);
}

TEST_F(AnimateTest, WibLightsDriftAndTurnAroundAfterEachDuration) {
    RtlLight* l = Loaded(Timed(RTL_WIBFLICKER, 2.0f, 0.0f, 0.5f, 0.0f));
    // Shown before the step: the high colour while the factor is 0.
    struct Step {
        // Rate and timer start at 0, so the first step already turns the rate to -2, and the
        // factor stays clamped at 0 until the next turn.
        f32 share, factor, rate, timer;
    } steps[] = {{1.0f, 0.0f, -2.0f, 0.5f}, {1.0f, 0.0f, -2.0f, 0.25f}, {1.0f, 0.0f, 2.0f, 0.5f},
                 {1.0f, 0.5f, 2.0f, 0.25f}, {0.5f, 1.0f, -2.0f, 0.5f}, {0.0f, 0.5f, -2.0f, 0.25f}};
    for (const Step& s : steps) {
        LightSetUpdate(0.25f);
        EXPECT_NEAR(Share(l), s.share, 1e-6f);
        EXPECT_FLOAT_EQ(l->blendFactor, s.factor);
        EXPECT_FLOAT_EQ(l->blendRate, s.rate);
        EXPECT_FLOAT_EQ(l->flickerTimer, s.timer);
    }
}

TEST_F(AnimateTest, ALightWithAlternatesTakesTheirWeightedSum) {
    g_rtlModifierCount = 2;
    g_rtlModifiers[0].weight = 0.25f;
    g_rtlModifiers[1].weight = 0.5f;
    RtlLightSet* image = RtlTestSet();
    image->lights[0] = RtlTestLight(RTL_POINT, {0, 0, 0}, 5.0f, 0.0f, {9, 9, 9});
    image->lights[0].firstAlternate = 1;
    image->lights[1] = RtlTestLight(RTL_POINT, {0, 0, 0}, 5.0f, 0.0f, {1, 0, 0});
    image->lights[1].lowColour = {0.5f, 0, 0};
    image->lights[1].direction = {1, 0, 0};
    // Having a parent keeps this light from blending its own chain, though it links on to light 2.
    image->lights[1].parent = 0;
    image->lights[1].firstAlternate = 2;
    image->lights[2] = RtlTestLight(RTL_POINT, {0, 0, 0}, 5.0f, 0.0f, {0, 1, 0});
    image->lights[2].lowColour = {0, 1, 0};
    image->lights[2].direction = {0, 1, 0};
    image->lights[2].parent = 1;
    image->lights[2].modifier = 1;
    image->lights[3] = RtlTestLight(RTL_DIRECTIONAL, {0, 0, 0}, 5.0f, 0.0f, {0.3f, 0.2f, 0.1f});
    image->lights[4] = RtlTestLight(RTL_NONE, {0, 0, 0}, 5.0f, 0.0f, {0.3f, 0.2f, 0.1f});
    image->lights[4].currentColour = {7, 7, 7};
    RtlLightSet* s = LoadImage(image);
    LightSetUpdate(0.1f);
    const RtlLight& p = s->lights[0];
    // 0.25 * 1 from light 1 plus 0.5 * 0 from light 2; the light's own 9 is replaced.
    EXPECT_FLOAT_EQ(p.colour.x, 0.25f);
    EXPECT_FLOAT_EQ(p.colour.y, 0.5f);
    EXPECT_FLOAT_EQ(p.lowColour.x, 0.125f);
    EXPECT_FLOAT_EQ(p.lowColour.y, 0.5f);
    EXPECT_FLOAT_EQ(p.currentColour.y, 0.5f);
    // The weighted sum (0.25, 0.5, 0) is normalised by its length, about 0.559.
    EXPECT_NEAR(p.direction.x, 0.4472136f, 1e-6f);
    EXPECT_NEAR(p.direction.y, 0.8944272f, 1e-6f);
    EXPECT_FLOAT_EQ(s->lights[3].currentColour.x, 0.3f);
    EXPECT_EQ(s->lights[4].currentColour.x, 7.0f) << "a light not in use is left alone";
}

}  // namespace
