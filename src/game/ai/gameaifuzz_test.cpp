// Replays the game AI fuzzer's corpus: every kept input runs through the
// game's tables, the creature manager and the physics world without a
// fault, and the seeds, which are well formed, load beside the fixed script.
#include "game/ai/gameaifuzzinput.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "vx2api/vxcore/vxerror.h"

namespace {

namespace fs = std::filesystem;

TEST(GameAiFuzzReplay, CorpusRunsCleanAndSeedsLoad) {
    VxReportSetSink([](VxReportKind, const char*) {});
    int files = 0, seeds = 0;
    for (const auto& e : fs::directory_iterator(fs::path(BM_TESTDATA_DIR) / "fuzz" / "gameai")) {
        if (!e.is_regular_file()) continue;
        std::ifstream in(e.path(), std::ios::binary);
        std::vector<u8> bytes((std::istreambuf_iterator<char>(in)), {});
        const int loaded = gameaifuzz::RunOne(bytes.data(), bytes.size());
        ++files;
        if (e.path().filename().string().rfind("seed-", 0) == 0) {
            EXPECT_EQ(loaded, 2) << e.path();
            ++seeds;
        }
    }
    VxReportSetSink(nullptr);
    EXPECT_EQ(seeds, 4);
    EXPECT_GE(files, seeds);
}

}  // namespace
