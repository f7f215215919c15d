// Replays the texture-animation fuzzer's corpus: every kept input runs clean
// under the sanitizers and the oracle; the seeds' scripts compile.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "vx2api/vx3d/texanimfuzzinput.h"
#include "vx2api/vxcore/vxerror.h"

TEST(TexAnimFuzzReplay, CorpusRunsClean) {
    VxReportSetSink([](VxReportKind, const char*) {});
    char tmpl[] = "/tmp/bm_texanimfuzzXXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    texanimfuzz::Setup(tmpl);
    const std::filesystem::path dir = std::filesystem::path(BM_TESTDATA_DIR) / "fuzz" / "texanim";
    int inputs = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
        std::ifstream f(entry.path(), std::ios::binary);
        std::vector<u8> bytes((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
        const int scripts = texanimfuzz::RunOne(bytes.data(), bytes.size());
        const std::string name = entry.path().filename().string();
        // The list's three scripts compile, loose and bundled; its missing one is passed over.
        if (name == "loose" || name == "bundle") {
            EXPECT_EQ(scripts, 3) << name;
        }
        ++inputs;
    }
    std::filesystem::remove_all(tmpl);
    VxReportSetSink(nullptr);
    EXPECT_GE(inputs, 4);
}
