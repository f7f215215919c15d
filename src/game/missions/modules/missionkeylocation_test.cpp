// The key location module: the count-down outside the zone, the late start,
// the zone that follows a creature, and the current key location.
#include "game/missions/modules/missionkeylocation.h"

#include <cstring>

#include "game/missions/modules/modules_testkit.h"
#include "vx2api/vxmath/vxscalar.h"

namespace {

using namespace moduletest;

constexpr u32 kKeyLocation = 0x035aadc1;
constexpr u32 kQueryFailed = 0x981b9ad7;
constexpr u32 kQueryInside = 0xa7c74427;

class KeyLocationTest : public ModuleTest {
protected:
    // A point zone of radius 10 around the origin, made the way the
    // dragnet vehicle keeps one (no level point list in a test).
    MissionKeyLocation* PointZone(std::vector<std::string> words = {}) {
        words.insert(words.begin(), Key("Radius", "10"));
        MissionKeyLocation* k = Create<MissionKeyLocation>(kKeyLocation, "Zone", words);
        k->mode = KEY_LOCATION_POINT;
        k->keyPoint = VuVec(0.0f, 0.0f, 0.0f);
        return k;
    }
};

TEST_F(KeyLocationTest, LeavingStartsTheCountDownAndComingBackRestoresIt) {
    PlacePlayer(3.0f, 0.0f, 0.0f);
    MissionKeyLocation* k = PointZone();
    EXPECT_EQ(MissionKeyLocationCurrent(), k);
    Run(1.0f);
    EXPECT_EQ(Value(k, {kQueryInside}), 1.0f);
    EXPECT_FLOAT_EQ(k->countdown, 20.5f);
    PlacePlayer(0.0f, 0.0f, 10.0f);  // on the edge counts as inside
    Run(1.0f);
    EXPECT_FLOAT_EQ(k->countdown, 20.5f);
    PlacePlayer(0.0f, 0.0f, 10.5f);
    Run(5.0f);
    EXPECT_EQ(Value(k, {kQueryInside}), 0.0f);
    EXPECT_FLOAT_EQ(Value(k, {NameHash("Time")}), 15.5f);
    PlacePlayer(1.0f, 0.0f, 1.0f);
    Frames(1);
    EXPECT_FLOAT_EQ(k->countdown, 20.5f);
    EXPECT_EQ(k->outsideAtStart, 0);
    // A stopped key location answers outside.
    k->flags |= MODULE_STOPPED;
    EXPECT_EQ(Value(k, {kQueryInside}), 0.0f);
    k->flags &= ~MODULE_STOPPED;
    // Out for good: it fails when the count-down has run out, and stays failed.
    PlacePlayer(50.0f, 0.0f, 0.0f);
    Run(21.0f);
    EXPECT_EQ(Value(k, {kQueryFailed}), 1.0f);
    PlacePlayer(0.0f, 0.0f, 0.0f);
    Run(1.0f);
    EXPECT_EQ(Value(k, {kQueryFailed}), 1.0f);
    k->Release();
    EXPECT_EQ(MissionKeyLocationCurrent(), nullptr);
}

// Outside, the HUD's second line shows the count-down as minutes, seconds
// and hundredths, and the radar ring turns from green to red.
TEST_F(KeyLocationTest, TheClockAndTheRadarRingOnTheHud) {
    InstallFakeHud();
    PlacePlayer(0.0f, 0.0f, 0.0f);
    MissionKeyLocation* k = PointZone({Key("TIMEOUT", "75.28125")});
    Run(0.5f);
    EXPECT_EQ(g_fakeHud.msg2, "");
    EXPECT_EQ(g_fakeHud.blips.back(), "12 8000ff00");
    PlacePlayer(30.0f, 0.0f, 0.0f);
    Frames(1);
    EXPECT_EQ(g_fakeHud.msg2, "1:15:25");
    EXPECT_EQ(g_fakeHud.blips.back(), "12 800000ff");
    k->blipStyle = 1;
    PlacePlayer(0.0f, 0.0f, 0.0f);
    Frames(1);
    EXPECT_EQ(g_fakeHud.blips.back(), "13 80ffffff");
}

// A point list the level does not have leaves the zone where it was.
TEST_F(KeyLocationTest, ASplineTheLevelLacksLeavesTheZoneAsItWas) {
    MissionKeyLocation* k = Create<MissionKeyLocation>(kKeyLocation, "Zone", {Key("Radius", "7"), Key("Spline", "Nowhere")});
    ASSERT_NE(k, nullptr);
    EXPECT_EQ(k->zoneEntry, nullptr);
    EXPECT_EQ(k->radius, 7.0f);
    EXPECT_EQ(k->keyPoint.x, 0.0f);
}

TEST_F(KeyLocationTest, APlayerOutsideAtTheStartCheckGetsTheLateCountDown) {
    PlacePlayer(40.0f, 0.0f, 0.0f);
    MissionKeyLocation* k = PointZone({Key(0xfb3ce8b4, "30.5"), Key("TIMEOUT", "12")});
    Frames(1);
    EXPECT_EQ(k->outsideAtStart, 0);  // the check waits a fifth of a second
    Run(0.25f);
    EXPECT_EQ(k->outsideAtStart, 1);
    EXPECT_GT(k->countdown, 30.0f);
    Run(1.0f);
    EXPECT_FLOAT_EQ(k->countdown, 30.5f - 35 * kFrame);  // from the check's frame on
    // A height-bounded zone: inside on the ground, outside above its top.
    PlacePlayer(0.0f, 0.0f, 0.0f);
    k->heightLimit = 1;
    k->minHeight = -1.0f;
    k->maxHeight = 5.0f;
    Frames(1);
    EXPECT_EQ(k->outside, 0);
    PlacePlayer(0.0f, 6.0f, 0.0f);
    Frames(1);
    EXPECT_EQ(k->outside, 1);
    EXPECT_FLOAT_EQ(k->countdownFull, 12.0f);
}

TEST_F(KeyLocationTest, TheZoneFollowsItsCreatureAndSwitchesOffWhenItIsRemoved) {
    ActorsOver(0x4bcd45b0);
    MissionModuleClass stand{0x4bcd45b0, "MissionModule", MissionModuleConstructIn<MissionModule>};
    Create<MissionModule>(0x4bcd45b0, "Escort");
    PlacePlayer(0.0f, 0.0f, 0.0f);
    // The escort is spawned after the key location was made: it is picked up.
    MissionKeyLocation* k = Create<MissionKeyLocation>(kKeyLocation, "Zone", {Key("Creature", Key("Escort")), Key("Radius", "5")});
    EXPECT_EQ(k->mode, KEY_LOCATION_NONE);
    Creature escort;
    g_positions[&escort] = VxVec{20.0f, 0.0f, 0.0f};
    g_group.members[3] = &escort;
    Frames(1);
    EXPECT_EQ(k->mode, KEY_LOCATION_CREATURE);
    EXPECT_FLOAT_EQ(k->keyPoint.x, 20.0f);
    EXPECT_FLOAT_EQ(k->position.x, 20.0f);
    Frames(1);
    EXPECT_EQ(k->outside, 1);
    g_positions[&escort] = VxVec{2.0f, 0.0f, 3.0f};
    Frames(1);
    EXPECT_EQ(k->outside, 0);
    g_group.members[3] = nullptr;
    ModuleManager::BroadcastCreatureRemoved(&escort);
    EXPECT_EQ(k->mode, KEY_LOCATION_NONE);
    PlacePlayer(100.0f, 0.0f, 0.0f);
    Frames(1);
    EXPECT_EQ(Value(k, {kQueryInside}), 1.0f);
}

}  // namespace
