// explosiondefs: the 102 explosion definitions, their block and the request
// (see explosiondefs.h).
//
// SetType: types 0 and 102 make an empty explosion (force and radius 0, so
// only effects added by hand play); EFX_ADD_PANIC_VOLUME (16) is fixed: no
// sound, no force, radius 2, no building damage and one empty particle slot
// (a panic source for the pedestrians and nothing else). Every other type
// copies its definition and appends its effect slots behind any the
// request already has.
#include "game/world/records/explosiondefs.h"

#include <cmath>
#include <cstring>

#include "game/shell/configfile.h"
#include "game/world/records/effectids.h"
#include "game/world/records/impactdefs.h"
#include "game/world/records/physblast.h"
#include "game/shell/vfxremap.h"
#include "vx2api/vxcore/vxfpar.h"

namespace {

// Fills a table of explosion definitions from configuration blocks and copies them into the
// requests that callers build. GameCfgExplosion aims g_filling at the named record and pushes
// kTable; the parser then runs the handlers, which write through g_filling until End pops the
// table. The table gets its defaults on first use, so no start-up call has to come first. A
// request must go through Reset before SetType, because SetType and the Add methods count on from
// the slot counts they find.
ExplosionDef g_defs[EXPLOSION_TYPE_COUNT + 1];
ExplosionDef* g_filling = &g_defs[EXPLOSION_TYPE_NONE];
bool g_defsSet = false;

ExplosionDef Defaults() {
    // The braces zero what is not set below: slot counts start at 0, and the two building radius
    // scales at 0 select the fixed radii.
    ExplosionDef d{};
    d.sound = 0;
    d.soundVolume = 1.0f;
    // Empty slots need an explicit none value, since index 0 is a real particle effect.
    for (ExplosionEffectSlot& s : d.particles) s = ExplosionEffectSlot{PFX_NONE, VuVec()};
    for (ExplosionEffectSlot& s : d.vfx) s = ExplosionEffectSlot{EXPLOSION_VFX_NONE, VuVec()};
    d.force = 10000.0f;
    d.radius = 5.0f;
    d.buildingRadiusMin = 0.25f;
    d.buildingRadiusMax = 5.0f;
    d.buildingDamageStart = 1.0f;
    d.buildingDamageEnd = 0.0f;
    d.rumbleScale = 1.0f;
    d.maxBuildingDamage = -1;
    d.forcePhysicsScale = d.forceDamageScale = 1.0f;
    return d;
}

void EnsureDefaults() {
    if (g_defsSet) return;
    ExplosionDefsReset();
}

const char* Word(VxFPar* p) { return ConfigNextWord(p) ? p->word : nullptr; }

// Values that size and push: a number that is not finite is taken as 0.
f32 Finite(f32 v) { return std::isfinite(v) ? v : 0.0f; }

// The field is a template argument, so each number key gets its own plain function with the
// signature kTable needs.
template <f32 ExplosionDef::*Field>
void Float(VxFPar* p, void*) {
    g_filling->*Field = Finite(VxFParGetFloat(p));
}

VuVec Offset(VxFPar* p) {
    // Three separate declarators fix the reading order as x, y, z; as constructor arguments the
    // calls could run in any order.
    const f32 x = VxFParGetFloat(p), y = VxFParGetFloat(p), z = VxFParGetFloat(p);
    return VuVec(Finite(x), Finite(y), Finite(z));
}

void Sound(VxFPar* p, void*) { g_filling->sound = SfxFind(Word(p)); }
// Name and offset are read even when the slots are full, so the parser still moves past them; a
// sixth effect is then dropped. An unknown name takes up a slot as PFX_NONE.
void Particle(VxFPar* p, void*) {
    const u32 effect = PfxFind(Word(p));
    const VuVec at = Offset(p);
    if (g_filling->particleCount < EXPLOSION_PARTICLE_SLOTS) g_filling->particles[g_filling->particleCount++] = {effect, at};
}
void Vfx(VxFPar* p, void*) {
    const s32 index = VfxRemapIndex(Word(p));
    const VuVec at = Offset(p);
    // An index that is negative or 175 and above becomes none, yet still uses one of the four
    // slots.
    const u32 vfx = index >= 0 && index < (s32)EXPLOSION_VFX_NONE ? (u32)index : EXPLOSION_VFX_NONE;
    if (g_filling->vfxCount < EXPLOSION_VFX_SLOTS) g_filling->vfx[g_filling->vfxCount++] = {vfx, at};
}
void MaxBuildingDamage(VxFPar* p, void*) { g_filling->maxBuildingDamage = VxFParGetInt(p); }
void Rumble(VxFPar* p, void*) { g_filling->rumble = RfxFind(Word(p)); }
void ChainTo(VxFPar* p, void*) { g_filling->chainTo = ExplosionTypeIndex(Word(p)); }
// Only a number above 0 sets this; 0 and negative numbers clear it.
void WeaponImpact(VxFPar* p, void*) { g_filling->weaponImpact = VxFParGetFloat(p) > 0.0f ? 1 : 0; }
void Impact(VxFPar* p, void*) { g_filling->impactType = ImpactTypeIndex(Word(p)); }
void End(VxFPar* p, void*) { VxFParPopCommands(p); }

// Ties each key to its handler, up to the null row. BuildingRadiusMinMax is the upper limit of the
// scaled minimum radius, not a maximum radius.
const VxFParCmd kTable[] = {
    {"SoundEffect", Sound},
    {"SoundEffectVolume", Float<&ExplosionDef::soundVolume>},
    {"ParticleEffect", Particle},
    {"VFX", Vfx},
    {"Force", Float<&ExplosionDef::force>},
    {"Radius", Float<&ExplosionDef::radius>},
    {"BuildingRadiusMinScale", Float<&ExplosionDef::buildingRadiusMinScale>},
    {"BuildingRadiusMaxScale", Float<&ExplosionDef::buildingRadiusMaxScale>},
    {"BuildingRadiusMinMax", Float<&ExplosionDef::buildingRadiusMinCap>},
    {"BuildingRadiusMin", Float<&ExplosionDef::buildingRadiusMin>},
    {"BuildingRadiusMax", Float<&ExplosionDef::buildingRadiusMax>},
    {"BuildingDamageStart", Float<&ExplosionDef::buildingDamageStart>},
    {"BuildingDamageEnd", Float<&ExplosionDef::buildingDamageEnd>},
    {"MaxBuildingDamage", MaxBuildingDamage},
    {"CameraShakeTime", Float<&ExplosionDef::shakeTime>},
    {"CameraShakeAmp", Float<&ExplosionDef::shakeAmplitude>},
    {"CameraShakeFreq", Float<&ExplosionDef::shakeFrequency>},
    {"PadRumbleFX", Rumble},
    {"PadRumbleScale", Float<&ExplosionDef::rumbleScale>},
    {"ChainToEFX", ChainTo},
    {"ChainTriggerTime", Float<&ExplosionDef::chainTime>},
    {"ForceDamageScale", Float<&ExplosionDef::forceDamageScale>},
    {"ForcePhysicsScale", Float<&ExplosionDef::forcePhysicsScale>},
    {"CreatureKnockBackRadius", Float<&ExplosionDef::knockBackRadius>},
    {"CreatureRecoilRadius", Float<&ExplosionDef::recoilRadius>},
    {"IsWeaponImpact", WeaponImpact},
    {"ImpactType", Impact},
    {"EndExplosion", End},
    {nullptr, nullptr},
};

}  // namespace

