// The IMPACT, Explosion and Projectile blocks of the main configuration.
#include <cmath>
#include <cstdio>
#include <string>

#include "game/shell/configfile.h"
#include "game/shell/configmain.h"
#include "game/shell/levelstate.h"
#include "game/world/records/effectids.h"
#include "game/world/records/explosiondefs.h"
#include "game/world/records/impactdefs.h"
#include "game/world/records/projectiledefs.h"
#include "game/world/records/projectilesounds.h"
#include "game/world/records/weaponcfgwriter.h"
#include "game/world/world_testkit.h"

namespace {

// Feeds configuration text to the three block readers and looks at the records they fill. The
// records are global tables, so set-up and tear-down both put the explosion and projectile ones
// back to their defaults.
class ConfigBlocksTest : public worldtest::WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        ExplosionDefsReset();
        ProjectileDefsClear();
        // The readers are registered by the word that opens a block, so the text in these tests
        // runs through the same lookup as a configuration file.
        ConfigSetReader(CONFIG_READERS_MAIN, "IMPACT", GameCfgImpact);
        ConfigSetReader(CONFIG_READERS_MAIN, "Explosion", GameCfgExplosion);
        ConfigSetReader(CONFIG_READERS_MAIN, "Projectile", GameCfgProjectile);
    }
    void TearDown() override {
        ConfigClearReaders();
        ExplosionDefsReset();
        ProjectileDefsClear();
        // One test turns on the next-generation flag, which changes the model a projectile block
        // picks; left set, it would change what later tests read.
        g_levelState.gameFlags.store(0);
        WorldTest::TearDown();
    }
    static void Read(const std::string& text) { ReadConfigMemory(text.data(), (u32)text.size(), ConfigTopTable()); }
};

TEST_F(ConfigBlocksTest, ImpactBlocksFillTheirTypeFromClear) {
    // A bit the block does not mention is set beforehand, so that the flags check below can tell a
    // cleared record from one merely added to.
    GetImpactDef(IMPACT_MISSILE_MED)->flags = IMPACT_DEF_NO_PLAYER_RECOIL;
    Read("IMPACT IMPACT_MISSILE_MED\nDAMAGE 35.5\nIMPACTVELOCITY 4\nINSTANTDETONATE 1\n"
         "CREATUREHITPARAM CANTAKEHITPARAM_PHYSICSRECOIL\nCREATURERECOILTYPE RECOILTYPE_FLYBACK\nIMPACTEND\n"
         "IMPACT NOT_A_TYPE\nDAMAGE 7\nIMPACTEND\n");
    const ImpactDef* d = GetImpactDef(IMPACT_MISSILE_MED);
    EXPECT_EQ(d->type, (u32)IMPACT_MISSILE_MED);
    EXPECT_FLOAT_EQ(d->damage, 35.5f);
    EXPECT_FLOAT_EQ(d->impactVelocity, 4.0f);
    EXPECT_EQ(d->flags, IMPACT_DEF_INSTANT_DETONATE);  // the block cleared the other bit
    EXPECT_EQ(d->hitParam, (u32)CANTAKEHITPARAM_PHYSICSRECOIL);
    EXPECT_EQ(d->recoilType, (u32)RECOILTYPE_FLYBACK);
    EXPECT_FLOAT_EQ(GetImpactDef(IMPACT_INVALID)->damage, 7.0f);  // an unknown name refills type 0
}

