// The entry points game code calls: each sets its window's fields and bit,
// and the window shows itself at the next update.
#include <gtest/gtest.h>

#include "game/hud/base/challengestates.h"
#include "game/hud/hud_testkit.h"
#include "game/hud/windows/healthwindows.h"
#include "game/hud/windows/itempanels.h"
#include "game/hud/windows/missiontimer.h"
#include "game/hud/windows/radarwindow.h"
#include "game/hud/windows/scorewindows.h"
#include "game/hud/windows/screenwindows.h"
#include "game/hud/windows/simplewindows.h"
#include "game/hud/windows/submissionwindows.h"
#include "game/shell/missionshooks.h"

namespace {

// Adds nothing to HudTest; it gives these cases a group name of their own.
class HudEntry : public HudTest {};

TEST_F(HudEntry, ATimerShownByAMissionOpensAtTheNextUpdate) {
    LoadHud(Page({"TimerWindow"}));
    g_hud.ShowTimer(90.0f, 0, 1);
    // ShowTimer only sets fields and the bit, so the window is still closed until Step runs an
    // update.
    EXPECT_FALSE(Open("TimerWindow"));
    Step();
    EXPECT_TRUE(Open("TimerWindow"));
    MissionTimerWindow* t = List().Timer();
    EXPECT_FLOAT_EQ(t->current, 90.0f);  // the first frame has no previous frame time
    Step(2);
    // Two more frames have passed, and each takes one frame time from the countdown.
    EXPECT_FLOAT_EQ(t->current, 90.0f - 2 * kGuiTestFrame);
    g_hud.AddTimerTime(10.0f);
    EXPECT_FLOAT_EQ(t->current, 100.0f - 2 * kGuiTestFrame);
    // A second call reuses the open timer: counting up restarts it at 0 and makes 30 the limit.
    // Without hundredths the text is 0:00.
    g_hud.ShowTimer(30.0f, 1, 0);
    EXPECT_EQ(t->current, 0.0f);
    EXPECT_EQ(t->limit, 30.0f);
    EXPECT_STREQ(t->text, "0:00");
}

TEST_F(HudEntry, TheLevelZoneTextWaitsForASpeakingHead) {
    LoadHud(Page({"LevelZoneTextScreen"}));
    // Set by hand, because ShowSpeechHead marks the speech byte and does not set this bit.
    g_hud.SetFlag((s32)HUD_BIT_SPEECH_HEAD, 1);
    EXPECT_FALSE(g_hud.ShowLevelZoneText(1));
    EXPECT_FALSE(g_hud.TestFlag((s32)HUD_BIT_LEVEL_ZONE_TEXT));
    g_hud.SetFlag((s32)HUD_BIT_SPEECH_HEAD, 0);
    EXPECT_TRUE(g_hud.ShowLevelZoneText(1));
    EXPECT_TRUE(g_hud.TestFlag((s32)HUD_BIT_LEVEL_ZONE_TEXT));
    // The text is still pending here; the window opens in the Step below.
    EXPECT_EQ(List().LevelZoneText()->pending, 1);
    Step();
    EXPECT_TRUE(Open("LevelZoneTextScreen"));
    const char speech[] = "Incoming";
    g_hud.ShowSpeechHead(3, speech, 0, 2.0f);
    EXPECT_EQ(g_hud.speech, 1);
    EXPECT_EQ(List().LevelZoneText()->timer, 5.0f);
    g_hud.ShowChapterComplete(1);  // takes the zone text down at once
    EXPECT_FALSE(Open("LevelZoneTextScreen"));
    EXPECT_EQ(List().LevelZoneText()->pending, 0);
    EXPECT_FALSE(g_hud.TestFlag((s32)HUD_BIT_LEVEL_ZONE_TEXT));
    EXPECT_EQ(g_hud.zoneText, 1);
    EXPECT_EQ(g_hud.screen, 1);
    EXPECT_EQ(g_hud.screenClosed, 0);
    EXPECT_EQ(g_hud.ChapterCompleteStep(), 0);
    EXPECT_EQ(List().ChapterComplete()->active, 1);
    // Off returns false by design, even though no speech head stands in the way.
    EXPECT_FALSE(g_hud.ShowLevelZoneText(0));
}

TEST_F(HudEntry, AllyPanelsMoveTheMissionItemPanelDownWhateverThePanel) {
    LoadHud(Page({"ally_health3", "ally_health4"}));
    // With this flag character 0 counts as an ally, so its panel is visible. The same character is
    // hidden further down once the flag is gone.
    g_gameState.flags = PLAY_FLAG_FACTION_A;
    g_hud.ShowAllyHealth(0, 1);
    EXPECT_TRUE(g_hud.TestFlag((s32)HUD_BIT_ALLY_HEALTH_1));
    EXPECT_EQ(g_hud.AllyHealthVisible(1), 1);
    EXPECT_EQ(g_hud.missionItemOffset, kHudAllyPanelStep);
    g_hud.ShowAllyHealth(5, 3);  // no such panel: no bit, the offset still grows
    EXPECT_EQ(g_hud.missionItemOffset, 2 * kHudAllyPanelStep);
    // Compares the whole word, which proves that panel 3 added no bit of any kind.
    EXPECT_EQ(g_hud.Requested(), (u64)HUD_BIT_ALLY_HEALTH_1);
    g_gameState.flags = 0;  // faction B: Aldrix Sovra fights for the others
    g_hud.ShowAllyHealth(0, 2);
    // The panel is hidden, yet the call was accepted and moved the offset to three steps. The next
    // one makes four, which is the count checked below.
    EXPECT_EQ(g_hud.AllyHealthVisible(2), 0);
    g_hud.ShowAllyHealth(13, 2);  // the mission characters show for either side
    EXPECT_EQ(g_hud.AllyHealthVisible(2), 1);
    g_hud.SetAllyHealth(0.25f, 2);
    EXPECT_EQ(g_hud.AllyHealthValue(2), 0.25f);
    EXPECT_EQ(g_hud.AllyHealthCharacter(2), 13);
    // Panel 7 does not exist, so the getters fall back to 0.
    EXPECT_EQ(g_hud.AllyHealthValue(7), 0.0f);
    EXPECT_EQ(g_hud.AllyHealthFlash(7), 0.0f);
    g_hud.SetFlag((s32)HUD_BIT_MISSION_FAILED, 1);
    g_hud.ShowAllyHealth(1, 1);  // ignored on the mission-failed screen
    EXPECT_EQ(g_hud.missionItemOffset, 4 * kHudAllyPanelStep);
    g_hud.SetFlag((s32)HUD_BIT_MISSION_FAILED, 0);
    g_hud.hudOff = 1;
    g_hud.ShowAllyHealth(1, 1);  // and with the HUD off
    EXPECT_EQ(g_hud.missionItemOffset, 4 * kHudAllyPanelStep);
}

TEST_F(HudEntry, MissionFailedHidesAllButTheKeptBitAndOffRestoresTheDefault) {
    LoadHud(Page({}));
    // Fills the lower 32 bits, so that each bit the call fails to drop would show in the
    // comparison.
    g_hud.SetRequested(0xFFFFFFFFull);
    g_hud.ShowMissionFailed(1, 1);
    EXPECT_EQ(g_hud.Requested(), (u64)(HUD_BIT_KEPT | HUD_BIT_MISSION_FAILED));
    EXPECT_EQ(List().MissionFailed()->variant, 1);
    EXPECT_EQ(g_hud.screenClosed, 0);
    // Off does not store the reason; it only rebuilds the word and closes the screen.
    g_hud.ShowMissionFailed(0, 0);
    EXPECT_EQ(g_hud.Requested(), (u64)(HUD_BIT_KEPT | HUD_DEFAULT_SET));
    EXPECT_EQ(g_hud.screen, 0);
    EXPECT_EQ(g_hud.screenClosed, 1);
}

// The in-game screens' entry points: each sets its bit and holds the frame
// (the screen byte), takes a zone text down at once and says whether the
// screen is closed; off clears the bit.
TEST_F(HudEntry, TheScreensTakeTheZoneTextDownAndHoldTheFrame) {
    LoadHud(Page({"LevelZoneTextScreen", "ChapterTextScreen", "FadeScreen"}, true));
    // One row for each screen, so that the same steps run on all four and only the differing bytes
    // are listed.
    struct Case {
        const char* name;
        // A plain function pointer is enough, because the lambdas capture nothing and reach the
        // HUD through the global g_hud.
        void (*show)(u8 on);
        u32 bit;
        u8 zoneText;      // the zone-text byte the screen sets
        u8 closedWhenOff;  // the screen-closed byte after off
    };
    // The last row expects 0 after off, because ShowLevelComplete returns before it writes
    // screenClosed.
    const Case cases[] = {
        {"chapter text", [](u8 on) { g_hud.ShowChapterText(on); }, HUD_BIT_CHAPTER_TEXT, 0, 1},
        {"chapter complete", [](u8 on) { g_hud.ShowChapterComplete(on); }, HUD_BIT_CHAPTER_COMPLETE, 1, 1},
        {"sub-mission complete", [](u8 on) { g_hud.ShowSubMissionComplete(on); }, HUD_BIT_SUBMISSION_COMPLETE, 1, 1},
        {"level complete", [](u8 on) { g_hud.ShowLevelComplete(on); }, HUD_BIT_LEVEL_COMPLETE, 0, 0},
    };
    for (const Case& c : cases) {
        // No screen clears this byte when it goes off. Without the reset, the 1 from the
        // sub-mission row would still be there in the level-complete row, which expects 0.
        g_hud.zoneText = 0;
        ASSERT_TRUE(g_hud.ShowLevelZoneText(1));
        Step();
        // Must hold before the screen is shown; otherwise finding the window closed afterwards
        // would prove nothing.
        ASSERT_TRUE(Open("LevelZoneTextScreen")) << c.name;
        c.show(1);
        EXPECT_TRUE(g_hud.TestFlag((s32)c.bit)) << c.name;
        EXPECT_FALSE(g_hud.TestFlag((s32)HUD_BIT_LEVEL_ZONE_TEXT)) << c.name;
        EXPECT_FALSE(Open("LevelZoneTextScreen")) << c.name;  // without its closing animation
        EXPECT_EQ(List().LevelZoneText()->pending, 0) << c.name;
        EXPECT_EQ(g_hud.screen, 1) << c.name;
        EXPECT_EQ(g_hud.screenClosed, 0) << c.name;
        EXPECT_EQ(g_hud.zoneText, c.zoneText) << c.name;
        c.show(0);
        EXPECT_FALSE(g_hud.TestFlag((s32)c.bit)) << c.name;
        EXPECT_EQ(g_hud.screen, 0) << c.name;
        EXPECT_EQ(g_hud.screenClosed, c.closedWhenOff) << c.name;
    }
    // The chapter text taken off goes at once, and the HUD's fade window
    // with it, back to its 2 s.
    g_hud.ShowChapterText(1);
    ChapterTextWindow* chapter = List().ChapterText();
    EXPECT_EQ(chapter->active, 1);
    // Both windows are opened by hand without an update, so the checks below show that
    // ShowChapterText(0) itself closed them.
    chapter->fader.ShowNow();
    g_hud.fadeWindow->ShowNow();
    ASSERT_TRUE(Open("ChapterTextScreen"));
    g_hud.ShowChapterText(0);
    EXPECT_EQ(chapter->active, 0);
    EXPECT_FALSE(Open("ChapterTextScreen"));
    EXPECT_FALSE(Open("FadeScreen"));
    // Reset also puts back the duration of the shared fade window, so the next user does not
    // inherit the chapter text's timing.
    EXPECT_EQ(g_hud.fadeWindow->duration, 2.0f);
}

TEST_F(HudEntry, MissionItemsCountWithOrWithoutAMaximum) {
    LoadHud(Page({"MissionItemPanel"}));
    MissionItemPanelWindow* p = List().MissionItem();
    g_hud.ShowMissionItem(1);
    EXPECT_TRUE(g_hud.TestFlag((s32)HUD_BIT_MISSION_ITEM));
    g_hud.SetMissionItemCount(3);
    EXPECT_STREQ(p->text, "3");
    g_hud.SetMissionItemMax(10);
    // The count is given again after the maximum, and the text now carries both numbers.
    g_hud.SetMissionItemCount(3);
    EXPECT_STREQ(p->text, "3/10");
    g_hud.ShowMissionItem(5);  // a percentage kind
    EXPECT_STREQ(p->text, "00%");
    g_hud.ShowMissionItem(42);  // no such kind: the panel stays
    // Setup refuses 42, so the kind from the call before remains.
    EXPECT_EQ(p->kind, 5);
    g_hud.SetFlag((s32)HUD_BIT_LEVEL_COMPLETE, 1);
    // The earlier calls left this bit set, so it is removed to show that the ignored call does not
    // set it again. The bit is widened before it is inverted, which keeps the upper 32 bits of the
    // word.
    g_hud.SetRequested(g_hud.Requested() & ~(u64)HUD_BIT_MISSION_ITEM);
    g_hud.ShowMissionItem(1);  // ignored on the level-complete screen
    EXPECT_FALSE(g_hud.TestFlag((s32)HUD_BIT_MISSION_ITEM));
}

TEST_F(HudEntry, TheSubMissionScreensBitCoversTheUpperHalf) {
    LoadHud(Page({}));
    g_hud.ShowSubMissionComplete(1);
    EXPECT_TRUE(g_hud.TestFlag((s32)0x80000000));
    // 0x80000000 as a signed 32-bit value widens to 0xFFFFFFFF80000000, so the upper half reads as
    // all ones.
    EXPECT_EQ(g_hud.Requested() >> 32, 0xFFFFFFFFull);
    EXPECT_EQ(g_hud.SubMissionCompleteStep(), 0);
    g_hud.ShowSubMissionComplete(0);
    // Shifting by 31 keeps bit 31 in the result, so this covers the bit itself and all those above
    // it.
    EXPECT_EQ(g_hud.Requested() >> 31, 0ull);
    EXPECT_EQ(g_hud.screenClosed, 1);

    g_gameState.collectedCubes = 12;
    g_hud.ShowSubMissionCounter(1, 1);
    EXPECT_TRUE(g_hud.TestFlag((s32)HUD_BIT_SUBMISSION_COUNTER));
    // Setup took the target from the 12 collected cubes.
    EXPECT_EQ(List().SubMissionCounter()->targetCount, 12.0f);
    // The state of a running offer is put together by hand, so that EndSubMissionOffer has
    // something to undo.
    g_hud.offer = 1;
    g_hud.screen = 1;
    g_hud.SetFlag((s32)HUD_BIT_SUBMISSION_SCREEN, 1);
    g_hud.EndSubMissionOffer();
    EXPECT_EQ(g_hud.offer, 0);
    EXPECT_EQ(g_hud.screen, 0);
    EXPECT_EQ(List().SubMissionCounter()->show, 0);
    EXPECT_FALSE(g_hud.TestFlag((s32)HUD_BIT_SUBMISSION_SCREEN));
    EXPECT_TRUE(m_->flags & kGuiMenuSounds);
}

TEST_F(HudEntry, SmallSettersReachTheirWindows) {
    LoadHud(Page({"Speedometer"}, true));
    // Two past the first hash is kind 2.
    g_hud.SetOfferKind(kHudOfferKindFirst + 2);
    EXPECT_EQ(g_hud.offerKind, 2);
    g_hud.SetOfferKind(0x12345678);  // another hash leaves it
    EXPECT_EQ(g_hud.offerKind, 2);
    g_hud.SetWeaponSlot(6);
    g_hud.SetWeaponFlag(0x10);
    EXPECT_EQ(List().Ammo()->weaponSlot, 6);
    EXPECT_EQ(List().Ammo()->weaponFlag, 0x10);
    g_hud.SetRadar(2);
    EXPECT_EQ(List().Radar()->mode, 2);
    EXPECT_EQ(List().Radar()->hide, 0u);
    g_hud.SetRadar(0);
    // Hiding the radar keeps its mode, so the 2 from before is still there.
    EXPECT_EQ(List().Radar()->mode, 2);
    EXPECT_EQ(List().Radar()->hide, 1u);
    List().Radar()->word = 7;
    g_hud.ResetRadar();
    EXPECT_EQ(List().Radar()->word, 0u);
    g_hud.ShowSpeedometer(1, 1);  // at once: open without its animation
    // No Step is needed, because atOnce opens the window inside the call.
    EXPECT_TRUE(Open("Speedometer"));
    EXPECT_FALSE(m_->FindWindow("Speedometer", 1)->IsOpening());
    g_hud.ShowSpeedometer(0, 1);
    EXPECT_FALSE(Open("Speedometer"));
    EXPECT_FALSE(g_hud.TestFlag((s32)HUD_BIT_SPEEDOMETER));
    g_hud.ShowDestructionMeter(1);
    // ShowDestructionMeter resets the meter, which writes the zero text straight away.
    EXPECT_STREQ(List().Destruction()->text, "0.00%");
    g_hud.SetDestructionPercent(12.5f);
    EXPECT_STREQ(List().Destruction()->text, "12.50%");
    g_hud.ShowLevelComplete(1);
    // ShowLevelComplete starts its window through Reset, so the started mark is already set.
    EXPECT_EQ(List().LevelComplete()->started, 1);
    EXPECT_EQ(g_hud.screenClosed, 0);
}

TEST_F(HudEntry, TheTargetHintKeepsTheReticleInsideItsRectangle) {
    LoadHud(Page({}));
    struct Case {
        f32 x, y, wantX, wantY;
    };
    // One point inside and one beyond each pair of edges. The rectangle runs from 48 to 592 across
    // and from 33 to 413 down, which makes it 544 by 380.
    for (const Case& c : {Case{320, 240, 320, 240}, Case{0, 0, 48, 33}, Case{700, 500, 592, 413}}) {
        List().Reticle()->point[0] = c.x;
        List().Reticle()->point[1] = c.y;
        VuVec out;
        // The caller's own pointer comes back, so the call can be used inside an expression.
        EXPECT_EQ(g_hud.TargetHintPosition(&out), &out);
        EXPECT_EQ(out.x, c.wantX);
        EXPECT_EQ(out.y, c.wantY);
        EXPECT_EQ(out.z, 0.0f);
        EXPECT_EQ(List().Reticle()->point[0], c.wantX);  // stored back
    }
    g_hud.SetReticleHint(1);
    EXPECT_EQ(List().Reticle()->hint, 1);
}

TEST_F(HudEntry, TheObjectiveIndexComesFromTheModuleManagerOrTheObjectives) {
    LoadHud(Page({}));
    // Starts with a known text, so the check below can tell that a result of -1 leaves the buffer
    // alone.
    char text[8] = "x";
    EXPECT_EQ(g_hud.CurrentObjectiveIndex(text, sizeof text), -1);  // no module manager
    EXPECT_STREQ(text, "x");
    // Static, so that the lambda can read it without a capture and still convert to a plain
    // function pointer. Changing it later changes what the hook returns.
    static s32 ring;
    // The empty braces leave the remaining hooks null.
    ShellMissionHooks m{};
    m.moduleManagerExists = [] { return 1; };
    m.activeRingIndex = [] { return ring; };
    ShellSetMissionHooks(&m);
    ring = 2;
    EXPECT_EQ(g_hud.CurrentObjectiveIndex(text, sizeof text), 2);
    // The text is one higher than the index, as it counts from 1.
    EXPECT_STREQ(text, "3");
    ring = -1;  // no ring: the done objectives are counted (none here)
    // A null buffer of size 0 is allowed; only the index is wanted.
    EXPECT_EQ(g_hud.CurrentObjectiveIndex(nullptr, 0), 0);
}

TEST_F(HudEntry, ScoreRoutinesStoreIntoTheLevelRecord) {
    LoadHud(Page({}));
    LevelRecord record{};
    // The record is local to this test, so the global pointer has to be cleared again at the end.
    g_currentLevel = &record;
    g_gameState.SetScore(250);
    g_hud.LevelScoreStore();
    EXPECT_EQ(record.levelScore, 250.0f);
    // The score moved into the record and was then cleared.
    EXPECT_EQ(g_gameState.Score(), 0);
    EXPECT_STREQ(g_hud.levelScoreText, "0");
    // Kind 1 selects objectiveScores[1], where the value 77 is expected below.
    g_hud.SetOfferKind(kHudOfferKindFirst + 1);
    List().GabiScore()->value = 77;
    g_gameState.clampedScore = 5;
    g_hud.OfferScoreStore();
    EXPECT_EQ(record.objectiveScores[1], 77.0f);
    // Storing the offer's score also clears the score target, and the clamped score goes back to 0
    // with it.
    EXPECT_EQ(g_gameState.clampedScore, 0);
    // The record ends with this test; a pointer left behind would dangle in the next one.
    g_currentLevel = nullptr;
}

TEST_F(HudEntry, ChallengeStatesChangeTwoBitsHereAndInThePlayState) {
    ChallengeStates c;
    c.word = 0xFF;
    c.SetChallengeState(1, 2);
    // Index 1 covers bits 2 and 3. Clearing them turns 0xFF into 0xF3, and state 2 adds 0x8, which
    // gives 0xFB. The play state started from 0 and holds just the 0x8.
    EXPECT_EQ(c.word, 0xFBu);
    EXPECT_EQ(g_gameState.challengeStates, 0x8u);
    c.SetChallengeState(5, 7);  // index and state taken modulo 4
    // 5 becomes index 1 and 7 becomes state 3, so both bits of that pair are set: 0xFB turns into
    // 0xFF, and the play state's 0x8 into 0xC.
    EXPECT_EQ(c.word, 0xFFu);
    EXPECT_EQ(g_gameState.challengeStates, 0xCu);
}

}  // namespace
