/*
 * Plays generated wave files through the music player and compares its global state record with
 * what the stream channels report. A Rig comes first in each test: it starts sound, lends its own
 * switches and sample list to the audio code and resets the player record, and its destructor
 * takes them back. Playback is given time through Settle before channel 1's track name or status
 * is read.
 */
#include "pc/musicplayer.h"

#include "pc/audio.h"
#include "pc/sound_testkit.h"
#include "platform/os/osthread.h"
#include "vx2api/vxcore/vxerror.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace soundtest;

s32 g_channel = -1;
void Hook(s32 channel) { g_channel = channel; }

// Two cut-scene tracks as the music part of the sample list.
struct Rig {
    std::string dir = UseDataDir();
    // Declared before cursor, which is initialised from its data; the sound and audio start-up
    // both receive the cursor by address along with the end of this block.
    std::vector<u8> memory = std::vector<u8>(1 << 20);
    u8* cursor = memory.data();
    VxSoundSampleRec tracks[3] = {{"cut1", 4096, 1, 0, {0, 0, 0}},
                                  {"cut2", 4096, 1, 1, {0, 0, 0}},
                                  {nullptr, 0, 0, -1, {0, 0, 0}}};
    // The audio code is given the addresses of these two, so a test flips a switch by writing the
    // field.
    u32 noSound = 0, noMusic = 0;
    Rig() {
        WriteFile(dir + "cut1.wav", MakeWav({}, StereoPattern(4410)));
        WriteFile(dir + "cut2.wav", MakeWav({}, StereoPattern(4410)));
        u8* end = memory.data() + memory.size();
        EXPECT_EQ(VxSoundStart(&cursor, 16, nullptr, end), 1);
        AudioSetSwitches(&noSound, &noMusic);
        AudioSetSampleList(tracks);
        // Reports are swallowed during this one call, because the configuration file it names is
        // not written by the rig.
        VxReportSetSink([](VxReportKind, const char*) {});
        AudioInit(&cursor, end, "Audio\\none.cfg");
        VxReportSetSink(nullptr);
        MusicPlayerSetChannelHook(Hook);
        // The record is global and outlives a Rig. Without this reset a cut-scene left playing by
        // an earlier test would turn the expected state 12 into 11.
        MusicPlayer = {MUSICPLAYER_IDLE, 0, -1, 0, nullptr, 1.0f, MUSICPLAYER_CUTSCENE_LEVEL};
    }
    ~Rig() {
        // The switches live inside this object, so the audio code must let go of them before they
        // are destroyed.
        AudioSetSwitches(nullptr, nullptr);
        MusicPlayerSetChannelHook(nullptr);
        VxSoundShutdown();
    }
};

TEST(MusicPlayer, CutScenesPlayOnChannelOneOverThePausedMusic) {
    Rig r;
    int owner1 = 0, owner2 = 0;
    g_channel = -1;
    // Mode 1 is neither 12 nor 13, so the player picks the state itself from whether it was idle.
    EXPECT_EQ(MusicPlayerPlay(0, 1, &owner1), 1);
    EXPECT_EQ(MusicPlayer.state, MUSICPLAYER_CUTSCENE);  // started from idle
    EXPECT_EQ(MusicPlayer.cutsceneTrack, 0);
    EXPECT_EQ(MusicPlayer.lastChannel, 1);
    EXPECT_EQ(MusicPlayer.owner, &owner1);
    EXPECT_EQ(g_channel, 1);
    StreamPlayer* p = VxSoundGetStreamPlayer(1);
    Settle(p);
    EXPECT_STREQ(p->currentName, "cut1.wav");
    EXPECT_EQ(VxSoundStreamStatus(1), 1);
    // the music channel is paused and set to 0.8 of the base volume; the
    // request's own volume has no effect on this platform
    EXPECT_EQ(VxSoundGetStreamPlayer(0)->requestedVolume, static_cast<s32>(VxSoundVolumeToAttenuation(static_cast<s32>(16383 * 0.8f))));
    // the second from a busy player replaces the first
    EXPECT_EQ(MusicPlayerPlay(1, 1, &owner2), 1);
    EXPECT_EQ(MusicPlayer.state, MUSICPLAYER_CUTSCENE_OVER_MUSIC);
    Settle(p);
    EXPECT_STREQ(p->currentName, "cut2.wav");
    // A stale owner must not clear its successor: the pointer is dropped only on a match, or when
    // null is passed.
    MusicPlayerForgetOwner(&owner1);
    EXPECT_EQ(MusicPlayer.owner, &owner2);
    MusicPlayerForgetOwner(&owner2);
    EXPECT_EQ(MusicPlayer.owner, nullptr);
    EXPECT_EQ(MusicPlayerPlay(2, 1, &owner1), 0);   // past the list
    EXPECT_EQ(MusicPlayerPlay(-1, 1, &owner1), 0);
    EXPECT_EQ(MusicPlayerPlay(0, 13, &owner1), 1);  // a mode asked for
    EXPECT_EQ(MusicPlayer.state, MUSICPLAYER_MODE_13);
    AudioStopMusic();
    Settle(p);
    EXPECT_EQ(MusicPlayer.state, MUSICPLAYER_IDLE);
    EXPECT_EQ(MusicPlayer.cutsceneTrack, -1);
    // Stopping resets the state and the track but leaves the last channel used.
    EXPECT_EQ(MusicPlayer.lastChannel, 1);
    EXPECT_EQ(VxSoundStreamStatus(1), 0);
    MusicPlayerSetVolume(0.0f);
    EXPECT_EQ(MusicPlayer.musicVolume, 0.0f);
}

TEST(MusicPlayer, SwitchesLeaveTheChannelsAlone) {
    Rig r;
    int owner = 0;
    ASSERT_EQ(MusicPlayerPlay(0, 1, &owner), 1);
    StreamPlayer* p = VxSoundGetStreamPlayer(1);
    Settle(p);
    r.noMusic = 1;
    EXPECT_EQ(MusicPlayerPlay(1, 1, &owner), 0);
    // Returns before it touches a stream while the switch is set, so channel 1 plays on and the
    // state stays 12.
    AudioStopMusic();
    Settle(p);
    EXPECT_EQ(VxSoundStreamStatus(1), 1);
    EXPECT_EQ(MusicPlayer.state, MUSICPLAYER_CUTSCENE);
    r.noMusic = 0;
    // With the music switch cleared again, the sound switch alone has to cause the refusal.
    r.noSound = 1;
    EXPECT_EQ(MusicPlayerPlay(1, 1, &owner), 0);
}

}  // namespace
