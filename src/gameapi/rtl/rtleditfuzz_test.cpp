#include "gameapi/rtl/rtleditfuzzinput.h"

#include <filesystem>
#include <string>

#include "gameapi/rtl/rtl_testkit.h"
#include "testsupport/pakwriter.h"

namespace {

class RtlEditFuzzReplay : public RtlTest {};

// Every kept input of the rtledit target runs without breaking what the
// editor promises; the seeds' sets are accepted.
TEST_F(RtlEditFuzzReplay, CorpusRunsClean) {
    const std::filesystem::path dir = std::filesystem::path(BM_TESTDATA_DIR) / "fuzz" / "rtledit";
    int inputs = 0, accepted = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
        const testsupport::Bytes bytes = testsupport::ReadFileBytes(entry.path().string());
        const int result = rtleditfuzz::Run(bytes.data(), bytes.size());
        EXPECT_GE(result, 0) << entry.path().filename();
        accepted += result == 1;
        ++inputs;
    }
    EXPECT_GE(inputs, 4);
    EXPECT_GE(accepted, 4);
}

}  // namespace
