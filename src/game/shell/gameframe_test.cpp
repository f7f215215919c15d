#include "game/shell/gameframe.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "game/shell/creatureshooks.h"
#include "game/shell/enginehooks.h"
#include "game/shell/framestate.h"
#include "game/shell/frontendhooks.h"
#include "game/shell/fxhooks.h"
#include "game/shell/guihooks.h"
#include "game/shell/hudhooks.h"
#include "game/shell/provider_testkit.h"
#include "game/shell/renderhooks.h"
#include "game/shell/shell_testkit.h"
#include "game/shell/shellhandles.h"
#include "game/shell/shellhooks.h"
#include "game/shell/worldhooks.h"
#include "pc/pcapi.h"
#include "pc/vxinput.h"
#include "platform/dinput/dinput_headless.h"

namespace {

using shelltest::g_rec;
using shelltest::Heap;
using shelltest::Only;
using shelltest::RecordingThing;

void R(const char* e) { g_rec.Add(e); }

CameraController g_camera;
VxScene* const kScene = reinterpret_cast<VxScene*>(0x1000);
u32 g_lastDebugPauseSeen = 99;
f32 g_lastShaderStep = -1.0f;
int g_stageDepth = 0;
int g_stageMaxDepth = 0;
int g_saveWriting = 0;
int g_quits = 0;

ShellRenderHooks RecordingRender() {
    ShellRenderHooks r{};
    r.setZoneVisibility = [](int) { R("zoneVisibility"); };
    r.cameraGetCache = [](ShellCameraCache*) { R("cameraCache"); };
    r.materialSetTimeScale = [](f32) { R("timeScale"); };
    r.setShadowLight = [](const VxVec*, u32, f32, f32) { R("shadowLight"); };
    r.texAnimSetTriggerMask = [](u32) { R("texAnimTrigger"); };
    r.texAnimSetGroupMask = [](u16) { R("texAnimGroup"); };
    r.shaderSetTimeStep = [](f32 v) {
        g_lastShaderStep = v;
        R("shaderTimeStep");
    };
    r.stageBegin = [](int, int, int) {
        if (++g_stageDepth > g_stageMaxDepth) g_stageMaxDepth = g_stageDepth;
        R("stageBegin");
    };
    r.stageEnd = [] {
        --g_stageDepth;
        R("stageEnd");
    };
    // A reset starts the next stage afresh; its end closes it.
    r.stageReset = [](int) {
        ++g_stageDepth;
        R("stageReset");
    };
    r.clear = [](u32, u32, f32) { R("clear"); };
    r.sceneUpdate = [](VxScene*, f32) { R("sceneUpdate"); };
    r.visibilityUpdate = [](VxScene*) { R("visibilityUpdate"); };
    r.cameraCopyCurrent = [](VuMtx*) { R("cameraCopy"); };
    r.cameraSetMatrix = [](const VuMtx*) { R("cameraSetMatrix"); };
    r.sceneDraw = [](VxScene*) { R("sceneDraw"); };
    r.worldEffects = [](u32) { R("worldEffects"); };
    r.postProcess = [](u32) { R("postProcess"); };
    r.setPreviousMatrix = [](const VuMtx*) { R("previousMatrix"); };
    r.screenPulse = [](u32, f32) { R("screenPulse"); };
    return r;
}

class FrameTest : public ::testing::Test {
protected:
    void SetUp() override {
        shelltest::ResetShellState();
        g_rec.Clear();
        g_lastDebugPauseSeen = 99;
        g_stageDepth = g_stageMaxDepth = 0;
        g_saveWriting = 0;
        g_quits = 0;
        heap_.reset(new Heap(1 << 16));

        ShellEngineHooks engine{};
        engine.frameBegin = [] { R("frameBegin"); };
        engine.frameEnd = [] {
            R("frameEnd");
            return 1.0f / 60.0f;
        };
        ShellSetEngineHooks(&engine);
        ShellRenderHooks render = RecordingRender();
        ShellSetRenderHooks(&render);
        ShellFxHooks fx{};
        fx.rainSetAmount = [](f32) { R("rainOff"); };
        fx.particleSetFrameTime = [](f32) { R("particleTime"); };
        fx.particleFrame = [](u32) { R("particleFrame"); };
        fx.particleRenderPass = [](int, int) { R("particleRender"); };
        fx.particleEffectsPass = [] { R("particleEffects"); };
        fx.cameraApply = [](CameraController*, u32 word) {
            g_lastDebugPauseSeen = word;
            R("cameraApply");
        };
        ShellSetFxHooks(&fx);
        ShellHudHooks hud{};
        hud.exists = [] { return 1; };
        hud.shown = [] { return 1; };
        hud.update = [] { R("hudUpdate"); };
        hud.draw = [] { R("hudDraw"); };
        hud.fadeUpdate = [] { R("fadeUpdate"); };
        ShellSetHudHooks(&hud);
        ShellGuiHooks gui{};
        gui.exists = [] { return 1; };
        gui.process = [](f32) { R("guiProcess"); };
        gui.drawElements = [] { R("guiElements"); };
        gui.draw = [] { R("guiDraw"); };
        ShellSetGuiHooks(&gui);
        ShellWorldHooks world{};
        world.sceneManagerStep = [](thing*) { R("physicsStep"); };
        ShellSetWorldHooks(&world);
        ShellControllerHooks controller{};
        controller.schemeUpdate = [](int, int) { R("schemeUpdate"); };
        ShellSetControllerHooks(&controller);
        ShellAdvertHooks advert{};
        advert.frame = [](f32, int) { R("advertFrame"); };
        ShellSetAdvertHooks(&advert);
        ShellLevelHooks level{};
        level.lightingUpdate = [] { R("lighting"); };
        ShellSetLevelHooks(&level);
        ShellCreatureHooks creature{};
        creature.playerShadowViewUpdate = [] { R("playerShadowView"); };
        creature.playerDebugReadouts = [] { R("playerReadouts"); };
        ShellSetCreatureHooks(&creature);
        ShellSaveHooks save{};
        save.writing = [] { return g_saveWriting; };
        ShellSetSaveHooks(&save);

        record_ = LevelRecord{};
        record_.name = "city";
        record_.scenes[0] = kScene;
        g_currentLevel = &record_;
        g_gameState.activeCamera = &g_camera;
        g_gameState.gameCamera = &g_camera;
        scene_.reset(new RecordingThing("T", QL_SCENEMANAGER));
        ThingRegister(scene_.get());
        g_sceneManagerIndex = 0;
        g_shellQuit = [](int) { ++g_quits; };
    }
    void TearDown() override {
        g_currentLevel = nullptr;
        g_thingCount = 0;
        VxWarningHook = nullptr;
    }

