// The rig on a player the test moves: following, the speed response, the
// sticks, the collision distance, the wall probes and the fade snap.
#include "game/fx/camera_testkit.h"

namespace {

class CameraRigTest : public CameraTest {
protected:
    void SetUp() override {
        CameraTest::SetUp();
        PlacePlayer(VxVec{0.0f, 0.0f, 0.0f}, 0.0f);
        camera_->Reset();
    }
};

// Hits the tests answer: a collision ray (a direction with height) and the
// level probes (flat directions), each with its own distance and normal.
struct CastAnswer {
    bool ray;
    f32 rayDistance;
    bool probe;
    f32 probeDistance;
    f32 probeNormalY;
};
CastAnswer g_cast;

int AnswerCast(const VxVec*, const VxVec* dir, f32 length, f32, f32* distance, VxVec* normal) {
    const bool flat = dir->y == 0.0f;
    if (flat && g_cast.probe && g_cast.probeDistance < length) {
        *distance = g_cast.probeDistance;
        *normal = VxVec{0.0f, g_cast.probeNormalY, std::sqrt(1.0f - g_cast.probeNormalY * g_cast.probeNormalY)};
        return 1;
    }
    if (!flat && g_cast.ray && g_cast.rayDistance < length) {
        *distance = g_cast.rayDistance;
        *normal = VxVec{0.0f, 1.0f, 0.0f};
        return 1;
    }
    return 0;
}

void InstallCasts(const CastAnswer& a) {
    g_cast = a;
    ShellWorldHooks w{};
    w.cameraStaticCast = AnswerCast;
    ShellSetWorldHooks(&w);
}

TEST_F(CameraRigTest, FollowsAMovingPlayerFromBehind) {
    const f32 speed = 6.0f;
    g_testPlayer.velocity = VxVec{0.0f, 0.0f, speed};
    for (int i = 0; i < 120; ++i) {
        PlacePlayer(VxVec{0.0f, 0.0f, speed * kDt * (f32)i}, 0.0f);
        Frames(1);
    }
    const VxVec p = g_testPlayer.position;
    const VxVec eye = Eye();
    const CameraPreset* r = g_cameraLive;
    EXPECT_EQ(r, &g_cameraRigs[RIG_R1]);
    // Behind, above and looking the way the player runs.
    EXPECT_LT(eye.z, p.z - 3.0f);
    EXPECT_NEAR(eye.x, p.x, 0.01f);
    EXPECT_GT(eye.y, p.y);
    EXPECT_GT(Forward().z, 0.9f);
    const VuMtx& m = camera_->camera->matrix;
    EXPECT_NEAR(VxMtxDet3x3(&m), 1.0f, 1e-3f);
    // Within the rig's limits: its near and far distances, its pitch range.
    const f32 behind = p.z - eye.z;
    EXPECT_GE(behind, r->nearDistance);
    EXPECT_LE(behind, r->farDistance);
    EXPECT_GE(r->pitch, r->minPitch);
    EXPECT_LE(r->pitch, r->maxPitch);
    // The focus tracks the player without lag while no lag timer runs.
    EXPECT_FLOAT_EQ(g_cameraRigState.trackedFocus.z, p.z);
    // Running on, the camera keeps its distance: it moved with the player.
    const VxVec before = Eye();
    PlacePlayer(VxVec{0.0f, 0.0f, p.z + speed * kDt}, 0.0f);
    Frames(1);
    EXPECT_NEAR(Eye().z - before.z, speed * kDt, 0.05f);
}

TEST_F(CameraRigTest, SpeedResponseFollowsTheHeadingDifference) {
    const struct {
        f32 d;
        f32 scale;
        f32 expected;
    } cases[] = {{0.0f, 1.0f, 0.75f}, {32768.0f, 1.0f, 0.25f}, {0.0f, 2.0f, 1.0f}, {32768.0f, 2.0f, 0.5f}};
    for (const auto& c : cases) {
        camera_->Reset();
        g_cameraLive->responseScale = c.scale;
        g_testPlayer.secondHeading = g_cameraLive->appliedHeading + c.d;
        Frames(1);
        EXPECT_NEAR(g_cameraRigState.lastSpeedResponse, c.expected, 1e-4f) << c.d << " x" << c.scale;
    }
}

TEST_F(CameraRigTest, YawStickTurnsPastItsDeadZoneWithACube) {
    const struct {
        f32 stick;
        u8 mouse;
        f32 turn;  // in units of turn scale x yaw speed x dt x 30
    } cases[] = {{0.2f, 0, 0.0f}, {1.0f, 0, 0.512f}, {-1.0f, 0, -0.512f}, {0.5f, 1, 0.5f}, {0.0f, 1, 0.0f}};
    for (const auto& c : cases) {
        camera_->Reset();
        g_testPlayer.stickYaw = c.stick;
        g_testPlayer.padKeyboardMouse = c.mouse;
        const f32 before = g_cameraLive->targetHeading;
        Frames(1);
        const f32 unit = g_gameState.cameraTurnScale * g_cameraLive->yawSpeed * kDt * 30.0f;
        EXPECT_NEAR(CameraAngleDiff(g_cameraLive->targetHeading, before), c.turn * unit, 0.5f) << c.stick;
    }
}

TEST_F(CameraRigTest, PitchStickIsClampedToTheRigsLimits) {
    g_cameraLive->recentrePitchTimer = 0.0f;
    g_testPlayer.stickPitch = 1.0f;
    Frames(60);
    EXPECT_EQ(g_cameraLive->pitch, g_cameraLive->maxPitch);
    g_testPlayer.stickPitch = -1.0f;
    Frames(60);
    EXPECT_EQ(g_cameraLive->pitch, g_cameraLive->minPitch);
}

TEST_F(CameraRigTest, CollisionSnapsTheDistanceInAndEasesItOut) {
    Frames(30);
    InstallCasts({true, 3.0f, false, 0.0f, 0.0f});
    Frames(1);
    CameraPreset* r = g_cameraLive;
    EXPECT_FLOAT_EQ(r->smoothedDistance, 3.0f);
    // The wall goes: the distance eases back toward its target.
    InstallCasts({false, 0.0f, false, 0.0f, 0.0f});
    Frames(1);
    EXPECT_FLOAT_EQ(r->smoothedDistance, 3.0f + (r->targetDistance - 3.0f) * SEEK_0_25);
    EXPECT_GT(r->targetDistance, 3.0f);
}

TEST_F(CameraRigTest, OnlySteepHitsCountAsWallsForTheProbes) {
    const struct {
        f32 normalY;
        bool wall;
    } cases[] = {{0.6f, true}, {0.8f, false}, {-0.6f, true}};
    for (const auto& c : cases) {
        camera_->Reset();
        g_cameraFrame.parity = 0;
        InstallCasts({false, 0.0f, true, 2.0f, c.normalY});
        const f32 desired = g_cameraLive->baseDistance;
        Frames(1);
        EXPECT_FLOAT_EQ(g_cameraLive->probeCache, c.wall ? 2.0f : desired) << c.normalY;
        // The next frame reuses the cached probe without casting.
        InstallCasts({false, 0.0f, true, 1.0f, c.normalY});
        Frames(1);
        EXPECT_FLOAT_EQ(g_cameraLive->probeCache, c.wall ? 2.0f : desired) << c.normalY;
    }
}

TEST_F(CameraRigTest, FullyDarkFadeSnapsBehindThePlayerAtRestPitch) {
    PlacePlayer(VxVec{0.0f, 0.0f, 0.0f}, 16384.0f);  // turned to face +x
    g_testFade = ShellFadeState{1.0f, 0, 1, 0.0f};
    Frames(1);
    EXPECT_NEAR(CameraAngleDiff(g_cameraLive->targetHeading, 16384.0f), 0.0f, 1.0f);
    EXPECT_EQ(g_cameraLive->pitch, g_cameraLive->restPitch);
}

TEST_F(CameraRigTest, TurnAroundSequenceHoldsTheTurnDistance) {
    camera_->turnState = 1;
    Frames(1);
    EXPECT_EQ(camera_->turnState, 2u);
    EXPECT_EQ(g_cameraRigState.distanceOverride, g_cameraLive->turnDistance);
    EXPECT_EQ(g_cameraLive->recentreTargetHeading, g_testPlayer.heading + 32768.0f);
    EXPECT_EQ(g_cameraLive->restPitch, g_cameraLive->turnRestPitch);
    camera_->turnState = 4;
    Frames(1);
    EXPECT_EQ(camera_->turnState, 0u);
    EXPECT_EQ(g_cameraRigState.distanceOverride, 0.0f);
}

}  // namespace
