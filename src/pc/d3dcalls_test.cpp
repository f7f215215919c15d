/*
 * Runs the device-call wrappers on a headless Direct3D device that records calls as text, then
 * compares that record, the returned codes and the state read back. The fixture builds a new
 * device in the global VxPcDev for each of its tests, and both the wrappers and the direct device
 * calls work on that one record. Cube texture loading is fed from a file image in memory through
 * the file hooks. The remaining tests need no device and cover refusal without one, the scratch
 * stack, stick values, nesting counters and the device lock.
 */
#include "pc/d3dcalls.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "pc/d3dapicalls.h"
#include "pc/d3dcore.h"
#include "pc/vxpcvdecl.h"
#include "platform/d3d9/d3d9headless.h"
#include "vx2api/vxcore/vxerror.h"
#include "vx2api/vxcore/vxmem.h"

namespace {

// Only the address is used, as the window handle for CreateDevice.
int g_window;

// A bare device in VxPcDev, without the create-or-reset path around it.
class CallsTest : public ::testing::Test {
protected:
    void SetUp() override {
        D3dHeadlessKeepCallLogs(true);  // the tests read the device's calls
        VxPcDev = VxPcDevice{};
        // Set anew for each test because WrappersForwardInOrder lowers it to 0 and leaves it
        // there.
        VxPcShaderLevel = 4;
        D3dHeadlessSetDesc(nullptr);
        VxPcDev.d3d = D3d9Create(D3D_SDK_VERSION);
        D3dPresentParameters pp{};
        pp.backBufferWidth = 320;
        pp.backBufferHeight = 240;
        pp.backBufferFormat = D3DFMT_X8R8G8B8;
        pp.swapEffect = D3DSWAPEFFECT_DISCARD;
        pp.windowed = 1;
        // Mixed vertex processing lets a test turn software processing on later, on the same
        // device.
        ASSERT_EQ(VxPcDev.d3d->CreateDevice(0, D3DDEVTYPE_HAL, &g_window, D3DCREATE_MIXED_VERTEXPROCESSING, &pp,
                                            &VxPcDev.device),
                  D3D_OK);
        VxPcDev.device->GetDeviceCaps(&VxPcDev.caps);
        // Comes last, so a test's log begins with its own calls and can be compared whole.
        D3dHeadlessClearCallLog(VxPcDev.device);
    }
    void TearDown() override {
        // The declarations belong to the device, so they go before it; the device in turn goes
        // before the object that created it.
        VxPcReleaseVertexDecls();
        d3dRelease(&VxPcDev.device);
        d3dRelease(&VxPcDev.d3d);
        d3dSetFileHooks(nullptr);
    }
    std::vector<std::string> Log() { return D3dHeadlessCallTexts(VxPcDev.device); }
};

TEST_F(CallsTest, WrappersForwardInOrder) {
    D3d9VertexBuffer* vb = nullptr;
    D3d9IndexBuffer* ib = nullptr;
    ASSERT_EQ(d3dCreateVertexBuffer(64, D3DUSAGE_WRITEONLY, 0, D3DPOOL_MANAGED, &vb), D3D_OK);
    VxPcShaderLevel = 0;  // no vertex shaders: buffers made for software processing
    ASSERT_EQ(d3dCreateIndexBuffer(12, D3DUSAGE_WRITEONLY, D3DFMT_INDEX16, D3DPOOL_MANAGED, &ib), D3D_OK);
    EXPECT_EQ(d3dSetRenderState(D3DRS_ALPHABLENDENABLE, 1), D3D_OK);
    EXPECT_EQ(d3dSetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA), D3D_OK);
    EXPECT_EQ(d3dSetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA), D3D_OK);
    EXPECT_EQ(d3dSetSamplerState(0, D3DSAMP_ADDRESSU, D3DTADDRESS_CLAMP), D3D_OK);
    EXPECT_EQ(d3dSetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE), D3D_OK);
    EXPECT_EQ(d3dSetStreamSource(0, vb, 0, 16), D3D_OK);
    EXPECT_EQ(d3dSetIndices(ib), D3D_OK);
    const f32 c[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    EXPECT_EQ(d3dSetVertexShaderConstantF(4, c, 2), D3D_OK);
    EXPECT_EQ(d3dSetPixelShaderConstantF(0, c, 1), D3D_OK);
    EXPECT_EQ(d3dShowCursor(1), 0);
    EXPECT_EQ(d3dSetCursorPosition(5, 6), 0);
    // Comparison functions start at 1, so 0 is refused. The call still reaches the device and is
    // the last entry in the log.
    EXPECT_EQ(d3dSetRenderState(D3DRS_ZFUNC, 0), D3DERR_INVALIDCALL);
    uint32_t vbId = D3dHeadlessObjectId(VxPcDev.device, vb), ibId = D3dHeadlessObjectId(VxPcDev.device, ib);
    // Both buffers ask for usage 0x8, but the index buffer is logged with 0x18: at shader level 0
    // the wrapper adds 0x10, the software processing flag.
    const std::vector<std::string> want = {
        "CreateVertexBuffer(64, 0x8, 0x0, 1) -> #" + std::to_string(vbId),
        "CreateIndexBuffer(12, 0x18, 101, 1) -> #" + std::to_string(ibId),
        "SetRenderState(27, 1)",
        "SetRenderState(19, 5)",
        "SetRenderState(20, 6)",
        "SetSamplerState(0, 1, 3)",
        "SetTextureStageState(0, 1, 4)",
        "SetStreamSource(0, #" + std::to_string(vbId) + ", 0, 16)",
        "SetIndices(#" + std::to_string(ibId) + ")",
        "SetVertexShaderConstantF(4, 2)",
        "SetPixelShaderConstantF(0, 1)",
        "ShowCursor(1)",
        "SetCursorPosition(5, 6, 0)",
        "SetRenderState(23, 0)",
    };
    EXPECT_EQ(Log(), want);
    // The log shows only the first register and the count, so the eight floats (two registers of
    // four) are checked by reading them back.
    f32 back[8];
    VxPcDev.device->GetVertexShaderConstantF(4, back, 2);
    EXPECT_EQ(std::memcmp(back, c, sizeof c), 0);

    // Software processing on: the software buffer draws.
    const D3dVertexElement el[] = {{0, 0, D3DDECLTYPE_FLOAT3, 0, D3DDECLUSAGE_POSITION, 0}, D3D_DECL_END};
    D3d9VertexDeclaration* decl = nullptr;
    ASSERT_EQ(d3dCreateVertexDeclaration(el, &decl), D3D_OK);
    D3d9VertexBuffer* svb = nullptr;
    // The shader level is still 0, so this buffer is a software one too. One triangle at stride 12
    // reads 36 of its 48 bytes.
    ASSERT_EQ(d3dCreateVertexBuffer(48, D3DUSAGE_WRITEONLY, 0, D3DPOOL_MANAGED, &svb), D3D_OK);
    d3dSetVertexDeclaration(decl);
    d3dSetStreamSource(0, svb, 0, 12);
    EXPECT_EQ(d3dSetSoftwareVertexProcessing(1), D3D_OK);
    VxPcDev.device->BeginScene();
    EXPECT_EQ(d3dDrawPrimitive(D3DPT_TRIANGLELIST, 0, 1), D3D_OK);
    VxPcDev.device->EndScene();

    d3dRelease(&vb);
    EXPECT_EQ(vb, nullptr);
    d3dRelease(&vb);  // already null: nothing
    // Here the argument itself is null, not the pointer it leads to. The type is spelled out
    // because it cannot be deduced from nullptr.
    d3dRelease<D3d9Buffer>(nullptr);
    d3dRelease(&ib);
    d3dRelease(&svb);
    d3dRelease(&decl);
}

