// Replays the terrain and hull record fuzzer's corpus: every input must run
// clean under the sanitizers, and the seed records must pass the checks.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "gameapi/rigosdk/geometries/recordfuzzinput.h"
#include "gameapi/rigosdk/rigotestkit.h"

namespace {

// A file that cannot be opened yields an empty vector, which RigoRecordFuzzRun refuses because it
// needs at least one byte.
std::vector<u8> ReadFile(const std::filesystem::path& p) {
    std::ifstream f(p, std::ios::binary);
    return std::vector<u8>(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

TEST(RecordFuzzReplay, CorpusRunsCleanAndSeedsPass) {
    // Emptied first so that the count of stack errors below covers this replay alone.
    RigoReports().clear();
    VxReportSetSink([](VxReportKind k, const char* t) { RigoReports().push_back({k, t}); });
    const std::filesystem::path dir = std::filesystem::path(BM_TESTDATA_DIR) / "fuzz" / "kdterrain";
    int inputs = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
        std::vector<u8> bytes = ReadFile(entry.path());
        bool accepted = RigoRecordFuzzRun(bytes.data(), bytes.size());
        std::string name = entry.path().filename().string();
        if (name == "terrain_two_leaves" || name == "terrain_no_edges" || name == "hull_cube" ||
            name == "hull_cube_no_reference") {
            // Other inputs may be refused; for them it is enough that the run finishes.
            EXPECT_TRUE(accepted) << name;
        }
        ++inputs;
    }
    // Keeps an empty or nearly empty corpus directory from passing without testing anything.
    EXPECT_GE(inputs, 5);
    EXPECT_EQ(RigoReportCount(VX_REPORT_ERROR, "Stack"), 0);
    // Terrain runs leave a nonzero ignore mask in shared state, so it is reset for later tests.
    KdTerrain::SetIgnoreFlags(0);
    VxReportSetSink(nullptr);
}

}  // namespace
