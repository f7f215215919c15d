// The speech module: triggers, the busy voice channel and its window, a
// line placed in the world, and its answers.
#include "game/missions/modules/missionspeech.h"

#include "game/missions/modules/modules_testkit.h"
#include "game/shell/hudhooks.h"
#include "game/shell/speech.h"

namespace {

using namespace moduletest;

constexpr u32 kSpeech = 0x2f2f9177;
constexpr u32 kOnce = 0x8ecd16a3;
constexpr u32 kDelay = 0x54feba36;
constexpr s32 kBusy = 3;  // the music manager's answer while the speech channel is in use

int g_channel;  // what the voice channel answers
int g_heads;    // speech heads shown

class SpeechTest : public ModuleTest {
protected:
    void SetUp() override {
        ModuleTest::SetUp();
        g_channel = SPEECH_PLAY_STARTED;
        g_heads = 0;
        ShellSoundHooks s{};
        s.musicSelectTrack = [](u32, s32) { return 1; };
        s.musicPlayKind = [](u32) { return g_channel; };
        ShellSetSoundHooks(&s);
        ShellHudHooks h{};
        h.showSpeechHead = [](u16, const VxText*, f32, int) { ++g_heads; };
        ShellSetHudHooks(&h);
        line = SpeechEntry{};
        line.sound = 4;
        line.activeTime = 3.0f;
    }
    MissionSpeech* Line(std::vector<std::string> words = {}) {
        // Each line its own name: messages go to the first live module of a name.
        const std::string name = "Line" + std::to_string(++lines);
        MissionSpeech* s = Create<MissionSpeech>(kSpeech, name.c_str(), words);
        s->line = &line;  // as the "Speech" key finds it in the level's table
        return s;
    }
    SpeechEntry line;
    int lines = 0;
};

TEST_F(SpeechTest, StartPlaysAtTheNextUpdateAndFinishesASecondAfterTheLine) {
    MissionSpeech* s = Line();
    EXPECT_FLOAT_EQ(s->remaining, 10.0f);
    Run(2.0f);
    EXPECT_EQ(g_heads, 0);  // idle until triggered
    EXPECT_EQ(Value(s, {}), 0.0f);
    Send(s, {Key("Start")});
    Frames(1);
    EXPECT_EQ(g_heads, 1);
    EXPECT_EQ(s->playing, 1);
    EXPECT_FLOAT_EQ(Value(s, {}), 3.0f);
    Run(3.9f);
    EXPECT_FALSE(s->flags & MODULE_FINISHED);
    Run(0.2f);
    EXPECT_TRUE(s->flags & MODULE_FINISHED);
    EXPECT_EQ(s->playing, 0);
    // A line without a sound counts as started at once.
    line.sound = (u32)SPEECH_NO_SOUND;
    MissionSpeech* quiet = Line({Key(kDelay, "1")});
    Send(quiet, {Key("Start")});
    Run(0.5f);
    EXPECT_EQ(quiet->playing, 0);
    Run(0.6f);
    EXPECT_EQ(quiet->playing, 1);
}

TEST_F(SpeechTest, ABusyChannelDelaysTheLineUntilItsWindowCloses) {
    g_channel = kBusy;
    MissionSpeech* late = Line();
    Send(late, {Key("Start")});
    Run(3.0f);
    EXPECT_EQ(late->playing, 0);
    g_channel = SPEECH_PLAY_STARTED;
    Frames(1);
    EXPECT_EQ(late->playing, 1);  // free again inside the window

    g_channel = kBusy;
    MissionSpeech* lost = Line();
    Send(lost, {Key("Start")});
    Run(8.0f);
    g_channel = SPEECH_PLAY_STARTED;
    Run(20.0f);
    EXPECT_EQ(lost->playing, 0);  // never played, never finished
    EXPECT_FALSE(lost->flags & MODULE_FINISHED);
}

TEST_F(SpeechTest, TheOnceTriggerTakesItsDelayOnlyTheFirstTime) {
    MissionSpeech* s = Line();
    Send(s, {Key(kOnce, "2")});
    EXPECT_FLOAT_EQ(s->delay, 2.0f);
    Run(1.0f);
    Send(s, {Key(kOnce, "5")});
    EXPECT_FLOAT_EQ(s->delay, 1.0f);  // the delay runs on; the window opens again
    EXPECT_FLOAT_EQ(s->window, 7.5f);
    Run(1.0f);
    EXPECT_EQ(s->playing, 1);
}

TEST_F(SpeechTest, APlacedLineOnlyRunsDownWhileThePlayerIsNear) {
    PlacePlayer(100.0f, 0.0f, 0.0f);
    MissionSpeech* s = Line({Key(0xf65fb7bd, "10"), Key(0xe6139b6b, "20")});
    s->speechFlags |= SPEECH_PLACED;  // as the locator key places it, at the origin
    Send(s, {Key("Start")});
    Run(10.0f);
    EXPECT_EQ(s->playing, 1);  // it started, but its time does not run
    EXPECT_FLOAT_EQ(s->remaining, 3.0f);
    PlacePlayer(5.0f, 0.0f, 5.0f);
    Run(4.5f);
    EXPECT_TRUE(s->flags & MODULE_FINISHED);
}

TEST_F(SpeechTest, AQueryAnswersByItsLastWordOnly) {
    MissionSpeech* s = Line();
    s->progress = 1.0f;
    Frames(2);
    EXPECT_GT(s->doneTime, 0.0f);
    EXPECT_EQ(Value(s, {MISSION_QUERY_DONE_TIME, 0x12345678}), s->value);
    EXPECT_EQ(Value(s, {0x12345678, MISSION_QUERY_DONE_TIME}), s->doneTime);
}

}  // namespace
