// The frontend's life: made once on first use in a level, not while a load
// runs; its construction hides the scene's objects and binds the windows to
// them; its shutdown puts the GUI back and forgets every binding.
#include "game/frontend/cube/frontend.h"

#include "game/frontend/frontend_testkit.h"

namespace {

class FrontEndLifeTest : public fetest::FrontEndTest {
protected:
    void Page() {
        Scene({{"Cube", At(0, 0, 20)},
               {"Menu_Glow", At(0, 0, 14)},
               {"cubeRotate", At(0, 0, 20)},
               {"scrollLeftArrow", At(-4, 0, 14)},
               {"Other", At(1, 1, 1)}});
        GuiScriptWriter w;
        w.Begin("Window").Name("Page").Size(640, 480);
        w.Begin("Button").Name("B").Size(100, 20).Line("3dObj", {"Other"}).End();
        w.End();
        ASSERT_EQ(LoadScript(0, w.Text()), 1);
    }
};

TEST_F(FrontEndLifeTest, MadeOnceInALevelAndNotWhileALoadRuns) {
    Page();
    g_levelState.gameFlags |= GAME_FLAG_LOADING;
    EXPECT_EQ(GetFrontEnd(), nullptr);
    EXPECT_FALSE(IsFrontEndActive());
    g_levelState.gameFlags &= ~GAME_FLAG_LOADING;
    g_currentLevel = nullptr;
    EXPECT_EQ(GetFrontEnd(), nullptr) << "no level, no frontend";
    g_currentLevel = &level_;
    FrontEnd* fe = GetFrontEnd();
    ASSERT_NE(fe, nullptr);
    EXPECT_EQ(GetFrontEnd(), fe);
    EXPECT_TRUE(IsFrontEndActive());
    EXPECT_TRUE(fe->Test(FE_CONSTRUCTED | FE_DEFERRED_DRAWS | FE_CUTSCENE_ARG));
    // Its first values.
    EXPECT_EQ(fe->rotationCode, -1);
    EXPECT_EQ(fe->pageTop, -1);
    EXPECT_EQ(fe->largeImage, -128);
    EXPECT_EQ(fe->attractTimer, 30.0f);
    EXPECT_EQ(fe->scrollMode, FE_SCROLL_HOLD);
    EXPECT_EQ(fe->wobbleAmplitudes.y, 1.0f);
    EXPECT_EQ(fe->faceAngles.w, 1.0f);
    EXPECT_EQ(g_levelState.viewAspectScale, 0.75f);
    EXPECT_FALSE(m_->flags & kGuiMenuSounds);
    // The scene's objects are hidden; the named ones are remembered.
    for (const char* name : {"Cube", "Other", "Menu_Glow"}) {
        VxHSpecial h = Special(name);
        EXPECT_FALSE(VxSpecialIsVisible(&h)) << name;
    }
    VxHSpecial glow = Special("Menu_Glow");
    EXPECT_TRUE(VxSpecialSame(&fe->menuGlow, &glow));
    VxHSpecial arrow = Special("scrollLeftArrow");
    EXPECT_TRUE(VxSpecialSame(&fe->arrows[FE_ARROW_LEFT], &arrow));
    EXPECT_FALSE(VxSpecialExists(&fe->arrows[FE_ARROW_RIGHT]));
    // The windows' object names are bound to the level's scene.
    VxHSpecial bound;
    ASSERT_TRUE(SlotSpecial(Window("B"), 0, &bound));
    VxHSpecial other = Special("Other");
    EXPECT_TRUE(VxSpecialSame(&bound, &other));
}

TEST_F(FrontEndLifeTest, TheShutdownPutsTheGuiBackAndForgetsTheScene) {
    Page();
    FrontEnd* fe = GetFrontEnd();
    ASSERT_NE(fe, nullptr);
    fe->Set(FE_FACTION_A);
    ASSERT_EQ(m_->OpenWindow("Page", 1), 1);
    m_->frameTimeOverride = 0.0f;
    m_->SetInputDisabled(1);
    FrontEndShutdown();
    EXPECT_FALSE(IsFrontEndActive());
    EXPECT_FALSE(Window("Page")->IsOpen());
    EXPECT_EQ(m_->frameTimeOverride, -1.0f);
    EXPECT_FALSE(m_->flags & kGuiInputDisabled);
    EXPECT_TRUE(m_->flags & kGuiMenuSounds);
    EXPECT_EQ(g_storyScreen.faction, 1);
    VxHSpecial bound;
    EXPECT_FALSE(SlotSpecial(Window("B"), 0, &bound)) << "no window keeps a handle into the scene";
    FrontEndShutdown();  // a second shutdown finds nothing to do
    // The next frontend is a new one.
    EXPECT_NE(GetFrontEnd(), nullptr);
}

TEST_F(FrontEndLifeTest, PausedAndResumedByThePauseLogic) {
    Page();
    FrontEndSetPaused(1);  // no frontend: nothing happens
    FrontEnd* fe = GetFrontEnd();
    FrontEndSetPaused(1);
    EXPECT_TRUE(fe->Test(FE_PAUSED));
    FrontEndSetPaused(0);
    EXPECT_FALSE(fe->Test(FE_PAUSED));
}

}  // namespace
