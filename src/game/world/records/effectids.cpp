// effectids: the game's sound, particle and rumble ids and their play
// operations (see effectids.h).
#include "game/world/records/effectids.h"

#include <string>

#include "game/world/records/parttypes.h"

#include "game/shell/gametime.h"
#include "game/shell/levelstate.h"
#include "game/shell/recordutil.h"
#include "game/shell/soundmgr.h"
#include "game/shell/fxhooks.h"
#include "pc/audio.h"
#include "pc/pcdiag.h"
#include "vx2api/vxcore/vxstr.h"
#include "vx2api/vxmath/vxmtx.h"

// Turns effect names into small ids and ids into played effects, with three tables whose row order
// is the id. The find functions scan a table's name column, and the play functions use the id as
// an index to reach the sample or particle effect behind it. Sounds go straight to the audio layer
// by sample name. Particles need two more steps: PfxBind must have resolved each row's effect name
// to a handle in the loaded level data, and PfxSetBurstOps must have installed the functions that
// emit. Until both are done a particle request does nothing. Rumble rows are looked up by name
// here but not played.
const SfxRow g_sfxTable[SFX_COUNT] = {
    {"SFX_EXPLOSION1", "expl_huge"},
    {"SFX_EXPLOSION2", "explosion2"},
    {"SFX_EXPLOSION3", "explosion3"},
    {"SFX_EXPLOSION4", "expl_sm"},
    {"SFX_EXPLOSION_METAL_LARGE_SOLID", "expl_mtl_lg_sol"},
    {"SFX_EXPLOSION_METAL_MED_SOLID", "expl_mtl_md_sol"},
    {"SFX_EXPLOSION_VEHICLE_MED", "expl_veh_md"},
    {"SFX_EXPLOSION_VEHICLE_LARGE", "expl_veh_lg"},
    {"SFX_COLLISION_METAL", "imp_struc_md_fram"},
    {"SFX_COLLISION_VEHICLE_MED", "col_veh_md"},
    {"SFX_COLLISION_VEHICLE_LARGE", "col_veh_lg"},
    {"SFX_EXPLOSION_WOOD_LARGE_SOLID", "expl_wood_lg_sol"},
    {"SFX_EXPLOSION_WOOD_MED_SOLID", "expl_wood_md_sol"},
    {"SFX_EXPLOSION_WOOD_SMALL_SOLID", "expl_wood_sm_sol"},
    {"SFX_IMPACT_STRUCTURE_LARGE_BRICK", "imp_struc_lg_brick"},
    {"SFX_IMPACT_STRUCTURE_MED_BRICK", "imp_struc_md_brick"},
    {"SFX_IMPACT_STRUCTURE_SMALL_BRICK", "imp_struc_sm_brick"},
    {"SFX_IMPACT_STRUCTURE_LARGE_CONCRETE", "imp_struc_lg_conc"},
    {"SFX_IMPACT_STRUCTURE_MED_CONCRETE", "imp_struc_md_conc"},
    {"SFX_IMPACT_STRUCTURE_SMALL_CONCRETE", "imp_struc_sm_conc"},
    {"SFX_IMPACT_STRUCTURE_LARGE_WOOD", "imp_struc_lg_wood"},
    {"SFX_IMPACT_STRUCTURE_MED_WOOD", "imp_struc_md_wood"},
    {"SFX_IMPACT_STRUCTURE_SMALL_WOOD", "imp_struc_sm_wood"},
    {"SFX_IMPACT_STRUCTURE_LARGE_METAL", "imp_struc_lg_mtl"},
    {"SFX_IMPACT_STRUCTURE_MED_METAL", "imp_struc_md_fram"},
    {"SFX_IMPACT_STRUCTURE_SMALL_METAL", "imp_struc_sm_mtl"},
    {"SFX_IMPACT_STRUCTURE_MED_GLASS", "imp_struc_md_glass"},
    {"SFX_IMPACT_STRUCTURE_SMALL_GLASS", "imp_struc_sm_glass"},
    {"SFX_IMPACT_STRUCTURE_SMALL_TENT", "imp_struc_sm_tent"},
    {"SFX_IMPACT_STRUCTURE_LARGE_CORRUGATED", "imp_struc_lg_corr"},
    {"SFX_IMPACT_STRUCTURE_MED_CORRUGATED", "imp_struc_md_corr"},
    {"SFX_IMPACT_STRUCTURE_SMALL_CORRUGATED", "imp_struc_sm_corr"},
    {"SFX_IMPACT_STRUCTURE_MED_PLASTIC", "imp_struc_md_plas"},
    {"SFX_IMPACT_STRUCTURE_SMALL_PLASTIC", "imp_struc_sm_plas"},
    {"SFX_IMPACT_STRUCTURE_LARGE_ROCK", "imp_struc_lg_rock"},
    {"SFX_IMPACT_STRUCTURE_MED_ROCK", "imp_struc_md_rock"},
    {"SFX_IMPACT_STRUCTURE_SMALL_ROCK", "imp_struc_sm_rock"},
    {"SFX_IMPACT_OBJECT_LARGE_METAL_SOLID_HARD", "imp_obj_lg_mtl_sol_hd"},
    {"SFX_IMPACT_OBJECT_LARGE_METAL_SOLID_LIGHT", "imp_obj_lg_mtl_sol_lt"},
    {"SFX_IMPACT_OBJECT_MED_METAL_SOLID_HARD", "imp_obj_md_mtl_sol_hd"},
    {"SFX_IMPACT_OBJECT_MED_METAL_SOLID_LIGHT", "imp_obj_md_mtl_sol_lt"},
    {"SFX_IMPACT_OBJECT_SMALL_METAL_SOLID_HARD", "imp_obj_sm_mtl_sol_hd"},
    {"SFX_IMPACT_OBJECT_SMALL_METAL_SOLID_LIGHT", "imp_obj_sm_mtl_sol_lt"},
    {"SFX_IMPACT_OBJECT_LARGE_METAL_HOLLOW_HARD", "imp_obj_lg_mtl_hol_hd"},
    {"SFX_IMPACT_OBJECT_LARGE_METAL_HOLLOW_LIGHT", "imp_obj_lg_mtl_hol_lt"},
    {"SFX_IMPACT_OBJECT_MED_METAL_HOLLOW_HARD", "imp_obj_md_mtl_hol_hd"},
    {"SFX_IMPACT_OBJECT_MED_METAL_HOLLOW_LIGHT", "imp_obj_md_mtl_hol_lt"},
    {"SFX_IMPACT_OBJECT_SMALL_METAL_HOLLOW_HARD", "imp_obj_sm_mtl_hol_hd"},
    {"SFX_IMPACT_OBJECT_SMALL_METAL_HOLLOW_LIGHT", "imp_obj_sm_mtl_hol_lt"},
    {"SFX_IMPACT_OBJECT_FENCE_METAL_HARD", "imp_obj_fence_mtl_hd"},
    {"SFX_IMPACT_OBJECT_FENCE_METAL_LIGHT", "imp_obj_fence_mtl_lt"},
    {"SFX_IMPACT_VEHICLE_LARGE_HARD", "imp_veh_lg_hd"},
    {"SFX_IMPACT_VEHICLE_LARGE_LIGHT", "imp_veh_lg_lt"},
    {"SFX_IMPACT_VEHICLE_MEDIUM_HARD", "imp_veh_md_hd"},
    {"SFX_IMPACT_VEHICLE_MEDIUM_LIGHT", "imp_veh_md_lt"},
    {"SFX_IMPACT_OBJECT_WOOD_LARGE_HARD", "imp_obj_wood_lg_hd"},
    {"SFX_IMPACT_OBJECT_WOOD_LARGE_LIGHT", "imp_obj_wood_lg_lt"},
    {"SFX_IMPACT_OBJECT_WOOD_MEDIUM_HARD", "imp_obj_wood_md_hd"},
    {"SFX_IMPACT_OBJECT_WOOD_MEDIUM_LIGHT", "imp_obj_wood_md_lt"},
    {"SFX_IMPACT_OBJECT_WOOD_SMALL_HARD", "imp_obj_wood_sm_hd"},
    {"SFX_IMPACT_OBJECT_WOOD_SMALL_LIGHT", "imp_obj_wood_sm_lt"},
    {"SFX_IMPACT_OBJECT_TREE_LARGE_HARD", "imp_obj_tree_lg_hd"},
    {"SFX_IMPACT_OBJECT_TREE_LARGE_LIGHT", "imp_obj_tree_lg_lt"},
    {"SFX_IMPACT_OBJECT_TREE_MEDIUM_HARD", "imp_obj_tree_md_hd"},
    {"SFX_IMPACT_OBJECT_TREE_MEDIUM_LIGHT", "imp_obj_tree_md_lt"},
    {"SFX_IMPACT_OBJECT_TREE_SMALL_HARD", "imp_obj_tree_sm_hd"},
    {"SFX_IMPACT_OBJECT_TREE_SMALL_LIGHT", "imp_obj_tree_sm_lt"},
    {"SFX_IMPACT_OBJECT_LARGE_GLASS", "imp_obj_lg_glass"},
    {"SFX_IMPACT_OBJECT_MED_GLASS", "imp_obj_md_glass"},
    {"SFX_IMPACT_OBJECT_SMALL_GLASS", "imp_obj_sm_glass"},
    {"SFX_IMPACT_BULLET_CONCRETE", "imp_bullet_conc"},
    {"SFX_IMPACT_BULLET_METAL", "imp_bullet_mtl"},
    {"SFX_IMPACT_BULLET_WOOD", "imp_bullet_wood"},
    {"SFX_IMPACT_BULLET_RICOCHET", "imp_bullet_ricochet"},
    {"SFX_H2H_GRAB", "h2h_grab"},
    {"SFX_H2H_KICK_SMALL", "h2h_kick_sm"},
    {"SFX_H2H_KICK_MED", "h2h_kick_md"},
    {"SFX_H2H_KICK_LARGE", "h2h_kick_lg"},
    {"SFX_H2H_PUNCH_SMALL", "h2h_punch_sm"},
    {"SFX_H2H_PUNCH_MED", "h2h_punch_md"},
    {"SFX_H2H_PUNCH_LARGE", "h2h_punch_lg"},
    {"SFX_WHOOSH_LOOP_LARGE", "whoosh_lp_lg"},
    {"SFX_WHOOSH_LOOP_SMALL", "whoosh_lp_sm"},
    {"SFX_WHOOSH_LARGE", "whoosh_lg"},
    {"SFX_WHOOSH_SMALL", "whoosh_sm"},
    {"SFX_ENG_IDLE", "Truck_Eng_Idl"},
    {"SFX_ENG_ACC", "eng_acc"},
    {"SFX_ENG_TOP", "eng_top"},
    {"SFX_COLLISION_TREE", "col_tree"},
    {"SFX_ROADNOISE_CONCRETE", "road_conc"},
    {"SFX_ROADNOISE_GRASS", "road_grass"},
    {"SFX_ROADNOISE_MUD", "road_mud"},
    {"SFX_ROADNOISE_SAND", "road_sand"},
    {"SFX_HORN1", "horn1"},
    {"SFX_SKID_ROAD", "Skid_Pavement_Lp"},
    {"SFX_SKID_MUD", "skid_mud"},
    {"SFX_SKID_SAND", "skid_sand"},
    {"SFX_ONFIRE", "onfire"},
    {"SFX_ONFIRE_MED", "onfire_md"},
    {"SFX_ONFIRE_SMALL", "onfire_sm"},
    {"SFX_COLLISION_TYRE", "col_tyre"},
    {"SFX_CAMARO_ENG_IDLE", "camaro_eng_idle"},
    {"SFX_CAMARO_ENG_REV_MED", "camaro_eng_rev_md"},
    {"SFX_CAMARO_ENG_REV_HI", "camaro_eng_rev_hi"},
    {"SFX_CAMARO_HORN", "camaro_horn"},
    {"SFX_CORVATH_ENG_IDLE", "corvath_eng_idle"},
    {"SFX_CORVATH_ENG_ACC", "corvath_eng_acc"},
    {"SFX_CORVATH_ENG_REV_HI", "corvath_eng_rev_hi"},
    {"SFX_CORVATH_HORN", "corvath_horn"},
    {"SFX_SENTRAX_ENG_IDLE", "sentrax_eng_idle"},
    {"SFX_SENTRAX_ENG_ACC", "sentrax_eng_acc"},
    {"SFX_SENTRAX_ENG_REV_HI", "sentrax_eng_rev_hi"},
    {"SFX_SENTRAX_HORN", "veh_car_police_Wail"},
    {"SFX_AMBULANCE_ENG_IDLE", "ambulance_eng_idle"},
    {"SFX_AMBULANCE_HORN", "ambulance_horn"},
    {"SFX_BUGGY_ENG_IDLE", "buggy_eng_idle"},
    {"SFX_BUS_ENG_IDLE", "bus_eng_idle"},
    {"SFX_BUS_HORN", "bus_horn"},
    {"SFX_SALOON_ENG_IDLE", "saloon_eng_idle"},
    {"SFX_SALOON_HORN", "saloon_horn"},
    {"SFX_SPORTS_ENG_IDLE", "sports_eng_idle"},
    {"SFX_SPORTS_HORN", "sports_horn"},
    {"SFX_HUMMER_ENG_IDLE", "hummer_eng_idle"},
    {"SFX_JEEP_HORN", "jeep_horn"},
    {"SFX_JEEP_ENG_ACC", "jeep_eng_acc"},
    {"SFX_PICKUP_ENG_IDLE", "pick_eng_idle"},
    {"SFX_PICKUP_HORN", "pick_horn"},
    {"SFX_TRUCK_ENG_IDLE", "truck_eng_idle"},
    {"SFX_TANK_ENG_IDLE", "tank_eng_idle"},
    {"SFX_WARD9_DRONE", "ward9_drone"},
    {"SFX_GRUNDELTANK_ENG_IDLE", "grundeltank_eng_idle"},
    {"SFX_GRUNDELTANK_ENG_ACC", "grundeltank_eng_acc"},
    {"SFX_TAMBER_ENG_IDLE", "tamber_eng_idle"},
    {"SFX_TAMBER_ENG_ACC", "tamber_eng_acc"},
    {"SFX_TAMBER_ENG_REV_HI", "tamber_eng_rev_hi"},
    {"SFX_TAMBER_HORN", "tamber_horn"},
    {"SFX_ALDRIX_ENG_IDLE", "aldrix_eng_idle"},
    {"SFX_ALDRIX_ENG_ACC", "aldrix_eng_acc"},
    {"SFX_ALDRIX_ENG_REV_HI", "aldrix_eng_rev_hi"},
    {"SFX_ALDRIX_HORN", "aldrix_horn"},
    {"SFX_VAN_ENG_ACC", "van_eng_acc"},
    {"SFX_VAN_HORN", "van_horn"},
    {"SFX_POLICECAR_ENG_ACC", "policecar_eng_acc"},
    {"SFX_POLICECAR_HORN", "policecar_horn"},
    {"SFX_SUSPENSION_LARGE_HARD", "susp_lg_hd"},
    {"SFX_SUSPENSION_LARGE_LIGHT", "susp_lg_lt"},
    {"SFX_SUSPENSION_SMALL_HARD", "susp_sm_hd"},
    {"SFX_SUSPENSION_SMALL_LIGHT", "susp_sm_lt"},
    {"SFX_APC_ENG_ACC", "apc_eng_acc"},
    {"SFX_DRAXMOOR_NITRO_BOOST", "draxmoor_nitro_boost"},
    {"SFX_DRAXMOOR_NITRO_BOOST_LOOP", "draxmoor_nitro_boost_lp"},
    {"SFX_VELKRYS_NITRO_BOOST", "velkrys_nitro_boost"},
    {"SFX_VELKRYS_NITRO_BOOST_LOOP", "velkrys_nitro_boost_lp"},
    {"SFX_QUILLAX_CRAWL", "quillax_crawl"},
    {"SFX_QUILLAX_BURROW", "quillax_burrow"},
    {"SFX_SETOFF_SKID_TARMAC", "setoff_skid_tarmac"},
    {"SFX_SETOFF_SKID_DIRT", "setoff_skid_dirt"},
    {"SFX_METEOR_WHOOSH", "meteor_whoosh"},
    {"SFX_METEOR_CRASH", "meteor_crash"},
    {"SFX_WEAPONFIRE_GRENADE", "wpn_grenade"},
    {"SFX_WEAPONFIRE_LASERBOLT", "wpn_laserbolt"},
    {"SFX_WEAPONFIRE_CHAINGUN", "wpn_chaingun"},
    {"SFX_HELICOPTER", "veh_Heli_Lp"},
    {"SFX_AAGUN_ENGINE", "aagun_eng"},
    {"SFX_JETFIGHTER_ENGINE", "jetfighter_eng"},
    {"SFX_STEALTHFIGHTER_ENGINE", "stealthfighter_eng"},
    {"SFX_DRAXMOOR_ENGINE", "draxmoor_eng"},
    {"SFX_VELKRYS_ENGINE", "velkrys_eng"},
    {"SFX_POLICESIREN1", "veh_car_police_Wail"},
    {"SFX_POLICESIREN2", "veh_car_police_Yelp"},
    {"SFX_JETENGINE1", "jetengine1"},
    {"SFX_NITROSTART", "nitrostart"},
    {"SFX_NITROLOOP", "nitroloop"},
    {"SFX_NITROEND", "nitroend"},
    {"SFX_SCOREPOINTS", "SFX_MENUMOVE"},
    {"SFX_DONTSCOREPOINTS", "SFX_MENUMOVE"},
    {"SFX_FLAIL_LIGHT", "flail_lt"},
    {"SFX_FLAIL_MEDIUM", "flail_md"},
    {"SFX_FLAIL_HEAVY", "flail_hvy"},
    {"SFX_SENTRAX_LIGHT", "sentrax_lt"},
    {"SFX_SENTRAX_HEAVY", "sentrax_hvy"},
    {"SFX_SENTRAX_HEAVY_EXPLO", "sentrax_hvy_explo"},
    {"SFX_MURKAN_LIGHT", "murkan_lt"},
    {"SFX_MURKAN_HEAVY", "murkan_hvy"},
    {"SFX_MURKAN_HEAVY_EXPLO", "murkan_hvy_explo"},
    {"SFX_WEXBOLT_LIGHT", "wexbolt_lt"},
    {"SFX_WEXBOLT_HEAVY", "wexbolt_hvy"},
    {"SFX_CORVATH_LIGHT", "corvath_lt"},
    {"SFX_CORVATH_HEAVY", "corvath_hvy"},
    {"SFX_CORVATH_HEAVY_EXPLO", "corvath_hvy_explo"},
    {"SFX_CORVATH_HEAVY_COOLING", "corvath_hvy_cool"},
    {"SFX_TAMBER_LIGHT", "tamber_lt"},
    {"SFX_TAMBER_HEAVY", "tamber_hvy"},
    {"SFX_TAMBER_HEAVY_EXPLO", "tamber_hvy_explo"},
    {"SFX_QUILLAX_LIGHT", "quillax_lt"},
    {"SFX_QUILLAX_HEAVY", "quillax_hvy"},
    {"SFX_DRAXMOOR_HEAVY", "draxmoor_hvy"},
    {"SFX_ALDRIX_HEAVY", "aldrix_hvy"},
    {"SFX_VELKRYS_HEAVY", "velkrys_hvy"},
    {"SFX_LASERBEAM", "laserbeam"},
    {"SFX_MURKANHELI_HEAVY_FIRE", "murkanheli_hvy_fire"},
    {"SFX_MURKANHELI_HEAVY_EXPLO", "murkanheli_hvy_explo"},
    {"SFX_MURKANHELI_LIGHT_FIRE", "murkanheli_lt_fire"},
    {"SFX_MURKANHELI_LIGHT_EXPLO", "murkanheli_lt_explo"},
    {"SFX_TOWTRUCK_SPIN", "towtruck_spin"},
    {"SFX_AIRRAID_QATAR", "airraid_qatar"},
    {"SFX_AIRRAID_AIRBASE", "airraid_airbase"},
    {"SFX_PICKUP_BEACON_GREEN", "pick_bcn_green"},
    {"SFX_PICKUP_BEACON_RED", "pick_bcn_red"},
    {"SFX_PICKUP_COMPUTER", "pick_comp"},
    {"SFX_PICKUP_HEALTH", "pick_health"},
    {"SFX_PICKUP_MEDAL", "pick_medal"},
    {"SFX_HUD_COMPUTER_MESSAGE", "hud_comp_msg"},
    {"SFX_HUD_LOCK_DETECTING", "hud_lock_detect"},
    {"SFX_HUD_LOCK_ROTATING", "hud_lock_rot"},
    {"SFX_HUD_LOCK_TARGETING", "hud_lock_targ"},
    {"SFX_HUD_TIMER", "hud_timer"},
};

