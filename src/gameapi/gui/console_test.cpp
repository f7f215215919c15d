// The console: lines and their ring, show thresholds, log files, the pad,
// the pane, the warning hook and the halt screen, on the main thread and
// raised from a worker.
#include "gameapi/gui/gui_testkit.h"

#include <atomic>
#include <thread>

#include "platform/os/osthread.h"

namespace {

// Adds file reading and update records to the GUI fixture. The base fixture resets the one console
// around each test, so channel numbers start afresh.
class ConsoleTest : public GuiTest {
protected:
    void TearDown() override {
        // The hook is taken out before the base teardown, so that no later test inherits a
        // function that ends its halt screen.
        ConsoleSetHaltFrameHook(nullptr);
        GuiTest::TearDown();
    }
    Console& con() { return TheConsole(); }
    // The record holds the address of the caller's pad pointer, so that variable must outlive the
    // record.
    static EditorUpdateArgs Args(VxPad** pad, f32 dt = kGuiTestFrame) { return EditorUpdateArgs{dt, 0, pad, 1}; }
    // A file of the data folder, its name matched without regard to case as
    // the file layer matches it.
    std::string ReadFile(const std::string& name) {
        // A missing file and an empty one both give an empty string, so comparing with "" also
        // holds before the log has been created.
        for (const auto& e : std::filesystem::directory_iterator(dir_)) {
            if (VxStrICmp(e.path().filename().string().c_str(), name.c_str()) != 0) continue;
            std::ifstream in(e.path(), std::ios::binary);
            return std::string((std::istreambuf_iterator<char>(in)), {});
        }
        return "";
    }
};

TEST_F(ConsoleTest, LongMessagesSplitIntoLinesOf63) {
    int ch = ConsoleOpenChannel("Test");
    ASSERT_EQ(ch, 1);  // "Messages" is channel 0
    std::string hundred(100, 'x');
    // The running alphabet makes neighbouring characters differ, so a cut one character off would
    // show in the comparison.
    for (int i = 0; i < 100; ++i) hundred[i] = (char)('a' + i % 26);
    ConsoleMessage(ch, kConsoleNote, "%s", hundred.c_str());
    std::vector<std::string> lines = ConsoleLines(ch);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], hundred.substr(0, 63));
    EXPECT_EQ(lines[1], hundred.substr(63));
    EXPECT_EQ(lines[1].size(), 37u);

    // Formatted text is cut at 127 characters: three lines.
    ConsoleMessage(ch, kConsoleNote, "%s%s", hundred.c_str(), hundred.c_str());
    lines = ConsoleLines(ch);
    // 200 characters are cut to 127, which is 63 + 63 + 1; with the two earlier lines that makes
    // five, the last a single character.
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_EQ(lines[4].size(), 1u);
    EXPECT_EQ(con().channels[ch].writeIndex, 5);
}

TEST_F(ConsoleTest, TheRingKeepsTheNewestTwentyAndThePaneShowsThemNewestAtTheBottom) {
    int ch = ConsoleOpenChannel("Ring");
    for (int i = 1; i <= 21; ++i) ConsoleMessage(ch, kConsoleNote, "line %d", i);
    std::vector<std::string> lines = ConsoleLines(ch);
    ASSERT_EQ(lines.size(), 20u);
    EXPECT_EQ(lines.front(), "line 2");
    EXPECT_EQ(lines.back(), "line 21");
    EXPECT_STREQ(con().channels[ch].lines[0], "line 21");  // the first line was overwritten

    // Notes stay under the show threshold, so the channel is chosen and the console opened by
    // hand.
    con().currentChannel = ch;
    ConsoleSetVisible(kConsoleFull);
    ConsoleDraw();
    // Pane, tabs: the pane is the viewport less 30 (448 - 30); 20 lines of 10.
    std::vector<GuiPrint> body;
    for (const GuiPrint& p : Recorder().prints)
        if (p.text.rfind("line ", 0) == 0) body.push_back(p);
    ASSERT_EQ(body.size(), 20u);
    EXPECT_EQ(body[0].text, "line 21");
    // The newest line sits one font height (10) above the pane's foot at 418, and the baseline (8)
    // is added: it prints at y = 416.
    EXPECT_FLOAT_EQ(body[0].y, 418.0f - 10.0f + 8.0f);
    EXPECT_EQ(body[19].text, "line 2");
    EXPECT_GT(body[0].y, body[19].y);
    EXPECT_EQ(con().channels[ch].unseen, 0);
    // Tabs along the pane's foot, one per open channel; the current one lit.
    ASSERT_GE(Recorder().rects.size(), 3u);
    EXPECT_FLOAT_EQ(Recorder().rects[0].y, 418.0f);
    EXPECT_EQ(Recorder().rects[0].colour, 0x70404040u);
    EXPECT_EQ(Recorder().rects[1].colour, 0x70808080u);
    // The second tab begins one unit after the first one's width.
    EXPECT_FLOAT_EQ(Recorder().rects[1].x, Recorder().rects[0].w + 1.0f);
}

