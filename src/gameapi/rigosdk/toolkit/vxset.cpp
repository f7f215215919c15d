// The ordered pair set. Insert, Find and Remove share one binary search by
// (key A, key B); insertion moves the tail up one slot, removal moves it down.
#include "gameapi/rigosdk/toolkit/vxset.h"

#include "gameapi/rigosdk/toolkit/rigoheap.h"
#include "vx2api/vxcore/vxerror.h"
#include "vx2api/vxcore/vxmem.h"

// When cap is not positive or the heap gives null, capacity stays 0 and Insert refuses before it
// touches data.
VxSet::VxSet(s32 cap) {
    if (cap <= 0) return;
    data = static_cast<VxSetEntry*>(RigoHeapAllocLarge((size_t)cap * sizeof(VxSetEntry)));
    capacity = data ? cap : 0;
}

VxSet::VxSet(VxSetEntry* storage, s32 cap) : capacity(storage && cap > 0 ? cap : 0), data(storage) {}

// With (1,5), (3,2), (3,7) stored, a search for (3,4) passes index 1, stops below index 2 and
// leaves low at 2, the slot that keeps the order. An empty set skips the loop and gives place 0.
s32 VxSet::Search(const VxSetEntry& e, s32* place) const {
    s32 low = 0;
    s32 high = count - 1;
    while (low <= high) {
        s32 mid = (low + high) / 2;
        const VxSetEntry& m = data[mid];
        if (m.keyA == e.keyA && m.keyB == e.keyB) return mid;
        if (m.keyA < e.keyA || (m.keyA == e.keyA && m.keyB < e.keyB)) {
            low = mid + 1;
        } else {
            high = mid - 1;
        }
    }
    if (place) *place = low;
    return -1;
}

VxSetEntry* VxSet::Insert(const VxSetEntry& e) {
    if (count >= capacity) {
        VxErrorProlog(__FILE__, __LINE__)("Set Overflow");
        return nullptr;
    }
    s32 at = 0;
    s32 found = Search(e, &at);
    if (found >= 0) return &data[found];
    if (at < count) {
        VxMemMove(&data[at + 1], &data[at], (u32)(count - at) * sizeof(VxSetEntry));
    }
    data[at] = e;
    ++count;
    // The pointer is good only until the next Insert or Remove, which may shift another entry into
    // this slot.
    return &data[at];
}

s32 VxSet::Find(const VxSetEntry& e) const {
    return Search(e, nullptr);
}

void VxSet::Remove(VxSetEntry* e) {
    if (!e) return;
    s32 at = Search(*e, nullptr);
    if (at < 0) return;
    *e = data[at];
    // The last entry has no tail to close up. With 5 entries and at 1, the 3 entries behind it
    // move down.
    if (at + 1 < count) {
        VxMemMove(&data[at], &data[at + 1], (u32)(count - at - 1) * sizeof(VxSetEntry));
    }
    --count;
}
