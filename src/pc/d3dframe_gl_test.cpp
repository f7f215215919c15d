// The frame start on the OpenGL device in an SDL window (SDL's offscreen
// driver, Mesa's software renderer), the device made by the PC layer's own
// start-up: what is drawn after it is read back.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "pc/d3dcalls.h"
#include "pc/d3dcore.h"
#include "pc/pc_testkit.h"
#include "pc/pcgl_testkit.h"
#include "platform/d3d9/d3d9gl_testkit.h"

namespace {

class FrameGlTest : public PcTest {
protected:
    void TearDown() override {
        if (VxPcDev.d3d) {
            VxPcReleaseDeviceResources();
            VxPcDeviceRelease();
        }
        if (VxPc.mainWindow) OsWindowDestroy(VxPc.mainWindow);
        VxPc.mainWindow = nullptr;
        OsWindowClassUnregisterAll();
        D3dSetBackend(D3D_BACKEND_DEFAULT);
        PcTest::TearDown();
    }
    bool Open(std::string* why) { return PcOpenGlDevice("FrameGlTest", 64, 64, why); }
};

// After the frame start a shape marked in the stencil masks what follows:
// the frame start leaves the depth-stencil surface bound and usable.
TEST_F(FrameGlTest, StencilWorksAfterTheFrameStart) {
    std::string why;
    GL_OPENED_OR_SKIP(Open(&why), why);
    D3d9Device* dev = VxPcDev.device;
    D3d9VertexDeclaration* decl = nullptr;
    ASSERT_EQ(dev->CreateVertexDeclaration(gltest::ScreenElements(), &decl), D3D_OK);
    VxPcBeginFrame();
    const u32 w = VxPcScreenWidth(), h = VxPcScreenHeight();
    ASSERT_GE(w, 16u);
    ASSERT_GE(h, 16u);
    d3dClear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL, 0xFF000000u, 1.0f, 0);
    d3dSetVertexDeclaration(decl);
    d3dSetVertexShader(nullptr);
    d3dSetPixelShader(nullptr);
    d3dSetRenderState(D3DRS_LIGHTING, 0);
    d3dSetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    d3dSetRenderState(D3DRS_ZENABLE, 0);
    d3dSetRenderState(D3DRS_ALPHABLENDENABLE, 0);
    d3dSetRenderState(D3DRS_ALPHATESTENABLE, 0);
    d3dSetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG2);
    d3dSetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG2);
    gltest::ScreenVertex q[6];
    // Mark the left half with 1, colour writes off.
    d3dSetRenderState(D3DRS_STENCILENABLE, 1);
    d3dSetRenderState(D3DRS_STENCILFUNC, D3DCMP_ALWAYS);
    d3dSetRenderState(D3DRS_STENCILREF, 1);
    d3dSetRenderState(D3DRS_STENCILMASK, 0xFF);
    d3dSetRenderState(D3DRS_STENCILWRITEMASK, 0xFF);
    d3dSetRenderState(D3DRS_STENCILPASS, D3DSTENCILOP_REPLACE);
    d3dSetRenderState(D3DRS_COLORWRITEENABLE, 0);
    gltest::Quad(q, 0, 0, (f32)w / 2, (f32)h, 0xFFFFFFFFu);
    ASSERT_EQ(d3dDrawPrimitiveUP(D3DPT_TRIANGLELIST, 2, q, sizeof q[0]), D3D_OK);
    // Green over the whole target where the stencil holds 1.
    d3dSetRenderState(D3DRS_COLORWRITEENABLE, 0xF);
    d3dSetRenderState(D3DRS_STENCILPASS, D3DSTENCILOP_KEEP);
    d3dSetRenderState(D3DRS_STENCILFUNC, D3DCMP_EQUAL);
    gltest::Quad(q, 0, 0, (f32)w, (f32)h, 0xFF00FF00u);
    ASSERT_EQ(d3dDrawPrimitiveUP(D3DPT_TRIANGLELIST, 2, q, sizeof q[0]), D3D_OK);
    d3dSetRenderState(D3DRS_STENCILENABLE, 0);
    VxPcEndScene();
    std::vector<u32> px;
    ASSERT_TRUE(gltest::ReadTarget(dev, &px));
    d3dSetVertexDeclaration(nullptr);
    d3dRelease(&decl);
    ASSERT_EQ(px.size(), (size_t)w * h);
    EXPECT_EQ(px[(h / 2) * w + w / 4], 0xFF00FF00u);
    EXPECT_EQ(px[(h / 2) * w + 3 * w / 4], 0xFF000000u);
}

}  // namespace