// A positive scale wins over the fixed radius: radius 5 with scale 0.5 gives 2.5, which a cap of 2
// cuts to 2. The cap defaults to 0, so a block that gives the scale needs the cap too, or the
// result is 0.
f32 ExplosionDef::BuildingRadiusMin() const {
    if (buildingRadiusMinScale > 0.0f) {
        const f32 r = radius * buildingRadiusMinScale;
        return r < buildingRadiusMinCap ? r : buildingRadiusMinCap;
    }
    return buildingRadiusMin;
}

// Same choice as for the minimum, but without a cap: radius 8 with scale 0.5 gives 4; without a
// scale the fixed radius stands.
f32 ExplosionDef::BuildingRadiusMax() const {
    return buildingRadiusMaxScale > 0.0f ? radius * buildingRadiusMaxScale : buildingRadiusMax;
}

ExplosionDef* GetExplosionDef(u32 type) {
    EnsureDefaults();
    // The result is never null, and it stays valid for the whole run because the table is a static
    // array.
    return &g_defs[type < EXPLOSION_TYPE_COUNT ? type : EXPLOSION_TYPE_NONE];
}

// Discards everything the blocks have filled in, and aims g_filling back at the scratch record.
void ExplosionDefsReset() {
    for (ExplosionDef& d : g_defs) d = Defaults();
    g_defsSet = true;
    g_filling = &g_defs[EXPLOSION_TYPE_NONE];
}

// The record is not reset first, so a second block of the same name keeps earlier values it does
// not name and adds its effects behind the earlier ones.
void GameCfgExplosion(VxFPar* p, void*) {
    EnsureDefaults();
    VxFParPushCommands(p, kTable);
    g_filling = GetExplosionDef(ExplosionTypeIndex(Word(p)));
}

// ---- requests ------------------------------------------------------------------------

