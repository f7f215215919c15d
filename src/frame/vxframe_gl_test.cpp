// The whole start-up on the OpenGL device in an SDL window (SDL's offscreen
// driver, Mesa's software renderer), then frames through the frame bracket:
// what a frame records is drawn and presented, and reads back.
#include <cstdlib>
#include <vector>

#include "frame/frame_testkit.h"
#include "platform/d3d9/d3d9gl_testkit.h"
#include "vx2api/vx3d/pc/vxrenderstage.h"
#include "vx2api/vx3d/vxstage.h"
#include "vx2api/vx3d/vxviewport.h"

namespace {

using frametest::EngineTest;

class FrameGlTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        gltest::UseOffscreenOpenGl();
        VxPc.showCommand = OS_SW_SHOWNORMAL;
    }
    void TearDown() override {
        EngineTest::TearDown();
        D3dSetBackend(D3D_BACKEND_DEFAULT);
        OsBackendForce(-1);
    }
};

u32 Pixel(const std::vector<u32>& pixels, u32 width, u32 x, u32 y) { return pixels[(size_t)y * width + x]; }

TEST_F(FrameGlTest, AFramesClearedStageIsPresentedOnTheScreen) {
    ASSERT_EQ(VxPcInit(&cursor_, &end_, 0, 0), 1);
    GL_OPENED_OR_SKIP(VxPcDev.device && VxPcDev.device->GetBackend() == D3D_BACKEND_OPENGL,
                      "the start-up's device is not on the OpenGL backend");
    gltest::LeakCheckBeforeDriverExit();
    // Stage colours are the engine's words: alpha, blue, green, red.
    for (u32 engineColour : {0xFF2060C0u, 0xFFC04010u}) {
        const u32 colour =
            0xFF000000u | (engineColour & 0xFF) << 16 | (engineColour & 0xFF00) | (engineColour >> 16 & 0xFF);
        VxFrameBegin();
        VxRenderStageBegin(0, 0, 0);
        VxRenderClear(VX_CLEAR_COLOUR | VX_CLEAR_DEPTH | VX_CLEAR_STENCIL, engineColour, 1.0f);
        VxRenderStageEnd();
        VxFrameEnd();
        std::vector<u32> pixels;
        u32 width = 0;
        ASSERT_TRUE(gltest::ReadTarget(VxPcDev.device, &pixels, &width));
        ASSERT_GT(width, 0u);
        const u32 height = (u32)(pixels.size() / width);
        for (u32 y : {1u, height / 2, height - 2})
            for (u32 x : {1u, width / 2, width - 2})
                EXPECT_TRUE(gltest::Near(Pixel(pixels, width, x, y), colour, 3))
                    << std::hex << Pixel(pixels, width, x, y) << " at " << std::dec << x << "," << y;
    }
}

}  // namespace
