// The particle calls of the game's debris code (see vxparticleops.h), over
// the public particle interface.
#include "gameapi/particle/vxparticleops.h"

#include <cmath>

#include "gameapi/particle/vxparticleemit.h"
#include "vx2api/vx3d/vxcamera.h"

f32 VxParticleCameraDistance(const VxVec* p) {
    const VxCamera* c = VxCameraGetCurrent();
    if (!c || !p) return 0.0f;
    // Elements 12 to 14 of the camera matrix are its translation, so this is the offset from the
    // camera's position.
    const f32 dx = p->x - c->matrix.m[12], dy = p->y - c->matrix.m[13], dz = p->z - c->matrix.m[14];
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

void VxParticleEmitAtRate(s32 type, const VxVec* position, f32 rate, f32 frameTime, f32 scale) {
    // Written as a negated comparison so that a NaN rate is turned away along with zero and
    // negative ones.
    if (!position || !VxParticleTypeGet(type) || !(rate > 0.0f)) return;
    // The cast drops the fraction: a rate of 59.9 goes on as 59.
    VxParticleAddEffectScaled(type, position, (s32)rate, frameTime, nullptr, nullptr, scale);
}

void VxParticleStop(u32* handle) {
    if (handle && *handle != VX_PARTICLE_NO_HANDLE) VxParticleSwitchOff(handle);
}

void VxParticleEmitterCreate(u32* handle, s32 type, f32 x, f32 y, f32 z) {
    if (!handle) return;
    *handle = VX_PARTICLE_NO_HANDLE;
    // The handle already reads VX_PARTICLE_NO_HANDLE, so a start that writes nothing leaves no
    // stale value, and VxParticleEmitterInit and VxParticleStop then skip it.
    VxParticleStart(handle, type, x, y, z);
}

void VxParticleEmitterInit(u32 handle, f32 time) {
    if (handle != VX_PARTICLE_NO_HANDLE) VxParticleInitTimingAt(handle, time);
}
