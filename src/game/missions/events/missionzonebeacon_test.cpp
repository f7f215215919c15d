// The zone beacon: a first second of silence, the ground circle that
// overrides the triggers, the triggers up to the first empty slot, ring
// mode's flattened reach with the offer timer, and the watched creature.
#include "game/missions/events/missionzonebeacon.h"

#include "game/missions/events/events_testkit.h"
#include "game/shell/gamestate.h"
#include "game/shell/triggers.h"
#include "game/shell/initreewriter.h"

namespace {

using namespace eventtest;

// Has to equal the "zone beacon" row of kMissionModuleTypes: a hash without a class row there
// builds nothing, and Beacon would return null.
constexpr u32 kType = 0x0d5c9325;
constexpr u32 kArrived = 0xa7c74427;

class ZoneBeaconTest : public EventTest {
protected:
    void SetUp() override {
        EventTest::SetUp();
        Splines({{"Circle", {{0, 0, 0}, {20, 0, 0}}}});
        // Two boxes 8 wide: "gate" at x 100, "yard" at x 200.
        IniTextWriter w;
        w.Begin("Triggers");
        const std::pair<const char*, f32> boxes[] = {{"gate", 100.0f}, {"yard", 200.0f}};
        for (const auto& b : boxes)
            w.Begin("Trigger")
                .Value("TagString", b.first)
                .Value("Type", 0.0f)
                .Value("PosX", b.second)
                .Value("BoxSizeX", 8.0f)
                .Value("BoxSizeY", 8.0f)
                .Value("BoxSizeZ", 8.0f)
                .Value("ActivatorCount", 1.0f)
                .Value("Layers", 1.0f)
                .End();
        w.End();
        WriteIni("Triggers", w);
        // The load moves a copy of the heap cursor, and storing the moved copy back keeps later
        // allocations off the trigger records.
        u8* cursor = g_heapCursor;
        TriggersLoad(&cursor, g_mainHeapEnd);
        g_heapCursor = cursor;
        // 500 away along z is outside the circle and both boxes, so an arrival can only come from
        // a test moving something.
        PlacePlayer(0.0f, 0.0f, 500.0f);
    }
    MissionZoneBeacon* Beacon(std::vector<std::string> words) {
        return Create<MissionZoneBeacon>(kType, "Goal", words);
    }
};

TEST_F(ZoneBeaconTest, TheCircleOverridesTheTriggersAfterTheFirstSecond) {
    MissionZoneBeacon* b = Beacon({Key("Trigger", Key("gate")), Key(0xdf7a2277, "Circle"), Key(0x50aec0ef)});
    ASSERT_NE(b, nullptr);
    // Half the 20 between the spline's two points, which puts the circle's centre at x 10.
    EXPECT_FLOAT_EQ(b->zoneRadius, 10.0f);
    PlacePlayer(10.0f, 50.0f, 9.0f);  // the circle ignores heights
    // Half a second is short of the default delay of 1.0. The next run brings the total to 1.1
    // with the player unmoved, so only the time differs between the two answers.
    Run(0.5f);
    EXPECT_FLOAT_EQ(Value(b, {kArrived}), 0.0f);
    Run(0.6f);
    EXPECT_FLOAT_EQ(Value(b, {kArrived}), 1.0f);
    PlacePlayer(100.0f, 0.0f, 0.0f);  // in the trigger, outside the circle
    EXPECT_FLOAT_EQ(Value(b, {kArrived}), 0.0f);
    // Drops what the earlier frames showed, so the lists below hold the blips of a single frame.
    ClearShown();
    Frames(1);
    EXPECT_EQ(g_fakeHud.blips2, std::vector<std::string>{"22 ff00ff00 1"});  // one blip, at the circle
    // The blip is keyed by the address of the module's own zoneCentre field, not by a copy of the
    // point.
    EXPECT_EQ(g_fakeHud.blipKeys[0], &b->zoneCentre);
}

TEST_F(ZoneBeaconTest, TriggerEndsTheListThatArrivalReads) {
    MissionZoneBeacon* b = Beacon({Key(0xbb23fa37, Key("gate")), Key(0xbb23fa37, Key("yard")),
                                   Key(0xbb23fa37, Key("nowhere"))});
    // The repeated key fills slots in order: gate in 0, yard in 1. The unknown name leaves slot 2
    // null, which ends the list.
    EXPECT_EQ(b->triggers[2], nullptr);
    Run(1.1f);
    PlacePlayer(200.0f, 0.0f, 0.0f);
    EXPECT_FLOAT_EQ(Value(b, {kArrived}), 1.0f);
    Send(b, {Key("Trigger", Key("gate"))});
    EXPECT_NE(b->triggers[0], nullptr);
    EXPECT_EQ(b->triggers[1], nullptr);
    EXPECT_FLOAT_EQ(Value(b, {kArrived}), 0.0f);  // yard is no longer read
    // Off centre by 1, 1 and 2, within the half width of 4.
    PlacePlayer(101.0f, 1.0f, 2.0f);
    EXPECT_FLOAT_EQ(Value(b, {kArrived}), 1.0f);
}

TEST_F(ZoneBeaconTest, RingModeFlattensHeightsAndRestartsTheOfferTimer) {
    MissionZoneBeacon* b = Beacon({Key("Trigger", Key("gate")), Key(0xa619c0cb)});
    Run(1.1f);
    // Zeroed after the delay has run out, so a positive value below shows that the arrival query
    // restarted the timer.
    g_gameState.missionOfferTimer = 0.0f;
    PlacePlayer(100.0f, 50.0f, 0.0f);  // 50 above counts 5
    EXPECT_FLOAT_EQ(Value(b, {kArrived}), 1.0f);
    EXPECT_GT(g_gameState.missionOfferTimer, 0.0f);
    // No height is left to flatten, and 10.5 along z is too far, while the 5 above was near
    // enough.
    PlacePlayer(100.0f, 0.0f, 10.5f);
    EXPECT_FLOAT_EQ(Value(b, {kArrived}), 0.0f);
}

TEST_F(ZoneBeaconTest, AWatchedActorsFirstMemberMustArrive) {
    ActorsOver(kCreatureType);
    ASSERT_NE(Teller("Escort"), nullptr);
    Creature truck;
    // Set before the beacon is created, because the Creature word is resolved during creation: the
    // pointer is checked before a frame has run.
    g_group.members[0] = &truck;
    MissionZoneBeacon* b = Beacon({Key("Trigger", Key("gate")), Key("Creature", Key("Escort"))});
    EXPECT_EQ(b->creature, &truck);
    Run(1.1f);
    // The player stands in the gate while the truck is away, so the 0 shows that the player does
    // not count once a creature is watched.
    PlacePlayer(100.0f, 0.0f, 0.0f);
    g_positions[&truck] = VxVec{0.0f, 0.0f, 0.0f};
    EXPECT_FLOAT_EQ(Value(b, {kArrived}), 0.0f);
    g_positions[&truck] = VxVec{100.0f, 0.0f, 1.0f};
    EXPECT_FLOAT_EQ(Value(b, {kArrived}), 1.0f);
}

}  // namespace
