/*
 * Plays small generated clips through MoviePlay on a headless device and checks what was drawn,
 * heard, slept and released, and also calls the naming, placement, tiling, format and pacing
 * helpers directly. MoviePlay returns only when the movie is over, so the tests look inside a
 * running movie from the frame callback: StepCallback forwards to g_onStep, which inspects
 * MovieGetPlayer and answers whether to go on, stop or fade. Since the callback comes before a
 * step, it sees the result of the step before it, and a changed present count tells it that a new
 * frame was drawn. Time passes through the fixture's fake sleep, so waits can be measured to the
 * microsecond. A test opens the device before it plays, and sets the back buffer, caps and
 * widescreen setting before that.
 */
#include "pc/dsplay_bink.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <vector>

#include "pc/d3dcalls.h"
#include "pc/dsplay_bink_fixture.h"
#include "pc/vxsound.h"
#include "platform/bink/bink_testkit.h"
#include "platform/dsound/dsound.h"
#include "vx2api/vxcore/vxtime.h"

namespace {

using namespace movietest;

// The frame callback calls this test's function (C callbacks take no state).
std::function<int()> g_onStep;
// Callback calls since SetUp or since a test last zeroed it; still 0 after a play means that the
// movie never reached its first step.
int g_steps;
int StepCallback() {
    ++g_steps;
    // With no function set the answer is 0, which lets the movie run to its last frame.
    return g_onStep ? g_onStep() : 0;
}

class MoviePlayTest : public MovieTest {
protected:
    void SetUp() override {
        MovieTest::SetUp();
        g_onStep = nullptr;
        g_steps = 0;
    }
    void TearDown() override {
        // The lambdas capture locals of the test body by reference, so none may stay callable once
        // that body has returned.
        g_onStep = nullptr;
        MovieTest::TearDown();
    }
    void Play(const char* name = "movies\\intro.pss") {
        MoviePlay(MOVIE_TAG_NAME, name, MOVIE_TAG_CALLBACK, StepCallback, MOVIE_TAG_END);
    }
};

// The pixel of texture t at (x, y), as 0xAARRGGBB.
uint32_t TexturePixel(D3d9Texture* t, D3dFormat f, uint32_t x, uint32_t y) {
    // Reads level 0 through a read-only lock. Rows are pitch bytes apart, which may be more than
    // width times pixel size, so the address is built from the pitch. A failed lock gives 0, which
    // differs from every quarter colour because those have alpha 255.
    D3dLockedRect lr{};
    if (t->LockRect(0, &lr, nullptr, D3DLOCK_READONLY) != D3D_OK) return 0;
    uint32_t c = D3dPixelRead(f, static_cast<const uint8_t*>(lr.bits) + y * lr.pitch + x * (D3dFormatBitsPerPixel(f) / 8));
    t->UnlockRect(0);
    return c;
}

TEST_F(MoviePlayTest, PlaysEachFrameOnceAtTheMovieRateAndLeavesNothingBehind) {
    OpenDevice();
    WriteClip(Clip(40, 24, 12));
    // Counted after the device is open, so its own objects are in the baseline and only what the
    // movie leaves behind would show as a difference.
    const u32 objectsBefore = D3dHeadlessGetStats(VxPcDev.device).liveObjects;
    const u32 presentsBefore = Presents();
    std::vector<uint32_t> frameOfDraw;  // the frame each present showed, as the texture holds it
    u32 lastPresents = presentsBefore;
    u64 startUs = g_slept;
    g_onStep = [&] {
        const MoviePlayer* p = MovieGetPlayer();
        EXPECT_TRUE(p->textures.exists);
        // The callback can run many times while a frame is not yet due; only a changed present
        // count marks a new picture, so each frame is recorded once.
        if (Presents() != lastPresents) {
            lastPresents = Presents();
            // Texel (0, 0) lies in the top left quarter, whose blue byte is the frame number, so
            // the texture itself tells which frame was copied.
            frameOfDraw.push_back(TexturePixel(p->textures.tiles[0], p->textures.format, 0, 0) & 0xFF);
            // The last texel of the 40 x 24 picture. The bottom right quarter has the same colour
            // in every frame, so the 0 passed as frame number does not matter.
            EXPECT_EQ(TexturePixel(p->textures.tiles[0], p->textures.format, 39, 23), QuarterColour(0, true, true));
        }
        return 0;
    };
    // Capitals and the .pss ending check that the lookup ignores case and that the extension is
    // replaced.
    Play("MOVIES\\Intro.pss");  // the file on disk is movies/intro.bik
    EXPECT_EQ(Presents() - presentsBefore, 12u);
    // Twelve frames are presented but only 0 to 10 are recorded: no callback follows the step that
    // draws frame 11.
    EXPECT_EQ(frameOfDraw, (std::vector<uint32_t>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10}))
        << "the callback runs before the step that draws the next frame";
    // 11 frame times at 30 frames a second, and not much more
    EXPECT_GE(g_slept - startUs, 366667u);
    // Twelve frames have 11 gaps, and 11 / 30 s is 366667 microseconds. The 3000 on top leaves
    // room for waits made in whole sleeps of 1 ms.
    EXPECT_LT(g_slept - startUs, 366667u + 3000u);
    EXPECT_FALSE(MovieGetPlayer()->textures.exists);
    EXPECT_EQ(MovieGetPlayer()->bink, nullptr);
    // The formats and device caps found at the first movie outlive it, unlike the textures and the
    // open movie.
    EXPECT_TRUE(MovieGetSystem()->initialised);
    EXPECT_EQ(D3dHeadlessGetStats(VxPcDev.device).liveObjects, objectsBefore) << "textures and declaration released";
    EXPECT_TRUE(reports_.empty()) << reports_.front();
}

