/*
 * Feeds word lists to ParseOptions as if they came from a command line, then checks the option
 * state left in g_levelState and the shell's globals. The state is global, so it is reset before
 * each test, and the table-driven tests reset it again before each parse. Refused words are read
 * back through OptionsRefusal, and command files are real text files written to the test temp
 * directory. The later tests cover the help listing and the limits on the command-file store and
 * the command-line text.
 */
#include "game/shell/options.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "game/shell/gamepaths.h"
#include "game/shell/shell_testkit.h"
#include "game/shell/shellhooks.h"

namespace {

using shelltest::g_warnings;

// Stays -1 until the alternate-skin hook runs, so a check can tell "not called" from a robot
// number.
int g_skin = -1;
void RecordSkin(int robot) { g_skin = robot; }

class OptionsTest : public ::testing::Test {
protected:
    void SetUp() override {
        shelltest::ResetShellState();
        g_skin = -1;
        // Value-initialised, so every hook but the one set below is null.
        ShellPlayHooks play{};
        play.alternateSkinUnlock = RecordSkin;
        ShellSetPlayHooks(&play);
    }
    void TearDown() override { VxWarningHook = nullptr; }

    // Parses the words behind a program name; the words live in the fixture.
    void Parse(const std::vector<std::string>& words) {
        // The order matters: inserting the program name can move the strings, so their data
        // pointers are taken only afterwards. The next Parse invalidates pointers into the words
        // of the previous one.
        words_ = words;
        words_.insert(words_.begin(), "brindlemark");
        argv_.clear();
        for (std::string& w : words_) argv_.push_back(w.data());
        // Ends the array with a null as main's argv does; the count passed to ParseOptions leaves
        // it out.
        argv_.push_back(nullptr);
        ParseOptions((int)words_.size(), argv_.data());
    }

    std::string WriteFile(const std::string& name, const std::string& text) {
        std::string path = ::testing::TempDir() + name;
        // The stream is a temporary, so it is flushed and closed at the end of this statement and
        // the file is complete before a test parses it.
        std::ofstream(path) << text;
        return path;
    }

