#include "pc/streamplayer.h"

#include "pc/sound_testkit.h"
#include "platform/os/osthread.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

namespace {

using namespace soundtest;

struct Rig {
    DsDevice* dev = nullptr;
    StreamPlayer p{};
    std::string dir = UseDataDir();
    Rig() {
        EXPECT_EQ(DsCreateWithBackend(&dev, DS_BACKEND_HEADLESS), DS_OK);
        EXPECT_EQ(StreamPlayerCreate(&p, 6, dev), 1);
    }
    ~Rig() {
        StreamPlayerDestroy(&p);
        DsRelease(dev);
    }
    // Pulls frames through the mixer in steps of 1/16 of the buffer; after
    // each step that crosses a quarter, waits for the thread to handle it.
    std::vector<int16_t> Pull(uint32_t frames) {
        std::vector<int16_t> out;
        const uint32_t bufFrames = p.bufferBytes / p.format.blockAlign;
        const uint32_t step = bufFrames / 16;
        std::vector<int16_t> chunk(step * 2);
        for (uint32_t done = 0; done < frames; done += step) {
            u32 before = StreamPlayerNotifyRounds(&p);
            uint32_t play = 0;
            if (p.buffer) DsBufferGetCurrentPosition(p.buffer, &play, nullptr);
            DsMixerRender(dev, chunk.data(), step);
            out.insert(out.end(), chunk.begin(), chunk.end());
            uint32_t q = p.bufferBytes / 4;
            uint32_t after = (play + step * p.format.blockAlign) % p.bufferBytes;
            bool crossed = __atomic_load_n(&p.state, __ATOMIC_ACQUIRE) == STREAM_PLAYING && (play / q != after / q);
            if (crossed) {
                EXPECT_TRUE(AwaitNotify(&p, before));
            }
        }
        out.resize(frames * 2);
        return out;
    }
};

TEST(StreamPlayer, OneShotPlaysOnceThenSilenceAndStopsItself) {
    Rig r;
    std::string name = "stream_oneshot.wav";
    WriteFile(r.dir + name, MakeWav({}, StereoPattern(44100)));
    ASSERT_EQ(StreamPlayerOpen(&r.p, name.c_str(), 0.0f), 1);
    ASSERT_EQ(StreamPlayerPlay(&r.p, 0), 1);
    Settle(&r.p);
    EXPECT_EQ(StreamPlayerStatus(&r.p), 1);
    std::vector<int16_t> out = r.Pull(44100 * 4);
    for (uint32_t k = 0; k < 44099; ++k) {
        ASSERT_EQ(out[2 * k], PatternLeft(k)) << k;
        ASSERT_EQ(out[2 * k + 1], -PatternLeft(k)) << k;
    }
    for (uint32_t k = 44099; k < 44100 * 3; ++k) ASSERT_EQ(out[2 * k], 0) << k;
    // four refills that found nothing, the last at the end of the buffer
    EXPECT_EQ(__atomic_load_n(&r.p.state, __ATOMIC_ACQUIRE), STREAM_STOPPED);
    EXPECT_EQ(StreamPlayerStatus(&r.p), 0);
}

TEST(StreamPlayer, LoopingFileShorterThanAQuarterRepeatsWithoutGaps) {
    Rig r;
    std::string name = "stream_loop.wav";
    WriteFile(r.dir + name, MakeWav({}, StereoPattern(4410)));  // 0.1 s
    StreamPlayerOpen(&r.p, name.c_str(), 0.0f);
    StreamPlayerPlay(&r.p, STREAM_PLAY_LOOP);
    Settle(&r.p);
    std::vector<int16_t> out = r.Pull(44100 * 5);
    const uint32_t period = 4409;  // the last block is never read
    for (uint32_t k = 0; k < 44100 * 5; ++k) ASSERT_EQ(out[2 * k], PatternLeft(k % period)) << k;
    EXPECT_EQ(StreamPlayerStatus(&r.p), 1);
}

TEST(StreamPlayer, StartTimePauseResumeAndPrepare) {
    Rig r;
    std::string name = "stream_start.wav";
    WriteFile(r.dir + name, MakeWav({}, StereoPattern(44100 * 2)));
    StreamPlayerOpen(&r.p, name.c_str(), 1.5f);
    StreamPlayerPlay(&r.p, 0);
    Settle(&r.p);
    std::vector<int16_t> out = r.Pull(100);
    EXPECT_EQ(out[0], PatternLeft(66150));
    StreamPlayerPause(&r.p);
    Settle(&r.p);
    EXPECT_EQ(__atomic_load_n(&r.p.state, __ATOMIC_ACQUIRE), STREAM_PAUSED);
    EXPECT_EQ(StreamPlayerStatus(&r.p), 1);  // paused after playing still counts as playing
    StreamPlayerResume(&r.p);
    Settle(&r.p);
    EXPECT_EQ(__atomic_load_n(&r.p.state, __ATOMIC_ACQUIRE), STREAM_PLAYING);
    // prepared without playing: quiet until resumed
    StreamPlayerStop(&r.p);
    StreamPlayerOpen(&r.p, name.c_str(), 0.0f);
    StreamPlayerPlay(&r.p, STREAM_PLAY_PREPARE);
    Settle(&r.p);
    EXPECT_EQ(__atomic_load_n(&r.p.state, __ATOMIC_ACQUIRE), STREAM_PAUSED);
    EXPECT_EQ(StreamPlayerStatus(&r.p), 0);
    EXPECT_EQ(r.Pull(10)[0], 0);
    StreamPlayerResume(&r.p);
    Settle(&r.p);
    EXPECT_EQ(r.Pull(10)[2], PatternLeft(1));
    EXPECT_EQ(StreamPlayerStatus(&r.p), 1);
}

TEST(StreamPlayer, AnotherFormatRecreatesTheBufferForFourSeconds) {
    Rig r;
    std::string name = "stream_mono.wav";
    std::vector<uint8_t> mono(22050 * 2, 0);
    WriteFile(r.dir + name, MakeWav({1, 1, 22050, 16}, mono));
    StreamPlayerOpen(&r.p, name.c_str(), 0.0f);
    Settle(&r.p);
    EXPECT_EQ(r.p.fileState, 1);
    EXPECT_EQ(r.p.format.channels, 1);
    EXPECT_EQ(r.p.format.samplesPerSec, 22050u);
    EXPECT_EQ(r.p.bufferBytes, 4u * 22050 * 2);
    // an unplayable file leaves the player without a file; play does nothing
    std::string bad = "stream_bad.wav";
    WriteFile(r.dir + bad, MakeWav({3, 2, 44100, 16}, mono));
    // a second open waits for the thread to take the first name
    StreamPlayerOpen(&r.p, name.c_str(), 0.0f);
    StreamPlayerOpen(&r.p, bad.c_str(), 0.0f);
    StreamPlayerPlay(&r.p, 0);
    Settle(&r.p);
    EXPECT_STREQ(r.p.currentName, bad.c_str());
    EXPECT_EQ(r.p.fileState, -1);
    EXPECT_EQ(StreamPlayerStatus(&r.p), 0);
}

// The hard pause holds the command lock, so the thread cannot take an open's
// name; a second open meanwhile must not wait for it (that was a deadlock of
// the main thread) but replace the name still waiting.
TEST(StreamPlayer, ASecondOpenWhileHardPausedReplacesTheWaitingOne) {
    Rig r;
    std::string first = "stream_first.wav", second = "stream_second.wav";
    WriteFile(r.dir + first, MakeWav({}, StereoPattern(4410)));
    WriteFile(r.dir + second, MakeWav({}, StereoPattern(8820)));
    ASSERT_EQ(StreamPlayerHardPause(&r.p), 1);
    ASSERT_EQ(StreamPlayerOpen(&r.p, first.c_str(), 0.0f), 1);
    testsupport::Signal opened;
    int result = -1;
    std::thread second_open([&] {
        result = StreamPlayerOpen(&r.p, second.c_str(), 0.5f);
        opened.Raise();
    });
    bool returned = opened.WaitFor(1);
    EXPECT_TRUE(returned) << "the second open waited for the paused thread";
    if (returned) second_open.join();
    StreamPlayerPlay(&r.p, 0);
    StreamPlayerHardResume(&r.p);
    if (!returned) second_open.join();
    EXPECT_EQ(result, 1);
    ASSERT_TRUE(Settle(&r.p));
    EXPECT_STREQ(r.p.currentName, second.c_str());
    EXPECT_EQ(r.p.currentStart, 0.5f);
    EXPECT_EQ(__atomic_load_n(&r.p.state, __ATOMIC_ACQUIRE), STREAM_PLAYING);
    // Not paused: opens wait for the thread as before and run in turn.
    ASSERT_EQ(StreamPlayerOpen(&r.p, first.c_str(), 0.0f), 1);
    ASSERT_EQ(StreamPlayerOpen(&r.p, second.c_str(), 0.0f), 1);
    ASSERT_TRUE(Settle(&r.p));
    EXPECT_STREQ(r.p.currentName, second.c_str());
}

TEST(StreamPlayer, RingHoldsEightCommandsAndDropsTheNinth) {
    Rig r;
    ASSERT_EQ(StreamPlayerHardPause(&r.p), 1);  // the thread cannot run commands now
    int accepted = 0;
    for (int i = 0; i < 9; ++i) accepted += StreamPlayerPause(&r.p);
    EXPECT_EQ(accepted, 8);
    EXPECT_EQ(StreamPlayerStatus(&r.p), 2);
    StreamPlayerHardResume(&r.p);
    Settle(&r.p);
    EXPECT_EQ(StreamPlayerStatus(&r.p), 0);
    StreamPlayer none{};
    EXPECT_EQ(StreamPlayerPlay(&none, 0), 0);
    EXPECT_EQ(StreamPlayerStatus(&none), 0);
    StreamPlayer badPreset{};
    EXPECT_EQ(StreamPlayerCreate(&badPreset, 9, r.dev), 0);
    EXPECT_EQ(StreamPlayerPlay(&badPreset, 0), 0);
    StreamPlayerDestroy(&badPreset);
}

}  // namespace
