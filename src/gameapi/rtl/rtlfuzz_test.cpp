#include "gameapi/rtl/rtlfuzzinput.h"

#include <filesystem>
#include <string>

#include "gameapi/rtl/rtl_testkit.h"
#include "testsupport/pakwriter.h"

namespace {

class RtlFuzzReplay : public RtlTest {};

// Every kept input of the rtl fuzz target runs without breaking what the
// readers promise; the seeds of each version are accepted, the cycle refused.
TEST_F(RtlFuzzReplay, CorpusRunsCleanAndSeedsPass) {
    const std::filesystem::path dir = std::filesystem::path(BM_TESTDATA_DIR) / "fuzz" / "rtl";
    int inputs = 0, accepted = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
        const testsupport::Bytes bytes = testsupport::ReadFileBytes(entry.path().string());
        const std::string name = entry.path().filename().string();
        const int result = RtlFuzzRun(bytes.data(), bytes.size());
        EXPECT_GE(result, 0) << name;
        if (name.rfind("light_v", 0) == 0 || name.rfind("burnout_", 0) == 0) {
            EXPECT_EQ(result, 1) << name;
        }
        if (name == "light_cycle") {
            EXPECT_EQ(result, 0);
        }
        accepted += result == 1;
        ++inputs;
    }
    EXPECT_GE(inputs, 11);
    EXPECT_GE(accepted, 10);
}

// The seeds on disc are what the seed writer makes of the sample records.
TEST_F(RtlFuzzReplay, TheSampleSetLoadsWithItsChain) {
    static RtlLightSet sample;
    RtlFuzzSampleSet(&sample);
    RtlLightSet* s = LoadImage(&sample);
    EXPECT_EQ(s->version, RTL_VERSION);
    EXPECT_EQ(s->lights[3].firstAlternate, 4);
    EXPECT_EQ(s->lights[80].type, RTL_AMBIENT);
    EXPECT_EQ(LightSetGrid(s)->flags, RTL_GRID_BUILT);
}

}  // namespace
