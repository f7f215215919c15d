// vehconfigwriter: the LevelLocal vehicle blocks written from their records
// (see vehconfigwriter.h).
#include "game/vehicles/base/vehconfigwriter.h"

#include <cstdio>
#include <string>

#include "game/vehicles/base/ddrivetype.h"

namespace {

// Turns vehicle, scoring and skin records into keyword blocks on a ConfigTextWriter. Each public
// function opens a block, writes its fields in a fixed order, and closes it with the block's own
// end keyword. The patrol and level writers share the file-local helpers for AI flags and the
// nested chase, score, damage and weapon blocks. Numbers pass through two formatters; the float
// one prints nine significant digits, enough for a 32-bit float to read back to the same value.
std::string F(f32 v) {
    char b[48];
    std::snprintf(b, sizeof b, "%.9g", (double)v);
    return b;
}
// The 64-bit parameter holds signed and unsigned 32-bit fields alike, so a u32 of 4294967295
// prints as itself and not as -1.
std::string I(s64 v) { return std::to_string(v); }

// The sign is tested before the table is indexed; a negative type or a null table entry gives the
// fallback name, so the TYPE line still has a word.
const char* TypeName(s32 type) {
    return type >= 0 && type <= (s32)DDRIVETYPE_COUNT && g_dDriveTypeNames[type] ? g_dDriveTypeNames[type]
                                                                                 : "DDRIVETYPE_NONE_OF_THEM";
}

// Writes one line per set bit, lowest first: flags 0x5 give the names at 0 and 2, and 0 gives no
// line. Bits from DRIVE_AI_FLAG_NAMES up are dropped.
void AIFlags(ConfigTextWriter* w, u32 flags) {
    for (u32 i = 0; i < DRIVE_AI_FLAG_NAMES; ++i)
        if (flags & (1u << i)) w->Line({"DDRIVEAIFLAG", g_driveAIFlagNames[i]});
}

void Chase(ConfigTextWriter* w, const ChaseRecord& c) {
    w->Begin({"CHASE"})
        .Line({"RANGEON", I(c.rangeOn)})
        .Line({"RANGEOFF", I(c.rangeOff)})
        .Line({"ABORTENERGY", I(c.abortEnergy)})
        .Line({"MINTIME", I(c.minTime)})
        .Line({"MAXTIME", I(c.maxTime)})
        .Line({"SPDLOSS", I(c.spdLoss)})
        .End("ENDCHASE");
}

// A kind outside the name table is written as NONE. A round count of 0xFFFF comes out as 0, so the
// text does not tell it from a real 0.
void Weapon(ConfigTextWriter* w, const WeaponComponent& c) {
    w->Begin({"WEAPONCOMPONENT"})
        .Line({"TYPE", c.kind >= 0 && c.kind < WEAPON_COMPONENT_KINDS ? g_weaponComponentNames[c.kind] : "NONE"})
        .Line({"RELOADTIME", F(c.reloadTime)})
        .Line({"NUMROUNDS", I(c.rounds == 0xFFFF ? 0 : c.rounds)})
        .End("ENDWEAPONCOMPONENT");
}

void Damage(ConfigTextWriter* w, const DamageModel& d) {
    // Each keyword is paired with its class and the value fetched by that class, so row order sets
    // only the order of the lines.
    static const struct {
        const char* keyword;
        int cls;
    } kScalars[] = {
        {"IMPACTSCALAR_THROWN", IMPACTSCALAR_THROWN},           {"IMPACTSCALAR_COLLISION", IMPACTSCALAR_COLLISION},
        {"IMPACTSCALAR_MELEENORMAL", IMPACTSCALAR_MELEENORMAL}, {"IMPACTSCALAR_MELEECOMBO", IMPACTSCALAR_MELEECOMBO},
        {"IMPACTSCALAR_MELEESLAM", IMPACTSCALAR_MELEESLAM},     {"IMPACTSCALAR_MELEEWEAPON", IMPACTSCALAR_MELEEWEAPON},
        {"IMPACTSCALAR_PROJECTILE", IMPACTSCALAR_PROJECTILE},   {"IMPACTSCALAR_MISSILE", IMPACTSCALAR_MISSILE},
        {"IMPACTSCALAR_ARMOURP", IMPACTSCALAR_ARMOURP},         {"IMPACTSCALAR_SPECIAL", IMPACTSCALAR_SPECIAL},
    };
    w->Begin({"DAMAGEMODEL"}).Line({"ENERGY", F(d.energy)});
    for (const auto& s : kScalars) w->Line({s.keyword, F(d.scalars.Scale(s.cls))});
    w->End("ENDDAMAGEMODEL");
}

// Here SCOREPOINTS opens a block marked OWN; a traffic level uses the same keyword for a single
// line with a number.
void Score(ConfigTextWriter* w, const ScorePoints& s) {
    w->Begin({"SCOREPOINTS", "OWN"})
        .Line({"Pickup", I(s.pickup)})
        .Line({"Destroy", I(s.destroy)})
        .Line({"ThrowDist", I(s.throwDist)})
        .Line({"AttackScale", I(s.attackScale)})
        .Line({"Health", I(s.health)})
        .End("EndScorePoints");
}

}  // namespace