TEST_F(ConsoleTest, ShowThresholdsDecideWhatBringsTheConsoleUp) {
    // "_NOCONSOLE" hides the console and raises the default threshold; it
    // shows nothing then, but a channel opened afterwards keeps the higher
    // threshold when the console is made visible again.
    struct Case {
        const char* what;
        bool noConsole;
        bool messages;  // on "Messages"
        u32 level;
        bool shows;
    };
    // A level equal to the threshold is enough: a warning shows on a channel with the default
    // 0x10000. "Messages" lets a warning pass silently and shows an error, so its threshold is
    // above the one and not above the other.
    const Case cases[] = {
        {"note", false, false, kConsoleNote, false},
        {"warning", false, false, kConsoleWarning, true},
        {"warning on Messages", false, true, kConsoleWarning, false},
        {"error on Messages", false, true, kConsoleError, true},
        {"warning after _NOCONSOLE", true, false, kConsoleWarning, false},
        {"error after _NOCONSOLE", true, false, kConsoleError, true},
    };
    for (const Case& c : cases) {
        // Mode, default threshold and channels carry over between cases unless they are reset.
        con().Reset();
        if (c.noConsole) {
            ConsoleSetVisible(0);
            // This must come before the channel is opened, because a channel takes the default
            // threshold at opening.
            ConsoleSetDefaultLevel(kConsoleError);
        }
        int ch = c.messages ? 0 : ConsoleOpenChannel("Other");
        if (c.noConsole) {
            // Both bits together give 0x30000, above the channel's 0x20000, so it is the hidden
            // state and not the threshold that holds this message back.
            ConsoleMessage(ch, kConsoleError | kConsoleWarning, "hidden");
            EXPECT_EQ(con().displayMode, kConsoleHidden) << c.what;
            EXPECT_EQ(con().channels[ch].threshold, kConsoleError);
            ConsoleSetVisible(1);
            // The mode is set back to hidden so that the next check sees only what the message
            // itself does.
            con().displayMode = kConsoleHidden;
        }
        ConsoleMessage(ch, c.level, "%s", c.what);
        EXPECT_EQ(con().displayMode, c.shows ? kConsoleQuarter : kConsoleHidden) << c.what;
        if (c.shows) {
            EXPECT_EQ(con().currentChannel, ch) << c.what;
        }
        // A flag, not a count: the _NOCONSOLE cases have sent two messages by now and it is still
        // 1. Showing the console does not clear it; drawing the channel does.
        EXPECT_EQ(con().channels[ch].unseen, 1) << c.what;
    }
}

TEST_F(ConsoleTest, ChannelsAreLimitedAndTheirNamesCut) {
    std::string longName(80, 'n');
    EXPECT_EQ(ConsoleOpenChannel(longName.c_str()), 1);
    EXPECT_EQ(std::string(con().channels[1].name), longName.substr(0, 63));
    // Equal names are not merged: each call takes a new slot, 2 to 7, until all eight are used,
    // "Messages" included.
    for (int i = 2; i < kConsoleChannels; ++i) EXPECT_EQ(ConsoleOpenChannel("c"), i);
    EXPECT_EQ(ConsoleOpenChannel("ninth"), -1);
    // The indexes just outside 0 to 7 are ignored; an error on an open channel would have brought
    // the console up.
    ConsoleMessage(-1, kConsoleError, "dropped");
    ConsoleMessage(8, kConsoleError, "dropped");
    EXPECT_EQ(con().displayMode, kConsoleHidden);
    EXPECT_STREQ(con().channels[0].name, "Messages");
}

