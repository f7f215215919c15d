/*
 * Checks which body a creature's accessors read: its own robot body or that of its vehicle form.
 * The fixture gives the two bodies different positions, velocities and energies, so a value read
 * from the wrong one shows up as a mismatch. Each test then changes flags, the vehicle's active
 * state or the form selector and reads the accessors again.
 */
#include "game/creatures/base/creature.h"

#include "game/creatures/base/creature_testkit.h"
#include "game/vehicles/actors/ddvehicle.h"
#include "game/vehicles/managers/vehicleform.h"

namespace {

using creaturetest::CreatureFormTest;
using creaturetest::CreatureTest;

TEST_F(CreatureFormTest, AccessorsAnswerForTheActiveBody) {
    // Vehicle off: every accessor answers from the robot.
    EXPECT_EQ(CreatureGetBody(robot), robot->body.rigidBody());
    EXPECT_EQ(CreatureGetPhysObj(robot), &robot->body.physObj);
    EXPECT_NEAR(CreatureGetPosition(robot).x, 0.0f, 1e-5f);
    EXPECT_FLOAT_EQ(CreatureGetRadius(robot), robot->body.radius);
    EXPECT_FLOAT_EQ(CreatureGetSpeed(robot), 0.0f);
    EXPECT_FLOAT_EQ(CreatureGetEnergy(robot), 1000.0f);

    carVehicle.SetActive(true);
    EXPECT_EQ(CreatureGetBody(robot), carBody);
    EXPECT_EQ(CreatureGetPhysObj(robot), &carRecord);
    EXPECT_NEAR(CreatureGetPosition(robot).x, 10.0f, 1e-5f);
    EXPECT_FLOAT_EQ(CreatureGetRadius(robot), carRecord.radius);
    // The fixture's car velocity is (3, 0, 4), so the speed is sqrt(9 + 16) = 5.
    EXPECT_FLOAT_EQ(CreatureGetSpeed(robot), 5.0f);
    EXPECT_FLOAT_EQ(CreatureGetVelocity(robot).z, 4.0f);
    EXPECT_FLOAT_EQ(CreatureGetEnergy(robot), 400.0f);
    // 400 from the car's record over the robot's maximum of 1000 gives 0.4.
    EXPECT_FLOAT_EQ(CreatureGetEnergyFraction(robot), 0.4f);

    // Without the has-form bit the vehicle is not the creature's body.
    robot->flags &= ~CREATURE_HAS_VEHICLE_FORM;
    // The vehicle is still active here, so clearing the flag alone brings back the robot's body.
    EXPECT_EQ(CreatureGetBody(robot), robot->body.rigidBody());
}

TEST_F(CreatureFormTest, EnergyFollowsTheVehicleFormWhileInItEvenWithTheVehicleOff) {
    // Only the flag is set and SetActive is not called, which separates the energy rule from the
    // rule for the other accessors.
    robot->flags |= CREATURE_VEHICLE_FORM;
    EXPECT_FLOAT_EQ(CreatureGetEnergy(robot), 400.0f);
    CreatureSetEnergy(robot, 150.0f);
    EXPECT_FLOAT_EQ(carRecord.energy, 150.0f);
    EXPECT_FLOAT_EQ(robot->body.physObj.energy, 1000.0f);
    // The other accessors still take the robot while the vehicle is off.
    EXPECT_EQ(CreatureGetBody(robot), robot->body.rigidBody());

    // All forms: the own energy is set and copied into the form's record.
    carRecord.maxEnergy = 2000;
    // Unlike CreatureSetEnergy above, this writes the robot's own energy even while the vehicle
    // form flag is set.
    CreatureSetEnergyAllForms(robot, 700.0f);
    EXPECT_FLOAT_EQ(robot->body.physObj.energy, 700.0f);
    EXPECT_FLOAT_EQ(carRecord.energy, 700.0f);
}

TEST_F(CreatureFormTest, SecondFormIsTakenOnlyWhenSelectedAndPresent) {
    CreatureSelectVehicleForm(robot, 1);
    // Selecting slot 1 while vehicleForm2 is null falls back to the first form.
    EXPECT_EQ(CreatureGetVehicleForm(robot), &form);  // no second form
    VehicleForm second;
    robot->vehicleForm2 = &second;
    // The selector kept its value of 1, so filling the slot is enough and no new selection is
    // needed.
    EXPECT_EQ(CreatureGetVehicleForm(robot), &second);
    CreatureSelectVehicleForm(robot, 0);
    EXPECT_EQ(CreatureGetVehicleFormSelector(robot), 0);
    EXPECT_EQ(CreatureGetVehicleForm(robot), &form);
}

TEST_F(CreatureTest, EnergyFractionOfAZeroMaximumIsZero) {
    Creature* c = Make(VuVec(0.0f, 0.0f, 0.0f));
    c->maxEnergy = 0.0f;
    // The body still holds 1000 energy, so the zero comes from the handling of a zero maximum, not
    // from an empty creature.
    EXPECT_EQ(CreatureGetEnergyFraction(c), 0.0f);
    c->maxEnergy = 2000.0f;
    // 1000 / 2000 = 0.5, as changing the maximum leaves the current energy alone.
    EXPECT_FLOAT_EQ(CreatureGetEnergyFraction(c), 0.5f);
}

}  // namespace
