/*
 * Exercises the headless Direct3D 9 device through its public interface: each refused or accepted
 * call is compared with the exact result code, and memory contents, reference counts and the call
 * log are read back. Tests that need a ready device build a fixture, which sets the description
 * and the log switch, creates the Direct3D object, then a 640 x 480 device. The description and
 * the log switch are shared by the whole process and are read at creation, so they must be set
 * first, and a test that changes the description puts the default back. A few tests go beneath the
 * interface to the device structure, to read surface bits directly or to interleave the start and
 * end of logged calls.
 */
#include "platform/d3d9/d3d9headless.h"
#include "platform/d3d9/d3d9shaderblob.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "platform/d3d9/d3d9device.h"

namespace {

// Only the address of this variable is used, as the window handle; its value is never read here.
int g_window;

// Owns one reference to the Direct3D object and one to the device. A test that gives up the device
// itself must set dev to null, or the destructor releases it a second time.
struct Device {
    D3d9* d3d = nullptr;
    D3d9Device* dev = nullptr;
    // Kept after creation because the tests pass the same parameters to Reset.
    D3dPresentParameters pp{};

    // With no arguments this gives a windowed, hardware-processing device on the default card that
    // keeps a log. The destructor restores the description but not the log switch, so every Device
    // sets the switch for itself.
    explicit Device(const D3dHeadlessDesc* desc = nullptr, bool windowed = true,
                    uint32_t behaviour = D3DCREATE_HARDWARE_VERTEXPROCESSING, bool keepLog = true) {
        D3dHeadlessKeepCallLogs(keepLog);  // the tests read the log
        // Must come before D3d9Create, which takes the description in force at that moment.
        D3dHeadlessSetDesc(desc);
        d3d = D3d9Create(D3D_SDK_VERSION);
        pp.backBufferWidth = 640;
        pp.backBufferHeight = 480;
        pp.backBufferFormat = D3DFMT_X8R8G8B8;
        pp.backBufferCount = 1;
        pp.swapEffect = D3DSWAPEFFECT_DISCARD;
        pp.deviceWindow = &g_window;
        pp.windowed = windowed;
        pp.enableAutoDepthStencil = 1;
        pp.autoDepthStencilFormat = D3DFMT_D24S8;
        // A windowed device must ask for rate 0, as a nonzero one is refused; full screen needs a
        // rate the adapter lists.
        pp.fullScreenRefreshRate = windowed ? 0 : 60;
        pp.presentationInterval = D3DPRESENT_INTERVAL_IMMEDIATE;
        // EXPECT rather than ASSERT, because the ASSERT macros return from the function and cannot
        // be used in a constructor. After a failure dev stays null and the test body still runs.
        EXPECT_EQ(d3d->CreateDevice(0, D3DDEVTYPE_HAL, &g_window, behaviour, &pp, &dev), D3D_OK);
    }
    // The device goes before the Direct3D object that made it. The description is restored last so
    // that the next test does not inherit this one's.
    ~Device() {
        if (dev) dev->Release();
        d3d->Release();
        D3dHeadlessSetDesc(nullptr);
    }
};

TEST(D3dHeadless, AdapterFollowsTheDescription) {
    D3dHeadlessDesc desc = D3dHeadlessDefaultDesc();
    // Only the first modeCount entries are listed, so the modes the default description holds
    // beyond these two disappear.
    desc.modeCount = 2;
    desc.modes[0] = {800, 600, 60, D3DFMT_X8R8G8B8};
    desc.modes[1] = {1024, 768, 85, D3DFMT_R5G6B5};
    desc.desktop = {800, 600, 60, D3DFMT_X8R8G8B8};
    D3dHeadlessSetDesc(&desc);
    D3d9* d3d = D3d9Create(D3D_SDK_VERSION);
    ASSERT_NE(d3d, nullptr);
    // The count is per format: of the two modes only modes[0] is X8R8G8B8, so the answer is 1, not
    // 2.
    EXPECT_EQ(d3d->GetAdapterModeCount(0, D3DFMT_X8R8G8B8), 1u);
    D3dDisplayMode m{};
    // The index also runs within the format: R5G6B5 mode 0 is modes[1], the 85 Hz one, and index 1
    // is already past the end.
    EXPECT_EQ(d3d->EnumAdapterModes(0, D3DFMT_R5G6B5, 0, &m), D3D_OK);
    EXPECT_EQ(m.refreshRate, 85u);
    EXPECT_EQ(d3d->EnumAdapterModes(0, D3DFMT_R5G6B5, 1, &m), D3DERR_INVALIDCALL);
    EXPECT_EQ(d3d->GetAdapterDisplayMode(0, &m), D3D_OK);
    EXPECT_EQ(m.width, 800u);
    uint32_t q = 0;
    // The sample counts come from the default description, which is left unchanged here: it offers
    // 4 samples but not 8.
    EXPECT_EQ(d3d->CheckDeviceMultiSampleType(0, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, 0, D3DMULTISAMPLE_4_SAMPLES, &q), D3D_OK);
    EXPECT_EQ(d3d->CheckDeviceMultiSampleType(0, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, 0, D3DMULTISAMPLE_8_SAMPLES, &q),
              D3DERR_NOTAVAILABLE);
    // Any interface version the library does not accept yields null, so there is nothing to
    // release.
    EXPECT_EQ(D3d9Create(31), nullptr);
    d3d->Release();
    D3dHeadlessSetDesc(nullptr);
}

// Keeps two answers in step: what CheckDeviceFormat promises and what CreateTexture does. The
// expected value is not a table but the outcome of a real creation, for 12 formats times 4 usages,
// 48 pairs in all. A format added to one side alone shows up here once it is in the list.
TEST(D3dHeadless, FormatCheckAgreesWithTextureCreation) {
    Device d;
    const D3dFormat formats[] = {D3DFMT_X8R8G8B8, D3DFMT_A8R8G8B8, D3DFMT_R8G8B8, D3DFMT_R5G6B5, D3DFMT_A4R4G4B4,
                                 D3DFMT_DXT1,     D3DFMT_D24S8,    D3DFMT_D16,    D3DFMT_R32F,   D3DFMT_INDEX16,
                                 D3DFMT_VERTEXDATA, D3DFMT_UNKNOWN};
    const uint32_t usages[] = {0, D3DUSAGE_DYNAMIC, D3DUSAGE_RENDERTARGET, D3DUSAGE_DEPTHSTENCIL};
    for (D3dFormat f : formats)
        for (uint32_t u : usages) {
            D3d9Texture* t = nullptr;
            // The 8 x 8 size is a whole number of 4 x 4 blocks, so a compressed format is not
            // refused for its size.
            bool made = d.dev->CreateTexture(8, 8, 1, u, f, D3DPOOL_DEFAULT, &t, nullptr) == D3D_OK;
            if (t) t->Release();
            EXPECT_EQ(d.d3d->CheckDeviceFormat(0, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, u, D3DRTYPE_TEXTURE, f),
                      made ? D3D_OK : D3DERR_NOTAVAILABLE)
                << "format " << f << " usage " << u;
        }
    // Two kinds of refusal follow: a bad adapter number or display format is INVALIDCALL, a
    // mistake of the caller, while a well-formed question about a device type not offered is
    // NOTAVAILABLE.
    EXPECT_EQ(d.d3d->CheckDeviceFormat(1, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, 0, D3DRTYPE_TEXTURE, D3DFMT_A8R8G8B8),
              D3DERR_INVALIDCALL);
    EXPECT_EQ(d.d3d->CheckDeviceFormat(0, D3DDEVTYPE_HAL, D3DFMT_DXT1, 0, D3DRTYPE_TEXTURE, D3DFMT_A8R8G8B8),
              D3DERR_INVALIDCALL) << "not a display format";
    EXPECT_EQ(d.d3d->CheckDeviceFormat(0, D3DDEVTYPE_REF, D3DFMT_X8R8G8B8, 0, D3DRTYPE_TEXTURE, D3DFMT_A8R8G8B8),
              D3DERR_NOTAVAILABLE);
}

TEST(D3dHeadless, CreateDeviceChecksThePresentation) {
    D3dHeadlessSetDesc(nullptr);
    D3d9* d3d = D3d9Create(D3D_SDK_VERSION);
    // The base is a valid full-screen request, and each case changes only what it names, so a
    // refusal can be put down to that change. The back buffer count stays 0 to show that creation
    // fills it in.
    D3dPresentParameters base{};
    base.backBufferWidth = 1024;
    base.backBufferHeight = 768;
    base.backBufferFormat = D3DFMT_X8R8G8B8;
    base.swapEffect = D3DSWAPEFFECT_DISCARD;
    base.windowed = 0;
    base.fullScreenRefreshRate = 60;
    // The lambdas capture nothing, which is what lets them convert to the plain function pointer.
    struct Case {
        const char* what;
        void (*change)(D3dPresentParameters*);
        D3dResult want;
    } cases[] = {
        {"listed full-screen mode", [](D3dPresentParameters*) {}, D3D_OK},
        {"mode not listed", [](D3dPresentParameters* p) { p->backBufferWidth = 1000; }, D3DERR_INVALIDCALL},
        {"refresh not listed", [](D3dPresentParameters* p) { p->fullScreenRefreshRate = 70; }, D3DERR_INVALIDCALL},
        {"windowed with a refresh rate", [](D3dPresentParameters* p) { p->windowed = 1; }, D3DERR_INVALIDCALL},
        {"windowed any size", [](D3dPresentParameters* p) { p->windowed = 1; p->fullScreenRefreshRate = 0; p->backBufferWidth = 999; }, D3D_OK},
        {"multisample offered", [](D3dPresentParameters* p) { p->multiSampleType = D3DMULTISAMPLE_4_SAMPLES; }, D3D_OK},
        {"multisample not offered", [](D3dPresentParameters* p) { p->multiSampleType = D3DMULTISAMPLE_16_SAMPLES; }, D3DERR_INVALIDCALL},
        {"multisample quality too high", [](D3dPresentParameters* p) { p->multiSampleType = D3DMULTISAMPLE_2_SAMPLES; p->multiSampleQuality = 1; }, D3DERR_INVALIDCALL},
        {"multisample needs discard", [](D3dPresentParameters* p) { p->multiSampleType = D3DMULTISAMPLE_2_SAMPLES; p->swapEffect = D3DSWAPEFFECT_COPY; }, D3DERR_INVALIDCALL},
        {"depth format not depth", [](D3dPresentParameters* p) { p->enableAutoDepthStencil = 1; p->autoDepthStencilFormat = D3DFMT_A8R8G8B8; }, D3DERR_INVALIDCALL},
        {"discard depth without depth", [](D3dPresentParameters* p) { p->flags = D3DPRESENTFLAG_DISCARD_DEPTHSTENCIL; }, D3DERR_INVALIDCALL},
    };
    for (const Case& c : cases) {
        // A fresh copy for every case, since both the change and CreateDevice write to it.
        D3dPresentParameters p = base;
        c.change(&p);
        D3d9Device* dev = nullptr;
        EXPECT_EQ(d3d->CreateDevice(0, D3DDEVTYPE_HAL, &g_window, D3DCREATE_HARDWARE_VERTEXPROCESSING, &p, &dev), c.want)
            << c.what;
        if (dev) {
            // The parameters are written back: a requested count of 0 returns as 1.
            EXPECT_EQ(p.backBufferCount, 1u) << c.what;
            dev->Release();
        }
    }
    D3d9Device* dev = nullptr;
    D3dPresentParameters p = base;
    // The behaviour flags must name a way to process vertices; 0 names none.
    EXPECT_EQ(d3d->CreateDevice(0, D3DDEVTYPE_HAL, &g_window, 0, &p, &dev), D3DERR_INVALIDCALL) << "no processing mode";
    EXPECT_EQ(d3d->CreateDevice(0, D3DDEVTYPE_REF, &g_window, D3DCREATE_HARDWARE_VERTEXPROCESSING, &p, &dev),
              D3DERR_NOTAVAILABLE);
    d3d->Release();
}

TEST(D3dHeadless, InjectedCreateFailuresComeFirst) {
    D3dHeadlessDesc desc = D3dHeadlessDefaultDesc();
    // The list is used up from the front, one entry per CreateDevice call. The three calls below
    // pass the same valid arguments, so their differing results can come only from the list: entry
    // 0, entry 1, then success.
    desc.createFailureCount = 2;
    desc.createFailures[0] = D3DERR_OUTOFVIDEOMEMORY;
    desc.createFailures[1] = D3DERR_NOTAVAILABLE;
    D3dHeadlessSetDesc(&desc);
    D3d9* d3d = D3d9Create(D3D_SDK_VERSION);
    D3dPresentParameters p{};
    p.backBufferWidth = 640;
    p.backBufferHeight = 480;
    p.backBufferFormat = D3DFMT_X8R8G8B8;
    p.swapEffect = D3DSWAPEFFECT_DISCARD;
    p.windowed = 1;
    D3d9Device* dev = nullptr;
    EXPECT_EQ(d3d->CreateDevice(0, D3DDEVTYPE_HAL, &g_window, D3DCREATE_HARDWARE_VERTEXPROCESSING, &p, &dev), D3DERR_OUTOFVIDEOMEMORY);
    EXPECT_EQ(d3d->CreateDevice(0, D3DDEVTYPE_HAL, &g_window, D3DCREATE_HARDWARE_VERTEXPROCESSING, &p, &dev), D3DERR_NOTAVAILABLE);
    EXPECT_EQ(d3d->CreateDevice(0, D3DDEVTYPE_HAL, &g_window, D3DCREATE_HARDWARE_VERTEXPROCESSING, &p, &dev), D3D_OK);
    dev->Release();
    d3d->Release();
    D3dHeadlessSetDesc(nullptr);
}

// Walks the whole cycle: working, lost, regained but not reset, working again. Two default-pool
// references are held through it to show that Reset is refused until the last one is gone, while
// the managed texture is kept throughout.
TEST(D3dHeadless, LostDeviceCycleAndResetRefusedWhileDefaultPoolLives) {
    Device d;
    D3d9Device* dev = d.dev;
    D3d9Texture* managed = nullptr;
    ASSERT_EQ(dev->CreateTexture(64, 64, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &managed, nullptr), D3D_OK);
    D3d9Surface* target = nullptr;
    ASSERT_EQ(dev->CreateRenderTarget(128, 128, D3DFMT_A8R8G8B8, D3DMULTISAMPLE_NONE, 0, 0, &target, nullptr), D3D_OK);
    // GetBackBuffer hands out a reference, and holding it blocks a reset just as a resource of the
    // caller's own does.
    D3d9Surface* back = nullptr;
    ASSERT_EQ(dev->GetBackBuffer(0, 0, 0, &back), D3D_OK);

    EXPECT_EQ(dev->TestCooperativeLevel(), D3D_OK);
    D3dHeadlessLoseDevice(dev);
    EXPECT_EQ(dev->TestCooperativeLevel(), D3DERR_DEVICELOST);
    EXPECT_EQ(dev->Present(nullptr, nullptr, nullptr, nullptr), D3DERR_DEVICELOST);
    // While the device is lost this is the answer whatever the caller still holds; the held
    // resources matter only once it has been regained.
    EXPECT_EQ(dev->Reset(&d.pp), D3DERR_DEVICELOST);
    D3dHeadlessRegainDevice(dev);
    EXPECT_EQ(dev->TestCooperativeLevel(), D3DERR_DEVICENOTRESET);

    // The render target and the fetched back buffer still count.
    EXPECT_EQ(D3dHeadlessGetStats(dev).liveDefaultPool, 2u);
    // Refused with two references held, and again below with one. The back buffer and depth
    // surface the device made for itself do not count unless the caller has fetched them.
    EXPECT_EQ(dev->Reset(&d.pp), D3DERR_INVALIDCALL);
    target->Release();
    EXPECT_EQ(dev->Reset(&d.pp), D3DERR_INVALIDCALL);
    // A refused reset changes nothing: the device still waits for a reset, so the caller can
    // release more and try again.
    EXPECT_EQ(dev->TestCooperativeLevel(), D3DERR_DEVICENOTRESET);
    back->Release();
    EXPECT_EQ(dev->Reset(&d.pp), D3D_OK);
    EXPECT_EQ(dev->TestCooperativeLevel(), D3D_OK);
    // Managed resources survive; the device is usable again.
    D3dSurfaceDesc sd{};
    EXPECT_EQ(managed->GetLevelDesc(0, &sd), D3D_OK);
    EXPECT_EQ(sd.width, 64u);
    EXPECT_EQ(dev->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
    managed->Release();
}

// Separates two kinds of ownership: the caller's reference count and the device's own binding.
// Release returns 0 when the caller's count runs out, yet the object lives on while it is bound.
// Only the caller's references stop a reset, and the reset then drops the binding and with it the
// object.
TEST(D3dHeadless, BoundObjectsOutliveTheCallerUntilReset) {
    Device d;
    D3d9Device* dev = d.dev;
    D3d9VertexBuffer* vb = nullptr;
    ASSERT_EQ(dev->CreateVertexBuffer(256, D3DUSAGE_WRITEONLY, 0, D3DPOOL_DEFAULT, &vb, nullptr), D3D_OK);
    ASSERT_EQ(dev->SetStreamSource(0, vb, 0, 16), D3D_OK);
    // Taken while the buffer is both held and bound, so the same figure after Release shows that
    // it was not destroyed.
    uint32_t before = D3dHeadlessGetStats(dev).liveObjects;
    EXPECT_EQ(vb->Release(), 0u);
    // Still bound, so still there, but no longer held: a reset may go ahead.
    EXPECT_EQ(D3dHeadlessGetStats(dev).liveObjects, before);
    EXPECT_EQ(D3dHeadlessGetStats(dev).liveDefaultPool, 0u);
    // From here vb points to an object that is gone. It is passed once more only as an address,
    // which the device must refuse as unknown.
    EXPECT_EQ(dev->Reset(&d.pp), D3D_OK);
    EXPECT_LT(D3dHeadlessGetStats(dev).liveObjects, before);
    // A destroyed object is a stranger to the device.
    EXPECT_EQ(dev->SetStreamSource(0, vb, 0, 16), D3DERR_INVALIDCALL);
}

// The buffer refers to the device and the device to the buffer through stream 0. The test shows
// that this circle does not keep the pair alive: only references held by the caller do, and
// releasing the last of them ends both.
TEST(D3dHeadless, HeldObjectsKeepTheDeviceAlive) {
    Device d;
    D3d9VertexBuffer* vb = nullptr;
    ASSERT_EQ(d.dev->CreateVertexBuffer(64, 0, 0, D3DPOOL_MANAGED, &vb, nullptr), D3D_OK);
    d.dev->SetStreamSource(0, vb, 0, 16);
    // The count returned is the caller's and reaches 0, though the device itself stays until the
    // buffer is released.
    EXPECT_EQ(d.dev->Release(), 0u);
    // The device is still there for the buffer, which still works.
    void* p = nullptr;
    // A lock size of 0 means the whole buffer.
    EXPECT_EQ(vb->Lock(0, 0, &p, 0), D3D_OK);
    EXPECT_EQ(vb->Unlock(), D3D_OK);
    EXPECT_EQ(vb->Release(), 0u);  // the device and its bindings go now
    // The reference was given up above, so the fixture's destructor must not release it again.
    d.dev = nullptr;
}

// The calls run while the table is being built, from top to bottom as braced initialisers are
// evaluated, and the loop afterwards only compares results. Rows therefore share one device and
// see the state left by those above. Several probe both sides of a limit: pixel constant 223 is
// the last, 224 is refused, and vertex constants 255 and 256 fail because 256 is past the end. The
// text literals are mere filler, 16 bytes for each register of four floats.
TEST(D3dHeadless, StateCallsRefuseBadArguments) {
    Device d;
    D3d9Device* dev = d.dev;
    // One pixel wider than the 640 x 480 render target.
    const D3dViewport wide{0, 0, 641, 480, 0, 1};
    struct Case {
        const char* what;
        D3dResult got;
        D3dResult want;
    } cases[] = {
        {"z enable", dev->SetRenderState(D3DRS_ZENABLE, 1), D3D_OK},
        {"blend one", dev->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_ONE), D3D_OK},
        {"blend 16", dev->SetRenderState(D3DRS_SRCBLEND, 16), D3DERR_INVALIDCALL},
        {"blend 0", dev->SetRenderState(D3DRS_DESTBLEND, 0), D3DERR_INVALIDCALL},
        {"cmp 9", dev->SetRenderState(D3DRS_ZFUNC, 9), D3DERR_INVALIDCALL},
        {"cull 4", dev->SetRenderState(D3DRS_CULLMODE, 4), D3DERR_INVALIDCALL},
        {"unknown state 1", dev->SetRenderState((D3dRenderState)1, 0), D3DERR_INVALIDCALL},
        {"state 210", dev->SetRenderState((D3dRenderState)210, 0), D3DERR_INVALIDCALL},
        {"colour write 0x10", dev->SetRenderState(D3DRS_COLORWRITEENABLE, 0x10), D3DERR_INVALIDCALL},
        {"sampler 7 filter", dev->SetSamplerState(7, D3DSAMP_MINFILTER, D3DTEXF_LINEAR), D3D_OK},
        {"sampler 16", dev->SetSamplerState(16, D3DSAMP_MINFILTER, D3DTEXF_LINEAR), D3DERR_INVALIDCALL},
        {"vertex sampler 257", dev->SetSamplerState(257, D3DSAMP_MAGFILTER, D3DTEXF_POINT), D3D_OK},
        {"mip filter anisotropic", dev->SetSamplerState(0, D3DSAMP_MIPFILTER, D3DTEXF_ANISOTROPIC), D3DERR_INVALIDCALL},
        {"address 6", dev->SetSamplerState(0, D3DSAMP_ADDRESSU, 6), D3DERR_INVALIDCALL},
        {"stage 1 colour op", dev->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_DISABLE), D3D_OK},
        {"stage 8", dev->SetTextureStageState(8, D3DTSS_COLOROP, D3DTOP_DISABLE), D3DERR_INVALIDCALL},
        {"colour op 27", dev->SetTextureStageState(0, D3DTSS_COLOROP, 27), D3DERR_INVALIDCALL},
        {"transform 4", dev->SetTransform(4, nullptr), D3DERR_INVALIDCALL},
        {"vs constant past 256", dev->SetVertexShaderConstantF(255, (const float*)"0123456789abcdef0123456789abcdef", 2), D3DERR_INVALIDCALL},
        {"ps constant 223", dev->SetPixelShaderConstantF(223, (const float*)"0123456789abcdef", 1), D3D_OK},
        {"ps constant 224", dev->SetPixelShaderConstantF(224, (const float*)"0123456789abcdef", 1), D3DERR_INVALIDCALL},
        {"stream 16", dev->SetStreamSource(16, nullptr, 0, 0), D3DERR_INVALIDCALL},
        {"viewport past target", dev->SetViewport(&wide), D3DERR_INVALIDCALL},
        {"end without begin", dev->EndScene(), D3DERR_INVALIDCALL},
        {"render target 0 null", dev->SetRenderTarget(0, nullptr), D3DERR_INVALIDCALL},
        {"render target 4", dev->SetRenderTarget(4, nullptr), D3DERR_INVALIDCALL},
    };
    for (const Case& c : cases) EXPECT_EQ(c.got, c.want) << c.what;
    uint32_t v = 0;
    // The refused value 16 came after D3DBLEND_ONE, so reading ONE shows that a refused call
    // leaves the state as it was.
    EXPECT_EQ(dev->GetRenderState(D3DRS_SRCBLEND, &v), D3D_OK);
    EXPECT_EQ(v, (uint32_t)D3DBLEND_ONE);
    EXPECT_EQ(dev->GetSamplerState(7, D3DSAMP_MINFILTER, &v), D3D_OK);
    EXPECT_EQ(v, (uint32_t)D3DTEXF_LINEAR);
}

