/*
 * Exercises the text-table loader on real files written to a temporary folder. Each test writes a
 * table, loads it through a cursor into the fixture's memory and checks what the lookup returns.
 * The slots, the selected slot and the wide setting are global to the process, so the fixture
 * resets them before and after each test. The wide setting and the slot must be chosen before a
 * load, because both take effect while the table is stored, and a text must be read back in the
 * width it was stored in.
 */
#include "vx2api/vxcore/vxtext.h"

#include "vx2api/vxcore/vxerror.h"
#include "vx2api/vxcore/vxfile.h"
#include "vx2api/vxcore/vxpak.h"
#include "platform/os/osfile.h"
#include "vx2api/vxcore/vxstr.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Kept outside the fixture because the sink lambda captures nothing and so cannot reach fixture
// members.
std::vector<std::string> g_warnings;

// Writes a byte order mark and then each unit low byte first, whatever the host's byte order:
// 0x2014 becomes 14 20.
std::string Utf16(const std::u16string& text) {
    std::string out = "\xFF\xFE";
    for (char16_t c : text) {
        out += (char)(c & 0xFF);
        out += (char)(c >> 8);
    }
    return out;
}

// Only for texts stored with the wide setting on, or for the single-space fallback, which also
// ends in a 16-bit zero.
std::u16string Wide(const void* text) {
    std::u16string out;
    for (const VxWChar* w = static_cast<const VxWChar*>(text); *w; ++w) out += (char16_t)*w;
    return out;
}

class VxTextTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_warnings.clear();
        VxReportSetSink([](VxReportKind, const char* t) { g_warnings.emplace_back(t); });
        // The process id and the test name keep test runs going on at the same time out of each
        // other's folders.
        dir_ = fs::temp_directory_path() /
               ("vxtext_" + std::to_string(::getpid()) + "_" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(dir_);
        VxFileInit();
        VxPakSetCurrent(nullptr);
        VxFileSetDataPath((dir_.string() + "/").c_str());
        // The loader claims the top VX_TEXT_SCRATCH_SIZE bytes, which leaves 65536 for pairs and
        // strings. The refusal cases below depend on that figure.
        memory_.assign(VX_TEXT_SCRATCH_SIZE + 65536, 0);
        VxTextSetWide(1);
        // Clearing acts on the selected slot only, so each slot has to be selected in turn.
        for (int s = 0; s < VX_TEXT_SLOTS; ++s) {
            VxTextSelectTable(s);
            VxTextClearTable();
        }
        VxTextSelectTable(0);
    }
    void TearDown() override {
        VxReportSetSink(nullptr);
        VxFileSetDataPath("");
        fs::remove_all(dir_);
        VxTextSetWide(1);
        // The slots point into memory_, which dies with the fixture, so they must not outlive the
        // test.
        for (int s = 0; s < VX_TEXT_SLOTS; ++s) {
            VxTextSelectTable(s);
            VxTextClearTable();
        }
        VxTextSelectTable(0);
    }
    std::string Write(const std::string& name, const std::string& bytes) {
        fs::path p = dir_ / name;
        // The stream is a temporary and closes at the end of this statement, so the bytes are
        // written out before the path cache is flushed.
        std::ofstream(p, std::ios::binary).write(bytes.data(), (std::streamsize)bytes.size());
        OsPathCacheFlush();
        return name;   // data names are relative to the data folder
    }
    u8* Begin() { return memory_.data(); }
    const u8* Limit() { return memory_.data() + memory_.size(); }
    fs::path dir_;
    std::vector<u8> memory_;
};

// The semicolon line is not counted as a line, quoted cells may hold commas, and the TXT_SHORT row
// has no French cell.
const std::u16string kTable =
    u"; strings\r\n"
    u"ID,LABEL,ENGLISH,FRENCH\r\n"
    u"1,TXT_HELLO,\"Hello, you\",\"Bonjour, \u00e9t\u00e9\"\r\n"
    u"2,TXT_DASH,Dash,\"Tir\u00e9 \u2014 long\"\r\n"
    u"3,TXT_SHORT,Only\r\n"
    u"4,TXT_BYE,Bye,Salut\r\n";

