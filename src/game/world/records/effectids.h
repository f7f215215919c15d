#pragma once
// The game's effect ids: three fixed name tables compiled into the game,
// by which code and data name sounds (217 SFX_ ids, 217 none), particle
// effects (39 PFX_ ids, 39 none) and pad rumbles (12 RFX_ ids, 0 none).
// Data names an effect by its table name and the reader turns it into the
// id; code plays it through the operations below, which map the id to the
// engine's own effect: a sample name of the sound-effect table, a particle
// effect type, a PART debris type.
//
// Sound rows hand their sample name to the sound layer (pc/audio.h); the
// sound layer must hold an effect of each name played, and a row whose
// sample no data gives plays nothing. The sample names are short (the sound
// layer keeps 31 characters): the row's name without "SFX_", lower case, its
// words shortened ("imp_obj_md_mtl_hol_hd"), where the game names none. Particle rows are bound once a run,
// on the first level entry (PfxBind): each row's effect name is looked up
// among the particle types, and one the particle system does not know is
// taken as a PART debris type. A burst goes to the engine through
// PfxBursts, filled by the program's glue from the particle system's and
// the PART system's burst calls; an entry not filled emits nothing.
// Main thread only.
#include "chardef/pfxids.h"
#include "vx2api/vxcore/vxtypes.h"
#include "vx2api/vxmath/vxmathtypes.h"

struct VuMtx;

constexpr u32 SFX_COUNT = 217;
constexpr u32 SFX_NONE = SFX_COUNT;
constexpr u32 RFX_COUNT = 12;

