#pragma once
// The particle calls the game's debris code makes on emitters and effects:
// the camera distance of a point, the particles a rate gives over a frame,
// an emitter stopped from emitting, and an emitter made and given its first
// update. See vxparticleops.cpp.
#include "gameapi/particle/vxparticle.h"

// Distance from the particle system's camera (the current camera) to a
// point; 0 without a point.
f32 VxParticleCameraDistance(const VxVec* point);
// The particles a rate per second gives over the frame time, from the
// type's scaled variant; nothing for an unknown type or a rate of 0.
void VxParticleEmitAtRate(s32 typeIndex, const VxVec* position, f32 rate, f32 frameTime, f32 scale);
// Stops an emitter emitting (its particles live on); nothing for
// VX_PARTICLE_NO_HANDLE.
void VxParticleStop(u32* handle);
// An emitter of a type at a point, into the handle (VX_PARTICLE_NO_HANDLE
// when none could be had), and its first update at a time.
void VxParticleEmitterCreate(u32* handle, s32 typeIndex, f32 x, f32 y, f32 z);
void VxParticleEmitterInit(u32 handle, f32 time);
