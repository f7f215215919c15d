// projectiledefs: the projectile and trail names, the definition table and
// the Projectile block (see projectiledefs.h).
//
// Spin is read in degrees per second; a negative value means a random spin,
// drawn once as the block is read (up to the value's size). Physics shots
// (ProcessPhysics given earlier in the block) keep degrees; others store
// 16-bit angle units per second.
#include "game/world/records/projectiledefs.h"

#include <cmath>
#include <cstring>

#include "game/shell/configfile.h"
#include "game/shell/levelstate.h"
#include "game/world/records/effectids.h"
#include "game/world/records/explosionnames.h"
#include "game/world/records/physobjtypenames.h"
#include "vx2api/vxcore/vxfpar.h"
#include "vx2api/vxcore/vxstr.h"
#include "vx2api/vxmath/vxrand.h"

// A name's place here is its type number, which the PROJ_ constants and g_defs rely on:
// WEXBOLTPLASMA sits at 22, as PROJ_WEXBOLTPLASMA does. Inserting or moving a name shifts the
// numbers after it.
const char* const g_projectileTypeNames[PROJECTILE_TYPE_COUNT] = {
    "BULLET", "POLICECARBULLET", "MISSILE", "MISSILE_LARGE", "MISSILE_WL", "GRENADE", "LASERBOLT", "LASERX2",
    "ENEMY_LASERBOLT", "MISSILE2", "BULLET_SUPERSONIC", "BOMB", "ARTILLERY_SHELL", "F22_BULLET",
    "GROUNDTOAIR_MISSILE", "WL_ARTILLERY_SHELL", "WL_MISSILE", "HELI_BULLET", "HELI_MISSILE", "MORTAR_SHELL",
    "FALLING_MORTAR", "WEXBOLTMACHINEGUN", "WEXBOLTPLASMA", "MURKANSTAR", "MURKANDISK", "MURKANHELIPRIMARY",
    "MURKANHELISECONDARY", "SENTRAXPRIMARY", "SENTRAXSECONDARY", "HACKMAWPRIMARY", "HACKMAWSECONDARY",
    "GRUNDELPRIMARY", "GRUNDELSECONDARY", "TAMBERPRIMARY", "TAMBERSECONDARY", "DRAXMOORPRIMARY",
    "DRAXMOORSECONDARY", "DRAXMOORPLANEPRIMARY", "DRAXMOORPLANESECONDARY", "ALDRIXPRIMARY", "ALDRIXSECONDARY",
    "VELKRYSPRIMARY", "VELKRYSSECONDARY", "VELKRYSPLANEPRIMARY", "VELKRYSPLANESECONDARY", "CORVATHPRIMARY",
    "CORVATHSECONDARY", "QUILLAXPRIMARY", "QUILLAXSECONDARY", "DRONEFORKLIFTPRIMARY", "DRONEFORKLIFTSECONDARY",
    "DRONEDEFAULTPRIMARY", "DRONEDEFAULTSECONDARY", "DRONETOWTRUCKPRIMARY", "DRONETOWTRUCKSECONDARY",
    "DRONEPICKUPTRUCKPRIMARY", "DRONEPICKUPTRUCKSECONDARY", "DRONEARMOREDCARPRIMARY", "DRONEARMOREDCARSECONDARY",
    "DRONECEMENTMIXERPRIMARY", "DRONECEMENTMIXERSECONDARY", "DRONEMIGJETPRIMARY", "DRONEMIGJETSECONDARY",
    "DRONEVYRIUMPRIMARY", "DRONEVYRIUMSECONDARY", "W9JEEP", "TRACERSHILKATANK", "DRONEMIGFLAME", "DRAXMOORFLAME",
    "CORVATHAA",
};

