#include "game/editors/editorcamera.h"

#include <gtest/gtest.h>

#include <cstring>

#include "gameapi/edtools/eduipointer.h"
#include "vx2api/vx3d/vxcamera.h"
#include "vx2api/vxmath/vxtrig.h"

namespace {

class EditorCameraTest : public ::testing::Test {
protected:
    void SetUp() override { VxSineTableInit(); }
};

VxPad Pad() {
    VxPad p;
    std::memset(&p, 0, sizeof p);
    p.status = VX_PAD_STATUS_CONNECTED;
    for (u8& s : p.sticks) s = 128;
    return p;
}

void Fly(VxPad& pad, int frames) {
    for (int i = 0; i < frames; ++i) eduiCameraUpdate(&pad, 1.0f / 60.0f);
}

TEST_F(EditorCameraTest, ZoomInStopsAtTheMinimumAndOutHasNoLimit) {
    eduiCameraReset();
    VxPad pad = Pad();
    pad.pressure[1] = 255;
    Fly(pad, 600);
    EXPECT_FLOAT_EQ(eduiCameraGetDistance(), -0.5f);
    pad.pressure[1] = 0;
    pad.pressure[3] = 255;
    Fly(pad, 120);
    EXPECT_LT(eduiCameraGetDistance(), -50.0f);
}

TEST_F(EditorCameraTest, PitchStopsAtAQuarterTurnAndTheDeadZoneHolds) {
    eduiCameraReset();
    VxPad pad = Pad();
    pad.sticks[3] = 0;  // right stick fully up
    Fly(pad, 600);
    VxAngle pitch = 0, yaw = 0;
    eduiCameraGet(nullptr, &pitch, &yaw);
    EXPECT_EQ(pitch, 16384);
    eduiCameraReset();
    pad = Pad();
    for (u8 s : {96, 160}) {
        for (u8& b : pad.sticks) b = s;
        Fly(pad, 30);
    }
    VxVec p{9, 9, 9};
    eduiCameraGet(&p, &pitch, &yaw);
    EXPECT_EQ(p.x, 0.0f);
    EXPECT_EQ(p.y, 0.0f);
    EXPECT_EQ(p.z, 0.0f);
    EXPECT_EQ(pitch, 0);
    EXPECT_EQ(yaw, 0);
}

TEST_F(EditorCameraTest, FliesAlongItsTurnedFrame) {
    eduiCameraReset();
    eduiCameraSetAngles(0, 16384);
    VxPad pad = Pad();
    pad.sticks[1] = 0;  // left stick forward: local +z, world +x
    Fly(pad, 60);
    VxVec p;
    eduiCameraGet(&p, nullptr, nullptr);
    EXPECT_GT(p.x, 0.1f);
    EXPECT_NEAR(p.z, 0.0f, 1e-4f);
    // Lifting with the analogue button raises the pivot; a disconnected pad does nothing.
    pad = Pad();
    pad.pressure[0] = 255;
    Fly(pad, 10);
    VxVec q;
    eduiCameraGet(&q, nullptr, nullptr);
    EXPECT_GT(q.y, p.y);
    pad.status = 0;
    Fly(pad, 10);
    VxVec r;
    eduiCameraGet(&r, nullptr, nullptr);
    EXPECT_EQ(r.y, q.y);
}

TEST_F(EditorCameraTest, MatrixStandsBehindThePivotAndApplyWritesTheCamera) {
    eduiCameraReset();
    const VxVec pivot{10, 2, -3};
    eduiCameraSet(&pivot, 0, 16384);
    eduiCameraSetDistance(-4.0f);
    VuMtx m;
    eduiCameraBuildMatrix(&m);
    // Turned a quarter about Y, the camera's z runs along world +x.
    EXPECT_NEAR(m.m[12], 10.0f - 4.0f, 1e-4f);
    EXPECT_NEAR(m.m[13], 2.0f, 1e-4f);
    EXPECT_NEAR(m.m[14], -3.0f, 1e-4f);
    VxCamera camera{};
    VxCameraSetDefaults(&camera);
    eduiSetCamera(&camera);
    eduiCameraApply();
    eduiSetCamera(nullptr);
    EXPECT_NEAR(camera.matrix.m[12], 6.0f, 1e-4f);
    EXPECT_NEAR(camera.matrix.m[14], -3.0f, 1e-4f);
    eduiCameraSetDistance(-0.1f);
    EXPECT_FLOAT_EQ(eduiCameraGetDistance(), -0.5f);
}

// With the toolkit's pointer on, left Alt held and the wheel turned, the
// camera zooms: the wheel comes through the pointer's host as the mouse
// movements do.
TEST_F(EditorCameraTest, TheWheelZoomsThroughThePointersHostWithAlt) {
    static int alt = 0;
    static f32 wheel = 0.0f;
    const eduiPointerHost saved = *eduiPointerGetHost();
    const eduiPointerHost host = {[](f32* x, f32* y) { *x = *y = 0.5f; }, [](f32, f32) {}, [](int) {},
                                  [] { return alt; }, [] { return 0u; }, [] { return 0.0f; }, [] { return 0.0f; },
                                  [] { return wheel; }};
    eduiPointerSetHost(&host);
    eduiPointerSetMode(1);
    eduiCameraReset();
    wheel = 10.0f;
    eduiCameraUpdate(nullptr, 1.0f / 60.0f);  // no Alt: nothing
    EXPECT_FLOAT_EQ(eduiCameraGetDistance(), -2.0f);
    alt = 1;
    eduiCameraUpdate(nullptr, 1.0f / 60.0f);
    // 10 x 4.0 x 0.0078125 x (2 x 0.1 + 0.01) further out.
    EXPECT_FLOAT_EQ(eduiCameraGetDistance(), -2.0f - 40.0f * 0.0078125f * 0.21f);
    wheel = -1000.0f;
    eduiCameraUpdate(nullptr, 1.0f / 60.0f);
    EXPECT_FLOAT_EQ(eduiCameraGetDistance(), -0.5f);  // in no nearer than the minimum
    alt = 0;
    wheel = 0.0f;
    eduiPointerSetMode(0);
    eduiPointerSetHost(&saved);
}

}  // namespace
