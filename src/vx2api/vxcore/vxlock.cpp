// Numbered locks. Eight ids exist; a ninth request is refused with 0 rather
// than handed an id that would silently guard nothing. A lock may be entered
// again by the thread that holds it.
#include "vx2api/vxcore/vxlock.h"

#include <atomic>

#include "platform/os/osthread.h"
#include "vx2api/vxcore/vxerror.h"

namespace {

std::atomic<int> g_count{0};
OsLock* g_locks[VX_LOCK_MAX + 1];

OsLock* LockFor(int id) {
    if (id < 1 || id > g_count.load(std::memory_order_acquire)) return nullptr;
    return g_locks[id];
}

}  // namespace

int VxCriticalSectionCreate() {
    static OsLock* creating = OsLockCreate();
    OsLockEnter(creating);
    int id = g_count.load();
    if (id >= VX_LOCK_MAX) {
        OsLockLeave(creating);
        VX_WARNING("all %d numbered locks are in use", VX_LOCK_MAX);
        return 0;
    }
    ++id;
    g_locks[id] = OsLockCreate();
    g_count.store(id, std::memory_order_release);
    OsLockLeave(creating);
    return id;
}

void VxCriticalSectionEnter(int id) {
    if (OsLock* l = LockFor(id)) OsLockEnter(l);
}

void VxCriticalSectionLeave(int id) {
    if (OsLock* l = LockFor(id)) OsLockLeave(l);
}