    std::vector<std::string> words_;
    std::vector<char*> argv_;
};

// One row of the option table: what names the row in a failure, words excludes the program name,
// and check runs after the parse.
struct Case {
    const char* what;
    std::vector<std::string> words;
    std::function<void()> check;
};

// Runs each row against freshly reset state. Buffer sizes are given in units of 1048576 bytes and
// may be fractions: 96 gives 100663296 and 0.5 gives 524288. Option words match in any letter
// case, as the bigbuffer, nopack and cfgc rows show.
TEST_F(OptionsTest, TheOptionTable) {
    const LevelState& ls = g_levelState;
    const Case cases[] = {
        {"no options: the defaults", {},
         [&] {
             EXPECT_EQ(g_mainHeapSize, MAIN_HEAP_DEFAULT_SIZE);
             EXPECT_STREQ(ls.startPositionName, "StartPos");
             EXPECT_EQ(ls.loadGameSlot, -1);
             // Vibration is the one debug bit set by default, so rows that compare the whole mask
             // have to account for it.
             EXPECT_EQ(ls.debugBits, DEBUG_VIBRATION);
             EXPECT_EQ(ls.startLevelName, nullptr);
         }},
        {"BIGBUFFER 96", {"BIGBUFFER", "96"}, [] { EXPECT_EQ(g_mainHeapSize, 100663296u); }},
        {"BIGBUFFER 0.5", {"bigbuffer", "0.5"}, [] { EXPECT_EQ(g_mainHeapSize, 524288u); }},
        {"BIGBUFFER beyond 4 GB holds at the largest size", {"BIGBUFFER", "5000"},
         [] { EXPECT_EQ(g_mainHeapSize, 0xFFFFFFFFu); }},
        {"STREAMBUFFER rounds down to 4", {"STREAMBUFFER", "0.3"},
         [] { EXPECT_EQ(g_streamBufferSize, (u32)(0.3 * 1048576) & ~3u); }},
        {"a value option as the last word has no value", {"NOAI", "Level"},
         [&] {
             // Level finds no word behind it and leaves the name null, while the NOAI before it
             // still takes effect.
             EXPECT_EQ(ls.startLevelName, nullptr);
             EXPECT_EQ(ls.debugBits & DEBUG_NO_AI, DEBUG_NO_AI);
         }},
        {"BIGBUFFER as the last word", {"BIGBUFFER"}, [] { EXPECT_EQ(g_mainHeapSize, MAIN_HEAP_DEFAULT_SIZE); }},
        {"soaktest with a listed level", {"soaktest", "qatar", "NOAI"},
         [&] {
             EXPECT_EQ(g_soakStartIndex, 5);
             EXPECT_EQ(ls.soakTest, 1u);
             EXPECT_EQ(ls.debugBits & (DEBUG_NO_MEMCARD | DEBUG_NO_AI), DEBUG_NO_MEMCARD | DEBUG_NO_AI);
         }},
        {"soaktest followed by PATH", {"soaktest", "PATH", "/data/here"},
         [&] {
             // PATH is not a listed level, so the start index stays 0 and the word is parsed as an
             // option with its own value.
             EXPECT_EQ(g_soakStartIndex, 0);
             EXPECT_STREQ(g_dataPath, "/data/here");
         }},
        {"soaktest2 searches the repeated list", {"soaktest2", "city"}, [] { EXPECT_EQ(g_soakStartIndex, 9); }},
        {"VFXEdit takes three words", {"VFXEdit", "xyz", "Level", "any", "NOAI"},
         [&] {
             // Level is the second of the three words taken here, not an option; NOAI taking
             // effect shows that parsing resumes right after the third.
             EXPECT_EQ(ls.vfxEditor, 1u);
             EXPECT_EQ(ls.vfxEditorTargets, 2u);
             EXPECT_EQ(ls.debugBits & DEBUG_NO_AI, DEBUG_NO_AI);
         }},
        {"q1tamber swallows the next word", {"q1tamber", "Level", "qatar"},
         [&] {
             EXPECT_EQ(g_skin, 1);
             EXPECT_EQ(ls.startLevelName, nullptr);
         }},
        {"a prefix option matches longer words", {"GODMODEplus", "NOPAKplus"},
         [&] { EXPECT_EQ(ls.debugBits, DEBUG_VIBRATION | DEBUG_GOD_MODE); }},
        {"exact options", {"nopack", "FORCEPAK", "cfgc", "UNLOCKALL", "NOVIBRATION", "ASYNC", "ENABLESELECTBUTTON"},
         [&] {
             // Compares the whole mask, so it also proves that NOVIBRATION cleared the default
             // vibration bit.
             EXPECT_EQ(ls.debugBits, DEBUG_NO_PACK | DEBUG_FORCE_PACK | DEBUG_COMPILED_CFG | DEBUG_UNLOCK_ALL |
                                         DEBUG_ASYNC | DEBUG_SELECT_BUTTON);
         }},
        {"values", {"CFG", "my.cfg", "Level", "qatar", "START", "Here", "LISTENEROFFSET", "2.5"},
         [&] {
             EXPECT_STREQ(ls.configFileName, "my.cfg");
             EXPECT_STREQ(ls.startLevelName, "qatar");
             EXPECT_STREQ(ls.startPositionName, "Here");
             EXPECT_EQ(g_soundListenerOffset, 2.5f);
         }},
        {"HRPATH only counts with HIRES", {"HRPATH", "hr"}, [] { EXPECT_STREQ(g_hiresDataPath, ""); }},
        {"HIRES and PATH2", {"PATH2", "both", "HIRES"},
         [&] {
             // A single PATH2 value fills both paths, even though HIRES comes after it on the
             // line.
             EXPECT_STREQ(g_dataPath, "both");
             EXPECT_STREQ(g_hiresDataPath, "both");
             EXPECT_EQ(ls.gameFlags & GAME_FLAG_NEXTGEN, GAME_FLAG_NEXTGEN);
         }},
        {"switches", {"NOSOUND", "NOFMV", "NOBGLOAD", "CDROM", "GUI_CONDENSE", "BLOOM", "Editors", "REBOOTIOP"},
         [&] {
             EXPECT_EQ(ls.noSound, 1u);
             EXPECT_EQ(ls.noMusic, 1u);
             EXPECT_EQ(ls.noMovies, 1u);
             EXPECT_EQ(g_backgroundLoading, 0);
             EXPECT_EQ(g_fileDeviceMode, 2);
             EXPECT_EQ(ls.discMode, 1u);
             EXPECT_EQ(ls.guiSourceMode, 2u);
             EXPECT_EQ(ls.bloom[0].u, 1u);
             EXPECT_EQ(ls.editors, 1u);
             EXPECT_EQ(g_optionRebootIop, 1);
         }},
        {"words in the word", {"STEP@25", "PADRECORD@rec.bin"},
         [] {
             // The value sits behind the @ in the same word, so these options take nothing from
             // the word that follows.
             EXPECT_EQ(g_frameStepHold.holdFrame, 25u);
             EXPECT_EQ(g_padRecordMode, 1);
             EXPECT_STREQ(g_padRecordFile, "rec.bin");
         }},
        {"unknown words are skipped", {"whatever", "-x", "NOAI"},
         [&] { EXPECT_EQ(ls.debugBits & DEBUG_NO_AI, DEBUG_NO_AI); }},
        {"LoadGame goes straight on to the next word", {"LoadGame", "SaveGame1.x", "NOAI"},
         [&] {
             EXPECT_STREQ(ls.loadGameName, "SaveGame1.x");
             EXPECT_EQ(ls.debugBits & DEBUG_NO_AI, DEBUG_NO_AI);
         }},
        {"a long load-game name is cut to 255", {"LoadGame", std::string(300, 'n')},
         [&] { EXPECT_EQ(std::string(ls.loadGameName), std::string(255, 'n')); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // SetUp runs once for the whole test, so its reset and hook registration are repeated
        // here; otherwise one row's options would leak into the next.
        shelltest::ResetShellState();
        g_skin = -1;
        ShellPlayHooks play{};
        play.alternateSkinUnlock = RecordSkin;
        ShellSetPlayHooks(&play);
        Parse(c.words);
        c.check();
    }
}

// Each row gives the text the refusal must contain, or null when the parse must take every word.
TEST_F(OptionsTest, WhatTheParseCannotTakeIsNamed) {
    const std::string file = WriteFile("options_refused.txt", "NOAI\nNOSUCH\n");
    struct Refusal {
        std::vector<std::string> words;
        const char* named;  // null: every word taken
    } const cases[] = {
        {{}, nullptr},
        {{"PATH", "x", "NOSOUND", "Level", "Sample", "START", "Here"}, nullptr},
        {{"soaktest", "PATH", "x"}, nullptr},                     // a word after soaktest is parsed as it stands
        {{"VFXEdit", "xyz", "Level", "any", "NOAI"}, nullptr},  // VFXEdit takes its three words
        {{"GODMODEplus"}, nullptr},                              // a prefix option
        {{"whatever", "NOAI"}, "\"whatever\""},
        {{"NOPAKplus"}, "\"NOPAKplus\""},                          // an exact option is no prefix
        {{"-x", "--verbose"}, "\"-x\""},                           // the first is named
        {{"q1tamber", "Level", "qatar"}, "\"qatar\""},             // q1tamber takes Level as its value
        {{"NOAI", "Level"}, "Level needs a value"},
        {{"START"}, "START needs a value"},
        {{"LoadGame"}, "LoadGame needs a value"},
        {{"CMDFILE", file}, "\"NOSUCH\""},                         // the command file's words too
    };
    for (const Refusal& c : cases) {
        std::string line;
        for (const std::string& w : c.words) line += w + " ";
        SCOPED_TRACE(line);
        shelltest::ResetShellState();
        Parse(c.words);
        char message[256] = "";
        // The return value must agree with the row before the text is looked at; a mismatch ends
        // the whole test and prints the message.
        ASSERT_EQ(OptionsRefusal(message, sizeof message), c.named ? 1 : 0) << message;
        if (c.named) {
            // A refusal has to name the word, point to --help and stay on one line without a
            // newline.
            EXPECT_NE(std::string(message).find(c.named), std::string::npos) << message;
            EXPECT_NE(std::string(message).find("--help"), std::string::npos) << message;
            EXPECT_EQ(std::string(message).find('\n'), std::string::npos) << message;
        }
    }
}

// Works from the printed listing back to the parser: every line must carry a description, and its
// word, CMDFILE aside, must parse without a refusal.
TEST_F(OptionsTest, TheHelpHasALineForEveryOptionTheParserTakes) {
    std::FILE* f = std::tmpfile();
    ASSERT_NE(f, nullptr);
    OptionsPrintHelp(f);
    // A stream opened for update must be repositioned between writing and reading.
    std::rewind(f);
    std::vector<std::string> lines;
    char buffer[512];
    while (std::fgets(buffer, sizeof buffer, f)) lines.push_back(buffer);
    std::fclose(f);
    // Guards against a short or empty listing, which the loop below would pass with little or
    // nothing checked.
    ASSERT_GT(lines.size(), 80u);
    int seen = 0;
    for (const std::string& l : lines) {
        // "  WORD[...] [VALUE]   what it does"
        ASSERT_EQ(l.compare(0, 2, "  "), 0) << l;
        const size_t end = l.find(' ', 2);
        std::string word = l.substr(2, end - 2);
        // The dots only mark a prefix option in the listing, so they are removed before the word
        // is parsed.
        const bool prefix = word.size() > 3 && word.compare(word.size() - 3, 3, "...") == 0;
        if (prefix) word.resize(word.size() - 3);
        // The description starts after the first run of two spaces. A single space, as between a
        // word and its VALUE, does not end the left column.
        const size_t text = l.find_first_not_of(' ', l.find("  ", end));
        // The length includes the newline, so a line without a description counts 1 and fails.
        EXPECT_GT(l.size() - text, 3u) << "no help for " << word;
        // The word as written (a value after it when it takes one) is one the
        // parser knows.
        shelltest::ResetShellState();
        // After the word's first space, another space means no value and a bracket means an
        // optional one; anything else is a required value.
        const bool takesValue = l[end + 1] != ' ' && l[end + 1] != '[';  // [VALUE] is optional
        if (word == "CMDFILE") continue;  // it would read the value as a file
        Parse(takesValue ? std::vector<std::string>{word, "value"} : std::vector<std::string>{word});
        EXPECT_EQ(OptionsRefusal(nullptr, 0), 0) << word;
        // Adds 1 for each of five well-known words, so the total is 5 when each is listed once.
        seen += word == "PATH" || word == "CFG" || word == "NOSOUND" || word == "Level" || word == "LoadGame";
    }
    EXPECT_EQ(seen, 5);
}

// The file shows the word rules: a line starting with a semicolon is skipped, blank lines count
// for nothing, and quotes are stripped from a word.
TEST_F(OptionsTest, CommandFileWordsReplaceTheRestOfTheLine) {
    std::string path = WriteFile("shell_cmdfile.txt", "; options for the test\nLevel qatar\n\nBIGBUFFER 96 \"START\" There\n");
    Parse({"NOAI", "cmdFile", path, "GODMODE"});
    const LevelState& ls = g_levelState;
    EXPECT_STREQ(ls.startLevelName, "qatar");
    EXPECT_EQ(g_mainHeapSize, 100663296u);
    EXPECT_STREQ(ls.startPositionName, "There");
    EXPECT_EQ(ls.debugBits & DEBUG_GOD_MODE, 0u);  // behind the file name: not parsed
    EXPECT_EQ(ls.debugBits & DEBUG_NO_AI, DEBUG_NO_AI);
    // The text holds only the file's words, each followed by a space; the program name and the
    // NOAI before cmdFile are not in it.
    EXPECT_STREQ(GetCommandLineText(), "Level qatar BIGBUFFER 96 START There ");
}

TEST_F(OptionsTest, OnlyOneCommandFileIsRead) {
    // A file that names itself would feed the store to itself for ever.
    std::string path = ::testing::TempDir() + "shell_cmdself.txt";
    WriteFile("shell_cmdself.txt", "NOAI CMDFILE " + path + " GODMODE\n");
    Parse({"CMDFILE", path});
    // GODMODE stands behind the nested CMDFILE and its file name, so its bit shows that those two
    // are passed over and parsing goes on.
    EXPECT_EQ(g_levelState.debugBits & (DEBUG_NO_AI | DEBUG_GOD_MODE), DEBUG_NO_AI | DEBUG_GOD_MODE);
    ASSERT_EQ(g_warnings.size(), 1u);
    EXPECT_NE(g_warnings[0].find("only one command file"), std::string::npos);
}

// Reaches each limit separately. The seventy short words need only 270 bytes with their
// terminators, so the word count stops them first; the long words run out of bytes after three.
TEST_F(OptionsTest, TheCommandFileStoreIsBoundedByWordsAndBytes) {
    std::string many;
    for (int i = 0; i < 70; ++i) many += "w" + std::to_string(i) + " ";
    Parse({"CMDFILE", WriteFile("shell_cmdmany.txt", many + "\nNOAI\n")});
    EXPECT_EQ(g_levelState.debugBits & DEBUG_NO_AI, 0u);  // the 71st word is not read
    int count = 0;
    char** words = nullptr;
    ReadCommandFile(nullptr, &count, &words);  // hands back the store as it stands
    EXPECT_EQ(count, COMMAND_FILE_WORDS);
    EXPECT_STREQ(words[63], "w63");

    // Empties the store, which is full at 64 words and would otherwise take nothing from the
    // second file.
    OptionsReset();
    std::string longWords;
    for (int i = 0; i < 5; ++i) longWords += std::string(300, (char)('a' + i)) + "\n";
    Parse({"CMDFILE", WriteFile("shell_cmdlong.txt", longWords + "NOAI\n")});
    ReadCommandFile(nullptr, &count, &words);
    // 3 * 301 = 903 bytes fit, while a fourth word would make 1204.
    EXPECT_EQ(count, 3);  // three words of 301 bytes fit in 1024, the fourth does not
    // NOAI would still fit in the bytes left over, but reading stops at the first word that does
    // not.
    EXPECT_EQ(g_levelState.debugBits & DEBUG_NO_AI, 0u);
    EXPECT_FALSE(g_warnings.empty());
}

// The missing file still replaces the rest of the line, with no words at all, so the NOAI behind
// it is dropped.
TEST_F(OptionsTest, AMissingCommandFileEndsTheList) {
    Parse({"CMDFILE", ::testing::TempDir() + "no_such_cmdfile.txt", "NOAI"});
    EXPECT_EQ(g_levelState.debugBits & DEBUG_NO_AI, 0u);
    EXPECT_STREQ(GetCommandLineText(), "");
}

TEST_F(OptionsTest, TheCommandLineTextStopsAt255Characters) {
    // With the program name and separating spaces this comes to over 300 characters, so the cut
    // falls inside the second word: 12 + 201 = 213 are used before it, leaving room for 42 of its
    // 100.
    Parse({std::string(200, 'x'), std::string(100, 'y')});
    std::string text = GetCommandLineText();
    EXPECT_EQ(text.size(), 255u);
    EXPECT_EQ(text.compare(0, 12, "brindlemark "), 0);
}

}  // namespace
