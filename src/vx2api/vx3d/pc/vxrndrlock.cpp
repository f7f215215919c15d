// The renderer's locks.
//
// Two numbered locks guard what loader threads share with the main thread:
// the display-list lock (display lists, the display-scene registry, the
// dynamic-material display scene) and the device lock of the call layer.
// Only the frame end holds both, and always in that order: the display-list
// lock first, then the device lock. A thread may enter a lock it already
// holds (each enter is paired with one leave). Each thread counts how often
// it holds each lock through these calls, so that the one order that could
// deadlock (taking the display-list lock while holding only the device
// lock) is caught and refused before it can block. The list manager's guard
// hooks take the display-list lock too, for the engine lists that a loader
// changes while the frame end walks them.
#include "vx2api/vx3d/pc/vxrndrlock.h"

#include "pc/d3dcalls.h"
#include "vx2api/gamelib/listman.h"
#include "vx2api/vx3d/pc/vxstream.h"
#include "vx2api/vxcore/vxerror.h"
#include "vx2api/vxcore/vxlock.h"

namespace {

thread_local int t_dlistDepth;
thread_local int t_deviceDepth;
// One bit a nested guard, newest lowest: whether its enter took the lock.
thread_local u32 t_guardsHeld;

void GuardEnter() { t_guardsHeld = (t_guardsHeld << 1) | (u32)VxDListLockEnter(); }

void GuardLeave() {
    const bool held = (t_guardsHeld & 1) != 0;
    t_guardsHeld >>= 1;
    if (held) VxDListLockLeave();
}

}  // namespace

int VxDListLockEnter() {
    if (t_deviceDepth > 0 && t_dlistDepth == 0) {
        VX_ERROR("display-list lock refused: this thread holds the device lock (the display-list lock comes first)");
        return 0;
    }
    VxCriticalSectionEnter(VxRndrGetDListLock());
    ++t_dlistDepth;
    return 1;
}

void VxDListLockLeave() {
    if (t_dlistDepth <= 0) {
        VX_ERROR("display-list lock left by a thread that does not hold it");
        return;
    }
    --t_dlistDepth;
    VxCriticalSectionLeave(VxRndrGetDListLock());
}

void VxRndrDeviceLockEnter() {
    d3dLock();
    ++t_deviceDepth;
}

void VxRndrDeviceLockLeave() {
    if (t_deviceDepth <= 0) {
        VX_ERROR("device lock left by a thread that does not hold it");
        return;
    }
    --t_deviceDepth;
    d3dUnlock();
}

int VxDListLockDepth() { return t_dlistDepth; }
int VxRndrDeviceLockDepth() { return t_deviceDepth; }

void VxDListGuardInstall() { ListManSetGuardHooks(GuardEnter, GuardLeave); }
