#pragma once
// The global physics-object types: a fixed table of 1087 names, whose
// position is the global type index that data files, mission scripts, the
// cache file and the debris kinds keep. A file writes a type as
// "PHYSOBJTYPE_" followed by its name; the table holds the name hash
// (NameHash) of the part after that prefix, and a look-up hashes whatever
// follows the first twelve characters, so the prefix itself is never
// compared.
//
// The names are ours: the types whose role the game fixes by index carry a
// name that says it (the gun shields, the building and vehicle debris
// pieces, the markers, the type that respawns on a restart), two common
// props have plain names, and every other index is named by its number
// ("TYPE_0005"), so that a level's data can name any of them.
#include "vx2api/vxcore/vxtypes.h"

constexpr u32 PHYSOBJ_TYPE_COUNT = 1087;
constexpr u32 PHYSOBJ_TYPE_NONE = PHYSOBJ_TYPE_COUNT;
constexpr int PHYSOBJ_TYPE_PREFIX_LENGTH = 12;  // "PHYSOBJTYPE_"
constexpr int PHYSOBJ_TYPE_NAME_MAX = 32;       // the longest name with its terminator

// Indexes the game gives a role.
constexpr u32 PHYSOBJ_TYPE_DEFAULT = 0;           // what an unknown name gives
constexpr u32 PHYSOBJ_TYPE_CRATE = 1;
constexpr u32 PHYSOBJ_TYPE_BARREL = 2;
constexpr u32 PHYSOBJ_TYPE_RESPAWN_ON_RESET = 84;  // placed again by a restart of play
constexpr u32 PHYSOBJ_TYPE_GUN_SHIELD = 825;
constexpr u32 PHYSOBJ_TYPE_BUILDING_DEBRIS = 1061;  // 16: four piece classes of four kinds
constexpr u32 PHYSOBJ_TYPE_DEBRIS = 1080;
constexpr u32 PHYSOBJ_TYPE_VEHICLE_DEBRIS = 1081;
constexpr u32 PHYSOBJ_TYPE_MARKER_FIRST = 1083;   // 1083..1086: never drawn as placed models,
constexpr u32 PHYSOBJ_TYPE_MARKER_LAST = 1086;    // and kept present when their area goes

// The global index of a "PHYSOBJTYPE_" name; 0 when no type has it.
u32 PhysObjTypeIndex(const char* name);
// The name of an index without its prefix ("CRATE", "TYPE_0005"); false
// for an index outside the table.
bool PhysObjTypeName(u32 index, char* out, int size);
// The name hash the table holds for an index (0 outside the table).
u32 PhysObjTypeHash(u32 index);
