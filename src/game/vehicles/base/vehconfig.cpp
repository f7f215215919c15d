/*
 * Parses the vehicle blocks of a level's configuration with stacked keyword tables. For a patrol
 * or vehicle block, the opening keyword resets a scratch record, points the file's static pointers
 * at its fields and pushes a table; shared row handlers write through those pointers, and the END
 * row pops the table and hands the record on. A bad number raises g_damaged but parsing continues,
 * so the parser stays in step and the record is dropped at END. Accepted vehicles are copied to
 * the level heap, with the level tables holding pointers to them. Skin models and scoring weights
 * are stored line by line instead.
 */
#include "game/vehicles/base/vehconfig.h"

#include <cmath>
#include <cstdio>

#include "game/shell/configfile.h"
#include "game/shell/gamestate.h"
#include "game/shell/levelheap.h"
#include "game/vehicles/base/ddrivetype.h"
#include "vx2api/vxcore/vxstr.h"

// The position is the kind number that indexes g_skins, so the order matters: POLICECAR is 0 and
// CORVATH_BACKLIGHTS 94. The list and OBJECT_SKIN_KINDS must change together, since a shorter list
// would leave null pointers at the end for ObjectSkinKindOf to compare with.
const char* const g_objectSkinNames[OBJECT_SKIN_KINDS] = {
    "POLICECAR", "SUV", "SPORTCAR", "VAN", "SALOON", "AMBULANCE", "SALOON2", "TAXI", "PICKUP", "BUS",
    "POLICELIGHT_RED", "POLICELIGHT_BLUE", "HELICOPTER_BODY", "WEXBOLTWHEEL", "GENERICWHEEL", "GENERICWHEEL2",
    "GENERICWHEEL3", "WEXBOLTBRAKELIGHTS", "WEXBOLTREVERSELIGHTS", "WEXBOLT07WHEEL", "WEXBOLT07BRAKELIGHTS",
    "WEXBOLT07REVERSELIGHTS", "SENTRAX_BRAKELIGHTS", "SENTRAX_REVERSELIGHTS", "SOVRA_BRAKELIGHTS",
    "SOVRA_REVERSELIGHTS", "TAMBER_BRAKELIGHTS", "TAMBER_REVERSELIGHTS", "CORVATH_BRAKELIGHTS",
    "CORVATH_REVERSELIGHTS", "VEHICLESHADOW", "MIG_BODY", "MIG_ELEVATOR_L", "MIG_ELEVATOR_R", "MIG_AILERON_L",
    "MIG_AILERON_R", "F22_BODY", "STEALTHJET_BODY", "OSPREY_BODY", "OSPREY_ENGINE", "STEALTH_B2", "JEEP_BODY",
    "JEEP_WHEEL", "JEEP_GUN", "HUMVEE_BODY", "HUMVEE_WHEEL", "CONVOYTRUCK1_BODY", "CONVOYTRUCK1_WHEEL",
    "SHILKA_BODY", "SHILKA_GUN", "SHILKA_TURRET", "SAMSITE_BODY", "ALDRIXWHEEL", "COMSTRUCK_BODY",
    "COMSTRUCK_WHEEL", "TAMBERWHEEL", "AAGUN_ROCKETS", "AAGUN_LASER", "AAGUN_BULLITS", "VEHICLEDRIVER",
    "VEHICLEJEEPDRIVER", "W9SUV_BODY", "W9DRONE_BODY", "W9SUV_SIREN_BLUE", "W9SUV_SIREN_RED",
    "W9SUV_HEADLIGHT_ON", "W9SUV_HEADLIGHT_OFF", "DRONEPICKUP_WHEEL", "CORVATH_WHEEL", "HELICOPTER2_BODY",
    "HACKMAW_WHEEL", "STEALTHJET_BLACKBOX", "TAXI_HEADLIGHTS", "SUV_HEADLIGHTS", "SCHOOLBUS_HEADLIGHTS",
    "AMBULANCE_HEADLIGHTS", "VAN_HEADLIGHTS", "SPORTCAR_HEADLIGHTS", "SALOON_HEADLIGHTS", "SALOON2_HEADLIGHTS",
    "PICKUP_HEADLIGHTS", "Wx_Dragnet", "TAMBER_HEADLIGHTS", "WEXBOLT_HEADLIGHTS", "WEXBOLT07_HEADLIGHTS",
    "SENTRAX_HEADLIGHTS", "SOVRA_HEADLIGHTS", "SOVRAQ1_HEADLIGHTS", "CORVATH_HEADLIGHTS", "TAMBER_BACKLIGHTS",
    "WEXBOLT_BACKLIGHTS", "WEXBOLT07_BACKLIGHTS", "SENTRAX_BACKLIGHTS", "SOVRA_BACKLIGHTS", "CORVATH_BACKLIGHTS",
};

