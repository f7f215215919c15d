/*
 * Checks the software mixer and its buffer calls by comparing rendered samples with values worked
 * out by hand. Apart from the last test, everything runs on a headless device, where output
 * appears only when the test renders or pumps, so cursors, events and samples are exact. The usual
 * path is to create a buffer, lock, copy and unlock its data, play it, then render and compare.
 * The last test lets SDL's audio thread pull the mix into a file and searches that file for the
 * same signal.
 */
#include "platform/dsound/dsound.h"
#include "testsupport/wait_testkit.h"

#include "platform/os/osthread.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace {

// Derives the block size and byte rate so that they agree with the other fields: stereo 16-bit at
// 44100 gives 2 * 16 / 8 = 4 bytes a frame and 176400 bytes a second.
DsWaveFormat Pcm(uint16_t channels, uint32_t rate, uint16_t bits) {
    uint16_t block = static_cast<uint16_t>(channels * bits / 8);
    return {DS_FORMAT_PCM, channels, rate, rate * block, block, bits, 0};
}

// Owns one headless device per test. Its destructor releases the buffers still held, so tests
// release one themselves only when the order matters.
struct Device {
    DsDevice* dev = nullptr;
    Device() { EXPECT_EQ(DsCreateWithBackend(&dev, DS_BACKEND_HEADLESS), DS_OK); }
    ~Device() { DsRelease(dev); }
    // The default flags enable each control the tests use; a test of refused controls passes a
    // narrower set. A failed creation is recorded but does not end the test.
    DsBuffer* Make(const DsWaveFormat& f, uint32_t bytes, uint32_t flags = DSBCAPS_CTRLVOLUME |
                   DSBCAPS_CTRLFREQUENCY | DSBCAPS_CTRLPAN | DSBCAPS_CTRLPOSITIONNOTIFY | DSBCAPS_CTRL3D) {
        DsBufferDesc d{sizeof(DsBufferDesc), flags, bytes, 0, &f};
        DsBuffer* b = nullptr;
        EXPECT_EQ(DsCreateBuffer(dev, &d, &b), DS_OK);
        return b;
    }
    // Locks from offset 0, so data no longer than the buffer fits in the first region and the
    // second is only handed back to the unlock.
    void Fill(DsBuffer* b, const void* data, uint32_t bytes) {
        void* p1; void* p2; uint32_t n1, n2;
        ASSERT_EQ(DsBufferLock(b, 0, bytes, &p1, &n1, &p2, &n2, 0), DS_OK);
        std::memcpy(p1, data, n1);
        ASSERT_EQ(DsBufferUnlock(b, p1, n1, p2, n2), DS_OK);
    }
    // Left samples sit at even indexes and right ones at odd. Each call moves the cursors on, so
    // successive calls return consecutive stretches of sound.
    std::vector<int16_t> Render(uint32_t frames) {
        std::vector<int16_t> out(frames * 2);
        DsMixerRender(dev, out.data(), frames);
        return out;
    }
};

TEST(DsMixer, LoopingStereoSamplePlaysExactlyAndRepeats) {
    Device d;
    std::vector<int16_t> pcm;
    // Left climbs from -15000 to 14700 and right falls from 0 to -693, so a swapped channel or a
    // shift by one frame changes the result.
    for (int i = 0; i < 100; ++i) { pcm.push_back(static_cast<int16_t>(i * 300 - 15000)); pcm.push_back(static_cast<int16_t>(-i * 7)); }
    DsBuffer* b = d.Make(Pcm(2, 44100, 16), 400);
    d.Fill(b, pcm.data(), 400);
    ASSERT_EQ(DsBufferPlay(b, DSBPLAY_LOOPING), DS_OK);
    std::vector<int16_t> out = d.Render(250);
    for (int i = 0; i < 250; ++i) {
        ASSERT_EQ(out[2 * i], pcm[2 * (i % 100)]) << i;
        ASSERT_EQ(out[2 * i + 1], pcm[2 * (i % 100) + 1]) << i;
    }
    uint32_t status = 0;
    DsBufferGetStatus(b, &status);
    EXPECT_EQ(status, DSBSTATUS_PLAYING | DSBSTATUS_LOOPING);
    uint32_t play, write;
    DsBufferGetCurrentPosition(b, &play, &write);
    // 250 frames through a 100-frame loop end at frame 50, and the cursor counts bytes: 50 * 4 =
    // 200.
    EXPECT_EQ(play, 50u * 4);
}

