// Replays the kept fuzz corpus (seeds and past findings) through the same
// bodies the fuzz targets run.
#include <dirent.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "testsupport/fuzzbodies.h"
#include "testsupport/pakwriter.h"
#include "vx2api/vxcore/vxerror.h"

namespace {

// Returns how many inputs went through body. A folder that cannot be opened counts as 0, which the
// caller's EXPECT_GT turns into a failure.
int Replay(const char* target, int (*body)(const uint8_t*, size_t)) {
    std::string folder = std::string(BM_TESTDATA_DIR) + "/fuzz/" + target;
    DIR* d = opendir(folder.c_str());
    if (!d) return 0;
    int count = 0;
    while (dirent* e = readdir(d)) {
        // Skips "." and ".." along with hidden files, so a folder holding nothing else still
        // counts 0.
        if (e->d_name[0] == '.') continue;
        testsupport::Bytes input = testsupport::ReadFileBytes(folder + "/" + e->d_name);
        body(input.data(), input.size());
        ++count;
    }
    closedir(d);
    return count;
}

TEST(FuzzCorpus, EveryKeptInputRunsCleanly) {
    // EXPECT rather than ASSERT, so one empty folder does not keep the remaining targets from
    // being replayed.
    EXPECT_GT(Replay("pakdir", testsupport::FuzzPakDirectory), 0);
    EXPECT_GT(Replay("lz2k", testsupport::FuzzLz2kDecode), 0);
    EXPECT_GT(Replay("rnc", testsupport::FuzzRncUnpack), 0);
    EXPECT_GT(Replay("bundle", testsupport::FuzzBundle), 0);
    VxReportSetSink(nullptr);
}

}  // namespace
