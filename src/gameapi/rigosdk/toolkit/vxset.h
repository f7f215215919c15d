#pragma once
// VxSet: a bounded set of key pairs kept in ascending order of key A, then
// key B (unsigned), with no two entries on the same pair. Its storage is
// taken once from the kit heap and lives as long as its owner.
#include "vx2api/vxcore/vxtypes.h"

struct VxSetEntry {
    u32 payload;  // 0 in every entry the kit makes
    u32 keyA;
    u32 keyB;
};
static_assert(sizeof(VxSetEntry) == 12, "set entry layout");

class VxSet {
public:
    VxSet() = default;
    // Takes capacity entries from the kit heap; a failed take leaves an empty
    // set of capacity 0.
    explicit VxSet(s32 capacity);
    // Uses caller storage of capacity entries.
    VxSet(VxSetEntry* storage, s32 capacity);

    // The stored entry, the existing one for a pair already present, or null
    // (with an error) when the set is full.
    VxSetEntry* Insert(const VxSetEntry& entry);
    // Index of the entry with the same pair, or -1.
    s32 Find(const VxSetEntry& entry) const;
    // Copies the matching entry into entry and takes it out; no match leaves
    // both as they are.
    void Remove(VxSetEntry* entry);

    s32 count = 0;
    s32 capacity = 0;
    VxSetEntry* data = nullptr;

private:
    // Index of a match, or -1 with *place the insertion point.
    s32 Search(const VxSetEntry& entry, s32* place) const;
};
