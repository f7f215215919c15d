// Replays the seat-list target's kept corpus (seeds and past findings)
// through the harness the fuzz target runs, and checks what the seeds read.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>

#include "../../../../fuzz/pedspawn_harness.h"

namespace {

std::string ReadFile(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), {});
}

}  // namespace

TEST(PedSpawnFuzz, EveryKeptSeatListInputRunsCleanlyAndTheSeedsReadAsWritten) {
    // The expected result of RunOne by file name: a seat count, 0 for a list with no seats, or -1
    // for one that is refused.
    const std::map<std::string, int> seeds = {{"seed_list0", 2}, {"seed_list1", 18}, {"seed_list3", 3},
                                              {"seed_list10", 1}, {"seed_empty", 0},   {"seed_bus_cut", -1}};
    int count = 0, checked = 0;
    for (const auto& e : std::filesystem::directory_iterator(std::string(BM_TESTDATA_DIR) + "/fuzz/pedspawn")) {
        if (!e.is_regular_file()) continue;
        const std::string bytes = ReadFile(e.path());
        SCOPED_TRACE(e.path().string());
        const int n = pedspawnfuzz::RunOne(reinterpret_cast<const u8*>(bytes.data()), bytes.size());
        const auto it = seeds.find(e.path().filename().string());
        // Corpus files not named in the map only have to run; their result isn't compared.
        if (it != seeds.end()) {
            EXPECT_EQ(n, it->second);
            ++checked;
        }
        ++count;
    }
    // Guards against a shrunken corpus: the six seeds and at least seven other files must be
    // there.
    EXPECT_GE(count, 13);
    // A seed that was renamed or removed would otherwise go unnoticed, since the loop only checks
    // the files it finds.
    EXPECT_EQ(checked, (int)seeds.size());
}
