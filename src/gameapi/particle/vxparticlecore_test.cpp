// The frame: the two clocks and the pause, the rebase of a long-running
// clock, chunk expiries and rests, the draw lists' order, the lending of the
// chunk memory and the collection of idle baked tables and variants.
#include "gameapi/particle/vxparticlecore.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "gameapi/particle/parlist.h"
#include "gameapi/particle/particle_system_testkit.h"

namespace {

using particletest::SystemTest;

// Adds nothing of its own to the kit's fixture; it only gives these tests their suite name.
class CoreTest : public SystemTest {};

// A quarter is exact in binary, so a clock stepped by it gathers no rounding error on the way to
// 900.
constexpr f32 kQuarter = 0.25f;

TEST_F(CoreTest, WhilePausedThePanelClockRunsAndTheWorldFreezes) {
    VxParticleType* world = Type(1);
    VxParticleType* panel = Type(2);
    // The draw flag alone puts this type's emitter on the panel clock, as the last check shows.
    panel->drawFlag = VX_PARTICLE_DRAW_PANEL;
    const VxVec at = {0, 0, 0};
    u32 a = VX_PARTICLE_NO_HANDLE, b = VX_PARTICLE_NO_HANDLE;
    VxParticleEmitEx(&a, 1, &at, nullptr, nullptr, 0);
    VxParticleEmitEx(&b, 2, &at, nullptr, nullptr, 0);
    Frames(6);
    const f32 main = VxParticleClock, panelClock = VxParticlePanelClock;
    const int written = Written(VxParticleEmitterGet(a));
    // The second argument is the pause state: the panel clock gains thirty frames while the main
    // clock must not move by a single bit.
    Frames(30, 1);
    EXPECT_EQ(VxParticleClock, main);
    EXPECT_NEAR(VxParticlePanelClock, panelClock + 30.0f * kFrame, 1e-4f);
    EXPECT_EQ(Written(VxParticleEmitterGet(a)), written);
    EXPECT_EQ(VxParticleEmitterClock(VxParticleEmitterGet(b)), VxParticlePanelClock);
    (void)world;
}

// Past 900 s a clock drops by 800 s within two frames, every time stored on
// it with it: the running effect goes on as if nothing happened.
TEST_F(CoreTest, ALongRunningClockIsRebasedWithoutAJump) {
    // With quarter-second frames the 900 s limit is reached in about 3600 frames instead of 54000.
    VxParticleSetFrameTime(kQuarter);
    VxParticleType* t = Type(1, 16, 8.0f);
    t->particleCount = 256;
    u32 h = VX_PARTICLE_NO_HANDLE;
    VxParticleStart(&h, 1, 0, 0, 0);
    const VxParticleEmitter* e = VxParticleEmitterGet(h);
    while (VxParticleClock < 899.0f) Frames(1);
    int dropped = 0;
    f32 before = VxParticleClock;
    // Twelve frames are 3 s, enough to carry the clock from 899 past the limit and through the
    // rebase.
    for (int i = 0; i < 12; ++i) {
        // Both ages are taken before the frame. If the rebase missed a stored time, its age would
        // jump by 800 s.
        const f32 sinceEmission = VxParticleClock - e->lastEmission;
        const f32 newestAge = VxParticleClock - e->chunks[0]->particles[0].birth;
        Frames(1);
        if (VxParticleClock < before) {
            ++dropped;
            // The frame also advances the clock, so the step is added back: 900.25 becoming 100.5
            // is 900.25 + 0.25 - 100.5 = 800.
            EXPECT_NEAR(before + kQuarter - VxParticleClock, 800.0f, 1e-3f);
            // The tolerance is wider than one frame because the frame may itself emit and so renew
            // this time.
            EXPECT_NEAR(VxParticleClock - e->lastEmission, sinceEmission, 0.3f);
            EXPECT_NEAR(VxParticleClock - e->chunks[0]->particles[0].birth, newestAge + kQuarter, 1e-3f);
        }
        before = VxParticleClock;
    }
    EXPECT_EQ(dropped, 1);
    EXPECT_LT(VxParticleClock, 105.0f);
    // It emits on: four particles a quarter second.
    const int written = Written(e);
    // Four frames of four particles make 16; once the count has reached 256 it is expected to
    // stand still.
    Frames(4);
    EXPECT_EQ(Written(e) - written, written < 256 ? 16 : 0);
}

// Frame ends without an update (the loading screen's, while the loader may
// be filling the tables) leave everything as it is.
TEST_F(CoreTest, OnlyAFrameThatUpdatedHasItsClocksChecked) {
    // Calls the update alone, with no frame end between, so the clock can run past 900 unchecked.
    VxParticleSetFrameTime(kQuarter);
    while (VxParticleClock < 901.0f) VxParticleUpdate(0);
    const f32 before = VxParticleClock;
    // Only the first of these calls follows an update. If the others counted as frames too, the
    // due rebase would be carried out here.
    for (int i = 0; i < 4; ++i) VxParticleCheckClocks();  // the first marks the rebase due
    EXPECT_EQ(VxParticleClock, before);
    Frames(2);
    EXPECT_LT(VxParticleClock, 105.0f);
}

TEST_F(CoreTest, ShrinkingLeavesTheParticlesToDieThenTheChunksRest) {
    VxParticleType* t = Type(1, 60, 0.5f);
    t->particleCount = 200;  // seven chunks
    const VxVec at = {0, 0, 0};
    u32 h = VX_PARTICLE_NO_HANDLE;
    VxParticleEmitEx(&h, 1, &at, nullptr, nullptr, 0);
    Frames(1);
    VxParticleEmitter* e = VxParticleEmitterGet(h);
    ASSERT_EQ(e->chunkCount, 7);
    // Taken before the shrink, as the baseline that tells resting chunks from freed ones.
    const int free = VxParticleChunksFree(0);
    // The new count is checked only after a frame, since resizes are carried out in the update.
    // Seven chunks for 200 particles and two for 40 fit a chunk of 29 to 33.
    VxParticleSetCount(e, 40);
    Frames(1);
    EXPECT_EQ(e->chunkCount, 2);
    EXPECT_EQ(e->capacity, 40);
    // The five that left are drawn in a group of their own until their
    // particles end (0.5 s), then rest 0.2 s before they are free again.
    int groups = 0;
    for (const VxParticleGroup* g = g_vxParticleMem.drawList[0]; g; g = g->next) ++groups;
    EXPECT_EQ(groups, 2);
    Frames(30);  // 0.5 s
    // The particles have ended and their group has left the list, yet the five chunks are not
    // handed out again while they rest.
    EXPECT_EQ(VxParticleChunksFree(0), free);
    groups = 0;
    for (const VxParticleGroup* g = g_vxParticleMem.drawList[0]; g; g = g->next) ++groups;
    EXPECT_EQ(groups, 1);
    // Thirteen frames are about 0.217 s, just over the rest of 0.2 s.
    Frames(13);
    EXPECT_EQ(VxParticleChunksFree(0), free + 5);
}

TEST_F(CoreTest, DrawListsKeepTheirGroupsByPriority) {
    const u8 blends[] = {0, 2, 3, 7, 2};
    for (int i = 0; i < 5; ++i) {
        VxParticleType* t = Type(i + 1);
        t->blendMode = blends[i];
        // This flag sends the groups to list 1, which is why list 0 must end up empty.
        t->drawFlag = VX_PARTICLE_DRAW_BEFORE_FOG;
    }
    u32 handles[5];
    const VxVec at = {0, 0, 0};
    for (int i = 0; i < 5; ++i) {
        handles[i] = VX_PARTICLE_NO_HANDLE;
        VxParticleEmitEx(&handles[i], i + 1, &at, nullptr, nullptr, 0);
    }
    VxParticleSetPriority(handles[0], 45000, 0);  // moves in the list
    Frames(1);
    std::vector<u16> order;
    for (const VxParticleGroup* g = g_vxParticleMem.drawList[1]; g; g = g->next) order.push_back(g->priority);
    // The list runs from the highest priority down. The equal pair belongs to the two types of
    // blend 2, and 45000 has to land between 50000 and 40000.
    EXPECT_EQ(order, (std::vector<u16>{50000, 50000, 45000, 40000, 20000}));
    EXPECT_EQ(g_vxParticleMem.drawList[0], nullptr);
}

// The mode follows from the type's blend and repeat flag alone, so no emitter or frame is needed.
TEST_F(CoreTest, AGroupIsDrawnInTheModeOfItsBlendAndRepeatBox) {
    const struct {
        u8 blend;
        u8 repeat;
        s32 mode;
    } cases[] = {
        {0, 0, 0},
        {2, 0, 0},
        {VX_PARTICLE_BLEND_GLASS, 0, VX_PARTICLE_DRAW_GLASS_CHUNKS},
        {VX_PARTICLE_BLEND_GLASS, 1, VX_PARTICLE_SORT_RADIAL},  // the repeat box wraps, glass or not
        {3, 1, VX_PARTICLE_SORT_RADIAL},
    };
    for (const auto& c : cases) {
        VxParticleType* t = Type(1);
        t->blendMode = c.blend;
        t->repeatFlag = c.repeat;
        EXPECT_EQ(VxParticleDrawMode(t), c.mode) << "blend " << (int)c.blend << " repeat " << (int)c.repeat;
    }
}

TEST_F(CoreTest, LendingTheMemoryStopsEverythingUntilItComesBack) {
    VxParticleType* t = Type(1, 60, 2.0f);
    const VxVec at = {0, 0, 0};
    u32 h = VX_PARTICLE_NO_HANDLE;
    VxParticleEmitEx(&h, 1, &at, nullptr, nullptr, 0);
    // Puts an event record to use beside the running emitter, so that lending has both kinds to
    // drop.
    VxParticleAddEffectCount(1, &at, nullptr, 4, nullptr, nullptr);
    Frames(3);
    u32 size = 0;
    u8* region = VxParticleChunkRegion(&size);
    ASSERT_NE(region, nullptr);
    EXPECT_EQ(size, (u32)(VX_PARTICLE_NORMAL_CHUNKS + VX_PARTICLE_GLASS_CHUNKS) * VX_PARTICLE_BLOCK_SIZE);
    VxParticleLendMemory();
    for (u32 i = 0; i < (u32)VX_PARTICLE_MAX_EMITTERS; ++i) {
        if (const VxParticleEmitter* e = VxParticleEmitterGet(i)) {
            // Emitters may outlive the lending, but without chunks; the handle is used again after
            // the return.
            EXPECT_EQ(e->chunkCount, 0);
        }
    }
    EXPECT_EQ(g_vxParticleMem.drawList[0], nullptr);
    EXPECT_EQ(t->bakedCurves, nullptr);
    // Any chunk link or particle read from here on would be garbage, so the return must lay the
    // chunks out afresh.
    std::memset(region, 0xAB, size);  // the shell's load
    VxParticleEmitEx(&h, 1, &at, nullptr, nullptr, 0);
    VxParticleAddEffectCount(1, &at, nullptr, 4, nullptr, nullptr);
    Frames(4);
    EXPECT_EQ(VxParticleEmitterGet(h)->chunkCount, 0);
    VxParticleReturnMemory();
    EXPECT_EQ(VxParticleChunksFree(0), VX_PARTICLE_NORMAL_CHUNKS);
    // The effect asked for while the memory was lent must not have kept a record either.
    EXPECT_EQ(g_vxParticleMem.eventsFree, g_vxParticleMem.eventCount);
    VxParticleEmitEx(&h, 1, &at, nullptr, nullptr, 0);
    Frames(2);
    EXPECT_GT(Written(VxParticleEmitterGet(h)), 0);
}

TEST_F(CoreTest, IdleBakedTablesAndVariantsAreCollected) {
    VxParticleType* t = Type(1);
    const s32 variant = VxParticleTypeScaled(1, 2.0f);
    ASSERT_GT(variant, 1);
    const VxVec at = {0, 0, 0};
    u32 h = VX_PARTICLE_NO_HANDLE;
    VxParticleEmitEx(&h, variant, &at, nullptr, nullptr, 0);
    // Only the variant is emitted, so the base's table is asked for directly.
    VxParticleBakeCurves(t);
    ASSERT_NE(t->bakedCurves, nullptr);
    ASSERT_NE(VxParticleTypeGet(variant)->bakedCurves, nullptr);
    // Undrawn for more than 5 s, and every slot looked at (one each 6 frames).
    VxParticleSetFrameTime(kQuarter);
    // One full round over the type slots plus one more look; the 5 s of idling pass within the
    // first 20 or so frames.
    Frames(VX_PARTICLE_COLLECT_EVERY * VX_PARTICLE_MAX_TYPES + 6);
    EXPECT_EQ(t->bakedCurves, nullptr);
    EXPECT_EQ(VxParticleTypeGet(variant), nullptr);
    EXPECT_EQ(VxParticleEmitterGet(h), nullptr);  // its emitter went with it
    // The base loses its table but keeps its slot; the variant's slot is given up. Two fits the
    // null type and type 1.
    EXPECT_EQ(VxParticleTypeCount, 2);
}

TEST_F(CoreTest, UnloadingAListDropsItsTypesEmittersAndDyingParticles) {
    VxParticleType* t = Type(1, 60, 5.0f);
    // Ties the type to set 2 by hand, as no list is loaded here.
    t->listSlot = 2;
    VxParticleSets[2].used = 1;
    const VxVec at = {0, 0, 0};
    u32 a = VX_PARTICLE_NO_HANDLE, b = VX_PARTICLE_NO_HANDLE;
    VxParticleEmitEx(&a, 1, &at, nullptr, nullptr, 0);
    VxParticleEmitEx(&b, 1, &at, nullptr, nullptr, 0);
    VxParticleAddEffectCount(1, &at, nullptr, 4, nullptr, nullptr);
    Frames(2);
    VxParticleReleaseFade(&b);  // dying particles of the type
    ParListRelease(2);
    ParListDiscard(2);
    EXPECT_EQ(VxParticleTypeGet(1), nullptr);
    EXPECT_EQ(VxParticleEmitterGet(a), nullptr);
    for (const VxParticleGroup* g : g_vxParticleMem.drawList) EXPECT_EQ(g, nullptr);
    // The particles would live 5 s, so chunks free after 0.217 s show that they were dropped, not
    // left to die.
    Frames(13);
    EXPECT_EQ(VxParticleChunksFree(0), VX_PARTICLE_NORMAL_CHUNKS);
    EXPECT_EQ(g_vxParticleMem.emittersFree, VX_PARTICLE_MAX_EMITTERS);
    EXPECT_EQ(g_vxParticleMem.eventsFree, g_vxParticleMem.eventCount);
}

TEST_F(CoreTest, BoundsCoverTheFlightOfTheParticles) {
    VxParticleType* t = Type(1, 60, 2.0f);
    t->variation = {0.5f, 1.0f, 0.25f};
    t->emitterVelocity = 2.0f;
    t->start = {1.0f, 0.0f, 0.5f};
    t->gravity = -1.0f;
    t->maxSize = 1000.0f;
    u32 h = VX_PARTICLE_NO_HANDLE;
    VxParticleStart(&h, 1, 0, 0, 0);
    VxParticleEmitter* e = VxParticleEmitterGet(h);
    // No frame has run, so the bounds come from the type's settings: life 2 s, speeds, start box
    // and size.
    VxParticleEmitterBounds(e);
    // The growth is 0.3 although maxSize is 1000, so that limit must not enter the bounds.
    const f32 grow = 0.1f + 0.2f;
    EXPECT_NEAR(e->bounds[3], 0.5f * 2.0f + 1.0f + grow, 1e-5f);
    EXPECT_NEAR(e->bounds[4], (2.0f + 1.0f) * 2.0f + grow, 1e-5f);
    // Gravity adds -1 * 2 * 2 = -4 to the lower side only: -6.3 - 4 = -10.3, while the top stays
    // at 6.3.
    EXPECT_NEAR(e->bounds[1], -((2.0f + 1.0f) * 2.0f + grow) - 4.0f, 1e-5f);  // gravity reaches down
    // The radius is the reach along y, 3 * 2 + 0.3 = 6.3, without the gravity term.
    EXPECT_NEAR(e->boundRadius, (2.0f + 1.0f) * 2.0f + grow, 1e-5f);
}

}  // namespace
