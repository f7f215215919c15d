// The crosshair aim point: the ray along the view axis with no field of
// view, the far point behind a near obstacle, and the push-out from the
// player.
#include "game/fx/camera_testkit.h"

namespace {

struct RayCall {
    VxVec start, dir;
    f32 length;
    s32 filter;
};
std::vector<RayCall> g_rays;
s32 g_hitFilter;  // the filter that hits, 0 none
f32 g_hitDistance;

class AimPointTest : public CameraTest {
protected:
    void SetUp() override {
        CameraTest::SetUp();
        g_rays.clear();
        g_hitFilter = 0;
        ShellWorldHooks w{};
        w.rayCastLength = [](const VxVec* s, const VxVec* d, f32* length, s32 filter) {
            g_rays.push_back({*s, *d, *length, filter});
            if (filter != g_hitFilter) return 0;
            *length = g_hitDistance;
            return 1;
        };
        ShellSetWorldHooks(&w);
        PlacePlayer(VxVec{0.0f, 0.0f, 0.0f}, 0.0f);
        // The camera 10 behind the player and 2 up, looking along +z.
        camera_->camera->matrix = VxMtxIdentity;
        camera_->camera->matrix.SetTrans(VxVec{0.0f, 2.0f, -10.0f});
        g_testPlayer.aimHeight = 2.0f;
    }
};

TEST_F(AimPointTest, WithoutAFieldOfViewTheRayIsTheViewAxis) {
    camera_->UpdateAimPoint();
    ASSERT_EQ(g_rays.size(), 2u);
    EXPECT_EQ(g_rays[0].filter, 52);
    EXPECT_EQ(g_rays[1].filter, 61);
    EXPECT_NEAR(g_rays[0].dir.z, 1.0f, 1e-6f);
    EXPECT_NEAR(g_rays[0].start.z, -10.0f + 0.31f, 1e-5f);
    // The first leg reaches 7.5 past the player's chest; the second the rest.
    const f32 skip = std::sqrt(9.69f * 9.69f + 0.4f * 0.4f) + 7.5f;
    EXPECT_NEAR(g_rays[0].length, skip, 1e-3f);
    EXPECT_NEAR(g_rays[1].length, 200.0f - skip, 1e-3f);
    EXPECT_NEAR(GameCameraAimPoint.z, -10.0f + 200.31f, 1e-3f);
}

TEST_F(AimPointTest, CrosshairSitsHigherInRobotFormThanInVehicleForm) {
    g_levelState.cameraFieldOfView = 0.75f;
    camera_->UpdateAimPoint();
    const f32 robot = g_rays[0].dir.y;
    g_rays.clear();
    g_testPlayer.inVehicleForm = 1;
    camera_->UpdateAimPoint();
    EXPECT_GT(robot, g_rays[0].dir.y);
    EXPECT_GT(g_rays[0].dir.y, 0.0f);
}

TEST_F(AimPointTest, HitsDecideThePointAndThePlayerKeepsItsDistance) {
    const struct {
        s32 filter;
        f32 distance;
        VxVec origin;
        VxVec expected;
    } cases[] = {
        // Something between the camera and the player: the far end of the ray.
        {52, 3.0f, {0, 0, 0}, {0, 2, 190.31f}},
        // A wall far ahead: the hit point.
        {61, 20.0f, {0, 0, 0}, {0, 2, 27.50825f}},
        // Close to the player's origin: pushed out to 4 units, level with it.
        {61, 1.0f, {0, 0.5f, 9.0f}, {0, 0.5f, 5.0f}},
        // Right above it: pushed out along the view.
        {61, 1.5f, {0, 0.5f, 9.0f}, {0, 0.5f, 13.0f}},
    };
    for (const auto& c : cases) {
        g_hitFilter = c.filter;
        g_hitDistance = c.distance;
        g_testPlayer.origin = c.origin;
        camera_->UpdateAimPoint();
        EXPECT_NEAR(GameCameraAimPoint.x, c.expected.x, 1e-3f) << c.filter << " " << c.distance;
        EXPECT_NEAR(GameCameraAimPoint.y, c.expected.y, 1e-3f) << c.filter << " " << c.distance;
        EXPECT_NEAR(GameCameraAimPoint.z, c.expected.z, 2e-3f) << c.filter << " " << c.distance;
    }
}

}  // namespace
