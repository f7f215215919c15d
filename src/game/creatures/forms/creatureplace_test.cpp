#include "game/creatures/forms/creatureplace.h"

#include <cmath>
#include <limits>

#include "game/creatures/base/creature_testkit.h"
#include "game/creatures/manager/creaturestep.h"
#include "game/creatures/held/creaturepickup.h"
#include "game/creatures/base/creatureworld.h"
#include "game/vehicles/actors/ddvehicle_testkit.h"
#include "game/vehicles/managers/vehicleform.h"
#include "gameapi/rigosdk/entities/rigidmass.h"

namespace {

using creaturetest::CreatureTest;

class PlaceTest : public CreatureTest {
protected:
    void SetUp() override {
        CreatureTest::SetUp();
        g_gameState.playerSwitchOff = 0;
        g_gameState.flags.fetch_and(~PLAY_FLAG_EDGE_RESET);
        c = Make(VuVec(0.0f, 1.0f, 0.0f));
    }
    // The watch's frame after the movement step.
    void Watch(int frames = 1) {
        for (int i = 0; i < frames; ++i) CreatureFallWatch(c);
    }
    Creature* c = nullptr;
};

TEST_F(PlaceTest, DroppedFromAHeightItFallsAndLandsSafely) {
    CreatureTeleportTo(c, VuVec(3.0f, 12.0f, 0.0f), VuVec(0.0f, 0.0f, -1.0f), 0, 0);
    Frame(c);
    EXPECT_TRUE(CreatureIsAirborne(c));
    for (int f = 0; f < 150 && CreatureIsAirborne(c); ++f) Frame(c), Watch();
    EXPECT_FALSE(CreatureIsAirborne(c));
    EXPECT_LT(CreatureGetPosition(c).y, 2.0f);
    EXPECT_FALSE(c->flags & (CREATURE_FALLEN_OUT | CREATURE_RESET_NOW));
}

TEST_F(PlaceTest, OutOfTheWorldIsResetAfterOneSecond) {
    struct Case {
        VuVec at;
        bool fallen;
    } cases[] = {{VuVec(0.0f, -170.0f, 0.0f), true}, {VuVec(0.0f, -169.9f, 0.0f), false},
                 {VuVec(1000000.0f, 5.0f, 0.0f), false}, {VuVec(1000001.0f, 5.0f, 0.0f), true}};
    for (const Case& k : cases) {
        c->flags &= ~(CREATURE_FALLEN_OUT | CREATURE_RESET_NOW);
        c->fallTime = 0.0f;
        c->body.PlaceAt(k.at, 0);
        Watch();
        EXPECT_EQ((c->flags & CREATURE_FALLEN_OUT) != 0, k.fallen) << k.at.x << " " << k.at.y;
    }
    // The last case fell: one second later it is to be reset.
    int frames = 1;
    while (!(c->flags & CREATURE_RESET_NOW) && frames < 100) Watch(), ++frames;
    EXPECT_NEAR(frames * kDt, 1.0f, 1.5f * kDt);
    EXPECT_EQ(c->fallTime, 0.0f);
    // The player with fall detection switched off is never reset.
    g_gameState.player = c;
    g_gameState.playerSwitchOff = 1;
    Watch(40);
    EXPECT_FALSE(c->flags & CREATURE_RESET_NOW);
    // With it on again, a pending edge reset puts the player back one second on.
    g_gameState.playerSwitchOff = 0;
    g_gameState.flags.fetch_or(PLAY_FLAG_EDGE_RESET);
    c->body.PlaceAt(VuVec(0.0f, 1.0f, 0.0f), 0);
    frames = 1;
    while (!(c->flags & CREATURE_RESET_NOW) && frames < 100) Watch(), ++frames;
    EXPECT_NEAR(frames * kDt, 1.0f, 1.5f * kDt);
    g_gameState.flags.fetch_and(~PLAY_FLAG_EDGE_RESET);
    g_gameState.player = nullptr;
}

TEST_F(PlaceTest, SafePositionMovesOnlyOnLevelGroundAndFarEnough) {
    c->safePosition = VuVec(0.0f, 0.0f, 0.0f);
    struct Case {
        f32 x;
        f32 normalY;
        u8 air;
        f32 safeX;
    } cases[] = {{30.0f, 1.0f, 0, 0.0f}, {32.0f, 0.975f, 0, 0.0f}, {32.0f, 1.0f, CREATURE_AIRBORNE, 0.0f},
                 {32.0f, 1.0f, 0, 32.0f}};
    for (const Case& k : cases) {
        c->groundPoint = VuVec(k.x, 0.0f, 0.0f);
        c->groundNormal = VuVec(0.0f, k.normalY, 0.0f);
        c->airFlags = k.air;
        Watch();
        EXPECT_EQ(c->safePosition.x, k.safeX) << k.x << " " << k.normalY << " " << (int)k.air;
    }
}

TEST_F(PlaceTest, TeleportFacesTheMatrixForwardAndDropsToTheGround) {
    const VuVec fwd(1.0f, 0.0f, 0.0f);
    CreatureTeleportTo(c, VuVec(5.0f, 8.0f, 5.0f), fwd, 1, 1);
    EXPECT_EQ(c->safePosition.y, 8.0f);
    // Heading h faces (-sin h, 0, -cos h): along +X.
    const VuVec faces = CreatureHeadingDirection(c->heading);
    EXPECT_NEAR(faces.x, 1.0f, 1e-3f);
    EXPECT_NEAR(faces.z, 0.0f, 1e-3f);
    EXPECT_EQ(c->heading, c->headingTarget);
    EXPECT_NEAR(CreatureBodyOrigin(c).y, 0.0f, 1e-3f);  // on the slab's top
    EXPECT_NEAR(CreatureBodyOrigin(c).x, 5.0f, 1e-4f);
    // Over nothing: left where it was put.
    CreatureTeleportTo(c, VuVec(500.0f, 8.0f, 5.0f), fwd, 1, 0);
    EXPECT_NEAR(CreatureBodyOrigin(c).y, 8.0f, 1e-4f);
}

TEST_F(PlaceTest, TeleportMovesOnlyAnActiveVehicle) {
    RigidBody* car = RigidBody::CreateBox(1000.0f, VuVec(1.0f, 0.5f, 2.0f));
    TestVehicle v(car);
    v.SetActive(true);
    VehicleForm form;
    form.vehicle = &v.vehicle;
    c->vehicleForm1 = &form;
    c->flags |= CREATURE_HAS_VEHICLE_FORM;
    const VuVec robotBefore = CreatureBodyOrigin(c);
    VuMtx m = VxMtxIdentity;
    m.SetTrans(VxVec{20.0f, 9.0f, 0.0f});
    CreatureTeleport(c, m, 1, 0);
    EXPECT_EQ(car->transform.m[12], 20.0f);
    EXPECT_GE(car->transform.m[13], 9.0f);  // never dropped (its own reset sets it on its wheels)
    EXPECT_EQ(CreatureBodyOrigin(c).x, robotBefore.x);
    c->vehicleForm1 = nullptr;
    c->flags &= ~CREATURE_HAS_VEHICLE_FORM;
    delete car;
}

TEST_F(PlaceTest, SpawnFacesItsHeadingOnTheGroundWithAFreshNumber) {
    CreatureSetSpawnCounter(0x7FFFFFFF);
    ASSERT_TRUE(CreatureSpawnAt(c, VuVec(2.0f, 3.0f, -4.0f), 8192, "none", nullptr, nullptr, 1));
    EXPECT_EQ(c->body.uniqueId, 1u);  // past the top the counter starts again at 1
    EXPECT_NEAR(c->heading, 8192 + 32768, 16);  // the arc tangent's table is coarse
    EXPECT_EQ(c->tiltAngle, 8192);
    EXPECT_EQ(c->spawnCount, 1);
    // No collision world to probe: the spawn keeps its height, and the
    // placement's drop puts the robot on the slab.
    EXPECT_NEAR(c->spawnPosition.y, 3.0f, 1e-6f);
    EXPECT_NEAR(CreatureBodyOrigin(c).y, 0.0f, 1e-3f);
    EXPECT_TRUE(c->aiBody.flags2 & CREATURE_AI_ACTIVE);
    // The script starts at once: its steps are sized by the body's radius.
    EXPECT_GT(c->aiBody.radius, 0.0f);
    EXPECT_EQ(c->aiBody.radius, c->body.radius);
    // Not a number: refused, nothing moved.
    const VuVec before = CreatureBodyOrigin(c);
    EXPECT_FALSE(CreatureSpawnAt(c, VuVec(std::numeric_limits<f32>::quiet_NaN(), 0.0f, 0.0f), 0, "none", nullptr,
                                 nullptr, 1));
    EXPECT_EQ(CreatureBodyOrigin(c).x, before.x);
    EXPECT_EQ(c->spawnCount, 1);
    // No ground under it at all: it stays where it was put, floating.
    ASSERT_TRUE(CreatureSpawnAt(c, VuVec(400.0f, 3.0f, 0.0f), 0, "none", nullptr, nullptr, 1));
    EXPECT_NEAR(CreatureBodyOrigin(c).y, 3.0f, 1e-6f);
}

u32 g_surface = 0;

TEST_F(PlaceTest, DeadlyGroundByFormAndSurface) {
    const CreatureWorldLinks saved = g_creatureWorld;
    g_creatureWorld.staticRay = [](const VuVec* o, const VuVec*, f32, VuVec* hit, u32* surface) {
        *hit = VuVec(o->x, 0.0f, o->z);
        *surface = g_surface;
        return 1;
    };
    static bool flying = false;
    g_creatureFormIsAircraft = [](const Creature*) { return flying; };
    struct Case {
        u32 surface;
        bool vehicle, aircraft;
        bool fallen;
    } cases[] = {{0, false, false, false},  {SURFACE_DEADLY_ON_FOOT, false, false, true},
                 {SURFACE_DEADLY_ON_FOOT, true, true, false}, {SURFACE_DEADLY, true, true, true}};
    for (const Case& k : cases) {
        c->flags = k.vehicle ? CREATURE_VEHICLE_FORM : 0;
        c->fallTime = 0.0f;
        g_surface = k.surface;
        flying = k.aircraft;
        Watch();
        EXPECT_EQ((c->flags & CREATURE_FALLEN_OUT) != 0, k.fallen) << k.surface << " " << k.aircraft;
    }
    g_creatureFormIsAircraft = nullptr;
    g_creatureWorld = saved;
}

}  // namespace