TEST(DsMixer, Mono8BitAtHalfRateIsInterpolatedAndEndsOnce) {
    Device d;
    uint8_t pcm[4] = {128, 128 + 64, 128, 128 - 64};  // 0, 16384, 0, -16384
    DsBuffer* b = d.Make(Pcm(1, 22050, 8), 4);
    d.Fill(b, pcm, 4);
    OsEvent* stop = OsEventCreate(0, 0, "stop");
    DsPositionNotify n{DSBPN_OFFSETSTOP, stop};
    ASSERT_EQ(DsBufferSetNotificationPositions(b, 1, &n), DS_OK);
    DsBufferPlay(b, 0);
    std::vector<int16_t> out = d.Render(12);
    // At half the output rate the cursor moves half a sample per frame, so odd frames are
    // midpoints: (0 + 16384) / 2 = 8192. Four samples last eight frames, and the rest is silence.
    const int16_t want[12] = {0, 8192, 16384, 8192, 0, -8192, -16384, -8192, 0, 0, 0, 0};
    for (int i = 0; i < 12; ++i) {
        EXPECT_EQ(out[2 * i], want[i]) << i;
        EXPECT_EQ(out[2 * i + 1], want[i]) << i;
    }
    // Starts nonzero so that the 0 below must have come from the call.
    uint32_t status = 1;
    DsBufferGetStatus(b, &status);
    EXPECT_EQ(status, 0u);
    // A zero timeout only polls. Running off the end counts as a stop for the notification.
    EXPECT_EQ(OsEventWait(stop, 0), 0);
    // The buffer goes first because its notification refers to the event.
    DsBufferRelease(b);
    OsEventDestroy(stop);
}

TEST(DsMixer, VolumePanAndFrequencyScaleTheOutput) {
    Device d;
    std::vector<int16_t> pcm(200, 10000);
    DsBuffer* b = d.Make(Pcm(1, 44100, 16), 400);
    d.Fill(b, pcm.data(), 400);
    DsBufferSetVolume(b, -600);
    DsBufferSetPan(b, DSBPAN_RIGHT);
    DsBufferPlay(b, DSBPLAY_LOOPING);
    std::vector<int16_t> out = d.Render(10);
    EXPECT_EQ(out[0], 0);
    // -600 is -6 dB, a gain of 10^(-6/20) = 10^-0.3, so about 5012; full right pan leaves that
    // side otherwise unchanged. The tolerance covers rounding.
    EXPECT_NEAR(out[1], 10000 * std::pow(10.0, -0.3), 1.0);
    // doubling the frequency plays the 200 frames in 100
    DsBufferSetVolume(b, 0);
    DsBufferSetPan(b, 0);
    DsBufferSetFrequency(b, 88200);
    // The first render moved the cursor, so it is rewound before measuring: 50 output frames at
    // double speed cover 100 mono frames, or 200 bytes.
    DsBufferSetCurrentPosition(b, 0);
    d.Render(50);
    uint32_t play;
    DsBufferGetCurrentPosition(b, &play, nullptr);
    EXPECT_EQ(play, 100u * 2);
    uint32_t hz;
    DsBufferGetFrequency(b, &hz);
    EXPECT_EQ(hz, 88200u);
    DsBufferSetFrequency(b, DSBFREQUENCY_ORIGINAL);
    DsBufferGetFrequency(b, &hz);
    // Setting 0 reads back as the format's own rate, not as 0.
    EXPECT_EQ(hz, 44100u);
}

