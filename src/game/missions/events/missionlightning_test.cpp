// The lightning spawner: a wave is cut to the actor's room and strikes its
// points from remaining - 1 down, each bolt fading in over half a second
// before the creature is sent for; the carrier's trip and bob; the radar
// window by distance.
#include "game/missions/events/missionlightning.h"

#include "game/missions/events/events_testkit.h"

namespace {

using namespace eventtest;

constexpr u32 kType = 0x1363e01f;

class LightningTest : public EventTest {
protected:
    void SetUp() override {
        EventTest::SetUp();
        Splines({{"Route", {{0, 0, 0}, {100, 0, 0}}},
                 {"Strike", {{10, 0, 0}, {20, 0, 0}, {30, 0, 0}, {40, 0, 0}, {50, 0, 0}}}});
        ActorsOver(kCreatureType);
        PlacePlayer(0.0f, 0.0f, 100.0f);
    }
    MissionLightningSpawner* Spawner(std::vector<std::string> extra) {
        std::vector<std::string> words = {Key("SPLINE", "Route"), Key(0x8e661819, "Strike"),
                                          Key("Creature", Key("Squad")), Key(0x25e1087d, "0.25")};
        words.insert(words.end(), extra.begin(), extra.end());
        return Create<MissionLightningSpawner>(kType, "Storm", words);
    }
};

TEST_F(LightningTest, AWaveIsCutToTheActorsRoomAndStrikesItsPointsDownwards) {
    ASSERT_NE(Teller("Squad"), nullptr);
    for (int i = 0; i < 6; ++i) g_group.members[i] = &g_spawnedPool[20 + i];
    g_growGroup = true;
    MissionLightningSpawner* m = Spawner({Key(0x5903828e, "5")});
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->remaining, 2);  // 6 alive of 8
    std::vector<u32> alphas;
    for (int f = 0; f < 200; ++f) {
        Frames(1);
        if (m->flags2 & LIGHTNING_BOLT) alphas.push_back(m->boltColour >> 24);
    }
    EXPECT_EQ(g_told, (std::vector<std::string>{"spawn 20 0", "spawn 10 0"}));
    EXPECT_EQ(m->spawned, 2);
    EXPECT_EQ(m->remaining, 0);
    EXPECT_FLOAT_EQ(Value(m, {0x34035aac}), 1.0f);
    // Two bolts of half a second each, fading in from nothing.
    ASSERT_EQ(alphas.size(), 2u * 15u);
    EXPECT_EQ(alphas[0], 0u);
    for (size_t i = 1; i < 15; ++i) EXPECT_GT(alphas[i], alphas[i - 1]);
    EXPECT_GT(alphas[14], 100u);
}

TEST_F(LightningTest, AFullGroupOrNoActorGetsABoltButNoCreature) {
    MissionLightningSpawner* lone = Spawner({Key(0x5903828e, "1")});
    ASSERT_NE(lone, nullptr);
    EXPECT_EQ(lone->remaining, 0);  // nobody to spawn for: no wave
    Frames(40);
    EXPECT_TRUE(g_told.empty());

    ASSERT_NE(Teller("Squad"), nullptr);
    for (int i = 0; i < 6; ++i) g_group.members[i] = &g_spawnedPool[i];
    MissionLightningSpawner* m = Spawner({Key(0x3cbb909e, "30"), Key(0x5903828e, "3")});
    for (int i = 6; i < LIGHTNING_GROUP_FULL; ++i) g_group.members[i] = &g_spawnedPool[i];
    Frames(40);
    EXPECT_TRUE(g_told.empty());
    EXPECT_EQ(m->spawned, 0);
}

TEST_F(LightningTest, TheCarrierTravelsAndBobsOnlyBetweenTheEnds) {
    MissionLightningSpawner* m = Spawner({Key("Time", "2"), Key(0x71d0e866, "4")});
    Send(m, {Key("Start")});
    Run(1.0f);
    EXPECT_NEAR(m->along, 0.5f, 0.02f);
    Run(1.5f);
    EXPECT_EQ(m->state, 2);
    EXPECT_FLOAT_EQ(m->along, 1.0f);
    EXPECT_NEAR(m->bobOffset, 0.0f, 1e-3f);  // half a turn of the trip: none at the end
    Run(2.0f);
    EXPECT_NEAR(m->smoothed.x, 100.0f, 0.5f);
}

TEST_F(LightningTest, TheRadarWindowShowsOnlyWhileThePlayerIsFar) {
    MissionLightningSpawner* m = Spawner({Key("Radar"), Key(0xe6768afb)});
    PlacePlayer(0.0f, 0.0f, 150.0f);
    Frames(1);
    ASSERT_EQ(g_fakeHud.blips2.size(), 1u);
    EXPECT_EQ(g_fakeHud.blips2[0], "9 ff008000 0");
    EXPECT_EQ(g_fakeHud.blipKeys[0], &m->smoothed);
    EXPECT_EQ(g_fakeHud.radar, 0);
    PlacePlayer(0.0f, 0.0f, 170.0f);
    Frames(1);
    EXPECT_EQ(g_fakeHud.radar, 1);
}

}  // namespace
