// The HUD's table as the level loader on the worker reaches it: what it
// changes is done on the main thread, between the loading screen's frames
// (whose GUI reads the HUD's texts), while the loader waits.
#include <gtest/gtest.h>

#include <atomic>

#include "game/hud/hud_testkit.h"
#include "game/hud/hudinstall.h"
#include "game/shell/gamestate.h"
#include "game/shell/hudhooks.h"
#include "game/shell/thing.h"
#include "game/shell/worldhooks.h"
#include "game/hud/windows/hudmap.h"
#include "testsupport/wait_testkit.h"
#include "vx2api/gamelib/vxbg.h"

namespace {

class HudThreads : public HudTest {};

std::atomic<int> g_soundOnWorker{-1};
std::atomic<int> g_zoneShown{-1};
std::atomic<int> g_done{0};

TEST_F(HudThreads, TheLoadersCallsRunOnTheMainThread) {
    LoadHud(Page({"HUDMsg", "LevelZoneTextScreen", "TimerWindow"}));
    HudInstallHooks();
    ShellWorldHooks w{};
    w.sfxPlay = [](s32, f32) { g_soundOnWorker = VxBGIsWorkerThread(); };
    ShellSetWorldHooks(&w);
    VxBGStart();
    ASSERT_NE(VxBGQueueData(
                  [](VxBGJob*) {
                      HudSetFlag(HUD_BIT_TIMER, true);
                      HudShowMsg("From the loader", 0.5f);
                      g_zoneShown = g_shellHud.zoneTextShow(nullptr);
                      HudFadeOut(1.0f);
                      g_done = 1;
                  },
                  nullptr, nullptr, 0),
              nullptr);
    // The loading screen's frames: the GUI processes and draws the HUD's
    // windows, and each frame's end serves the loader's hand-over.
    ASSERT_TRUE(testsupport::WaitUntil([&] {
        m_->Process(kGuiTestFrame);
        DrawFrame();
        VxBGWaitStep();
        return g_done.load() == 1;
    }));
    EXPECT_EQ(g_soundOnWorker.load(), 0);
    EXPECT_EQ(g_zoneShown.load(), 1);
    EXPECT_TRUE(g_hud.TestFlag((s32)HUD_BIT_TIMER));
    EXPECT_TRUE(g_hud.TestFlag((s32)HUD_BIT_LEVEL_ZONE_TEXT));
    EXPECT_STREQ(g_hudMessages.text[0], "From the loader");
    EXPECT_TRUE(Open("HUDMsg"));
    EXPECT_EQ(g_screenFade.direction, 1.0f);
}

// Accepting the offered mission takes the HUD's offer byte down, and with
// it what kept the pause screen from opening.
TEST_F(HudThreads, AnAcceptedOfferTakesTheOfferByteDown) {
    LoadHud(Page({"HUDMsg"}));
    HudInstallHooks();
    g_hud.offer = 1;
    EXPECT_EQ(g_shellHud.pauseAllowed(), 0);
    int beacon = 0;
    g_gameState.missionOffer = reinterpret_cast<Beacon*>(&beacon);
    g_gameState.AcceptMissionOffer();
    EXPECT_EQ(g_hud.offer, 0);
    EXPECT_EQ(g_shellHud.pauseAllowed(), 1);
    EXPECT_EQ(g_gameState.missionOffer, nullptr);
}

TEST_F(HudThreads, MapTilesLoadOnTheWorkerOneAtATime) {
    VxBGStart();
    alignas(16) static u8 memory[4 * 40 * 1024 + 4096];
    u8* cursor = memory;
    HudMapLevelLoad(&cursor, "nomap");
    Map::SetPosition(10.0f, 10.0f, 0);
    // Each frame selects the tiles while the worker loads the one asked
    // for; a missing tile file leaves its entry holding the id without a
    // material, so it is not asked for again and the map never shows.
    int requested = 0;
    ASSERT_TRUE(testsupport::WaitUntil([&] {
        Map::Update(0);
        if (HudMapTileJobBusy()) ++requested;
        VxBGWaitStep();
        int held = 0;
        for (int i = 0; i < kMapTiles; ++i) held += MapCacheEntry(i)->id.load() != kMapNoTile ? 1 : 0;
        return held == kMapTiles && !HudMapTileJobBusy();
    }));
    EXPECT_GE(requested, 1);
    EXPECT_FALSE(Map::IsReady());
    for (int i = 0; i < kMapTiles; ++i) EXPECT_EQ(MapCacheEntry(i)->material.load(), nullptr);
    HudMapLevelExit();
    EXPECT_EQ(g_hudMap.initialised, 0);
}

// The things' exit pass ends with the HUD's exit-level step, which lets
// the level's map go: its tiles are not held into the next level.
TEST_F(HudThreads, TheExitPassReleasesTheLevelsMap) {
    HudInstallHooks();
    alignas(16) static u8 memory[4 * 40 * 1024 + 4096];
    u8* cursor = memory;
    HudMapLevelLoad(&cursor, "nomap");
    ASSERT_EQ(g_hudMap.initialised, 1);
    ThingsExitLevel(nullptr, 1);
    EXPECT_EQ(g_hudMap.initialised, 0);
}

}  // namespace
