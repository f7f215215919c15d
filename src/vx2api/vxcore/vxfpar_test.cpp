/*
 * Drives the parser through its public calls on small texts and checks the words, numbers, line
 * counts, dispatch results and warnings that come out. One fixture parses text held in memory; the
 * other writes real files and paks into a temporary data folder, which INCLUDE, suspend and resume
 * need because they close and reopen by name. Warnings are caught by a report sink and counted, so
 * a test sees a cut line as well as its result. The parser contexts are static and shared by the
 * whole process, so a test has to give back what it opens before the next one runs.
 */
#include "vx2api/vxcore/vxfpar.h"

#include "vx2api/vxcore/vxerror.h"
#include "vx2api/vxcore/vxfile.h"
#include "vx2api/vxcore/vxpak.h"
#include "platform/os/osfile.h"
#include "testsupport/pakwriter.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <deque>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

// Filled by the sink that both fixtures install, and emptied in their SetUp. Inside one test the
// count keeps growing, so the sizes checked later include the earlier warnings.
std::vector<std::string> g_warnings;

// Fixture for texts in memory. It remembers each parser from OpenText and closes it at the end,
// even after a failed ASSERT has left the test early; otherwise the context would stay taken for
// later tests.
class VxFParTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_warnings.clear();
        VxReportSetSink([](VxReportKind, const char* t) { g_warnings.emplace_back(t); });
        VxFileInit();
        VxPakSetCurrent(nullptr);
    }
    void TearDown() override {
        for (VxFPar* p : open_) VxFParClose(p);
        VxReportSetSink(nullptr);
    }
    // A parser over text held in memory (the bytes must outlive it).
    VxFPar* OpenText(const std::string& text) {
        // The copy in the deque backs the memory file, not the argument. push_back on a deque
        // leaves the earlier strings in place; a growing vector would move them, and a short
        // string's characters may lie inside the string object.
        texts_.push_back(text);
        const std::string& t = texts_.back();
        VxFileHandle h = VxMemFileOpen(const_cast<char*>(t.data()), (int)t.size(), 0);
        EXPECT_NE(h, 0);
        VxFPar* p = VxFParOpenHandle(h);
        EXPECT_NE(p, nullptr);
        if (p) open_.push_back(p);
        return p;
    }
    // Closes before the test ends and forgets the pointer, so open_ lists a context once even when
    // the same address is handed out again by a later open.
    void Close(VxFPar* p) {
        VxFParClose(p);
        std::erase(open_, p);
    }
    std::vector<VxFPar*> open_;
    std::deque<std::string> texts_;   // stable addresses for the memory files
};

// The current word, not the next one: it reads what the last VxFParGetWord stored and can be
// called repeatedly. The buffer matches the parser's default word buffer, so such a word is not
// cut here.
std::string Word(VxFPar* p) {
    char out[VX_FPAR_WORD_SIZE];
    VxFParWordAnsi(p, out, sizeof out);
    return out;
}

// Every line of the text as its words, "|" between them, with line numbers.
std::vector<std::string> Lines(VxFPar* p) {
    std::vector<std::string> out;
    while (VxFParGetLine(p)) {
        std::string s = std::to_string(p->lineNumber) + ":";
        bool first = true;
        // A return of 0 means either the line's end or an empty quoted word, so a text containing
        // "" would have the rest of that line left out here.
        while (VxFParGetWord(p)) {
            if (!first) s += "|";
            s += Word(p);
            first = false;
        }
        out.push_back(s);
    }
    return out;
}

// Widens each character to a little-endian unit by adding a zero high byte, which is right for
// ASCII only. The mark is FF FE.
std::string Utf16(const std::string& ascii, bool mark = true) {
    std::string out;
    if (mark) out += "\xFF\xFE";
    for (char c : ascii) {
        out += c;
        out += '\0';
    }
    return out;
}

TEST_F(VxFParTest, LinesAndWords) {
    struct { std::string text; std::vector<std::string> want; } cases[] = {
        {"; comment\n\nA\n", {"2:A"}},
        {"A \"b c\",B\n", {"0:A|b c|B"}},
        {"X \"a;b\" ; tail\nY", {"0:X|a;b", "1:Y"}},
        {"one\r\ntwo\r\n\r\nthree", {"0:one", "1:two", "3:three"}},
        {"cr\ronly\rlines", {"0:cr", "1:only", "2:lines"}},
        {"  \t \n;x\n   last  ", {"2:last"}},
        {"a,,b\t,c", {"0:a|b|c"}},
        {"pre\"quo ted\"post", {"0:prequo tedpost"}},
        {"\n\n ; only comments\n", {}},
        {std::string("A\0B\n", 4), {"0:A", "1:B"}},
        {std::string(600, ' ') + "\n" + std::string(300, '\t') + " X", {"1:X"}},
    };
    for (const auto& c : cases) {
        VxFPar* p = OpenText(c.text);
        EXPECT_EQ(Lines(p), c.want) << c.text;
        // Needed inside the loop: there are more cases than contexts, and the fifth open would
        // fail.
        Close(p);
    }
}

