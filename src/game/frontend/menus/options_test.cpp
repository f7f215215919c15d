// The options' working values and the command line's camera inversion.
#include "game/frontend/menus/options.h"

#include <gtest/gtest.h>

#include "game/shell/gamestate.h"
#include "game/shell/savedata.h"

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

}  // namespace
