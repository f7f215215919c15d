// Game character definitions.
//
// A CREATURE block of the main configuration file (or of a creature include
// file) makes one CharacterDef: a record from the game's heap cursor,
// cleared, given its defaults and appended to the CharacterDefTable (at most
// 150, in file order, so defIndex follows the file). Its lines set the
// senses, tuning, abilities, weapons, sounds and effects; TRANSFORMINGBODYPART
// lines name arm parts whose own files are read at ENDCREATURE, each adding
// a further definition. ENDCREATURE binds the definition's 151 animation
// slots to its AnimSet by group name (the "_standard" form of the death and
// recoil slots wins over the plain one), and each bound group remembers the
// slot that plays it. Names live once each in a 4096-byte pool.
//
// The block tables are exposed (CreatureBlockTable) so that the game's
// configuration reader can hand its CREATURE rows to CreatureBlockRead.
// Unknown words change nothing; a line that would pass a fixed capacity
// (skid records, pickup spawns, combo names, body parts, the name pool, the
// 150 definitions) is left out with a warning.
#include "chardef/characterdef.h"

#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "chardef/charbase.h"
#include "chardef/charbasewriter.h"
#include "chardef/chargameint.h"
#include "pc/audio.h"
#include "vx2api/vxcore/vxerror.h"
#include "vx2api/vxcore/vxstr.h"
#include "vx2api/vxmath/vxrand.h"
#include "vx2api/vxmath/vxtrig.h"

using namespace chargame;