enum SfxId : u32 {
    SFX_EXPLOSION1 = 0,
    SFX_EXPLOSION2 = 1,
    SFX_EXPLOSION3 = 2,
    SFX_EXPLOSION4 = 3,
    SFX_EXPLOSION_METAL_LARGE_SOLID = 4,
    SFX_EXPLOSION_METAL_MED_SOLID = 5,
    SFX_EXPLOSION_VEHICLE_MED = 6,
    SFX_EXPLOSION_VEHICLE_LARGE = 7,
    SFX_COLLISION_METAL = 8,
    SFX_COLLISION_VEHICLE_MED = 9,
    SFX_COLLISION_VEHICLE_LARGE = 10,
    SFX_EXPLOSION_WOOD_LARGE_SOLID = 11,
    SFX_EXPLOSION_WOOD_MED_SOLID = 12,
    SFX_EXPLOSION_WOOD_SMALL_SOLID = 13,
    SFX_IMPACT_STRUCTURE_LARGE_BRICK = 14,
    SFX_IMPACT_STRUCTURE_MED_BRICK = 15,
    SFX_IMPACT_STRUCTURE_SMALL_BRICK = 16,
    SFX_IMPACT_STRUCTURE_LARGE_CONCRETE = 17,
    SFX_IMPACT_STRUCTURE_MED_CONCRETE = 18,
    SFX_IMPACT_STRUCTURE_SMALL_CONCRETE = 19,
    SFX_IMPACT_STRUCTURE_LARGE_WOOD = 20,
    SFX_IMPACT_STRUCTURE_MED_WOOD = 21,
    SFX_IMPACT_STRUCTURE_SMALL_WOOD = 22,
    SFX_IMPACT_STRUCTURE_LARGE_METAL = 23,
    SFX_IMPACT_STRUCTURE_MED_METAL = 24,
    SFX_IMPACT_STRUCTURE_SMALL_METAL = 25,
    SFX_IMPACT_STRUCTURE_MED_GLASS = 26,
    SFX_IMPACT_STRUCTURE_SMALL_GLASS = 27,
    SFX_IMPACT_STRUCTURE_SMALL_TENT = 28,
    SFX_IMPACT_STRUCTURE_LARGE_CORRUGATED = 29,
    SFX_IMPACT_STRUCTURE_MED_CORRUGATED = 30,
    SFX_IMPACT_STRUCTURE_SMALL_CORRUGATED = 31,
    SFX_IMPACT_STRUCTURE_MED_PLASTIC = 32,
    SFX_IMPACT_STRUCTURE_SMALL_PLASTIC = 33,
    SFX_IMPACT_STRUCTURE_LARGE_ROCK = 34,
    SFX_IMPACT_STRUCTURE_MED_ROCK = 35,
    SFX_IMPACT_STRUCTURE_SMALL_ROCK = 36,
    SFX_IMPACT_OBJECT_LARGE_METAL_SOLID_HARD = 37,
    SFX_IMPACT_OBJECT_LARGE_METAL_SOLID_LIGHT = 38,
    SFX_IMPACT_OBJECT_MED_METAL_SOLID_HARD = 39,
    SFX_IMPACT_OBJECT_MED_METAL_SOLID_LIGHT = 40,
    SFX_IMPACT_OBJECT_SMALL_METAL_SOLID_HARD = 41,
    SFX_IMPACT_OBJECT_SMALL_METAL_SOLID_LIGHT = 42,
    SFX_IMPACT_OBJECT_LARGE_METAL_HOLLOW_HARD = 43,
    SFX_IMPACT_OBJECT_LARGE_METAL_HOLLOW_LIGHT = 44,
    SFX_IMPACT_OBJECT_MED_METAL_HOLLOW_HARD = 45,
    SFX_IMPACT_OBJECT_MED_METAL_HOLLOW_LIGHT = 46,
    SFX_IMPACT_OBJECT_SMALL_METAL_HOLLOW_HARD = 47,
    SFX_IMPACT_OBJECT_SMALL_METAL_HOLLOW_LIGHT = 48,
    SFX_IMPACT_OBJECT_FENCE_METAL_HARD = 49,
    SFX_IMPACT_OBJECT_FENCE_METAL_LIGHT = 50,
    SFX_IMPACT_VEHICLE_LARGE_HARD = 51,
    SFX_IMPACT_VEHICLE_LARGE_LIGHT = 52,
    SFX_IMPACT_VEHICLE_MEDIUM_HARD = 53,
    SFX_IMPACT_VEHICLE_MEDIUM_LIGHT = 54,
    SFX_IMPACT_OBJECT_WOOD_LARGE_HARD = 55,
    SFX_IMPACT_OBJECT_WOOD_LARGE_LIGHT = 56,
    SFX_IMPACT_OBJECT_WOOD_MEDIUM_HARD = 57,
    SFX_IMPACT_OBJECT_WOOD_MEDIUM_LIGHT = 58,
    SFX_IMPACT_OBJECT_WOOD_SMALL_HARD = 59,
    SFX_IMPACT_OBJECT_WOOD_SMALL_LIGHT = 60,
    SFX_IMPACT_OBJECT_TREE_LARGE_HARD = 61,
    SFX_IMPACT_OBJECT_TREE_LARGE_LIGHT = 62,
    SFX_IMPACT_OBJECT_TREE_MEDIUM_HARD = 63,
    SFX_IMPACT_OBJECT_TREE_MEDIUM_LIGHT = 64,
    SFX_IMPACT_OBJECT_TREE_SMALL_HARD = 65,
    SFX_IMPACT_OBJECT_TREE_SMALL_LIGHT = 66,
    SFX_IMPACT_OBJECT_LARGE_GLASS = 67,
    SFX_IMPACT_OBJECT_MED_GLASS = 68,
    SFX_IMPACT_OBJECT_SMALL_GLASS = 69,
    SFX_IMPACT_BULLET_CONCRETE = 70,
    SFX_IMPACT_BULLET_METAL = 71,
    SFX_IMPACT_BULLET_WOOD = 72,
    SFX_IMPACT_BULLET_RICOCHET = 73,
    SFX_H2H_GRAB = 74,
    SFX_H2H_KICK_SMALL = 75,
    SFX_H2H_KICK_MED = 76,
    SFX_H2H_KICK_LARGE = 77,
    SFX_H2H_PUNCH_SMALL = 78,
    SFX_H2H_PUNCH_MED = 79,
    SFX_H2H_PUNCH_LARGE = 80,
    SFX_WHOOSH_LOOP_LARGE = 81,
    SFX_WHOOSH_LOOP_SMALL = 82,
    SFX_WHOOSH_LARGE = 83,
    SFX_WHOOSH_SMALL = 84,
    SFX_ENG_IDLE = 85,
    SFX_ENG_ACC = 86,
    SFX_ENG_TOP = 87,
    SFX_COLLISION_TREE = 88,
    SFX_ROADNOISE_CONCRETE = 89,
    SFX_ROADNOISE_GRASS = 90,
    SFX_ROADNOISE_MUD = 91,
    SFX_ROADNOISE_SAND = 92,
    SFX_HORN1 = 93,
    SFX_SKID_ROAD = 94,
    SFX_SKID_MUD = 95,
    SFX_SKID_SAND = 96,
    SFX_ONFIRE = 97,
    SFX_ONFIRE_MED = 98,
    SFX_ONFIRE_SMALL = 99,
    SFX_COLLISION_TYRE = 100,
    SFX_CAMARO_ENG_IDLE = 101,
    SFX_CAMARO_ENG_REV_MED = 102,
    SFX_CAMARO_ENG_REV_HI = 103,
    SFX_CAMARO_HORN = 104,
    SFX_CORVATH_ENG_IDLE = 105,
    SFX_CORVATH_ENG_ACC = 106,
    SFX_CORVATH_ENG_REV_HI = 107,
    SFX_CORVATH_HORN = 108,
    SFX_SENTRAX_ENG_IDLE = 109,
    SFX_SENTRAX_ENG_ACC = 110,
    SFX_SENTRAX_ENG_REV_HI = 111,
    SFX_SENTRAX_HORN = 112,
    SFX_AMBULANCE_ENG_IDLE = 113,
    SFX_AMBULANCE_HORN = 114,
    SFX_BUGGY_ENG_IDLE = 115,
    SFX_BUS_ENG_IDLE = 116,
    SFX_BUS_HORN = 117,
    SFX_SALOON_ENG_IDLE = 118,
    SFX_SALOON_HORN = 119,
    SFX_SPORTS_ENG_IDLE = 120,
    SFX_SPORTS_HORN = 121,
    SFX_HUMMER_ENG_IDLE = 122,
    SFX_JEEP_HORN = 123,
    SFX_JEEP_ENG_ACC = 124,
    SFX_PICKUP_ENG_IDLE = 125,
    SFX_PICKUP_HORN = 126,
    SFX_TRUCK_ENG_IDLE = 127,
    SFX_TANK_ENG_IDLE = 128,
    SFX_WARD9_DRONE = 129,
    SFX_GRUNDELTANK_ENG_IDLE = 130,
    SFX_GRUNDELTANK_ENG_ACC = 131,
    SFX_TAMBER_ENG_IDLE = 132,
    SFX_TAMBER_ENG_ACC = 133,
    SFX_TAMBER_ENG_REV_HI = 134,
    SFX_TAMBER_HORN = 135,
    SFX_ALDRIX_ENG_IDLE = 136,
    SFX_ALDRIX_ENG_ACC = 137,
    SFX_ALDRIX_ENG_REV_HI = 138,
    SFX_ALDRIX_HORN = 139,
    SFX_VAN_ENG_ACC = 140,
    SFX_VAN_HORN = 141,
    SFX_POLICECAR_ENG_ACC = 142,
    SFX_POLICECAR_HORN = 143,
    SFX_SUSPENSION_LARGE_HARD = 144,
    SFX_SUSPENSION_LARGE_LIGHT = 145,
    SFX_SUSPENSION_SMALL_HARD = 146,
    SFX_SUSPENSION_SMALL_LIGHT = 147,
    SFX_APC_ENG_ACC = 148,
    SFX_DRAXMOOR_NITRO_BOOST = 149,
    SFX_DRAXMOOR_NITRO_BOOST_LOOP = 150,
    SFX_VELKRYS_NITRO_BOOST = 151,
    SFX_VELKRYS_NITRO_BOOST_LOOP = 152,
    SFX_QUILLAX_CRAWL = 153,
    SFX_QUILLAX_BURROW = 154,
    SFX_SETOFF_SKID_TARMAC = 155,
    SFX_SETOFF_SKID_DIRT = 156,
    SFX_METEOR_WHOOSH = 157,
    SFX_METEOR_CRASH = 158,
    SFX_WEAPONFIRE_GRENADE = 159,
    SFX_WEAPONFIRE_LASERBOLT = 160,
    SFX_WEAPONFIRE_CHAINGUN = 161,
    SFX_HELICOPTER = 162,
    SFX_AAGUN_ENGINE = 163,
    SFX_JETFIGHTER_ENGINE = 164,
    SFX_STEALTHFIGHTER_ENGINE = 165,
    SFX_DRAXMOOR_ENGINE = 166,
    SFX_VELKRYS_ENGINE = 167,
    SFX_POLICESIREN1 = 168,
    SFX_POLICESIREN2 = 169,
    SFX_JETENGINE1 = 170,
    SFX_NITROSTART = 171,
    SFX_NITROLOOP = 172,
    SFX_NITROEND = 173,
    SFX_SCOREPOINTS = 174,
    SFX_DONTSCOREPOINTS = 175,
    SFX_FLAIL_LIGHT = 176,
    SFX_FLAIL_MEDIUM = 177,
    SFX_FLAIL_HEAVY = 178,
    SFX_SENTRAX_LIGHT = 179,
    SFX_SENTRAX_HEAVY = 180,
    SFX_SENTRAX_HEAVY_EXPLO = 181,
    SFX_MURKAN_LIGHT = 182,
    SFX_MURKAN_HEAVY = 183,
    SFX_MURKAN_HEAVY_EXPLO = 184,
    SFX_WEXBOLT_LIGHT = 185,
    SFX_WEXBOLT_HEAVY = 186,
    SFX_CORVATH_LIGHT = 187,
    SFX_CORVATH_HEAVY = 188,
    SFX_CORVATH_HEAVY_EXPLO = 189,
    SFX_CORVATH_HEAVY_COOLING = 190,
    SFX_TAMBER_LIGHT = 191,
    SFX_TAMBER_HEAVY = 192,
    SFX_TAMBER_HEAVY_EXPLO = 193,
    SFX_QUILLAX_LIGHT = 194,
    SFX_QUILLAX_HEAVY = 195,
    SFX_DRAXMOOR_HEAVY = 196,
    SFX_ALDRIX_HEAVY = 197,
    SFX_VELKRYS_HEAVY = 198,
    SFX_LASERBEAM = 199,
    SFX_MURKANHELI_HEAVY_FIRE = 200,
    SFX_MURKANHELI_HEAVY_EXPLO = 201,
    SFX_MURKANHELI_LIGHT_FIRE = 202,
    SFX_MURKANHELI_LIGHT_EXPLO = 203,
    SFX_TOWTRUCK_SPIN = 204,
    SFX_AIRRAID_QATAR = 205,
    SFX_AIRRAID_AIRBASE = 206,
    SFX_PICKUP_BEACON_GREEN = 207,
    SFX_PICKUP_BEACON_RED = 208,
    SFX_PICKUP_COMPUTER = 209,
    SFX_PICKUP_HEALTH = 210,
    SFX_PICKUP_MEDAL = 211,
    SFX_HUD_COMPUTER_MESSAGE = 212,
    SFX_HUD_LOCK_DETECTING = 213,
    SFX_HUD_LOCK_ROTATING = 214,
    SFX_HUD_LOCK_TARGETING = 215,
    SFX_HUD_TIMER = 216,
};


