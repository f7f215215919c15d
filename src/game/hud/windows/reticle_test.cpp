// The reticle: its projection, lock rectangle, rest points, spin, glide,
// pulses and the hint rectangle its pieces stay in.
#include "game/hud/windows/reticle.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "game/hud/hud/targetbodies_testkit.h"
#include "game/hud/hud/targetmanager.h"
#include "game/hud/hud_testkit.h"
#include "game/world/records/physobj.h"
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


// A lock search of the target manager drives the reticle: the lock shown,
// the reticle heading for the target or staying at rest, red by class and
// side, and a failed search putting it back to plain and white.
std::vector<TargetEntry> g_entries;

class LockSearch : public Reticle {
protected:
    void SetUp() override {
        Reticle::SetUp();
        TargetBodiesBegin();
        g_entries.clear();
        g_targetWorld = TargetWorldOps{};
        g_targetWorld.query = [](const VuVec&, f32, u32, TargetEntry* out, s32 max) -> s32 {
            s32 n = 0;
            for (const TargetEntry& e : g_entries)
                if (n < max) out[n++] = e;
            return n;
        };
        g_targetWorld.creaturePosition = [](Creature*) { return VuVec(0.0f, 0.0f, 0.0f); };
        g_gameState.player = reinterpret_cast<Creature*>(g_player);
        g_hud.active = 1;
        // The page has no crosshair styles: two of the test's own stand in.
        if (!g_reticle.white) g_reticle.white = &white_;
        if (!g_reticle.red) g_reticle.red = &red_;
    }
    void TearDown() override {
        g_targetWorld = TargetWorldOps{};
        g_entries.clear();
        TargetBodiesEnd();
        if (g_reticle.white == &white_) g_reticle.white = nullptr;
        if (g_reticle.red == &red_) g_reticle.red = nullptr;
        Reticle::TearDown();
    }
    // The only target: a class at a world point, with an id.
    void Only(s32 cls, VuVec at, u32 id) {
        g_entries.clear();
        TargetEntry e;
        e.position = at;
        e.cls = (u8)cls;
        e.object = TargetBody(at, id);
        g_entries.push_back(e);
    }
    bool Lock(TargetRecord** held) {
        return manager_.Acquire(VuVec(0, 0, 0), VuVec(0, 0, 1), 0, held, 1, 0, 0, 0, 0, 0);
    }

    TargetManager manager_;
    GuiStyle white_, red_;
};

TEST_F(LockSearch, ALockTurnsTheReticleByClassAndSideAndALostOneTurnsItBack) {
    // Near the hint point (the rest point 320, 128), in front of the camera.
    VuVec at = At(330.0f, 130.0f);
    at.z = 20.0f;
    struct Case {
        bool factionA;
        s32 cls;
        bool red, heads;
    };
    const Case cases[] = {
        {false, 1, true, false}, {false, 2, false, false}, {false, 7, true, true},
        {false, 8, true, true},  {true, 7, false, false}, {true, 8, false, false}, {true, 3, true, false},
    };
    u32 id = 10;
    for (const Case& c : cases) {
        g_gameState.flags = c.factionA ? PLAY_FLAG_FACTION_A : 0u;
        r_->mode = 0;
        r_->style = g_reticle.white;
        Only(c.cls, at, ++id);
        TargetRecord* held = nullptr;
        ASSERT_TRUE(Lock(&held)) << c.cls;
        ASSERT_NE(held, nullptr);
        EXPECT_TRUE(held >= manager_.poolA && held < manager_.poolA + kTargetPoolSize) << "lock searches use pool A";
        EXPECT_EQ(g_reticle.lockShown, 1);
        EXPECT_EQ(manager_.lock, 1);
        EXPECT_EQ(manager_.lockId, (s32)id);
        EXPECT_EQ(r_->mode, c.red ? 1 : 0) << c.factionA << " " << c.cls;
        EXPECT_EQ(r_->style, c.red ? g_reticle.red : g_reticle.white) << c.factionA << " " << c.cls;
        EXPECT_NEAR(r_->target.x, c.heads ? 330.0f : r_->rest.x, 0.01f) << c.factionA << " " << c.cls;

        // The target's object reused: a failed lock search puts the
        // reticle back.
        g_entries[0].object->serial = 999;
        g_entries.clear();
        EXPECT_FALSE(Lock(&held));
        EXPECT_EQ(held, nullptr);
        EXPECT_EQ(r_->mode, 0);
        EXPECT_EQ(r_->style, g_reticle.white);
        EXPECT_EQ(g_reticle.lockShown, 0);
        EXPECT_EQ(manager_.lock, 0);
        EXPECT_EQ(manager_.lockId, 0);
        EXPECT_FLOAT_EQ(r_->target.x, r_->rest.x);
    }
}

// The health segments show the locked creature's energy only while the
// record still holds it: released, its object under another id, or the
// creature marked to show none, they show nothing.
TEST_F(LockSearch, TheHealthIsTheLockedCreaturesWhileTheRecordStillHoldsIt) {
    static f32 energy;
    static u32 secondFlags;
    ShellCreatureHooks c = g_shellCreature;
    c.energyFraction = [](Creature*) { return energy; };
    c.secondFlagWord = [](Creature*) { return secondFlags; };
    ShellSetCreatureHooks(&c);
    alignas(16) static u8 enemy[64];
    static VuVec at;
    at = At(330.0f, 130.0f);
    at.z = 20.0f;
    static PhysObj* body;
    // The creature's aim point stands 0.8 above its position.
    g_targetWorld.creaturePosition = [](Creature*) { return VuVec(at.x, at.y - 0.8f, at.z); };
    g_targetWorld.creaturePhysObj = [](Creature*) { return body; };
    Only(6, at, 40);
    body = g_entries[0].object;
    g_entries[0].creature = reinterpret_cast<Creature*>(enemy);
    g_gameState.flags = 0;
    TargetRecord* held = nullptr;
    ASSERT_TRUE(Lock(&held));
    ASSERT_EQ(r_->mode, 1);
    energy = 0.75f;
    secondFlags = 0;
    EXPECT_FLOAT_EQ(r_->TargetHealth(), 0.75f);
    secondFlags = 0x8000;
    EXPECT_EQ(r_->TargetHealth(), 0.0f);
    secondFlags = 0x4000;
    EXPECT_FLOAT_EQ(r_->TargetHealth(), 0.75f);
    PhysObj* object = g_entries[0].object;
    const u32 serial = object->serial;
    object->serial = 999;
    EXPECT_EQ(r_->TargetHealth(), 0.0f);
    object->serial = serial;
    r_->mode = 0;
    EXPECT_EQ(r_->TargetHealth(), 0.0f);
    r_->mode = 1;
    EXPECT_FLOAT_EQ(r_->TargetHealth(), 0.75f);
    TargetManager::Release(&held);
    EXPECT_EQ(r_->TargetHealth(), 0.0f);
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
