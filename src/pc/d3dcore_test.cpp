/*
 * Drives the Direct3D device layer through a headless device and window, then checks its globals,
 * the device's call log and the order of its callbacks. The fixture clears the shared state before
 * each test, and Start then describes the adapter, initialises Direct3D, loads the setting
 * defaults and creates the device, in that order. The layer's hooks and the window procedure
 * append what they hear to two global lists that the tests compare with expected sequences.
 * Adapter changes in desc must come before Start or D3dHeadlessSetDesc. The DeviceText tests need
 * no device and use plain TEST.
 */
#include "pc/d3dcore.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "pc/d3dcalls.h"
#include "pc/pcapi.h"
#include "pc/pcconfig.h"
#include "pc/pcdiag.h"
#include "pc/pcwindow.h"
#include "pc/vxinput.h"
#include "platform/d3d9/d3d9headless.h"
#include "platform/dinput/dinput_headless.h"
#include "platform/xinput/xinput_headless.h"
#include "platform/os/ossystem.h"
#include "platform/os/oswindow.h"
#include "vx2api/vxcore/vxtime.h"

// The renderer's surface record as far as these tests need one.
struct VxSurface {
    // Holds the reference that d3dCreateTexture returned; the surfaceFree hook gives it up before
    // the record is deleted.
    D3d9Texture* texture;
};

namespace {

// Global because the hooks are plain function pointers: their lambdas can capture nothing and need
// somewhere shared to write.
std::vector<std::string> g_events;

void Note(const char* what) { g_events.push_back(what); }

// Sized from the screen size published at the moment of the call, so targets made after a resize
// follow the new size. On failure it returns null and allocates no record.
VxSurface* MakeSurface(D3dFormat format) {
    D3d9Texture* t = nullptr;
    // Default-pool textures must be released before a device reset can succeed, so these surfaces
    // have to come back through surfaceFree first.
    if (d3dCreateTexture(VxPcScreenWidth(), VxPcScreenHeight(), 1, D3DUSAGE_RENDERTARGET, format, D3DPOOL_DEFAULT, &t) !=
        D3D_OK)
        return nullptr;
    return new VxSurface{t};
}

VxPcRenderHooks RecordingHooks() {
    // Value-initialised, so the hooks not set below (shadow pass, screen size, viewport) stay null
    // and are skipped by the device layer.
    VxPcRenderHooks h{};
    h.surfaceCreateScreenSized = [](int, int) { Note("surface"); return MakeSurface(D3DFMT_X8R8G8B8); };
    h.surfaceCreateScreenSizedFormat = [](int, int, int format) {
        // 9 is the layer's R32F format code. Another code would still get an R32F texture, but the
        // odd event text would break the comparison of the lists.
        Note(format == 9 ? "surface R32F" : "surface ?");
        return MakeSurface(D3DFMT_R32F);
    };
    h.surfaceTexture = [](VxSurface* s) { return s->texture; };
    h.surfaceFree = [](VxSurface* s) {
        Note("free surface");
        d3dRelease(&s->texture);
        delete s;
    };
    h.releaseDefaultTargets = [] { Note("release default targets"); };
    h.surfaceViewsRelease = [] { Note("release views"); };
    h.surfaceReleaseAll = [] { Note("release surfaces"); };
    h.vertexRingRelease = [] { Note("release vertex ring"); };
    h.movieRelease = [] { Note("release movie"); };
    h.restorePassTargets = [] { Note("restore pass targets"); };
    h.surfaceRestoreAll = [](int usable) { Note(usable ? "restore surfaces usable" : "restore surfaces"); };
    h.surfaceViewsRestore = [] { Note("restore views"); };
    h.restoreDefaultTargets = [] { Note("restore default targets"); };
    h.vertexRingCreate = [] { Note("create vertex ring"); };
    h.movieRestore = [] { Note("restore movie"); };
    return h;
}

// Client sizes the window procedure was told, in order.
std::vector<std::string> g_sizes;

// The size arrives packed with the width in the low 16 bits and the height in the high 16:
// 1024x768 is 0x03000400. Only size messages go on to VxPcWindowProc, which lets the tests see
// VxPc.clientWidth and clientHeight change; the others get default handling.
intptr_t TestProc(OsWindow* w, uint32_t m, uintptr_t wp, intptr_t lp) {
    if (m == OS_WM_SIZE) {
        g_sizes.push_back(std::to_string((u32)lp & 0xFFFF) + "x" + std::to_string(((u32)lp >> 16) & 0xFFFF));
        return VxPcWindowProc(w, m, wp, lp);
    }
    return OsDefWindowProc(w, m, wp, lp);
}

class DeviceTest : public ::testing::Test {
protected:
    // Each test gets a new fixture object, so changes to the adapter description do not carry over
    // to the next test.
    D3dHeadlessDesc desc = D3dHeadlessDefaultDesc();

