#include "game/vehicles/managers/flowmanager.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/shell/renderhooks.h"
#include "game/vehicles/base/route_testkit.h"
#include "vx2api/vxmath/vxmtx.h"

using namespace routetest;

namespace {

struct Pole {
    f32 x;
    bool loose;
};

std::vector<std::string> g_drawn;

PhysPlacement* AsPlacement(Pole* p) { return reinterpret_cast<PhysPlacement*>(p); }

class FlowManagerTest : public RouteTest {
protected:
    void SetUp() override {
        RouteTest::SetUp();
        g_drawn.clear();
        VehWorldLinks w{};
        w.placementStanding = [](const PhysPlacement* p, VuMtx* out) {
            const Pole* pole = reinterpret_cast<const Pole*>(p);
            *out = VxMtxIdentity;
            out->m[12] = pole->x;
            return pole->loose ? 0 : 1;
        };
        VehWorldSetLinks(&w);
        ShellRenderHooks r{};
        r.specialDraw = [](ShellSpecial special, const VuMtx* at) {
            g_drawn.push_back(std::string(static_cast<const char*>(special)) + "@" + std::to_string((int)at->m[12]));
            return 1;
        };
        ShellSetRenderHooks(&r);
        ASSERT_EQ(Read(Town()), ROUTE_FILE_LOADED);
        RouteJunction& j = g_vehicleNetwork.junctions[0];
        j.lightCount = 3;
        for (int i = 0; i < 3; ++i) j.lights[i] = AsPlacement(&poles_[i]);
        j.phaseMasks[0] = 0x1;
        j.phaseMasks[1] = 0x6;
    }
    void TearDown() override {
        ShellSetRenderHooks(nullptr);
        RouteTest::TearDown();
    }
    Pole poles_[3] = {{1, false}, {2, false}, {3, false}};
};

}  // namespace

// The module: its thing type, the one instance, and its lamp objects looked
// up by name when the level is entered (none in a level without scenes).
TEST_F(FlowManagerTest, OneFlowManagerALevel) {
    {
        FlowManager fm;
        EXPECT_EQ(fm.type, QL_FLOWMANAGER);
        EXPECT_EQ(g_flowManager, &fm);
        fm.lamps[0] = "x";
        fm.EnterLevel(nullptr, nullptr, nullptr);
        for (ShellSpecial s : fm.lamps) EXPECT_EQ(s, nullptr);
        fm.Draw();  // no lamp objects: nothing drawn
        EXPECT_TRUE(g_drawn.empty());
    }
    EXPECT_EQ(g_flowManager, nullptr);
}

// Each standing pole of a junction near the camera shows its lamp at its
// body's place; a pole knocked loose is not drawn; a far junction draws
// nothing; a lamp object the level lacks draws nothing.
TEST_F(FlowManagerTest, StandingPolesShowTheirLamps) {
    FlowManager fm;
    fm.lamps[LAMP_GREEN] = "green";
    fm.lamps[LAMP_AMBER] = "amber";
    fm.lamps[LAMP_RED] = "red";
    const VxVec camera = {0.0f, 0.0f, 50.0f}, far = {0.0f, 0.0f, 500.0f};
    fm.DrawLightsOf(&g_vehicleNetwork, &camera);
    EXPECT_EQ(g_drawn, (std::vector<std::string>{"green@1", "red@2", "red@3"}));

    RouteJunction& j = g_vehicleNetwork.junctions[0];
    j.previousPhase = 0;
    j.phase = 1;
    j.amberTimer = 0.0f;
    poles_[1].loose = true;
    g_drawn.clear();
    fm.DrawLightsOf(&g_vehicleNetwork, &camera);
    EXPECT_EQ(g_drawn, (std::vector<std::string>{"amber@1", "red@3"}));

    fm.lamps[LAMP_AMBER] = nullptr;
    g_drawn.clear();
    fm.DrawLightsOf(&g_vehicleNetwork, &camera);
    EXPECT_EQ(g_drawn, (std::vector<std::string>{"red@3"}));
    g_drawn.clear();
    fm.DrawLightsOf(&g_vehicleNetwork, &far);
    EXPECT_TRUE(g_drawn.empty());
}

// Every frame the near junctions step their lights and the far ones let
// all traffic through.
TEST_F(FlowManagerTest, TheFrameStepsNearJunctionsAndOpensFarOnes) {
    RouteJunction& j = g_vehicleNetwork.junctions[0];
    const VxVec near = {0.0f, 0.0f, 0.0f}, far = {0.0f, 0.0f, 300.0f};
    for (int frame = 0; frame < 240; ++frame) FlowManager::UpdateJunctionsOf(&g_vehicleNetwork, &near, 1.0f / 32.0f);
    EXPECT_EQ(j.phase, 1);
    EXPECT_TRUE(g_vehicleNetwork.splines[SOUTH].links[1].Red());  // entry 0, the turn-off
    FlowManager::UpdateJunctionsOf(&g_vehicleNetwork, &far, 1.0f / 32.0f);
    EXPECT_FALSE(g_vehicleNetwork.splines[SOUTH].links[1].Red());
    EXPECT_EQ(j.phase, 1);
    EXPECT_EQ(j.phaseTimer, 0.0f);
}