void PatrolBlockWrite(ConfigTextWriter* w, const PatrolConfig& c) {
    w->Begin({"PATROL", c.name}).Line({"SPLINE", c.spline}).Line({"TYPE", TypeName(c.driveType)});
    // The flag lines go through the writer itself, so the chain of calls stops here and starts
    // again after them.
    AIFlags(w, c.aiFlags);
    w->Line({"MAXVELOCITY", F(c.maxVelocity)})
        .Line({"SPAWNDELAY", F(c.spawnDelay)})
        .Line({"SPLINESTARTPOS", F(c.splineStart)})
        .Line({"PHYSICSRANGE", F(c.physicsRange)})
        .Line({"DRAWRANGE", F(c.drawRange)})
        .Line({"TRACKERHEIGHTOFFSET", F(c.trackerHeight)});
    Chase(w, c.chase);
    Score(w, c.score);
    Damage(w, c.damage);
    Weapon(w, c.weapon);
    w->End("ENDPATROL");
}

void VehicleLevelBlockWrite(ConfigTextWriter* w, int table, s32 n, u32 limit,
                            const std::vector<VehicleConfigLine>& vehicles, s32 word) {
    // Any table value other than VEH_TABLE_TRAFFIC writes a response level.
    const bool traffic = table == VEH_TABLE_TRAFFIC;
    w->Begin({traffic ? "TRAFFICLEVEL" : "RESPONSELEVEL", I(n)});
    // A word of 0 writes no line, and a response level ignores the word altogether.
    if (traffic && word) w->Line({"SCOREPOINTS", I(word)});
    for (const VehicleConfigLine& line : vehicles) {
        const VehicleConfig& c = line.config;
        // The count goes on the opening line: three copies make one block with a 3, not three
        // blocks.
        w->Begin({traffic ? "TRAFFICVEHICLE" : "RESPONSEVEHICLE", c.name, I(line.count)})
            .Line({"TYPE", TypeName(c.driveType)});
        AIFlags(w, c.aiFlags);
        w->Line({"MAXVELOCITY", F(c.maxVelocity)})
            .Line({"SPAWNDELAY", F(c.spawnDelay)})
            .Line({"SPAWNRANGEMIN", F(c.spawnRangeMin)})
            .Line({"SPAWNRANGEMAX", F(c.spawnRangeMax)})
            .Line({"PHYSICSRANGE", F(c.physicsRange)})
            .Line({"DRAWRANGE", F(c.drawRange)});
        // Tracker height is written for response vehicles only and the score block for traffic
        // only; a value set in the other kind's record does not reach the text.
        if (!traffic) w->Line({"TRACKERHEIGHTOFFSET", F(c.trackerHeight)});
        Chase(w, c.chase);
        if (traffic) Score(w, c.score);
        Damage(w, c.damage);
        Weapon(w, c.weapon);
        w->End(traffic ? "ENDTRAFFICVEHICLE" : "ENDRESPONSEVEHICLE");
    }
    if (limit) w->Line({"LIMITACTIVE", I(limit)});
    w->End(traffic ? "ENDTRAFFICLEVEL" : "ENDRESPONSELEVEL");
}

void ResponseScoringBlockWrite(ConfigTextWriter* w, const f32 values[11]) {
    // Names pair with values by index, so values[3] is written as SCORE_ROBOTMODE; reordering
    // either side alone would mislabel the numbers.
    static const char* const kNames[11] = {"SCORE_RANGE",      "SCORE_SCALE",           "SCORE_DESTRUCTION_SCALE",
                                           "SCORE_ROBOTMODE",  "SCORE_ROBOTMODE_DAMAGE", "SCORE_VEHICLEMODE",
                                           "SCORE_VEHICLEMODE_DAMAGE", "SCORE_SPEEDY",   "SCORE_SLIDE",
                                           "SCORE_JUMP",       "SCORE_THROWN"};
    w->Begin({"RESPONSESCORING"});
    for (int i = 0; i < 11; ++i) w->Line({kNames[i], F(values[i])});
    w->End("ENDRESPONSESCORING");
}

// Models keep the vector's order, and an empty vector leaves just the opening and closing lines.
// The end keyword is ENDSKIN, not the opening word with END before it.
void ObjectSkinBlockWrite(ConfigTextWriter* w, const char* kind, const std::vector<ObjectSkinModel>& models) {
    w->Begin({"OBJECTSKIN", kind});
    for (const ObjectSkinModel& m : models) w->Line({"MODEL", m.name, F(m.distance)});
    w->End("ENDSKIN");
}