namespace {

// The position of a name is its slot number, so the order has to agree with the ANIM_SLOT_
// constants. CharacterAnimBind also counts on each "_standard" name standing directly after its
// plain form, as death1 at 29 and death1_standard at 30. A list shorter than CHARACTER_ANIM_SLOTS
// would end in null pointers, which the name searches do not test for.
const char* const kSlotNames[CHARACTER_ANIM_SLOTS] = {
    "none", "idle", "combat_idle", "walk", "run", "strafe_idle", "strafe_turn_left", "strafe_turn_right",
    "strafe_shoot", "strafe_n", "strafe_e", "strafe_s", "strafe_w", "strafe_dodge_n", "strafe_dodge_s",
    "block", "blockcounter", "blockrecoil1", "blockrecoil2", "punchcombo1", "punchcombo2a", "punchcombo2b",
    "punchcombo3a", "punchcombo3b", "punchcombo3c", "punchcombo3d", "closingattack1", "closingattack2",
    "closingattackstumble", "death1", "death1_standard", "death1_alternate", "quickturn", "recoil1",
    "recoil1_standard", "recoil1_alternate", "recoil2", "recoil2_standard", "recoil2_alternate",
    "recoilveryhard", "recoilveryhard_standard", "recoilveryhard_alternate", "recoilhitwall",
    "recoilhitwall_standard", "recoilhitwall_alternate", "kick1", "kick1tocombo2a", "blockpickupstart",
    "blockpickup", "blockpickupfail", "blockidle", "blockwalk", "blockthrow", "blockdrop",
    "smallpickupstart", "smallpickup", "smallpickupfail", "smallidle", "smallwalk", "smallthrow",
    "smalldrop", "polepickupstart", "polepickup", "polepickupfail", "poleidle", "polewalk", "polethrow",
    "poledrop", "poleattack", "transformintovehicle", "transformoutofvehicle", "vehicleidle",
    "pickupanything", "pickupanythingfail", "pickupanythingpole", "pickupanythingblock",
    "digundergrounddivein", "digundergroundfail", "digundergroundsuccess", "digundergroundjumpout",
    "digundergroundwalk", "digundergroundidle", "idleshootleft", "idleshootright", "chargeweaponstart",
    "chargeweaponcycle", "chargeweaponfire", "pickedup_struggle", "pickedup_thrown", "pickedup_land",
    "pickedup_getdown", "pickedup_getdownland", "offwalljump", "offwallland", "offwallfall",
    "offwallquickdrop", "climb_attach", "climb_idle", "climb_up", "climb_down", "climb_left", "climb_right",
    "jump_on_roof", "jump_launch", "jump_cycle", "jump_land", "jump_slam", "jump_slam_land",
    "jump_slam_fall", "arm_to_weapon", "weapon_to_arm", "flybackinair", "flybackhitfloor", "flybackdie",
    "flybackrecover", "flybackintorecover", "flybackgetup", "flybackplayerland", "transformfall",
    "transformland", "transformskid", "PickedUpByDroneGrab", "PickedUpByDroneFail", "PickedUpByDroneLifting",
    "PickedUpByDroneBeingLifted", "Electrocuted", "ReeledIn", "Electric_Start", "Electric_Main",
    "Electric_End", "specialmove_block", "specialmove_block_idle", "specialmove_block_counter",
    "spin_hook_start", "spin_hook_idle", "spin_hook_walk", "charge_idle", "charge_run", "sonic_charge",
    "sonic_release", "sonic_recover", "specialpickup_start", "specialpickup_lift", "specialpickup_fail",
    "special_flame", "strafejump_enter", "strafejump_fall", "strafejump_land", "weapons_up", "weapons_fire",
    "weapons_down",
};

// One ENABLEABILITY word and the bit it sets. The two words of flags have separate bit spaces, so
// the same bit value can appear once with word 0 and once with word 1: Walk and
// BlockWithoutCounter are both 0x1.
struct Ability {
    const char* name;
    u32 bit;
    int word;  // 0 abilities, 1 abilities2
};
// CmdEnableAbility searches this table to set bits and CreatureBlockText walks it to write them
// out, so a new row is enough for both directions. Bits 0x80000 and 0x100000 of the second word
// are taken already: CmdAnimControl uses them for running after a jump or a fall.
const Ability kAbilities[] = {
    {"Walk", 0x1, 0},
    {"Run", 0x2, 0},
    {"PickupPole", 0x4, 0},
    {"PickupBlock", 0x8, 0},
    {"PickupSmall", 0x10, 0},
    {"Block", 0x20, 0},
    {"Transform", 0x40, 0},
    {"Kick", 0x80, 0},
    {"Punch", 0x100, 0},
    {"Shoot", 0x200, 0},
    {"Strafe", 0x400, 0},
    {"StrafeDodge", 0x800, 0},
    {"StrafeTurn", 0x1000, 0},
    {"Dodge", 0x2000, 0},
    {"Jump", 0x4000, 0},
    {"JumpSlam", 0x8000, 0},
    {"DoubleJump", 0x10000, 0},
    {"StrafeJump", 0x20000, 0},
    {"Fall", 0x40000, 0},
    {"Climb", 0x80000, 0},
    {"ClimbOver", 0x100000, 0},
    {"KickToPunch", 0x200000, 0},
    {"RapidBlockAttack", 0x400000, 0},
    {"ChargeUpWeapons", 0x1000000, 0},
    {"IdleShootAnims", 0x2000000, 0},
    {"PickedUp", 0x4000000, 0},
    {"FlyBack", 0x8000000, 0},
    {"LockWaist", 0x10000000, 0},
    {"PreventRecoil", 0x20000000, 0},
    {"TransformSkid", 0x40000000, 0},
    {"FlyBackLandOnFeet", 0x80000000, 0},
    {"BlockWithoutCounter", 0x1, 1},
    {"CanBeDronePickedUp", 0x2, 1},
    {"CanFlyBackCounter", 0x4, 1},
    {"HasFlyBackIntoRecover", 0x8, 1},
    {"CanBeElectrocuted", 0x10, 1},
    {"CanBeReeledIn", 0x20, 1},
    {"CanElectrocute", 0x40, 1},
    {"CanReelIn", 0x80, 1},
    {"SpecialFlail", 0x100, 1},
    {"SpecialThrow", 0x200, 1},
    {"SpecialBlock", 0x400, 1},
    {"SpecialSapEnergy", 0x800, 1},
    {"SpecialPickup", 0x1000, 1},
    {"SpecialFlameAttack", 0x2000, 1},
    {"SpecialDraxmoorFlame", 0x4000, 1},
    {"SpecialCharge", 0x8000, 1},
    {"SpecialShootLikeAMadMan", 0x10000, 1},
    {"SpecialSonicBoom", 0x20000, 1},
    {"TransformVehicleLand", 0x40000, 1},
};

// The impact classes in index order.
const char* const kImpactNames[CHARACTER_IMPACT_CLASSES] = {
    "IMPACT_INVALID",
    "IMPACT_COLLISION_MIN", "IMPACT_COLLISION_MED", "IMPACT_COLLISION_MAX",
    "IMPACT_THROWNCOLLISION_MIN", "IMPACT_THROWNCOLLISION_MED", "IMPACT_THROWNCOLLISION_MAX",
    "IMPACT_EXPLOSION_MIN", "IMPACT_EXPLOSION_MED", "IMPACT_EXPLOSION_MAX",
    "IMPACT_PROJECTILE_SHILKA",
    "IMPACT_PROJECTILE_MIN", "IMPACT_PROJECTILE_MED", "IMPACT_PROJECTILE_MAX",
    "IMPACT_PROJECTILE_CORVATHBOSS",
    "IMPACT_ARMOURPENETRATING_MIN", "IMPACT_ARMOURPENETRATING_MED", "IMPACT_ARMOURPENETRATING_MAX",
    "IMPACT_MISSILE_MIN", "IMPACT_MISSILE_MED", "IMPACT_MISSILE_MAX",
    "IMPACT_MELEENORMAL_MIN", "IMPACT_MELEENORMAL_MED", "IMPACT_MELEENORMAL_MAX",
    "IMPACT_MELEECOMBO_MIN", "IMPACT_MELEECOMBO_MED", "IMPACT_MELEECOMBO_MAX",
    "IMPACT_MELEEWEAPON_MIN", "IMPACT_MELEEWEAPON_MED", "IMPACT_MELEEWEAPON_MAX",
    "IMPACT_MELEESLAM_MIN", "IMPACT_MELEESLAM_MED", "IMPACT_MELEESLAM_MAX",
    "IMPACT_RUNOVERCOLLISION_MIN", "IMPACT_RUNOVERCOLLISION_MED", "IMPACT_RUNOVERCOLLISION_MAX",
    "IMPACT_SPECIAL", "IMPACT_SHOCKWAVE", "IMPACT_CREATURETHROWN",
};

// Default push-away speed and lift per impact class.
const ImpactVelocity kImpactDefaults[CHARACTER_IMPACT_CLASSES] = {
    {0, 0},
    {0, 0}, {0, 0}, {0, 0},
    {7.5f, 0.2f}, {10, 0.2f}, {12.5f, 0.2f},
    {5, 0.2f}, {10, 0.2f}, {15, 0.2f},
    {0, 0.2f},
    {0, 0.2f}, {0, 0.2f}, {0, 0.2f},
    {0, 0.2f},
    {0, 0}, {0, 0}, {0, 0},
    {0, 0.2f}, {0, 0.2f}, {5, 0.2f},
    {5, 0.2f}, {7.5f, 0.2f}, {10, 0.2f},
    {7.5f, 0.2f}, {10, 0.3f}, {15, 0.4f},
    {5, 0.2f}, {10, 0.2f}, {15, 0.2f},
    {5, 0.2f}, {10, 0.3f}, {15, 0.4f},
    {5, 0.2f}, {10, 0.3f}, {15, 0.4f},
    {0, 0}, {0, 0}, {0, 0},
};

// Miles per hour to metres per second, with a mile taken as 1609 metres: 25 mph becomes about
// 11.17 m/s. CreatureBlockText divides by the same constant, so a written speed reads back as it
// was.
constexpr f32 kMphToMetres = 0.44694445f;  // 1609 / 3600
// These are in miles per hour, like the words of RECOILRUNOVERVELOCITIES; CharacterDefSetDefaults
// converts them while storing, so 15 is kept as about 6.70.
const f32 kRunOverDefaults[CHARACTER_RECOIL_TYPES] = {0.0f, 15.0f, 25.0f, 40.0f, 200.0f};

// Projectile type words of WEAPONTYPE: type, feedback kind (0 none), shot
// scale (0 none).
struct WeaponWord {
    const char* word;
    // Two words may share a type, as WL_Artillery and WL_Missile do with 15. WeaponWordOf then
    // gives back the first of them.
    s32 type;
    // A zero here, or in the shot scale, leaves the slot's present value alone instead of storing
    // 0.
    s32 feedback;
    f32 shotScale;
};
const WeaponWord kWeaponWords[] = {
    {"MISSILE", 2, 3, 0}, {"MISSILEWL", 4, 0, 0.5f}, {"MISSILELARGE", 3, 5, 0},
    {"WEXBOLTMACHINEGUN", 21, 4, 0}, {"WEXBOLTPLASMA", 22, 3, 0}, {"MURKANSTAR", 23, 4, 0},
    {"MURKANDISK", 24, 3, 0}, {"LASERBOLT", 6, 4, 0}, {"LASERX2", 7, 3, 0}, {"ENEMYLASERBOLT", 8, 3, 0},
    {"MISSILE2", 9, 3, 0.5f}, {"DroneMigFlame", 67, 0, 0.5f}, {"DraxmoorFlame", 68, 0, 0.5f},
    {"MORTARSHELL", 19, 0, 0}, {"SENTRAXPRIMARY", 27, 3, 0}, {"SENTRAXSECONDARY", 28, 3, 0},
    {"HACKMAWPRIMARY", 29, 0, 0}, {"HACKMAWSECONDARY", 30, 0, 0}, {"GRUNDELPRIMARY", 31, 0, 0},
    {"GRUNDELSECONDARY", 32, 0, 0}, {"TAMBERPRIMARY", 33, 4, 0}, {"TAMBERSECONDARY", 34, 3, 0},
    {"DRAXMOORPRIMARY", 35, 4, 0}, {"DRAXMOORSECONDARY", 36, 3, 0}, {"ALDRIXPRIMARY", 39, 4, 0},
    {"ALDRIXSECONDARY", 40, 3, 0}, {"VELKRYSPRIMARY", 41, 4, 0}, {"VELKRYSSECONDARY", 42, 3, 0},
    {"CORVATHPRIMARY", 45, 4, 0}, {"CORVATHSECONDARY", 46, 3, 0}, {"QuillaxPrimary", 47, 8, 0},
    {"QuillaxSecondary", 48, 4, 0}, {"DroneForkliftPrimary", 49, 0, 0}, {"DroneForkliftSecondary", 50, 0, 0},
    {"DroneDefaultPrimary", 51, 0, 0}, {"DroneDefaultSecondary", 52, 0, 0}, {"DroneTowTruckPrimary", 53, 0, 0},
    {"DroneTowTruckSecondary", 54, 0, 0}, {"DronePickupTruckPrimary", 55, 0, 0},
    {"DronePickupTruckSecondary", 56, 0, 0}, {"DroneArmoredCarPrimary", 57, 0, 0},
    {"DroneArmoredCarSecondary", 58, 0, 0}, {"DroneCementMixerPrimary", 59, 0, 0},
    {"DroneCementMixerSecondary", 60, 0, 0}, {"DroneMigJetPrimary", 61, 0, 0}, {"DroneMigJetSecondary", 62, 0, 0},
    {"DroneVyriumPrimary", 63, 0, 0}, {"DroneVyriumSecondary", 64, 0, 0}, {"WL_Artillery", 15, 0, 0},
    {"WL_Missile", 15, 0, 0},
};

// A TRANSFORMINGBODYPART line kept until ENDCREATURE. Its file holds a CREATURE block of its own,
// and reading that moves g_m.def to a new definition, so it has to wait until the owner's lines
// are finished.
struct PendingBodyPart {
    char fileName[BODY_PART_NAME];
    s32 parameter;
    s32 ints[BODY_PART_INTS];
    s32 intCount;
    s32 arm;
    s32 attackClass;
    u8 vehicleWeapon;
};

// The reader's whole state: one block is read at a time and the handlers find its definition
// through def. The name pool lives here too, so the name pointers in the definitions point into
// this object.
struct Module {
    CharacterDefTable* table;
    CharacterDef* def;                      // the definition being read
    char pool[CHARACTER_NAME_POOL];
    int poolUsed;
    PendingBodyPart pending[CHARACTER_PENDING_PARTS];
    int pendingCount;
    CharacterDef* pendingOwner;
    // While set, CreatureBlockRead keeps the pending list and CmdEndCreature does not start on
    // body parts again, so a part file read from LoadBodyParts cannot clear or restart the list
    // being walked.
    bool reentry;                           // part files are being read
};
Module g_m;

// A null on either side compares as different, so handlers can pass the result of Word straight in
// and a missing word simply matches nothing.
bool Is(const char* a, const char* b) { return a && b && VxStrICmp(a, b) == 0; }

CharacterDef* Def() { return g_m.def; }

// ---- field rows: CREATURE keywords and ANIMCONTROL sub-keywords that
// set one float.
struct FloatRow {
    // The keyword is both what the reader matches and what CreatureBlockText writes. The offset
    // must be that of an f32 member, because FieldAt reinterprets the bytes there without a check.
    const char* keyword;
    size_t offset;
};
#define CD_FIELD(f) offsetof(CharacterDef, f)
// A keyword needs a row here and a CmdFloatField row in kCreatureTable. With only the table row
// the handler would find no field and leave the value unread; with only this row the text writer
// would emit a line that no handler picks up.
const FloatRow kFloatRows[] = {
    {"DRAWDIST", CD_FIELD(drawDistance)}, {"MASS", CD_FIELD(mass)}, {"SCALE", CD_FIELD(scale)},
    {"YOFFSET", CD_FIELD(yOffset)}, {"DIEWAIT", CD_FIELD(dieWait)}, {"JUMPPOWER", CD_FIELD(jumpPower)},
    {"JUMPMOVEMENTSCALE", CD_FIELD(jumpMovementScale)}, {"FALLMOVEMENTSCALE", CD_FIELD(fallMovementScale)},
    {"FALLENTRYHEIGHTOFFSET", CD_FIELD(fallEntryHeightOffset)}, {"SPEEDSTREAK", CD_FIELD(speedStreak)},
    {"FLYBACKFORCE", CD_FIELD(flyBackForce)}, {"FLYBACKUPFORCE", CD_FIELD(flyBackUpForce)},
    {"DEATHVFXTIME", CD_FIELD(deathVfxTime)},
};
// Sub-keywords that need no treatment beyond storing the float. Those that clamp, drop a sign or
// set a flag have their own branches in CmdAnimControl and their own lines in CreatureBlockText.
const FloatRow kAnimControlFloats[] = {
    {"WalkSpeed", CD_FIELD(walkSpeed)}, {"RunSpeed", CD_FIELD(runSpeed)},
    {"SpecialChargeSpeed", CD_FIELD(specialChargeSpeed)}, {"SpecialFlailSpeed", CD_FIELD(specialFlailSpeed)},
    {"StrafeForwardSpeed", CD_FIELD(strafeForwardSpeed)}, {"PickupPoleSpeed", CD_FIELD(pickupPoleSpeed)},
    {"PickupBlockSpeed", CD_FIELD(pickupBlockSpeed)}, {"PickupSmallSpeed", CD_FIELD(pickupSmallSpeed)},
    {"TransformToRobotTime", CD_FIELD(transformToRobotTime)},
    {"TransformToVehicleTime", CD_FIELD(transformToVehicleTime)},
    {"RobotToVehicleJumpTime", CD_FIELD(robotToVehicleJumpTime)},
    {"RobotToVehicleJumpVelocity", CD_FIELD(robotToVehicleJumpVelocity)},
    {"VehicleToRobotJumptime", CD_FIELD(vehicleToRobotJumpTime)},
    {"VehicleToRobotJumpVelocity", CD_FIELD(vehicleToRobotJumpVelocity)},
    {"BlockCycleTime", CD_FIELD(blockCycleTime)}, {"RecoilHitWallEndFrame", CD_FIELD(recoilHitWallEndFrame)},
    {"RecoilInterruptFrame", CD_FIELD(recoilInterruptFrame)},
    {"HitWallInterruptFrame", CD_FIELD(hitWallInterruptFrame)}, {"PickedUpStart", CD_FIELD(pickedUpStart)},
    {"PickedUpEnd", CD_FIELD(pickedUpEnd)}, {"RunAfterJumpingTime", CD_FIELD(runAfterJumpingTime)},
    {"RunAfterFallingTime", CD_FIELD(runAfterFallingTime)}, {"JumpSlamEnableTime", CD_FIELD(jumpSlamEnableTime)},
    {"JumpSlamDisableTime", CD_FIELD(jumpSlamDisableTime)}, {"JumpSlamGravityScale", CD_FIELD(jumpSlamGravityScale)},
    {"ClimbSpeedUp", CD_FIELD(climbSpeedUp)}, {"ClimbSpeedDown", CD_FIELD(climbSpeedDown)},
    {"ClimbSpeedLateral", CD_FIELD(climbSpeedLateral)}, {"ClimbSpeedJumpUp", CD_FIELD(climbSpeedJumpUp)},
    {"ClimbSpeedJumpIn", CD_FIELD(climbSpeedJumpIn)}, {"HitWallCheckLength", CD_FIELD(hitWallCheckLength)},
    {"ThrowScale", CD_FIELD(throwScale)}, {"RecoilTimer", CD_FIELD(recoilTimer)},
    {"BlockChance", CD_FIELD(blockChance)},
};
#undef CD_FIELD

f32& FieldAt(CharacterDef* d, size_t offset) { return *reinterpret_cast<f32*>(reinterpret_cast<u8*>(d) + offset); }

void ReadVec(VxFPar* p, VxVec4* v) {
    v->x = Float(p);
    v->y = Float(p);
    v->z = Float(p);
    v->w = 1.0f;
}

// VFX_NONE is both the "no effect" answer and the exclusive upper bound, so a missing name, a
// missing hook and an index out of range all end as the same value, which CmdComboName tests for.
int VfxIndex(const char* name) {
    const CharGameHooks& h = Hooks();
    if (!name || !h.vfxRemapIndex) return VFX_NONE;
    const int i = h.vfxRemapIndex(name);
    return i >= 0 && i < VFX_NONE ? i : VFX_NONE;
}

// ---- handlers of the CREATURE table

void CmdInclude(VxFPar* p, void*) {
    const char* w = Word(p);
    if (!w) return;
    char name[VX_FPAR_NAME_SIZE];
    VxStrNCpy(name, w, sizeof name);
    if (!NameInside(name, "creature INCLUDE")) return;
    // The included file is read with the command tables in force at this level, so its lines act
    // on the definition now being read, as if they stood in the block itself. IncludeCreature
    // differs: it reads whole files of CREATURE blocks.
    const VxFParCmd* top = p->level >= 0 ? p->tables[p->level] : nullptr;
    const VxFParCmd* second = p->level >= 0 ? p->tables2[p->level] : nullptr;
    if (!ReadFileWith(p, name, top, second)) VX_WARNING("creature include \"%.64s\" not found", name);
}

void CmdCharacter(VxFPar* p, void*) {
    const char* w = Word(p);
    if (Def() && w) {
        Def()->name = CharacterNameIntern(w);
        Def()->animSet = nullptr;
    }
    // The body is skipped even when there is no definition or no name; otherwise its lines would
    // be taken for CREATURE keywords. Without an ENDCHARACTER the loop runs until the input has no
    // more lines.
    while (VxFParGetLine(p)) {
        const char* first = Word(p);
        if (first && Is(first, "ENDCHARACTER")) return;
    }
}

void CmdAnimControl(VxFPar* p, void*) {
    CharacterDef* d = Def();
    const char* sub = Word(p);
    if (!d || !sub) return;
    // The plain floats are tried first and return at once, so the chain below only sees words that
    // need special handling.
    for (const FloatRow& r : kAnimControlFloats)
        if (Is(sub, r.keyword)) {
            FieldAt(d, r.offset) = Float(p);
            return;
        }
    if (Is(sub, "StrafeBackwardSpeed")) {
        // The sign is dropped, so -5 and 5 in the file both give a backward speed of 5.
        d->strafeBackwardSpeed = std::fabs(Float(p));
    } else if (Is(sub, "CanRunAfterJumping") || Is(sub, "CanRunAfterFalling")) {
        const u32 bit = Is(sub, "CanRunAfterJumping") ? 0x80000u : 0x100000u;
        // Only the lowest bit of the number counts: 1 sets the flag, 0 clears it, and 2 clears it
        // too. Clearing matters for CanRunAfterJumping, which CharacterDefSetDefaults turns on.
        d->abilities2 = (Int(p) & 1) ? (d->abilities2 | bit) : (d->abilities2 & ~bit);
    } else if (Is(sub, "SetDodgeStartRollTime")) {
        d->dodgeStartRollTime = Float(p);
        // The two low bits of dodgeRollFlags record which of the roll times the block gave, so a
        // time that was set can be told from a default of the same value.
        d->dodgeRollFlags |= 1;
    } else if (Is(sub, "SetDodgeEndRollTime")) {
        d->dodgeEndRollTime = Float(p);
        d->dodgeRollFlags |= 2;
    } else if (Is(sub, "SmallDropObjectVelocity")) {
        ReadVec(p, &d->smallDropObjectVelocity);
    } else if (Is(sub, "PoleDropObjectVelocity")) {
        ReadVec(p, &d->poleDropObjectVelocity);
    } else if (Is(sub, "BlockDropObjectVelocity")) {
        ReadVec(p, &d->blockDropObjectVelocity);
    } else if (Is(sub, "RecoilTypes")) {
        // Each value is brought into 0 to 5, so -1 is stored as 0 and 9 as 5.
        for (s32& t : d->recoilTypes) {
            s32 v = Int(p);
            t = v < 0 ? 0 : (v > 5 ? 5 : v);
        }
    } else if (Is(sub, "PickupBias")) {
        const char* w = Word(p);
        // The two words stand for values far outside ordinary biases. CreatureBlockText writes the
        // plain number, and -100000 read through the last branch gives the same field as "never".
        if (Is(w, "never")) d->pickupBias = -100000.0f;
        else if (Is(w, "always")) d->pickupBias = 100000.0f;
        else d->pickupBias = w ? VxAtoF(w) : 0.0f;
    }
    // RecoilDamageNeeded, PhysicsRecoilDamageNeeded, PhysicsRecoilTimer and
    // unknown words change nothing.
}

void CmdEnableAbility(VxFPar* p, void*) {
    const char* w = Word(p);
    if (!Def() || !w) return;
    // Abilities can only be switched on here. Both words start from CharacterDefSetDefaults, and
    // no line of the block takes a kAbilities bit away again.
    for (const Ability& a : kAbilities)
        if (Is(w, a.name)) {
            (a.word ? Def()->abilities2 : Def()->abilities) |= a.bit;
            return;
        }
}

// Reads pairs of a slot word and a type word. weaponTypes holds the player's type of a slot at the
// even index and the other one after it, so "Weapon2NonPlayer LASERBOLT" stores 6 in element 3.
// Feedback and shot scale have one value per slot, so with two pairs for the same slot the later
// non-zero one stays.
void CmdWeaponType(VxFPar* p, void*) {
    CharacterDef* d = Def();
    if (!d) return;
    while (const char* w = Word(p)) {
        int slot;
        if (VxStrIStr(w, "Weapon1")) slot = 0;
        else if (VxStrIStr(w, "Weapon2")) slot = 1;
        else continue;
        // "NonPlayer" contains "Player", so it is tested first and rules out the second test. A
        // word with neither, such as "Weapon1", leaves both flags false and sets both types.
        const bool nonPlayer = VxStrIStr(w, "NonPlayer") != nullptr;
        const bool player = !nonPlayer && VxStrIStr(w, "Player") != nullptr;
        const char* t = Word(p);
        // A type word not in kWeaponWords keeps this value. CreatureBlockText relies on it when it
        // writes NONE, which is not a word of the table.
        s32 type = PROJECTILE_NONE;
        for (const WeaponWord& ww : kWeaponWords)
            if (t && Is(t, ww.word)) {
                type = ww.type;
                if (ww.feedback) d->weaponFeedbackKind[slot] = ww.feedback;
                if (ww.shotScale != 0.0f) d->weaponShotScale[slot] = ww.shotScale;
                break;
            }
        if (!nonPlayer) d->weaponTypes[2 * slot] = type;
        if (!player) d->weaponTypes[2 * slot + 1] = type;
        // The slot word was the last on the line: its types have been set to PROJECTILE_NONE and
        // nothing is left to read.
        if (!t) return;
    }
}

void CmdComboName(VxFPar* p, void*) {
    CharacterDef* d = Def();
    if (!d) return;
    const CharGameHooks& h = Hooks();
    int n = 0;
    const char* w = Word(p);
    char text[VX_FPAR_WORD_SIZE];
    while (w && n < CHARACTER_COMBOS) {
        // The text is copied before the VFX word is read, so it does not depend on the parser's
        // word outliving that read.
        VxStrNCpy(text, w, sizeof text);
        const char* vfxName = Word(p);
        d->comboNames[n].text = h.configStringStore ? h.configStringStore(text) : nullptr;
        d->comboNames[n].vfx = VfxIndex(vfxName);
        // Counting before the next word is chosen is what makes n - 1 the pair just stored. With
        // "A B fx", where B is no VFX, the first combo becomes A with VFX_NONE and the second
        // becomes B with fx. Pairs past CHARACTER_COMBOS are not read.
        ++n;
        // An unknown VFX name is the text of the next pair.
        w = (vfxName && d->comboNames[n - 1].vfx == VFX_NONE) ? vfxName : Word(p);
    }
}

void CmdViewAngle(VxFPar* p, void*) {
    if (!Def()) return;
    // The file gives the full cone in degrees, while the field keeps the cosine of half of it: 90
    // gives the cosine of 45 degrees, about 0.707. A wider cone therefore has a smaller value,
    // down to -1 for a whole turn.
    const VxAngle a = (VxAngle)TruncateClamped(Float(p) * VX_DEG_TO_ANG, -0x7FFFFFFF, 0x7FFFFFFF);
    Def()->viewCosHalfAngle = VxAngCos(a / 2);
}

// One handler for the 16-bit distance and height fields, made for each field by the CD_SHORT
// macro. Offset must name a two-byte member and Signed must agree with its type, since the copy
// below checks neither.
template <size_t Offset, bool Signed>
void CmdShortField(VxFPar* p, void*) {
    if (!Def()) return;
    u8* at = reinterpret_cast<u8*>(Def()) + Offset;
    if (Signed) {
        // Limits are applied before the narrowing cast, so a large number stops at the end of the
        // range instead of wrapping: 40000 becomes 32000 in a signed field, and -20 becomes 0 in
        // an unsigned one.
        const s16 v = (s16)TruncateClamped(Float(p), -32000, 32000);
        std::memcpy(at, &v, 2);
    } else {
        const u16 v = (u16)TruncateClamped(Float(p), 0, 65535);
        std::memcpy(at, &v, 2);
    }
}

// Serves all the kFloatRows keywords. The handler is not told which row called it, so it gets the
// keyword back from the parser and looks up the field by that.
void CmdFloatField(VxFPar* p, void*) {
    char keyword[VX_FPAR_WORD_SIZE];
    VxFParWordAnsi(p, keyword, sizeof keyword);
    if (!Def()) return;
    for (const FloatRow& r : kFloatRows)
        if (Is(keyword, r.keyword)) {
            FieldAt(Def(), r.offset) = Float(p);
            return;
        }
}

void CmdEnergy(VxFPar* p, void*) {
    if (!Def()) return;
    const f32 e = Float(p);
    // Rounds up to a whole hundred: 100 gives floor(0.99) + 1 = 1 and stays 100, while 150 gives
    // floor(1.49) + 1 = 2 and becomes 200. The added 0.5 keeps the truncation from losing one if
    // the product falls just below the whole number. A written energy that is a multiple of 100
    // reads back unchanged.
    Def()->energy = TruncateClamped((std::floor((e - 1.0f) * 0.01f) + 1.0f) * 100.0f + 0.5f, -0x7FFFFFFF, 0x7FFFFFFF);
}

void CmdTransformMeter(VxFPar* p, void*) {
    if (!Def()) return;
    for (f32& v : Def()->transformMeter) v = Float(p);
}

// Handles SETSOUND and ATTACHSOUND alike. An unknown slot word or a missing sound name leaves the
// slot as it was, which is -1 unless an earlier line filled it.
void CmdSetSound(VxFPar* p, void*) {
    static const char* const kSlots[CHARACTER_SOUNDS] = {"DIE", "TRANSVEH", "TRANSROB", "UTILITY1",
                                                         "UTILITY2", "UTILITY3", "UTILITY4", "UTILITY5"};
    const char* w = Word(p);
    if (!Def() || !w) return;
    int slot = -1;
    for (int i = 0; i < CHARACTER_SOUNDS; ++i)
        if (Is(w, kSlots[i])) slot = i;
    if (slot < 0) return;
    const char* sound = Word(p);
    if (!sound) return;
    Def()->sounds[slot] = AudioFindSound(sound);
}

void CmdFireRate(VxFPar* p, void*) {
    if (!Def()) return;
    f32 v = Float(p);
    // Written as a negated comparison so that a NaN is caught along with zero and negative rates;
    // all of them become the float epsilon. With the upper limit below, the stored rate is always
    // positive and finite.
    if (!(v >= 1.1920929e-07f)) v = 1.1920929e-07f;
    if (v > 3.4028235e+38f) v = 3.4028235e+38f;
    Def()->fireRate = v;
}

void CmdDamage(VxFPar* p, void*) {
    CharacterDef* d = Def();
    const CharGameHooks& h = Hooks();
    if (!d) return;
    char keyword[VX_FPAR_WORD_SIZE];
    VxFParWordAnsi(p, keyword, sizeof keyword);
    // The record is allocated at the first of the three damage keywords and shared by the later
    // ones, so a character without such lines has none. If no allocation hook is set, or it gives
    // nothing, the line is ignored.
    if (!d->damageEffects) {
        d->damageEffects = h.allocDamageEffects ? h.allocDamageEffects() : nullptr;
        if (!d->damageEffects) return;
    }
    // The last choice is taken without a test, so a further keyword sent to this handler would go
    // to the low-energy reader unless it gets its own branch.
    VxFParHandler reader = Is(keyword, "DAMAGELOCATOR") ? h.damageLocatorRead
                           : Is(keyword, "DAMAGEEFFECT") ? h.damageEffectRead
                                                         : h.lowEnergyEffectRead;
    if (reader) reader(p, nullptr);
}

void CmdPickupSpawn(VxFPar* p, void*) {
    CharacterDef* d = Def();
    if (!d) return;
    PickupSpawn* e = nullptr;
    // Type 0 marks a free entry and the first one is taken. A line that names no known TYPE leaves
    // its entry free, and the next PICKUPSPAWN line uses the same entry again.
    for (PickupSpawn& s : d->pickupSpawns)
        if (s.type == 0 && !e) e = &s;
    if (!e) {
        VX_WARNING("character %s: a sixth PICKUPSPAWN is left out", d->name ? d->name : "");
        return;
    }
    // PickupSpawnRoll compares its random number with 1 minus this value, so 1.0 lets any roll
    // from 0 upwards through and only the health window decides.
    e->taken = 1.0f;
    while (const char* w = Word(p)) {
        if (Is(w, "TYPE")) {
            const char* t = Word(p);
            if (Is(t, "PICKUP_ENERGY_10")) e->type = 1;
            else if (Is(t, "PICKUP_ENERGY_25")) e->type = 2;
            else if (Is(t, "PICKUP_ENERGY_50")) e->type = 3;
        } else if (Is(w, "PLAYERHEALTHMIN")) {
            // The file gives percent and the roll compares fractions: 25 is stored as 0.25.
            e->healthMin = Float(p) * 0.01f;
        } else if (Is(w, "PLAYERHEALTHMAX")) {
            e->healthMax = Float(p) * 0.01f;
        } else if (Is(w, "MINSPAWN")) {
            e->minCount = (s8)Int(p);
        } else if (Is(w, "MAXSPAWN")) {
            e->maxCount = (s8)Int(p);
        }
        // CHANCE is recognised and ignored: its value is read as a keyword.
    }
}

void CmdBodyPart(VxFPar* p, void*) {
    CharacterDef* d = Def();
    if (!d) return;
    // The owner is noted even when the line is then left out for lack of room; LoadBodyParts still
    // needs it for the parts already queued.
    g_m.pendingOwner = d;
    if (g_m.pendingCount >= CHARACTER_PENDING_PARTS) {
        VX_WARNING("character %s: more than %d TRANSFORMINGBODYPART lines; left out", d->name ? d->name : "",
                   CHARACTER_PENDING_PARTS);
        return;
    }
    PendingBodyPart& b = g_m.pending[g_m.pendingCount];
    std::memset(&b, 0, sizeof b);
    b.parameter = Int(p);
    b.arm = BodyPartArmFromName(Word(p));
    // Any word other than RightArm or LeftArm gives arm 2, which makes the part a vehicle weapon.
    // Such a part has no attack class word and is later kept in vehicleWeaponPart instead of the
    // arm list.
    b.vehicleWeapon = b.arm == 2 ? 1 : 0;
    const char* w = nullptr;
    while ((w = Word(p))) {
        const s32 v = VxAtoI(w);
        // The integers have no count before them: the first word that converts to 0 ends them and
        // is the file name. "3 LeftArm 5 arm.txt Melee" gives parameter 3, arm 0, one integer 5,
        // the file and class 4. A 0 can therefore not be one of the integers; those past
        // BODY_PART_INTS are read but not kept.
        if (v == 0) break;
        if (b.intCount < BODY_PART_INTS) b.ints[b.intCount++] = v;
    }
    // The count has not gone up yet, so a line without a file name leaves nothing queued and the
    // next line clears and reuses the entry.
    if (!w) return;
    VxStrNCpy(b.fileName, w, sizeof b.fileName);
    if (!b.vehicleWeapon) b.attackClass = BodyPartAttackClassFromName(Word(p));
    ++g_m.pendingCount;
}

void CmdVecField(VxFPar* p, void*) {
    char keyword[VX_FPAR_WORD_SIZE];
    VxFParWordAnsi(p, keyword, sizeof keyword);
    CharacterDef* d = Def();
    if (!d) return;
    // pickedUpPosition is the choice for every other keyword, so a new vector keyword needs its
    // own test here or it would overwrite that field.
    VxVec4* v = Is(keyword, "TRANSFORMOFFSET") ? &d->transformOffset
              : Is(keyword, "VEHICLEOFFSET")   ? &d->vehicleOffset
                                               : &d->pickedUpPosition;
    ReadVec(p, v);
}

void CmdPickedUpRotation(VxFPar* p, void*) {
    if (!Def()) return;
    for (s32& a : Def()->pickedUpRotation) a = TruncateClamped(Float(p) * VX_DEG_TO_ANG, -0x7FFFFFFF, 0x7FFFFFFF);
}

// The value a word names in a small table; -1 for any other word.
struct WordValue {
    const char* word;
    s32 value;
};
// -1 means "not in the table" to the callers, so a table must not hold negative values. CmdSide
// and CmdSize then leave the field at its default when the word is missing or unknown.
template <size_t N>
s32 ValueOf(const char* w, const WordValue (&table)[N]) {
    for (const WordValue& r : table)
        if (Is(w, r.word)) return r.value;
    return -1;
}

void CmdSide(VxFPar* p, void*) {
    static const WordValue kSides[] = {
        {"LUMARI", SIDE_LUMARI}, {"MORVAI", SIDE_MORVAI}, {"ENEMY", SIDE_ENEMY}, {"FRIEND", SIDE_FRIEND}};
    const s32 v = ValueOf(Word(p), kSides);
    if (Def() && v >= 0) Def()->side = v;
}

void CmdSize(VxFPar* p, void*) {
    static const WordValue kSizes[] = {{"SMALL", SIZE_SMALL}, {"MEDIUM", SIZE_MEDIUM}, {"LARGE", SIZE_LARGE}};
    const s32 v = ValueOf(Word(p), kSizes);
    if (Def() && v >= 0) Def()->size = v;
}

void CmdDeathVfx(VxFPar* p, void*) {
    if (Def()) Def()->deathVfx = VfxIndex(Word(p));
}

void CmdSkidEffect(VxFPar* p, void*) {
    static const char* const kSurfaces[] = {"Unused", "Tarmac", "Grass", "Sand", "Mud", "Building"};
    CharacterDef* d = Def();
    if (!d) return;
    if (d->skidEffectCount >= CHARACTER_SKIDS) {
        VX_WARNING("character %s: a ninth SKIDEFFECT is left out", d->name ? d->name : "");
        return;
    }
    // The record starts with two default effects. The first SKIDEFFECT line of a block resets the
    // count so that the file's effects replace them, and the flag makes later lines add to the
    // list. This happens before the effect name is looked up, so a first line with an unknown
    // effect also drops the defaults.
    if (!(d->blockFlags & 1)) {
        d->blockFlags |= 1;
        d->skidEffectCount = 0;
    }
    const char* name = Word(p);
    const CharGameHooks& h = Hooks();
    const int effect = (name && h.pfxFind) ? h.pfxFind(name) : (int)PFX_NONE;
    if (effect < 0 || effect >= (int)PFX_NONE) return;
    SkidEffect& s = d->skidEffects[d->skidEffectCount++];
    s.effect = (u32)effect;
    s.parameter = (u16)Int(p);
    // Surface 0 stands for a missing or unknown word; otherwise the value is the place in
    // kSurfaces, so "Grass" gives 2.
    s.surface = 0;
    const char* surface = Word(p);
    for (u32 i = 0; i < 6; ++i)
        if (Is(surface, kSurfaces[i])) s.surface = i;
}

void CmdRunOver(VxFPar* p, void*) {
    if (!Def()) return;
    for (f32& v : Def()->runOverRecoilVelocities) {
        f32 mph = Float(p);
        // The limits are in miles per hour and must be applied before the conversion; 500 mph is
        // stored as about 223.5 m/s.
        mph = mph < 0.0f ? 0.0f : (mph > 500.0f ? 500.0f : mph);
        v = mph * kMphToMetres;
    }
}

void CmdImpactVelocity(VxFPar* p, void*) {
    if (!Def()) return;
    // An unknown class name gives index 0, IMPACT_INVALID, so the index is always in range and the
    // two values land in an entry that CreatureBlockText does not write.
    const int c = CharacterImpactClassFind(Word(p));
    Def()->impactVelocities[c].speed = Float(p);
    Def()->impactVelocities[c].lift = Float(p);
}

void CmdMeleeWeaponRecoil(VxFPar* p, void*) {
    const char* w = Word(p);
    if (!Def()) return;
    // Every word but these two, LIGHTRECOIL included, gives 0, and so does a missing word.
    Def()->meleeWeaponRecoil = Is(w, "MEDIUMRECOIL") ? 1 : Is(w, "FLYBACK") ? 2 : 0;
}

void LoadBodyParts(VxFPar* p);

// The order matters. The definition is bound first, because reading part files changes g_m.def.
// The commands are popped only after the parts are done, and def is cleared last so that no later
// handler can write to a finished definition. A part file's own ENDCREATURE comes through here
// too, with reentry set, and only binds and pops.
void CmdEndCreature(VxFPar* p, void*) {
    CharacterDef* d = Def();
    if (d) CharacterAnimBind(d, d->animSet);
    if (!g_m.reentry) LoadBodyParts(p);
    VxFParPopCommands(p);
    g_m.def = nullptr;
}

void LoadBodyParts(VxFPar* p) {
    // Kept in a local because a TRANSFORMINGBODYPART line inside a part file sets g_m.pendingOwner
    // to that file's definition, while the parts of this loop belong to the character that queued
    // them.
    CharacterDef* owner = g_m.pendingOwner;
    if (!owner || g_m.pendingCount == 0) return;
    g_m.reentry = true;
    CharacterDefTable* table = g_m.table;
    for (int i = 0; i < g_m.pendingCount; ++i) {
        const PendingBodyPart& b = g_m.pending[i];
        // The count before the read shows whether the file added a definition. Without the
        // comparison below, a file with no CREATURE block would make the part point at whatever
        // definition happened to be last.
        const int before = table ? table->count : 0;
        // The outer file is in the middle of its ENDCREATURE line, so its parser is put aside
        // while the part file is read and taken up again whatever the result. The caller still
        // needs it to pop the block's commands.
        if (p) VxFParSuspend(p);
        const int opened = NameInside(b.fileName, "body part") && CreatureIncludeFileRead(table, b.fileName);
        if (p) VxFParResume(p);
        // A part whose file adds no definition has no definition of its own
        // to name: it is dropped.
        if (!opened || !table || table->count <= before) {
            VX_WARNING("character %s: body part \"%.64s\" could not be read; left out", owner->name ? owner->name : "",
                       b.fileName);
            continue;
        }
        BodyPart* part = static_cast<BodyPart*>(HeapAlloc(sizeof(BodyPart), true, "body part"));
        if (!part) continue;
        part->name = CharacterNameIntern(b.fileName);
        // Definitions are appended in reading order, so this is the last one the part file added,
        // even if the file holds several.
        part->def = table->defs[table->count - 1];
        part->parameter = b.parameter;
        std::memcpy(part->ints, b.ints, sizeof part->ints);
        part->intCount = b.intCount;
        part->value = 2.0f;
        part->arm = b.arm;
        part->attackClass = b.attackClass;
        if (b.vehicleWeapon) {
            owner->vehicleWeaponPart = part;
        } else if (owner->bodyPartCount < CHARACTER_BODY_PARTS) {
            owner->bodyParts[owner->bodyPartCount++] = part;
        } else {
            VX_WARNING("character %s: a fifth arm part is left out", owner->name ? owner->name : "");
        }
    }
    g_m.table = table;
    g_m.reentry = false;
}

#define CD_SHORT(f, s) CmdShortField<offsetof(CharacterDef, f), s>
// Keyword rows for the lines of a CREATURE block, closed by the row with a null keyword. Keywords
// that share a handler are told apart inside it by reading the keyword back, as CmdFloatField,
// CmdDamage and CmdVecField do.
const VxFParCmd kCreatureTable[] = {
    {"INCLUDE", CmdInclude},
    {"CHARACTER", CmdCharacter},
    {"ANIMCONTROL", CmdAnimControl},
    {"ENABLEABILITY", CmdEnableAbility},
    {"WEAPONTYPE", CmdWeaponType},
    {"COMBONAME", CmdComboName},
    {"VIEWANGLE", CmdViewAngle},
    {"VIEWDISTANCE", CD_SHORT(viewDistance, false)},
    {"VIEWDISTANCEVEH", CD_SHORT(viewDistanceVehicle, false)},
    {"HEARDISTANCE", CD_SHORT(hearDistance, false)},
    {"HEARDISTANCEVEH", CD_SHORT(hearDistanceVehicle, false)},
    {"MAXVIEWHEIGHT", CD_SHORT(maxViewHeight, true)},
    {"MINVIEWHEIGHT", CD_SHORT(minViewHeight, true)},
    {"DRAWDIST", CmdFloatField},
    {"MASS", CmdFloatField},
    {"SCALE", CmdFloatField},
    {"YOFFSET", CmdFloatField},
    {"DIEWAIT", CmdFloatField},
    {"JUMPPOWER", CmdFloatField},
    {"JUMPMOVEMENTSCALE", CmdFloatField},
    {"FALLMOVEMENTSCALE", CmdFloatField},
    {"FALLENTRYHEIGHTOFFSET", CmdFloatField},
    {"SPEEDSTREAK", CmdFloatField},
    {"FLYBACKFORCE", CmdFloatField},
    {"FLYBACKUPFORCE", CmdFloatField},
    {"DEATHVFXTIME", CmdFloatField},
    {"ENERGY", CmdEnergy},
    {"TRANSFORMMETER", CmdTransformMeter},
    {"SETSOUND", CmdSetSound},
    {"ATTACHSOUND", CmdSetSound},
    {"SETBLENDPARAM", nullptr},
    {"FIRERATE", CmdFireRate},
    {"DAMAGELOCATOR", CmdDamage},
    {"DAMAGEEFFECT", CmdDamage},
    {"LOWENERGYEFFECT", CmdDamage},
    {"PICKUPSPAWN", CmdPickupSpawn},
    {"TRANSFORMINGBODYPART", CmdBodyPart},
    {"TRANSFORMOFFSET", CmdVecField},
    {"VEHICLEOFFSET", CmdVecField},
    {"PICKEDUPPOSITION", CmdVecField},
    {"PICKEDUPROTATION", CmdPickedUpRotation},
    {"SIDE", CmdSide},
    {"SIZE", CmdSize},
    {"DEATHVFX", CmdDeathVfx},
    {"SKIDEFFECT", CmdSkidEffect},
    {"RECOILRUNOVERVELOCITIES", CmdRunOver},
    {"IMPACTVELOCITY", CmdImpactVelocity},
    {"MELEEWEAPONRECOIL", CmdMeleeWeaponRecoil},
    {"ENDCREATURE", CmdEndCreature},
    {"<<<<<<<", nullptr},
    {"=======", nullptr},
    {">>>>>>>", nullptr},
    {nullptr, nullptr},
};
#undef CD_SHORT
// Adding or removing a keyword changes this count, so both the number and the message have to
// follow the table.
static_assert(sizeof kCreatureTable / sizeof kCreatureTable[0] == 53, "52 rows and the end row");

// Declared ahead because the table names the function and the function passes the table on, which
// lets include files include further ones with the same two commands.
void IncludeCreature(VxFPar* p, void*);
const VxFParCmd kIncludeTable[] = {
    {"INCLUDE", IncludeCreature},
    {"CREATURE", CreatureBlockRead},
    {nullptr, nullptr},
};

void IncludeCreature(VxFPar* p, void*) {
    const char* w = Word(p);
    if (!w) return;
    char name[VX_FPAR_NAME_SIZE];
    VxStrNCpy(name, w, sizeof name);
    if (NameInside(name, "creature INCLUDE")) ReadFileWith(p, name, kIncludeTable);
}

}  // namespace