// Explosion blocks do not start from clear, unlike impact and projectile blocks: the second
// EFX_GRENADEIMPACT block gives only a force, and the radius of 8 from the first is still there
// afterwards.
TEST_F(ConfigBlocksTest, ExplosionBlocksChangeOnlyWhatTheyName) {
    Read("Explosion EFX_GRENADEIMPACT\nRadius 8\nBuildingRadiusMaxScale 2\nChainToEFX EFX_BOMB\nChainTriggerTime 0.5\n"
         "ImpactType IMPACT_EXPLOSION_MAX\nIsWeaponImpact 1\nParticleEffect PFX_UNPIN 0 1 0\nEndExplosion\n"
         "Explosion EFX_GRENADEIMPACT\nForce 500\nEndExplosion\nExplosion NO_SUCH\nRadius 99\nEndExplosion\n");
    const ExplosionDef* d = GetExplosionDef(EFX_GRENADEIMPACT);
    EXPECT_FLOAT_EQ(d->radius, 8.0f);
    EXPECT_FLOAT_EQ(d->force, 500.0f);
    EXPECT_EQ(d->chainTo, (u32)EFX_BOMB);
    EXPECT_EQ(d->particleCount, 1u);
    EXPECT_EQ(d->particles[0].effect, (u32)PFX_UNPIN);
    // The radius of 8 times the maximum scale of 2.
    EXPECT_FLOAT_EQ(d->BuildingRadiusMax(), 16.0f);
    EXPECT_FLOAT_EQ(d->BuildingRadiusMin(), 0.25f);
    // Being named as a chain target leaves EFX_BOMB's own record at its default.
    EXPECT_FLOAT_EQ(GetExplosionDef(EFX_BOMB)->radius, 5.0f);
    EXPECT_FLOAT_EQ(GetExplosionDef(EXPLOSION_TYPE_NONE)->radius, 99.0f);  // the scratch record

    // A request takes its type's values through SetType, which adds the type's particles behind
    // those already in the request. The caller's slot keeps index 0 and PFX_UNPIN lands at index
    // 1.
    ExplosionRequest r;
    r.Reset();
    r.AddParticle(PFX_NONE, nullptr);  // a slot of the caller's stays in front
    r.SetType(EFX_GRENADEIMPACT);
    EXPECT_FLOAT_EQ(r.radius, 8.0f);
    EXPECT_EQ(r.impactType, (u32)IMPACT_EXPLOSION_MAX);
    EXPECT_TRUE(r.flags & EXPLOSION_WEAPON_IMPACT);
    ASSERT_EQ(r.particleCount, 2u);
    EXPECT_TRUE(r.particles[1].hasMatrix);
    // Element 13 is the y translation, so the offset 0 1 0 of the ParticleEffect line has become
    // the slot's matrix.
    EXPECT_FLOAT_EQ(r.particles[1].matrix.m[13], 1.0f);
    // The empty and the panic types.
    for (u32 t : {(u32)EFX_NONE, EXPLOSION_TYPE_NONE}) {
        // The scratch record holds a radius of 99 by now, yet a request of the none type gets 0,
        // so a misspelt block name cannot leak into explosions.
        r.Reset();
        r.SetType(t);
        EXPECT_FLOAT_EQ(r.force, 0.0f);
        EXPECT_FLOAT_EQ(r.radius, 0.0f);
    }
    r.Reset();
    // A panic volume has a radius but no force and no sound.
    r.SetType(EFX_ADD_PANIC_VOLUME);
    EXPECT_FLOAT_EQ(r.force, 0.0f);
    EXPECT_FLOAT_EQ(r.radius, 2.0f);
    EXPECT_EQ(r.sound, SFX_NONE);
    EXPECT_EQ(r.particleCount, 1u);
    // The minimum scale is capped.
    ExplosionDef capped = *d;
    // Half the radius of 8 would be 4, so the cap of 3 decides. A cap of 0 is a real cap and gives
    // 0, not an unlimited radius.
    capped.buildingRadiusMinScale = 0.5f;
    capped.buildingRadiusMinCap = 3.0f;
    EXPECT_FLOAT_EQ(capped.BuildingRadiusMin(), 3.0f);
    capped.buildingRadiusMinCap = 0.0f;
    EXPECT_FLOAT_EQ(capped.BuildingRadiusMin(), 0.0f);
}

