#pragma once
// The particle generators: the function of each generator kind (the
// 13-entry table in vxparticle.h) that writes one particle's start state,
// the six velocity modifiers, ghost copies, collision-sphere records and the
// two bounce kinds with the event handlers that rewrite a particle at its
// impact. See vxparticlegen.cpp.
#include "gameapi/particle/vxparticlemem.h"

constexpr u32 VX_PARTICLE_SEED = 0x5C0999;    // the generators' own random seed
constexpr f32 VX_PARTICLE_BOUNCE_GAP = 0.02f;  // bounces closer than this stop
extern u32 g_vxParticleSeed;
extern u32 g_vxParticleTreeSeed;             // the PosRevTree modifier's second generator

// Both seeds back to their start values.
void VxParticleGenReset();
// A fresh random value in [0, 1) of the generators' seed.
f32 VxParticleRandom();

// One particle of the emitter for an emission time through its generator
// (point as for VxParticleSortGen). Null when it made none.
VxParticle* VxParticleGenerate(VxParticleEmitter* emitter, f32 time, const VxVec* point);

// Records a collision sphere of a new particle when the type keeps spheres
// and the last record is old enough; a burst restarts the cycle.
void VxParticleRecordSphere(VxParticleEmitter* emitter, const VxParticle* particle, f32 time, int restart);

// The later root t of g t^2 + v t + h = 0; 0 when there is none.
int VxParticleLaterRoot(f32 g, f32 v, f32 h, f32* root);

// Event handlers of the two bounce kinds; the floor's returns 1 when the
// event was queued again for the next impact.
int VxParticleBounceFloor(VxParticleEvent* event);
void VxParticleBounceWall(VxParticleEvent* event);
