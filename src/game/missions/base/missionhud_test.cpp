// The mission modules' HUD calls reach the HUD itself.
#include "game/missions/base/missionhud.h"

#include "game/hud/hud_testkit.h"
#include "game/hud/windows/radarblips.h"

namespace {

// Checks the default call table against the real HUD objects: a call goes in through a MissionHud
// wrapper, and the result is read from g_hud, the radar or g_screenFade, or back through another
// wrapper. The fixture builds on HudTest and puts the HUD's own table back before each test, so a
// table set elsewhere cannot leak in. Most steps within a test build on the state left by the one
// before, so their order matters.
class MissionHudTest : public HudTest {
protected:
    void SetUp() override {
        HudTest::SetUp();
        MissionHudSetCalls(nullptr);
    }
};

// No page is loaded here, so the flag and the screen are asked for without windows to show them.
TEST_F(MissionHudTest, WithoutAHudEveryScreenReadsClosedAndNothingIsShown) {
    MissionHudSetFlag(kMissionHudClockBit, true);
    MissionHudShowScreen(HUD_SCREEN_MISSION_FAILED, true, 1);
    EXPECT_FALSE(MissionHudTestFlag(kMissionHudClockBit));
    EXPECT_FALSE(MissionHudShown());
    // The loop relies on the enum values running from 0 to 5 without a gap.
    for (s32 s = HUD_SCREEN_MISSION; s <= HUD_SCREEN_SUBMISSION_COMPLETE; ++s)
        EXPECT_EQ(MissionHudScreenState((ShellHudScreen)s), 0) << s;
}

TEST_F(MissionHudTest, ScreensBarsClockAndBitsGoToTheHud) {
    LoadHud(Page({"TimerWindow"}));
    EXPECT_TRUE(MissionHudShown());
    MissionHudSetFlag(kMissionHudClockBit, true);
    EXPECT_TRUE(g_hud.TestFlag((s32)HUD_BIT_TIMER));
    MissionHudSetFlag(kMissionHudClockBit, false);
    EXPECT_FALSE(MissionHudTestFlag(kMissionHudClockBit));

    MissionHudShowAllyHealth(7, 2);
    MissionHudSetAllyHealth(0.25f, 2);
    EXPECT_EQ(g_hud.AllyHealthCharacter(2), 7);
    EXPECT_FLOAT_EQ(g_hud.AllyHealthValue(2), 0.25f);
    EXPECT_TRUE(MissionHudTestFlag(MissionHudBarBit(2)));

    MissionHudShowTimer(90.0f, false, true);
    EXPECT_TRUE(g_hud.TestFlag((s32)HUD_BIT_TIMER));

    MissionHudShowScreen(HUD_SCREEN_MISSION_FAILED, true, 1);
    EXPECT_TRUE(g_hud.TestFlag((s32)HUD_BIT_MISSION_FAILED));
    // The HUD is still shown, but the failed screen's bit is now set, and that alone makes
    // MissionHudUp false.
    EXPECT_FALSE(MissionHudUp());
    MissionHudShowScreen(HUD_SCREEN_WINDOW14, true, 1);
    EXPECT_EQ(MissionHudScreenState(HUD_SCREEN_WINDOW14), g_hud.HubTextStep());
    EXPECT_TRUE(g_hud.IsHubTextActive());
}

// A blip given as a world distance stands for it over the radar's range; one
// given as a radar scale keeps it. The mission screens' hold is the HUD's
// score-side byte.
TEST_F(MissionHudTest, BlipsReachTheRadarSizedByDistanceOrScaleAndTheScreensHoldTheScoreSide) {
    g_radarView.player = [](VuVec* out) {
        *out = VuVec(0.0f, 0.0f, 0.0f);
        return true;
    };
    RadarManager radar;
    radar.range = 300.0f;
    // 150 / 300 = 0.5. This also proves that the calls find this radar, since without one the
    // distance would come back as 150.
    EXPECT_FLOAT_EQ(MissionRadarToRange(150.0f), 0.5f);
    // Only the addresses of these two serve, as blip keys; their values are not used.
    int ring = 0, player = 0;
    MissionHudBlip(&ring, VxVec{10.0f, 0.0f, 10.0f}, 12, 0x8000ff00, 150.0f, true);
    MissionRadarAdd(&player, VxVec{0.0f, 0.0f, 5.0f}, 24, 0, 0xffffffff, 1.0f);
    const s32 r = radar.FindBlipByKey(MissionRadarKey(&ring)), p = radar.FindBlipByKey(MissionRadarKey(&player));
    ASSERT_GE(r, 0);
    ASSERT_GE(p, 0);
    EXPECT_EQ(radar.blips[r].kind, 12);
    // The blip was given the distance 150 and stores 0.5, while the one below was given the scale
    // 1.0 and keeps it.
    EXPECT_FLOAT_EQ(radar.blips[r].scale, 0.5f);
    EXPECT_EQ(radar.blips[r].edgeClamp, 1);
    EXPECT_EQ(radar.blips[p].kind, 24);
    EXPECT_FLOAT_EQ(radar.blips[p].scale, 1.0f);
    // Clears the player callback set above, so that it does not stay in the global view after this
    // test.
    g_radarView = RadarView{};

    MissionHudScreenByte(true);
    EXPECT_EQ(g_hud.scoreSide, 1);
    MissionHudScreenByte(false);
    EXPECT_EQ(g_hud.scoreSide, 0);
}

TEST_F(MissionHudTest, TheFadeIsTheScreenFade) {
    EXPECT_TRUE(MissionHudHasFade());
    EXPECT_TRUE(MissionHudFade().Idle());
    MissionHudFadeOut(1.0f);
    EXPECT_TRUE(MissionHudFade().FadingOut());
    // The fade-out has only begun, so a share is still to go and Dark() is false; FadeSetDark then
    // moves it to its end.
    EXPECT_FALSE(MissionHudFade().Dark());
    MissionHudFadeSetDark();
    EXPECT_TRUE(MissionHudFade().Dark());
    MissionHudFadeSetHold(true);
    EXPECT_EQ(g_screenFade.stop, 1);
    MissionHudFadeSetDarken(0.5f);
    EXPECT_FLOAT_EQ(g_screenFade.darkness, 0.5f);
    MissionHudFadeIn(2.0f);
    EXPECT_TRUE(MissionHudFade().FadingIn());
}

}  // namespace
