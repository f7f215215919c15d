#pragma once
// Physics-object types and the type file.
//
// Every free physics object of a level is an instance of a type. A level
// defines its types in "<data folder>/PhysObjTypes" ("PhysObjTypes_NG" with
// next-generation data), an ini-tree text (".ini") of "PhysObjType"
// sections, one a type: its global type ("PHYSOBJTYPE_" name, the index of
// physobjtypenames.h), the scene object that is its model, then size, mass,
// energy, damage models, pinning, pick-up handling, detonation, score values
// and damage scales, each a key with a default (physobjtype.cpp lists them).
// A section whose model is not in the level's scenes is dropped without a
// word; two sections of one global type both load and the later one wins
// the map.
//
// The table holds at most 255 loaded types, slot 0..254; a slot is the high
// byte of every PhysObjHandle. Its map turns a global type into slot + 1 (0
// not loaded). It lives in the physics-object manager's data block and is
// rebuilt for every level, on the loader.
//
// An odd value costs only itself: a value of the wrong form keeps its
// default, a number outside its key's range is clamped into it, each with
// one warning naming the file, the section and the key. A section without a
// global type is dropped with a warning, and sections past the table's 255
// types likewise. Only model names that do not fit the level's memory fail
// the file: the table stays empty and the names it copied are given back.
#include "game/shell/initree.h"
#include "game/shell/scorepoints.h"
#include "game/world/records/impactscalars.h"
#include "game/world/records/lodmodelset.h"
#include "game/world/records/physobjtypenames.h"
#include "vx2api/vxcore/vxtypes.h"
#include "vx2api/vxmath/vxvec.h"

class RigidBody;

constexpr u32 PHYSOBJ_TYPE_SLOTS = 255;
constexpr int PHYSOBJ_TYPE_KEYS = 75;
constexpr int PHYSOBJ_TYPE_MODELS = 4;
constexpr int PHYSOBJ_TYPE_LINKED = 4;
constexpr int PHYSOBJ_MODEL_NAME_MAX = 255;
constexpr const char* PHYSOBJ_TYPE_SECTION = "PhysObjType";
constexpr f32 PHYSOBJ_ANGLE_PER_DEGREE = 182.04445f;

// The type flag byte.
constexpr u8 PHYSOBJTYPE_ENERGY_GIVEN = 0x01;
constexpr u8 PHYSOBJTYPE_BLOCK_AUTO_UNPIN = 0x02;
constexpr u8 PHYSOBJTYPE_PICKUP_GIVEN = 0x04;   // a pick-up rotation or offset key
constexpr u8 PHYSOBJTYPE_NO_PLACEMENT = 0x08;
constexpr u8 PHYSOBJTYPE_NO_KILL = 0x10;        // its objects cannot die
constexpr u8 PHYSOBJTYPE_ADD_QC_TARGET = 0x20;
constexpr u8 PHYSOBJTYPE_NO_HEIGHT_CHECK = 0x40;
constexpr u8 PHYSOBJTYPE_NO_CREATURE_TOP_WALK = 0x80;

// The Flags key's names.
constexpr u32 PHYSOBJTYPE_ALWAYSAVOID = 1;
constexpr u32 PHYSOBJTYPE_NEVERKICK = 2;
constexpr u32 PHYSOBJTYPE_TARGETTABLE = 4;

extern const char* const g_physObjHoldTypeNames[3];    // "BOX", "POLE", "SMALL"
extern const char* const g_physObjPickupModeNames[3];  // "ALWAYS", "NEVER", "UNPINNEDONLY"
extern const char* const g_physObjTypeFlagNames[3];    // "ALWAYSAVOID", "NEVERKICK", "TARGETTABLE"
// The type file's key of a field index (0..74), null outside.
const char* PhysObjTypeKeyName(int index);

struct PhysObjType {
    VuVec halfSize;            // the keys give the full size
    VuVec centreOfMass;
    VuVec inertia;             // read, not used
    u32 pickupRotation[3];     // angle units
    f32 mass;
    f32 removalTime;           // seconds
    f32 energy;
    f32 pinRelease;            // a fraction of the energy
    f32 crossHairOffset;
    f32 drawDistance;          // already scaled by the level's draw-range scale
    f32 pickupOffset[3];
    s32 extraPool;             // IncreaseNumObj
    u16 linkedTypes[PHYSOBJ_TYPE_LINKED];  // 1087 each when unused
    RigidBody* templateBody;   // found when the level's areas are set up
    u32 globalType;
    u32 kind;                  // the PhysObj kind of its objects (32)
    u32 impactSound;           // SFX_ id
    u32 destructionEffect;     // EFX_ index
    u32 pinReleaseEffect;      // EFX_ index
    u32 holdType;
    u32 pickupMode;
    u32 typeFlags;             // PHYSOBJTYPE_ALWAYSAVOID ...
    const char* modelNames[PHYSOBJ_TYPE_MODELS];  // plain model, then three damage models
    f32 modelEnergies[PHYSOBJ_TYPE_MODELS];
    LodModelSet models;
    f32 detonateTime;
    f32 detonateTime2;
    u32 detonateFx;            // PFX_ id
    u32 detonateFx2;
    ScorePoints score;
    ImpactScalars scalars;
    u8 flags;                  // PHYSOBJTYPE_ bits
    u8 advertVariations;

    // Every default of the type file.
    void SetDefaults();
};

struct PhysObjTypeTable {
    u32 count;
    PhysObjType slots[PHYSOBJ_TYPE_SLOTS];
    u16 map[PHYSOBJ_TYPE_COUNT];  // global type -> slot + 1, 0 not loaded
    u32 textBytes;                // bytes of model names copied

    void Clear();
    // The loaded type of a global type, null when it is not loaded.
    PhysObjType* Find(u32 globalType);
    const PhysObjType* Find(u32 globalType) const;
    s32 SlotOf(u32 globalType) const;  // -1 when not loaded
};

// The table of the level being played, null without a physics-object
// manager; set by the manager when it makes its data block.
extern PhysObjTypeTable* g_physObjTypes;

// Reads the level's type file into the table (cleared first): the tree is
// read at the top of the free memory and the model names are copied at the
// cursor, below it. Returns the number of types loaded, 0 also for a
// missing file; -1 when its names did not fit the level's memory.
s32 ReadPhysObjTypes(PhysObjTypeTable* table, u8** cursor, u8* limit);
// The same over a tree already read (tests, the fuzz target); file names the
// source in a warning. Names are copied at the cursor, never past limit.
s32 PhysObjTypesFromTree(PhysObjTypeTable* table, const IniTree* tree, const char* file, u8** cursor, u8* limit);
// The file's name for the current level and data generation; false when it
// does not fit.
bool PhysObjTypesFileName(char* out, int size);

// A fingerprint of what the placement of objects takes from the table: each
// loaded type's global type, model name and no-placement bit, in slot order.
u32 PhysObjTypesStamp(const PhysObjTypeTable* table);

// Queries other folders make: twice the half size (0, 0, 0, 1 for a type not
// loaded), and the cross-hair offset (0.0 not loaded).
void PhysObjTypeSize(const PhysObjTypeTable* table, u32 globalType, VuVec* out);
f32 PhysObjTypeCrossHairOffset(const PhysObjTypeTable* table, u32 globalType);
