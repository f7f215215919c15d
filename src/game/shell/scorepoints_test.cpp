/*
 * Runs short configuration texts through the parser and checks the globals they change. The block
 * tests read score records with LevelLocalTable() or drive the parser by hand. The last test loads
 * a whole file through LevelLocalRead and follows its lines to a hook, a reader, the GABI levels,
 * the movies and the score table. Several checks rely on records still holding their start-up
 * values.
 */
#include "game/shell/scorepoints.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/shell/config_testkit.h"
#include "game/shell/gabilevels.h"
#include "game/shell/gamestate.h"
#include "game/shell/vehicleshooks.h"

namespace {

using configtest::ConfigTest;

class ScorePointsTest : public ConfigTest {};

TEST_F(ScorePointsTest, ClassNamesAndDefaults) {
    // Lookup ignores case, and an unlisted, empty or null name gives 13, the shared last record.
    const struct {
        const char* name;
        s32 index;
    } cases[] = {{"GLOBAL", 0}, {"car_taxi", 10}, {"CAR_BUS", 12}, {"Heli_Police", 2}, {"BOAT", 13}, {"", 13},
                 {nullptr, 13}};
    for (auto c : cases) EXPECT_EQ(ScorePointsClassIndex(c.name), c.index) << (c.name ? c.name : "null");
    const ScorePoints& d = g_scorePointClasses[5];
    EXPECT_EQ(d.pickup, -10);
    EXPECT_EQ(d.destroy, -50);
    EXPECT_EQ(d.throwDist, 50);
    EXPECT_EQ(d.unnamed1, 1);
    EXPECT_EQ(d.attackScale, 1);
    EXPECT_EQ(d.unnamed2, 1);
    EXPECT_EQ(d.health, 10);
    EXPECT_EQ(g_scorePointClasses[SCORE_POINT_OTHER].health, 0);
}

TEST_F(ScorePointsTest, FieldsAreTruncatedIntoSixteenBits) {
    Read("ScorePoints car_taxi\nDestroy 5\nEndScorePoints\n"
         "ScorePoints car_taxi\nPickup -12.7\nThrowDist 40000\nHealth 65537\nAttackScale 3.9\n"
         "SlideConversion 0.5\nJumpConversion 1.5\nEndScorePoints\nPickup 99\n"
         "ScorePoints submarine\nHealth 4\nEndScorePoints\n",
         LevelLocalTable());
    const ScorePoints& taxi = g_scorePointClasses[10];
    // Fractions are cut toward zero, so -12.7 gives -12, and the Pickup 99 after EndScorePoints no
    // longer reaches the record.
    EXPECT_EQ(taxi.pickup, -12);
    // 40000 does not fit a signed 16-bit value and wraps to -25536; 65537 likewise keeps only its
    // low 16 bits, 1.
    EXPECT_EQ(taxi.throwDist, (s16)(40000 - 65536));
    EXPECT_EQ(taxi.health, 1);
    EXPECT_EQ(taxi.attackScale, 3);
    EXPECT_EQ(taxi.destroy, -50);  // each block starts from the defaults
    EXPECT_EQ(g_gameState.slideConversion, 0.5f);
    EXPECT_EQ(g_gameState.jumpConversion, 1.5f);
    const ScorePoints& other = g_scorePointClasses[SCORE_POINT_OTHER];
    EXPECT_EQ(other.health, 4);
    // The block fills even this record with defaults first; otherwise pickup would still be the
    // start-up zero.
    EXPECT_EQ(other.pickup, -10);
}

TEST_F(ScorePointsTest, IncludeInsideABlockReadsWithTheFieldTable) {
    // EndScorePoints inside the include ends only the included text: Health 78 is dropped, yet
    // Pickup 3 after the INCLUDE line still lands in the record.
    Write("points.inc", "Health 77\nEndScorePoints\nHealth 78\n");
    Read("ScorePoints BUILDINGS\nINCLUDE points.inc\nPickup 3\nEndScorePoints\nHealth 5\n", LevelLocalTable());
    const ScorePoints& b = g_scorePointClasses[1];
    EXPECT_EQ(b.health, 77);
    EXPECT_EQ(b.pickup, 3);
}

TEST_F(ScorePointsTest, ARecordOfItsOwn) {
    ScorePoints own{};
    const std::string text = "ScorePoints dropped\nHealth 30\nEndScorePoints\nHealth 31\n";
    VxFPar* p = VxFParOpenHandle(VxMemFileOpen(const_cast<char*>(text.data()), (int)text.size(), VX_MEMFILE_READ));
    ASSERT_NE(p, nullptr);
    // ScorePointsRead expects the keyword to be consumed already, so the first line and word are
    // taken by hand.
    ASSERT_GT(VxFParGetLine(p), 0);
    VxFParGetWord(p);
    ScorePointsRead(p, &own);
    while (VxFParGetLine(p) > 0) {
        VxFParGetWord(p);
        VxFParCommand(p);
    }
    VxFParClose(p);
    EXPECT_EQ(own.health, 30);
    EXPECT_EQ(own.destroy, -50);
    EXPECT_EQ(g_scorePointClasses[13].health, 0);
}

// Global because the hook is a plain function pointer, so its lambda cannot capture a local log.
std::vector<std::string> g_local;

TEST_F(ScorePointsTest, LevelLocalFile) {
    ShellVehicleHooks vehicle{};
    vehicle.roadNetworkSizeSet = [](f32 size) { g_local.push_back("road " + std::to_string((int)size)); };
    ShellSetVehicleHooks(&vehicle);
    ConfigSetReader(CONFIG_READERS_LEVEL_LOCAL, "TRAFFICLEVEL", [](VxFPar* p, void*) {
        g_local.push_back("traffic " + std::to_string(VxFParGetInt(p)));
    });
    g_local.clear();
    Write("levels/city/LevelLocal.cfg",
          "WorldRoadNetworkSize 4096\nTRAFFICLEVEL 3\nLEVELFMV win win.bik\n"
          "GABILEVELS\nLEVEL 2\nHOTZONERADIUS 12\nENDLEVEL\nENDGABILEVELS\nScorePoints GLOBAL\nHealth 2\n"
          "EndScorePoints\nOBJECTSKIN x\n");
    // Whatever the cursor was, the level's blocks allocate in the level heap.
    u8* scratch = g_heapCursor;
    // A scratch cursor with no room, so the checks below can show that LevelLocalRead replaced it.
    ConfigAllocSet(&scratch, scratch);
    EXPECT_EQ(LevelLocalRead("levels\\city"), 1);
    EXPECT_EQ(g_configCursor, LevelHeapCursorAddress());
    EXPECT_EQ(g_configEnd, g_mainHeapEnd);
    EXPECT_EQ(g_local, (std::vector<std::string>{"road 4096", "traffic 3"}));
    EXPECT_STREQ(LevelFmvFind("win"), "win.bik");
    // LEVEL 2 in the file is entry 1 here, counted from 0.
    EXPECT_EQ(GabiLevelEntry(1)->hotZoneRadius, 12.0f);
    EXPECT_EQ(g_scorePointClasses[0].health, 2);
    // A missing file reads nothing and says nothing.
    EXPECT_EQ(LevelLocalRead("levels\\nowhere"), 0);
    EXPECT_EQ(LevelLocalRead(nullptr), 0);
    EXPECT_EQ(Warnings(), 0u) << AllWarnings();
}

}  // namespace
