// The sub-mission hub: it stays inert without exactly 100 cubes and 4
// nodes; cubes are collected on touch once the models have faded in; a
// node offers once per entry, is bought at the rising price and accepted
// only when bought; completions; and the progress goes through a save and
// a load into the next hub of the level.
#include "game/missions/events/missionhub.h"

#include <filesystem>

#include "game/missions/events/events_testkit.h"
#include "game/missions/missionsinstall.h"
#include "game/shell/leveldata.h"
#include "game/shell/levellist.h"
#include "game/shell/levelrecord.h"
#include "game/shell/progress_testkit.h"
#include "game/shell/splinefile.h"
#include "platform/os/osfile.h"

namespace {

using namespace moduletest;

constexpr u32 kType = 0x77c5a7ae;
constexpr u32 kHunt = 0xceb55898;

class HubTest : public ModuleTestOn<progresstest::ProgressTest> {
protected:
    void SetUp() override {
        ModuleTestOn<progresstest::ProgressTest>::SetUp();
        InstallFakeHud();
        VxSineTableInit();
        Levels({"alpha", "beta"});
        g_currentLevel = LevelListFirst();
        std::filesystem::create_directories(dir_ + "/levels/city");
        OsPathCacheFlush();
        LevelDataSetDataPath("levels\\city");
        SplineFileClear();
        std::vector<VxVec> cubes, nodes;
        for (int i = 0; i < 101; ++i) cubes.push_back(VxVec{(f32)(i % 10) * 5.0f, 0.0f, 100.0f + (f32)(i / 10) * 5.0f});  // in the camera's sight
        for (int i = 0; i < 4; ++i) nodes.push_back(VxVec{(f32)i * 50.0f, 0.0f, 0.0f});
        std::vector<VxVec> cubes100(cubes.begin(), cubes.begin() + 100), cubes99(cubes.begin(), cubes.begin() + 99);
        std::vector<VxVec> nodes3(nodes.begin(), nodes.begin() + 3);
        ASSERT_EQ(SplineFileSave("levels\\city\\Spline.dat", {{"Cubes", cubes100}, {"Cubes99", cubes99},
                                                              {"Cubes101", cubes}, {"Nodes", nodes},
                                                              {"Nodes3", nodes3}}),
                  1);
        OsPathCacheFlush();
        u8* cursor = g_heapCursor;
        ASSERT_TRUE(SplineFileLoad(&cursor, g_mainHeapEnd));
        g_heapCursor = cursor;  // the splines stay while the test allocates
        MissionsInstallHooks();  // the save writer asks the missions for the hub's progress
        PlacePlayer(500.0f, 0.0f, 500.0f);
    }
    void TearDown() override {
        SplineFileClear();
        LevelDataSetDataPath("");
        g_currentLevel = nullptr;
        ModuleTestOn<progresstest::ProgressTest>::TearDown();
    }
    MissionSubMissionHub* Hub(const char* cubes = "Cubes", const char* nodes = "Nodes") {
        return Create<MissionSubMissionHub>(kType, "Hub",
                                            {Key(0x84c95648, cubes), Key(0xaa773552, nodes), Key(0x7cbce79b, Key(kHunt))});
    }
    // Switched on and faded in.
    MissionSubMissionHub* LiveHub() {
        MissionSubMissionHub* h = Hub();
        Send(h, {Key(0xd49ad6d1)});
        Run(2.3f);
        return h;
    }
};

TEST_F(HubTest, ListsOfTheWrongSizeLeaveTheHubInert) {
    const char* lists[][2] = {{"Cubes99", "Nodes"}, {"Cubes101", "Nodes"}, {"Cubes", "Nodes3"}, {"None", "Nodes"}};
    for (auto& l : lists) {
        MissionSubMissionHub* h = Hub(l[0], l[1]);
        ASSERT_NE(h, nullptr);
        EXPECT_EQ(h->notReady, 1) << l[0] << " " << l[1];
        Send(h, {Key(0xd49ad6d1)});
        PlacePlayer(0.0f, 0.0f, 0.0f);
        Run(3.0f);
        EXPECT_EQ(h->State(0), SUBMISSION_NOT_FOUND);
        EXPECT_FLOAT_EQ(Value(h, {0xf8748b1a}), 0.0f);
        h->Release();
    }
    MissionSubMissionHub* h = Hub();
    EXPECT_EQ(h->notReady, 0);
    EXPECT_EQ(h->cubeSpots[3].spin, 3 * 2300);  // outside any building
    EXPECT_EQ(h->cubesRequired, 20);
}

TEST_F(HubTest, CubesAreTakenOnTouchOnlyOnceFadedIn) {
    MissionSubMissionHub* h = Hub();
    Send(h, {Key(0xd49ad6d1)});
    PlacePlayer(5.0f, 2.0f, 100.0f);  // on cube 1
    Run(1.0f);
    EXPECT_EQ(h->cubesCollected, 0);  // still fading in
    Run(1.5f);
    EXPECT_EQ(h->cubesCollected, 1);
    EXPECT_EQ(h->hubProgress.cubeBits[0], 0x2u);
    EXPECT_EQ(h->hubProgress.cubeTotal, 1u);
    EXPECT_EQ(g_gameState.collectedCubes, 1);
    Run(1.0f);
    EXPECT_EQ(h->cubesCollected, 1);  // a taken cube is gone
    // The reveal request gives five without touching the bits, and shows all.
    g_gameState.flags |= HUB_FLAG_REVEAL;
    Frames(1);
    EXPECT_EQ(h->cubesCollected, 6);
    EXPECT_EQ(h->hubProgress.cubeTotal, 1u);
    EXPECT_EQ(h->showAll, 1);
}

TEST_F(HubTest, ANodeOffersOncePerEntryAndIsBoughtAtTheRisingPrice) {
    MissionSubMissionHub* h = LiveHub();
    g_gameState.buttonLockTimer = 1.0f;
    PlacePlayer(0.0f, 0.0f, 0.0f);
    Run(0.5f);
    EXPECT_EQ(h->State(0), SUBMISSION_FOUND);
    EXPECT_TRUE(g_fakeHud.offers.empty());  // the button lock holds the offer back
    g_gameState.buttonLockTimer = 0.0f;
    Run(0.5f);
    EXPECT_TRUE(g_fakeHud.offers.empty());  // still inside: no offer until out for a second
    PlacePlayer(0.0f, 0.0f, 30.0f);
    Run(1.1f);
    PlacePlayer(0.0f, 0.0f, 0.0f);
    Run(0.5f);
    char want[48];
    std::snprintf(want, sizeof want, "%08x 20 0 0", kHunt);
    EXPECT_EQ(g_fakeHud.offers, std::vector<std::string>{want});
    // Accepting a sub-mission that is not bought starts nothing.
    g_gameState.flags |= HUB_FLAG_ACCEPTED;
    Frames(1);
    EXPECT_EQ(h->startRequest, 0);
    // Bought: the price rises; buying again does not raise it further.
    g_gameState.flags |= HUB_FLAG_BOUGHT;
    Frames(1);
    EXPECT_EQ(h->State(0), SUBMISSION_BOUGHT);
    EXPECT_EQ(h->cubesRequired, 40);
    g_gameState.flags |= HUB_FLAG_BOUGHT;
    Frames(1);
    EXPECT_EQ(h->cubesRequired, 40);
    g_gameState.flags |= HUB_FLAG_ACCEPTED;
    manager->PreProcess(nullptr, nullptr);
    manager->Process(nullptr, nullptr);
    EXPECT_FLOAT_EQ(Value(h, {0x40c73a04}), 1.0f);
    EXPECT_FLOAT_EQ(Value(h, {0xf8748b1a}), 1.0f);
    EXPECT_EQ(g_gameState.subMissionHash, kHunt);
    Frames(1);
    EXPECT_FLOAT_EQ(Value(h, {0x40c73a04}), 0.0f);  // for one frame only
}

TEST_F(HubTest, CompletionsNumberTheSubMissionsFromOneAndWrap) {
    MissionSubMissionHub* h = LiveHub();
    Send(h, {Key(0x9225afce, "0")});
    EXPECT_EQ(h->State(3), SUBMISSION_COMPLETED);
    Send(h, {Key(0x9225afce, "5")});
    EXPECT_EQ(h->State(0), SUBMISSION_COMPLETED);
    EXPECT_EQ(SubMissionGetState(g_gameState.challengeStates, 0), SUBMISSION_COMPLETED);
    const u32 units = BonusContentGet()->counters[1];
    Send(h, {Key(0x9225afce, "1")});
    EXPECT_EQ(BonusContentGet()->counters[1], units);  // no second unit for the same one
    // A fifth kind replaces the fourth.
    for (int i = 0; i < 4; ++i) Send(h, {Key(0x7cbce79b, Key(0x100u + (u32)i))});
    EXPECT_EQ(h->kinds[3], 0x103u);
    EXPECT_EQ(h->kindCount, 3);
}

TEST_F(HubTest, ProgressSurvivesASaveAndALoad) {
    MissionSubMissionHub* h = LiveHub();
    PlacePlayer(15.0f, 2.0f, 100.0f);  // cube 3
    Frames(1);
    PlacePlayer(45.0f, 2.0f, 145.0f);  // cube 99, the last
    Frames(1);
    PlacePlayer(50.0f, 0.0f, 0.0f);  // node 1
    Frames(1);
    g_gameState.flags |= HUB_FLAG_BOUGHT;
    Frames(1);
    ASSERT_EQ(h->State(1), SUBMISSION_BOUGHT);
    ASSERT_EQ(h->cubesCollected, 2);
    ASSERT_TRUE(SaveWrite());
    EXPECT_EQ(g_currentLevel->subMissionBits[0], 0x8u);
    EXPECT_EQ(g_currentLevel->subMissionBits[4], 2u);
    // A fresh start of the level record, then the saved game loaded.
    for (u32& w : g_currentLevel->subMissionBits) w = 0;
    g_currentLevel->challengeRatings = 0;
    ASSERT_EQ(SaveRead(), SAVE_READ_OK);
    EXPECT_EQ(g_currentLevel->subMissionBits[0], 0x8u);
    h->Release();
    MissionSubMissionHub* again = Hub();
    EXPECT_EQ(again->cubesCollected, 2);
    EXPECT_EQ(again->hubProgress.cubeBits[0], 0x8u);
    EXPECT_EQ(again->hubProgress.cubeBits[3], 0x8u);  // cube 99
    EXPECT_EQ(again->State(1), SUBMISSION_BOUGHT);
    EXPECT_EQ(again->cubesRequired, 40);
    EXPECT_EQ(g_gameState.collectedCubes, 2);
}

}  // namespace
