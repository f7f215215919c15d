// Score pop-ups count up, ease to their point, rise and fade, and go.
#include "game/hud/hud/scorepopups.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Drives the score pop-up functions with fixed times and checks the count, text, colour, fade and
// pool against worked values. Filled makes a live pop-up at the origin whose target lies 10 units
// above it, and the tests then step it, set its shown value by hand or place it in a pool. The
// pool test writes entries directly, so it also has to set the live count and the list itself.
ScorePopup Filled(f32 value) {
    ScorePopup p;
    p.inUse = 1;
    p.value = value;
    p.position = VuVec(0.0f, 0.0f, 0.0f);
    p.target = VuVec(0.0f, 10.0f, 0.0f);
    return p;
}

TEST(ScorePopups, AGainCountsUpEasesAndIsGoneAfterSevenSeconds) {
    ScorePopup p = Filled(250.0f);
    const f32 dt = 1.0f / 30.0f;
    int frames = 0;
    f32 last = 0.0f;
    // The frame cap ends the loop if the step never reports the end; seven seconds at 1/30 s take
    // about 210 frames.
    while (ScorePopupStep(&p, dt) && frames < 1000) {
        EXPECT_GE(p.shown, last);
        last = p.shown;
        ++frames;
    }
    EXPECT_EQ(p.inUse, 0);
    EXPECT_NEAR(frames * dt, kScorePopupSeconds, 2 * dt);
    EXPECT_NEAR(p.shown, 250.0f, 0.5f);
    EXPECT_NEAR(p.position.y, 10.0f, 0.01f);
    // The count may end up to 0.5 off, so the exact value goes in before the text is compared.
    p.shown = 250.0f;
    char text[24];
    ScorePopupText(p, text, sizeof text);
    EXPECT_EQ(std::string(text), "+250");
    EXPECT_EQ(ScorePopupColour(p, 255), 0xff007f00u);
}

TEST(ScorePopups, ALossReadsNegativeInBlueAndRedWhenAsked) {
    ScorePopup p = Filled(-40.0f);
    p.shown = -40.0f;
    char text[24];
    ScorePopupText(p, text, sizeof text);
    EXPECT_EQ(std::string(text), "-40");
    EXPECT_EQ(ScorePopupColour(p, 128), 0x8000007fu);
    p.red = 1;
    EXPECT_EQ(ScorePopupColour(p, 128), 0x807f007fu);
}

TEST(ScorePopups, ItFadesInRestsThenRisesAndFadesOut) {
    struct Case {
        f32 age;
        s32 alpha;
        f32 rise;
    };
    for (const Case& c : {Case{0.1f, 127, 0.0f}, Case{1.0f, 255, 0.0f}, Case{5.0f, 255, 0.0f}, Case{6.0f, 127, 50.0f},
                          Case{7.0f, 0, 100.0f}}) {
        const ScorePopupLook l = ScorePopupLookAt(c.age);
        EXPECT_EQ(l.alpha, c.alpha) << c.age;
        EXPECT_FLOAT_EQ(l.rise, c.rise) << c.age;
    }
}

TEST(ScorePopups, ThePoolFreesItsEntriesAndReleaseAllEmptiesTheList) {
    ScorePopupPool pool;
    pool.Init();
    pool.entries[0] = Filled(10.0f);
    pool.entries[3] = Filled(20.0f);
    // One step of 0.1 s takes this age to 7.09 s, past the end, while entry 0 stays live.
    pool.entries[3].age = 6.99f;
    pool.live = 2;
    pool.StepAndDraw(0.1f);
    EXPECT_EQ(pool.live, 1);
    EXPECT_EQ(pool.entries[3].inUse, 0);
    pool.list[0] = &pool.entries[0];
    pool.listCount = 1;
    pool.entries[0].spare[2] = 9;
    pool.ReleaseAll();
    EXPECT_EQ(pool.entries[0].inUse, 0);
    EXPECT_EQ(pool.entries[0].spare[2], 0);
    EXPECT_EQ(pool.listCount, 0);
}

}  // namespace
