// impactdefs: the 39 impact types, their classes and the definition table
// (see impactdefs.h). A lookup of an unknown name gives 0, never a failure,
// so a mistyped name in a block refills IMPACT_INVALID.
#include "game/world/records/impactdefs.h"

#include <cmath>

#include "game/shell/configfile.h"
#include "vx2api/vxcore/vxfpar.h"
#include "vx2api/vxcore/vxstr.h"

// Turns impact, recoil and hit parameter names into indices and fills the impact definitions from
// configuration blocks. A name's position in its array is its index, so reordering an array
// changes what each index means. GameCfgImpact picks and clears a record, aims g_filling at it and
// pushes kImpactTable; the handlers then write through that pointer until End pops the table.
// GetImpactDef gives access to the same records.
const char* const g_impactTypeNames[IMPACT_TYPE_COUNT] = {
    "IMPACT_INVALID",
    "IMPACT_COLLISION_MIN", "IMPACT_COLLISION_MED", "IMPACT_COLLISION_MAX",
    "IMPACT_THROWNCOLLISION_MIN", "IMPACT_THROWNCOLLISION_MED", "IMPACT_THROWNCOLLISION_MAX",
    "IMPACT_EXPLOSION_MIN", "IMPACT_EXPLOSION_MED", "IMPACT_EXPLOSION_MAX",
    "IMPACT_PROJECTILE_SHILKA", "IMPACT_PROJECTILE_MIN", "IMPACT_PROJECTILE_MED", "IMPACT_PROJECTILE_MAX",
    "IMPACT_PROJECTILE_CORVATHBOSS",
    "IMPACT_ARMOURPENETRATING_MIN", "IMPACT_ARMOURPENETRATING_MED", "IMPACT_ARMOURPENETRATING_MAX",
    "IMPACT_MISSILE_MIN", "IMPACT_MISSILE_MED", "IMPACT_MISSILE_MAX",
    "IMPACT_MELEENORMAL_MIN", "IMPACT_MELEENORMAL_MED", "IMPACT_MELEENORMAL_MAX",
    "IMPACT_MELEECOMBO_MIN", "IMPACT_MELEECOMBO_MED", "IMPACT_MELEECOMBO_MAX",
    "IMPACT_MELEEWEAPON_MIN", "IMPACT_MELEEWEAPON_MED", "IMPACT_MELEEWEAPON_MAX",
    "IMPACT_MELEESLAM_MIN", "IMPACT_MELEESLAM_MED", "IMPACT_MELEESLAM_MAX",
    "IMPACT_RUNOVERCOLLISION_MIN", "IMPACT_RUNOVERCOLLISION_MED", "IMPACT_RUNOVERCOLLISION_MAX",
    "IMPACT_SPECIAL",
    "IMPACT_SHOCKWAVE",
    "IMPACT_CREATURETHROWN",
};

// Entry 0 is also what a failed lookup gives, so the neutral name has to stay first; the same
// holds for the hit parameter names.
const char* const g_recoilTypeNames[RECOIL_TYPE_COUNT] = {"RECOILTYPE_NONE", "RECOILTYPE_LIGHTWOBBLE",
                                                          "RECOILTYPE_STEPBACK", "RECOILTYPE_FLYBACK"};

const char* const g_hitParamNames[HIT_PARAM_COUNT] = {"CANTAKEHITPARAM_NULL", "CANTAKEHITPARAM_PHYSICS",
                                                      "CANTAKEHITPARAM_PHYSICSRECOIL", "CANTAKEHITPARAM_MELEE",
                                                      "CANTAKEHITPARAM_MELEEWEAPON"};

namespace {

ImpactDef g_impactDefs[IMPACT_TYPE_COUNT];

// Linear search in which a null name also gives 0. A caller cannot tell a failed lookup from a
// match on the first entry.
u32 IndexIn(const char* const* names, u32 count, const char* name) {
    if (!name) return 0;
    for (u32 i = 0; i < count; ++i)
        if (VxStrICmp(names[i], name) == 0) return i;
    return 0;
}

}  // namespace

u32 ImpactTypeIndex(const char* name) { return IndexIn(g_impactTypeNames, IMPACT_TYPE_COUNT, name); }
u32 RecoilTypeIndex(const char* name) { return IndexIn(g_recoilTypeNames, RECOIL_TYPE_COUNT, name); }
u32 HitParamIndex(const char* name) { return IndexIn(g_hitParamNames, HIT_PARAM_COUNT, name); }

// Never null: an index of 39 or more falls back to record 0. The pointer leads into the live
// table, so writes through it change the definition for everyone.
ImpactDef* GetImpactDef(u32 impactType) { return &g_impactDefs[impactType < IMPACT_TYPE_COUNT ? impactType : 0]; }

// This resets the type field as well; the record's own index is stored again only when a block
// fills it.
void ImpactDefsClear() {
    for (ImpactDef& d : g_impactDefs) d = ImpactDef{};
}

// ---- the IMPACT block ----------------------------------------------------------------

namespace {

ImpactDef* g_filling = &g_impactDefs[0];

// Null when no word follows, which the index lookups turn into 0.
const char* Word(VxFPar* p) { return ConfigNextWord(p) ? p->word : nullptr; }
// A damage or speed that is not finite is taken as 0.
f32 Finite(f32 v) { return std::isfinite(v) ? v : 0.0f; }
void Damage(VxFPar* p, void*) { g_filling->damage = Finite(VxFParGetFloat(p)); }
void Velocity(VxFPar* p, void*) { g_filling->impactVelocity = Finite(VxFParGetFloat(p)); }
// Any number other than 0 sets the bit, negative ones included, and the other bits are kept:
// clearing 0x1 in 0x3 leaves 0x2.
void Flag(VxFPar* p, u8 bit) {
    if (VxFParGetFloat(p) != 0.0f)
        g_filling->flags |= bit;
    else
        g_filling->flags &= (u8)~bit;
}
void InstantDetonate(VxFPar* p, void*) { Flag(p, IMPACT_DEF_INSTANT_DETONATE); }
void NoPlayerRecoil(VxFPar* p, void*) { Flag(p, IMPACT_DEF_NO_PLAYER_RECOIL); }
void HitParamKey(VxFPar* p, void*) { g_filling->hitParam = HitParamIndex(Word(p)); }
void RecoilKey(VxFPar* p, void*) { g_filling->recoilType = RecoilTypeIndex(Word(p)); }
void End(VxFPar* p, void*) { VxFParPopCommands(p); }

const VxFParCmd kImpactTable[] = {
    {"DAMAGE", Damage},
    {"IMPACTVELOCITY", Velocity},
    {"INSTANTDETONATE", InstantDetonate},
    {"CREATUREHITPARAM", HitParamKey},
    {"CREATURERECOILTYPE", RecoilKey},
    {"NOPLAYERRECOIL", NoPlayerRecoil},
    {"IMPACTEND", End},
    {nullptr, nullptr},
};

}  // namespace

void GameCfgImpact(VxFPar* p, void*) {
    const u32 index = ImpactTypeIndex(Word(p));
    // The record is emptied before its keys are read, so a second block of the same name replaces
    // the first completely, and keys it leaves out return to their initial values.
    g_filling = &g_impactDefs[index];
    *g_filling = ImpactDef{};
    // Has to follow the reset, which would otherwise wipe the index.
    g_filling->type = index;
    VxFParPushCommands(p, kImpactTable);
}
