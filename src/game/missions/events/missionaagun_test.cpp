// The AA guns: guns made from the placements of a name with the shared
// template, which Create resets; guns of the creation arguments dropped;
// and, over a direct-drive module, vehicles made near the player (eight at
// most), given up when he leaves, pop-up guns rising before they shoot.
#include "game/missions/events/missionaagun.h"

#include "game/missions/events/events_testkit.h"
#include "game/shell/initreewriter.h"
#include "game/shell/placements.h"
#include "game/vehicles/managers/vehiclesdd_testkit.h"

namespace {

using namespace eventtest;

constexpr u32 kType = 0x2335e485;

class AAGunTest : public EventTest {
protected:
    void SetUp() override {
        EventTest::SetUp();
        AAGunTemplateReset();
        IniTextWriter ini;
        ini.Begin("Placements")
            .Begin("Placement").Value("TagString", "AAGun_1").Value("PosX", 20.0f).Value("PosZ", 5.0f).End()
            .Begin("Placement").Value("TagString", "AAGun_2").Value("PosX", 500.0f).End()
            .Begin("Placement").Value("TagString", "Tower").Value("PosX", 900.0f).End()
            .End();
        WriteIni("Placements", ini);
        u8* cursor = g_heapCursor;
        PlacementsLoad(&cursor, g_mainHeapEnd);
        g_heapCursor = cursor;
    }
};

TEST_F(AAGunTest, CreateMakesAGunAtEveryPlacementOfTheNameAndResetsTheTemplate) {
    MissionAAGun* m = Create<MissionAAGun>(kType, "Battery",
                                           {Key("Placement", "AAGun"), Key("TYPE", "AAGUNTYPE_LASER"), Key("Create")});
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->count, 0);  // guns of the creation arguments are dropped
    Send(m, {Key("TYPE", "aagunType_Rockets")});
    Send(m, {Key(0xb538d092, "1.5")});
    Send(m, {Key(0x50aec0ef)});
    Send(m, {Key("breakable")});
    Send(m, {Key("Create", "Shilka")});
    ASSERT_EQ(m->count, 2);
    EXPECT_EQ(m->guns[0].head.x, 20);  // tenths of the placement's position
    EXPECT_EQ(m->guns[0].head.z, 5);
    EXPECT_EQ(m->guns[0].head.fireInterval, 384);
    EXPECT_EQ(m->guns[0].driveType, 13);  // Shilka
    EXPECT_EQ(m->guns[0].weaponSetKind, 20);
    EXPECT_EQ(m->guns[0].height, AAGUN_RAISED);
    EXPECT_EQ(m->guns[1].head.x, 500);
    // The template is back to its defaults but for the blip bit.
    EXPECT_EQ(g_aaGunTemplate.fireInterval, 512);
    EXPECT_EQ(g_aaGunTemplate.kindFlags, 0);
    EXPECT_EQ(g_aaGunTemplate.gunFlags, AAGUN_BLIP);
    Send(m, {Key(0xd68329f9, "30")});
    Send(m, {Key("Create")});
    ASSERT_EQ(m->count, 4);
    EXPECT_EQ(m->guns[2].height, 0);  // a pop-up gun starts lowered
    EXPECT_EQ(m->guns[2].driveType, -1);  // no kind: no vehicle
    EXPECT_EQ(AAGunKind("AAGUNTYPE_NOPE"), 0);
    EXPECT_EQ(AAGunKind("AAGUNTYPE_MAG"), 4);
}

TEST_F(AAGunTest, TheDestroyedShareCountsOnlyOnceAGunHasBeenMade) {
    MissionAAGun* m = Create<MissionAAGun>(kType, "Battery", {Key("Placement", "AAGun")});
    Send(m, {Key("Create")});
    m->guns[0].head.gunFlags |= AAGUN_DESTROYED;
    EXPECT_FLOAT_EQ(Value(m, {0xb323697c}), 0.0f);
    m->moduleFlags |= 0x2;
    EXPECT_FLOAT_EQ(Value(m, {0xb323697c}), 0.5f);
    EXPECT_FLOAT_EQ(Value(m, {0xca33c7a5}), 0.5f);
    PlacePlayer(2.0f, 0.0f, 0.5f);
    Frames(2);  // no direct-drive module: nothing is made, nothing breaks
    EXPECT_EQ(m->active, 0);
}

class AAGunVehicleTest : public ModuleTestOn<DDVehicleTest> {
protected:
    void SetUp() override {
        ModuleTestOn<DDVehicleTest>::SetUp();
        InstallFakeHud();
        AAGunTemplateReset();
    }
    // Guns as Create would make them, at (x, 0, 0) each.
    MissionAAGun* Battery(const std::vector<f32>& xs, u8 gunFlags = 0, u8 popRange = 50) {
        MissionAAGun* m = Create<MissionAAGun>(kType, "Battery");
        for (f32 x : xs) {
            AAGunRecord& g = m->guns[m->count++];
            m->ResetRecord(&g);
            g.head.x = (s16)(x * 10.0f);
            g.head.gunFlags = gunFlags;
            g.head.popRange = popRange;
            g.height = (gunFlags & AAGUN_POP_NEAR) ? 0 : AAGUN_RAISED;
            g.driveType = 43;
            g.weaponSetKind = 20;
        }
        return m;
    }
};

TEST_F(AAGunVehicleTest, VehiclesAreMadeNearThePlayerEightAtMostAndGivenUpWhenHeLeaves) {
    std::vector<f32> xs;
    for (int i = 0; i < 10; ++i) xs.push_back((f32)i * 10.0f);
    xs.push_back(2000.0f);
    MissionAAGun* m = Battery(xs);
    PlacePlayer(0.0f, 0.0f, 0.0f);
    Frames(1);
    EXPECT_EQ(m->active, 8);
    EXPECT_NE(m->guns[0].vehicle, nullptr);
    EXPECT_EQ(m->guns[8].vehicle, nullptr);
    EXPECT_EQ(m->guns[10].vehicle, nullptr);
    PlacePlayer(-460.0f, 0.0f, 0.0f);  // beyond 450 of the first guns
    Frames(1);
    EXPECT_EQ(m->guns[0].vehicle, nullptr);
    EXPECT_LT(m->active, 8);
}

TEST_F(AAGunVehicleTest, APopUpGunRisesBeforeItShoots) {
    MissionAAGun* m = Battery({0.0f}, AAGUN_POP_NEAR, 100);
    m->guns[0].head.fireInterval = 256;
    PlacePlayer(30.0f, 0.0f, 0.0f);
    Frames(1);
    AAGunRecord& g = m->guns[0];
    ASSERT_NE(g.vehicle, nullptr);
    Frames(10);
    EXPECT_GT(g.height, 0);
    EXPECT_LT(g.height, AAGUN_RAISED);
    EXPECT_EQ(g.fireCountdown, 0);  // still moving: no shot taken
    Run(4.0f);
    EXPECT_EQ(g.height, AAGUN_RAISED);
    // Raised: a shot was tried (no weapon set answers, so it waits two intervals).
    EXPECT_GT(g.fireCountdown, 0);
    PlacePlayer(300.0f, 0.0f, 0.0f);  // out of pop range: it lowers again
    Frames(10);
    EXPECT_LT(g.height, AAGUN_RAISED);
}

}  // namespace
