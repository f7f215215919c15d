// Screen primitives drawn onto the OpenGL device (SDL's offscreen driver,
// Mesa's software renderer) under a camera that looks at the world from
// elsewhere: the rectangle lands where its virtual-screen corners say,
// whatever the camera.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#define BM_DATA_DIR BM_TESTDATA_DIR "/../data"
#include "vx2api/vx3d/pc/vxgl2d_testkit.h"
#include "vx2api/vx3d/pc/vxgobj.h"
#include "vx2api/vx3d/pc/vxmaterial.h"

namespace {

constexpr u32 kWidth = 640, kHeight = 448;  // two pixel rows a virtual row

u32 At(const std::vector<u32>& p, u32 x, u32 y) { return p[(size_t)y * kWidth + x] & 0xFFFFFF; }
bool White(u32 c) { return ((c >> 16) & 0xFF) > 0x40 && ((c >> 8) & 0xFF) > 0x40 && (c & 0xFF) > 0x40; }

// A flat material as the GUI makes its own: no culling, no depth test,
// no blending, its layer colour white.
VxMaterial* Flat() {
    VxMaterial* m = VxMaterialAlloc(1);
    if (!m) return nullptr;
    m->renderFlags = (m->renderFlags & ~0xFFFFu) | 2u << 12 | 3u << 14;
    m->diffuse[0] = m->diffuse[1] = m->diffuse[2] = 1.0f;
    m->alpha = 1.0f;
    VxMaterialSetAttrWord(&m->attributes, 240, 0xFFFFFFFFu);
    VxMaterialUpdate(m);
    return m;
}

TEST(ScreenPrimGl, TheCameraMovesTheWorldButNotTheScreen) {
    VxLowDeviceObjects low;
    GL_DEVICE_OR_SKIP(g, kWidth, kHeight);
    char dir[] = "/tmp/bmscreenprimXXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    // The identity, and a game camera: five units behind a point one unit
    // up, with the five projection terms a 0.75-radian view gives.
    VuMtx behind = VxMtxIdentity;
    behind.m[13] = -1.0f;
    behind.m[14] = 5.0f;
    VuMtx perspective{};
    perspective.m[0] = 1.90611f;
    perspective.m[5] = 2.54147f;
    perspective.m[10] = 1.000015f;
    perspective.m[11] = 1.0f;
    perspective.m[14] = -0.15f;
    struct Case {
        const char* name;
        VuMtx view, projection;
    } cases[] = {{"the identity", VxMtxIdentity, VxMtxIdentity}, {"a game camera", behind, perspective}};
    for (const Case& c : cases) {
        VxGl2DStage stage;
        ASSERT_TRUE(stage.Start(g, dir, kWidth, kHeight));
        stage.view = c.view;
        stage.projection = c.projection;
        VxMaterial* flat = Flat();
        ASSERT_NE(flat, nullptr);
        // A white rectangle over (40, 40) to (200, 100) of the virtual
        // screen: pixels 40 to 200 across, 80 to 200 down.
        VxRndrBeginPrim2D(VX_PRIM_RECTANGLES, 0, flat);
        VxRndrSetVertexColour(0xFFFFFFFFu);
        VxRndrAddVertex2D(40, 40, 0);
        VxRndrSetVertexColour(0xFFFFFFFFu);
        VxRndrAddVertex2D(200, 100, 0);
        VxRndrEndPrim();
        stage.Frame();
        std::vector<u32> pixels;
        ASSERT_TRUE(gltest::ReadTarget(g.dev, &pixels));
        ASSERT_EQ(pixels.size(), (size_t)kWidth * kHeight);
        int inside = 0, outside = 0;
        for (u32 y = 0; y < kHeight; ++y)
            for (u32 x = 0; x < kWidth; ++x) {
                const bool in = x >= 42 && x < 198 && y >= 82 && y < 198;
                const bool near = x >= 38 && x < 202 && y >= 78 && y < 202;
                const bool white = White(At(pixels, x, y));
                if (in && white) ++inside;
                if (!near && white) ++outside;
            }
        EXPECT_EQ(inside, 156 * 116) << c.name;
        EXPECT_EQ(outside, 0) << c.name;
    }
    std::filesystem::remove_all(dir);
}

}  // namespace
