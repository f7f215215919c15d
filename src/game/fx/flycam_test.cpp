// The fly camera: where it starts, the stick and pressure curves, the slow
// and fast buttons.
#include "game/fx/camera_testkit.h"
#include "pc/vxpad.h"

namespace {

// Runs GameCamera::UpdateFlyCamera from a pad that the fixture owns and lends to g_gameState. The
// first test goes through Frames, so the fly-camera word passes from 1 to 2 and the point is taken
// from the camera. The others fill the pad and call Step, which bypasses that start and returns
// the point after one update from the origin.
class FlyCameraTest : public CameraTest {
protected:
    void SetUp() override {
        CameraTest::SetUp();
        PlacePlayer(VxVec{0.0f, 0.0f, 0.0f}, 0.0f);
        camera_->Reset();
        pad_ = std::make_unique<VxPad>();
        g_gameState.pad = pad_.get();
    }
    void TearDown() override {
        // Cleared while pad_ is still alive, since the game state holds a raw pointer to it.
        g_gameState.pad = nullptr;
        CameraTest::TearDown();
    }
    // One pad step from the origin with the fly preset's axes the world's.
    VxVec Step() {
        // With 1 here the update would overwrite the point set below with the camera's position.
        g_gameState.flyCamera = 2;
        g_flyCameraPreset.matrix = VxMtxIdentity;
        static_cast<VxVec&>(g_flyCameraPreset.flyPoint) = VxVec{0.0f, 0.0f, 0.0f};
        camera_->UpdateFlyCamera(nullptr, nullptr);
        return g_flyCameraPreset.flyPoint;
    }
    std::unique_ptr<VxPad> pad_;
};

TEST_F(FlyCameraTest, StartsAtTheCurrentCameraLevelAndTurnedItsWay) {
    VuMtx m;
    VxMtxSetRotateY(&m, 16384);  // looking along +x
    m.SetTrans(VxVec{5.0f, 6.0f, 7.0f});
    camera_->camera->matrix = m;
    g_gameState.flyCamera = 1;
    Frames(1);
    EXPECT_EQ(g_gameState.flyCamera, 2u);
    EXPECT_EQ(g_cameraLive, &g_flyCameraPreset);
    EXPECT_EQ(g_flyCameraPreset.flyPoint.x, 5.0f);
    EXPECT_EQ(g_flyCameraPreset.flyPoint.y, 6.0f);
    EXPECT_EQ(g_flyCameraPreset.flyPoint.z, 7.0f);
    EXPECT_NEAR(CameraAngleDiff(g_flyCameraPreset.targetHeading, 16384.0f), 0.0f, 1.0f);
    EXPECT_EQ(g_flyCameraPreset.pitch, 0.0f);
    // The camera looks at the point from behind it.
    EXPECT_LT(Eye().x, 5.0f);
}

TEST_F(FlyCameraTest, SticksAndPressuresMoveThePointPastTheirDeadZones) {
    // A full stick or button gives (1 - 0.1)^2 = 0.81, times a fly speed of 2 is 1.62. The first
    // row stays still: the sticks sit on the dead zone's edge and 25 scales to about 0.098.
    const struct {
        f32 x, y;
        u8 up, down;
        VxVec expected;
    } cases[] = {
        {0.1f, -0.1f, 25, 0, {0, 0, 0}},
        {1.0f, 0.0f, 0, 0, {1.62f, 0, 0}},
        {0.0f, -1.0f, 0, 0, {0, 0, -1.62f}},
        {0.0f, 0.0f, 255, 0, {0, 1.62f, 0}},
        {0.0f, 0.0f, 255, 255, {0, -1.62f, 0}},  // down wins
    };
    for (const auto& c : cases) {
        *pad_ = VxPad{};
        pad_->stickFloats[0] = c.x;
        pad_->stickFloats[1] = c.y;
        pad_->pressure[0] = c.up;
        pad_->pressure[2] = c.down;
        const VxVec p = Step();
        EXPECT_NEAR(p.x, c.expected.x, 1e-4f) << c.x << " " << c.y;
        EXPECT_NEAR(p.y, c.expected.y, 1e-4f) << (int)c.up << " " << (int)c.down;
        EXPECT_NEAR(p.z, c.expected.z, 1e-4f) << c.y;
    }
}

TEST_F(FlyCameraTest, FastMovesFasterWhileSlowStillSlowsTurning) {
    *pad_ = VxPad{};
    pad_->stickFloats[1] = 1.0f;
    pad_->pressure[1] = 255;  // fast
    pad_->pressure[3] = 255;  // slow
    const VxVec p = Step();
    // Fast replaces the slow factor for movement: 1.62 * 3.62, about 5.86.
    EXPECT_NEAR(p.z, 0.81f * 2.0f * (0.81f + 1.0f) * 2.0f, 1e-4f);
    // Turning takes only the slow factor, 0.0475, so 1200 becomes 57 and 700 becomes 33.25.
    const f32 slow = (1.0f - 0.81f) * 0.25f;
    EXPECT_NEAR(g_flyCameraPreset.yawSpeed, slow * 1200.0f, 1e-2f);
    EXPECT_NEAR(g_flyCameraPreset.pitchSpeed, slow * 700.0f, 1e-2f);
}

}  // namespace