void ExplosionRequest::Reset() {
    // Plain data throughout (the vectors and matrices only hold values).
    std::memset(static_cast<void*>(this), 0, sizeof *this);
    position = VuVec();
    blastOffset = VuVec();
    // These values stay in force when SetType is not called. An ordinary type overwrites them,
    // while type 0 replaces only force and radius.
    radius = 5.0f;
    force = 10000.0f;
    forcePhysicsScale = forceDamageScale = soundVolume = 1.0f;
    buildingRadiusMin = 0.25f;
    buildingRadiusMax = 5.0f;
    buildingDamageStart = 1.0f;
    buildingDamageEnd = 0.25f;
    rumbleScale = 1.0f;
    maxBuildingDamage = -1;
    serial = -1;
    impulseMask = damageMask = PHYSBLAST_ALL_KINDS;
    physObjType = 1087;
    for (ExplosionParticleSlot& s : particles) s = ExplosionParticleSlot{PFX_NONE, 0, VxMtxIdentity};
    for (ExplosionVfxSlot& s : vfx) s = ExplosionVfxSlot{EXPLOSION_VFX_NONE, 0, VxMtxIdentity};
}

bool ExplosionRequest::AddParticle(u32 effect, const VuMtx* matrix) {
    if (particleCount >= EXPLOSION_PARTICLE_SLOTS) return false;
    ExplosionParticleSlot& s = particles[particleCount++];
    s.effect = effect;
    // The stored matrix is the identity both when none is given and when the caller passes an
    // identity; hasMatrix tells the two apart.
    s.hasMatrix = matrix ? 1 : 0;
    s.matrix = matrix ? *matrix : VxMtxIdentity;
    return true;
}

// Works as AddParticle does, with four slots. The index is stored unchecked.
bool ExplosionRequest::AddVFX(u32 index, const VuMtx* matrix) {
    if (vfxCount >= EXPLOSION_VFX_SLOTS) return false;
    ExplosionVfxSlot& s = vfx[vfxCount++];
    s.vfx = index;
    s.hasMatrix = matrix ? 1 : 0;
    s.matrix = matrix ? *matrix : VxMtxIdentity;
    return true;
}

// Plain values are overwritten but effects accumulate: with 3 particles present and 4 in the
// definition, two fit and the last two are dropped. Calling it twice adds both types' effects.
void ExplosionRequest::SetType(u32 t) {
    if (t == EFX_NONE || t >= EXPLOSION_TYPE_COUNT) {
        force = radius = 0.0f;
        return;
    }
    // This type is handled before the table is read, so a configuration block for it has no effect
    // on requests.
    if (t == EFX_ADD_PANIC_VOLUME) {
        sound = SFX_NONE;
        force = 0.0f;
        radius = 2.0f;
        buildingRadiusMin = buildingRadiusMax = buildingDamageStart = buildingDamageEnd = 0.0f;
        AddParticle(PFX_NONE, nullptr);
        return;
    }
    const ExplosionDef& d = *GetExplosionDef(t);
    sound = d.sound;
    soundVolume = d.soundVolume;
    force = d.force;
    radius = d.radius;
    // The scales are resolved here, once; changing the request's radius afterwards does not move
    // its building radii.
    buildingRadiusMin = d.BuildingRadiusMin();
    buildingRadiusMax = d.BuildingRadiusMax();
    buildingDamageStart = d.buildingDamageStart;
    buildingDamageEnd = d.buildingDamageEnd;
    shakeTime = d.shakeTime;
    shakeAmplitude = d.shakeAmplitude;
    shakeFrequency = d.shakeFrequency;
    rumble = d.rumble;
    rumbleScale = d.rumbleScale;
    maxBuildingDamage = d.maxBuildingDamage;
    forcePhysicsScale = d.forcePhysicsScale;
    forceDamageScale = d.forceDamageScale;
    chainTo = d.chainTo;
    chainTime = d.chainTime;
    knockBackRadius = d.knockBackRadius;
    recoilRadius = d.recoilRadius;
    // Only the weapon bit is replaced, so a recoil bit set earlier survives: flags 0x2 become 0x3
    // for a weapon impact, and 0x3 become 0x2 for any other type.
    flags = (u8)((flags & ~EXPLOSION_WEAPON_IMPACT) | (d.weaponImpact ? EXPLOSION_WEAPON_IMPACT : 0));
    impactType = d.impactType;
    for (u32 i = 0; i < d.particleCount && i < EXPLOSION_PARTICLE_SLOTS; ++i) {
        // Each offset becomes a pure translation, so slots from a definition have hasMatrix set
        // even when the offset is zero.
        VuMtx m = VxMtxIdentity;
        m.SetTrans(d.particles[i].offset);
        AddParticle(d.particles[i].effect, &m);
    }
    for (u32 i = 0; i < d.vfxCount && i < EXPLOSION_VFX_SLOTS; ++i) {
        VuMtx m = VxMtxIdentity;
        m.SetTrans(d.vfx[i].offset);
        AddVFX(d.vfx[i].effect, &m);
    }
}