TEST(DsMixer, NotificationsFireWhenTheCursorReachesThem) {
    Device d;
    const uint32_t size = 1600;  // 400 frames of stereo 16-bit
    DsBuffer* b = d.Make(Pcm(2, 44100, 16), size);
    OsEvent* ev[4];
    DsPositionNotify n[4];
    for (int i = 0; i < 4; ++i) {
        ev[i] = OsEventCreate(0, 0, "q");
        // Byte offsets 0, 400, 800 and 1200, which are frames 0, 100, 200 and 300.
        n[i] = {size / 4 * i, ev[i]};
    }
    ASSERT_EQ(DsBufferSetNotificationPositions(b, 4, n), DS_OK);
    DsBufferPlay(b, DSBPLAY_LOOPING);
    // 25 frames at a time: a quarter is 100 frames
    std::string fired;
    for (int step = 1; step <= 20; ++step) {
        d.Render(25);
        // A successful wait must also consume the signal, or an event would be recorded again at
        // every later step. Starting at offset 0 does not fire event 0; only wrapping back to it
        // does.
        for (int i = 0; i < 4; ++i)
            if (OsEventWait(ev[i], 0) == 0) fired += std::to_string(step) + ":" + std::to_string(i) + " ";
    }
    // 1/4 at 100 frames, 1/2 at 200, 3/4 at 300, 0 at 400 (the wrap), 1/4 again at 500
    EXPECT_EQ(fired, "4:1 8:2 12:3 16:0 20:1 ");
    // positions must lie inside the buffer and not be changed while playing
    DsPositionNotify bad{size, ev[0]};
    // The playing state is checked before the offset, so the same bad entry gives a different
    // error once the buffer is stopped. An offset equal to the size is already outside.
    EXPECT_EQ(DsBufferSetNotificationPositions(b, 1, &bad), DSERR_INVALIDCALL);
    DsBufferStop(b);
    EXPECT_EQ(DsBufferSetNotificationPositions(b, 1, &bad), DSERR_INVALIDPARAM);
    DsBufferRelease(b);
    for (OsEvent* e : ev) OsEventDestroy(e);
}

TEST(DsBuffer, LockGivesTwoRegionsAcrossTheEnd) {
    Device d;
    DsBuffer* b = d.Make(Pcm(1, 44100, 16), 16);
    void* p1; void* p2; uint32_t n1, n2;
    // From byte 12 of 16, four bytes reach the end and the other four continue at the start.
    ASSERT_EQ(DsBufferLock(b, 12, 8, &p1, &n1, &p2, &n2, 0), DS_OK);
    EXPECT_EQ(n1, 4u);
    EXPECT_EQ(n2, 4u);
    // The refused lock must leave the pointers and sizes alone, since the copies below still use
    // them.
    EXPECT_EQ(DsBufferLock(b, 0, 2, &p1, &n1, &p2, &n2, 0), DSERR_INVALIDCALL);  // one lock at a time
    int16_t a[2] = {1, 2}, c[2] = {3, 4};
    std::memcpy(p1, a, 4);
    std::memcpy(p2, c, 4);
    // A pointer the lock did not hand out is refused and the lock stays held, so the correct
    // unlock can follow.
    EXPECT_EQ(DsBufferUnlock(b, c, 4, nullptr, 0), DSERR_INVALIDPARAM);
    ASSERT_EQ(DsBufferUnlock(b, p1, n1, p2, n2), DS_OK);
    DsBufferPlay(b, DSBPLAY_LOOPING);
    std::vector<int16_t> out = d.Render(8);
    // The wrapped part lands in frames 0 and 1, the first part in 6 and 7; frames never written
    // are silent.
    const int16_t want[8] = {3, 4, 0, 0, 0, 0, 1, 2};
    for (int i = 0; i < 8; ++i) EXPECT_EQ(out[2 * i], want[i]) << i;
    // out of range
    EXPECT_EQ(DsBufferLock(b, 16, 2, &p1, &n1, &p2, &n2, 0), DSERR_INVALIDPARAM);
    EXPECT_EQ(DsBufferLock(b, 0, 17, &p1, &n1, &p2, &n2, 0), DSERR_INVALIDPARAM);
    // The length fits the buffer, but 8 + 16 passes the end and there is nowhere to return the
    // second region.
    EXPECT_EQ(DsBufferLock(b, 8, 16, &p1, &n1, nullptr, nullptr, 0), DSERR_INVALIDPARAM);
}

