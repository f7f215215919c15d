// The message lines: the latest call wins, the sound of the first line,
// the mission-failed screen and the HUD switched off, and the texts reaching
// the screen through the GUI queries.
#include <gtest/gtest.h>

#include "game/hud/hud_testkit.h"
#include "game/shell/worldhooks.h"

namespace {

int g_sounds;
s32 g_lastSound;

class HudMessagesTest : public HudTest {
protected:
    void SetUp() override {
        HudTest::SetUp();
        g_sounds = 0;
        ShellWorldHooks w{};
        w.sfxPlay = [](s32 id, f32) {
            ++g_sounds;
            g_lastSound = id;
        };
        ShellSetWorldHooks(&w);
    }
    // The two lines as a HUD page has them: a text and an alpha from queries.
    // The lines time out after 3 s, as the sample's HUD page has them.
    static std::string MessagePage() {
        GuiScriptWriter w;
        w.Path("gui").Display(640, 480);
        w.Begin("Font").Name("default").File("gui\\fonts\\main").End();
        w.Begin("Style").Name("line").Line("Font", {"default", "200", "200", "200", "128", "16", "16"}).End();
        for (const char* name : {"HUDMsg", "HUDMsg2"}) {
            const bool first = name[6] == 0;
            w.Begin("Window").Name(name).Size(300, 24).Line("Style", {"line"})
                .Line("Alpha", {"?", first ? "GetHudMsgAlpha" : "GetHudMsgAlpha2", "0"}).Values("Timeout", {3});
            w.Begin("Text").Name(std::string(name) + "Text").Size(300, 24).Line("Style", {"line"})
                .Line("Text", {"?", first ? "GetHUDMsg" : "GetHUDMsg2", "0"}).End();
            w.End();
        }
        return w.Text();
    }
    bool Drawn(const std::string& text) {
        DrawFrame();
        for (const GuiPrompt& p : Recorder().prompts)
            if (p.text == text) return true;
        return false;
    }
};

TEST_F(HudMessagesTest, TheLatestCallWinsAndTheSoundPlaysOnce) {
    LoadHud(MessagePage());
    ShowHUDMsg("Reach the tower", 1.0f);
    ShowHUDMsg("Reach the bridge", 0.5f);
    EXPECT_STREQ(g_hudMessages.text[0], "Reach the bridge");
    EXPECT_EQ(g_hudMessages.alpha[0], 0.5f);
    EXPECT_EQ(g_sounds, 1);
    EXPECT_EQ(g_lastSound, kHudMessageSound);
    EXPECT_TRUE(Open("HUDMsg"));
    EXPECT_TRUE(Drawn("Reach the bridge"));
    EXPECT_EQ(m_->FindWindow("HUDMsg", 1)->alpha, 0.5f);  // the query's alpha

    ShowHUDMsg2("Second line", 1.0f);
    EXPECT_EQ(g_sounds, 1);  // the second line is silent
    EXPECT_TRUE(Drawn("Second line"));
    EXPECT_TRUE(Drawn("Reach the bridge"));
}

// No queue: the GUI window's own timeout takes a line down, and a new text
// on an open line starts its time again.
TEST_F(HudMessagesTest, ALineTimesOutAndANewTextRestartsItsTime) {
    LoadHud(MessagePage());
    ShowHUDMsg("Reach the tower", 1.0f);
    const int second = (int)(1.0f / kGuiTestFrame);
    Step(2 * second);
    ASSERT_TRUE(Open("HUDMsg"));
    ShowHUDMsg("Reach the bridge", 1.0f);  // 2 s in: the line's 3 s start again
    Step(2 * second);
    EXPECT_TRUE(Open("HUDMsg"));
    EXPECT_TRUE(Drawn("Reach the bridge"));
    Step(second + 1);
    EXPECT_FALSE(Open("HUDMsg"));
    EXPECT_EQ(g_sounds, 1);
    ShowHUDMsg("Again", 1.0f);  // a closed line sounds again
    EXPECT_EQ(g_sounds, 2);
    EXPECT_TRUE(Open("HUDMsg"));
}

TEST_F(HudMessagesTest, TheMissionFailedScreenAndTheHudOffKeepTheOldText) {
    LoadHud(MessagePage());
    ShowHUDMsg("Old", 1.0f);
    g_hud.SetFlag((s32)HUD_BIT_MISSION_FAILED, 1);
    ShowHUDMsg("New", 1.0f);
    EXPECT_STREQ(g_hudMessages.text[0], "Old");
    EXPECT_FALSE(Open("HUDMsg"));  // closed (no animation of its own)
    g_hud.SetFlag((s32)HUD_BIT_MISSION_FAILED, 0);
    ShowHUDMsg2("Two", 1.0f);
    g_hud.hudOff = 1;
    ShowHUDMsg2("Not stored", 1.0f);
    EXPECT_STREQ(g_hudMessages.text[1], "Two");
    EXPECT_FALSE(Open("HUDMsg2"));
}

TEST_F(HudMessagesTest, AMissingWindowMakesBothCallsNothingAndLongTextsAreCut) {
    LoadHud(Page({}));
    ShowHUDMsg("Nowhere", 1.0f);
    EXPECT_STREQ(g_hudMessages.text[0], "");
    EXPECT_EQ(g_sounds, 0);
    LoadHud(MessagePage());
    const std::string longText(200, 'x');
    ShowHUDMsg(longText.c_str(), 1.0f);
    EXPECT_EQ(std::string(g_hudMessages.text[0]), std::string(kHudMessageSize - 1, 'x'));
    ShowHUDMsg(nullptr, 1.0f);
    EXPECT_STREQ(g_hudMessages.text[0], "");
}

}  // namespace
