#pragma once
// Looping particle effects and pad rumbles by effect id.
//
// PfxLoopList: the one list (64 entries) of looping particle effects that
// owners keep alive by playing them again every frame: an id and an owner
// key name one running emitter, moved to where it is played; the sweep once
// a frame (the Vehicles module's process pass) releases every entry that was
// not played since the sweep before. Owner 0 plays a one-shot that the list
// does not keep. While the game is paused no new emitter starts, but running
// ones are still moved and refreshed.
//
// The rumbles hand a row's values to the pad-rumble output of the player's
// controller; this platform's output does nothing, so only the values are
// worked out (and handed to the output hook when a host gives one). Main
// thread only.
#include "vx2api/vxcore/vxtypes.h"
#include "vx2api/vxmath/vxmathtypes.h"

struct VuMtx;

constexpr int PFX_LOOP_ENTRIES = 64;

struct PfxLoopEntry {
    u32 id;      // PFX_NONE when free
    u32 handle;  // the particle system's handle word, all ones for none
    uintptr_t owner;
    s16 life;
};

struct PfxLoopList {
    PfxLoopEntry entries[PFX_LOOP_ENTRIES];
    u32 count;

    static void Play(u32 id, const VxVec* position, const VuMtx* matrix, uintptr_t owner);
    static void Sweep();
    static void Reset();
};
extern PfxLoopList g_pfxLoops;

// A looping effect of a row at a position (PART rows start a PART emission
// of one piece), kept while its owner plays it every frame.
void PfxPlay(u32 id, const VxVec* position, uintptr_t owner);
void PfxPlayDirected(u32 id, const VxVec* position, const VuMtx* orientation, uintptr_t owner);

// What the pad-rumble output is handed: a row's duration, strength and two
// times.
typedef void (*RfxOutput)(f32 duration, u32 strength, f32 time2, f32 time3);
void RfxSetOutput(RfxOutput output);  // null: this platform's empty output
void RfxPlay(u32 id);
// The strength falls off from 25 m to nothing at 75 m from the player.
void RfxPlayAt(u32 id, const VxVec* position, f32 scale);
// The strength RfxPlayAt hands on at a distance from the player.
u32 RfxStrengthAt(u32 id, f32 distance, f32 scale);
