// Replays the save slots' target's kept corpus through the harness the fuzz
// target runs, and checks that the seeds load or are refused as made.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "../../../../fuzz/saveslot_harness.h"
#include "game/shell/shell_testkit.h"

namespace {

class SaveSlotCorpusTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The configuration is copied before the shell reset, and the store cursor is read before
        // the harness's Setup. TearDown puts both back, so the order of these lines decides which
        // values later tests find.
        savedPcConfig_ = VxPcConfig;
        shelltest::ResetShellState();
        store_ = ConfigStoreCursor();
        // The empty sink swallows the reports raised while damaged inputs are read; TearDown takes
        // it out again with nullptr.
        VxReportSetSink([](VxReportKind, const char*) {});
        saveslotfuzz::Setup();
    }
    void TearDown() override {
        progresstest::ResetProgressState();
        LevelListReset();
        ConfigStoreSetCursor(store_);
        MainHeapUse(nullptr, 0);
        VxPcConfig = savedPcConfig_;
        VxReportSetSink(nullptr);
    }
    static std::string Corpus() { return std::string(BM_TESTDATA_DIR) + "/fuzz/saveslot"; }
    static int Run(const std::string& name) {
        std::ifstream in(Corpus() + "/" + name, std::ios::binary);
        // A file that cannot be opened reads as an empty string, so the harness then runs with
        // size 0 instead of the test stopping here.
        const std::string bytes((std::istreambuf_iterator<char>(in)), {});
        return saveslotfuzz::RunOne(reinterpret_cast<const u8*>(bytes.data()), bytes.size());
    }
    PcConfig savedPcConfig_{};
    void* store_ = nullptr;
};

TEST_F(SaveSlotCorpusTest, TheSeedsLoadOrAreRefusedAsMadeAndEveryKeptInputRuns) {
    const struct {
        const char* name;
        int result;
    } cases[] = {{"fresh", 1}, {"progress", 1}, {"checksum_disagrees", 0}, {"refused_payload", -1}};
    for (const auto& c : cases) EXPECT_EQ(Run(c.name), c.result) << c.name;
    int count = 0;
    for (const auto& e : std::filesystem::directory_iterator(Corpus())) {
        if (!e.is_regular_file()) continue;
        SCOPED_TRACE(e.path().string());
        // The result is dropped on purpose: a kept input passes by running to its end, whatever it
        // returns. The four named seeds run a second time here.
        Run(e.path().filename().string());
        ++count;
    }
    EXPECT_GE(count, 4);
}

}  // namespace
