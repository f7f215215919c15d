// The pages' objects on the cube: a selected button grows and glows and
// shrinks back to rest, objects ride on the cube through a turn and come
// home to their own places in 0.25 s, and the deferred list holds one
// frame's draws and no more.
#include "game/frontend/cube/cubeobjects.h"

#include <cmath>

#include "game/frontend/cube/cubemenu.h"
#include "game/frontend/frontend_testkit.h"

namespace {

constexpr u32 kAccept = 0x40;
constexpr u32 kBack = 0x10;

class CubeObjectsTest : public fetest::FrontEndTest {
protected:
    FrontEnd* Fe() { return FrontEndIfAny(); }
    CubeObjectRecord* Group(const char* window) { return CubeObjectGroup(Fe(), Window(window)); }
    void Settle(int most = 300) {
        for (int n = 0; n < most && Fe()->Test(FE_CHANGE_PENDING | FE_BACKOUT_PENDING); ++n) Frame();
    }
    // The alpha the glow object was queued with this frame, -1 for none.
    f32 GlowQueued() {
        for (u16 i = 0; i < Fe()->deferredCount; ++i)
            if (VxSpecialSame(&Fe()->deferred[i].special, &Fe()->menuGlow)) return Fe()->deferred[i].alpha;
        return -1.0f;
    }
};

TEST_F(CubeObjectsTest, ASelectedButtonGrowsAndGlowsThenShrinksBackToRest) {
    CubePages();
    GuiWindow* a = Window("ButtonA");
    ASSERT_EQ(a->state, GUI_STATE_SELECTED);
    ASSERT_EQ(Group("ButtonA")[0].owner, a);
    // From rest toward 1.4 times its style's height ratio (1 here) with a
    // half-life of 0.1 s.
    a->button->scale3D = 1.0f;
    const int frames = 32;  // 0.5 s
    for (int i = 0; i < frames; ++i) Frame();
    const f32 expected = 1.4f - 0.4f * std::exp2(-(frames * fetest::kFrame) / 0.1f);
    EXPECT_NEAR(a->button->scale3D, expected, 1e-3f);
    m_->Process(fetest::kFrame);
    EXPECT_NEAR(GlowQueued(), (a->button->scale3D - 1.0f) * kGlowAlphaScale, 1e-5f);
    // Deselected it shrinks and snaps to exactly 1.0; the glow goes.
    a->SetState(GUI_STATE_ENABLED);
    for (int i = 0; i < 200 && a->button->scale3D != 1.0f; ++i) {
        a->state = GUI_STATE_ENABLED;
        Frame();
    }
    EXPECT_EQ(a->button->scale3D, 1.0f);
    a->state = GUI_STATE_ENABLED;
    m_->Process(fetest::kFrame);
    EXPECT_EQ(GlowQueued(), -1.0f);
}

TEST_F(CubeObjectsTest, ObjectsRideTheCubeAndComeHomeAfterTheTurn) {
    CubePages();
    auto next = [&] {
        Tap(kAccept);
        Settle();
        Frames(20);
    };
    next();  // to page B: a quarter turn
    const VuMtx home = *VxSpecialGetMatrix(&Group("ButtonB")[0].special);
    next();  // to page C: the cube turns back, page B's button rides on it
    CubeObjectRecord& r = Group("ButtonB")[0];
    EXPECT_TRUE(r.attached);
    VuMtx onCube;
    Fe()->PlaceOnCube(&onCube, &r.base);
    EXPECT_NEAR(onCube.m[14], 20.0f, 0.5f) << "turned a quarter about the cube's pivot";

    // Back on page B: its button lets go and eases home in 0.25 s, to its
    // own place and turn (the cube's orientation taken back out).
    Tap(kBack);
    Settle();
    EXPECT_FALSE(r.attached);
    Frames((int)(kObjectSettleTime / fetest::kFrame) + 1);
    EXPECT_EQ(r.settleTimer, 0.0f);
    for (int k = 0; k < 15; ++k) EXPECT_NEAR(r.base.m[k], home.m[k], 1e-4f) << "word " << k;
    // Drawn there, the selected button brought forward by its growth.
    const f32 scale = Window("ButtonB")->button->scale3D;
    EXPECT_NEAR(r.drawn.m[12], home.m[12], 1e-3f);
    EXPECT_NEAR(r.drawn.m[13], home.m[13], 1e-3f);
    EXPECT_NEAR(r.drawn.m[14], home.m[14] + (scale - 1.0f) * (home.m[14] - 20.0f), 1e-3f);
}

TEST_F(CubeObjectsTest, AnObjectEasesFromWhereItLeftTheCubeInAQuarterSecond) {
    CubePages();
    CubeObjectRecord& r = Group("ButtonA")[0];
    r.detached = r.base;
    r.detached.m[12] += 4.0f;
    r.settleTimer = kObjectSettleTime;
    GameFrameTime = kObjectSettleTime / 2.0f;
    CubeObjectSettle(&r, kObjectSettleTime);
    EXPECT_NEAR(r.drawn.m[12], r.base.m[12] + 2.0f, 1e-5f);
    CubeObjectSettle(&r, kObjectSettleTime);
    EXPECT_EQ(r.drawn.m[12], r.base.m[12]);
    EXPECT_EQ(r.settleTimer, 0.0f);
}

TEST_F(CubeObjectsTest, TheDeferredListHoldsOneFramesDrawsAndDropsTheRest) {
    CubePages();
    Frame();
    const VxHSpecial cube = Special("Cube");
    Fe()->deferredCount = 0;
    for (int i = 0; i < kDeferredDraws + 20; ++i) DeferredQueue(Fe(), &cube, 1.0f, nullptr, &VxMtxIdentity);
    EXPECT_EQ(Fe()->deferredCount, kDeferredDraws);
    VxMaterial* picture = reinterpret_cast<VxMaterial*>(&Fe()->remapPair);  // any address: the remap is not drawn
    Fe()->deferred[0].material = picture;
    DeferredFlush(Fe());
    EXPECT_EQ(Fe()->deferredCount, 0);
    EXPECT_EQ(VxRndrGetMaterialRemap(), nullptr) << "the remap is cleared after each draw";
    EXPECT_EQ(Fe()->remapPair[1], nullptr);
    // Without the deferred draws flag nothing is queued.
    Fe()->Clear(FE_DEFERRED_DRAWS);
    DeferredQueue(Fe(), &cube, 1.0f, nullptr, &VxMtxIdentity);
    EXPECT_EQ(Fe()->deferredCount, 0);
}

TEST_F(CubeObjectsTest, WindowsBeyondTheGroupsShareTheFirst) {
    CubePages();
    GuiWindow* windows[kObjectGroups + 1];
    for (GuiWindow*& w : windows) w = reinterpret_cast<GuiWindow*>(&w);  // distinct owners, never touched
    for (int i = 0; i < kObjectGroups; ++i) {
        CubeObjectRecord* g = CubeObjectGroup(Fe(), windows[i]);
        if (g[0].owner) continue;
        g[0].owner = windows[i];
    }
    EXPECT_EQ(CubeObjectGroup(Fe(), windows[kObjectGroups]), Fe()->objects[0]);
}

}  // namespace