TEST(DsBuffer, DuplicatesShareDataAndKeepTheirOwnCursor) {
    Device d;
    int16_t pcm[4] = {100, 200, 300, 400};
    DsBuffer* a = d.Make(Pcm(1, 44100, 16), 8);
    d.Fill(a, pcm, 8);
    DsBuffer* b = nullptr;
    ASSERT_EQ(DsDuplicateBuffer(d.dev, a, &b), DS_OK);
    DsBufferPlay(a, DSBPLAY_LOOPING);
    d.Render(2);
    DsBufferPlay(b, DSBPLAY_LOOPING);
    std::vector<int16_t> out = d.Render(2);
    // The original is two frames ahead when the duplicate starts at 0, and the mixer adds them
    // sample by sample.
    EXPECT_EQ(out[0], 300 + 100);
    EXPECT_EQ(out[2], 400 + 200);
    DsBufferRelease(a);  // the duplicate keeps the data alive
    out = d.Render(1);
    EXPECT_EQ(out[0], 300);
    // The released original no longer counts, although its data lives on through the duplicate.
    EXPECT_EQ(DsGetBufferCount(d.dev), 1u);
}

TEST(DsBuffer, LostBuffersRefuseUntilRestoredAndComeBackSilent) {
    Device d;
    std::vector<int16_t> pcm(8, 1234);
    DsBuffer* b = d.Make(Pcm(1, 44100, 16), 16);
    d.Fill(b, pcm.data(), 16);
    DsBufferPlay(b, DSBPLAY_LOOPING);
    DsDeviceLoseBuffers(d.dev);
    uint32_t status = 0;
    DsBufferGetStatus(b, &status);
    // Exact equality: losing the buffer also clears the playing and looping bits.
    EXPECT_EQ(status, DSBSTATUS_BUFFERLOST);
    void* p1; void* p2; uint32_t n1, n2;
    EXPECT_EQ(DsBufferLock(b, 0, 16, &p1, &n1, &p2, &n2, 0), DSERR_BUFFERLOST);
    EXPECT_EQ(DsBufferPlay(b, 0), DSERR_BUFFERLOST);
    ASSERT_EQ(DsBufferRestore(b), DS_OK);
    ASSERT_EQ(DsBufferPlay(b, DSBPLAY_LOOPING), DS_OK);
    // Restoring brings back the storage but not the 1234 samples, so a caller has to fill the
    // buffer again.
    EXPECT_EQ(d.Render(4)[0], 0);
}

TEST(DsBuffer, RefusesWhatItCannotPlayOrControl) {
    Device d;
    struct Case { DsWaveFormat f; uint32_t bytes; DsResult want; };
    const Case cases[] = {
        {Pcm(1, 44100, 16), 2, DSERR_INVALIDPARAM},        // below the minimum size
        {Pcm(3, 44100, 16), 64, DSERR_INVALIDPARAM},       // three channels
        {Pcm(1, 44100, 24), 64, DSERR_INVALIDPARAM},       // 24 bits
        {{3, 1, 44100, 88200, 2, 16, 0}, 64, DSERR_INVALIDPARAM},  // not PCM
        {{1, 2, 44100, 0, 2, 16, 0}, 64, DSERR_INVALIDPARAM},      // block does not match
        {Pcm(1, 50, 16), 64, DSERR_INVALIDPARAM},          // rate below 100 Hz
        {Pcm(2, 48000, 16), 6, DS_OK},                     // cut to whole blocks
    };
    for (const Case& c : cases) {
        DsBufferDesc desc{sizeof(DsBufferDesc), DSBCAPS_CTRLVOLUME, c.bytes, 0, &c.f};
        DsBuffer* b = nullptr;
        EXPECT_EQ(DsCreateBuffer(d.dev, &desc, &b), c.want) << c.f.channels << " " << c.f.bitsPerSample;
        if (b) {
            uint32_t size = 0;
            DsBufferGetSize(b, &size);
            // Only the last row creates a buffer: 6 bytes with 4-byte blocks are cut to 4.
            EXPECT_EQ(size, 4u);
        }
    }
    DsBuffer* v = d.Make(Pcm(1, 44100, 16), 64, DSBCAPS_CTRLVOLUME);
    EXPECT_EQ(DsBufferSetVolume(v, 1), DSERR_INVALIDPARAM);
    EXPECT_EQ(DsBufferSetVolume(v, -10001), DSERR_INVALIDPARAM);
    EXPECT_EQ(DsBufferSetFrequency(v, 22050), DSERR_CONTROLUNAVAIL);
    // Centre pan is a valid value, so it is the missing control flag that causes the refusal.
    EXPECT_EQ(DsBufferSetPan(v, 0), DSERR_CONTROLUNAVAIL);
    Ds3DBuffer* s = nullptr;
    EXPECT_EQ(DsBufferGet3D(v, &s), DSERR_CONTROLUNAVAIL);
    DsBuffer* f = d.Make(Pcm(1, 44100, 16), 64, DSBCAPS_CTRLFREQUENCY);
    EXPECT_EQ(DsBufferSetFrequency(f, 99), DSERR_INVALIDPARAM);
    EXPECT_EQ(DsBufferSetFrequency(f, 200001), DSERR_INVALIDPARAM);
    EXPECT_EQ(DsCreateBuffer(d.dev, nullptr, &v), DSERR_INVALIDPARAM);
}

