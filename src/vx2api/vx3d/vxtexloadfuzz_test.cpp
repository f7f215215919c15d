// Replays the texture-file fuzzer's corpus: every kept input runs clean
// under the sanitizers and the oracle; the seeds' textures load, but for the
// cube a 2D load refuses and the one given too little room for its record.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "vx2api/vx3d/texloadfuzzinput.h"
#include "vx2api/vxcore/vxerror.h"

TEST(TexLoadFuzzReplay, CorpusRunsCleanAndTheSeedsLoad) {
    VxReportSetSink([](VxReportKind, const char*) {});
    char tmpl[] = "/tmp/bm_texloadfuzzXXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    VxFileInit();
    texloadfuzz::Setup(tmpl);
    const std::filesystem::path dir = std::filesystem::path(BM_TESTDATA_DIR) / "fuzz" / "texload";
    int inputs = 0, seeds = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
        std::ifstream f(entry.path(), std::ios::binary);
        std::vector<u8> bytes((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
        const int loaded = texloadfuzz::RunOne(bytes.data(), bytes.size());
        const std::string name = entry.path().filename().string();
        if (name.size() < 40) {  // the writer's seeds, not hash-named finds
            EXPECT_EQ(loaded, name == "cube" || name == "room_short" ? 0 : 1) << name;
            ++seeds;
        }
        ++inputs;
    }
    SceneFuzzTearDown();
    std::filesystem::remove_all(tmpl);
    VxFileSetDataPath("");
    VxReportSetSink(nullptr);
    EXPECT_EQ(seeds, 8);
    EXPECT_GE(inputs, seeds);
}
