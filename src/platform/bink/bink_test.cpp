/*
 * Writes short synthetic movies into a temporary directory, opens them through the Bink calls and
 * compares what comes back with values computed from formulas. PixelOf derives a colour from frame
 * and position, so copied pictures can be checked byte by byte and FrameShown can tell which frame
 * it is looking at; ToneSample and ToneLevel serve the same purpose for sound. The fixture
 * installs a fake performance counter and a headless sound device, so pacing and mixing advance
 * only when a test asks. The file table, sound system and track choice are library-wide settings,
 * so SetUp resets them before a test body runs.
 */
#include "platform/bink/bink.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "platform/bink/binkclip.h"
#include "platform/bink/bink_testkit.h"
#include "platform/d3d9/d3d9.h"
#include "platform/dsound/dsound.h"
#include "platform/os/osthread.h"

namespace fs = std::filesystem;

namespace {

using binktest::Mix;
using binktest::ToneLevel;

// Every pixel tells its frame, place and a pattern that tests the channels.
uint32_t PixelOf(uint32_t frame, uint32_t x, uint32_t y) {
    // Channels wrap at 256, and frame counts from 0, so movie frame n is painted with n - 1. For
    // frame 1 at (2, 3): red 74 + 11 = 85, green 159 + 7 = 166, blue 6 + 29 = 35, which gives
    // 0xFF55A623.
    uint32_t r = (x * 37 + frame * 11) & 0xFF, g = (y * 53 + frame * 7) & 0xFF, b = (x * y + frame * 29) & 0xFF;
    uint32_t a = 255;
    return a << 24 | r << 16 | g << 8 | b;
}

// Callback for the clip writer: fills a tightly packed picture of w by h pixels, blue byte first,
// so 0xFF55A623 is stored as 23 A6 55 FF.
void Paint(uint32_t frame, uint32_t w, uint32_t h, uint8_t* p, void*) {
    for (uint32_t y = 0; y < h; ++y)
        for (uint32_t x = 0; x < w; ++x, p += 4) {
            uint32_t c = PixelOf(frame, x, y);
            p[0] = (uint8_t)c;
            p[1] = (uint8_t)(c >> 8);
            p[2] = (uint8_t)(c >> 16);
            p[3] = (uint8_t)(c >> 24);
        }
}

class BinkTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id and the test name keep test processes that run side by side out of each
        // other's files; what an earlier run left under the same name is removed first.
        dir_ = fs::temp_directory_path() / ("bink_" + std::to_string(getpid()) + "_" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        // With a million ticks per second, the amounts given to OsPerfAdvance are microseconds.
        OsPerfSetFake(1, 1000, 1000000);
        // A test that stops at a failed ASSERT skips its own cleanup, so the settings are put back
        // here rather than trusted to the test before.
        BinkSetFileIO(nullptr);
        BinkSetSoundSystem(nullptr, nullptr);
        BinkSetSoundTrack(0, nullptr);
    }
    void TearDown() override {
        // The sound system is cleared while the device still exists; releasing the device first
        // would leave its pointer registered with the library.
        BinkSetSoundSystem(nullptr, nullptr);
        if (sound_) DsRelease(sound_);
        OsPerfSetFake(0, 0, 0);
        fs::remove_all(dir_);
    }
    BinkClipDesc Desc(uint32_t w = 40, uint32_t h = 24, uint32_t frames = 6) {
        return BinkClipDefaults(w, h, frames, Paint);
    }
    std::string Write(const BinkClipDesc& d, const char* name = "clip.bik") {
        std::string path = (dir_ / name).string();
        char error[256] = {};
        // ASSERT needs a function that returns void, so a failed write is only recorded here and
        // the path is returned all the same; the caller's open then fails as well.
        EXPECT_EQ(BinkClipWrite(path.c_str(), &d, error), 1) << error;
        return path;
    }
    // Creates the device on first use, registers it and returns it. The fixture owns it. Call this
    // before BinkOpen, because a movie opened without a sound system has nothing to play its track
    // through.
    DsDevice* Sound() {
        if (!sound_) {
            EXPECT_EQ(DsCreateWithBackend(&sound_, DS_BACKEND_HEADLESS), DS_OK);
        }
        EXPECT_EQ(BinkSetSoundSystem(BinkOpenDirectSound, sound_), 1);
        return sound_;
    }
    fs::path dir_;
    DsDevice* sound_ = nullptr;
};

