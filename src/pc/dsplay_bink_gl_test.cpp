// The movie player on the OpenGL device in an SDL window (SDL's offscreen
// driver, Mesa's software renderer): what a player sees, read back.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <vector>

#include "pc/dsplay_bink.h"
#include "pc/dsplay_bink_fixture.h"
#include "pc/pcgl_testkit.h"
#include "platform/d3d9/d3d9gl_testkit.h"

namespace {

using namespace movietest;

std::function<int()> g_onStep;
int StepCallback() { return g_onStep ? g_onStep() : 0; }

class MovieGlTest : public MovieTest {
protected:
    void SetUp() override {
        MovieTest::SetUp();
        g_onStep = nullptr;
    }
    void TearDown() override {
        g_onStep = nullptr;
        CloseDevice();
        OsWindowClassUnregisterAll();
        D3dSetBackend(D3D_BACKEND_DEFAULT);
        OsBackendForce(OS_BACKEND_HEADLESS);
        MovieTest::TearDown();
    }
    // The PC layer's own start-up of the device, on the OpenGL backend.
    bool OpenGlDevice(std::string* why) {
        return PcOpenGlDevice("MovieGlTest", 640, 480, why, [] { VxPcConfig.Widescreen = 1; });  // a 16:9 display
    }
    // The back buffer's pixel at (x, y).
    uint32_t Pixel(const std::vector<uint32_t>& pixels, uint32_t width, int x, int y) {
        return pixels[(size_t)y * width + (size_t)x];
    }
};

uint32_t Scale(uint32_t argb, double k) {
    uint32_t out = 0xFF000000u;
    for (int s = 0; s < 24; s += 8) out |= (uint32_t)((double)((argb >> s) & 0xFF) * k + 0.5) << s;
    return out;
}

TEST_F(MovieGlTest, APlayedFrameShowsTheClipLetterboxedAndTheFadeDarkensIt) {
    std::string why;
    GL_OPENED_OR_SKIP(OpenGlDevice(&why), why);
    WriteClip(Clip(64, 48, 60));  // 4:3
    struct Seen {
        std::vector<uint32_t> pixels;
        uint32_t width = 0;
        f32 alpha = 1.0f;  // what the frame was drawn with
    };
    std::vector<Seen> frames;
    MoviePlayer placed{};
    u32 lastPresents = Presents();
    g_onStep = [&] {
        const MoviePlayer* p = MovieGetPlayer();
        placed = *p;
        if (Presents() != lastPresents) {
            lastPresents = Presents();
            Seen s;
            EXPECT_TRUE(gltest::ReadTarget(VxPcDev.device, &s.pixels, &s.width));
            // the strength the draw used, before the fade stepped on
            s.alpha = p->fading ? (p->fadeRemaining + MOVIE_FADE_STEP_MS) / p->fadeTotal : 1.0f;
            frames.push_back(std::move(s));
        }
        return frames.size() >= 3 ? MOVIE_CALLBACK_FADE : 0;
    };
    MoviePlay(MOVIE_TAG_NAME, "movies\\intro.pss", MOVIE_TAG_CALLBACK, StepCallback, MOVIE_TAG_END);
    ASSERT_GE(frames.size(), 30u);
    const u32 w = placed.targetWidth, h = placed.targetHeight;
    ASSERT_EQ(frames[0].width, w);
    // 4:3 on a 16:9 display: three quarters of the width, centred, the full height
    const int left = (int)(placed.offsetX - 0.5f), right = left + (int)(64 * placed.scaleX);
    EXPECT_NEAR(placed.scaleX, (f32)w / 64 * 0.75f, 1e-3);
    EXPECT_NEAR(placed.scaleY, (f32)h / 48, 1e-3);
    ASSERT_GT(left, 4);
    const Seen& shown = frames[1];  // the second frame, at full strength
    const int cx[2] = {left + (right - left) / 4, left + (right - left) * 3 / 4};
    const int cy[2] = {(int)h / 4, (int)h * 3 / 4};
    for (int r = 0; r < 2; ++r)
        for (int c = 0; c < 2; ++c) {
            uint32_t want = QuarterColour(1, c == 1, r == 1);
            uint32_t got = Pixel(shown.pixels, w, cx[c], cy[r]);
            EXPECT_TRUE(gltest::Near(got, want, 3)) << std::hex << "quarter " << c << "," << r << ": " << got
                                                     << " for " << want;
        }
    for (int y : {0, (int)h / 2, (int)h - 1}) {
        EXPECT_EQ(Pixel(shown.pixels, w, left - 3, y), 0xFF000000u) << "the bar on the left, row " << y;
        EXPECT_EQ(Pixel(shown.pixels, w, right + 2, y), 0xFF000000u) << "the bar on the right, row " << y;
    }
    // the fade: the picture darkens with the drawn strength and ends black
    int checked = 0;
    for (size_t i = 3; i < frames.size(); ++i) {
        uint32_t want = Scale(QuarterColour(0, true, false), (u32)(frames[i].alpha * 128.0f) * 2.0 / 255.0);
        uint32_t got = Pixel(frames[i].pixels, w, cx[1], cy[0]);
        EXPECT_TRUE(gltest::Near(got, want, 3)) << std::hex << "fade draw " << std::dec << i << ": " << std::hex << got
                                                 << " for " << want;
        ++checked;
    }
    EXPECT_GE(checked, 29);
    EXPECT_LT(frames.back().alpha, 0.1f);
    uint32_t last = Pixel(frames.back().pixels, w, cx[1], cy[0]);
    EXPECT_TRUE(gltest::Near(last, 0xFF000000u, 0x14)) << std::hex << "nearly black at the end: " << last;
}

}  // namespace