TEST_F(MoviePlayTest, NamesAreCutAtTheirFirstFullStopAndGetTheMovieExtension) {
    struct Case {
        const char* name;
        const char* want;
    } cases[] = {
        {"movies\\intro.pss", "movies\\intro.bik"},
        {"movies\\intro", "movies\\intro.bik"},
        {"movies\\intro.v2.pss", "movies\\intro.bik"},
        {"movies.old\\intro.pss", "movies.bik"},
        {".hidden", ".hidden.bik"},  // the first character is never the cut
        {"", ".bik"},
    };
    for (const Case& c : cases) {
        char out[64];
        ASSERT_EQ(MovieMakeFileName(out, sizeof out, c.name), 1) << c.name;
        EXPECT_STREQ(out, c.want);
    }
    char small[8];
    EXPECT_EQ(MovieMakeFileName(small, sizeof small, "abcd.pss"), 0) << "abcd.bik needs nine bytes";
    // "abc.bik" is seven characters and the terminator makes eight, so a name that fills the
    // buffer exactly is accepted.
    EXPECT_EQ(MovieMakeFileName(small, sizeof small, "abc.pss"), 1);
}

TEST_F(MoviePlayTest, RefusesMoviesItCannotPlayWithAWarningAndReturns) {
    OpenDevice();
    std::string garbage = (data_ / "movies" / "broken.bik").string();
    FILE* f = std::fopen(garbage.c_str(), "wb");
    // A fixed byte pattern, so the file exists and can be read but has no movie header, and is the
    // same on every run.
    for (int i = 0; i < 3000; ++i) std::fputc((i * 7919) & 0xFF, f);
    std::fclose(f);
    struct Case {
        const char* name;
        const char* warning;
    } cases[] = {
        {"movies\\missing.pss", "no such file"},
        {"movies\\broken.pss", "not a movie"},
        {"/tmp/intro", "stay inside the data folder"},  // the file layer keeps names inside the data folder
        {"C:\\movies\\intro", "stay inside the data folder"},
    };
    for (const Case& c : cases) {
        // Emptied for each case, so that a warning from the case before cannot satisfy this one.
        reports_.clear();
        u32 before = Presents();
        Play(c.name);
        // The count is not zeroed between the cases, so 0 here means that none of the names so far
        // reached a step.
        EXPECT_EQ(g_steps, 0);
        EXPECT_EQ(Presents(), before);
        bool warned = false;
        for (const std::string& r : reports_) warned |= r.find(c.warning) != std::string::npos;
        EXPECT_TRUE(warned) << c.name << ": " << (reports_.empty() ? "" : reports_.back());
    }
    reports_.clear();
    MoviePlay(MOVIE_TAG_CALLBACK, StepCallback, MOVIE_TAG_END);  // no name: nothing at all
    EXPECT_EQ(g_steps, 0);
    EXPECT_TRUE(reports_.empty());
}

