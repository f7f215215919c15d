// Replays the fuzz corpus of the parser and the text tables: every seed and
// every finding must run through without a fault.
#include "../../../fuzz/fpar_testkit.h"
#include "../../../fuzz/texttable_testkit.h"

#include "vx2api/vxcore/vxerror.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Takes the regular files directly in the folder, without descending, in whatever order the file
// system gives them. A missing folder makes directory_iterator throw, which fails the calling
// test.
std::vector<fs::path> Corpus(const char* folder) {
    std::vector<fs::path> out;
    fs::path dir = fs::path(BM_TESTDATA_DIR) / "fuzz" / folder;
    for (const auto& e : fs::directory_iterator(dir))
        if (e.is_regular_file()) out.push_back(e.path());
    return out;
}

// Binary mode keeps line endings as stored; a file that cannot be opened yields an empty string.
std::string Bytes(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

class VxFParCorpusTest : public ::testing::Test {
protected:
    // Reports raised while inputs replay are discarded here.
    void SetUp() override { VxReportSetSink([](VxReportKind, const char*) {}); }
    void TearDown() override {
        VxReportSetSink(nullptr);
        // The text settings go back to fixed values, so the next test does not depend on what the
        // last input selected.
        VxTextSetWide(1);
        VxTextSelectTable(0);
    }
};

TEST_F(VxFParCorpusTest, ParserCorpus) {
    auto files = Corpus("fpar");
    // Without this check an empty folder would skip the loop and pass.
    EXPECT_GE(files.size(), 5u);
    for (const auto& f : files) {
        std::string b = Bytes(f);
        SCOPED_TRACE(f.string());
        fparfuzz::RunOne(reinterpret_cast<const u8*>(b.data()), b.size());
    }
}

TEST_F(VxFParCorpusTest, TextTableCorpus) {
    auto files = Corpus("texttable");
    EXPECT_GE(files.size(), 5u);
    for (const auto& f : files) {
        std::string b = Bytes(f);
        // Names the input in any assertion failure raised during this iteration.
        SCOPED_TRACE(f.string());
        texttablefuzz::RunOne(reinterpret_cast<const u8*>(b.data()), b.size());
    }
}

}  // namespace