// Shows that 0 from VxFParGetWord need not mean the line is finished: the position already stands
// behind the quotes, so a further call finds b. Unget returns to where the last call started, here
// the blank before b, and goes back one word only.
TEST_F(VxFParTest, EmptyQuotesEndTheLineAndUngetRereads) {
    VxFPar* p = OpenText("a \"\" b\n");
    ASSERT_TRUE(VxFParGetLine(p));
    EXPECT_EQ(VxFParGetWord(p), 1);
    EXPECT_EQ(VxFParGetWord(p), 0);   // "" gives an empty word
    EXPECT_EQ(VxFParGetWord(p), 1);
    EXPECT_EQ(Word(p), "b");
    VxFParUngetWord(p);
    EXPECT_EQ(VxFParGetWord(p), 1);
    EXPECT_EQ(Word(p), "b");
}

TEST_F(VxFParTest, ExtraSeparatorsAndSingleCharacterWords) {
    VxFPar* p = OpenText("f(a|b)=\"x(y\"\n");
    // Set after opening, because taking a context resets both sets to null. They act when a line
    // is split into words, not when it is read.
    p->extraSeparators = "|";
    p->singleCharWords = "()=";
    ASSERT_TRUE(VxFParGetLine(p));
    std::vector<std::string> words;
    while (VxFParGetWord(p)) words.push_back(Word(p));
    // A single-character word also ends the word before it without being consumed: "f(" gives f,
    // and the next call starts at the bracket. Inside quotes neither set applies, so "x(y" stays
    // whole.
    EXPECT_EQ(words, (std::vector<std::string>{"f", "(", "a", "b", ")", "=", "x(y"}));
}

// A leading zero does not mean octal: 017 reads as 17. Only $ and 0x select hexadecimal. The
// expression readers also take operators, so $10|1 is 16 | 1 = 17, and 1+2*3 gives 7 because
// multiplication binds tighter.
TEST_F(VxFParTest, Numbers) {
    VxFPar* p = OpenText("$1F 0x1F 017 -5 0X10 2.5 -0.25 1+2*3 8/2 2<3 $10|1 7/0\n");
    ASSERT_TRUE(VxFParGetLine(p));
    EXPECT_EQ(VxFParGetInt(p), 31);
    EXPECT_EQ(VxFParGetInt(p), 31);
    EXPECT_EQ(VxFParGetInt(p), 17);
    EXPECT_EQ(VxFParGetInt(p), -5);
    EXPECT_EQ(VxFParGetInt(p), 16);
    EXPECT_FLOAT_EQ(VxFParGetFloat(p), 2.5f);
    EXPECT_FLOAT_EQ(VxFParGetFloat(p), -0.25f);
    EXPECT_FLOAT_EQ(VxFParGetExprFloat(p), 7.0f);
    EXPECT_FLOAT_EQ(VxFParGetExprFloat(p), 4.0f);
    EXPECT_EQ(VxFParGetExprInt(p), 1);
    EXPECT_EQ(VxFParGetExprInt(p), 17);
    // Checked just before the division by zero, so that the single warning counted afterwards must
    // come from 7/0.
    EXPECT_TRUE(g_warnings.empty());
    EXPECT_EQ(VxFParGetExprInt(p), 0);   // divide by zero: 0 and a warning
    EXPECT_EQ(g_warnings.size(), 1u);
    // An exhausted line gives 0, the same as a word "0"; a caller that must tell them apart has to
    // read the word itself.
    EXPECT_EQ(VxFParGetInt(p), 0);       // no more words
    EXPECT_FLOAT_EQ(VxFParGetFloat(p), 0.0f);
    EXPECT_EQ(VxFParGetExprInt(p), 0);
}

