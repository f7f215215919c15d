// The cube menu driven by pad frames: page changes that turn the cube a
// quarter turn and back-outs that turn it back, the GUI's input held off
// during a turn and just after it, turns that follow the cut-scene, the
// rotation codes of the pages' z orders, the wobble and the scroll.
#include "game/frontend/cube/cubemenu.h"

#include <cmath>

#include "game/frontend/frontend_testkit.h"
#include "game/shell/enginehooks.h"
#include "game/shell/framestate.h"

namespace {

using fetest::Cuts;

// These are pad button bits for Tap. On the pages CubePages builds, kAccept makes PageA ask for
// PageB, and kBack backs out again.
constexpr u32 kAccept = 0x40;
constexpr u32 kBack = 0x10;

// Kept at namespace scope because the movie hook takes a plain function, which cannot capture a
// test's locals. The test that uses it resets it first.
int g_movies = 0;
int CountMovie(u32, ...) {
    ++g_movies;
    return 0;
}

class CubeMenuTest : public fetest::FrontEndTest {
protected:
    // Looks the frontend up afresh on each call and may give null, so the first cube test checks
    // it before going on.
    FrontEnd* Fe() { return FrontEndIfAny(); }
    bool InputOff() const { return (m_->flags & kGuiInputDisabled) != 0; }
    // Frames until the change or back-out in progress has finished.
    int FramesUntilSettled(int most = 200) {
        int n = 0;
        // The cap turns a change that never finishes into failed expectations later on, rather
        // than an endless loop.
        while (n < most && Fe()->Test(FE_CHANGE_PENDING | FE_BACKOUT_PENDING)) {
            Frame();
            ++n;
        }
        return n;
    }
};

TEST_F(CubeMenuTest, RotationCodesComeFromThePagesZOrder) {
    GuiWindow page;
    struct Case {
        f32 z;
        s32 entering, leaving;
    };
    // The codes follow the tenths of the z order, and the leaving code lies three away: 0.1 enters
    // with 1 and leaves with 4, while 0.4 enters with 4 and leaves with 1. Past 0.6 the two part:
    // 0.9 enters with no turn but leaves with 6.
    for (const Case& c : {Case{0.0f, 0, 0}, Case{0.1f, 1, 4}, Case{0.2f, 2, 5}, Case{0.3f, 3, 6}, Case{0.4f, 4, 1},
                          Case{0.5f, 5, 2}, Case{0.6f, 6, 3}, Case{0.9f, 0, 6}}) {
        page.zOrder = c.z;
        EXPECT_EQ(CubeCodeEntering(&page), c.entering) << c.z;
        EXPECT_EQ(CubeCodeLeaving(&page), c.leaving) << c.z;
    }
    EXPECT_EQ(CubeCodeEntering(nullptr), 0);
}

TEST_F(CubeMenuTest, APageChangeTurnsTheCubeAndTheBackOutTurnsItBack) {
    CubePages();
    ASSERT_NE(Fe(), nullptr);
    GuiWindow* a = Window("PageA");
    GuiWindow* b = Window("PageB");
    Tap(kAccept);
    ASSERT_TRUE(Fe()->Test(FE_CHANGE_PENDING));
    EXPECT_EQ(m_->frameTimeOverride, 0.0f) << "the GUI's animation is frozen during the change";
    EXPECT_TRUE(InputOff());
    // A second request while the first is pending changes nothing.
    CubeRequestChangePage(Fe(), a, Window("PageC"));
    EXPECT_EQ(Fe()->targetWindow, b);
    FramesUntilSettled();
    EXPECT_TRUE(b->IsOpen());
    EXPECT_FALSE(a->IsOpen());
    EXPECT_EQ(b->backPage, a);
    // The stack holds pages reached by a change. PageA was opened first and is not on it, which is
    // why TopPage is null after the back-out below.
    EXPECT_EQ(Fe()->TopPage(), b);
    // Compared exactly: the finished turn must land on 90, not merely near it, or errors would add
    // up over many turns.
    EXPECT_EQ(Fe()->faceAngles.y, 90.0f);
    EXPECT_EQ(Fe()->faceAngles.x, 0.0f);
    // With no turn running the code is -1, because 0 is already the code of a page that needs no
    // turn.
    EXPECT_EQ(Fe()->rotationCode, -1);
    EXPECT_EQ(m_->frameTimeOverride, -1.0f);
    ASSERT_EQ(Cuts().triggered.size(), 1u);
    EXPECT_EQ(Cuts().triggered[0], "CubeRotate");
    // The orientation took the quarter turn back: the cube's rotation and
    // the orientation together leave a point where it was.
    VuMtx both;
    // For a turn about y, m[0] and m[10] are the cosine of the angle. A net turn of zero gives 1,
    // whereas a quarter turn left over would give 0.
    VxMtxMul(&both, &Fe()->orientation, &Fe()->rotation);
    EXPECT_NEAR(both.m[0], 1.0f, 1e-4f);
    EXPECT_NEAR(both.m[10], 1.0f, 1e-4f);
    // The input comes back 0.2 s after the turn.
    EXPECT_TRUE(InputOff());
    // The cast drops the fraction, so one more frame is run to get past the settling time.
    Frames((int)(kInputSettle / fetest::kFrame) + 1);
    EXPECT_FALSE(InputOff());

    Tap(kBack);
    EXPECT_TRUE(Fe()->Test(FE_BACKOUT_PENDING));
    FramesUntilSettled();
    Frames(2);
    EXPECT_TRUE(a->IsOpen());
    EXPECT_FALSE(b->IsOpen());
    EXPECT_EQ(Fe()->TopPage(), nullptr);
    EXPECT_EQ(Fe()->faceAngles.y, 0.0f);
    EXPECT_NEAR(Fe()->orientation.m[0], 1.0f, 1e-4f);
}

TEST_F(CubeMenuTest, APageWithoutATurnChangesAtOnce) {
    CubePages();
    GuiWindow* a = Window("PageA");
    GuiWindow* c = Window("PageC");
    // A z order of 0 gives rotation code 0. The request is made directly because the accept button
    // leads to PageB.
    c->zOrder = 0.0f;
    CubeRequestChangePage(Fe(), a, c);
    FramesUntilSettled();
    EXPECT_TRUE(c->IsOpen());
    EXPECT_FALSE(Fe()->Test(FE_CHANGE_PENDING));
    EXPECT_TRUE(Cuts().triggered.empty()) << "no turn, no cut-scene";
    EXPECT_EQ(Fe()->faceAngles.y, 0.0f);
}

TEST_F(CubeMenuTest, ATurnFollowsTheCutSceneUntilItEnds) {
    CubePages();
    Cuts().playOnTrigger = true;
    Tap(kAccept);
    for (int i = 0; i < 100 && !Cuts().playing; ++i) Frame();
    ASSERT_TRUE(Cuts().playing);
    // The cut-scene turns the point "cubeRotate": a third of a quarter turn
    // about y so far.
    VuMtx turned;
    // A full circle is 65536 angle units, so 30 degrees is 5461.33, cut to 5461.
    VxMtxSetRotateY(&turned, (VxAngle)(30.0f * 65536.0f / 360.0f));
    turned.m[14] = 20.0f;
    VxHSpecial point = Special("cubeRotate");
    VxSpecialSetMatrix(&point, &turned);
    Frames(3);
    ASSERT_TRUE(Fe()->TurnPending());
    // Taken from the matrix itself, so the rounding of the angle does not matter. With m[0] about
    // 0.866 and m[2] of size 0.5 the result is 60 or 120 by the sign of m[2], not 30.
    const f32 expected = std::atan2(turned.m[0], turned.m[2]) * 57.29578f;
    EXPECT_NEAR(Fe()->faceAngles.y, expected, 1e-3f);
    EXPECT_TRUE(InputOff());
    // The point still stands at its partial angle when the cut-scene ends, so reaching exactly 90
    // shows that the end of the turn does not depend on the point.
    Cuts().playing = false;
    FramesUntilSettled();
    EXPECT_EQ(Fe()->faceAngles.y, 90.0f);
    EXPECT_TRUE(Window("PageB")->IsOpen());
}

TEST_F(CubeMenuTest, TheWobbleStaysWithinItsAmplitudes) {
    CubePages();
    // The amplitudes are degrees turned into whole angle units: 0.9 gives 163, 1.0 gives 182 and
    // 1.1 gives 200.
    const f32 limits[3] = {std::trunc(0.9f * 65536.0f / 360.0f), std::trunc(1.0f * 65536.0f / 360.0f),
                           std::trunc(1.1f * 65536.0f / 360.0f)};
    f32 most[3] = {};
    for (int i = 0; i < 64 * 40; ++i) {
        Frame();
        const f32 w[3] = {Fe()->wobble.x, Fe()->wobble.y, Fe()->wobble.z};
        for (int k = 0; k < 3; ++k) {
            EXPECT_LE(std::fabs(w[k]), limits[k]);
            most[k] = std::fmax(most[k], std::fabs(w[k]));
            // An assert, so that a phase leaving 0 to 360 stops the test at once instead of
            // failing again on thousands of frames.
            ASSERT_GE(Fe()->wobblePhases[k], 0.0f);
            ASSERT_LE(Fe()->wobblePhases[k], 360.0f);
        }
    }
    // The phase moves in steps and may pass over the exact peak, hence the one percent of slack.
    // The run above must be long enough for all three axes to come near their peaks.
    for (int k = 0; k < 3; ++k) EXPECT_GT(most[k], limits[k] * 0.99f) << "the wobble reaches its amplitude " << k;
}

TEST_F(CubeMenuTest, TheScrollStopsAtItsEnds) {
    CubePages();
    Fe()->nextScrollMode = FE_SCROLL_OFF;
    Tap(kAccept);  // the change begins a turn, which applies the scroll mode
    Frames(200);
    EXPECT_EQ(Fe()->scrollOffset, kScrollMax);
    // Setting the mode moves nothing by itself. It is taken up when a turn begins, so
    // CubeBeginTurn has to follow.
    Fe()->nextScrollMode = FE_SCROLL_ON;
    CubeBeginTurn(Fe());
    Frames(200);
    EXPECT_EQ(Fe()->scrollOffset, 0.0f);
}

TEST_F(CubeMenuTest, WhilePausedTheCubeIsDrawnAndNoPageLogicRuns) {
    CubePages();
    FrontEndSetPaused(1);
    CubeRequestChangePage(Fe(), Window("PageA"), Window("PageB"));
    // Only Process is run here, because DeferredFlush sets deferredCount back to 0 and would hide
    // what was queued.
    m_->Process(fetest::kFrame);
    EXPECT_GT(Fe()->deferredCount, 0) << "the cube is queued";
    Frames(30);
    EXPECT_TRUE(Fe()->Test(FE_CHANGE_PENDING));
    EXPECT_TRUE(InputOff());
    FrontEndSetPaused(0);
    FramesUntilSettled();
    EXPECT_TRUE(Window("PageB")->IsOpen());
}

TEST_F(CubeMenuTest, EnteringOpensTheMainPageOrItsContinueForm) {
    Scene({{"Cube", At(0, 0, 20)}});
    GuiScriptWriter w;
    w.Begin("Window").Name("FrontEnd").End();
    w.Begin("Window").Name("FrontEndCont").End();
    ASSERT_EQ(LoadScript(0, w.Text()), 1);
    FrontEnd* fe = GetFrontEnd();
    ASSERT_NE(fe, nullptr);
    CubeEnter(fe);
    Frames(1);
    EXPECT_TRUE(Window("FrontEnd")->IsOpen());
    EXPECT_TRUE(fe->Test(FE_ENTERED));
    EXPECT_FALSE(g_levelState.gameFlags & 0x10000u);
    // This flag is all the test changes between the two entries, and it selects FrontEndCont
    // instead of FrontEnd.
    g_levelState.gameFlags |= GAME_FLAG_FRONTEND_REQUESTED;
    CubeEnter(fe);
    Frames(1);
    EXPECT_TRUE(Window("FrontEndCont")->IsOpen());
    EXPECT_TRUE(g_levelState.gameFlags & 0x10000u);
}

TEST_F(CubeMenuTest, ContinuingRunsThePagesUpToTheLevelSelectUnseen) {
    Scene({{"Cube", At(0, 0, 20)}, {"cubeRotate", At(0, 0, 20)}});
    GuiScriptWriter w;
    // Builds a page holding one list, whose buttons are named after the page plus an index, such
    // as TeamSelect1. The z order sets the turn made on entering it.
    auto page = [&](const char* name, double z, int items) {
        w.Begin("Window").Name(name).Size(640, 480).Values("ZOrder", {z});
        w.Begin("List").Name(std::string(name) + "List").Size(240, 200).Line("Space", {"0"});
        for (int i = 0; i < items; ++i) w.Begin("Button").Name(std::string(name) + std::to_string(i)).Size(240, 30).End();
        w.End().End();
    };
    page("ReplayLevel", 0.4, 3);
    page("TeamSelect", 0.2, 2);
    page("NewGame", 0.1, 1);
    page("FrontEndCont", 0.0, 1);
    w.Begin("Window").Name("press_start_screen").Size(640, 480);
    w.Begin("Window").Name("PushStartButton").Size(200, 40).End().End();
    // The controller's OnProcess event runs the per-frame cube movement, which the turns on the
    // way need in order to advance.
    w.Begin("Window").Name("CubeController").Size(640, 480).Values("ZOrder", {0.9}).Line("3dObj", {"Cube"})
        .Event("OnProcess", "ProcessCubeMovement").End();
    ASSERT_EQ(LoadScript(0, w.Text()), 1);
    FrontEnd* fe = GetFrontEnd();
    ASSERT_NE(fe, nullptr);
    ASSERT_EQ(m_->OpenWindow("press_start_screen", 1), 1);
    ASSERT_EQ(m_->OpenWindow("FrontEndCont", 1), 1);
    Frame();
    // Outside continue mode nothing happens.
    CubeGoToLevelSelectIfNeeded(fe, Window("FrontEndCont"));
    EXPECT_TRUE(Window("FrontEndCont")->IsOpen());
    g_levelState.gameFlags |= GAME_FLAG_FRONTEND_REQUESTED;
    // Faction 0 is the side that leaves FE_FACTION_A clear and selects the second button,
    // TeamSelect1, as checked below.
    g_storyScreen.faction = 0;
    const f32 frame = GameFrameTime;
    // No Frame call follows before the checks, so the whole run through the pages must finish
    // inside this one call.
    CubeGoToLevelSelectIfNeeded(fe, Window("FrontEndCont"));
    EXPECT_EQ(GameFrameTime, frame) << "the frame time is given back";
    EXPECT_TRUE(Window("ReplayLevel")->IsOpen());
    EXPECT_FALSE(Window("FrontEndCont")->IsOpen());
    EXPECT_FALSE(Window("press_start_screen")->IsOpen());
    EXPECT_TRUE(Window("CubeController")->IsOpen());
    // pageTop is the index of the top entry, so 2 means three pages. FrontEndCont, where the run
    // starts, is not among them.
    ASSERT_EQ(fe->pageTop, 2);
    EXPECT_EQ(fe->pageStack[0], Window("NewGame"));
    EXPECT_EQ(fe->pageStack[1], Window("TeamSelect"));
    EXPECT_EQ(fe->pageStack[2], Window("ReplayLevel"));
    EXPECT_FALSE(fe->Test(FE_FACTION_A)) << "the side last chosen";
    EXPECT_EQ(Window("TeamSelectList")->list->SelectedItem(), Window("TeamSelect1"));
    EXPECT_TRUE(fe->Test(FE_CUTSCENE_ARG | FE_DEFERRED_DRAWS));
    // Every turn completed on the way: the cube faces the level select.
    EXPECT_EQ(fe->rotationCode, -1);
    // The pages are entered with codes 1, 2 and 4. Code 4 undoes code 1, so only the quarter turn
    // of code 2 remains, about x.
    EXPECT_EQ(fe->faceAngles.x, 90.0f);
    EXPECT_EQ(fe->faceAngles.y, 0.0f);
}

TEST_F(CubeMenuTest, AnIdlePressStartPagePlaysTheAttractMovie) {
    CubePages();
    VxPad pad{};
    // 128 is the centre of a stick. The zeros from the initialiser would read as sticks pushed to
    // one end.
    for (u8& s : pad.sticks) s = 128;
    g_padPointers[0] = &pad;
    g_movies = 0;
    ShellEngineHooks e{};
    e.moviePlay = CountMovie;
    ShellSetEngineHooks(&e);
    const int& movies = g_movies;
    FrontEnd* fe = Fe();
    const int idle = (int)(kAttractSeconds / fetest::kFrame);
    // CubeStartPressed is called directly, without Frame, so the time it counts down by has to be
    // set by hand.
    GameFrameTime = fetest::kFrame;
    for (int i = 0; i < idle - 1; ++i) CubeStartPressed(fe, nullptr, nullptr);
    EXPECT_EQ(movies, 0);
    pad.sticks[0] = 200;  // the stick moved: the wait starts again
    CubeStartPressed(fe, nullptr, nullptr);
    // The timer is back at its full value with nothing taken off for this frame, so the wait below
    // needs the full idle count.
    EXPECT_EQ(fe->attractTimer, kAttractSeconds);
    pad.sticks[0] = 128;
    for (int i = 0; i < idle; ++i) CubeStartPressed(fe, nullptr, nullptr);
    EXPECT_EQ(movies, 1);
    EXPECT_TRUE(fe->Test(FE_MOVIE_WAIT));
    EXPECT_EQ(fe->attractTimer, kAttractSeconds);
    // The pointer refers to a local pad and must be cleared before the test returns. An ASSERT
    // added above could return early and leave it dangling.
    g_padPointers[0] = nullptr;
}

}  // namespace