TEST_F(MoviePlayTest, TagsWithoutValuesAmongOthersAreReadCorrectly) {
    OpenDevice();
    WriteClip(Clip(16, 8, 3));
    // Passed by address because a float given to a variadic function would arrive as a double.
    const f32 volume = 0.5f;
    // 3 and 9 take no value; 5, 6, 10, 11, 12 and 15 one; 8 two; 0 none.
    MoviePlay(3, MOVIE_TAG_NAME, "movies\\intro.pss", 9, 5, 55, MOVIE_TAG_VOLUME, &volume, 0, 8, 81, 82,
              MOVIE_TAG_MODE, 2, 6, 66, 10, 100, 11, 110, 12, 120, 15, 150, MOVIE_TAG_CALLBACK, StepCallback, 9,
              MOVIE_TAG_END);
    // A tag that took one value too many or too few would shift the rest of the list, and the
    // callback near its end would be lost. Steps having run shows that the reader stayed in line
    // through all the tags before it.
    EXPECT_GT(g_steps, 0);
    EXPECT_EQ(MovieGetPlayer()->volume, 0.5f);
    // Mode 2 was given, and only MOVIE_MODE_TEXTURE selects the texture.
    EXPECT_FALSE(MovieGetPlayer()->toTexture);
}

TEST_F(MoviePlayTest, CallbackStopsAtOnceOrFadesToBlackOverAboutThirtyFrames) {
    OpenDevice();
    // Ten frames at full strength and about 30 of fade end well before frame 80, so it is the fade
    // that ends the movie and not its last frame.
    WriteClip(Clip(16, 8, 80));
    struct Case {
        const char* what;
        int answer;
        bool everyStep;
    } cases[] = {{"stop", MOVIE_CALLBACK_STOP, false}, {"fade", MOVIE_CALLBACK_FADE, false},
                 {"fade held", MOVIE_CALLBACK_FADE, true}};
    for (const Case& c : cases) {
        g_steps = 0;
        const u32 before = Presents();
        std::vector<f32> alphas;
        u32 lastPresents = before;
        bool asked = false;
        g_onStep = [&]() -> int {
            const MoviePlayer* p = MovieGetPlayer();
            if (Presents() != lastPresents) {
                lastPresents = Presents();
                // Read after a draw has taken its step off, so each value is the strength left for
                // the next draw; 0 stands for a fade that is over.
                if (asked) alphas.push_back(p->fading ? p->fadeRemaining / p->fadeTotal : 0.0f);
            }
            if (Presents() - before < 10) return 0;
            // "fade" answers once and must run on by itself; "fade held" repeats the answer at
            // every step, which must not start the fade again.
            bool answer = !asked || c.everyStep;
            asked = true;
            return answer ? c.answer : 0;
        };
        Play();
        const u32 drawn = Presents() - before;
        if (c.answer == MOVIE_CALLBACK_STOP) {
            // The stop is answered before the eleventh draw, so exactly ten frames were presented.
            EXPECT_EQ(drawn, 10u) << c.what;
            continue;
        }
        // the fade's draws: the 10th frame's draw is the last at full strength
        EXPECT_GE(drawn, 10u + 30u) << c.what;
        // 1000 ms in steps of 33.333332 ms is 30 draws, but 30 such steps add up to slightly less
        // than 1000, so a tiny rest may cost one more.
        EXPECT_LE(drawn, 10u + 31u) << c.what;
        ASSERT_FALSE(alphas.empty());
        // A fade restarted by the held answer would jump back towards 1 and break the strict fall.
        for (size_t i = 1; i < alphas.size(); ++i) EXPECT_LT(alphas[i], alphas[i - 1]) << c.what << " draw " << i;
        EXPECT_LT(alphas.back(), 0.04f);
        // The first value recorded follows the first faded draw: 1 - 33.33 / 1000, about 0.967.
        EXPECT_NEAR(alphas.front(), 1.0f - MOVIE_FADE_STEP_MS / MOVIE_FADE_MS, 1e-4);
    }
}

