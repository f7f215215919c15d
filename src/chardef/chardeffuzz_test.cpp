// Replays the character-definition fuzzer's corpus: every kept input runs
// clean under the sanitizers and the oracle; the seeds read what they hold.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "chardef/chardeffuzzinput.h"
#include "vx2api/vxcore/vxerror.h"
#include "vx2api/vxmath/vxtrig.h"

// Feeds each file of the corpus folder to RunOne, where a broken oracle aborts the whole process
// instead of failing one expectation. A file whose name is in the seed table must also return that
// seed's count; other names only have to get through.
TEST(CharDefFuzzReplay, CorpusRunsCleanAndSeedsRead) {
    VxReportSetSink([](VxReportKind, const char*) {});
    VxFileInit();
    VxSineTableInit();
    char tmpl[] = "/tmp/bm_chardeffuzzXXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    chardeffuzz::Setup(tmpl);
    // The count follows RunOne's own rule for each reader. For "types" it is the number of
    // successful lookups, so one type found under two spellings counts twice.
    const struct {
        const char* name;
        int made;
    } seeds[] = {{"definition", 1}, {"creatures", 1}, {"types", 3}, {"rows", 1}, {"pack", 1}, {"loose", 1}};
    const std::filesystem::path dir = std::filesystem::path(BM_TESTDATA_DIR) / "fuzz" / "chardef";
    int inputs = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
        std::ifstream f(entry.path(), std::ios::binary);
        // The extra parentheses keep this from being parsed as a function declaration.
        std::vector<u8> bytes((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
        const int made = chardeffuzz::RunOne(bytes.data(), bytes.size());
        const std::string name = entry.path().filename().string();
        for (const auto& s : seeds) {
            if (name == s.name) {
                EXPECT_EQ(made, s.made) << name;
            }
        }
        ++inputs;
    }
    // Reset lists the folder it empties, so it has to run before the folder itself is removed.
    chardeffuzz::Reset();
    charbaseSetHooks(nullptr);
    CharGameSetHooks(nullptr);
    CharacterDefTableSet(nullptr);
    std::filesystem::remove_all(tmpl);
    VxReportSetSink(nullptr);
    // Without this, a folder with no files in it would pass.
    EXPECT_GE(inputs, 6);
}
