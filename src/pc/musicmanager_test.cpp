#include "pc/musicmanager.h"

#include "pc/audio.h"
#include "pc/sound_testkit.h"
#include "platform/os/osthread.h"
#include "vx2api/vxcore/vxerror.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

using namespace soundtest;

int g_warnings = 0;
void Count(VxReportKind, const char*) { ++g_warnings; }

const char* kMusicCfg =
    "; music of the levels\n"
    "GLOBALATTENUATION -6\n"
    "ALBUM Level1\n"
    "ACTION $lang\\music\\fight IDENT Battle LOOP STARTPOINT 0 STARTPOINT 30 STARTPOINT 60 DUCK 0.5 2\n"
    "QUIET music\\calm ATTENUATION 0.5\n"
    "ACTION music\\plain ; a comment ends the track's keywords IDENT NotThis\n"
    "ACTION $LANG\\music\\FIGHT ID Again NOLOOP\n"
    "OVERLAY music\\stinger ATTENUATION -6\n"
    "QUIET music\\calm2 NODUCK\n"
    "ALBUM Level2\n"
    "QUIET music\\calm NOMUSIC music\\hush\n";

// A manager read from a definition in a data folder of the test's own; with
// sound, the layer is started on the stream list as start-up does it.
struct Music {
    std::string dir = UseDataDir();
    std::vector<u8> memory = std::vector<u8>(8 << 20);
    u8* cursor = memory.data();
    MusicManager m;
    bool sound = false;
    Music(const std::string& cfg, bool withSound) : sound(withSound) {
        ::mkdir((dir + "audio").c_str(), 0755);
        ::mkdir((dir + "music").c_str(), 0755);
        ::mkdir((dir + "en").c_str(), 0755);
        ::mkdir((dir + "en/music").c_str(), 0755);
        WriteFile(dir + "audio/music.cfg", std::vector<uint8_t>(cfg.begin(), cfg.end()));
        const char* files[] = {"en/music/fight.wav", "music/calm.wav", "music/plain.wav", "music/stinger.wav",
                               "music/calm2.wav", "music/hush.wav"};
        for (const char* f : files) WriteFile(dir + f, MakeWav({}, StereoPattern(44100)));
        MusicManagerConstruct(&m);
        g_warnings = 0;
        VxReportSetSink(Count);
        EXPECT_EQ(MusicManagerInit(&m, "audio\\music.cfg", "en\\", &cursor, 0), 1);
        if (sound) {
            VxSoundSampleRec* list = nullptr;
            MusicManagerGetStreamList(&m, &list, nullptr);
            u8* end = memory.data() + memory.size();
            EXPECT_EQ(VxSoundStart(&cursor, 80, nullptr, end), 1);
            AudioSetSampleList(list);
            AudioInit(&cursor, end, "Audio\\Audio_ng.cfg");
        }
        VxReportSetSink(nullptr);
    }
    ~Music() {
        if (sound) VxSoundShutdown();
    }
    MusicTrack* Track(int i) { return &m.tracks[i]; }
    // Runs updates of dt until channel c reaches state, at most a few
    // hundred. Before each update both stream threads have run every command
    // they were given, so what an update sees never depends on how fast the
    // machine is.
    bool Until(int c, s32 state, f32 dt = 1e-6f) {
        for (int i = 0; i < 400; ++i) {
            if (m.channels[c].state == state) return true;
            for (s32 ch = 0; ch < 2; ++ch)
                if (!Settle(VxSoundGetStreamPlayer(ch))) return false;
            MusicManagerUpdate(&m, dt);
        }
        return m.channels[c].state == state;
    }
};

