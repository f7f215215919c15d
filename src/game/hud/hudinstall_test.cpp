// The HUD's table as the level loader on the worker reaches it: what it
// changes is done on the main thread, between the loading screen's frames
// (whose GUI reads the HUD's texts), while the loader waits.
#include <gtest/gtest.h>

#include <atomic>
#include <memory>

#include "game/hud/hud_testkit.h"
#include "game/hud/hudinstall.h"
#include "game/shell/gamestate.h"
#include "game/shell/hudhooks.h"
#include "game/shell/thing.h"
#include "game/shell/worldhooks.h"
#include "game/hud/windows/hudmap.h"
#include "game/creatures/base/creature.h"
#include "game/hud/hud/hudwindowlist.h"
#include "game/hud/windows/drawpieces.h"
#include "game/hud/windows/simplewindows.h"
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

// The ammunition bar reads the player's weapons through the table the
// install fills: the word and the reload, and which one is selected.
TEST_F(HudThreads, TheAmmunitionBarReadsThePlayersWeapons) {
    LoadHud(Page({"Speedometer"}, true));
    HudInstallHooks();
    ASSERT_NE(g_hudWeapons.weapon, nullptr);
    HudWeaponState s{};
    EXPECT_FALSE(g_hudWeapons.weapon(0, &s));  // no player
    auto player = std::make_unique<Creature>();
    g_gameState.player = player.get();
    WeaponDef& gun = player->weapons[0];
    gun.name = "Gun";
    gun.SetClipSize(10);
    gun.SetRounds(4);
    gun.SetHudSlot(1);
    gun.reloadTime = 2.0f;
    gun.reloadTimer = 0.5f;
    struct Case {
        const char* what;
        int index;
        s32 hudSlot;
        bool found;
        f32 fill;
        u8 selected;
    };
    const Case cases[] = {
        {"the first weapon, another slot shown", 0, 3, true, 0.4f, 0},
        {"the first weapon, its slot shown", 0, 1, true, 0.4f, 1},
        {"no weapon in the second copy", 1, 1, false, 0.0f, 0},
        {"an index past the two", 2, 1, false, 0.0f, 0},
    };
    for (const Case& k : cases) {
        g_hud.SetWeaponSlot(k.hudSlot);
        s = HudWeaponState{};
        ASSERT_EQ(g_hudWeapons.weapon(k.index, &s), k.found) << k.what;
        if (!k.found) continue;
        EXPECT_EQ(s.word, gun.bits) << k.what;
        EXPECT_FLOAT_EQ(HudAmmoFill(s), k.fill) << k.what;
        EXPECT_EQ(s.selected, k.selected) << k.what;
    }
    // Emptied, the bar shows the reload: 1.5 s of the 2 s run.
    gun.SetRounds(0);
    ASSERT_TRUE(g_hudWeapons.weapon(0, &s));
    EXPECT_FLOAT_EQ(HudAmmoFill(s), 0.75f);
    g_gameState.player = nullptr;
}

}  // namespace
