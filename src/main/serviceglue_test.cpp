#include "main/serviceglue.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <string>
#include <thread>

#include "game/shell/guihooks.h"
#include "game/shell/levellist.h"
#include "game/shell/renderhooks.h"
#include "game/shell/shellhooks.h"
#include "gameapi/gui/gui_testkit.h"
#include "gameapi/gui/guiactions.h"
#include "gameapi/gui/guielements.h"
#include "gameapi/gui/guimanager.h"
#include "gameapi/gui/guiscriptwriter.h"
#include "gameapi/gui/prompttext.h"
#include "gameapi/rtl/rtlgather.h"
#include "gameapi/rtl/rtlhooks.h"
#include "testsupport/wait_testkit.h"
#include "vx2api/gamelib/vxbg.h"
#include "vx2api/vx3d/pc/vx3d_testkit.h"
#include "vx2api/vx3d/pc/vxlight.h"
#include "vx2api/vx3d/pc/vxmaterial.h"
#include "vx2api/vx3d/pc/vxrndr.h"
#include "vx2api/vx3d/vxcamera.h"
#include "vx2api/vx3d/vxtimebar.h"
#include "vx2api/vx3d/vxviewport.h"
#include "vx2api/vx3d/vxzone.h"
#include "vx2api/vxmath/vxmtx.h"
#include "vx2api/vxmath/vxtrig.h"

namespace {

class ServiceGlueTest : public VxReportTest {
protected:
    void SetUp() override {
        VxReportTest::SetUp();
        ShellSetRenderHooks(nullptr);
        ShellSetGuiHooks(nullptr);
        RtlSetHooks(nullptr);
        ServiceGlueInstall();
    }
    void TearDown() override {
        ShellSetRenderHooks(nullptr);
        ShellSetGuiHooks(nullptr);
        RtlSetHooks(nullptr);
        VxReportTest::TearDown();
    }
};

// The set whose mark got the name: -1 the default set, -2 none.
int SetNamed(int mark, const char* name) {
    for (int set = -1; set < 16; ++set) {
        const VxTimeBar* b = VxTimeBarGet(set);
        if (b && b->names && b->names[mark] == name) return set;
    }
    return -2;
}

TEST_F(ServiceGlueTest, TimeBarHandlesReachTheEngineSetTheyWereMadeFor) {
    VxTimeBarInit();  // the default set (-1) and set 0
    ShellTimeBar made = g_shellRender.timeBarCreate(16);
    ASSERT_NE(made, nullptr);
    static const char kThings[] = "THINGS";
    g_shellRender.timeBarStart(made, 3, kThings);
    const int set = SetNamed(3, kThings);
    EXPECT_GE(set, 1);  // a new set, neither the default one nor set 0
    EXPECT_EQ(VxTimeBarGet(set)->count, 16u);
    // The real-time lights name sets by the engine's own index.
    static const char kLights[] = "RTL";
    RtlGetHooks()->timeBarStart(-1, 2, kLights);
    EXPECT_EQ(SetNamed(2, kLights), -1);
    // A second set is a second handle.
    ShellTimeBar other = g_shellRender.timeBarCreate(16);
    EXPECT_NE(other, made);
    g_shellRender.timeBarStop(nullptr, 3);  // no set: nothing
    VxTimeBarShutdown();
}

TEST_F(ServiceGlueTest, TheCameraViewPlacesPointsAsTheRendererDoes) {
    VxSineTableInit();
    VxRndrViewportReset();
    VxRndrSetScreenSize(640, 480);
    VxRenderStateInit();
    VxCameraSystemInit();
    VxCamera c;
    VxCameraSetDefaults(&c);
    const VxVec eye{1.0f, 2.0f, 3.0f}, target{11.0f, 2.0f, 3.0f}, up{0.0f, 1.0f, 0.0f};
    VxMtxLookAt(&c.matrix, &eye, &target, &up);
    VxCameraSet(&c);
    ShellViewCamera v{};
    g_shellRender.cameraView(&v);
    EXPECT_FLOAT_EQ(v.position.x, 1.0f);
    EXPECT_FLOAT_EQ(v.position.y, 2.0f);
    EXPECT_FLOAT_EQ(v.position.z, 3.0f);
    EXPECT_NEAR(v.forward.x, 1.0f, 1e-5f);
    EXPECT_NEAR(v.right.y, 0.0f, 1e-5f);
    // A point 5 ahead lies at view depth 5, inside every side plane; one far
    // off to the side lies outside one of them.
    auto place = [&](const VxVec& p, f32 sides[4]) {
        const f32* m = v.worldToView;
        const VxVec view{p.x * m[0] + p.y * m[4] + p.z * m[8] + m[12], p.x * m[1] + p.y * m[5] + p.z * m[9] + m[13],
                         p.x * m[2] + p.y * m[6] + p.z * m[10] + m[14]};
        for (int i = 0; i < 4; ++i)
            sides[i] = v.sides[i].a * view.x + v.sides[i].b * view.y + v.sides[i].c * view.z + v.sides[i].d;
        return view.z;
    };
    f32 sides[4];
    EXPECT_NEAR(place(VxVec{6.0f, 2.0f, 3.0f}, sides), 5.0f, 1e-4f);
    for (f32 s : sides) EXPECT_GT(s, 0.0f);
    place(VxVec{6.0f, 2.0f, 60.0f}, sides);
    EXPECT_LT(std::min(std::min(sides[0], sides[1]), std::min(sides[2], sides[3])), 0.0f);
}

TEST_F(ServiceGlueTest, A2DMaterialTakesTheMasksTextureAndColour) {
    VxLowArena arena(1u << 20);
    u8* cursor = arena.Base();
    VxMaterialSystemInit(&cursor, 16, arena.End());
    VxMaterial* plain = VxMaterialAllocDynamic(1);
    ASSERT_NE(plain, nullptr);
    const u32 start = plain->renderFlags;
    const f32 white[3] = {1.0f, 0.5f, 0.25f};
    auto* m = static_cast<VxMaterial*>(g_shellRender.materialCreate2D(7, 0xBF7E65D1, 0x3F066511, white, 0.999f));
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->renderFlags, (start & 0xBF7E65D1) | 0x3F066511);
    EXPECT_EQ(g_shellRender.materialGetFlags(m), m->renderFlags);
    EXPECT_EQ(m->texture, 7);
    EXPECT_FLOAT_EQ(m->diffuse[1], 0.5f);
    EXPECT_FLOAT_EQ(m->alpha, 0.999f);
    g_shellRender.materialSetFlags(m, 0x12);
    EXPECT_EQ(m->renderFlags, 0x12u);
    g_shellRender.materialRelease(m);
    VxMaterialSystemShutdown();
}

