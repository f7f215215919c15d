// Replays the cutscene fuzz corpus: every kept input runs through the
// loader, the player and a compaction without breaking what they promise,
// and the seeds, which are well formed, are accepted.
#include "game/fx/cutfuzzinput.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "vx2api/vxcore/vxerror.h"
#include "vx2api/vxcore/vxpak.h"

namespace {

namespace fs = std::filesystem;

TEST(CutsceneFuzzReplay, CorpusRunsCleanAndSeedsLoad) {
    VxReportSetSink([](VxReportKind, const char*) {});
    const fs::path data = fs::temp_directory_path() / ("cutfuzz_" + std::to_string(::getpid()));
    fs::create_directories(data);
    VxFileInit();
    VxPakSetCurrent(nullptr);
    VxFileSetDataPath((data.string() + "/").c_str());
    int files = 0, seeds = 0;
    for (const auto& e : fs::directory_iterator(fs::path(BM_TESTDATA_DIR) / "fuzz" / "cutscene")) {
        if (!e.is_regular_file()) continue;
        std::ifstream in(e.path(), std::ios::binary);
        std::vector<u8> bytes((std::istreambuf_iterator<char>(in)), {});
        const int result = cutfuzz::Run(bytes.data(), bytes.size(), data.string());
        ++files;
        EXPECT_GE(result, 0) << e.path();
        if (e.path().filename().string().rfind("seed-", 0) == 0) {
            EXPECT_EQ(result, 1) << e.path();
            ++seeds;
        }
    }
    VxFileSetDataPath("");
    fs::remove_all(data);
    VxReportSetSink(nullptr);
    EXPECT_GE(seeds, 10);
    EXPECT_GE(files, seeds);
}

}  // namespace