// Null is ignored both ways: the log holds a single SetViewport, and the values read back stay
// intact.
TEST_F(CallsTest, ViewportGoesThroughTheDeviceRecord) {
    D3dViewport vp{10, 20, 100, 50, 0.25f, 0.75f};
    d3dSetViewport(&vp);
    d3dSetViewport(nullptr);
    D3dViewport got{};
    d3dGetViewport(&got);
    d3dGetViewport(nullptr);
    EXPECT_EQ(std::memcmp(&got, &vp, sizeof vp), 0);
    EXPECT_EQ(Log(), std::vector<std::string>{"SetViewport(10, 20, 100, 50, 0.25, 0.75)"});
}

// Uses no fixture, so the record is emptied by hand. Calls that return a result code give
// D3DERR_INVALIDCALL, while the cursor call gives a plain 0.
TEST(CallsNoDevice, RefuseWithoutADevice) {
    VxPcDev = VxPcDevice{};
    EXPECT_EQ(d3dHasNoDevice(), 1);
    EXPECT_EQ(d3dSetRenderState(D3DRS_ZENABLE, 1), D3DERR_INVALIDCALL);
    EXPECT_EQ(d3dTestCooperativeLevel(), D3DERR_INVALIDCALL);
    D3d9Texture* t = nullptr;
    EXPECT_EQ(d3dCreateTexture(4, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &t), D3DERR_INVALIDCALL);
    EXPECT_EQ(d3dShowCursor(1), 0);
}

