// The frame draw on a headless PC device: the recorded stages turned into
// targets, clears and display-scene runs, the post-effect chain with the
// bloom's and the blur's constants, and the pass registry's requests.
#include "vx2api/vx3d/vxdrawqueue.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "pc/d3dcalls.h"
#include "pc/d3dcore.h"
#include "pc/pcapi.h"
#include "pc/pcconfig.h"
#include "platform/d3d9/d3d9headless.h"
#include "platform/os/ossystem.h"
#include "platform/os/oswindow.h"
#include "vx2api/vx3d/pc/vxbuiltin.h"
#include "vx2api/vx3d/pc/vxdlist_testkit.h"
#include "vx2api/vx3d/pc/vxmaterial.h"
#include "vx2api/vx3d/pc/vxpass.h"
#include "vx2api/vx3d/pc/vxposteffect.h"
#include "vx2api/vx3d/pc/vxrenderstage.h"
#include "vx2api/vx3d/pc/vxsubwindow.h"
#include "vx2api/vx3d/pc/vxsurface.h"
#include "vx2api/vx3d/pc/vxtex_pc.h"
#include "vx2api/vx3d/vxdisplay.h"
#include "vx2api/vx3d/vxscenehooks.h"
#include "vx2api/vx3d/vxshadowpass.h"
#include "vx2api/vx3d/vxstage.h"
#include "vx2api/vx3d/vxviewport.h"
#include "vx2api/vxcore/vxlowheap.h"

