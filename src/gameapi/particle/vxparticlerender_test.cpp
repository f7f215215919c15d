// Particle render buffers: blocks and chains, the baked tables, and the
// quads a frame writes into the vertex ring with their vertex-run records.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "gameapi/particle/vxparticlerender.h"
#include "vx2api/vx3d/pc/vxdlist_testkit.h"
#include "vx2api/vx3d/pc/vxmaterial.h"
#include "vx2api/vx3d/pc/vxrndr.h"
#include "vx2api/vx3d/pc/vxstream.h"
#include "vx2api/vx3d/vxcamera.h"
#include "vx2api/vx3d/vxviewport.h"
#include "vx2api/vxmath/vxtrig.h"

namespace {

void Flat(VxParticlePoint* p, f32 v) {
    for (int i = 0; i < VX_PARTICLE_POINTS; ++i) p[i] = {(f32)i / (VX_PARTICLE_POINTS - 1), v};
}

// A type whose quad is 2 x 2 (corners at +-1) and whose colour is fixed.
VxParticleType FlatType() {
    VxParticleType t;
    std::memset(&t, 0, sizeof t);
    Flat(t.width, 4.0f * 2048.0f);
    Flat(t.height, 4.0f * 2048.0f);
    Flat(t.rotation, 0.0f);
    Flat(t.alpha, 128.0f);
    for (int i = 0; i < VX_PARTICLE_POINTS; ++i) t.colour[i] = {(f32)i / 7, 0x90, 0x40, 0x10, 0};
    t.textureRect[0] = 524288.0f + 0.0f;
    t.textureRect[1] = 524288.0f + 51.0f;
    t.textureRect[2] = 524288.0f + 255.0f;
    t.textureRect[3] = 524288.0f + 204.0f;
    t.gravity = 0.0f;
    return t;
}

class ParticleRender : public VxStreamTest {
protected:
    ParticleRender() : VxStreamTest(512 * 1024) {}
    void SetUp() override {
        VxStreamTest::SetUp();
        VxSineTableInit();
        VxRndrViewportReset();
        VxRndrSetScreenSize(640, 480);
        VxCameraSystemInit();
        VxCamera cam;
        VxCameraSetDefaults(&cam);
        VxCameraSet(&cam);  // at the origin, looking along +z
        VxParticleRenderInit();
        batch_ = Low<VxTestBatch>();
        batch_->Build();
        material_ = Low<VxMaterial>();
        material_->batch = &batch_->batch;
        material_->renderFlags = 6u << 16;
        VxMtxSetIdentity(&identity_);
    }
    void TearDown() override {
        VxVertexRingRelease();
        VxVertexRingSetPoolSize(VX_RING_DEFAULT_POOL_BYTES);
        g_vxParticleHooks = VxParticleHooks{};
        VxStreamTest::TearDown();
    }
    void Ring(u32 vertices) {
        VxVertexRingSetPoolSize(VX_RING_VERTEX_SIZE * vertices);
        ASSERT_EQ(VxVertexRingInit(&memory_.cursor, memory_.End()), 1);  // no device: system buffers
        VxVertexRingBeginFrame();
    }
    // Two chained blocks, every particle still at (0, 0, 20), born then.
    VxParticleBlock* TwoBlocks(f32 birth) {
        VxParticleBlock* b = Low<VxParticleBlock>(2);
        VxParticleBlockInit(&b[0], nullptr);
        VxParticleBlockInit(&b[1], nullptr);
        VxParticleBlockLink(b, 2);
        for (int k = 0; k < 2; ++k)
            for (VxParticle& p : b[k].particles) p = {{0, 0, 20}, birth, {0, 0, 0}, 1.0f};
        return b;
    }
    // The vertex-run records the material's list names, in walk order.
    std::vector<const VxVertexRun*> Runs() {
        VxRecordingTable table;
        VxRecordingTable::Calls().clear();
        VxDisplayListRun(batch_->batch.head.Get(), table.Table());
        std::vector<const VxVertexRun*> runs;
        for (const VxWalkCall& c : VxRecordingTable::Calls())
            if (c.opcode == VX_OP_VERTEX_RUN) runs.push_back((const VxVertexRun*)c.data);
        return runs;
    }
    VxParticleCurveTable* Baked(VxParticleType* t) {
        VxParticleBakeCurves(t);
        return (VxParticleCurveTable*)t->bakedCurves;
    }
    VxTestBatch* batch_ = nullptr;
    VxMaterial* material_ = nullptr;
    VuMtx identity_;
};

TEST_F(ParticleRender, BlocksStartFreshAndChainInArrayOrder) {
    u32 size = 0;
    u8* at = VxParticleBlockSize((u8*)(uintptr_t)0x1003, &size);
    EXPECT_EQ((uintptr_t)at, 0x1010u);
    EXPECT_EQ(size, 2636u);
    VxParticleBlock* b = Low<VxParticleBlock>(3);
    VxParticleBlockInit(&b[0], &size);
    EXPECT_EQ(b[0].marker, 'R');
    EXPECT_EQ(b[0].next.Get(), nullptr);
    EXPECT_EQ(b[0].particles[31].position.z, 3.0f);
    EXPECT_EQ(b[0].particles[31].birth, -1.0f);
    EXPECT_EQ(b[0].particles[31].velocity.x, 4.0f);
    EXPECT_EQ(b[0].particles[31].rate, 128.0f);
    VxParticleBlockLink(b, 3);
    EXPECT_EQ(b[0].marker, 'N');
    EXPECT_EQ(b[0].next.Get(), &b[1]);
    EXPECT_EQ(b[1].next.Get(), &b[2]);
    EXPECT_EQ(b[2].marker, 'R');
    EXPECT_EQ(b[2].next.Get(), nullptr);
}

TEST_F(ParticleRender, BakedTableHoldsCornersColourAndTextureRectangle) {
    VxParticleType t = FlatType();
    VxParticleCurveTable* table = Baked(&t);
    ASSERT_NE(table, nullptr);
    EXPECT_FLOAT_EQ(table->s0, 0.0f);
    EXPECT_FLOAT_EQ(table->t0, 51.0f / 255.0f);
    EXPECT_FLOAT_EQ(table->s1, 1.0f);
    EXPECT_FLOAT_EQ(table->t1, 204.0f / 255.0f);
    const VxParticleSample& s = table->samples[10];
    const f32 want[3][2] = {{-1, -1}, {1, -1}, {1, 1}};
    for (int c = 0; c < 3; ++c) {
        EXPECT_NEAR(s.corner[c][0], want[c][0], 1e-5) << c;
        EXPECT_NEAR(s.corner[c][1], want[c][1], 1e-5) << c;
        EXPECT_EQ(s.corner[c][2], 0.0f);
    }
    // Red 0x90 doubled is limited to 255, green 0x40 becomes 0x80; alpha is
    // not doubled.
    EXPECT_EQ(s.colour, 0x80FF8020u);

    // A quarter turn: the first corner moves from (-1, -1) to (-1, 1); a
    // width that rises over the life is interpolated; an age outside every
    // segment gives 0.
    VxParticleType r = FlatType();
    Flat(r.rotation, 16384.0f);
    for (int i = 0; i < VX_PARTICLE_POINTS; ++i) r.width[i] = {0.25f + 0.1f * i, 4.0f * 2048.0f * (1 + i)};
    VxParticleCurveTable* rt = Baked(&r);
    ASSERT_NE(rt, nullptr);
    EXPECT_NEAR(rt->samples[32].corner[0][0], -1.0f, 1e-4);  // half height along -x
    EXPECT_NEAR(rt->samples[32].corner[0][1], 3.5f, 1e-3);   // width 7 (age 0.5: 2.5 points in)
    EXPECT_NEAR(rt->samples[0].corner[0][1], 0.0f, 1e-5);    // no segment holds age 0
}

TEST_F(ParticleRender, TablePoolHandsOutSixtyFourAndTakesThemBack) {
    std::vector<VxParticleType> types(VX_PARTICLE_TABLES + 1, FlatType());
    for (VxParticleType& t : types) VxParticleBakeCurves(&t);
    EXPECT_EQ(VxParticleTablesUsed(), 64);
    EXPECT_EQ(types.back().bakedCurves, nullptr);
    g_vxParticleHooks.releaseBaked(&types[0]);
    EXPECT_EQ(types[0].bakedCurves, nullptr);
    VxParticleBakeCurves(&types.back());
    EXPECT_NE(types.back().bakedCurves, nullptr);
}

TEST_F(ParticleRender, WrapKeepsPositionsInTheRepeatingBox) {
    VxRndrWrapBox.origin = {10, 0, -5};
    VxRndrWrapBox.size = {4, 8, 2};
    struct Case {
        VxVec in, out;
    } cases[] = {
        {{11, 3, -4}, {11, 3, -4}},   // inside
        {{15, 9, -2}, {11, 1, -4}},   // above: moved down by whole boxes
        {{7, -1, -6.5f}, {11, 7, -4.5f}},  // below the origin
    };
    for (const Case& c : cases) {
        VxVec p = c.in;
        VxParticleWrap(&p);
        EXPECT_NEAR(p.x, c.out.x, 1e-4);
        EXPECT_NEAR(p.y, c.out.y, 1e-4);
        EXPECT_NEAR(p.z, c.out.z, 1e-4);
    }
    VxRndrWrapBox = VxParticleWrapBox{};
}

TEST_F(ParticleRender, FrameWritesOneQuadPerVisibleParticle) {
    Ring(2000);
    VxParticleType t = FlatType();
    VxParticleCurveTable* table = Baked(&t);
    ASSERT_NE(table, nullptr);
    VxParticleBlock* b = TwoBlocks(0.0f);
    b[0].particles[0] = {{5, 0, 10}, 9.5f, {1, 0, 0}, 2.0f};  // age 0.5: sample 1, half way
    b[0].particles[1].rate = 7.0f;   // sample position 70: finished
    b[0].particles[2].position.z = -3.0f;  // behind the near distance
    b[1].particles[5].birth = 11.0f;       // not yet born
    VuMtx emitter = identity_;
    emitter.m[13] = 100.0f;  // the emitter lifts everything by 100 in y
    VxParticlesDraw(b, table, material_, 10.0f, &emitter, 0, 1.0f);

    const std::vector<const VxVertexRun*> runs = Runs();
    ASSERT_EQ(runs.size(), 1u);
    const u32 quads = 64 - 3;
    EXPECT_EQ(runs[0]->vertexCount, 6 * quads);
    EXPECT_EQ(runs[0]->firstVertex, 0u);
    EXPECT_EQ(runs[0]->systemMemory, 1u);
    EXPECT_EQ(runs[0]->material.Get(), material_);
    EXPECT_EQ(VxRing.used, 6 * quads);
    EXPECT_EQ(table->lastDraw, 10.0f);

    // The first quad: at (5.5, 100, 10), the facing matrix of a camera at the
    // origin turning the corners' x around (it faces the camera).
    const VxImmVertex* v = (const VxImmVertex*)VxRing.write;
    VuMtx facing;
    VxCameraFacingMatrix(&facing, nullptr);
    const f32 corners[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
    const int order[6] = {0, 1, 2, 0, 2, 3};
    const f32 us[4] = {table->s0, table->s1, table->s1, table->s0};
    const f32 vs[4] = {table->t1, table->t1, table->t0, table->t0};
    for (int k = 0; k < 6; ++k) {
        VxVec c = {corners[order[k]][0], corners[order[k]][1], 0};
        VxVecMtxRotate(&c, &c, &facing);
        EXPECT_NEAR(v[k].x, 5.5f + c.x, 1e-4) << k;
        EXPECT_NEAR(v[k].y, 100.0f + c.y, 1e-4) << k;
        EXPECT_NEAR(v[k].z, 10.0f + c.z, 1e-4) << k;
        EXPECT_EQ(v[k].colour, 0x80FF8020u);
        EXPECT_EQ(v[k].u, us[order[k]]);
        EXPECT_EQ(v[k].v, vs[order[k]]);
    }

    // The same table again continues the record; a null table forgets it.
    VxParticlesDraw(b, table, material_, 10.0f, &emitter, 0, 1.0f);
    EXPECT_EQ(Runs().size(), 1u);
    EXPECT_EQ(runs[0]->vertexCount, 12 * quads);
    VxParticlesDraw(nullptr, nullptr, nullptr, 0.0f, nullptr, 0, 0.0f);
    VxParticlesDraw(b, table, material_, 10.0f, &emitter, 0, 1.0f);
    EXPECT_EQ(Runs().size(), 2u);
    // A material marked not to be drawn takes nothing.
    ((u8*)material_)[VX_PARTICLE_MTL_SKIP_OFFSET] = VX_PARTICLE_MTL_SKIP;
    VxParticlesDraw(nullptr, nullptr, nullptr, 0.0f, nullptr, 0, 0.0f);
    VxParticlesDraw(b, table, material_, 10.0f, &emitter, 0, 1.0f);
    EXPECT_EQ(Runs().size(), 2u);
}

// Every particle of two blocks alive: each mode draws the particles it
// reads of a block (the glass-chunk mode only a glass chunk's twelve).
TEST_F(ParticleRender, TheGlassChunkModeReadsAGlassChunksParticlesAlone) {
    Ring(2000);
    VxParticleType t = FlatType();
    VxParticleCurveTable* table = Baked(&t);
    ASSERT_NE(table, nullptr);
    VxParticleBlock* b = TwoBlocks(9.5f);
    const struct {
        s32 mode;
        u32 quads;
    } cases[] = {{0, 64}, {VX_PARTICLE_DRAW_GLASS_CHUNKS, 24}, {VX_PARTICLE_SORT_RADIAL, 64}};
    for (const auto& c : cases) {
        VxParticlesDraw(nullptr, nullptr, nullptr, 0.0f, nullptr, 0, 0.0f);
        const u32 before = VxRing.used;
        VxParticlesDraw(b, table, material_, 10.0f, &identity_, c.mode, 1.0f);
        EXPECT_EQ(VxRing.used - before, 6 * c.quads) << "mode " << c.mode;
    }
}

TEST_F(ParticleRender, MaterialGetsTheFacingRenderFlags) {
    Ring(60);
    VxParticleType t = FlatType();
    VxParticleCurveTable* table = Baked(&t);
    VxParticleBlock* b = Low<VxParticleBlock>();
    VxParticleBlockInit(b, nullptr);
    material_->renderFlags = 0x00010003u;
    const u16 revision = material_->revision;
    VxParticlesDraw(b, table, material_, 0.0f, &identity_, 0, 0.0f);
    EXPECT_EQ(material_->renderFlags, 0x00060003u);
    EXPECT_EQ(material_->revision, revision + 1);
}

TEST_F(ParticleRender, ChainWalkStopsAtTheBlockLimitAndTheRingLimit) {
    Ring(2000);
    VxParticleType t = FlatType();
    VxParticleCurveTable* table = Baked(&t);
    VxLowArena arena(260 * VX_PARTICLE_BLOCK_SIZE + 64);
    VxParticleBlock* b = arena.Take<VxParticleBlock>(260);
    for (int k = 0; k < 260; ++k) {
        VxParticleBlockInit(&b[k], nullptr);
        for (VxParticle& p : b[k].particles) p = {{0, 0, 20}, 0.0f, {0, 0, 0}, 100.0f};  // finished
        b[k].particles[0].rate = 1.0f;  // one live particle a block
    }
    VxParticleBlockLink(b, 260);
    b[258].marker = 'R';
    VxParticlesDraw(b, table, material_, 10.0f, &identity_, 0, 0.0f);
    ASSERT_EQ(Runs().size(), 1u);
    EXPECT_EQ(Runs()[0]->vertexCount, 6u * 257);

    // A ring of 8 buffers of 60 vertices holds 80 quads: a frame of 96 draws
    // those and drops the rest, one record a buffer.
    VxVertexRingRelease();
    batch_->Build();
    VxParticlesDraw(nullptr, nullptr, nullptr, 0.0f, nullptr, 0, 0.0f);
    Ring(60);
    for (int k = 0; k < 3; ++k)
        for (VxParticle& p : b[k].particles) p.rate = 1.0f;
    VxParticleBlockLink(b, 3);
    VxParticlesDraw(b, table, material_, 10.0f, &identity_, 0, 0.0f);
    const std::vector<const VxVertexRun*> runs = Runs();
    u32 total = 0;
    for (const VxVertexRun* r : runs) total += r->vertexCount;
    EXPECT_EQ(total, 6u * 80);
    EXPECT_EQ(runs.size(), 8u);
    EXPECT_EQ(runs[7]->ring, 7u);
    EXPECT_EQ(reports_.size(), 0u);
}

}  // namespace
