/*
 * Checks the d3dx texture loaders, the in-memory BMP writer and the matrix helpers through
 * GoogleTest. The image tests take DDS bytes from sample files or build them in memory, pass them
 * to a loader, then lock the resulting levels and compare them with the source bytes. Refusal
 * tests start from a good image and spoil one thing, so the expected error has a single cause.
 * Each fixture test gets its own device, while the matrix test needs none.
 */
#include "platform/d3dx/d3dx.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/d3d9/d3d9headless.h"

namespace {

// Only the address is used: SetUp passes it to CreateDevice as the window handle.
int g_window;

// A file that cannot be opened yields an empty vector rather than an error, so the bytes may be
// indexed only once the size is known.
std::vector<uint8_t> ReadTestFile(const std::string& name) {
    std::ifstream in(std::string(BM_TESTDATA_DIR) + "/dds/" + name, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

class D3dxTest : public ::testing::Test {
protected:
    D3d9* d3d = nullptr;
    D3d9Device* dev = nullptr;
    void SetUp() override {
        D3dHeadlessSetDesc(nullptr);
        d3d = D3d9Create(D3D_SDK_VERSION);
        D3dPresentParameters pp{};
        pp.backBufferWidth = 64;
        pp.backBufferHeight = 32;
        pp.backBufferFormat = D3DFMT_X8R8G8B8;
        pp.swapEffect = D3DSWAPEFFECT_DISCARD;
        pp.windowed = 1;
        ASSERT_EQ(d3d->CreateDevice(0, D3DDEVTYPE_HAL, &g_window, D3DCREATE_HARDWARE_VERTEXPROCESSING, &pp, &dev),
                  D3D_OK);
    }
    void TearDown() override {
        // GoogleTest runs TearDown even after a fatal failure in SetUp, so dev may still be null
        // here. The device goes before the object that created it.
        if (dev) dev->Release();
        d3d->Release();
    }
};

TEST_F(D3dxTest, LoadsImagesWrittenByAnotherTool) {
    struct Case {
        const char* file;
        D3dFormat format;
        uint32_t width, height, levels;
    } cases[] = {
        {"dxt1_16x8_mips.dds", D3DFMT_DXT1, 16, 8, 5},
        {"dxt5_8x8.dds", D3DFMT_DXT5, 8, 8, 1},
        {"argb_4x2.dds", D3DFMT_A8R8G8B8, 4, 2, 1},
        {"xrgb_8x4_mips.dds", D3DFMT_R8G8B8, 8, 4, 4},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> file = ReadTestFile(c.file);
        ASSERT_FALSE(file.empty()) << c.file;
        D3d9Texture* t = nullptr;
        ASSERT_EQ(D3dxCreateTextureFromFileInMemory(dev, file.data(), (uint32_t)file.size(), &t), D3D_OK) << c.file;
        EXPECT_EQ(t->GetLevelCount(), c.levels) << c.file;
        D3dSurfaceDesc d{};
        ASSERT_EQ(t->GetLevelDesc(0, &d), D3D_OK);
        EXPECT_EQ(d.format, c.format) << c.file;
        EXPECT_EQ(d.width, c.width) << c.file;
        EXPECT_EQ(d.height, c.height) << c.file;
        // The top level holds the file's bytes right after the header.
        D3dLockedRect lr{};
        ASSERT_EQ(t->LockRect(0, &lr, nullptr, D3DLOCK_READONLY), D3D_OK);
        // For the 16 x 8 DXT1 file this is 4 x 2 blocks of 8 bytes, 64 in all; for the 4 x 2
        // A8R8G8B8 file it is 8 texels of 4 bytes, 32.
        uint32_t top = (uint32_t)D3dFormatLevelSize(c.format, c.width, c.height);
        // The pixels begin at 128, after a 4-byte magic and a 124-byte header. One memcmp over the
        // level works only while the locked rows lie back to back, with no padding in the pitch.
        EXPECT_EQ(std::memcmp(lr.bits, file.data() + 128, top), 0) << c.file;
        t->UnlockRect(0);
        t->Release();
    }
    // The tool writes no DXT3; its blocks have DXT5's size, so the code alone tells them apart.
    {
        std::vector<uint8_t> dxt3 = ReadTestFile("dxt5_8x8.dds");
        // Byte 84 is where the four-character code sits, counted from the start of the file.
        // Either format needs 2 x 2 blocks of 16 bytes for 8 x 8, so the file's length stays
        // right.
        std::memcpy(dxt3.data() + 84, "DXT3", 4);
        D3d9Texture* t = nullptr;
        ASSERT_EQ(D3dxCreateTextureFromFileInMemory(dev, dxt3.data(), (uint32_t)dxt3.size(), &t), D3D_OK);
        D3dSurfaceDesc d{};
        t->GetLevelDesc(0, &d);
        EXPECT_EQ(d.format, D3DFMT_DXT3);
        t->Release();
    }
    // Levels follow one another: the 1 x 1 level of the 24-bit chain is its last three bytes.
    {
        std::vector<uint8_t> chain = ReadTestFile("xrgb_8x4_mips.dds");
        D3d9Texture* t = nullptr;
        ASSERT_EQ(D3dxCreateTextureFromFileInMemory(dev, chain.data(), (uint32_t)chain.size(), &t), D3D_OK);
        D3dLockedRect lr{};
        // The chain runs 8 x 4, 4 x 2, 2 x 1, 1 x 1, so level 3 is the last. An error in the size
        // of an earlier level would shift these bytes.
        ASSERT_EQ(t->LockRect(3, &lr, nullptr, D3DLOCK_READONLY), D3D_OK);
        const uint8_t* px = (const uint8_t*)lr.bits;
        // A 24-bit texel lies in memory as blue, green, red: this one is red 10, green 20, blue
        // 30.
        EXPECT_EQ(px[0], 30);
        EXPECT_EQ(px[1], 20);
        EXPECT_EQ(px[2], 10);
        t->UnlockRect(3);
        t->Release();
    }
    // The uncompressed file's one colour: green at a quarter alpha.
    std::vector<uint8_t> file = ReadTestFile("argb_4x2.dds");
    uint32_t px;
    std::memcpy(&px, file.data() + 128, 4);
    EXPECT_EQ(px & 0x00FFFFFF, 0x0000FF00u);
    // A quarter of 255 is 63.75, so the tolerance accepts either way of rounding it.
    EXPECT_NEAR((double)(px >> 24), 64.0, 1.0);
}

TEST_F(D3dxTest, RefusesTruncatedAndLyingImages) {
    std::vector<uint8_t> file = ReadTestFile("dxt1_16x8_mips.dds");
    // 128 header bytes and levels of 64, 16, 8, 8 and 8 bytes: levels smaller than a block still
    // take a whole one. The cut lengths below depend on this total.
    ASSERT_EQ(file.size(), 232u);
    D3d9Texture* t = nullptr;
    // Every length short of the whole chain is refused, down to no header.
    for (uint32_t n : {231u, 200u, 192u, 129u, 128u, 127u, 4u, 1u}) {
        // 192 keeps the whole top level but none of the smaller ones, 128 keeps the header alone,
        // and 127 cuts the header itself.
        std::vector<uint8_t> cut(file.begin(), file.begin() + n);
        cut.shrink_to_fit();  // so that a read past n is caught
        EXPECT_EQ(D3dxCreateTextureFromFileInMemory(dev, cut.data(), n, &t), D3DXERR_INVALIDDATA) << n;
        EXPECT_EQ(t, nullptr);
    }
    // A null pointer is a bad call, not bad data, so it has its own error code even with a
    // plausible length.
    EXPECT_EQ(D3dxCreateTextureFromFileInMemory(dev, nullptr, 232, &t), D3DERR_INVALIDCALL);
    // Each patch overwrites one 32-bit word at a byte offset counted from the start of the file,
    // magic included. Six levels are one too many because 16 x 8 halves through 8, 4 and 2 to 1 in
    // five.
    struct Patch {
        const char* what;
        uint32_t offset;
        uint32_t value;
    } patches[] = {
        {"header size", 4, 100},
        {"pixel format size", 76, 24},
        {"more levels than the chain", 28, 6},
        {"unknown four-character code", 84, 0x31313131},
        {"zero width", 16, 0},
        {"volume", 112, 0x200000},
        {"half a cube", 112, 0x200 | 0x400},
    };
    for (const Patch& p : patches) {
        // A fresh copy each time keeps the patches from adding up, so each refusal is due to its
        // own field.
        std::vector<uint8_t> bad = file;
        std::memcpy(bad.data() + p.offset, &p.value, 4);
        EXPECT_EQ(D3dxCreateTextureFromFileInMemory(dev, bad.data(), (uint32_t)bad.size(), &t), D3DXERR_INVALIDDATA)
            << p.what;
    }
    // A huge announced size must not wrap the length check.
    std::vector<uint8_t> big = file;
    // Height and width both become 65536. Their product is 2^32, which is 0 in 32-bit arithmetic
    // and would make a short file look long enough.
    uint32_t v = 0x10000;
    std::memcpy(big.data() + 12, &v, 4);
    std::memcpy(big.data() + 16, &v, 4);
    EXPECT_EQ(D3dxCreateTextureFromFileInMemory(dev, big.data(), (uint32_t)big.size(), &t), D3DXERR_INVALIDDATA);
}

// Random header damage and cuts over the three files: every load either
// succeeds or is refused, and none reads outside its exact-size copy.
TEST_F(D3dxTest, DamagedImagesNeverReadOutside) {
    // The fixed seed makes every run produce the same damage, so a failure can be repeated.
    uint32_t seed = 12345;
    auto next = [&seed] {
        seed = seed * 1103515245u + 12345u;
        // The low bits of such a generator repeat with very short periods, the lowest simply
        // alternating. Dropping eight of them keeps the small remainders taken below from falling
        // into a pattern.
        return seed >> 8;
    };
    const char* files[] = {"dxt1_16x8_mips.dds", "dxt5_8x8.dds", "argb_4x2.dds", "xrgb_8x4_mips.dds"};
    int loaded = 0;
    // Taken once the device exists, so its own objects are in the baseline and the final
    // comparison sees only what the loads left.
    uint32_t live = D3dHeadlessGetStats(dev).liveObjects;
    for (int round = 0; round < 3000; ++round) {
        std::vector<uint8_t> file = ReadTestFile(files[round % 4]);
        // One to four writes, all within the 128 header bytes; the pixels stay as they were.
        for (int k = 0, n = 1 + next() % 4; k < n; ++k) file[next() % 128] = (uint8_t)next();
        // About half the rounds keep the full length. The others lose from 0 to size - 1 bytes, so
        // at least one byte is left.
        size_t size = file.size() - (next() % 2 ? next() % file.size() : 0);
        std::vector<uint8_t> copy(file.begin(), file.begin() + size);
        copy.shrink_to_fit();
        D3d9Texture* t = nullptr;
        D3d9CubeTexture* c = nullptr;
        if (D3dxCreateTextureFromFileInMemory(dev, copy.data(), (uint32_t)size, &t) == D3D_OK) {
            ++loaded;
            t->Release();
        }
        if (D3dxCreateCubeTextureFromFileInMemory(dev, copy.data(), (uint32_t)size, &c) == D3D_OK) c->Release();
    }
    // Without this the test would also pass if the loader refused everything.
    EXPECT_GT(loaded, 0);
    EXPECT_EQ(D3dHeadlessGetStats(dev).liveObjects, live) << "a refused load leaves nothing behind";
}

TEST_F(D3dxTest, ExRefusesWhatItCannotDoAndReportsTheSource) {
    std::vector<uint8_t> file = ReadTestFile("dxt1_16x8_mips.dds");
    D3d9Texture* t = nullptr;
    D3dxImageInfo info{};
    // Asks for two levels of a five-level file: the texture gets two, while info still describes
    // the source with its five.
    EXPECT_EQ(D3dxCreateTextureFromFileInMemoryEx(dev, file.data(), (uint32_t)file.size(), 0, 0, 2, 0, D3DFMT_UNKNOWN,
                                                  D3DPOOL_MANAGED, D3DX_DEFAULT, D3DX_DEFAULT, 0, &info, nullptr, &t),
              D3D_OK);
    EXPECT_EQ(t->GetLevelCount(), 2u);
    EXPECT_EQ(info.mipLevels, 5u);
    EXPECT_EQ(info.imageFileFormat, D3DXIFF_DDS);
    t->Release();
    // The file is 16 wide, so a width of 32 would need scaling; the next call would need DXT1
    // converted to A8R8G8B8. Both are reported as not available.
    EXPECT_EQ(D3dxCreateTextureFromFileInMemoryEx(dev, file.data(), (uint32_t)file.size(), 32, 0, 0, 0, D3DFMT_UNKNOWN,
                                                  D3DPOOL_MANAGED, 0, 0, 0, nullptr, nullptr, &t),
              D3DERR_NOTAVAILABLE);
    EXPECT_EQ(D3dxCreateTextureFromFileInMemoryEx(dev, file.data(), (uint32_t)file.size(), 0, 0, 0, 0,
                                                  D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, 0, 0, 0, nullptr, nullptr, &t),
              D3DERR_NOTAVAILABLE);
}

// A cube map of six 4 x 4 A8R8G8B8 faces with two levels, each face one colour.
std::vector<uint8_t> MakeCube(uint32_t faces) {
    // Each face has 16 texels at level 0 and 4 at level 1, 4 bytes each: 80 bytes a face, 608 with
    // the header.
    std::vector<uint8_t> f(128 + 6 * (16 + 4) * 4, 0);
    auto put = [&](uint32_t at, uint32_t v) { std::memcpy(f.data() + at, &v, 4); };
    put(0, 0x20534444);
    put(4, 124);
    put(8, 0x1 | 0x2 | 0x4 | 0x1000 | 0x20000);
    put(12, 4);
    put(16, 4);
    put(28, 2);
    put(76, 32);
    put(80, 0x41);
    put(88, 32);
    put(92, 0xFF0000);
    put(96, 0xFF00);
    put(100, 0xFF);
    put(104, 0xFF000000);
    put(108, 0x1008);
    // The argument changes only this word. Pixels for six faces follow whatever it says, so a cube
    // naming five faces is refused for its flags and not for its length.
    put(112, 0x200 | faces);
    // Faces follow one another, each with both its levels. The face with index 2 is filled with
    // 0xFF333333.
    uint32_t at = 128;
    for (uint32_t face = 0; face < 6; ++face)
        for (uint32_t i = 0; i < 20; ++i, at += 4) put(at, 0xFF000000 | (face + 1) * 0x111111);
    return f;
}

TEST_F(D3dxTest, CubeFacesLoadInOrder) {
    std::vector<uint8_t> file = MakeCube(0xFC00);
    D3d9CubeTexture* c = nullptr;
    ASSERT_EQ(D3dxCreateCubeTextureFromFileInMemory(dev, file.data(), (uint32_t)file.size(), &c), D3D_OK);
    EXPECT_EQ(c->GetLevelCount(), 2u);
    for (uint32_t face = 0; face < 6; ++face) {
        D3dLockedRect lr{};
        // Level 1 shows whether the loader steps through the file face by face. If it took all the
        // top levels first, face 0 would read its level 1 at 128 + 6 * 64 = 512, inside face 4,
        // and find 0xFF555555 instead of 0xFF111111.
        ASSERT_EQ(c->LockRect((D3dCubeFace)face, 1, &lr, nullptr, D3DLOCK_READONLY), D3D_OK);
        uint32_t px;
        std::memcpy(&px, lr.bits, 4);
        EXPECT_EQ(px, 0xFF000000 | (face + 1) * 0x111111) << face;
        c->UnlockRect((D3dCubeFace)face, 1);
    }
    c->Release();
    std::vector<uint8_t> five = MakeCube(0x7C00);
    EXPECT_EQ(D3dxCreateCubeTextureFromFileInMemory(dev, five.data(), (uint32_t)five.size(), &c), D3DXERR_INVALIDDATA);
    file.pop_back();
    EXPECT_EQ(D3dxCreateCubeTextureFromFileInMemory(dev, file.data(), (uint32_t)file.size(), &c), D3DXERR_INVALIDDATA);
    std::vector<uint8_t> flat = ReadTestFile("dxt5_8x8.dds");
    EXPECT_EQ(D3dxCreateCubeTextureFromFileInMemory(dev, flat.data(), (uint32_t)flat.size(), &c), D3DXERR_INVALIDDATA);
}

TEST_F(D3dxTest, SavesA24BitBmpWithPaddedRows) {
    D3d9Surface* s = nullptr;
    ASSERT_EQ(dev->CreateOffscreenPlainSurface(3, 2, D3DFMT_X8R8G8B8, D3DPOOL_SYSTEMMEM, &s, nullptr), D3D_OK);
    D3dLockedRect lr{};
    ASSERT_EQ(s->LockRect(&lr, nullptr, 0), D3D_OK);
    const uint32_t px[2][3] = {{0x00112233, 0x00445566, 0x00778899}, {0x00AABBCC, 0x00DDEEFF, 0x00010203}};
    // Copied row by row because the surface's pitch may be larger than the 12 bytes of a row.
    for (int y = 0; y < 2; ++y) std::memcpy((uint8_t*)lr.bits + y * lr.pitch, px[y], 12);
    s->UnlockRect();
    D3dxBuffer* b = nullptr;
    ASSERT_EQ(D3dxSaveSurfaceToFileInMemory(&b, D3DXIFF_BMP, s, nullptr, nullptr), D3D_OK);
    const uint8_t* p = (const uint8_t*)b->GetBufferPointer();
    ASSERT_EQ(b->GetBufferSize(), 54u + 2 * 12);  // 9 bytes a row padded to 12
    EXPECT_EQ(p[0], 'B');
    EXPECT_EQ(p[1], 'M');
    uint32_t v;
    std::memcpy(&v, p + 2, 4);
    EXPECT_EQ(v, 78u);
    std::memcpy(&v, p + 10, 4);
    EXPECT_EQ(v, 54u);
    uint16_t bits;
    std::memcpy(&bits, p + 28, 2);
    EXPECT_EQ(bits, 24);
    // Bottom row first, blue green red.
    const uint8_t bottom[12] = {0xCC, 0xBB, 0xAA, 0xFF, 0xEE, 0xDD, 0x03, 0x02, 0x01, 0, 0, 0};
    const uint8_t top[12] = {0x33, 0x22, 0x11, 0x66, 0x55, 0x44, 0x99, 0x88, 0x77, 0, 0, 0};
    // Source row 1 comes first, at 54, and row 0 follows at 66. 0x00AABBCC is stored as CC BB AA
    // without its top byte, and the three padding bytes are compared too, so they must be zero.
    EXPECT_EQ(std::memcmp(p + 54, bottom, 12), 0);
    EXPECT_EQ(std::memcmp(p + 66, top, 12), 0);
    b->Release();
    s->Release();
}

TEST(D3dxMatrix, MultiplyMayWriteOverItsInputs) {
    D3dMatrix a, b, r, id;
    // a counts 1 to 16 along its rows and b counts 16 down to 1, so a swapped row and column or a
    // swapped operand order changes the results below.
    for (int i = 0; i < 16; ++i) {
        a.m[i / 4][i % 4] = (float)(i + 1);
        b.m[i / 4][i % 4] = (float)(16 - i);
    }
    D3dxMatrixMultiply(&r, &a, &b);
    EXPECT_FLOAT_EQ(r.m[0][0], 1 * 16 + 2 * 12 + 3 * 8 + 4 * 4);
    EXPECT_FLOAT_EQ(r.m[3][1], 13 * 15 + 14 * 11 + 15 * 7 + 16 * 3);
    D3dMatrix a2 = a;
    // The output is also the left input. Writing straight into it would replace a's first element,
    // 1, with 80 before the next one is computed, giving 80 * 15 + 55 = 1255 where 70 is right.
    D3dxMatrixMultiply(&a2, &a2, &b);
    EXPECT_EQ(std::memcmp(&a2, &r, sizeof r), 0);
    D3dxMatrixIdentity(&id);
    D3dxMatrixMultiply(&r, &a, &id);
    // The elements are small whole numbers, exact in float, so the product with the identity can
    // be compared byte for byte.
    EXPECT_EQ(std::memcmp(&a, &r, sizeof r), 0);
    D3dxMatrixTranspose(&r, &a);
    EXPECT_FLOAT_EQ(r.m[0][3], a.m[3][0]);
}

}  // namespace