TEST_F(BinkTest, OpensClipsOfEveryContainerWhateverTheirName) {
    struct Case {
        const char* container;
        const char* codec;
        const char* name;
    } cases[] = {
        {"matroska", "ffv1", "a.bik"}, {"nut", "rawvideo", "b.bik"}, {"avi", "rawvideo", "c.pss"},
        {"mov", "rawvideo", "d"},      {"nut", "mpeg4", "e.bik"},     {"avi", "mpeg4", "f.avi.bik"},
    };
    for (const Case& c : cases) {
        // The two mpeg4 cases are lossy, so this test looks at the movie's description and leaves
        // pixels to the tests with exact codecs.
        BinkClipDesc d = Desc(40, 24, 7);
        d.container = c.container;
        d.videoCodec = c.codec;
        std::string path = Write(d, c.name);
        BinkMovie* m = BinkOpen(path.c_str(), 0);
        ASSERT_NE(m, nullptr) << c.container << "/" << c.codec << ": " << BinkGetError();
        EXPECT_EQ(m->width, 40u);
        EXPECT_EQ(m->height, 24u);
        EXPECT_EQ(m->frames, 7u) << c.container << "/" << c.codec;
        EXPECT_EQ(m->frameNum, 1u);
        // Compares the quotient, since containers may state the same rate differently: 30 / 1 and
        // 30000 / 1000 both pass.
        EXPECT_EQ((double)m->frameRate / m->frameRateDiv, 30.0) << c.container;
        EXPECT_EQ(m->trackCount, 0u);
        EXPECT_EQ(m->playingTrack, -1);
        BinkClose(m);
    }
}

// The device format each copy code lays pixels out as.
struct CodeCase {
    uint32_t code;
    D3dFormat format;
    // Bytes per pixel, from which the copy tests derive their pitches.
    uint32_t bytes;
};
const CodeCase kCodes[] = {
    {BINK_COPY_X8R8G8B8, D3DFMT_X8R8G8B8, 4}, {BINK_COPY_A8R8G8B8, D3DFMT_A8R8G8B8, 4},
    {BINK_COPY_X1R5G5B5, D3DFMT_X1R5G5B5, 2}, {BINK_COPY_R5G6B5, D3DFMT_R5G6B5, 2},
    {BINK_COPY_A1R5G5B5, D3DFMT_A1R5G5B5, 2}, {BINK_COPY_A4R4G4B4, D3DFMT_A4R4G4B4, 2},
    {BINK_COPY_R8G8B8, D3DFMT_R8G8B8, 3},
};

// The bytes the device itself writes for a pixel of the format (its writer
// knows every format here but R8G8B8, whose bytes are B, G, R).
std::vector<uint8_t> DeviceBytes(const CodeCase& c, uint32_t argb) {
    std::vector<uint8_t> b(c.bytes);
    if (c.format == D3DFMT_R8G8B8) {
        // Alpha is dropped: 0xFF55A623 becomes 23 A6 55.
        b = {(uint8_t)argb, (uint8_t)(argb >> 8), (uint8_t)(argb >> 16)};
    } else {
        D3dPixelWrite(c.format, b.data(), argb);
    }
    return b;
}

TEST_F(BinkTest, CopiesEveryLayoutWholeAndInRectangles) {
    const uint32_t w = 40, h = 24;
    BinkMovie* m = BinkOpen(Write(Desc(w, h, 3)).c_str(), 0);
    ASSERT_NE(m, nullptr) << BinkGetError();
    BinkNextFrame(m);  // frame 2: a picture that is not the first
    ASSERT_EQ(BinkDoFrame(m), 0);
    // Source corner, size and destination corner. The rectangles are the whole picture, the whole
    // picture moved, the bottom right part (16 + 24 = 40, 8 + 16 = 24) and a single pixel.
    struct Rect {
        uint32_t sx, sy, cw, ch, dx, dy;
    } rects[] = {{0, 0, w, h, 0, 0}, {0, 0, w, h, 3, 2}, {16, 8, 24, 16, 0, 0}, {5, 7, 1, 1, 9, 1}};
    for (const CodeCase& c : kCodes) {
        for (const Rect& r : rects) {
            // Leaves 12 spare bytes after each row and one spare row below, to catch writes past
            // the rectangle. 12 divides by 2, 3 and 4, so the pitch is a whole number of pixels
            // and the check below reaches each byte: the second rectangle at 2 bytes a pixel has a
            // pitch of 43 * 2 + 12 = 98, or 49 pixels.
            const uint32_t pitch = (r.dx + r.cw) * c.bytes + 12, rows = r.dy + r.ch + 1;
            std::vector<uint8_t> buf(pitch * rows, 0xEE);
            ASSERT_EQ(BinkCopyToBufferRect(m, buf.data(), (int32_t)pitch, rows, r.dx, r.dy, r.sx, r.sy, r.cw, r.ch,
                                           c.code | BINK_COPY_ALL),
                      0)
                << "code " << c.code;
            int wrong = 0;
            for (uint32_t y = 0; y < rows; ++y)
                for (uint32_t x = 0; x < pitch / c.bytes; ++x) {
                    const uint8_t* at = buf.data() + y * pitch + x * c.bytes;
                    bool inside = x >= r.dx && x < r.dx + r.cw && y >= r.dy && y < r.dy + r.ch;
                    std::vector<uint8_t> want(c.bytes, 0xEE);
                    // Frame 2 was painted as frame 1. A destination pixel is mapped back to its
                    // source: with the last rectangle, (9, 1) must hold source pixel (5, 7).
                    // Pixels outside keep the 0xEE fill.
                    if (inside) want = DeviceBytes(c, PixelOf(1, r.sx + x - r.dx, r.sy + y - r.dy));
                    // The increment runs only on a mismatch, so wrong counts them all while the
                    // messages stop after three for a rectangle.
                    if (std::memcmp(at, want.data(), c.bytes) != 0 && wrong++ < 3)
                        ADD_FAILURE() << "code " << c.code << " rect " << r.sx << "," << r.sy << " pixel " << x << ","
                                      << y << (inside ? " inside" : " outside");
                }
            EXPECT_EQ(wrong, 0) << "code " << c.code;
        }
    }
    BinkClose(m);
}

