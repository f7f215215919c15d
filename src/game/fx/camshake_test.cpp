// Camera shake: the cube-law decay, the two axes, idle channels and the
// cut-scene shake table.
#include "game/fx/camshake.h"

#include <gtest/gtest.h>

#include "vx2api/vxmath/vxmtx.h"
#include "vx2api/vxmath/vxtrig.h"

namespace {

class CameraShakeTest : public ::testing::Test {
protected:
    void SetUp() override { VxSineTableInit(); }
};

// A channel held at a quarter-turn phase (rate 0) shows its envelope alone.
TEST_F(CameraShakeTest, ChannelFallsWithTheCubeOfTheRemainingTime) {
    const struct {
        f32 elapsed;
        f32 expected;
    } cases[] = {{0.0f, 100.0f}, {1.0f, 12.5f}, {1.5f, 1.5625f}};
    for (const auto& c : cases) {
        CameraShakeChannel ch{c.elapsed, 2.0f, 100.0f, 0.0f, 0.0f, 16384, 0};
        CameraShakeChannelUpdate(&ch, 0.1f);
        EXPECT_NEAR(ch.value, c.expected, 1e-3f) << c.elapsed;
        EXPECT_FLOAT_EQ(ch.elapsed, c.elapsed + 0.1f);
    }
    // The phase advances by whole angle units and keeps only its low half.
    CameraShakeChannel ch{0.0f, 2.0f, 100.0f, 10000.0f, 0.0f, 0xFFF0u, 0};
    CameraShakeChannelUpdate(&ch, 0.05f);
    EXPECT_EQ(ch.phase, (0xFFF0u + 500u) & 0xFFFFu);
    // The end clamps: elapsed stays at the duration, and the channel is idle.
    CameraShakeChannel last{1.95f, 2.0f, 100.0f, 0.0f, 0.0f, 16384, 0};
    CameraShakeChannelUpdate(&last, 0.1f);
    EXPECT_EQ(last.elapsed, 2.0f);
}

TEST_F(CameraShakeTest, ApplyTurnsAboutXForPitchAndZForRoll) {
    CameraShake shake;
    for (const CameraShakeChannel& c : shake.channels.slots) EXPECT_EQ(c.elapsed, c.duration);
    EXPECT_EQ(shake.scales[1], 0.25f);
    // Idle channels leave the matrix alone.
    VuMtx m = VxMtxIdentity;
    shake.Apply(&m, 0.1f);
    EXPECT_EQ(VxMtxCompare(&m, &VxMtxIdentity), 0);

    shake.channels.slots[2] = CameraShakeChannel{0.0f, 1.0f, 4096.0f, 0.0f, 0.0f, 16384, 0};
    shake.channels.slots[5] = CameraShakeChannel{0.0f, 1.0f, 2048.0f, 0.0f, 0.0f, 16384, 1};
    shake.Apply(&m, 0.0f);
    VuMtx expected = VxMtxIdentity;
    VxMtxPreRotateX(&expected, 4096);
    VxMtxPreRotateZ(&expected, 2048);
    for (int i = 0; i < 16; ++i) EXPECT_NEAR(m.m[i], expected.m[i], 1e-5f) << i;
}

TEST_F(CameraShakeTest, CutSceneShakesAreFoundByNameAndStartNoChannel) {
    ASSERT_NE(CameraShakeFind("SHAKEBIG"), nullptr);
    EXPECT_EQ(CameraShakeFind("shakesmall"), &g_cameraShakeTable[1]);
    EXPECT_EQ(CameraShakeFind("shakeHuge"), nullptr);
    CameraShake shake;
    CameraShakeFind("shakeBig")->key(nullptr);
    for (const CameraShakeChannel& c : shake.channels.slots) EXPECT_EQ(c.elapsed, CAMERA_SHAKE_IDLE);
}

}  // namespace
