// Replays the LevelLocal vehicle target's kept corpus (seeds and past
// findings) through the harness the fuzz target runs, and checks that the
// written seeds read as they were written.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "../../../../fuzz/levellocal_harness.h"
#include "game/shell/shell_testkit.h"
#include "game/vehicles/base/ddrivetype.h"

namespace {

// Binary mode keeps the bytes exactly as stored, with no line-end translation. A file that can't
// be opened gives an empty string, not an error.
std::string ReadFile(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), {});
}

std::string Corpus() { return std::string(BM_TESTDATA_DIR) + "/fuzz/levellocal"; }

class LevelLocalFuzzTest : public ::testing::Test {
protected:
    // The shell state is reset before the harness sets itself up, so nothing left by an earlier
    // test is carried in.
    void SetUp() override {
        shelltest::ResetShellState();
        levellocalfuzz::Setup();
    }
    // The patrol sink, the config readers and the vehicle levels outlive the fixture object, so
    // they are undone here before the shell state is reset once more.
    void TearDown() override {
        VehConfigSetPatrolSink(nullptr);
        ConfigClearReaders();
        VehicleLevelsClear();
        shelltest::ResetShellState();
    }
    void Run(const std::string& bytes) {
        levellocalfuzz::RunOne(reinterpret_cast<const u8*>(bytes.data()), bytes.size());
    }
};

}  // namespace

// No result is compared for a single file; an input passes by running through the harness without
// a crash or a failed check.
TEST_F(LevelLocalFuzzTest, EveryKeptInputRunsCleanly) {
    int count = 0;
    for (const auto& e : std::filesystem::directory_iterator(Corpus())) {
        if (!e.is_regular_file()) continue;
        // Puts the file's path into any failure message, since all the inputs share one test.
        SCOPED_TRACE(e.path().string());
        Run(ReadFile(e.path()));
        ++count;
    }
    // Without a least number, an empty corpus directory would pass with nothing run.
    EXPECT_GE(count, 6);
}

// The seeds run one after another in the same fixture, so each group of checks must follow its own
// Run and come before the next.
TEST_F(LevelLocalFuzzTest, TheSeedsReadAsWritten) {
    Run(ReadFile(Corpus() + "/seed_response"));
    EXPECT_EQ(ResponseLevelGet(0)->count, 3u);
    EXPECT_EQ(ResponseLevelGet(0)->limit, 2u);
    EXPECT_EQ(ResponseLevelGet(7)->count, 3u);  // file level 5, shared by game levels 5 to 9
    EXPECT_EQ(ResponseLevelGet(7)->vehicles[2]->driveType, (s32)DDRIVETYPE_HELI);
    Run(ReadFile(Corpus() + "/seed_traffic"));
    EXPECT_EQ(TrafficLevelGet(0)->count, 5u);
    EXPECT_EQ(TrafficLevelGet(0)->word, 12);
    Run(ReadFile(Corpus() + "/seed_patrol"));
    EXPECT_EQ(levellocalfuzz::g_patrols, 1);
    EXPECT_STREQ(VehConfigLastPatrol()->spline, "PatrolLoop");
    // Empties the list so that the four warnings counted below come from the faults seed alone.
    shelltest::g_warnings.clear();
    Run(ReadFile(Corpus() + "/seed_faults"));
    // Down from 1 after the patrol seed, so the count covers the latest run and doesn't add up
    // over runs.
    EXPECT_EQ(levellocalfuzz::g_patrols, 0);
    EXPECT_EQ(ResponseLevelGet(1)->count, 0u);
    EXPECT_EQ(shelltest::g_warnings.size(), 4u);
}
