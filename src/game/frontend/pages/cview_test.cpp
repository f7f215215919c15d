/*
 * Runs the character viewer on small characters built from definition text, feeding pad words
 * straight to Step and reading the results from the shared roster and view state. The fixture
 * loads the characters first, then fills the roster, then enters the level, because EnterLevel
 * looks the listed names up among the loaded characters. Tear-down leaves the level before
 * clearing the roster, since ExitLevel walks it to release the instances. One further test uses a
 * bare viewer with an empty roster.
 */
#include "game/frontend/pages/cview.h"

#include "chardef/instance_testkit.h"
#include "game/shell/shell_testkit.h"
#include "vx2api/vxmath/vxscalar.h"

namespace {

// A character with one idle group, and a transforming one.
std::string Def(const std::string& name, bool transforms) {
    std::string d = "CHARACTER " + name + "\n  PATH chars\\" + name + "\n  OBJECT " + name + " 10\n";
    // A transforming character gets two groups and a plain one gets a single idle group; the null
    // second name is skipped below.
    const char* groups[2] = {transforms ? "transformfromvehicle" : "idle", transforms ? "transformfromrobot" : nullptr};
    for (const char* g : groups)
        if (g) d += std::string("  ANIMGROUP ") + g + "\n    ANIMENTRY " + g + " idle\n      HOLD\n    ENDANIMENTRY\n  ENDANIMGROUP\n";
    return d + "ENDCHARACTER\n";
}

class CharacterViewer : public cdtest::InstanceTest {
protected:
    void SetUp() override {
        InstanceTest::SetUp();
        shelltest::ResetShellState();
        ASSERT_EQ(Init(), 1);
        // The same "tran" test that EnterLevel applies picks the kind of definition, so the loaded
        // groups match what the viewer will look for.
        for (const char* n : {"Aldrix", "Aldrixcar", "Velkrystran", "Tamber"})
            ASSERT_NE(LoadSet(Def(n, VxStrIStr(n, "tran") != nullptr), std::string("chars/") + n, n,
                              {{"idle.an3", cdtest::MovingAnim(10)}}),
                      nullptr)
                << n;
        CViewRosterClear();
        CViewRosterAdd(0, "Aldrix");
        CViewRosterAdd(1, "Velkrystran");
        CViewRosterAdd(0, "Tamber");
        // Has no loaded character, so slot 3 stays in the roster with a null instance.
        CViewRosterAdd(1, "Missing");
        view_ = new CView();
        u8* end = memory_ + kMemoryBytes;
        view_->EnterLevel(nullptr, &cursor_, &end);
    }
    void TearDown() override {
        view_->ExitLevel(nullptr, 0);
        delete view_;
        CViewRosterClear();
        InstanceTest::TearDown();
    }
    CView* view_ = nullptr;
};

TEST_F(CharacterViewer, ModelsArePosedFromTheirAnimationsAndTransform) {
    ASSERT_EQ(g_cview, view_);
    CViewModel& aldrix = g_cviewModels[0];
    ASSERT_NE(aldrix.current, nullptr);
    ASSERT_NE(aldrix.second, nullptr);  // its vehicle form "Aldrixcar"
    EXPECT_EQ(g_cviewModels[3].current, nullptr);  // no such character
    EXPECT_STREQ(g_cviewModels[1].displayName, "Velkrys");
    // A pose after five frames shows the animation's fifth frame at the root.
    charbaseSetAnim(aldrix.current, 0, CB_ANIM_IMMEDIATE);
    view_->Step(0, 0, 5.0f / 30.0f);
    VuMtx joints[8];
    ASSERT_EQ(charbasePoseInstance(aldrix.current, nullptr, joints, nullptr, CB_POSE_SAMPLE_ONLY, 8), 2);
    EXPECT_GT(joints[0].m[12], 3.0f);
    // Triangle swaps robot and vehicle.
    AnimInstance* robot = aldrix.current;
    view_->Step(0x10, 0, 0.0f);
    EXPECT_EQ(aldrix.current, aldrix.second == robot ? aldrix.current : nullptr);
    EXPECT_EQ(aldrix.second, robot);
    // The transforming model: Triangle waits for the transformation's end.
    CViewModel& velkrys = g_cviewModels[1];
    view_->currentModel = 1;
    EXPECT_EQ(velkrys.current->current.group, velkrys.fromVehicle);
    view_->Step(0x10, 0, 0.0f);
    EXPECT_EQ(velkrys.current->current.group, velkrys.fromVehicle);
    // Two seconds are well past the end of the ten-frame animation, and HOLD keeps it in its
    // group, so the next press finds it finished.
    view_->Step(0, 0, 2.0f);
    view_->Step(0x10, 0, 0.0f);
    EXPECT_EQ(velkrys.current->current.group, velkrys.fromRobot);
}

TEST_F(CharacterViewer, DisplayModesFilterTheRowAndZoomStopsAtItsLimits) {
    // Both, then faction A: Velkrys (faction B) is not in the mode.
    view_->currentModel = 1;
    // The mask goes from 3 to 1 and the selection back to model 0, which is already of faction A.
    view_->Step(0x1, 0, 0.0f);
    EXPECT_EQ(view_->modeMask, 1u);
    EXPECT_EQ(view_->titleIndex, 0);
    EXPECT_EQ(view_->currentModel, 0);
    view_->Step(0x2000, 0, 0.0f);  // right skips faction B
    EXPECT_EQ(view_->currentModel, 2);
    EXPECT_FLOAT_EQ(g_cviewState.xOffset, -2.0f * kCViewSpacing);
    view_->Step(0x1, 0, 0.0f);  // faction B: the next of that side
    EXPECT_EQ(view_->modeMask, 2u);
    EXPECT_EQ(view_->currentModel, 1);
    view_->Step(0x1, 0, 0.0f);
    EXPECT_EQ(view_->modeMask, 3u);
    // The fourth press closes the cycle: the mask would become 0, so mask and title return to
    // faction A.
    view_->Step(0x1, 0, 0.0f);
    EXPECT_EQ(view_->modeMask, 1u);
    EXPECT_EQ(view_->titleIndex, 0);

    struct Case {
        u32 held;
        f32 dt;
        f32 distance;
    };
    // The cases build on one another: the distance is driven down to 12, then grows by 0.5 * 4 to
    // 14, then is driven up to 55.
    for (const Case& c : {Case{0x8, 100.0f, kCViewNear}, Case{0x2, 0.5f, kCViewNear + 2.0f},
                          Case{0x2, 100.0f, kCViewFar}}) {
        view_->Step(0, c.held, c.dt);
        const VuVec& o = g_cviewState.cameraOffset;
        EXPECT_NEAR(VxSqrt(o.x * o.x + o.y * o.y + o.z * o.z), c.distance, 1e-3f) << c.held << " " << c.dt;
    }
}

TEST(CharacterViewerList, AnEmptyListIgnoresTheDirections) {
    CViewRosterClear();
    CView view;
    // With no models StepModel must not be reached or must return early, as its modulo by the
    // model count would divide by zero.
    view.Step(0x8000 | 0x2000 | 0x10, 0, 0.1f);
    EXPECT_EQ(view.currentModel, 0);
}

}  // namespace