TEST(DsListener, DeferredPositionsWaitForTheCommit) {
    Device d;
    DsBufferDesc pd{sizeof(DsBufferDesc), DSBCAPS_PRIMARYBUFFER | DSBCAPS_CTRL3D, 0, 0, nullptr};
    DsBuffer* primary = nullptr;
    ASSERT_EQ(DsCreateBuffer(d.dev, &pd, &primary), DS_OK);
    DsWaveFormat out = Pcm(2, 44100, 16);
    ASSERT_EQ(DsBufferSetFormat(primary, &out), DS_OK);
    DsWaveFormat got{};
    DsBufferGetFormat(primary, &got);
    EXPECT_EQ(got.avgBytesPerSec, 176400u);
    DsListener* l = nullptr;
    ASSERT_EQ(DsBufferGetListener(primary, &l), DS_OK);
    // With no rolloff, distance does not reduce the level, so the checks below see direction
    // alone. The setting is deferred and needs the commit.
    DsListenerSetRolloffFactor(l, 0.0f, DS3D_DEFERRED);
    DsListenerCommitDeferred(l);

    // Identical samples make the expected level independent of the cursor.
    std::vector<int16_t> pcm(16, 8000);
    DsBuffer* b = d.Make(Pcm(1, 44100, 16), 32);
    d.Fill(b, pcm.data(), 32);
    Ds3DBuffer* s = nullptr;
    ASSERT_EQ(DsBufferGet3D(b, &s), DS_OK);
    Ds3DSetMode(s, DS3DMODE_HEADRELATIVE, DS3D_IMMEDIATE);
    Ds3DSetPosition(s, 0, 0, 5, DS3D_IMMEDIATE);  // straight ahead
    DsBufferPlay(b, DSBPLAY_LOOPING);
    std::vector<int16_t> o = d.Render(1);
    EXPECT_EQ(o[0], 8000);
    EXPECT_EQ(o[1], 8000);
    Ds3DSetPosition(s, 5, 0, 0, DS3D_DEFERRED);  // hard right, not yet
    o = d.Render(1);
    EXPECT_EQ(o[0], 8000);
    // The listener's commit also applies the pending position of the buffer.
    DsListenerCommitDeferred(l);
    o = d.Render(1);
    EXPECT_EQ(o[0], 0);
    EXPECT_EQ(o[1], 8000);
    DsListenerRelease(l);
}

