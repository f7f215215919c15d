#pragma once
// The VFX player: sequences played in 40 slots at a matrix, their keys fired
// as each slot's clock passes them, and what they started looked after and
// released. Also the one-time set-up of the VFX state and its slots. See
// vfxplayer.cpp.
#include "game/fx/vfxstate.h"

// Sets the state up from the memory cursor (advanced past what it takes):
// the overlay material, the state with its slots free, the pool of instance
// blocks and the string pool; hands the cut-scene player the sequence
// lookup and play.
void VfxInit(u8** cursor, u8* end, int blockCount, int blockSize, u32 editable);

s32 VfxPlay(s32 sequence, const VuMtx* matrix);  // the slot, -1 refused
s32 VfxPlayByName(const char* name, const VuMtx* matrix);
// Give a playing slot a new place; the slot is then attached: when its
// sequence ends it waits, taken, for its owner's VfxStop.
void VfxSetMatrix(s32 slot, const VuMtx* matrix);
void VfxSetPosition(s32 slot, const VuVec* position);
int VfxIsPlaying(s32 slot);  // -1 while playing, else 0
void VfxStop(s32 slot);      // the slot is free again
void VfxReset();             // every slot stopped
void VfxRelease(s32 slot);   // what the slot started goes; the slot stays taken
// One frame: keys whose time the clocks pass fire, then what runs is looked
// after. A step of 0 (the game paused) fires nothing.
void VfxUpdate(f32 step);
void VfxUpdateRunning(f32 step);
// The slot record, null outside 0..39 or without a state.
VfxSlot* VfxSlotGet(s32 slot);
