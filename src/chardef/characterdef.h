#pragma once
// The game's character definitions: one CharacterDef per robot, drone and
// scripted character, from the CREATURE blocks of the main configuration
// file and of creature include files, kept in the CharacterDefTable, found by
// name and bound to their animation set when the character loads (see
// characterdef.cpp).
#include <string>

#include "chardef/animset.h"
#include "chardef/pfxids.h"
#include "vx2api/vxcore/vxfpar.h"
#include "vx2api/vxmath/vxmathtypes.h"

constexpr int CHARACTER_DEFS_MAX = 150;
constexpr int CHARACTER_DEF_DEFAULT = 65535;  // CharacterDefGet: the level's DEFAULTCHAR
constexpr int CHARACTER_ANIM_SLOTS = 151;
constexpr u32 CHARACTER_SLOT_NONE = 0xFFFF;   // the low half of a slot the set lacks
constexpr int CHARACTER_NAME_POOL = 4096;
constexpr int CHARACTER_NAME_MAX = 31;        // CharacterDefIndex copies into 32 bytes
constexpr int CHARACTER_IMPACT_CLASSES = 39;
constexpr int CHARACTER_RECOIL_TYPES = 5;
constexpr int CHARACTER_COMBOS = 3;
constexpr int CHARACTER_SKIDS = 8;
constexpr int CHARACTER_PICKUP_SPAWNS = 5;
constexpr int CHARACTER_WEAPON_SLOTS = 4;
constexpr int CHARACTER_SOUNDS = 8;
constexpr int CHARACTER_BODY_PARTS = 4;
constexpr int CHARACTER_PENDING_PARTS = 4;
constexpr int BODY_PART_INTS = 8;
constexpr int BODY_PART_NAME = 64;
constexpr int VFX_NONE = 175;
constexpr int PROJECTILE_NONE = 70;

// Sides and sizes.
enum CharacterSide : s32 { SIDE_LUMARI = 0, SIDE_MORVAI = 1, SIDE_FRIEND = 2, SIDE_ENEMY = 3 };
enum CharacterSize : s32 { SIZE_SMALL = 0, SIZE_MEDIUM = 1, SIZE_LARGE = 2 };

// Animation slots the creature code names.
enum CharacterAnimSlot : int {
    ANIM_SLOT_NONE = 0,
    ANIM_SLOT_DEATH1 = 29,
    ANIM_SLOT_RECOIL1 = 33,
    ANIM_SLOT_RECOIL2 = 36,
    ANIM_SLOT_RECOILVERYHARD = 39,
    ANIM_SLOT_RECOILHITWALL = 42,
    ANIM_SLOT_FLYBACKINAIR = 111,
    ANIM_SLOT_FLYBACKRECOVER = 114,
};

struct SkidEffect {
    u32 effect;     // PFX_ index, 39 none
    u16 parameter;
    u32 surface;    // 0 Unused, 1 Tarmac, 2 Grass, 3 Sand, 4 Mud, 5 Building
};

struct PickupSpawn {
    s32 type;       // 0 free, 1..3 PICKUP_ENERGY_10/25/50
    f32 taken;      // 1.0 once the entry is used
    f32 healthMin;  // fractions of the player's health
    f32 healthMax;
    s8 minCount;
    s8 maxCount;
};

struct CharacterDef;

struct BodyPart {
    const char* name;        // the part's file name, in the character-name pool
    CharacterDef* def;       // the part's own definition
    s32 parameter;
    s32 ints[BODY_PART_INTS];
    s32 intCount;
    f32 value;               // 2.0
    s32 arm;                 // 0 left arm, 1 right arm, 2 other
    s32 attackClass;         // 0 normal, 2 ranged, 4 melee, 6 other
};

struct ComboName {
    const char* text;
    s32 vfx;
};

struct ImpactVelocity {
    f32 speed;
    f32 lift;
};