// The file image the two hooks below serve; resizing it changes the length they report.
std::vector<uint8_t> g_cube;
int g_loads;

s64 CubeSize(const char* name) { return std::strcmp(name, "pc\\stuff\\cube.dds") == 0 ? (s64)g_cube.size() : -1; }

// The block passes to the caller, which must free it; the test checks this through the live
// allocation count.
void* CubeLoad(const char* name) {
    if (CubeSize(name) <= 0) return nullptr;
    ++g_loads;
    void* p = VxMemAlloc((u32)g_cube.size(), __FILE__, __LINE__);
    std::memcpy(p, g_cube.data(), g_cube.size());
    return p;
}

TEST_F(CallsTest, CubeTextureFromAFile) {
    // Six 1 x 1 faces of A8R8G8B8, one level.
    g_cube.assign(128 + 6 * 4, 0);
    // Offsets count from the start of the file. The 4-byte magic and 124-byte header take 128
    // bytes, and six 4-byte pixels bring the image to 152.
    auto put = [](uint32_t at, uint32_t v) { std::memcpy(g_cube.data() + at, &v, 4); };
    put(0, 0x20534444);
    put(4, 124);
    put(8, 0x1007);
    put(12, 1);
    put(16, 1);
    put(76, 32);
    put(80, 0x41);
    put(88, 32);
    put(92, 0xFF0000);
    put(96, 0xFF00);
    put(100, 0xFF);
    put(104, 0xFF000000);
    put(112, 0x200 | 0xFC00);
    g_loads = 0;
    d3dFileHooks files{CubeSize, CubeLoad};
    d3dSetFileHooks(&files);
    u32 live = VxMemLiveCount();
    D3d9CubeTexture* c = nullptr;
    EXPECT_EQ(d3dCreateCubeTextureFromFile("pc\\stuff\\missing.dds", &c), D3DERR_NOTFOUND);
    EXPECT_EQ(g_loads, 0) << "a missing file is not read";
    EXPECT_EQ(c, nullptr);
    ASSERT_EQ(d3dCreateCubeTextureFromFile("pc\\stuff\\cube.dds", &c), D3D_OK);
    EXPECT_EQ(VxMemLiveCount(), live) << "the file image is freed";
    EXPECT_EQ(c->GetLevelCount(), 1u);
    d3dRelease(&c);
    g_cube.resize(100);  // truncated: refused, and still freed
    // 100 bytes end inside the 128-byte header. The size is still positive, so the file is loaded
    // and the refusal comes from parsing it.
    EXPECT_EQ(d3dCreateCubeTextureFromFile("pc\\stuff\\cube.dds", &c), D3DXERR_INVALIDDATA);
    EXPECT_EQ(VxMemLiveCount(), live);
}

TEST_F(CallsTest, FixedDeclarationsBySlot) {
    VxPcCreateVertexDecls();
    ASSERT_NE(VxPcVertexDeclTable[19], nullptr);
    ASSERT_NE(VxPcVertexDeclTable[21], nullptr);
    EXPECT_EQ(VxPcVertexDeclTable[0], nullptr);
    D3dVertexElement el[4];
    uint32_t n = 4;
    ASSERT_EQ(VxPcVertexDeclTable[19]->GetDeclaration(el, &n), D3D_OK);
    ASSERT_EQ(n, 4u);
    // Offsets 16 and 20 mean that the first element takes 16 bytes and the second 4.
    EXPECT_EQ(el[1].offset, 16);
    EXPECT_EQ(el[2].offset, 20);
    EXPECT_EQ(el[2].usage, D3DDECLUSAGE_TEXCOORD);
    // Drops what creating the declarations recorded, so the empty log below speaks for the loop
    // alone.
    D3dHeadlessClearCallLog(VxPcDev.device);
    for (int number : {0, 1, 20, 26, 27, -1, 1000}) VxPcSetVertexDecl(number);
    EXPECT_TRUE(Log().empty()) << "empty slots and numbers outside the table change nothing";
    VxPcSetVertexDecl(21);
    uint32_t id = D3dHeadlessObjectId(VxPcDev.device, VxPcVertexDeclTable[21]);
    EXPECT_EQ(Log(), std::vector<std::string>{"SetVertexDeclaration(#" + std::to_string(id) + ")"});
    D3d9VertexDeclaration* current = nullptr;
    VxPcDev.device->GetVertexDeclaration(&current);
    EXPECT_EQ(current, VxPcVertexDeclTable[21]);
    // GetVertexDeclaration adds a reference, which must be given back.
    d3dRelease(&current);
}

