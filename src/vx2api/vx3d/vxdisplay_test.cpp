// Display scenes: the registry's order, registration, stage snapshots and
// their running, the dynamic-material display scene, texture scrolling, and
// the lock order under two threads.
#include "vx2api/vx3d/vxdisplay.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "pc/d3dcalls.h"
#include "platform/os/osthread.h"
#include "vx2api/vx3d/pc/vxdlist_testkit.h"
#include "vx2api/vx3d/pc/vxmaterial.h"
#include "vx2api/vx3d/pc/vxprim.h"
#include "vx2api/vx3d/pc/vxrndrlock.h"
#include "vx2api/vxmath/vxtrig.h"

namespace {

class DisplayTest : public VxStreamTest {
protected:
    void SetUp() override {
        VxStreamTest::SetUp();
        if (!VxRndrGetDListLock()) VxRndrInitLists(nullptr, nullptr);
        if (!d3dLockId()) d3dLockCreate();
        VxDisplayShutdown();
        VxDisplayRegisterHooks();
        VxDisplayScenesInit(nullptr, nullptr);
        ASSERT_EQ(VxDynMaterialInit(&memory_.cursor, memory_.End()), 1);
        VxMaterialSystemInit(&memory_.cursor, 64, memory_.End());
        VxMaterialSetClass(0);
        VxDynMaterialUpdate();  // the built-in dynamic material takes its slot
    }
    void TearDown() override {
        VxRndrSetImmediateDefaults(nullptr, nullptr, nullptr);
        VxMaterialSetClass(0);
        VxMaterialSystemShutdown();
        VxDisplayShutdown();
        VxStreamTest::TearDown();
    }
    // A display of one batch and n display scenes, each list a lone end item.
    VxSceneDisplay* Display(s32 scenes, const std::vector<s32>& keys, const char* name = nullptr) {
        VxSceneDisplay* d = Low<VxSceneDisplay>();
        EXPECT_EQ(VxSceneDisplayBuild(d, &memory_.cursor, memory_.End(), scenes, 1, scenes, 1), 1);
        d->name = name;
        for (s32 i = 0; i < scenes; ++i) {
            VxDListItemSet(&d->items[i], VX_OP_TERMINATE, VX_DLIST_END, nullptr);
            d->scenes[i].list = &d->items[i];
            d->scenes[i].key = keys[i];
        }
        return d;
    }
    std::vector<s32> Keys() {
        std::vector<s32> k;
        for (VxDisplayScene* s = VxDisplaySceneFirst(); s; s = s->next) k.push_back(s->key);
        return k;
    }
    // What a stage's display scenes call, in order.
    std::vector<VxWalkCall> WalkStage(s32 stage) {
        const VxStageRecord* r = VxDisplayGetStage(stage);
        VxRecordingTable rec;
        VxRecordingTable::Calls().clear();
        for (s32 i = 0; r && i < r->count; ++i) VxDisplayListRun(r->scenes[i].Get()->list, rec.Table());
        return VxRecordingTable::Calls();
    }
    VxMaterial* Dynamic(s32 klass, s16 sort) {
        VxMaterial* m = VxMaterialAllocDynamicOfClass(1, klass);
        m->sort = sort;
        VxMaterialUpdate(m);  // complete: handed to the dynamic-material display scene
        return m;
    }
};

TEST_F(DisplayTest, TheRegistryKeepsKeyOrderNewestFirst) {
    VxDisplayScene* s = Low<VxDisplayScene>(4);
    const s32 keys[4] = {5, 3, 5, 9};
    const s32 base = VxDisplaySceneCount();
    std::vector<s32> before = Keys();
    for (int i = 0; i < 4; ++i) {
        s[i].key = keys[i] + (1 << 28);  // after everything already registered
        VxDisplaySceneInsert(&s[i]);
    }
    EXPECT_EQ(VxDisplaySceneCount(), base + 4);
    std::vector<VxDisplayScene*> order;
    for (VxDisplayScene* p = VxDisplaySceneFirst(); p; p = p->next)
        if (p >= s && p < s + 4) order.push_back(p);
    EXPECT_EQ(order, (std::vector<VxDisplayScene*>{&s[1], &s[2], &s[0], &s[3]}));  // 3, 5 (second), 5 (first), 9
}

TEST_F(DisplayTest, RegisteringAddsTheCurrentClassAndUnregisteringTakesItAway) {
    const s32 base = VxDisplaySceneCount();
    VxSceneDisplay* d = Display(2, {100, 7});
    VxMaterialSetClass(2);
    ASSERT_EQ(VxSceneDisplayRegister(d), 1);
    VxMaterialSetClass(0);
    EXPECT_EQ(d->scenes[0].key, 100 + (2 << 17));
    EXPECT_EQ(d->scenes[1].key, 7 + (2 << 17));
    EXPECT_EQ(VxDisplaySceneCount(), base + 2);
    EXPECT_EQ(VxSceneDisplayRegisteredCount(), 1u);
    EXPECT_EQ(VxSceneDisplayRegister(d), 0);  // twice would link its scenes twice
    EXPECT_TRUE(Reported("registered already"));

    ASSERT_EQ(VxSceneDisplayUnregister(d), 1);
    EXPECT_EQ(VxDisplaySceneCount(), base);
    EXPECT_EQ(VxSceneDisplayRegisteredCount(), 0u);
    EXPECT_EQ(VxSceneDisplayUnregister(d), 0);
    EXPECT_TRUE(Reported("not registered"));
    EXPECT_EQ(VxSceneDisplayUnregister(nullptr), 0);
}

TEST_F(DisplayTest, StagesSnapshotWhatHasSomethingToDraw) {
    VxSceneDisplay* d = Display(1, {40}, "street");
    ASSERT_EQ(VxSceneDisplayRegister(d), 1);
    VxDisplayFrameFlip();
    // Idle: nothing clipped, nothing drawn, no dynamic content.
    EXPECT_EQ(VxDisplayStageSnapshot(), -1);
    EXPECT_EQ(VxDisplayStageCount(), 0);

    d->flags |= VX_DISPLAY_CLIPPED;
    ASSERT_EQ(VxDisplayStageSnapshot(), 0);
    const VxStageRecord* r = VxDisplayGetStage(0);
    ASSERT_EQ(r->count, 1);
    EXPECT_EQ(r->scenes[0].Get(), &d->scenes[0]);
    EXPECT_EQ(r->closing.kind, VX_DLIST_END);
    // Queued once a frame: a later stage of the frame does not take it again.
    EXPECT_EQ(VxDisplayStageSnapshot(), -1);
    VxDisplayFrameFlip();
    EXPECT_EQ(VxDisplayStageCount(), 0);
    EXPECT_EQ(d->flags & VX_DISPLAY_CLIPPED, 0u);  // the flip started a new frame
    d->flags |= VX_DISPLAY_CLIPPED;
    EXPECT_EQ(VxDisplayStageSnapshot(), 0);

    // VX_STAGE_RECORDS records a frame; one stage more is refused.
    for (s32 i = 1; i < (s32)VX_STAGE_RECORDS; ++i) {
        d->scenes[0].flags &= ~VX_DSCENE_QUEUED;
        EXPECT_EQ(VxDisplayStageSnapshot(), i);
    }
    // A stage more with nothing to draw needs no record and is no fault.
    EXPECT_EQ(VxDisplayStageSnapshot(), -1);
    EXPECT_FALSE(Reported("stage records are taken"));
    d->scenes[0].flags &= ~VX_DSCENE_QUEUED;
    EXPECT_EQ(VxDisplayStageSnapshot(), -1);
    EXPECT_TRUE(Reported("stage records are taken"));
    EXPECT_EQ(d->scenes[0].flags & VX_DSCENE_QUEUED, 0u);  // not queued for a stage that has no record

    // The dump writes a heading per display scene.
    static std::vector<std::string> s_dump;
    s_dump.clear();
    VxDisplayDumpHooks dump{[] { return 1; }, [](const char* t) { s_dump.push_back(t); }, nullptr};
    VxDisplaySetDumpHooks(&dump);
    VxDisplayScenesRun(0);
    d->name = nullptr;
    VxDisplayScenesRun(1);
    VxDisplaySetDumpHooks(nullptr);
    EXPECT_EQ(s_dump, (std::vector<std::string>{"Display Scene : street (sort: 40)", "<font face=courier new>\n",
                                                "Display Scene : UNKNOWN (sort: 40)", "<font face=courier new>\n"}));
    VxDisplayScenesRun((s32)VX_STAGE_RECORDS);
    EXPECT_TRUE(Reported("stage 8 outside"));
    VxSceneDisplayUnregister(d);
}

TEST_F(DisplayTest, DynamicMaterialsOfOneKeyShareADisplayScene) {
    const s32 base = VxDisplaySceneCount();
    const s32 slots = VxDynMaterialCount();
    VxMaterial* a = Dynamic(3, 10);
    VxMaterial* b = Dynamic(3, 10);
    VxMaterial* c = Dynamic(3, 11);
    EXPECT_EQ(a->batch.Get(), nullptr);  // queued until the fix-up
    VxDynMaterialUpdate();
    ASSERT_TRUE(a->batch && b->batch && c->batch);
    EXPECT_EQ(VxDynMaterialCount(), slots + 3);
    EXPECT_EQ(VxDisplaySceneCount(), base + 2);
    const s32 key = (3 << 17) + 10;
    EXPECT_EQ(VxDisplayMaterialKey(a), key);
    VxDisplayScene* shared = nullptr;
    for (VxDisplayScene* s = VxDisplaySceneFirst(); s; s = s->next)
        if (s->key == key) shared = s;
    ASSERT_NE(shared, nullptr);
    EXPECT_EQ(shared->batchCount, 2);
    // Slots run in key order, so the key's batches are consecutive from
    // its first.
    VxSceneDisplay* dyn = VxDynMaterialDisplay();
    std::vector<VxMaterial*> ofKey;
    for (u32 i = 0; i < shared->batchCount; ++i) ofKey.push_back(dyn->batchMaterials[shared->firstBatch + i]);
    EXPECT_EQ(ofKey, (std::vector<VxMaterial*>{b, a}));  // the newer first
    EXPECT_EQ(dyn->batchMaterials[shared->firstBatch + 2].Get(), c);

    // Released one by one: the display scene stays while a material of its
    // key remains, and leaves the registry with the last.
    VxDListItem* freed = a->batch->head;
    VxMaterialRelease(a);
    EXPECT_TRUE(a->batch);  // held until the fix-up applies the release
    VxDynMaterialUpdate();
    EXPECT_EQ(a->batch.Get(), nullptr);
    EXPECT_EQ(shared->batchCount, 1);
    EXPECT_EQ(VxDisplaySceneCount(), base + 2);
    VxMaterialRelease(b);
    VxDynMaterialUpdate();
    EXPECT_EQ(VxDisplaySceneCount(), base + 1);
    for (VxDisplayScene* s = VxDisplaySceneFirst(); s; s = s->next) EXPECT_NE(s->key, key);
    // The freed list serves the next dynamic material.
    VxMaterial* d = Dynamic(3, 10);
    VxDynMaterialUpdate();
    ASSERT_TRUE(d->batch);
    EXPECT_EQ(d->batch->head.Get(), freed);
    EXPECT_EQ(VxDynMaterialCount(), slots + 2);
}

TEST_F(DisplayTest, AMaterialReleasedBeforeItsAdditionNeverTakesASlot) {
    const u32 used = VxMaterialPoolUsed();
    const s32 slots = VxDynMaterialCount();
    VxMaterial* m = Dynamic(1, 0);
    VxMaterialRelease(m);
    VxDynMaterialUpdate();
    EXPECT_EQ(m->batch.Get(), nullptr);
    EXPECT_EQ(VxDynMaterialCount(), slots);
    EXPECT_EQ(VxMaterialPoolUsed(), used);  // its record is free again
}

TEST_F(DisplayTest, DynamicContentRunsInTheStageThatDrewIt) {
    VxMaterial* a = Dynamic(0, 1);
    VxMaterial* b = Dynamic(0, 2);
    VxDynMaterialUpdate();
    VxDisplayFrameFlip();
    VxRndrSetImmediateDefaults(nullptr, nullptr, nullptr);
    // Stage 0: one primitive of each material.
    VxRndrBeginPrim3D(VX_PRIM_POINTS, 0, a, nullptr);
    VxRndrAddVertex3D(0, 0, 0);
    VxRndrEndPrim();
    VxRndrBeginPrim3D(VX_PRIM_POINTS, 0, b, nullptr);
    VxRndrAddVertex3D(0, 0, 0);
    VxRndrEndPrim();
    ASSERT_EQ(VxDisplayStageSnapshot(), 0);
    // Stage 1: b again.
    VxRndrBeginPrim3D(VX_PRIM_LINES, 0, b, nullptr);
    VxRndrEndPrim();
    ASSERT_EQ(VxDisplayStageSnapshot(), 1);

    auto draws = [&](s32 stage) {
        std::vector<std::pair<void*, u32>> out;  // material made current, type drawn
        void* material = nullptr;
        for (const VxWalkCall& c : WalkStage(stage)) {
            if (c.opcode == VX_OP_MTL) material = c.data;
            if (c.opcode == VX_OP_GEOMCALL) out.push_back({material, ((const VxGeomPrim*)c.data)->type});
        }
        return out;
    };
    EXPECT_EQ(draws(0), (std::vector<std::pair<void*, u32>>{{a, VX_PRIM_POINTS}, {b, VX_PRIM_POINTS}}));
    EXPECT_EQ(draws(1), (std::vector<std::pair<void*, u32>>{{b, VX_PRIM_LINES}}));
    // Drawn this frame but nothing new since the last stage: the stage takes
    // no record (an empty copy would use one of the frame's four).
    ASSERT_NE(VxDynMaterialDisplay()->flags & VX_DISPLAY_DREW, 0u);
    EXPECT_EQ(VxDisplayStageSnapshot(), -1);
    EXPECT_EQ(VxDisplayStageCount(), 2);
    // A stage that drew nothing new has no dynamic content.
    VxDynMaterialDisplay()->flags &= ~VX_DISPLAY_DREW;
    EXPECT_EQ(VxDisplayStageSnapshot(), -1);
}

TEST_F(DisplayTest, ScrollingMovesTheLayerOffsets) {
    VxSceneDisplay* d = Display(1, {1});
    VxMaterial* m = d->batchMaterials[0];
    m->attributes.scrollSlot[0] = 0;
    m->attributes.scroll[0].uMode = 2;
    m->attributes.scroll[0].uSpeed = 0.25f;
    m->attributes.scroll[0].vMode = 3;
    m->attributes.scroll[0].vAmplitude = 2.0f;
    m->attributes.scroll[0].vSpeed = 0.25f;
    u32* batches = Low<u32>();
    VxDisplayScrollNode* node = Low<VxDisplayScrollNode>();
    node->display = d;
    node->count = 1;
    node->batches = batches;
    d->scroll = node;
    ASSERT_EQ(VxSceneDisplayRegister(d), 1);
    VxSineTableInit();
    VxMaterialSetScrollRate(0.5f);
    VxRndrScrollMaterials(2.0f);  // a second of scroll time
    EXPECT_FLOAT_EQ(m->attributes.layerOffset[0][0], 0.25f);
    EXPECT_NEAR(m->attributes.layerOffset[0][1], 2.0f, 1e-3f);  // a quarter turn
    VxMaterialSetScrollRate(1.0f);
    for (int i = 0; i < 3; ++i) VxMaterialScrollUVs(1.0f);
    EXPECT_NEAR(m->attributes.layerOffset[0][0], 0.0f, 1e-6f);  // four seconds at 0.25 a second
    m->noScroll[1] = 1;
    VxMaterialScrollUVs(1.0f);
    EXPECT_NEAR(m->attributes.layerOffset[0][0], 0.0f, 1e-6f);
    VxSceneDisplayUnregister(d);
    VxMaterialScrollUVs(1.0f);  // off the chain with its display
    m->noScroll[1] = 0;
    VxMaterialScrollUVs(1.0f);
    EXPECT_NEAR(m->attributes.layerOffset[0][0], 0.0f, 1e-6f);
}

// The frame end's order on one thread (the display-list lock, then the
// device lock, each entered again inside) and a loader's on another (the
// device lock for its resources, released before it registers a display).
TEST_F(DisplayTest, TwoThreadsHoldTheLockOrder) {
    VxSceneDisplay* loaded = Display(1, {77});
    VxSceneDisplay* shown = Display(1, {5});
    ASSERT_EQ(VxSceneDisplayRegister(shown), 1);
    constexpr int kRounds = 2000;
    std::atomic<int> inside{0};
    std::atomic<int> overlaps{0};
    std::atomic<int> loaderRounds{0};
    OsEvent* done = OsEventCreate(1, 0, nullptr);
    std::thread loader([&] {
        for (int i = 0; i < kRounds; ++i) {
            VxRndrDeviceLockEnter();  // creating device resources
            VxRndrDeviceLockLeave();
            if (VxDListLockEnter()) {
                if (inside.fetch_add(1) != 0) overlaps.fetch_add(1);
                VxSceneDisplayRegister(loaded);
                VxSceneDisplayUnregister(loaded);
                inside.fetch_sub(1);
                VxDListLockLeave();
            }
            loaderRounds.fetch_add(1);
        }
        OsEventSet(done);
    });
    int frames = 0;
    for (int i = 0; i < kRounds; ++i) {
        ASSERT_EQ(VxDListLockEnter(), 1);
        if (inside.fetch_add(1) != 0) overlaps.fetch_add(1);
        VxRndrDeviceLockEnter();
        VxDisplayFrameFlip();
        shown->flags |= VX_DISPLAY_CLIPPED;
        const s32 stage = VxDisplayStageSnapshot();
        if (stage >= 0) VxDisplayScenesRun(stage);  // enters both locks again
        ++frames;
        inside.fetch_sub(1);
        VxRndrDeviceLockLeave();
        VxDListLockLeave();
    }
    const int released = OsEventWait(done, 60000);
    loader.join();
    OsEventDestroy(done);
    ASSERT_EQ(released, 0) << "the loader thread did not finish";
    EXPECT_EQ(frames, kRounds);
    EXPECT_EQ(loaderRounds.load(), kRounds);
    EXPECT_EQ(overlaps.load(), 0);  // the display-list lock excluded the other thread
    EXPECT_EQ(VxSceneDisplayRegisteredCount(), 1u);
    EXPECT_FALSE(Reported("refused"));
    VxSceneDisplayUnregister(shown);
}

}  // namespace
