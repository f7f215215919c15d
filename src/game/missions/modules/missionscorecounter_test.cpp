// The score counter and the HUD's counter texts.
#include "game/missions/modules/missionscorecounter.h"

#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "game/missions/base/textformat.h"
#include "game/missions/modules/modules_testkit.h"
#include "platform/os/osfile.h"
#include "vx2api/vxcore/vxfile.h"
#include "vx2api/vxcore/vxtext.h"

namespace {

using namespace moduletest;

// The same number is the module's class id in the factory and the key of its target argument, so
// the tests use it for both.
constexpr u32 kScoreCounter = 0xcab5c476;
constexpr u32 kDestruction = 0x1804f37b;

class ScoreCounterTest : public ModuleTest {
protected:
    void TearDown() override {
        // The labels were loaded into the fixture's memory buffer, so the table is cleared while
        // that buffer still exists.
        VxTextSelectTable(0);
        VxTextClearTable();
        VxFileSetDataPath("");
        ModuleTest::TearDown();
    }
    // The target key goes in ahead of the extra words, and the running number gives each counter
    // its own name, so a message reaches the one it is meant for.
    MissionScoreCounter* Counter(const std::string& target, std::vector<std::string> more = {}) {
        more.insert(more.begin(), Key(kScoreCounter, target));
        const std::string name = "Counter" + std::to_string(++counters);
        return Create<MissionScoreCounter>(kScoreCounter, name.c_str(), more);
    }
    // The texts of the counters, from a label table of the test's own.
    void LoadTexts(const std::string& rows) {
        namespace fs = std::filesystem;
        // The process id keeps test processes that run at the same time out of each other's
        // directory.
        root = fs::temp_directory_path() / ("missions_texts_" + std::to_string(getpid()));
        fs::create_directories(root);
        // The stream is a temporary, so the file is written and closed by the end of this
        // statement, before it is loaded.
        std::ofstream(root / "labels.csv", std::ios::binary) << "LABEL,TEXT\r\n" << rows;
        OsPathCacheFlush();
        VxFileInit();
        VxFileSetDataPath((root.string() + "/").c_str());
        VxTextSetWide(0);
        VxTextSelectTable(0);
        memory.assign(VX_TEXT_SCRATCH_SIZE + 65536, 0);
        u8* cursor = memory.data();
        ASSERT_GT(VxTextLoad("labels.csv", &cursor, memory.data() + memory.size(), "LABEL", "TEXT"), 0);
    }
    std::filesystem::path root;
    std::vector<u8> memory;
    int counters = 0;
};

TEST_F(ScoreCounterTest, GainsCountTowardsTheTargetAndNeverFallBack) {
    InstallFakeHud();
    // This must come before Counter, since the constructor takes the current score as its starting
    // point.
    g_gameState.score = 5000;  // what came before the counter does not count
    MissionScoreCounter* c = Counter("1000");
    EXPECT_EQ(MissionScoreCounterCurrent(), c);
    EXPECT_EQ(g_fakeHud.meterOn, 1);  // the HUD's destruction meter shows it
    for (int i = 0; i < 4; ++i) {
        g_gameState.score += 250;
        Frames(1);
        EXPECT_FLOAT_EQ(g_fakeHud.meter, 25.0f * (i + 1));
    }
    EXPECT_EQ(c->progress, 1.0f);
    // The drop is not counted, but lastValue still follows the score down to 5400, so a later gain
    // would be measured from there.
    g_gameState.score -= 600;
    Frames(1);
    EXPECT_EQ(c->progress, 1.0f);
    EXPECT_TRUE(c->flags & MODULE_COMPLETE);
    c->Release();
    EXPECT_EQ(MissionScoreCounterCurrent(), nullptr);
    EXPECT_EQ(g_fakeHud.meterOn, 0);

    // A negative target counts losses only.
    MissionScoreCounter* loss = Counter("-500");
    // The gain is ignored yet moves lastValue, so the next loss is measured from the raised score:
    // -250 / -500 is 0.5.
    g_gameState.score += 300;
    Frames(1);
    EXPECT_EQ(loss->progress, 0.0f);
    g_gameState.score -= 250;
    Frames(1);
    EXPECT_FLOAT_EQ(loss->progress, 0.5f);
    g_gameState.score -= 250;
    Frames(1);
    EXPECT_EQ(loss->progress, 1.0f);
}

TEST_F(ScoreCounterTest, DestructionPointsAndTheKeysItTakesForItself) {
    g_gameState.destructionPoints = 900;
    MissionScoreCounter* c = Counter("200", {Key(kDestruction), Key("Index", "2")});
    EXPECT_EQ(g_gameState.destructionPoints, 0);  // counting starts from nothing
    EXPECT_EQ(c->barKind, 2);
    // The index key only chooses the bar; it does not switch the bar display on.
    EXPECT_FALSE(c->counterFlags & SCORE_COUNTER_BAR);
    g_gameState.score += 10000;
    // The constructor sets lastValue from the score before the destruction key is read. This frame
    // brings it to the 0 points, so the 50 that follow give 50 / 200 = 0.25.
    Frames(1);  // the score changed, not the points: the first delta is a loss
    g_gameState.destructionPoints += 50;
    Frames(1);
    EXPECT_FLOAT_EQ(c->progress, 0.25f);
    // Any other text is the bar display, a "name" one included, which then
    // names nothing.
    MissionScoreCounter* named = Counter("100", {"name Kills"});
    EXPECT_TRUE(named->counterFlags & SCORE_COUNTER_BAR);
    EXPECT_EQ(named->name[0], 0);
    // Commands take the same keys.
    Send(named, {Key(kScoreCounter, "400")});
    EXPECT_FLOAT_EQ(named->target, 400.0f);
}

TEST_F(ScoreCounterTest, TheDamageTextShows99UntilTheTargetIsReached) {
    LoadTexts("DamageDone,\"Damage %.0f%%\"\r\nDronesDefeated,\"%d of %d %s%n\"\r\n");
    EXPECT_EQ(GetDamageDoneTxt(), nullptr);
    MissionScoreCounter* c = Counter("1000");
    // A gain of 995 out of 1000 is 99.5 percent, which %.0f would round up to 100;
    // GetDamageDoneTxt holds it at 99 while progress is below 1.
    g_gameState.score = 995;
    Frames(1);
    EXPECT_STREQ(GetDamageDoneTxt(), "Damage 99%");
    g_gameState.score = 1000;
    Frames(1);
    EXPECT_STREQ(GetDamageDoneTxt(), "Damage 100%");
    g_gameState.score = 400;
    Frames(1);
    EXPECT_STREQ(GetDamageDoneTxt(), "Damage 100%");
    c->Release();
    EXPECT_EQ(GetDamageDoneTxt(), nullptr);

    // The drones text reads the level's current item counter; the format's
    // text conversions are shown as they stand, never fed.
    EXPECT_EQ(GetDronesToDestroyTxt(), nullptr);
    // The hook's lambda captures nothing and can name this module only because it is static.
    static MissionModule counter;
    counter.flags = MODULE_LIVE;
    counter.progress = 0.5f;
    g_missionModuleHooks.itemCounter = [](s32* count, s32* total) -> MissionModule* {
        *count = 3;
        *total = 7;
        return &counter;
    };
    EXPECT_STREQ(GetDronesToDestroyTxt(), "3 of 7 %s%n");
    std::filesystem::remove_all(root);
}

TEST(MissionTextFormat, OnlyNumberConversionsAreFilled) {
    struct Case {
        const char* format;
        std::vector<f64> values;
        const char* shown;
    };
    // 42.25 is exact in binary, so one decimal rounds the tie to the even 42.2, and the width of 5
    // adds the leading space. 1e20 is held at the largest s32.
    const Case cases[] = {
        {"%d/%d", {3, 12}, "3/12"},
        {"%d", {}, "0"},  // a value that is not there counts as 0
        {"%5.1f%%", {42.25}, " 42.2%"},
        {"%s %n %p", {1, 2}, "%s %n %p"},
        {"%*d", {4}, "%*d"},
        {"%123d", {1}, "%123d"},
        {"%lld %hx", {-5, 255}, "-5 ff"},
        {"%c", {65}, "A"},
        {"%d", {1e20}, "2147483647"},
        {"end %", {1}, "end %"},
    };
    for (const Case& c : cases) {
        char out[64];
        // An empty vector's data() may be null, so the count of 0 has to keep it from being read.
        MissionFormatNumbers(out, sizeof out, c.format, c.values.data(), (int)c.values.size());
        EXPECT_STREQ(out, c.shown) << c.format;
    }
    // Four bytes hold three characters and the terminator, so 123456 is cut to 123.
    char small[4];
    MissionFormatNumbers(small, sizeof small, "%d", std::vector<f64>{123456}.data(), 1);
    EXPECT_STREQ(small, "123");
    MissionFormatNumbers(small, sizeof small, nullptr, nullptr, 0);
    EXPECT_STREQ(small, "");
}

}  // namespace