TEST_F(ServiceGlueTest, TheLevelsSpecularLightCarriesItsIntensityAndZonesFollowTheCamera) {
    const f32 colour[3] = {0.2f, 0.4f, 0.6f};
    const VxVec axis{0.57735f, 0.57735f, 0.57735f};
    g_shellRender.setSpecularLight(&axis, colour, 3.0f);
    const VxSpecularLight& s = VxRndrLights.specular;
    EXPECT_TRUE(s.directionOn && s.colourOn);
    EXPECT_FLOAT_EQ(s.colour.y, 0.4f);
    EXPECT_FLOAT_EQ(s.colour.w, 3.0f);
    g_shellRender.setSpecularLight(nullptr, colour, 0.0f);  // no direction: only the colour
    EXPECT_FALSE(s.directionOn);
    EXPECT_TRUE(s.colourOn);
    g_shellRender.setZoneVisibility(0);  // a free camera sees every zone
    EXPECT_EQ(VxGetPortalVisibility(), 0);
    g_shellRender.setZoneVisibility(1);
    EXPECT_EQ(VxGetPortalVisibility(), 1);
}

TEST_F(ServiceGlueTest, PromptTextsAreCutToTheBufferAndWrapsCountTheirLines) {
    char out[8];
    std::memset(out, 'x', sizeof out);
    g_shellGui.promptTextExpand("plain words here", out, (int)sizeof out);
    EXPECT_STREQ(out, "plain w");  // cut to the buffer, terminated
    char text[] = "one\ntwo\nthree";
    PromptTextSetScale(1.0f, 1.0f);
    EXPECT_EQ(g_shellGui.promptTextWrap(text, 1.0e6f), 3);
}

