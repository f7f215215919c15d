// The attack passes on a fixed frame time, the aircraft flown by putting
// its creature at its drive target each frame: three passes on spline 0 and
// then random ones with the attack script on all but the last, the last
// pass that ends with the player not ahead, the flee time and the early
// fly-off (and the lock that keeps the script), the health floor, an event
// taken once at its distance; aimed shots at a player ahead and in range,
// half a second apart, and bursts, which the last pass fires as well.
#include "game/missions/events/missiondummyaircraft.h"

#include <algorithm>
#include <cstring>
#include <deque>
#include <string>

#include "game/creatures/states/creaturestate.h"
#include "vx2api/vxmath/vxrand.h"

#include "game/missions/actors/actors_testkit.h"
#include "game/missions/actors/missionactor.h"

namespace {

using namespace moduletest;

constexpr u32 kActor = 0x35e98724, kFinish = 0x1f5c1028;
constexpr u32 kPasses = 0xbbfe3847, kEvent = 0x3b025cd6, kFleeTime = 0xb971b264, kFleeHealth = 0x9fe0ff80;
constexpr u32 kMinHealth = 0x137421ae, kReturnScript = 0xdf9af1a6, kLink = 0x48f49417;

std::deque<Creature> g_craft;

class DummyAircraftTest : public actortest::ActorTest {
protected:
    void SetUp() override {
        ActorTest::SetUp();
        g_craft.clear();
        ModuleGroupsReset();
        LoadSplines({{"RunA", {{0, 50, 0}, {0, 50, 60}}}, {"RunB", {{100, 50, 0}, {100, 50, 60}}}});
        ShellCreatureHooks c = g_shellCreature;
        c.energyFraction = [](Creature* k) { return g_energy.count(k) ? g_energy[k] / k->maxEnergy : 1.0f; };
        ShellSetCreatureHooks(&c);
        InstallFakeHud();
        actor = Create<MissionActor>(kActor, "Wing", {});
        ASSERT_NE(actor, nullptr);
        craft = &g_craft.emplace_back();
        craft->maxEnergy = 100.0f;
        g_energy[craft] = 100.0f;
        ASSERT_TRUE(actor->group->AddCreature(craft));
        PlacePlayer(0.0f, 0.0f, -500.0f);  // far behind the runs
    }
    MissionDummyAircraft* Flight(std::vector<std::string> more) {
        std::vector<std::string> w = {Key(kLink, Key("Wing")), Key("SPLINE", "RunA"), Key("SPLINE", "RunB")};
        w.insert(w.end(), more.begin(), more.end());
        return Create<MissionDummyAircraft>(MISSION_DUMMY_AIRCRAFT_TYPE, "Raid", w);
    }
    // Frames with the aircraft at its drive target.
    void Fly(MissionDummyAircraft* m, int frames) {
        for (int i = 0; i < frames; ++i) {
            Frames(1);
            g_positions[craft] = m->pathPoint;
        }
    }
    MissionActor* actor = nullptr;
    Creature* craft = nullptr;
};

TEST_F(DummyAircraftTest, ThreePassesStartOnSplineZeroAndTheAttackScriptSkipsTheLast) {
    MissionDummyAircraft* m = Flight({Key(kPasses, "3"), Key(kReturnScript, "Home")});
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->splineCount, 2u);
    EXPECT_FLOAT_EQ(m->speed, 75.0f);
    Frames(1);
    EXPECT_EQ(m->currentSpline, 0);
    EXPECT_EQ(m->passes, 2);
    EXPECT_STREQ(actor->scriptName, "DummyAircraft");
    EXPECT_TRUE(craft->flags2 & CREATURE_MISSION_GROUP);
    int passesStarted = 1, lastSeen = 0;
    bool waited = false;
    for (int i = 0; i < 2000 && !(m->flightFlags & FLIGHT_FINISHED); ++i) {
        const s32 before = m->currentSpline;
        Fly(m, 1);
        waited = waited || (m->waitTimer > 0.0f && !(craft->flags2 & CREATURE_MISSION_GROUP));
        if (before < 0 && m->currentSpline >= 0) ++passesStarted;
        if (m->flightFlags & FLIGHT_LAST_PASS) lastSeen = passesStarted;
    }
    EXPECT_TRUE(waited);  // a second's hold between passes, off the mission's count
    EXPECT_EQ(passesStarted, 3);
    EXPECT_EQ(lastSeen, 3);
    EXPECT_EQ(m->passes, -1);
    EXPECT_STREQ(actor->scriptName, "Home");
    EXPECT_FLOAT_EQ(Value(m, {kFinish}), 1.0f);  // no flee time: finished with the flight
}

