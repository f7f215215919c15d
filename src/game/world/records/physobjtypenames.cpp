// physobjtypenames: the 1087 global physics-object type names and their
// look-up (see physobjtypenames.h). The hashes are made once, on first use,
// from the names; the table is read from the loader and the main thread.
#include "game/world/records/physobjtypenames.h"

#include <cstdio>

#include "game/shell/namehash.h"
#include "vx2api/vxcore/vxstr.h"

namespace {

struct NamedType {
    u32 index;
    const char* name;
};

const NamedType kNamed[] = {
    {PHYSOBJ_TYPE_DEFAULT, "DEFAULT"},
    {PHYSOBJ_TYPE_CRATE, "CRATE"},
    {PHYSOBJ_TYPE_BARREL, "BARREL"},
    {PHYSOBJ_TYPE_RESPAWN_ON_RESET, "RESPAWN_ON_RESET"},
    {PHYSOBJ_TYPE_GUN_SHIELD, "GUN_SHIELD"},
    {PHYSOBJ_TYPE_DEBRIS, "DEBRIS"},
    {PHYSOBJ_TYPE_VEHICLE_DEBRIS, "VEHICLE_DEBRIS"},
};

constexpr u32 kDebrisClasses = 4;
constexpr u32 kDebrisKinds = 4;

bool Name(u32 index, char* out, int size) {
    if (index >= PHYSOBJ_TYPE_COUNT || !out || size <= 0) return false;
    for (const NamedType& n : kNamed)
        if (n.index == index) {
            VxStrNCpy(out, n.name, size);
            return true;
        }
    int w;
    if (index >= PHYSOBJ_TYPE_BUILDING_DEBRIS && index < PHYSOBJ_TYPE_BUILDING_DEBRIS + kDebrisClasses * kDebrisKinds) {
        const u32 k = index - PHYSOBJ_TYPE_BUILDING_DEBRIS;
        w = std::snprintf(out, (size_t)size, "BUILDING_DEBRIS_%u_%u", k / kDebrisKinds, k % kDebrisKinds);
    } else if (index >= PHYSOBJ_TYPE_MARKER_FIRST && index <= PHYSOBJ_TYPE_MARKER_LAST) {
        w = std::snprintf(out, (size_t)size, "MARKER_%u", index - PHYSOBJ_TYPE_MARKER_FIRST + 1);
    } else {
        w = std::snprintf(out, (size_t)size, "TYPE_%04u", index);
    }
    return w > 0 && w < size;
}

struct HashTable {
    u32 hashes[PHYSOBJ_TYPE_COUNT];
    HashTable() {
        char name[PHYSOBJ_TYPE_NAME_MAX];
        for (u32 i = 0; i < PHYSOBJ_TYPE_COUNT; ++i) hashes[i] = Name(i, name, sizeof name) ? NameHash(name) : 0;
    }
};

const HashTable& Table() {
    static const HashTable table;  // made once, safely from either thread
    return table;
}

}  // namespace

u32 PhysObjTypeIndex(const char* name) {
    if (!name) return PHYSOBJ_TYPE_DEFAULT;
    // The prefix is skipped unread: a shorter text has nothing after it.
    const int length = VxStrLen(name);
    const u32 h = NameHash(length > PHYSOBJ_TYPE_PREFIX_LENGTH ? name + PHYSOBJ_TYPE_PREFIX_LENGTH : "");
    const HashTable& t = Table();
    for (u32 i = 0; i < PHYSOBJ_TYPE_COUNT; ++i)
        if (t.hashes[i] == h) return i;
    return PHYSOBJ_TYPE_DEFAULT;
}

bool PhysObjTypeName(u32 index, char* out, int size) { return Name(index, out, size); }

u32 PhysObjTypeHash(u32 index) { return index < PHYSOBJ_TYPE_COUNT ? Table().hashes[index] : 0; }