CharacterDefTable* CharacterDefTableGet() { return g_m.table; }
void CharacterDefTableSet(CharacterDefTable* table) { g_m.table = table; }
const VxFParCmd* CreatureBlockTable() { return kCreatureTable; }

// Clears everything but the table pointer. The name pool goes too, so a name pointer handed out
// earlier by CharacterNameIntern then points at emptied storage, which later names will fill.
// Definitions that hold such names must not be used afterwards.
void CharacterDefReset() {
    CharacterDefTable* table = g_m.table;
    g_m = Module{};
    g_m.table = table;
}

// Sets only the fields whose default is not zero or is worth stating. Body parts, pickup spawns
// and the damage record are not touched, so the caller must pass a cleared record, as
// CreatureBlockRead does.
void CharacterDefSetDefaults(CharacterDef* d) {
    if (!d) return;
    d->yOffset = 0.0f;
    d->side = SIDE_FRIEND;
    d->size = SIZE_SMALL;
    for (int i = 0; i < CHARACTER_RECOIL_TYPES; ++i) {
        // Each recoil type starts out mapped to itself; an ANIMCONTROL RecoilTypes line replaces
        // the mapping.
        d->recoilTypes[i] = i;
        d->runOverRecoilVelocities[i] = kRunOverDefaults[i] * kMphToMetres;
    }
    for (int i = 0; i < CHARACTER_IMPACT_CLASSES; ++i) d->impactVelocities[i] = kImpactDefaults[i];
    d->recoilTimer = 0.0f;
    d->meleeWeaponRecoil = 0;
    for (ComboName& c : d->comboNames) c = {nullptr, 0};
    d->abilities = 0;
    // This is the CanRunAfterJumping bit, so running after a jump is on until a block switches it
    // off, while CanRunAfterFalling starts off.
    d->abilities2 = 0x80000;
    d->runSpeed = 6.0f;
    d->walkSpeed = 3.0f;
    d->specialFlailSpeed = d->specialChargeSpeed = 50.0f;
    d->strafeForwardSpeed = d->strafeBackwardSpeed = 5.0f;
    d->pickupPoleSpeed = d->pickupBlockSpeed = d->pickupSmallSpeed = 5.0f;
    d->recoilHitWallEndFrame = 50.0f;
    d->recoilInterruptFrame = 75.0f;
    d->hitWallInterruptFrame = 80.0f;
    d->hitWallCheckLength = 2.0f;
    d->climbSpeedUp = d->climbSpeedDown = d->climbSpeedLateral = 2.0f;
    d->climbSpeedJumpUp = 26.745f;
    d->climbSpeedJumpIn = 22.867f;
    d->pickedUpStart = 0.3f;
    d->pickedUpEnd = 0.9f;
    d->jumpSlamDisableTime = 1.1f;
    d->fallMovementScale = 1.0f;
    d->fallEntryHeightOffset = -5.0f;
    d->transformMeter[0] = d->transformMeter[1] = 0.5f;
    d->transformMeter[2] = 4.0f;
    d->dodgeEndRollTime = 1.0f;
    d->throwScale = 1.0f;
    d->pickupBias = 0.5f;
    d->fireRate = 1.0f;
    d->blockChance = 0.5f;
    d->smallDropObjectVelocity = d->poleDropObjectVelocity = d->blockDropObjectVelocity = {0, 0, 0, 1.0f};
    d->pickedUpPosition = d->vehicleOffset = d->transformOffset = {0, 0, 0, 1.0f};
    // Both defaults are for surface 1, Tarmac in the order CmdSkidEffect uses. They last only
    // until the block's first accepted or rejected SKIDEFFECT line resets the count.
    d->skidEffects[0] = {PFX_SPARKS, 720, 1};
    d->skidEffects[1] = {PFX_IMPACT, 2, 1};
    d->skidEffectCount = 2;
    d->blockFlags = 0;
    d->deathVfx = VFX_NONE;
    d->deathVfxTime = 1.0f;
    d->speedStreak = 1.0f;
    // Pairs of player and other type for each slot: 6 is LASERBOLT and 8 is ENEMYLASERBOLT in
    // kWeaponWords. WEAPONTYPE lines can reach only the first four elements, so the last four keep
    // these values after a block is read.
    static const s32 kWeaponTypes[8] = {6, 8, 6, 8, 70, 70, 70, 70};
    std::memcpy(d->weaponTypes, kWeaponTypes, sizeof kWeaponTypes);
    for (int i = 0; i < CHARACTER_WEAPON_SLOTS; ++i) d->weaponFeedbackKind[i] = 0, d->weaponShotScale[i] = 1.0f;
    for (s32& s : d->sounds) s = -1;
}