TEST(D3dHeadless, TexturesAndBuffersLockInMemory) {
    Device d;
    D3d9Device* dev = d.dev;
    D3d9Texture* t = nullptr;
    // A level count of 0 asks for the full chain: 16x8, 8x4, 4x2, 2x1 and 1x1, five levels.
    ASSERT_EQ(dev->CreateTexture(16, 8, 0, 0, D3DFMT_DXT1, D3DPOOL_MANAGED, &t, nullptr), D3D_OK);
    EXPECT_EQ(t->GetLevelCount(), 5u);
    D3dLockedRect lr{};
    ASSERT_EQ(t->LockRect(0, &lr, nullptr, 0), D3D_OK);
    EXPECT_EQ(lr.pitch, 32);  // four blocks of eight bytes
    // Eight pixel rows are two rows of 4 x 4 blocks, so the level is 2 times the pitch of 32, 64
    // bytes.
    std::memset(lr.bits, 0xAB, 32 * 2);
    EXPECT_EQ(t->LockRect(0, &lr, nullptr, 0), D3DERR_INVALIDCALL) << "locked twice";
    EXPECT_EQ(t->UnlockRect(0), D3D_OK);
    EXPECT_EQ(t->UnlockRect(0), D3DERR_INVALIDCALL);
    // Starts at x = 2, inside the first block; a compressed level can be locked only along block
    // edges.
    D3dRect off{2, 0, 6, 4};
    EXPECT_EQ(t->LockRect(0, &lr, &off, 0), D3DERR_INVALIDCALL) << "not on a block edge";
    // The five levels are numbered 0 to 4.
    EXPECT_EQ(t->LockRect(5, &lr, nullptr, 0), D3DERR_INVALIDCALL);
    // A new level reads as zero to its last byte, a block-compressed one too
    // (its rows are rows of blocks).
    for (D3dFormat f : {D3DFMT_DXT1, D3DFMT_DXT5, D3DFMT_A8R8G8B8}) {
        D3d9Texture* fresh = nullptr;
        ASSERT_EQ(dev->CreateTexture(8, 8, 1, 0, f, D3DPOOL_MANAGED, &fresh, nullptr), D3D_OK);
        ASSERT_EQ(fresh->LockRect(0, &lr, nullptr, 0), D3D_OK);
        // Sizes in bytes for 8 x 8: four blocks of 8 make 32 for DXT1, four of 16 make 64 for
        // DXT5, and 64 pixels of 4 make 256 for A8R8G8B8. The level is read as one run without
        // gaps between rows.
        const size_t bytes = D3dFormatLevelSize(f, 8, 8);
        size_t nonzero = 0;
        for (size_t i = 0; i < bytes; ++i) nonzero += static_cast<const uint8_t*>(lr.bits)[i] != 0;
        EXPECT_EQ(nonzero, 0u) << f;
        EXPECT_EQ(fresh->UnlockRect(0), D3D_OK);
        fresh->Release();
    }
    D3d9Texture* bad = nullptr;
    // A 16 x 16 texture has at most five levels (16, 8, 4, 2, 1), so six are refused.
    EXPECT_EQ(dev->CreateTexture(16, 16, 6, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &bad, nullptr), D3DERR_INVALIDCALL);
    // A render target must live in the default pool and have a format that can be drawn into; this
    // call breaks the first rule, the next one the second.
    EXPECT_EQ(dev->CreateTexture(16, 16, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &bad, nullptr),
              D3DERR_INVALIDCALL);
    EXPECT_EQ(dev->CreateTexture(16, 16, 1, D3DUSAGE_RENDERTARGET, D3DFMT_DXT5, D3DPOOL_DEFAULT, &bad, nullptr),
              D3DERR_INVALIDCALL);
    D3d9Texture* rt = nullptr;
    ASSERT_EQ(dev->CreateTexture(16, 16, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, &rt, nullptr), D3D_OK);
    EXPECT_EQ(rt->LockRect(0, &lr, nullptr, 0), D3DERR_INVALIDCALL) << "render targets are not lockable";

    D3d9VertexBuffer* vb = nullptr;
    ASSERT_EQ(dev->CreateVertexBuffer(64, D3DUSAGE_WRITEONLY, 0, D3DPOOL_MANAGED, &vb, nullptr), D3D_OK);
    void* p = nullptr;
    EXPECT_EQ(vb->Lock(0, 0, &p, D3DLOCK_DISCARD), D3DERR_INVALIDCALL) << "discard needs a dynamic buffer";
    // Bytes 60 to 67 of a 64-byte buffer.
    EXPECT_EQ(vb->Lock(60, 8, &p, 0), D3DERR_INVALIDCALL) << "past the end";
    // Size 0 with an offset means from there to the end: 64 - 16 leaves the 48 bytes written
    // below.
    ASSERT_EQ(vb->Lock(16, 0, &p, 0), D3D_OK);
    std::memset(p, 1, 48);
    EXPECT_EQ(vb->Unlock(), D3D_OK);
    D3d9VertexBuffer* dyn = nullptr;
    ASSERT_EQ(dev->CreateVertexBuffer(64, D3DUSAGE_DYNAMIC | D3DUSAGE_WRITEONLY, 0, D3DPOOL_DEFAULT, &dyn, nullptr), D3D_OK);
    EXPECT_EQ(dyn->Lock(0, 0, &p, D3DLOCK_DISCARD), D3D_OK);
    EXPECT_EQ(dyn->Unlock(), D3D_OK);
    D3d9VertexBuffer* vbBad = nullptr;
    // Dynamic use and the managed pool exclude each other.
    EXPECT_EQ(dev->CreateVertexBuffer(64, D3DUSAGE_DYNAMIC, 0, D3DPOOL_MANAGED, &vbBad, nullptr), D3DERR_INVALIDCALL);
    D3d9IndexBuffer* ibBad = nullptr;
    // An index buffer takes only the two index formats.
    EXPECT_EQ(dev->CreateIndexBuffer(64, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &ibBad, nullptr), D3DERR_INVALIDCALL);
    t->Release();
    rt->Release();
    vb->Release();
    dyn->Release();
}

