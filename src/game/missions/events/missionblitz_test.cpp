// The blitz on a fixed frame time: strikes every 5 to 7 s with shells and 6
// to 8 s as the VFX sequence, the aim point ahead of the player, none while
// he flies, and no weapon set leaves it silent.
#include "game/missions/events/missionblitz.h"

#include <cmath>

#include "game/missions/events/events_testkit.h"
#include "game/shell/fxhooks.h"
#include "game/shell/vfxremap.h"
#include "game/vehicles/actors/vehicleweapon.h"

namespace {

using namespace eventtest;

constexpr u32 kType = 0xe590a455;
constexpr s32 kSequence = 7;

std::vector<VxVec> g_played;
bool g_flying = false;

class BlitzTest : public EventTest {
protected:
    void SetUp() override {
        EventTest::SetUp();
        g_vehicleWeapons.EnterLevel();
        g_played.clear();
        g_flying = false;
        for (s32& s : table.sequenceIndex) s = -1;
        table.sequenceIndex[VFX_BLITZ] = kSequence;
        g_levelState.vfxRemapTable = &table;
        ShellFxHooks fx{};
        fx.vfxPlay = [](s32 sequence, const VuMtx* m) {
            if (sequence == kSequence) g_played.push_back(VxVec{m->m[12], m->m[13], m->m[14]});
            return 0;
        };
        ShellSetFxHooks(&fx);
        ShellCreatureHooks c = g_shellCreature;
        c.vehicleFormIsAircraft = [](Creature*) { return g_flying ? 1 : 0; };
        ShellSetCreatureHooks(&c);
        PlacePlayer(100.0f, 0.0f, 50.0f);
    }
    void TearDown() override {
        g_levelState.vfxRemapTable = nullptr;
        g_vehicleWeapons.ExitLevel();
        EventTest::TearDown();
    }
    // The frames between strikes, over a few strikes.
    std::vector<int> Gaps(MissionBlitz* b, int strikes) {
        std::vector<int> gaps;
        int since = 0;
        f32 last = b->strikeTimer;
        for (int f = 0; f < 4000 && (int)gaps.size() < strikes; ++f) {
            Frames(1);
            ++since;
            if (b->strikeTimer > last) {
                gaps.push_back(since);
                since = 0;
            }
            last = b->strikeTimer;
        }
        return gaps;
    }
    VfxRemapTable table{};
};

TEST_F(BlitzTest, ShellsEveryFiveToSevenSecondsAndTheEffectEverySixToEight) {
    MissionBlitz* b = Create<MissionBlitz>(kType, "Blitz");
    ASSERT_NE(b, nullptr);
    ASSERT_NE(b->weaponSet, nullptr);
    EXPECT_TRUE(b->blitzFlags & BLITZ_ACTIVE);
    Frames(1);  // the first strike comes at once
    EXPECT_GE(b->strikeTimer, 5.0f);
    std::vector<int> gaps = Gaps(b, 4);
    ASSERT_EQ(gaps.size(), 4u);
    for (int g : gaps) EXPECT_TRUE(g >= 5 * 32 && g <= 7 * 32 + 1) << g;
    EXPECT_TRUE(g_played.empty());

    Send(b, {Key(0xa9f2347a, "vfx_blitz")});  // written in any case
    EXPECT_TRUE(b->blitzFlags & BLITZ_EFFECT);
    gaps = Gaps(b, 4);
    for (size_t i = 1; i < gaps.size(); ++i) EXPECT_TRUE(gaps[i] >= 6 * 32 && gaps[i] <= 8 * 32 + 1) << gaps[i];
    EXPECT_GE(g_played.size(), 4u);
    Send(b, {Key(0xa9f2347a, "VFX_OTHER")});
    EXPECT_FALSE(b->blitzFlags & BLITZ_EFFECT);
}

TEST_F(BlitzTest, TheEffectLandsAroundThePointAheadOfThePlayer) {
    MissionBlitz* b = Create<MissionBlitz>(kType, "Blitz", {Key(0xa9f2347a, "VFX_BLITZ"), Key(0x6b41ad0c, "30")});
    EXPECT_FLOAT_EQ(b->maxSpread, 30.0f);
    Frames(1);
    ASSERT_EQ(g_played.size(), 1u);
    // Without a camera the forward is +Z: the aim point is (100, 0, 80),
    // the strike at most maxSpread from it in x and z and 50 up (no ground).
    EXPECT_LE(std::fabs(g_played[0].x - 100.0f), 30.0f);
    EXPECT_LE(std::fabs(g_played[0].z - 80.0f), 30.0f);
    EXPECT_FLOAT_EQ(g_played[0].y, 50.0f);
}

TEST_F(BlitzTest, NothingStrikesWhileThePlayerFliesAndTheDueStrikeComesAfter) {
    MissionBlitz* b = Create<MissionBlitz>(kType, "Blitz", {Key(0xa9f2347a, "VFX_BLITZ")});
    g_flying = true;
    Run(20.0f);
    EXPECT_TRUE(g_played.empty());
    EXPECT_LT(b->strikeTimer, -19.0f);  // the timer ran on
    g_flying = false;
    Frames(1);
    EXPECT_EQ(g_played.size(), 1u);
}

TEST_F(BlitzTest, WithoutAFreeWeaponSetItStaysSilentAndReleaseGivesItsSetBack) {
    std::vector<VehicleWeaponSet*> taken;
    while (VehicleWeaponSet* s = g_vehicleWeapons.AllocSet()) taken.push_back(s);
    MissionBlitz* b = Create<MissionBlitz>(kType, "Blitz", {Key(0xa9f2347a, "VFX_BLITZ")});
    EXPECT_FALSE(b->blitzFlags & BLITZ_ACTIVE);
    Run(10.0f);
    EXPECT_TRUE(g_played.empty());
    b->Release();
    taken.back()->Release();
    MissionBlitz* c = Create<MissionBlitz>(kType, "Blitz2");
    ASSERT_NE(c->weaponSet, nullptr);
    c->Release();
    EXPECT_EQ(c->weaponSet, nullptr);
    EXPECT_FALSE(c->blitzFlags & BLITZ_ACTIVE);
    EXPECT_NE(g_vehicleWeapons.AllocSet(), nullptr);  // given back
}

}  // namespace
