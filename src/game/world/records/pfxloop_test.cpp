// The looping effects' list over the particle system's pools, and the
// rumble's fall-off with distance.
#include "game/world/records/pfxloop.h"

#include <gtest/gtest.h>

#include "game/shell/levelstate.h"
#include "game/world/records/effectids.h"
#include "gameapi/particle/particle_system_testkit.h"

namespace {

class PfxLoopTest : public particletest::SystemTest {
protected:
    void SetUp() override {
        particletest::SystemTest::SetUp();
        Type(1);
        Type(2);
        saved_[0] = g_pfxTable[PFX_SMOKE];
        saved_[1] = g_pfxTable[PFX_FIRE];
        g_pfxTable[PFX_SMOKE].handle = 1;
        g_pfxTable[PFX_SMOKE].part = 0;
        g_pfxTable[PFX_FIRE].handle = 2;
        g_pfxTable[PFX_FIRE].part = 0;
        PfxLoopList::Reset();
        g_levelState.paused = 0;
    }
    void TearDown() override {
        for (u32 i = 0; i < g_pfxLoops.count; ++i) VxParticleRelease(&g_pfxLoops.entries[i].handle);
        PfxLoopList::Reset();
        g_pfxTable[PFX_SMOKE] = saved_[0];
        g_pfxTable[PFX_FIRE] = saved_[1];
        particletest::SystemTest::TearDown();
    }
    PfxRow saved_[2];
};

}  // namespace

// One id and one owner keep one emitter, moved where it is played; another
// owner or another id has an entry of its own; an entry not played for one
// sweep lives through it and goes at the next.
TEST_F(PfxLoopTest, EntriesLiveWhileTheirOwnersPlayThem) {
    const VxVec a{1.0f, 0.0f, 0.0f}, b{5.0f, 0.0f, 2.0f};
    PfxPlay(PFX_SMOKE, &a, 100);
    PfxPlay(PFX_SMOKE, &b, 100);
    ASSERT_EQ(g_pfxLoops.count, 1u);
    const u32 handle = g_pfxLoops.entries[0].handle;
    ASSERT_NE(handle, VX_PARTICLE_NO_HANDLE);
    EXPECT_EQ(VxParticleEmitterGet(handle)->position.x, 5.0f);
    PfxPlay(PFX_SMOKE, &a, 200);
    PfxPlay(PFX_FIRE, &a, 100);
    EXPECT_EQ(g_pfxLoops.count, 3u);
    PfxPlay(PFX_NONE, &a, 300);  // no such row
    PfxPlay(PFX_SMOKE, &a, 0);   // a one-shot the list does not keep
    EXPECT_EQ(g_pfxLoops.count, 3u);

    PfxLoopList::Sweep();  // nobody played since: every life 1 -> 0
    EXPECT_EQ(g_pfxLoops.count, 3u);
    PfxPlay(PFX_FIRE, &b, 100);
    PfxLoopList::Sweep();  // only the fire was played again
    ASSERT_EQ(g_pfxLoops.count, 1u);
    EXPECT_EQ(g_pfxLoops.entries[0].id, (u32)PFX_FIRE);
    EXPECT_EQ(g_pfxLoops.entries[1].id, PFX_NONE);
    EXPECT_EQ(VxParticleEmitterGet(handle), nullptr);
}

// The 65th looping effect is dropped while 64 live; a paused game starts
// none but keeps moving those that run.
TEST_F(PfxLoopTest, AFullListAndAPausedGameStartNothingNew) {
    const VxVec p{0.0f, 0.0f, 0.0f};
    for (uintptr_t owner = 1; owner <= 65; ++owner) PfxPlay(PFX_SMOKE, &p, owner);
    EXPECT_EQ(g_pfxLoops.count, (u32)PFX_LOOP_ENTRIES);
    for (u32 i = 0; i < g_pfxLoops.count; ++i) VxParticleRelease(&g_pfxLoops.entries[i].handle);
    PfxLoopList::Reset();
    PfxPlay(PFX_SMOKE, &p, 1);
    g_levelState.paused = 1;
    PfxPlay(PFX_SMOKE, &p, 2);
    EXPECT_EQ(g_pfxLoops.count, 1u);
    const VxVec q{3.0f, 0.0f, 0.0f};
    PfxPlay(PFX_SMOKE, &q, 1);
    EXPECT_EQ(VxParticleEmitterGet(g_pfxLoops.entries[0].handle)->position.x, 3.0f);
    g_levelState.paused = 0;
}

TEST(RfxTest, StrengthFallsOffFrom25To75Metres) {
    const struct {
        f32 distance, scale;
        u32 strength;
    } cases[] = {{0, 1, 255}, {25, 1, 255}, {25, 0.5f, 127}, {50, 1, 127}, {75, 1, 0}, {200, 1, 0}};
    for (const auto& c : cases) EXPECT_EQ(RfxStrengthAt(RFX_EXPLODE, c.distance, c.scale), c.strength) << c.distance;
    EXPECT_EQ(RfxStrengthAt(RFX_NONE, 0, 1), 0u);
    EXPECT_EQ(RfxStrengthAt(RFX_COUNT, 0, 1), 0u);
}
