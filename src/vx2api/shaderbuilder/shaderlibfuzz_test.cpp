// Replays the shader library fuzzer's corpus: every kept input runs clean
// under the sanitizers; the shipped library and the small ones generate.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "vx2api/shaderbuilder/shaderlibfuzzinput.h"
#include "vx2api/vxcore/vxerror.h"

TEST(ShaderLibFuzzReplay, CorpusRunsCleanAndSeedsGenerate) {
    VxReportSetSink([](VxReportKind, const char*) {});
    VxFileInit();
    char tmpl[] = "/tmp/bm_shaderlibfuzzXXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    shaderlibfuzz::Setup(tmpl);
    const std::filesystem::path dir = std::filesystem::path(BM_TESTDATA_DIR) / "fuzz" / "shaderlib";
    int inputs = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
        std::ifstream f(entry.path(), std::ios::binary);
        std::vector<u8> bytes((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
        const int made = shaderlibfuzz::RunOne(bytes.data(), bytes.size());
        const std::string name = entry.path().filename().string();
        // A file that includes itself is refused where it does, and a chain
        // that includes the next file many times over stops at its budget:
        // both libraries generate, at once.
        if (name.rfind("library", 0) == 0 || name == "small" || name.rfind("includes", 0) == 0) {
            EXPECT_EQ(made, 1) << name;
        }
        ++inputs;
    }
    std::filesystem::remove_all(tmpl);
    VxFileSetDataPath("");
    VxReportSetSink(nullptr);
    EXPECT_GE(inputs, 8);
}