TEST_F(VxFParTest, OverlongLinesAndWordsAreCutWithAWarning) {
    std::string longWord(700, 'w');
    std::string number = "1" + std::string(80, '0');
    VxFPar* p = OpenText(longWord + " tail\n" + number + "\nnext\n");
    // The 700 w's alone overflow the line. The 511 kept also fit the word buffer exactly, so
    // taking the word adds no second warning.
    ASSERT_EQ(VxFParGetLine(p), 511);
    EXPECT_EQ(VxFParGetWord(p), 511);
    EXPECT_EQ(VxFParGetWord(p), 0);   // the tail fell beyond the line's end
    ASSERT_EQ(g_warnings.size(), 1u);
    EXPECT_NE(g_warnings[0].find("too long"), std::string::npos);
    ASSERT_TRUE(VxFParGetLine(p));
    // The word has 81 characters and fits both line and word buffers; only the number text is cut
    // to 63. The result is left unchecked, since the value lies far outside 32 bits.
    VxFParGetInt(p);
    EXPECT_EQ(g_warnings.size(), 2u);   // the number word cut at 63
    ASSERT_TRUE(VxFParGetLine(p));
    VxFParGetWord(p);
    EXPECT_EQ(Word(p), "next");

    // A word longer than its buffer, inside a line that fits.
    VxFPar* q = OpenText("ab\n");
    static char smallLine[64], smallWord[8];
    // Replacing the buffers empties them and resets the split position, so it comes before the
    // first line is read. Parser r takes over the same two arrays below, which works because q is
    // not used again.
    ASSERT_EQ(VxFParSetBuffers(q, smallLine, 64, smallWord, 8), 1);
    ASSERT_TRUE(VxFParGetLine(q));
    EXPECT_EQ(VxFParGetWord(q), 2);
    VxFPar* r = OpenText("abcdefghij k\n");
    ASSERT_EQ(VxFParSetBuffers(r, smallLine, 64, smallWord, 8), 1);
    ASSERT_TRUE(VxFParGetLine(r));
    // Eight bytes hold seven characters and the terminator. The h, i and j are still consumed, so
    // the following call starts at the blank before k instead of returning "hij".
    EXPECT_EQ(VxFParGetWord(r), 7);
    EXPECT_EQ(Word(r), "abcdefg");
    EXPECT_EQ(VxFParGetWord(r), 1);   // the rest of the long word is dropped
    EXPECT_EQ(Word(r), "k");
    EXPECT_EQ(g_warnings.size(), 3u);

    // 16-bit text keeps 255 units.
    VxFPar* w = OpenText(Utf16(std::string(300, 'u') + "\n"));
    // 512 bytes are 256 units, one of them the terminator. This parser is the fourth still open,
    // so the test has no context left for another.
    EXPECT_EQ(VxFParGetLine(w), 255);
    EXPECT_EQ(VxFParGetWord(w), 255);
}

TEST_F(VxFParTest, SixteenBitFileGivesTheSameWordsAndDoubledQuotes) {
    const std::string text = "; header\nName \"two words\",3\n\n  END\n";
    std::vector<std::string> narrow = Lines(OpenText(text));
    VxFPar* wide = OpenText(Utf16(text));
    EXPECT_EQ(wide->wide, 1);
    EXPECT_EQ(Lines(wide), narrow);
    EXPECT_EQ(narrow, (std::vector<std::string>{"1:Name|two words|3", "3:END"}));

    VxFPar* q = OpenText(Utf16("say \"a \"\"b\"\"\" 0x20\n"));
    ASSERT_TRUE(VxFParGetLine(q));
    VxFParGetWord(q);
    // Counted in units: a, blank, quote, b, quote. Each doubled quote inside the quotes yields
    // one, and the last quote closes the word. In 8-bit text the same input would only toggle
    // quoting and give "a b".
    ASSERT_EQ(VxFParGetWord(q), 5);
    EXPECT_EQ(Word(q), "a \"b\"");
    EXPECT_EQ(VxFParGetInt(q), 32);

    // Big-endian mark: noted, the units are still read little-endian.
    std::string be = Utf16("B\n");
    // Only the two mark bytes are swapped; the units behind them keep their low byte first,
    // matching what the parser expects for either mark.
    be[0] = '\xFE';
    be[1] = '\xFF';
    VxFPar* b = OpenText(be);
    EXPECT_EQ(b->wide, 2);
    EXPECT_EQ(Lines(b), (std::vector<std::string>{"0:B"}));
}

