/*
 * Runs the hit functions directly on creatures from the test fixture and checks what they leave
 * behind: requested states, energy, pushes, hit levels and dropped pickups. In the fixture tests a
 * small stub stands in for the state machine, so a state change shows as a count and a number and
 * no real state code runs. The expected figures rest on one shared definition, which gives impact
 * type 5 a velocity of 6, and on creatures that start with 1000 energy. State hooks and world
 * links are globals, so they go back to null before the next test.
 */
#include "game/creatures/hits/creaturehit.h"

#include <cmath>
#include <memory>
#include <vector>

#include "chardef/characterdef.h"
#include "game/creatures/base/creature_testkit.h"
#include "game/creatures/base/creatureworld.h"
#include "vx2api/vxmath/vxrand.h"

namespace {

using creaturetest::CreatureTest;

// Kept outside the fixture because CountState is a free function and cannot reach fixture members;
// SetUp resets both values, so no count carries over from an earlier test.
s32 g_stateCalls = 0;
s32 g_lastState = -1;
// Records the request and stores the state number but enters nothing: no animation is requested
// and the callback is dropped. A test that needs more of the real behaviour has to install its own
// hook, as the recovery test does.
void CountState(Creature* c, s32 state, CreatureStateCallback) {
    ++g_stateCalls;
    g_lastState = state;
    c->stateNumber = state;
}

class CreatureHitTest : public CreatureTest {
protected:
    void SetUp() override {
        CreatureTest::SetUp();
        g_stateCalls = 0;
        g_lastState = -1;
        g_creatureSetState = CountState;
        def = std::make_unique<CharacterDef>();
        *def = CharacterDef{};
        // The tests that expect a push set hitType to 5 to pick this entry; its first value, 6, is
        // what they read back as velocity.x.
        def->impactVelocities[5] = {6.0f, 0.0f};
        def->size = SIZE_MEDIUM;
    }
    // The hook goes first and the base fixture last, the reverse of SetUp, so the stub is never
    // installed without the base around it.
    void TearDown() override {
        g_creatureSetState = nullptr;
        CreatureTest::TearDown();
    }
    // Robots made here share the fixture's definition, so changing def inside a test changes them
    // all at once; the pickup test relies on that when it fills in a spawn row. Size class 3 is
    // only a starting value that tests may overwrite.
    Creature* Robot(s32 kind = KIND_NONE) {
        Creature* c = Make(VuVec(0.0f, 0.0f, 0.0f));
        c->characterDef = def.get();
        c->characterKind = kind;
        c->sizeClass = 3;
        return c;
    }
    // The creatures hold only a raw pointer to this. It outlives the base TearDown, because
    // members are destroyed with the fixture object after TearDown has run.
    std::unique_ptr<CharacterDef> def;
};

TEST_F(CreatureHitTest, TwoHitsInAFrameResolveAsOneFlyBackOnTheSecondUpdate) {
    Creature* c = Robot();
    c->hitType = 5;
    c->hitterPosition = VuVec(-3.0f, 0.0f, 0.0f);
    CreatureRegisterRecoil(c, ANIM_SLOT_RECOIL2);
    CreatureAddDamage(c, 40.0f);
    // The harder recoil raises the pending level from 2 to 3, and the damage adds up to 40 + 60 =
    // 100, so a single fly-back carries both hits.
    CreatureRegisterRecoil(c, ANIM_SLOT_FLYBACKINAIR);
    CreatureAddDamage(c, 60.0f);
    EXPECT_EQ(c->hitLevel, 3);
    CreatureResolveHit(c);
    EXPECT_EQ(g_stateCalls, 0);  // still pending after the first update
    CreatureResolveHit(c);
    EXPECT_EQ(g_stateCalls, 1);
    EXPECT_EQ(g_lastState, CREATURE_STATE_FLY_BACK);
    EXPECT_FLOAT_EQ(c->lastDamage, 100.0f);
    EXPECT_EQ(c->damageTaken, 0.0f);
    EXPECT_EQ(c->hitLevel, 0);
    EXPECT_EQ(c->flyBackReason, 2);
    // Pushed away from the hitter at -x: heading and impulse face +x.
    EXPECT_NEAR(c->body.velocity.x, 6.0f, 1e-3f);
    EXPECT_NEAR(c->body.velocity.z, 0.0f, 1e-3f);
    EXPECT_TRUE(c->flags & CREATURE_IMPULSE);
    // Level and damage are already back at 0, so a third update finds nothing pending and must not
    // start another fly-back.
    CreatureResolveHit(c);
    EXPECT_EQ(g_stateCalls, 1);
}

// A robot hit again while it lies recovering from a fly-back is pushed
// twice as hard, within 10 to 20: judged by what it plays when hit, not by
// the animation the new fly-back asks for.
TEST_F(CreatureHitTest, AHitWhileRecoveringPushesTwiceAsHard) {
    // Overwriting requestedAnim during the state change is what makes the test strict: code that
    // read the slot only after the change would see the fly-back in both passes and push at 6 each
    // time.
    g_creatureSetState = [](Creature* c, s32 state, CreatureStateCallback) {
        c->stateNumber = state;
        c->requestedAnim = ANIM_SLOT_FLYBACKINAIR;  // the fly-back's entry
    };
    for (const bool recovering : {false, true}) {
        Creature* c = Robot();
        // The requested slot counts as the one playing while g_creatureAnimPlaying is null, so
        // setting it is enough to put the robot into recovery.
        c->requestedAnim = recovering ? ANIM_SLOT_FLYBACKRECOVER : ANIM_SLOT_NONE;
        c->hitType = 5;
        c->hitterPosition = VuVec(-3.0f, 0.0f, 0.0f);
        CreatureRegisterRecoil(c, ANIM_SLOT_FLYBACKINAIR);
        CreatureAddDamage(c, 60.0f);
        CreatureResolveHit(c);
        CreatureResolveHit(c);
        // Doubling 6 gives 12, which already lies within 10 to 20. The plain push stays at 6
        // although that is under 10, so the range applies to the doubled push alone.
        EXPECT_NEAR(c->body.velocity.x, recovering ? 12.0f : 6.0f, 1e-3f) << recovering;
    }
}

TEST_F(CreatureHitTest, AirborneResolvesAtLevelThreeAndClimbingDropsTheHit) {
    Creature* air = Robot();
    air->airFlags = CREATURE_AIRBORNE;
    air->flags |= CREATURE_HITS_NO_PUSH;
    // RECOIL1 is only level 1 on the ground; being airborne is what turns this weak hit into a
    // fly-back.
    CreatureRegisterRecoil(air, ANIM_SLOT_RECOIL1);
    CreatureResolveHit(air);
    CreatureResolveHit(air);
    EXPECT_EQ(g_lastState, CREATURE_STATE_FLY_BACK);
    EXPECT_EQ(air->body.velocity.x, 0.0f);  // no push with the no-push bit
    // The no-push bit is used up by the hit it covered and does not carry over to later ones.
    EXPECT_FALSE(air->flags & CREATURE_HITS_NO_PUSH);

    g_stateCalls = 0;
    Creature* climber = Robot();
    climber->flags |= CREATURE_CLIMBING;
    CreatureRegisterRecoil(climber, ANIM_SLOT_RECOIL2);
    CreatureAddDamage(climber, 50.0f);
    CreatureResolveHit(climber);
    CreatureResolveHit(climber);
    EXPECT_EQ(g_stateCalls, 0);
    EXPECT_EQ(climber->damageTaken, 0.0f);
    // A zero hit time together with zero damage means the hit was thrown away, not left waiting
    // for the climb to end.
    EXPECT_EQ(climber->hitTime, 0.0f);
}

// The first argument is the hitter's size and the second the victim's, so swapped arguments would
// fail: 5 against 1 gives 3.0, but 1 against 5 gives 0.33. Row 1 is close to the reciprocals of
// row 5 read backwards, for example 1 / 1.4 = 0.714286 for knock-back.
TEST(CreatureSizeTables, RowsAsStored) {
    const f32 damageRow1[] = {1.0f, 1.0f, 0.67f, 0.5f, 0.4f, 0.33f};
    const f32 damageRow5[] = {1.0f, 3.0f, 2.5f, 2.0f, 1.5f, 1.0f};
    const f32 knockRow1[] = {1.0f, 1.0f, 0.909091f, 0.833333f, 0.769231f, 0.714286f};
    const f32 knockRow5[] = {1.0f, 1.4f, 1.3f, 1.2f, 1.1f, 1.0f};
    for (int col = 0; col < 6; ++col) {
        EXPECT_NEAR(CreatureSizeDamageFactor(1, col), damageRow1[col], 1e-5f) << col;
        EXPECT_NEAR(CreatureSizeDamageFactor(5, col), damageRow5[col], 1e-5f) << col;
        EXPECT_NEAR(CreatureSizeKnockBackFactor(1, col), knockRow1[col], 1e-5f) << col;
        EXPECT_NEAR(CreatureSizeKnockBackFactor(5, col), knockRow5[col], 1e-5f) << col;
        EXPECT_EQ(CreatureSizeDamageFactor(0, col), 1.0f);
    }
    // A size outside 1..5 from data reads as row or column 0.
    EXPECT_EQ(CreatureSizeDamageFactor(9, 1), 1.0f);
    EXPECT_EQ(CreatureSizeDamageFactor(-2, 1), 1.0f);
}

TEST_F(CreatureHitTest, PlayerDamageFactorNeverExceedsOne) {
    Creature* c = Robot();
    c->hitterSizeClass = 5;
    c->sizeClass = 1;
    // The creature is the victim here: a size 5 hitter against size 1 reads 3.0 from the damage
    // table and 1.4 from the knock-back table. Once it is the player's, the 3.0 is cut to 1.0.
    EXPECT_FLOAT_EQ(CreatureDamageFactor(c), 3.0f);
    EXPECT_FLOAT_EQ(CreatureKnockBackFactor(c), 1.4f);
    c->notPlayer = 0;
    EXPECT_FLOAT_EQ(CreatureDamageFactor(c), 1.0f);
}

TEST_F(CreatureHitTest, MinimumEnergyFloorsTheDamage) {
    Creature* c = Robot();
    c->minEnergy = 900.0f;
    struct Case {
        f32 in, out;
    } cases[] = {{50.0f, 50.0f}, {100.0f, 100.0f}, {250.0f, 100.0f}};
    // With 1000 energy and a floor of 900 there is room for 100: 50 and 100 pass unchanged, and
    // 250 is cut to 100.
    for (const Case& k : cases) {
        f32 d = k.in;
        CreatureClampToMinEnergy(c, &d);
        EXPECT_FLOAT_EQ(d, k.out) << k.in;
    }
    CreatureSetEnergy(c, 850.0f);  // already below the floor: never negative
    f32 d = 30.0f;
    // The room left is 850 - 900 = -50. Passed on as damage, that would add energy, so the result
    // stops at 0.
    CreatureClampToMinEnergy(c, &d);
    EXPECT_EQ(d, 0.0f);
}

TEST_F(CreatureHitTest, SentraxGuardTakesNoDamageUntilBroken) {
    struct Case {
        const char* what;
        s32 type;
        u32 guardFlags;
        bool breaks;
    } cases[] = {
        {"type 5 breaks", 5, 0, true},
        {"type 6 breaks", 6, 0, true},
        {"type 10 never", 10, 0, false},
        {"type 4 with bit 1 clear", 4, 0, true},
        {"type 4 with bit 1 set", 4, 0x2, false},
        {"melee without bit 2", 22, 0, false},
        {"melee with bit 2", 22, 0x4, true},
    };
    for (const Case& k : cases) {
        Creature* c = Robot(KIND_SENTRAX);
        // Bit 0 marks the guard as broken and is clear in all the rows; the other bits decide
        // which hit types can break it.
        c->specialState.flags = k.guardFlags;
        c->hitType = k.type;
        c->hitLevel = 2;
        f32 damage = 300.0f;
        CreatureFilterHit(c, &damage);
        EXPECT_EQ(damage, 0.0f) << k.what;
        EXPECT_EQ((c->specialState.flags & 1) != 0, k.breaks) << k.what;
        // The hit that breaks the guard deals no damage but keeps its level, so the creature still
        // reacts to it. A blocked hit has its level set to 0 and causes no reaction.
        EXPECT_EQ(c->hitLevel, k.breaks ? 2 : 0) << k.what;
        if (k.breaks) {
            // The energy at the moment of breaking is stored, because the damage allowed while the
            // guard is down is counted from it.
            EXPECT_FLOAT_EQ(c->specialState.breakEnergy, 1000.0f) << k.what;
        }
    }
}

TEST_F(CreatureHitTest, BrokenGuardCapsDamageAndComesBack) {
    Creature* c = Robot(KIND_SENTRAX);
    c->specialState.flags = 1;
    c->specialState.breakEnergy = 1000.0f;
    // The damage passed in below is 0, so the 300 that comes out is drawn from these 500 and cut
    // to the limit.
    c->body.physObj.damageThisFrame = 500.0f;
    c->hitType = 5;
    f32 damage = 0.0f;
    CreatureFilterHit(c, &damage);
    EXPECT_FLOAT_EQ(damage, 300.0f);  // energy stays at least 1000 - 3 x 100
    // At 700 the 300 allowed since the break at 1000 is used up, which is what closes the guard
    // again.
    CreatureSetEnergy(c, 700.0f);
    CreatureUpdateGuard(c);
    EXPECT_EQ(c->specialState.flags & 1, 0u);
}

TEST_F(CreatureHitTest, KindFilters) {
    struct Case {
        const char* what;
        s32 kind;
        s32 type;
        s32 level;
        u32 flags;
        f32 in, out;
        s32 levelOut;
    } cases[] = {
        {"Hackmaw takes nothing", KIND_HACKMAW, 5, 2, 0, 100.0f, 0.0f, 2},
        {"energy drone: type 34 deals 10000", KIND_ENERGY_DRONE, 34, 1, 0, 5.0f, 10000.0f, 1},
        {"energy drone: others stand", KIND_ENERGY_DRONE, 5, 1, 0, 5.0f, 5.0f, 1},
        {"Grundel in vehicle form ignores", KIND_GRUNDEL, 5, 2, CREATURE_VEHICLE_FORM, 80.0f, 0.0f, 0},
        {"Grundel level 3 lowered", KIND_GRUNDEL, 5, 3, 0, 80.0f, 80.0f, 2},
        {"Aldrix type 5 level 3 lowered", KIND_ALDRIXSOVRA, 5, 3, 0, 80.0f, 80.0f, 2},
        {"Velkrys in vehicle form ignores", KIND_VELKRYS, 5, 2, CREATURE_VEHICLE_FORM, 80.0f, 0.0f, 0},
        {"kind 24 type 38 finishes it", 24, 38, 1, 0, 960.0f, 1001.0f, 1},
        {"kind 24 type 38 otherwise stays", 24, 38, 1, 0, 100.0f, 100.0f, 1},
        {"kind 24 type 5 level 3 no damage", 24, 5, 1, 0, 100.0f, 0.0f, 3},
        {"kind 24 type 4 ignored", 24, 4, 2, 0, 100.0f, 0.0f, 0},
        {"Tamber has no filter", KIND_TAMBER, 5, 3, 0, 80.0f, 80.0f, 3},
    };
    // Damage and level are filtered separately: Hackmaw loses the damage but keeps level 2, while
    // Grundel at level 3 keeps its 80 damage and drops to 2. For kind 24, a type 38 hit of 960
    // would leave 40 of 1000 energy, so it is raised to 1001, more than full energy. A fresh robot
    // for each row keeps flags and energy from leaking into the next.
    for (const Case& k : cases) {
        Creature* c = Robot(k.kind);
        c->flags |= k.flags;
        c->hitType = k.type;
        c->hitLevel = k.level;
        f32 damage = k.in;
        CreatureFilterHit(c, &damage);
        EXPECT_FLOAT_EQ(damage, k.out) << k.what;
        EXPECT_EQ(c->hitLevel, k.levelOut) << k.what;
    }
}

TEST_F(CreatureHitTest, DeathComesOnceAndRefillRestores) {
    Creature* c = Robot();
    CreatureKill(c);
    EXPECT_EQ(CreatureGetEnergy(c), 0.0f);
    EXPECT_EQ(g_stateCalls, 1);
    EXPECT_EQ(g_lastState, CREATURE_STATE_DIE);
    CreatureKill(c);
    EXPECT_EQ(g_stateCalls, 1);
    CreatureRefillEnergy(c);
    EXPECT_FLOAT_EQ(CreatureGetEnergy(c), 1000.0f);
    EXPECT_FLOAT_EQ(CreatureGetEnergyFraction(c), 1.0f);
    // A dormant creature is not killed.
    Creature* d = Robot();
    d->dormant = 1;
    CreatureKill(d);
    EXPECT_FLOAT_EQ(CreatureGetEnergy(d), 1000.0f);
}

TEST_F(CreatureHitTest, MeleeDamageRoundsUpToHundreds) {
    Creature* c = Robot();
    struct Case {
        s32 type;
        f32 in, out;
    } cases[] = {{22, 150.0f, 200.0f}, {22, 101.0f, 200.0f}, {22, 100.0f, 100.0f}, {22, 0.5f, 0.5f}, {5, 150.0f, 150.0f}};
    // Type 22 rounds up to the next hundred, so 101 and 150 both give 200 while an exact 100
    // stays. The small 0.5 is left alone instead of growing to 100, and type 5 is not rounded at
    // all.
    for (const Case& k : cases) {
        c->hitType = k.type;
        f32 d = k.in;
        CreatureRoundMeleeDamage(c, &d);
        EXPECT_FLOAT_EQ(d, k.out) << k.type << " " << k.in;
    }
}

TEST_F(CreatureHitTest, PresetsSetTheDamageScalesByKind) {
    Creature* aldrix = Robot(KIND_ALDRIXSOVRA);
    CreatureApplyDamagePreset(aldrix);
    const ImpactScalars& s = aldrix->body.physObj.scalars;
    EXPECT_EQ(s.Scale(IMPACTSCALAR_PROJECTILE), 0.0f);
    EXPECT_EQ(s.Scale(IMPACTSCALAR_MELEESLAM), 0.0f);
    EXPECT_EQ(s.Scale(IMPACTSCALAR_EXPLOSION), 0.0f);
    EXPECT_EQ(s.Scale(IMPACTSCALAR_MELEENORMAL), 1.0f);
    Creature* drone = Robot(KIND_ENERGY_DRONE);
    CreatureApplyDamagePreset(drone);
    EXPECT_EQ(drone->body.physObj.scalars.Scale(IMPACTSCALAR_MELEESLAM), 3.0f);
    // The player's creature keeps every scale at 1.0.
    Creature* player = Robot(KIND_ALDRIXSOVRA);
    // Cleared before the preset is applied, since the preset looks at it; the same kind had its
    // projectile scale set to 0 above.
    player->notPlayer = 0;
    CreatureApplyDamagePreset(player);
    EXPECT_EQ(player->body.physObj.scalars.Scale(IMPACTSCALAR_PROJECTILE), 1.0f);
}

Creature* g_found[3];
s32 g_foundCount = 0;
std::vector<s32> g_spawned;

TEST_F(CreatureHitTest, HitsInARadiusSkipTheExcludedBodyAndRefusingStates) {
    Creature* a = Robot();
    Creature* b = Make(VuVec(2.0f, 0.0f, 0.0f));
    Creature* e = Make(VuVec(-2.0f, 0.0f, 0.0f));
    g_found[0] = a, g_found[1] = b, g_found[2] = e;
    g_foundCount = 3;
    CreatureWorldLinks w{};
    // Hands back the listed creatures whatever the point and radius, so anything skipped below was
    // skipped by CreaturesHitInRadius itself.
    w.creaturesInRadius = [](const VuVec*, f32, Creature** out, s32 most) {
        for (s32 i = 0; i < g_foundCount && i < most; ++i) out[i] = g_found[i];
        return g_foundCount;
    };
    CreatureWorldSetLinks(&w);
    // b's state takes no level-2 hit.
    static Creature* refuses;
    // A static can be read by a lambda that captures nothing. It is assigned on its own line
    // because a static's initialiser would run only once.
    refuses = b;
    g_creatureCanBeHit = [](Creature* c, s32 level) { return (c != refuses && level == 2) ? 1 : 0; };
    CreaturesHitInRadius(VuVec(0.0f, 0.0f, 0.0f), 5.0f, 1, e->body.rigidBody());
    EXPECT_EQ(a->hitLevel, 3);  // hard: flybackinair
    EXPECT_EQ(b->hitLevel, 0);
    EXPECT_EQ(e->hitLevel, 0);
    g_creatureCanBeHit = nullptr;
    a->hitLevel = 0;
    // With the hook back at null, b takes the hit it refused before, and a soft hit gives level 2
    // instead of 3.
    CreaturesHitInRadius(VuVec(0.0f, 0.0f, 0.0f), 5.0f, 0, nullptr);
    EXPECT_EQ(a->hitLevel, 2);
    EXPECT_EQ(b->hitLevel, 2);
    // A radius that is no number finds nobody.
    e->hitLevel = 0;
    // The fake query would still return all three, so e staying at 0 shows that the radius is
    // checked before anyone is hit.
    CreaturesHitInRadius(VuVec(0.0f, 0.0f, 0.0f), NAN, 1, nullptr);
    EXPECT_EQ(e->hitLevel, 0);
    CreatureWorldSetLinks(nullptr);
}

TEST_F(CreatureHitTest, DroppedPickupsFollowThePlayersHealth) {
    CreatureWorldLinks w{};
    w.pickupSpawn = [](s32 kind, const VuMtx*) {
        g_spawned.push_back(kind);
        return 1;
    };
    CreatureWorldSetLinks(&w);
    Creature* player = Robot();
    player->notPlayer = 0;
    // The drops depend on the player's health and not on the dying creature's, so the play state
    // must name a player.
    g_gameState.player = player;
    Creature* c = Robot(KIND_GRUNDEL);
    // Health chances: certain below a third, never above.
    g_creatureHealthDropChance[0] = 1.0f;
    g_creatureHealthDropChance[1] = 0.5f;
    g_creatureHealthDropChance[2] = 0.0f;
    struct Case {
        f32 health;  // the player's share
        size_t healthDrops;
    } cases[] = {{0.2f, 1}, {0.9f, 0}, {1.0f, 0}};
    // The tested shares stay out of the middle band, where a chance of 0.5 would make the result
    // random: 0.2 is below a third and certain to drop, 0.9 and 1.0 are above two thirds and never
    // do.
    for (const Case& k : cases) {
        g_spawned.clear();
        CreatureSetEnergy(player, k.health * player->maxEnergy);
        CreatureDropPickups(c);
        EXPECT_EQ(g_spawned.size(), k.healthDrops) << k.health;
    }
    // A definition row drops its kind when the player's health is in range.
    g_creatureHealthDropChance[0] = 0.0f;
    // With the first chance at 0 health drops are off, so whatever spawns now comes from this row
    // and must be kind 3.
    def->pickupSpawns[2] = {3, 1.0f, 0.0f, 1.0f, 2, 2};
    g_spawned.clear();
    CreatureSetEnergy(player, 0.5f * player->maxEnergy);
    CreatureDropPickups(c);
    ASSERT_FALSE(g_spawned.empty());
    for (s32 kind : g_spawned) EXPECT_EQ(kind, 3);
    // The energy drone leaves no rows' pickups; the player none at all.
    g_spawned.clear();
    // The shared definition still holds the row that just spawned pickups, so the changed kind
    // alone accounts for the empty list.
    c->characterKind = KIND_ENERGY_DRONE;
    CreatureDropPickups(c);
    CreatureDropPickups(player);
    EXPECT_TRUE(g_spawned.empty());
    // The play state is global and would otherwise go on naming this test's creature after the
    // test has ended.
    g_gameState.player = nullptr;
    CreatureWorldSetLinks(nullptr);
}

}  // namespace
