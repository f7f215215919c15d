// Replays the VFX remap target's kept corpus through the harness the fuzz
// target runs; the seeds bind what their writer wrote.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>

#include "../../../fuzz/vfxremap_harness.h"
#include "game/shell/config_testkit.h"

namespace {

class VfxRemapCorpusTest : public configtest::ConfigTest {};

TEST_F(VfxRemapCorpusTest, EveryKeptInputRunsCleanAndTheSeedsBindAsWritten) {
    VxReportSetSink([](VxReportKind, const char*) {});
    const ShellFxHooks saved = g_shellFx;
    vfxremapfuzz::Setup(dir_);
    // Names bound by each seed: the sample's one; every seventh name (the
    // first one twice); of the unknown ones only VFX_BOMB, by another case.
    const std::map<std::string, int> bound = {{"sample", 1}, {"all", 25}, {"unknown", 1}, {"partial", 1}};
    int count = 0, seeds = 0;
    for (const auto& e : std::filesystem::directory_iterator(std::string(BM_TESTDATA_DIR) + "/fuzz/vfxremap")) {
        if (!e.is_regular_file()) continue;
        std::ifstream in(e.path(), std::ios::binary);
        std::string bytes((std::istreambuf_iterator<char>(in)), {});
        SCOPED_TRACE(e.path().string());
        const int n = vfxremapfuzz::RunOne(reinterpret_cast<const u8*>(bytes.data()), bytes.size());
        auto it = bound.find(e.path().filename().string());
        if (it != bound.end()) {
            EXPECT_EQ(n, it->second);
            ++seeds;
        }
        ++count;
    }
    ShellSetFxHooks(&saved);
    VxReportSetSink(nullptr);
    EXPECT_EQ(seeds, 4);
    EXPECT_GE(count, seeds);
}

}  // namespace