// Ordered like the projectile names: the index found here is what ProjectileDef::trail stores, so
// lasertrail1 is 0 and cannot double as "no trail".
const char* const g_trailTypeNames[TRAIL_TYPE_COUNT] = {
    "lasertrail1", "missilesmoke1", "lasertrail2", "missilesmoke2", "SENTRAX1", "SENTRAX2", "MURKAN1", "MURKAN2",
    "HACKMAW1", "HACKMAW2", "GRUNDEL1", "GRUNDEL2", "WEXBOLT1", "WEXBOLT2", "CORVATH1", "CORVATH2", "TAMBER1",
    "TAMBER2", "DRAXMOOR1", "DRAXMOOR2", "ALDRIX1", "ALDRIX2", "QUILLAX1", "QUILLAX2", "VELKRYS1", "VELKRYS2",
    "FORKLIFT1", "FORKLIFT2", "DEFAULT1", "DEFAULT2", "TOWTRUCK1", "TOWTRUCK2", "PICKUPTRUCK1", "PICKUPTRUCK2",
    "ARMOREDCAR1", "ARMOREDCAR2", "CEMENTMIXER1", "CEMENTMIXER2", "MIGJET1", "MIGJET2", "VYRIUM1", "VYRIUM2",
    "W9JEEP", "BitFire2",
};

