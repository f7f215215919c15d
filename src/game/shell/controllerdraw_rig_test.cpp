// The controller screen drawn on the whole renderer with the shader
// library: a dialog over the notice darkening reaches the headless device as
// blended strips, and on the OpenGL device the darkening, a dialog box and a
// line of 3D text show where they lie.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "game/shell/controllerdialog.h"
#include "game/shell/controllerscreen.h"
#include "game/shell/gamemain.h"
#include "game/shell/gamepaths.h"
#include "game/shell/shellhooks.h"
#include "platform/d3d9/d3d9gl_testkit.h"
#include "vx2api/shaderbuilder/shaderdraw_testkit.h"
#include "vx2api/vx3d/pc/vxrenderer_testkit.h"
#include "vx2api/vx3d/pc/vxtex_pc.h"
#include "vx2api/vx3d/vxfont.h"
#include "vx2api/vx3d/vxfontprint.h"
#include "vx2api/vxcore/vxlowheap.h"

namespace {

constexpr u32 kSize = 64;
constexpr u32 kClear = 0xFFFFFFFFu;

struct Channels {
    int r, g, b;
};
Channels Split(u32 c) { return {(int)((c >> 16) & 0xFF), (int)((c >> 8) & 0xFF), (int)(c & 0xFF)}; }

// The screen's resources on the whole renderer (the rig's device, the
// shader library): the built-in font as the game's main font, the screen's
// materials and font copies, a default camera. Torn down before the rig.
class ScreenOnRig {
public:
    explicit ScreenOnRig(VxRenderRig& rig) {
        VxLowArena& memory = rig.Memory();
        VxTexInit(&memory.cursor, 64, memory.End());
        g_overlayFont = VxTestFontStart(memory);
        ShellClearAllHooks();
        ControllerScreenReset();
        ControllerNoticeReset();
        ControllerDialogsClear();
        ControllerResourcesInit(&memory.cursor, memory.End());
        VxDynMaterialUpdate();
        VxCamera camera;
        VxCameraSetDefaults(&camera);
        VxCameraSet(&camera);
    }
    ~ScreenOnRig() {
        ControllerDialogsClear();
        ControllerResourcesReset();
        VxFontShutdown();
        g_overlayFont = nullptr;
        VxTestTexturesShutdown();  // the font's texture holds the device
    }
    // The darkening in full and, when asked, a dialog box without texts a
    // unit in front of the camera, recorded as the frame's one stage.
    static s32 DialogStage(bool box) {
        ControllerDialogsClear();
        g_controllerNotice.overlay = g_controllerNotice.overlayTarget = 1.0f;
        if (box) {
            EXPECT_EQ(ControllerDialogOpen(-1, -1, -1, -1, -1, 0, nullptr, nullptr, 0.8f, 0.7f), 0);
            ControllerDialogsUpdate(1.0f, 0);
        }
        ControllerDialogsDraw(0.0f);
        VxRenderStageReset(1);
        return VxDisplayStageSnapshot();
    }
    // Draws a stage over a cleared target.
    static void Draw(s32 stage, u32 clear) {
        VxPcDev.device->BeginScene();
        d3dClear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, clear, 1.0f, 0);
        VxDisplayScenesRun(stage);
        VxPcDev.device->EndScene();
        VxDisplayFrameFlip();
    }
};

class ControllerDeviceTest : public VxDeviceTest {};

TEST_F(ControllerDeviceTest, ADialogOverTheDarkeningReachesTheDeviceAsBlendedStrips) {
    VxRenderRig rig;
    ASSERT_TRUE(rig.Start(4, 640, 480)) << rig.why;
    ScreenOnRig screen(rig);
    ASSERT_NE(g_controllerResources.panelMaterial, nullptr);
    EXPECT_GT(g_controllerResources.panelMaterial->attributes.vertexProgram, 0);
    EXPECT_GT(g_controllerResources.barMaterial->attributes.vertexProgram, 0);
    const s32 stage = ScreenOnRig::DialogStage(true);
    ClearLog();
    ScreenOnRig::Draw(stage, 0xFF000000u);
    const std::vector<std::string> log = Log();
    std::vector<std::string> draws;
    for (const D3dCallRecord& r : *D3dHeadlessCallLog(VxPcDev.device))
        if (r.text.compare(0, 4, "Draw") == 0) {
            draws.push_back(r.text);
            EXPECT_EQ(r.result, D3D_OK) << r.text;
        }
    // The darkening, then the box's two panels over it, each a strip of two
    // triangles.
    EXPECT_EQ(draws, std::vector<std::string>(3, "DrawPrimitiveUP(5, 2, data, 24)"));
    // Before the first: a program bound, alpha blending on, depth test off.
    auto first = [&](const std::string& text) {
        for (size_t i = 0; i < log.size(); ++i)
            if (log[i] == text) return (int)i;
        return -1;
    };
    int draw = -1;
    for (size_t i = 0; i < log.size() && draw < 0; ++i)
        if (log[i].compare(0, 4, "Draw") == 0) draw = (int)i;
    int program = -1;
    for (size_t i = 0; i < log.size() && program < 0; ++i)
        if (log[i].compare(0, 16, "SetVertexShader(") == 0) program = (int)i;
    ASSERT_GE(draw, 0);
    EXPECT_GE(program, 0);
    EXPECT_LT(program, draw);
    const int blend = first("SetRenderState(" + std::to_string(D3DRS_ALPHABLENDENABLE) + ", 1)");
    const int noDepth = first("SetRenderState(" + std::to_string(D3DRS_ZENABLE) + ", 0)");
    EXPECT_GE(blend, 0);
    EXPECT_LT(blend, draw);
    EXPECT_GE(noDepth, 0);
    EXPECT_LT(noDepth, draw);
}

