// The module base: arguments, commands, queries and the base update.
#include "game/missions/manager/missionmodule.h"

#include <cstring>

#include "game/missions/manager/mission_testkit.h"

namespace {

using namespace missiontest;

// Checks the base module's text parsing, commands, queries and per-frame update by driving a
// module and reading its public fields back. Some tests build a bare module on the stack, which
// starts from the member defaults; others go through Create, so that the creation sequence or a
// scripted class handler takes part. Parsing and commands write fields and flag bits, the update
// derives further flags from progress, and queries read the result. State carries over between the
// steps of a test, so their order matters.
class MissionModuleTest : public MissionTest {};

TEST_F(MissionModuleTest, ArgumentsSetTheirFieldsByKeyOrLiteral) {
    struct Case {
        std::string text;
        f32 time, timeLeft, range, timer, timerStart;
        u32 flagsSet, flagsClear;
        const char* name;
    };
    // The largest finite f32, which the word "max" stores in both timer fields; the comparison is
    // exact.
    const f32 big = 3.4028235e38f;
    const Case cases[] = {
        {"time 5", 5, 5, 0, 1, 1, 0, 0, ""},
        {"TIME=2.5", 2.5f, 2.5f, 0, 1, 1, 0, 0, ""},
        {"range = -12.5", 0, 0, -12.5f, 1, 1, 0, 0, ""},
        // Only the first key of the search order counts, and the name takes
        // the rest of the text, cut to 31 characters.
        {"name Tower range 40 and a long tail after it", 0, 0, 0, 1, 1, 0, 0, "Tower range 40 and a long tail "},
        {"range seven", 0, 0, 0, 1, 1, 0, 0, ""},
        {Literal(MISSION_KEY_TIMER, "max"), 0, 0, 0, big, big, 0, 0, ""},
        {Literal(MISSION_KEY_TIMER, "= 2.5"), 0, 0, 0, 2.5f, 2.5f, 0, 0, ""},
        {Literal(MISSION_KEY_PROTECT), 0, 0, 0, 1, 1, MODULE_PROTECTED, 0, ""},
        {Literal(MISSION_KEY_HIDE), 0, 0, 0, 1, 1, MODULE_HIDDEN, 0, ""},
        {Literal(MISSION_KEY_STOP), 0, 0, 0, 1, 1, MODULE_STOPPED, 0, ""},
        {Literal(MISSION_KEY_KEEP), 0, 0, 0, 1, 1, MODULE_KEPT, 0, ""},
        {Literal(MISSION_KEY_RELEASE_WHEN_FINISHED), 0, 0, 0, 1, 1, MODULE_RELEASE_WHEN_FINISHED, 0, ""},
        {Literal("Process"), 0, 0, 0, 1, 1, 0, MODULE_STOPPED, ""},
        {Literal("Render"), 0, 0, 0, 1, 1, 0, MODULE_HIDDEN, ""},
        {Literal(MISSION_KEY_UNKEEP), 0, 0, 0, 1, 1, 0, MODULE_KEPT, ""},
        {Literal(MISSION_KEY_CLEAR_DONE), 0, 0, 0, 1, 1, 0, MODULE_DONE, ""},
        // A literal no table holds changes nothing; a zero hash reads as none.
        {Literal(0x12345678u, "time 9"), 0, 0, 0, 1, 1, 0, 0, ""},
    };
    for (const Case& c : cases) {
        MissionModule m;
        // The bits start set so that the clearing words have something to clear. PROTECTED starts
        // clear, so its row shows a bit being raised.
        m.flags = MODULE_LIVE | MODULE_STOPPED | MODULE_HIDDEN | MODULE_KEPT | MODULE_DONE;
        const u32 before = m.flags;
        m.ParseArg(c.text.c_str());
        SCOPED_TRACE(c.text);
        EXPECT_EQ(m.time, c.time);
        EXPECT_EQ(m.timeLeft, c.timeLeft);
        EXPECT_EQ(m.range, c.range);
        EXPECT_EQ(m.timer, c.timer);
        EXPECT_EQ(m.timerStart, c.timerStart);
        // Comparing the whole word also catches a change to an unrelated bit. For "Process", 0x41b
        // loses 0x8 and must read 0x413.
        EXPECT_EQ(m.flags, (before | c.flagsSet) & ~c.flagsClear);
        EXPECT_STREQ(m.name, c.name);
    }
    MissionModule tag;
    // "timertag" also contains "time", so the parser must look for the longer key first; otherwise
    // this text would set the time and leave the tag at 0.
    tag.ParseArg("timertag=Race1");
    EXPECT_EQ(tag.timerTag, NameHash("Race1"));
}

TEST_F(MissionModuleTest, StartCopiesTheTimeAgain) {
    MissionModule* m = Create("Clock", {"time 5"});
    ASSERT_TRUE(m);
    EXPECT_EQ(m->time, 5.0f);
    // Parsing "time 5" has already filled both fields, so timeLeft is moved away to make the copy
    // in Start visible.
    m->timeLeft = 1.0f;
    m->Start();
    EXPECT_EQ(m->timeLeft, 5.0f);
}

TEST_F(MissionModuleTest, CommandsTakeTheirOwnVocabularyAndTheClassSeesAWordFirst) {
    MissionModule* m = Create("Cmd");
    ASSERT_TRUE(m);
    const std::string start = Literal(MISSION_KEY_START_TIMER), stop = Literal(MISSION_KEY_STOP);
    m->Command(start.c_str(), 0, 1);
    EXPECT_TRUE(m->flags & MODULE_TIMER_RUNNING);
    // The hash parameter counts only when text is null; with text present, the hash is read from
    // the text itself.
    m->Command(nullptr, MISSION_KEY_STOP, 0);  // no text: the hash given counts
    EXPECT_TRUE(m->flags & MODULE_STOPPED);
    m->Command(Literal("Process").c_str(), 0, 0);
    EXPECT_FALSE(m->flags & MODULE_STOPPED);
    // Plain text has no literal hash and lands in the zero case, where "timertag" is the only key
    // searched for. That is why "time 9" below changes nothing.
    m->Command("timertag Lap", 0, 0);
    EXPECT_EQ(m->timerTag, NameHash("Lap"));
    // The argument-only keys are not commands.
    m->Command(Literal(MISSION_KEY_PROTECT).c_str(), 0, 0);
    m->Command("time 9", 0, 0);
    EXPECT_FALSE(m->flags & MODULE_PROTECTED);
    EXPECT_EQ(m->time, 0.0f);
    // A class that takes the stop word keeps the base from seeing it.
    g_script.classCommand = [](MissionModule*, const char*, u32 hash) { return hash == MISSION_KEY_STOP; };
    // STOPPED was cleared by "Process" above, so it stays clear only if the class handler's true
    // return skips BaseCommand.
    m->Command(stop.c_str(), 0, 0);
    EXPECT_FALSE(m->flags & MODULE_STOPPED);
}

TEST_F(MissionModuleTest, QueriesAnswerTheFirstWordThatMatches) {
    MissionModule m;
    m.flags = MODULE_LIVE | MODULE_DONE;
    m.progress = 0.25f;
    m.doneTime = 3.0f;
    m.value = 7.0f;
    struct Case {
        std::vector<u32> words;
        f32 answer;
    };
    // Each list needs the end marker, because the scan has no length and stops only at a word it
    // knows. In the third row the unknown word is skipped and doneTime answers 3 before DONE could
    // answer 1. With no known word ahead of it, the marker itself returns value, 7.
    const Case cases[] = {
        {{MISSION_QUERY_DONE, MISSION_QUERY_END}, 1.0f},
        {{MISSION_QUERY_RUNNING, MISSION_QUERY_END}, 1.0f},
        {{0x11111111, MISSION_QUERY_DONE_TIME, MISSION_QUERY_DONE, MISSION_QUERY_END}, 3.0f},
        {{MISSION_QUERY_COMPLETE, MISSION_QUERY_END}, 0.25f},
        {{MISSION_QUERY_PROGRESS_E, MISSION_QUERY_END}, 0.25f},
        {{0x11111111, 0x22222222, MISSION_QUERY_END}, 7.0f},
    };
    for (const Case& c : cases) EXPECT_EQ(m.GetValue(c.words.data()), c.answer);
    // A null list answers 0 and does not fall back to value, which is 7 here.
    EXPECT_EQ(m.GetValue(nullptr), 0.0f);
    m.flags |= MODULE_STOPPED;
    const u32 running[] = {MISSION_QUERY_RUNNING, MISSION_QUERY_END};
    EXPECT_EQ(m.GetValue(running), 0.0f);
}

TEST_F(MissionModuleTest, TheBaseUpdateLatchesDoneAndCountsTheTimerDown) {
    MissionModule m;
    m.flags = MODULE_LIVE | MODULE_TIMER_RUNNING;
    // Half a frame step, so one update takes it to 0.01 - 0.02 = -0.01. The next finds it no
    // longer above zero and takes the branch that resets it to 0.
    m.timer = 0.01f;
    GameFrameTime = 0.02f;
    m.Update();
    EXPECT_NEAR(m.timer, -0.01f, 1e-6f);  // it crosses zero and reads negative for a frame
    m.Update();
    EXPECT_EQ(m.timer, 0.0f);

    m.progress = 1.0f;
    m.Update();
    EXPECT_TRUE(m.flags & MODULE_DONE);
    EXPECT_TRUE(m.flags & MODULE_COMPLETE);
    // The update that first sees progress at 1.0 already adds its own frame time.
    EXPECT_NEAR(m.doneTime, 0.02f, 1e-6f);
    // COMPLETE is still set from the previous update, and BaseUpdate raises DONE only when both
    // bits are clear, so clearing DONE alone does not raise it again.
    m.Command(Literal(MISSION_KEY_CLEAR_DONE).c_str(), 0, 1);
    m.Update();
    EXPECT_FALSE(m.flags & MODULE_DONE);  // not raised again while progress stays
    // Falling below 1.0 drops COMPLETE and zeroes doneTime, which lets the next rise raise DONE
    // once more.
    m.progress = 0.5f;
    m.Update();
    EXPECT_FALSE(m.flags & MODULE_COMPLETE);
    EXPECT_EQ(m.doneTime, 0.0f);
    m.progress = 1.0f;
    m.Update();
    EXPECT_TRUE(m.flags & MODULE_DONE);  // it rose again
}

}  // namespace