TEST_F(MoviePlayTest, ScreenModeCentresTheMovieWithBarsToTheDisplaysShape) {
    struct Case {
        u32 mw, mh, tw, th;
        int widescreen;
        f32 scaleX, scaleY, offsetX, offsetY;
    } cases[] = {
        {640, 480, 1280, 720, 1, 1.5f, 1.5f, 160.5f, 0.5f},     // 4:3 on 16:9: bars left and right (fx = 0.75)
        {640, 480, 1024, 768, 0, 1.6f, 1.6f, 0.5f, 0.5f},       // fills the screen
        {1280, 544, 800, 600, 0, 0.625f, 0.625f, 0.5f, 130.5f}, // wide movie: bars above and below
        {640, 480, 1280, 1024, 3, 2.0f, 2.0f, 0.5f, 32.5f},     // the back buffer's own 5:4
        {640, 480, 800, 600, 1, 0.9375f, 1.25f, 100.5f, 0.5f},  // a 16:9 display shown a 4:3 back buffer
        {320, 240, 640, 400, 2, 1.666667f, 1.666667f, 53.83333f, 0.5f},  // 16:10
    };
    for (const Case& c : cases) {
        MoviePlayer p{};
        // Worked for the first case: 4:3 on 16:9 fills 0.75 of the width, so 1280 x 0.75 = 960
        // pixels, scale 960 / 640 = 1.5 and offset (1280 - 960) / 2 + 0.5 = 160.5. In the fifth
        // case the same 0.75 of 800 gives 600 / 640 = 0.9375 across but 600 / 480 = 1.25 down: the
        // scales differ because the display stretches the back buffer to its own shape.
        MoviePlaceOnScreen(&p, c.mw, c.mh, c.tw, c.th, MovieDisplayAspect(c.widescreen, c.tw, c.th));
        EXPECT_NEAR(p.scaleX, c.scaleX, 1e-4) << c.mw << "x" << c.mh << " on " << c.tw << "x" << c.th;
        EXPECT_NEAR(p.scaleY, c.scaleY, 1e-4) << c.mw << "x" << c.mh << " on " << c.tw << "x" << c.th;
        EXPECT_NEAR(p.offsetX, c.offsetX, 1e-3) << c.mw << "x" << c.mh << " on " << c.tw << "x" << c.th;
        EXPECT_NEAR(p.offsetY, c.offsetY, 1e-3) << c.mw << "x" << c.mh << " on " << c.tw << "x" << c.th;
    }
    // and as MoviePlay places a movie on the device's back buffer
    SetBackBuffer(1280, 720);
    // Set before OpenDevice, which copies it into the configuration after loading the defaults.
    widescreen_ = 1;
    OpenDevice();
    WriteClip(Clip(64, 48, 2));
    MoviePlayer seen{};
    g_onStep = [&] {
        // Copied while the movie plays, so that the placement can be checked after MoviePlay has
        // closed the player.
        seen = *MovieGetPlayer();
        return 0;
    };
    Play();
    EXPECT_EQ(seen.targetWidth, 1280u);
    EXPECT_EQ(seen.targetHeight, 720u);
    EXPECT_NEAR(seen.scaleX, 15.0f, 1e-4);  // 1280 / 64 x 0.75
    EXPECT_NEAR(seen.scaleY, 15.0f, 1e-4);
    EXPECT_NEAR(seen.offsetX, 160.5f, 1e-3);
    EXPECT_NEAR(seen.offsetY, 0.5f, 1e-3);
}