// The position is the number stored in WeaponComponent::kind, for example 19 for
// WEAPON_POLICECARGUN, so inserting a name in the middle renumbers those after it.
const char* const g_weaponComponentNames[WEAPON_COMPONENT_KINDS] = {
    "WEAPON_TANK", "WEAPON_SHILKATANK", "WEAPON_CONVOY_SHILKATANK", "WEAPON_TRACER_SHILKATANK",
    "WEAPON_W9_JEEP", "WEAPON_CONVOY_W9_JEEP", "WEAPON_HUMVEE", "WEAPON_CONVOY_HUMVEE",
    "WEAPON_SAMSITE", "WEAPON_ARTILLERY", "WEAPON_F22", "WEAPON_F22b",
    "WEAPON_MIG", "WEAPON_STEALTH", "WEAPON_WRENLOCK", "WEAPON_HELI",
    "WEAPON_SETUP_MURKAN", "WEAPON_SETUP_VELKRYS", "WEAPON_SETUP_DRAXMOOR", "WEAPON_POLICECARGUN",
    "WEAPON_AAGUN_ROCKETS", "WEAPON_AAGUN_LASER", "WEAPON_AAGUN_BULLITS", "WEAPON_AAGUN_MAG",
};

// The position gives the bit: entry 0 is 1, entry 1 is 2, entry 2 is 4 and entry 3 is 8.
const char* const g_driveAIFlagNames[DRIVE_AI_FLAG_NAMES] = {
    "DDRIVEAIFLAGS_DEFAULT", "DDRIVEAIFLAGS_IGNORETRAFFICLIGHTS", "DDRIVEAIFLAGS_IGNOREAVOIDSTOP",
    "DDRIVEAIFLAGS_IGNOREAVOIDANCE"};

