// The start-up decisions of the PC layer: the capability level and the
// refusal, the language from the value store or the locale, and the
// high-resolution texture decision as the settings file records it.
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "pc/d3dcore.h"
#include "pc/pc_testkit.h"
#include "pc/pcconfig.h"
#include "pc/pcstartup.h"
#include "platform/d3d9/d3d9headless.h"
#include "vx2api/vxcore/vxfile.h"
#include "vx2api/vxcore/vxtime.h"

namespace {

// Packs a version as a capability word holds it, major in bits 8 to 15 and minor in the low byte:
// VS(3, 0) is 0xFFFE0300. The minor is not masked, so it must stay at or below 0xFF or it would
// run into the major.
constexpr u32 VS(u32 major, u32 minor) { return 0xFFFE0000u | (major << 8) | minor; }
// The minor byte orders versions within a major: PS(2, 0xFF) is 0xFFFF02FF, above PS(2, 0) at
// 0xFFFF0200 and below PS(3, 0) at 0xFFFF0300.
constexpr u32 PS(u32 major, u32 minor) { return 0xFFFF0000u | (major << 8) | minor; }

TEST(PcShaderLevel, FromTheCardsVersionsAndIds) {
    struct Case {
        u32 vs, ps, vendor, device;
        int level, lowEnd;
    } cases[] = {
        {VS(1, 1), PS(1, 1), 0x1002, 0, 1, 0},
        {VS(2, 0), PS(2, 0), 0x1002, 0, 2, 0},
        {VS(3, 0), PS(2, 0xFF), 0x1002, 0, 3, 0},  // 2.x: above 2.0, below 3.0
        {VS(3, 0), PS(3, 0), 0x1002, 0, 4, 0},
        {VS(2, 0), PS(2, 0), 0x10DE, 0x322, 1, 0},  // GeForce FX 5200
        {VS(3, 0), PS(3, 0), 0x10DE, 0x322, 1, 0},
        {VS(2, 0), PS(2, 0), 0x10DE, 0x400, 2, 0},
        {0, PS(1, 0), 0x1002, 0, 1, 0},            // ps 1.0 and no vertex shader
        {0, 0, 0x8086, 0x2572, 1, 1},               // Intel without shaders
        {0, 0, 0x8086, 0x1234, 1, 0},
        {0, 0, 0x1002, 0, 0, 0},                    // refused
    };
    for (const Case& c : cases) {
        // Starts at 0 for each row, so a flag set by an earlier card cannot carry over.
        int lowEnd = 0;
        EXPECT_EQ(VxPcShaderLevelFor(c.vs, c.ps, c.vendor, c.device, &lowEnd), c.level)
            << std::hex << c.vs << " " << c.ps << " " << c.vendor << " " << c.device;
        EXPECT_EQ(lowEnd, c.lowEnd);
    }
}

// Fragments are enough to tell the translations apart; languages 1 and 7 must give the very same
// text.
TEST(PcShaderLevel, RefusalTextFollowsTheEngineLanguage) {
    EXPECT_NE(std::string(VxPcShaderRefusalText(2)).find("Impossible de lancer"), std::string::npos);
    EXPECT_NE(std::string(VxPcShaderRefusalText(8)).find("Beklager"), std::string::npos);
    EXPECT_EQ(std::string(VxPcShaderRefusalText(1)), std::string(VxPcShaderRefusalText(7)));
    EXPECT_NE(std::string(VxPcShaderRefusalText(1)).find("Pixel Shaders v1.1"), std::string::npos);
}

using PcStartupTest = PcTest;

TEST_F(PcStartupTest, ACardWithoutShadersEndsTheProgramWithCode3) {
    // The threadsafe style runs the child as a fresh start of the test program instead of a bare
    // fork.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The vendor is not Intel, since an Intel card without shaders would be accepted at level 1.
    // The closing exit(0) is reached only if the check returns, and then the expected code 3 fails
    // the test.
    EXPECT_EXIT(
        {
            D3dHeadlessDesc desc = D3dHeadlessDefaultDesc();
            desc.caps.vertexShaderVersion = 0;
            desc.caps.pixelShaderVersion = 0;
            desc.identifier.vendorId = 0x1002;
            D3dHeadlessSetDesc(&desc);
            OsMessageBoxPresetAnswer(OS_IDOK);
            VxPcCheckShaders();
            std::exit(0);
        },
        ::testing::ExitedWithCode(3), "");
}

// The low ten bits of an id name the language and the bits above it the region: 1036 (0x040C) and
// 7180 (0x1C0C) share 0x0C and both give 2. The region still counts at times, as 1046 gives 16 but
// 2070 gives 1. An unknown id such as 9999 falls back to 1.
TEST(PcLanguage, FromWindowsLanguageIds) {
    struct Case {
        u32 id;
        int keepUs, language;
    } cases[] = {
        {1033, 0, 1}, {1033, 1, 18}, {2057, 0, 1}, {1041, 0, 0},  {1036, 0, 2},  {7180, 0, 2},
        {3082, 0, 3}, {20490, 0, 3}, {1031, 0, 4}, {2064, 0, 5},  {1043, 0, 6},  {1030, 0, 8},
        {1032, 0, 9}, {1029, 0, 10}, {1045, 0, 11}, {1049, 0, 12}, {1042, 0, 13}, {1053, 0, 14},
        {1044, 0, 15}, {1046, 0, 16}, {2070, 0, 1}, {0x0415 + 0x400, 0, 11}, {0x0419 + 0x800, 0, 12},
        {9999, 0, 1},
    };
    for (const Case& c : cases) EXPECT_EQ(VxPcLanguageFromId(c.id, c.keepUs), c.language) << c.id;
}

TEST_F(PcStartupTest, LanguageFromTheValueStoreElseTheLocale) {
    // The switch outlives a call, so it is set before the first lookup and put back at the end.
    VxPcSetKeepUsEnglish(0);
    std::filesystem::create_directories(root_ / "docs");
    std::ofstream(root_ / "docs" / "Korvane.values") << "LanguageVal 1031\n";
    EXPECT_EQ(VxPcSetLanguageFromRegistry("Korvane"), 4);
    EXPECT_EQ(VxGetLanguage(), 4);
    // No store for this key, no value, or a key that is no plain name: the locale.
    setenv("LC_ALL", "fr_CA.UTF-8", 1);
    EXPECT_EQ(VxPcSetLanguageFromRegistry("Other"), 2);
    std::ofstream(root_ / "docs" / "Empty.values") << "Something 5\n";
    EXPECT_EQ(VxPcSetLanguageFromRegistry("Empty"), 2);
    // Followed as a path, this name would reach the store written above and give 4; getting 2
    // shows that it was refused.
    EXPECT_EQ(VxPcSetLanguageFromRegistry("../docs/Korvane"), 2);
    setenv("LC_ALL", "en_US.UTF-8", 1);
    EXPECT_EQ(VxPcSetLanguageFromRegistry("Other"), 1);
    VxPcSetKeepUsEnglish(1);
    EXPECT_EQ(VxPcSetLanguageFromRegistry("Other"), 18);
    VxPcSetKeepUsEnglish(0);
    unsetenv("LC_ALL");
    // The engine language is global, so later tests get English back.
    VxSetLanguage(1);
}

class PcHiresTest : public PcTest {
protected:
    // The base set-up comes first because the data folder is built under root_. The device record
    // is cleared so that no adapter ids from another test sway the decision.
    void SetUp() override {
        PcTest::SetUp();
        VxFileInit();
        data_ = root_ / "data";
        std::filesystem::create_directories(data_);
        VxFileSetDataPath((data_.string() + "/").c_str());
        ASSERT_EQ(VxPcConfigInitPath(), 1);
        VxPcDev = VxPcDevice{};
    }
    void TearDown() override {
        VxFileSetDataPath("");
        VxPcStartupReset();
        PcTest::TearDown();
    }
    // Reads back the settings file as saved on disk; the text is empty when the file cannot be
    // opened.
    std::string Settings() {
        std::string path = VxPcConfig.path;  // the engine's separators
        for (char& c : path)
            if (c == '\\') c = '/';
        std::ifstream in(path);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    std::filesystem::path data_;
};

TEST_F(PcHiresTest, ALevel3CardSwitchesOffAPresentHighResolutionPak) {
    std::ofstream(data_ / "Korvane_Hi.dat") << "pak";
    VxPcShaderLevel = 3;
    VxPcDecideHires("", "Korvane_Hi.dat", 1);
    EXPECT_EQ(VxPcConfig.UseHires, 0);
    EXPECT_EQ(VxPcConfig.HiresPresent, 0);
    const std::string text = Settings();
    EXPECT_NE(text.find("KorvaneUseHires"), std::string::npos);
    // The trailing space matters: without it the first key would also match the start of
    // "KorvaneUseHiresPending".
    for (const char* key : {"KorvaneUseHires ", "KorvaneUseHiresPending "}) {
        size_t at = text.find(key);
        ASSERT_NE(at, std::string::npos) << key;
        size_t value = text.find_first_not_of(' ', at + std::strlen(key));
        EXPECT_EQ(text[value], '0') << key;
    }
}

TEST_F(PcHiresTest, ALevel4CardKeepsAPresentPakAndLosesAMissingOne) {
    std::ofstream(data_ / "Korvane_Hi.dat") << "pak";
    VxPcShaderLevel = 4;
    VxPcDecideHires("", "Korvane_Hi.dat", 1);
    EXPECT_EQ(VxPcConfig.UseHires, 1);
    EXPECT_EQ(VxPcConfig.HiresPresent, 1);
    // UseHires is still 1 from the call before, so this shows a missing pak clearing it.
    VxPcDecideHires("", "Missing_Hi.dat", 1);
    EXPECT_EQ(VxPcConfig.UseHires, 0);
    EXPECT_EQ(VxPcConfig.HiresPresent, 0);
    // A named main pak leaves the wish alone; some NVIDIA cards never get them.
    PcConfig::SetUseHires(1);
    VxPcDev.identifier.vendorId = 0x10DE;
    VxPcDev.identifier.deviceId = 0x161;
    // The level is still 4, so the 0 expected here cannot come from the level rule.
    VxPcDecideHires("Korvane_Lo.dat", "", 0);
    EXPECT_EQ(VxPcConfig.UseHires, 0);
}

}  // namespace