// Not const like its two neighbours, because PfxBind writes the last two columns, part and handle,
// which start as 0 and -1 (unbound). Two rows may name the same effect, as PFX_IMPACT and
// PFX_UNPIN do, and each then gets its own copy of the handle. The rows are ids 0 to 38, so the
// header's 39 for none lies one past the last; a row added or moved shifts the ids after it.
PfxRow g_pfxTable[PFX_COUNT] = {
    {"PFX_SMOKE", "CarSmoke1", 0, -1},
    {"PFX_FIRE", "CarFire1", 0, -1},
    {"PFX_FIREA", "CarFire1a", 0, -1},
    {"PFX_FIREB", "CarFire1b", 0, -1},
    {"PFX_TYRESMOKE", "CarTyre1", 0, -1},
    {"PFX_EXHAUST", "CarExhaust1", 0, -1},
    {"PFX_SPARKS", "CarSparks1", 0, -1},
    {"PFX_IMPACT", "CarImpact1", 0, -1},
    {"PFX_DEBRIS", "CarDebris1", 0, -1},
    {"PFX_SHOCKWAVE", "CarBlast1", 0, -1},
    {"PFX_UNPIN", "CarImpact1", 0, -1},
    {"PFX_HELIDUST", "Helicopter", 0, -1},
    {"PFX_HELIEXPLOSION1", "HeliExplosion", 0, -1},
    {"PFX_HELIEXPLOSION2", "HeliExplosion2", 0, -1},
    {"PFX_HELIEXPLOSION3", "HeliExplosion3", 0, -1},
    {"PFX_CAREXPLODETYRES1", "CarTyres", 0, -1},
    {"PFX_HELIEXPLODE", "HeliHaze", 0, -1},
    {"PFX_HELIEXHAUST", "HeliExhaust", 0, -1},
    {"PFX_JETEXHAUST", "jetexhaust1", 0, -1},
    {"PFX_DUSTSAND", "dustsand", 0, -1},
    {"PFX_CARBOOST1", "Carboost1", 0, -1},
    {"PFX_CREATURELAND1", "FootImpact", 0, -1},
    {"PFX_CREATURELAND2", "punchfloor1", 0, -1},
    {"PFX_GENERIC_EXPLOSION4", "Exp_4", 0, -1},
    {"PFX_GENERIC_EXPLOSION4A", "Exp_4a", 0, -1},
    {"PFX_DUSTGRASS", "dustgrass", 0, -1},
    {"PFX_DUSTMUD", "dustmud", 0, -1},
    {"PFX_DAMAGE_SMOKE1", "DamageSmoke1", 0, -1},
    {"PFX_DAMAGE_SPARKS1", "DamageSparks1", 0, -1},
    {"PFX_JETVORTEX1", "JetWingVortex1", 0, -1},
    {"PFX_JETVORTEX2", "lasertrail2", 0, -1},
    {"PFX_ENERGYPICKUP", "PickupHealth", 0, -1},
    {"PFX_ENERGYPICKUPTAKEN", "PickupHealthPik", 0, -1},
    {"PFX_FLAME_BURN", "BitSmoke1", 0, -1},
    {"PFX_AIRCRAFTFIRE", "AircraftFire", 0, -1},
    {"PFX_AIRCRAFTSMOKE", "AircraftSmoke", 0, -1},
    {"PFX_AFTERBURNER", "Afterburner", 0, -1},
    {"PFX_METEORITE", "MeteorSmoke", 0, -1},
    {"PFX_HELIBLADESPARKS", "FanSparks2", 0, -1},
};

