// A GUI page drawn through the renderer onto the OpenGL device: a selected
// button, a slider whose bar an OnDraw action draws from its value, and a
// list whose selected item the pad moved; the pixels read back show each
// where the page puts it. With BM_GUI_SHOT set to a file name, a PNG of the
// frame is written there to look at.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "gameapi/gui/guibutton.h"
#include "gameapi/gui/guilist.h"
#include "gameapi/gui/guimanager.h"
#include "gameapi/gui/guiparts.h"
#include "gameapi/gui/guipartkeys.h"
#include "gameapi/gui/guirender.h"
#include "gameapi/gui/guiscript.h"
#include "gameapi/gui/guiscriptwriter.h"
#include "gameapi/gui/guiwindow.h"
#include "gameapi/gui/console.h"
#include "pc/vxpad.h"
#include "platform/d3d9/d3d9gl_testkit.h"
#include "platform/os/osfile.h"
#include "testsupport/pakwriter.h"
#include "testsupport/pngwriter.h"
#include "vx2api/shaderbuilder/shaderbuilder.h"
#include "vx2api/shaderbuilder/shaderuniforms.h"
#include "vx2api/shaderbuilder/vertexdecl.h"
#include "vx2api/vx3d/pc/vxbuiltin.h"
#include "vx2api/vx3d/pc/vxdlist_testkit.h"
#include "vx2api/vx3d/pc/vxdraw.h"
#include "vx2api/vx3d/pc/vxmaterial.h"
#include "vx2api/vx3d/pc/vxprim.h"
#include "vx2api/vx3d/pc/vxrndrhooks.h"
#include "vx2api/vx3d/pc/vxtex_pc.h"
#include "vx2api/vx3d/vxfont.h"
#include "vx2api/vx3d/vxfontprint.h"
#include "vx2api/vx3d/vxscreenshot.h"
#include "vx2api/vx3d/vxviewport.h"
#include "vx2api/vxcore/vxfile.h"
#include "vx2api/vxcore/vxlowheap.h"
#include "vx2api/vxmath/vxtrig.h"

