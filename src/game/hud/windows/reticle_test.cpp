// The reticle: its projection, lock rectangle, rest points, spin, glide,
// pulses and the hint rectangle its pieces stay in.
#include "game/hud/windows/reticle.h"

#include <gtest/gtest.h>

#include "game/hud/hud_testkit.h"
#include "game/hud/windows/drawpieces.h"
#include "gameapi/gui/guielements.h"
#include "game/shell/creatureshooks.h"
#include "vx2api/vx3d/vxcamera.h"

namespace {

u32 g_flags = 0;
alignas(16) u8 g_player[64];

class Reticle : public HudTest {
protected:
    void SetUp() override {
        HudTest::SetUp();
        g_flags = 0;
        ShellCreatureHooks c{};
        c.flagWord = [](Creature*) { return g_flags; };
        ShellSetCreatureHooks(&c);
        g_targetHold = TargetHold{};
        saved_ = VxCam.viewProjTest;
        Identity();
        LoadHud(Page({"target_main"}));
        r_ = List().Reticle();
    }
    void TearDown() override {
        VxCam.viewProjTest = saved_;
        g_gameState.player = nullptr;
        HudTest::TearDown();
    }
    static void Identity() {
        VuMtx& m = VxCam.viewProjTest;
        for (int i = 0; i < 16; ++i) m.m[i] = (i % 5 == 0) ? 1.0f : 0.0f;
    }
    // The world point that lands on screen point (x, y) through the identity.
    static VuVec At(f32 x, f32 y) { return VuVec((x - 320.0f) / 320.0f, (240.0f - y) / 240.0f, 0.0f); }
    VuMtx saved_;
    ReticleWindow* r_ = nullptr;
};

TEST_F(Reticle, ProjectionAndALockRectangleWhoseBorderCountsAsInside) {
    VuVec p;
    g_hud.ProjectToScreen(&p, VuVec(0.5f, 0.5f, 0.0f));
    EXPECT_FLOAT_EQ(p.x, 480.0f);
    EXPECT_FLOAT_EQ(p.y, 120.0f);
    // A projection that gives w 0 lands at the centre.
    for (f32& v : VxCam.viewProjTest.m) v = 0.0f;
    g_hud.ProjectToScreen(&p, VuVec(5.0f, 5.0f, 5.0f));
    EXPECT_FLOAT_EQ(p.x, 320.0f);
    EXPECT_FLOAT_EQ(p.y, 240.0f);
    Identity();

    r_->Process(0);  // on foot: 235, 40, 170 by 170
    struct Case {
        f32 x, y;
        bool inside;
    };
    for (const Case& c : {Case{235, 210, true}, Case{405, 130, true}, Case{320, 130, true}, Case{234, 130, false},
                          Case{320, 212, false}, Case{406, 40, false}})
        EXPECT_EQ(r_->InLockRect(At(c.x, c.y)), c.inside) << c.x << "," << c.y;
}

TEST_F(Reticle, AVehicleFormMovesTheRestPointAndRestartsTheGlideFromWhereItIs) {
    g_gameState.player = reinterpret_cast<Creature*>(g_player);
    r_->SetTarget(At(400, 200));
    for (int i = 0; i < 20; ++i) {
        r_->Process(0);
        r_->lastFrame = 0xffffffffu;
        r_->Glide();
    }
    EXPECT_NEAR(r_->current.x, 400.0f, 0.01f);
    EXPECT_FLOAT_EQ(r_->targetScale, kReticlePlainScale);

    g_flags = CREATURE_VEHICLE_FORM;
    const VuVec where = r_->current;
    r_->Process(0);
    EXPECT_FLOAT_EQ(r_->rest.y, 220.0f);
    EXPECT_FLOAT_EQ(r_->target.y, 220.0f);
    EXPECT_FLOAT_EQ(r_->from.x, where.x);
    EXPECT_FLOAT_EQ(r_->targetScale, 0.6f);
    EXPECT_FLOAT_EQ(g_reticle.lockRect[0], 205.0f);
}

TEST_F(Reticle, AHeldLockSpinsHalfATurnASecondAndWrapsBothAngles) {
    g_targetHold.on = 1;
    r_->SetTarget(At(320, 128));
    EXPECT_EQ(r_->locked, 1);
    EXPECT_FLOAT_EQ(r_->targetScale, kReticleLockedScale);
    const int second = (int)(1.0f / kGuiTestFrame + 0.5f);
    for (int i = 0; i < second; ++i) r_->Process(0);
    EXPECT_NEAR(r_->targetAngle, 180.0f, 0.5f);
    f32 lastTarget = r_->targetAngle;
    bool wrapped = false;
    for (int i = 0; i < 4 * second; ++i) {
        r_->Process(0);
        EXPECT_LT(r_->targetAngle, 360.0f + 180.0f * 4.0f);
        if (r_->targetAngle < lastTarget) {
            wrapped = true;
            EXPECT_LT(r_->angle, 360.0f);  // dropped with it: no visible jump
        }
        lastTarget = r_->targetAngle;
    }
    EXPECT_TRUE(wrapped);
    // Lost: back to plain from where it is.
    g_targetHold.on = 0;
    r_->BackToPlain();
    EXPECT_EQ(r_->locked, 0);
    EXPECT_FLOAT_EQ(r_->targetScale, r_->restScale);
    EXPECT_FLOAT_EQ(g_reticle.detectTimer, 1.0f);
}

TEST_F(Reticle, PiecesStayInTheHintRectangleAndTheHintFadesThePulses) {
    GuiWindow* element = m_->FindWindow("target_main", 1);
    r_->current = VuVec(900.0f, -50.0f, 0.0f);
    r_->DrawInner(element);
    EXPECT_FLOAT_EQ(r_->current.x, kReticleHintLeft + kReticleHintWidth);
    EXPECT_FLOAT_EQ(r_->current.y, kReticleHintTop);

    g_hud.SetFlag((s32)HUD_BIT_RETICLE, 1);
    Step();
    EXPECT_TRUE(Open("target_main"));
    EXPECT_EQ(r_->inner.mode, PULSE_FALL_ONLY);
    g_hud.SetReticleHint(0);
    Step();
    EXPECT_EQ(r_->inner.mode, PULSE_FALL_TO_ZERO);
    EXPECT_EQ(r_->outer.mode, PULSE_FALL_TO_ZERO);
    Step(30);
    EXPECT_FLOAT_EQ(r_->innerAlpha, 0.0f);
    EXPECT_TRUE(Open("target_main"));
}

// The health window is put on the reticle, inside the hint rectangle, at
// the outer piece's size; without a shown lock its five segments are empty.
TEST_F(Reticle, TheHealthWindowSitsOnTheReticleAndItsSegmentsShowTheHealth) {
    GuiScriptWriter w;
    w.Path("gui").Display(640, 480);
    w.Begin("Window").Name("reticle_health").Size(100, 100);
    for (int i = 0; i < 6; ++i) w.Begin("Window").Name("seg" + std::to_string(i)).Size(20, 20).End();
    w.End();
    ASSERT_EQ(LoadScript(1, w.Text()), 1);
    GuiWindow* health = m_->FindWindow("reticle_health", 1);
    ASSERT_NE(health, nullptr);
    r_->current = VuVec(900.0f, 200.0f, 0.0f);
    r_->scale = 0.6f;
    r_->innerAlpha = 0.5f;
    r_->DrawHealth(health);
    const f32 size = 50.0f * 0.6f * kReticleOuterFactor;
    EXPECT_FLOAT_EQ(health->x, kReticleHintLeft + kReticleHintWidth - size * 0.5f);
    EXPECT_FLOAT_EQ(health->y, 200.0f - size * 0.5f);
    EXPECT_FLOAT_EQ(health->scale, size / 100.0f);
    EXPECT_FLOAT_EQ(health->alpha, 0.5f);
    HudSegment empty[5];
    HudReticleHealthSegments(0.0f, empty);
    int coloured = 0;
    for (GuiWindow* c = health->FirstChild(); c; c = c->NextSibling())
        if (c->styles[0] && c->styles[0]->backgroundColour == empty[0].colour) ++coloured;
    EXPECT_EQ(coloured, 5);  // the sixth child is not a segment
    r_->DrawHealth(nullptr);  // no window: nothing
}

}  // namespace
