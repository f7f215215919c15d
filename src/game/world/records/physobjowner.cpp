// physobjowner: the owner rows and the world services (see physobjowner.h).
// Filled before the game runs and not changed while it does.
#include "game/world/records/physobjowner.h"

PhysObjWorldOps g_physObjWorld;

namespace {

constexpr int kRows = 6;  // kinds 1, 2, 4, 8, 16, 32 by their bit
PhysObjOwnerOps g_rows[kRows];
const PhysObjOwnerOps kNoOwnerOps = {};

int RowOf(u32 kind) {
    for (int i = 0; i < kRows; ++i)
        if (kind == (1u << i)) return i;
    return -1;
}

}  // namespace

void PhysObjSetOwnerOps(u32 kind, const PhysObjOwnerOps* ops) {
    const int r = RowOf(kind);
    if (r >= 0) g_rows[r] = ops ? *ops : PhysObjOwnerOps{};
}

const PhysObjOwnerOps& PhysObjOwnerOpsOf(u32 kind) {
    const int r = RowOf(kind);
    return r >= 0 ? g_rows[r] : kNoOwnerOps;
}

void PhysObjClearOwnerOps() {
    for (PhysObjOwnerOps& r : g_rows) r = PhysObjOwnerOps{};
}

void PhysObjSetWorldOps(const PhysObjWorldOps* ops) { g_physObjWorld = ops ? *ops : PhysObjWorldOps{}; }
