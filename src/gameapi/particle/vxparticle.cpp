// Particle tables.
//
// An effect type is a fixed record (VxParticleType) in one of 160 slots; the
// pointer table VxParticleTypes names the published ones, and slot 0 always
// holds the built-in template "null", which is never loaded, saved, listed or
// found. Types belong to one of the eight particle list slots (general,
// character, six level lists); a look-up only sees types whose slot is in use.
//
// An emitter is one record of a pool of 160, addressed by its index through a
// caller's handle word (-1 none). Starting through an empty handle takes a
// free emitter; a full pool leaves the handle empty. The calls here set the
// fields that the particle files and the positioner give an emitter; emitting,
// the particle chunks and drawing belong to the particle core and the
// renderer, which this module reaches through g_vxParticleHooks.
//
// Everything runs on the main thread.
#include "gameapi/particle/vxparticle.h"

#include <cmath>
#include <cstring>

#include "vx2api/vxcore/vxerror.h"
#include "vx2api/vxcore/vxstr.h"
#include "vx2api/vxmath/vxrand.h"
#include "vx2api/vxmath/vxscalar.h"

VxParticleHooks g_vxParticleHooks = {nullptr, nullptr, nullptr, nullptr};
VxParticleType* VxParticleTypes[VX_PARTICLE_MAX_TYPES];
s32 VxParticleTypeCount = 1;
f32 VxParticleClock = 0.0f;
VxParticleSet VxParticleSets[VX_PARTICLE_SETS];
VxParticleSortGen g_vxParticleSortGens[VX_PARTICLE_SORT_TYPES];
VxParticleEmitter VxParticleEmitters[VX_PARTICLE_MAX_EMITTERS];