TEST_F(BinkTest, RefusesCopiesOutsideThePictureOrTheBuffer) {
    BinkMovie* m = BinkOpen(Write(Desc(40, 24, 2)).c_str(), 0);
    ASSERT_NE(m, nullptr) << BinkGetError();
    std::vector<uint8_t> buf(64 * 4 * 32);
    // The buffer is 64 pixels by 32 rows at 4 bytes a pixel, larger than the 40 by 24 picture, so
    // source and destination limits can be crossed separately.
    const int32_t pitch = 64 * 4;
    // nothing decoded yet
    EXPECT_EQ(BinkCopyToBufferRect(m, buf.data(), pitch, 32, 0, 0, 0, 0, 40, 24, 0), -1);
    ASSERT_EQ(BinkDoFrame(m), 0);
    // The wrapping cases would pass a check that adds in 32 bits: 0xFFFFFFF0 + 32 gives 16, and 8
    // + 0xFFFFFFFC gives 4, both within the width of 40. The destination cases miss by one: 9 + 24
    // = 33 rows of 32, 25 + 40 = 65 pixels of 64, a pitch of 39 pixels for 40.
    struct Case {
        const char* what;
        void* dest;
        int32_t pitch;
        uint32_t destHeight, dx, dy, sx, sy, w, h, flags;
    } cases[] = {
        {"past the right edge", buf.data(), pitch, 32, 0, 0, 1, 0, 40, 24, 0},
        {"past the bottom", buf.data(), pitch, 32, 0, 0, 0, 1, 40, 24, 0},
        {"wrapping source x", buf.data(), pitch, 32, 0, 0, 0xFFFFFFF0u, 0, 32, 24, 0},
        {"wrapping size", buf.data(), pitch, 32, 0, 0, 8, 0, 0xFFFFFFFCu, 24, 0},
        {"empty", buf.data(), pitch, 32, 0, 0, 0, 0, 0, 24, 0},
        {"rows past the buffer", buf.data(), pitch, 32, 0, 9, 0, 0, 40, 24, 0},
        {"pitch too small", buf.data(), 39 * 4, 32, 0, 0, 0, 0, 40, 24, 0},
        {"x past the pitch", buf.data(), pitch, 32, 25, 0, 0, 0, 40, 24, 0},
        {"negative pitch", buf.data(), -pitch, 32, 0, 0, 0, 0, 40, 24, 0},
        {"no buffer", nullptr, pitch, 32, 0, 0, 0, 0, 40, 24, 0},
        {"unknown code", buf.data(), pitch, 32, 0, 0, 0, 0, 40, 24, 7},
        {"code with other flags", buf.data(), pitch, 32, 0, 0, 0, 0, 40, 24, 0x100},
    };
    for (const Case& c : cases)
        EXPECT_EQ(BinkCopyToBufferRect(m, c.dest, c.pitch, c.destHeight, c.dx, c.dy, c.sx, c.sy, c.w, c.h, c.flags), -1)
            << c.what;
    // 24 + 40 = 64 pixels reach exactly the end of the row and 24 rows exactly fill the stated
    // height, so limits that are met but not crossed must be accepted.
    EXPECT_EQ(BinkCopyToBufferRect(m, buf.data(), pitch, 24, 24, 0, 0, 0, 40, 24, 0), 0) << "the largest that fits";
    EXPECT_EQ(BinkCopyToBufferRect(nullptr, buf.data(), pitch, 32, 0, 0, 0, 0, 40, 24, 0), -1);
    BinkClose(m);
}