TEST(MusicDefinition, ReadsAlbumsTracksAndTheirKeywords) {
    Music mu(kMusicCfg, false);
    MusicManager* m = &mu.m;
    ASSERT_EQ(m->albumCount, 2);
    ASSERT_EQ(m->trackCount, 7);
    EXPECT_NEAR(m->globalAttenuation, 0.501f, 0.001f);
    MusicTrack* fight = mu.Track(0);
    // the folder's backslash is followed by the definition's own
    EXPECT_STREQ(fight->file, "en\\\\music\\fight");
    EXPECT_STREQ(fight->ident, "Battle");
    EXPECT_EQ(fight->flags, MUSIC_TRACK_LOOPING);
    ASSERT_EQ(fight->startCount, 3);
    EXPECT_EQ(fight->startPoints[2], 60.0f);
    EXPECT_EQ(fight->duckLevel, 0.5f);
    EXPECT_EQ(fight->duckTime, 2.0f);
    EXPECT_EQ(mu.Track(1)->attenuation, 0.5f);
    EXPECT_STREQ(mu.Track(2)->ident, "plain");  // nothing after the comment counts
    EXPECT_NEAR(mu.Track(4)->attenuation, 0.501f, 0.001f);
    EXPECT_EQ(mu.Track(5)->flags, MUSIC_TRACK_NODUCK);
    // the same file (case ignored) shares the first track's sample and looping
    EXPECT_EQ(mu.Track(3)->sampleId, fight->sampleId);
    EXPECT_EQ(mu.Track(3)->file, fight->file);  // one text in the pool
    EXPECT_EQ(mu.Track(6)->sampleId, mu.Track(1)->sampleId);
    VxSoundSampleRec* list = nullptr;
    u32 word = 7;
    MusicManagerGetStreamList(m, &list, &word);
    EXPECT_EQ(word, 0u);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list[fight->sampleId].streamFlag, 0u);  // loops
    EXPECT_EQ(list[mu.Track(1)->sampleId].streamFlag, 1u);
    EXPECT_EQ(list[0].kind, MUSIC_DEFAULT_PLAY_WORD);
    int n = 0;
    while (list[n].id != -1) {
        EXPECT_EQ(list[n].id, n);
        ++n;
    }
    EXPECT_EQ(n, 6);  // fight, calm, plain, stinger, calm2, hush: shared files count once
    EXPECT_EQ(mu.Track(6)->altSampleId, 5);
    // albums and handles
    EXPECT_EQ(MusicManagerFindAlbum(m, "level2"), MUSIC_ALBUM_HANDLE_BASE + 1);
    EXPECT_EQ(MusicManagerFindAlbum(m, "none"), 0);
    EXPECT_EQ(MusicManagerSelectAlbum(m, MUSIC_ALBUM_HANDLE_BASE + 2), 0);
    EXPECT_EQ(MusicManagerSelectAlbum(m, 5), 0);
    EXPECT_EQ(m->currentAlbum, &m->albums[0]);
    EXPECT_EQ(MusicManagerFindTrack(m, MUSIC_KIND_ACTION, nullptr), 0);
    EXPECT_EQ(MusicManagerFindTrack(m, MUSIC_KIND_ACTION, "again"), 3);
    EXPECT_EQ(MusicManagerFindTrack(m, MUSIC_KIND_QUIET, "again"), -1);
    EXPECT_EQ(MusicManagerFindTrack(m, 3, nullptr), -1);
    EXPECT_EQ(MusicManagerSelectTrack(m, MUSIC_KIND_ACTION, "Again"), 1);
    EXPECT_EQ(m->albums[0].current[1], mu.Track(3));
    EXPECT_EQ(MusicManagerSetTrack(m, MUSIC_KIND_ACTION, (1 << MUSIC_TRACK_BITS) + 0), 0);  // another album
    EXPECT_EQ(MusicManagerSetTrack(m, MUSIC_KIND_ACTION, 6), 0);  // past the album's six tracks
    EXPECT_EQ(MusicManagerSetTrack(m, MUSIC_KIND_ACTION, -1), 0);
    EXPECT_EQ(m->albums[0].current[1], nullptr);
    EXPECT_EQ(MusicManagerSelectAlbumByName(m, "LEVEL2"), MUSIC_ALBUM_HANDLE_BASE + 1);
    EXPECT_EQ(MusicManagerFindTrack(m, MUSIC_KIND_QUIET, nullptr), (1 << MUSIC_TRACK_BITS) + 0);
    EXPECT_EQ(VxSoundDecibelsToGain(-100.0f), 0.0f);
    EXPECT_EQ(VxSoundDecibelsToGain(3.0f), 1.0f);
}