// Row 0 is an actual row named RFX_NONE with all its numbers zero, so here "none" can also be
// found by name. RfxFind reads just the name column.
const RfxRow g_rfxTable[RFX_COUNT] = {
    {"RFX_NONE", 0.0f, 0, 0.0f, 0.0f},
    {"RFX_HELI_ROCKETLAUNCHER", 0.025f, 255, 0.03f, 0.05f},
    {"RFX_HELI_CHAINGUN", 0.025f, 255, 0.01f, 0.01f},
    {"RFX_CREATURE_ROCKETLAUNCHER", 0.025f, 255, 0.03f, 0.05f},
    {"RFX_CREATURE_LASER", 0.01f, 255, 0.0f, 0.0f},
    {"RFX_CREATURE_ROCKETLAUNCHERBIG", 0.05f, 255, 0.03f, 0.05f},
    {"RFX_EXPLODE", 0.0f, 255, 0.0f, 0.1f},
    {"RFX_CREATURE_HIT", 0.0f, 128, 0.0f, 0.05f},
    {"RFX_CREATURE_LASER_LIGHT", 0.01f, 128, 0.0f, 0.0f},
    {"RFX_CREATURE_MELEE_LIGHT", 0.01f, 128, 0.01f, 0.02f},
    {"RFX_CREATURE_MELEE_MED", 0.025f, 255, 0.03f, 0.05f},
    {"RFX_CREATURE_MELEE_HARD", 0.05f, 255, 0.03f, 0.05f},
};