// The picture of frame k carries k in its first pixel (PixelOf).
uint32_t FrameShown(BinkMovie* m) {
    // Returns the 1-based number of the picture last decoded, or 0 when there is none or no frame
    // below 64 matches. The match is exact, so the clip's codec must keep pixels unchanged, and
    // the picture must be at least two pixels wide.
    std::vector<uint32_t> row(m->width * m->height);
    if (BinkCopyToBufferRect(m, row.data(), (int32_t)m->width * 4, m->height, 0, 0, 0, 0, m->width, m->height,
                             BINK_COPY_A8R8G8B8) != 0)
        return 0;
    // Pixel (1, 0) is compared without its alpha. Its green is 7 * k modulo 256, which differs for
    // each k below 64, so at most one frame can match. For k = 2 the colour is 59, 14, 58 and the
    // result is 3.
    for (uint32_t k = 0; k < 64; ++k)
        if ((row[1] & 0xFFFFFF) == (PixelOf(k, 1, 0) & 0xFFFFFF)) return k + 1;
    return 0;
}

TEST_F(BinkTest, StepsSkipsAndGoesToFrames) {
    for (const char* container : {"matroska", "avi"}) {
        BinkClipDesc d = Desc(16, 8, 9);
        d.container = container;
        d.videoCodec = std::string(container) == "avi" ? "rawvideo" : "ffv1";
        BinkMovie* m = BinkOpen(Write(d).c_str(), 0);
        ASSERT_NE(m, nullptr) << BinkGetError();
        std::vector<uint32_t> shown;
        // Decodes the current frame and records which picture arrived. A failed copy enters the
        // list as 0, so the comparison at the end shows where the sequence went wrong.
        auto show = [&] {
            EXPECT_EQ(BinkDoFrame(m), 0);
            shown.push_back(FrameShown(m));
        };
        show();                                  // 1
        BinkNextFrame(m);
        show();                                  // 2
        show();                                  // 2 again: decoding twice keeps the frame
        BinkNextFrame(m);
        BinkNextFrame(m);
        show();                                  // 4: frame 3 decoded and dropped
        BinkGoto(m, 7, 0);
        show();                                  // 7
        BinkGoto(m, 0, 0);
        show();                                  // 1: back to the start
        BinkGoto(m, 3, 0);
        show();                                  // 3
        BinkGoto(m, 100, 0);
        show();                                  // 9: the last
        BinkNextFrame(m);
        EXPECT_EQ(m->frameNum, 9u) << "never past the count";
        // The default file name is reused for the second container, so the movie is closed before
        // the next round writes over it.
        EXPECT_EQ(shown, (std::vector<uint32_t>{1, 2, 2, 4, 7, 1, 3, 9})) << container;
        BinkClose(m);
    }
}

// BinkDoFrame is not called here: whether a frame is due depends on frameNum and the clock, not on
// what has been decoded.
TEST_F(BinkTest, FramesAreDueAtTheMovieRateByThePerformanceCounter) {
    BinkMovie* m = BinkOpen(Write(Desc(16, 8, 5)).c_str(), 0);  // 30 frames a second
    ASSERT_NE(m, nullptr) << BinkGetError();
    EXPECT_EQ(BinkWait(m), 0) << "the first frame is due at once";
    BinkNextFrame(m);
    EXPECT_EQ(BinkWait(m), 1);
    OsPerfAdvance(33333);
    EXPECT_EQ(BinkWait(m), 1) << "1/30 s is 33,333.3 microseconds";
    OsPerfAdvance(1);
    EXPECT_EQ(BinkWait(m), 0);
    BinkNextFrame(m);
    BinkNextFrame(m);
    // 33,334 + 66,666 = 100,000 microseconds, exactly when frame 4 is due at 3 / 30 s, so a frame
    // counts as due at its very tick.
    OsPerfAdvance(66666);
    EXPECT_EQ(BinkWait(m), 0) << "frame 4 at 100,000 microseconds";
    BinkGoto(m, 2, 0);
    EXPECT_EQ(BinkWait(m), 0) << "a frame gone to is due at once";
    BinkNextFrame(m);
    // Counted from the open, frame 3 would have been due at 66,667 microseconds and the clock
    // stands at 100,000. The answer 1 therefore shows that BinkGoto restarted the count.
    EXPECT_EQ(BinkWait(m), 1);
    OsPerfAdvance(40000);
    EXPECT_EQ(BinkWait(m), 0);
    BinkClose(m);
}