TEST(MusicDefinition, LimitsOfTheTablesAndThePoolHold) {
    std::string cfg;
    for (int a = 0; a < 520; ++a) {
        cfg += "ALBUM album_number_" + std::to_string(a) + "\n";
        for (int t = 0; t < 4; ++t)
            cfg += "QUIET music\\a_rather_long_track_file_name_" + std::to_string(a * 4 + t) +
                   " INDEX 1 INDEX 2 INDEX 3 INDEX 4\n";
    }
    cfg += "QUIET music\\" + std::string(300, 'x') + "\n";
    Music mu(cfg, false);
    EXPECT_EQ(mu.m.albumCount, MUSIC_MAX_ALBUMS);
    EXPECT_EQ(mu.m.trackCount, MUSIC_MAX_TRACKS);
    EXPECT_EQ(mu.m.startCount, MUSIC_MAX_START_POINTS);
    EXPECT_LE(mu.m.poolEnd - mu.m.poolStart, MUSIC_POOL_SIZE);
    EXPECT_GT(g_warnings, 3);
    // tracks whose texts no longer fit have no file and cannot play
    EXPECT_EQ(mu.m.tracks[MUSIC_MAX_TRACKS - 1].file, nullptr);
    EXPECT_EQ(mu.m.tracks[MUSIC_MAX_TRACKS - 1].sampleId, -1);
    // the packed tables lie behind the used pool, in order
    EXPECT_GE(reinterpret_cast<char*>(mu.m.albums), mu.m.poolEnd);
    EXPECT_GT(reinterpret_cast<char*>(mu.m.tracks), reinterpret_cast<char*>(mu.m.albums));
    EXPECT_EQ(mu.m.albums[1].first, mu.m.tracks + 4);
    EXPECT_EQ(mu.m.tracks[1].startPoints, mu.m.startPoints + 4);
}

TEST(MusicDefinition, WithoutADefinitionNothingPlays) {
    std::vector<u8> memory(1 << 20);
    u8* cursor = memory.data();
    MusicManager m;
    MusicManagerConstruct(&m);
    VxReportSetSink(Count);
    EXPECT_EQ(MusicManagerInit(&m, "audio\\missing.cfg", "", &cursor, 0), 1);
    VxReportSetSink(nullptr);
    EXPECT_EQ(cursor, memory.data());
    EXPECT_EQ(MusicManagerFindAlbum(&m, "x"), 0);
    EXPECT_EQ(MusicManagerPlay(&m, MUSIC_KIND_QUIET), -2);
    EXPECT_EQ(MusicManagerPlay(nullptr, MUSIC_KIND_QUIET), -1);
    EXPECT_EQ(MusicManagerKindStatus(nullptr, -1, nullptr), 0u);
}

TEST(MusicPlayback, CrossfadesPausesAndResumesWhereItStopped) {
    Music mu(kMusicCfg, true);
    MusicManager* m = &mu.m;
    MusicManagerSelectTrack(m, MUSIC_KIND_ACTION, "plain");  // no start points
    ASSERT_EQ(MusicManagerPlay(m, MUSIC_KIND_ACTION), 1);
    EXPECT_EQ(MusicManagerPlay(m, MUSIC_KIND_ACTION), -5);  // already on its way
    ASSERT_TRUE(mu.Until(0, PLAYING));
    EXPECT_EQ(MusicManagerKindStatus(m, MUSIC_KIND_ACTION, nullptr), 4u);
    ASSERT_EQ(MusicManagerPlay(m, MUSIC_KIND_QUIET), 1);
    EXPECT_EQ(m->channels[1].number, 1);
    EXPECT_EQ(m->channels[0].fadeRate, -1.0f);
    EXPECT_EQ(m->channels[1].fadeRate, 1.0f);
    EXPECT_EQ(MusicManagerFading(m), 1);
    ASSERT_TRUE(mu.Until(1, PLAYING));
    for (int i = 0; i < 4; ++i) MusicManagerUpdate(m, 0.25f);
    EXPECT_EQ(MusicManagerFading(m), 0) << "the crossfade has ended";
    EXPECT_EQ(m->channels[0].level, 0.0f);
    EXPECT_EQ(m->channels[0].state, PAUSED);
    u32 kinds[MUSIC_KINDS];
    EXPECT_EQ(MusicManagerKindStatus(m, -1, kinds), 6u);
    EXPECT_EQ(kinds[0], 4u);
    EXPECT_EQ(kinds[1], 2u);
    // played again, the paused channel is resumed and the quiet one fades out
    ASSERT_EQ(MusicManagerPlay(m, MUSIC_KIND_ACTION), 1);
    EXPECT_EQ(m->channels[0].state, PLAYPENDING);
    ASSERT_TRUE(mu.Until(0, PLAYING));
    EXPECT_EQ(VxSoundStreamStatus(0), 1);
    // a soft stop of all fades the playing tracks out over a second, then stops them
    EXPECT_EQ(MusicManagerStop(m, -1, 1), 1);
    MusicManagerUpdate(m, 0.25f);
    EXPECT_EQ(MusicManagerFading(m), 1);
    for (int i = 0; i < 4; ++i) MusicManagerUpdate(m, 0.25f);
    ASSERT_TRUE(mu.Until(0, IDLE));
    ASSERT_TRUE(mu.Until(1, IDLE));
    EXPECT_EQ(m->channels[0].slot[0], nullptr);
}