// The emitters PfxEmitOriented calls, replaced as a set by PfxSetBurstOps. Each pointer is tested
// before its call, so a set may leave some of them null.
PfxBurstOps g_pfxBursts;

namespace {

// How far a volume may lie from 1 and still count as plain: 0.9995 is within it, 0.99 is not.
constexpr f32 kPlainVolumeWithin = 0.001f;
// True from PfxBind until PfxUnbind, so repeated binds cost nothing and the log line about missing
// effects is not repeated.
bool g_pfxBound;

}  // namespace

// The row index is the id: "SFX_EXPLOSION3" gives 2. The name is matched against the first column,
// not the sample, so "expl_huge" is not found. A null or unknown name gives SFX_NONE.
u32 SfxFind(const char* name) {
    if (!name) return SFX_NONE;
    // A linear scan with a string compare per row, so a caller that plays a sound often does
    // better to keep the id than the name.
    for (u32 i = 0; i < SFX_COUNT; ++i)
        if (VxStrICmp(g_sfxTable[i].name, name) == 0) return i;
    return SFX_NONE;
}

// Needs no PfxBind first, since it compares names and leaves handles alone; ids taken while
// definitions are read therefore stay good across later binds and unbinds. "PFX_FIRE" gives 1,
// while the effect name "CarFire1" gives PFX_NONE.
u32 PfxFind(const char* name) {
    if (!name) return PFX_NONE;
    for (u32 i = 0; i < PFX_COUNT; ++i)
        if (VxStrICmp(g_pfxTable[i].name, name) == 0) return i;
    return PFX_NONE;
}

