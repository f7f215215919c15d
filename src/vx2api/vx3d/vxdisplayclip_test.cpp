// Scene displays: level of detail and fade by distance, the clip's results
// and the fix-up that applies only what changed.
#include "vx2api/vx3d/vxdisplayclip.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "vx2api/vx3d/vxinstdraw.h"
#include "vx2api/vx3d/vxvis_testkit.h"
#include "vx2api/vx3d/vxworldsetup.h"

namespace {

namespace sw = scenewriter;

TEST(DisplayLod, FadeByDistance) {
    struct Case {
        f32 d2, a, b, want;
    };
    const Case cases[] = {
        {100, 20, 10, 0.0f},  {225, 20, 10, 0.5f},           {900, 20, 10, 1.0f},  // fading in
        {900, 10, 40, (40.0f - 30.0f) / 30.0f}, {50, 10, 40, 1.0f}, {2500, 10, 40, 0.0f},  // fading out
    };
    for (const Case& c : cases) EXPECT_FLOAT_EQ(VxDistanceFade(c.d2, c.a, c.b), c.want) << c.d2;
}

TEST(DisplayLod, EntriesByDistance) {
    const f32 three[] = {400, 100, 0};
    EXPECT_EQ(VxSceneLodEntry(three, 0, 3, 625), 0u);
    EXPECT_EQ(VxSceneLodEntry(three, 0, 3, 400), 0u);  // at the switch distance: still the farther
    EXPECT_EQ(VxSceneLodEntry(three, 0, 3, 225), 1u);
    EXPECT_EQ(VxSceneLodEntry(three, 0, 3, 25), 2u);
    const f32 one[] = {0};
    for (f32 d2 : {0.0f, 1.0f, 1e8f}) EXPECT_EQ(VxSceneLodEntry(one, 0, 1, d2), 0u);
    // A run that does not end within its limit stops at the last entry.
    const f32 open[] = {400, 100};
    EXPECT_EQ(VxSceneLodEntry(open, 0, 2, 1), 1u);
}

class DisplayClipTest : public vistest::VisTest {
protected:
    // One frame: the instance draw clips, the fix-up applies.
    void Draw(VxScene* s) {
        rig_->Frame();
        VxSceneInstanceDraw(s);
        VxDisplayFixup();
    }
    // Whether object i's matrix and geometry items run.
    static bool Runs(const VxScene* s, u32 i) {
        const VxSceneDisplay* d = s->display.Get();
        const VxDisplayEntry* e = (const VxDisplayEntry*)d->entries.Get() + i;
        const u32 j = e->items[0];
        EXPECT_EQ(d->items[j].kind, d->items[j - 1].kind);
        return d->items[j].kind == VX_DLIST_CALL;
    }
};

TEST_F(DisplayClipTest, AnUnchangedFrameTouchesNoItem) {
    VxScene* s = rig_->Load(vistest::Boxes(100, 3.0f, 4));
    ASSERT_NE(s, nullptr) << (reports_.empty() ? "" : reports_[0]);
    const VxSceneDisplay* d = s->display.Get();
    auto state = [&] {
        std::vector<int> v;
        for (u32 i = 0; i < 100; ++i) v.push_back(Runs(s, i));
        for (s32 b = 0; b < d->batchCount; ++b) v.push_back(d->batches[b]->head->kind);
        return v;
    };
    // Items count as touched when their kind changes: 2 an entry, 1 a batch.
    auto changes = [](const std::vector<int>& a, const std::vector<int>& b) {
        u32 n = 0;
        for (size_t i = 0; i < a.size(); ++i) n += a[i] != b[i] ? (i < 100 ? 2 : 1) : 0;
        return n;
    };
    // From inside the field, looking along it: some boxes in view, some not.
    // The first frame after registration clips into the buffer the reset
    // filled, so every entry runs; the second applies the clip.
    rig_->Look({0, 1, 0.5f}, {20, 1, 0.5f});
    Draw(s);
    for (u32 i = 0; i < 100; ++i) EXPECT_TRUE(Runs(s, i));
    const std::vector<int> loaded = state();
    Draw(s);
    const std::vector<int> first = state();
    EXPECT_EQ(VxDisplayFixupItemsTouched(), changes(loaded, first));
    const long shown = std::count(first.begin(), first.begin() + 100, 1);
    EXPECT_GT(shown, 0);
    EXPECT_LT(shown, 100);
    // The same view again: nothing touched.
    Draw(s);
    EXPECT_EQ(VxDisplayFixupItemsTouched(), 0u);
    EXPECT_EQ(state(), first);
    // Turning away: just the entries that were drawn, and the batches.
    rig_->Look({0, 1, 0.5f}, {0, 100, 0.6f});  // straight up
    Draw(s);
    const std::vector<int> away = state();
    EXPECT_EQ(VxDisplayFixupItemsTouched(), changes(first, away));
    for (u32 i = 0; i < 100; ++i) EXPECT_FALSE(away[i]) << i;
    for (s32 b = 0; b < d->batchCount; ++b) EXPECT_EQ(d->batches[b]->head->kind, VX_DLIST_JUMP);
    // And back.
    rig_->Look({0, 1, 0.5f}, {20, 1, 0.5f});
    Draw(s);
    EXPECT_EQ(state(), first);
}

TEST_F(DisplayClipTest, ACodeGoingFromCrossingToInsideKeepsItsItemsRunning) {
    sw::Scene d = vistest::Boxes(1, 1.0f);
    d.boxTree = false;
    VxScene* s = rig_->Load(d);
    ASSERT_NE(s, nullptr);
    rig_->Look({0.8f, 0.5f, -0.7f}, {0.8f, 0.5f, 10});  // the box reaches past the guard band on the left
    Draw(s);
    Draw(s);
    const VxSceneDisplay* disp = s->display.Get();
    const u8 code = disp->codes[VxSceneDisplayBuffer(disp)][0] & 3;
    EXPECT_EQ(code, 2);
    EXPECT_TRUE(Runs(s, 0));
    rig_->Look({0, 0.5f, -20}, {0, 0.5f, 10});
    Draw(s);
    EXPECT_EQ(disp->codes[VxSceneDisplayBuffer(disp)][0] & 3, 1);
    EXPECT_TRUE(Runs(s, 0));
    EXPECT_EQ(VxDisplayFixupItemsTouched(), 0u);
}

TEST_F(DisplayClipTest, SetsZonesFadesAndDynamicObjectsDecideTheClip) {
    sw::Scene d = vistest::Boxes(4, 3.0f);
    d.boxTree = false;
    d.objects[1].fade = true;  // fading out from 10 to 40
    d.objects[1].fadeStart = 10, d.objects[1].fadeEnd = 40;
    d.objects[2].fade = true;  // fading in: hidden nearer than 100
    d.objects[2].fadeStart = 200, d.objects[2].fadeEnd = 100;
    d.objects[3].swayAmplitude = 1000;  // drawn by the object drawing instead
    VxScene* s = rig_->Load(d);
    ASSERT_NE(s, nullptr);
    rig_->Look({0, 1, -25}, {0, 0, 0});
    Draw(s);
    Draw(s);
    EXPECT_TRUE(Runs(s, 0));
    EXPECT_TRUE(Runs(s, 1));
    EXPECT_TRUE(Runs(s, 2));   // fading in: within its far distance (its fade end), at fade 0
    EXPECT_FALSE(Runs(s, 3));
    const VxSceneDisplay* disp = s->display.Get();
    ASSERT_NE(disp->fadeOutput.Get(), nullptr);
    VxVec c, h, eye{0, 1, -25};
    VxSceneDisplayObjectBox(disp, 1, &c, &h);
    const f32 d2 = (c.x - eye.x) * (c.x - eye.x) + (c.y - eye.y) * (c.y - eye.y) + (c.z - eye.z) * (c.z - eye.z);
    EXPECT_FLOAT_EQ(disp->fadeOutput[1], VxDistanceFade(d2, 10, 40));
    EXPECT_FLOAT_EQ(disp->fadeOutput[0], 1.0f);
    EXPECT_FLOAT_EQ(disp->fadeOutput[2], 0.0f);
    // Moved back past its fade end, the fading-in object is out of range.
    rig_->Look({0, 1, -150}, {0, 0, 0});
    Draw(s);
    EXPECT_FALSE(Runs(s, 2));
    EXPECT_TRUE(Runs(s, 0));
    rig_->Look({0, 1, -25}, {0, 0, 0});
    Draw(s);
    // The fade reaches the matrix block of the object's geometry item.
    const u32 j = ((const VxDisplayEntry*)disp->entries.Get())[1].items[0];
    EXPECT_FLOAT_EQ(((const VuMtx*)disp->items[j - 1].data.Get())->m[15], disp->fadeOutput[1]);

    // A grid's set without object 0's bit skips it.
    alignas(16) static u8 set[16];
    set[0] = 0x0E;
    VxSceneRenderSetup r{};
    r.visibilitySet = set;
    rig_->Frame();
    VxSceneDisplayClip(s->display.Get(), &r);
    s->display->flags |= VX_DISPLAY_CLIPPED;
    VxDisplayFixup();
    EXPECT_FALSE(Runs(s, 0));
    EXPECT_TRUE(Runs(s, 1));
}

TEST_F(DisplayClipTest, TheMaskSwitchesOffBatchesOfMarkedMaterials) {
    sw::Scene d = vistest::Boxes(4, 3.0f, 2);
    d.boxTree = false;
    d.materials[1].renderFlags = 0;
    VxScene* s = rig_->Load(d);
    ASSERT_NE(s, nullptr);
    VxSceneDisplay* disp = s->display.Get();
    disp->batchMaterials[1]->flags2 |= 1u << (VX_MATERIAL_MASK_SHIFT + 2);
    rig_->Look({0, 5, -30}, {0, 0, 0});
    Draw(s);
    EXPECT_EQ(disp->batches[1]->head->kind, VX_DLIST_SKIP);
    disp->flags |= 1u << (VX_DISPLAY_MASK_SHIFT + 2);
    Draw(s);
    EXPECT_EQ(disp->batches[0]->head->kind, VX_DLIST_SKIP);
    EXPECT_EQ(disp->batches[1]->head->kind, VX_DLIST_JUMP);
}

}  // namespace
