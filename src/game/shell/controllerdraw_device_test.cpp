// The controller screen's dialog box over the notice darkening, drawn with
// the shader library's programs on the headless device: the display scenes
// turn it into three alpha-blended strips without depth test.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/shell/controllerdialog.h"
#include "game/shell/controllerscreen.h"
#include "game/shell/gamemain.h"
#include "game/shell/shellhooks.h"
#include "vx2api/shaderbuilder/shaderdraw_testkit.h"
#include "vx2api/vx3d/pc/vxtex_pc.h"
#include "vx2api/vx3d/vxfont.h"
#include "vx2api/vx3d/vxfontprint.h"

namespace {

// Builds textures, the built-in font and the screen's resources in the rig's arena, then records a
// single dialog frame and replays it between BeginScene and EndScene. The device's call log, read
// as text, is what gets checked. It is emptied after recording and before the replay, so calls
// made during set-up don't count.
class ControllerDeviceTest : public VxDeviceTest {};

TEST_F(ControllerDeviceTest, ADialogOverTheDarkeningReachesTheDeviceAsBlendedStrips) {
    VxRenderRig rig;
    ASSERT_TRUE(rig.Start(4, 640, 480)) << rig.why;
    VxLowArena& memory = rig.Memory();
    VxTexInit(&memory.cursor, 64, memory.End());
    VxFontShutdown();
    VxFontPrintReset();
    VxFontInit(&memory.cursor, memory.End());
    // Set before ControllerResourcesInit, which makes the screen's own fonts as copies of this
    // one.
    g_overlayFont = VxFontGetCurrent();
    ShellClearAllHooks();
    ControllerScreenReset();
    ControllerNoticeReset();
    ControllerDialogsClear();
    ControllerResourcesInit(&memory.cursor, memory.End());
    VxDynMaterialUpdate();
    ASSERT_NE(g_controllerResources.panelMaterial, nullptr);
    EXPECT_GT(g_controllerResources.panelMaterial->attributes.vertexProgram, 0);
    EXPECT_GT(g_controllerResources.barMaterial->attributes.vertexProgram, 0);
    VxCamera camera;
    VxCameraSetDefaults(&camera);
    VxCameraSet(&camera);
    // The current value and its target are set together because the draw below gets a time step of
    // zero, which would leave no time to ease in.
    g_controllerNotice.overlay = g_controllerNotice.overlayTarget = 1.0f;
    // With -1 for each text and button the box has no glyphs to draw, so only panels add to the
    // count of three.
    ASSERT_EQ(ControllerDialogOpen(-1, -1, -1, -1, -1, 0, nullptr, nullptr, 0.8f, 0.7f), 0);
    ControllerDialogsUpdate(1.0f, 0);
    ControllerDialogsDraw(0.0f);
    VxRenderStageReset(1);
    const s32 stage = VxDisplayStageSnapshot();
    ClearLog();
    VxPcDev.device->BeginScene();
    VxDisplayScenesRun(stage);
    VxPcDev.device->EndScene();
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
        // The -1 for "not found" is less than any draw index, so each order check below is paired
        // with a check for at least 0.
        return -1;
    };
    int draw = -1;
    for (size_t i = 0; i < log.size() && draw < 0; ++i)
        if (log[i].compare(0, 4, "Draw") == 0) draw = (int)i;
    int program = -1;
    // The 16 characters include the bracket, which keeps SetVertexShaderConstantF from matching.
    for (size_t i = 0; i < log.size() && program < 0; ++i)
        if (log[i].compare(0, 16, "SetVertexShader(") == 0) program = (int)i;
    ASSERT_GE(draw, 0);
    EXPECT_GE(program, 0);
    EXPECT_LT(program, draw);
    // The log holds the state's number, so the text sought is "SetRenderState(27, 1)".
    const int blend = first("SetRenderState(" + std::to_string(D3DRS_ALPHABLENDENABLE) + ", 1)");
    const int noDepth = first("SetRenderState(" + std::to_string(D3DRS_ZENABLE) + ", 0)");
    EXPECT_GE(blend, 0);
    EXPECT_LT(blend, draw);
    EXPECT_GE(noDepth, 0);
    EXPECT_LT(noDepth, draw);
    ControllerDialogsClear();
    ControllerResourcesReset();
    VxFontShutdown();
    g_overlayFont = nullptr;
    // The font's texture holds the device.
    for (VxTexId id = 1; id <= (VxTexId)VxTexSlotCount(); ++id) {
        // Ids start at 1, and a slot may have no record.
        VxTexture* r = VxTexGetRecord(id);
        if (r && r->refs >= 0) VxTexDestroyDevice(r);
    }
    VxTexShutdown();
}

}  // namespace
