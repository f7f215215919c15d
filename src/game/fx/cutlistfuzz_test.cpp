// Replays the cut-scene list fuzzer's corpus: every kept input runs clean
// under the sanitizers and the harness's checks; the seeds make the
// instances their lists ask for.
#include "game/fx/cutlistfuzzinput.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>

#include "vx2api/vxcore/vxerror.h"
#include "vx2api/vxcore/vxpak.h"

namespace {

namespace fs = std::filesystem;

TEST(CutListFuzzReplay, CorpusRunsCleanAndSeedsMakeTheirInstances) {
    VxReportSetSink([](VxReportKind, const char*) {});
    const fs::path data = fs::temp_directory_path() / ("cutlistfuzz_" + std::to_string(::getpid()));
    VxFileInit();
    VxPakSetCurrent(nullptr);
    cutlistfuzz::Setup(data.string());
    // Intro, Door and Packed are wanted and found (the pack's Intro is read
    // first); Hero is not wanted; Gone has no file. Two declared: two read.
    const std::map<std::string, int> made = {{"level", 3}, {"no_pack", 2}, {"more_than_declared", 2}};
    int files = 0, seeds = 0;
    for (const auto& e : fs::directory_iterator(fs::path(BM_TESTDATA_DIR) / "fuzz" / "cutlist")) {
        if (!e.is_regular_file()) continue;
        std::ifstream in(e.path(), std::ios::binary);
        std::vector<u8> bytes((std::istreambuf_iterator<char>(in)), {});
        const int n = cutlistfuzz::RunOne(bytes.data(), bytes.size());
        ++files;
        auto it = made.find(e.path().filename().string());
        if (it != made.end()) {
            EXPECT_EQ(n, it->second) << e.path();
            ++seeds;
        }
    }
    SceneFuzzTearDown();
    VxFileSetDataPath("");
    fs::remove_all(data);
    VxReportSetSink(nullptr);
    EXPECT_EQ(seeds, 3);
    EXPECT_GE(files, seeds);
}

}  // namespace
