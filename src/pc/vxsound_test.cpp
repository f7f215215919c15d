#include "pc/vxsound.h"

#include "pc/pcapi.h"

#include "pc/sound_testkit.h"
#include "platform/os/osthread.h"
#include "vx2api/vxcore/vxerror.h"
#include "vx2api/vxcore/vxtime.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using namespace soundtest;

// A started sound layer on a headless device, with a sample list of its own.
struct Layer {
    std::vector<u8> memory = std::vector<u8>(sizeof(VxSoundSlot) * 80 + 16);
    std::vector<std::string> names;
    std::vector<VxSoundSampleRec> list;
    u16 mask[4] = {0, 0, 0, 0};
    explicit Layer(std::vector<std::pair<std::string, s32>> samples) {
        for (auto& s : samples) names.push_back(s.first);
        for (size_t i = 0; i < samples.size(); ++i)
            list.push_back({names[i].c_str(), VXSOUND_KIND_EFFECT, 0, samples[i].second, {0, 0, 0}});
        list.push_back({nullptr, 0, 0, -1, {0, 0, 0}});
        u8* cursor = memory.data();
        EXPECT_EQ(VxSoundInit(&cursor, cursor + memory.size(), 0, 2, 48, 1, list.data(), 3, 7, 0), 1);
        EXPECT_EQ(VxSoundGetSlotCount(), 64);
        EXPECT_LE(cursor, memory.data() + memory.size());
        VxSoundSetWantedMask(mask, 4);
    }
    ~Layer() { VxSoundShutdown(); }
    void Want(int i) {
        mask[i / 16] |= static_cast<u16>(1u << (i % 16));
        VxSoundRequestSamples();
    }
    // Waits for the loader to have handled every request; then whether
    // sample i is loaded.
    bool Await(int i) {
        if (!testsupport::WaitUntil([] { return VxSoundLoaderCaughtUp() != 0; })) return false;
        return VxSoundGetSlot(i)->loaded != 0;
    }
    std::vector<int16_t> Render(uint32_t frames) {
        std::vector<int16_t> out(frames * 2);
        DsMixerRender(VxSoundGetDirectSound(), out.data(), frames);
        return out;
    }
};

std::string MonoWav(const char* file, int16_t value, uint32_t frames, uint32_t rate = 44100) {
    std::vector<uint8_t> d(frames * 2);
    for (uint32_t k = 0; k < frames; ++k) std::memcpy(&d[k * 2], &value, 2);
    WriteFile(UseDataDir() + file, MakeWav({1, 1, rate, 16}, d));
    return file;
}

TEST(VxSound, VolumeTableMapsTheEngineRange) {
    struct { s32 volume; f32 want; } cases[] = {
        {16383, 0.0f}, {0, -10000.0f}, {16384, -10000.0f}, {-5, -10000.0f},
        {8192, static_cast<f32>(2000.0 * std::log10(8192.0 / 16383.0))},
    };
    Layer l({});
    for (auto& c : cases) EXPECT_NEAR(VxSoundVolumeToAttenuation(c.volume), c.want, 0.01f) << c.volume;
}

TEST(VxSound, SampleNamesBecomeLowerCaseWavFiles) {
    Layer l({{"Audio\\Music\\Engine_l", 0}, {"Quiet", 1}, {"fx_x", 4096}});
    EXPECT_STREQ(VxSoundGetSlot(0)->fileName, "audio\\music\\engine.wav");
    EXPECT_STREQ(VxSoundGetSlot(1)->fileName, "quiet.wav");
    EXPECT_EQ(VxSoundGetSlot(1)->loaded, 1);
    EXPECT_STREQ(VxSoundGetSlot(2)->fileName, "");  // effect samples are loaded, not named
}