// Works as the other two look-ups do: "RFX_EXPLODE" gives 6. A result of RFX_NONE can mean a null
// name, an unknown one, or the name "RFX_NONE" itself, and the caller cannot tell these apart.
u32 RfxFind(const char* name) {
    if (!name) return RFX_NONE;
    for (u32 i = 0; i < RFX_COUNT; ++i)
        if (VxStrICmp(g_rfxTable[i].name, name) == 0) return i;
    return RFX_NONE;
}

// An id outside the table is dropped without a sound or a message, which keeps the index below
// within bounds. A null position is allowed and is passed on to the audio layer as null.
void SfxPlayAt(u32 id, const VxVec* position, f32 volume) {
    if (id >= SFX_COUNT) return;
    // The audio calls take a float pointer, so the position goes over as the address of its first
    // component; the null test has to come before the member is reached.
    const f32* at = position ? &position->x : nullptr;
    const f32 off = volume - 1.0f;
    // Tests both sides of 1 because off is signed. A volume of 1.0005 gives off 0.0005 and takes
    // the call without a volume; 0.5 gives -0.5 and takes the call that carries it.
    if (off <= kPlainVolumeWithin && off >= -kPlainVolumeWithin)
        AudioPlayNameAt(g_sfxTable[id].sample, at);
    else
        AudioPlayNameAtVolume(g_sfxTable[id].sample, at, volume);
}