// The refused draws come in an order that adds one missing piece at a time: scene, declaration,
// stream, stride. Each refusal thus has a single cause, and moving a setup line changes which rule
// is being checked. Every draw is measured against the real buffer sizes, and index values are
// checked too.
TEST(D3dHeadless, DrawsCheckDeclarationStreamsAndIndices) {
    Device d;
    D3d9Device* dev = d.dev;
    // A vertex is 16 bytes: three floats at 0 to 11 and a four-byte colour at 12 to 15.
    const D3dVertexElement elements[] = {{0, 0, D3DDECLTYPE_FLOAT3, 0, D3DDECLUSAGE_POSITION, 0},
                                         {0, 12, D3DDECLTYPE_D3DCOLOR, 0, D3DDECLUSAGE_COLOR, 0}, D3D_DECL_END};
    D3d9VertexDeclaration* decl = nullptr;
    ASSERT_EQ(dev->CreateVertexDeclaration(elements, &decl), D3D_OK);
    // Two elements may not share a usage and usage index, even at different offsets.
    const D3dVertexElement twice[] = {{0, 0, D3DDECLTYPE_FLOAT3, 0, D3DDECLUSAGE_POSITION, 0},
                                      {0, 12, D3DDECLTYPE_FLOAT3, 0, D3DDECLUSAGE_POSITION, 0}, D3D_DECL_END};
    D3d9VertexDeclaration* bad = nullptr;
    EXPECT_EQ(dev->CreateVertexDeclaration(twice, &bad), D3DERR_INVALIDCALL);
    D3d9VertexBuffer* vb = nullptr;
    // Room for exactly four vertices, so a draw of one more goes past the end.
    ASSERT_EQ(dev->CreateVertexBuffer(16 * 4, D3DUSAGE_WRITEONLY, 0, D3DPOOL_MANAGED, &vb, nullptr), D3D_OK);
    D3d9IndexBuffer* ib = nullptr;
    ASSERT_EQ(dev->CreateIndexBuffer(12, D3DUSAGE_WRITEONLY, D3DFMT_INDEX16, D3DPOOL_MANAGED, &ib, nullptr), D3D_OK);
    void* p = nullptr;
    ASSERT_EQ(ib->Lock(0, 0, &p, 0), D3D_OK);
    const uint16_t idx[6] = {0, 1, 2, 2, 1, 3};
    std::memcpy(p, idx, sizeof idx);
    ib->Unlock();

    EXPECT_EQ(dev->DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 2), D3DERR_INVALIDCALL) << "outside a scene";
    ASSERT_EQ(dev->BeginScene(), D3D_OK);
    EXPECT_EQ(dev->DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 2), D3DERR_INVALIDCALL) << "no declaration";
    dev->SetVertexDeclaration(decl);
    EXPECT_EQ(dev->DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 2), D3DERR_INVALIDCALL) << "no stream";
    // The declaration reaches byte 16, so with a stride of 12 the colour would lie in the next
    // vertex.
    dev->SetStreamSource(0, vb, 0, 12);
    EXPECT_EQ(dev->DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 2), D3DERR_INVALIDCALL) << "colour past the stride";
    dev->SetStreamSource(0, vb, 0, 16);
    // A strip of 2 triangles uses 2 + 2 = 4 vertices, 64 bytes, all of the buffer. Starting at
    // vertex 1 would need vertices 1 to 4, 80 bytes.
    EXPECT_EQ(dev->DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 2), D3D_OK);
    EXPECT_EQ(dev->DrawPrimitive(D3DPT_TRIANGLESTRIP, 1, 2), D3DERR_INVALIDCALL) << "past the buffer";
    EXPECT_EQ(dev->DrawPrimitive(D3DPT_TRIANGLELIST, 0, 0), D3DERR_INVALIDCALL);
    EXPECT_EQ(dev->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 0, 4, 0, 2), D3DERR_INVALIDCALL) << "no indices";
    dev->SetIndices(ib);
    EXPECT_EQ(dev->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 0, 4, 0, 2), D3D_OK);
    // The caller promises a vertex range, here 0 to 2, and the indices are held to it; index 3
    // breaks the promise although the buffer has that vertex. The next draw promises 1 to 3 and
    // uses index 0.
    EXPECT_EQ(dev->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 0, 3, 0, 2), D3DERR_INVALIDCALL) << "index 3 outside";
    EXPECT_EQ(dev->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 1, 3, 0, 2), D3DERR_INVALIDCALL) << "index 0 below";
    // 32-bit indices are read whole: 0x10003 is not index 3.
    D3d9IndexBuffer* ib32 = nullptr;
    ASSERT_EQ(dev->CreateIndexBuffer(48, D3DUSAGE_WRITEONLY, D3DFMT_INDEX32, D3DPOOL_MANAGED, &ib32, nullptr), D3D_OK);
    ASSERT_EQ(ib32->Lock(0, 0, &p, 0), D3D_OK);
    // The first six indices are valid and the last one is not. Cut to 16 bits, 0x10003 would be 3
    // and pass. A draw from index 0 succeeds and one from index 6 fails, so only the indices a
    // draw uses are checked.
    const uint32_t idx32[12] = {0, 1, 2, 2, 1, 3, 0, 1, 2, 2, 1, 0x10003};
    std::memcpy(p, idx32, sizeof idx32);
    ib32->Unlock();
    dev->SetIndices(ib32);
    EXPECT_EQ(dev->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 0, 4, 0, 2), D3D_OK);
    EXPECT_EQ(dev->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 0, 4, 6, 2), D3DERR_INVALIDCALL) << "index 0x10003";
    dev->SetIndices(ib);
    // A base of 1 shifts vertices 0 to 3 to 1 to 4, and there is no vertex 4.
    EXPECT_EQ(dev->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 1, 0, 4, 0, 2), D3DERR_INVALIDCALL) << "base past buffer";
    // Two triangles from index 1 need indices 1 to 6, while the buffer holds 0 to 5.
    EXPECT_EQ(dev->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 0, 4, 1, 2), D3DERR_INVALIDCALL) << "indices past buffer";
    ASSERT_EQ(vb->Lock(0, 0, &p, 0), D3D_OK);
    EXPECT_EQ(dev->DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 2), D3DERR_INVALIDCALL) << "buffer locked";
    vb->Unlock();
    // Sampling the target being drawn into is refused.
    D3d9Texture* rt = nullptr;
    D3d9Surface* rtLevel = nullptr;
    // The same size as the back buffer, so the device's own depth surface still fits and the
    // refusal is due to the texture alone.
    ASSERT_EQ(dev->CreateTexture(640, 480, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, &rt, nullptr), D3D_OK);
    rt->GetSurfaceLevel(0, &rtLevel);
    D3d9Surface* back = nullptr;
    dev->GetRenderTarget(0, &back);
    dev->SetTexture(0, rt);
    dev->SetRenderTarget(0, rtLevel);
    EXPECT_EQ(dev->DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 2), D3DERR_INVALIDCALL) << "texture is the target";
    // Putting the old target back ends the conflict; the texture is still bound and the same draw
    // now succeeds.
    dev->SetRenderTarget(0, back);
    EXPECT_EQ(dev->DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 2), D3D_OK);
    dev->SetTexture(0, nullptr);
    rtLevel->Release();
    rt->Release();
    back->Release();
    // Three vertices of four floats, matching the 16-byte stride given to the draw.
    float up[3][4] = {};
    EXPECT_EQ(dev->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, up, 16), D3D_OK);
    // A draw from user memory leaves stream 0 unset, so the caller must bind its buffer again
    // before the next buffered draw.
    EXPECT_EQ(dev->DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 2), D3DERR_INVALIDCALL) << "stream 0 forgotten after UP";
    ASSERT_EQ(dev->EndScene(), D3D_OK);
    // The five accepted draws: the strip, one with 16-bit and one with 32-bit indices, the strip
    // after the target was restored, and the one from user memory. Refused draws are not counted.
    EXPECT_EQ(D3dHeadlessGetStats(dev).draws, 5u);
    decl->Release();
    vb->Release();
    ib->Release();
    ib32->Release();
}