TEST_F(MoviePlayTest, LaysTilesWhereTheDeviceWantsPowersOfTwo) {
    struct Case {
        u32 w, h;
        int nonPow2;
        u32 tile, fullAcross, fullDown, partialW, partialH, across, down;
    } cases[] = {
        {640, 480, 0, 256, 2, 1, 128, 256, 3, 2},
        {640, 480, 1, 0, 1, 1, 0, 0, 1, 1},
        {512, 256, 0, 0, 1, 1, 0, 0, 1, 1},  // powers of two need no tiles
        {300, 3, 0, 256, 1, 0, 64, 4, 2, 1},
        {256, 100, 0, 256, 1, 0, 0, 128, 1, 1},
        {258, 2, 0, 256, 1, 0, 2, 2, 2, 1},
    };
    for (const Case& c : cases) {
        MovieTextureSet s{};
        // Worked for 640 x 480 with powers of two: 640 = 2 x 256 + 128, so two full tiles and a
        // column of 128; 480 = 256 + 224, and 224 is rounded up to 256; that makes 3 x 2 textures.
        // A side below 256, as in 300 x 3, has no full tile, only the partial one, and an exact
        // multiple has no partial one.
        MovieLayTiles(&s, c.w, c.h, c.nonPow2);
        EXPECT_EQ(s.tileSize, c.tile) << c.w << "x" << c.h;
        EXPECT_EQ(s.fullAcross, c.fullAcross) << c.w << "x" << c.h;
        EXPECT_EQ(s.fullDown, c.fullDown) << c.w << "x" << c.h;
        EXPECT_EQ(s.partialWidth, c.partialW) << c.w << "x" << c.h;
        EXPECT_EQ(s.partialHeight, c.partialH) << c.w << "x" << c.h;
        EXPECT_EQ(s.across, c.across) << c.w << "x" << c.h;
        EXPECT_EQ(s.down, c.down) << c.w << "x" << c.h;
    }
    // A device without any-size textures gets tiles, each holding its part of the picture.
    desc.caps.textureCaps |= D3DPTEXTURECAPS_POW2;
    OpenDevice();
    WriteClip(Clip(300, 20, 2));
    int checked = 0;
    g_onStep = [&] {
        const MovieTextureSet& s = MovieGetPlayer()->textures;
        // Waits for the first present, then checks once: the increment gives 0 the first time and
        // turns later calls away. The textures then hold frame 0.
        if (Presents() == 0 || checked++) return 0;
        EXPECT_EQ(MovieGetSystem()->nonPow2, 0);
        EXPECT_EQ(s.across, 2u);
        EXPECT_EQ(s.down, 1u);
        // EXPECT does not leave the function, so a wrong grid has to be turned away here before
        // its tiles are used.
        if (s.across != 2 || !s.tiles[0] || !s.tiles[1]) return 0;
        D3dSurfaceDesc d0{}, d1{};
        s.tiles[0]->GetLevelDesc(0, &d0);
        s.tiles[1]->GetLevelDesc(0, &d1);
        EXPECT_EQ(d0.width, 256u);
        // The 20 rows of the movie are rounded up to 32.
        EXPECT_EQ(d0.height, 32u);
        EXPECT_EQ(d1.width, 64u);
        EXPECT_EQ(d1.height, 32u);
        EXPECT_EQ(TexturePixel(s.tiles[0], s.format, 255, 0), QuarterColour(0, true, false));
        EXPECT_EQ(TexturePixel(s.tiles[0], s.format, 0, 19), QuarterColour(0, false, true));
        EXPECT_EQ(TexturePixel(s.tiles[1], s.format, 43, 19), QuarterColour(0, true, true)) << "x 299 of the movie";
        // Column 44 is 256 + 44 = 300, the first one outside the movie. The mask leaves alpha out,
        // so only the colour has to be black.
        EXPECT_EQ(TexturePixel(s.tiles[1], s.format, 44, 0) & 0xFFFFFF, 0u) << "past the movie: cleared";
        EXPECT_EQ(TexturePixel(s.tiles[0], s.format, 0, 20) & 0xFFFFFF, 0u);
        return 0;
    };
    Play();
    // Without this the test would pass even if the checks in the callback had never run.
    EXPECT_GT(checked, 0);
}