TEST(MusicPlayback, StartPointsCycleAndAFadedOutTrackIsPreparedAtTheNext) {
    Music mu(kMusicCfg, true);
    MusicManager* m = &mu.m;
    MusicTrack* fight = mu.Track(0);
    EXPECT_EQ(fight->nextStart, 0.0f);
    ASSERT_EQ(MusicManagerPlay(m, MUSIC_KIND_ACTION), 1);  // at 0 s
    EXPECT_EQ(fight->nextStart, 30.0f);
    EXPECT_EQ(m->channels[0].level, 1.0f);
    ASSERT_TRUE(mu.Until(0, PLAYING));
    MusicManagerStop(m, MUSIC_KIND_ACTION, 0);
    ASSERT_TRUE(mu.Until(0, IDLE));
    const f32 want[] = {60.0f, 0.0f, 30.0f, 60.0f};
    for (f32 w : want) {
        ASSERT_EQ(MusicManagerPlay(m, MUSIC_KIND_ACTION), 1);
        EXPECT_EQ(fight->nextStart, w);
        MusicManagerStopAll(m);
        ASSERT_TRUE(mu.Until(0, IDLE));
    }
    // faded out by a crossfade: prepared at its next start point, quiet
    ASSERT_EQ(MusicManagerPlay(m, MUSIC_KIND_ACTION), 1);  // starts at 60, fades in from 0
    EXPECT_EQ(m->channels[0].fadeRate, 1.0f);
    ASSERT_TRUE(mu.Until(0, PLAYING));
    MusicManagerUpdate(m, 1.0f);
    ASSERT_EQ(MusicManagerPlay(m, MUSIC_KIND_QUIET), 1);
    ASSERT_TRUE(mu.Until(1, PLAYING));
    MusicManagerUpdate(m, 1.0f);
    EXPECT_EQ(m->channels[0].state, SEEKING_PENDING);
    EXPECT_EQ(fight->nextStart, 30.0f);
    ASSERT_TRUE(mu.Until(0, PAUSED, 0.01f));
    EXPECT_EQ(VxSoundStreamStatus(0), 0);  // prepared streams report quiet
    // so playing it again starts it afresh, at the start point after that
    ASSERT_EQ(MusicManagerPlay(m, MUSIC_KIND_ACTION), 1);
    EXPECT_EQ(fight->nextStart, 60.0f);
}

TEST(MusicPlayback, AnOverlayReturnsTheChannelToItsBaseTrack) {
    Music mu(kMusicCfg, true);
    MusicManager* m = &mu.m;
    MusicManagerSelectTrack(m, MUSIC_KIND_ACTION, "plain");
    ASSERT_EQ(MusicManagerPlay(m, MUSIC_KIND_ACTION), 1);
    ASSERT_TRUE(mu.Until(0, PLAYING));
    ASSERT_EQ(MusicManagerPlay(m, MUSIC_KIND_QUIET), 1);
    ASSERT_TRUE(mu.Until(1, PLAYING));
    MusicManagerUpdate(m, 1.0f);
    ASSERT_EQ(m->channels[0].state, PAUSED);
    // the overlay takes the paused channel and lies over its base track
    ASSERT_EQ(MusicManagerPlay(m, MUSIC_KIND_OVERLAY), 1);
    EXPECT_EQ(m->channels[0].depth, 1);
    EXPECT_EQ(m->channels[0].level, 1.0f);
    ASSERT_TRUE(mu.Until(0, PLAYING));
    EXPECT_EQ(MusicManagerKindStatus(m, MUSIC_KIND_OVERLAY, nullptr), 4u);
    EXPECT_EQ(MusicManagerPause(m, MUSIC_KIND_OVERLAY), 1);
    EXPECT_EQ(MusicManagerPause(m, MUSIC_KIND_OVERLAY), 0);
    EXPECT_EQ(MusicManagerResume(m, MUSIC_KIND_OVERLAY), 1);
    // its stream ends: back to the base track, prepared with level 0
    VxSoundStreamStop(0);
    ASSERT_TRUE(mu.Until(0, PAUSED, 0.01f));
    EXPECT_EQ(m->channels[0].depth, 0);
    EXPECT_EQ(m->channels[0].level, 0.0f);
    EXPECT_EQ(m->channels[0].slot[0], mu.Track(2));
    EXPECT_EQ(VxSoundStreamStatus(0), 0);  // prepared, not playing
    ASSERT_EQ(MusicManagerPlay(m, MUSIC_KIND_ACTION), 1);
}

