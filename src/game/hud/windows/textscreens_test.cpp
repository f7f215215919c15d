// The text screens: the hub text's sequence, the speech heads, the zone
// text's time-out and the mission-failed title.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "game/hud/base/guiwindowfader.h"
#include "game/hud/hud_testkit.h"
#include "game/hud/windows/radarblips.h"
#include "game/hud/windows/screenwindows.h"
#include "game/hud/windows/simplewindows.h"
#include "game/shell/levellist.h"
#include "gameapi/gui/guievent.h"
#include "gameapi/gui/guimanager.h"
#include "platform/os/osfile.h"
#include "vx2api/vxcore/vxfile.h"
#include "vx2api/vxcore/vxtext.h"

namespace {

class TextScreens : public HudTest {
protected:
    void LoadScreens() {
        LoadHud(Page({"HubTextScreen", "FadeScreen", "LevelZoneTextScreen", "aldrixHead", "velkrysHead",
                      "MissionFailedTitleScreen", "ContinueWindow"}));
    }
    // The steps the hub text passes through until it is idle again.
    std::vector<s32> RunHub() {
        std::vector<s32> seen;
        HubTextWindow* h = List().HubText();
        for (int i = 0; i < 2000 && h->active; ++i) {
            Step();
            if (seen.empty() || seen.back() != h->step) seen.push_back(h->step);
        }
        return seen;
    }
};

bool Has(const std::vector<s32>& v, s32 x) {
    for (s32 s : v)
        if (s == x) return true;
    return false;
}

TEST_F(TextScreens, TheFirstHubTextShowsItsTitleAndLaterOnesOnlyLiftTheBlack) {
    LoadScreens();
    g_hud.ShowHubText(1, 1);
    HubTextWindow* h = List().HubText();
    // Black at once, for 5 s the first time.
    EXPECT_FLOAT_EQ(g_hud.fadeWindow->duration, 5.0f);
    EXPECT_TRUE(Open("FadeScreen"));
    const std::vector<s32> first = RunHub();
    EXPECT_FALSE(h->active);
    for (s32 s : {5, 7, 9, 11, 13, 14}) EXPECT_TRUE(Has(first, s)) << s;
    EXPECT_EQ(h->shortByte, 1);
    EXPECT_FALSE(g_hud.TestFlag((s32)HUD_BIT_HUB_TEXT));
    EXPECT_EQ(g_hud.screen, 0);
    EXPECT_EQ(g_hud.screenClosed, 1);
    EXPECT_FALSE(Open("FadeScreen"));

    g_hud.ShowHubText(1, 1);
    EXPECT_FLOAT_EQ(g_hud.fadeWindow->duration, 2.0f);
    const std::vector<s32> second = RunHub();
    // No title: from the black's lift straight to the end, the fade held dark.
    for (s32 s : {5, 7, 10, 11, 13}) EXPECT_FALSE(Has(second, s)) << s;
    EXPECT_EQ(second.back(), 14);
    EXPECT_FLOAT_EQ(g_screenFade.direction, 1.0f);
}

TEST_F(TextScreens, TheHubTextEmptiesTheRadarAndLetsItTakeBlipsAgain) {
    LoadScreens();
    RadarManager radar;
    radar.blips[3].flags |= kBlipActive;
    radar.blocked = 1;  // as a level-end screen of the last level left it
    g_hud.ShowHubText(1, 1);
    Step(2);
    EXPECT_GE(List().HubText()->step, 3);
    EXPECT_EQ(radar.blips[3].flags & kBlipActive, 0u);
    EXPECT_EQ(radar.blocked, 0);
}

TEST_F(TextScreens, APauseDuringTheFirstHubTextJumpsToTheTitlesFadeOut) {
    LoadScreens();
    g_hud.ShowHubText(1, 1);
    Step(3);
    g_hud.pause = 1;
    Step();
    HubTextWindow* h = List().HubText();
    EXPECT_GE(h->step, 12);
    EXPECT_FLOAT_EQ(h->fader.duration, 1.0f);
    g_hud.pause = 0;
    RunHub();
    // With the short byte set a pause changes nothing.
    g_hud.ShowHubText(1, 3);
    g_hud.pause = 1;
    h->Update(1, 0);
    EXPECT_LT(h->step, 12);
}

TEST_F(TextScreens, ASpeechHeadShowsForItsTimeAndComesBackAfterAPause) {
    LoadScreens();
    static const char kLine[] = "Hold the bridge";
    g_hud.ShowSpeechHead(0, kLine, 0, 1.5f);
    SpeechHeadWindow* s = List().SpeechHead();
    EXPECT_EQ(s->text, kLine);
    EXPECT_TRUE(g_hud.TestFlag((s32)HUD_BIT_SPEECH_HEAD));
    Step();
    EXPECT_TRUE(Open("aldrixHead"));

    // Another head closes the first; the same head again stays open.
    g_hud.ShowSpeechHead(3, kLine, 0, 1.5f);
    Step();
    EXPECT_TRUE(Open("velkrysHead"));
    EXPECT_FALSE(Open("aldrixHead") && m_->FindWindow("aldrixHead", 1)->IsOpening());
    g_hud.ShowSpeechHead(3, kLine, 0, 1.5f);
    Step();
    EXPECT_TRUE(Open("velkrysHead"));

    // An index outside the table: the bit and the text, no head.
    g_hud.ShowSpeechHead(40, kLine, 0, 0.0f);
    EXPECT_EQ(s->headWindow, nullptr);
    EXPECT_TRUE(g_hud.TestFlag((s32)HUD_BIT_SPEECH_HEAD));

    // The display time runs out: the bit goes.
    const int frames = (int)(kSpeechDisplaySeconds / kGuiTestFrame) + 3;
    Step(frames);
    EXPECT_FALSE(g_hud.TestFlag((s32)HUD_BIT_SPEECH_HEAD));
    // Still alive: a resume changes nothing; once its life ran out it comes back.
    s->Resume();
    EXPECT_FALSE(g_hud.TestFlag((s32)HUD_BIT_SPEECH_HEAD));
    s->lifeTimer = 0.0f;
    s->Resume();
    EXPECT_TRUE(g_hud.TestFlag((s32)HUD_BIT_SPEECH_HEAD));
    EXPECT_FLOAT_EQ(s->lifeTimer, kSpeechLifeSeconds);
    // A resume time of 0 is cleared again at the next step.
    Step();
    EXPECT_FALSE(g_hud.TestFlag((s32)HUD_BIT_SPEECH_HEAD));
}

TEST_F(TextScreens, SpeechMusicKeepsTheHeadUp) {
    LoadScreens();
    static const char kLine[] = "x";
    g_gameState.flags |= PLAY_FLAG_SPEECH_MUSIC;
    g_hud.ShowSpeechHead(0, kLine, 0, 1.0f);
    Step((int)(kSpeechDisplaySeconds / kGuiTestFrame) + 3);
    EXPECT_TRUE(g_hud.TestFlag((s32)HUD_BIT_SPEECH_HEAD));
    g_gameState.flags &= ~PLAY_FLAG_SPEECH_MUSIC;
    Step();
    EXPECT_FALSE(g_hud.TestFlag((s32)HUD_BIT_SPEECH_HEAD));
}

TEST_F(TextScreens, TheZoneTextGoesAfterFiveSecondsOrAtASpeech) {
    LoadScreens();
    ASSERT_TRUE(g_hud.ShowLevelZoneText(1));
    Step((int)(4.5f / kGuiTestFrame));
    EXPECT_TRUE(g_hud.TestFlag((s32)HUD_BIT_LEVEL_ZONE_TEXT));
    Step((int)(0.6f / kGuiTestFrame) + 2);
    EXPECT_FALSE(g_hud.TestFlag((s32)HUD_BIT_LEVEL_ZONE_TEXT));

    ASSERT_TRUE(g_hud.ShowLevelZoneText(1));
    Step();
    static const char kLine[] = "x";
    g_hud.ShowSpeechHead(0, kLine, 0, 1.0f);
    Step(2);
    EXPECT_FALSE(g_hud.TestFlag((s32)HUD_BIT_LEVEL_ZONE_TEXT));
}

TEST_F(TextScreens, TheMissionFailedTitleFollowsThePlayModeAndHoldsTheFade) {
    LoadScreens();
    const HudLabels labels("hud_texts", {{"Submission_Failed", "A"}, {"MissionFailed", "B"}, {"GameOver", "C"}});
    ASSERT_EQ(labels.Loaded(), 3);
    struct Case {
        u32 mode;
        const char* label;
    };
    for (const Case& c : {Case{4, "A"}, Case{2, "B"}, Case{0, "C"}}) {
        g_gameState.flags = (g_gameState.flags & ~(7u << PLAY_MODE_SHIFT)) | (c.mode << PLAY_MODE_SHIFT);
        g_hud.ShowMissionFailed(1, 1);
        MissionFailedWindow* f = List().MissionFailed();
        EXPECT_STREQ(static_cast<const char*>(f->titleText), c.label) << c.mode;
        EXPECT_EQ(f->active, 1);
        EXPECT_EQ(f->variant, 1);
    }
    g_screenFade.frameHold = 0;
    Step();
    EXPECT_EQ(g_screenFade.frameHold, 1);
}

// The level's introduction text: the label of its row of the level names,
// the first row's for a level of another name.
TEST_F(TextScreens, TheLevelIntroTextIsItsRowsLabelOrTheFirstRows) {
    LoadScreens();
    const HudLabels labels("hud_intro", {{"airBase", "AIRBASE"}, {"hexamar", "FORTRESS"}});
    ASSERT_EQ(labels.Loaded(), 2);
    GuiQuery* q = m_->FindQuery("GetLevelIntroText");
    ASSERT_NE(q, nullptr);
    GuiWindow* element = m_->FindWindow("HubTextScreen", 1);
    LevelRecord record{};
    g_currentLevel = &record;
    struct Case {
        const char* level;
        const char* text;
    };
    for (const Case& c : {Case{"HEXAMAR", "FORTRESS"}, Case{"nowhere", "AIRBASE"}}) {
        record.name = c.level;
        const char* out = nullptr;
        q->function(element, &out, 0);
        EXPECT_STREQ(out, c.text) << c.level;
    }
    // Without an element the query leaves its value.
    const char* kept = "kept";
    q->function(nullptr, &kept, 0);
    EXPECT_STREQ(kept, "kept");
    g_currentLevel = nullptr;
}

}  // namespace