    LevelRecord record_;
    std::unique_ptr<RecordingThing> scene_;
    std::unique_ptr<Heap> heap_;
};

TEST_F(FrameTest, OneFrameRunsProcessThenRenderInOrder) {
    GameFrame();
    const std::vector<std::string> expected = {
        "zoneVisibility", "frameBegin", "rainOff",
        // process
        "cameraCache", "timeScale", "particleTime", "shadowLight", "hudUpdate", "T:PreProcess", "T:Process",
        "T:PostProcess", "T:PreStep", "physicsStep", "T:PostStep", "texAnimTrigger", "texAnimGroup", "fadeUpdate",
        "guiProcess",
        // render: the world
        "shaderTimeStep", "cameraApply", "stageBegin", "playerShadowView", "clear", "lighting", "sceneUpdate",
        "visibilityUpdate", "cameraCopy", "cameraSetMatrix", "sceneDraw", "T:DrawFx", "T:Draw", "playerReadouts",
        "T:Draw2", "particleFrame", "worldEffects", "guiElements", "stageEnd",
        // queued models, then the menu state
        "stageReset", "stageEnd", "schemeUpdate", "advertFrame",
        // post effects: the screen effect is on by default
        "postProcess", "stageBegin", "previousMatrix", "stageEnd",
        // particles, the overlay, the frame end
        "stageBegin", "particleRender", "particleRender", "stageEnd", "particleEffects", "stageBegin", "hudDraw",
        "guiDraw", "T:DrawDisplay", "stageEnd", "frameEnd"};
    EXPECT_EQ(g_rec.Take(), expected);
    EXPECT_EQ(g_gameState.frameCounter, 1u);
    EXPECT_EQ(g_inFrame, 0);
    EXPECT_EQ(g_stageDepth, 0);
}

TEST_F(FrameTest, TheDebugPauseFreezesTheGameButNotTheFrame) {
    g_debugPause = 1;
    GameFrame();
    std::vector<std::string> e = g_rec.Take();
    EXPECT_EQ(Only(e, "T:P"), (std::vector<std::string>{"T:PreProcess", "T:ProcessPaused", "T:PostProcess"}));
    EXPECT_TRUE(Only(e, "physicsStep").empty());
    EXPECT_EQ(g_lastDebugPauseSeen, 1u);  // the active camera leaves the view alone
    EXPECT_GT(g_lastShaderStep, 0.0f);    // shader time still advances
    EXPECT_EQ(Only(e, "guiProcess").size(), 1u);
    EXPECT_EQ(Only(e, "cameraCache").size(), 1u);
}

int g_menuScheme = -1;

TEST_F(FrameTest, AGameMenuOverALevelTakesTheMenuControls) {
    ShellControllerHooks controller{};
    controller.schemeUpdate = [](int menu, int) { g_menuScheme = menu; };
    ShellSetControllerHooks(&controller);
    GameFrame();
    EXPECT_EQ(g_menuScheme, 0);
    ShellFrontendHooks frontend{};
    frontend.menuCount = [] { return 1; };
    ShellSetFrontendHooks(&frontend);
    GameFrame();
    EXPECT_EQ(g_menuScheme, 1);
    ShellSetFrontendHooks(nullptr);
}

// What gives the pointer back while a level is loaded; each case is undone
// after its frame, and the next frame of play takes the pointer again.
struct PointerCase {
    const char* what;
    void (*apply)(bool on);
};
const PointerCase kPointerCases[] = {
    {"the pause", [](bool on) { g_levelState.paused = g_levelState.requestedPause = on ? 1 : 0; }},
    {"a game menu", [](bool on) {
         static ShellFrontendHooks frontend{};
         frontend.menuCount = [] { return 1; };
         ShellSetFrontendHooks(on ? &frontend : nullptr);
     }},
    {"the frontend", [](bool on) {
         static ShellFrontendHooks frontend{};
         frontend.frontEndActive = [] { return 1; };
         ShellSetFrontendHooks(on ? &frontend : nullptr);
     }},
    {"the window in the background", [](bool on) { VxPc.windowActive = on ? 0 : 1; }},
};

TEST_F(FrameTest, ALevelInPlayHoldsThePointerAndMenusPauseAndFocusLossGiveItBack) {
    DiSetBackend(DI_BACKEND_HEADLESS);
    DiHeadlessReset();
    ASSERT_EQ(VxInputInit(nullptr, nullptr), 1);
    const int wasActive = VxPc.windowActive;
    VxPc.windowActive = 1;
    GameFrame();
    EXPECT_EQ(DiHeadlessMouseExclusive(), 1) << "a level in play";
    for (const PointerCase& c : kPointerCases) {
        c.apply(true);
        GameFrame();
        EXPECT_EQ(DiHeadlessMouseExclusive(), 0) << c.what;
        EXPECT_EQ(VxInputMouseGrabbed(), 0) << c.what;
        c.apply(false);
        GameFrame();
        EXPECT_EQ(DiHeadlessMouseExclusive(), 1) << "back to play after " << c.what;
    }
    VxPc.windowActive = wasActive;
    VxInputClose();
}

TEST_F(FrameTest, TheFrameCounterWrapsAt24Bits) {
    g_gameState.frameCounter = FRAME_COUNTER_MASK;
    GameFrame();
    EXPECT_EQ(g_gameState.frameCounter, 0u);
}

TEST_F(FrameTest, AScreenPulseAloneEndsTheStageItBegan) {
    g_levelState.screenEffectOn = 0;
    g_gameState.screenPulse[0] = 0.5f;
    PostEffects(1, 2);
    std::vector<std::string> e = g_rec.Take();
    EXPECT_EQ(Only(e, "screenPulse").size(), 1u);
    EXPECT_EQ(Only(e, "stageBegin").size(), 1u);
    EXPECT_EQ(Only(e, "stageEnd").size(), 1u);
    EXPECT_EQ(g_stageDepth, 0);
    // With the fly camera on there is no pulse and no stage.
    g_gameState.flyCamera = 1;
    PostEffects(1, 2);
    EXPECT_TRUE(Only(g_rec.Take(), "stage").empty());
}

TEST_F(FrameTest, RightControlAndEndLetASaveInProgressFinish) {
    DiSetBackend(DI_BACKEND_HEADLESS);
    DiHeadlessReset();
    ASSERT_EQ(VxInputInit(nullptr, nullptr), 1);
    DiHeadlessSetKey(KEY_END, 1);
    DiHeadlessSetKey(KEY_RCONTROL, 1);
    VxInputNewFrame();
    VxInputPollKeyboard();
    ASSERT_TRUE(VxInputKeyDown(KEY_END));

    g_saveWriting = 1;
    GameFrame();  // a save is being written: the frame runs on
    EXPECT_EQ(g_quits, 0);
    EXPECT_EQ(Only(g_rec.Take(), "frameEnd").size(), 1u);
    DiHeadlessSetKey(KEY_END, 0);  // the keys may be let go meanwhile
    VxInputNewFrame();
    VxInputPollKeyboard();
    GameFrame();
    EXPECT_EQ(g_quits, 0);
    g_saveWriting = 0;
    GameFrame();  // the save is done: the exit goes ahead
    EXPECT_EQ(g_quits, 1);
    VxInputClose();
}

// Fog records as the real-time lights keep them: start, end, the colour
// bytes from red up with the density byte on top, and the newer density.
struct FogRecord {
    u32 words[FOG_RECORD_WORDS];
};
FogRecord MakeFog(f32 start, f32 end, u32 bytes, f32 density) {
    FogRecord r{};
    std::memcpy(&r.words[0], &start, 4);
    std::memcpy(&r.words[1], &end, 4);
    r.words[2] = bytes;
    std::memcpy(&r.words[11], &density, 4);
    return r;
}

struct FogCall {
    u32 enable;
    f32 nearDistance, farDistance;
    u32 colour;
    f32 density;
};
std::vector<FogCall> g_fogCalls;
const u32* g_zoneRecord = nullptr;
const u32* g_editorRecord = nullptr;

class FogTest : public FrameTest {
protected:
    void SetUp() override {
        FrameTest::SetUp();
        g_fogCalls.clear();
        g_zoneRecord = g_editorRecord = nullptr;
        ShellRenderHooks r = g_shellRender;
        r.fogZoneAtCamera = [] { return g_zoneRecord; };
        r.fogEditorRecord = [] { return g_editorRecord; };
        r.setFog = [](u32 enable, f32 n, f32 f, u32 colour, f32 density) {
            g_fogCalls.push_back({enable, n, f, colour, density});
            R("setFog");
        };
        ShellSetRenderHooks(&r);
        g_frameTimeConstant = 0.25f;  // a blend of four steps
    }
    void TearDown() override {
        g_frameTimeConstant = 1.0f / 60.0f;
        FrameTest::TearDown();
    }
};

// The camera enters a zone: the blend steps from the record it had to the
// zone's, each step handed on once (in the next frame, before its world is
// drawn), the last landing on the zone's values; then nothing more is
// handed on until the fog changes.
TEST_F(FogTest, TheBlendedFogReachesTheRendererOnlyWhenItChanges) {
    const FogRecord zone = MakeFog(40.0f, 160.0f, 0x60907050u, 0.01f);
    g_rec.Clear();
    GameFrame();  // no zone yet: no fog, handed on once
    ASSERT_EQ(g_fogCalls.size(), 1u);
    EXPECT_EQ(g_fogCalls[0].enable, 0u);
    // Before the world's scenes take their copy of the render state.
    const std::vector<std::string> e = g_rec.Take();
    EXPECT_LT(shelltest::IndexOf(e, "setFog"), shelltest::IndexOf(e, "sceneDraw"));
    EXPECT_GT(shelltest::IndexOf(e, "setFog"), shelltest::IndexOf(e, "clear"));
    GameFrame();
    EXPECT_EQ(g_fogCalls.size(), 1u);

    g_zoneRecord = zone.words;
    g_fogCalls.clear();
    for (int frame = 0; frame < 8; ++frame) GameFrame();
    // t = 0 repeats the record it had: nothing new; then 0.25, 0.5, and the
    // step that ends the blend lands on the zone's record.
    ASSERT_EQ(g_fogCalls.size(), 3u);
    EXPECT_EQ(g_fogCalls[0].enable, 1u);
    EXPECT_FLOAT_EQ(g_fogCalls[0].nearDistance, 10.0f);
    EXPECT_FLOAT_EQ(g_fogCalls[0].farDistance, 40.0f);
    EXPECT_EQ(g_fogCalls[0].colour, 0x18241C14u);  // each byte a quarter, truncated
    EXPECT_FLOAT_EQ(g_fogCalls[1].farDistance, 80.0f);
    const FogCall& last = g_fogCalls.back();
    EXPECT_EQ(last.enable, 1u);
    EXPECT_FLOAT_EQ(last.nearDistance, 40.0f);
    EXPECT_FLOAT_EQ(last.farDistance, 160.0f);
    EXPECT_EQ(last.colour, 0x60907050u);
    EXPECT_FLOAT_EQ(last.density, 0.01f);
    // The level state holds the fog as ARGB, the density byte as alpha.
    EXPECT_EQ(g_levelState.fogColour, 0x60507090u);
    EXPECT_FLOAT_EQ(g_levelState.fogNear, 40.0f);
    EXPECT_FLOAT_EQ(g_levelState.fogFar, 160.0f);

    // Out of the zone the fog blends away to none.
    g_zoneRecord = nullptr;
    g_fogCalls.clear();
    for (int frame = 0; frame < 8; ++frame) GameFrame();
    ASSERT_EQ(g_fogCalls.size(), 3u);
    EXPECT_EQ(g_fogCalls[1].enable, 1u);  // half the density left
    EXPECT_EQ(g_fogCalls.back().enable, 0u);
    EXPECT_EQ(g_fogCalls.back().colour, 0u);
}

// Fog is on when either density is above 0; the near distance stays below
// the far one; while the editors run their record is used as it stands.
TEST_F(FogTest, TheEnableRuleTheRangeAndTheEditorsRecord) {
    struct Case {
        FogRecord record;
        u32 enable;
        f32 nearDistance, farDistance;
    };
    const Case cases[] = {
        {MakeFog(10.0f, 90.0f, 0x00FFFFFFu, 0.0f), 0, 10.0f, 90.0f},   // colour alone is no fog
        {MakeFog(10.0f, 90.0f, 0x01000000u, 0.0f), 1, 10.0f, 90.0f},   // the density byte
        {MakeFog(10.0f, 90.0f, 0x00000000u, 0.02f), 1, 10.0f, 90.0f},  // the newer density
        {MakeFog(50.0f, 50.0f, 0x40000000u, 0.0f), 1, 49.99f, 50.0f},  // near kept below far
        {MakeFog(80.0f, 20.0f, 0x40000000u, 0.0f), 1, 19.99f, 20.0f},
    };
    g_debugPause = 1;
    for (const Case& c : cases) {
        g_editorRecord = c.record.words;
        g_fogCalls.clear();
        GameFrame();  // at once: no blend steps
        ASSERT_EQ(g_fogCalls.size(), 1u) << c.nearDistance;
        EXPECT_EQ(g_fogCalls[0].enable, c.enable) << c.nearDistance;
        EXPECT_FLOAT_EQ(g_fogCalls[0].nearDistance, c.nearDistance);
        EXPECT_FLOAT_EQ(g_fogCalls[0].farDistance, c.farDistance);
        EXPECT_EQ(g_fogCalls[0].colour, c.record.words[2]);
        EXPECT_FLOAT_EQ(g_levelState.fogNear, c.nearDistance);
    }
    // No editor record: the level's default, no fog; the zone around the
    // camera is not looked at while the editors run.
    const FogRecord zone = MakeFog(40.0f, 160.0f, 0x60907050u, 0.01f);
    g_zoneRecord = zone.words;
    g_editorRecord = nullptr;
    g_fogCalls.clear();
    GameFrame();
    ASSERT_EQ(g_fogCalls.size(), 1u);
    EXPECT_EQ(g_fogCalls[0].enable, 0u);
    EXPECT_EQ(g_levelState.fogColour, 0u);
    // The game resumes: the zone blends in from there.
    g_debugPause = 0;
    g_fogCalls.clear();
    for (int frame = 0; frame < 8; ++frame) GameFrame();
    ASSERT_FALSE(g_fogCalls.empty());
    EXPECT_EQ(g_fogCalls.back().colour, 0x60907050u);
}

}  // namespace
