// Replays the animation fuzzer's corpus: every kept input runs clean under
// the sanitizers, and the writer's seed images are accepted.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "vx2api/vxanim/animfuzzinput.h"
#include "vx2api/vxanim/vxanim_testkit.h"

// Feeds each corpus file to AnimFuzzRun within the test process, so a failed relocation check
// aborts the whole run instead of failing one expectation. A file named seed_ must return 1, which
// needs bit 0 of its first byte clear, as the event track route returns 0.
TEST(AnimFuzzReplay, CorpusRunsCleanAndSeedsLoad) {
    animtest::CaptureReports();
    const std::filesystem::path dir = std::filesystem::path(BM_TESTDATA_DIR) / "fuzz" / "anim";
    int inputs = 0, seeds = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
        std::ifstream f(entry.path(), std::ios::binary);
        std::vector<u8> bytes((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
        int accepted = AnimFuzzRun(bytes.data(), bytes.size());
        const std::string name = entry.path().filename().string();
        if (name.rfind("seed_", 0) == 0) {
            EXPECT_EQ(accepted, 1) << name;
            ++seeds;
        }
        ++inputs;
    }
    // A thinned-out corpus fails here: six seeds need at least a seventh file that is not one.
    EXPECT_GE(seeds, 6);
    EXPECT_GE(inputs, seeds + 1);
    animtest::ReleaseReports();
}
