// weaponcfgwriter: the IMPACT, Explosion and Projectile blocks written from
// their records (see weaponcfgwriter.h).
#include "game/world/records/weaponcfgwriter.h"

#include <cstdio>

#include "game/shell/vfxremap.h"
#include "game/world/records/effectids.h"
#include "game/world/records/physobjtypenames.h"

namespace {

// Nine significant digits are enough for any finite f32 to come back as exactly the same value
// when the text is read.
std::string F(f32 v) {
    char b[48];
    std::snprintf(b, sizeof b, "%.9g", (double)v);
    return b;
}
std::string I(s64 v) { return std::to_string(v); }

const char* SfxName(u32 id) { return id < SFX_COUNT ? g_sfxTable[id].name : "SFX_NONE_OF_THEM"; }
const char* PfxName(u32 id) { return id < PFX_COUNT ? g_pfxTable[id].name : "PFX_NONE_OF_THEM"; }
const char* EfxName(u32 id) { return id < EXPLOSION_TYPE_COUNT ? g_explosionTypeNames[id] : "EFX_NONE_OF_THEM"; }

}  // namespace

// Both flags are written as 1 or 0 whichever way they stand. A hit parameter or recoil type out of
// range goes out as the name of entry 0.
void ImpactBlockWrite(ConfigTextWriter* w, u32 type, const ImpactDef& d) {
    w->Begin({"IMPACT", type < IMPACT_TYPE_COUNT ? g_impactTypeNames[type] : "IMPACT_NONE_OF_THEM"})
        .Line({"DAMAGE", F(d.damage)})
        .Line({"IMPACTVELOCITY", F(d.impactVelocity)})
        .Line({"INSTANTDETONATE", (d.flags & IMPACT_DEF_INSTANT_DETONATE) ? "1" : "0"})
        .Line({"CREATUREHITPARAM", g_hitParamNames[d.hitParam < HIT_PARAM_COUNT ? d.hitParam : 0]})
        .Line({"CREATURERECOILTYPE", g_recoilTypeNames[d.recoilType < RECOIL_TYPE_COUNT ? d.recoilType : 0]})
        .Line({"NOPLAYERRECOIL", (d.flags & IMPACT_DEF_NO_PLAYER_RECOIL) ? "1" : "0"})
        .End("IMPACTEND");
}

void ExplosionBlockWrite(ConfigTextWriter* w, u32 type, const ExplosionDef& d) {
    w->Begin({"Explosion", EfxName(type)});
    w->Line({"SoundEffect", SfxName(d.sound)}).Line({"SoundEffectVolume", F(d.soundVolume)});
    // One line per used slot, in slot order. The second bound keeps a count larger than the array
    // from reading past it; the VFX loop below does the same.
    for (u32 i = 0; i < d.particleCount && i < EXPLOSION_PARTICLE_SLOTS; ++i) {
        const VuVec& o = d.particles[i].offset;
        w->Line({"ParticleEffect", PfxName(d.particles[i].effect), F(o.x), F(o.y), F(o.z)});
    }
    for (u32 i = 0; i < d.vfxCount && i < EXPLOSION_VFX_SLOTS; ++i) {
        const VuVec& o = d.vfx[i].offset;
        const u32 v = d.vfx[i].effect;
        w->Line({"VFX", v < EXPLOSION_VFX_NONE ? g_vfxNames[v] : "VFX_NONE_OF_THEM", F(o.x), F(o.y), F(o.z)});
    }
    // Most keys match their field's name, but BuildingRadiusMinMax carries buildingRadiusMinCap.
    w->Line({"Force", F(d.force)})
        .Line({"Radius", F(d.radius)})
        .Line({"BuildingRadiusMinScale", F(d.buildingRadiusMinScale)})
        .Line({"BuildingRadiusMaxScale", F(d.buildingRadiusMaxScale)})
        .Line({"BuildingRadiusMinMax", F(d.buildingRadiusMinCap)})
        .Line({"BuildingRadiusMin", F(d.buildingRadiusMin)})
        .Line({"BuildingRadiusMax", F(d.buildingRadiusMax)})
        .Line({"BuildingDamageStart", F(d.buildingDamageStart)})
        .Line({"BuildingDamageEnd", F(d.buildingDamageEnd)})
        .Line({"MaxBuildingDamage", I(d.maxBuildingDamage)})
        .Line({"CameraShakeTime", F(d.shakeTime)})
        .Line({"CameraShakeAmp", F(d.shakeAmplitude)})
        .Line({"CameraShakeFreq", F(d.shakeFrequency)})
        .Line({"PadRumbleFX", d.rumble < RFX_COUNT ? g_rfxTable[d.rumble].name : "RFX_NONE"})
        .Line({"PadRumbleScale", F(d.rumbleScale)})
        .Line({"ChainToEFX", d.chainTo < EXPLOSION_TYPE_COUNT ? EfxName(d.chainTo) : "EFX_NONE_OF_THEM"})
        .Line({"ChainTriggerTime", F(d.chainTime)})
        .Line({"ForceDamageScale", F(d.forceDamageScale)})
        .Line({"ForcePhysicsScale", F(d.forcePhysicsScale)})
        .Line({"CreatureKnockBackRadius", F(d.knockBackRadius)})
        .Line({"CreatureRecoilRadius", F(d.recoilRadius)})
        .Line({"IsWeaponImpact", d.weaponImpact ? "1" : "0"})
        .Line({"ImpactType", g_impactTypeNames[d.impactType < IMPACT_TYPE_COUNT ? d.impactType : 0]})
        .End("EndExplosion");
}