// A mixed device can switch between hardware and software vertex processing. Both buffers are
// alike but for D3DUSAGE_SOFTWAREPROCESSING, so in software mode that flag alone decides whether
// the draw is accepted. Each holds 36 bytes, one triangle of 12-byte vertices.
TEST(D3dHeadless, MixedDeviceInSoftwareModeNeedsSoftwareBuffers) {
    Device d(nullptr, true, D3DCREATE_MIXED_VERTEXPROCESSING);
    D3d9Device* dev = d.dev;
    const D3dVertexElement elements[] = {{0, 0, D3DDECLTYPE_FLOAT3, 0, D3DDECLUSAGE_POSITION, 0}, D3D_DECL_END};
    D3d9VertexDeclaration* decl = nullptr;
    dev->CreateVertexDeclaration(elements, &decl);
    D3d9VertexBuffer* hw = nullptr;
    D3d9VertexBuffer* sw = nullptr;
    dev->CreateVertexBuffer(36, D3DUSAGE_WRITEONLY, 0, D3DPOOL_MANAGED, &hw, nullptr);
    dev->CreateVertexBuffer(36, D3DUSAGE_WRITEONLY | D3DUSAGE_SOFTWAREPROCESSING, 0, D3DPOOL_MANAGED, &sw, nullptr);
    dev->SetVertexDeclaration(decl);
    dev->BeginScene();
    EXPECT_EQ(dev->SetSoftwareVertexProcessing(1), D3D_OK);
    dev->SetStreamSource(0, hw, 0, 12);
    EXPECT_EQ(dev->DrawPrimitive(D3DPT_TRIANGLELIST, 0, 1), D3DERR_INVALIDCALL);
    dev->SetStreamSource(0, sw, 0, 12);
    EXPECT_EQ(dev->DrawPrimitive(D3DPT_TRIANGLELIST, 0, 1), D3D_OK);
    dev->EndScene();
    decl->Release();
    hw->Release();
    sw->Release();
}