namespace {

// The extra last record is scratch space: a block with an unknown name still has somewhere valid
// to write. Until ProjectileDefsClear has run, the records are plain zeros, so their sound,
// explosion and trail would read as entry 0 instead of none.
ProjectileDef g_defs[PROJECTILE_TYPE_COUNT + 1];
// The record that the key handlers write to. GameCfgProjectile aims it and it stays there after
// the block ends, until the next block or ProjectileDefsClear moves it.
ProjectileDef* g_filling = &g_defs[PROJECTILE_TYPE_NONE];
// A full turn is 65536 units, so one degree is 65536 / 360. The block writer divides by the same
// number and has to change with it.
constexpr f32 kAngleUnitsPerDegree = 182.04445f;
// At this limit the angle units come to about 182 million, well inside the s32 that Spin casts
// through.
constexpr f32 kSpinMost = 1.0e6f;

// Walks the list from the front, so the first match wins. A null or unknown name gives count,
// which equals the list's _NONE constant.
u32 IndexIn(const char* const* names, u32 count, const char* name) {
    if (!name) return count;
    for (u32 i = 0; i < count; ++i)
        if (VxStrICmp(names[i], name) == 0) return i;
    return count;
}

// Zero is the right start for the numbers, flags and names, but it is a real entry in the sound,
// explosion and trail lists, so those three get their none values afterwards. The model pointer
// becomes null too; the block's keys fill only modelName.
void ClearDef(ProjectileDef* d) {
    // Plain data throughout (the vectors only hold values).
    std::memset(static_cast<void*>(d), 0, sizeof *d);
    d->spread = d->spin = d->launchDirection = VuVec(0.0f, 0.0f, 0.0f);
    d->sound = SFX_NONE;
    d->explosion = EXPLOSION_TYPE_NONE;
    d->trail = TRAIL_TYPE_NONE;
}

// The result points into the parser, so handlers copy it or look it up before they read further.
// Null means there was no further word.
const char* Word(VxFPar* p) { return ConfigNextWord(p) ? p->word : nullptr; }
// Values that drive flight: a number that is not finite is taken as 0.
f32 Finite(f32 v) { return std::isfinite(v) ? v : 0.0f; }
// Tested as each resolution-specific model key is read, so the flag has to be settled before the
// configuration is parsed.
bool NextGen() { return (g_levelState.gameFlags.load() & GAME_FLAG_NEXTGEN) != 0; }

// Clearing the whole buffer and copying at most 31 characters keeps the last byte zero, so a
// 40-character name is cut to its first 31. A null name leaves the model empty, even if an earlier
// key had set one.
void SetModel(const char* name) {
    std::memset(g_filling->modelName, 0, sizeof g_filling->modelName);
    if (name) std::strncpy(g_filling->modelName, name, PROJECTILE_MODEL_NAME - 1);
}
// Separate declarators are evaluated left to right, which keeps x, y, z in file order. Calls
// placed directly in the constructor's argument list could run in any order.
VuVec Three(VxFPar* p) {
    const f32 x = VxFParGetFloat(p), y = VxFParGetFloat(p), z = VxFParGetFloat(p);
    return VuVec(Finite(x), Finite(y), Finite(z));
}
// Zero and negative rates become 0.6, so a homingRate above zero also tells that a homing key was
// given.
f32 HomingOf(f32 v) { return v > 0.0f ? v : PROJ_HOMING_DEFAULT; }

// Taking the field as a template argument gives each field a plain function with the signature the
// command table wants.
template <f32 ProjectileDef::*Field>
void Float(VxFPar* p, void*) {
    g_filling->*Field = Finite(VxFParGetFloat(p));
}
template <u32 Flag>
void SetFlag(VxFPar*, void*) {
    g_filling->flags |= Flag;
}

void Model(VxFPar* p, void*) { SetModel(Word(p)); }
// The word is read before the test, so the parser moves on equally whether or not the name is
// used. With either flag state just one of ModelLowRes and ModelHighRes takes effect, and among
// the model keys that do, the last one wins.
void ModelLow(VxFPar* p, void*) {
    const char* w = Word(p);
    if (!NextGen()) SetModel(w);
}
void ModelHigh(VxFPar* p, void*) {
    const char* w = Word(p);
    if (NextGen()) SetModel(w);
}
void Spread(VxFPar* p, void*) { g_filling->spread = Three(p); }
void Sound(VxFPar* p, void*) { g_filling->sound = SfxFind(Word(p)); }
void Explosion(VxFPar* p, void*) { g_filling->explosion = ExplosionTypeIndex(Word(p)); }
// Unlike Sound and Explosion, an unknown name here is ignored and leaves the trail set so far.
void Trail(VxFPar* p, void*) {
    const u32 t = TrailTypeIndex(Word(p));
    if (t != TRAIL_TYPE_NONE) g_filling->trail = t;
}
void TrailRate(VxFPar* p, void*) { g_filling->trailRate = VxFParGetInt(p); }
// Zero means no ricochet in the record, so a given key that reads as 0, or as a non-finite number,
// becomes factor 1 instead.
void Reflect(VxFPar* p, void*) {
    const f32 v = Finite(VxFParGetFloat(p));
    g_filling->reflectFactor = v == 0.0f ? 1.0f : v;
}
// Shares homingRate with TrackTargetOnLaunch, so the later key sets the rate. It does not take
// back the track-on-launch flag.
void HeatSeek(VxFPar* p, void*) { g_filling->homingRate = HomingOf(Finite(VxFParGetFloat(p))); }
void TrackOnLaunch(VxFPar* p, void*) {
    g_filling->flags |= PROJ_FLAG_TRACK_ON_LAUNCH;
    g_filling->homingRate = HomingOf(Finite(VxFParGetFloat(p)));
}
// Packs the first number into the lowest byte and the fourth into the highest: 16 32 64 128 gives
// 0x80402010. The first three are masked to a byte, while the shift drops the excess of the
// fourth.
void CrapDraw(VxFPar* p, void*) {
    const s32 a = VxFParGetInt(p), b = VxFParGetInt(p), c = VxFParGetInt(p), d = VxFParGetInt(p);
    g_filling->debugColour = ((u32)d << 24) | ((u32)(c & 255) << 16) | ((u32)(b & 255) << 8) | (u32)(a & 255);
}
void Spin(VxFPar* p, void*) {
    f32 v[3];
    for (f32& x : v) {
        // At most a million degrees a second: beyond that a spin is no
        // number the angle units hold.
        x = Finite(VxFParGetFloat(p));
        x = x < -kSpinMost ? -kSpinMost : (x > kSpinMost ? kSpinMost : x);
        // The upper half of the random number makes a fraction, and the minus turns the result
        // positive: with a fraction of 0.5, -360 becomes 180 degrees a second.
        if (x < 0.0f) x = -((f32)(VxRand() >> 16) / 65536.0f * x);
        // Truncates to whole units, so 90 degrees is stored as 16384. The flag is looked at now,
        // so a ProcessPhysics further down the block would not undo this conversion.
        if (!(g_filling->flags & PROJ_FLAG_PHYSICS)) x = (f32)(s32)(x * kAngleUnitsPerDegree);
    }
    g_filling->spin = VuVec(v[0], v[1], v[2]);
}
void LaunchDirection(VxFPar* p, void*) { g_filling->launchDirection = Three(p); }
// The flag is set even when no type name follows; physObjType then stays at the 0 left by
// ClearDef.
void ProcessPhysics(VxFPar* p, void*) {
    g_filling->flags |= PROJ_FLAG_PHYSICS;
    const char* w = Word(p);
    if (w && *w) g_filling->physObjType = PhysObjTypeIndex(w);
}
// Takes off the table that GameCfgProjectile pushed, so the block's keys stop applying. Scratch
// contents are wiped, while a real record keeps what it was given.
void End(VxFPar* p, void*) {
    VxFParPopCommands(p);
    if (g_filling == &g_defs[PROJECTILE_TYPE_NONE]) ClearDef(g_filling);
}

// Key words and their handlers, closed by the null pair. A new key needs a row here and, to
// survive being written out, a line in ProjectileBlockWrite.
const VxFParCmd kTable[] = {
    {"Model", Model},
    {"ModelLowRes", ModelLow},
    {"ModelHighRes", ModelHigh},
    {"Spread", Spread},
    {"MinSpeedValue", Float<&ProjectileDef::minSpeedValue>},
    {"MinSpeedMultiplier", Float<&ProjectileDef::minSpeedMultiplier>},
    {"PeakSpeedModifier", Float<&ProjectileDef::peakSpeedModifier>},
    {"Acceleration", Float<&ProjectileDef::acceleration>},
    {"Gravity", Float<&ProjectileDef::gravity>},
    {"LiftTime", Float<&ProjectileDef::liftTime>},
    {"LiftSpeed", Float<&ProjectileDef::liftSpeed>},
    {"LockSpeed", Float<&ProjectileDef::lockSpeed>},
    {"Range", Float<&ProjectileDef::range>},
    {"SoundEffect", Sound},
    {"Explosion", Explosion},
    {"Trail", Trail},
    {"TrailRate", TrailRate},
    {"ReflectFromNoDamage", Reflect},
    {"ExplodeWhenDead", SetFlag<PROJ_FLAG_EXPLODE_WHEN_DEAD>},
    {"DetonateOnImpact", SetFlag<PROJ_FLAG_DETONATE_ON_IMPACT>},
    {"Bounce", SetFlag<PROJ_FLAG_BOUNCE>},
    {"HeatSeek", HeatSeek},
    {"TrackTargetOnLaunch", TrackOnLaunch},
    {"HellfireProcess", SetFlag<PROJ_FLAG_HELLFIRE>},
    {"MortarProcess", SetFlag<PROJ_FLAG_MORTAR>},
    {"CrapDraw", CrapDraw},
    {"Spin", Spin},
    {"Life", Float<&ProjectileDef::life>},
    {"DetonateTime", Float<&ProjectileDef::detonateTime>},
    {"LaunchDirection", LaunchDirection},
    {"ProcessPhysics", ProcessPhysics},
    {"Targetable", SetFlag<PROJ_FLAG_TARGETABLE>},
    {"EndProjectile", End},
    {nullptr, nullptr},
};

}  // namespace

u32 ProjectileTypeIndex(const char* name) { return IndexIn(g_projectileTypeNames, PROJECTILE_TYPE_COUNT, name); }
u32 TrailTypeIndex(const char* name) { return IndexIn(g_trailTypeNames, TRAIL_TYPE_COUNT, name); }

// Type 70 gives null like any larger number, so the scratch record is not handed out. The pointer
// is into the table itself, and a later block for the same type changes what it shows.
ProjectileDef* GetProjectileDef(u32 type) { return type < PROJECTILE_TYPE_COUNT ? &g_defs[type] : nullptr; }

void ProjectileDefsClear() {
    for (ProjectileDef& d : g_defs) ClearDef(&d);
    g_filling = &g_defs[PROJECTILE_TYPE_NONE];
}

// The table is pushed for unknown names as well, so their keys are still consumed and land in the
// scratch record. Clearing first means a second block for a type replaces the earlier one and
// inherits nothing from it.
void GameCfgProjectile(VxFPar* p, void*) {
    VxFParPushCommands(p, kTable);
    const u32 t = ProjectileTypeIndex(Word(p));
    g_filling = &g_defs[t < PROJECTILE_TYPE_COUNT ? t : PROJECTILE_TYPE_NONE];
    ClearDef(g_filling);
}
