// The pause screen: its pages by the opening request, the offers' choice,
// closing only once it has opened, and never in the frontend.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "game/hud/hud_testkit.h"
#include "game/hud/windows/screenwindows.h"
#include "game/hud/windows/submissionwindows.h"
#include "game/hud/hudinstall.h"
#include "game/shell/controllerscreen.h"
#include "game/shell/hudhooks.h"
#include "game/shell/frontendhooks.h"
#include "game/shell/shellhooks.h"
#include "game/shell/missionshooks.h"
#include "pc/vxpad.h"
#include "platform/os/osfile.h"
#include "vx2api/vx3d/pc/vxrndr.h"
#include "vx2api/vx3d/vxscenehooks.h"
#include "vx2api/vxcore/vxfile.h"
#include "vx2api/vxcore/vxtext.h"

namespace {

// Fixture for the pause tests, which open the window through g_hud.SetPause, feed it frames with
// Press and then read its state through W(). The HUD page is loaded before the pad and the level
// record are hooked in. Writing 1.0f to W().transition by hand skips the slide-in, so that a test
// can press buttons at once.
class Pause : public HudTest {
protected:
    void SetUp() override {
        HudTest::SetUp();
        LoadHud(Page({"FadeScreen", "SubMissionCounter"}));
        g_gameState.pad = &pad_;
        level_ = std::make_unique<LevelRecord>();
        level_->name = "city";
        g_currentLevel = level_.get();
    }
    void TearDown() override {
        // pad_ is a member of the fixture, so the global pointer to it must go before the fixture
        // is destroyed.
        g_gameState.pad = nullptr;
        HudTest::TearDown();
    }
    PauseWindow& W() { return *List().Pause(); }
    // One frame of the window with a button pressed.
    void Press(u32 buttons) {
        // The button is in pressed for a single HandleInput call and cleared afterwards, so
        // Press(0) serves as a plain waiting frame.
        pad_.pressed = buttons;
        g_levelState.paused = 1;
        W().HandleInput();
        pad_.pressed = 0;
    }
    VxPad pad_{};
    std::unique_ptr<LevelRecord> level_;
};

TEST_F(Pause, TheRequestChoosesThePageAndTheFrontEndNeverPauses) {
    struct Case {
        s32 select;
        s32 page;
    };
    // Requests 0 to 3 each name a page; 7 names none and falls back to the options. The pass ends
    // with SetPause(0, 0), so the next case opens from a closed window.
    for (const Case& c : {Case{0, PAUSE_OPTIONS}, Case{1, PAUSE_MISSIONS}, Case{2, PAUSE_OFFER}, Case{3, PAUSE_REPLAY},
                          Case{7, PAUSE_OPTIONS}}) {
        g_hud.SetPause(1, c.select);
        EXPECT_EQ(W().page, c.page) << c.select;
        EXPECT_EQ(W().open, 1);
        EXPECT_EQ(g_hud.pause, 1);
        EXPECT_EQ(W().offerChoice, 0);
        g_hud.SetPause(0, 0);
        EXPECT_EQ(g_hud.pause, 0);
        EXPECT_EQ(W().open, 0);
    }
    // g_currentLevel points at this same record, so renaming it is enough to turn the current
    // level into the frontend.
    level_->name = "FrontEnd";
    g_hud.SetPause(1, 1);
    EXPECT_EQ(g_hud.pause, 0) << "the frontend level has no pause screen";
}

TEST_F(Pause, StartClosesOnlyOnceTheScreenHasOpenedAndTheFloorEndsThePause) {
    g_hud.SetPause(1, 0);
    // Holds the slide near its start, where a press of start must be ignored.
    W().transition = 0.05f;
    Press(0x800);
    EXPECT_EQ(W().open, 1) << "still opening: start does nothing";
    // Thirty idle frames are more than the slide needs; the exact 1.0 afterwards shows that it
    // stops at its top and does not run past it.
    for (int i = 0; i < 30; ++i) Press(0);
    EXPECT_FLOAT_EQ(W().transition, 1.0f);
    Press(0x800);
    EXPECT_EQ(W().open, 0);
    int frames = 0;
    // open drops with the press itself, while g_hud.pause lasts until the slide-out has ended. The
    // limit of 100 keeps a pause that never ends from hanging the test.
    while (g_hud.pause && frames < 100) {
        Press(0);
        ++frames;
    }
    EXPECT_EQ(g_hud.pause, 0) << "at its floor the screen ends the pause";
    EXPECT_LT(frames, 40);
}

// Opened from the pause's options, the controller screen takes the pause
// window's frames: it slides in, takes input once it stands, and back slides
// it out again, leaving the pause screen as it was.
TEST_F(Pause, TheControllerScreenTakesThePausesFramesUntilItHasSlidOut) {
    // The hook table is global, so a copy is kept and put back at the end for the tests that
    // follow.
    const ShellControllerHooks saved = g_shellController;
    ShellSetControllerHooks(nullptr);
    ControllerScreenInstallHooks();
    ControllerScreenReset();
    g_controllerScreen.initialised = 1;
    g_hud.SetPause(1, 0);
    ShellSetHudHooks(nullptr);
    HudInstallHooks();
    EXPECT_TRUE(g_shellHud.pauseWindow()) << "the pause screen counts as a menu";
    ControllerScreenStart(0);
    ASSERT_EQ(g_controllerScreen.screenState, CONTROL_SCREEN_OPENING);
    const f32 before = W().transition;
    // The held button goes into pad_.buttons while Press(0) leaves pad_.pressed empty. The
    // controller screen can thus see back held without the pause window seeing a fresh press.
    auto frame = [&](u32 held) {
        pad_.buttons = held;
        Press(0);
        pad_.buttons = 0;
    };
    int frames = 0;
    while (g_controllerScreen.screenState != CONTROL_SCREEN_READY && frames < 200) frame(0), ++frames;
    EXPECT_EQ(g_controllerScreen.screenState, CONTROL_SCREEN_READY) << "the box stands after " << frames;
    // Exact equality is meant: while the controller screen is up, the pause window's own slide
    // must not move by even one step.
    EXPECT_EQ(W().transition, before) << "the pause screen waits under it";
    // Idle frames beyond the settle count pass first, so that back arrives when the screen already
    // takes input.
    for (int i = 0; i < CONTROL_SETTLE_FRAMES + 1; ++i) frame(0);
    frame(MENU_BACK);
    EXPECT_EQ(g_controllerScreen.screenState, CONTROL_SCREEN_CLOSING);
    frames = 0;
    while (ControllerScreenIsActive() && frames < 200) frame(0), ++frames;
    EXPECT_FALSE(ControllerScreenIsActive());
    EXPECT_EQ(W().open, 1) << "back in the pause screen";
    g_hud.SetPause(0, 0);
    EXPECT_FALSE(g_shellHud.pauseWindow());
    ShellSetHudHooks(nullptr);
    ControllerScreenReset();
    ShellSetControllerHooks(&saved);
}

TEST_F(Pause, AnOfferTooDearShowsOnlyCancelAndAcceptDeclines) {
    // The terms are set before the opening, which has to leave them alone. With 3 cubes against a
    // cost of 10 the choice stays at 0, so the accept button acts on Cancel; with 12 cubes left
    // moves the choice to 1 and the same button takes the offer.
    W().offerCost = 10;
    W().offerFree = 0;
    g_gameState.collectedCubes = 3;
    g_hud.SetPause(1, 2);
    W().transition = 1.0f;
    Press(0x8000);
    EXPECT_EQ(W().offerChoice, 0) << "left cannot highlight Accept";
    EXPECT_EQ(List().SubMissionCounter()->show, 1);
    Press(0x40);
    EXPECT_EQ(W().open, 0) << "accept declines";
    EXPECT_FALSE(g_hud.TestFlag((s32)0x20000000));
    EXPECT_EQ(List().SubMissionCounter()->show, 0) << "the counter goes with the offer";

    g_gameState.collectedCubes = 12;
    g_hud.SetPause(1, 2);
    W().transition = 1.0f;
    Press(0x8000);
    EXPECT_EQ(W().offerChoice, 1);
    Press(0x40);
    EXPECT_EQ(W().open, 0);
    EXPECT_TRUE(g_gameState.flags & PLAY_FLAG_SUBMISSION_ACCEPTED);
}

TEST_F(Pause, TheUnlockPageNeedsAStoryChapter) {
    g_hud.SetPause(1, 0);
    W().transition = 1.0f;
    // The button that later leads to the unlock page has no effect here, because no hook reports a
    // chapter yet.
    Press(0x2000);
    EXPECT_EQ(W().page, PAUSE_OPTIONS) << "chapter 0: no unlock page";
    Press(0x8000);
    EXPECT_EQ(W().page, PAUSE_MISSIONS);
    // A copy of the table is changed and set again, so the other frontend hooks stay as they were.
    ShellFrontendHooks f = g_shellFrontend;
    f.levelChapterNumber = [] { return (s32)3; };
    ShellSetFrontendHooks(&f);
    Press(0x2000);
    Press(0x2000);
    EXPECT_EQ(W().page, PAUSE_UNLOCKS);
    // The table outlives the test, so the chapter must not stay behind in it.
    f.levelChapterNumber = nullptr;
    ShellSetFrontendHooks(&f);
}


// What the pages draw: the missions page's text once the chapter's missions
// are done (the whole hub when everything else is too), and the unlock
// page's counts, the icons right-aligned left of the centre.
u32 g_objective = 0;
// Gives the first prompt whose text matches exactly, or null. The pointer leads into the
// recorder's list, so use it before the list is cleared or drawn into again.
const GuiPrompt* FindPrompt(const std::string& text) {
    for (const GuiPrompt& p : Recorder().prompts)
        if (p.text == text) return &p;
    return nullptr;
}

TEST_F(Pause, ThePagesTellTheChaptersMissionsAndCountTheLevelsIconsAndCubes) {
    // Gives the label names short texts of their own, so that a recorded prompt tells which label
    // the page chose.
    const HudLabels labels("hud_pause",
                           {{"All_Mission_Complete", "ALLDONE"}, {"All_HUB_Complete", "HUBDONE"}, {"M3_ch1_Goto", "GOTO"}});
    ASSERT_EQ(labels.Loaded(), 3);
    ShellFrontendHooks f = g_shellFrontend;
    f.levelChapterNumber = [] { return (s32)3; };
    ShellSetFrontendHooks(&f);
    ShellMissionHooks m{};
    m.objectiveState = [](MissionObjective*) { return g_objective; };
    ShellSetMissionHooks(&m);
    // The objectiveState hook ignores its argument, so these bytes only supply a non-null address
    // for the tracked objective.
    alignas(8) static u8 objective[8];
    g_gameState.trackedObjectives[0] = reinterpret_cast<MissionObjective*>(objective);

    struct Case {
        u32 objectiveState, challenges;
        s32 icons, cubes;
        const char* text;
    };
    // The hub text needs the mission in state 4 and everything else complete as well; the two
    // middle rows each break one condition. Challenges take two bits apiece, so 0x3f leaves the
    // fourth at 0 while 0xff has all four done.
    const Case cases[] = {
        {0, 0xff, 5, 100, "GOTO"},     // the mission not done yet
        {4, 0x3f, 5, 100, "ALLDONE"},  // a challenge left
        {4, 0xff, 4, 100, "ALLDONE"},  // an icon left
        {4, 0xff, 5, 100, "HUBDONE"},
    };
    for (const Case& c : cases) {
        g_objective = c.objectiveState;
        g_gameState.challengeStates = c.challenges;
        g_gameState.shieldCount = c.icons;
        g_gameState.collectedCubes = c.cubes;
        g_hud.SetPause(1, 1);
        W().transition = 1.0f;
        // Without the clear, a text recorded for an earlier case could satisfy this one.
        Recorder().prompts.clear();
        W().Draw(1.0f);
        EXPECT_NE(FindPrompt(c.text), nullptr) << c.text;
    }

    g_gameState.shieldCount = 2;
    g_gameState.collectedCubes = 37;
    // The page is set directly, which leaves the page-turning input out of this check.
    W().page = PAUSE_UNLOCKS;
    Recorder().prompts.clear();
    W().Draw(1.0f);
    const GuiPrompt* icons = FindPrompt("2 / 5");
    const GuiPrompt* cubes = FindPrompt("37 / 100");
    ASSERT_NE(icons, nullptr);
    ASSERT_NE(cubes, nullptr);
    EXPECT_LT(icons->x, 0.0f);
    EXPECT_EQ(icons->flags, 2u) << "right-aligned";
    EXPECT_GT(cubes->x, 0.0f);
    EXPECT_EQ(cubes->flags, 8u);

    g_gameState.trackedObjectives[0] = nullptr;
    f.levelChapterNumber = nullptr;
    ShellSetFrontendHooks(&f);
}

// The unlock page's challenge slots: the border at full strength once its
// challenge is done and faint otherwise; the kind icon full once done,
// faint once tried and not drawn before.
struct SlotDraw {
    // The handle's address is kept because the test turns it back into an index into the window's
    // pieces.
    const VxHSpecial* piece;
    f32 opacity;
};
// Filled by the draw hook, which cannot capture a local vector.
std::vector<SlotDraw> g_slotDraws;

TEST_F(Pause, TheUnlockPageShowsDoneChallengesFullAndTheOthersFaint) {
    // Returns -1 for an unknown name; the assertions below stop the test before such a value could
    // index the pieces.
    auto index = [](const char* name) {
        for (int i = 0; i < kPausePieces; ++i)
            if (std::string(kPausePieceNames[i]) == name) return i;
        return -1;
    };
    const int border = index("cubeicon_border"), hunt = index("cubeicon_hunt"), race = index("cubeicon_race");
    ASSERT_GE(border, 0);
    ASSERT_GE(hunt, 0);
    ASSERT_GE(race, 0);
    for (int i : {border, hunt, race}) W().pieces[i].special.SetWord(0x1000u + (u32)i);
    const VxSceneHooks saved = *VxSceneGetHooks();
    VxSceneHooks h = saved;
    h.specialExists = [](const VxHSpecial*) { return 1; };
    h.sceneObjectDraw = [](const VxHSpecial* piece, const VuMtx*) {
        // With the tint switched off a piece is drawn at full strength, so it is recorded as 1.0.
        const f32 tint = VxRndrDrawSettings.objectTintEnable ? VxRndrDrawSettings.objectTintValue : 1.0f;
        g_slotDraws.push_back({piece, tint});
        return (s32)1;
    };
    VxSceneSetHooks(&h);
    ShellFrontendHooks f = g_shellFrontend;
    f.levelChapterNumber = [] { return (s32)3; };
    ShellSetFrontendHooks(&f);
    // Challenge 0 done (a hunt), 1 tried (a race), 2 and 3 not yet.
    W().challengeKinds[0] = 0xceb55898u;
    W().challengeKinds[1] = 0xcefea8e6u;
    // Two bits per challenge, the lowest pair first: 3 is done, 2 is tried, 0 is untouched. The
    // value is 0xb, which gives 3, 2, 0, 0.
    g_gameState.challengeStates = 0x3 | (0x2 << 2);
    g_hud.SetPause(1, 1);
    W().transition = 1.0f;
    W().page = PAUSE_UNLOCKS;
    g_slotDraws.clear();
    W().Draw(1.0f);
    std::vector<std::pair<int, f32>> seen;
    for (const SlotDraw& d : g_slotDraws) seen.push_back({(int)(d.piece - W().pieces), d.opacity});
    // Order counts, since the vectors are compared element by element. Slots 0 and 1 give a border
    // and then an icon, slots 2 and 3 a border alone, which makes six draws.
    const std::vector<std::pair<int, f32>> want = {
        {border, 1.0f}, {hunt, 1.0f}, {border, 0.25f}, {race, 0.25f}, {border, 0.25f}, {border, 0.25f}};
    EXPECT_EQ(seen, want);
    VxSceneSetHooks(&saved);
    for (int i : {border, hunt, race}) W().pieces[i] = VxHSpecial{};
    f.levelChapterNumber = nullptr;
    ShellSetFrontendHooks(&f);
}

}  // namespace