TEST(VxSound, DistanceVolumeBetweenNearAndFar) {
    Layer l({});
    struct { f32 nearD, farD, x; s32 want; } cases[] = {
        {2, 15, 2.0f, 10000},   // at near: full
        {2, 15, 15.0f, 0},      // at far: nothing
        {2, 15, 8.5f, 5000},    // half way
        {2, 15, 16.0f, 0},      // beyond far
        {6, 3, 6.0f, 10000},    // far below near is raised to near
        {6, 3, 6.1f, 0},
    };
    for (auto& c : cases) {
        VxSoundSetDistances(c.nearD, c.farD);
        f32 p[3] = {c.x, 0, 0};
        EXPECT_EQ(VxSoundDistanceVolume(p, 10000), c.want) << c.x;
    }
    // the listener matrix moves and turns the world
    VxSoundSetDistances(2, 15);
    VuMtx m = {{0, 0, 1, 0, 0, 1, 0, 0, -1, 0, 0, 0, 100, 0, 0, 1}};
    VxSoundSetListener(&m);
    f32 p[3] = {100, 0, 8.5f};
    EXPECT_EQ(VxSoundDistanceVolume(p, 10000), 5000);
    VxSoundSetListener(nullptr);
}

TEST(VxSound, LoaderLoadsWantedSamplesAndPlaysThemAtTheirVolume) {
    std::string a = MonoWav("vxsound_a.wav", 10000, 1000);
    std::string missing = "vxsound_missing.wav";
    Layer l({{"music", 0}, {a, 4096}, {missing, 4097}});
    l.Want(1);
    l.Want(2);
    ASSERT_TRUE(l.Await(1));
    EXPECT_FALSE(l.Await(2));
    EXPECT_EQ(VxSoundGetSlot(1)->sampleRate, 44100u);
    EXPECT_EQ(VxSoundGetSlot(2)->failed, 1);

    VxSoundPlay(1, 16383);
    std::vector<int16_t> out = l.Render(8);
    EXPECT_NEAR(out[0], 10000 * std::pow(10.0, -600 / 2000.0), 1.0);  // 6 dB below full
    EXPECT_EQ(out[0], out[1]);
    VxSoundPlay(1, 0);  // silent, but a voice of its own
    VxSoundPlay(2, 16383);  // failed sample: nothing
    VxSoundPlay(0, 16383);  // music track: never loaded as a sample
    VxSoundPlay(60, 16383); // outside the list
    EXPECT_EQ(VxSound.voicesInUse, 2);

    // not wanted any more: the loader frees it, the finished voices go
    l.mask[0] = 0;
    l.Render(1000);
    VxSoundRequestSamples();
    EXPECT_FALSE(l.Await(1));
    EXPECT_EQ(VxSound.voicesInUse, 0);
    // a failed sample is not retried until the list is set again
    MonoWav("vxsound_missing.wav", 5, 100);
    l.Want(2);
    EXPECT_FALSE(l.Await(2));  // the loader has seen the request and left it alone
    VxSoundSetSampleList(l.list.data());
    EXPECT_EQ(VxSoundGetSlot(2)->failed, 0);
    VxSoundRequestSamples();
    EXPECT_TRUE(l.Await(2));
    std::remove((UseDataDir() + missing).c_str());
}

TEST(VxSound, PitchSetsTheFrequencyRelativeTo48k) {
    std::string a = MonoWav("vxsound_p22.wav", 1000, 100, 22050);
    Layer l({{a, 4096}});
    l.Want(0);
    ASSERT_TRUE(l.Await(0));
    f32 p[3] = {0, 0, 1};
    VxSoundPlayAt(p, 0, 16383, 0, 4096);
    u32 hz = 0;
    DsBufferGetFrequency(VxSound.voices[0].buffer, &hz);
    EXPECT_EQ(hz, 44100u);  // 22050 x 2
    VxSoundPlayAt(p, 0, 16383, 0, 2048);
    DsBufferGetFrequency(VxSound.voices[1].buffer, &hz);
    EXPECT_EQ(hz, 22050u);
    // one-shot voices are limited to 32
    for (int i = 0; i < 40; ++i) VxSoundPlayAt(p, 0, 16383, 0, 4096);
    EXPECT_EQ(VxSound.voicesInUse, 32);
    // no voice starts while the application is inactive
    VxSoundStopVoices();
    VxPc.windowActive = 0;
    VxSoundPlay(0, 16383);
    EXPECT_EQ(VxSound.voicesInUse, 0);
    VxPc.windowActive = 1;
}

