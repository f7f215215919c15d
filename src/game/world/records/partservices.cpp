// The PART system's engine services: the particle system, the sound table,
// the camera, the scenes' named objects and the lighting (see
// partservices.h).
#include "game/world/records/partservices.h"

#include <cstring>

#include "gameapi/particle/vxparticle.h"
#include "gameapi/particle/vxparticleemit.h"
#include "gameapi/particle/vxparticleops.h"
#include "pc/audio.h"
#include "vx2api/vx3d/pc/vxlight.h"
#include "vx2api/vx3d/pc/vxlightstate.h"
#include "vx2api/vx3d/vxobjdraw.h"
#include "vx2api/vx3d/vxspecial.h"

namespace {

// Adapts the engine's particle, sound, scene and lighting calls to the function table
// PartServices. Calls that already fit go into kEngine directly, the others through small
// wrappers. g_partServices is the table in force: it starts as a copy of kEngine, PartServicesSet
// swaps it whole and PartServicesDefault puts the engine back. Model handles cross as plain bytes,
// copied to and from VxHSpecial.
const char* ParticleName(s32 type) {
    const VxParticleType* t = VxParticleTypeGet(type);
    return t ? t->name : nullptr;
}
s32 ParticleCount() { return VX_PARTICLE_MAX_TYPES; }
s32 ParticleList(s32 type) {
    const VxParticleType* t = VxParticleTypeGet(type);
    return t ? t->listKind : -1;
}

s32 SoundFind(const char* name) { return AudioSoundIndexByName(name, 16); }
void SoundPlay(s32 sound, const VxVec* at) { AudioPlayAt(sound, at ? &at->x : nullptr); }

void Emit(s32 type, const VxVec* at, f32 scale, const VuMtx* orientation) {
    // A scale of 1 skips the lookup. A negative answer means no scaled type, and the unscaled one
    // is used instead.
    if (scale != 1.0f) {
        const s32 v = VxParticleTypeScaled(type, scale);
        if (v >= 0) type = v;
    }
    VxParticleAddEffectCount(type, at, nullptr, 1, nullptr, orientation);
}
u32 EmitterStart(s32 type, const VxVec* at, f32 scale) {
    if (scale != 1.0f) {
        const s32 v = VxParticleTypeScaled(type, scale);
        if (v >= 0) type = v;
    }
    // An emitter is created only at a given position; without one the handle stays
    // VX_PARTICLE_NO_HANDLE.
    u32 h = VX_PARTICLE_NO_HANDLE;
    if (at) VxParticleEmitterCreate(&h, type, at->x, at->y, at->z);
    VxParticleEmitterInit(h, 0.0f);
    return h;
}
void EmitterMove(u32 h, const VuMtx* m, const VxVec* at) {
    if (m) VxParticleSetMatrix(h, m);
    if (at) VxParticleSetPosition(h, at->x, at->y, at->z);
}
void EmitterStop(u32 h) {
    // The engine call takes the handle's address, so it gets a copy and any change to it does not
    // reach the caller.
    u32 handle = h;
    VxParticleStop(&handle);
}
void EmitterRelease(u32 h) {
    u32 handle = h;
    VxParticleRelease(&handle);
}

s32 SceneCount(VxScene* s) { return VxSceneGetSpecialCount(s); }
const char* SceneName(VxScene* s, s32 i) {
    VxHSpecial h{};
    VxSpecialGetByIndex(&h, s, i);
    return VxSpecialExists(&h) ? VxSpecialGetName(&h) : nullptr;
}
// The sizes must agree because Special and SceneGet copy sizeof(VxHSpecial) bytes between the two
// types.
static_assert(sizeof(VxHSpecial) == sizeof(PartModelHandle), "a model handle is a special-object handle");
// A null model becomes a zeroed handle.
VxHSpecial Special(const PartModelHandle* m) {
    VxHSpecial h{};
    if (m) std::memcpy(&h, m->bytes, sizeof h);
    return h;
}
void SceneGet(PartModelHandle* out, VxScene* s, s32 i) {
    VxHSpecial h{};
    VxSpecialGetByIndex(&h, s, i);
    std::memcpy(out->bytes, &h, sizeof h);
}
int ModelExists(const PartModelHandle* m) {
    const VxHSpecial h = Special(m);
    return VxSpecialExists(&h);
}
int ModelDraw(const PartModelHandle* m, const VuMtx* matrix) {
    const VxHSpecial h = Special(m);
    return VxSpecialDraw(&h, matrix) ? 1 : 0;
}
void SetAmbient(const f32 c[3]) {
    const VxVec v{c[0], c[1], c[2]};
    VxRndrSetAmbientLight(&v);
}
void Push() { VxRndrPushLightingState(); }
void Pop() { VxRndrPopLightingState(); }

// Filled by position, so the order must follow the members of PartServices. Swapping two entries
// of one signature, such as EmitterStop and EmitterRelease, would still compile.
const PartServices kEngine = {
    VxParticleTypeFind, ParticleName, ParticleCount, ParticleList, SoundFind, AudioGetSoundName,
    AudioGetSoundCount, AudioRequestSound, SoundPlay, VxParticleCameraDistance, Emit, VxParticleEmitAtRate, EmitterStart,
    EmitterMove, EmitterStop, EmitterRelease, SceneCount, SceneName, SceneGet, ModelExists,
    ModelDraw, SetAmbient, Push, Pop};

}  // namespace

PartServices g_partServices = kEngine;

// The table is copied, so s need not outlive the call. Null does not restore the engine; it leaves
// a value-initialised table.
void PartServicesSet(const PartServices* s) { g_partServices = s ? *s : PartServices{}; }
void PartServicesDefault() { g_partServices = kEngine; }