// Unlike SfxPlayAt it has no special case for a volume near 1: volume and pitch are handed on as
// given.
void SfxPlayAtPitched(u32 id, const VxVec* position, f32 volume, f32 pitch) {
    if (id >= SFX_COUNT) return;
    AudioPlayByName(g_sfxTable[id].sample, position ? &position->x : nullptr, volume, pitch);
}

// Plays at the listener's own place, for sounds that belong to no object in the world. The id is
// not checked here, as SfxPlayAt does that.
void SfxPlay(u32 id, f32 volume) {
    const VuMtx* listener = GetListenerMatrix();
    // Elements 12 to 14 hold the matrix's translation. With no listener matrix the world origin
    // stands in, so SfxPlayAt still receives a position rather than null.
    const VxVec at = listener ? VxVec{listener->m[12], listener->m[13], listener->m[14]} : VxVec{0.0f, 0.0f, 0.0f};
    SfxPlayAt(id, &at, volume);
}

// Asks for a sound's data by id without calling any of the play functions.
void SfxRequest(u32 id) {
    if (id >= SFX_COUNT) return;
    const s32 index = AudioFindSound(g_sfxTable[id].sample);
    // A negative index means the audio layer knows no sample of that name, and the request is
    // dropped. Otherwise AudioRequestSound is passed as the function to apply to the sound at that
    // index.
    if (index >= 0) AudioVisitSound(index, AudioRequestSound);
}

