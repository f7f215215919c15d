// Replays the shelltext target's kept corpus (seeds and past findings)
// through the harness the fuzz target runs.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "../../../fuzz/shelltext_harness.h"
#include "game/shell/config_testkit.h"

namespace {

class ShellTextCorpusTest : public configtest::ConfigTest {};

TEST_F(ShellTextCorpusTest, EveryKeptInputRunsCleanly) {
    // Discards reports, which malformed inputs may raise in number; the sink is global, so it is
    // put back to null after the loop.
    VxReportSetSink([](VxReportKind, const char*) {});
    shelltextfuzz::Setup(dir_);
    int count = 0;
    for (const auto& e : std::filesystem::directory_iterator(std::string(BM_TESTDATA_DIR) + "/fuzz/shelltext")) {
        if (!e.is_regular_file()) continue;
        // Binary mode keeps line endings and control bytes exactly as stored.
        std::ifstream in(e.path(), std::ios::binary);
        std::string bytes((std::istreambuf_iterator<char>(in)), {});
        SCOPED_TRACE(e.path().string());
        EXPECT_EQ(shelltextfuzz::RunOne(reinterpret_cast<const u8*>(bytes.data()), bytes.size()), 1);
        ++count;
    }
    VxReportSetSink(nullptr);
    // Without a minimum, an empty corpus folder would pass with nothing replayed.
    EXPECT_GE(count, 5);
}

}  // namespace