namespace {

// Indexed by VehicleLevelTable, then by game level; file level n is stored at n - 1.
VehicleLevel g_levels[2][VEH_LEVELS];
// Static storage, so a pointer from ObjectSkinGet stays valid; clearing empties the set in place.
LodModelSet g_skins[OBJECT_SKIN_KINDS];
// While this is null, finished patrols are parsed and dropped.
PatrolConfigSink g_patrolSink = nullptr;

// What the block being read writes into and whether it was refused.
PatrolConfig g_patrol;
// Scratch record for response and traffic vehicles. A level sees it only through the copies
// VehicleEnd makes, so a refused block leaves the level as it was.
VehicleConfig g_vehicle;
// Null outside a level block and also inside one whose number was out of range; the handlers then
// still consume their words but store nothing.
VehicleLevel* g_level = nullptr;  // the RESPONSELEVEL or TRAFFICLEVEL being read
u32 g_vehicleCount = 0;           // copies of the vehicle block being read
// Raised by a bad number or an overfull level, and lowered again by the END handlers and by the
// next block's opening line.
bool g_damaged = false;
ChaseRecord* g_chase = nullptr;
WeaponComponent* g_weapon = nullptr;
DamageModel* g_damage = nullptr;
f32* g_maxVelocity = nullptr;  // the vehicle block's number fields
f32* g_spawnDelay = nullptr;
f32* g_physicsRange = nullptr;
f32* g_drawRange = nullptr;
f32* g_trackerHeight = nullptr;
f32* g_rangeMin = nullptr;
f32* g_rangeMax = nullptr;
s32* g_driveType = nullptr;
u32* g_aiFlags = nullptr;
// Null while a block names an unknown kind, which makes SkinModel skip its models.
LodModelSet* g_skin = nullptr;

// The result is not null, but it may point into the parser's own word buffer, so a caller that
// reads on must copy it first.
const char* NextWord(VxFPar* p) { return ConfigNextWord(p) ? p->word : ""; }

// A number of a vehicle block: finite and within 0..VEH_CONFIG_NUMBER_MAX
// (the tracker height may be negative); else the block is refused.
void Number(VxFPar* p, f32* field, const char* keyword, bool signedValue = false) {
    // The value is consumed before it is judged, so a refused number still leaves the parser at
    // the next word.
    bool has = false;
    f32 v = ConfigNextFloat(p, &has);
    const f32 low = signedValue ? -VEH_CONFIG_NUMBER_MAX : 0.0f;
    // Both bounds are inclusive: 100000 passes and 100001 does not. The finite test is needed
    // because a NaN fails both comparisons and would otherwise count as in range.
    if (!std::isfinite(v) || v < low || v > VEH_CONFIG_NUMBER_MAX) {
        // The flag doubles as the warning limiter: a second bad number in the same block is
        // refused silently.
        if (!g_damaged) ConfigWarn(p, "%s %g: the block is refused", keyword, (double)v);
        g_damaged = true;
        return;
    }
    // A null field drops a good value without any effect on the block.
    if (field) *field = v;
}

// Out-of-range values are clamped here, not refused as in Number: -5 gives 0 and 70000 gives
// 65535.
u16 Word16(VxFPar* p) {
    s32 v = ConfigTruncate(ConfigNextFloat(p, nullptr));
    return (u16)(v < 0 ? 0 : v > 0xFFFF ? 0xFFFF : v);
}

// The destination must hold VEH_CONFIG_NAME bytes, as the name and spline fields of the records
// do.
void CopyName(VxFPar* p, char* out, const char* text, const char* what) {
    ConfigCopyField(p, out, VEH_CONFIG_NAME, text, what);
}

// ---- nested blocks ----------------------------------------------------------------

void DmEnergy(VxFPar* p, void*) {
    if (g_damage) Number(p, &g_damage->energy, "ENERGY");
}
// One handler per setter, made at compile time, so each instance has the plain function signature
// a command row needs.
template <void (ImpactScalars::*Set)(f32)>
void DmScalar(VxFPar* p, void*) {
    f32 v = 1.0f;
    // Signed, because a negative scalar has a meaning. A refused value leaves v at 1, which does
    // no harm as the whole block is then dropped at its END.
    Number(p, &v, "IMPACTSCALAR", true);  // -1 destroys outright
    if (g_damage) (g_damage->scalars.*Set)(v);
}
void DmEnd(VxFPar* p, void*) { VxFParPopCommands(p); }

// The table is passed without a length, so the null row marks its end; the same holds for the
// other tables below.
const VxFParCmd kDamageTable[] = {
    {"ENERGY", DmEnergy},
    {"IMPACTSCALAR_THROWN", DmScalar<&ImpactScalars::SetThrown>},
    {"IMPACTSCALAR_COLLISION", DmScalar<&ImpactScalars::SetCollision>},
    {"IMPACTSCALAR_MELEENORMAL", DmScalar<&ImpactScalars::SetMeleeNormal>},
    {"IMPACTSCALAR_MELEECOMBO", DmScalar<&ImpactScalars::SetMeleeCombo>},
    {"IMPACTSCALAR_MELEESLAM", DmScalar<&ImpactScalars::SetMeleeSlam>},
    {"IMPACTSCALAR_MELEEWEAPON", DmScalar<&ImpactScalars::SetMeleeWeapon>},
    {"IMPACTSCALAR_PROJECTILE", DmScalar<&ImpactScalars::SetProjectile>},
    {"IMPACTSCALAR_MISSILE", DmScalar<&ImpactScalars::SetMissile>},
    {"IMPACTSCALAR_ARMOURP", DmScalar<&ImpactScalars::SetArmourP>},
    {"IMPACTSCALAR_SPECIAL", DmScalar<&ImpactScalars::SetSpecial>},
    {"ENDDAMAGEMODEL", DmEnd},
    {nullptr, nullptr},
};

// Pushed even when there is no record to fill, so that the nested lines are consumed by their own
// rows and ENDDAMAGEMODEL pops exactly this table.
void DamageModelBlock(VxFPar* p, void*) {
    if (g_damage) {
        g_damage->energy = 0.0f;
        g_damage->spare = 0;
    }
    VxFParPushCommands(p, kDamageTable);
}

// An unknown name stores -1, the same as the default, and does not refuse the block.
void WcType(VxFPar* p, void*) {
    if (g_weapon) g_weapon->kind = WeaponComponentKindOf(NextWord(p));
}
void WcReload(VxFPar* p, void*) {
    if (g_weapon) Number(p, &g_weapon->reloadTime, "RELOADTIME");
}
// 0 in the file means unlimited and is stored as 0xFFFF. Word16 clamps first, so negative counts
// end up unlimited too, as does anything from 65535 up. Both counters are set together so the
// weapon starts full.
void WcRounds(VxFPar* p, void*) {
    if (!g_weapon) return;
    u16 n = Word16(p);
    g_weapon->rounds = n == 0 ? 0xFFFF : n;
    g_weapon->roundsLeft = g_weapon->rounds;
}
void WcEnd(VxFPar* p, void*) { VxFParPopCommands(p); }

const VxFParCmd kWeaponTable[] = {
    {"TYPE", WcType}, {"RELOADTIME", WcReload}, {"NUMROUNDS", WcRounds}, {"ENDWEAPONCOMPONENT", WcEnd},
    {nullptr, nullptr},
};

void WeaponComponentBlock(VxFPar* p, void*) {
    // Back to the defaults first, so a keyword the block leaves out has its default value, such as
    // a reload time of 2, and not one from an earlier block.
    if (g_weapon) *g_weapon = WeaponComponent();
    VxFParPushCommands(p, kWeaponTable);
}

// The member pointer is a template argument, which gives six fields one clamping reader. Chase
// values therefore cannot cause a refusal.
template <u16 ChaseRecord::*Field>
void ChaseWord(VxFPar* p, void*) {
    if (g_chase) g_chase->*Field = Word16(p);
}
void ChaseEnd(VxFPar* p, void*) { VxFParPopCommands(p); }

const VxFParCmd kChaseTable[] = {
    {"ABORTENERGY", ChaseWord<&ChaseRecord::abortEnergy>},
    {"RANGEON", ChaseWord<&ChaseRecord::rangeOn>},
    {"RANGEOFF", ChaseWord<&ChaseRecord::rangeOff>},
    {"MINTIME", ChaseWord<&ChaseRecord::minTime>},
    {"MAXTIME", ChaseWord<&ChaseRecord::maxTime>},
    {"SPDLOSS", ChaseWord<&ChaseRecord::spdLoss>},
    {"ENDCHASE", ChaseEnd},
    {nullptr, nullptr},
};

void ChaseBlock(VxFPar* p, void*) {
    // A CHASE block replaces the whole record: one with just RANGEON 40 keeps rangeOff at its
    // default of 75.
    if (g_chase) *g_chase = ChaseRecord();
    VxFParPushCommands(p, kChaseTable);
}

// ---- the fields the vehicle blocks share ------------------------------------------

void FType(VxFPar* p, void*) {
    if (g_driveType) *g_driveType = (s32)DDriveTypeFromName(NextWord(p));
}
// Flags add up over several lines on top of the record's default of 1. Bits are not cleared here,
// so 1 stays set whatever the file names.
void FAIFlag(VxFPar* p, void*) {
    if (g_aiFlags) *g_aiFlags |= DriveAIFlagOf(NextWord(p));
}
void FMaxVelocity(VxFPar* p, void*) { Number(p, g_maxVelocity, "MAXVELOCITY"); }
void FSpawnDelay(VxFPar* p, void*) { Number(p, g_spawnDelay, "SPAWNDELAY"); }
void FPhysicsRange(VxFPar* p, void*) { Number(p, g_physicsRange, "PHYSICSRANGE"); }
void FDrawRange(VxFPar* p, void*) { Number(p, g_drawRange, "DRAWRANGE"); }
// The one shared field that may be negative, down to -VEH_CONFIG_NUMBER_MAX.
void FTracker(VxFPar* p, void*) { Number(p, g_trackerHeight, "TRACKERHEIGHTOFFSET", true); }
void FRangeMin(VxFPar* p, void*) { Number(p, g_rangeMin, "SPAWNRANGEMIN"); }
void FRangeMax(VxFPar* p, void*) { Number(p, g_rangeMax, "SPAWNRANGEMAX"); }

// Redirects the shared handlers to one record. It must run before the block's table is pushed, or
// the rows would write into the record of the block before. The spawn range pointers are not
// covered and each caller sets them itself.
void PointFieldsAt(s32* type, u32* flags, f32* maxV, f32* delay, f32* phys, f32* draw, f32* tracker, ChaseRecord* c,
                   WeaponComponent* w, DamageModel* d) {
    g_driveType = type;
    g_aiFlags = flags;
    g_maxVelocity = maxV;
    g_spawnDelay = delay;
    g_physicsRange = phys;
    g_drawRange = draw;
    g_trackerHeight = tracker;
    g_chase = c;
    g_weapon = w;
    g_damage = d;
}

// ---- PATROL ---------------------------------------------------------------------------

void PSpline(VxFPar* p, void*) { CopyName(p, g_patrol.spline, NextWord(p), "SPLINE"); }
void PStart(VxFPar* p, void*) { Number(p, &g_patrol.splineStart, "SPLINESTARTPOS"); }
void PScore(VxFPar* p, void*) { ScorePointsRead(p, &g_patrol.score); }

// The sink receives a pointer to the one static record that the next PATROL refills, so it must
// copy what it wants to keep. The flag is lowered afterwards so that a refusal ends with its
// block.
void PEnd(VxFPar* p, void*) {
    VxFParPopCommands(p);
    if (!g_damaged && g_patrolSink) g_patrolSink(&g_patrol);
    g_damaged = false;
}

// There are no SPAWNRANGE rows here, which is why the range pointers are null during a patrol.
const VxFParCmd kPatrolTable[] = {
    {"SPLINE", PSpline},
    {"SPLINESTARTPOS", PStart},
    {"TYPE", FType},
    {"MAXVELOCITY", FMaxVelocity},
    {"SPAWNDELAY", FSpawnDelay},
    {"DDRIVEAIFLAG", FAIFlag},
    {"PHYSICSRANGE", FPhysicsRange},
    {"DRAWRANGE", FDrawRange},
    {"SCOREPOINTS", PScore},
    {"DAMAGEMODEL", DamageModelBlock},
    {"WEAPONCOMPONENT", WeaponComponentBlock},
    {"CHASE", ChaseBlock},
    {"TRACKERHEIGHTOFFSET", FTracker},
    {"ENDPATROL", PEnd},
    {nullptr, nullptr},
};

// ---- RESPONSELEVEL and TRAFFICLEVEL ---------------------------------------------------

void ResetVehicle(const char* name, VxFPar* p) {
    // The record is static, so assigning a fresh one does not move it; the pointers set below stay
    // good until the next opening line.
    g_vehicle = VehicleConfig();
    ScorePointsDefaults(&g_vehicle.score);
    CopyName(p, g_vehicle.name, name, "vehicle name");
    VehicleConfig& v = g_vehicle;
    PointFieldsAt(&v.driveType, &v.aiFlags, &v.maxVelocity, &v.spawnDelay, &v.physicsRange, &v.drawRange,
                  &v.trackerHeight, &v.chase, &v.weapon, &v.damage);
    g_rangeMin = &v.spawnRangeMin;
    g_rangeMax = &v.spawnRangeMax;
}

// The copies of the block just read join the level: first index k, the
// vehicles already there, then k + 1 ...
void VehicleEnd(VxFPar* p, void*) {
    // Popped before any early return, because a refused block must also give control back to the
    // level's table.
    VxFParPopCommands(p);
    const u32 n = g_vehicleCount;
    g_vehicleCount = 0;
    // A block under a bad level number reaches this with g_level null and is dropped without a
    // further warning.
    if (g_damaged || !g_level || n == 0) {
        g_damaged = false;
        return;
    }
    // One allocation holds all n copies side by side. Without a configuration cursor there is
    // nowhere to allocate from, and this is handled like a full heap.
    auto* records = (VehicleConfig*)(g_configCursor ? LevelHeapAllocAt(g_configCursor, g_configEnd,
                                                                         (u32)(n * sizeof(VehicleConfig)), true)
                                                    : nullptr);
    if (!records) {
        ConfigWarn(p, "%s: no room for %u vehicle records; the block is refused", g_vehicle.name, n);
        return;
    }
    // The indexes run on across blocks: with 2 vehicles present and n = 3, the new ones get 2, 3
    // and 4. VehicleLine has already checked that they fit in the array.
    const u32 first = g_level->count;
    for (u32 i = 0; i < n; ++i) {
        records[i] = g_vehicle;
        records[i].index = first + i;
        g_level->vehicles[first + i] = &records[i];
    }
    // Raised after the slots are filled, so count covers only valid pointers.
    g_level->count += n;
}

const VxFParCmd kResponseVehicleTable[] = {
    {"TYPE", FType},
    {"MAXVELOCITY", FMaxVelocity},
    {"CHASE", ChaseBlock},
    {"SPAWNDELAY", FSpawnDelay},
    {"SPAWNRANGEMIN", FRangeMin},
    {"SPAWNRANGEMAX", FRangeMax},
    {"DDRIVEAIFLAG", FAIFlag},
    {"PHYSICSRANGE", FPhysicsRange},
    {"DRAWRANGE", FDrawRange},
    {"TRACKERHEIGHTOFFSET", FTracker},
    {"DAMAGEMODEL", DamageModelBlock},
    {"WEAPONCOMPONENT", WeaponComponentBlock},
    {"ENDRESPONSEVEHICLE", VehicleEnd},
    {nullptr, nullptr},
};

void TScore(VxFPar* p, void*) { ScorePointsRead(p, &g_vehicle.score); }

// Unlike the response table, this one has a SCOREPOINTS row and no TRACKERHEIGHTOFFSET row.
const VxFParCmd kTrafficVehicleTable[] = {
    {"TYPE", FType},
    {"MAXVELOCITY", FMaxVelocity},
    {"CHASE", ChaseBlock},
    {"SPAWNDELAY", FSpawnDelay},
    {"SPAWNRANGEMIN", FRangeMin},
    {"SPAWNRANGEMAX", FRangeMax},
    {"DDRIVEAIFLAG", FAIFlag},
    {"PHYSICSRANGE", FPhysicsRange},
    {"DRAWRANGE", FDrawRange},
    {"SCOREPOINTS", TScore},
    {"DAMAGEMODEL", DamageModelBlock},
    {"WEAPONCOMPONENT", WeaponComponentBlock},
    {"ENDTRAFFICVEHICLE", VehicleEnd},
    {nullptr, nullptr},
};

// NAME count: with count 0 nothing is pushed and the block's lines pass as
// words no row knows.
void VehicleLine(VxFPar* p, const VxFParCmd* table) {
    const char* name = NextWord(p);
    // Copied because reading the count may overwrite the parser's word that name points to.
    char copy[VEH_CONFIG_NAME] = {};
    std::snprintf(copy, sizeof copy, "%s", name);
    s32 count = ConfigNextInt(p, nullptr);
    if (count <= 0) return;
    ResetVehicle(copy, p);
    // Lowered at the start as well as at END, so a block that broke off without its END row cannot
    // get this one refused.
    g_damaged = false;
    g_vehicleCount = (u32)count;
    // Tested on the opening line, before the body is read: 30 present plus 3 more is 33 and is
    // refused whole, not filled up to 32. The table is pushed all the same so the body is
    // consumed.
    if (g_level && g_level->count + (u32)count > (u32)VEH_LEVEL_VEHICLES) {
        ConfigWarn(p, "%s %d: a level holds %d vehicles; the block is refused", copy, count, VEH_LEVEL_VEHICLES);
        g_damaged = true;
    }
    VxFParPushCommands(p, table);
}

void ResponseVehicle(VxFPar* p, void*) { VehicleLine(p, kResponseVehicleTable); }
void TrafficVehicle(VxFPar* p, void*) { VehicleLine(p, kTrafficVehicleTable); }

void LimitActive(VxFPar* p, void*) {
    s32 n = ConfigNextInt(p, nullptr);
    // A negative limit becomes 0, which LevelEnd then turns into the vehicle count.
    if (g_level) g_level->limit = n < 0 ? 0u : (u32)n;
}

void LevelEnd(VxFPar* p, void*) {
    // Done at the end of the block because the count is not final before; LIMITACTIVE may stand
    // before or after the vehicles.
    if (g_level && g_level->limit == 0) g_level->limit = g_level->count;
    g_level = nullptr;
    VxFParPopCommands(p);
}

void TrafficScoreWord(VxFPar* p, void*) {
    s32 n = ConfigNextInt(p, nullptr);
    if (g_level) g_level->word = n;
}

const VxFParCmd kResponseLevelTable[] = {
    {"RESPONSEVEHICLE", ResponseVehicle}, {"LIMITACTIVE", LimitActive}, {"ENDRESPONSELEVEL", LevelEnd},
    {nullptr, nullptr},
};

const VxFParCmd kTrafficLevelTable[] = {
    {"SCOREPOINTS", TrafficScoreWord}, {"LIMITACTIVE", LimitActive}, {"TRAFFICVEHICLE", TrafficVehicle},
    {"ENDTRAFFICLEVEL", LevelEnd},     {nullptr, nullptr},
};

void LevelStart(VxFPar* p, int table, const char* keyword, const VxFParCmd* rows) {
    s32 n = 0;
    // The file counts from 1 and the table from 0, so RESPONSELEVEL 5 fills index 4. A number
    // outside 1 to 11 leaves g_level null, and the rows are still pushed to consume the block.
    g_level = ConfigNextNumber(p, keyword, 1, VEH_LEVELS, &n) ? &g_levels[table][n - 1] : nullptr;
    // A second block for the same level replaces the first and does not add to it.
    if (g_level) *g_level = VehicleLevel();
    VxFParPushCommands(p, rows);
}

// ---- RESPONSESCORING ------------------------------------------------------------------

template <int Index>
void ScoringValue(VxFPar* p, void*) {
    bool has = false;
    f32 v = ConfigNextFloat(p, &has);
    // A bad value skips just this weight, which keeps what it had; the rest of the block still
    // counts. There is no range limit here.
    if (!std::isfinite(v)) {
        ConfigWarn(p, "a response scoring value %g ignored", (double)v);
        return;
    }
    g_gameState.responseScoring[Index] = v;
}
void ScoringEnd(VxFPar* p, void*) { VxFParPopCommands(p); }

const VxFParCmd kScoringTable[] = {
    {"SCORE_RANGE", ScoringValue<SCORE_RANGE>},
    {"SCORE_SCALE", ScoringValue<SCORE_SCALE>},
    {"SCORE_DESTRUCTION_SCALE", ScoringValue<SCORE_DESTRUCTION_SCALE>},
    {"SCORE_ROBOTMODE", ScoringValue<SCORE_ROBOTMODE>},
    {"SCORE_ROBOTMODE_DAMAGE", ScoringValue<SCORE_ROBOTMODE_DAMAGE>},
    {"SCORE_VEHICLEMODE", ScoringValue<SCORE_VEHICLEMODE>},
    {"SCORE_VEHICLEMODE_DAMAGE", ScoringValue<SCORE_VEHICLEMODE_DAMAGE>},
    {"SCORE_SPEEDY", ScoringValue<SCORE_SPEEDY>},
    {"SCORE_JUMP", ScoringValue<SCORE_JUMP>},
    {"SCORE_SLIDE", ScoringValue<SCORE_SLIDE>},
    {"SCORE_THROWN", ScoringValue<SCORE_THROWN>},
    {"ENDRESPONSESCORING", ScoringEnd},
    {nullptr, nullptr},
};

// ---- OBJECTSKIN -----------------------------------------------------------------------

void SkinModel(VxFPar* p, void*) {
    const char* word = NextWord(p);
    // Copied before the distance is read, for the same reason as in VehicleLine.
    char name[VX_FPAR_NAME_SIZE] = {};
    std::snprintf(name, sizeof name, "%s", word);
    bool has = false;
    f32 distance = ConfigNextFloat(p, &has);
    if (!std::isfinite(distance)) {
        ConfigWarn(p, "MODEL %s: switch distance %g ignored", name, (double)distance);
        return;
    }
    if (g_skin && name[0]) g_skin->Add(name, distance);
}
void SkinEnd(VxFPar* p, void*) {
    g_skin = nullptr;
    VxFParPopCommands(p);
}

const VxFParCmd kSkinTable[] = {{"MODEL", SkinModel}, {"ENDSKIN", SkinEnd}, {nullptr, nullptr}};

}  // namespace

