// Replays the compiled configuration target's kept corpus through the
// harness the fuzz target runs; the seeds read, or not, as they were made.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>

#include "../../../fuzz/compiledcfg_harness.h"
#include "game/shell/config_testkit.h"

namespace {

class CompiledCfgCorpusTest : public configtest::ConfigTest {};

TEST_F(CompiledCfgCorpusTest, EveryKeptInputRunsCleanAndTheSeedsReadAsMade) {
    VxReportSetSink([](VxReportKind, const char*) {});
    compiledcfgfuzz::Setup(dir_);
    // A heap of 4 KB has no room for the copy; an empty copy is not read.
    const std::map<std::string, int> read = {{"main_heap", 1}, {"other_heap", 1}, {"cursor_near_the_end", 1},
                                             {"no_room", 0},   {"copy_itself", 1}, {"empty", 0}};
    int count = 0, seeds = 0;
    for (const auto& e : std::filesystem::directory_iterator(std::string(BM_TESTDATA_DIR) + "/fuzz/compiledcfg")) {
        if (!e.is_regular_file()) continue;
        std::ifstream in(e.path(), std::ios::binary);
        std::string bytes((std::istreambuf_iterator<char>(in)), {});
        SCOPED_TRACE(e.path().string());
        const int got = compiledcfgfuzz::RunOne(reinterpret_cast<const u8*>(bytes.data()), bytes.size());
        auto it = read.find(e.path().filename().string());
        if (it != read.end()) {
            EXPECT_EQ(got, it->second);
            if (got) {
                EXPECT_NE(LevelFind("docks"), nullptr);
            }
            ++seeds;
        }
        ++count;
    }
    VxReportSetSink(nullptr);
    EXPECT_EQ(seeds, 6);
    EXPECT_GE(count, seeds);
}

}  // namespace