TEST_F(BinkTest, PlaysTheChosenSoundTrackAtItsVolume) {
    BinkClipDesc d = Desc(16, 8, 30);  // one second
    d.container = "mov";
    d.videoCodec = "rawvideo";
    d.trackCount = 2;
    d.tracks[0] = {7, 440.0f, 0.5f};
    d.tracks[1] = {9, 1000.0f, 0.5f};
    d.sampleRate = 22050;  // resampled to the mixer's rate
    d.channels = 1;
    std::string path = Write(d);
    DsDevice* dev = Sound();
    struct Case {
        uint32_t flags;
        std::vector<int32_t> wanted;
        int32_t plays;
        double hz;
    } cases[] = {
        {0, {}, 7, 440},                               // no choice: the first track
        {BINK_OPEN_SNDTRACK, {9}, 9, 1000},
        {BINK_OPEN_SNDTRACK, {3, 7}, 7, 440},          // the first wanted id the file has
        {BINK_OPEN_SNDTRACK, {3}, -1, 0},              // none of them: silence
    };
    for (const Case& c : cases) {
        // The choice applies to the next open, so it has to be made before BinkOpen. The first
        // case sets an empty list but opens without the flag, and the list is then ignored.
        BinkSetSoundTrack((uint32_t)c.wanted.size(), c.wanted.data());
        BinkMovie* m = BinkOpen(path.c_str(), c.flags);
        ASSERT_NE(m, nullptr) << BinkGetError();
        ASSERT_EQ(m->trackCount, 2u);
        EXPECT_EQ(m->trackIds[0], 7);
        EXPECT_EQ(m->trackIds[1], 9);
        EXPECT_EQ(m->playingTrack, c.plays);
        // 4,410 samples are 0.1 s, which holds 44 whole cycles of 440 Hz and 100 of 1000 Hz, so
        // neither tone leaks into the measurement of the other. The four mixes of a case use 0.4 s
        // of the one-second track, so it does not run out.
        std::vector<int16_t> out = Mix(dev, 4410);
        double at440 = ToneLevel(out, 440), at1000 = ToneLevel(out, 1000);
        if (c.hz == 440) {
            EXPECT_NEAR(at440, 0.5, 0.05);
            EXPECT_LT(at1000, 0.02);
        } else if (c.hz == 1000) {
            EXPECT_NEAR(at1000, 0.5, 0.05);
            EXPECT_LT(at440, 0.02);
        } else {
            EXPECT_LT(at440 + at1000, 0.01);
        }
        if (c.plays >= 0) {
            // 16384 / 32768 halves the amplitude, from 0.5 to 0.25.
            BinkSetVolume(m, c.plays, BINK_VOLUME_FULL / 2);  // -6 dB
            EXPECT_NEAR(ToneLevel(Mix(dev, 4410), c.hz), 0.25, 0.03);
            // The id is 8 or 10 here, and the file has only 7 and 9.
            BinkSetVolume(m, c.plays + 1, 0);  // not the track that plays: no change
            EXPECT_NEAR(ToneLevel(Mix(dev, 4410), c.hz), 0.25, 0.03);
            BinkSetVolume(m, c.plays, 0);
            EXPECT_LT(ToneLevel(Mix(dev, 4410), c.hz), 0.001);
        }
        BinkClose(m);
        EXPECT_EQ(DsGetBufferCount(dev), 0u) << "the track's buffer goes with the movie";
    }
}

// The tone BinkClipWrite writes, sample by sample.
int16_t ToneSample(double hz, double amplitude, int64_t i) {
    // Must round as the clip writer does, because the streaming test compares samples for
    // equality. The rate is fixed at 44,100 Hz, so it fits only clips written at that rate.
    return (int16_t)std::lround(std::sin(2.0 * M_PI * hz * (double)i / 44100.0) * amplitude * 32767.0);
}

constexpr uint32_t kWaitMs = 10000;  // a generous bound on the feeder thread

