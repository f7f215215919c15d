/*
 * Loads a one-window script, then opens and closes that window over counted frames, comparing the
 * reported progress with the time stepped.
 */
#include "gameapi/gui/guifade.h"

#include "gameapi/gui/gui_testkit.h"

namespace {

class GuiFadeTest : public GuiTest {};

// The value follows the opening and the closing animation, and is 0 for a
// window that is not there.
TEST_F(GuiFadeTest, TheFadeIsTheWindowsOpeningProgress) {
    GuiScriptWriter s;
    // The 0.5 is the duration that the checks below expect at full opening.
    s.Begin("Window").Name("LevelZoneTextScreen").Line("Animation", {"linear", "0.5"}).End();
    s.End();
    ASSERT_EQ(LoadScript(0, s.Text()), 1);
    EXPECT_EQ(GuiWindowFade("LevelZoneTextScreen"), 0.0f);
    ASSERT_EQ(m_->OpenWindow("LevelZoneTextScreen", 1), 1);
    Frames(2);
    EXPECT_FLOAT_EQ(GuiWindowFade("LevelZoneTextScreen"), 2 * kGuiTestFrame);
    // More frames than the opening needs, so progress must stop at the duration.
    Frames(20);
    EXPECT_FLOAT_EQ(GuiWindowFade("LevelZoneTextScreen"), 0.5f);
    m_->OpenWindow("LevelZoneTextScreen", 0);
    Frames(3);
    EXPECT_FLOAT_EQ(GuiWindowFade("LevelZoneTextScreen"), 0.5f - 3 * kGuiTestFrame);
    // Overruns the closing too: progress must end at 0, not below it.
    Frames(20);
    EXPECT_EQ(GuiWindowFade("LevelZoneTextScreen"), 0.0f);
    EXPECT_EQ(GuiWindowFade("NoSuchWindow"), 0.0f);
    EXPECT_EQ(GuiWindowFade(nullptr), 0.0f);
}

}  // namespace
