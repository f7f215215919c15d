// Replays the GUI fuzz corpus: every seed and every kept input runs through
// the reader, the load and a few frames without a fault, and the seeds,
// which are well formed, read.
#include "gameapi/gui/guifuzzinput.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "vx2api/vxcore/vxerror.h"

namespace {

namespace fs = std::filesystem;

TEST(GuiFuzzReplay, CorpusRunsCleanAndSeedsRead) {
    VxReportSetSink([](VxReportKind, const char*) {});
    fs::path dir = fs::path(BM_TESTDATA_DIR) / "fuzz" / "gui";
    int files = 0, seeds = 0;
    for (const auto& e : fs::directory_iterator(dir)) {
        if (!e.is_regular_file()) continue;
        std::ifstream in(e.path(), std::ios::binary);
        std::vector<u8> bytes((std::istreambuf_iterator<char>(in)), {});
        int read = GuiFuzzRun(bytes.data(), bytes.size());
        ++files;
        if (e.path().filename().string().rfind("seed-", 0) == 0) {
            EXPECT_EQ(read, 1) << e.path();
            ++seeds;
        }
    }
    VxReportSetSink(nullptr);
    EXPECT_GE(seeds, 5);
    EXPECT_GE(files, seeds);
}

}  // namespace
