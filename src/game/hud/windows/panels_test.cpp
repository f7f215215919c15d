// The HUD's panels and meters: the timer, the GABI score and response
// meter, the health panels, the destruction meter, the on-screen indicator,
// the sub-mission counter and screen, the radar's interference and zoom,
// the screen border, the faction heads and the reward heads.
#include <gtest/gtest.h>

#include "game/hud/base/hudsprite.h"
#include "game/hud/base/hudsprites.h"
#include "game/hud/hud_testkit.h"
#include "game/hud/windows/healthwindows.h"
#include "game/hud/windows/indicator.h"
#include "game/hud/windows/itempanels.h"
#include "game/hud/windows/missiontimer.h"
#include "game/hud/windows/pieces.h"
#include "game/hud/windows/radarwindow.h"
#include "game/hud/windows/rewardheads.h"
#include "game/hud/windows/scorewindows.h"
#include "game/hud/windows/simplewindows.h"
#include "game/hud/windows/submissionwindows.h"
#include "game/shell/creatureshooks.h"
#include "game/shell/gabilevels.h"
#include "gameapi/gui/guielements.h"
#include "vx2api/vx3d/vxcamera.h"

namespace {

u8 g_player[16];
f32 g_health = 1.0f;
f32 g_speed = 0.0f;
u32 g_flags = 0;

class HudPanels : public HudTest {
protected:
    void SetUp() override {
        HudTest::SetUp();
        g_health = 1.0f;
        g_speed = 0.0f;
        g_flags = 0;
        ShellCreatureHooks c{};
        c.energyFraction = [](Creature*) { return g_health; };
        c.vehicleSpeed = [](Creature*) { return g_speed; };
        c.flagWord = [](Creature*) { return g_flags; };
        ShellSetCreatureHooks(&c);
        VxCameraSetDefaults(&VxCam.camera);
    }
    void TearDown() override {
        g_gameState.player = nullptr;
        HudTest::TearDown();
    }
    void WithPlayer() { g_gameState.player = reinterpret_cast<Creature*>(g_player); }
    // A page with the panel styles, an icon with a picture and the windows.
    std::string PanelPage(const std::vector<std::string>& windows) {
        Put("gui/gfx/hud.png", "picture");
        GuiScriptWriter w;
        w.Path("gui").Display(640, 480);
        w.Begin("Font").Name("default").File("gui\\fonts\\main").End();
        w.Begin("Image").Name("hudpicture").File("gui\\gfx\\hud.png").End();
        for (const char* icon : {"radar_triangle_outlined", "timer_icon", "Interference"})
            w.Begin("Icon").Name(icon).Line("Image", {"hudpicture"}).Line("Coords", {"0", "0", "32", "32"}).End();
        for (const char* style : {"lumari_blue", "lumari_blue2", "TIMER_TEXT", "RETICULE_TEXT"})
            w.Begin("Style").Name(style).Line("Font", {"default", "100", "110", "120", "128", "16", "16"})
                .Colour("BackgroundColour", 0x80102030).End();
        for (const std::string& n : windows) w.Begin("Window").Name(n).Size(200, 30).End();
        return w.Text();
    }
};

TEST_F(HudPanels, TheTimerTextShowsMinutesSecondsAndHundredths) {
    LoadHud(Page({}));
    MissionTimerWindow* t = List().Timer();
    struct Case {
        f32 seconds;
        u8 hundredths;
        const char* text;
    };
    for (const Case& c : {Case{75.5f, 1, "1:15:50"}, Case{75.5f, 0, "1:15"}, Case{0.0f, 0, "0:00"},
                          Case{600.25f, 1, "10:00:25"}}) {
        t->current = c.seconds;
        t->hundredths = c.hundredths;
        t->WriteText();
        EXPECT_STREQ(t->text, c.text) << c.seconds;
    }
}

TEST_F(HudPanels, ACountUpTimerWithoutALimitNeverStopsAndPauseHoldsIt) {
    LoadHud(Page({}));
    MissionTimerWindow* t = List().Timer();
    g_hud.ShowTimer(0.0f, 1, 0);
    g_hudPrevFrameTime = 100.0f;
    for (int i = 0; i < 3; ++i) t->Process(0);
    EXPECT_EQ(t->current, 300.0f);
    g_hud.ShowTimer(1.0f, 1, 0);
    for (int i = 0; i < 3; ++i) t->Process(0);
    EXPECT_EQ(t->current, 1.0f);  // held at its limit
    g_hud.ShowTimer(1.0f, 0, 0);
    t->Process(0);
    EXPECT_EQ(t->current, 0.0f);  // a count-down stops at 0
    g_hud.ShowTimer(5.0f, 0, 0);
    g_levelState.paused = 1;
    t->Process(0);
    EXPECT_EQ(t->current, 5.0f);
    g_levelState.paused = 0;
}

// In the last ten seconds the text blinks in the alert colour.
TEST_F(HudPanels, TheTimersDrawBlinksItsTextInTheLastSeconds) {
    LoadHud(PanelPage({"TimerWindow"}));
    MissionTimerWindow* t = List().Timer();
    GuiWindow* element = m_->FindWindow("TimerWindow", 1);
    g_hud.ShowTimer(60.0f, 0, 0);
    t->WriteText();
    m_->PushDisplay(0, 0, 640, 480, 1, 1, 0);
    Recorder().ClearDraws();
    t->DrawTimer(element);
    ASSERT_EQ(Recorder().prompts.size(), 1u);
    EXPECT_EQ(Recorder().prompts[0].text, "1:00");
    // The text stands about the middle of the 200 x 30 box right of its
    // 30-wide icon, on the 640 x 480 display from -1 to 1, y up.
    EXPECT_FLOAT_EQ(Recorder().prompts[0].x, 2.0f * (30.0f + 85.0f) / 640.0f - 1.0f);
    EXPECT_FLOAT_EQ(Recorder().prompts[0].y, 1.0f - 2.0f * 15.0f / 480.0f);
    EXPECT_EQ(Recorder().prompts[0].colour, 0xFFF0DCC8u);  // the style's colour at full alpha, doubled
    EXPECT_EQ(Recorder().prims.size(), 2u);                 // the box and the icon
    t->current = 5.0f;
    t->blink = 1.0f;
    Recorder().ClearDraws();
    t->DrawTimer(element);
    ASSERT_EQ(Recorder().prompts.size(), 1u);
    EXPECT_EQ(Recorder().prompts[0].colour & 0xFFFFFFu, 0xAAu);  // 0x55 red, doubled
    t->DrawTimer(element);  // the blink bounces off 1 and runs down at 4 a second
    EXPECT_FLOAT_EQ(t->blink, 1.0f - 4.0f * kGuiTestFrame);
    EXPECT_EQ(Recorder().prompts[1].colour >> 24, (u32)(int)(t->blink * 128) * 2);
    m_->PopDisplay();
}

// The meter's parts where its draw places them: at scale 1 each block is 40
// units wide, block k starts 40 k units right of the meter's left, its right
// dark line is its last unit, and the glow, 49 wide, sits 4 units left of
// the block at its own height.
TEST_F(HudPanels, TheGabiBlocksLieFortyUnitsApartWithTheirEdgeLinesAndGlow) {
    HudSpritesReset();
    ResponseMeterWindow r;
    const f32 glowY[5] = {0.0f, -2.5f, -5.0f, -5.5f, -2.0f};
    for (int k = 0; k < 5; ++k) {
        const f32 edge = r.Edge(k), bw = r.blocks[k].width * kResponseBlockUnit;
        EXPECT_FLOAT_EQ(edge, 40.0f * k) << k;
        const HudSprite* parts = g_hudSprites.gabiBlocks[k];
        auto left = [&](const HudSprite& s) { return edge + s.spare[0] * bw + s.spare[1]; };
        auto width = [&](const HudSprite& s) { return s.extra[0] * bw + s.extra[1]; };
        EXPECT_FLOAT_EQ(left(parts[0]), edge);
        EXPECT_FLOAT_EQ(width(parts[0]), 40.0f);
        EXPECT_FLOAT_EQ(left(parts[1]), edge);
        EXPECT_FLOAT_EQ(width(parts[1]), 1.0f);
        EXPECT_FLOAT_EQ(left(parts[2]), edge + 39.0f) << k;
        EXPECT_FLOAT_EQ(width(parts[2]), 1.0f);
        EXPECT_FLOAT_EQ(left(parts[3]) + parts[3].x, edge - 4.0f);
        EXPECT_FLOAT_EQ(width(parts[3]), 49.0f);
        EXPECT_FLOAT_EQ(parts[3].y, glowY[k]) << k;
        for (int p = 0; p < 4; ++p) EXPECT_FLOAT_EQ(parts[p].height, 15.0f) << k << "," << p;
    }
}

TEST_F(HudPanels, TheResponseMeterSplitsTheGabiMeterIntoFiveBlocks) {
    LoadHud(Page({"police", "Military", "ward9", "gabi_meter"}, false));
    ResponseMeterWindow* r = List().ResponseMeter();
    g_gameState.gabi.Current()->value = 47.0f;
    for (int i = 0; i < 400; ++i) r->Process(0);
    EXPECT_EQ(r->level, 2);
    EXPECT_NEAR(r->fraction, 0.35f, 1e-3f);
    EXPECT_NEAR(r->needle, 94.0f, 0.1f);  // 0.35 of the way from 80 to 120
    EXPECT_EQ(r->blocks[2].pulsing, 1);
    for (int i : {0, 1, 3, 4}) EXPECT_EQ(r->blocks[i].alpha, 1.0f) << i;
    EXPECT_GE(r->blocks[2].alpha, 0.4f);

    // The responder of the new level takes over once the old one is gone.
    LevelRecord record{};
    record.responseLevels[1].vehicleKind = 1;  // level 2: the military
    g_currentLevel = &record;
    r->Update(1, 0);  // the level changed: police closes, a switch is pending
    EXPECT_EQ(r->switchPending, 1);
    r->Update(1, 0);
    EXPECT_EQ(r->current, m_->FindWindow("Military", 1));
    EXPECT_TRUE(Open("Military"));
    EXPECT_TRUE(Open("gabi_meter"));
    EXPECT_EQ(r->switchPending, 0);
    g_currentLevel = nullptr;
}

TEST_F(HudPanels, TheGabiScoreShowsOnlyTheSideOfThePlayersFaction) {
    LoadHud(Page({}));
    GabiScoreWindow* s = List().GabiScore();
    g_gameState.SetScore(1234);
    g_gameState.flags = 0;  // faction B
    s->Process(0);
    EXPECT_STREQ(s->text, "0");
    g_gameState.SetScore(-1234);
    s->Process(0);
    EXPECT_STREQ(s->text, "1234");
    EXPECT_EQ(s->length, 4);
    g_gameState.flags = PLAY_FLAG_FACTION_A;
    s->Process(0);
    EXPECT_STREQ(s->text, "0");
    // The trend is read every half second.
    s->ResetTrend();
    g_gameState.SetScore(10);
    for (int i = 0; i < 8; ++i) s->Process(0);
    EXPECT_EQ(s->trend, 0);
    g_gameState.SetScore(20);
    for (int i = 0; i < 8; ++i) s->Process(0);
    EXPECT_EQ(s->trend, 1);
    EXPECT_LT(s->box[0], kGabiBoxWidth);
    g_gameState.SetScore(5);
    for (int i = 0; i < 8; ++i) s->Process(0);
    EXPECT_EQ(s->trend, -1);
}

TEST_F(HudPanels, HealthPanelsEaseAndFlashWhileHitsComeIn) {
    LoadHud(Page({}));
    WithPlayer();
    PlayerHealthWindow* p = List().PlayerHealth();
    g_health = 0.2f;
    for (int i = 0; i < 200; ++i) p->Process(0);
    EXPECT_NEAR(p->value, 0.2f, 1e-3f);

    AllyHealthWindow* a = List().Ally(1);
    EXPECT_EQ(a->Flash(), -1.0f);
    g_hud.HitAllyHealth(1);
    a->Process(0);
    EXPECT_EQ(a->Flash(), 1.0f);
    for (int i = 0; i < 8; ++i) {  // hits every step: the flash runs and restarts
        g_hud.HitAllyHealth(1);
        a->Process(0);
    }
    EXPECT_GT(a->Flash(), 0.0f);
    a->Process(0);  // a step without a hit ends it
    EXPECT_EQ(a->Flash(), -1.0f);
    EXPECT_EQ(a->flags, 0u);
    a->Setup(99);  // no such character: the head and name stay
    EXPECT_EQ(a->character, 99);
    EXPECT_EQ(a->visible, 0);
}

TEST_F(HudPanels, TheDestructionMeterPopsAndSettles) {
    LoadHud(Page({}));
    DestructionMeterWindow* d = List().Destruction();
    g_hud.ShowDestructionMeter(1);
    g_hud.PopDestructionMeter();
    EXPECT_EQ(d->state, DESTRUCTION_FADE_IN);
    for (int i = 0; i < 8; ++i) d->Process(0);  // 2 a second: in after 0.5 s
    EXPECT_EQ(d->state, DESTRUCTION_HOLD);
    EXPECT_EQ(d->scaleTarget, kDestructionPopScale);
    for (int i = 0; i < 16; ++i) d->Process(0);
    EXPECT_EQ(d->scaleTarget, 1.0f);  // after its second of hold
    EXPECT_GT(d->scale, 1.0f);
    EXPECT_LE(d->scale, kDestructionPopScale);
}

TEST_F(HudPanels, AnIndicatorForATargetBehindIsDrawnBlueOnTheBoxEdge) {
    LoadHud(PanelPage({"OnScreenIndicator"}));
    OnScreenIndicatorWindow* ind = List().Indicator();
    ind->target = VuVec(0.0f, 0.0f, -10.0f);
    ind->Process(0);
    EXPECT_EQ(ind->behind, 1);
    EXPECT_EQ(ind->screen[0], 320.0f);
    EXPECT_EQ(ind->screen[1], 430.0f);  // on the box's bottom edge
    m_->PushDisplay(0, 0, 640, 480, 1, 1, 0);
    Recorder().ClearDraws();
    ind->Draw(m_->FindWindow("OnScreenIndicator", 1));
    ASSERT_EQ(Recorder().prims.size(), 1u);
    EXPECT_EQ(Recorder().prims[0].v[0].colour & 0xFFFFFFu, kIndicatorBlue);
    m_->PopDisplay();

    ind->target = VuVec(100.0f, 0.0f, 10.0f);  // far to the right, in front
    ind->Process(0);
    EXPECT_EQ(ind->behind, 0);
    EXPECT_EQ(ind->screen[0], 590.0f);
    ind->mode = 1;  // on the circle about the centre
    ind->target = VuVec(0.0f, -100.0f, 10.0f);
    ind->Process(0);
    EXPECT_NEAR(ind->screen[0], 320.0f, 0.5f);
    EXPECT_NEAR(ind->screen[1], 420.0f, 0.5f);
    // Blinking: in at 3.3 a second, then out, then in again.
    ind->state = INDICATOR_INIT;
    ind->Process(0);
    EXPECT_EQ(ind->blink, 0.0f);
    for (int i = 0; i < 5; ++i) ind->Process(0);
    EXPECT_EQ(ind->state, INDICATOR_FADE_OUT);
}

TEST_F(HudPanels, BuyingASubMissionNeedsTheCubesItCosts) {
    LoadHud(Page({"SubMissionScreen", "SubMissionBuyScreen", "SubMissionCounter"}));
    SubMissionScreenWindow* screen = List().SubMissionScreen();
    SubMissionCounterWindow* counter = List().SubMissionCounter();
    screen->cost = 10;
    g_gameState.collectedCubes = 4;
    screen->Buy(counter);
    EXPECT_EQ(screen->result, SUBMISSION_REFUSED);
    for (int i = 0; i < 60 && screen->result != SUBMISSION_NONE; ++i) screen->Process(0);
    EXPECT_EQ(screen->result, SUBMISSION_NONE);  // after more than four pulses
    g_gameState.collectedCubes = 10;
    m_->FindWindow("SubMissionScreen", 1)->Open(1);
    screen->Buy(counter);
    EXPECT_EQ(screen->result, SUBMISSION_BOUGHT);
    screen->Process(0);
    EXPECT_TRUE(g_gameState.flags & PLAY_FLAG_SUBMISSION_ACCEPTED);
    EXPECT_EQ(screen->switched, 1);
    screen->Process(0);
    EXPECT_EQ(screen->current, m_->FindWindow("SubMissionBuyScreen", 1));
    EXPECT_TRUE(Open("SubMissionBuyScreen"));

    // The counter shows for its display time, or while held.
    g_hud.ShowSubMissionCounter(1, 0);
    counter->Update(0, 0);
    EXPECT_TRUE(Open("SubMissionCounter"));
    EXPECT_STREQ(counter->text, "10/100");
    for (int i = 0; i < 50; ++i) counter->Update(0, 0);
    EXPECT_FALSE(Open("SubMissionCounter"));
    g_hud.ShowSubMissionCounter(1, 1);
    for (int i = 0; i < 50; ++i) counter->Update(0, 0);
    EXPECT_TRUE(Open("SubMissionCounter"));
}

TEST_F(HudPanels, TheRadarJamsZoomsWithSpeedAndHidesItsNoiseWithEffectsOff) {
    LoadHud(PanelPage({"radar"}));
    RadarWindow* r = List().Radar();
    g_gameState.flags = PLAY_FLAG_RADAR_JAMMED;
    for (int i = 0; i < 40; ++i) r->InterferenceStep(0.0625f);
    EXPECT_EQ(r->amount, 1.0f);
    for (u8 c : r->cells) EXPECT_LT(c, 8);
    m_->PushDisplay(0, 0, 640, 480, 1, 1, 0);
    Recorder().ClearDraws();
    r->DrawInterference(0);
    EXPECT_EQ(Recorder().prims.size(), 1u + kInterferenceCells);
    Recorder().ClearDraws();
    r->DrawInterference(1);
    EXPECT_TRUE(Recorder().prims.empty());
    m_->PopDisplay();
    g_gameState.flags = 0;
    for (int i = 0; i < 40; ++i) r->InterferenceStep(0.0625f);
    EXPECT_EQ(r->amount, 0.0f);

    WithPlayer();
    g_flags = CREATURE_VEHICLE_FORM;
    g_speed = 100.0f;  // 1.2 - 0.5 is below the floor: 0.95
    for (int i = 0; i < 400; ++i) r->ZoomStep();
    EXPECT_NEAR(r->zoom, kRadarZoomMin, 1e-3f);
    EXPECT_NEAR(r->range, (1.2f - 0.95f + 1.0f) * 240.0f, 0.5f);
    g_flags = 0;
    for (int i = 0; i < 400; ++i) r->ZoomStep();
    EXPECT_NEAR(r->range, 240.0f, 0.5f);
}

TEST_F(HudPanels, TheBorderGlowsFasterAsHealthRunsOut) {
    LoadHud(Page({}));
    ScreenBorderWindow* b = List().ScreenBorder();
    WithPlayer();
    g_health = 0.5f;
    b->StepLight(0.1f);
    EXPECT_EQ(b->light, 0.0f);
    g_health = 0.2f;
    b->StepLight(0.1f);
    EXPECT_FLOAT_EQ(b->light, 0.2f);
    g_health = 0.1f;
    b->StepLight(0.1f);
    EXPECT_FLOAT_EQ(b->light, 0.6f);
    b->StepLight(0.2f);
    EXPECT_EQ(b->light, 1.0f);  // and back down
    b->StepLight(0.1f);
    EXPECT_FLOAT_EQ(b->light, 0.6f);
}

TEST_F(HudPanels, TheFactionHeadsLeaveBeforeTheSideChanges) {
    LoadHud(Page({}));
    FactionHeadsWindow* h = List().FactionHeads();
    g_hudPrevFrameTime = 0.125f;
    for (int i = 0; i < 4; ++i) h->Update(1, 0);
    EXPECT_EQ(h->rows[0]->t, 1.0f);
    h->nextSide = 0;
    h->timer = 0.5f;
    for (int i = 0; i < 3; ++i) h->Update(1, 0);
    EXPECT_EQ(h->side, 1);
    EXPECT_LT(h->rows[0]->t, 1.0f);
    h->Update(1, 0);
    EXPECT_EQ(h->side, 0);
    h->Update(1, 1);  // the HUD off: every head at its hidden place
    EXPECT_EQ(h->rows[1]->current.position[0], h->rows[1]->hidden.position[0]);
    g_hudPrevFrameTime = 0.0f;
}

TEST_F(HudPanels, RewardHeadsTakeOfferedFeatsAndLayTheirSlotsOut) {
    LoadHud(Page({}));
    RewardHeadsWindow* r = List().RewardHeads();
    LevelRecord record{};
    LevelRewardsInit(&record.rewards);
    record.rewards.offered[1] = record.rewards.offered[3] = 1;
    record.rewards.offeredCount = -1;
    record.rewards.timeout[1] = 2.0f;
    g_currentLevel = &record;
    EXPECT_FALSE(r->FeatEvent(0));  // not offered
    EXPECT_TRUE(r->FeatEvent(1));
    EXPECT_EQ(r->typeInProgress, 1);
    EXPECT_EQ(r->holdTime, 2.0f);
    EXPECT_FALSE(r->FeatEvent(3));  // another type is in progress
    EXPECT_FALSE(r->FeatEvent(kRewardTypeNone));
    r->LayoutSlots();
    ASSERT_EQ(r->slotCount, 2);
    EXPECT_EQ(r->slots[0][0], kRewardSlotX);
    EXPECT_EQ(r->slots[0][1], 220.0f);
    EXPECT_EQ(r->slots[1][1], 260.0f);
    EXPECT_EQ(r->SlotOf(3), 1);
    for (int n = 0; n < kRewardHeads; ++n) r->LightHead(n);
    EXPECT_TRUE(GabiRewardEarned(&record.rewards, 1));
    EXPECT_FALSE(r->FeatEvent(1));  // earned now
    for (int i = 0; i < 10; ++i) r->FadeStep(0.0625f);
    EXPECT_EQ(r->full, 1);
    r->flyWait = 1;
    for (int i = 0; i < 40; ++i) r->FlyStep(0.0625f);
    EXPECT_EQ(r->typeLast, 1);
    EXPECT_EQ(r->typeInProgress, kRewardTypeNone);  // the window has reset
    EXPECT_EQ(r->lit[4], 0);
    g_currentLevel = nullptr;
}

}  // namespace