TEST(MusicPlayback, DuckingFadesAndVolumes) {
    Music mu(kMusicCfg, true);
    MusicManager* m = &mu.m;
    ASSERT_EQ(MusicManagerPlay(m, MUSIC_KIND_QUIET), 1);  // calm, attenuation 0.5
    ASSERT_TRUE(mu.Until(0, PLAYING));
    MusicManagerUpdate(m, 0.01f);
    EXPECT_NEAR(m->channels[0].volume, 0.501f * 0.5f, 0.001f);
    EXPECT_EQ(MusicManagerGetDuckLevel(), 1.0f);
    // the ducking action track: duck level toward 0.5 at one unit a second
    ASSERT_EQ(MusicManagerPlay(m, MUSIC_KIND_ACTION), 1);
    ASSERT_TRUE(mu.Until(1, PLAYING));
    MusicManagerUpdate(m, 0.25f);
    EXPECT_NEAR(MusicManagerGetDuckLevel(), 0.75f, 1e-5f);
    MusicManagerUpdate(m, 0.5f);
    EXPECT_NEAR(MusicManagerGetDuckLevel(), 0.5f, 1e-5f);
    // the other channel is ducked, the ducking track is not
    EXPECT_NEAR(m->channels[0].volume, 0.501f * 0.5f * m->channels[0].level * 0.5f, 0.001f);
    EXPECT_NEAR(m->channels[1].volume, 0.501f * m->channels[1].level, 0.001f);
    // scripted fades and the master and kind volumes
    MusicManagerSetFade(m, 0.0f, 0.0f);
    MusicManagerUpdate(m, 0.01f);
    EXPECT_EQ(m->channels[1].volume, 0.0f);
    EXPECT_EQ(m->channels[1].lastSent, 0.0f);
    MusicManagerSetFade(m, 1.0f, 2.0f);
    MusicManagerUpdate(m, 1.0f);
    EXPECT_NEAR(m->fadeLevel, 0.5f, 1e-5f);
    EXPECT_EQ(MusicManagerFading(m), 1);
    MusicManagerUpdate(m, 1.5f);
    EXPECT_EQ(m->fadeLevel, 1.0f);
    EXPECT_EQ(MusicManagerFading(m), 0);
    EXPECT_EQ(m->fadeRate, 0.0f);
    MusicManagerSetVolume(m, 3.0f);
    EXPECT_EQ(m->master, 1.0f);
    MusicManagerSetKindVolume(m, MUSIC_KIND_ACTION | MUSIC_KIND_QUIET, -1.0f);
    MusicManagerUpdate(m, 0.01f);
    EXPECT_EQ(m->channels[1].volume, 0.0f);
}

// A gain above 1 (a track attenuation given as a gain) plays at the loudest
// volume the layer has; it never wraps past the table into silence.
TEST(MusicPlayback, AGainAboveOneIsTheLoudestVolume) {
    Music mu("ALBUM Loud\nQUIET music\\calm ATTENUATION 3\n", true);
    MusicManager* m = &mu.m;
    ASSERT_EQ(MusicManagerPlay(m, MUSIC_KIND_QUIET), 1);
    ASSERT_TRUE(mu.Until(0, PLAYING));
    MusicManagerUpdate(m, 0.01f);
    EXPECT_NEAR(m->channels[0].volume, 3.0f, 1e-5f);
    ASSERT_TRUE(Settle(VxSoundGetStreamPlayer(0)));
    const s32 loudest = static_cast<s32>(VxSoundVolumeToAttenuation(16383));
    EXPECT_EQ(VxSoundGetStreamPlayer(0)->requestedVolume, loudest);
    EXPECT_GT(loudest, static_cast<s32>(VxSoundVolumeToAttenuation(8000)));
}

}  // namespace
