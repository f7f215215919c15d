// Replays the save payload target's kept corpus (seeds and past findings)
// through the harness the fuzz target runs, and checks that the seeds load
// or are refused as they were made to be.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "../../../fuzz/save_harness.h"
#include "game/shell/altskins.h"
#include "game/shell/savedata.h"
#include "game/shell/shell_testkit.h"

namespace {

class SaveCorpusTest : public ::testing::Test {
protected:
    void SetUp() override {
        savedPcConfig_ = VxPcConfig;
        shelltest::ResetShellState();
        store_ = ConfigStoreCursor();
        savefuzz::Setup();
    }
    void TearDown() override {
        progresstest::ResetProgressState();
        LevelListReset();
        ConfigStoreSetCursor(store_);
        MainHeapUse(nullptr, 0);
        VxPcConfig = savedPcConfig_;
        VxReportSetSink(nullptr);
        VxWarningHook = nullptr;
    }
    static std::string Read(const std::string& name) {
        std::ifstream in(Corpus() + "/" + name, std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), {});
    }
    static SaveReadResult Run(const std::string& bytes) {
        return savefuzz::RunOne(reinterpret_cast<const u8*>(bytes.data()), bytes.size());
    }
    static std::string Corpus() { return std::string(BM_TESTDATA_DIR) + "/fuzz/save"; }
    PcConfig savedPcConfig_{};
    void* store_ = nullptr;
};

TEST_F(SaveCorpusTest, EveryKeptInputRunsCleanly) {
    VxReportSetSink([](VxReportKind, const char*) {});
    int count = 0;
    for (const auto& e : std::filesystem::directory_iterator(Corpus())) {
        if (!e.is_regular_file()) continue;
        SCOPED_TRACE(e.path().string());
        Run(Read(e.path().filename().string()));
        ++count;
    }
    EXPECT_GE(count, 10);
}

TEST_F(SaveCorpusTest, TheSeedsLoadOrAreRefusedAsMade) {
    VxReportSetSink([](VxReportKind, const char*) {});
    const struct {
        const char* name;
        SaveReadResult result;
    } cases[] = {
        {"fresh", SAVE_READ_OK},
        {"progress_exact", SAVE_READ_OK},
        {"refused_short_chunk", SAVE_READ_SHORT_CHUNK},
        {"refused_past_end", SAVE_READ_PAST_END},
        {"refused_no_end", SAVE_READ_NO_END},
        {"refused_level_count", SAVE_READ_LEVEL_COUNT},
        {"refused_short_fields", SAVE_READ_CHUNK_FIELDS},
        {"refused_format", SAVE_READ_FORMAT},
        {"old_versions", SAVE_READ_OK},
        {"progress", SAVE_READ_OK},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string bytes = Read(c.name);
        ASSERT_GT(bytes.size(), 1u);
        EXPECT_EQ(Run(bytes), c.result);
    }
    // The last one loaded: the progress the seed writer gave it.
    EXPECT_EQ(g_cheatState.mask, 1u << 2);
    EXPECT_EQ(g_alternateSkins[1].inUse, 1);
    EXPECT_EQ(g_saveData.awardCounters[3], 17u);
    EXPECT_NE(g_gameState.flags & PLAY_FLAG_NITRO_HINT, 0u);
    EXPECT_EQ(LevelFind("qatar")->progressBits, 0x3u << 1);  // second in the list, which runs newest first

    // The old versions: flags by bit up to 42, cheats 0 and 9 applied.
    ASSERT_EQ(Run(Read("old_versions")), SAVE_READ_OK);
    for (int f = 0; f < SAVE_AWARD_FLAGS_CLEARED; ++f)
        EXPECT_EQ(g_saveData.AwardFlags[f], (f < 8 || f >= 40) ? 1 : 0) << f;
    EXPECT_EQ(g_cheatState.mask, 0x201u);
    EXPECT_EQ(LevelFind("hexamar")->unlocked, 1u);
    EXPECT_EQ(g_saveData.awardCounters[4], 5u);
    EXPECT_EQ(g_saveData.options.screenX, -5);
}

}  // namespace
