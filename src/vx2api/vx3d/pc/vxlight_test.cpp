/*
 * Checks the lighting setters by reading back what they leave in two globals, VxRndrState and
 * VxRndrLights. Ambient and directional calls are followed into the render-state block, where
 * colours arrive halved and directions arrive rotated by the camera view; the specular call is
 * followed into VxRndrLights. Both globals outlive a test, so the fixture resets them and detaches
 * the camera before each one.
 */
#include "vx2api/vx3d/pc/vxlight.h"

#include <gtest/gtest.h>

#include <cstring>

#include "vx2api/vx3d/pc/vx3d_testkit.h"
#include "vx2api/vx3d/pc/vxrndr.h"
#include "vx2api/vxmath/vxtrig.h"

namespace {

VuMtx g_view;
const VuMtx* View() { return &g_view; }

class LightTest : public VxReportTest {
protected:
    void SetUp() override {
        VxReportTest::SetUp();
        VxSineTableInit();
        VxRndrSetCameraSource(nullptr);
        VxRenderStateInit();
        VxRndrLights = VxRndrLighting{};
    }
    void TearDown() override {
        // The camera source is a local of the test that sets it, so it is detached before later
        // code can ask for a view.
        VxRndrSetCameraSource(nullptr);
        VxReportTest::TearDown();
    }
};

void ExpectVec(const VxVec& v, f32 x, f32 y, f32 z) {
    EXPECT_NEAR(v.x, x, 1e-5f);
    EXPECT_NEAR(v.y, y, 1e-5f);
    EXPECT_NEAR(v.z, z, 1e-5f);
}

TEST_F(LightTest, AmbientIsStoredAtHalfStrength) {
    VxVec c{1.0f, 0.5f, 0.0f};
    EXPECT_EQ(VxRndrSetAmbientColour(&c), 1);
    ExpectVec(VxRndrState.ambient, 0.5f, 0.25f, 0.0f);
    ExpectVec(VxRndrLights.currentAmbient, 1.0f, 0.5f, 0.0f);
    VxVec d{0.2f, 0.2f, 0.2f};
    EXPECT_EQ(VxRndrSetAmbientLight(&d), 1);  // the current ambient is not this one's
    ExpectVec(VxRndrState.ambient, 0.1f, 0.1f, 0.1f);
    ExpectVec(VxRndrLights.currentAmbient, 1.0f, 0.5f, 0.0f);
    // The first three components take the ambient colour path, so 0.4 is kept whole in
    // currentAmbient and stored as 0.2, while w goes unscaled to ambientLevel. The call returns 0
    // even when it succeeds.
    VxVec4 level{0.4f, 0.6f, 0.8f, 0.25f};
    EXPECT_EQ(VxRndrApplyLevelAmbient(&level), 0);
    EXPECT_FLOAT_EQ(VxRndrState.ambientLevel, 0.25f);
    ExpectVec(VxRndrState.ambient, 0.2f, 0.3f, 0.4f);
    ExpectVec(VxRndrLights.currentAmbient, 0.4f, 0.6f, 0.8f);
}

TEST_F(LightTest, DirectionsTurnIntoViewSpaceUnnormalised) {
    // Lengths of 2, 3 and 1 expose any normalising: the second direction must still have length 3
    // after the turn.
    const VxVec dirs[3] = {{2, 0, 0}, {0, 0, 3}, {0, -1, 0}};
    const VxVec cols[3] = {{1, 1, 1}, {0.5f, 0, 1}, {0, 0.2f, 0}};
    // With no camera the view is the identity: directions stay, colours halve.
    EXPECT_EQ(VxRndrSetDirectionalLights(&dirs[0], &cols[0], &dirs[1], &cols[1], &dirs[2], &cols[2]), 1);
    for (int i = 0; i < 3; ++i) {
        ExpectVec(VxRndrState.lightDirection[i], dirs[i].x, dirs[i].y, dirs[i].z);
        ExpectVec(VxRndrState.lightColour[i], cols[i].x / 2, cols[i].y / 2, cols[i].z / 2);
    }
    // A camera turned a quarter about Y and moved: only its rotation applies.
    VxMtxSetRotateY(&g_view, 16384);
    // A translation of 50, 60, 70 leaking into the directions would break the length check below.
    g_view.m[12] = 50, g_view.m[13] = 60, g_view.m[14] = 70;
    VxRndrCameraSource source{View, nullptr, nullptr, nullptr, nullptr, nullptr};
    VxRndrSetCameraSource(&source);
    VxRndrSetDirectionalLights(&dirs[0], &cols[0], &dirs[1], &cols[1], &dirs[2], &cols[2]);
    for (int i = 0; i < 3; ++i) {
        VxVec want;
        VxVecMtxRotate(&want, &dirs[i], &g_view);
        ExpectVec(VxRndrState.lightDirection[i], want.x, want.y, want.z);
        EXPECT_NEAR(VxVecLength(&VxRndrState.lightDirection[i]), VxVecLength(&dirs[i]), 1e-4f);
    }
    // Light 0 points along X with z at 0, so a nonzero z shows that the view's rotation was
    // applied.
    EXPECT_NE(VxRndrState.lightDirection[0].z, 0.0f);
    // A missing light sets nothing.
    VxVec before = VxRndrState.lightDirection[0];
    // Light 1 lacks its direction. The pointers are checked in a loop of their own, which warns
    // and returns at the first missing one, before any light is written.
    EXPECT_EQ(VxRndrSetDirectionalLights(&dirs[0], &cols[0], nullptr, &cols[1], &dirs[2], &cols[2]), 0);
    ExpectVec(VxRndrState.lightDirection[0], before.x, before.y, before.z);
    EXPECT_EQ(reports_.size(), 1u);
}

TEST_F(LightTest, TheSpecularLightKeepsItsValuesWhenSwitchedOff) {
    VxVec d{0, 1, 0};
    VxVec4 c{1, 0.5f, 0.25f, 1};
    VxRndrSetSpecularLight(&d, &c);
    EXPECT_EQ(VxRndrLights.specular.directionOn, 1u);
    EXPECT_EQ(VxRndrLights.specular.colourOn, 1u);
    VxRndrSetSpecularLight(nullptr, nullptr);
    EXPECT_EQ(VxRndrLights.specular.directionOn, 0u);
    EXPECT_EQ(VxRndrLights.specular.colourOn, 0u);
    ExpectVec(VxRndrLights.specular.direction, 0, 1, 0);
    EXPECT_FLOAT_EQ(VxRndrLights.specular.colour.y, 0.5f);
}

// Every lighting setter but the specular one changes the lights part.
TEST_F(LightTest, SettersMarkTheLightsPart) {
    VxVec v{1, 1, 1};
    VxVec4 v4{1, 1, 1, 1};
    struct Case {
        const char* what;
        void (*set)(const VxVec*, const VxVec4*);
        int changes;
    };
    const Case cases[] = {
        {"ambient light", [](const VxVec* a, const VxVec4*) { VxRndrSetAmbientLight(a); }, 1},
        {"ambient colour", [](const VxVec* a, const VxVec4*) { VxRndrSetAmbientColour(a); }, 1},
        {"level ambient", [](const VxVec*, const VxVec4* b) { VxRndrApplyLevelAmbient(b); }, 1},
        {"directional", [](const VxVec* a, const VxVec4*) { VxRndrSetDirectionalLights(a, a, a, a, a, a); }, 1},
        {"specular", [](const VxVec* a, const VxVec4* b) { VxRndrSetSpecularLight(a, b); }, 0},
    };
    for (const Case& c : cases) {
        VxRndrState.lightsSnapshot = (VxLightsSnapshot*)(uintptr_t)0x1000;  // a stale cache
        const u16 lights = VxRndrState.rev.lights;
        const u32 global = VxRndrState.rev.global;
        c.set(&v, &v4);
        // The sum is computed as int, so the cast brings back the counter's 16-bit wrap: 65535
        // plus 1 must compare equal to 0.
        EXPECT_EQ(VxRndrState.rev.lights, (u16)(lights + c.changes)) << c.what;
        EXPECT_EQ(VxRndrState.rev.global, global + c.changes) << c.what;
        EXPECT_EQ(VxRndrState.lightsSnapshot.Get() == nullptr, c.changes == 1) << c.what;
    }
    // The specular case runs last and leaves the made-up pointer in place, so it is cleared before
    // other code can follow it.
    VxRndrState.lightsSnapshot = nullptr;
}

}  // namespace