TEST(D3dHeadless, ShadersAreCheckedBlobs) {
    Device d;
    D3d9Device* dev = d.dev;
    const uint32_t spirv[5] = {0x07230203u, 0x00010000u, 0, 1, 0};
    std::vector<uint32_t> vs, ps4;
    // Both blobs carry the same payload and differ in kind and version, so the refusals below come
    // from the header. The pixel blob's 4.0 exceeds the shader model the default caps offer.
    ASSERT_TRUE(D3dShaderBlobWrite(true, 0x0200, nullptr, 0, spirv, 5, &vs));
    ASSERT_TRUE(D3dShaderBlobWrite(false, 0x0400, nullptr, 0, spirv, 5, &ps4));
    // Same length and header as the valid blob; only the last word is changed, and that is enough
    // for a refusal.
    std::vector<uint32_t> noEnd = vs;
    noEnd.back() = 0;
    const uint32_t oldTokens[] = {D3dVsVersion(2, 0), 0x12345678, D3DSHADER_END_TOKEN};
    const uint32_t vsBytes = (uint32_t)vs.size() * 4;
    D3d9VertexShader* s = nullptr;
    EXPECT_EQ(dev->CreateVertexShader(vs.data(), vsBytes, &s), D3D_OK);
    D3d9PixelShader* p = nullptr;
    EXPECT_EQ(dev->CreatePixelShader(vs.data(), vsBytes, &p), D3DERR_INVALIDCALL) << "vertex blob as pixel shader";
    EXPECT_EQ(dev->CreatePixelShader(ps4.data(), (uint32_t)ps4.size() * 4, &p), D3DERR_INVALIDCALL) << "above the caps";
    D3d9VertexShader* s2 = nullptr;
    EXPECT_EQ(dev->CreateVertexShader(noEnd.data(), vsBytes, &s2), D3DERR_INVALIDCALL);
    // Six bytes is neither a whole number of 32-bit words nor the whole blob.
    EXPECT_EQ(dev->CreateVertexShader(vs.data(), 6, &s2), D3DERR_INVALIDCALL);
    EXPECT_EQ(dev->CreateVertexShader(oldTokens, sizeof oldTokens, &s2), D3DERR_INVALIDCALL) << "no header";
    uint32_t size = 0;
    // With a null buffer the call only reports the size in bytes.
    EXPECT_EQ(s->GetFunction(nullptr, &size), D3D_OK);
    EXPECT_EQ(size, vsBytes);
    EXPECT_EQ(dev->SetVertexShader(s), D3D_OK);
    // The cast gets past the compiler, so the device has to recognise the kind of the object
    // itself.
    EXPECT_EQ(dev->SetPixelShader((D3d9PixelShader*)s), D3DERR_INVALIDCALL) << "wrong kind";
    s->Release();
}

