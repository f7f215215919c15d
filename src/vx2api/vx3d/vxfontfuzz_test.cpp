// Replays the font fuzzer's corpus: every kept input runs clean under the
// sanitizers and the oracle; the sound seeds build, the damaged ones do not.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "vx2api/vx3d/fontfuzzinput.h"
#include "vx2api/vxcore/vxerror.h"

TEST(FontFuzzReplay, CorpusRunsCleanAndSeedsBuildAsMade) {
    VxReportSetSink([](VxReportKind, const char*) {});
    const std::filesystem::path dir = std::filesystem::path(BM_TESTDATA_DIR) / "fuzz" / "font";
    const struct {
        const char* name;
        int built;
    } seeds[] = {{"packed", 1}, {"packed_nan_spacing", 0}, {"packed_bad_glyph", 0}, {"table", 1}, {"table_zero_height", 0}};
    int inputs = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
        std::ifstream f(entry.path(), std::ios::binary);
        std::vector<u8> bytes((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
        const int built = FontFuzzRun(bytes.data(), bytes.size());
        const std::string name = entry.path().filename().string();
        for (const auto& s : seeds) {
            if (name == s.name) {
                EXPECT_EQ(built, s.built) << name;
            }
        }
        ++inputs;
    }
    SceneFuzzTearDown();
    VxReportSetSink(nullptr);
    EXPECT_GE(inputs, 5);
}
