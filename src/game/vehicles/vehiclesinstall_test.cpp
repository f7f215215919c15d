#include "game/vehicles/vehiclesinstall.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "game/shell/gametime.h"
#include "game/shell/leveldata_testkit.h"
#include "game/shell/levelmodule.h"
#include "game/shell/modules.h"
#include "game/shell/vehicleshooks.h"
#include "game/vehicles/base/route_testkit.h"
#include "game/vehicles/base/ddrivetype.h"
#include "game/vehicles/base/vehconfigwriter.h"
#include "game/vehicles/managers/flowmanager.h"
#include "game/vehicles/managers/vehiclemanager.h"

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

// The glue puts the vehicle blocks into the LevelLocal table and makes the
// vehicle manager by its module name: a level's load hands the manager the
// file's patrol on the level's spline and fills its traffic level; the
// shell's clear of the sets reaches the manager.
TEST_F(VehiclesInstallTest, TheLevelLocalFileFillsTheVehicleManager) {
    WriteSplines({{"Beat", {{0, 0, 0}, {40, 0, 0}, {40, 0, 40}}}});
    ConfigTextWriter w;
    PatrolConfig p;
    std::snprintf(p.name, sizeof p.name, "beat");
    std::snprintf(p.spline, sizeof p.spline, "Beat");
    PatrolBlockWrite(&w, p);
    VehicleConfig taxi;
    taxi.driveType = DDRIVETYPE_TAXI;
    VehicleLevelBlockWrite(&w, VEH_TABLE_TRAFFIC, 1, 0, {{taxi, 2}});
    Write("levels/city/LevelLocal.cfg", w.Text());

    thing* manager = CreateModule(MODULE_VEHICLE_MANAGER, 0, &g_heapCursor, &g_mainHeapEnd, "VehicleManager");
    ASSERT_NE(manager, nullptr);
    ASSERT_EQ(manager, g_vehicleManager);
    EXPECT_EQ(ThingFind(QL_VEHICLESMANAGER), manager);
    thing* level = CreateModule(MODULE_LEVEL_CITY, 0, &g_heapCursor, &g_mainHeapEnd, "test");
    ASSERT_NE(level, nullptr);
    level->EnterLevel(&record_, &g_heapCursor, &g_mainHeapEnd);
    EXPECT_TRUE(shelltest::g_warnings.empty()) << (shelltest::g_warnings.empty() ? "" : shelltest::g_warnings[0]);
    ASSERT_EQ(g_vehicleManager->patrolCount, 1u);
    EXPECT_STREQ(g_vehicleManager->patrols[0]->path.GetName(), "Beat");
    EXPECT_EQ(TrafficLevelGet(0)->count, 2u);
    EXPECT_EQ(TrafficLevelGet(0)->limit, 2u);
    ASSERT_TRUE(g_shellVehicle.vehicleSetsClear && g_shellVehicle.responseActive);
    EXPECT_EQ(g_shellVehicle.responseActive(), 0);
    g_shellVehicle.vehicleSetsClear();
}