enum RfxId : u32 {
    RFX_NONE = 0,
    RFX_HELI_ROCKETLAUNCHER = 1,
    RFX_HELI_CHAINGUN = 2,
    RFX_CREATURE_ROCKETLAUNCHER = 3,
    RFX_CREATURE_LASER = 4,
    RFX_CREATURE_ROCKETLAUNCHERBIG = 5,
    RFX_EXPLODE = 6,
    RFX_CREATURE_HIT = 7,
    RFX_CREATURE_LASER_LIGHT = 8,
    RFX_CREATURE_MELEE_LIGHT = 9,
    RFX_CREATURE_MELEE_MED = 10,
    RFX_CREATURE_MELEE_HARD = 11,
};

struct SfxRow {
    const char* name;    // SFX_ name, used only by SfxFind
    const char* sample;  // the sound layer's effect name
};
extern const SfxRow g_sfxTable[SFX_COUNT];

// A particle row: its name, the effect it plays and what binding found.
struct PfxRow {
    const char* name;
    const char* effect;
    u8 part;        // 0 a particle effect type, 1 a PART debris type
    s32 handle;     // the type index; -1 until bound or when nothing has the name
};
extern PfxRow g_pfxTable[PFX_COUNT];

struct RfxRow {
    const char* name;
    f32 duration;
    u32 strength;   // 0..255
    f32 time2;
    f32 time3;
};
extern const RfxRow g_rfxTable[RFX_COUNT];