void CreatureBlockRead(VxFPar* p, void*) {
    // A block from the main file starts with an empty list of parts. A block inside a part file
    // must leave it alone, because LoadBodyParts is still walking it.
    if (!g_m.reentry) {
        std::memset(g_m.pending, 0, sizeof g_m.pending);
        g_m.pendingCount = 0;
        g_m.pendingOwner = nullptr;
    }
    CreatureChannel();
    CharacterDefTable* table = g_m.table;
    if (!table) {
        VX_WARNING("CREATURE block without a character definition table");
        return;
    }
    if (table->count >= CHARACTER_DEFS_MAX) {
        VX_WARNING("a CREATURE block past the %d definitions is left out", CHARACTER_DEFS_MAX);
        g_m.def = nullptr;
        // The block's commands are pushed even though there is no definition, so its lines are
        // consumed up to ENDCREATURE instead of reaching the outer table. The handlers see a null
        // Def and store nothing.
        VxFParPushCommands(p, kCreatureTable);
        return;
    }
    CharacterDef* d = static_cast<CharacterDef*>(HeapAlloc(sizeof(CharacterDef), true, "CREATURE block"));
    g_m.def = d;
    // The record joins the table only after the push has worked, so a failed push leaves no
    // half-made definition behind. If only the allocation failed, the commands stay pushed and the
    // block is read without effect.
    if (VxFParPushCommands(p, kCreatureTable) < 0) {
        g_m.def = nullptr;
        return;
    }
    if (!d) return;
    CharacterDefSetBlockDefaults(d);
    // Taken before the count goes up, so the index equals the record's place in table->defs: the
    // first block gets 0.
    d->defIndex = table->count;
    table->defs[table->count++] = d;
    // A placeholder until a CHARACTER line names the definition. Blocks without one all share this
    // name, and CharacterDefFind then returns the first of them.
    d->name = CharacterNameIntern("default");
}