TEST_F(ConsoleTest, EngineWarningsGoToMessages) {
    // The whole report text goes in, cut into lines like any message.
    VX_WARNING("disk %s is %d%% full", "C", 99);
    // The lines are joined first, since a cut at 63 characters may fall inside the text looked
    // for.
    std::string all;
    for (const std::string& l : ConsoleLines(0)) all += l;
    EXPECT_NE(all.find("VxWarning - "), std::string::npos);
    EXPECT_NE(all.find("disk C is 99% full"), std::string::npos);
    // The text is not read as a format.
    ConsoleWarningHook("100%s done");
    EXPECT_TRUE(ConsoleHas(0, "100%s done"));
    EXPECT_EQ(con().displayMode, kConsoleHidden);
}

TEST_F(ConsoleTest, LogFilesWriteAtTwentyLinesOrAfterFiveSeconds) {
    int ch = ConsoleOpenChannel("Log");
    ASSERT_EQ(ConsoleSetChannelLog(ch, "console_log.txt", kConsoleLogCreate), 1);
    // The refused name leaves the earlier setting in place: the lines below still go to
    // console_log.txt.
    EXPECT_EQ(ConsoleSetChannelLog(ch, "..\\..\\outside.txt", kConsoleLogAppend), 0);
    ConsoleSetLogging(1);
    for (int i = 1; i <= 19; ++i) ConsoleMessage(ch, kConsoleNote, "l%d", i);
    EXPECT_EQ(ReadFile("console_log.txt"), "");
    ConsoleMessage(ch, kConsoleNote, "l20");
    std::string twenty;
    for (int i = 1; i <= 20; ++i) twenty += "l" + std::to_string(i) + "\r\n";
    EXPECT_EQ(ReadFile("console_log.txt"), twenty);
    // The first write turns create into append, so the next one adds to the file instead of
    // emptying it.
    EXPECT_EQ(con().channels[ch].logMode, kConsoleLogAppend);

    // Fewer than twenty wait for the countdown, 5 s of frames.
    ConsoleMessage(ch, kConsoleNote, "late");
    VxPad* pad = pad_;
    EditorUpdateArgs args = Args(&pad);
    // 80 frames of 0.0625 s are exactly 5 s, and nothing is written yet; the 81st frame takes the
    // countdown past its end and writes.
    for (int i = 0; i < 80; ++i) ConsoleUpdate(&args);
    EXPECT_EQ(ReadFile("console_log.txt"), twenty);
    ConsoleUpdate(&args);
    EXPECT_EQ(ReadFile("console_log.txt"), twenty + "late\r\n");
    ConsoleSetLogging(0);
}

TEST_F(ConsoleTest, ShouldersAndTheDPadChangeModeAndChannel) {
    ConsoleOpenChannel("One");
    ConsoleOpenChannel("Two");
    VxPad* pad = pad_;
    EditorUpdateArgs args = Args(&pad);
    struct Step {
        u32 pressed;
        s32 mode, channel;
    };
    // With both shoulders held, 0x4000 and 0x1000 step the mode up and down, 0x2000 and 0x8000 the
    // channel. The repeated rows check the ends: the mode stops at 3 and the channel at 2, the
    // last one open, without wrapping.
    const Step steps[] = {{0x4000, 1, 0}, {0x4000, 2, 0}, {0x4000, 3, 0}, {0x4000, 3, 0}, {0x2000, 3, 1},
                          {0x2000, 3, 2}, {0x2000, 3, 2}, {0x8000, 3, 1}, {0x1000, 2, 1}};
    pad_->buttons = 0x4 | 0x8;
    for (const Step& s : steps) {
        pad_->pressed = s.pressed;
        ConsoleUpdate(&args);
        EXPECT_EQ(con().displayMode, s.mode);
        EXPECT_EQ(con().currentChannel, s.channel);
    }
    pad_->buttons = 0x4;  // one shoulder is not enough
    // With both shoulders this press would take the mode from 2 to 1.
    pad_->pressed = 0x1000;
    ConsoleUpdate(&args);
    EXPECT_EQ(con().displayMode, 2);
    EXPECT_EQ(con().pad, pad_);
}