s32 ObjectSkinKindOf(const char* name) {
    if (!name) return OBJECT_SKIN_KINDS;
    for (s32 i = 0; i < OBJECT_SKIN_KINDS; ++i)
        if (VxStrICmp(name, g_objectSkinNames[i]) == 0) return i;
    // One past the last kind, which ObjectSkinGet turns into null.
    return OBJECT_SKIN_KINDS;
}

s32 WeaponComponentKindOf(const char* name) {
    if (!name) return -1;
    for (s32 i = 0; i < WEAPON_COMPONENT_KINDS; ++i)
        if (VxStrICmp(name, g_weaponComponentNames[i]) == 0) return i;
    return -1;
}

u32 DriveAIFlagOf(const char* name) {
    if (!name) return 1;
    for (u32 i = 0; i < DRIVE_AI_FLAG_NAMES; ++i)
        if (VxStrICmp(name, g_driveAIFlagNames[i]) == 0) return 1u << i;
    // An unknown name gives the default bit, so a misspelt flag adds nothing to a record that
    // starts at 1.
    return 1;
}

LodModelSet* ObjectSkinGet(s32 kind) { return kind >= 0 && kind < OBJECT_SKIN_KINDS ? &g_skins[kind] : nullptr; }

void ObjectSkinClear() {
    for (LodModelSet& s : g_skins) s.Clear();
    g_skin = nullptr;
}