namespace {

intptr_t Proc(OsWindow* w, uint32_t m, uintptr_t wp, intptr_t lp) { return OsDefWindowProc(w, m, wp, lp); }

class FrameDrawTest : public VxStreamTest {
protected:
    void SetUp() override {
        VxStreamTest::SetUp();
        D3dHeadlessKeepCallLogs(true);  // Log() reads the device's calls
        OsBackendForce(OS_BACKEND_HEADLESS);
        VxPcStateReset();
        OsWindowClassRegister("FrameDrawTest", Proc);
        VxPc.mainWindow = OsWindowCreate("FrameDrawTest", "test", 640, 480);
        VxPc.windowActive = 1;
        VxPcDev = VxPcDevice{};
        VxPcShaderLevel = 4;
        D3dSetObjectMemory(VxLowHeapAlloc, VxLowHeapFree);
        D3dHeadlessSetDesc(nullptr);
        ASSERT_EQ(VxPcDeviceInit(), 1);
        PcConfig::SetDefaults();
        VxPcConfig.path[0] = 0;
        VxPcDev.windowedSetting = 1;
        VxPcDeviceCreate();
        ASSERT_NE(VxPcDev.device, nullptr);
        VxSurfaceInitTable();
        VxTexInit(&memory_.cursor, 16, memory_.End());
        VxMaterialSystemInit(&memory_.cursor, 32, memory_.End());
        if (!VxRndrGetDListLock()) VxRndrInitLists(nullptr, nullptr);
        VxDisplayShutdown();
        VxDisplayRegisterHooks();
        VxRenderStageReset(1);
        VxRndrFrameStagesClear();
        VxPostEffectBindBuffers();
        VxRndrCreateScreenQuad();
    }
    void Passes(u32 mask) {
        passes_.cursor = passes_.Base();
        VxRenderPassesCreate(mask, &passes_.cursor, passes_.End());
        D3dHeadlessClearCallLog(VxPcDev.device);
    }
    void TearDown() override {
        VxRenderPassesDestroy();
        VxRndrReleaseScreenQuad();
        VxBuiltinShutdown();
        VxDisplayShutdown();
        VxMaterialSystemShutdown();
        VxTexShutdown();
        VxSurfaceShutdown();
        VxPcReleaseDeviceResources();
        VxPcDeviceRelease();
        D3dHeadlessSetDesc(nullptr);
        if (VxPc.mainWindow) OsWindowDestroy(VxPc.mainWindow);
        VxPc.mainWindow = nullptr;
        OsWindowClassUnregisterAll();
        OsBackendForce(-1);
        VxStreamTest::TearDown();
    }
    std::vector<std::string> Log(const char* prefix = "") { return D3dHeadlessCallTexts(VxPcDev.device, prefix); }
    VxLowArena passes_{1u << 20};
};

// What each stage's shadow-volume step saw: the target set, and its stage
// record's clear colour and bloom request word (the draw clears the step's
// word after it, so the first stage still holding it is the one drawn).
std::vector<VxTargetSet*> g_drawnInto;
std::vector<std::pair<u32, u32>> g_stageWords;
void NoteStage() {
    g_drawnInto.push_back(VxRndrGetTargets());
    s32 n = 0;
    const VxRenderStage* stages = VxRndrFrameStages(&n);
    for (s32 i = 0; i < n; ++i)
        if (stages[i].word[VX_STAGE_SHADOW_VOLUMES]) {
            g_stageWords.push_back({stages[i].word[VX_STAGE_CLEAR_COLOUR], stages[i].word[VX_STAGE_BLOOM]});
            return;
        }
}

// The index of the first log line at or after from that starts with text.
size_t Find(const std::vector<std::string>& log, const std::string& text, size_t from = 0) {
    for (size_t i = from; i < log.size(); ++i)
        if (log[i].rfind(text, 0) == 0) return i;
    return log.size();
}
size_t Count(const std::vector<std::string>& log, const std::string& text) {
    size_t n = 0;
    for (const std::string& l : log) n += l.rfind(text, 0) == 0;
    return n;
}

class FrameStagesTest : public FrameDrawTest {
protected:
    void SetUp() override {
        FrameDrawTest::SetUp();
        g_drawnInto.clear();
        g_stageWords.clear();
        VxSceneHooks h{};
        h.shadowVolumesDraw = NoteStage;
        VxSceneSetHooks(&h);
        VxPcConfig.BloomEnabled = 1;
        VxPcConfig.ShadowsEnabled = 1;
        VxPcConfig.SpeedBlurEnabled = 1;
    }
    void TearDown() override {
        VxSceneSetHooks(nullptr);
        FrameDrawTest::TearDown();
    }
    // Records a stage: its clear, a bloom request with the given
    // parameters (none when null) and the shadow-volume step that notes
    // its target.
    void Stage(u32 clear, u32 colour, const std::vector<std::pair<int, f32>>* bloom) {
        VxRenderStage& p = VxRndrPendingStage;
        p.word[VX_STAGE_BLOOM] = bloom ? 1 : 0;
        if (bloom)
            for (const auto& [i, v] : *bloom) p.f[VX_STAGE_BLOOM + i] = v;
        p.word[VX_STAGE_SHADOW_VOLUMES] = 1;
        VxRenderClear(clear, colour, 1.0f);
        VxRenderStageEnd();
        // The pending stage becomes the next frame's first: nothing there.
        p.word[VX_STAGE_CLEAR_FLAGS] = 0;
        p.word[VX_STAGE_BLOOM] = 0;
        p.word[VX_STAGE_SHADOW_VOLUMES] = 0;
    }
    static std::array<f32, 4> VertexRegister(u32 r) {
        std::array<f32, 4> v{};
        VxPcDev.device->GetVertexShaderConstantF(r, v.data(), 1);
        return v;
    }
};

// The scene target is set up before the final pass, after the passes
// before it made their target sets: those stay theirs, apart from the
// default sets and the post effects' sets.
TEST_F(FrameStagesTest, TheSceneTargetSetUpKeepsTheEarlierPassesSets) {
    VxShadowPassRegisterHooks();
    Passes(VX_PASS_SCENE_TARGET | VX_PASS_SHADOW);
    const VxShadowTargets* t = VxShadowPassTargets();
    const VxTargetSet* shadow[3] = {t->sets[0], t->sets[1], t->screen};
    const VxTargetSet* others[4] = {VxRndrGetDefaultTargets(0), VxRndrGetDefaultTargets(1), VxPostEffectGetSet(0),
                                    VxPostEffectGetSet(1)};
    for (int i = 0; i < 3; ++i) {
        ASSERT_NE(shadow[i], nullptr) << i;
        for (int j = 0; j < 3; ++j) {
            if (j != i) {
                EXPECT_NE(shadow[i], shadow[j]) << i << " " << j;
            }
        }
        for (const VxTargetSet* o : others) EXPECT_NE(shadow[i], o) << i;
    }
    // The maps' sets still show the maps.
    EXPECT_EQ(VxTargetSetGetSurface(t->sets[0], 0, nullptr, 0), t->colour[0]);
    EXPECT_EQ(VxTargetSetGetSurface(t->sets[1], 0, nullptr, 0), t->colour[1]);
    VxShadowPassReleaseSized(nullptr);
    VxShadowPassSetHooks(nullptr);
}

// Three stages, the first asking for bloom: it draws off-screen, its chain
// composes into the back buffer before the next stage clears, and the
// later stages draw straight into the back buffer.
TEST_F(FrameStagesTest, StagesDrawIntoTheirTargetsAndTheBloomChainRunsAfterItsStage) {
    Passes(VX_PASS_SCENE_TARGET | VX_PASS_BLOOM | VX_PASS_SPEED_BLUR);
    const std::vector<std::pair<int, f32>> bloom = {{1, 10.0f}, {2, 0.2f}, {3, 70.0f}, {4, 0.8f}, {5, 0.5f}, {8, 0.25f}};
    Stage(VX_CLEAR_COLOUR | VX_CLEAR_DEPTH, 0x00332211u, &bloom);  // alpha 0
    Stage(VX_CLEAR_DEPTH | VX_CLEAR_STENCIL, 0, nullptr);
    Stage(0, 0, nullptr);
    s32 count = 0;
    VxRndrFrameStages(&count);
    ASSERT_EQ(count, 3);
    EXPECT_EQ(VxRndrDrawQueue(1), 1);

    VxTargetSet* scene = VxRndrGetDefaultTargets(0);
    VxTargetSet* final = VxRndrGetDefaultTargets(1);
    ASSERT_NE(scene, final);
    EXPECT_EQ(g_drawnInto, (std::vector<VxTargetSet*>{scene, final, final}));
    ASSERT_EQ(g_stageWords.size(), 3u);
    EXPECT_EQ(g_stageWords[0].first, 0xFF332211u);  // stored back with alpha 0xFF
    EXPECT_EQ(g_stageWords[0].second, 0u);          // the request was handed over
    // The pending stage is the next frame's first, and only, stage.
    VxRndrFrameStages(&count);
    EXPECT_EQ(count, 1);
    EXPECT_EQ(VxRndrPasses.runCount, 1u);

    const std::vector<std::string> log = Log();
    const size_t first = Find(log, "Clear(0, null, 0x3, 0xff112233, 1, 96)");
    const size_t composite = Find(log, "SetVertexShaderConstantF(130, 1)", first);
    const size_t second = Find(log, "Clear(0, null, 0x6, ", first + 1);  // depth and stencil
    ASSERT_LT(first, log.size());
    EXPECT_LT(Find(log, "StretchRect(", first), composite);  // the frame copied into pass target B
    EXPECT_LT(composite, second);
    EXPECT_EQ(Count(log, "Clear(0, null, 0x"), 3u);  // the frame start's and the two stages'
    EXPECT_EQ(Count(log, "SetVertexShaderConstantF(130, 1)"), 1u);
    EXPECT_LT(Find(log, "EndScene()", second), Find(log, "Present(", second));
    EXPECT_LT(Find(log, "Present(", second), log.size());

    // The bloom's factors and ramp; the blur's last pass, vertical over
    // pass target B: offsets in y of weight 1 over B's height.
    const std::array<f32, 4> factors = VertexRegister(VX_BLOOM_REGISTERS_2[0]);
    EXPECT_FLOAT_EQ(factors[0], 0.5f * VX_BLOOM_INTENSITY);
    EXPECT_FLOAT_EQ(factors[1], 0.25f);
    const std::array<f32, 4> ramp = VertexRegister(VX_BLOOM_REGISTERS_2[1]);
    EXPECT_FLOAT_EQ(ramp[0], 0.2f * 0.5f);
    EXPECT_FLOAT_EQ(ramp[1], (0.8f - 0.2f) * 0.5f);
    EXPECT_FLOAT_EQ(ramp[2], 10.0f / 180.0f);
    EXPECT_FLOAT_EQ(ramp[3], 180.0f / 60.0f);
    VxSurface* b = VxRndrGetPassTarget(1);
    ASSERT_NE(b, nullptr);
    const f32 dy = 1.0f / (f32)VxSurfaceGetHeight(b);
    const f32 steps[7] = {0, 1, 2, 3, -1, -2, -3}, weights[7] = {0.34f, 0.18f, 0.10f, 0.05f, 0.18f, 0.10f, 0.05f};
    for (u32 k = 0; k < 7; ++k) {
        const std::array<f32, 4> tap = VertexRegister(VX_BLUR7_TAPS + k);
        EXPECT_FLOAT_EQ(tap[0], 0.0f) << k;
        EXPECT_FLOAT_EQ(tap[1], steps[k] * dy) << k;
        EXPECT_FLOAT_EQ(tap[2], weights[k]) << k;
    }
}

// What keeps a stage on screen and the chain from running.
TEST_F(FrameStagesTest, SettingsOffMissingPassesAndEmptyFramesDrawNothingOffScreen) {
    const std::vector<std::pair<int, f32>> bloom = {{5, 1.0f}};
    struct Case {
        const char* what;
        u32 mask;
        bool settingsOn;
        bool requestStays;  // the stage's bloom request word after the draw
    } cases[] = {
        {"every effect setting off", VX_PASS_SCENE_TARGET | VX_PASS_BLOOM | VX_PASS_SPEED_BLUR, false, false},
        {"no bloom pass in the feature mask", VX_PASS_SCENE_TARGET | VX_PASS_SPEED_BLUR, true, true},
    };
    for (const Case& c : cases) {
        Passes(c.mask);
        VxPcConfig.BloomEnabled = VxPcConfig.ShadowsEnabled = VxPcConfig.SpeedBlurEnabled = c.settingsOn;
        g_drawnInto.clear();
        g_stageWords.clear();
        Stage(VX_CLEAR_COLOUR, 0, &bloom);
        VxRndrDrawQueue(0);
        EXPECT_EQ(g_drawnInto, std::vector<VxTargetSet*>{VxRndrGetDefaultTargets(1)}) << c.what;
        ASSERT_EQ(g_stageWords.size(), 1u) << c.what;
        EXPECT_EQ(g_stageWords[0].second != 0, c.requestStays) << c.what;
        EXPECT_EQ(VxRndrPasses.runCount, 0u) << c.what;
        EXPECT_EQ(Count(Log(), "StretchRect("), 0u) << c.what;
        EXPECT_EQ(Count(Log(), "Present("), 0u) << c.what;  // not asked to present
    }
    // A frame without stages still ends the scene and presents.
    D3dHeadlessClearCallLog(VxPcDev.device);
    VxRndrDrawQueue(1);
    const std::vector<std::string> log = Log();
    EXPECT_LT(Find(log, "BeginScene()"), Find(log, "EndScene()"));
    EXPECT_LT(Find(log, "EndScene()"), Find(log, "Present("));
    EXPECT_LT(Find(log, "Present("), log.size());
}

// The chain on its own: with nothing requested it only sets and restores
// the render states; a request the mask lacks is ignored; the bloom's
// second request alone leaves its drawing out; a single pass writes to
// the destination.
TEST_F(FrameDrawTest, TheChainRunsWhatIsRequestedAndWritesTheLastIntoTheDestination) {
    Passes(VX_PASS_SCENE_TARGET | VX_PASS_BLOOM | VX_PASS_BLOOM_SECOND | VX_PASS_SPEED_BLUR);
    VxRndrSetTargets(VxRndrGetDefaultTargets(0));
    D3dHeadlessClearCallLog(VxPcDev.device);
    VxRenderPassRunAll(nullptr);
    EXPECT_EQ(Log(), (std::vector<std::string>{
                         "SetRenderState(22, 1)", "SetRenderState(15, 0)", "SetRenderState(27, 0)",
                         "SetRenderState(7, 0)", "SetRenderState(168, 15)", "SetRenderState(22, 1)",
                         "SetRenderState(15, 1)", "SetRenderState(27, 1)", "SetRenderState(7, 1)",
                         "SetRenderState(23, 4)"}));

    VxRenderPassRequest(VX_PASS_SHADOW);  // no such pass here
    VxRenderPassRequest(VX_PASS_BLOOM_SECOND);
    EXPECT_EQ(VxRndrPasses.bloom->bloom.requestCount, 1u);
    D3dHeadlessClearCallLog(VxPcDev.device);
    VxRenderPassRunAll(nullptr);
    EXPECT_EQ(Count(Log(), "DrawPrimitive("), 0u);
    EXPECT_EQ(VxRndrPasses.bloom->bloom.requestCount, 0u);  // its frame ended all the same

    // Speed blur alone: its motion constants, and the destination as the output.
    VxRenderStage stage{};
    stage.word[VX_STAGE_SPEED_BLUR] = 1;
    for (int i = 0; i < 16; ++i) stage.f[VX_STAGE_VIEWPROJ + i] = stage.f[VX_STAGE_PREV_VIEWPROJ + i] = i % 5 == 0;
    stage.f[VX_STAGE_BLUR_STRENGTH] = 0.5f;
    VxRenderPassRequest(VX_PASS_SPEED_BLUR);
    VxRenderPassSetSpeedBlurBlock(&stage.f[VX_STAGE_SPEED_BLUR]);
    VxTargetSet* destination = VxRndrGetDefaultTargets(1);
    D3dHeadlessClearCallLog(VxPcDev.device);
    VxRenderPassRunAll(destination);
    EXPECT_EQ(VxPostEffectGetOutput(), destination);
    EXPECT_EQ(Count(Log(), "DrawPrimitive("), 1u);
    f32 factors[4], motion[4];
    VxPcDev.device->GetVertexShaderConstantF(VX_SPEED_BLUR_REGISTER_2, factors, 1);
    VxPcDev.device->GetVertexShaderConstantF(VX_SPEED_BLUR_REGISTER_2 + 1, motion, 1);
    EXPECT_FLOAT_EQ(factors[1], VX_MOTION_FACTOR * 0.5f);
    EXPECT_EQ(motion[3], 0.0f);  // the camera stood still: no motion
    EXPECT_EQ(VxRndrPasses.speedBlur->base.request, 0);
}

// The speed blur's motion vector: the camera's old position seen by the
// previous view-projection, clamped on screen, or none behind the camera.
TEST_F(FrameDrawTest, TheMotionVectorIsClampedAndNoneBehindThePreviousCamera) {
    Passes(VX_PASS_SPEED_BLUR);
    struct Case {
        f32 tx, ty, tz, w;      // the previous view-projection's translation and w
        VxVec4 want;
    } cases[] = {
        {0.01f, -0.005f, 0.5f, 1.0f, {0.01f * 0.5f, -0.005f * 0.5f, 0.5f * VX_MOTION_DEPTH_SCALE * 0.5f, 0}},
        {1.0f, -1.0f, 2.0f, 1.0f, {VX_MOTION_LIMIT, -VX_MOTION_LIMIT, 2.0f * VX_MOTION_DEPTH_SCALE * 0.5f, 0}},
        {0.01f, 0.01f, -0.5f, 1.0f, {0, 0, 0, 1}},   // behind
        {0.01f, 0.01f, 0.5f, 0.05f, {0, 0, 0, 1}},   // w below 0.1
    };
    for (const Case& c : cases) {
        f32 block[VX_SPEED_BLUR_WORDS] = {};
        block[0] = 1;
        for (int i = 0; i < 4; ++i) block[1 + i * 5] = block[17 + i * 5] = 1.0f;
        block[17 + 12] = c.tx;
        block[17 + 13] = c.ty;
        block[17 + 14] = c.tz;
        block[17 + 15] = c.w;
        block[34] = 0.5f;
        VxRenderPassSetSpeedBlurBlock(block);
        VxVec4 v;
        VxSpeedBlurMotionVector(VxRndrPasses.speedBlur, &v);
        EXPECT_NEAR(v.x, c.want.x / c.w, 1e-6f) << c.tx;
        EXPECT_NEAR(v.y, c.want.y / c.w, 1e-6f) << c.ty;
        EXPECT_NEAR(v.z, c.want.z / c.w, 1e-6f) << c.tz;
        EXPECT_EQ(v.w, c.want.w);
    }
}

// A blur into a corner of pass target A fills the strips beside it with
// the edge, 3 pixels a unit of weight; one that fills A draws none.
TEST_F(FrameDrawTest, TheBlurFillsTheStripsBesideASmallerDestination) {
    Passes(VX_PASS_BLOOM);
    VxSurface* a = VxRndrGetPassTarget(0);
    ASSERT_NE(a, nullptr);
    const u32 aw = VxSurfaceGetWidth(a), ah = VxSurfaceGetHeight(a);
    VxSurface* source = VxSurfaceCreate(aw, ah, 1, 1, VX_SURFACE_A8R8G8B8);
    VxSurface* small = VxSurfaceCreate(aw / 2, ah / 4, 1, 1, VX_SURFACE_A8R8G8B8);
    VxSurface* full = VxSurfaceCreate(aw, ah, 1, 1, VX_SURFACE_A8R8G8B8);
    ASSERT_TRUE(source && small && full);
    VxProgramPair* pair = VxBuiltinStartupPair(VX_PAIR_FILTER7);
    char bottom[64], right[64];
    std::snprintf(bottom, sizeof bottom, "SetViewport(0, %u, %u, 3, 0, 1)", ah / 4, aw / 2);
    std::snprintf(right, sizeof right, "SetViewport(%u, 0, 3, %u, 0, 1)", aw / 2, ah / 4);
    D3dHeadlessClearCallLog(VxPcDev.device);
    EXPECT_EQ(VxRndrBlurSevenTap(source, 0, small, 0, 1, 1, 1, 1.0f, pair), 1u);
    std::vector<std::string> log = Log();
    EXPECT_EQ(Count(log, bottom), 1u);
    EXPECT_EQ(Count(log, right), 1u);
    EXPECT_EQ(Count(log, "DrawPrimitive("), 4u);  // horizontal, two strips, vertical
    f32 scale[4];
    VxPcDev.device->GetVertexShaderConstantF(VX_BLUR7_SCALE, scale, 1);
    EXPECT_FLOAT_EQ(scale[0], 0.5f);
    EXPECT_FLOAT_EQ(scale[1], 0.25f);
    EXPECT_FLOAT_EQ(scale[2], 1.0f / (f32)aw);

    D3dHeadlessClearCallLog(VxPcDev.device);
    VxRndrBlurSevenTap(source, 0, full, 0, 2, 1, 1, 1.0f, pair);
    EXPECT_EQ(Count(Log(), "DrawPrimitive("), 4u);  // two passes, no strips

    // Below capability level 2 the four-tap filter: the texture at four
    // stages, a quarter weight each.
    VxPcShaderLevel = 1;
    D3dHeadlessClearCallLog(VxPcDev.device);
    VxRndrBlur(source, 0, full, 0, 1, 1, 1, 1.0f, pair);
    VxPcShaderLevel = 4;
    log = Log("SetTexture(");
    EXPECT_EQ(log.size(), 8u);  // four stages a pass
    f32 weights[4];
    VxPcDev.device->GetPixelShaderConstantF(VX_BLUR4_WEIGHTS, weights, 1);
    for (f32 w : weights) EXPECT_FLOAT_EQ(w, 0.25f);
    f32 tap[4];
    VxPcDev.device->GetVertexShaderConstantF(VX_BLUR4_TAPS, tap, 1);
    EXPECT_FLOAT_EQ(tap[0], 0.5f / (f32)aw);  // the vertical pass's first tap
    EXPECT_FLOAT_EQ(tap[1], 1.0f / (f32)ah);
    for (VxSurface* s : {source, small, full}) VxSurfaceFree(s);
}

}  // namespace