TEST(DsHeadless, PumpRendersWhatTheFakeClockAllows) {
    // The fake counter is installed before the device exists, so the device never mixes real and
    // fake times. It ticks a million times a second.
    OsPerfSetFake(1, 1000, 1000000);
    Device d;
    std::vector<int16_t> pcm(64, 500);
    DsBuffer* b = d.Make(Pcm(2, 44100, 16), 128);
    d.Fill(b, pcm.data(), 128);
    DsBufferPlay(b, DSBPLAY_LOOPING);
    EXPECT_EQ(DsHeadlessPump(d.dev), 0u);
    OsPerfAdvance(10000);  // 10 ms
    // 44100 * 0.010 = 441 frames. The 15 microseconds that follow are about 0.66 of a frame, so
    // nothing is due.
    EXPECT_EQ(DsHeadlessPump(d.dev), 441u);
    OsPerfAdvance(15);  // less than a frame
    EXPECT_EQ(DsHeadlessPump(d.dev), 0u);
    std::vector<int16_t> out(1000);
    EXPECT_EQ(DsHeadlessTakeOutput(d.dev, out.data(), 500), 441u);
    // Index 880 is the left sample of frame 440, the last one taken.
    EXPECT_EQ(out[880], 500);
    OsPerfSetFake(0, 0, 0);
}

// The real backend through SDL's disk driver: what the mixer produces is
// written to a file in real time.
TEST(DsSdl, DiskDriverFileHoldsTheMixedSignal) {
    std::string path = ::testing::TempDir() + "dsound_disk.raw";
    // A file left by an earlier run could satisfy the size check below at once.
    std::remove(path.c_str());
    // Both variables must be set before the device is created, because SDL reads them when it
    // opens audio.
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", path.c_str(), 1);
    DsDevice* dev = nullptr;
    ASSERT_EQ(DsCreateWithBackend(&dev, DS_BACKEND_SDL), DS_OK);
    EXPECT_EQ(DsGetBackend(dev), DS_BACKEND_SDL);
    DsWaveFormat f = Pcm(2, 44100, 16);
    DsBufferDesc desc{sizeof(DsBufferDesc), DSBCAPS_CTRLVOLUME, 400, 0, &f};
    DsBuffer* b = nullptr;
    ASSERT_EQ(DsCreateBuffer(dev, &desc, &b), DS_OK);
    std::vector<int16_t> pcm;
    // The constant right channel marks the start of the ramp, whose first left sample is 0 and
    // would otherwise look like silence.
    for (int i = 0; i < 100; ++i) { pcm.push_back(static_cast<int16_t>(i * 100)); pcm.push_back(-1000); }
    void* p1; void* p2; uint32_t n1, n2;
    ASSERT_EQ(DsBufferLock(b, 0, 400, &p1, &n1, &p2, &n2, 0), DS_OK);
    std::memcpy(p1, pcm.data(), 400);
    DsBufferUnlock(b, p1, n1, p2, n2);
    DsBufferPlay(b, DSBPLAY_LOOPING);
    // SDL's disk driver writes the mix as it plays: wait for enough of it.
    EXPECT_TRUE(testsupport::WaitUntil([&] {
        std::error_code ec;
        // On an error file_size returns the largest value, which would pass the comparison, so the
        // error code has to be checked too. The target is 8192 frames of 4 bytes.
        return std::filesystem::file_size(path, ec) >= 8192 * 4 && !ec;
    }));
    // Releasing the device ends playback before the file is read.
    DsRelease(dev);
    unsetenv("SDL_AUDIODRIVER");
    unsetenv("SDL_DISKAUDIOFILE");

    FILE* fp = std::fopen(path.c_str(), "rb");
    ASSERT_NE(fp, nullptr);
    std::vector<int16_t> got(44100 * 2);
    size_t frames = std::fread(got.data(), 4, 44100, fp);
    std::fclose(fp);
    ASSERT_GE(frames, 1024u);
    // silence until the buffer started, then the ramp over and over
    size_t k = 0;
    while (k < frames && got[2 * k + 1] == 0 && got[2 * k] == 0) ++k;
    // Requires more than five full passes of the ramp after the leading silence.
    ASSERT_LT(k + 500, frames);
    size_t matched = 0;
    for (size_t i = k; i < frames; ++i)
        matched += got[2 * i] == pcm[2 * ((i - k) % 100)] && got[2 * i + 1] == -1000;
    // Every frame from the start must match in phase, so one dropped or repeated frame spoils the
    // count.
    EXPECT_EQ(matched, frames - k);
}

}  // namespace
