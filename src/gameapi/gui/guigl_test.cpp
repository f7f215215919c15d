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

#include "gameapi/gui/console.h"
#include "gameapi/gui/guiactions.h"
#include "gameapi/gui/guibutton.h"
#include "gameapi/gui/guievent.h"
#include "gameapi/gui/guilist.h"
#include "gameapi/gui/guimanager.h"
#include "gameapi/gui/guiparts.h"
#include "gameapi/gui/guipartkeys.h"
#include "gameapi/gui/guirender.h"
#include "gameapi/gui/guiscriptwriter.h"
#include "gameapi/gui/guiwindow.h"
#include "pc/vxpad.h"
#include "testsupport/pngwriter.h"
#include "vx2api/vx3d/pc/vxgl2d_testkit.h"
#include "vx2api/vxmath/vxtrig.h"

namespace {

constexpr u32 kWidth = 640, kHeight = 448;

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
    VxLowDeviceObjects low;
    GL_DEVICE_OR_SKIP(g, kWidth, kHeight);
    char tmpl[] = "/tmp/bmguishotXXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    const std::string dir = tmpl;
    VxGl2DStage stage;
    ASSERT_TRUE(stage.Start(g, dir, kWidth, kHeight));
    VxSineTableInit();

    // The GUI on the renderer's glue, with its parts, one page loaded.
    TheConsole().Reset();
    GuiSetRenderOps(nullptr);
    GuiPartsInstall();
    GuiSetSoundFn([](const char*) {});
    GuiManager* m = GuiStart(3);
    ASSERT_NE(m, nullptr);
    GuiRegisterAction("SliderBar", SliderBar);
    VxPad pad{};
    pad.sticks[0] = pad.sticks[1] = pad.sticks[2] = pad.sticks[3] = 128;
    m->SetPad(&pad);
    {
        std::ofstream(dir + "/page.gui", std::ios::binary) << PageScript();
        OsPathCacheFlush();
    }
    ASSERT_EQ(m->Load(0, &stage.arena.cursor, stage.arena.End(), "page.gui", 0), 1);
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
    // The frame captured tile by tile by the screenshot module.
    const std::vector<u32> pixels = stage.Shot("guishot");
    ASSERT_EQ(pixels.size(), (size_t)kWidth * kHeight);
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
    std::filesystem::remove_all(dir);
}

}  // namespace