// The general defaults go first and the values specific to a CREATURE block on top. A view cosine
// of -1 is the whole circle, so a character without a VIEWANGLE line sees all round within its
// distance.
void CharacterDefSetBlockDefaults(CharacterDef* d) {
    if (!d) return;
    CharacterDefSetDefaults(d);
    d->animSet = nullptr;
    d->viewCosHalfAngle = -1.0f;
    d->viewDistance = 100;
    d->hearDistance = 50;
    d->viewDistanceVehicle = d->hearDistanceVehicle = 0;
    d->maxViewHeight = 10;
    d->minViewHeight = -10;
    d->drawDistance = 150.0f;
    d->mass = 1000.0f;
    d->scale = 1.0f;
    d->energy = 100;
    d->dieWait = 0.0f;
    d->jumpPower = 5.0f;
}

// The table given here becomes the module's current table and stays so after the call. The read
// starts without an outer parser, and a result of 0 tells LoadBodyParts that the file could not be
// read.
int CreatureIncludeFileRead(CharacterDefTable* table, const char* fileName) {
    g_m.table = table;
    return ReadFileWith(nullptr, fileName, kIncludeTable);
}

// Names lie one after another in the pool, each with its closing zero, so "Sentrax" takes bytes 0
// to 7 and the next name starts at 8. The search ignores case, and the spelling stored first is
// the one returned for later variants. The pointer stays good until CharacterDefReset.
const char* CharacterNameIntern(const char* name) {
    if (!name) return nullptr;
    for (int at = 0; at < g_m.poolUsed;) {
        const char* s = g_m.pool + at;
        if (VxStrICmp(s, name) == 0) return s;
        at += VxStrLen(s) + 1;
    }
    const int n = VxStrLen(name) + 1;
    if (g_m.poolUsed + n > CHARACTER_NAME_POOL) {
        VX_WARNING("character name pool full: \"%.32s\" not kept", name);
        // An empty string rather than null, so callers can store and compare the result without a
        // test. Every name that did not fit then looks the same.
        return "";
    }
    char* at = g_m.pool + g_m.poolUsed;
    std::memcpy(at, name, (size_t)n);
    g_m.poolUsed += n;
    return at;
}