TEST_F(VxFParTest, Utf8MarkIsSkippedAndOtherwiseTheFileStartsAtByteZero) {
    VxFPar* p = OpenText("\xEF\xBB\xBFKEY caf\xC3\xA9\n");
    EXPECT_EQ(p->utf8Mark, 1);
    EXPECT_EQ(Lines(p), (std::vector<std::string>{"0:KEY|caf\xC3\xA9"}));
    VxFPar* r = OpenText("\xBB\xEF\xBFX\n");
    EXPECT_EQ(r->utf8Mark, 2);
    VxFPar* none = OpenText("\xEF\xBBX\n");
    // Two of the three mark bytes are not enough. Having read the third, the parser goes back to
    // byte 0, so EF and BB come out as part of the first word.
    EXPECT_EQ(none->utf8Mark, 0);
    EXPECT_EQ(Lines(none), (std::vector<std::string>{"0:\xEF\xBBX"}));
    // Shorter than any mark: the second byte asked for lies past the end and reads as 0, after
    // which the parser rewinds and still delivers Z.
    VxFPar* tiny = OpenText("Z");
    EXPECT_EQ(Lines(tiny), (std::vector<std::string>{"0:Z"}));
}

// Run counts per handler: slot 0 for RunA, 1 for RunB, 2 for RunLow. The test clears them itself,
// as the fixture does not.
int g_ran[4];
void* g_arg;
void RunA(VxFPar*, void* arg) { ++g_ran[0]; g_arg = arg; }
void RunB(VxFPar*, void*) { ++g_ran[1]; }
void RunLow(VxFPar*, void*) { ++g_ran[2]; }

// Matching ignores case and takes the first hit, main table before second, so "alpha" runs RunA
// and the second table's ALPHA row is never reached. "low" fails although its table lies one level
// below. The marker row has no handler yet counts as known. The quoted ";x" survives line reading
// but is refused because a command word may not start with a semicolon.
TEST_F(VxFParTest, CommandsSearchOnlyTheTopLevelAndItsSecondTable) {
    static const VxFParCmd low[] = {{"LOW", RunLow}, {nullptr, nullptr}};
    static const VxFParCmd main[] = {{"ALPHA", RunA}, {"<<<<<<<", nullptr}, {nullptr, nullptr}};
    static const VxFParCmd second[] = {{"BETA", RunB}, {"ALPHA", RunB}, {nullptr, nullptr}};
    memset(g_ran, 0, sizeof g_ran);
    VxFPar* p = OpenText("alpha\nBeta\nlow\n<<<<<<< HEAD\n\";x\"\nnone\n");
    EXPECT_EQ(VxFParCommand(p), 0);   // empty stack
    EXPECT_EQ(VxFParPushCommands(p, low), 0);
    EXPECT_EQ(VxFParPushCommandsPair(p, main, second), 1);
    int arg = 7;
    std::vector<int> results;
    while (VxFParGetLine(p)) {
        VxFParGetWord(p);
        results.push_back(VxFParCommandArg(p, &arg));
    }
    EXPECT_EQ(results, (std::vector<int>{1, 1, 0, 1, 0, 0}));
    EXPECT_EQ(g_ran[0], 1);
    EXPECT_EQ(g_ran[1], 1);
    EXPECT_EQ(g_ran[2], 0);
    EXPECT_EQ(g_arg, &arg);

    VxFParPopCommands(p);
    EXPECT_EQ(p->level, 0);
    VxFParPopCommands(p);
    VxFParPopCommands(p);   // empty: nothing happens
    EXPECT_EQ(p->level, -1);
    // Each push returns the index of its level, 0 to 7. The ninth is refused with -1 and must
    // leave the top table as it was.
    for (int i = 0; i < VX_FPAR_LEVELS; ++i) EXPECT_EQ(VxFParPushCommands(p, low), i);
    EXPECT_EQ(VxFParPushCommands(p, main), -1);
    EXPECT_EQ(p->tables[VX_FPAR_LEVELS - 1], low);
}


