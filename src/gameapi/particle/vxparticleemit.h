#pragma once
// The public particle interface: continuous effects owned through a
// caller-held handle word (start, emit every frame, set up, release) and
// one-shot bursts that share emitters per type; the on/off timing, the
// particle count, the particle switches and the attached sounds. See
// vxparticleemit.cpp.
//
// A handle word holds an emitter index, or VX_PARTICLE_NO_HANDLE; callers
// start theirs as VX_PARTICLE_NO_HANDLE and every release writes it back.
#include "gameapi/particle/vxparticlemem.h"

// The sound table the attached sounds play through (the game's sound-effect
// table unless a host or a test gives its own).
struct VxParticleSoundOps {
    void (*request)(s32 sound);                                  // load its sample
    void (*play)(s32 sound, const VxVec* position, f32 volume);  // volume 0..1
};
extern VxParticleSoundOps g_vxParticleSoundOps;

// The emitter a handle or index names, null when empty, out of range or free.
VxParticleEmitter* VxParticleEmitterGet(u32 handle);

// Continuous effects.
void VxParticleStart(u32* handle, s32 typeIndex, f32 x, f32 y, f32 z);
void VxParticleEmit(u32* handle, s32 typeIndex, const VxVec* position, s32 cycles);
void VxParticleEmitScaled(u32* handle, s32 typeIndex, const VxVec* position, const VxVec* driftVelocity,
                          const VxVec* inheritVelocity, s32 cycles, f32 scale);
// The call game code makes every frame for a running effect; a positive
// cycle count releases the emitter (with fade) after that many on-periods,
// a negative one -n switches it off for good after n.
void VxParticleEmitEx(u32* handle, s32 typeIndex, const VxVec* position, const VxVec* driftVelocity,
                      const VxVec* inheritVelocity, s32 cycles);
// Makes a started emitter look as if it had run for the duration (0: the
// type's life).
void VxParticlePrefill(u32 index, f32 duration);

// Setters; each ignores an empty index.
void VxParticleSetPosition(u32 index, f32 x, f32 y, f32 z);
void VxParticleSetMatrix(u32 index, const VuMtx* matrix);     // orientation, translation ignored
void VxParticleSetTransform(u32 index, const VuMtx* matrix);  // orientation and position
void VxParticleSetEmitMatrix(u32 index, const VuMtx* matrix);
void VxParticleSetRotation(u32 index, s16 angleA, s16 angleB);             // about Z, then Y
void VxParticleSetEmitRotation(u32 index, s16 angleA, s16 angleB, s16 angleC);  // Z, Y, then X
void VxParticleSetDrift(u32 index, f32 x, f32 y, f32 z);
void VxParticleSetInheritVelocity(u32 index, f32 x, f32 y, f32 z);
void VxParticleSetGenParams(u32 index, u16 angleA, u16 angleB, f32 factorA, f32 factorB);
void VxParticleSetSwitch(u32 index, s32 mode, s32 switchId, f32 value);
void VxParticleSetPriority(u32 index, u16 priority, u8 dynamic);
// Attaches the emitter to the visibility zone of its position in a scene's
// zones; null detaches it.
void VxParticleSetVisZone(u32 index, void* zoneSet);
void VxParticleSetCount(VxParticleEmitter* emitter, s32 particles);
s32 VxParticleGetChunkCount(u32 index);
void VxParticleSwitchOff(u32* handle);
void VxParticleInitTiming(VxParticleEmitter* emitter, f32 phase);
void VxParticleInitTimingAt(u32 index, f32 phase);
// Gives the emitter a type with its generator and modifier (nothing else).
void VxParticleEmitterSetType(VxParticleEmitter* emitter, s32 typeIndex);
// The has-sound flag and the sound states from the type's sound slots.
void VxParticleEmitterSoundsFromType(VxParticleEmitter* emitter);

// One-shot bursts: particles per second over a window of seconds from now.
void VxParticleAddEffect(s32 typeIndex, const VxVec* position, const VxVec* inheritVelocity, s32 rate, f32 window,
                         const VuMtx* emission, const VuMtx* orientation);
void VxParticleAddEffectCount(s32 typeIndex, const VxVec* position, const VxVec* inheritVelocity, s32 count,
                              const VuMtx* emission, const VuMtx* orientation);
void VxParticleAddEffectRotated(s32 typeIndex, const VxVec* position, s32 rate, f32 window, s16 angleA, s16 angleB,
                                const VuMtx* orientation);
void VxParticleAddEffectTimed(s32 typeIndex, const VxVec* position, s32 count, s16 angleA, s16 angleB);
void VxParticleAddEffectScaled(s32 typeIndex, const VxVec* position, s32 rate, f32 window, const VuMtx* emission,
                               const VuMtx* orientation, f32 scale);
void VxParticleAddEffectRotatedScaled(s32 typeIndex, const VxVec* position, s32 rate, f32 window, s16 angleA,
                                      s16 angleB, f32 scale);
void VxParticleAddEffectRotatedScaledEx(s32 typeIndex, const VxVec* position, s32 rate, f32 window, s16 angleA,
                                        s16 angleB, const VuMtx* orientation, f32 scale);
// The burst itself, with the trailing velocity (the emission point moves
// back along it over the window), the priority and its dynamic flag.
void VxParticleAddEffectCore(s32 typeIndex, const VxVec* position, const VxVec* inheritVelocity, s32 rate,
                             f32 window, const VuMtx* emission, const VuMtx* orientation, const VxVec* trailing,
                             u16 priority, u8 dynamic);

// Releases.
void VxParticleReleaseFade(u32* handle);  // the particles live on to their end
void VxParticleRelease(u32* handle);      // the particles go too
void VxParticleReleaseStarted();          // every emitter started through a handle
void VxParticleReleaseType(s32 typeIndex);  // every emitter running the type
void VxParticleDropAll();                 // every emitter's chunks, and every dying particle

// The divisor of counts and rates: the global thinning level, or the type's
// floor when that is smaller (unless floors are off).
f32 VxParticleThinning(const VxParticleType* type);
// The radius attached sounds play within (sound, else draw, else far radius).
f32 VxParticleSoundRadius(const VxParticleType* type);
// Plays the emitter's sounds of a mode when the listener is inside the sound
// radius; with request set, asks for every attached sound's sample first.
void VxParticlePlaySounds(VxParticleEmitter* emitter, s32 mode, int request);

// The particle switches' pass over the started emitters (once a frame).
void VxParticleSwitchPass();