TEST_F(MoviePlayTest, TakesTheFirstUsableFormatOfEachKind) {
    struct Case {
        std::vector<D3dFormat> usable;
        int ok;
        D3dFormat opaque, alpha;
        u32 opaqueCode, alphaCode;
    } cases[] = {
        {{D3DFMT_X8R8G8B8, D3DFMT_A8R8G8B8, D3DFMT_R5G6B5}, 1, D3DFMT_X8R8G8B8, D3DFMT_A8R8G8B8, 0, 1},
        {{D3DFMT_R8G8B8, D3DFMT_A1R5G5B5}, 1, D3DFMT_R8G8B8, D3DFMT_A1R5G5B5, 8, 4},
        {{D3DFMT_A4R4G4B4, D3DFMT_X1R5G5B5}, 1, D3DFMT_X1R5G5B5, D3DFMT_A4R4G4B4, 2, 5},
        {{D3DFMT_A8R8G8B8}, 1, D3DFMT_A8R8G8B8, D3DFMT_A8R8G8B8, 1, 1},  // an alpha format serves opaque frames too
        {{D3DFMT_X8R8G8B8, D3DFMT_R5G6B5}, 0, D3DFMT_UNKNOWN, D3DFMT_UNKNOWN, 0, 0},  // no alpha format
        {{}, 0, D3DFMT_UNKNOWN, D3DFMT_UNKNOWN, 0, 0},
    };
    for (const Case& c : cases) {
        MovieSystem s{};
        int ok = MovieChooseFormats(
            &s,
            [](D3dFormat f, void* user) {
                // A lambda without captures converts to the plain function pointer wanted here, so
                // the case's list of formats travels through the user pointer.
                const std::vector<D3dFormat>* u = static_cast<const std::vector<D3dFormat>*>(user);
                return (int)(std::find(u->begin(), u->end(), f) != u->end());
            },
            const_cast<std::vector<D3dFormat>*>(&c.usable));
        EXPECT_EQ(ok, c.ok);
        // After a refusal the chosen formats are not looked at; the expected values of those cases
        // are only placeholders.
        if (!ok) continue;
        EXPECT_EQ(s.opaqueFormat, c.opaque);
        EXPECT_EQ(s.alphaFormat, c.alpha);
        EXPECT_EQ(s.opaqueCode, c.opaqueCode);
        EXPECT_EQ(s.alphaCode, c.alphaCode);
    }
}

TEST_F(MoviePlayTest, RenderToTextureModeDrawsIntoATextureOfTheMoviesSize) {
    OpenDevice();
    WriteClip(Clip(48, 32, 3));
    const u32 before = Presents();
    bool checked = false;
    g_onStep = [&] {
        const MoviePlayer* p = MovieGetPlayer();
        EXPECT_NE(p->target, nullptr);
        EXPECT_EQ(p->offsetX, 0.5f);
        EXPECT_EQ(p->scaleX, 1.0f);
        // Scale 1 on both axes: one movie pixel for each pixel of the target, with no bars.
        EXPECT_EQ(p->scaleY, 1.0f);
        D3d9Surface* bound = nullptr;
        VxPcDev.device->GetRenderTarget(0, &bound);
        D3dSurfaceDesc d{};
        bound->GetDesc(&d);
        EXPECT_EQ(d.width, 48u);
        EXPECT_EQ(d.height, 32u);
        // GetRenderTarget adds a reference to the surface it returns, so every successful call
        // needs a Release.
        bound->Release();
        checked = true;
        return 0;
    };
    MoviePlay(MOVIE_TAG_NAME, "movies\\intro", MOVIE_TAG_MODE, MOVIE_MODE_TEXTURE, MOVIE_TAG_CALLBACK, StepCallback,
              MOVIE_TAG_END);
    EXPECT_TRUE(checked);
    EXPECT_EQ(Presents(), before) << "nothing is presented in this mode";
    D3d9Surface* bound = nullptr;
    VxPcDev.device->GetRenderTarget(0, &bound);
    // Only the pointers are compared, so the surface still belongs to the device layer.
    EXPECT_EQ(bound, VxPcDev.backBuffer) << "the back buffer is bound again at the end";
    if (bound) bound->Release();
    EXPECT_EQ(MovieGetPlayer()->target, nullptr);
}