// A block reader: LEVEL pushes the level table, which reads its lines until
// its END keyword pops it; a CREATURE block nests inside the same way.
struct Level {
    std::vector<std::string> log;
    // One flag serves all nesting depths. It works because only the innermost RunBlock is looping
    // when OnEnd sets it, and that RunBlock clears it before returning to the outer one.
    bool done;
};
void OnName(VxFPar* p, void* arg) {
    VxFParGetWord(p);
    static_cast<Level*>(arg)->log.push_back("name " + Word(p));
}
void OnEnd(VxFPar*, void* arg) { static_cast<Level*>(arg)->done = true; }
// Reads lines with the given table on top until its end keyword or the end of the text. Push and
// pop are paired here, so the caller finds its own table on top again.
void RunBlock(VxFPar* p, const VxFParCmd* table, Level* level) {
    VxFParPushCommands(p, table);
    // The test's Level starts with done unset, so this gives it a value before the loop reads it.
    level->done = false;
    // The flag is tested first: once the end keyword is seen, no further line is taken, since the
    // next one belongs to the enclosing block.
    while (!level->done && VxFParGetLine(p)) {
        VxFParGetWord(p);
        if (!VxFParCommandArg(p, level)) level->log.push_back("unknown " + Word(p));
    }
    // Without this, ENDCREATURE would also stop the level block that is waiting for its own END.
    level->done = false;
    VxFParPopCommands(p);
}
void OnCreature(VxFPar* p, void* arg);
const VxFParCmd kCreatureTable[] = {{"NAME", OnName}, {"ENDCREATURE", OnEnd}, {nullptr, nullptr}};
const VxFParCmd kLevelTable[] = {{"NAME", OnName},      {"CREATURE", OnCreature},
                                 {"<<<<<<<", nullptr},  {"=======", nullptr},
                                 {">>>>>>>", nullptr},  {"END", OnEnd},
                                 {nullptr, nullptr}};
void OnCreature(VxFPar* p, void* arg) {
    static_cast<Level*>(arg)->log.push_back("creature");
    RunBlock(p, kCreatureTable, static_cast<Level*>(arg));
}
void OnLevel(VxFPar* p, void* arg) { RunBlock(p, kLevelTable, static_cast<Level*>(arg)); }
const VxFParCmd kTopTable[] = {{"LEVEL", OnLevel}, {nullptr, nullptr}};

// Each "unknown" marks a table boundary. END inside the creature is not in that table; the second
// ENDCREATURE comes after the creature table was popped; NAME after END meets only the top table.
// The three marker lines leave no entry, as their rows match without a handler.
TEST_F(VxFParTest, BlockReadersNestTheirTables) {
    VxFPar* p = OpenText(
        "LEVEL\n  NAME docks\n<<<<<<< mine\n  CREATURE\n    NAME guard\n    END\n"
        "  ENDCREATURE\n=======\n>>>>>>> theirs\n  ENDCREATURE\nEND\nNAME outside\n");
    Level level;
    VxFParPushCommands(p, kTopTable);
    while (VxFParGetLine(p)) {
        VxFParGetWord(p);
        if (!VxFParCommandArg(p, &level)) level.log.push_back("unknown " + Word(p));
    }
    EXPECT_EQ(level.log, (std::vector<std::string>{"name docks", "creature", "name guard",
                                                   "unknown END", "unknown ENDCREATURE",
                                                   "unknown NAME"}));
    EXPECT_EQ(p->level, 0);
}

TEST_F(VxFParTest, FourContextsAtMost) {
    VxFPar* p[VX_FPAR_CONTEXTS];
    for (auto& q : p) q = OpenText("x");
    for (auto* q : p) ASSERT_NE(q, nullptr);
    std::string more = "y";
    // Opened by hand because OpenText expects a parser and would report the intended refusal as a
    // failure.
    VxFileHandle h = VxMemFileOpen(more.data(), 1, 0);
    EXPECT_EQ(VxFParOpenHandle(h), nullptr);
    // A refused open does not take over the handle, so the caller still has to close it.
    VxFileClose(h);
    Close(p[2]);
    VxFPar* again = OpenText("z");
    // Contexts are searched from the first upwards, and the closed one is the only free one, so
    // the same address comes back.
    EXPECT_EQ(again, p[2]);
    EXPECT_EQ(Lines(again), (std::vector<std::string>{"0:z"}));
    EXPECT_EQ(VxFParOpen(nullptr), nullptr);
    EXPECT_EQ(VxFParOpenHandle(0), nullptr);
}

}  // namespace