struct CharacterDef {
    const char* name;
    f32 viewCosHalfAngle;
    u16 viewDistance;
    u16 viewDistanceVehicle;
    u16 hearDistance;
    u16 hearDistanceVehicle;
    s16 maxViewHeight;
    s16 minViewHeight;
    f32 mass;
    f32 scale;
    f32 yOffset;
    s32 energy;
    f32 dieWait;
    s32 side;
    s32 size;
    f32 drawDistance;
    s32 recoilTypes[CHARACTER_RECOIL_TYPES];
    f32 runOverRecoilVelocities[CHARACTER_RECOIL_TYPES];
    ImpactVelocity impactVelocities[CHARACTER_IMPACT_CLASSES];
    f32 recoilTimer;
    s32 meleeWeaponRecoil;
    ComboName comboNames[CHARACTER_COMBOS];
    u32 abilities;
    u32 abilities2;
    f32 runAfterJumpingTime;
    f32 runAfterFallingTime;
    f32 runSpeed;
    f32 walkSpeed;
    f32 specialFlailSpeed;
    f32 specialChargeSpeed;
    f32 strafeForwardSpeed;
    f32 strafeBackwardSpeed;
    f32 pickupPoleSpeed;
    f32 pickupBlockSpeed;
    f32 pickupSmallSpeed;
    f32 transformToRobotTime;
    f32 transformToVehicleTime;
    f32 blockCycleTime;
    f32 recoilHitWallEndFrame;
    f32 recoilInterruptFrame;
    f32 hitWallInterruptFrame;
    f32 hitWallCheckLength;
    f32 climbSpeedUp;
    f32 climbSpeedDown;
    f32 climbSpeedLateral;
    f32 climbSpeedJumpUp;
    f32 climbSpeedJumpIn;
    f32 jumpPower;
    f32 pickedUpStart;
    f32 pickedUpEnd;
    f32 jumpMovementScale;
    f32 jumpSlamEnableTime;
    f32 jumpSlamDisableTime;
    f32 jumpSlamGravityScale;
    f32 fallMovementScale;
    f32 fallEntryHeightOffset;
    f32 transformMeter[3];
    f32 robotToVehicleJumpTime;
    f32 robotToVehicleJumpVelocity;
    f32 vehicleToRobotJumpTime;
    f32 vehicleToRobotJumpVelocity;
    f32 dodgeStartRollTime;
    f32 dodgeEndRollTime;
    u32 dodgeRollFlags;
    f32 throwScale;
    f32 pickupBias;
    f32 fireRate;
    f32 blockChance;
    VxVec4 smallDropObjectVelocity;
    VxVec4 poleDropObjectVelocity;
    VxVec4 blockDropObjectVelocity;
    s32 pickedUpRotation[3];
    VxVec4 pickedUpPosition;
    SkidEffect skidEffects[CHARACTER_SKIDS];
    u8 skidEffectCount;
    u32 blockFlags;
    VxVec4 vehicleOffset;
    VxVec4 transformOffset;
    void* damageEffects;
    s32 deathVfx;
    f32 deathVfxTime;
    f32 speedStreak;
    f32 flyBackForce;
    f32 flyBackUpForce;
    u32 animSlots[CHARACTER_ANIM_SLOTS];
    s32 poiSlots[3];
    s32 jointSlots[3];
    s32 weaponTypes[2 * CHARACTER_WEAPON_SLOTS];
    s32 weaponFeedbackKind[CHARACTER_WEAPON_SLOTS];
    f32 weaponShotScale[CHARACTER_WEAPON_SLOTS];
    PickupSpawn pickupSpawns[CHARACTER_PICKUP_SPAWNS];
    AnimSet* animSet;
    s32 defIndex;
    s32 loadState;           // 0 not loaded, 3 in a character memory slot
    s32 sounds[CHARACTER_SOUNDS];
    u8* slotMemStart;
    u8* slotMemEnd;
    BodyPart* bodyParts[CHARACTER_BODY_PARTS];
    s32 bodyPartCount;
    BodyPart* vehicleWeaponPart;
};

constexpr s32 CHARACTER_LOADED = 3;

// One slot of character memory (see charactermem.h).
struct CharacterSlot {
    u8 inUse;
    u8 made;
    u32 size;
    u32 charSize;
    u32 waterMark;
    u8* start;
    u8* end;
    CharacterDef* owner;
};
constexpr int CHARACTER_SLOTS_MAX = 25;
struct CharacterSlotList {
    s32 count;
    CharacterSlot slots[CHARACTER_SLOTS_MAX];
};

struct CharacterDefTable {
    CharacterDef* defs[CHARACTER_DEFS_MAX];
    s32 count;
    u32 managerWords[2];
    CharacterSlotList slots;
};

// The one table CREATURE blocks fill (set to the game's table at start).
CharacterDefTable* CharacterDefTableGet();
void CharacterDefTableSet(CharacterDefTable* table);

// ---- the CREATURE block and creature include files
void CreatureBlockRead(VxFPar* parser, void* arg);
const VxFParCmd* CreatureBlockTable();
int CreatureIncludeFileRead(CharacterDefTable* table, const char* fileName);
void CharacterDefSetDefaults(CharacterDef* def);
// The defaults and the values a CREATURE block starts from (senses, mass,
// energy, jump power), as the reader gives a new definition.
void CharacterDefSetBlockDefaults(CharacterDef* def);

// The CREATURE block of a definition as the reader above reads it back: the
// name, side, size, energy, senses, tuning, animation controls, abilities,
// the two weapon slots' types, the meter, the offsets and the recoil and
// impact tables. Sounds, effects, pickups, skids, combo names and body parts
// name other tables and are not written.
std::string CreatureBlockText(const CharacterDef* def);

// ---- lookups
const char* CharacterNameIntern(const char* name);
CharacterDef* CharacterDefFind(CharacterDefTable* table, const char* name);
int CharacterDefIndex(CharacterDefTable* table, const char* name);
const char* CharacterDefName(CharacterDefTable* table, int index);
CharacterDef* CharacterDefGet(CharacterDefTable* table, int index);
int CharacterAnimSlotFind(const char* name);
const char* CharacterAnimSlotName(int slot);
void CharacterAnimBind(CharacterDef* def, AnimSet* set);
void CharacterDefClearAnimSets(CharacterDefTable* table);
int CharacterNameToKind(const char* name);
int BodyPartArmFromName(const char* word);
int BodyPartAttackClassFromName(const char* word);
int CharacterImpactClassFind(const char* name);  // 0..38, 0 unknown
// The pickups one entry leaves behind (0..4): 1 with the count and type, 0
// when it leaves nothing.
int PickupSpawnRoll(const CharacterDef* def, int entry, s32* count, s32* type, f32 health);

// Forgets the character-name pool and the pending body parts (tests, tools).
void CharacterDefReset();