TEST_F(BinkTest, SoundStreamsPastItsBufferFollowsGotoAndEnds) {
    BinkClipDesc d = Desc(16, 8, 75);  // 2.5 seconds at 44,100 Hz: no resampling, so samples come back exactly
    d.trackCount = 1;
    d.tracks[0] = {1, 300.0f, 0.5f};
    std::string path = Write(d);
    DsDevice* dev = Sound();
    BinkMovie* m = BinkOpen(path.c_str(), 0);
    ASSERT_NE(m, nullptr) << BinkGetError();
    // 2 s in chunks of 0.1 s, each heard only after the feeder caught up
    int64_t at = 0, wrong = 0;
    for (int chunk = 0; chunk < 20; ++chunk) {
        std::vector<int16_t> out = Mix(dev, 4410);
        for (uint32_t i = 0; i < 4410; ++i, ++at)
            if (out[2 * i] != ToneSample(300, 0.5, at) || out[2 * i + 1] != out[2 * i]) ++wrong;
        // The feeder runs on its own thread while the mixer is pulled by the test, faster than
        // real time. Without this wait the mixer could overtake the feeder and play data not yet
        // refilled. ASSERT ends the test at the first timeout instead of waiting out the bound for
        // the remaining chunks.
        ASSERT_EQ(BinkSoundWaitFed(m, kWaitMs), 1) << "chunk " << chunk;
    }
    EXPECT_EQ(wrong, 0) << "samples that differ from the track";
    // to frame 46 (1.5 s): the sound restarts there
    BinkGoto(m, 46, 0);
    // Frame 46 starts at 45 / 30 = 1.5 s, which is sample 66,150. There is no wait before this
    // mix, so the new sound must be in place when BinkGoto returns.
    std::vector<int16_t> out = Mix(dev, 4410);
    wrong = 0;
    for (uint32_t i = 0; i < 4410; ++i)
        if (out[2 * i] != ToneSample(300, 0.5, 66150 + i)) ++wrong;
    EXPECT_EQ(wrong, 0) << "after the go-to";
    ASSERT_EQ(BinkSoundWaitFed(m, kWaitMs), 1);
    // the rest of the track, then silence, and the buffer stops
    at = 66150 + 4410;
    wrong = 0;
    int chunk = 0;
    // From sample 70,560 to the end at 110,250 there are 39,690 samples, or 9 chunks of 4,410. The
    // wait at the end of a pass also covers the feeder stopping the track, so the playing count is
    // settled when it is tested here; the limit of 20 ends the loop if the track does not stop.
    for (; chunk < 20 && DsGetPlayingCount(dev) > 0; ++chunk) {
        std::vector<int16_t> out = Mix(dev, 4410);
        for (uint32_t i = 0; i < 4410; ++i, ++at)
            if (out[2 * i] != (at < 110250 ? ToneSample(300, 0.5, at) : 0)) ++wrong;
        ASSERT_EQ(BinkSoundWaitFed(m, kWaitMs), 1) << "chunk " << chunk;
    }
    EXPECT_EQ(wrong, 0) << "samples that differ from the track's end and the silence after it";
    EXPECT_EQ(chunk, 9) << "the 0.9 s left of the track, in chunks of 0.1 s";
    EXPECT_EQ(DsGetPlayingCount(dev), 0u) << "stopped after its last sample";
    BinkClose(m);
}

