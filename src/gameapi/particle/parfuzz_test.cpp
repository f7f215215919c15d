/*
 * Replays the kept fuzz inputs through ParFuzzRun in a scratch data folder named after the process
 * id, and checks each result against the version in the file's name. The sound table is saved
 * before the loop and put back after it, because ParFuzzRun installs its own.
 */
#include "gameapi/particle/parfuzzinput.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "gameapi/particle/particle_testkit.h"
#include "testsupport/pakwriter.h"
#include "vx2api/vxcore/vxerror.h"
#include "vx2api/vxcore/vxfile.h"
#include "vx2api/vxcore/vxpak.h"

namespace {

namespace fs = std::filesystem;

// Every kept input of the ptl fuzz target runs without breaking what the
// loader promises; the seeds of the accepted versions load, 4 and 38 do not.
TEST(ParFuzzReplay, CorpusRunsCleanAndSeedsPass) {
    VxReportSetSink([](VxReportKind, const char*) {});
    const fs::path data = fs::temp_directory_path() / ("parfuzz_" + std::to_string(::getpid()));
    fs::create_directories(data);
    VxFileInit();
    VxPakSetCurrent(nullptr);
    VxFileSetDataPath((data.string() + "/").c_str());
    const ParSoundTable saved = g_parSoundTable;
    int inputs = 0, accepted = 0;
    for (const auto& entry : fs::directory_iterator(fs::path(BM_TESTDATA_DIR) / "fuzz" / "ptl")) {
        const testsupport::Bytes bytes = testsupport::ReadFileBytes(entry.path().string());
        const std::string name = entry.path().filename().string();
        const int result = ParFuzzRun(bytes.data(), bytes.size(), data.string());
        EXPECT_GE(result, 0) << name;
        if (name.find("_v") != std::string::npos) {
            // stoi stops at the first character that is no digit, so a name with "_v38" gives 38
            // and must be refused with 0. Names without "_v" only have to avoid -1.
            const int v = std::stoi(name.substr(name.find("_v") + 2));
            EXPECT_EQ(result, (v == 4 || v == 38) ? 0 : 1) << name;
        }
        accepted += result == 1;
        ++inputs;
    }
    EXPECT_GE(inputs, 70);
    EXPECT_GE(accepted, 66);
    g_parSoundTable = saved;
    VxFileSetDataPath("");
    fs::remove_all(data);
    VxReportSetSink(nullptr);
}

}  // namespace