namespace {

f32 RowLength(const VuMtx& m, int row) {
    const f32* r = &m.m[row * 4];
    return std::sqrt(r[0] * r[0] + r[1] * r[1] + r[2] * r[2]);
}

// Process3DText's easing alone: the selected window's objects grow toward
// 1.4 of their own size, their drawn rows rescaled from the base rows;
// deselected they snap back to exactly their own size.
TEST_F(CubeObjectsTest, TheTextSizingEasesTheObjectsToTheSelectedSizeAndSnapsBack) {
    CubePages();
    GuiWindow* a = Window("ButtonA");
    CubeObjectRecord* g = Group("ButtonA");
    ASSERT_EQ(g[0].owner, a);
    ASSERT_GT(RowLength(g[0].base, 0), 0.0f);
    a->state = GUI_STATE_SELECTED;
    a->button->scale3D = 1.0f;
    GameFrameTime = fetest::kFrame;
    SeekConstantsUpdate();
    CubeObjectsScaleText(Fe(), a);
    const f32 first = a->button->scale3D;
    EXPECT_GT(first, 1.0f);
    EXPECT_LT(first, 1.1f);
    for (int i = 0; i < 200; ++i) CubeObjectsScaleText(Fe(), a);
    EXPECT_NEAR(a->button->scale3D, 1.4f, 1e-3f);
    for (int row = 0; row < 3; ++row)
        EXPECT_NEAR(RowLength(g[0].drawn, row), RowLength(g[0].base, row) * a->button->scale3D, 1e-3f) << row;
    a->state = GUI_STATE_ENABLED;
    for (int i = 0; i < 200; ++i) CubeObjectsScaleText(Fe(), a);
    EXPECT_EQ(a->button->scale3D, 1.0f);
    for (int row = 0; row < 3; ++row) EXPECT_NEAR(RowLength(g[0].drawn, row), RowLength(g[0].base, row), 1e-4f);
}

}  // namespace
