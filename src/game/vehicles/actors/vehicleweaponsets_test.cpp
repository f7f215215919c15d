// The weapon sets by kind: what each kind holds and where its weapons are
// mounted, a set taken from the pool, and a set a vehicle carries and
// gives back with its release.
#include "game/vehicles/actors/vehicleweaponsets.h"

#include <gtest/gtest.h>

#include "game/shell/gametime.h"
#include "game/vehicles/actors/ddvehicle.h"
#include "vx2api/vxmath/vxtrig.h"

namespace {

class VehicleWeaponSetTest : public ::testing::Test {
protected:
    void SetUp() override {
        VxSineTableInit();
        GameFrameTime = 1.0f / 32.0f;
        g_vehicleWeapons.EnterLevel();
        VehicleWeaponSetsForget();
    }
    void TearDown() override {
        VehicleWeaponSetsForget();
        g_vehicleWeapons.ExitLevel();
    }
    static u32 Count(const VehicleWeaponSet& s) {
        u32 n = 0;
        for (const VehicleWeapon* w : s.weapons) n += w != nullptr;
        return n;
    }
};

}  // namespace

TEST_F(VehicleWeaponSetTest, EachKindHoldsItsWeaponsAtTheirMounts) {
    const struct {
        s32 kind;
        u32 count;
        s32 firstType, lastType;
        f32 lastX, lastZ;  // the last weapon's mount, for the set-ups that mount their own
    } cases[] = {
        {3, 1, 3, 3, 0, 0},      {10, 2, 10, 11, 0, 0},    {13, 2, 12, 13, 0, 0},       {15, 1, 23, 23, 0, 0},
        {16, 4, 24, 27, -3, 1.5f}, {17, 4, 28, 29, -3, 1.25f}, {18, 4, 30, 31, -6.2f, 0}, {23, 1, 35, 35, 0, 0},
        {24, 0, -1, -1, 0, 0},   {-1, 0, -1, -1, 0, 0},
    };
    for (const auto& c : cases) {
        VehicleWeaponSet set{};
        EXPECT_EQ(VehicleWeaponSetBuild(&set, c.kind), c.count) << c.kind;
        ASSERT_EQ(Count(set), c.count) << c.kind;
        if (c.count) {
            EXPECT_EQ(set.weapons[0]->FactoryType(), c.firstType) << c.kind;
            const VehicleWeapon* last = set.weapons[c.count - 1];
            EXPECT_EQ(last->FactoryType(), c.lastType) << c.kind;
            if (c.kind >= 16 && c.kind <= 18) {  // the set-ups with mounts of their own
                EXPECT_EQ(last->mountMatrix.m[12], c.lastX) << c.kind;
                EXPECT_EQ(last->mountMatrix.m[14], c.lastZ) << c.kind;
            }
        }
        set.Release();
    }
}

TEST_F(VehicleWeaponSetTest, ACarriedSetGoesBackWithItsVehiclesRelease) {
    EXPECT_EQ(VehicleWeaponSetTake(&g_vehicleWeapons, -1), nullptr);
    DDVehicle car;
    VehicleWeaponSet* set = VehicleWeaponSetAttach(&g_vehicleWeapons, &car, 19);
    ASSERT_NE(set, nullptr);
    EXPECT_TRUE(set->inUse);
    EXPECT_EQ(Count(*set), 1u);
    EXPECT_EQ(VehicleWeaponSetOf(&car), set);
    EXPECT_EQ(VehicleWeaponSetAttach(&g_vehicleWeapons, &car, 19), nullptr);  // one set a vehicle
    ASSERT_NE(car.releaseCallback, nullptr);
    car.releaseCallback(&car);
    EXPECT_FALSE(set->inUse);
    EXPECT_EQ(VehicleWeaponSetOf(&car), nullptr);
    EXPECT_EQ(car.updateCallback, nullptr);
}
