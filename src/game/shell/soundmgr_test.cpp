#include "game/shell/soundmgr.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/shell/gamestate.h"
#include "game/shell/levelstate.h"
#include "game/shell/soundmgr_testkit.h"

namespace {

using soundmgrtest::SoundMgrTest;

// The file of the track a kind would play now ("" when none).
std::string TrackOf(u32 kind) {
    MusicManager* m = MusicManagerGetActive();
    s32 handle = MusicFindTrack(kind, nullptr);
    if (!m || handle < 0) return "";
    const MusicAlbum& a = m->albums[handle >> MUSIC_TRACK_BITS];
    const MusicTrack& t = a.first[handle & ((1 << MUSIC_TRACK_BITS) - 1)];
    return t.file ? t.file : "";
}

TEST_F(SoundMgrTest, TheCommandLanguageAppliesItsWordsInOrder) {
    Enter();
    struct Case {
        const char* text;
        s32 state, kind;
        u32 once, inMission;
    };
    const Case cases[] = {
        {"PLAY ACTION STOP", MUSIC_STATE_STOPPED, MUSIC_PLAY_ACTION, 0, 0},
        {"play quiet", MUSIC_STATE_PLAY, MUSIC_PLAY_QUIET, 0, 0},
        {"PLAYONCE Action", MUSIC_STATE_PLAY, MUSIC_PLAY_ACTION, 1, 0},
        {"PLAYONCE nonsense", MUSIC_STATE_PLAY, 0, 1, 0},  // only play once changes
        {"PLAY", MUSIC_STATE_PLAY, 0, 0, 0},               // an operand missing at the end
        {"STOPSOFT", MUSIC_STATE_STOPPED, 0, 0, 0},
        {"bogus INMISSION words", MUSIC_STATE_PLAY, 0, 0, 1},
        {"INMISSION OUTMISSION", MUSIC_STATE_PLAY, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        mgr_->musicStateRequested = MUSIC_STATE_PLAY;
        mgr_->musicKindRequested = 0;
        mgr_->playOnce = mgr_->inMission = 0;
        mgr_->MusicCommand(c.text);
        EXPECT_EQ(mgr_->musicStateRequested, c.state);
        EXPECT_EQ(mgr_->musicKindRequested, c.kind);
        EXPECT_EQ(mgr_->playOnce, c.once);
        EXPECT_EQ(mgr_->inMission, c.inMission);
    }

    mgr_->MusicCommand("HUBHOLDOFF 1.5+0.25");
    EXPECT_FLOAT_EQ(mgr_->hubHoldOff, 1.75f);
    mgr_->MusicCommand("SETFADE");
    EXPECT_EQ(mgr_->musicDuckRequest, 1u);
    EXPECT_FLOAT_EQ(mgr_->musicDuckTimer, SOUND_DUCK_HOLD);
    EXPECT_EQ(mgr_->musicFadeVolume, 0.0f);
    mgr_->MusicCommand("clearfade");
    EXPECT_EQ(mgr_->musicDuckRequest, 0u);
    EXPECT_EQ(mgr_->musicDuckTimer, 0.0f);
    EXPECT_EQ(mgr_->musicFadeVolume, 1.0f);

    // ACTION and QUIET name the album's tracks.
    EXPECT_EQ(TrackOf(MUSIC_KIND_ACTION), "music\\ca");
    mgr_->MusicCommand("ACTION boss QUIET calm");
    EXPECT_EQ(TrackOf(MUSIC_KIND_ACTION), "music\\boss");
    EXPECT_EQ(TrackOf(MUSIC_KIND_QUIET), "music\\calm");
    mgr_->MusicCommand("ACTION nosuch");  // not in the album: no action music
    EXPECT_EQ(TrackOf(MUSIC_KIND_ACTION), "");
}

TEST_F(SoundMgrTest, CommandWordsAreCutToTheirRoom) {
    const char* text = "  abcdefgh\tXY  ";
    const char* cursor = text;
    char word[5];
    EXPECT_STREQ(MusicCommandNextWord(&cursor, word, (int)sizeof word), "abcd");
    EXPECT_STREQ(MusicCommandNextWord(&cursor, word, (int)sizeof word), "XY");
    EXPECT_STREQ(MusicCommandNextWord(&cursor, word, (int)sizeof word), "");
    EXPECT_STREQ(MusicCommandNextWord(&cursor, word, (int)sizeof word), "");
    const char* none = nullptr;
    EXPECT_STREQ(MusicCommandNextWord(&none, word, (int)sizeof word), "");
}

TEST_F(SoundMgrTest, FreeRoamingMusicFollowsTheGabiLevel) {
    Enter();
    struct Case {
        s32 level;
        const char* track;
    };
    for (Case c : {Case{0, "music\\cq"}, Case{1, "music\\ca"}, Case{10, "music\\cq"}, Case{5, "music\\ca"}}) {
        SCOPED_TRACE(c.level);
        GabiLevel(c.level);
        ClearPlaying();
        Frame();
        EXPECT_EQ(Playing(), c.track);
    }
    // An album without quiet music plays its action music at level 0 too.
    Enter("noquiet");
    GabiLevel(0);
    ClearPlaying();
    Frame();
    EXPECT_EQ(Playing(), "music\\nq");
}

TEST_F(SoundMgrTest, NothingFreeRoamingStartsWhileTheHoldIsOn) {
    record_.name = "city";
    mgr_->EnterLevel(&record_, nullptr, nullptr);
    ClearPlaying();
    Frames(3);
    EXPECT_EQ(Playing(), "");
    MusicReleaseHold();
    Frame();
    EXPECT_EQ(Playing(), "music\\cq");
}

TEST_F(SoundMgrTest, AMissionHoldsTheFreeRoamingChoiceOffAfterItEnds) {
    Enter();
    GabiLevel(3);
    mgr_->MusicCommand("INMISSION PLAYONCE QUIET");
    ClearPlaying();
    Frame();  // the mission's music, once
    EXPECT_EQ(Playing(), "music\\cq");
    EXPECT_EQ(mgr_->musicStateRequested, MUSIC_STATE_STOPPED);
    EXPECT_EQ(mgr_->playOnce, 0u);
    ClearPlaying();
    Frames(2);  // stopped: the mission plays nothing more
    EXPECT_EQ(Playing(), "");
    mgr_->MusicCommand("OUTMISSION");
    // 0.4 s at 1/30 s a frame: nothing for the first ten frames.
    Frames(10);
    EXPECT_EQ(Playing(), "");
    EXPECT_GT(mgr_->hubHoldOff, 0.0f);
    Frames(3);
    EXPECT_EQ(mgr_->hubHoldOff, 0.0f);
    EXPECT_EQ(Playing(), "music\\ca");
}

TEST_F(SoundMgrTest, TheAlternateSoundtrackReplacesBothWhenTheAlbumHasOne) {
    Enter();
    mgr_->alternateSoundtrack = 1;
    GabiLevel(0);
    ClearPlaying();
    Frame();
    EXPECT_EQ(Playing(), "music\\alt");
    Enter("noquiet");  // an album without an alternate
    mgr_->alternateSoundtrack = 1;
    ClearPlaying();
    Frame();
    EXPECT_NE(Playing(), "music\\alt");
}

TEST_F(SoundMgrTest, ADuckHoldsForAFifthOfASecondAndRecoversAtTwoASecond) {
    Enter();
    GameFrameTime = 0.0625f;
    Frames(8);  // from the level entry's silence up to full
    EXPECT_EQ(mgr_->effectsDuckVolume, 1.0f);
    EXPECT_EQ(mgr_->musicFadeVolume, 1.0f);
    SoundMgr::Duck(1, 0);
    std::vector<f32> effects, music;
    for (int i = 0; i < 9; ++i) {
        Frame();
        effects.push_back(mgr_->effectsDuckVolume);
        music.push_back(mgr_->musicFadeVolume);
    }
    // Falling while the 0.2 s run (four frames of 1/16 s), then back at 2.0 a second.
    const std::vector<f32> want = {0.875f, 0.75f, 0.625f, 0.5f, 0.625f, 0.75f, 0.875f, 1.0f, 1.0f};
    ASSERT_EQ(effects.size(), want.size());
    for (size_t i = 0; i < want.size(); ++i) EXPECT_FLOAT_EQ(effects[i], want[i]) << i;
    for (f32 m : music) EXPECT_EQ(m, 1.0f);  // the music was not asked

    // A screen that keeps asking holds the music down to silence.
    for (int i = 0; i < 10; ++i) {
        SoundMgr::Duck(0, 1);
        Frame();
    }
    EXPECT_EQ(mgr_->musicFadeVolume, 0.0f);
    EXPECT_EQ(mgr_->effectsDuckVolume, 1.0f);

    // The frame the game becomes paused asks for the next frame's duck.
    g_levelState.paused = 1;
    Frame();
    EXPECT_EQ(mgr_->effectsDuckVolume, 1.0f);
    Frame();
    EXPECT_FLOAT_EQ(mgr_->effectsDuckVolume, 0.875f);
    Frame();  // still paused: asked once only
    EXPECT_FLOAT_EQ(mgr_->effectsDuckVolume, 0.75f);
    g_levelState.paused = 0;

    // No manager: nothing happens.
    SoundMgr* keep = g_soundMgr;
    g_soundMgr = nullptr;
    SoundMgr::Duck(1, 1);
    g_soundMgr = keep;
}

TEST_F(SoundMgrTest, LevelSamplesAreKeptOnceAndUpToSixtyFour) {
    Enter();
    mgr_->InitMenuSounds();
    mgr_->AddLevelSample(-1);
    for (s32 i = 0; i < 70; ++i) {
        mgr_->AddLevelSample(100 + i);
        mgr_->AddLevelSample(100);  // already listed
    }
    EXPECT_EQ(mgr_->levelSampleCount, SOUND_LEVEL_SAMPLES);
    EXPECT_EQ(mgr_->levelSamples[0], 100);
    EXPECT_EQ(mgr_->levelSamples[1], 101);
    EXPECT_EQ(mgr_->levelSamples[63], 163);
}

}  // namespace
