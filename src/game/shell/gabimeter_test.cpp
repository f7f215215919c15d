#include "game/shell/gabimeter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/shell/characterhooks.h"
#include "game/shell/config_testkit.h"
#include "game/shell/creatureshooks.h"
#include "game/shell/gabilevels.h"
#include "game/shell/gamestate.h"
#include "game/shell/gametime.h"
#include "game/shell/worldhooks.h"
#include "game/shell/hudhooks.h"
#include "game/shell/levellist.h"
#include "game/shell/provider_testkit.h"
#include "game/shell/scorepoints.h"
#include "game/shell/vehicleshooks.h"

namespace {

// Calls the hooks have received. The lists only grow, so a test clears one just before the step
// whose calls it wants to compare.
struct Events {
    std::vector<s32> feats;
    int rose = 0;
    std::vector<std::string> sounds;
};
Events g_events;
// With neither form bit set the player counts as in robot form, so 0 makes the meter rise.
u32 g_playerFlags = 0;
s32 g_playerSide = 0;
bool g_scoreBar = false;
bool g_response = false;
// Only its address matters: the hooks below answer for any creature pointer without reading it.
Creature g_player;

class GabiMeterTest : public configtest::ConfigTest {
protected:
    // The globals outlive a test, so they are put back before the hooks that read them are
    // installed.
    void SetUp() override {
        configtest::ConfigTest::SetUp();
        g_events = Events{};
        g_playerFlags = 0;
        g_playerSide = 0;
        g_scoreBar = false;
        g_response = false;
        ShellHudHooks h{};
        h.gabiReward = [](s32 code) { g_events.feats.push_back(code); };
        h.gabiRose = [] { ++g_events.rose; };
        h.scoreBarShown = [] { return g_scoreBar ? 1 : 0; };
        ShellSetHudHooks(&h);
        ShellCreatureHooks c{};
        c.flagWord = [](Creature*) { return g_playerFlags; };
        // The side hook answers only for index 3 and gives -1 otherwise, so the side under test is
        // seen only when it is looked up through the player's own definition index.
        c.definitionIndex = [](Creature*) { return 3; };
        c.position = [](Creature*, VxVec* out) {
            *out = VxVec{1, 2, 3};
            return 1;
        };
        ShellSetCreatureHooks(&c);
        ShellCharacterHooks ch{};
        ch.definitionSide = [](s32 i) { return i == 3 ? g_playerSide : -1; };
        ShellSetCharacterHooks(&ch);
        ShellWorldHooks w{};
        w.sfxRequest = [](s32 id) { g_events.sounds.push_back("want " + std::to_string(id)); };
        w.sfxPlay = [](s32 id, f32 volume) {
            // Volumes are recorded as rounded percentages, which keeps the comparison free of
            // float noise: 2/3 becomes 67.17 and is cut to 67.
            g_events.sounds.push_back("play " + std::to_string(id) + " " + std::to_string((int)(volume * 100 + 0.5f)));
        };
        ShellSetWorldHooks(&w);
        ShellVehicleHooks v{};
        v.responseActive = [] { return g_response ? 1 : 0; };
        ShellSetVehicleHooks(&v);
        g_gameState.player = &g_player;
    }
    // A meter frame: the level time moves on by dt.
    void MeterFrame(f32 dt) {
        // The clock moves before the update, so the update already sees the time at the end of
        // this frame.
        GameFrameTime = dt;
        g_levelState.levelTime += dt;
        g_gameState.gabi.Update();
    }
};

TEST_F(GabiMeterTest, AwardPoints) {
    GameState& gs = g_gameState;
    gs.jumpConversion = 1.5f;
    gs.slideConversion = 0.5f;
    // Jump and slide awards multiply amount, count and conversion: 10 x 2 x 1.5 = 30 and 10 x 3 x
    // 0.5 = 15. The last column is what reaches the HUD hook; the 0 of AWARD_SILENT is a code that
    // was sent, not a missing call.
    const struct {
        s32 side;
        s32 kind;
        f32 amount;
        s32 count;
        s32 points;
        std::vector<s32> feats;
    } cases[] = {
        {0, AWARD_JUMP, 10.0f, 2, 30, {2}},
        {0, AWARD_SLIDE, 10.0f, 3, 15, {3}},
        {1, AWARD_THROW, 50.0f, 1, -50, {1}},    // a faction-B player loses what it is awarded
        {1, AWARD_THROW, -20.0f, 1, -20, {1}},   // negative awards stay negative
        {0, AWARD_THROW, -20.0f, 1, -20, {1}},
        {0, AWARD_SPEEDY, 2.7f, 1, 2, {5}},      // truncated towards zero
        {0, AWARD_SPEEDY, -2.7f, 1, -2, {5}},
        {0, AWARD_SILENT, 4.0f, 1, 4, {0}},
        {0, AWARD_HEROIC, 1.0f, 1, 1, {8}},
        {0, 6, 1.0f, 1, 1, {4}},
        {0, 11, 1.0f, 1, 1, {9}},
    };
    for (const auto& c : cases) {
        g_playerSide = c.side;
        g_events.feats.clear();
        // Each row starts again from 100, so one row's points do not leak into the next.
        gs.SetScore(100);
        gs.AwardPoints(c.kind, c.amount, c.count);
        EXPECT_EQ(gs.Score(), 100 + c.points) << c.kind << " " << c.amount;
        EXPECT_EQ(g_events.feats, c.feats) << c.kind;
        EXPECT_EQ(gs.gabi.Value(), 0.0f);
    }
    // Destruction feeds the meter and its raise timer.
    gs.SetScore(0);
    g_events.feats.clear();
    // No meter frame runs here: the award itself raises the value and starts the timer. The score
    // keeps the minus sign, while the meter takes the size of the amount.
    gs.AwardPoints(AWARD_DESTRUCTION, -40.0f, 1);
    EXPECT_EQ(gs.Score(), -40);
    EXPECT_EQ(gs.floatScore, -40.0f);
    EXPECT_EQ(g_events.feats, (std::vector<s32>{6}));
    EXPECT_FLOAT_EQ(gs.gabi.Value(), 4.0f);  // |amount| x 0.1 x scale 1
    EXPECT_EQ(gs.gabi.raiseTimer, 1.0f);
    EXPECT_EQ(g_events.rose, 1);
    // The clamped score stays within the GABI score range.
    gs.SetScore(9990);
    gs.AwardPoints(AWARD_THROW, 500.0f, 1);
    // The raw score may pass the range; only clampedScore is held to it, on both sides of zero.
    EXPECT_EQ(gs.Score(), 10490);
    EXPECT_EQ(gs.clampedScore, (s32)GabiScoreRange());
    gs.SetScore(-20000);
    EXPECT_EQ(gs.clampedScore, -(s32)GabiScoreRange());
    gs.ClearScoreTarget();
    EXPECT_EQ(gs.clampedScore, 0);
    g_events.feats.clear();
    GabiFeatEvent(0);
    EXPECT_TRUE(g_events.feats.empty());  // kind 0 sends nothing
}

TEST_F(GabiMeterTest, ShownScoreFollowsOverFrames) {
    GameState& gs = g_gameState;
    const struct {
        f32 shown;
        s32 rounded;
    } rounding[] = {{2.5f, 3}, {-2.5f, -3}, {2.49f, 2}, {-0.4f, 0}, {0.0f, 0}};
    // Halves round away from zero, so 2.5 shows as 3 and -2.5 as -3.
    for (const auto& c : rounding) {
        gs.shownScore = c.shown;
        EXPECT_EQ(gs.ShownScore(), c.rounded) << c.shown;
    }
    gs.SetScore(0);
    gs.AwardPoints(AWARD_THROW, 100.0f, 1);
    GameFrameTime = 0.02f;
    // The shown score closes a fifth of the gap a frame; the tick timer
    // pulses for 0.05 s while it moves by a point or more.
    const struct {
        f32 shown;
        f32 tick;
    } frames[] = {{20.0f, 0.05f}, {36.0f, 0.03f}, {48.8f, 0.01f}, {59.04f, 0.05f}, {67.232f, 0.03f}};
    // The gap shrinks 100, 80, 64 and so on, giving 20, 20 + 16 = 36, 36 + 12.8 = 48.8. The timer
    // loses 0.02 a frame from 0.05; after 0.01 it runs out and starts again at 0.05.
    for (const auto& f : frames) {
        gs.ScoreDisplayStep();
        EXPECT_FLOAT_EQ(gs.shownScore, f.shown);
        EXPECT_NEAR(gs.scoreTickTimer, f.tick, 1e-6f);
    }
    // With the score bar up the float score keeps to its side.
    g_scoreBar = true;
    // Faction A may not go below zero; once its flag is cleared, the other side may not go above
    // it.
    gs.floatScore = -5.0f;
    gs.ScoreDisplayStep();
    EXPECT_EQ(gs.floatScore, 0.0f);
    gs.flags &= ~PLAY_FLAG_FACTION_A;
    gs.floatScore = 5.0f;
    gs.ScoreDisplayStep();
    EXPECT_EQ(gs.floatScore, 0.0f);
}

TEST_F(GabiMeterTest, ResponseLevelFromTheGabiTable) {
    // The thresholds are fractions of the score range: 0, 100 and 200 of 1000. LEVEL 1 of the text
    // is response level 0, a score below zero gives -1, and one past the last threshold stays on
    // the last level.
    Read("GABILEVELS\nSCORERANGE 1000\nLEVEL 1\nCLAMPEDSCORE 0\nENDLEVEL\nLEVEL 2\nCLAMPEDSCORE 0.1\nENDLEVEL\n"
         "LEVEL 3\nCLAMPEDSCORE 0.2\nENDLEVEL\nENDGABILEVELS\n",
         LevelLocalTable());
    GameState& gs = g_gameState;
    GameFrameTime = 0.02f;
    const struct {
        s32 score;
        s32 level;
        s32 previous;
    } frames[] = {{50, 0, 0}, {150, 1, 0}, {150, 1, 1}, {-5, -1, 1}, {250, 2, -1}, {5000, 2, 2}};
    // The previous level is the one held before the step, so the repeated 150 row shows it
    // catching up from 0 to 1.
    for (const auto& f : frames) {
        gs.clampedScore = f.score;
        gs.ScoreDisplayStep();
        EXPECT_EQ(gs.responseLevel, f.level) << f.score;
        EXPECT_EQ(gs.previousResponseLevel, f.previous) << f.score;
    }
    // The response position follows the player while the response is on.
    g_response = true;
    gs.ScoreDisplayStep();
    EXPECT_EQ(gs.responsePositionCaptured, 1);
    EXPECT_EQ(gs.responsePosition.y, 2.0f);
    g_response = false;
    gs.responseLevel = 0;
    gs.previousResponseLevel = 2;
    // 50 lies below the second threshold, so the level stays 0 and, with the response off, the
    // captured position is given up.
    gs.clampedScore = 50;
    gs.ScoreDisplayStep();
    EXPECT_EQ(gs.responsePositionCaptured, 0);
}

TEST_F(GabiMeterTest, MeterOverFrames) {
    GameState& gs = g_gameState;
    GabiMeterSet& b = gs.gabi.setB;
    // The first five seconds of a level: nothing moves.
    b.value = 30.0f;
    // 49 steps come to about 4.9 s, short of the quiet time. The level is held as well: 30 would
    // otherwise give level 1.
    for (int i = 0; i < 49; ++i) MeterFrame(0.1f);
    EXPECT_EQ(b.value, 30.0f);
    EXPECT_EQ(b.level, 0);
    g_levelState.levelTime = 5.0f;
    // Robot form raises the meter at 1 a second, twice that while the raise
    // timer runs; vehicle form lowers it.
    const struct {
        u32 flags;
        f32 raise;
        f32 value;
        s32 level;
    } frames[] = {
        {0, 0.0f, 31.0f, 1},
        {0, 1.5f, 33.0f, 1},  // the timer was still above 0 after this frame's 1 s
        {0, 0.0f, 34.0f, 1},
        {CREATURE_VEHICLE_FORM, 0.0f, 33.0f, 1},
        {CREATURE_TRANSFORMING, 0.0f, 32.0f, 1},
    };
    // The value runs on from row to row: 30 + 1, + 2, + 1, - 1, - 1. Setting the timer in each row
    // also removes the 0.5 s left over from the 1.5 s row.
    for (const auto& f : frames) {
        g_playerFlags = f.flags;
        gs.gabi.raiseTimer = f.raise;
        MeterFrame(1.0f);
        EXPECT_FLOAT_EQ(b.value, f.value) << f.flags;
        EXPECT_EQ(b.level, f.level);
    }
    const struct {
        f32 value;
        s32 level;
    } levels[] = {{19.9f, 0}, {20.0f, 1}, {39.9f, 1}, {40.0f, 2}, {79.0f, 3}, {80.0f, 4}, {99.0f, 4}};
    g_playerFlags = CREATURE_VEHICLE_FORM;
    // Without this the vehicle-form fall would take 0.1 off before the level is worked out, and
    // 20.0 would read as level 0.
    gs.responseScoring[SCORE_VEHICLEMODE] = 0.0f;
    for (const auto& c : levels) {
        b.value = c.value;
        MeterFrame(0.1f);
        EXPECT_EQ(b.level, c.level) << c.value;
    }
    // The last two rows share level 4, so the previous level has caught up with the current one.
    EXPECT_EQ(gs.gabi.previousLevel, 4);
    EXPECT_FALSE(gs.gabi.LevelChanged());
    // The value stays inside 0 .. R - 1.
    gs.AddGabi(1000.0f);
    EXPECT_EQ(b.value, 99.0f);
    gs.AddGabi(-1000.0f);
    EXPECT_EQ(b.value, 0.0f);
    // Play mode 2 uses set A, capped at level 2.
    gs.flags |= PLAY_MODE_SET_A << PLAY_MODE_SHIFT;
    EXPECT_EQ(gs.gabi.Current(), &gs.gabi.setA);
    // 95 would be level 4 in set B; the maximum of set A holds it at 2.
    gs.gabi.setA.value = 95.0f;
    MeterFrame(0.1f);
    EXPECT_EQ(gs.gabi.GetLevel(), 2);
    gs.flags &= ~PLAY_MODE_MASK;
    // SetGabiLevel puts the value just below the next level.
    gs.SetGabiLevel(2);
    EXPECT_EQ(b.value, 59.0f);
    EXPECT_EQ(b.level, 2);
    EXPECT_TRUE(gs.gabi.LevelChanged());
    gs.SetGabiLevel(GABI_METER_LEVEL_OFF);
    EXPECT_EQ(b.value, 0.0f);
    EXPECT_EQ(GabiMeter::SetLevel(&b, 3), 4);
    EXPECT_EQ(GabiMeter::SetLevel(&b, GABI_METER_LEVEL_OFF), GABI_METER_LEVEL_OFF);
    // The debug switch "No Police Response" zeroes it, even in the first seconds.
    g_levelState.levelTime = 0.0f;
    b.value = 70.0f;
    b.level = 3;
    g_levelState.debugBits |= 0x80;
    MeterFrame(0.1f);
    EXPECT_EQ(b.value, 0.0f);
    EXPECT_EQ(b.level, 0);
    g_levelState.debugBits &= ~0x80u;
}

TEST_F(GabiMeterTest, ForcedLevelsAndSets) {
    GameState& gs = g_gameState;
    g_levelState.levelTime = 10.0f;
    GabiMeterSet forced = {10.0f, 0, 0, 4, 3};
    gs.gabi.SetSet(&forced, true);
    g_playerFlags = 0;
    MeterFrame(0.1f);  // robot form is noted first
    EXPECT_EQ(gs.gabi.setB.level, 0);
    EXPECT_EQ(gs.gabi.flags & GABI_FLAG_ROBOT_FORM, GABI_FLAG_ROBOT_FORM);
    // The forced level brings its value along: 4 x 20 - 1 = 79.
    MeterFrame(0.1f);  // then the forced level takes over
    EXPECT_EQ(gs.gabi.setB.level, 3);
    EXPECT_FLOAT_EQ(gs.gabi.setB.value, 79.0f);
    gs.ResetGabi();
    EXPECT_EQ(gs.gabi.setB.forcedLevel, GABI_METER_LEVEL_NONE);
    EXPECT_EQ(gs.gabi.setB.maximumLevel, 4);
    EXPECT_EQ(gs.gabi.setA.maximumLevel, 2);
    EXPECT_EQ(gs.gabi.previousLevel, GABI_METER_LEVEL_NONE);
    EXPECT_EQ(gs.gabi.flags & GABI_FLAG_ROBOT_FORM, 0);
    GabiMeterSet low = {0.0f, 0, 2, 3, GABI_METER_LEVEL_NONE};
    gs.gabi.SetSet(&low, true);
    MeterFrame(0.1f);
    EXPECT_EQ(gs.gabi.setB.level, 2);  // the minimum holds
}

TEST_F(GabiMeterTest, AirRaidSiren) {
    LevelRecord qatar{};
    qatar.name = "QATAR";
    // Points at a local record, so it must be cleared before the test returns.
    g_currentLevel = &qatar;
    GameState& gs = g_gameState;
    gs.ConfigureGabiForLevel();
    EXPECT_EQ(gs.gabi.flags & (GABI_FLAG_QATAR | GABI_FLAG_AIRBASE), GABI_FLAG_QATAR);
    g_levelState.levelTime = 10.0f;
    g_playerFlags = CREATURE_VEHICLE_FORM;
    gs.responseScoring[SCORE_VEHICLEMODE] = 0.0f;
    GabiMeterSet& b = gs.gabi.setB;
    b.value = 50.0f;  // level 2
    MeterFrame(1.0f);
    // The sound is requested in each frame, even at level 2 where nothing plays.
    MeterFrame(1.0f);
    EXPECT_EQ(g_events.sounds, (std::vector<std::string>{"want 205", "want 205"}));
    g_events.sounds.clear();
    b.value = 65.0f;  // level 3: the siren rises over three seconds, holds and falls
    MeterFrame(1.0f);  // the level changes in this frame; the siren sees it in the next
    std::vector<int> volumes;
    for (int i = 0; i < 22; ++i) {
        g_events.sounds.clear();
        MeterFrame(1.0f);
        // -1 marks a frame in which the siren was not played.
        int v = -1;
        for (const std::string& s : g_events.sounds)
            if (s.rfind("play 205 ", 0) == 0) v = std::stoi(s.substr(9));
        volumes.push_back(v);
    }
    // The volume is the smaller of time run and time left, over the 3 s ramp and capped at full.
    // Frame 0 has run 0 s, frame 2 gives 2/3, frame 18 has 2 s left and gives 67, and at frame 20
    // the 20 s are used up.
    const std::vector<int> want = {0, 33, 67, 100, 100, 100, 100, 100, 100, 100, 100,
                                   100, 100, 100, 100, 100, 100, 100, 67, 33, -1, -1};
    EXPECT_EQ(volumes, want);
    EXPECT_EQ(gs.gabi.sirenTimer, 0.0f);
    b.value = 85.0f;  // level 4: again
    MeterFrame(1.0f);
    g_events.sounds.clear();
    MeterFrame(1.0f);
    // The timer starts at 20 and loses this frame's second after the level change is seen.
    EXPECT_EQ(gs.gabi.sirenTimer, GABI_SIREN_TIME - 1.0f);
    // The air base has its own siren; other levels none.
    qatar.name = "airbase";
    // Configuring for a level swaps the siren flag and stops the siren that still had 19 s to run.
    gs.ConfigureGabiForLevel();
    EXPECT_EQ(gs.gabi.flags & (GABI_FLAG_QATAR | GABI_FLAG_AIRBASE), GABI_FLAG_AIRBASE);
    EXPECT_EQ(gs.gabi.sirenTimer, 0.0f);
    g_events.sounds.clear();
    MeterFrame(1.0f);
    EXPECT_EQ(g_events.sounds.front(), "want 206");
    qatar.name = "City";
    gs.ConfigureGabiForLevel();
    g_events.sounds.clear();
    MeterFrame(1.0f);
    EXPECT_TRUE(g_events.sounds.empty());
    g_currentLevel = nullptr;
}

}  // namespace
