#include "game/creatures/held/creatureadvice.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <memory>

#include "chardef/characterdef.h"
#include "game/creatures/base/creature_testkit.h"
#include "game/creatures/base/modulegroup.h"
#include "game/shell/gamestate.h"
#include "game/vehicles/managers/pedestrians.h"
#include "game/world/records/physobj.h"
#include "game/world/records/physobjowner.h"
#include "gameapi/rigosdk/entities/rigidbody.h"
#include "gameapi/rigosdk/entities/rigidmass.h"

namespace {

using creaturetest::CreatureTest;

class CreatureAdviceTest : public CreatureTest {
protected:
    void TearDown() override {
        g_gameState.player = nullptr;
        PhysObjSetWorldOps(nullptr);
        CreatureTest::TearDown();
    }
};

TEST_F(CreatureAdviceTest, NamedValuesByAnyCase) {
    Creature* c = Make(VuVec(0.0f, 0.0f, 0.0f), 1.0f, 1.0f, 1000.0f);
    CharacterDef def{};
    def.fireRate = 0.75f;
    c->characterDef = &def;
    c->combatMemory.threatLevel = 0.3f;
    c->combatMemory.minAggression = 0.6f;
    c->combatMemory.physicsLevel = 0.2f;
    c->transformAdvice.rangeCentre = 40.0f;
    c->transformAdvice.rangeSpread = 10.0f;
    CreatureSetEnergy(c, 250.0f);
    struct Case {
        const char* name;
        f32 value;
    } cases[] = {{"aggresion", 0.6f}, {"AGRESION", 0.6f}, {"ThrashedPhys", 0.2f}, {"firerate", 0.75f},
                 {"Health", 0.25f},   {"TransRangeMin", 30.0f}, {"TransRangeMax", 50.0f}};
    for (const Case& k : cases) {
        f32 v = -1.0f;
        EXPECT_EQ(CreatureNamedValue(c, k.name, &v), 1) << k.name;
        EXPECT_FLOAT_EQ(v, k.value) << k.name;
    }
    f32 v = 9.0f;
    EXPECT_EQ(CreatureNamedValue(c, "Courage", &v), 0);
    EXPECT_EQ(v, 9.0f);
    // Aggression is clamped to 0..1.
    c->combatMemory.threatLevel = 3.0f;
    EXPECT_EQ(CreatureNamedValue(c, "Aggression", &v), 1);
    EXPECT_EQ(v, 1.0f);
}

TEST_F(CreatureAdviceTest, MeleeMoodReturnsTenSecondsAfterLowEnergy) {
    Creature* c = Make(VuVec(0.0f, 0.0f, 0.0f), 1.0f, 1.0f, 1000.0f);
    CreatureSetEnergy(c, 500.0f);
    EXPECT_TRUE(CreatureWantsMelee(c));  // half energy, no aggression
    CreatureSetEnergy(c, 200.0f);
    EXPECT_FALSE(CreatureWantsMelee(c));
    g_levelState.levelTime = 20.0f;
    c->lowEnergyTime = 15.0f;
    EXPECT_FALSE(CreatureWantsMelee(c));
    g_levelState.levelTime = 25.5f;
    EXPECT_TRUE(CreatureWantsMelee(c));
    c->lowEnergyTime = 0.0f;
    c->combatMemory.threatLevel = 0.2f;
    EXPECT_TRUE(CreatureWantsMelee(c));
}

TEST_F(CreatureAdviceTest, TransformAdviceByDistanceAgeAndMeter) {
    Creature* player = Make(VuVec(0.0f, 0.0f, 0.0f));
    Creature* c = Make(VuVec(0.0f, 0.0f, 60.0f));
    TransformAdvice& t = c->transformAdvice;
    t.rangeCentre = 40.0f;
    t.rangeSpread = 10.0f;
    t.speedCentre = 50.0f;
    t.speedSpread = 10.0f;
    // Without a player nothing is advised.
    c->ageTime = 10.0f;
    EXPECT_FALSE(t.ToVehicle(c));
    EXPECT_FALSE(t.RemainVehicle(c));
    g_gameState.player = player;
    EXPECT_TRUE(t.ToVehicle(c));  // 60 away: far
    c->ageTime = 1.0f;
    EXPECT_FALSE(t.ToVehicle(c));  // too young to change
    c->ageTime = 10.0f;
    t.adviceBlocks = 0x4;
    EXPECT_FALSE(t.ToVehicle(c));
    t.adviceBlocks = 0;
    // Near and slow: back to the robot.
    c->body.PlaceAt(VuVec(0.0f, 0.0f, 20.0f), 0);
    EXPECT_FALSE(t.ToVehicle(c));
    EXPECT_TRUE(t.ToRobot(c));
    // A vehicle tilted over fills the meter at once; the order to stay empties it.
    t.meterTotal = 5.0f;
    c->flags |= CREATURE_VEHICLE_FORM;
    c->tiltTime = 0.5f;
    t.Update(c);
    EXPECT_EQ(t.meterElapsed, 5.0f);
    c->flags = (c->flags & ~CREATURE_DRIVE_MODE) | (2u << 6);
    t.Update(c);
    EXPECT_EQ(t.meterElapsed, 0.0f);
    // With the meter obeyed a vehicle waits for a full meter.
    t.adviceFlags = 0x1;
    EXPECT_FALSE(t.ToRobot(c));
    t.meterElapsed = 5.0f;
    EXPECT_TRUE(t.ToRobot(c));
}

// Whether a robot keeps its vehicle form, and the advice's own frame:
// blocks lift once their reason has passed, a robot held in its vehicle
// form is briefly immune, and the hold runs down.
TEST_F(CreatureAdviceTest, KeepingTheVehicleAndTheAdvicesFrame) {
    Creature* player = Make(VuVec(0.0f, 0.0f, 0.0f));
    Creature* c = Make(VuVec(0.0f, 0.0f, 60.0f));
    g_gameState.player = player;
    TransformAdvice& t = c->transformAdvice;
    t.rangeCentre = 40.0f, t.rangeSpread = 10.0f;
    t.speedCentre = 50.0f, t.speedSpread = 10.0f;
    c->ageTime = 10.0f;
    struct Case {
        u8 flags, blocks;
        f32 meter, hold;
        bool vehicle, keeps;
    } cases[] = {
        {0, 0, 0, 0, false, true},         // far from the player: keep it
        {0, 0x4, 0, 0, true, false},       // never the vehicle form
        {0x40, 0, 0, 0, true, false},      // told: 0x20 is the answer
        {0x40 | 0x20, 0, 0, 0, true, true},
        {0x10, 0x1, 0, 0, false, true},    // forced into the vehicle form
        {0, 0x1, 0, 0, true, false},       // the advice is forced
        {0, 0, 0, 2.0f, true, false},      // a hold runs
        {0x1, 0x1, 0.5f, 0, true, true},   // the meter rules: not yet full
        {0x1, 0, 1.0f, 0, false, false},
    };
    t.meterTotal = 1.0f;
    for (const Case& k : cases) {
        t.adviceFlags = k.flags, t.adviceBlocks = k.blocks;
        t.meterElapsed = k.meter, t.holdValue = k.hold;
        c->flags = k.vehicle ? (c->flags | CREATURE_VEHICLE_FORM) : (c->flags & ~CREATURE_VEHICLE_FORM);
        EXPECT_EQ(CreatureKeepVehicle(t, c), k.keeps) << (int)k.flags << " " << (int)k.blocks;
    }
    // A young robot form keeps nothing, and near and slow neither form does.
    t.adviceFlags = t.adviceBlocks = 0, t.holdValue = 0.0f;
    c->flags &= ~CREATURE_VEHICLE_FORM;
    c->ageTime = 1.0f;
    EXPECT_FALSE(CreatureKeepVehicle(t, c));
    c->ageTime = 10.0f;
    c->body.PlaceAt(VuVec(0.0f, 0.0f, 20.0f), 0);
    EXPECT_FALSE(CreatureKeepVehicle(t, c));

    // The frame: near the player the forced advice lifts; in the robot form
    // past a second the no-vehicle block lifts, the no-robot one stays.
    t.adviceBlocks = 0x1 | 0x2 | 0x4;
    t.adviceFlags = 0;
    t.holdValue = 1.0f;
    c->ageTime = 2.0f;
    c->hitImmuneTime = 0.0f;
    TransformAdviceStep(&t, c);
    EXPECT_EQ(t.adviceBlocks, 0x2);
    EXPECT_NEAR(t.holdValue, 1.0f - kDt, 1e-6f);
    EXPECT_EQ(c->hitImmuneTime, 0.0f);
    // Held in the vehicle form: immune for half a second, unless held for good.
    c->flags |= CREATURE_VEHICLE_FORM;
    t.adviceFlags = 0x1;
    TransformAdviceStep(&t, c);
    EXPECT_EQ(t.adviceBlocks, 0);
    EXPECT_EQ(c->hitImmuneTime, 0.5f);
    c->hitImmuneTime = FLT_MAX;
    TransformAdviceStep(&t, c);
    EXPECT_EQ(c->hitImmuneTime, FLT_MAX);
}

TEST_F(CreatureAdviceTest, GroupReadingsAndTargetPools) {
    Creature* player = Make(VuVec(0.0f, 0.0f, 0.0f), 1.0f, 1.0f, 1000.0f);
    Creature* a = Make(VuVec(3.0f, 0.0f, 4.0f), 1.0f, 1.0f, 1000.0f);
    Creature* b = Make(VuVec(0.0f, 0.0f, 9.0f), 1.0f, 1.0f, 1000.0f);
    ModuleGroup g{};
    EXPECT_EQ(g.NearestDistanceToPlayer(), FLT_MAX);
    EXPECT_EQ(g.MeanEnergyFraction(), 0.0f);
    g.members[2] = a;
    g.members[9] = b;
    EXPECT_EQ(g.NearestDistanceToPlayer(), FLT_MAX);  // no player
    g_gameState.player = player;
    EXPECT_NEAR(g.NearestDistanceToPlayer(), 5.0f, 1e-4f);
    CreatureSetEnergy(b, 0.0f);
    EXPECT_FLOAT_EQ(g.MeanEnergyFraction(), 0.5f);

    static int pools[12];
    for (int& p : pools) p = 0;
    PhysObjWorldOps w{};
    w.quickCastAdd = [](const VxVec*, f32, u32 pool, u32, RigidBody*, u32) { ++pools[pool]; };
    PhysObjSetWorldOps(&w);
    CreatureQuickCastRegister(a);
    EXPECT_EQ(pools[1] + pools[6] + pools[8] + pools[9], 4);
    EXPECT_EQ(pools[2], 0);  // no pedestrians, no danger
    // With the pedestrians the robot is a danger of kind 6 in pool 2, its
    // physics record's radius times 18 (it stands still).
    static u32 dangerKind;
    static f32 dangerRadius;
    w.quickCastAdd = [](const VxVec*, f32 r, u32 pool, u32 kind, RigidBody*, u32) {
        ++pools[pool];
        if (pool == 2) dangerKind = kind, dangerRadius = r;
    };
    PhysObjSetWorldOps(&w);
    alignas(Pedestrians) static u8 crowdMemory[sizeof(Pedestrians)];
    Pedestrians* const savedCrowd = g_pedestrians;
    g_pedestrians = reinterpret_cast<Pedestrians*>(crowdMemory);  // only its presence is asked
    PhysObj* own = CreatureGetPhysObj(a);
    ASSERT_NE(own, nullptr);
    ASSERT_NE(own->body, nullptr);
    if (own->body->mass) own->body->mass->linearVelocity = VuVec(0.0f, 0.0f, 0.0f);
    CreatureQuickCastRegister(a);
    g_pedestrians = savedCrowd;
    EXPECT_EQ(pools[2], 1);
    EXPECT_EQ(dangerKind, 6u);
    EXPECT_FLOAT_EQ(dangerRadius, own->radius * 18.0f);
    for (int& p : pools) p = 0;
    CreatureQuickCastRegister(a);
    EXPECT_EQ(pools[1] + pools[6] + pools[8] + pools[9], 4);
    // A held creature stays out of the target pools; a dormant one out of all.
    a->captor = b;
    CreatureQuickCastRegister(a);
    EXPECT_EQ(pools[9], 1);
    EXPECT_EQ(pools[8], 1);
    a->dormant = 1;
    CreatureQuickCastRegister(a);
    EXPECT_EQ(pools[1], 2);
}

}  // namespace
