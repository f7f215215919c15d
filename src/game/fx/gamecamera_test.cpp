// The game camera as a whole: construction and its slots, apply, the
// inactive camera, the one-rig and two-rig frames, the swing, the roll and
// the hold at the level's start view without a player.
#include "game/fx/camera_testkit.h"
#include "game/fx/fxinstall.h"
#include "game/shell/fxhooks.h"
#include "game/shell/modules.h"

namespace {

class GameCameraTest : public CameraTest {
protected:
    void SetUp() override {
        CameraTest::SetUp();
        PlacePlayer(VxVec{0.0f, 0.0f, 0.0f}, 0.0f);
        camera_->Reset();
    }
};

TEST_F(GameCameraTest, ConstructionFillsTheSlotsAndDestructionClearsThem) {
    EXPECT_EQ(g_gameState.gameCamera, camera_.get());
    EXPECT_EQ(g_gameState.activeCamera, camera_.get());
    EXPECT_EQ(g_gameCamera, camera_.get());
    EXPECT_EQ(camera_->type, QL_GAMECAMERA);
    EXPECT_EQ(g_gameState.cameraTurnScale, 1.0f);
    EXPECT_EQ(camera_->camera->zNear, 0.3f);
    EXPECT_EQ(camera_->camera->zFar, 6000.0f);
    camera_.reset();
    EXPECT_EQ(g_gameState.gameCamera, nullptr);
    EXPECT_EQ(g_gameState.activeCamera, nullptr);
    EXPECT_EQ(g_gameCamera, nullptr);
}

TEST_F(GameCameraTest, ApplyActsOnlyOnAZeroWord) {
    VxCameraSystemInit();
    camera_->camera->matrix.SetTrans(VxVec{1.0f, 2.0f, 3.0f});
    EXPECT_EQ(camera_->ApplyCamera(5), 5u);
    EXPECT_NE(VxCameraGetCurrent()->matrix.m[12], 1.0f);
    EXPECT_EQ(camera_->ApplyCamera(0), 1u);
    EXPECT_EQ(VxCameraGetCurrent()->matrix.m[12], 1.0f);
    EXPECT_EQ(VxCameraGetCurrent()->matrix.m[14], 3.0f);
}

TEST_F(GameCameraTest, InactiveCameraOnlyAgesItsTimers) {
    camera_->flags &= ~GAMECAM_ACTIVE;
    VuMtx held = VxMtxIdentity;
    held.SetTrans(VxVec{4.0f, 5.0f, 6.0f});
    camera_->camera->matrix = held;
    camera_->camera->fov = 0.5f;
    camera_->rollTarget = 1.0f;
    camera_->shake.channels.slots[0] = CameraShakeChannel{0.0f, 1.0f, 100.0f, 1000.0f, 0.0f, 0, 0};
    Frames(1);
    EXPECT_EQ(VxMtxCompare(&camera_->camera->matrix, &held), 0);
    EXPECT_FLOAT_EQ(camera_->rollTarget, 1.0f - 4.0f * kDt);
    EXPECT_FLOAT_EQ(camera_->idleTime, 1.0f - kDt);
    EXPECT_EQ(camera_->shake.channels.slots[0].elapsed, 0.0f);
    EXPECT_EQ(camera_->camera->fov, 0.5f);
    // A long frame takes the roll target through 0: it stops there.
    LevelFrameTimeLimit = 1.0f;
    SetFrameTime(0.3f);
    Frames(1);
    EXPECT_EQ(camera_->rollTarget, 0.0f);
    LevelFrameTimeLimit = 0.0f;
}

TEST_F(GameCameraTest, OneRigRunsInAFormAndBothWhileTransforming) {
    g_cameraRobotRig = &g_cameraRigs[RIG_R1];
    g_cameraVehicleRig = &g_cameraRigs[RIG_V1];
    Frames(1);
    const u32 stamp = g_cameraFrame.stampCounter;
    EXPECT_EQ(g_cameraRobotRig->frameStamp, stamp);
    EXPECT_NE(g_cameraVehicleRig->frameStamp, stamp);
    EXPECT_EQ(VxMtxCompare(&camera_->camera->matrix, &g_cameraRobotRig->matrix), 0);  // the shake-free rig result
    // Halfway through a transformation both rigs run and the vehicle rig
    // carries the blend the camera draws.
    camera_->blend = camera_->blendTarget = 0.5f;
    Frames(1);
    EXPECT_EQ(g_cameraRobotRig->frameStamp, g_cameraFrame.stampCounter);
    EXPECT_EQ(g_cameraVehicleRig->frameStamp, g_cameraFrame.stampCounter);
    EXPECT_EQ(g_cameraLive, g_cameraVehicleRig);
    const VuMtx& m = camera_->camera->matrix;
    EXPECT_NEAR(VxMtxDet3x3(&m), 1.0f, 1e-3f);
}

TEST_F(GameCameraTest, EaseSwingHoldsInFrontThenEasesBehind) {
    camera_->swing = GameCameraSwing{1.1f, 0.2f, 0};
    Frames(14);  // 0.47 s: still above 1.0
    EXPECT_NEAR(CameraAngleDiff(g_cameraLive->targetHeading, 32768.0f), 0.0f, 1.0f);  // facing the player
    EXPECT_GT(camera_->swing.timeLeft, 1.0f);
    Frames(90);  // halfway through the ease
    const f32 mid = CameraAngleDiff(g_cameraLive->targetHeading, 0.0f);
    EXPECT_GT(std::fabs(mid), 4000.0f);
    EXPECT_LT(std::fabs(mid), 28000.0f);
    Frames(70);
    EXPECT_EQ(camera_->swing.timeLeft, 0.0f);
    EXPECT_NEAR(CameraAngleDiff(g_cameraLive->targetHeading, 0.0f), 0.0f, 50.0f);  // behind it
    // While the fade holds the screen dark the swing does not advance.
    camera_->swing = GameCameraSwing{1.1f, 0.2f, 0};
    g_testFade = ShellFadeState{1.0f, 0, 1, 0.0f};
    Frames(3);
    EXPECT_EQ(camera_->swing.timeLeft, 1.1f);
}

TEST_F(GameCameraTest, ProjectionFollowsTheScreenAndTheLevelsFieldOfView) {
    camera_->UpdateProjection();
    EXPECT_EQ(camera_->camera->fov, 0.75f);
    EXPECT_EQ(camera_->camera->aspect, 0.75f);
    g_levelState.cameraFieldOfView = 1.1f;
    camera_->UpdateProjection();
    EXPECT_EQ(camera_->camera->fov, 1.1f);
    g_levelState.flyCameraFieldOfView = 1.4f;
    g_cameraLive = &g_flyCameraPreset;
    camera_->UpdateProjection();
    EXPECT_EQ(camera_->camera->fov, 1.4f);
}

TEST_F(GameCameraTest, SnapsTurnTheLiveRigBehindOrFacingThePlayer) {
    PlacePlayer(VxVec{0.0f, 0.0f, 0.0f}, 16384.0f);
    GameCameraSnapBehindPlayer();
    EXPECT_EQ(g_cameraLive->targetHeading, 16384.0f);
    EXPECT_EQ(g_cameraLive->appliedHeading, 16384.0f);
    EXPECT_EQ(g_cameraLive->recentreTargetHeading, 16384.0f);
    EXPECT_EQ(g_cameraLive->pitch, g_cameraLive->restPitch);
    GameCameraSnapFacingPlayer();
    EXPECT_EQ(g_cameraLive->targetHeading, 49152.0f);
}

TEST_F(GameCameraTest, WithoutAPlayerTheCameraHoldsAtTheStartView) {
    VuMtx start = VxMtxIdentity;
    start.SetTrans(VxVec{0.0f, 6.0f, -14.0f});
    camera_->startView = start;
    camera_->startViewValid = 1;
    g_testHavePlayer = false;
    Frames(3);
    EXPECT_EQ(VxMtxCompare(&camera_->camera->matrix, &start), 0);
}

// What the shell's table hands the creature and vehicle code, and the
// shell itself, acts on the level's game camera.
TEST_F(GameCameraTest, ShellTableSteersTheGameCamera) {
    FxInstallHooks();
    const ShellFxHooks& fx = g_shellFx;
    fx.gameCameraSetBlend(0.0f, 0);
    EXPECT_EQ(camera_->blendTarget, 0.0f);
    EXPECT_EQ(camera_->blend, 1.0f);
    fx.gameCameraSetBlend(0.0f, 1);
    EXPECT_EQ(camera_->blend, 0.0f);
    fx.gameCameraSetTurnState(4);  // no sequence runs: nothing to end
    EXPECT_EQ(camera_->turnState, 0u);
    fx.gameCameraSetTurnState(1);
    EXPECT_EQ(camera_->turnState, 1u);
    fx.gameCameraSetFieldOfView(0.9f);  // the frontend's view
    EXPECT_EQ(camera_->camera->fov, 0.9f);
    fx.gameCameraRecentre(1234.0f);
    EXPECT_EQ(camera_->recentreHeading, 1234.0f);
    EXPECT_NE(camera_->flags & GAMECAM_RECENTRE, 0u);
    fx.cameraSwing(1.1f, 0.2f, 0);
    EXPECT_EQ(fx.cameraSwingTime(), 1.1f);
    EXPECT_EQ(camera_->swing.rate, 0.2f);
    EXPECT_EQ(fx.cameraPathRunning(), 0);
    fx.gameCameraRequest(2);
    EXPECT_EQ(g_cameraFrame.requestWord & 2, 2u);
    ASSERT_NE(fx.gameCameraShake(), nullptr);
    EXPECT_EQ(fx.gameCameraShake(), &camera_->shake.channels);
    EXPECT_EQ(fx.gameCameraShakeScale(1), 0.25f);
    EXPECT_EQ(fx.gameCameraShakeScale(5), 0.0f);
    EXPECT_EQ(fx.gameCameraPitch(), g_cameraLive->pitch);
    VuMtx m;
    ASSERT_EQ(fx.gameCameraMatrix(&m), 1);
    EXPECT_EQ(VxMtxCompare(&m, &camera_->camera->matrix), 0);
    EXPECT_GT(fx.gameCameraViewSlope(), 0.0f);
    // A field of view set over the camera's own holds through its
    // projection until cleared; the read answers the camera's own.
    EXPECT_EQ(fx.gameCameraFieldOfView(), 0.0f);  // no projection yet
    camera_->UpdateProjection();
    fx.gameCameraSetFieldOfView(0.9f);
    camera_->UpdateProjection();
    EXPECT_EQ(camera_->camera->fov, 0.9f);
    EXPECT_EQ(fx.gameCameraFieldOfView(), 0.75f);
    fx.gameCameraSetFieldOfView(0.0f);
    EXPECT_EQ(camera_->camera->fov, 0.75f);
    camera_->UpdateProjection();
    EXPECT_EQ(camera_->camera->fov, 0.75f);
    camera_.reset();
    EXPECT_EQ(fx.gameCameraShake(), nullptr);
    EXPECT_EQ(fx.gameCameraMatrix(&m), 0);
    ShellSetFxHooks(nullptr);
    ThingFactoriesClear();
}

}  // namespace
