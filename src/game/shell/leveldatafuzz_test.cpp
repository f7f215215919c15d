// Replays the level data target's kept corpus (seeds and past findings)
// through the harness the fuzz target runs, and checks that the seeds read
// as they were written.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "../../../fuzz/leveldata_harness.h"
#include "game/shell/config_testkit.h"

namespace {

// Runs corpus files whole through the fuzz harness, and parses three of them directly with the ini
// tree and spline readers to compare the results with fixed values. Both tests call Setup with the
// fixture's own folder first, and the direct reads build their results in the harness's heap.
class LevelDataCorpusTest : public configtest::ConfigTest {
protected:
    static std::string Read(const std::filesystem::path& p) {
        std::ifstream in(p, std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), {});
    }
    static std::string Corpus() { return std::string(BM_TESTDATA_DIR) + "/fuzz/leveldata"; }
};

TEST_F(LevelDataCorpusTest, EveryKeptInputRunsCleanly) {
    // Reports go nowhere while the inputs run; the null sink set after the loop ends that for
    // later tests.
    VxReportSetSink([](VxReportKind, const char*) {});
    leveldatafuzz::Setup(dir_);
    int count = 0;
    for (const auto& e : std::filesystem::directory_iterator(Corpus())) {
        if (!e.is_regular_file()) continue;
        std::string bytes = Read(e.path());
        SCOPED_TRACE(e.path().string());
        leveldatafuzz::RunOne(reinterpret_cast<const u8*>(bytes.data()), bytes.size());
        ++count;
    }
    VxReportSetSink(nullptr);
    // With no lower bound an empty folder would pass having run nothing; a minimum still lets
    // inputs be added.
    EXPECT_GE(count, 7);
}

TEST_F(LevelDataCorpusTest, TheSeedsReadAsWritten) {
    leveldatafuzz::Setup(dir_);
    std::string triggers = Read(Corpus() + "/triggers");
    ASSERT_GT(triggers.size(), 1u);
    u8* cursor = leveldatafuzz::g_heap;
    // The text starts at the second byte of a corpus file, hence the +1 and -1 here and in the
    // spline reads.
    IniTree* tree = IniTreeFromText(triggers.data() + 1, (u32)triggers.size() - 1, &cursor,
                                    leveldatafuzz::g_heap + leveldatafuzz::kHeapSize, false);
    ASSERT_NE(tree, nullptr);
    IniTreeReader r{tree, nullptr};
    int shapes = 0;
    while (IniTreeNextSection(&r, "Trigger")) {
        EXPECT_EQ(IniTreeGetInt(&r, "Type"), shapes);
        EXPECT_EQ(r.current->tag, shapes % 2 ? 12u : 0x61625F5Fu);
        ++shapes;
    }
    EXPECT_EQ(shapes, 8);
    std::string splines = Read(Corpus() + "/splines");
    // Rewinding the cursor lets the splines overwrite the tree, which is not used again.
    cursor = leveldatafuzz::g_heap;
    ASSERT_TRUE(SplineFileRead(splines.data() + 1, splines.size() - 1, &cursor,
                               leveldatafuzz::g_heap + leveldatafuzz::kHeapSize));
    EXPECT_EQ(SplineCount(), 3);
    EXPECT_STREQ(SplineTable()[0].name.Get(), "Yard");
    EXPECT_EQ(SplineTable()[0].pointCount, 4);
    std::string truncated = Read(Corpus() + "/splines_truncated");
    EXPECT_FALSE(SplineFileRead(truncated.data() + 1, truncated.size() - 1, &cursor,
                                leveldatafuzz::g_heap + leveldatafuzz::kHeapSize));
    SplineFileClear();
}

}  // namespace