TEST_F(DummyAircraftTest, AOnePassFlightIsTheLastAndEndsWithThePlayerNotAhead) {
    MissionDummyAircraft* m = Flight({Key(kPasses, "1")});
    Frames(1);
    EXPECT_TRUE(m->flightFlags & FLIGHT_FINISHED);
    EXPECT_STREQ(actor->scriptName, "Default");
    EXPECT_EQ(craft->inputRequests, 0u);  // the last pass fires no aimed shot
}

TEST_F(DummyAircraftTest, TheFleeTimeHoldsTheFinishUnlessTheHealthDrops) {
    MissionDummyAircraft* m = Flight({Key(kPasses, "1"), Key(kFleeTime, "5")});
    Frames(1);
    EXPECT_FALSE(m->flightFlags & FLIGHT_FINISHED);
    Run(5.0f - 2 * kFrame);
    EXPECT_FLOAT_EQ(Value(m, {kFinish}), 0.0f);
    Frames(2);
    EXPECT_FLOAT_EQ(Value(m, {kFinish}), 1.0f);
    EXPECT_STREQ(actor->scriptName, "FlyOff");

    MissionDummyAircraft* early = Flight({Key(kPasses, "1"), Key(kFleeTime, "5"), Key(kFleeHealth, "0.5")});
    Frames(2);
    EXPECT_FLOAT_EQ(Value(early, {kFinish}), 0.0f);
    g_energy[craft] = 40.0f;
    Frames(1);
    EXPECT_FLOAT_EQ(Value(early, {kFinish}), 1.0f);
}

TEST_F(DummyAircraftTest, TheHealthFloorHoldsAndEndsTheFlightWithThePlayerNear) {
    MissionDummyAircraft* m = Flight({Key(kPasses, "5"), Key(kMinHealth, "0.2")});
    Fly(m, 3);
    g_energy[craft] = 5.0f;
    Fly(m, 1);
    EXPECT_FLOAT_EQ(g_energy[craft], 20.0f);  // never below the floor
    EXPECT_EQ(m->passes, 4);                  // the player is far: it flies on
    PlacePlayer(0.0f, 0.0f, 40.0f);
    g_energy[craft] = 10.0f;
    Fly(m, 1);
    EXPECT_FLOAT_EQ(g_energy[craft], 20.0f);
    EXPECT_EQ(m->passes, -1);
    EXPECT_TRUE(m->flightFlags & FLIGHT_FINISHED);
}

TEST_F(DummyAircraftTest, AnEventIsTakenOnceAtItsDistanceAndUnknownSplinesAreDropped) {
    MissionDummyAircraft* m = Flight({Key(kPasses, "2"), Key(kEvent, "runa 30 7"), Key(kEvent, "Nowhere 5 1"),
                                      Key("SPLINE", "Nowhere")});
    EXPECT_EQ(m->splineCount, 2u);
    EXPECT_EQ(m->splines[0].eventCount, 1u);
    EXPECT_EQ(m->splines[0].events[0].distance, 30);
    EXPECT_EQ(m->splines[0].events[0].value, 7);
    Fly(m, 1);
    int taken = -1;
    for (int i = 0; i < 200 && m->currentSpline == 0; ++i) {
        Fly(m, 1);
        if (taken < 0 && m->eventIndex == 1) taken = i;
        if (m->eventIndex == 1) {
            EXPECT_GE(m->pathDistance, 30.0f);
        }
    }
    EXPECT_GE(taken, 0);
    EXPECT_EQ(m->eventIndex, 1);  // once
}

