// The vehicle form's muzzle points as its draw feeds them back: the weapon
// part's first two locators in the part's current pose, turned half a turn
// past the creature's heading and moved to the model's place. The part is a
// character of the stand-in object (a locator on each joint) playing an
// animation whose root runs along x from 100, one unit a frame, with the
// second joint a unit above it.
#include <gtest/gtest.h>

#include <memory>

#include "chardef/characterdef.h"
#include "chardef/instance_testkit.h"
#include "game/creatures/base/creature.h"
#include "game/creatures/draw/creaturedraw.h"
#include "vx2api/vxmath/vxtrig.h"

namespace {

const char kPart[] =
    "CHARACTER Turret\n"
    "  PATH chars\\turret\n"
    "  OBJECT turret\n"
    "  ANIMGROUP aim\n    ANIMENTRY aim aim\n    ENDANIMENTRY\n  ENDANIMGROUP\n"
    "ENDCHARACTER\n";

class MuzzleTest : public cdtest::InstanceTest {};

TEST_F(MuzzleTest, TheWeaponPartsLocatorsInItsPoseTurnedPastTheHeading) {
    VxSineTableInit();
    ASSERT_EQ(Init({}), 1);
    AnimSet* set = LoadSet(kPart, "chars/turret", "Turret", {{"aim.an3", cdtest::MovingAnim(25, 100)}});
    ASSERT_NE(set, nullptr);
    AnimInstance* part = charbaseCreateInstance(set);
    ASSERT_NE(part, nullptr);
    charbaseSetAnim(part, 0, CB_ANIM_IMMEDIATE);
    for (int f = 0; f < 4; ++f) charbaseUpdateInstance(part, 1.0f / 30.0f);
    VuMtx pose;
    ASSERT_TRUE(charbaseInstanceLocator(part, 0, &pose));
    const f32 x = pose.m[12];  // the root's x in the pose it plays now
    EXPECT_GT(x, 100.0f);

    auto def = std::make_unique<CharacterDef>();
    BodyPart weaponPart{};
    def->vehicleWeaponPart = &weaponPart;
    auto c = std::make_unique<Creature>();
    c->characterDef = def.get();
    c->extraPart.instance = part;
    VuMtx model = VxMtxIdentity;
    model.SetTrans(VxVec{10.0f, 2.0f, -3.0f});
    const struct {
        u16 heading;
        f32 x0, z0;  // locator 0, the root at (x, 0, 0) in the part
    } cases[] = {{0, 10.0f - x, -3.0f}, {0x4000, 10.0f, -3.0f + x}, {0x8000, 10.0f + x, -3.0f}};
    for (const auto& k : cases) {
        c->heading = k.heading;
        c->vehicleMuzzles[0] = c->vehicleMuzzles[1] = VuVec(0.0f, 0.0f, 0.0f);
        CreatureVehicleMuzzles(c.get(), model);
        EXPECT_NEAR(c->vehicleMuzzles[0].x, k.x0, 1e-3f) << k.heading;
        EXPECT_NEAR(c->vehicleMuzzles[0].y, 2.0f, 1e-3f) << k.heading;
        EXPECT_NEAR(c->vehicleMuzzles[0].z, k.z0, 1e-3f) << k.heading;
        EXPECT_NEAR(c->vehicleMuzzles[1].y, 3.0f, 1e-3f) << k.heading;  // the second joint, a unit above
    }
    // Without a weapon part the points keep what they were.
    def->vehicleWeaponPart = nullptr;
    c->vehicleMuzzles[0] = VuVec(7.0f, 7.0f, 7.0f);
    CreatureVehicleMuzzles(c.get(), model);
    EXPECT_FLOAT_EQ(c->vehicleMuzzles[0].x, 7.0f);
    c->extraPart.instance = nullptr;
    charbaseReleaseInstance(part);
}

}  // namespace