namespace {

constexpr u32 kWidth = 640, kHeight = 448;

std::string Library() {
    const testsupport::Bytes b = testsupport::ReadFileBytes(std::string(BM_DATA_DIR) + "/shaders/vx2shaderlib.hlsl");
    return std::string(b.begin(), b.end());
}

struct LowObjects {
    LowObjects() { D3dSetObjectMemory(VxLowHeapAlloc, VxLowHeapFree); }
    ~LowObjects() { D3dSetObjectMemory(nullptr, nullptr); }
};

// The slider's bar, as a game's draw action would draw it: the filled part
// of the window, from the slider's value.
void SliderBar(GuiWindow* w, const GuiArg&) {
    GuiButtonPart* b = w->button;
    GuiManager* m = g_guiManager;
    if (!b || !m || b->sliderMax <= b->sliderMin) return;
    f32 f = (f32)(b->sliderValue - b->sliderMin) / (f32)(b->sliderMax - b->sliderMin);
    m->DrawIcon(0.0f, 0.0f, w->width * f, w->height, 0.0f, 0.0f, 1.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0x8000FF00u,
                m->solidMaterial);
}

std::string PageScript() {
    GuiScriptWriter s;
    s.Begin("Style").Name("Plain").Colour("BackgroundColour", 0x80FF8080).End();   // pale blue
    s.Begin("Style").Name("Lit").Colour("BackgroundColour", 0x800000FF).End();     // red
    s.Begin("Style").Name("Track").Colour("BackgroundColour", 0x80404040).End();   // grey
    s.Begin("Style").Name("Row").Colour("BackgroundColour", 0x80FF0000).End();     // blue
    s.Begin("Style").Name("RowLit").Colour("BackgroundColour", 0x8000FFFF).End();  // yellow
    s.Begin("Window").Name("Menu").Size(640, 480);
    s.Begin("Button").Name("Play").Position(40, 40).Size(160, 48).Line("Style", {"Plain", "Lit"})
        .Line("Action", {"Dummy"}).End();
    s.Begin("Button").Name("Volume").Position(40, 120).Size(320, 32).Line("Style", {"Track"})
        .Line("Slider", {"0", "10", "1"}).Event("OnDraw", "SliderBar").End();
    s.Begin("List").Name("Levels").Position(40, 200).Size(200, 150).Values("Space", {10});
    for (int i = 0; i < 3; ++i)
        s.Begin("Button").Name("Level" + std::to_string(i)).Size(200, 40).Line("Style", {"Row", "RowLit"})
            .Line("Action", {"Dummy"}).End();
    s.End();
    s.End();
    return s.Text();
}

TEST(GuiShot, APageWithAButtonASliderAndAListReadsBack) {
    LowObjects low;
    GL_DEVICE_OR_SKIP(g, kWidth, kHeight);
    VxPcDev = VxPcDevice{};
    VxPcDev.d3d = g.d3d;
    VxPcDev.device = g.dev;
    g.dev->GetDeviceCaps(&VxPcDev.caps);
    VxPcShaderLevel = 4;
    ShaderUniformsReset();

    VxLowArena arena(8u << 20);
    char tmpl[] = "/tmp/bmguishotXXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    const std::string dir = tmpl;
    VxFileInit();
    VxFileSetDataPath((dir + "/").c_str());
    OsPathCacheFlush();
    VxSineTableInit();
    VxTexInit(&arena.cursor, 64, arena.End());
    VxMaterialSystemInit(&arena.cursor, 64, arena.End());
    ASSERT_EQ(VxStreamInit(256 * 1024, &arena.cursor, arena.End()), 1);
    VxRenderStateInit();
    std::vector<u8> builderMemory(ShaderBuilderMemorySize());
    u8* bc = builderMemory.data();
    const std::string library = Library();
    ASSERT_NE(ShaderBuilderCreateFromText(&bc, bc + builderMemory.size(), library.data(), (s32)library.size(), 4, 0),
              nullptr);
    VxBuiltinMaterialSetsInit();
    VxTestBatch* list = (VxTestBatch*)(((uintptr_t)arena.cursor + 15) & ~(uintptr_t)15);
    arena.cursor = (u8*)(list + 1);
    new (list) VxTestBatch();
    list->Build();
    VxRndrSetImmediateDefaults(VxMaterialCreate(0, 1, 0), VxMaterialCreate(0, 1, 0), &list->batch);
    VxRndrSet2DCoordMode(0);

    // The GUI on the renderer's glue, with its parts, one page loaded.
    TheConsole().Reset();
    GuiSetRenderOps(nullptr);
    GuiPartsInstall();
    GuiSetSoundFn([](const char*) {});
    GuiManager* m = GuiManager::Create(3);
    ASSERT_NE(m, nullptr);
    GuiRegisterAction("SliderBar", SliderBar);
    VxPad pad{};
    pad.sticks[0] = pad.sticks[1] = pad.sticks[2] = pad.sticks[3] = 128;
    m->SetPad(&pad);
    {
        std::ofstream(dir + "/page.gui", std::ios::binary) << PageScript();
        OsPathCacheFlush();
    }
    ASSERT_EQ(m->Load(0, &arena.cursor, arena.End(), "page.gui", 0), 1);
    ASSERT_TRUE(m->OpenWindow("Menu", 1));
    auto tap = [&](u32 buttons) {
        pad.pressed = buttons;
        pad.buttons = buttons;
        m->Process(1.0f / 16.0f);
        pad.pressed = pad.buttons = 0;
        m->Process(1.0f / 16.0f);
    };
    m->Process(1.0f / 16.0f);
    for (int i = 0; i < 3; ++i) tap(kGuiPadRight);  // the slider to 3 of 10
    tap(kGuiPadDown);                               // the list's second row
    GuiWindow* volume = m->FindWindowInBanks("Volume");
    ASSERT_EQ(volume->button->sliderValue, 3);
    ASSERT_EQ(m->FindWindowInBanks("Levels")->list->selection, 1);
    m->Draw();
    // Frames as the frame draw would draw a 2D stage: clear, the identity
    // camera, the list; the screenshot module captures the frame tile by
    // tile into a BMP in the data folder.
    auto frame = [&] {
        D3dViewport vp{0, 0, kWidth, kHeight, 0.0f, 1.0f};
        g.dev->SetViewport(&vp);
        g.dev->BeginScene();
        g.dev->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000u, 1.0f, 0);
        VxRndrDrawHandlersReset();
        const f32 tint[4] = {1, 1, 1, 1};
        VxRndrGetHooks()->loadTint(tint);
        VxRndrLoadCamera(&VxMtxIdentity, &VxMtxIdentity);
        VxDisplayListRun(list->items, VxRndrDListTable(VX_DLIST_MODE_NORMAL));
        g.dev->EndScene();
    };
    int calls = 0;
    do {
        frame();
        ++calls;
    } while (VxScreenshot("guishot", 1.0f, 0, 0, 0, 0) && calls < 100);
    ASSERT_LT(calls, 100);
    OsPathCacheFlush();
    char host[OS_PATH_MAX];
    ASSERT_TRUE(OsPathResolve((dir + "/guishot0.bmp").c_str(), host, sizeof host));
    const testsupport::Bytes bmp = testsupport::ReadFileBytes(host);
    ASSERT_EQ(bmp.size(), 54u + kWidth * 3 * kHeight);
    std::vector<u32> pixels(kWidth * kHeight);
    for (u32 y = 0; y < kHeight; ++y)
        for (u32 x = 0; x < kWidth; ++x) {
            const u8* p = bmp.data() + 54 + (size_t)(kHeight - 1 - y) * kWidth * 3 + x * 3;
            pixels[y * kWidth + x] = 0xFF000000u | (u32)p[2] << 16 | (u32)p[1] << 8 | p[0];
        }
    if (const char* shot = std::getenv("BM_GUI_SHOT")) testsupport::PngWrite(shot, kWidth, kHeight, pixels);

