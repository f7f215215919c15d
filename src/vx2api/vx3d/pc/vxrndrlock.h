#pragma once
// The renderer's two locks and the order they are taken in (see
// vxrndrlock.cpp).
#include "vx2api/vxcore/vxtypes.h"

// The display-list lock (display-list building, display-scene registration,
// the frame's fix-up and the running of display scenes). Returns 1 when the
// lock is held, 0 when the call was refused: a thread that holds the device
// lock and not this one may not take it (the order is display list, then
// device), and is refused with an error instead of risking a deadlock. A
// refused enter must not be paired with a leave.
int VxDListLockEnter();
void VxDListLockLeave();
// The device lock through the call layer, counted for the order check.
void VxRndrDeviceLockEnter();
void VxRndrDeviceLockLeave();
// How often the calling thread holds each lock (0 when it does not).
int VxDListLockDepth();
int VxRndrDeviceLockDepth();
// The list-guard hooks of the list manager (ListManSetGuardHooks) on the
// display-list lock: the engine lists a loader changes and the frame end
// walks (the texture animations' registrations) meet under it. A guard
// refused by the order check leaves nothing to release.
void VxDListGuardInstall();
