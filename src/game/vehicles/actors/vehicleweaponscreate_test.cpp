// A vehicle armed by its set-up index: the index's weapons in a set of the
// pool, the vehicle's callbacks that run and free them, and the refusals.
#include "game/vehicles/actors/vehicleweaponscreate.h"

#include <gtest/gtest.h>

#include "game/vehicles/actors/ddvehicle.h"
#include "game/vehicles/actors/vehicleweapon.h"

namespace {

TEST(VehicleWeaponsCreate, ASetUpIndexArmsTheVehicleUntilItsRelease) {
    g_vehicleWeapons.EnterLevel();
    DDVehicle car;
    // Index 10 is "WEAPON_F22": the gun and the bomb.
    ASSERT_STREQ(VehicleWeaponSetupName(10), "WEAPON_F22");
    VehicleWeaponSet* set = VehicleWeaponsCreate(&g_vehicleWeapons, &car, 10);
    ASSERT_NE(set, nullptr);
    EXPECT_EQ(VehicleWeaponsCount(set), 2);
    EXPECT_EQ(set->weapons[0]->FactoryType(), 10);
    EXPECT_EQ(set->weapons[1]->FactoryType(), 11);
    EXPECT_EQ(car.user, set);
    ASSERT_NE(car.releaseCallback, nullptr);
    EXPECT_NE(car.updateCallback, nullptr);
    VehicleWeapon* gun = set->weapons[0];
    car.releaseCallback(&car);
    EXPECT_EQ(gun->PoolSlot(), VEHICLE_WEAPON_SLOT_NONE);
    EXPECT_FALSE(set->inUse);
    EXPECT_EQ(car.user, nullptr);
    // No set for no index, an unknown one, no vehicle or no pool.
    EXPECT_EQ(VehicleWeaponsCreate(&g_vehicleWeapons, &car, -1), nullptr);
    EXPECT_EQ(VehicleWeaponsCreate(&g_vehicleWeapons, &car, 999), nullptr);
    EXPECT_EQ(VehicleWeaponsCreate(&g_vehicleWeapons, nullptr, 0), nullptr);
    g_vehicleWeapons.ExitLevel();
    EXPECT_EQ(VehicleWeaponsCreate(&g_vehicleWeapons, &car, 0), nullptr);
}

}  // namespace
