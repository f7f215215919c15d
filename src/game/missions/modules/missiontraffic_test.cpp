// The traffic and roadblock settings module: creation resets the level
// overrides, the response switch key, roadblock sets switched on and off,
// and the release with and without a roadblock module.
#include "game/missions/modules/missiontraffic.h"

#include "game/missions/modules/modules_testkit.h"
#include "game/vehicles/managers/trafficsettings.h"

namespace {

using namespace moduletest;

constexpr u32 kTraffic = 0xb8c5531a;
constexpr u32 kResponseSwitch = 0x4d2e9aab;

// Counts the calls to dropAllHeld, so a test can tell a release that cleared roadblocks from one
// that only ran the base release.
class TrafficTest : public ModuleTest {
protected:
    void SetUp() override {
        ModuleTest::SetUp();
        // Values that differ from the module's defaults (11, 11 and 2), so the first test can see
        // creation write all three.
        g_vehicleTrafficSettings = VehicleTrafficSettings{3, 4, 0};
        RoadBlocksSetPresent(false);
        drops = 0;
        // Starts from the hooks the base fixture installed, so its position and energy entries
        // stay in place beside the new one.
        ShellCreatureHooks c = g_shellCreature;
        c.dropAllHeld = [] { ++drops; };
        ShellSetCreatureHooks(&c);
    }
    void TearDown() override {
        // The base fixture does not reset the roadblock presence, so it is put back here for the
        // tests that follow.
        RoadBlocksSetPresent(false);
        ModuleTest::TearDown();
    }
    // Static so that the captureless hook lambda can reach it; it therefore outlives a test, and
    // SetUp zeroes it.
    inline static int drops = 0;
};

TEST_F(TrafficTest, CreationTakesTheOverridesOffAndTheSwitchKeyCounts) {
    MissionTrafficSettings* t = Create<MissionTrafficSettings>(kTraffic, "Traffic");
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(g_vehicleTrafficSettings.trafficLevel, TRAFFIC_LEVEL_NO_OVERRIDE);
    EXPECT_EQ(g_vehicleTrafficSettings.responseLevel, TRAFFIC_LEVEL_NO_OVERRIDE);
    EXPECT_EQ(g_vehicleTrafficSettings.responseSwitch, 2);

    const struct {
        const char* value;
        s32 result;
    } cases[] = {{"0.5", 1}, {"3", 2}, {"1", 0}, {"-4", 1}};
    for (const auto& c : cases) {
        Send(t, {Key(kResponseSwitch, c.value)});
        EXPECT_EQ(t->responseSwitch, c.result) << c.value;
        EXPECT_EQ(g_vehicleTrafficSettings.responseSwitch, c.result) << c.value;
    }
    // The key also works as a creation argument: 4 - 1 = 3 replaces the default 2 that ApplyArgs
    // would otherwise write.
    Create<MissionTrafficSettings>(kTraffic, "Traffic2", {Key(kResponseSwitch, "4")});
    EXPECT_EQ(g_vehicleTrafficSettings.responseSwitch, 3);
}

TEST_F(TrafficTest, RoadblocksFollowTheScriptAndTheReleaseClearsThem) {
    MissionTrafficSettings* t = Create<MissionTrafficSettings>(kTraffic, "Traffic", {Key("RoadBlocks", "Bridge")});
    EXPECT_STREQ(RoadBlocksActiveSet(), "");  // no roadblock module: nothing
    t->Release();
    EXPECT_EQ(drops, 0);  // only the base release

    RoadBlocksSetPresent(true);
    // The "= " before the name is skipped when the value is read, so it does not become part of
    // the set name.
    t = Create<MissionTrafficSettings>(kTraffic, "Traffic", {Key("RoadBlocks", "= Bridge")});
    EXPECT_STREQ(RoadBlocksActiveSet(), "Bridge");
    // "Off" is compared without regard to case, and clears the active set instead of naming one.
    Send(t, {Key("RoadBlocks", "oFF")});
    EXPECT_STREQ(RoadBlocksActiveSet(), "");
    Send(t, {Key("RoadBlocks", std::string(80, 'x'))});
    EXPECT_EQ(std::string(RoadBlocksActiveSet()), std::string(63, 'x'));
    t->Release();
    EXPECT_FALSE(t->Live());
    EXPECT_EQ(drops, 1);
    EXPECT_STREQ(RoadBlocksActiveSet(), "");
}

}  // namespace