TEST(VxSound, LoopsFollowTheirOwnerAndFadeWhenNotRefreshed) {
    std::string a = MonoWav("vxsound_loop.wav", 8000, 500);
    Layer l({{a, 4096}});
    l.Want(0);
    ASSERT_TRUE(l.Await(0));
    f32 owner[3] = {0, 0, 1};
    OsPerfSetFake(1, 0, 1000);  // the refresh stamps follow the test's clock, in milliseconds
    VxSoundRequestSamples();  // the refresh stamp of this frame
    VxSoundPlayLoopAt(owner, 0, 16383, 0, 4096);
    VxSoundPlayLoopAt(owner, 0, 16383, 0, 4096);  // a refresh, not a second voice
    EXPECT_EQ(VxSound.voicesInUse, 1);
    VxSoundVoice* v = &VxSound.voices[VXSOUND_ONESHOT_VOICES];
    ASSERT_NE(v->buffer, nullptr);
    EXPECT_EQ(v->loop, 1u);
    s32 vol = 0;
    DsBufferGetVolume(v->buffer, &vol);
    EXPECT_EQ(vol, -600);

    VxSys.frameTime = 0.5f;
    VxSoundRequestSamples();  // refreshed just now: not stale
    EXPECT_EQ(v->stale, 0);
    OsPerfAdvance(133);
    VxSoundRequestSamples();  // 133 ms: not stale yet
    EXPECT_EQ(v->stale, 0);
    OsPerfAdvance(1);
    VxSoundRequestSamples();  // more than 133 ms: fades by 0.5 s x 35 dB
    EXPECT_EQ(v->stale, 1);
    DsBufferGetVolume(v->buffer, &vol);
    EXPECT_EQ(vol, -1750 - 600);
    // a refresh of a stale loop starts a new voice
    VxSoundPlayLoopAt(owner, 0, 16383, 0, 4096);
    EXPECT_EQ(VxSound.voicesInUse, 2);
    for (int i = 0; i < 4; ++i) VxSoundRequestSamples();  // -1750 x 5 < -7000
    EXPECT_EQ(v->buffer, nullptr);
    VxSys.frameTime = 0.0f;
    OsPerfSetFake(0, 0, 0);
}

}  // namespace