TEST_F(VxTextTest, TwoLanguageTableKeepsTheChosenColumn) {
    std::string name = Write("strings.csv", Utf16(kTable));
    u8* cursor = Begin();
    EXPECT_EQ(VxTextLoad(name.c_str(), &cursor, Limit(), "label", "FRENCH"), 3);
    EXPECT_GT(cursor, Begin());
    EXPECT_LT(cursor, Limit() - VX_TEXT_SCRATCH_SIZE);
    const VxTextTable* t = VxTextGetTable(0);
    EXPECT_EQ(t->count, 3);
    // The header and four rows make 5. Room is reserved for that many pairs, though only three are
    // kept.
    EXPECT_EQ(t->lines, 5);
    EXPECT_EQ(Wide(VxTextGet("txt_hello")), u"Bonjour, \u00e9t\u00e9");
    EXPECT_EQ(Wide(VxTextGet("TXT_DASH")), u"Tir\u00e9 \u2014 long");
    EXPECT_EQ(Wide(VxTextGet("Txt_Bye")), u"Salut");
    // The row whose French cell is missing is dropped; a missing label reads
    // as one space both as 8-bit and as 16-bit text.
    const void* none = VxTextGet("TXT_SHORT");
    EXPECT_EQ(Wide(none), u" ");
    EXPECT_STREQ(static_cast<const char*>(none), " ");
    EXPECT_EQ(VxTextGet("NO_SUCH"), none);
    EXPECT_EQ(VxTextGet(nullptr), none);
    EXPECT_TRUE(g_warnings.empty());

    // Starting again at the same address overwrites the first table, which is fine because a load
    // empties the selected slot before anything else.
    u8* again = Begin();
    EXPECT_EQ(VxTextLoad(name.c_str(), &again, Limit(), "LABEL", "english"), 4);
    EXPECT_EQ(Wide(VxTextGet("TXT_SHORT")), u"Only");
    EXPECT_EQ(Wide(VxTextGet("TXT_HELLO")), u"Hello, you");
}

TEST_F(VxTextTest, NarrowSettingStoresUtf8) {
    std::string name = Write("strings.csv", Utf16(kTable));
    VxTextSetWide(0);
    u8* cursor = Begin();
    EXPECT_EQ(VxTextLoad(name.c_str(), &cursor, Limit(), "LABEL", "FRENCH"), 3);
    EXPECT_STREQ(static_cast<const char*>(VxTextGet("TXT_DASH")), "Tir\xC3\xA9 \xE2\x80\x94 long");
}

TEST_F(VxTextTest, SlotsAreSearchedInOrder) {
    std::string a = Write("a.csv", Utf16(u"LABEL TEXT\nSAME first\nONLY_A a\n"));
    std::string c = Write("c.csv", Utf16(u"LABEL TEXT\nSAME third\nONLY_C c\n"));
    u8* cursor = Begin();
    // Slot 2 is filled first, so finding "first" below proves that slot number decides and not
    // load order. Both loads share one cursor, which keeps the second table behind the first.
    VxTextSelectTable(2);
    ASSERT_EQ(VxTextLoad(c.c_str(), &cursor, Limit(), "LABEL", "TEXT"), 2);
    VxTextSelectTable(0);
    ASSERT_EQ(VxTextLoad(a.c_str(), &cursor, Limit(), "LABEL", "TEXT"), 2);
    EXPECT_EQ(Wide(VxTextGet("same")), u"first");
    EXPECT_EQ(Wide(VxTextGet("only_c")), u"c");
    VxTextSelectTable(7);   // ignored: slot 0 stays selected
    VxTextClearTable();
    EXPECT_EQ(Wide(VxTextGet("same")), u"third");
    EXPECT_EQ(Wide(VxTextGet("only_a")), u" ");
}

TEST_F(VxTextTest, FixedColumnsFile) {
    // Without a header, the label is the second word and the text the third. The MENU_QUIT line
    // has no third word and is dropped; words after the third are ignored.
    std::string name = Write("fixed.txt", Utf16(u"10 MENU_START \"Start game\"\n11 MENU_QUIT\n12 MENU_OPT Options extra\n"));
    u8* cursor = Begin();
    EXPECT_EQ(VxTextLoadFixed(name.c_str(), &cursor, Limit()), 2);
    EXPECT_EQ(Wide(VxTextGet("menu_start")), u"Start game");
    EXPECT_EQ(Wide(VxTextGet("MENU_OPT")), u"Options");
    EXPECT_EQ(Wide(VxTextGet("MENU_QUIT")), u" ");
}

