// What a Special key's object looks like as its slot's clock runs: the fade
// ramps, the animation curves, turns in engine angle units, the camera
// facing and the move taken in its frame, and a key without a record drawn
// as it stands.
#include "game/fx/vfxdraw.h"

#include <gtest/gtest.h>

#include <cmath>

#include "game/fx/vfxmatrix.h"
#include "vx2api/vx3d/vxcamera.h"
#include "vx2api/vxmath/vxtrig.h"

namespace {

// The engine's sine table, which the turns and curves read.
class VfxDrawTest : public ::testing::Test {
protected:
    void SetUp() override { VxSineTableInit(); }
};

VfxKey SpecialKey(f32 duration, f32 fadeIn, f32 fadeOut, f32 alpha, VfxSpecialAnim* anim = nullptr) {
    VfxKey k{};
    k.kind = VFX_KEY_SPECIAL;
    k.matrix = VxMtxIdentity;
    k.valueA = duration;
    k.fadeIn = fadeIn;
    k.fadeOut = fadeOut;
    k.alpha = alpha;
    k.anim = anim;
    return k;
}

VfxSpecialAnim Still() {
    VfxSpecialAnim a{};
    a.scaleFrom = a.scaleTo = 1.0f;
    a.scaleXFrom = a.scaleXTo = a.scaleYFrom = a.scaleYTo = a.scaleZFrom = a.scaleZTo = 1.0f;
    return a;
}

VfxSlot SlotAt(f32 time, f32 x, f32 y, f32 z) {
    VfxSlot s{};
    s.matrix = VxMtxIdentity;
    s.matrix.m[12] = x, s.matrix.m[13] = y, s.matrix.m[14] = z;
    s.time = time;
    return s;
}

f32 RowLength(const VuMtx& m, int r) {
    return std::sqrt(m.m[4 * r] * m.m[4 * r] + m.m[4 * r + 1] * m.m[4 * r + 1] + m.m[4 * r + 2] * m.m[4 * r + 2]);
}

TEST_F(VfxDrawTest, OpacityRampsInAndOutOverTheDuration) {
    const VfxKey k = SpecialKey(2.0f, 0.5f, 0.5f, 0.8f);
    const struct {
        f32 elapsed, opacity;
    } cases[] = {{0.25f, 0.4f}, {0.5f, 0.8f}, {1.0f, 0.8f}, {1.5f, 0.8f}, {1.75f, 0.4f}, {2.0f, 0.0f}, {2.5f, 0.0f}};
    for (const auto& c : cases) EXPECT_NEAR(VfxSpecialOpacity(&k, c.elapsed), c.opacity, 1e-5f) << c.elapsed;
    // A fade of 0 counts as 0.0001 s: full opacity at once.
    const VfxKey sudden = SpecialKey(1.0f, 0.0f, 0.0f, 0.5f);
    EXPECT_NEAR(VfxSpecialOpacity(&sudden, 0.001f), 0.5f, 1e-6f);
    // The key fired at 3 s of its slot's clock.
    VfxKey later = k;
    later.time = 3.0f;
    EXPECT_NEAR(VfxSpecialOpacity(&later, 3.25f), 0.4f, 1e-5f);
}

TEST_F(VfxDrawTest, AnimationCurvesEaseTheValues) {
    VfxSpecialAnim a = Still();
    a.scaleFrom = 1.0f, a.scaleTo = 3.0f;
    const struct {
        s32 type;
        f32 scale;
    } cases[] = {{VFX_ANIM_LINEAR, 1.5f}, {VFX_ANIM_DECELERATE, 1.7654f}, {VFX_ANIM_ACCELERATE, 1.1522f}, {7, 1.5f}};
    const VfxSlot slot = SlotAt(0.5f, 0.0f, 0.0f, 0.0f);
    for (const auto& c : cases) {
        a.animType = c.type;
        VfxKey k = SpecialKey(2.0f, 0.0f, 0.0f, 1.0f, &a);
        VuMtx w;
        VfxSpecialWorld(&k, &slot, &w);
        for (int r = 0; r < 3; ++r) EXPECT_NEAR(RowLength(w, r), c.scale, 2e-3f) << c.type << " row " << r;
    }
    // Per-axis scales multiply the uniform one; the move is added.
    a = Still();
    a.scaleXFrom = 2.0f, a.scaleXTo = 2.0f;
    a.moveYFrom = 0.0f, a.moveYTo = 4.0f;
    VfxKey k = SpecialKey(2.0f, 0.0f, 0.0f, 1.0f, &a);
    const VfxSlot at = SlotAt(1.0f, 5.0f, 0.0f, 0.0f);
    VuMtx w;
    VfxSpecialWorld(&k, &at, &w);
    EXPECT_NEAR(RowLength(w, 0), 2.0f, 1e-5f);
    EXPECT_NEAR(RowLength(w, 1), 1.0f, 1e-5f);
    EXPECT_NEAR(w.m[12], 5.0f, 1e-5f);
    EXPECT_NEAR(w.m[13], 2.0f, 1e-5f);
}

TEST_F(VfxDrawTest, TurnsAreInDegreesTruncatedToEngineAngles) {
    VfxSpecialAnim a = Still();
    a.rotZFrom = a.rotZTo = 90.0f;
    VfxKey k = SpecialKey(1.0f, 0.0f, 0.0f, 1.0f, &a);
    const VfxSlot slot = SlotAt(0.5f, 0.0f, 0.0f, 0.0f);
    VuMtx w;
    VfxSpecialWorld(&k, &slot, &w);
    EXPECT_NEAR(w.m[0], 0.0f, 1e-4f);  // a quarter turn: x goes to y
    EXPECT_NEAR(w.m[1], 1.0f, 1e-4f);
    a.rotZFrom = a.rotZTo = -1.0f;  // -182 units, not -183
    VfxSpecialWorld(&k, &slot, &w);
    EXPECT_FLOAT_EQ(w.m[1], VxAngSin(-182));
    // The scale and turns act in the key's own axes, after its place.
    a = Still();
    a.rotXFrom = a.rotXTo = 90.0f;
    k.matrix.m[12] = 0.0f, k.matrix.m[13] = 3.0f;
    VfxSpecialWorld(&k, &slot, &w);
    EXPECT_NEAR(w.m[13], 3.0f, 1e-5f);
    EXPECT_NEAR(w.m[6], 1.0f, 1e-4f);  // y goes to z
}

TEST_F(VfxDrawTest, AKeyWithoutARecordIsDrawnAsItStands) {
    VfxKey k = SpecialKey(1.0f, 0.0f, 0.0f, 1.0f);
    k.matrix.m[0] = 2.0f;
    k.matrix.m[13] = 1.0f;
    VfxSlot slot = SlotAt(0.5f, 0.0f, 0.0f, 7.0f);
    slot.matrix.m[0] = 0.0f, slot.matrix.m[1] = 1.0f, slot.matrix.m[4] = -1.0f, slot.matrix.m[5] = 0.0f;
    VuMtx w, expected;
    VfxSpecialWorld(&k, &slot, &w);
    VfxMtxMul(&expected, &k.matrix, &slot.matrix);
    for (int i = 0; i < 16; ++i) EXPECT_FLOAT_EQ(w.m[i], expected.m[i]) << i;
    EXPECT_NEAR(w.m[12], -1.0f, 1e-6f);  // key x slot: the key's place turned by the slot
}

class VfxFacingTest : public VfxDrawTest {
protected:
    void SetUp() override {
        VfxDrawTest::SetUp();
        VxCameraSystemInit();
        VxCamera camera;
        VxCameraSetDefaults(&camera);
        camera.matrix.m[12] = 10.0f, camera.matrix.m[13] = 20.0f, camera.matrix.m[14] = 0.0f;
        VxCameraSet(&camera);
    }
};

TEST_F(VfxFacingTest, FacingTurnsTheZAxisToTheCamera) {
    VuMtx m = VxMtxIdentity;
    m.m[0] = 2.0f;  // row lengths are kept
    m.m[12] = 10.0f, m.m[14] = 20.0f;
    VfxFaceCamera(&m);
    EXPECT_NEAR(m.m[8], 0.0f, 1e-5f);
    EXPECT_NEAR(m.m[9], std::sqrt(0.5f), 1e-5f);
    EXPECT_NEAR(m.m[10], -std::sqrt(0.5f), 1e-5f);
    EXPECT_NEAR(RowLength(m, 0), 2.0f, 1e-5f);
    EXPECT_NEAR(m.m[14], 20.0f, 1e-6f);
    EXPECT_EQ(m.m[15], 1.0f);
    VuMtx y = VxMtxIdentity;
    y.m[12] = 10.0f, y.m[14] = 20.0f;
    VfxFaceCameraY(&y);
    EXPECT_NEAR(y.m[9], 0.0f, 1e-6f);  // about Y only: no tilt
    EXPECT_NEAR(y.m[10], -1.0f, 1e-5f);
    EXPECT_NEAR(y.m[5], 1.0f, 1e-5f);
    VfxFaceCamera(nullptr);

    // A facing Special key: its move is taken in the facing frame.
    VfxSpecialAnim a = Still();
    a.moveZFrom = a.moveZTo = 2.0f;
    VfxKey k = SpecialKey(1.0f, 0.0f, 0.0f, 1.0f, &a);
    const VfxSlot slot = SlotAt(0.5f, 10.0f, 0.0f, 20.0f);
    for (u8 flag : {VFX_KEY_FACE_CAMERA, VFX_KEY_FACE_CAMERA_Y}) {
        k.flags = flag;
        VuMtx w;
        VfxSpecialWorld(&k, &slot, &w);
        const f32 rise = flag == VFX_KEY_FACE_CAMERA ? std::sqrt(2.0f) : 0.0f;
        EXPECT_NEAR(w.m[9], rise / 2.0f, 1e-5f) << (int)flag;
        EXPECT_NEAR(w.m[12], 10.0f, 1e-4f) << (int)flag;
        EXPECT_NEAR(w.m[13], rise, 1e-4f) << (int)flag;
        EXPECT_NEAR(w.m[14], 20.0f - (flag == VFX_KEY_FACE_CAMERA ? std::sqrt(2.0f) : 2.0f), 1e-4f) << (int)flag;
    }
}

}  // namespace