    // The headless backend is forced before the window class and window are made, so both belong
    // to it. The event lists are cleared after the window exists, which keeps messages from its
    // creation out of the tests.
    void SetUp() override {
        D3dHeadlessKeepCallLogs(true);  // tests read the device's calls
        OsBackendForce(OS_BACKEND_HEADLESS);
        VxPcStateReset();
        OsWindowClassRegister("DeviceTest", TestProc);
        VxPc.mainWindow = OsWindowCreate("DeviceTest", "test", 640, 480);
        // An inactive window makes the layer skip its resets, as InactiveWindowMakesNoReset
        // checks, so the other tests need this set.
        VxPc.windowActive = 1;
        VxPcDev = VxPcDevice{};
        // Level 4 leaves shadow and bloom method 2 as they are; lower levels reduce them and
        // change the number of targets.
        VxPcShaderLevel = 4;
        PcConfig::SetDefaults();
        VxPcConfig.path[0] = 0;  // settings saves go nowhere
        g_events.clear();
        g_sizes.clear();
        VxPcRenderHooks hooks = RecordingHooks();
        VxPcSetRenderHooks(&hooks);
    }
    // Resources go before the device, and both go while the hooks are still registered, because
    // the targets' textures are released through surfaceFree.
    void TearDown() override {
        VxPcReleaseDeviceResources();
        VxPcDeviceRelease();
        VxPcSetRenderHooks(nullptr);
        VxPcDeviceSetNvidiaQuery(nullptr);
        D3dHeadlessSetDesc(nullptr);
        if (VxPc.mainWindow) OsWindowDestroy(VxPc.mainWindow);
        VxPc.mainWindow = nullptr;
        OsWindowClassUnregisterAll();
        OsBackendForce(-1);
    }
    // The start-up path: adapter, settings defaults from the desktop, device.
    void Start(int windowed) {
        D3dHeadlessSetDesc(&desc);
        ASSERT_EQ(VxPcDeviceInit(), 1);
        // Repeated after SetUp's call because the adapter is known only now:
        // FreshStartTakesTheDesktopMode expects the desktop's size in the settings.
        PcConfig::SetDefaults();
        VxPcDev.windowedSetting = windowed;
        VxPcDeviceCreate();
        ASSERT_NE(VxPcDev.device, nullptr);
    }
    void SetModes(std::initializer_list<D3dDisplayMode> modes) {
        // Starts from zero so the list replaces the default modes. The given order is kept, which
        // lets a test supply an unsorted list.
        desc.modeCount = 0;
        for (const D3dDisplayMode& m : modes) desc.modes[desc.modeCount++] = m;
    }
};

D3dDisplayMode M(u32 w, u32 h, u32 r) { return {w, h, r, D3DFMT_X8R8G8B8}; }

TEST_F(DeviceTest, ModeListIsFilteredAndSorted) {
    // The entries are deliberately out of order. 320x240 and the R5G6B5 mode are expected to
    // disappear in both cases, while 640x480 disappears only with bloom method 2. What remains is
    // sorted by width, then height, then refresh rate.
    SetModes({M(1024, 768, 75), M(640, 480, 60), M(800, 600, 60), M(1024, 768, 60), M(320, 240, 60), M(800, 600, 85),
              {1280, 1024, 60, D3DFMT_R5G6B5}});
    D3dHeadlessSetDesc(&desc);
    ASSERT_EQ(VxPcDeviceInit(), 1);
    struct Case {
        int bloomMethod;
        std::vector<std::string> want;
    } cases[] = {
        {0, {"640x480@60", "800x600@60", "800x600@85", "1024x768@60", "1024x768@75"}},
        {2, {"800x600@60", "800x600@85", "1024x768@60", "1024x768@75"}},
    };
    for (const Case& c : cases) {
        VxPcConfig.BloomMethod = c.bloomMethod;
        // Held at 0 so that the bloom method alone decides between the two expected lists.
        VxPcConfig.ShadowMethod = 0;
        VxPcBuildModeList();
        std::vector<std::string> got;
        for (int i = 0; i < VxPcDev.modeCount; ++i)
            got.push_back(std::to_string(VxPcDev.modes[i].width) + "x" + std::to_string(VxPcDev.modes[i].height) + "@" +
                          std::to_string(VxPcDev.modes[i].refreshRate));
        EXPECT_EQ(got, c.want) << "bloom " << c.bloomMethod;
    }
}

TEST_F(DeviceTest, ClosestModeAndNavigation) {
    // Already in sorted order, so the indices below are positions here: 0 and 1 are 800x600, 2 is
    // 1024x600, 3 and 4 are 1024x768, 5 is 1280x720, 6 and 7 are 1280x1024.
    SetModes({M(800, 600, 60), M(800, 600, 75), M(1024, 600, 60), M(1024, 768, 60), M(1024, 768, 75),
              M(1280, 720, 60), M(1280, 1024, 60), M(1280, 1024, 75)});
    D3dHeadlessSetDesc(&desc);
    ASSERT_EQ(VxPcDeviceInit(), 1);
    VxPcConfig.BloomMethod = VxPcConfig.ShadowMethod = 0;
    VxPcBuildModeList();
    struct Closest {
        u32 w, h, r;
        int want;
    } closest[] = {
        {1000, 700, 0, 4},     // nearest width 1024, then of those the nearest height 768, the later of two
        {1024, 768, 0, 4},     // no refresh asked: the last of the size
        {1024, 768, 70, 4},    // 60 and 75 are 10 and 5 away
        {1024, 768, 67, 3},    // 7 and 8 away
        {1152, 864, 0, 5},     // 128 from both widths: the later (1280) wins, then height 720
        {640, 480, 60, 0},
        {99999, 480, 0, -1},   // nothing within the search's reach
    };
    // Width decides first, then height, then refresh rate, and a tie goes to the later entry. For
    // the width of 99999 the nearest mode, 1280, is still 98719 away, past the search's starting
    // distance of 10000, so the result is -1.
    for (const Closest& c : closest)
        EXPECT_EQ(VxPcFindClosestMode(c.w, c.h, c.r), c.want) << c.w << "x" << c.h << "@" << c.r;

    // A resolution step keeps the refresh rate where the new size offers it. A refresh step stays
    // within one size: from 4 the next entry is 1280x720, so the selection does not move. At
    // either end of the list the index also stays put.
    struct Step {
        void (*move)();
        int from, to;
    } steps[] = {
        {VxPcNextResolution, 1, 2},  // 800x600@75 -> 1024x600, which has no 75: its first
        {VxPcNextResolution, 0, 2},
        {VxPcNextResolution, 4, 5},  // 1024x768@75 -> 1280x720@60
        {VxPcNextResolution, 6, 6},  // 1280x1024 is the last size
        {VxPcPrevResolution, 4, 2},  // 1024x768@75 -> 1024x600 (smaller height), no 75: its last
        {VxPcPrevResolution, 7, 5},  // 1280x1024@75 -> 1280x720 (smaller height), no 75: its last
        {VxPcPrevResolution, 0, 0},
        {VxPcNextRefresh, 3, 4},
        {VxPcNextRefresh, 4, 4},
        {VxPcPrevRefresh, 7, 6},
        {VxPcPrevRefresh, 5, 5},
    };
    for (const Step& s : steps) {
        // Set afresh for each row, so no row depends on where the previous one ended.
        VxPcDev.selectedMode = s.from;
        s.move();
        EXPECT_EQ(VxPcDev.selectedMode, s.to) << "from " << s.from;
    }
}

TEST_F(DeviceTest, FreshStartTakesTheDesktopMode) {
    desc.desktop = M(1280, 1024, 60);
    Start(0);
    EXPECT_EQ(VxPcConfig.ScreenWidth, 1280);
    EXPECT_EQ(VxPcConfig.ScreenHeight, 1024);
    const D3dDisplayMode& m = VxPcDev.modes[VxPcDev.selectedMode];
    EXPECT_EQ(m.width, 1280u);
    EXPECT_EQ(m.height, 1024u);
    EXPECT_EQ(VxPcDev.present.backBufferWidth, 1280u);
    EXPECT_EQ(VxPcDev.present.fullScreenRefreshRate, m.refreshRate);
    EXPECT_EQ(VxPcDev.behaviour, D3DCREATE_HARDWARE_VERTEXPROCESSING | D3DCREATE_MULTITHREADED);
    EXPECT_EQ(VxPcDev.backAspectClass, 0);  // 5:4 is nearest 4:3
    EXPECT_EQ(VxSys.screenShape, 0);        // Widescreen 3 follows the back buffer
}

TEST_F(DeviceTest, MultisampleFollowsTheQualityTableBuiltOnce) {
    // The bits are sample counts: 2 and 4 samples are offered, 8 and 16 are not.
    desc.multisampleMask = (1u << 2) | (1u << 4);
    desc.multisampleQualities = 3;
    // Full screen: 4 samples is offered, 8 is not and falls back.
    Start(0);
    // The table is indexed by type, so entry 1 is 2 samples and entry 3 is 8 samples. It holds the
    // highest usable quality, one less than the number of levels (3 - 1 = 2), or -1 where the type
    // is not offered.
    EXPECT_EQ(VxPcDev.multisampleQuality[1], 2);
    EXPECT_EQ(VxPcDev.multisampleQuality[3], -1);
    // This is an index into the type table, not a sample count: 2 selects 4 samples.
    VxPcDev.fsaaSetting = 2;
    VxPcDeviceReset(1);
    EXPECT_EQ(VxPcDev.multisampleIndex, 2);
    EXPECT_EQ(VxPcDev.present.multiSampleType, D3DMULTISAMPLE_4_SAMPLES);
    EXPECT_EQ(VxPcDev.present.multiSampleQuality, 2u);
    EXPECT_EQ(VxPcConfig.FSAA, 2);
    // Multisampling turns the screen-space targets down.
    EXPECT_EQ(VxPcConfig.ShadowMethod, 0);
    EXPECT_EQ(VxPcConfig.BloomMethod, 1);
    VxPcDev.fsaaSetting = 3;
    VxPcDeviceReset(1);
    EXPECT_EQ(VxPcDev.multisampleIndex, 2) << "an unusable choice keeps a usable index";
    // Both releases must come before VxPcDev is cleared below, since clearing it drops the
    // pointers they work from.
    VxPcReleaseDeviceResources();
    VxPcDeviceRelease();

    // Started windowed, the table says no for the rest of the run.
    VxPcDev = VxPcDevice{};
    PcConfig::SetDefaults();
    VxPcConfig.FSAA = 2;
    Start(1);
    EXPECT_EQ(VxPcDev.multisampleIndex, 0);
    EXPECT_EQ(VxPcConfig.FSAA, 0);
    for (int i = 1; i < VX_PC_MULTISAMPLE_TYPES; ++i) EXPECT_EQ(VxPcDev.multisampleQuality[i], -1) << i;
    VxPcDev.fsaaSetting = 2;
    // Going full screen does not query the adapter again. It offers 4 samples, but entry 2 still
    // holds the -1 from the windowed start, so the index stays 0.
    VxPcDeviceResize(1024, 768, 60, 0, 1);
    EXPECT_FALSE(VxPcDev.present.windowed);
    EXPECT_EQ(VxPcDev.multisampleIndex, 0);
}

VxPcNvidiaInfo g_forced;
VxPcNvidiaInfo* ForcedPanel() { return &g_forced; }

TEST_F(DeviceTest, ForcedAntialiasingKeepsAValidIndex) {
    desc.identifier.vendorId = D3D_VENDOR_NVIDIA;
    g_forced = VxPcNvidiaInfo{};
    // The record is newly initialised, so this one entry is what turns multisampleForced on.
    g_forced.values[4] = 4;
    VxPcDeviceSetNvidiaQuery(ForcedPanel);
    VxPcConfig.FSAA = 2;
    Start(0);
    EXPECT_EQ(VxPcDev.multisampleForced, 1);
    // Forcing is kept in its own flag and the index stays 0, so code that looks up the type table
    // with it remains in range.
    EXPECT_EQ(VxPcDev.multisampleIndex, 0);
    EXPECT_EQ(VxPcGetMultisampleType(), D3DMULTISAMPLE_NONE);
    EXPECT_EQ(VxPcDev.present.multiSampleType, D3DMULTISAMPLE_NONE);
    EXPECT_EQ(VxPcConfig.FSAA, 0) << "the settings file keeps a value it can read back";
    // True through multisampleForced alone, because the index is 0.
    EXPECT_TRUE(VxPcMultisampleOn());
    EXPECT_EQ(VxPcConfig.ShadowMethod, 0) << "a multisampled frame cannot take screen-space shadows";
}

TEST_F(DeviceTest, RenderTargetPlan) {
    Start(1);
    // In these rows targetFlags has 0x01 throughout, 0x02 with bloom method 2 and 0x10 with shadow
    // method 2, and the target count is the number of bits set: 0x13 gives 3. In renderFlags 0x01
    // is constant and 0x04 comes with bloom on; 0xA0 appears where shadow method 2 and speed blur
    // are both on.
    struct Case {
        int level, multisample, desiredShadow, desiredBloom, speedBlur;
        int shadow, bloom;
        u32 renderFlags, targetFlags;
        int targets;
    } cases[] = {
        {4, 0, 2, 2, 1, 2, 2, 0xA5, 0x13 | 2, 3},
        {4, 0, 0, 0, 0, 0, 0, 0x01, 0x01, 1},
        {4, 0, 0, 2, 0, 0, 2, 0x05, 0x03, 2},
        {2, 0, 2, 2, 0, 1, 2, 0x05, 0x03, 2},  // level 2: shadows 2 -> 1, bloom 2 stays
        {1, 0, 2, 2, 0, 1, 1, 0x05, 0x01, 1},
        {4, 1, 2, 2, 0, 0, 1, 0x05, 0x01, 1},  // multisampling
    };
    for (const Case& c : cases) {
        VxPcShaderLevel = c.level;
        VxPcDev.multisampleIndex = c.multisample;
        // The plan reads the desired methods and writes its result to ShadowMethod and
        // BloomMethod, so a reduction in one row does not leak into the next.
        VxPcConfig.DesiredShadowMethod = c.desiredShadow;
        VxPcConfig.DesiredBloomMethod = c.desiredBloom;
        VxPcConfig.SpeedBlurSupported = (u8)c.speedBlur;
        VxPcPlanRenderTargets();
        EXPECT_EQ(VxPcConfig.ShadowMethod, c.shadow) << "level " << c.level;
        EXPECT_EQ(VxPcConfig.BloomMethod, c.bloom) << "level " << c.level;
        EXPECT_EQ(VxPcDev.renderFlags, c.renderFlags) << "level " << c.level;
        EXPECT_EQ(VxPcDev.targetFlags, c.targetFlags) << "level " << c.level;
        EXPECT_EQ(VxPcDev.targetCountSetting, c.targets) << "level " << c.level;
    }
    // The last row left 1 here, which does not match the device that Start created without
    // multisampling.
    VxPcDev.multisampleIndex = 0;
}

TEST_F(DeviceTest, TargetsAndScreenBuffers) {
    // Fixes the back buffer size from which the buffer sizes below are derived.
    desc.desktop = M(1024, 768, 60);
    Start(1);
    // Bloom and shadows at method 2: main, second and shadow targets.
    EXPECT_EQ(VxPcDev.targetCount, 3);
    EXPECT_NE(VxPcDev.targetSurfaces[0], nullptr);
    EXPECT_NE(VxPcDev.targetSurfaces[1], nullptr);
    EXPECT_NE(VxPcDev.targetSurfaces[2], nullptr);
    EXPECT_EQ(VxPcDev.targetKinds[2], VX_PC_TARGET_SHADOW);
    EXPECT_EQ(VxPcShadowTargetFlag(), 16);
    // 16 columns across 1024 pixels are 64 pixels wide, and 768 / 64 gives 12 rows.
    EXPECT_EQ(VxPcDev.gridRows, 12);
    D3dBufferDesc bd{};
    VxPcDev.gridVertices->GetDesc(&bd);
    // 12 rows and 16 columns of cells need 13 x 17 corner vertices of 20 bytes each, 4420 bytes.
    EXPECT_EQ(bd.size, 13u * 17 * 20);
    VxPcDev.gridIndices->GetDesc(&bd);
    // 16 x 12 cells of two triangles make 384 triangles, with three 2-byte indices each: 2304
    // bytes.
    EXPECT_EQ(bd.size, 384u * 3 * 2);
    VxPcDev.quadBuffer->GetDesc(&bd);
    EXPECT_EQ(bd.size, 80u);
    EXPECT_EQ(bd.usage, D3DUSAGE_WRITEONLY);
    void* p = nullptr;
    ASSERT_EQ(VxPcDev.triangleBuffer->Lock(0, 0, &p, D3DLOCK_READONLY), D3D_OK);
    const f32* tri = (const f32*)p;
    // A vertex here is four floats, so tri[5] is the second vertex's y and tri[8] the third's x:
    // 2304 and 3072. Reaching three times the screen size lets one triangle cover all of it.
    EXPECT_FLOAT_EQ(tri[5], 3.0f * 768);
    EXPECT_FLOAT_EQ(tri[8], 3.0f * 1024);
    VxPcDev.triangleBuffer->Unlock();
    EXPECT_FLOAT_EQ(VxPcDev.present.windowed ? 1.0f : 0.0f, 1.0f);

    // A frame: the grid and quad draw, and the present marks the bindings stale.
    D3dHeadlessClearCallLog(VxPcDev.device);
    VxPcBeginFrame();
    VxPcDrawScreenQuad();
    VxPcDrawScreenGrid();
    // Render to a texture and back, and copy the frame so far into a pass target.
    D3d9Texture* pass = nullptr;
    ASSERT_EQ(d3dCreateTexture(256, 128, 1, D3DUSAGE_RENDERTARGET, D3DFMT_X8R8G8B8, D3DPOOL_DEFAULT, &pass), D3D_OK);
    // Binding a texture publishes its size as the screen size and sets the viewport to match. A
    // null texture at index 0 goes back to the main target and its 1024 width.
    VxPcSetRenderTarget(pass, 0);
    EXPECT_EQ(VxPcScreenWidth(), 256u);
    D3dViewport vp{};
    d3dGetViewport(&vp);
    EXPECT_EQ(vp.height, 128u);
    VxPcSetRenderTarget(nullptr, 0);
    EXPECT_EQ(VxPcScreenWidth(), 1024u);
    EXPECT_EQ(VxPcDev.currentTarget0, VxPcDev.targetSurfaces[0]);
    D3d9Surface* passLevel = nullptr;
    pass->GetSurfaceLevel(0, &passLevel);
    VxPcCopyRenderTarget(passLevel, D3DTEXF_LINEAR);
    // GetSurfaceLevel added a reference of its own, so the level and the texture are released
    // separately.
    d3dRelease(&passLevel);
    d3dRelease(&pass);
    VxPcEndScene();
    VxPcPresentFrame();
    // The log was cleared before the frame, so a call the device rejected in any step since then
    // fails here with its text.
    for (const D3dCallRecord& r : *D3dHeadlessCallLog(VxPcDev.device)) EXPECT_EQ(r.result, D3D_OK) << r.text;
    // One draw for the quad and one for the grid; the target changes and the copy add none.
    EXPECT_EQ(D3dHeadlessGetStats(VxPcDev.device).draws, 2u);
}

// The present step starts the next input frame itself: without it the pads
// and the keyboard would be read once and then never again.
TEST_F(DeviceTest, PresentStartsANewInputFrame) {
    Start(1);
    DiSetBackend(DI_BACKEND_HEADLESS);
    XiSetBackend(XI_BACKEND_HEADLESS);
    DiHeadlessReset();
    XiHeadlessReset();
    ASSERT_EQ(VxInputInit(nullptr, nullptr), 1);
    VxInputSystem* sys = VxInputGetSystem();
    // Several rounds are needed: polling sets keyboardRead, the present clears it, and a later
    // round shows that the keyboard can be read again.
    for (int frame = 0; frame < 3; ++frame) {
        VxInputPollKeyboard();
        EXPECT_EQ(sys->keyboardRead, 1) << frame;
        VxPcPresentFrame();
        EXPECT_EQ(sys->keyboardRead, 0) << frame;
        EXPECT_EQ(sys->devicesRead, 0u) << frame;
    }
    VxInputClose();
}

TEST_F(DeviceTest, LostDeviceReleasesEverythingAndCreatesItAgain) {
    Start(1);
    D3d9Device* dev = VxPcDev.device;
    g_events.clear();
    D3dHeadlessLoseDevice(dev);
    // Direct3D 9 does not accept a reset while the device is still lost, so the layer has to wait
    // until the state becomes "not reset".
    VxPcTestDevice();  // lost: left alone
    EXPECT_TRUE(g_events.empty());
    D3dHeadlessRegainDevice(dev);
    D3dHeadlessClearCallLog(dev);
    VxPcTestDevice();  // not reset: reset now
    const std::vector<std::string> want = {
        "release default targets", "free surface", "free surface", "free surface", "release views",
        "release surfaces", "release vertex ring", "release movie",
        "surface", "surface", "surface R32F", "restore views", "restore default targets", "create vertex ring",
        "restore movie",
    };
    // An exact comparison, so an extra or misplaced callback fails too. The three frees match the
    // three targets, and everything is released before anything is created. This path calls
    // neither restorePassTargets nor surfaceRestoreAll; the reset of a usable device below calls
    // both.
    EXPECT_EQ(g_events, want);
    EXPECT_EQ(d3dTestCooperativeLevel(), D3D_OK);
    EXPECT_EQ(D3dHeadlessGetStats(dev).resets, 1u);
    std::vector<std::string> resets = D3dHeadlessCallTexts(dev, "Reset(");
    ASSERT_EQ(resets.size(), 1u);
    // The text list carries no results, so the log itself is searched; rfind at position 0 is a
    // starts-with test.
    for (const D3dCallRecord& r : *D3dHeadlessCallLog(dev))
        if (r.text.rfind("Reset(", 0) == 0) {
            EXPECT_EQ(r.result, D3D_OK);
        }
    EXPECT_NE(VxPcDev.backBuffer, nullptr);
    EXPECT_NE(VxPcDev.targetSurfaces[0], nullptr);

    // A usable device reset by a video change restores the pass targets too.
    g_events.clear();
    VxPcDeviceResize(800, 600, 0, 1, 1);
    EXPECT_EQ(VxPcDev.present.backBufferWidth, 800u);
    EXPECT_NE(std::find(g_events.begin(), g_events.end(), "restore pass targets"), g_events.end());
    EXPECT_NE(std::find(g_events.begin(), g_events.end(), "restore surfaces usable"), g_events.end());
    // The count runs on from the first reset, so the resize added exactly one.
    EXPECT_EQ(D3dHeadlessGetStats(dev).resets, 2u);
}

// A windowed create-or-reset asked to resize gives the window's client area
// the mode's size, with the window at the screen's corner; the window
// procedure hears of it before the reset returns.
TEST_F(DeviceTest, WindowedResetSizesAndPlacesTheWindow) {
    desc.desktop = M(1024, 768, 60);
    Start(1);
    int x = -1, y = -1, width = 0, height = 0;
    OsWindowGetClientSize(VxPc.mainWindow, &width, &height);
    EXPECT_EQ(width, 1024);
    EXPECT_EQ(height, 768);
    EXPECT_EQ(g_sizes, std::vector<std::string>{"1024x768"});
    EXPECT_EQ(VxPc.clientWidth, 1024u);
    EXPECT_EQ(VxPc.clientHeight, 768u);

    // The rows run in order on one window, and each starts with the size the previous one left.
    // That is why the second and third still expect 800x600 from the first.
    struct Case {
        u32 width, height, refresh;
        int windowed, resizeWindow;
        const char* size;  // the client size afterwards
        std::vector<std::string> sizes;
    } cases[] = {
        {800, 600, 0, 1, 1, "800x600", {"800x600"}},
        {1024, 768, 0, 1, 0, "800x600", {}},  // not asked to resize
        {1024, 768, 60, 0, 1, "800x600", {}},  // full screen takes the window over
        {1280, 1024, 0, 1, 1, "1280x1024", {"1280x1024"}},
        {1280, 1024, 0, 1, 1, "1280x1024", {}},  // the same size again: placed, no size message
    };
    for (const Case& c : cases) {
        // width and height are the values read at the end of the previous round. The offset of 40,
        // 30 shows afterwards whether the reset placed the window.
        OsWindowPlace(VxPc.mainWindow, 40, 30, width, height);  // moved off the corner, size kept
        g_sizes.clear();
        VxPcDeviceResize(c.width, c.height, c.refresh, c.windowed, c.resizeWindow);
        OsWindowGetClientSize(VxPc.mainWindow, &width, &height);
        OsWindowGetPosition(VxPc.mainWindow, &x, &y);
        std::string label = std::to_string(c.width) + "x" + std::to_string(c.height) + " windowed " +
                            std::to_string(c.windowed) + " resize " + std::to_string(c.resizeWindow);
        EXPECT_EQ(std::to_string(width) + "x" + std::to_string(height), c.size) << label;
        EXPECT_EQ(g_sizes, c.sizes) << label;
        bool placed = c.windowed && c.resizeWindow;
        EXPECT_EQ(x, placed ? 0 : 40) << label;
        EXPECT_EQ(y, placed ? 0 : 30) << label;
    }
}

TEST_F(DeviceTest, AResourceLeftAliveMakesTheResetFail) {
    Start(1);
    D3d9Device* dev = VxPcDev.device;
    // A renderer that forgets one of its default-pool targets.
    D3d9Texture* kept = nullptr;
    ASSERT_EQ(d3dCreateTexture(64, 64, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, &kept), D3D_OK);
    D3dHeadlessLoseDevice(dev);
    D3dHeadlessRegainDevice(dev);
    // Tries a reset, which fails because the kept texture is still in the default pool. The device
    // stays in the "not reset" state.
    VxPcTestDevice();
    EXPECT_EQ(d3dTestCooperativeLevel(), D3DERR_DEVICENOTRESET);
    kept->Release();
    // A failed reset is not final: the next call goes through release and reset again, with the
    // layer's own resources already gone.
    VxPcTestDevice();
    EXPECT_EQ(d3dTestCooperativeLevel(), D3D_OK);
}

TEST_F(DeviceTest, InactiveWindowMakesNoReset) {
    Start(1);
    VxPc.windowActive = 0;
    VxPcDeviceResize(800, 600, 0, 1, 1);
    // With no reset made, VxPcDev.present now describes a size that the device's real buffers do
    // not have yet.
    EXPECT_EQ(D3dHeadlessGetStats(VxPcDev.device).resets, 0u);
    // The presentation and the settings already hold the new values.
    EXPECT_EQ(VxPcDev.present.backBufferWidth, 800u);
    EXPECT_EQ(VxPcConfig.ScreenWidth, 800);
}

TEST_F(DeviceTest, FirstCreateFailureFallsBackTo640x480) {
    // Only the first creation fails, so the retry succeeds, and it uses 640x480 whatever mode was
    // asked for.
    desc.createFailureCount = 1;
    desc.createFailures[0] = D3DERR_OUTOFVIDEOMEMORY;
    Start(1);
    EXPECT_EQ(VxPcDev.present.backBufferWidth, 640u);
    EXPECT_EQ(VxPcDev.present.backBufferHeight, 480u);
    EXPECT_EQ(VxPcDev.present.fullScreenRefreshRate, 0u) << "a windowed retry asks no refresh rate";
}

TEST_F(DeviceTest, SecondCreateFailureEndsTheProgram) {
    desc.createFailureCount = 2;
    desc.createFailures[0] = D3DERR_NOTAVAILABLE;
    desc.createFailures[1] = D3DERR_NOTAVAILABLE;
    // The exit happens in a child process, so it does not end the test run. In the parent no
    // device is created, and TearDown runs its releases with null pointers.
    EXPECT_EXIT(Start(1), ::testing::ExitedWithCode(3), "");
}

TEST(DeviceText, FailureTexts) {
    // Three results have a wording of their own; another failure gets the general text with its
    // code in lower-case hexadecimal.
    struct Case {
        D3dResult r;
        const char* want;
    } cases[] = {
        {D3DERR_OUTOFVIDEOMEMORY, "Out of Video Memory. Application will now exit"},
        {D3DERR_DEVICELOST, "Lost d3d device. Application will now exit"},
        {D3DERR_NOTAVAILABLE, "d3d device unavailable. Application will now exit"},
        {D3DERR_INVALIDCALL, "Failed to create d3d device. Application will now exit.\nError = 0x8876086c"},
    };
    for (const Case& c : cases) {
        char text[128];
        VxPcDeviceCreateFailureText(c.r, text, sizeof text);
        EXPECT_STREQ(text, c.want);
    }
}

TEST(DeviceText, AspectClassesAndRatios) {
    // The class is the nearest shape: 0 for 4:3, 1 for 16:9, 2 for 16:10. 1280x1024 is 1.25, which
    // is 0.083 from 4:3 and 0.35 from 16:10, so it falls in class 0.
    struct Case {
        u32 w, h;
        int want;
    } cases[] = {{640, 480, 0}, {1280, 1024, 0}, {1920, 1080, 1}, {1280, 720, 1}, {1680, 1050, 2}, {1440, 900, 2}};
    for (const Case& c : cases) EXPECT_EQ(VxPcAspectClass(c.w, c.h), c.want) << c.w << "x" << c.h;
    // Differs from the three fixed ratios, so setting 3, which follows the back buffer, can be
    // told apart. Setting 4 is out of range and gets 4:3.
    VxPcDev.backAspect = 1.25f;
    const f32 ratios[] = {4.0f / 3.0f, 16.0f / 9.0f, 1.6f, 1.25f, 4.0f / 3.0f};
    for (int w = 0; w < 5; ++w) {
        VxPcConfig.Widescreen = w;
        EXPECT_FLOAT_EQ(VxPcGetAspectRatio(), ratios[w]) << w;
    }
}

TEST(DeviceText, GammaRamp) {
    D3dGammaRamp r;
    VxPcGammaRamp(&r, 1.0f);
    EXPECT_EQ(r.red[0], 0);
    EXPECT_EQ(r.red[255], 65535);
    // With contrast 1 the ramp is a straight line from 0 to 65535; entry 128 comes out at about
    // 32896.
    EXPECT_EQ(r.green[128], (u16)((128 / 255.0f) * 65535.0f));
    // Values must be clamped before they are stored in 16 bits, or they would wrap. Entry 1 is
    // still clamped to 0 while entry 20 is not, so the steeper line leaves zero somewhere between
    // them.
    VxPcGammaRamp(&r, 1.1f);
    EXPECT_EQ(r.blue[0], 0) << "clamped below";
    EXPECT_EQ(r.blue[255], 65535) << "clamped above";
    EXPECT_EQ(r.red[1], 0);
    EXPECT_GT(r.red[20], 0);
}

TEST_F(DeviceTest, CaptureScalesTheCurrentTarget) {
    Start(1);
    // The capture reads the target that is current, so the back buffer is bound and then filled
    // with one known colour.
    VxPcBindBackBuffer();
    ASSERT_EQ(d3dClear(0, nullptr, D3DCLEAR_TARGET, 0xFF336699, 1.0f, 0), D3D_OK);
    VxPcConfig.Widescreen = 1;
    u32 size = VxPcCaptureScreen(320, 0);
    // A height of 0 is worked out from the aspect ratio: 320 at 16:9 gives 180. The size is 54
    // header bytes plus 180 rows of 320 x 3 bytes; 960 is a multiple of 4, so rows need no
    // padding.
    ASSERT_EQ(size, 54u + 180 * 960);
    ASSERT_EQ(VxPcGetScreenshotSize(), size);
    const u8* bmp = (const u8*)VxPcGetScreenshot();
    // Width and height sit at offsets 18 and 22 of a BMP header, which are not multiples of 4, so
    // they are copied out rather than read through a pointer.
    s32 w, h;
    std::memcpy(&w, bmp + 18, 4);
    std::memcpy(&h, bmp + 22, 4);
    EXPECT_EQ(w, 320);
    EXPECT_EQ(h, 180);
    // Pixels follow the header in blue, green, red order, so 0x336699 is stored as 99 66 33.
    EXPECT_EQ(bmp[54], 0x99);
    EXPECT_EQ(bmp[55], 0x66);
    EXPECT_EQ(bmp[56], 0x33);
    VxPcFreeScreenshot();
    EXPECT_EQ(VxPcGetScreenshot(), nullptr);
    EXPECT_EQ(VxPcCaptureScreen(0, 0), 0u);
}

TEST_F(DeviceTest, RevertPutsThePreviousModeBack) {
    Start(1);
    int before = VxPcDev.currentMode;
    u32 width = VxPcDev.present.backBufferWidth;
    VxPcDeviceResize(800, 600, 0, 1, 1);
    EXPECT_EQ(VxPcDev.present.backBufferWidth, 800u);
    EXPECT_FALSE(PcVideoSettingsChanged());
    // Moves only the selection, so the settings count as changed while the device keeps its mode.
    VxPcNextResolution();
    EXPECT_TRUE(PcVideoSettingsChanged());
    // Goes back to the values saved when the resize began, so the result is the mode from Start
    // and not 800x600; the pending selection is not applied.
    VxPcDeviceRevertSettings();
    EXPECT_EQ(VxPcDev.currentMode, before);
    EXPECT_EQ(VxPcDev.present.backBufferWidth, width);
}

TEST_F(DeviceTest, ColourWriteMaskByTargetKind) {
    Start(1);
    D3dHeadlessClearCallLog(VxPcDev.device);
    VxPcSetColourWriteMask(1, 0, VX_PC_TARGET_MAIN);
    VxPcSetColourWriteMask(0, 1, VX_PC_TARGET_SECOND);
    VxPcSetColourWriteMask(1, 1, VX_PC_TARGET_SHADOW);
    VxPcSetColourWriteMask(0, 0, VX_PC_TARGET_NO_TEXTURE);
    VxPcDev.targetCount = 1;
    VxPcSetColourWriteMask(0, 0, VX_PC_TARGET_SECOND);
    // States 168, 190 and 191 are the write masks of render targets 0, 1 and 2. Red, green and
    // blue are bits 1, 2 and 4 and alpha is 8, so colour off leaves 8, alpha off leaves 7 and both
    // off leave 0. The kind without a texture and the second target with a target count of 1 make
    // no call.
    const std::vector<std::string> want = {"SetRenderState(168, 8)", "SetRenderState(190, 7)", "SetRenderState(191, 0)"};
    EXPECT_EQ(D3dHeadlessCallTexts(VxPcDev.device), want);
}

}  // namespace