// Case is ignored and the first match in file order wins, so a later definition of the same name
// can only be reached by its index.
CharacterDef* CharacterDefFind(CharacterDefTable* table, const char* name) {
    if (!table || !name) return nullptr;
    for (int i = 0; i < table->count && i < CHARACTER_DEFS_MAX; ++i)
        if (table->defs[i] && table->defs[i]->name && VxStrICmp(table->defs[i]->name, name) == 0) return table->defs[i];
    return nullptr;
}

int CharacterDefIndex(CharacterDefTable* table, const char* name) {
    if (!table || !name) return -1;
    char copy[CHARACTER_NAME_MAX + 1];
    const CharGameHooks& h = Hooks();
    // Unlike CharacterDefFind, the name first goes through the alternate-skin hook, so the index
    // may belong to another definition than the one asked for. Without a hook, or when it returns
    // null, the name itself is used.
    const char* alt = h.alternateSkinName ? h.alternateSkinName(name) : name;
    VxStrNCpy(copy, alt ? alt : name, sizeof copy);
    for (int i = 0; i < table->count && i < CHARACTER_DEFS_MAX; ++i)
        if (table->defs[i] && table->defs[i]->name && VxStrICmp(table->defs[i]->name, copy) == 0) return i;
    return -1;
}

const char* CharacterDefName(CharacterDefTable* table, int index) {
    CharacterDef* d = CharacterDefGet(table, index);
    return d ? d->name : nullptr;
}