TEST_F(BinkTest, RefusesWhatItCannotPlayWithAReason) {
    std::string garbage = (dir_ / "garbage.bik").string();
    {
        std::ofstream f(garbage, std::ios::binary);
        // A fixed seed gives the same bytes in each run, so a failure can be repeated.
        std::mt19937 rng(7);
        for (int i = 0; i < 5000; ++i) f.put((char)(rng() & 0xFF));
    }
    std::string empty = (dir_ / "empty.bik").string();
    std::ofstream(empty).close();
    // Four pixels over the limit gives the 4100 in the expected message; a height of 2 keeps the
    // file small.
    BinkClipDesc wide = Desc(BINK_MAX_DIMENSION + 4, 2, 1);
    wide.container = "nut";
    wide.videoCodec = "rawvideo";
    std::string tooWide = Write(wide, "wide.bik");
    BinkClipDesc soundOnly = Desc(8, 8, 0);  // a picture stream without pictures, and sound
    soundOnly.trackCount = 1;
    soundOnly.tracks[0] = {1, 440, 0.5f};
    soundOnly.container = "avi";
    soundOnly.videoCodec = "rawvideo";
    std::string noFrames = Write(soundOnly, "noframes.bik");
    struct Case {
        std::string name;
        const char* reason;
    } cases[] = {
        {(dir_ / "missing.bik").string(), "no such file"},
        {garbage, "not a movie"},
        {empty, "not a movie"},
        {tooWide, "picture of 4100 x 2"},
        {noFrames, "no frames"},
        {"", "no name"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(BinkOpen(c.name.c_str(), 0), nullptr) << c.name;
        // The reason only has to occur somewhere in the text, so the library may add details
        // around it.
        EXPECT_NE(std::string(BinkGetError()).find(c.reason), std::string::npos) << BinkGetError();
    }
    EXPECT_EQ(BinkOpen(nullptr, 0), nullptr);
}

TEST_F(BinkTest, AMovieCannotMakeTheLibraryReadOtherFiles) {
    // The clip named by the lists exists and can be played, so a refusal below cannot come from a
    // missing target. FFmpeg recognises such lists by their content, whatever the extension, and
    // would open the files they name.
    std::string clip = Write(Desc(16, 8, 3), "real.mkv");
    struct Case {
        const char* name;
        std::string text;
    } cases[] = {
        {"list.bik", "#EXTM3U\n#EXT-X-TARGETDURATION:1\n#EXTINF:1.0,\n" + clip + "\n#EXT-X-ENDLIST\n"},
        {"relative.bik", "#EXTM3U\n#EXT-X-TARGETDURATION:1\n#EXTINF:1.0,\nreal.mkv\n#EXT-X-ENDLIST\n"},
        {"concat.bik", "ffconcat version 1.0\nfile real.mkv\n"},
        {"absolute.bik", "ffconcat version 1.0\nfile '" + clip + "'\n"},
    };
    for (const Case& c : cases) {
        std::string path = (dir_ / c.name).string();
        // The temporary stream is closed at the end of this statement, so the text is on disk
        // before the open.
        std::ofstream(path) << c.text;
        BinkMovie* m = BinkOpen(path.c_str(), 0);
        EXPECT_EQ(m, nullptr) << c.name << " played what it names";
        // In the expected case m is null, which BinkClose accepts.
        BinkClose(m);
    }
}

// Cuts the file to a share of its bytes.
void Truncate(const std::string& path, double share) {
    // Keeps the front of the file, so headers written there survive the cut.
    fs::resize_file(path, (uintmax_t)((double)fs::file_size(path) * share));
}

TEST_F(BinkTest, AFileThatEndsEarlyEndsAtItsLastPicture) {
    BinkClipDesc d = Desc(32, 16, 20);
    d.container = "avi";  // its header announces the count
    d.videoCodec = "rawvideo";
    std::string path = Write(d);
    Truncate(path, 0.5);
    BinkMovie* m = BinkOpen(path.c_str(), 0);
    ASSERT_NE(m, nullptr) << BinkGetError();
    // At the open the count is still the announced one; it drops only once decoding meets the end.
    EXPECT_EQ(m->frames, 20u);
    uint32_t steps = 0, last = 0;
    for (; steps < 40; ++steps) {
        ASSERT_EQ(BinkDoFrame(m), 0);
        uint32_t shown = FrameShown(m);
        EXPECT_GE(shown, last);
        last = shown;
        // The count is read again after BinkDoFrame, which may just have lowered it. A copy taken
        // before the loop would keep it stepping until the limit of 40.
        if (m->frameNum == m->frames) break;
        BinkNextFrame(m);
    }
    EXPECT_LT(m->frames, 20u) << "the count is lowered to what the file holds";
    EXPECT_GT(m->frames, 5u);
    EXPECT_EQ(last, m->frames - 1) << "the last picture is the one before the missing frame";
    BinkClose(m);
}

// A movie held in memory, read through the file table.
struct MemoryFile {
    // Points at g_memory and does not own it, so the vector must stay unchanged while a movie is
    // open.
    const std::vector<char>* bytes;
    int64_t at;
};
// The table holds plain function pointers, and only lambdas without captures convert to those, so
// the bytes and the open counter are globals.
std::vector<char> g_memory;
int g_memoryOpens;

TEST_F(BinkTest, ReadsThroughTheFileTableItIsGiven) {
    std::string path = Write(Desc(16, 8, 4));
    std::ifstream f(path, std::ios::binary);
    g_memory.assign(std::istreambuf_iterator<char>(f), {});
    // With the host file gone, a successful open can only have read from memory.
    fs::remove(path);
    g_memoryOpens = 0;
    BinkFileIO io{};
    io.open = [](const char* name) -> void* {
        // Only this exact spelling is accepted, so the name must reach the table unchanged,
        // backslash included.
        if (std::string(name) != "MOVIES\\ONE.BIK") return nullptr;
        ++g_memoryOpens;
        return new MemoryFile{&g_memory, 0};
    };
    io.read = [](void* file, void* buffer, int count) {
        MemoryFile* m = static_cast<MemoryFile*>(file);
        // Shortens a read at the end: with 100 bytes left, a request for 400 returns 100 and the
        // next returns 0. The difference cannot go negative, because seek refuses positions past
        // the size.
        int64_t n = std::min<int64_t>(count, (int64_t)m->bytes->size() - m->at);
        std::memcpy(buffer, m->bytes->data() + m->at, (size_t)n);
        m->at += n;
        return (int)n;
    };
    io.seek = [](void* file, int64_t offset, int origin) -> int64_t {
        MemoryFile* m = static_cast<MemoryFile*>(file);
        int64_t base = origin == 1 ? m->at : origin == 2 ? (int64_t)m->bytes->size() : 0;
        // The end itself is a valid position, from which reads return 0. A refused seek leaves the
        // position as it was.
        if (base + offset < 0 || base + offset > (int64_t)m->bytes->size()) return -1;
        return m->at = base + offset;
    };
    io.close = [](void* file) { delete static_cast<MemoryFile*>(file); };
    BinkSetFileIO(&io);
    BinkMovie* m = BinkOpen("MOVIES\\ONE.BIK", 0);
    ASSERT_NE(m, nullptr) << BinkGetError();
    EXPECT_EQ(m->frames, 4u);
    BinkNextFrame(m);
    BinkNextFrame(m);
    ASSERT_EQ(BinkDoFrame(m), 0);
    EXPECT_EQ(FrameShown(m), 3u);
    BinkClose(m);
    EXPECT_GE(g_memoryOpens, 1);
    EXPECT_EQ(BinkOpen(path.c_str(), 0), nullptr) << "host names are not read while a table is set";
    // The table is a local of this test, so it is unset before it goes out of scope.
    BinkSetFileIO(nullptr);
}

// Damaged copies of a clip: every one is refused or plays to its end, with
// every copy refused or inside its buffer (the sanitizers watch).
TEST_F(BinkTest, DamagedMoviesNeverReadOrWriteOutOfBounds) {
    BinkClipDesc d = Desc(24, 16, 6);
    d.trackCount = 1;
    d.tracks[0] = {1, 440, 0.5f};
    std::string path = Write(d);
    std::ifstream f(path, std::ios::binary);
    std::vector<char> clean((std::istreambuf_iterator<char>(f)), {});
    // With a sound system set, the damaged sound track is opened and played too, not just the
    // pictures.
    Sound();
    std::mt19937 rng(1234);
    int opened = 0;
    for (int round = 0; round < 60; ++round) {
        // Starts from the clean bytes each round, so damage does not add up.
        std::vector<char> bytes = clean;
        int flips = 1 + (int)(rng() % 8);
        for (int i = 0; i < flips; ++i) bytes[rng() % bytes.size()] = (char)(rng() & 0xFF);
        // Every tenth round also cuts the file at a random length, possibly to nothing.
        if (round % 10 == 9) bytes.resize(rng() % bytes.size());
        std::string damaged = (dir_ / ("damaged" + std::to_string(round) + ".bik")).string();
        std::ofstream(damaged, std::ios::binary).write(bytes.data(), (std::streamsize)bytes.size());
        BinkMovie* m = BinkOpen(damaged.c_str(), 0);
        if (!m) {
            EXPECT_NE(BinkGetError()[0], 0);
            continue;
        }
        ++opened;
        // Checked before the buffer is sized by these values; at the limit, 4096 * 4096 * 4 bytes
        // make 64 MiB.
        ASSERT_LE(m->width, BINK_MAX_DIMENSION);
        ASSERT_LE(m->height, BINK_MAX_DIMENSION);
        std::vector<uint8_t> buf((size_t)m->width * m->height * 4);
        // A damaged header may announce up to BINK_MAX_FRAMES frames, so the steps are limited.
        for (uint32_t step = 0; step < 64; ++step) {
            // The result is ignored: a frame that fails to decode is acceptable here, and the
            // copies that follow must cope with whatever picture there is, or none.
            BinkDoFrame(m);
            for (const CodeCase& c : kCodes)
                BinkCopyToBufferRect(m, buf.data(), (int32_t)(m->width * c.bytes), m->height, 0, 0, 0, 0, m->width,
                                     m->height, c.code);
            if (m->frameNum >= m->frames) break;
            BinkNextFrame(m);
        }
        BinkClose(m);
    }
    // Guards against a run in which nearly all copies are refused at the open and the decoding and
    // copying above are hardly reached.
    EXPECT_GT(opened, 10) << "most damage leaves a playable movie";
}

}  // namespace