TEST_F(VxTextTest, RefusedLoadsLeaveTheSlotEmptyAndTheCursorAlone) {
    std::string good = Write("good.csv", Utf16(u"LABEL TEXT\nKEY value\n"));
    std::string headless = Write("headless.csv", Utf16(u"KEY value\n"));
    // Smaller than the scratch but still too large: the file may take at most 1048576 - 3 * 32768
    // - 4 = 950268 bytes, and this one has 1044480.
    std::string big = Write("big.csv", std::string(VX_TEXT_SCRATCH_SIZE - 4096, 'x'));
    u8* cursor = Begin();
    ASSERT_EQ(VxTextLoad(good.c_str(), &cursor, Limit(), "LABEL", "TEXT"), 1);

    // An offset of 70000 leaves 1044112 bytes, less than the scratch alone needs. In the last case
    // the two lines of the file reserve two pairs, which do not fit in 10 bytes.
    struct { const char* what; std::string name; u8* at; const char* warning; } cases[] = {
        {"no header", headless, Begin() + 1000, "no line naming"},
        {"larger than the scratch", big, Begin() + 1000, "larger than its"},
        {"missing file", "none.csv", Begin() + 1000, "Cannot load"},
        {"no room for scratch", good, Begin() + 70000, "no room"},
        // Pairs would run into the scratch: 10 bytes of room below it.
        {"pairs into scratch", good, const_cast<u8*>(Limit()) - VX_TEXT_SCRATCH_SIZE - 10,
         "does not fit"},
    };
    for (auto& c : cases) {
        g_warnings.clear();
        // Refilling the slot each time shows that the refused load itself emptied it.
        ASSERT_EQ(VxTextLoad(good.c_str(), &cursor, Limit(), "LABEL", "TEXT"), 1);
        u8* at = c.at;
        EXPECT_EQ(VxTextLoad(c.name.c_str(), &at, Limit(), "LABEL", "TEXT"), 0) << c.what;
        EXPECT_EQ(at, c.at) << c.what;
        EXPECT_EQ(VxTextGetTable(0)->count, 0) << c.what;
        EXPECT_EQ(Wide(VxTextGet("KEY")), u" ") << c.what;
        ASSERT_EQ(g_warnings.size(), 1u) << c.what;
        EXPECT_NE(g_warnings[0].find(c.warning), std::string::npos) << c.what << ": " << g_warnings[0];
    }
    u8* at = Begin();
    EXPECT_EQ(VxTextLoad(nullptr, &at, Limit(), "LABEL", "TEXT"), 0);
    EXPECT_EQ(VxTextLoad(good.c_str(), nullptr, Limit(), "LABEL", "TEXT"), 0);
    EXPECT_EQ(VxTextLoad(good.c_str(), &at, Limit(), nullptr, "TEXT"), 0);
}

TEST_F(VxTextTest, LongCellsStayInsideTheirBuffers) {
    // One text cell longer than the 32 KB word buffer, converted to UTF-8.
    std::u16string cell(20000, u'\u20ac');
    std::string name = Write("long.csv", Utf16(u"LABEL TEXT\nKEY \"" + cell + u"\"\nNEXT ok\n"));
    VxTextSetWide(0);
    u8* cursor = Begin();
    EXPECT_EQ(VxTextLoad(name.c_str(), &cursor, Limit(), "LABEL", "TEXT"), 2);
    const char* text = static_cast<const char*>(VxTextGet("KEY"));
    EXPECT_LT(strlen(text), (size_t)VX_TEXT_BUFFER_SIZE);
    EXPECT_EQ(strlen(text) % 3, 0u);   // whole characters only
    // The row after the overlong cell must still parse as a row of its own.
    EXPECT_STREQ(static_cast<const char*>(VxTextGet("NEXT")), "ok");
    EXPECT_FALSE(g_warnings.empty());
}

}  // namespace