namespace {

VxParticleType g_typeStore[VX_PARTICLE_MAX_TYPES];
char g_paths[VX_PARTICLE_PATHS][VX_PARTICLE_PATH_SIZE];
char g_editorFolder[VX_PARTICLE_PATH_SIZE];
VxParticleType g_template;

void SetLine(VxParticlePoint* p, f32 v0, f32 v1) {
    std::memset(p, 0, sizeof(VxParticlePoint) * VX_PARTICLE_POINTS);
    p[0] = {0.0f, v0};
    p[1] = {1.0f, v1};
}

void MakeTemplate(VxParticleType* t) {
    std::memset(t, 0, sizeof *t);
    VxStrCpy(t->name, "null");
    t->particleCount = 100;
    t->particlesPerSecond = 60;
    t->onTime = 1.0f;
    t->carriedFloat = 40000.0f;
    t->cutOffRadius = 25.0f;
    t->cameraCutOffRadius = 0.5f;
    t->emitterVelocity = 1.0f;
    t->life = 1.0f;
    t->colour[0] = {0.0f, 64, 64, 64, 0};
    t->colour[1] = {1.0f, 0, 0, 0, 0};
    SetLine(t->alpha, 64.0f, 0.0f);
    t->distortion[0] = t->distortion[1] = 0.125f;
    t->maxSize = 500.0f;
    SetLine(t->width, 500.0f, 500.0f);
    SetLine(t->height, 500.0f, 500.0f);
    t->minRotation = -360.0f;
    t->maxRotation = 360.0f;
    SetLine(t->rotation, 0.0f, 0.0f);
    SetLine(t->carriedEnvelopes[0], 0.0f, 0.0f);
    SetLine(t->carriedEnvelopes[1], 0.0f, 0.0f);
    // The whole page (0, 0) to (256, 256), stored encoded.
    t->textureRect[0] = t->textureRect[1] = 524288.0f;
    t->textureRect[2] = t->textureRect[3] = 524288.0f + 256.0f * 256.0f;
    SetLine(t->collision, 0.0f, 0.0f);
    t->damageFlags = 3;
    t->maxThinning = 4.0f;
    t->repeatBox = {1.0f, 1.0f, 1.0f};
    t->torusMajor = 1.0f;
    t->torusMinor = 0.1f;
    SetLine(t->torusMajorEnvelope, 0.0f, 1.0f);
    SetLine(t->torusMinorEnvelope1, 0.0f, 1.0f);
    SetLine(t->torusMinorEnvelope2, 0.0f, 1.0f);
    for (int i = 0; i < VX_PARTICLE_SOUNDS; ++i) {
        t->soundHandles[i] = -1;
        t->sounds[i] = {-1, 0, 0};
    }
    t->rampTime = 0.5f;
    t->starRadiusRatio = 1.0f;
    t->scale = 1.0f;
}

// Position generators: each turns a new particle's start position into its
// velocity in its own way.
void GenPos(VxVec* p, VxVec* v, f32, f32*) {
    v->x = 2.0f * p->x;
    v->z = 2.0f * p->z;
}
void GenPosRev(VxVec* p, VxVec* v, f32, f32*) {
    v->x = -p->x;
    v->z = -p->z;
}
void GenSplash(VxVec* p, VxVec* v, f32, f32*) {
    v->x = 4.0f * p->x;
    v->z = 4.0f * p->z;
}
void GenAshRock(VxVec* p, VxVec* v, f32, f32*) {
    v->x = 16.0f * p->x;
    v->z = 16.0f * p->z;
}
void GenPosRevTree(VxVec* p, VxVec* v, f32 life, f32* rate) {
    v->x -= 0.6f * p->x;
    v->z -= 0.6f * p->z;
    p->y -= 0.4f * VxSqrt(p->x * p->x + p->z * p->z);
    const f32 span = life + life * VxRandFloat();
    if (rate && span > 0.0f) *rate = 64.0f / span;
}
void GenPosAll(VxVec* p, VxVec* v, f32, f32*) {
    v->x = 5.4f * p->x;
    v->y = 5.4f * p->y;
    v->z = 5.4f * p->z;
}

bool SetLoaded(int set) { return set >= 0 && set < VX_PARTICLE_SETS && VxParticleSets[set].used; }

bool NameMatches(s32 i, const char* name, s32 skip) {
    if (i == skip || !VxParticleTypes[i]) return false;
    return VxStrICmp(VxParticleTypes[i]->name, name) == 0;
}

s32 FindInSet(const char* name, int set, s32 skip) {
    for (s32 i = 1; i < VX_PARTICLE_MAX_TYPES; ++i)
        if (NameMatches(i, name, skip) && VxParticleTypes[i]->listSlot == set) return i;
    return -1;
}

s32 FindShared(const char* name, s32 preferredSet, s32 skip) {
    if (!name) return -1;
    if (SetLoaded(preferredSet)) {
        const s32 i = FindInSet(name, preferredSet, skip);
        if (i > 0) return i;
    }
    for (int set = 0; set < 2; ++set) {
        if (!SetLoaded(set)) continue;
        const s32 i = FindInSet(name, set, skip);
        if (i > 0) return i;
    }
    return -1;
}

// The low 16 bits of a whole angle; 0 for a value that is no number.
u16 AngleWord(f32 a) {
    if (!std::isfinite(a)) return 0;
    return (u16)(s32)std::fmod(std::trunc(a), 65536.0f);
}

void EmitterClear(VxParticleEmitter* e, u16 index) {
    std::memset(e, 0, sizeof *e);
    e->ownIndex = index;
}

}  // namespace

const VxParticlePosGen g_vxParticlePosGens[VX_PARTICLE_POS_GENERATORS] = {
    GenPos, GenPosRev, GenSplash, GenAshRock, GenPosRevTree, GenPosAll};

void VxParticleSystemReset() {
    for (int i = 0; i < VX_PARTICLE_MAX_TYPES; ++i) {
        if (VxParticleTypes[i] && g_vxParticleHooks.releaseBaked) g_vxParticleHooks.releaseBaked(VxParticleTypes[i]);
        VxParticleTypes[i] = nullptr;
    }
    std::memset(g_typeStore, 0, sizeof g_typeStore);
    MakeTemplate(&g_template);
    g_typeStore[0] = g_template;
    VxParticleTypes[0] = &g_typeStore[0];
    VxParticleTypeCount = 1;
    VxParticleClock = 0.0f;
    std::memset(VxParticleSets, 0, sizeof VxParticleSets);
    for (int i = 0; i < VX_PARTICLE_MAX_EMITTERS; ++i) EmitterClear(&VxParticleEmitters[i], 0xffff);
    std::memset(g_paths, 0, sizeof g_paths);
    g_editorFolder[0] = 0;
}

