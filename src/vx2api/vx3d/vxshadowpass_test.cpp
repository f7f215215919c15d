// The shadow maps' part of the shadow pass: its targets, and the maps of the
// queued active sets rendered into them.
#include "vx2api/vx3d/vxshadowpass.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "vx2api/vx3d/pc/vx3d_testkit.h"
#include "vx2api/vx3d/pc/vxbuiltin.h"
#include "vx2api/vx3d/pc/vxdraw.h"
#include "vx2api/vx3d/pc/vxrndr.h"
#include "vx2api/vx3d/vxcamera.h"
#include "vx2api/vx3d/vxshadowmap.h"
#include "vx2api/vx3d/vxviewport.h"
#include "vx2api/vxmath/vxtrig.h"

namespace {

class ShadowPass : public VxDeviceTest {
protected:
    void SetUp() override {
        VxDeviceTest::SetUp();
        VxPcDev.present.backBufferWidth = 640;
        VxPcDev.present.backBufferHeight = 480;
        VxPcDev.present.backBufferFormat = D3DFMT_X8R8G8B8;
        VxSurfaceInitTable();
        VxSineTableInit();
        VxRndrViewportReset();
        VxRndrSetScreenSize(640, 480);
        VxRenderStateInit();
        VxCameraSystemInit();
        VxShadowMapPoolReset();
    }
    void TearDown() override {
        VxShadowPassReleaseSized(nullptr);
        VxShadowPassSetHooks(nullptr);
        VxShadowMapPoolReset();
        VxSurfaceShutdown();
        VxBuiltinShutdown();
        VxDeviceTest::TearDown();
    }
};

TEST_F(ShadowPass, MapsOfActiveSetsAreRenderedIntoTheirTargets) {
    VxShadowPassRegisterHooks();
    VxShadowPassCreateSized(nullptr, 640, 480);
    const VxShadowTargets* t = VxShadowPassTargets();
    ASSERT_NE(t->depth, nullptr);
    ASSERT_NE(t->colour[1], nullptr);
    EXPECT_EQ(t->depth->format, VX_SURFACE_D24S8);
    EXPECT_EQ(t->colour[0]->format, VX_SURFACE_R32F);
    EXPECT_EQ(VxSurfaceGetHeight(t->colour[0]), 2048u);
    EXPECT_EQ(t->depth->border, 0xFFFFFFFFu);

    VxCamera cam;
    VxCameraSetDefaults(&cam);
    VxCameraSet(&cam);
    VxShadowMapSet* on = VxShadowMapSetCreate();
    VxShadowMapSet* off = VxShadowMapSetCreate();
    const f32 splits[3] = {1, 10, 50};
    VxShadowMapSetFit(on, &cam, splits, 2);
    VxShadowMapSetFit(off, &cam, splits, 1);
    VxShadowMapSetActive(on, 1);
    VxScreenShadowPass pass{};
    pass.shadow.sets[0] = off;
    pass.shadow.sets[1] = on;
    pass.shadow.setCount = 2;
    ClearLog();
    VxShadowPassExecute(&pass);
    EXPECT_EQ(Log("SetViewport(0, 0, 640, 2048").size(), 2u);  // the active set's two maps
    EXPECT_EQ(Log("Clear(").size(), 2u);
    EXPECT_EQ(VxRndrGetDListTable(), VxRndrDListTable(VX_DLIST_MODE_NORMAL));
    // The light projection was fitted for each map at the render.
    EXPECT_NE(on->maps[1].lightViewProj.m[0], 1.0f);
    // A set that is not active is skipped: nothing at all is drawn.
    pass.shadow.sets[1] = nullptr;
    ClearLog();
    VxShadowPassExecute(&pass);
    EXPECT_TRUE(Log("Clear(").empty());

    VxShadowPassReleaseSized(nullptr);
    EXPECT_EQ(VxShadowPassTargets()->depth, nullptr);
}

}  // namespace