// Lines for values that a cleared record already has, such as no trail or no homing, are left out
// where writing them would not read back the same or would add nothing.
void ProjectileBlockWrite(ConfigTextWriter* w, u32 type, const ProjectileDef& d) {
    // NOT_A_PROJECTILE is not in the name list, so a block written for an out-of-range type reads
    // into the scratch record and changes no real type.
    w->Begin({"Projectile", type < PROJECTILE_TYPE_COUNT ? g_projectileTypeNames[type] : "NOT_A_PROJECTILE"});
    // ProcessPhysics first, so that a later Spin is read as degrees.
    if (d.flags & PROJ_FLAG_PHYSICS) {
        // When the type has no name the key goes out alone, which the reader takes as the physics
        // flag with physObjType left at 0.
        char name[64];
        if (PhysObjTypeName(d.physObjType, name, sizeof name))
            w->Line({"ProcessPhysics", std::string("PHYSOBJTYPE_") + name});
        else
            w->Line({"ProcessPhysics"});
    }
    // Written as Model whichever key filled it, so the text gives the same name whether or not the
    // next-generation flag is set.
    if (d.modelName[0]) w->Line({"Model", std::string(d.modelName)});
    // Turns stored units back to degrees, about 90 for 16384; physics spins are in degrees
    // already. A spin that was drawn at random is stored as its positive result, so it goes out as
    // that fixed value and is not drawn again.
    const f32 toDegrees = (d.flags & PROJ_FLAG_PHYSICS) ? 1.0f : 1.0f / 182.04445f;
    w->Line({"Spread", F(d.spread.x), F(d.spread.y), F(d.spread.z)})
        .Line({"MinSpeedValue", F(d.minSpeedValue)})
        .Line({"MinSpeedMultiplier", F(d.minSpeedMultiplier)})
        .Line({"PeakSpeedModifier", F(d.peakSpeedModifier)})
        .Line({"Acceleration", F(d.acceleration)})
        .Line({"Gravity", F(d.gravity)})
        .Line({"LiftTime", F(d.liftTime)})
        .Line({"LiftSpeed", F(d.liftSpeed)})
        .Line({"LockSpeed", F(d.lockSpeed)})
        .Line({"Range", F(d.range)})
        .Line({"SoundEffect", SfxName(d.sound)})
        .Line({"Explosion", EfxName(d.explosion)})
        .Line({"TrailRate", I(d.trailRate)})
        .Line({"Life", F(d.life)})
        .Line({"DetonateTime", F(d.detonateTime)})
        .Line({"LaunchDirection", F(d.launchDirection.x), F(d.launchDirection.y), F(d.launchDirection.z)})
        .Line({"Spin", F(d.spin.x * toDegrees), F(d.spin.y * toDegrees), F(d.spin.z * toDegrees)});
    // A record without a trail needs no line, because the reader starts from none.
    if (d.trail < TRAIL_TYPE_COUNT) w->Line({"Trail", g_trailTypeNames[d.trail]});
    // The reader turns a given 0 into 1, so a record without ricochet has to leave the key out.
    if (d.reflectFactor != 0.0f) w->Line({"ReflectFromNoDamage", F(d.reflectFactor)});
    // Here too a written 0 would come back as the 0.6 default, so a rate of zero gets no line. The
    // choice of key carries the track-on-launch flag.
    if (d.homingRate > 0.0f) w->Line({(d.flags & PROJ_FLAG_TRACK_ON_LAUNCH) ? "TrackTargetOnLaunch" : "HeatSeek", F(d.homingRate)});
    // Undoes the reader's packing, lowest byte first: 0x80402010 is written as 16 32 64 128. Zero
    // is the cleared value and is left out.
    if (d.debugColour)
        w->Line({"CrapDraw", I(d.debugColour & 255), I((d.debugColour >> 8) & 255), I((d.debugColour >> 16) & 255),
                 I(d.debugColour >> 24)});
    // Track-on-launch and physics are missing from this list because their own keys, written
    // above, already set them.
    const struct {
        u32 flag;
        const char* key;
    } flags[] = {{PROJ_FLAG_EXPLODE_WHEN_DEAD, "ExplodeWhenDead"}, {PROJ_FLAG_DETONATE_ON_IMPACT, "DetonateOnImpact"},
                 {PROJ_FLAG_BOUNCE, "Bounce"},
                 {PROJ_FLAG_HELLFIRE, "HellfireProcess"},
                 {PROJ_FLAG_MORTAR, "MortarProcess"},
                 {PROJ_FLAG_TARGETABLE, "Targetable"}};
    for (const auto& f : flags)
        if (d.flags & f.flag) w->Line({f.key});
    w->End("EndProjectile");
}