CharacterDef* CharacterDefGet(CharacterDefTable* table, int index) {
    if (!table) return nullptr;
    // This value is a request, not an index, so it must be tested before the range check. It is
    // answered by name through the level hook, and without a hook or a matching definition the
    // result is null.
    if (index == CHARACTER_DEF_DEFAULT) {
        const CharGameHooks& h = Hooks();
        const char* name = h.levelDefaultChar ? h.levelDefaultChar() : nullptr;
        return name ? CharacterDefFind(table, name) : nullptr;
    }
    if (index < 0 || index >= CHARACTER_DEFS_MAX || index >= table->count) return nullptr;
    return table->defs[index];
}

int CharacterAnimSlotFind(const char* name) {
    if (!name) return -1;
    for (int i = 0; i < CHARACTER_ANIM_SLOTS; ++i)
        if (VxStrICmp(kSlotNames[i], name) == 0) return i;
    return -1;
}

const char* CharacterAnimSlotName(int slot) {
    return slot >= 0 && slot < CHARACTER_ANIM_SLOTS ? kSlotNames[slot] : nullptr;
}

// Fills animSlots with two unrelated halves: the low 16 bits of element s hold the group that slot
// s plays, and the high 16 bits of element g hold the slot that plays group g. With walk, slot 3,
// bound to group 7, element 3 gets 7 in its low half and element 7 gets 3 in its high half.
// Without a set nothing is changed.
void CharacterAnimBind(CharacterDef* d, AnimSet* set) {
    if (!d || !set) return;
    s32 group[CHARACTER_ANIM_SLOTS];
    for (int s = 0; s < CHARACTER_ANIM_SLOTS; ++s) group[s] = charbaseFindAnimGroup(set, kSlotNames[s]);
    static const int kStandard[] = {ANIM_SLOT_DEATH1, ANIM_SLOT_RECOIL1, ANIM_SLOT_RECOIL2,
                                    ANIM_SLOT_RECOILVERYHARD, ANIM_SLOT_RECOILHITWALL};
    // The next slot is the "_standard" form. If the set has that group, the plain slot plays it as
    // well; if not, the plain group stays.
    for (int s : kStandard)
        if (group[s + 1] != -1) group[s] = group[s + 1];
    // This pass writes whole words and so clears the high halves, which is why it must finish
    // before the next loop fills them. A slot without a group, -1, is kept as 0xFFFF.
    for (int s = 0; s < CHARACTER_ANIM_SLOTS; ++s) d->animSlots[s] = (u32)group[s] & 0xFFFFu;
    // When several slots share a group the last one stays: death1 and death1_standard bound to the
    // same group leave 30, not 29. Groups no slot plays keep 0, the number of "none", and groups
    // numbered CHARACTER_ANIM_SLOTS or higher get no entry.
    for (int s = 0; s < CHARACTER_ANIM_SLOTS; ++s) {
        const s32 e = group[s];
        if (e >= 0 && e < CHARACTER_ANIM_SLOTS) d->animSlots[e] = (d->animSlots[e] & 0xFFFFu) | ((u32)s << 16);
    }
    static const char* const kPois[3] = {"none", "weapon1", "head"};
    static const char* const kJoints[3] = {"none", "waist", "turret"};
    for (int i = 0; i < 3; ++i) {
        d->poiSlots[i] = charbaseFindPoiDef(set, kPois[i]);
        d->jointSlots[i] = charbaseFindJointDef(set, kJoints[i]);
    }
    // These products are stored in the set itself, not in the definition, and use the scale known
    // at this moment, so a SCALE line has to come before the bind to count.
    set->terrainA *= d->scale;
    set->terrainVec[1] *= d->scale;
}

void CharacterDefClearAnimSets(CharacterDefTable* table) {
    if (!table) return;
    // Goes through the full capacity and not just the count, so unused places of the table must be
    // null. The animSlots of each definition keep the numbers of their last bind.
    for (int i = 0; i < CHARACTER_DEFS_MAX; ++i)
        if (table->defs[i] && table->defs[i]->animSet) table->defs[i]->animSet = nullptr;
}

// Whole names are compared, so each numbered variant needs its own row: Tamber01 shares 5 with
// Tamber, Wexbolt07 has a kind of its own, and a name not listed gives 0.
int CharacterNameToKind(const char* name) {
    static const struct {
        const char* name;
        int kind;
    } kKinds[] = {{"Sentrax", 11}, {"Murkan", 10}, {"HackMaw", 14}, {"Wexbolt", 3}, {"Wexbolt07", 4},
                  {"Tamber", 5}, {"Tamber01", 5}, {"Draxmoor", 8}, {"Q1Draxmoor", 8}, {"AldrixSovra", 1},
                  {"Q1AldrixSovra", 1}, {"AldrixSovra01", 1}, {"VelKrys", 9}, {"VelKrys01", 9}};
    for (const auto& k : kKinds)
        if (Is(name, k.name)) return k.kind;
    return 0;
}