TEST_F(ConfigBlocksTest, ProjectileBlocksStartClearAndKeepTheirRules) {
    // The first block mixes lines with values, a bare flag word, an unknown trail and a sound of
    // none; the last names no known projectile, and its lines must not disturb the others.
    Read("Projectile MISSILE\nModel rocket\nModelHighRes rocket_hi\nHeatSeek 0\nRange 300\nExplodeWhenDead\n"
         "CrapDraw 1 2 3 4\nTrail missilesmoke2\nTrail nothing\nSoundEffect NO_SOUND\nEndProjectile\n"
         "Projectile GRENADE\nHeatSeek -1\nReflectFromNoDamage 0\nBounce\nSpin 90 0 0\nEndProjectile\n"
         "Projectile BOMB\nProcessPhysics\nSpin 90 0 0\nEndProjectile\n"
         "Projectile NO_SUCH_SHOT\nRange 5\nEndProjectile\n");
    const ProjectileDef* m = GetProjectileDef(PROJ_MISSILE);
    EXPECT_STREQ(m->modelName, "rocket");
    // HeatSeek 0 here and -1 in the grenade block both read as 0.6, so a value of zero or below
    // selects the default rate, not no homing.
    EXPECT_FLOAT_EQ(m->homingRate, 0.6f);
    EXPECT_FLOAT_EQ(m->range, 300.0f);
    EXPECT_EQ(m->flags, PROJ_FLAG_EXPLODE_WHEN_DEAD);
    // The four CrapDraw numbers are packed with the first in the lowest byte.
    EXPECT_EQ(m->debugColour, 0x04030201u);
    // The second Trail line names no trail and leaves the one before it in place.
    EXPECT_EQ(m->trail, TrailTypeIndex("missilesmoke2"));
    EXPECT_EQ(m->sound, SFX_NONE);
    EXPECT_EQ(m->explosion, EXPLOSION_TYPE_NONE);
    EXPECT_FLOAT_EQ(m->reflectFactor, 0.0f);
    const ProjectileDef* g = GetProjectileDef(PROJ_GRENADE);
    EXPECT_FLOAT_EQ(g->homingRate, 0.6f);
    // ReflectFromNoDamage 0 reads as a factor of 1, while the missile, whose block lacks the line,
    // has 0.
    EXPECT_FLOAT_EQ(g->reflectFactor, 1.0f);
    EXPECT_EQ(g->flags, PROJ_FLAG_BOUNCE);
    // One degree is 65536 / 360, about 182.04, angle units, so 90 degrees are stored as 16384
    // after the cut to a whole number.
    EXPECT_FLOAT_EQ(g->spin.x, (f32)(s32)(90.0f * 182.04445f));  // angle units a second
    EXPECT_FLOAT_EQ(GetProjectileDef(PROJ_BOMB)->spin.x, 90.0f);   // physics shots keep degrees
    // Explosions hand out a scratch record for their none type; projectiles hand out null, so
    // callers have to check.
    EXPECT_EQ(GetProjectileDef(PROJECTILE_TYPE_NONE), nullptr);
    EXPECT_EQ(ProjectileTypeIndex("corvathaa"), 69u);
    // Next-generation data picks the high-resolution model.
    g_levelState.gameFlags.store(GAME_FLAG_NEXTGEN);
    // The high-resolution name wins although a low-resolution line follows it. Without the flag,
    // the same Model and ModelHighRes lines gave "rocket" above.
    Read("Projectile MISSILE\nModel rocket\nModelHighRes rocket_hi\nModelLowRes rocket_lo\nEndProjectile\n");
    EXPECT_STREQ(GetProjectileDef(PROJ_MISSILE)->modelName, "rocket_hi");
    // A random spin is drawn once per read, within the value.
    for (int i = 0; i < 5; ++i) {
        // A negative spin asks for a random one between 0 and its size. ProcessPhysics keeps it in
        // degrees, so the bounds are 0 and 90. Five reads give the draw several chances to stray
        // outside.
        Read("Projectile LASERBOLT\nProcessPhysics\nSpin -90 0 0\nEndProjectile\n");
        const f32 x = GetProjectileDef(PROJ_LASERBOLT)->spin.x;
        EXPECT_GE(x, 0.0f);
        EXPECT_LE(x, 90.0f);
    }
}

}  // namespace