TEST(D3dHeadless, ClearStretchAndReadBack) {
    Device d;
    D3d9Device* dev = d.dev;
    D3dViewport half{0, 0, 320, 480, 0, 1};
    ASSERT_EQ(dev->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF102030, 1.0f, 0), D3D_OK);
    // Clear without rectangles is limited to the viewport, so the white clear reaches only the
    // left half and the first colour stays on the right.
    ASSERT_EQ(dev->SetViewport(&half), D3D_OK);
    ASSERT_EQ(dev->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFFFFFFFF, 1.0f, 0), D3D_OK);
    // The depth value must lie in 0 to 1, and it is checked even when only the colour is cleared.
    EXPECT_EQ(dev->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1.5f, 0), D3DERR_INVALIDCALL);
    std::vector<uint32_t> px;
    uint32_t w = 0, h = 0;
    ASSERT_TRUE(D3dHeadlessReadBackBuffer(dev, &px, &w, &h));
    // Pixels run row by row, so indices 0 and 639 are the two ends of the top row, one in each
    // half.
    EXPECT_EQ(px[0], 0xFFFFFFFFu);
    EXPECT_EQ(px[639], 0xFF102030u);

    D3d9Surface* back = nullptr;
    D3d9Surface* rt = nullptr;
    D3d9Surface* sys = nullptr;
    dev->GetBackBuffer(0, 0, 0, &back);
    ASSERT_EQ(dev->CreateRenderTarget(64, 48, D3DFMT_A8R8G8B8, D3DMULTISAMPLE_NONE, 0, 0, &rt, nullptr), D3D_OK);
    ASSERT_EQ(dev->CreateOffscreenPlainSurface(64, 48, D3DFMT_A8R8G8B8, D3DPOOL_SYSTEMMEM, &sys, nullptr), D3D_OK);
    // Shrinks by 10 in both directions, which puts the colour edge from x = 320 at column 32.
    // Columns 0 and 63 are checked because they lie far from it, where linear filtering has
    // nothing to blend.
    ASSERT_EQ(dev->StretchRect(back, nullptr, rt, nullptr, D3DTEXF_LINEAR), D3D_OK);
    EXPECT_EQ(dev->StretchRect(back, nullptr, sys, nullptr, D3DTEXF_LINEAR), D3DERR_INVALIDCALL) << "system memory";
    // The copy to system memory does not scale: 640 x 480 against 64 x 48 is refused.
    EXPECT_EQ(dev->GetRenderTargetData(back, sys), D3DERR_INVALIDCALL) << "sizes differ";
    ASSERT_EQ(dev->GetRenderTargetData(rt, sys), D3D_OK);
    D3dLockedRect lr{};
    ASSERT_EQ(sys->LockRect(&lr, nullptr, D3DLOCK_READONLY), D3D_OK);
    const uint32_t* row = (const uint32_t*)lr.bits;
    EXPECT_EQ(row[0], 0xFFFFFFFFu);
    EXPECT_EQ(row[63], 0xFF102030u);
    sys->UnlockRect();
    back->Release();
    rt->Release();
    sys->Release();
}