VehicleLevel* VehicleLevelGet(int table, s32 level) {
    if (table < 0 || table > 1 || level < 0 || level >= VEH_LEVELS) return nullptr;
    // Levels 5 to 9 share one record: game level 7 gives index 4, read from file level 5. Level 10
    // keeps its own record.
    if (level >= 5 && level <= 9) level = 4;
    return &g_levels[table][level];
}

VehicleLevel* ResponseLevelGet(s32 level) { return VehicleLevelGet(VEH_TABLE_RESPONSE, level); }
VehicleLevel* TrafficLevelGet(s32 level) { return VehicleLevelGet(VEH_TABLE_TRAFFIC, level); }
VehicleLevel* ResponseLevelForMeter() { return ResponseLevelGet(g_gameState.gabi.GetLevel()); }
VehicleLevel* TrafficLevelForMeter() { return TrafficLevelGet(g_gameState.gabi.GetLevel()); }

// Drops the pointers without freeing the records, which belong to the level heap. g_level is reset
// too, so that no later row writes to a level left open.
void VehicleLevelsClear() {
    for (auto& table : g_levels)
        for (VehicleLevel& l : table) l = VehicleLevel();
    g_level = nullptr;
}

void VehConfigSetPatrolSink(PatrolConfigSink sink) { g_patrolSink = sink; }
const PatrolConfig* VehConfigLastPatrol() { return &g_patrol; }

