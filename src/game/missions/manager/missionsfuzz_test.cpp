// Replays the missions fuzz corpus: every kept input runs through the
// loader, the pre-pass, the factory and the module passes without a fault,
// and the seeds, which are well formed, load.
#include "game/missions/manager/missionsfuzzinput.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "vx2api/vxcore/vxerror.h"

namespace {

namespace fs = std::filesystem;

TEST(MissionsFuzzReplay, CorpusRunsCleanAndSeedsLoad) {
    VxReportSetSink([](VxReportKind, const char*) {});
    fs::path dir = fs::path(BM_TESTDATA_DIR) / "fuzz" / "missions";
    int files = 0, seeds = 0;
    for (const auto& e : fs::directory_iterator(dir)) {
        if (!e.is_regular_file()) continue;
        std::ifstream in(e.path(), std::ios::binary);
        std::vector<u8> bytes((std::istreambuf_iterator<char>(in)), {});
        int loaded = MissionsFuzzRun(bytes.data(), bytes.size());
        ++files;
        if (e.path().filename().string().rfind("seed-", 0) == 0) {
            EXPECT_EQ(loaded, 1) << e.path();
            ++seeds;
        }
    }
    VxReportSetSink(nullptr);
    EXPECT_GE(seeds, 3);
    EXPECT_GE(files, seeds);
}

}  // namespace