// A clear fills its area and nothing else, in each target format, and of a
// depth-stencil surface clears only the parts it names. Whole-surface clears
// and clears of part of each row both take place on surfaces of odd widths.
TEST(D3dHeadless, AClearFillsItsAreaAndKeepsTheRest) {
    Device d;
    D3d9Device* dev = d.dev;
    d3d9dev::DvDevice* dv = d3d9dev::AsDevice(d.dev);
    const D3dRect part{3, 2, 20, 19};
    // The right and bottom edges are outside: part covers x from 3 to 19 and y from 2 to 18.
    auto inside = [](const D3dRect& r, uint32_t x, uint32_t y) {
        return (int32_t)x >= r.left && (int32_t)x < r.right && (int32_t)y >= r.top && (int32_t)y < r.bottom;
    };
    const D3dFormat formats[] = {D3DFMT_A8R8G8B8, D3DFMT_X8B8G8R8, D3DFMT_R5G6B5, D3DFMT_A4R4G4B4,
                                 D3DFMT_A8,       D3DFMT_L8,       D3DFMT_R32F};
    // 0xFFFFFFFF is one byte over and over; 0x80C04020 is not, in any format.
    const uint32_t whole = 0xFFFFFFFFu, inner = 0x80C04020u;
    for (D3dFormat f : formats) {
        D3d9Surface* rt = nullptr;
        ASSERT_EQ(dev->CreateRenderTarget(37, 21, f, D3DMULTISAMPLE_NONE, 0, 0, &rt, nullptr), D3D_OK) << f;
        // Binding a target also sets the viewport to its full size. Clears without rectangles rely
        // on that to reach the whole surface, here and again when the larger back buffer is bound
        // below.
        ASSERT_EQ(dev->SetRenderTarget(0, rt), D3D_OK);
        // The surface is first filled with the inner colour, so a pixel the whole clear misses
        // shows up as wrong outside the part.
        ASSERT_EQ(dev->Clear(0, nullptr, D3DCLEAR_TARGET, inner, 1.0f, 0), D3D_OK);
        ASSERT_EQ(dev->Clear(0, nullptr, D3DCLEAR_TARGET, whole, 1.0f, 0), D3D_OK);
        ASSERT_EQ(dev->Clear(1, &part, D3DCLEAR_TARGET, inner, 1.0f, 0), D3D_OK);
        d3d9dev::DvSurface* s = dv->targets[0];
        // The bits are read straight from the surface, not through a lock, so DvHeadlessSettle
        // comes before each such read in this test.
        d3d9dev::DvHeadlessSettle(s);
        const uint32_t bpp = D3dFormatBitsPerPixel(f) / 8;
        uint8_t one[4] = {};
        // The expected pixels pass through the format itself. R5G6B5, for one, cannot hold
        // 0x80C04020 exactly, so both sides of the comparison must have lost the same bits.
        D3dPixelWrite(f, one, whole);
        const uint32_t wantWhole = D3dPixelRead(f, one);
        D3dPixelWrite(f, one, inner);
        const uint32_t wantInner = D3dPixelRead(f, one);
        int wrong = 0;
        for (uint32_t y = 0; y < s->height; ++y)
            for (uint32_t x = 0; x < s->width; ++x)
                wrong += D3dPixelRead(f, s->bits.data() + (size_t)y * s->pitch + (size_t)x * bpp) !=
                         (inside(part, x, y) ? wantInner : wantWhole);
        EXPECT_EQ(wrong, 0) << "format " << f;
        // The binding still holds the surface; it goes when the next target is set.
        rt->Release();
    }

    // The device's own 640 x 480 depth-stencil surface (24 bits of depth, 8 of
    // stencil): depth alone, stencil alone, and both at once.
    D3d9Surface* back = nullptr;
    dev->GetBackBuffer(0, 0, 0, &back);
    ASSERT_EQ(dev->SetRenderTarget(0, back), D3D_OK);
    back->Release();
    const D3dRect other{100, 50, 301, 77};
    ASSERT_EQ(dev->Clear(0, nullptr, D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL, 0, 1.0f, 0x5A), D3D_OK);
    // Names depth only, so the stencil value 0x11 must have no effect. The clear after it names
    // stencil only: its depth 0.0 is ignored and 0x133 is cut to its low 8 bits, 0x33.
    ASSERT_EQ(dev->Clear(1, &part, D3DCLEAR_ZBUFFER, 0, 0.5f, 0x11), D3D_OK);
    ASSERT_EQ(dev->Clear(1, &other, D3DCLEAR_STENCIL, 0, 0.0f, 0x133), D3D_OK);
    d3d9dev::DvSurface* z = dv->depth;
    ASSERT_EQ(z->format, D3DFMT_D24S8);
    d3d9dev::DvHeadlessSettle(z);
    int wrong = 0;
    for (uint32_t y = 0; y < z->height; ++y) {
        for (uint32_t x = 0; x < z->width; ++x) {
            uint32_t w;
            memcpy(&w, z->bits.data() + (size_t)y * z->pitch + (size_t)x * 4, 4);
            // Half of 0xFFFFFF is 8388607.5, cut down to 0x7FFFFF. Depth sits in the upper 24 bits
            // and stencil in the lower 8, so a pixel in part reads 0x7FFFFF5A, one in other
            // 0xFFFFFF33, and the remainder 0xFFFFFF5A.
            const uint32_t depth = inside(part, x, y) ? 0x7FFFFFu : 0xFFFFFFu;
            const uint32_t stencil = inside(other, x, y) ? 0x33u : 0x5Au;
            wrong += w != (depth << 8 | stencil);
        }
    }
    EXPECT_EQ(wrong, 0);
    // Whole-surface depth clears keep the stencil of the whole clear before
    // them and of the part cleared between them.
    ASSERT_EQ(dev->Clear(0, nullptr, D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL, 0, 1.0f, 0x21), D3D_OK);
    ASSERT_EQ(dev->Clear(0, nullptr, D3DCLEAR_ZBUFFER, 0, 0.5f, 0x99), D3D_OK);
    ASSERT_EQ(dev->Clear(1, &other, D3DCLEAR_STENCIL, 0, 0.0f, 0x44), D3D_OK);
    ASSERT_EQ(dev->Clear(0, nullptr, D3DCLEAR_ZBUFFER, 0, 0.0f, 0x99), D3D_OK);
    d3d9dev::DvHeadlessSettle(z);
    wrong = 0;
    for (uint32_t y = 0; y < z->height; ++y) {
        for (uint32_t x = 0; x < z->width; ++x) {
            uint32_t w;
            memcpy(&w, z->bits.data() + (size_t)y * z->pitch + (size_t)x * 4, 4);
            // The last depth clear wrote 0.0, so the upper 24 bits are zero and the word is the
            // stencil alone.
            wrong += w != (inside(other, x, y) ? 0x44u : 0x21u);
        }
    }
    EXPECT_EQ(wrong, 0);

    // A 16-bit depth surface keeps only depth.
    D3d9Surface* d16 = nullptr;
    ASSERT_EQ(dev->CreateDepthStencilSurface(640, 480, D3DFMT_D16, D3DMULTISAMPLE_NONE, 0, 0, &d16, nullptr), D3D_OK);
    ASSERT_EQ(dev->SetDepthStencilSurface(d16), D3D_OK);
    ASSERT_EQ(dev->Clear(1, &part, D3DCLEAR_ZBUFFER, 0, 0.25f, 0), D3D_OK);
    d3d9dev::DvHeadlessSettle(dv->depth);
    wrong = 0;
    for (uint32_t y = 0; y < 480; ++y) {
        for (uint32_t x = 0; x < 640; ++x) {
            uint16_t w;
            memcpy(&w, dv->depth->bits.data() + (size_t)y * dv->depth->pitch + (size_t)x * 2, 2);
            // 0.25 of 65535 is 16383.75, cut to 16383. Outside the part the new surface still
            // reads zero, as nothing else was cleared.
            wrong += w != (inside(part, x, y) ? (uint16_t)(0.25f * 65535.0f) : 0);
        }
    }
    EXPECT_EQ(wrong, 0);
    d16->Release();
}

// A device not asked for a log records nothing; one asked keeps the latest
// calls, at most the limit, and says how many it dropped until the next clear.
TEST(D3dHeadless, TheCallLogIsOffUnlessAskedAndBoundedWhenOn) {
    {
        Device off(nullptr, true, D3DCREATE_HARDWARE_VERTEXPROCESSING, false);
        off.dev->SetRenderState(D3DRS_LIGHTING, 0);
        EXPECT_EQ(D3dHeadlessCallLog(off.dev), nullptr);
        EXPECT_TRUE(D3dHeadlessCallTexts(off.dev).empty());
        // Calls made before this are not recovered: the text list below holds the second
        // SetRenderState and not the first.
        D3dHeadlessSetCallLog(off.dev, true);  // asked later: from then on
        off.dev->SetRenderState(D3DRS_LIGHTING, 1);
        EXPECT_EQ(D3dHeadlessCallTexts(off.dev), std::vector<std::string>{"SetRenderState(137, 1)"});
    }
    Device d;
    D3dHeadlessClearCallLog(d.dev);
    // 131079 calls, enough to pass the limit more than once. Each passes its own number as the
    // argument, so a record tells which call it came from.
    const size_t calls = D3D_HEADLESS_CALL_LOG_LIMIT * 2 + 7;
    for (size_t i = 0; i < calls; ++i) d.dev->SetRenderState(D3DRS_ALPHAREF, (uint32_t)i);
    const std::vector<D3dCallRecord>& log = *D3dHeadlessCallLog(d.dev);
    ASSERT_LE(log.size(), D3D_HEADLESS_CALL_LOG_LIMIT);
    ASSERT_GE(log.size(), D3D_HEADLESS_CALL_LOG_LIMIT / 2);
    // Every call is either still in the log or counted as dropped. The first record kept is
    // therefore call number calls - log.size(): with 40000 records left it would be 91079.
    EXPECT_EQ(D3dHeadlessCallLogDropped(d.dev) + log.size(), calls);
    // The latest calls, in order, to the last.
    for (size_t i = 0; i < log.size(); ++i)
        ASSERT_EQ(log[i].text, "SetRenderState(24, " + std::to_string(calls - log.size() + i) + ")") << i;
    D3dHeadlessClearCallLog(d.dev);
    EXPECT_EQ(D3dHeadlessCallLogDropped(d.dev), 0u);
}

