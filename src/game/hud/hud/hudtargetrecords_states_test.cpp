// The HUD's target records as the player's states write them, through the
// creatures' installed services and the HUD's table.
#include <gtest/gtest.h>

#include "game/creatures/held/creaturepickup.h"
#include "game/creatures/creaturesinstall.h"
#include "game/creatures/states/creaturestate_testkit.h"
#include "game/hud/hud/hudtargetrecords.h"
#include "game/hud/hudinstall.h"
#include "game/shell/hudhooks.h"
#include "game/shell/recordutil.h"
#include "vx2api/vxcore/vxtime.h"

namespace {

class HudTargetRecordsStates : public statetest::StateTest {
protected:
    void SetUp() override {
        StateTest::SetUp();
        g_hudPickupCandidate = {};
        g_hudTargetIndicator = 0;
        HudInstallHooks();
        CreaturesInstallHooks();
        g_creatureStateServices.CreatureFindGrabTarget = [](Creature*, u8) { return found; };
        g_gameState.player = c;
    }
    void TearDown() override {
        ShellSetHudHooks(nullptr);
        g_hudPickupCandidate = {};
        g_hudTargetIndicator = 0;
        StateTest::TearDown();
    }
    static inline RigidBody* found = nullptr;
};

// Each frame of the player's pick-up test leaves this frame's candidate:
// the body the grab search finds, none while one is held, none for a
// character that lifts nothing; another creature publishes nothing.
TEST_F(HudTargetRecordsStates, ThePlayersFramesPublishTheCandidateWithTheirStamp) {
    // Stand-ins the path only passes on, never reads.
    alignas(16) static u8 bodies[2][16];
    RigidBody* crate = reinterpret_cast<RigidBody*>(bodies[0]);
    RigidBody* held = reinterpret_cast<RigidBody*>(bodies[1]);
    found = crate;
    Abilities(ABILITY_PICKUP_SMALL);
    Start();
    struct Case {
        const char* what;
        u32 abilities;
        RigidBody* heldBody;
        const void* want;
    };
    const Case cases[] = {
        {"the grab search's body", ABILITY_PICKUP_SMALL, nullptr, crate},
        {"none while one is held", ABILITY_PICKUP_SMALL, held, nullptr},
        {"none without a pick-up ability", 0, nullptr, nullptr},
    };
    for (const Case& k : cases) {
        g_hudPickupCandidate = HudPickupCandidate{held, 0};  // last frame's
        ++VxSys.frameCounter;
        Abilities(k.abilities);
        c->heldBody = k.heldBody;
        Frame();
        EXPECT_EQ(g_hudPickupCandidate.cachedPointer, k.want) << k.what;
        EXPECT_EQ(g_hudPickupCandidate.frameStamp, VxSys.frameCounter) << k.what;
        EXPECT_EQ(CachedPtrIfCurrentFrame(&g_hudPickupCandidate), k.want) << k.what;
    }
    c->heldBody = nullptr;
    Abilities(ABILITY_PICKUP_SMALL);
    Frame();
    ++VxSys.frameCounter;  // a frame that published nothing leaves it stale
    EXPECT_EQ(CachedPtrIfCurrentFrame(&g_hudPickupCandidate), nullptr);

    g_gameState.player = nullptr;
    g_hudPickupCandidate = {};
    Frame();
    EXPECT_EQ(g_hudPickupCandidate.cachedPointer, nullptr);
    EXPECT_EQ(g_hudPickupCandidate.frameStamp, 0u);
    found = nullptr;
}

// Both strafes (the charging one of its kind) clear the indicator as they
// start; a frame of moving leaves it.
TEST_F(HudTargetRecordsStates, AStrafeStartingClearsTheTargetIndicator) {
    for (const auto kind : {KIND_WEXBOLT, KIND_QUILLAX}) {
        c->characterKind = kind;
        Start();
        g_hudTargetIndicator = 0x5;
        Frame();
        EXPECT_EQ(g_hudTargetIndicator, 0x5u) << (int)kind;
        CreatureSetState(c, STATE_STRAFE, nullptr);
        EXPECT_EQ(g_hudTargetIndicator, 0u) << (int)kind;
    }
}

}  // namespace
