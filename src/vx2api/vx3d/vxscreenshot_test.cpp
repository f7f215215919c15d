// Screenshots: a known picture drawn for every tile, read back from the
// device and compared pixel by pixel with the BMP file; names, scales and
// failures.
#include "vx2api/vx3d/vxscreenshot.h"

#include <cmath>
#include <cstring>
#include <vector>

#include "vx2api/vx3d/pc/vxsubwindow.h"
#include "vx2api/vx3d/vxviewport.h"
#include "vx2api/vx3d/vx3dscene_testkit.h"

namespace {

// The picture: a colour for every picture pixel.
u32 Picture(s64 x, s64 y) {
    return 0xFF000000u | (u32)((x * 37 + 11) & 0xFF) << 16 | (u32)((y * 91 + 7) & 0xFF) << 8 |
           (u32)((x + 3 * y) * 13 & 0xFF);
}

class ShotTest : public VxSceneTest {
protected:
    void TearDown() override {
        // A capture left running by a failed expectation must not leak into the next test.
        while (VxScreenshotGetInfo().tile >= 0 && VxScreenshot("x", 1, 0, 0, 0, 0)) {
        }
        VxSceneTest::TearDown();
    }
    // A headless device of the given back-buffer size in place of the kit's.
    void Resize(u32 width, u32 height) {
        D3dPresentParameters pp{};
        pp.backBufferWidth = width;
        pp.backBufferHeight = height;
        pp.backBufferFormat = D3DFMT_X8R8G8B8;
        pp.swapEffect = D3DSWAPEFFECT_DISCARD;
        pp.windowed = 1;
        ASSERT_EQ(VxPcDev.device->Reset(&pp), D3D_OK);
        width_ = width;
        height_ = height;
    }
    // Draws the frame as the renderer would: the sub-window's part of the
    // virtual screen over the whole back buffer, each pixel cleared to the
    // colour of the picture pixel its centre falls in (black outside).
    void DrawFrame(f32 scale) {
        const VxSubWindow& w = VxRndrSub;
        const f64 pw = (f64)width_ * scale, ph = (f64)height_ * scale;
        for (u32 q = 0; q < height_; ++q) {
            for (u32 p = 0; p < width_; ++p) {
                const f64 vx = w.left + (p + 0.5) * (w.right - w.left) / width_;
                const f64 vy = w.top + (q + 0.5) * (w.bottom - w.top) / height_;
                const s64 x = (s64)std::floor(vx / 640.0 * pw), y = (s64)std::floor(vy / 224.0 * ph);
                const bool inside = x >= 0 && y >= 0 && x < (s64)(u32)pw && y < (s64)(u32)ph;
                const D3dRect r{(s32)p, (s32)q, (s32)p + 1, (s32)q + 1};
                VxPcDev.device->Clear(1, &r, D3DCLEAR_TARGET, inside ? Picture(x, y) : 0xFF000000u, 1, 0);
            }
        }
        ClearLog();
    }
    // Runs a capture to its end, drawing a frame before every call.
    int Run(const char* base, f32 scale, int number, int* calls = nullptr) {
        int n = 0;
        int going = 1;
        while (going && n < 1000) {
            DrawFrame(VxScreenshotRoundScale(scale));
            going = VxScreenshot(base, scale, 0, 0, 0, number);
            ++n;
        }
        if (calls) *calls = n;
        return going;
    }
    u32 width_ = 640, height_ = 480;
};

u32 Word(const testsupport::Bytes& b, size_t at) {
    u32 v = 0;
    std::memcpy(&v, b.data() + at, 4);
    return v;
}

TEST_F(ShotTest, ScalesAndTiles) {
    struct Case {
        f32 scale, rounded;
        int tiles;
    };
    const Case cases[] = {{1, 1, 2},     {0.5f, 0.5f, 1}, {4, 4, 6},     {0.2f, 0.5f, 1}, {9, 4, 6},
                          {0.75f, 0.5f, 1}, {0.76f, 1, 2}, {1.7f, 1.5f, 2}, {2, 2, 3},       {3, 3, 4}};
    for (const Case& c : cases) {
        EXPECT_EQ(VxScreenshotRoundScale(c.scale), c.rounded) << c.scale;
        EXPECT_EQ(VxScreenshotTiles(c.scale), c.tiles) << c.scale;
    }
    EXPECT_EQ(VxScreenshotRowBytes(1), 4u);
    EXPECT_EQ(VxScreenshotRowBytes(3), 12u);
    EXPECT_EQ(VxScreenshotRowBytes(640), 1920u);
}

// The picture read back pixel by pixel from the file: rows bottom to top,
// each padded to four bytes, whatever the width.
TEST_F(ShotTest, KnownPictureComesBackPixelByPixel) {
    struct Case {
        u32 width, height;
        f32 scale;
    };
    const Case cases[] = {{1, 3, 1}, {3, 5, 1}, {640, 4, 1}, {3, 2, 2}, {640, 2, 0.5f}, {5, 3, 4}};
    OsDirCreateChain((dir_ + "/pictures").c_str());
    OsPathCacheFlush();
    int number = 0;
    for (const Case& c : cases) {
        Resize(c.width, c.height);
        int calls = 0;
        EXPECT_EQ(Run("pictures\\shot", c.scale, number, &calls), 0);
        const int tiles = VxScreenshotTiles(c.scale);
        EXPECT_EQ(calls, tiles * tiles * (VX_SHOT_WAIT_FRAMES + 1) + 1) << c.width;
        const testsupport::Bytes b = Get("pictures/shot" + std::to_string(number++) + ".bmp");
        const u32 w = (u32)(c.width * VxScreenshotRoundScale(c.scale)), h = (u32)(c.height * VxScreenshotRoundScale(c.scale));
        const u32 row = (w * 3 + 3) & ~3u;
        ASSERT_EQ(b.size(), 54u + row * h) << c.width;
        EXPECT_EQ(b[0], 'B');
        EXPECT_EQ(b[1], 'M');
        EXPECT_EQ(Word(b, 2), b.size());
        EXPECT_EQ(Word(b, 10), 54u);
        EXPECT_EQ(Word(b, 14), 40u);
        EXPECT_EQ(Word(b, 18), w);
        EXPECT_EQ(Word(b, 22), h);
        EXPECT_EQ(Word(b, 26), 1u | 24u << 16);
        EXPECT_EQ(Word(b, 34), row * h);
        int wrong = 0;
        for (u32 y = 0; y < h; ++y) {
            for (u32 x = 0; x < w; ++x) {
                const u8* p = b.data() + 54 + (size_t)(h - 1 - y) * row + x * 3;
                const u32 got = 0xFF000000u | (u32)p[2] << 16 | (u32)p[1] << 8 | p[0];
                if (got != Picture(x, y) && wrong++ < 5)
                    ADD_FAILURE() << c.width << "x" << c.height << " at " << c.scale << ": pixel (" << x << ", " << y
                                  << ") " << std::hex << got << " not " << Picture(x, y);
            }
            for (u32 pad = w * 3; pad < row; ++pad) EXPECT_EQ(b[54 + (size_t)(h - 1 - y) * row + pad], 0);
        }
        EXPECT_EQ(wrong, 0);
        // Idle again with the whole screen as the sub-window.
        EXPECT_EQ(VxScreenshotGetInfo().tile, -1);
        EXPECT_EQ(VxScreenshotGetInfo().active, 0);
        EXPECT_EQ(VxRndrSub.left, 0.0f);
        EXPECT_EQ(VxRndrSub.right, 640.0f);
        EXPECT_EQ(VxRndrSub.bottom, 224.0f);
    }
}

TEST_F(ShotTest, TilesAreDrawnThroughTheSubWindow) {
    Resize(64, 16);
    OsDirCreateChain((dir_ + "/p").c_str());
    DrawFrame(1);
    ASSERT_EQ(VxScreenshot("p\\s", 1, 0, 0, 0, 7), 1);
    // Tile (0, 0): a 0.125 margin outside the screen's top left corner.
    EXPECT_FLOAT_EQ(VxRndrSub.left, -80);
    EXPECT_FLOAT_EQ(VxRndrSub.top, -28);
    EXPECT_FLOAT_EQ(VxRndrSub.right, 560);
    EXPECT_FLOAT_EQ(VxRndrSub.bottom, 196);
    // The tile is drawn over the whole back buffer: the frame's full-screen
    // viewport still covers it, and only the projection moves.
    VxRndrSetScreenSize(64, 16);
    VxViewport whole{};
    whole.width = 640;
    whole.height = 224;
    VxRndrSetViewport(&whole);
    EXPECT_EQ(VxRndrViewport.x16, 0);
    EXPECT_EQ(VxRndrViewport.y16, 0);
    EXPECT_EQ(VxRndrViewport.w16, 64 * 16);
    EXPECT_EQ(VxRndrViewport.h16, 16 * 16);
    for (int i = 0; i < VX_SHOT_WAIT_FRAMES; ++i) EXPECT_EQ(VxScreenshot("p\\s", 1, 0, 0, 0, 7), 1);
    EXPECT_EQ(VxScreenshotGetInfo().tile, 0);
    EXPECT_EQ(VxScreenshot("p\\s", 1, 0, 0, 0, 7), 1);
    // Tile (1, 0) would pass the right edge: it ends on it.
    EXPECT_EQ(VxScreenshotGetInfo().tile, 1);
    EXPECT_FLOAT_EQ(VxRndrSub.left, 0);
    EXPECT_FLOAT_EQ(VxRndrSub.right, 640);
    EXPECT_FALSE(Exists("p/s7.bmp"));  // not there before it is whole
    EXPECT_EQ(Run("p\\s", 1, 7), 0);
    EXPECT_TRUE(Exists("p/s7.bmp"));
}

TEST_F(ShotTest, NamesWithoutANumberTakeTheFirstFree) {
    Resize(8, 4);
    Put("pics/s.bmp", {1});
    Put("pics/s000.bmp", {1});
    EXPECT_EQ(Run("pics\\s", 0.5f, -1), 0);
    EXPECT_EQ(Get("pics/s001.bmp").size(), 54u + 12 * 2);
    EXPECT_EQ(Get("pics/s.bmp").size(), 1u);  // the others untouched
    EXPECT_EQ(Run("pics\\t", 0.5f, -1), 0);
    EXPECT_EQ(Get("pics/t.bmp").size(), 54u + 12 * 2);
}

TEST_F(ShotTest, FailuresLeaveNothingHalfDone) {
    Resize(8, 4);
    // No folder to write in: idle at once, the whole screen kept.
    EXPECT_EQ(VxScreenshot("missing\\s", 1, 0, 0, 0, -1), 0);
    EXPECT_EQ(VxScreenshotGetInfo().tile, -1);
    EXPECT_EQ(VxRndrSub.right, 640.0f);
    EXPECT_TRUE(Reported("cannot be written"));
    // The device goes away in the middle: no pixels, no file.
    OsDirCreateChain((dir_ + "/p").c_str());
    EXPECT_EQ(VxScreenshot("p\\gone", 1, 0, 0, 0, 1), 1);
    for (int i = 0; i < VX_SHOT_WAIT_FRAMES; ++i) VxScreenshot("p\\gone", 1, 0, 0, 0, 1);
    D3d9Device* device = VxPcDev.device;
    VxPcDev.device = nullptr;
    EXPECT_EQ(VxScreenshot("p\\gone", 1, 0, 0, 0, 1), 0);
    VxPcDev.device = device;
    EXPECT_TRUE(Reported("no pixels"));
    EXPECT_EQ(VxScreenshotGetInfo().tile, -1);
    EXPECT_EQ(VxRndrSub.left, 0.0f);
    OsPathCacheFlush();
    EXPECT_FALSE(Exists("p/gone1.bmp"));
    // Without a device nothing starts.
    VxPcDev.device = nullptr;
    EXPECT_EQ(VxScreenshot("p\\s", 1, 0, 0, 0, 2), 0);
    VxPcDev.device = device;
}

}  // namespace
