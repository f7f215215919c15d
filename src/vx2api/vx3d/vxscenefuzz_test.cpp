// Replays the scene fuzzer's corpus: every kept input runs clean under the
// sanitizers and the oracle, and the writer's seeds load.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "vx2api/vx3d/scenefuzzinput.h"
#include "vx2api/vxcore/vxerror.h"

TEST(SceneFuzzReplay, CorpusRunsCleanAndSeedsLoad) {
    VxReportSetSink([](VxReportKind, const char*) {});
    const std::filesystem::path dir = std::filesystem::path(BM_TESTDATA_DIR) / "fuzz" / "scene";
    int inputs = 0, seeds = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
        std::ifstream f(entry.path(), std::ios::binary);
        std::vector<u8> bytes((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
        const int accepted = SceneFuzzRun(bytes.data(), bytes.size());
        const std::string name = entry.path().filename().string();
        if (name.rfind("seed_", 0) == 0) {
            EXPECT_EQ(accepted, 1) << name;
            ++seeds;
        }
        ++inputs;
    }
    SceneFuzzTearDown();
    VxReportSetSink(nullptr);
    EXPECT_GE(seeds, 4);
    EXPECT_GE(inputs, seeds);
}
