// Replays the AI fuzz corpus: every seed and every kept input must run
// through the loaders and the run time without a fault, and the seeds, which
// are well formed, must load.
#include "ai/aifuzzinput.h"

#include "ai/ai_testkit.h"

#include <filesystem>
#include <fstream>
#include <iterator>

namespace {

namespace fs = std::filesystem;

TEST_F(AiTest, FuzzCorpusRunsCleanAndSeedsLoad) {
    VxReportSetSink([](VxReportKind, const char*) {});
    fs::path dir = fs::path(BM_TESTDATA_DIR) / "fuzz" / "ai";
    int files = 0, seeds = 0;
    for (const auto& e : fs::directory_iterator(dir)) {
        if (!e.is_regular_file()) continue;
        std::ifstream in(e.path(), std::ios::binary);
        std::vector<u8> bytes((std::istreambuf_iterator<char>(in)), {});
        int loaded = AiFuzzRun(bytes.data(), bytes.size());
        ++files;
        const std::string name = e.path().filename().string();
        if (name.rfind("seed-", 0) == 0) {
            // A script seed leaves the memory the fixed script after it needs.
            EXPECT_EQ(loaded, name.rfind("seed-script", 0) == 0 ? 2 : 1) << e.path();
            ++seeds;
        }
    }
    EXPECT_GE(seeds, 6);
    EXPECT_GE(files, seeds);
}

}  // namespace
