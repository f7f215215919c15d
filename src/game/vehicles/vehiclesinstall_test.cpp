#include "game/vehicles/vehiclesinstall.h"

#include <gtest/gtest.h>

#include <string>

#include "game/shell/gametime.h"
#include "game/shell/leveldata_testkit.h"
#include "game/shell/levelmodule.h"
#include "game/shell/modules.h"
#include "game/shell/vehicleshooks.h"
#include "game/vehicles/base/route_testkit.h"
#include "game/vehicles/managers/flowmanager.h"

namespace {

class VehiclesInstallTest : public leveltest::LevelDataTest {
protected:
    void SetUp() override {
        leveltest::LevelDataTest::SetUp();
        record_ = LevelRecord{};
        record_.name = "City";
        record_.path = "levels\\city";
        record_.dataPath = "levels\\city";
        g_currentLevel = &record_;
        LevelModulesRegister();
        VehiclesInstallHooks();
        RouteNetworksReset();
    }
    void TearDown() override {
        ThingsDeleteToPersistent();
        RouteNetworksReset();
        g_currentLevel = nullptr;
        leveltest::LevelDataTest::TearDown();
    }
    LevelRecord record_;
};

}  // namespace

// The program's glue fills the shell's route entries, and a level's load
// then reads the level-local world size and both networks from the level's
// data folder; its flow manager, made by module name, runs the junctions'
// lights in the frame; the end of the level cycle clears the networks.
TEST_F(VehiclesInstallTest, ALevelLoadsItsNetworksAndRunsItsLights) {
    const ShellVehicleHooks& v = g_shellVehicle;
    ASSERT_TRUE(v.routeNetworkReset && v.routeNetworkLoad && v.roadNetworkSizeSet && v.routeTrafficReset);
    Write("levels/city/LevelLocal.cfg", "WorldRoadNetworkSize 400\n");
    RouteWriterFile paths;
    paths.splines.push_back(RouteWriterPolyline(routetest::Line(-50, 20, 50, 20, 11), true));
    WriteBytes("PSpline.rn", RouteFileImage(paths));
    WriteBytes("VSpline.rn", RouteFileImage(routetest::Town()));

    thing* level = CreateModule(MODULE_LEVEL_CITY, 0, &g_heapCursor, &g_mainHeapEnd, "test");
    ASSERT_NE(level, nullptr);
    level->EnterLevel(&record_, &g_heapCursor, &g_mainHeapEnd);
    EXPECT_EQ(RouteWorldSize(), 400.0f);
    EXPECT_EQ(g_pedestrianNetwork.splineCount, 1);
    EXPECT_EQ(g_vehicleNetwork.splineCount, 7);
    EXPECT_NE(g_vehicleNetwork.grid, nullptr);
    EXPECT_TRUE(shelltest::g_warnings.empty()) << (shelltest::g_warnings.empty() ? "" : shelltest::g_warnings[0]);

    CreateManagerByName(&record_, "FlowManager", 0, &g_heapCursor, &g_mainHeapEnd);
    ASSERT_NE(g_flowManager, nullptr);
    EXPECT_EQ(ThingFind(QL_FLOWMANAGER), g_flowManager);
    GameFrameTime = 1.0f / 32.0f;
    for (int frame = 0; frame < 240; ++frame) ThingsProcess(nullptr, nullptr, 0);
    EXPECT_EQ(g_vehicleNetwork.junctions[0].phase, 1);  // the camera stands at the junction
    ThingsDraw();

    v.routeTrafficReset();
    EXPECT_EQ(g_vehicleNetwork.splineCount, 0);
    EXPECT_EQ(g_pedestrianNetwork.grid, nullptr);
}