namespace {

// What a written block reads back as.
TEST_F(ConfigBlocksTest, WrittenBlocksReadBackAsTheirRecords) {
    ImpactDef impact{};
    impact.damage = 12.5f;
    impact.impactVelocity = 3.0f;
    impact.flags = IMPACT_DEF_NO_PLAYER_RECOIL;
    impact.hitParam = CANTAKEHITPARAM_MELEE;
    impact.recoilType = RECOILTYPE_STEPBACK;
    // The explosion and projectile records start as copies of the current ones, so the fields not
    // set here hold ordinary values when written.
    ExplosionDef ex = *GetExplosionDef(EFX_GENERIC_MAX);
    ex.radius = 7.5f;
    ex.chainTo = EFX_GENERIC_MIN;
    ex.chainTime = 0.25f;
    ex.particleCount = 1;
    ex.particles[0] = ExplosionEffectSlot{PFX_UNPIN, VuVec(0.0f, 2.0f, 0.0f)};
    ex.impactType = IMPACT_EXPLOSION_MAX;
    ex.weaponImpact = 1;
    ex.maxBuildingDamage = 6;
    ProjectileDef shot = *GetProjectileDef(PROJ_LASERBOLT);
    std::snprintf(shot.modelName, sizeof shot.modelName, "bolt");
    shot.minSpeedValue = 90.0f;
    shot.range = 250.0f;
    shot.homingRate = 0.4f;
    shot.flags = PROJ_FLAG_DETONATE_ON_IMPACT | PROJ_FLAG_TARGETABLE;
    // The record keeps a trail index while the block's line carries a name, so this checks both
    // directions of the lookup.
    shot.trail = 3;
    shot.explosion = EFX_LASERBOLTIMPACT;
    // Four different bytes, so that a swapped order would show.
    shot.debugColour = 0x80402010u;
    // 8192 angle units a second, which is 45 degrees in the form kept by a shot without
    // ProcessPhysics.
    shot.spin = VuVec(0.0f, (f32)(s32)(45.0f * 182.04445f), 0.0f);
    ConfigTextWriter w;
    ImpactBlockWrite(&w, IMPACT_MELEESLAM_MAX, impact);
    ExplosionBlockWrite(&w, EFX_GENERIC_MAX, ex);
    ProjectileBlockWrite(&w, PROJ_LASERBOLT, shot);
    // With both tables back at their defaults, the changed values checked below can only come from
    // the written text.
    ExplosionDefsReset();
    ProjectileDefsClear();
    Read(w.Text());
    const ImpactDef* i = GetImpactDef(IMPACT_MELEESLAM_MAX);
    EXPECT_FLOAT_EQ(i->damage, 12.5f);
    EXPECT_FLOAT_EQ(i->impactVelocity, 3.0f);
    EXPECT_EQ(i->flags, impact.flags);
    EXPECT_EQ(i->hitParam, impact.hitParam);
    EXPECT_EQ(i->recoilType, impact.recoilType);
    const ExplosionDef* e = GetExplosionDef(EFX_GENERIC_MAX);
    EXPECT_FLOAT_EQ(e->radius, 7.5f);
    EXPECT_EQ(e->chainTo, ex.chainTo);
    EXPECT_FLOAT_EQ(e->chainTime, 0.25f);
    ASSERT_EQ(e->particleCount, 1u);
    EXPECT_EQ(e->particles[0].effect, (u32)PFX_UNPIN);
    EXPECT_FLOAT_EQ(e->particles[0].offset.y, 2.0f);
    EXPECT_EQ(e->impactType, ex.impactType);
    EXPECT_EQ(e->weaponImpact, 1);
    EXPECT_EQ(e->maxBuildingDamage, 6);
    EXPECT_EQ(e->sound, ex.sound);
    const ProjectileDef* p = GetProjectileDef(PROJ_LASERBOLT);
    EXPECT_STREQ(p->modelName, "bolt");
    EXPECT_FLOAT_EQ(p->minSpeedValue, 90.0f);
    EXPECT_FLOAT_EQ(p->range, 250.0f);
    EXPECT_FLOAT_EQ(p->homingRate, 0.4f);
    EXPECT_EQ(p->flags, shot.flags);
    EXPECT_EQ(p->trail, 3u);
    EXPECT_EQ(p->explosion, (u32)EFX_LASERBOLTIMPACT);
    EXPECT_EQ(p->debugColour, shot.debugColour);
    EXPECT_FLOAT_EQ(p->spin.y, shot.spin.y);
}

// What a weapon keeps requested for its projectile: the definition's sound
// and its explosion type's, none for what the blocks did not give.
TEST_F(ConfigBlocksTest, AProjectileNamesItsOwnSoundAndItsExplosionsSound) {
    Read("Explosion EFX_GRENADEIMPACT\nSoundEffect SFX_EXPLOSION3\nEndExplosion\n"
         "Projectile GRENADE\nSoundEffect SFX_WHOOSH_LOOP_SMALL\nExplosion EFX_GRENADEIMPACT\nEndProjectile\n"
         "Projectile BULLET\nSoundEffect SFX_EXPLOSION2\nEndProjectile\n");
    struct Case {
        u32 type;
        int found;
        s32 sound, explosion;
    };
    // The result says whether the type exists, not whether it has a sound: a missile no block
    // named is still found, with none for both, while the none type and an out-of-range number are
    // not.
    const Case cases[] = {
        {PROJ_GRENADE, 1, SFX_WHOOSH_LOOP_SMALL, SFX_EXPLOSION3},
        {PROJ_BULLET, 1, SFX_EXPLOSION2, (s32)SFX_NONE},  // no explosion type: no explosion sound
        {PROJ_MISSILE, 1, (s32)SFX_NONE, (s32)SFX_NONE},  // a type no block named
        {PROJECTILE_TYPE_NONE, 0, (s32)SFX_NONE, (s32)SFX_NONE},
        {0xFFFFFFFFu, 0, (s32)SFX_NONE, (s32)SFX_NONE},
    };
    for (const Case& c : cases) {
        // Starting both at 5 shows that a refused type still has its outputs set to none.
        s32 sound = 5, explosion = 5;
        EXPECT_EQ(ProjectileSoundsOf(c.type, &sound, &explosion), c.found) << c.type;
        EXPECT_EQ(sound, c.sound) << c.type;
        EXPECT_EQ(explosion, c.explosion) << c.type;
    }
}

}  // namespace
