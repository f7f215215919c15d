/*
 * Runs the soak test, its log and the memory-watch report against real files in a temporary
 * folder, and checks one camera projection. The fixture builds a level list from plain names and
 * points the global level state and the file layer's data path at its own data. Tests then call
 * the soak step by hand, one call a frame, and watch the shared counter of levels to see a switch.
 * Written files are read back and compared byte for byte. The shell state must be reset before a
 * test sets its globals, and a level list must be filled before stepping.
 */
#include "game/shell/soaktest.h"

#include <unistd.h>

#include <strings.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "game/shell/debugmenu.h"
#include "game/shell/levellist.h"
#include "game/shell/namehash.h"
#include "game/shell/shell_testkit.h"
#include "platform/os/osfile.h"
#include "vx2api/vx3d/vxcamera.h"
#include "vx2api/vx3d/vxviewport.h"
#include "vx2api/vxmath/vxtrig.h"

namespace {

namespace fs = std::filesystem;

class SoakTest : public ::testing::Test {
protected:
    void SetUp() override {
        shelltest::ResetShellState();
        SoakTestReset();
        // The process id and test name keep tests running at the same time out of each other's
        // folder; a leftover folder of the same name is emptied below.
        dir_ = fs::temp_directory_path() /
               ("soak_" + std::to_string(getpid()) + "_" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        OsPathCacheFlush();
        VxFileSetDataPath((dir_.string() + "/").c_str());
        avail_ = LevelsAvailRecord{};
        g_levelsAvail = &avail_;
        g_levelState.levelList = &avail_;
        g_levelState.soakTest = 1;
        // Half a second is exact in binary, so 20 frames add up to exactly the 10 seconds of
        // SOAK_LEVEL_TIME without rounding drift.
        GameFrameTime = 0.5f;
    }
    void TearDown() override {
        // The global points into this fixture, which is destroyed after the test, so it must not
        // outlive it.
        g_levelsAvail = nullptr;
        VxFileSetDataPath("");
        fs::remove_all(dir_);
    }
    // The listed levels; a name starting with '!' is listed without a record.
    void List(const std::vector<std::string>& names) {
        names_ = names;
        records_.assign(names.size(), LevelRecord{});
        for (size_t i = 0; i < names_.size(); ++i) {
            if (names_[i][0] == '!') names_[i] = names_[i].substr(1);
            avail_.levelNames[i] = avail_.lookupNames[i] = names_[i].c_str();
            records_[i].name = names_[i].c_str();
            // Tests the caller's names, since the '!' has already been cut from names_ by now.
            avail_.records[i] = names[i][0] == '!' ? nullptr : &records_[i];
        }
        avail_.levelCount = (s32)names.size();
    }
    // Steps until the next switch (at most a minute of frames); its level name.
    std::string NextSwitch() {
        // The counter, not the level index, tells a switch. 120 frames of 0.5 s are the minute; if
        // the counter has not moved by then the result is "(none)".
        const s32 before = g_soak.levelsSoFar;
        for (int i = 0; i < 120 && g_soak.levelsSoFar == before; ++i) SoakTestStep();
        if (g_soak.levelsSoFar == before) return "(none)";
        return avail_.levelNames[g_levelState.currentLevelIndex];
    }
    // The file layer names the files it writes as the engine does (upper
    // case); the path is found without regard to case, folder by folder.
    fs::path Find(const std::string& name) const {
        fs::path at = dir_;
        std::stringstream parts(name);
        std::string part;
        while (std::getline(parts, part, '/')) {
            fs::path next;
            if (fs::is_directory(at))
                for (const auto& e : fs::directory_iterator(at))
                    if (strcasecmp(e.path().filename().c_str(), part.c_str()) == 0) next = e.path();
            // An empty path means not found, which Exists relies on; Read then fails to open it
            // and returns an empty string.
            if (next.empty()) return {};
            at = next;
        }
        return at;
    }
    std::string Read(const std::string& name) const {
        std::ifstream in(Find(name), std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    bool Exists(const std::string& name) const { return !Find(name).empty(); }

    fs::path dir_;
    LevelsAvailRecord avail_;
    std::vector<std::string> names_;
    std::vector<LevelRecord> records_;
};

const std::vector<std::string> kLevels = {"demotranquility", "tranquility2", "city", "qatar", "frontend",
                                          "hexamar", "hexamarmrvi"};

TEST_F(SoakTest, WalksItsListTenSecondsALevelSkippingWhatItCannotSwitchTo) {
    List(kLevels);
    g_levelState.currentLevelIndex = 0;  // playing the first entry
    std::vector<std::string> seen;
    // Seven levels are listed and play starts on the first, so the seventh switch comes back to it
    // and the eighth shows the second round going on.
    for (int i = 0; i < 8; ++i) seen.push_back(NextSwitch());
    // "hooverint", "LumrCityBoss", "sentraxtranquility", "airbase", "inthecity"
    // and "MrviCityBoss" are not listed; after "hexamarmrvi" the list starts over.
    EXPECT_EQ(seen, (std::vector<std::string>{"tranquility2", "city", "qatar", "frontend", "hexamar", "hexamarmrvi",
                                              "demotranquility", "tranquility2"}));
    EXPECT_EQ(g_soak.levelsSoFar, 8);
    // Ten seconds of half-second frames between switches.
    SoakTestReset();
    int steps = 0;
    const s32 before = g_soak.levelsSoFar;
    while (g_soak.levelsSoFar == before && steps < 100) {
        SoakTestStep();
        ++steps;
    }
    // 20 steps of 0.5 s cover the ten seconds; the expected count allows two more steps from the
    // reset to the switch.
    EXPECT_EQ(steps, 22);
}

TEST_F(SoakTest, TheRepeatedListIsWalkedFromItsStartIndexWithoutStalling) {
    shelltest::g_warnings.clear();
    char a0[] = "game", a1[] = "soaktest2", a2[] = "city";
    char* argv[] = {a0, a1, a2};
    // Sets the start index and the list through the real option parsing, so the walk begins at
    // "city" and not at the level after the played one.
    ParseOptions(3, argv);
    ASSERT_EQ(g_soakStartIndex, 9);
    ASSERT_EQ(g_soakLevelListInUse, g_soakLevelListRepeated);
    List(kLevels);
    g_levelState.currentLevelIndex = 0;
    std::vector<std::string> seen;
    for (int i = 0; i < 4; ++i) seen.push_back(NextSwitch());
    EXPECT_EQ(seen, (std::vector<std::string>{"city", "qatar", "frontend", "hexamar"}));
}

TEST_F(SoakTest, StartingOnThePlayedLevelMovesOnAndNothingToSwitchToWaits) {
    List(kLevels);
    g_soakStartIndex = 5;  // "qatar", the level being played
    // Entry 3 of kLevels is "qatar", the same level the start index names, so the walk has to pass
    // over it.
    g_levelState.currentLevelIndex = 3;
    EXPECT_EQ(NextSwitch(), "frontend");
    // Only the played level is listed: the step waits and writes nothing.
    SoakTestReset();
    // The log is rewritten before every switch, so the one left by the switch above must go or the
    // absence check below would fail.
    if (Exists("SoakLog.txt")) fs::remove(Find("SoakLog.txt"));
    List({"qatar", "somewhere"});
    g_levelState.currentLevelIndex = 0;
    EXPECT_EQ(NextSwitch(), "(none)");
    EXPECT_FALSE(Exists("SoakLog.txt"));
    // Switched off, or without the level list, it does nothing at all.
    SoakTestReset();
    g_levelState.soakTest = 0;
    SoakTestStep();
    // An untouched timer shows that the step returned before counting any time.
    EXPECT_EQ(g_soak.timer, 0.0f);
}

TEST_F(SoakTest, TheLogHoldsOnlyTheLastReportWithEachLevelsHeapUse) {
    // 85 MB is 87040 KB. With 0x00A00000 bytes (10240 KB) used, 76800 KB remain; with 0x01000000
    // (16384 KB), 70656 KB.
    g_mainHeapSize = 85u << 20;
    // "tranquility2" has no record and gets no line at all, while "city" has a record with zero
    // heap use and gets its name without figures.
    List({"demotranquility", "!tranquility2", "city", "qatar"});
    records_[0].levelHeapUsed = 0x00A00000;
    records_[3].levelHeapUsed = 0x01000000;
    g_soak.levelsSoFar = 9;
    SoakLogWrite();
    // The changed count tells the two reports apart: had the second been appended, the "9" header
    // would still be in the file.
    g_soak.levelsSoFar = 12;
    SoakLogWrite();
    const std::string expected =
        "NumLevels SoFar 12\r\n"
        "demotranquility         : Used - [0x00a00000] [10.00MB] Avail - [76800.00KB]\r\n"
        "city                    :\r\n"
        "qatar                   : Used - [0x01000000] [16.00MB] Avail - [70656.00KB]\r\n";
    EXPECT_EQ(Read("SoakLog.txt"), expected);
}

TEST_F(SoakTest, TheMemoryWatchReportIsWrittenOncePerBuildAndCommandLine) {
    shelltest::Heap heap(0x100000);
    char a0[] = "game", a1[] = "Level", a2[] = "qatar";
    char* argv[] = {a0, a1, a2};
    // The program's name is skipped, and each argument is followed by a blank, so the text ends in
    // one; the hash below must include it.
    BuildCommandLineText(argv + 1, 2);
    shelltest::SampleMemMarks();

    char name[MEMWATCH_NAME_SIZE];
    MemWatchFileName(name, sizeof name, GetCommandLineText());
    char hash[16];
    std::snprintf(hash, sizeof hash, "%X", NameHashPlain("Level qatar "));
    EXPECT_EQ(std::string(name), std::string("May_30_2007_18_27_39_") + hash + ".txt");

    // Without the folder nothing is written.
    MemWatchDump();
    EXPECT_FALSE(Exists(std::string("MemWatch/") + name));
    fs::create_directories(dir_ / "MemWatch");
    // The folder was missing at the first dump, so the path cache is flushed before the file layer
    // looks for it again.
    OsPathCacheFlush();
    MemWatchDump();
    // Sizes come from the mark addresses: 0x00009000 to 0x00029000 is 0x20000 bytes, 128k. The gap
    // from the previous mark's end at 0x00008000 is 0x1000 bytes, shown as 4.0k unaccounted.
    const std::string expected =
        "Level qatar \r\n"
        "Size 1.00M Free 0.81M Unac 0.0M\r\n\r\n"
        "Init Hardware            [   32.0k]                     [0x00000000 -> 0x00008000]\r\n"
        "Fonts                    [    0.0k]                     [0x00008000 -> 0x00008000]\r\n"
        "Scene Main               [  128.0k]    Unac{    4.0k}   [0x00009000 -> 0x00029000]\r\n";
    EXPECT_EQ(Read(std::string("MemWatch/") + name), expected);
    // A second load with the same build and command line leaves it alone.
    g_levelState.memMarkCount = 1;
    MemWatchDump();
    EXPECT_EQ(Read(std::string("MemWatch/") + name), expected);
}

TEST_F(SoakTest, APointOnTheViewAxisProjectsToTheVirtualScreensCentre) {
    VxSineTableInit();
    VxRndrViewportReset();
    VxCamera c;
    VxCameraSetDefaults(&c);
    c.matrix.m[12] = 5.0f;  // the camera 5 to the right, looking along +z
    VxCameraSet(&c);
    VxVec out;
    const VxVec ahead = {5.0f, 0.0f, 20.0f};
    // The point shares the camera's x and y, so only its depth differs and it must land on the
    // centre, 320 by 256.
    ProjectToVirtualScreen(&out, &ahead);
    EXPECT_FLOAT_EQ(out.x, 320.0f);
    EXPECT_FLOAT_EQ(out.y, 256.0f);
    // Up and right of the axis: right of and above the centre.
    const VxVec upRight = {6.0f, 1.0f, 20.0f};
    ProjectToVirtualScreen(&out, &upRight);
    EXPECT_GT(out.x, 320.0f);
    // Screen y grows downwards, so a point above the axis gets the smaller value.
    EXPECT_LT(out.y, 256.0f);
}

}  // namespace