TEST(PcHelpers, ScratchStackIsLastInFirstOut) {
    u32 base = VxScratchUsed();
    u8* a = (u8*)VxScratchPush(5);
    u8* b = (u8*)VxScratchPush(8);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ((uintptr_t)a % 4, 0u);
    EXPECT_EQ((uintptr_t)b % 4, 0u);
    EXPECT_GE(b, a + 5 + 4) << "the second block starts after the first and its word";
    // Fills both blocks to their last byte; the pops reach the starting level only if the
    // bookkeeping words were not overwritten.
    std::memset(a, 0xAA, 5);
    std::memset(b, 0xBB, 8);
    VxScratchPop();
    VxScratchPop();
    EXPECT_EQ(VxScratchUsed(), base);

    int warnings = 0;
    // Static, so the lambda can use it without a capture and still convert to a plain function
    // pointer.
    static int* counter;
    counter = &warnings;
    VxReportSetSink([](VxReportKind, const char*) { ++*counter; });
    // A block also needs its own word, so a request for the whole stack cannot fit. It yields
    // null, one warning and no change in use.
    EXPECT_EQ(VxScratchPush(VX_SCRATCH_SIZE), nullptr);
    EXPECT_EQ(VxScratchUsed(), base);
    VxScratchPop();  // nothing pushed
    EXPECT_EQ(VxScratchUsed(), base);
    // The sink writes to a local of this test, so it must be removed before the test returns.
    VxReportSetSink(nullptr);
    EXPECT_EQ(warnings, 2);
    // The largest users of a frame fit together.
    void* fx = VxScratchPush(14400);
    // 129 * 48 is 6192, so with the 14400 above the stack must hold 20592 bytes plus bookkeeping.
    void* joints = VxScratchPush(129 * 48);
    EXPECT_NE(fx, nullptr);
    EXPECT_NE(joints, nullptr);
    VxScratchPop();
    VxScratchPop();
}

// The centre is 128 and the zone's edge counts as inside. 139 lies 11 away, one past a zone of 10,
// and gives 1, yet 255 still gives the full 127: the travel outside the zone is stretched over the
// whole range. A zone wider than the travel always gives 0.
TEST(PcHelpers, StickDeadZone) {
    struct Case {
        int value, deadZone, want;
    } cases[] = {{128, 10, 0}, {255, 10, 127}, {0, 10, -128}, {138, 10, 0}, {139, 10, 1},
                 {118, 10, 0}, {117, 10, -1}, {200, 0, 72}, {255, 200, 0}};
    for (const Case& c : cases) EXPECT_EQ(VxPcStickDeadZone(c.value, c.deadZone), c.want) << c.value << " " << c.deadZone;
}

// List depth is compared with its starting value, but nest depth with 1 and 0, so no nest may be
// open on entry.
TEST(PcHelpers, ListHooksOnlyCount) {
    int depth = VxPcListLockDepth();
    EXPECT_EQ(VxPcListLockEnter(), 0);
    EXPECT_EQ(VxPcListLockDepth(), depth + 1);
    EXPECT_EQ(VxPcListLockLeave(), 1);
    EXPECT_EQ(VxPcListLockDepth(), depth);
    VxPcNestEnter();
    EXPECT_EQ(VxPcNestDepth(), 1);
    VxPcNestLeave();
    EXPECT_EQ(VxPcNestDepth(), 0);
}

TEST(PcHelpers, DeviceLockWithoutIdDoesNothing) {
    d3dLockSetId(0);
    d3dLock();
    d3dUnlock();
    static int id = (d3dLockCreate(), d3dLockId());  // numbered locks are few: one for the whole run
    d3dLockSetId(id);
    ASSERT_NE(d3dLockId(), 0);
    d3dLock();
    d3dLock();  // numbered locks are recursive
    d3dUnlock();
    d3dUnlock();
    // Back to no lock, so later tests do not depend on this one.
    d3dLockSetId(0);
}

}  // namespace