// Copies the caller's set, so the struct passed in need not outlive the call, though the functions
// it points to must. Null puts back an empty set, after which PfxEmit and PfxEmitOriented emit
// nothing.
void PfxSetBurstOps(const PfxBurstOps* ops) { g_pfxBursts = ops ? *ops : PfxBurstOps{}; }

// Call it once the level's particle types and PART lists are in place. The flag is set even when
// names fail to resolve, so a bind made too early leaves those rows silent until PfxUnbind and a
// new PfxBind.
void PfxBind() {
    if (g_pfxBound) return;
    g_pfxBound = true;
    // A row whose effect the level's data lacks plays nothing; the misses
    // are noted once, in one line of the log, and not on the console.
    std::string missing;
    // Iterates by reference because the results are stored in the table itself.
    for (PfxRow& row : g_pfxTable) {
        // Cleared first, so that a row which was a PART type in an earlier bind is not still
        // marked as one when it now resolves to a particle type.
        row.part = 0;
        // Particle types are tried first, so they win when a PART type has the same name. Without
        // the hook the handle is -1 and each row falls through to the PART search.
        row.handle = g_shellFx.particleTypeFindInSet ? g_shellFx.particleTypeFindInSet(row.effect, 0) : -1;
        if (row.handle < 0) {
            // Not a particle type: a PART debris type of that name (-1
            // when the PART lists have none).
            row.part = 1;
            // The handle now belongs to the PART types rather than the particle types. The two
            // kinds of number must not be mixed, and row.part is what tells PfxEmitOriented which
            // one it holds.
            row.handle = PartTypeFind(row.effect);
            // A row with a null or empty effect name also ends up with no handle, but is not
            // reported, as there is no name to print.
            if (row.handle < 0 && row.effect && row.effect[0]) {
                // The separator goes before each name but the first, giving "CarFire1a,
                // CarFire1b". An effect named by two rows is listed twice.
                missing += missing.empty() ? "" : ", ";
                missing += row.effect;
            }
        }
    }
    // The joined text is a temporary that lives until the end of this statement, so its c_str() is
    // valid for the length of the call and no longer.
    if (!missing.empty()) VxPcLogLine(("effects the particle table names and no data gives: " + missing).c_str());
}

