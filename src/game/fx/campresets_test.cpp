// Camera presets: the rig choice by character kind, the copies between
// records, the level fill and the fly camera's record.
#include "game/fx/camera_testkit.h"
#include "game/shell/levelrecord.h"

namespace {

using CameraPresetTest = CameraTest;

// The two rows for kind 3 that differ only in the level show that the name is compared without
// regard to case: "qatar" here and "Qatar" in the level entry test both give V6. A null name must
// be accepted and leads to V1, as for an ordinary level.
TEST_F(CameraPresetTest, RigsAreChosenByCharacterKind) {
    const struct {
        s32 kind;
        const char* level;
        CameraRig robot, vehicle;
    } cases[] = {
        {1, "City", RIG_R3, RIG_V5},  {2, "City", RIG_R3, RIG_V4},  {7, "City", RIG_R3, RIG_V4},
        {14, "City", RIG_R3, RIG_V4}, {3, "qatar", RIG_R1, RIG_V6}, {3, "City", RIG_R1, RIG_V1},
        {5, "City", RIG_R1, RIG_V2},  {8, "City", RIG_R3, RIG_V8},  {9, "City", RIG_R5, RIG_V7},
        {10, "City", RIG_R4, RIG_V6}, {11, "City", RIG_R2, RIG_V3}, {12, "City", RIG_R6, RIG_R6},
        {0, "City", RIG_R1, RIG_V1},  {3, nullptr, RIG_R1, RIG_V1},
    };
    for (const auto& c : cases) {
        // Both rigs start uninitialised, so the choice has to write both outputs for every kind,
        // kind 0 included. Kind 12 gets R6 twice: its two forms share one record and with it the
        // running state.
        CameraRig r, v;
        CameraPresetsChoose(c.kind, c.level, &r, &v);
        EXPECT_EQ(r, c.robot) << c.kind << " " << (c.level ? c.level : "-");
        EXPECT_EQ(v, c.vehicle) << c.kind;
    }
}

TEST_F(CameraPresetTest, LevelFillKeepsTheCopiesAndTheirOwnChanges) {
    CameraPresetsSetupLevel();
    const CameraPreset& v1 = g_cameraRigs[RIG_V1];
    const CameraPreset& v2 = g_cameraRigs[RIG_V2];
    EXPECT_EQ(v2.followGain, v1.followGain);
    EXPECT_EQ(v2.nearDistance, 8.5f);
    EXPECT_EQ(v2.farDistance, 5.0f);
    EXPECT_EQ(v1.targetDistance, 10.0f);
    EXPECT_EQ(v2.targetDistance, 8.5f);
    EXPECT_EQ(g_cameraRigs[RIG_R1].targetDistance, 6.0f);
    EXPECT_EQ(g_cameraRigs[RIG_V5].highHeight, -0.4f);
    EXPECT_EQ(g_cameraRigs[RIG_V4].highHeight, -0.5f);
    // Far below near is intended. The rig update reads distance as near + (far - near) * response,
    // so such a rig draws closer as the response rises. With V2's 8.5 and 5.0, a response of 0.75
    // gives 5.875.
    EXPECT_LT(g_cameraRigs[RIG_V4].farDistance, g_cameraRigs[RIG_V4].nearDistance);
    for (CameraRig r : {RIG_V6, RIG_V7, RIG_V8}) EXPECT_EQ(g_cameraRigs[r].flags & RIG_YAW_STICK, 0u) << r;
    EXPECT_EQ(g_cameraRigs[RIG_R3].smoothedEyeDistance, 225.0f);
    EXPECT_EQ(g_cameraRigs[RIG_R6].pitch, -2500.0f);
    EXPECT_EQ(g_cameraRigs[RIG_R1].probeCache, 100.0f);
}

TEST_F(CameraPresetTest, LevelEntryPicksTheLiveRigByForm) {
    LevelRecord level{};
    level.name = "Qatar";
    g_currentLevel = &level;
    g_testPlayer.characterKind = 3;
    g_testPlayer.inVehicleForm = 1;
    camera_->Reset();
    EXPECT_EQ(g_cameraVehicleRig, &g_cameraRigs[RIG_V6]);
    EXPECT_EQ(g_cameraLive, g_cameraVehicleRig);
    EXPECT_EQ(camera_->blend, 0.0f);
    EXPECT_EQ(camera_->blendTarget, 0.0f);
    // A fresh rig begins with its re-centring timer running, so its first frames turn toward the
    // re-centre heading.
    EXPECT_EQ(g_cameraVehicleRig->recentreYawTimer, 0.75f);
    EXPECT_EQ(g_cameraVehicleRig->recentreGain, 1.0f);

    // No player: R1 is live and the pair stays the last level's.
    g_testHavePlayer = false;
    camera_->Reset();
    EXPECT_EQ(g_cameraLive, &g_cameraRigs[RIG_R1]);
    EXPECT_EQ(g_cameraVehicleRig, &g_cameraRigs[RIG_V6]);
    // The level record is a local, so the global must let go of it before the test returns.
    g_currentLevel = nullptr;
}

TEST_F(CameraPresetTest, FlyPresetHasNoCollisionAndAShortLookAhead) {
    CameraPresetsSetupLevel();
    const FlyCameraPreset& f = g_flyCameraPreset;
    // Without this bit the rig update skips probes, height easing and the collision ray.
    EXPECT_EQ(f.flags & RIG_COLLIDE, 0u);
    EXPECT_EQ(f.distance, 5.0f);
    EXPECT_EQ(f.smoothedEyeDistance, 205.0f);
    EXPECT_EQ(f.lookAhead, 32.0f);
    EXPECT_EQ(f.minPitch, -16384.0f);
    EXPECT_EQ(f.savedYawSpeed, 1200.0f);
    EXPECT_EQ(f.savedPitchSpeed, 700.0f);
    EXPECT_EQ(f.flySpeed, 2.0f);
    EXPECT_EQ(f.flyPoint.w, 1.0f);
}

}  // namespace