TEST_F(MoviePlayTest, ADeviceResetDuringTheMovieTakesTheTexturesThroughIt) {
    OpenDevice();
    WriteClip(Clip(40, 24, 10));
    const u32 resetsBefore = D3dHeadlessGetStats(VxPcDev.device).resets;
    int lostAt = -1;
    g_onStep = [&] {
        // lostAt makes this happen once; without it the device would be lost again at each later
        // step.
        if (Presents() >= 4 && lostAt < 0) {
            lostAt = (int)Presents();
            D3dHeadlessLoseDevice(VxPcDev.device);
            D3dHeadlessRegainDevice(VxPcDev.device);  // the next device test resets it
        }
        return 0;
    };
    const u32 drawsBefore = D3dHeadlessGetStats(VxPcDev.device).draws;
    Play();
    // Direct3D 9 refuses a reset while textures in the default pool are alive, so a counted reset
    // means they were released first.
    EXPECT_EQ(D3dHeadlessGetStats(VxPcDev.device).resets, resetsBefore + 1) << "the reset found no movie texture alive";
    // The 40 x 24 clip fits one texture, so a frame is one draw, and a frame skipped or repeated
    // around the reset would change the total.
    EXPECT_EQ(D3dHeadlessGetStats(VxPcDev.device).draws - drawsBefore, 10u)
        << "every frame drawn, before and after the reset";
    EXPECT_TRUE(reports_.empty()) << reports_.front();
}

// The sound layer started on a headless device, with no samples of its own.
struct SoundLayer {
    // The block VxSoundInit takes its memory from. As a member it is freed after the destructor
    // body, so the shutdown still finds it intact.
    std::vector<u8> memory = std::vector<u8>(sizeof(VxSoundSlot) * 20 + 16);
    VxSoundSampleRec list[1] = {{nullptr, 0, 0, -1, {0, 0, 0}}};
    SoundLayer() {
        u8* cursor = memory.data();
        EXPECT_EQ(VxSoundInit(&cursor, cursor + memory.size(), 0, 2, 0, 1, list, 0), 1);  // 16 slots
    }
    ~SoundLayer() { VxSoundShutdown(); }
    DsDevice* Device() { return VxSoundGetDirectSound(); }
};

BinkClipDesc TwoTracks(BinkClipDesc d) {
    d.container = "mov";  // keeps the tracks' ids
    d.videoCodec = "rawvideo";
    d.trackCount = 2;
    // Two tones of different pitch, so the level at 440 and at 1000 Hz tells which track is heard.
    d.tracks[0] = {1, 440.0f, 0.5f};
    d.tracks[1] = {2, 1000.0f, 0.5f};
    return d;
}

TEST_F(MoviePlayTest, PlaysTheTrackOfTheLanguageOrElseTheFirstAtTheGivenVolume) {
    SoundLayer sound;
    ASSERT_NE(sound.Device(), nullptr);
    OpenDevice();
    WriteClip(TwoTracks(Clip(16, 8, 10)));
    // Taken before the first movie; at the end the count must be back here, or a movie has left a
    // sound buffer behind.
    const u32 buffers = DsGetBufferCount(sound.Device());  // the sound layer's own
    struct Case {
        int language;
        f32 volume;
        double hz, level;
        s32 track;
    } cases[] = {{2, 1.0f, 1000, 0.5, 2}, {1, 1.0f, 440, 0.5, 1}, {7, 1.0f, 440, 0.5, 1}, {2, 0.5f, 1000, 0.25, 2}};
    for (const Case& c : cases) {
        VxSetLanguage(c.language);
        double at440 = -1, at1000 = -1;
        s32 track = -1;
        g_onStep = [&] {
            // The -1 marks "not measured yet", so the mix is taken once, at the first callback,
            // when the sound must already be running.
            if (at440 < 0) {
                std::vector<int16_t> out = binktest::Mix(sound.Device(), 4410);
                at440 = binktest::ToneLevel(out, 440);
                at1000 = binktest::ToneLevel(out, 1000);
                track = MovieGetPlayer()->track;
            }
            return MOVIE_CALLBACK_STOP;
        };
        MoviePlay(MOVIE_TAG_NAME, "movies\\intro.pss", MOVIE_TAG_VOLUME, &c.volume, MOVIE_TAG_CALLBACK, StepCallback,
                  MOVIE_TAG_END);
        EXPECT_EQ(track, c.track) << "language " << c.language;
        // The clip's tones have level 0.5, so volume 0.5 gives 0.25. Language 7 has no track and
        // falls back to the first, at 440 Hz.
        EXPECT_NEAR(c.hz == 440 ? at440 : at1000, c.level, 0.03) << "language " << c.language;
        // The other track must be practically absent, which rules out both being played together.
        EXPECT_LT(c.hz == 440 ? at1000 : at440, 0.02) << "language " << c.language;
    }
    EXPECT_EQ(DsGetBufferCount(sound.Device()), buffers) << "the movie's sound goes with it";
}

