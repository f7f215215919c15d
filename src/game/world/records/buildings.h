#pragma once
// The level's destructible buildings, built from the names of the objects
// of its building scene.
//
// Four kinds of named objects carry every parameter as numbers in their
// names (a number is a run of digits, read at a fixed place or after the one
// separator character that follows the previous number):
//   BUILDTYPE_t_x_z_y_i_a_b_c_d     type t: x by z wall sections, y floors,
//                                   interior i, damage class d (a, b, c unused)
//   BUILDINTTYPE_i_v                interior model i, variant v (hidden)
//   BUILDMATSWAP_s_g_m              its first material is slot m of group g
//                                   of material set s
//   BUILD_SKIN_n_t_s_k_m1.._mk_v    instance n of type t: k material swaps
//                                   from set s, interior variant v
//   BUILD_WIN_n                     the windows of instance n (hidden)
// and "LOD_" + a skin's name is its far model. Every number is 1-based.
//
// A type is cut into a grid of sections on its outer walls; each instance
// keeps a 4-bit damage level per section (packed eight to a word) and one
// byte per section for its model and its windows. The damage runtime and
// the building effects work on these tables.
//
// Built once per level by SetupBuildings on the loader's worker, before the
// level's frames start, into the level heap; dropped with it (the objects
// it takes out of the scene's drawing are hidden on the main thread). A level
// lacking any of the four kinds has no buildings. Numbers that name no
// type, instance, set or slot are faults of the level data: such an object
// is left out with a warning.
#include "vx2api/vxcore/vxtypes.h"
#include "vx2api/vxmath/vxvec.h"

struct VxByteArray;
struct VxFPar;
struct VxMaterial;
struct VxScene;

// A scene object's handle, kept as its three words so that this header
// stays apart from the physics kit's own name for the handle type; the
// building code reads it as the renderer's handle.
struct BuildingHandle {
    u32 words[3];
};

constexpr int BUILDING_DAMAGE_ENTRIES = 4;
constexpr int BUILDING_MATERIAL_GROUPS = 8;
constexpr int BUILDING_MATERIAL_SLOTS = 12;
constexpr int BUILDING_EVENTS = 64;
constexpr u8 BUILDING_FLAG_INTACT = 0x4;
constexpr u8 BUILDING_NO_EXPLOSION = 0xFF;

struct BuildingSection {
    f32 x, y, z;  // the centre, in the building's frame
    u32 spare;
};

struct BuildingType {
    u8 sectionsX, sectionsY, sectionsZ;
    u8 ringSections;      // sections around one floor
    u16 sectionCount;     // on the outer walls of every floor; at least 1
    u16 interior;         // 0-based interior number
    s32 rubbleEffect;     // PART type "BuildRubble"
    s32 glassEffect;      // PART type "BuildGlass"
    s32 dustEffect;       // particle effect "LargeBuildDust"
    u32 damageLevels;     // nibbles 0-3 the damage table, bits 16-19 the class's entry
    VuVec halfExtents;    // of the interior model: x, height above the base / 2, z
    VuVec sectionHalf;
    BuildingSection* sections;
    f32 depthRatio;
    f32 sectionRadius;
};

struct BuildingInteriorType {
    BuildingHandle special;
    u8 interior;  // 0-based
    u8 variant;   // 0-based
    u8 key;       // interior x 4 + variant
};

struct BuildingMaterialSet {
    VxMaterial* slots[BUILDING_MATERIAL_GROUPS][BUILDING_MATERIAL_SLOTS];
};

class BuildingInstance {
public:
    u8 type;
    u8 interior;
    u8 materialCount;
    u8 flags;  // bit 2 intact after a reset; the runtime keeps the others
    BuildingHandle window;
    BuildingHandle model;
    BuildingHandle lod;
    f32 radius;
    f32 sectionRadius;
    u8 recentExplosions[4];
    VxByteArray* windowPieces;   // one byte per section, null without windows
    VxByteArray* sectionPieces;  // one byte per section
    f32 scale[3];
    u32* damage;                 // a nibble per section
    VxMaterial** materials;      // word 0 repeats word 1; null none

    u32 SectionDamage(u32 section) const;
    void SetSectionDamage(u32 section, u32 level);
};

struct BuildingBounds {
    s16 x, y, z;  // the model's position x 10
    s16 radius;   // x 100
};

struct BuildingCurve {
    VuVec points[4];
};

struct BuildingSet {
    s32 typeCount, interiorCount, instanceCount, materialSetCount;
    BuildingType* types;
    BuildingInteriorType* interiors;
    BuildingInstance* instances;
    BuildingBounds* bounds;
    BuildingMaterialSet* materialSets;
    u16* runtimeA;
    u32* runtimeB;
    u16* runtimeC;
    BuildingCurve curves[2];
    u8 events[BUILDING_EVENTS][16];
};
extern BuildingSet g_buildings;

// Builds every table from a building scene at the cursor; a null scene or
// one lacking any kind of building object leaves the level without
// buildings.
void SetupBuildingsFrom(VxScene* scene, u8** cursor, u8* limit);
// The same for the current level's building scene.
void SetupBuildings(u8** cursor, u8* limit);
void BuildingsClear();

// The building damage table: four entries (0, 4, 8, 12 at start), of which
// buildings see the low four bits.
s32 BuildingDamageTableEntry(int index);
void BuildingDamageTableReset();
// BuildingDamage index value: a main-configuration line; an index outside
// 0..3 is refused with a warning.
void GameCfgBuildingDamage(VxFPar* parser, void* arg);

// The first interior type of interior and variant (0-based); false with
// *position the interior count when none matches.
bool BuildingInteriorFind(u32 interior, u32 variant, s32* position);
// Every section back to its starting level, every piece byte to 1, flags
// to intact, the recent explosions to none; their address.
u8* BuildingInstanceReset(BuildingInstance* instance);
void BuildingLayoutSections(BuildingType* type, f32 base);
// A type from the nine numbers of its name (type, x, z, y, interior, three
// unused, damage class): its section grid, effects, damage levels, sizes
// from its interior model and its sections at the cursor. False, with a
// warning naming it, when it has more sections than a building may hold.
bool BuildingTypeFromNumbers(BuildingType* type, const u32* numbers, u8** cursor, u8* limit, const char* name);
// The numbers of a building name: the first at position start, each next
// one after the single separator behind the previous; 0 where the name
// ends or holds no digit. How many were asked for.
s32 BuildingNameNumbers(const char* name, u32 start, u32* out, s32 count);
