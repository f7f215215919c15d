/*
 * Runs the settings code against real files in the test's user folder, and the option words
 * against their in-memory table. The fixture fixes a desktop mode and the path first, then helpers
 * write and read the raw file, so the text on disk is judged apart from the record. The record and
 * the option table are globals that outlive a test. Cases therefore reset them before acting, and
 * read results back through VxPcConfig or the getters.
 */
#include "pc/pcconfig.h"

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "pc/pc_testkit.h"

namespace {

class PcConfigTest : public PcTest {
protected:
    void SetUp() override {
        PcTest::SetUp();
        // This has to come before VxPcConfigInitPath, which applies the defaults and copies the
        // desktop mode into them. The numbers differ from the built-in 800 x 600 at 60 Hz, so a
        // default that ignored the call would show.
        VxPcSetDesktopMode(1920, 1080, 75);
        ASSERT_EQ(VxPcConfigInitPath(), 1);
        path_ = UserFolder() + "/pcconfig.txt";
    }
    // The temporary stream closes at the end of the statement, so the file is complete before a
    // following Load opens it. Earlier content is replaced, and binary mode keeps the line ends as
    // given.
    void Write(const std::string& text) { std::ofstream(path_, std::ios::binary) << text; }
    std::string Read() {
        std::ifstream in(path_, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    std::string path_;
};

TEST_F(PcConfigTest, MissingFileGivesDefaultsAndWritesThem) {
    PcConfig::Load();
    const PcConfig& c = VxPcConfig;
    // Save writes the constant 1 for FileVersion and leaves the record alone, so memory still
    // holds the default -1 while the file already says 1.
    EXPECT_EQ(c.fileVersion, -1);
    EXPECT_EQ(c.ScreenWidth, 1920);
    EXPECT_EQ(c.ScreenHeight, 1080);
    EXPECT_EQ(c.ScreenRefreshRate, 75);
    EXPECT_EQ(c.Widescreen, 3);
    EXPECT_EQ(c.MusicVolume, 8);
    EXPECT_EQ(c.UseHires, 1);
    std::string text = Read();
    // Searching backwards from position 0 can match only at the very start, so this checks the
    // first two lines. Each of these keys has 11 letters and gets 20 blanks to reach 31.
    EXPECT_EQ(text.rfind("FileVersion                    1\nScreenWidth                    1920\n", 0), 0u)
        << text;
    EXPECT_NE(text.find("\nKorvaneUseHiresPending         1\n"), std::string::npos);
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 21);
    EXPECT_FALSE(std::filesystem::exists(path_ + ".tmp"));
}

TEST_F(PcConfigTest, SaveAndLoadRoundTrip) {
    PcConfig::SetScreenWidth(1280);
    PcConfig::SetScreenHeight(720);
    PcConfig::SetFSAA(4);
    PcConfig::SetWidescreen(1);
    PcConfig::SetSFXVolume(0);
    // RangeCheck has no limits for this field, so a negative value must survive the trip.
    PcConfig::SetMouseSensitivity(-5);
    PcConfig::SetInvertY(1);
    PcConfig::SetVibration(2);  // written as the byte it holds
    PcConfig::SetShadowsEnabled(0);
    // Clears the pending flag too. Load copies UseHiresPending over UseHires, so a pending flag
    // left at 1 would turn UseHires back on.
    PcConfig::SetUseHires(0);
    ASSERT_EQ(PcConfig::Save(), 1);
    EXPECT_NE(Read().find("\nVibration                      2\n"), std::string::npos);
    // Wipes the values set above, so that what is checked below can only have come from the file.
    // The path is not part of the defaults and stays set.
    PcConfig::SetDefaults();
    PcConfig::Load();
    const PcConfig& c = VxPcConfig;
    EXPECT_EQ(c.fileVersion, 1);
    EXPECT_EQ(c.ScreenWidth, 1280);
    EXPECT_EQ(c.ScreenHeight, 720);
    EXPECT_EQ(c.FSAA, 4);
    EXPECT_EQ(c.Widescreen, 1);
    EXPECT_EQ(c.SFXVolume, 0);
    EXPECT_EQ(c.MouseSensitivity, -5);
    EXPECT_EQ(c.InvertY, 1);
    // The file holds 2, but ApplyKey stores 1 for a flag value above 0, so the byte is not the one
    // that was saved.
    EXPECT_EQ(c.Vibration, 1);
    EXPECT_EQ(c.ShadowsEnabled, 0);
    EXPECT_EQ(c.UseHires, 0);
    EXPECT_EQ(c.UseHiresPending, 0);
}

TEST_F(PcConfigTest, BadValuesFallBackToTheirDefaults) {
    // Each case is a whole file, the field to look at and the value expected there. The last one
    // keeps the low 32 bits of 99999999999, which are 1215752191: positive, so RangeCheck leaves
    // it as the width.
    struct Case {
        const char* file;
        size_t offset;
        bool byte;
        s32 expected;
    } cases[] = {
        {"Widescreen 7\n", offsetof(PcConfig, Widescreen), false, 3},
        {"fsaa 9\n", offsetof(PcConfig, FSAA), false, 0},
        {"fsaa 2\n", offsetof(PcConfig, FSAA), false, 2},
        {"ScreenWidth 0\n", offsetof(PcConfig, ScreenWidth), false, 1920},
        {"ScreenHeight -3\n", offsetof(PcConfig, ScreenHeight), false, 1080},
        {"ScreenRefreshRate -1\n", offsetof(PcConfig, ScreenRefreshRate), false, 75},
        {"SFXVolume 11\n", offsetof(PcConfig, SFXVolume), false, 10},
        {"MusicVolume -1\n", offsetof(PcConfig, MusicVolume), false, 8},
        {"BloomMethod 3\n", offsetof(PcConfig, BloomMethod), false, 2},
        {"DesiredShadowMethod -1\n", offsetof(PcConfig, DesiredShadowMethod), false, 2},
        {"MouseSensitivity -40\n", offsetof(PcConfig, MouseSensitivity), false, -40},
        {"InvertY -1\n", offsetof(PcConfig, InvertY), true, 0},
        {"InvertY 5\n", offsetof(PcConfig, InvertY), true, 1},
        {"InvertY\n", offsetof(PcConfig, InvertY), true, 0},
        {"MusicVolume $a ; hex\n", offsetof(PcConfig, MusicVolume), false, 10},
        {"  MusicVolume,$3\n", offsetof(PcConfig, MusicVolume), false, 3},
        {"MusicVolume 2*2+1\n", offsetof(PcConfig, MusicVolume), false, 5},  // an expression
        {"; MusicVolume 2\nUnknownKey 5\n\n", offsetof(PcConfig, MusicVolume), false, 8},
        {"KorvaneUseHires 0\nKorvaneUseHiresPending 1\n", offsetof(PcConfig, UseHires), true, 1},
        // The integer evaluator wraps at 32 bits, as every data file's numbers do.
        {"ScreenWidth 99999999999\n", offsetof(PcConfig, ScreenWidth), false, (s32)(99999999999ll & 0xFFFFFFFF)},
    };
    for (const Case& c : cases) {
        Write(c.file);
        // Load changes only the keys it finds when the file exists. Without this reset a case
        // would inherit values from the one before.
        PcConfig::SetDefaults();
        PcConfig::Load();
        const char* base = reinterpret_cast<const char*>(&VxPcConfig);
        // The flag fields are single bytes, and reading one as an s32 would take in its
        // neighbours.
        s32 got = c.byte ? *(const u8*)(base + c.offset) : *(const s32*)(base + c.offset);
        EXPECT_EQ(got, c.expected) << c.file;
        // Everything else keeps its default.
        if (c.offset != offsetof(PcConfig, ScreenWidth)) {
            EXPECT_EQ(VxPcConfig.ScreenWidth, 1920) << c.file;
        }
        if (c.offset != offsetof(PcConfig, Widescreen)) {
            EXPECT_EQ(VxPcConfig.Widescreen, 3) << c.file;
        }
    }
    // Loading never rewrites an existing file.
    Write("Widescreen 7\n");
    // The record falls back to 3 here, but the bad 7 must remain on disk until something calls
    // Save.
    PcConfig::Load();
    EXPECT_EQ(Read(), "Widescreen 7\n");
}

TEST_F(PcConfigTest, FailedSaveKeepsTheOldFileAndSaysSo) {
    ASSERT_EQ(PcConfig::Save(), 1);
    std::string before = Read();
    // A folder where the temporary file would go makes the write fail.
    std::filesystem::create_directory(path_ + ".tmp");
    // Makes the record differ from the file, otherwise a save that wrongly succeeded would leave
    // the same text and go unnoticed.
    PcConfig::SetWidescreen(0);
    EXPECT_EQ(PcConfig::Save(), 0);
    EXPECT_EQ(Read(), before);
    ASSERT_EQ(reports_.size(), 1u);
    EXPECT_NE(reports_[0].find("could not write"), std::string::npos);
}

TEST_F(PcConfigTest, OptionWords) {
    // The table lives for the process: start from words of this test's own,
    // not from what an earlier run left, and put the start state back.
    s32* table = VxPcGetOptionTable();
    // The filler is not 0, because VxPcGetOption returns 0 for an id outside the table and the two
    // results must be told apart.
    for (int id = 0; id < VX_PC_OPTION_COUNT; ++id) table[id] = -7;
    EXPECT_EQ(VxPcGetOption(VX_PCRESW), -7);
    VxPcSetOption(VX_PCRESW, 1024);
    VxPcSetOption(VX_PCMUSICONOFF, 1);
    VxPcSetOption(VX_PC_OPTION_COUNT, 5);
    VxPcSetOption(-1, 5);
    EXPECT_EQ(table[0], 1024);
    // VX_PCMUSICONOFF is 16, the last valid id. 17 equals VX_PC_OPTION_COUNT and is the first one
    // refused.
    EXPECT_EQ(VxPcGetOption(16), 1);
    EXPECT_EQ(VxPcGetOption(VX_PCEFFECT_PLAZO), -7) << "a refused id writes nothing";
    EXPECT_EQ(VxPcGetOption(17), 0);
    // One report for each of the two refused writes. Reading outside the table returns 0 without a
    // warning.
    EXPECT_EQ(reports_.size(), 2u);
    for (int id = 0; id < VX_PC_OPTION_COUNT; ++id) table[id] = 0;
}

}  // namespace
