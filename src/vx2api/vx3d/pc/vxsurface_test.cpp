// Render surfaces, views, target sets and the built-in programs on the
// headless device.
#include "vx2api/vx3d/pc/vxsurface.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "vx2api/vx3d/pc/vx3d_testkit.h"
#include "vx2api/vx3d/pc/vxbuiltin.h"

namespace {

// Runs the surface, view, target-set and built-in program code against a headless device and
// judges it by returned state and by the calls the device logged. Every test starts from an empty
// surface table and a 640x480 back buffer, which the screen-sized surfaces and default target sets
// take their size from. Tests clear the log just before the call they measure, so that a count
// covers that call alone.
class VxSurfaceTest : public VxDeviceTest {
protected:
    void SetUp() override {
        VxDeviceTest::SetUp();
        VxPcDev.present.backBufferWidth = 640;
        VxPcDev.present.backBufferHeight = 480;
        VxPcDev.present.backBufferFormat = D3DFMT_X8R8G8B8;
        VxSurfaceInitTable();
    }
    // The module's own objects go first and the base fixture last, the reverse of SetUp, so
    // surfaces and shaders are released before the base tears down what they were made on.
    void TearDown() override {
        VxSurfaceShutdown();
        VxBuiltinShutdown();
        VxDeviceTest::TearDown();
    }
};

TEST_F(VxSurfaceTest, SamplerWordsByTable) {
    VxSurface* s = VxSurfaceCreate(64, 32, 1, 0, VX_SURFACE_A8R8G8B8);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(*VxSurfaceGetSamplerWord(s), VX_SAMPLER_DEFAULT);
    VxSurfaceSetAddressModes(s, 2, 0);  // clamp in u, wrap in v
    EXPECT_EQ((s->sampler >> 8) & 7, 3u);
    EXPECT_EQ((s->sampler >> 11) & 7, 1u);
    // The setter takes its own mode codes and stores others: 0 becomes 1, 2 becomes 3 and 3
    // becomes 4. An unknown code such as 9 fills the three-bit field with 7.
    VxSurfaceSetAddressModes(s, 3, 9);  // border, and anything else is 7
    EXPECT_EQ((s->sampler >> 8) & 7, 4u);
    EXPECT_EQ((s->sampler >> 11) & 7, 7u);
    VxSurfaceSetFilters(s, 1, 3, 5);
    // The mask takes three filter fields at once from bit 17. The unknown mip filter 5 is stored
    // as 7, so the value is 1 + 24 + 448 = 473.
    EXPECT_EQ((s->sampler >> 17) & 0x1FF, 1u | (3u << 3) | (7u << 6));
    struct Case {
        u32 max, second;
        // Sampler states travel as 32-bit words, so the bias appears in the log as the bits of a
        // float: 3240099840 is 0xC1200000, which is -10.0f.
        const char* bias;  // the LOD bias word the device gets
    } cases[] = {{3, 3, "3240099840"}, {3, 4, "0"}};  // -10.0f, 0.0f
    for (const Case& c : cases) {
        VxSurfaceSetMipRange(s, c.max, c.second);
        ClearLog();
        VxSamplerApply(2, s->sampler, 0);
        // Counting by prefix first shows a single bias write; the next check shows that this one
        // write carries the expected value.
        EXPECT_EQ(Log("SetSamplerState(2, 8, ").size(), 1u);
        EXPECT_EQ(Log((std::string("SetSamplerState(2, 8, ") + c.bias + ")").c_str()).size(), 1u)
            << c.max << "/" << c.second;
        EXPECT_EQ(Log((std::string("SetSamplerState(2, 9, ") + std::to_string(c.max) + ")").c_str()).size(), 1u);
    }
    // Binding applies the word only when the stage's cache differs.
    ClearLog();
    // The direct apply above already left this word and border in the cache of stage 2, so the
    // bind sends only the texture.
    VxSurfaceBind(2, s);
    EXPECT_EQ(Log("SetSamplerState").size(), 0u);
    EXPECT_EQ(Log("SetTexture(2, ").size(), 1u);
    // The border colour is kept outside the sampler word, yet changing it alone must also count as
    // a difference from the cache.
    VxSurfaceSetBorderColour(s, 0xFF00FF00);
    VxSurfaceBind(2, s);
    EXPECT_EQ(Log("SetSamplerState(2, 4, 4278255360)").size(), 1u);
    ClearLog();
    VxSurfaceBind(2, nullptr);
    EXPECT_EQ(Log("SetTexture(2, null)").size(), 1u);
}

TEST_F(VxSurfaceTest, SizesLevelsAndRefusals) {
    VxSurface* s = VxSurfaceCreate(100, 60, 0, 1, VX_SURFACE_A8R8G8B8);
    ASSERT_NE(s, nullptr);
    u32 w, h;
    VxSurfaceGetLevelSize(s, 3, &w, &h);
    EXPECT_EQ(w, 12u);
    EXPECT_EQ(h, 6u);
    // Asking for 0 levels gives the whole chain: the longer side goes 100, 50, 25, 12, 6, 3, 1,
    // which is seven levels.
    EXPECT_EQ(VxSurfaceGetLevelCount(s), 7u);  // the full chain the device made
    EXPECT_EQ(VxSurfaceCreate(16, 16, 1, 2, VX_SURFACE_A8R8G8B8), nullptr);  // no such usage
    EXPECT_EQ(VxSurfaceCreate(16, 16, 1, 1, 5), nullptr);                    // no device format
    // Depth formats get a plain depth surface instead of a texture, so the four levels asked for
    // come back as one.
    VxSurface* depth = VxSurfaceCreate(32, 32, 4, 1, VX_SURFACE_D24S8);
    ASSERT_NE(depth, nullptr);
    EXPECT_EQ(depth->texture, nullptr);
    EXPECT_NE(depth->depth, nullptr);
    EXPECT_EQ(depth->levels, 1u);
    VxSurface* screen = VxSurfaceCreateScreenSized(2, 1);
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(VxSurfaceGetWidth(screen), 320u);
    EXPECT_EQ(VxSurfaceGetHeight(screen), 240u);
    EXPECT_EQ(screen->format, VX_SURFACE_A8R8G8B8);
    EXPECT_EQ((screen->sampler >> 8) & 0x3F, 3u | (3u << 3));  // clamped
    while (VxSurfaceUsedCount() < VX_SURFACE_COUNT) ASSERT_NE(VxSurfaceCreate(8, 8, 1, 0, VX_SURFACE_A8R8G8B8), nullptr);
    EXPECT_EQ(VxSurfaceCreate(8, 8, 1, 0, VX_SURFACE_A8R8G8B8), nullptr);
    EXPECT_TRUE(Reported("all 32 slots"));
    VxSurfaceFree(s);
    VxSurfaceFree(s);  // not found the second time: nothing
    EXPECT_EQ(VxSurfaceUsedCount(), VX_SURFACE_COUNT - 1);
}

TEST_F(VxSurfaceTest, PassTargetsAreLimitedAndRoundedWhereTheDeviceNeedsIt) {
    struct Case {
        u32 caps, width, height, w, h;
    } cases[] = {
        {0, 800, 600, 512, 512},
        {D3DPTEXTURECAPS_POW2, 800, 600, 512, 512},
        {D3DPTEXTURECAPS_POW2, 300, 200, 256, 128},
        {0x100, 300, 200, 256, 128},
        {0, 300, 200, 300, 200},
    };
    for (const Case& c : cases) {
        VxPcDev.caps.textureCaps = c.caps;
        // Each side is first cut to 512 on its own, without keeping the aspect ratio, then rounded
        // down to a power of two if the caps ask for it: 300x200 becomes 256x128. The caps must
        // therefore be set before this call.
        VxRndrCreatePassTargets(c.width, c.height);
        VxSurface* a = VxRndrGetPassTarget(0);
        VxSurface* b = VxRndrGetPassTarget(1);
        ASSERT_NE(a, nullptr);
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(a->width, c.w) << c.width << "x" << c.height << " caps " << c.caps;
        EXPECT_EQ(a->height, c.h);
        EXPECT_EQ(a->levels, 1u);
        EXPECT_GT(b->levels, 1u);
        // Creating the pair again replaces the earlier one; otherwise the count would grow by two
        // with each case.
        EXPECT_EQ(VxSurfaceUsedCount(), 2);
    }
    VxPcDev.caps.textureCaps = 0;
    VxRndrResizePassTargets(64, 32);
    EXPECT_EQ(VxRndrGetPassTarget(0)->width, 64u);
    EXPECT_EQ(VxRndrGetPassTarget(0)->levels, 1u);
}

TEST_F(VxSurfaceTest, ViewsBindOnceAndSurviveDeviceLoss) {
    VxSurface* s = VxSurfaceCreate(64, 64, 0, 1, VX_SURFACE_A8R8G8B8);
    ASSERT_NE(s, nullptr);
    VxSurfaceView v;
    int before = VxSurfaceViewRegisteredCount();
    VxSurfaceViewInit(&v);
    EXPECT_EQ(v.kind, VX_VIEW_UNBOUND);
    EXPECT_EQ(VxSurfaceViewRegisteredCount(), before + 1);
    VxSurfaceViewBind(&v, s, 0, 2, 0);
    ASSERT_NE(v.deviceSurface, nullptr);
    EXPECT_EQ(v.width, 16u);
    EXPECT_EQ(v.height, 16u);
    D3d9Surface* held = v.deviceSurface;
    // AddRef returns the new count, so taking and giving back one reference reads it. The same
    // number after the second bind shows that no extra reference was taken.
    u32 refs = held->AddRef();
    held->Release();
    VxSurfaceViewBind(&v, s, 0, 2, 0);  // the same binding takes nothing again
    EXPECT_EQ(v.deviceSurface, held);
    EXPECT_EQ(held->AddRef(), refs);
    held->Release();

    u32 live = D3dHeadlessGetStats(VxPcDev.device).liveObjects;
    // Views let go before the surfaces because a level's device surface keeps its texture alive.
    // Restoring runs the other way round, since a view needs the new texture to fetch its level
    // from.
    VxSurfaceViewsRelease();
    VxSurfaceReleaseAll();
    EXPECT_EQ(s->texture, nullptr);
    EXPECT_EQ(v.deviceSurface, nullptr);
    EXPECT_LT(D3dHeadlessGetStats(VxPcDev.device).liveObjects, live);
    VxSurfaceRestoreAll(1);
    VxSurfaceViewsRestore();
    EXPECT_NE(s->texture, nullptr);
    EXPECT_NE(v.deviceSurface, nullptr);
    EXPECT_EQ(v.width, 16u);
    // Equal live counts show that the restore made everything again and left no old object behind.
    EXPECT_EQ(D3dHeadlessGetStats(VxPcDev.device).liveObjects, live);

    // An owning view frees its surface with it.
    VxSurfaceViewBind(&v, s, 0, 0, 1);
    // The view lives on the stack but is registered, so it must be destroyed before the test
    // returns. The surface pointer is dead after this call.
    VxSurfaceViewDestroy(&v);
    EXPECT_EQ(VxSurfaceUsedCount(), 0);
    EXPECT_EQ(VxSurfaceViewRegisteredCount(), before);
}

TEST_F(VxSurfaceTest, TargetSetsBindTheirViewsAndClear) {
    VxRndrCreateDefaultTargets(1);
    VxTargetSet* scene = VxRndrGetDefaultTargets(0);
    ASSERT_NE(scene, nullptr);
    EXPECT_EQ(VxRndrGetTargets(), scene);
    EXPECT_EQ(VxTargetSetGetWidth(scene), 640u);
    VxTargetSet* set = VxTargetSetCreate();
    ASSERT_NE(set, nullptr);
    for (int v = 0; v < VX_TARGET_VIEWS; ++v) EXPECT_EQ(set->words[v], -1);
    VxSurface* colour = VxSurfaceCreate(128, 64, 1, 1, VX_SURFACE_A8R8G8B8);
    VxSurface* depth = VxSurfaceCreate(128, 64, 1, 1, VX_SURFACE_D24S8);
    VxTargetSetBindView(set, 0, colour, 0);
    VxTargetSetBindView(set, VX_TARGET_DEPTH, depth, 0);
    // Starting at 5 shows that the getter really writes the level.
    s32 level = 5;
    EXPECT_EQ(VxTargetSetGetSurface(set, 0, &level, 0), colour);
    EXPECT_EQ(level, 0);
    EXPECT_EQ(VxTargetSetGetSurface(set, 1, &level, 0), nullptr);
    EXPECT_EQ(VxTargetSetGetWidth(set), 128u);
    ClearLog();
    VxRndrSetTargets(set);
    EXPECT_EQ(VxRndrGetTargets(), set);
    EXPECT_EQ(Log("SetRenderTarget(0, ").size(), 1u);
    EXPECT_EQ(Log(("SetDepthStencilSurface(" + Id(depth->depth) + ")").c_str()).size(), 1u);
    ClearLog();
    VxRndrClearTargets(0x300, 0x80112233);  // ABGR in, ARGB to the device
    std::vector<std::string> clears = Log("Clear(");
    ASSERT_EQ(clears.size(), 1u);
    // Alpha and green stay in place while red and blue swap: 80 11 22 33 becomes 80 33 22 11.
    EXPECT_NE(clears[0].find("0x80332211"), std::string::npos) << clears[0];
    // The 33rd set is refused.
    int made = 3;
    while (VxTargetSetCreate()) ++made;
    EXPECT_EQ(made, VX_TARGET_SET_COUNT);
    VxTargetSetFree(set);
    EXPECT_EQ(VxSurfaceUsedCount(), 2);  // the views did not own them
}

TEST_F(VxSurfaceTest, BuiltinProgramsCompileAndShareTheirShaders) {
    std::set<const u32*> codes;
    for (int p = 0; p < VX_BP_COUNT; ++p) {
        u32 size = 0;
        const u32* code = VxBuiltinProgramCode(p, &size);
        EXPECT_NE(code, nullptr) << g_vxBuiltinPrograms[p].entry << " " << g_vxBuiltinPrograms[p].profile;
        EXPECT_GT(size, 32u);
        codes.insert(code);
    }
    // The set drops duplicate pointers, so this fails if two programs return the same code.
    EXPECT_EQ(codes.size(), (size_t)VX_BP_COUNT);
    VxBuiltinProgramsInit();
    for (int i = 0; i < VX_PAIR_STARTUP_COUNT; ++i) EXPECT_NE(VxBuiltinStartupPair(i), nullptr) << i;
    // Both filter pairs name the same pixel program: one device shader.
    EXPECT_EQ(VxBuiltinStartupPair(VX_PAIR_FILTER7)->pixelShader, VxBuiltinStartupPair(VX_PAIR_FILTER4)->pixelShader);
    EXPECT_NE(VxBuiltinStartupPair(VX_PAIR_FILTER7)->vertexShader, VxBuiltinStartupPair(VX_PAIR_FILTER4)->vertexShader);
    int shaders = VxBuiltinShaderCount();
    EXPECT_EQ(shaders, 9);  // five vertex programs, four pixel programs
    // The store holds 64 pairs: the 65th without a release is refused.
    const u32* vs = VxBuiltinProgramCode(VX_BP_SCREEN_VS);
    const u32* ps = VxBuiltinProgramCode(VX_BP_FILTER_PS);
    // Each call takes a new pair slot even for the same two programs, while their device shaders
    // are shared, so the shader count below stays the same.
    for (int i = VX_PAIR_STARTUP_COUNT; i < VX_BUILTIN_PAIRS; ++i) ASSERT_NE(VxBuiltinProgramPair(0, vs, ps), nullptr);
    EXPECT_EQ(VxBuiltinProgramPair(0, vs, ps), nullptr);
    EXPECT_EQ(VxBuiltinShaderCount(), shaders);
    VxBuiltinProgramPairRelease(VxBuiltinStartupPair(VX_PAIR_BLUR4));
    EXPECT_NE(VxBuiltinProgramPair(0, vs, ps), nullptr);

    VxBuiltinMaterialSetsInit();
    for (int set = 1; set <= VX_BUILTIN_MATERIAL_SETS; ++set) {
        const VxBuiltinMaterialSet* m = VxBuiltinGetMaterialSet(set);
        ASSERT_NE(m, nullptr);
        EXPECT_NE(m->declaration, nullptr) << set;
        EXPECT_NE(m->vertexShader, nullptr) << set;
        EXPECT_NE(m->pixelShader, nullptr) << set;
    }
    EXPECT_EQ(VxBuiltinGetMaterialSet(1)->pixelShader, VxBuiltinGetMaterialSet(2)->pixelShader);
    EXPECT_EQ(VxBuiltinGetMaterialSet(4), nullptr);
}

}  // namespace