namespace {

// Parsers on files of the data folder and of a pak.
class VxFParFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_warnings.clear();
        VxReportSetSink([](VxReportKind, const char* t) { g_warnings.emplace_back(t); });
        char tmpl[] = "/tmp/vxfparXXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir_ = tmpl;
        VxFileInit();
        VxPakSetCurrent(nullptr);
        VxFileSetDataPath((dir_ + "/").c_str());
        OsPathCacheFlush();
    }
    // No list of parsers is kept here: each test closes its own. The pak is detached as the
    // current one before it is closed, so lookups do not go through a closed pak.
    void TearDown() override {
        VxPakSetCurrent(nullptr);
        if (pak_) VxPakClose(pak_);
        VxFileSetDataPath("");
        VxReportSetSink(nullptr);
        std::filesystem::remove_all(dir_);
    }
    // Writes below the data folder, creating subfolders as needed. The file is made behind the
    // engine's file layer, hence the path cache flush before anything looks it up. Binary mode
    // keeps line ends as given.
    void Put(const std::string& rel, const std::string& text) {
        std::filesystem::path p = std::filesystem::path(dir_) / rel;
        std::filesystem::create_directories(p.parent_path());
        std::ofstream(p, std::ios::binary).write(text.data(), (std::streamsize)text.size());
        OsPathCacheFlush();
    }
    std::string dir_;
    VxPak* pak_ = nullptr;
    // Working memory handed to VxPakOpenRead through a cursor and an end pointer. As a member it
    // outlives the pak, which TearDown closes.
    std::vector<u8> pakMemory_ = std::vector<u8>(65536);
};

// A host path opens only through the explicit form, which keeps the name
// (with the host's separator) for warnings that count lines from 1.
TEST_F(VxFParFileTest, HostPathsOpenExplicitlyAndWarningsNameTheFileAndLine) {
    std::string longLine(600, 'x');
    Put("cfg/settings.txt", "first\nsecond\n" + longLine + "\n");
    const std::string host = dir_ + "/cfg/settings.txt";
    g_warnings.clear();
    EXPECT_EQ(VxFParOpen(host.c_str()), nullptr);
    EXPECT_EQ(g_warnings.size(), 1u);
    std::string mixed = dir_ + "/cfg\\settings.txt";  // as the user folder is built
    VxFPar* p = VxFParOpenAbsolute(mixed.c_str());
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(std::string(p->name), host);
    g_warnings.clear();
    int lines = 0;
    while (VxFParGetLine(p)) ++lines;
    EXPECT_EQ(lines, 3);
    ASSERT_EQ(g_warnings.size(), 1u);
    EXPECT_NE(g_warnings[0].find("Line 3 of " + host + " too long"), std::string::npos) << g_warnings[0];
    // Suspended and resumed, it reopens through the host as well.
    VxFParClose(p);
    p = VxFParOpenAbsolute(host.c_str());
    ASSERT_NE(p, nullptr);
    ASSERT_GT(VxFParGetLine(p), 0);
    // The small file is already wholly in the read buffer, but resume discards the buffer and
    // seeks to the position reached, 6, just behind "first\n". The next line must therefore come
    // from the reopened file.
    VxFParSuspend(p);
    EXPECT_EQ(VxFParResume(p), 1);
    ASSERT_GT(VxFParGetLine(p), 0);
    ASSERT_GT(VxFParGetWord(p), 0);
    EXPECT_STREQ(p->word, "second");
    VxFParClose(p);
    // A handle given a name uses it in warnings too.
    VxFileHandle h = VxFileOpenAbsolute(host.c_str(), VX_FILE_MODE_READ);
    p = VxFParOpenHandle(h, "named.txt");
    ASSERT_NE(p, nullptr);
    EXPECT_STREQ(p->name, "named.txt");
    VxFParClose(p);
}

// A reader with INCLUDE: values of VALUE lines in the order they are read.
std::vector<int> g_values;
// One entry per INCLUDE that names a file, 1 when it opened and 0 when not, in the order tried.
std::vector<int> g_includeOpened;
void OnValue(VxFPar* p, void*) { g_values.push_back(VxFParGetExprInt(p)); }
void OnInclude(VxFPar* p, void*);
const VxFParCmd kIncludeTable[] = {{"VALUE", OnValue}, {"INCLUDE", OnInclude}, {nullptr, nullptr}};

// Pushes the table without popping it: the parser is closed afterwards, and the next open of the
// context starts with an empty stack.
void ReadAll(VxFPar* p) {
    VxFParPushCommands(p, kIncludeTable);
    while (VxFParGetLine(p)) {
        if (VxFParGetWord(p)) VxFParCommand(p);
    }
}

// The keyword has been read already, so the next word is the file name. It is copied out as 8-bit
// text, then the parser is suspended, which closes its file but keeps its context taken while the
// include is read.
void OnInclude(VxFPar* p, void*) {
    if (!VxFParGetWord(p)) return;
    char name[VX_FPAR_NAME_SIZE];
    VxFParWordAnsi(p, name, sizeof name);
    VxFParSuspend(p);
    VxFPar* q = VxFParOpen(name);
    g_includeOpened.push_back(q != nullptr);
    if (q) {
        ReadAll(q);
        VxFParClose(q);
    }
    // Runs whether or not the include opened. A parser left suspended could deliver only what its
    // read buffer still holds.
    EXPECT_EQ(VxFParResume(p), 1);
}