TEST_F(DummyAircraftTest, TheLastPassOfThreeKeepsTheScriptItFindsAndTheLockKeepsItOnFlyingOff) {
    PlacePlayer(0.0f, 0.0f, 1000.0f);  // far ahead: no pass ends the flight early
    MissionDummyAircraft* m = Flight({Key(kPasses, "3"), Key(kFleeTime, "5"), Key(kFleeHealth, "0.5")});
    int restarts = 0;
    bool lastStarted = false;
    for (int i = 0; i < 2000 && !lastStarted; ++i) {
        Fly(m, 1);
        if (std::string(actor->scriptName) == "DummyAircraft") {
            ++restarts;
            std::strcpy(actor->scriptName, "Between");
        }
        lastStarted = (m->flightFlags & FLIGHT_LAST_PASS) != 0;
    }
    ASSERT_TRUE(lastStarted);
    EXPECT_EQ(restarts, 2);  // the first two passes only
    EXPECT_STREQ(actor->scriptName, "Between");
    // The flight ends with the player behind; the health drops below the
    // flee share while the creature's state is locked: it flies off without
    // its script changing.
    PlacePlayer(0.0f, 0.0f, -500.0f);
    static u32 s_state;
    s_state = 0x2000000;
    ShellCreatureHooks c = g_shellCreature;
    c.flagWord = [](Creature*) { return s_state; };
    ShellSetCreatureHooks(&c);
    for (int i = 0; i < 400 && m->fleeTimer <= 0.0f; ++i) Fly(m, 1);
    ASSERT_GT(m->fleeTimer, 0.0f);
    EXPECT_STREQ(actor->scriptName, "Default");  // the return script of the flight's end
    g_energy[craft] = 40.0f;
    Fly(m, 1);
    EXPECT_TRUE(m->flightFlags & FLIGHT_FINISHED);
    EXPECT_TRUE(m->flightFlags & FLIGHT_BAR_HIDDEN);
    EXPECT_STREQ(actor->scriptName, "Default");
}

TEST_F(DummyAircraftTest, AimedShotsGoHalfASecondApartAtAPlayerAheadAndInRange) {
    struct Case {
        f32 playerZ;
        bool fires;
        const char* what;
    };
    const Case cases[] = {{120.0f, true, "ahead, in range"}, {-60.0f, false, "behind"}, {400.0f, false, "out of range"}};
    for (const Case& k : cases) {
        PlacePlayer(0.0f, 0.0f, k.playerZ);
        MissionDummyAircraft* m = Flight({Key(kPasses, "3")});
        int shots = 0, last = -100, closest = 1000;
        for (int i = 0; i < 96; ++i) {
            craft->inputRequests = 0;
            Fly(m, 1);
            EXPECT_FALSE(craft->inputRequests & REQUEST_ATTACK) << k.what;  // weapon A is for bursts
            if (!(craft->inputRequests & REQUEST_FIRE_LEFT)) continue;
            ++shots;
            closest = std::min(closest, i - last);
            last = i;
        }
        EXPECT_EQ(shots > 0, k.fires) << k.what;
        if (k.fires) {
            EXPECT_GE(shots, 2) << k.what;
            EXPECT_GE(closest, 16) << k.what;  // 0.5 s of 1/32 s frames
        }
        m->Release();
    }
}

TEST_F(DummyAircraftTest, BurstsFireWeaponAForALengthOnTheLastPassToo) {
    VxRandSetSeed(2024);
    PlacePlayer(0.0f, 0.0f, 1000.0f);  // far ahead: the last pass goes on
    MissionDummyAircraft* m = Flight({Key(kPasses, "1"), Key(0x961836b3)});
    int run = 0, longest = 0, aFrames = 0;
    for (int i = 0; i < 160; ++i) {
        craft->inputRequests = 0;
        Fly(m, 1);
        const bool a = craft->inputRequests & REQUEST_ATTACK;
        aFrames += a;
        run = a ? run + 1 : 0;
        longest = std::max(longest, run);
    }
    EXPECT_TRUE(m->flightFlags & FLIGHT_LAST_PASS);
    EXPECT_GT(aFrames, 0);
    EXPECT_GE(longest, 16);  // a burst lasts at least its length of 0.5 s
    EXPECT_FALSE(m->flightFlags & FLIGHT_FINISHED);
}

}  // namespace
