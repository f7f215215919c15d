// Replays the configuration target's kept corpus (seeds and past findings)
// through the harness the fuzz target runs.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "../../../fuzz/config_harness.h"
#include "game/shell/config_testkit.h"
#include "game/shell/configmain.h"

namespace {

class ConfigCorpusTest : public configtest::ConfigTest {};

TEST_F(ConfigCorpusTest, EveryKeptInputRunsCleanly) {
    VxReportSetSink([](VxReportKind, const char*) {});
    configfuzz::Setup(dir_);
    int count = 0;
    for (const auto& e : std::filesystem::directory_iterator(std::string(BM_TESTDATA_DIR) + "/fuzz/config")) {
        if (!e.is_regular_file()) continue;
        std::ifstream in(e.path(), std::ios::binary);
        std::string bytes((std::istreambuf_iterator<char>(in)), {});
        SCOPED_TRACE(e.path().string());
        configfuzz::RunOne(reinterpret_cast<const u8*>(bytes.data()), bytes.size());
        ++count;
    }
    VxReportSetSink(nullptr);
    EXPECT_GE(count, 4);
}

// The seeds read as the harness reads them give what they say.
TEST_F(ConfigCorpusTest, TheLevelSeedReadsAsWritten) {
    configfuzz::Setup(dir_);
    std::ifstream in(std::string(BM_TESTDATA_DIR) + "/fuzz/config/levels", std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), {});
    ASSERT_GT(bytes.size(), 1u);
    configfuzz::Reset();
    ReadConfigMemory(bytes.data() + 1, (u32)bytes.size() - 1, ConfigTopTable());
    LevelsAvailResolve();
    const LevelRecord* city = LevelFind("city");
    ASSERT_NE(city, nullptr);
    EXPECT_STREQ(city->path, "levels\\a");  // from a.inc
    // b.inc's ENDLEVEL ends that file's own reading: its LEVEL line is not read.
    EXPECT_EQ(LevelFind("from_b"), nullptr);
    EXPECT_EQ(city->extraModuleCount, 1u);
    EXPECT_NE(LevelFind("hexamar"), nullptr);
    ASSERT_NE(g_levelsAvail, nullptr);
    EXPECT_EQ(g_levelsAvail->levelCount, 3);
    EXPECT_EQ(g_levelsAvail->sets[0].count, 2);
    EXPECT_EQ(g_levelsAvail->sets[1].count, 0);
    EXPECT_STREQ(g_levelState.startLevelName, "city");
    MainHeapUse(nullptr, 0);
}

}  // namespace