const std::string kMain =
    "; main file\r\n"
    "VALUE 1\r\n"
    "INCLUDE \"defs/inc.txt\" ; the shared values\r\n"
    "VALUE $10+1\r\n"
    "INCLUDE defs/missing.txt\r\n"
    "VALUE 3\r\n";
const std::string kInc = "VALUE 2\nvalue 2*2\n";

// The order 1, 2, 4, 17, 3 shows the included values landing between those of the main file, and
// the missing include not stopping it. The lines are 0 to 5; the last call, which finds the end,
// raises the number to 6.
TEST_F(VxFParFileTest, IncludeSuspendsReadsWithTheSameTablesAndResumes) {
    Put("main.txt", kMain);
    Put("defs/inc.txt", kInc);
    g_values.clear();
    g_includeOpened.clear();
    VxFPar* p = VxFParOpen("MAIN.TXT");
    ASSERT_NE(p, nullptr);
    ReadAll(p);
    EXPECT_EQ(p->lineNumber, 6);
    VxFParClose(p);
    EXPECT_EQ(g_values, (std::vector<int>{1, 2, 4, 17, 3}));
    EXPECT_EQ(g_includeOpened, (std::vector<int>{1, 0}));
    EXPECT_EQ(VxFParOpen("none.txt"), nullptr);
    EXPECT_EQ(VxFParOpen("../outside.txt"), nullptr);
}

TEST_F(VxFParFileTest, FilesOfTheCurrentPakComeFirstAndCompressedMembersResume) {
    // The pak's copies differ from the disc's, so each value says where it came from.
    Put("main.txt", "VALUE 100\n");
    Put("defs/inc.txt", "VALUE 200\n");
    // The 6000 blanks put VALUE 5 past the first 4096 bytes, so after resuming the parser must
    // also refill its buffer from the right place. The blank line itself is skipped without a
    // warning.
    std::string bigMain = kMain + std::string(6000, ' ') + "\nVALUE 5\n";   // beyond one read buffer
    testsupport::PakWriter w;
    w.AddStored("main.txt", testsupport::Bytes(bigMain.begin(), bigMain.end()));
    testsupport::Bytes inc(kInc.begin(), kInc.end());
    w.AddLz2k("defs/inc.txt", {testsupport::Lz2kStoredBlock(inc)}, (u32)inc.size());
    testsupport::Bytes pakBytes = w.Build();
    ASSERT_TRUE(testsupport::WriteFileBytes(dir_ + "/data.pak", pakBytes));
    OsPathCacheFlush();
    u8* cursor = pakMemory_.data();
    pak_ = VxPakOpenRead("data.pak", &cursor, nullptr, pakMemory_.data() + pakMemory_.size());
    ASSERT_NE(pak_, nullptr);
    VxPakSetCurrent(pak_);

    g_values.clear();
    g_includeOpened.clear();
    VxFPar* p = VxFParOpen("main.txt");
    ASSERT_NE(p, nullptr);
    ReadAll(p);
    VxFParClose(p);
    // A 100 or 200 here would mean that a disc copy was read instead of the pak's.
    EXPECT_EQ(g_values, (std::vector<int>{1, 2, 4, 17, 3, 5}));

    // The same include with the main file compressed: resuming a member
    // reads up to the position again.
    testsupport::PakWriter z;
    testsupport::Bytes mainBytes(bigMain.begin(), bigMain.end());
    // Split at 4000, below the 4096 bytes the parser asks for at once, so its first read reaches
    // across both blocks.
    testsupport::Bytes part1(mainBytes.begin(), mainBytes.begin() + 4000);
    testsupport::Bytes part2(mainBytes.begin() + 4000, mainBytes.end());
    z.AddLz2k("main.txt", {testsupport::Lz2kStoredBlock(part1), testsupport::Lz2kStoredBlock(part2)},
              (u32)mainBytes.size());
    z.AddStored("defs/inc.txt", inc);
    VxPakSetCurrent(nullptr);
    VxPakClose(pak_);
    ASSERT_TRUE(testsupport::WriteFileBytes(dir_ + "/data2.pak", z.Build()));
    OsPathCacheFlush();
    // Starts again at the beginning of the same memory, which is allowed only because the first
    // pak has been closed.
    cursor = pakMemory_.data();
    pak_ = VxPakOpenRead("data2.pak", &cursor, nullptr, pakMemory_.data() + pakMemory_.size());
    ASSERT_NE(pak_, nullptr);
    VxPakSetCurrent(pak_);
    g_values.clear();
    p = VxFParOpen("main.txt");
    ASSERT_NE(p, nullptr);
    ReadAll(p);
    VxFParClose(p);
    EXPECT_EQ(g_values, (std::vector<int>{1, 2, 4, 17, 3, 5}));
}

