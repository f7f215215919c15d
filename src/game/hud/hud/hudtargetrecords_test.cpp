// The target hint as the aircraft reach it through the HUD's table, with the
// HUD's frame running the hint down.
#include <gtest/gtest.h>

#include "game/hud/hud/hudtargetrecords.h"
#include "game/hud/hud/targetmanager.h"
#include "game/hud/hud_testkit.h"
#include "game/hud/hudinstall.h"
#include "game/shell/hudhooks.h"

namespace {

class HudTargetHintFrames : public HudTest {
protected:
    void SetUp() override {
        HudTest::SetUp();
        g_hudTargetHint = HUDTargetHint{};
        HudInstallHooks();
    }
    void TearDown() override {
        g_hudTargetHint = HUDTargetHint{};
        HudTest::TearDown();
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) g_shellHud.update();
    }
};

// Show holds the hint for two seconds of frames, a second Show starts the
// two seconds again, and the timer stops at 0; the lock-on byte follows the
// target manager's lock and is 0 with no manager.
TEST_F(HudTargetHintFrames, ShowHoldsTheHintForTwoSecondsAndTheLockOnFollowsTheLock) {
    GameFrameTime = 0.1f;
    g_shellHud.targetHintShow();
    EXPECT_EQ(g_hudTargetHint.timer, 2.0f);
    Frames(19);
    EXPECT_NEAR(g_hudTargetHint.timer, 0.1f, 1e-4f);
    g_shellHud.targetHintShow();
    EXPECT_EQ(g_hudTargetHint.timer, 2.0f);
    Frames(21);
    EXPECT_EQ(g_hudTargetHint.timer, 0.0f);

    EXPECT_EQ(g_shellHud.targetHintLockOn(), 0);
    {
        TargetManager manager;
        EXPECT_EQ(g_shellHud.targetHintLockOn(), 0);
        manager.lock = 1;
        EXPECT_EQ(g_shellHud.targetHintLockOn(), 1);
    }
    EXPECT_EQ(g_shellHud.targetHintLockOn(), 0);
}

}  // namespace