// The level's lighting update sets the renderer's ambient light to what the
// view's gatherer found (here the level's own ambient, with no lights about),
// where an unfilled gatherer left it black every frame.
TEST_F(ServiceGlueTest, TheLevelLightingUpdateSetsTheGatheredAmbient) {
    RtlHooks rtl{};
    rtl.levelAmbient = [](VxVec* out) { *out = VxVec{0.3f, 0.2f, 0.1f}; };
    RtlSetHooks(&rtl);
    ShellRenderHooks r = g_shellRender;
    r.lightSearchAtView = [](const RtlLightSet*, int, f32 weight) {
        const VxVec at{0.0f, 0.0f, 0.0f};
        LightGatherSearch(nullptr, &at, weight);
    };
    ShellSetRenderHooks(&r);
    ShellLevelHooks saved = g_shellLevel;
    ShellLevelHooks level = saved;
    static int s_set;
    level.levelManagerLightSet = []() { return reinterpret_cast<const RtlLightSet*>(&s_set); };
    ShellSetLevelHooks(&level);
    LightGatherReset();
    VxRndrState.ambient = VxVec{0.0f, 0.0f, 0.0f};

    LevelLightingUpdate();
    // The render state keeps light colours at half strength.
    EXPECT_NEAR(VxRndrState.ambient.x, 0.3f * VX_LIGHT_SCALE, 1e-6f);
    EXPECT_NEAR(VxRndrState.ambient.y, 0.2f * VX_LIGHT_SCALE, 1e-6f);
    EXPECT_NEAR(VxRndrState.ambient.z, 0.1f * VX_LIGHT_SCALE, 1e-6f);

    ShellSetLevelHooks(&saved);
    LightGatherReset();
}

// "#LAN" in the shell's file names becomes the GUI's own language code, and
// nothing without a GUI manager or for a language without a code.
TEST_F(ServiceGlueTest, TheLanguageFolderIsTheGuisLanguageCode) {
    ASSERT_NE(g_shellGui.languageFolderText, nullptr);
    EXPECT_EQ(g_shellGui.languageFolderText(), nullptr);
    GuiManager* m = GuiStart(3);
    ASSERT_NE(m, nullptr);
    struct Case {
        int language;
        const char* code;
    } cases[] = {{1, "ENG"}, {2, "FRE"}, {0, "JPN"}, {18, "ENG"}, {19, nullptr}, {-1, nullptr}};
    for (const Case& c : cases) {
        m->language = c.language;
        const char* got = g_shellGui.languageFolderText();
        if (c.code) {
            ASSERT_NE(got, nullptr) << c.language;
            EXPECT_STREQ(got, c.code) << c.language;
        } else {
            EXPECT_EQ(got, nullptr) << c.language;
        }
    }
    GuiManager::Destroy();
}

// The level loader's worker against the loading screen's frames: a GUI of
// the test's own (its fonts the test's fakes), the glue's entries installed.
class ServiceGlueThreads : public GuiTest {
protected:
    void SetUp() override {
        GuiTest::SetUp();
        ShellSetGuiHooks(nullptr);
        PromptTextReset();
        ServiceGlueInstall();
    }
    void TearDown() override {
        VxBGStop();
        PromptTextReset();
        ShellSetGuiHooks(nullptr);
        GuiTest::TearDown();
    }
};

// Frames the main thread has drawn; relaxed, so that the worker waiting on
// it learns nothing else of what the frames did.
std::atomic<int> g_framesDrawn{0};
std::atomic<int> g_fontApplied{-1};

// The loader gives the prompt texts the GUI's default font while the
// loading screen's frames draw their label with the prompt font: the change
// is made on the main thread between two frames, and the frames after it
// draw with the new font.
TEST_F(ServiceGlueThreads, TheLoaderAppliesTheDefaultFontBetweenFrames) {
    GuiScriptWriter w;
    w.Begin("Font").Name("default").File("gui\\fonts\\main").End();
    ASSERT_EQ(LoadScript(0, w.Text()), 1);
    const GuiFont* font = m_->FindFont("default");
    ASSERT_NE(font, nullptr);
    ASSERT_NE(font->font, nullptr);
    ASSERT_EQ(PromptTextMenuFont(), nullptr);
    g_framesDrawn = 0;
    g_fontApplied = -1;
    VxBGStart();
    ASSERT_NE(VxBGQueueData(
                  [](VxBGJob*) {
                      // The loader reaches the step while frames are drawn.
                      while (g_framesDrawn.load(std::memory_order_relaxed) < 3) std::this_thread::yield();
                      g_fontApplied = g_shellGui.applyDefaultFont();
                  },
                  nullptr, nullptr, 0),
              nullptr);
    ASSERT_TRUE(testsupport::WaitUntil([&] {
        (void)PromptTextMenuFont();  // the font the frame's label is drawn with
        g_framesDrawn.fetch_add(1, std::memory_order_relaxed);
        VxBGWaitStep();
        return g_fontApplied.load() != -1;
    }));
    EXPECT_EQ(g_fontApplied.load(), 1);
    EXPECT_EQ(PromptTextMenuFont(), font->font);
}

}  // namespace