// Find operations: case-blind, in table order, first match wins.
u32 SfxFind(const char* name);  // 0..216, 217 when nothing matches
u32 PfxFind(const char* name);  // 0..38, 39 when nothing matches
u32 RfxFind(const char* name);  // 1..11, 0 (RFX_NONE) when nothing matches

// Sound plays (an id outside 0..216 plays nothing). A null position plays
// without a 3D source.
void SfxPlayAt(u32 id, const VxVec* position, f32 volume);
void SfxPlayAtPitched(u32 id, const VxVec* position, f32 volume, f32 pitch);
void SfxPlay(u32 id, f32 volume);  // at the listener
// Marks the samples of the effect (and its group) as wanted, so that the
// background loader brings them in before they play; nothing for 217.
void SfxRequest(u32 id);

// The engine's burst calls, filled by the program's glue.
struct PfxBurstOps {
    // A particle type: count particles at a position over the frame time,
    // unturned, or oriented by a matrix.
    void (*particle)(s32 type, const VxVec* position, f32 count, f32 frameTime);
    void (*particleOriented)(s32 type, const VxVec* position, f32 count, f32 frameTime, const VuMtx* matrix);
    // A PART debris type: count pieces at a position, the matrix or none.
    void (*part)(s32 type, const VxVec* position, f32 count, f32 frameTime, const VuMtx* matrix);
};
extern PfxBurstOps g_pfxBursts;
void PfxSetBurstOps(const PfxBurstOps* ops);  // null clears

// Binds the particle rows once a run (later calls do nothing).
void PfxBind();
// Forgets the binding (tests, and a run that reloads its particle sets).
void PfxUnbind();
// A burst of count for this frame; nothing while the game is paused, for an
// unknown or unbound id.
void PfxEmit(u32 id, s32 count, const VxVec* position);
void PfxEmitOriented(u32 id, s32 count, const VxVec* position, const VuMtx* orientation);