namespace {

using namespace soundtest;

TEST(VxSoundStream, ChannelsStreamTheirTrackFromTheStartTimeAndPauseWithTheApp) {
    std::string dir = UseDataDir();
    WriteFile(dir + "theme.wav", MakeWav({}, StereoPattern(44100)));
    Layer l({{"Theme", 0}, {"Short", 1}});  // stream flag 0: loops
    ASSERT_EQ(VxSoundStartStream(2, 0, 3, 0, 10, 0.5, 6, 100, 1), 1);
    StreamPlayer* p = VxSoundGetStreamPlayer(0);
    Settle(p);
    EXPECT_EQ(p->playFlags, STREAM_PLAY_LOOP);
    EXPECT_EQ(VxSoundStreamStatus(0), 1);
    VxSoundStreamSetVolume(0, 16383);
    std::vector<int16_t> out = l.Render(4);
    EXPECT_EQ(out[0], PatternLeft(22050));
    EXPECT_EQ(out[2], PatternLeft(22051));
    // inactive: voices stop and the streams hold where they are
    VxSoundPause();
    EXPECT_EQ(l.Render(4)[0], 0);
    VxSoundResume();
    EXPECT_EQ(l.Render(4)[0], PatternLeft(22054));
    // prepared (tag 12): opened at the start time, quiet until resumed
    ASSERT_EQ(VxSoundStartStream(2, 2, 3, 0, 12, 1), 1);
    StreamPlayer* q = VxSoundGetStreamPlayer(2);
    Settle(q);
    EXPECT_EQ(q->state, STREAM_PAUSED);
    EXPECT_EQ(VxSoundMusicStatus(1), 0);
    // a track without its file, and a sample outside the list, start nothing
    ASSERT_EQ(VxSoundStartStream(2, 1, 3, 1, 1), 1);
    Settle(q);
    EXPECT_EQ(q->fileState, -1);
    VxReportSetSink([](VxReportKind, const char*) {});
    EXPECT_EQ(VxSoundStreamStart(nullptr), 0);
    VxSoundStreamRequest bad{0, -1, 0, 50, 51, 0, 0, -1, 0.0f};
    EXPECT_EQ(VxSoundStreamStart(&bad), 0);
    VxReportSetSink(nullptr);
    VxSoundStopAll(1);
    EXPECT_EQ(VxSoundStreamStatus(0), 0);
}

TEST(VxSoundStart, SlotsStayInsideTheCallersMemory) {
    std::vector<u8> memory(sizeof(VxSoundSlot) * 10 + 8);
    u8* cursor = memory.data() + 1;
    VxReportSetSink([](VxReportKind, const char*) {});
    ASSERT_EQ(VxSoundInit(&cursor, memory.data() + memory.size(), 0, 2, 100, 4, 5, 77, 0), 1);
    VxReportSetSink(nullptr);
    EXPECT_EQ(VxSoundGetSlotCount(), 10);  // 116 asked for
    EXPECT_LE(cursor, memory.data() + memory.size());
    EXPECT_EQ(reinterpret_cast<uintptr_t>(VxSoundGetSlot(0)) % alignof(VxSoundSlot), 0u);
    EXPECT_EQ(VxSoundInit(&cursor, nullptr, 0, 0), 1);  // started already
    VxSoundShutdown();
}

}  // namespace

namespace {

// The whole path on the real backend: the loader reads the sample, a voice
// plays it, the mixer feeds SDL, whose disk driver writes what it is given.
TEST(VxSoundSdl, ASamplePlaysThroughTheDiskDriver) {
    std::string out = soundtest::TempDir() + "vxsound_disk.raw";
    std::remove(out.c_str());
    setenv("BRINDLEMARK_BACKEND", "sdl", 1);
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", out.c_str(), 1);
    std::string a = MonoWav("vxsound_sdl.wav", 10000, 22050);
    {
        Layer l({{a, 4096}});
        ASSERT_EQ(DsGetBackend(VxSoundGetDirectSound()), DS_BACKEND_SDL);
        l.Want(0);
        ASSERT_TRUE(l.Await(0));
        VxSoundPlay(0, 16383);
        // SDL's disk driver writes the mix as it plays: wait for a quarter second of it.
        EXPECT_TRUE(testsupport::WaitUntil([&] {
            std::error_code ec;
            return std::filesystem::file_size(out, ec) >= 11025 * 4 && !ec;
        }));
    }
    unsetenv("BRINDLEMARK_BACKEND");
    unsetenv("SDL_AUDIODRIVER");
    unsetenv("SDL_DISKAUDIOFILE");
    std::FILE* f = std::fopen(out.c_str(), "rb");
    ASSERT_NE(f, nullptr);
    std::vector<int16_t> got(44100 * 2);
    size_t frames = std::fread(got.data(), 4, 44100, f);
    std::fclose(f);
    const int16_t want = static_cast<int16_t>(std::lround(10000 * std::pow(10.0, -0.3)));
    size_t hits = 0;
    for (size_t i = 0; i < frames; ++i) hits += got[2 * i] == want && got[2 * i + 1] == want;
    EXPECT_GT(hits, 4410u);  // at least 0.1 s of the sample at -6 dB
}

}  // namespace