TEST_F(MoviePlayTest, AnInactiveWindowSilencesTheMovieAndNothingIsDrawn) {
    SoundLayer sound;
    OpenDevice();
    WriteClip(TwoTracks(Clip(16, 8, 30)));
    std::vector<std::string> seen;
    u32 drawsWhileAway = 0, presentsAtLeave = 0;
    g_onStep = [&] {
        // The fixture sets language 1, so the 440 Hz track is the one to listen for. The level is
        // measured at every call, before the state is looked at.
        const double level = binktest::ToneLevel(binktest::Mix(sound.Device(), 1102), 440);
        const u32 drawn = Presents();
        // The number of entries is the state: 0 waits for three frames and leaves the window, 1 to
        // 3 watch it inactive, 4 checks that the sound is back.
        switch (seen.size()) {
        case 0:
            if (drawn < 3) return 0;
            seen.push_back(level > 0.4 ? "loud" : "quiet");
            // Posted and not applied here: the player has to handle its window messages before the
            // next callback for that one to find silence.
            OsPostMessage(VxPc.mainWindow, OS_WM_ACTIVATE, OS_WA_INACTIVE, 0);
            presentsAtLeave = drawn;
            return 0;
        case 1:
        case 2:
        case 3:
            seen.push_back(VxPc.windowActive ? "active" : level < 0.001 ? "silent" : "audible");
            if (seen.size() == 4) {
                // The third inactive callback compares the presents with those at the moment of
                // leaving, before the window is made active again.
                drawsWhileAway = drawn - presentsAtLeave;
                OsPostMessage(VxPc.mainWindow, OS_WM_ACTIVATE, OS_WA_ACTIVE, 0);
            }
            return 0;
        default:
            seen.push_back(level > 0.4 ? "loud" : "quiet");
            return MOVIE_CALLBACK_STOP;
        }
    };
    Play();
    EXPECT_EQ(seen, (std::vector<std::string>{"loud", "silent", "silent", "silent", "loud"}));
    EXPECT_EQ(drawsWhileAway, 0u);
}

TEST(MoviePace, SleepsWhatIsOwedWhateverTheSleepsOverrun) {
    for (u32 oversleep : {0u, 150u, 700u, 2500u}) {
        OsPerfSetFake(1, 1000, 1000000);
        MovieSetSleep(FakeSleep);
        // Drops what the round before still owed or had slept too long, which would shift this
        // round's total.
        MoviePaceReset();
        g_oversleepUs = oversleep;
        g_slept = 0;
        const u32 calls = 2000;
        // Each wait is half the shortest sleep, so the time owed must carry over from call to
        // call; a 1 ms sleep per call would add up to two seconds. With 2500 of oversleep one
        // sleep lasts 3500 microseconds and pays for seven calls.
        for (u32 i = 0; i < calls; ++i) MoviePace(MOVIE_WAIT_US);
        // a second of waits in 500-microsecond pieces: a second of sleep, give or take one sleep
        EXPECT_NEAR((double)g_slept, calls * 500.0, 1000.0 + oversleep) << "oversleep " << oversleep;
        // This test has no fixture to clean up after it, so it puts back the real sleep and clock
        // itself.
        MovieSetSleep(nullptr);
        OsPerfSetFake(0, 0, 0);
        g_oversleepUs = 0;
    }
}

}  // namespace