const VxParticleType* VxParticleTemplate() {
    if (g_template.name[0] == 0) MakeTemplate(&g_template);
    return &g_template;
}

VxParticleType* VxParticleTypeGet(s32 index) {
    if (index < 0 || index >= VX_PARTICLE_MAX_TYPES) return nullptr;
    return VxParticleTypes[index];
}

VxParticleType* VxParticleTypeStorage(s32 index) {
    if (index < 0 || index >= VX_PARTICLE_MAX_TYPES) return nullptr;
    return &g_typeStore[index];
}

s32 VxParticleTypeFreeSlot() {
    for (s32 i = 1; i < VX_PARTICLE_MAX_TYPES; ++i)
        if (!VxParticleTypes[i]) return i;
    return -1;
}

s32 VxParticleTypeFindSkip(const char* name, s32 preferredSet, s32 skip) {
    const s32 shared = FindShared(name, preferredSet, skip);
    if (shared > 0 || !name) return shared;
    for (s32 i = 1; i < VX_PARTICLE_MAX_TYPES; ++i)
        if (NameMatches(i, name, skip) && SetLoaded(VxParticleTypes[i]->listSlot)) return i;
    return -1;
}

s32 VxParticleTypeFindWithShared(const char* name, s32 set) { return FindShared(name, set, -1); }

int VxParticleSortIsPolar(u8 sortType) {
    return sortType == VX_PARTICLE_SORT_RADIAL || sortType == VX_PARTICLE_SORT_RADIAL_ROTOR ||
           sortType == VX_PARTICLE_SORT_IMPROVED_RADIAL || sortType == VX_PARTICLE_SORT_STAR_RADIAL;
}

void VxParticleTypeScale(s32 index, f32 factor) {
    VxParticleType* t = index > 0 ? VxParticleTypeGet(index) : nullptr;
    if (!t) return;
    for (int i = 0; i < VX_PARTICLE_POINTS; ++i) {
        t->width[i].value *= factor;
        t->height[i].value *= factor;
    }
    t->minSize *= factor;
    t->maxSize *= factor;
    t->emitterVelocity *= factor;
    t->gravity *= factor;
    VxVec* vectors[2] = {&t->start, &t->variation};
    for (VxVec* v : vectors) {
        v->x *= factor;
        if (!VxParticleSortIsPolar(t->sortType)) {
            v->y *= factor;
            v->z *= factor;
        }
    }
    t->jibber[1] *= factor;
    t->jibber[3] *= factor;
    VxParticleBakeCurves(t);
}

void VxParticleTypeReleaseChunks(VxParticleType* type) {
    if (type && g_vxParticleHooks.releaseChunks) g_vxParticleHooks.releaseChunks(type);
}

void VxParticleBakeCurves(VxParticleType* type) {
    if (type && g_vxParticleHooks.bakeCurves) g_vxParticleHooks.bakeCurves(type);
}

u16 VxParticlePriorityOfBlend(u8 blendMode) {
    switch (blendMode) {
    case VX_PARTICLE_BLEND_MODULATIVE: return 50000;
    case VX_PARTICLE_BLEND_SUBTRACTIVE: return 40000;
    case VX_PARTICLE_BLEND_GLASS: return 20000;
    default: return 30000;
    }
}

VxParticleEmitter* VxParticleEmitterGet(s32 handle) {
    if (handle < 0 || handle >= VX_PARTICLE_MAX_EMITTERS) return nullptr;
    VxParticleEmitter* e = &VxParticleEmitters[handle];
    return e->type ? e : nullptr;
}

void VxParticleEmitterSoundsFromType(VxParticleEmitter* e) {
    const VxParticleType* t = e ? VxParticleTypeGet(e->type) : nullptr;
    if (!t) return;
    e->hasSound = 0;
    for (int i = 0; i < VX_PARTICLE_SOUNDS; ++i) {
        if (t->sounds[i].index != -1) e->hasSound = 1;
        const s32 c = t->sounds[i].control;
        e->continuous[i] = (c == VX_PARTICLE_SOUND_PER_PARTICLE || c == VX_PARTICLE_SOUND_CONTINUOUS) ? 1 : 9999;
    }
}