// A file that includes itself stops when the contexts run out.
TEST_F(VxFParFileTest, IncludeLoopsEndWhenTheContextsRunOut) {
    Put("loop.txt", "VALUE 1\nINCLUDE loop.txt\n");
    g_values.clear();
    g_includeOpened.clear();
    VxFPar* p = VxFParOpen("loop.txt");
    ASSERT_NE(p, nullptr);
    ReadAll(p);
    VxFParClose(p);
    EXPECT_EQ(g_values.size(), (size_t)VX_FPAR_CONTEXTS);
    EXPECT_EQ(g_includeOpened.back(), 0);
}

TEST_F(VxFParFileTest, SuspendLeavesMemoryFilesAloneAndResumeFailsWithoutAName) {
    std::string text = "A\nB\n";
    VxFPar* m = VxFParOpenHandle(VxMemFileOpen(text.data(), (int)text.size(), VX_MEMFILE_READ));
    ASSERT_NE(m, nullptr);
    ASSERT_TRUE(VxFParGetLine(m));
    VxFParSuspend(m);
    // A memory file has no name to reopen, so suspend does nothing to it and the next line is read
    // as usual.
    EXPECT_EQ(m->suspended, 0);
    EXPECT_EQ(VxFParGetLine(m), 1);
    VxFParClose(m);

    Put("plain.txt", "A\nB\n");
    VxFPar* h = VxFParOpenHandle(VxFileOpen("plain.txt", VX_FILE_MODE_READ));
    ASSERT_NE(h, nullptr);
    ASSERT_TRUE(VxFParGetLine(h));
    VxFParSuspend(h);
    // The failed resume also ends the text at the current position, so B is not delivered although
    // it had been read into the buffer before.
    EXPECT_EQ(VxFParResume(h), 0);   // opened by handle: nothing to reopen
    EXPECT_EQ(VxFParGetLine(h), 0);
    VxFParClose(h);
}

// A released context is free again while the file it read stays open for
// the caller that owns it.
TEST_F(VxFParFileTest, ReleaseFreesTheContextAndLeavesTheFileOpen) {
    Put("owned.txt", "FIRST\nSECOND\n");
    VxFileHandle h = VxFileOpen("owned.txt", VX_FILE_MODE_READ);
    ASSERT_NE(h, 0);
    std::vector<VxFPar*> held;
    // Takes every context, so the open after the release can succeed only with the one given back.
    for (int i = 0; i < VX_FPAR_CONTEXTS; ++i) {
        VxFPar* p = VxFParOpenHandle(i == 0 ? h : VxMemFileOpen((void*)"X\n", 2, VX_MEMFILE_READ));
        ASSERT_NE(p, nullptr);
        held.push_back(p);
    }
    ASSERT_TRUE(VxFParGetLine(held[0]));
    VxFParRelease(held[0]);
    // The context is static storage, so its fields may still be looked at after the release.
    EXPECT_EQ(held[0]->buffer, nullptr);
    char c = 0;
    // Only one line was taken, but the parser fills its buffer in blocks and had fetched all 13
    // bytes. An owner that goes on using the handle must seek first.
    EXPECT_EQ(VxFileRead(h, &c, 1), 0);  // read to its end by the parser, but still open
    EXPECT_EQ(VxFileSeek(h, 0, VX_SEEK_SET), 0);
    EXPECT_EQ(VxFileRead(h, &c, 1), 1);
    EXPECT_EQ(c, 'F');
    VxFPar* again = VxFParOpenHandle(VxMemFileOpen((void*)"Y\n", 2, VX_MEMFILE_READ));
    EXPECT_EQ(again, held[0]);  // the context serves the next open
    VxFParClose(again);
    // Starts at 1 because held[0] and again are the same context, closed just above.
    for (int i = 1; i < VX_FPAR_CONTEXTS; ++i) VxFParClose(held[i]);
    VxFileClose(h);
    VxFParRelease(nullptr);
}

}  // namespace
