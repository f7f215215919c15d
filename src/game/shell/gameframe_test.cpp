#include "game/shell/gameframe.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "game/shell/shell_testkit.h"
#include "pc/vxinput.h"
#include "platform/dinput/dinput_headless.h"

namespace {

using shelltest::g_rec;
using shelltest::Heap;
using shelltest::Only;
using shelltest::RecordingThing;

void R(const char* e) { g_rec.Add(e); }

int g_camera = 0;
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
        fx.cameraApply = [](void*, u32 word) {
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
        g_gameState.activeCamera = g_gameState.gameCamera = &g_camera;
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

}  // namespace
