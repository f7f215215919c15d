/*
 * Checks how scale values round to table indexes, how the packed setters affect each impact type,
 * and how the impact definition names look up. The scalar tests start from Reset, because an
 * ImpactScalars has no constructor to fill its bytes, and then read results back through ScaleFor.
 * That takes each type through its class and nibble to the table.
 */
#include "game/world/records/impactscalars.h"

#include <gtest/gtest.h>

#include "game/world/records/impactdefs.h"

namespace {

TEST(ImpactScalars, IndexOfRoundsToTheTable) {
    struct Case {
        f32 value;
        u8 index;
    };
    // 7.0 is 2 away from 5.0 and 3 from 10.0, so it gives index 12; 0.105 lies within 0.01 of 0.1
    // and gives 1.
    const Case cases[] = {{-3.0f, 15}, {0.0f, 0},  {0.3f, 2},  {100.0f, 14}, {1.1f, 5},
                          {7.0f, 12},  {1.0f, 5},  {0.105f, 1}, {25.0f, 14}, {-0.0001f, 15}};
    for (const Case& c : cases) EXPECT_EQ(ImpactScalars::IndexOf(c.value), c.index) << c.value;
}

TEST(ImpactScalars, EachSetterScalesItsOwnClassOnly) {
    ImpactScalars s;
    s.Reset();
    for (u32 t = 0; t < IMPACT_TYPE_COUNT; ++t) EXPECT_EQ(s.ScaleFor(t), 1.0f) << t;
    s.SetProjectile(2.0f);
    s.SetRunOver(0.0f);
    EXPECT_EQ(s.ScaleFor(IMPACT_PROJECTILE_SHILKA), 2.0f);
    EXPECT_EQ(s.ScaleFor(IMPACT_PROJECTILE_CORVATHBOSS), 2.0f);
    EXPECT_EQ(s.ScaleFor(IMPACT_RUNOVERCOLLISION_MED), 0.0f);
    EXPECT_EQ(s.ScaleFor(IMPACT_MISSILE_MIN), 1.0f);
    EXPECT_EQ(s.ScaleFor(IMPACT_COLLISION_MAX), 1.0f);
    EXPECT_EQ(s.GetProjectile(), 2.0f);
}

TEST(ImpactScalars, InvulnerableLeavesOnlySpecialAndTheClasslessTypes) {
    ImpactScalars s;
    s.Reset();
    s.SetInvulnerable(1);
    for (u32 t = 0; t < IMPACT_TYPE_COUNT; ++t) {
        // Special has a class but SetInvulnerable leaves it alone; the other three types have no
        // class to scale.
        const bool full = t == IMPACT_SPECIAL || t == IMPACT_INVALID || t == IMPACT_SHOCKWAVE || t == IMPACT_CREATURETHROWN;
        EXPECT_EQ(s.ScaleFor(t), full ? 1.0f : 0.0f) << g_impactTypeNames[t];
    }
    EXPECT_TRUE(s.IsRangedImmune());
    EXPECT_TRUE(s.IsMeleeImmune());
    EXPECT_TRUE(s.IsMeleeWeaponImmune());
    s.SetInvulnerable(0);
    for (u32 t = 0; t < IMPACT_TYPE_COUNT; ++t) EXPECT_EQ(s.ScaleFor(t), 1.0f) << t;
    // Melee weapons have their own setter, so melee immunity must leave them at 1.0.
    s.SetMeleeImmune(1);
    EXPECT_TRUE(s.IsMeleeImmune());
    EXPECT_FALSE(s.IsRangedImmune());
    EXPECT_EQ(s.ScaleFor(IMPACT_MELEEWEAPON_MIN), 1.0f);
}

TEST(ImpactDefs, NamesLookUpCaseBlindAndUnknownGivesZero) {
    EXPECT_EQ(ImpactTypeIndex("impact_meleeslam_max"), (u32)IMPACT_MELEESLAM_MAX);
    EXPECT_EQ(ImpactTypeIndex("IMPACT_CREATURETHROWN"), 38u);
    EXPECT_EQ(ImpactTypeIndex("IMPACT_NOTHING"), 0u);
    EXPECT_EQ(RecoilTypeIndex("RECOILTYPE_FLYBACK"), 3u);
    EXPECT_EQ(HitParamIndex("CANTAKEHITPARAM_MELEEWEAPON"), 4u);
    EXPECT_EQ(HitParamIndex(nullptr), 0u);
    // Pointers are compared: an index outside the table must share the invalid type's entry.
    EXPECT_EQ(GetImpactDef(999), GetImpactDef(IMPACT_INVALID));
}

}  // namespace