void VxParticleStart(s32* handle, s32 typeIndex, f32 x, f32 y, f32 z) {
    if (!handle) return;
    const VxParticleType* t = typeIndex > 0 ? VxParticleTypeGet(typeIndex) : nullptr;
    if (!t || t->discarded) return;
    VxParticleEmitter* e = VxParticleEmitterGet(*handle);
    s32 index = *handle;
    if (!e) {
        index = -1;
        for (s32 i = 0; i < VX_PARTICLE_MAX_EMITTERS; ++i)
            if (!VxParticleEmitters[i].type) {
                index = i;
                break;
            }
        if (index < 0) return;
        e = &VxParticleEmitters[index];
    }
    EmitterClear(e, (u16)index);
    e->type = (u16)typeIndex;
    VxMtxSetIdentity(&e->orientation);
    VxMtxSetIdentity(&e->emission);
    e->position = {x, y, z};
    e->sortGen = g_vxParticleSortGens[t->sortType < VX_PARTICLE_SORT_TYPES ? t->sortType : 0];
    e->posGen = (t->generatorCode >= 1 && t->generatorCode <= VX_PARTICLE_POS_GENERATORS)
                    ? g_vxParticlePosGens[t->generatorCode - 1]
                    : nullptr;
    e->switchId = -1;
    e->bounceFactor = 0.9f;
    e->detailMask = 7;
    e->hidden = 1;
    e->zone = 0xffff;
    e->basePriority = VxParticlePriorityOfBlend(t->blendMode);
    for (f32& s : e->sphereTimes) s = -1.0f;
    for (f32& s : e->burstTimes) s = -1.0f;
    e->startTime = VxParticleClock;
    VxParticleEmitterSoundsFromType(e);
    VxParticleInitTiming(e, t->time0);
    *handle = index;
}

void VxParticleRelease(s32* handle) {
    if (!handle || *handle == VX_PARTICLE_NO_HANDLE) return;
    VxParticleEmitter* e = VxParticleEmitterGet(*handle);
    if (e) EmitterClear(e, 0xffff);
    *handle = VX_PARTICLE_NO_HANDLE;
}

void VxParticleReleaseType(s32 typeIndex) {
    if (typeIndex <= 0) return;
    for (s32 i = 0; i < VX_PARTICLE_MAX_EMITTERS; ++i)
        if (VxParticleEmitters[i].type == typeIndex) {
            s32 h = i;
            VxParticleRelease(&h);
        }
}

void VxParticleSetPosition(s32 handle, const VxVec* position) {
    VxParticleEmitter* e = VxParticleEmitterGet(handle);
    if (e && position) e->position = *position;
}

void VxParticleSetRotation(s32 handle, VxAngle z, VxAngle y) {
    VxParticleEmitter* e = VxParticleEmitterGet(handle);
    if (!e) return;
    VxMtxSetIdentity(&e->orientation);
    VxMtxRotateZ(&e->orientation, z);
    VxMtxRotateY(&e->orientation, y);
}

void VxParticleSetEmitRotation(s32 handle, VxAngle z, VxAngle y, VxAngle x) {
    VxParticleEmitter* e = VxParticleEmitterGet(handle);
    if (!e) return;
    VxMtxSetIdentity(&e->emission);
    VxMtxRotateZ(&e->emission, z);
    VxMtxRotateY(&e->emission, y);
    VxMtxRotateX(&e->emission, x);
}

void VxParticleSetGenParams(s32 handle, u16 angle1, u16 angle2, f32 planeOffset, f32 bounceFactor) {
    VxParticleEmitter* e = VxParticleEmitterGet(handle);
    if (!e) return;
    e->reflectAngle[0] = angle1;
    e->reflectAngle[1] = angle2;
    e->planeOffset = planeOffset;
    e->bounceFactor = bounceFactor;
}