TEST(ControllerScreenGl, TheDarkeningADialogBoxAndALineOfTextShowWhereTheyLie) {
    D3dSetObjectMemory(VxLowHeapAlloc, VxLowHeapFree);
    GL_DEVICE_OR_SKIP(gl, kSize, kSize);
    VxPcDevUseGl(gl);
    std::vector<u32> dark, boxed, text;
    {
        VxRenderRig rig;
        ASSERT_TRUE(rig.Start(4, kSize, kSize)) << rig.why;
        ScreenOnRig screen(rig);
        ASSERT_NE(g_controllerResources.barMaterial, nullptr);
        auto frame = [&](bool box, std::vector<u32>* pixels) {
            ScreenOnRig::Draw(ScreenOnRig::DialogStage(box), kClear);
            ASSERT_TRUE(gltest::ReadTarget(gl.dev, pixels));
        };
        frame(false, &dark);
        frame(true, &boxed);
        // A line of text in 3D with the panel font, white on black.
        ControllerTextPrint(g_controllerResources.panelFont, &VxMtxIdentity, 0.0f, 0.0f, 1.0f, 6.0f, 0x80FFFFFFu, 0x40,
                            "MM", false);
        VxRenderStageReset(1);
        ScreenOnRig::Draw(VxDisplayStageSnapshot(), 0xFF000000u);
        ASSERT_TRUE(gltest::ReadTarget(gl.dev, &text));
    }
    VxPcDev = VxPcDevice{};
    ASSERT_EQ(dark.size(), kSize * kSize);
    ASSERT_EQ(boxed.size(), kSize * kSize);
    auto at = [](const std::vector<u32>& p, u32 x, u32 y) { return p[(size_t)y * kSize + x]; };
    char seen[64];
    // The darkening greys the white screen evenly, and leaves it lighter
    // than black.
    const Channels corner = Split(at(dark, 2, 2));
    std::snprintf(seen, sizeof seen, "%08X %08X", at(dark, 2, 2), at(dark, 32, 32));
    EXPECT_LT(corner.r, 0xE0) << seen;
    EXPECT_GT(corner.r, 0x20) << seen;
    EXPECT_NEAR(corner.r, corner.b, 2) << seen;
    EXPECT_TRUE(gltest::Near(at(dark, 2, 2), at(dark, 61, 61), 2)) << seen;
    EXPECT_TRUE(gltest::Near(at(dark, 2, 2), at(dark, 32, 32), 2)) << seen;
    // The box covers the middle in the in-game palette's warm inner colour
    // (more red than blue), over the darkening; immediate colours are stored
    // red first, so its red reads back in the blue channel. The corners stay
    // as the darkening left them.
    const Channels box = Split(at(boxed, 32, 32));
    std::snprintf(seen, sizeof seen, "%08X", at(boxed, 32, 32));
    EXPECT_GT(box.b, box.r + 0x20) << seen;
    EXPECT_GT(box.b, corner.b) << seen;
    EXPECT_TRUE(gltest::Near(at(boxed, 2, 2), at(dark, 2, 2), 2));
    EXPECT_TRUE(gltest::Near(at(boxed, 61, 2), at(dark, 61, 2), 2));
    // The text lights pixels only around the middle, where its line lies
    // (0.32 units high at a unit's distance, about 26 pixels, and as wide).
    ASSERT_EQ(text.size(), kSize * kSize);
    int lit = 0, stray = 0;
    for (u32 y = 0; y < kSize; ++y)
        for (u32 x = 0; x < kSize; ++x) {
            if ((at(text, x, y) & 0xFFFFFF) == 0) continue;
            ++lit;
            const int dx = (int)x - 32, dy = (int)y - 32;
            if (dx < -20 || dx > 20 || dy < -17 || dy > 17) ++stray;
        }
    EXPECT_GT(lit, 60) << lit;
    EXPECT_EQ(stray, 0);
}

}  // namespace