// 2 covers every other word and a missing one, and CmdBodyPart takes it to mean a vehicle weapon.
int BodyPartArmFromName(const char* w) { return Is(w, "RightArm") ? 1 : Is(w, "LeftArm") ? 0 : 2; }

int BodyPartAttackClassFromName(const char* w) {
    return Is(w, "Ranged") ? 2 : Is(w, "Melee") ? 4 : Is(w, "Normal") ? 0 : 6;
}

int CharacterImpactClassFind(const char* name) {
    for (int i = 0; i < CHARACTER_IMPACT_CLASSES; ++i)
        if (Is(name, kImpactNames[i])) return i;
    return 0;
}

int PickupSpawnRoll(const CharacterDef* d, int entry, s32* count, s32* type, f32 h) {
    if (!d) return 0;
    if (entry < 0 || entry >= CHARACTER_PICKUP_SPAWNS) {
        VX_WARNING("pickup spawn entry %d refused: a character has %d", entry, CHARACTER_PICKUP_SPAWNS);
        return 0;
    }
    const PickupSpawn& e = d->pickupSpawns[entry];
    if (e.type == 0) return 0;
    h = h < 0.0f ? 0.0f : (h > 1.0f ? 1.0f : h);
    const f32 r = VxRandFloat();
    // Both tests are written so that a NaN health, which passes the clamp above unchanged, is
    // refused. The health window includes both of its ends.
    if (!(e.healthMin <= h && h <= e.healthMax) || !(1.0f - e.taken <= r)) return 0;
    const f32 span = e.healthMax - e.healthMin;
    // Equal limits would divide by zero; t is then 0 and the count comes out as 1.
    const f32 t = span > 0.0f ? (r - e.healthMin) / span : 0.0f;
    if (count) *count = TruncateClamped(t * (f32)(e.maxCount - e.minCount) + 1.0f, -0x7FFFFFFF, 0x7FFFFFFF);
    if (type) *type = e.type;
    return 1;
}

// ---- the CREATURE block's text

namespace {

std::string Num(double v) { return CharDefWriter::Number(v); }

// Writes one line of the block, indented by two spaces, with each word passed through
// CharDefWriter so that the parser gets it back as one word. Lines whose number of values follows
// an array are put together by hand instead.
void Put(std::string* out, const char* keyword, std::initializer_list<std::string> words) {
    out->append("  ");
    out->append(keyword);
    for (const std::string& w : words) {
        out->push_back(' ');
        out->append(CharDefWriter::Word(w));
    }
    out->push_back('\n');
}

const char* WeaponWordOf(s32 type) {
    for (const WeaponWord& w : kWeaponWords)
        if (w.type == type) return w.word;
    return nullptr;
}

}  // namespace

// Writes a definition as text that the CREATURE handlers can read back, using the same row tables
// as the reader. It covers the tuning values, abilities and weapon types; sounds, combo names,
// body parts, pickup spawns and the skid, death and damage effects are not part of the text.
std::string CreatureBlockText(const CharacterDef* d) {
    if (!d) return std::string();
    std::string out = "CREATURE\n";
    // ENDCHARACTER has to follow at once, because CmdCharacter skips every line until it finds
    // that word and would otherwise swallow the rest of the block.
    if (d->name) {
        Put(&out, "CHARACTER", {d->name});
        Put(&out, "ENDCHARACTER", {});
    }
    // Indexed by the stored number, so the order has to follow the SIDE_ constants. It is not the
    // order of the table in CmdSide, which pairs each word with its value.
    static const char* const kSides[] = {"LUMARI", "MORVAI", "FRIEND", "ENEMY"};
    static const char* const kSizes[] = {"SMALL", "MEDIUM", "LARGE"};
    if (d->side >= 0 && d->side < 4) Put(&out, "SIDE", {kSides[d->side]});
    if (d->size >= 0 && d->size < 3) Put(&out, "SIZE", {kSizes[d->size]});
    Put(&out, "ENERGY", {std::to_string(d->energy)});
    for (const FloatRow& r : kFloatRows)
        Put(&out, r.keyword, {Num(*reinterpret_cast<const f32*>(reinterpret_cast<const u8*>(d) + r.offset))});
    Put(&out, "FIRERATE", {Num(d->fireRate)});
    // The view cone is kept as the cosine of its half angle.
    const f32 c = d->viewCosHalfAngle < -1.0f ? -1.0f : (d->viewCosHalfAngle > 1.0f ? 1.0f : d->viewCosHalfAngle);
    // A whole turn reads as no cone at all: the widest cone the reader keeps
    // is a step short of it.
    const double degrees = 2.0 * std::acos((double)c) * 180.0 / 3.14159265358979323846;
    Put(&out, "VIEWANGLE", {Num(degrees < 359.99 ? degrees : 359.99)});
    Put(&out, "VIEWDISTANCE", {std::to_string(d->viewDistance)});
    Put(&out, "VIEWDISTANCEVEH", {std::to_string(d->viewDistanceVehicle)});
    Put(&out, "HEARDISTANCE", {std::to_string(d->hearDistance)});
    Put(&out, "HEARDISTANCEVEH", {std::to_string(d->hearDistanceVehicle)});
    Put(&out, "MAXVIEWHEIGHT", {std::to_string(d->maxViewHeight)});
    Put(&out, "MINVIEWHEIGHT", {std::to_string(d->minViewHeight)});
    for (const FloatRow& r : kAnimControlFloats)
        Put(&out, "ANIMCONTROL",
            {r.keyword, Num(*reinterpret_cast<const f32*>(reinterpret_cast<const u8*>(d) + r.offset))});
    Put(&out, "ANIMCONTROL", {"StrafeBackwardSpeed", Num(d->strafeBackwardSpeed)});
    // Written as 0 or 1 in both cases, since this flag is on by default and leaving the line out
    // would not turn it off. The flags are not in kAbilities, so the ENABLEABILITY loop below does
    // not cover them.
    Put(&out, "ANIMCONTROL", {"CanRunAfterJumping", (d->abilities2 & 0x80000u) ? "1" : "0"});
    Put(&out, "ANIMCONTROL", {"CanRunAfterFalling", (d->abilities2 & 0x100000u) ? "1" : "0"});
    Put(&out, "ANIMCONTROL", {"PickupBias", Num(d->pickupBias)});
    {
        std::string line = "  ANIMCONTROL RecoilTypes";
        for (s32 t : d->recoilTypes) line += " " + std::to_string(t);
        out += line + "\n";
    }
    for (const Ability& a : kAbilities)
        if ((a.word ? d->abilities2 : d->abilities) & a.bit) Put(&out, "ENABLEABILITY", {a.name});
    for (int slot = 0; slot < 2; ++slot) {
        // A type without a word, such as the default 70, would come out as NONE. The feedback kind
        // and shot scale have no line of their own: on reading, CmdWeaponType sets them again from
        // the words, the player's first and then the other's.
        const char* player = WeaponWordOf(d->weaponTypes[2 * slot]);
        const char* other = WeaponWordOf(d->weaponTypes[2 * slot + 1]);
        const std::string n = std::to_string(slot + 1);
        Put(&out, "WEAPONTYPE",
            {"Weapon" + n + "Player", player ? player : "NONE", "Weapon" + n + "NonPlayer", other ? other : "NONE"});
    }
    Put(&out, "TRANSFORMMETER", {Num(d->transformMeter[0]), Num(d->transformMeter[1]), Num(d->transformMeter[2])});
    const struct {
        const char* keyword;
        const VxVec4& v;
    } vecs[] = {{"TRANSFORMOFFSET", d->transformOffset}, {"VEHICLEOFFSET", d->vehicleOffset},
                {"PICKEDUPPOSITION", d->pickedUpPosition}};
    for (const auto& v : vecs) Put(&out, v.keyword, {Num(v.v.x), Num(v.v.y), Num(v.v.z)});
    {
        std::string line = "  RECOILRUNOVERVELOCITIES";
        for (f32 v : d->runOverRecoilVelocities) line += " " + Num((double)v / kMphToMetres);
        out += line + "\n";
    }
    // Starts at 1 to leave out IMPACT_INVALID, and writes only classes that differ from the
    // defaults, which the reader fills in before any line.
    for (int i = 1; i < CHARACTER_IMPACT_CLASSES; ++i)
        if (d->impactVelocities[i].speed != kImpactDefaults[i].speed || d->impactVelocities[i].lift != kImpactDefaults[i].lift)
            Put(&out, "IMPACTVELOCITY", {kImpactNames[i], Num(d->impactVelocities[i].speed), Num(d->impactVelocities[i].lift)});
    static const char* const kRecoils[] = {"LIGHTRECOIL", "MEDIUMRECOIL", "FLYBACK"};
    if (d->meleeWeaponRecoil >= 0 && d->meleeWeaponRecoil < 3) Put(&out, "MELEEWEAPONRECOIL", {kRecoils[d->meleeWeaponRecoil]});
    out += "ENDCREATURE\n";
    return out;
}