void VehConfigPatrol(VxFPar* p, void*) {
    // The draw range starts at the response and traffic blocks' 150, not at
    // whatever the block before left.
    g_patrol = PatrolConfig();
    ScorePointsDefaults(&g_patrol.score);
    CopyName(p, g_patrol.name, NextWord(p), "PATROL name");
    PatrolConfig& c = g_patrol;
    PointFieldsAt(&c.driveType, &c.aiFlags, &c.maxVelocity, &c.spawnDelay, &c.physicsRange, &c.drawRange,
                  &c.trackerHeight, &c.chase, &c.weapon, &c.damage);
    // Cleared so the pointers do not stay aimed at the vehicle record of an earlier block.
    g_rangeMin = g_rangeMax = nullptr;
    g_damaged = false;
    VxFParPushCommands(p, kPatrolTable);
}

void VehConfigResponseLevel(VxFPar* p, void*) {
    LevelStart(p, VEH_TABLE_RESPONSE, "RESPONSELEVEL", kResponseLevelTable);
}

void VehConfigTrafficLevel(VxFPar* p, void*) { LevelStart(p, VEH_TABLE_TRAFFIC, "TRAFFICLEVEL", kTrafficLevelTable); }

void VehConfigResponseScoring(VxFPar* p, void*) { VxFParPushCommands(p, kScoringTable); }

void VehConfigObjectSkin(VxFPar* p, void*) {
    const s32 kind = ObjectSkinKindOf(NextWord(p));
    g_skin = ObjectSkinGet(kind);
    // A repeated block for a kind replaces its models; without this they would be added to the
    // earlier ones.
    if (g_skin) g_skin->Clear();
    VxFParPushCommands(p, kSkinTable);
}

// Until this has run, the LevelLocal table does not have these readers for the five keywords.
void VehConfigRegisterReaders() {
    ConfigSetReader(CONFIG_READERS_LEVEL_LOCAL, "PATROL", VehConfigPatrol);
    ConfigSetReader(CONFIG_READERS_LEVEL_LOCAL, "RESPONSELEVEL", VehConfigResponseLevel);
    ConfigSetReader(CONFIG_READERS_LEVEL_LOCAL, "RESPONSESCORING", VehConfigResponseScoring);
    ConfigSetReader(CONFIG_READERS_LEVEL_LOCAL, "TRAFFICLEVEL", VehConfigTrafficLevel);
    ConfigSetReader(CONFIG_READERS_LEVEL_LOCAL, "OBJECTSKIN", VehConfigObjectSkin);
}