// Call it when the level's effect data goes away. Handles refer to that data, and setting them to
// -1 makes later emits return early instead of using a stale handle. Clearing the flag lets the
// next PfxBind resolve the names afresh.
void PfxUnbind() {
    g_pfxBound = false;
    for (PfxRow& row : g_pfxTable) {
        row.part = 0;
        row.handle = -1;
    }
}

// The null orientation is what selects the plain particle emitter below; for a PART row it is
// passed through as null.
void PfxEmit(u32 id, s32 count, const VxVec* position) { PfxEmitOriented(id, count, position, nullptr); }

// Emits count particles or debris pieces for one frame's call. PfxEmit(1, 3, &p) reads the
// PFX_FIRE row and, if that bound to a particle type, calls the particle hook with its handle, p,
// 3.0 and the current frame time.
void PfxEmitOriented(u32 id, s32 count, const VxVec* position, const VuMtx* orientation) {
    // The range test also turns away the none id of 39 that PfxFind gives for an unknown name, so
    // callers may pass its result on unchecked. Requests made during a pause are lost, not kept
    // for later.
    if (id >= PFX_COUNT || !position || LevelStateIsPaused()) return;
    const PfxRow& row = g_pfxTable[id];
    // Covers both a table that is not bound and a row whose effect neither search found.
    if (row.handle < 0) return;
    // Tested before orientation, because the PART hook takes the orientation argument either way
    // and needs no second variant.
    if (row.part) {
        if (g_pfxBursts.part) g_pfxBursts.part(row.handle, position, (f32)count, GameFrameTime, orientation);
    } else if (orientation) {
        // When this hook is missing nothing is emitted; an oriented request does not fall back to
        // the plain emitter, which has no argument for the orientation.
        if (g_pfxBursts.particleOriented)
            g_pfxBursts.particleOriented(row.handle, position, (f32)count, GameFrameTime, orientation);
    } else if (g_pfxBursts.particle) {
        // The count is widened to float to suit the hooks, and GameFrameTime goes with it on each
        // call, as in the two branches above.
        g_pfxBursts.particle(row.handle, position, (f32)count, GameFrameTime);
    }
}
