#pragma once
// The library's optional point-of-interest handler sets "SFX", "PTL" and
// "VFX": a game enables them by passing their descriptors with tag 27 of
// charbaseInit (see charbasefx.cpp). Their sounds go to the PC layer's
// audio; particles and VFX sequences go through the effects hooks below,
// which the effects subsystem fills (null entries: nothing is started).
#include "chardef/charbase.h"

struct CharEffectHooks {
    int (*particleFind)(const char* name);  // an effect type, -1 unknown
    // VxParticleEmit through a caller-held handle (-1 empty: a new emitter).
    void (*particleEmit)(int effect, s32* handle, int count, const VuMtx* matrix);
    // VxParticleStart at a position through a caller-held handle.
    void (*particleStart)(s32* handle, int effect, f32 x, f32 y, f32 z);
    void (*particleMove)(s32 handle, const VuMtx* matrix);         // VxParticleMoveEmitter
    void (*particleAddTimed)(int effect, const VuMtx* matrix, int count);  // VxParticleAddEffectTimed
    void (*particleReleaseFade)(s32* handle);                      // VxParticleReleaseFade
    int (*vfxFind)(const char* name);                              // a sequence, -1 unknown
    int (*vfxPlay)(int sequence, const VuMtx* matrix);             // VfxPlay: a slot or -1
    void (*vfxSetMatrix)(int slot, const VuMtx* matrix);
    void (*vfxStop)(int slot);
};
void charbaseSetEffectHooks(const CharEffectHooks* hooks);  // null clears

constexpr int CB_PTL_SLOTS = 8;
constexpr int CB_VFX_SLOTS = 8;

const CharHandlerSet* charbaseSfxHandlerSet();
const CharHandlerSet* charbasePtlHandlerSet();
const CharHandlerSet* charbaseVfxHandlerSet();
