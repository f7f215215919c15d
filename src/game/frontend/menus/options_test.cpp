// The options' working values and the command line's camera inversion.
#include "game/frontend/menus/options.h"

#include <gtest/gtest.h>

#include "game/frontend/frontendinstall.h"
#include "game/shell/gamestate.h"
#include "game/shell/savedata.h"
#include "pc/pcconfig.h"

namespace {

TEST(Options, TheCommandLinesInversionSurvivesTheOptionsPageAndIsSaved) {
    g_saveData.options = SaveOptions{};
    g_gameState.cameraInvert = 0;
    OptionsSetInvert(1);
    OptionsFromSettings();  // the page opens from the saved options
    EXPECT_EQ(g_options.cameraInvert, 1);
    EXPECT_EQ(g_gameState.cameraInvert & 1u, 1u);
    EXPECT_EQ(g_saveData.options.cameraInvert, 1u);  // what the save stores
    OptionsSetInvert(0);
    OptionsFromSettings();
    EXPECT_EQ(g_gameState.cameraInvert & 1u, 0u);
}

// The installed frontend takes the video options from the settings the PC
// layer has just loaded.
TEST(Options, TheSettingsLoadHandsTheVideoOptionsWhatItRead) {
    FrontendInstallHooks();
    g_videoOptions = VideoOptionValues{9, 9, 9, 9, 9};  // none a setting can hold
    VxPcLoadSettings();
    EXPECT_EQ(g_videoOptions.widescreen, VxPcConfig.Widescreen);
    EXPECT_EQ(g_videoOptions.shadows, VxPcConfig.ShadowsEnabled ? 1 : 0);
    EXPECT_EQ(g_videoOptions.bloom, VxPcConfig.BloomEnabled ? 1 : 0);
    EXPECT_FALSE(VideoOptionsChanged());
    VxPcSetOptionsMenuSetup(nullptr);
}

}  // namespace