int g_haltFrames;
// Answers 0 on the first frame and 1 on the second; the counter must be zeroed before each use.
int EndAfterTwoFrames() { return ++g_haltFrames >= 2; }

TEST_F(ConsoleTest, AHaltMessageHaltsOnTheFullScreenConsoleAfterItsLine) {
    g_haltFrames = 0;
    ConsoleSetHaltFrameHook(EndAfterTwoFrames);
    int ch = ConsoleOpenChannel("Fatal");
    ConsoleMessage(ch, kConsoleNote | kConsoleHalt, "stop here");
    EXPECT_EQ(g_haltFrames, 2);
    EXPECT_EQ(con().halted, 1);
    EXPECT_EQ(con().displayMode, kConsoleFull);
    EXPECT_EQ(con().currentChannel, ch);  // the halt bit is above every threshold
    EXPECT_TRUE(ConsoleHas(ch, "stop here"));
    // Each halt frame ends one stage.
    EXPECT_EQ(Recorder().stages, 2);
    bool drew = false;
    for (const GuiPrint& p : Recorder().prints) drew |= (p.text == "stop here");
    EXPECT_TRUE(drew);
    EXPECT_EQ(VxWarningHook, nullptr);  // nothing reports into the console any more
    EXPECT_EQ(VxErrorHook, nullptr);
}

TEST_F(ConsoleTest, AHaltRaisedOnAWorkerIsServedOnTheMainThread) {
    g_haltFrames = 0;
    // Static because the hook is a plain function pointer, so its lambda cannot capture a local.
    static uint64_t haltThread;
    haltThread = 0;
    ConsoleSetHaltFrameHook([] {
        haltThread = OsThreadCurrentId();
        return 1;
    });
    int ch = ConsoleOpenChannel("Loader");
    std::atomic<int> returned{0};
    std::thread worker([&] {
        ConsoleMessage(ch, kConsoleError | kConsoleHalt, "level file broken");
        returned = 1;
    });
    // Waiting here ensures that the worker has stored its line and raised the halt before the
    // checks below read the console.
    ASSERT_EQ(ConsoleWaitHaltRequest(10000), 1);
    EXPECT_EQ(returned.load(), 0);  // the worker goes no further
    EXPECT_TRUE(ConsoleHas(ch, "level file broken"));
    EXPECT_EQ(con().halted, 0);
    // The GUI's frame serves it.
    m_->Process(kGuiTestFrame);
    // The join must follow the frame: the worker stays inside ConsoleMessage until the halt has
    // been served, so joining earlier would wait forever.
    worker.join();
    EXPECT_EQ(haltThread, OsThreadCurrentId());
    EXPECT_EQ(con().halted, 1);
    EXPECT_EQ(returned.load(), 1);
    // The request was used up by the frame, so a second call finds nothing to serve.
    EXPECT_EQ(ConsoleServiceHalt(), 0);
}

TEST_F(ConsoleTest, MessagesFromTwoThreadsKeepTheRingWhole) {
    int ch = ConsoleOpenChannel("Busy");
    ConsoleSetLogging(1);
    ASSERT_EQ(ConsoleSetChannelLog(ch, "busy.txt", kConsoleLogCreate), 1);
    std::thread worker([&] {
        for (int i = 0; i < 500; ++i) ConsoleMessage(ch, kConsoleWarning, "worker %03d", i);
    });
    // Both threads write at once, so line storage, ring index and log flushes all compete for the
    // same channel.
    for (int i = 0; i < 500; ++i) ConsoleMessage(ch, kConsoleNote, "main %03d", i);
    worker.join();
    ConsoleSetLogging(0);
    // A line mixed from two messages, or cut at its start, would begin with neither prefix.
    for (const std::string& l : ConsoleLines(ch))
        EXPECT_TRUE(l.rfind("worker ", 0) == 0 || l.rfind("main ", 0) == 0) << l;
    EXPECT_EQ(ConsoleLines(ch).size(), 20u);
    std::string log = ReadFile("busy.txt");
    // 1000 lines are 50 full batches of 20, so the last batch is written without waiting for the
    // countdown. A lost or repeated flush would change the count.
    EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 1000);
}

}  // namespace