void VxParticleSetSwitch(s32 handle, s32 switchType, s32 switchId, f32 switchValue) {
    VxParticleEmitter* e = VxParticleEmitterGet(handle);
    if (!e) return;
    e->switchType = switchType;
    e->switchId = switchId;
    e->switchValue = switchValue;
}

void VxParticleSetVisZone(s32 handle, void* zoneSet) {
    VxParticleEmitter* e = VxParticleEmitterGet(handle);
    if (!e) return;
    const u16 zone = (zoneSet && g_vxParticleHooks.zoneOf) ? g_vxParticleHooks.zoneOf(zoneSet, &e->position) : 0xffff;
    e->zone = zone;
    e->zoneSet = zone != 0xffff ? zoneSet : nullptr;
}

void VxParticleInitTiming(VxParticleEmitter* e, f32 phase) {
    const VxParticleType* t = e ? VxParticleTypeGet(e->type) : nullptr;
    if (!t) return;
    const f32 clock = VxParticleClock;
    const f32 period = t->onTime + t->offTime;
    f32 start = clock;
    if (t->randomOnTime == 0.0f && t->randomOffTime == 0.0f && period > 0.0f && std::isfinite(period)) {
        if (t->sortType == VX_PARTICLE_SORT_RADIAL_ROTOR && t->offTime == 0.0f) {
            const f32 steps = std::isfinite(phase) ? std::trunc(phase * 60.0f) : 0.0f;
            e->rotorAngles[0] = AngleWord(steps * t->variation.y);
            e->rotorAngles[1] = AngleWord(steps * t->variation.z);
            phase = 0.0f;
        }
        const f32 n = std::trunc(clock / period);
        start = (n + 1.0f) * period + (std::isfinite(phase) ? phase : 0.0f);
        // Stepped back by whole periods until it is not after the clock; done
        // in one step so that a large phase from a file costs nothing.
        if (start > clock) start -= std::ceil((start - clock) / period) * period;
        if (!(start <= clock)) start = clock;
    }
    e->phaseStart = start;
    e->previousPhaseStart = -10.0f;
    e->phaseEnd = start + t->onTime + VxRandFloat() * t->randomOnTime;
}

void VxParticleSetCount(VxParticleEmitter* e, s32 count) {
    const VxParticleType* t = e ? VxParticleTypeGet(e->type) : nullptr;
    if (!t) return;
    if (count < 0) count = 0;
    const bool glass = t->blendMode == VX_PARTICLE_BLEND_GLASS;
    const s32 per = glass ? VX_PARTICLE_GLASS_CHUNK : VX_PARTICLE_CHUNK;
    s32 chunks = (count + per - 1) / per;
    s32 particles = count;
    if (chunks > VX_PARTICLE_MAX_CHUNKS) {
        chunks = VX_PARTICLE_MAX_CHUNKS;
        particles = VX_PARTICLE_MAX_CHUNKS * per;
    }
    e->particlesWanted = (u16)particles;
    e->chunksWanted = (s16)chunks;
    if (e->chunkCount == chunks) e->capacity = (u16)particles;
}

void VxParticleSetDataPaths(const char* generalFolder, const char* generalName, const char* generalExt,
                            const char* levelFolder, const char* levelName, const char* levelExt) {
    const char* in[VX_PARTICLE_PATHS] = {generalFolder, generalName, generalExt, levelFolder, levelName, levelExt};
    for (int i = 0; i < VX_PARTICLE_PATHS; ++i) VxStrNCpy(g_paths[i], in[i], VX_PARTICLE_PATH_SIZE);
}

const char* VxParticleDataPath(int which) {
    if (which < 0 || which >= VX_PARTICLE_PATHS) return "";
    if (g_paths[which][0]) return g_paths[which];
    switch (which % 3) {
    case 0: return ".";
    case 1: return "particle";
    default: return "ptl";
    }
}

const char* VxParticleDataPathGiven(int which) {
    return which < 0 || which >= VX_PARTICLE_PATHS ? "" : g_paths[which];
}

void VxParticleSetEditorFolder(const char* folder) { VxStrNCpy(g_editorFolder, folder, VX_PARTICLE_PATH_SIZE); }

const char* VxParticleEditorFolder() { return g_editorFolder; }