    // A point of the virtual 640 x 480 screen on the 640 x 448 target.
    auto at = [&](f32 x, f32 y) { return pixels[(size_t)(y * kHeight / 480.0f) * kWidth + (size_t)x]; };
    auto rgb = [](u32 p, int* r, int* gr, int* b) {
        *r = (int)(p >> 16 & 0xFF);
        *gr = (int)(p >> 8 & 0xFF);
        *b = (int)(p & 0xFF);
    };
    struct Spot {
        const char* what;
        f32 x, y;
        int r, g, b;  // -1: dark (below 40), 1: bright (above 100)
    } spots[] = {
        {"the selected button, red", 120, 64, 1, -1, -1},
        {"the slider's bar, green", 60, 136, -1, 1, -1},
        {"the bar's end at 3 of 10", 130, 136, -1, 1, -1},
        {"the track past it, grey", 200, 136, 0, 0, 0},
        {"the first row, blue", 140, 220, -1, -1, 1},
        {"the selected second row, yellow", 140, 270, 1, 1, -1},
        {"the third row, blue", 140, 320, -1, -1, 1},
        {"the gap between rows", 140, 245, -1, -1, -1},
        {"the screen outside the page's windows", 500, 400, -1, -1, -1},
    };
    for (const Spot& s : spots) {
        int c[3];
        rgb(at(s.x, s.y), &c[0], &c[1], &c[2]);
        const int want[3] = {s.r, s.g, s.b};
        for (int k = 0; k < 3; ++k) {
            if (want[k] == 1) {
                EXPECT_GT(c[k], 100) << s.what << " channel " << k;
            } else if (want[k] == -1) {
                EXPECT_LT(c[k], 40) << s.what << " channel " << k;
            }
        }
        if (s.r == 0) {  // grey: the three channels alike, neither black nor bright
            EXPECT_GT(c[0], 20) << s.what;
            EXPECT_LT(c[0], 120) << s.what;
            EXPECT_NEAR(c[0], c[1], 4) << s.what;
            EXPECT_NEAR(c[1], c[2], 4) << s.what;
        }
    }
    // The bar ends at 3 tenths of the track (x 40 + 96 = 136): green just
    // before, grey just after.
    int r, gr, b;
    rgb(at(134, 136), &r, &gr, &b);
    EXPECT_GT(gr, 100);
    rgb(at(139, 136), &r, &gr, &b);
    EXPECT_LT(gr, 120);
    EXPECT_NEAR(r, gr, 4);

    GuiManager::Destroy();
    GuiSetSoundFn(nullptr);
    GuiSetPartHooks(nullptr);
    GuiRenderOps none{};
    GuiSetRenderOps(&none);
    TheConsole().Reset();
    VxRndrSetImmediateDefaults(nullptr, nullptr, nullptr);
    VxFontShutdown();
    VxStreamShutdown();
    ShaderBuilderDestroy();
    VertexDeclarationReset();
    VxBuiltinShutdown();
    for (VxTexId id = 1; id <= (VxTexId)VxTexSlotCount(); ++id) {
        VxTexture* t = VxTexGetRecord(id);
        if (t && t->refs >= 0) VxTexDestroyDevice(t);
    }
    VxTexShutdown();
    VxMaterialSystemShutdown();
    VxFileSetDataPath("");
    std::filesystem::remove_all(dir);
    VxPcDev = VxPcDevice{};
}

}  // namespace