TEST(D3dHeadless, CallLogRecordsOrderArgumentsAndResults) {
    Device d;
    D3d9Device* dev = d.dev;
    D3dHeadlessClearCallLog(dev);
    D3d9Texture* t = nullptr;
    dev->CreateTexture(8, 8, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &t, nullptr);
    uint32_t id = D3dHeadlessObjectId(dev, t);
    dev->SetTexture(0, t);
    dev->SetRenderState(D3DRS_LIGHTING, 0);
    dev->SetRenderState(D3DRS_CULLMODE, 0);
    const std::vector<D3dCallRecord>& log = *D3dHeadlessCallLog(dev);
    // Two creations or settings accepted before, one accepted state and one refused state make
    // four records; asking for the object's number adds none.
    ASSERT_EQ(log.size(), 4u);
    // The usage is written in hexadecimal and the format and pool as decimal numbers. The new
    // object's number can be known only once the call has worked, so it is appended at the end.
    EXPECT_EQ(log[0].text, "CreateTexture(8, 8, 1, 0x0, 21, 1) -> #" + std::to_string(id));
    EXPECT_EQ(log[1].text, "SetTexture(0, #" + std::to_string(id) + ")");
    EXPECT_EQ(log[2].text, "SetRenderState(137, 0)");
    EXPECT_EQ(log[2].result, D3D_OK);
    EXPECT_EQ(log[3].result, D3DERR_INVALIDCALL);
    t->Release();
}

// A call that ends after the log was cleared (the loader's call while the
// frame end writes and clears the log) finds its record gone: it writes
// neither the record of a later call nor past the end of the log.
TEST(D3dHeadless, ACallEndingAfterAClearLeavesTheNewLogAlone) {
    Device d;
    d3d9dev::DvDevice* dv = d3d9dev::AsDevice(d.dev);
    D3dHeadlessClearCallLog(d.dev);
    // Both calls are the first record of their log, so a bare position would be the same for each.
    // What Begin returns must also tell which log it belongs to, or ending the early call would
    // change the late one.
    size_t early = dv->Begin("CreateTexture(8, 8)");
    D3dHeadlessClearCallLog(d.dev);
    size_t late = dv->Begin("SetRenderState(137, 0)");
    // The late call ends first, with success, so any trace of the early one would show as an added
    // arrow or as INVALIDCALL.
    dv->End(late, D3D_OK);
    dv->LogAppend(early, " -> #9");
    dv->End(early, D3DERR_INVALIDCALL);
    const std::vector<D3dCallRecord>& log = *D3dHeadlessCallLog(d.dev);
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].text, "SetRenderState(137, 0)");
    EXPECT_EQ(log[0].result, D3D_OK);
}

// Rows are packed without padding, and compressed sizes round up to whole 4 x 4 blocks. A 5 x 5
// DXT1 level takes 2 x 2 blocks of 8 bytes, so pitch 16 and size 32, and even a 1 x 1 level takes
// one full block.
TEST(D3dHeadless, FormatSizes) {
    struct Case {
        D3dFormat f;
        uint32_t w, h;
        uint32_t pitch;
        uint64_t size;
    } cases[] = {
        {D3DFMT_A8R8G8B8, 3, 2, 12, 24}, {D3DFMT_R5G6B5, 3, 1, 6, 6}, {D3DFMT_DXT1, 1, 1, 8, 8},
        {D3DFMT_DXT1, 5, 5, 16, 32},     {D3DFMT_DXT5, 8, 4, 32, 32}, {D3DFMT_R8G8B8, 1, 1, 3, 3},
        {D3DFMT_A32B32G32R32F, 2, 2, 32, 64},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(D3dFormatPitch(c.f, c.w), c.pitch) << c.f;
        EXPECT_EQ(D3dFormatLevelSize(c.f, c.w, c.h), c.size) << c.f;
    }
    // The longer side sets the count: 1024 halves ten times to reach 1, which makes 11 levels
    // although the height is 1 from the start.
    EXPECT_EQ(D3dFullMipCount(1024, 1), 11u);
    EXPECT_EQ(D3dFullMipCount(1, 1), 1u);
}

// The loader's thread makes objects while the frame's end reads the log and
// clears it (a call log written every frame): the reader copies whole
// records while the log grows, and a call whose record was cleared between
// its start and its end writes into no other record.
TEST(D3dHeadless, TheCallLogStaysWholeWhileAnotherThreadAppends) {
    Device d;
    D3dHeadlessSetCallLog(d.dev, true);
    constexpr int kMade = 3000;
    std::atomic<bool> done{false}, noMoreClears{false};
    auto make = [&] {
        D3d9VertexBuffer* vb = nullptr;
        if (d.dev->CreateVertexBuffer(64, 0, 0, D3DPOOL_MANAGED, &vb, nullptr) == D3D_OK) vb->Release();
    };
    // Runs on the second thread: makes its buffers, reports done, then waits for the reader's last
    // clear before the final call. The two atomic flags are all the threads use to order
    // themselves.
    std::thread maker([&] {
        for (int i = 0; i < kMade; ++i) make();
        done = true;
        // One call more once the reader clears no more, so that a record is
        // left to read however the two threads were scheduled.
        while (!noMoreClears) std::this_thread::yield();
        make();
    });
    size_t seen = 0;
    // A whole record begins with the call name, 19 characters with the bracket, and has at most
    // one arrow. None is accepted, since the call may not have ended yet; two would mean that
    // another call wrote its ending here.
    auto read = [&] {
        const std::vector<std::string> texts = D3dHeadlessCallTexts(d.dev, "CreateVertexBuffer");
        for (const std::string& t : texts)
            if (t.compare(0, 19, "CreateVertexBuffer(") != 0 || t.find(" -> ", 19) != t.rfind(" -> "))
                ADD_FAILURE() << t;
        seen += texts.size();
    };
    // Runs at least rounds 0 and 1, so one clear takes place even if the maker has already
    // finished.
    for (int round = 0; !done || round < 2; ++round) {
        read();
        if (round % 2) D3dHeadlessClearCallLog(d.dev);  // every other read, as a frame's end does
    }
    // Must be set before the join, as the maker spins until it sees it, and after the loop, so
    // that no clear can remove the maker's last record. The read after the join is then sure to
    // find one.
    noMoreClears = true;
    maker.join();
    read();
    EXPECT_GT(seen, 0u);
    // After the clears a call's record is its own again.
    D3dHeadlessClearCallLog(d.dev);
    D3d9VertexBuffer* vb = nullptr;
    ASSERT_EQ(d.dev->CreateVertexBuffer(64, 0, 0, D3DPOOL_MANAGED, &vb, nullptr), D3D_OK);
    vb->Release();
    const std::vector<std::string> last = D3dHeadlessCallTexts(d.dev, "CreateVertexBuffer");
    // A single record with its own arrow: the calls cut off by the clears left nothing behind that
    // disturbs later ones.
    ASSERT_EQ(last.size(), 1u);
    EXPECT_NE(last[0].find(" -> #"), std::string::npos) << last[0];
}

}  // namespace
