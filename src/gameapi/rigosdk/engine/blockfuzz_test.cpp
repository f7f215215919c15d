// Replays the physics block fuzzer's corpus: every input must run clean
// under the sanitizers, and the written seeds must be accepted.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "gameapi/rigosdk/engine/blockfuzzinput.h"
#include "gameapi/rigosdk/rigotestkit.h"

namespace {

// A file that cannot be opened gives an empty vector, which RigoBlockFuzzRun refuses as shorter
// than a block, so an unreadable seed fails its expectation below.
std::vector<u8> ReadFile(const std::filesystem::path& p) {
    std::ifstream f(p, std::ios::binary);
    return std::vector<u8>(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

TEST(BlockFuzzReplay, CorpusRunsCleanAndSeedsLoad) {
    RigoReports().clear();
    VxReportSetSink([](VxReportKind k, const char* t) { RigoReports().push_back({k, t}); });
    const std::filesystem::path dir = std::filesystem::path(BM_TESTDATA_DIR) / "fuzz" / "physblock";
    int inputs = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
        std::vector<u8> bytes = ReadFile(entry.path());
        // Each input that gets as far as the scene check has the kit heap set up again over the
        // same reserved memory, so scenes left by earlier inputs take no room from it.
        const bool accepted = RigoBlockFuzzRun(bytes.data(), bytes.size());
        const std::string name = entry.path().filename().string();
        // With position 0, rfind is a plain prefix test. Other inputs may be refused, and only
        // have to run without a sanitizer stop.
        if (name.rfind("seed_", 0) == 0) {
            EXPECT_TRUE(accepted) << name;
        }
        ++inputs;
    }
    // Without a minimum, an empty corpus directory would pass with nothing replayed.
    EXPECT_GE(inputs, 3);
    VxReportSetSink(nullptr);
}

}  // namespace
