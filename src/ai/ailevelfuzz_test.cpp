// Replays the AI level-pack fuzzer's corpus: every kept input runs clean
// under the sanitizers and the oracle; the seeds load what they hold.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "ai/ailevelfuzzinput.h"
#include "vx2api/vxcore/vxerror.h"

// Feeds each file of the corpus folder through ailevelfuzz::RunOne and, for the six names in the
// table, compares the script count it returns. A file with another name only has to come back
// without a crash or abort. The report sink, data path and AI settings outlive the test, so they
// are put back after the loop.
TEST(AiLevelFuzzReplay, CorpusRunsCleanAndSeedsLoad) {
    VxReportSetSink([](VxReportKind, const char*) {});
    VxFileInit();
    char tmpl[] = "/tmp/bm_ailevelfuzzXXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    ailevelfuzz::Setup(tmpl);
    const struct {
        const char* name;
        int scripts;
    } seeds[] = {{"pack", 2}, {"pack_no_image", 1}, {"pack_missing_script", 1},
                 {"list", 2}, {"list_long_names", 1}, {"list_many", 0}};
    const std::filesystem::path dir = std::filesystem::path(BM_TESTDATA_DIR) / "fuzz" / "ailevel";
    int inputs = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
        std::ifstream f(entry.path(), std::ios::binary);
        // The extra parentheses keep this from being parsed as a function declaration.
        std::vector<u8> bytes((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
        const int scripts = ailevelfuzz::RunOne(bytes.data(), bytes.size());
        const std::string name = entry.path().filename().string();
        for (const auto& s : seeds) {
            if (name == s.name) {
                EXPECT_EQ(scripts, s.scripts) << name;
            }
        }
        ++inputs;
    }
    std::filesystem::remove_all(tmpl);
    VxFileSetDataPath("");
    aiResetSettings();
    VxReportSetSink(nullptr);
    // Without this floor an empty folder would pass with no input run.
    EXPECT_GE(inputs, 6);
}
