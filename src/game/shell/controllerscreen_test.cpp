#include <cmath>
#include <string>

#include "game/shell/controller_testkit.h"

namespace {

using controllertest::ControllerTest;

class ScreenTest : public ControllerTest {};

TEST_F(ScreenTest, TheBoxSlidesToTheGroupAndTheModelStandsOnTheOtherSide) {
    g_controllerScreen.currentGroup = 1;  // the car, on the right
    InitScreen();
    ControllerScreenStart(0);
    EXPECT_EQ(g_controllerScreen.boxOffset, CONTROL_BOX_HIDDEN);
    EXPECT_EQ(g_controllerScreen.leftModelContext, 1);
    EXPECT_EQ(g_controllerScreen.palette, g_controllerPaletteGame);
    EXPECT_EQ(g_controllerScreen.boxAngle, 3 * 16384.0f);
    int frames = 0;
    while (g_controllerScreen.screenState != CONTROL_SCREEN_READY && frames < 600) {
        Frame();
        ++frames;
    }
    EXPECT_LT(frames, 600);
    EXPECT_NEAR(g_controllerScreen.boxOffset, 1.2f, 0.1f);
    EXPECT_LT(g_controllerScreen.leftModelOffset, 0.0f);  // the car's side
    // To the robot: the box goes left and the robot comes in on the right.
    Tap(DIK_LEFT, 0);
    EXPECT_EQ(g_controllerScreen.screenState, CONTROL_SCREEN_CHANGING);
    EXPECT_EQ(g_controllerScreen.rightModelContext, 0);
    EXPECT_EQ(g_controllerScreen.leftModelContext, 1);
    Frames(300);
    EXPECT_EQ(g_controllerScreen.screenState, CONTROL_SCREEN_READY);
    EXPECT_NEAR(g_controllerScreen.boxOffset, -1.2f, 0.1f);
    EXPECT_NEAR(g_controllerScreen.rightModelOffset, 3.0f, 0.5f);
    EXPECT_NEAR(g_controllerScreen.leftModelOffset, -12.0f, 0.5f);
    EXPECT_NEAR(g_controllerScreen.boxAngle, 0.0f, 64.0f);
    // The selected row's highlight grows to 1.5; the others stay at rest.
    EXPECT_FLOAT_EQ(Row().highlightScale, 1.5f);
    EXPECT_FLOAT_EQ(Group().items[0].highlightScale, 1.0f);
    // Back: the box slides away and the screen closes.
    Tap(DIK_BACK, 0);
    EXPECT_EQ(g_controllerScreen.screenState, CONTROL_SCREEN_CLOSING);
    Frames(300);
    EXPECT_FALSE(ControllerScreenIsActive());
    EXPECT_GT(ControllerScreenFade(), 0.5f);  // rose while the box slid away
}

TEST_F(ScreenTest, TwelveTextsShowAThirteenthIsDroppedAndOldOnesFadeOut) {
    for (int i = 0; i < 13; ++i) {
        std::string t = "text " + std::to_string(i);
        ControllerTextAdd(0, 0.0f, (f32)i, 10.0f, 0x40, 1.0f, 0x80808080, 1.0f, t.c_str(), 0.0f);
    }
    int used = 0;
    for (const ControllerText& t : g_controllerTexts) used += t.key != 0;
    EXPECT_EQ(used, CONTROLLER_TEXTS);
    for (const ControllerText& t : g_controllerTexts) EXPECT_NE(std::string(t.text), "text 12");
    // The same text shares its slot; empty texts are ignored.
    ControllerTextAdd(0, 1.0f, 2.0f, 3.0f, 0x40, 2.0f, 0x80808080, 2.0f, "text 3", 0.0f);
    ControllerTextAdd(0, 0.0f, 0.0f, 0.0f, 0x40, 1.0f, 0, 1.0f, "", 0.0f);
    EXPECT_EQ(g_controllerTexts[3].x, 1.0f);
    EXPECT_EQ(g_controllerTexts[3].colour, 0x80FFFFFFu);  // channels doubled, clamped
    // Shown for 0.25 s; then only "text 3" is added again.
    ControllerTextsDraw(0.25f);
    EXPECT_FLOAT_EQ(g_controllerTexts[0].alpha, 0.5f);
    ControllerTextAdd(0, 1.0f, 2.0f, 3.0f, 0x40, 2.0f, 0x80808080, 1.0f, "text 3", 0.0f);
    ControllerTextsDraw(0.125f);
    ControllerTextsDraw(0.125f);
    EXPECT_EQ(g_controllerTexts[0].key, 0u);
    EXPECT_NE(g_controllerTexts[3].key, 0u);
    ControllerTextAdd(0, 0.0f, 0.0f, 0.0f, 0x40, 1.0f, 0, 1.0f, "text 12", 0.0f);
    EXPECT_STREQ(g_controllerTexts[0].text, "text 12");
    EXPECT_EQ(g_controllerTexts[0].alpha, 0.0f);
}

TEST_F(ScreenTest, ColourScaleScalesChannelsAndAlphaApart) {
    struct Case {
        u32 colour;
        f32 channels, alpha;
        u32 expected;
    } cases[] = {
        {0x80808080, 1.0f, 1.0f, 0x80808080},
        {0x80402010, 2.0f, 0.5f, 0x40804020},
        {0xFFFFFFFF, 1.5f, 2.0f, 0xFFFFFFFF},
        {0x60FFC864, 0.0f, 1.0f, 0x60000000},
    };
    for (const Case& c : cases) EXPECT_EQ(ColourScale(c.colour, c.channels, c.alpha), c.expected) << std::hex << c.colour;
}

TEST_F(ScreenTest, ADialogPushesTheScreenBackWhileItIsUp) {
    InitScreen();
    OpenScreen();
    SelectRow("ResetDev");
    Tap(DIK_RETURN, 0);
    ASSERT_TRUE(ControllerDialogsActive());
    Frames(32);
    EXPECT_FLOAT_EQ(g_controllerScreen.dialogFade, 0.5f);
    Frames(64);
    EXPECT_FLOAT_EQ(g_controllerScreen.dialogFade, 1.0f);
    // "No" closes it and the fade goes back down.
    Tap(DIK_RIGHT, 0);
    Tap(DIK_RETURN, 0);
    Frames(96);
    EXPECT_FALSE(ControllerDialogsActive());
    EXPECT_FLOAT_EQ(g_controllerScreen.dialogFade, 0.0f);
}

TEST_F(ScreenTest, ThePromptFollowsTheEditMode) {
    InitScreen();
    OpenScreen();
    auto shown = [](const char* text) {
        for (const ControllerText& t : g_controllerTexts)
            if (t.key && std::string(t.text) == text) return true;
        return false;
    };
    EXPECT_TRUE(shown("Ctrl_Con"));
    EXPECT_TRUE(shown("Menu_option"));  // "Cancel" is selected
    EXPECT_TRUE(shown("PressLR"));
    EXPECT_TRUE(shown("KeyboardMouse"));
    SelectRow("Info");
    Frame();
    EXPECT_TRUE(shown("Edit_value"));
    Tap(DIK_RETURN, 0);
    EXPECT_TRUE(shown("Waiting_input"));
    // The texts of the browse mode fade out over 0.5 s.
    Frames(40);
    EXPECT_FALSE(shown("PressLR"));
}

}  // namespace
