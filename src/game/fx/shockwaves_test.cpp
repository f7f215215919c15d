// Shockwaves by their timings: five rings 0.16 s apart growing by 18, a
// restart that keeps the count, and a VFX sequence that fails or ends early.
#include "game/fx/shockwaves.h"

#include <gtest/gtest.h>

#include <vector>

#include "game/shell/fxhooks.h"
#include "game/shell/gametime.h"
#include "game/shell/levelstate.h"
#include "game/shell/vfxremap.h"
#include "game/shell/worldhooks.h"

namespace {

// Runs a ShockWaves object frame by frame against fake VFX and explosion hooks and checks when,
// where and how wide its rings go off. The hooks capture nothing, so they record into the globals
// below; setup clears those and fixes the frame time at 1/60 s. Clearing g_playing makes the
// sequence look finished.
struct Ring {
    int frame;
    s32 efx;
    f32 radius, radius2, radius3;
    u32 word0;
    f32 x;
};
std::vector<Ring> g_rings;
int g_frame;
bool g_playing;
s32 g_playedSequence;

class ShockWaveTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_rings.clear();
        g_frame = 0;
        g_playing = true;
        g_playedSequence = -1;
        for (s32& i : table_.sequenceIndex) i = -1;
        table_.sequenceIndex[VFX_SHOCKWAVE] = 42;
        g_levelState.vfxRemapTable = &table_;
        ShellFxHooks fx{};
        fx.vfxPlay = [](s32 sequence, const VuMtx*) -> s32 {
            g_playedSequence = sequence;
            return 7;
        };
        fx.vfxIsPlaying = [](s32 slot) { return slot == 7 && g_playing ? 1 : 0; };
        ShellSetFxHooks(&fx);
        ShellWorldHooks world{};
        world.detonateExplosion = [](s32 efx, const VuVec* p, f32 r, f32 r2, f32 r3, u32 w) {
            g_rings.push_back({g_frame, efx, r, r2, r3, w, p->x});
        };
        ShellSetWorldHooks(&world);
        GameFrameTime = 1.0f / 60.0f;
    }
    void TearDown() override {
        ShellSetFxHooks(nullptr);
        ShellSetWorldHooks(nullptr);
        g_levelState.vfxRemapTable = nullptr;
    }
    void Frames(ShockWaves& w, int n) {
        // The counter moves on after Process, so a ring from the first frame is stamped 0. Frames
        // after the wave has ended do nothing.
        for (int i = 0; i < n; ++i, ++g_frame) w.Process(nullptr, nullptr);
    }
    VfxRemapTable table_;
};

TEST_F(ShockWaveTest, FiveRingsGoOffAFifthOfASecondApartGrowingBy18) {
    ShockWaves w;
    // The constructor registers the object, so the getter returns it without allocating.
    EXPECT_EQ(ShockWavesGet(), &w);  // the level's one module
    const VuVec at(3.0f, 0.0f, 4.0f);
    w.Start(&at);
    Frames(w, 60);
    EXPECT_EQ(g_playedSequence, 42);
    ASSERT_EQ(g_rings.size(), 5u);
    for (size_t k = 0; k < g_rings.size(); ++k) {
        const Ring& r = g_rings[k];
        // A ring goes off in the frame that takes the timer past a multiple of 0.16, hence the
        // tolerance of one frame: 0.8 - n/60 passes 0.64 at n = 10, which is frame 9, or 0.15 s.
        EXPECT_NEAR((f32)r.frame / 60.0f, 0.16f * (f32)k, 1.0f / 60.0f) << k;
        EXPECT_FLOAT_EQ(r.radius, 10.0f + 18.0f * (f32)k) << k;
        EXPECT_FLOAT_EQ(r.radius2, r.radius - 0.01f);
        EXPECT_FLOAT_EQ(r.radius3, r.radius);
        EXPECT_EQ(r.efx, SHOCKWAVE_EFX);
        EXPECT_EQ(r.word0, 2u);
        EXPECT_EQ(r.x, 3.0f);
    }
    EXPECT_EQ(w.flags, 0u);
    EXPECT_EQ(w.vfx, -1);
    EXPECT_EQ(w.rings, 0.0f);
}

TEST_F(ShockWaveTest, ARestartMovesTheWaveButKeepsItsRings) {
    ShockWaves w;
    const VuVec first(0.0f, 0.0f, 0.0f), second(9.0f, 0.0f, 0.0f);
    w.Start(&first);
    Frames(w, 25);  // three rings
    ASSERT_EQ(g_rings.size(), 3u);
    // Start refills the timer but leaves the ring count at 3, so the next frame sets off the
    // fourth ring, radius 64, at the new place, and the wave stops after the fifth instead of
    // running five more.
    w.Start(&second);
    Frames(w, 60);
    ASSERT_EQ(g_rings.size(), 5u);
    EXPECT_EQ(g_rings[3].x, 9.0f);
    EXPECT_FLOAT_EQ(g_rings[4].radius, 82.0f);
}

TEST_F(ShockWaveTest, ASequenceThatFailsOrEndsStopsTheRings) {
    {
        ShockWaves w;
        table_.sequenceIndex[VFX_SHOCKWAVE] = -1;  // nothing bound: it never plays
        const VuVec at(0.0f, 0.0f, 0.0f);
        w.Start(&at);
        Frames(w, 60);
        // The starting frame does not ask whether the sequence plays, so its ring still goes off;
        // the second frame does ask, and stops the wave.
        EXPECT_EQ(g_rings.size(), 1u);  // the first frame's ring only
        EXPECT_EQ(w.flags, 0u);
    }
    g_rings.clear();
    table_.sequenceIndex[VFX_SHOCKWAVE] = 42;
    ShockWaves w;
    const VuVec at(0.0f, 0.0f, 0.0f);
    w.Start(&at);
    Frames(w, 15);
    g_playing = false;  // the sequence ends early
    Frames(w, 45);
    // Rings went off in frames 0 and 9; the third was due in frame 19, after the sequence ended at
    // 15.
    EXPECT_EQ(g_rings.size(), 2u);
    EXPECT_EQ(w.flags, 0u);
}

}  // namespace
