// Particle emitters and the public interface.
//
// Two styles. A continuous effect is an emitter of the pool owned through a
// caller's handle word: started once (a placed effect) or refreshed every
// frame with the caller's position (VxParticleEmitEx), it sits on the
// started list and the per-frame update emits its particles on its type's
// on/off cycle until it is released. A one-shot burst has no handle: its
// particles go into one of up to eight emitters that every burst of its type
// shares, parked at the origin with the burst's position written into the
// particles; a shared emitter's chunks expire on their own and the emitter
// goes back to the pool with its last chunk.
//
// The on/off cycle of a type without random times is fixed on the clock, so
// every emitter of the type with the same phase pulses in step however late
// it started. Handles are checked on every call: an empty handle, an index
// out of range or a free emitter does nothing (a start takes a new emitter).
// A full pool leaves the handle empty and drops the effect without a word.
//
// The particle switches are 130 bytes that missions and PART objects write;
// emitters that follow one switch on, off or fire one on-period from it.
// Main thread only.
#include "gameapi/particle/vxparticleemit.h"

#include <cmath>

#include "gameapi/particle/vxparticlegen.h"
#include "pc/audio.h"
#include "vx2api/vx3d/vxcamera.h"
#include "vx2api/vx3d/vxzone.h"
#include "vx2api/vxmath/vxrand.h"
#include "vx2api/vxmath/vxvec.h"

namespace {

// Upper bound on the emission times of one burst, and the size of the stack array that holds them;
// a longer burst is cut after its first 100 times.
constexpr int kMaxBurstTimes = 100;
// Bounds the catch-up loop of a prefill, so a long duration or a high rate cannot stall the frame;
// the oldest times are filled first.
constexpr int kMaxPrefill = 1000;
// Entries in the ring of pending switch changes that one switch pass can hold; a further change
// overwrites the oldest.
constexpr int kSwitchQueue = 32;
constexpr f32 kCountWindow = 1.0f / 60.0f;
constexpr s32 kCountRate = 30;
// Marks a sound slot that is neither per-particle nor continuous; those two kinds start at 1
// instead.
constexpr u16 kSoundIdle = 9999;

void SoundRequest(s32 sound) { AudioRequestSound(sound); }
void SoundPlay(s32 sound, const VxVec* position, f32 volume) { AudioPlay(sound, &position->x, volume, 1.0f); }

// Gates the refreshed effects and the bursts. VxParticleStart does not ask it, so a placed effect
// can still take an emitter while this holds.
bool Stopped() { return g_vxParticle.memoryLent || !g_vxParticle.enabled; }

// A handle is the plain pool index. The range test has to come before the array access, and a free
// emitter is known by its ownIndex being VX_PARTICLE_NO_EMITTER. The public calls rely on the null
// result to do nothing for empty or dead handles.
VxParticleEmitter* At(u32 index) {
    if (index >= (u32)VX_PARTICLE_MAX_EMITTERS) return nullptr;
    VxParticleEmitter* e = &VxParticleEmitters[index];
    return e->ownIndex == VX_PARTICLE_NO_EMITTER ? nullptr : e;
}

// Rotations do not commute, so the order, first about z by a and then about y by b, is part of the
// result.
VuMtx Rotation2(s16 a, s16 b) {
    VuMtx m;
    VxMtxSetIdentity(&m);
    VxMtxRotateZ(&m, a);
    VxMtxRotateY(&m, b);
    return m;
}

// Elements 12 to 14 are the translation. The emitter's place is kept in its position field, so the
// orientation and emission matrices hold no translation of their own.
void ClearTranslation(VuMtx* m) { m->m[12] = m->m[13] = m->m[14] = 0.0f; }

// The type's particle limit per emitter.
int MaxParticles(const VxParticleType* t) {
    // The limit follows the chunk size: types whose chunks have the glass size get the glass
    // limit, others the common one.
    return VxParticlePerChunk(t) == VX_PARTICLE_GLASS_CHUNK ? VX_PARTICLE_MAX_GLASS_PER_EMITTER
                                                            : VX_PARTICLE_MAX_PER_EMITTER;
}

// A new shared emitter of the type; null when the pool is empty.
VxParticleEmitter* NewShared(s32 typeIndex, const VuMtx* orientation, u16 priority, u8 dynamic) {
    // The emitter is not put on the started list, so the switch pass does not visit it. The type
    // is set first, then a given orientation is copied without its translation.
    const u16 index = VxParticleAllocEmitter();
    if (index == VX_PARTICLE_NO_EMITTER) return nullptr;
    VxParticleEmitter* e = &VxParticleEmitters[index];
    VxParticleEmitterSetType(e, typeIndex);
    if (orientation) {
        e->orientation = *orientation;
        ClearTranslation(&e->orientation);
    }
    e->dynamicPriority = dynamic;
    e->basePriority = priority;
    e->active = 1;
    return e;
}

// Step 5 of a burst: the shared emitter that takes it, null when none can.
VxParticleEmitter* SharedFor(s32 typeIndex, VxParticleType* t, int needed, const VuMtx* orientation, u16 priority,
                             u8 dynamic) {
    // The slot is taken by reference, because a new or a dead emitter rewrites the type's own
    // table. The first slot that works wins. Orientation, priority and dynamic take effect only
    // when a new emitter is made; an emitter that already exists keeps its own. A failed
    // allocation does not end the search, since a later slot may hold an emitter with room.
    for (u16& slot : t->sharedEmitters) {
        if (slot == VX_PARTICLE_NO_EMITTER) {
            VxParticleEmitter* e = NewShared(typeIndex, orientation, priority, dynamic);
            if (!e) continue;
            slot = e->ownIndex;
            return e;
        }
        VxParticleEmitter* e = At(slot);
        if (!e || e->type != typeIndex) {  // a slot whose emitter went elsewhere
            slot = VX_PARTICLE_NO_EMITTER;
            continue;
        }
        // Capacity already counts the particles of earlier bursts, so the sum is what the emitter
        // would hold after this one.
        if (e->capacity + needed <= MaxParticles(t)) return e;
    }
    return nullptr;
}

// A radius of zero means silence, which also keeps the volume division in VxParticlePlaySounds
// away from zero.
bool InsideSoundRadius(const VxParticleEmitter* e, const VxParticleType* t) {
    const f32 r = VxParticleSoundRadius(t);
    return r > 0.0f && e->listenerDistance < r;
}

// Starts one on-period at the current clock. VxParticleInitTiming may anchor the period in the
// past, so only its length is kept: a period of 8.0 to 10.0 fired at clock 9.5 becomes 9.5 to
// 11.5. The listener distance must be fresh before the sounds play, because it decides both
// whether they are heard and how loud. State 2 keeps the switch pass from touching the emitter.
void Fire(VxParticleEmitter* e) {
    VxParticleInitTiming(e, 0.0f);
    e->hold = 0;
    const f32 length = e->phaseEnd - e->phaseStart;
    e->phaseStart = VxParticleEmitterClock(e);
    e->phaseEnd = e->phaseStart + length;
    e->listenerDistance = VxParticleListenerDistance(&e->position);
    VxParticlePlaySounds(e, VX_PARTICLE_SOUND_ON_EDGE, 1);
    e->active = 2;
}

// The cycle steps of a fixed cycle before the clock, kept whole.
f32 StepBack(f32 start, f32 clock, f32 period) {
    // Rounding up gives the fewest whole periods that bring the start to the clock or before it.
    // Start 12, clock 10 and period 1.5 need ceil(1.33) = 2 periods, which gives 9.
    if (start > clock) start -= std::ceil((start - clock) / period) * period;
    return start;
}

}  // namespace

// The sounds go through this table, so the backend can be replaced; VxParticlePlaySounds skips an
// entry that is null.
VxParticleSoundOps g_vxParticleSoundOps = {SoundRequest, SoundPlay};

VxParticleEmitter* VxParticleEmitterGet(u32 handle) { return At(handle); }

// Caches the sort and position generators in the emitter. A sort type out of range falls back to
// entry 0. Generator codes count from 1, and a code outside the table leaves posGen null. An
// unknown type changes nothing.
void VxParticleEmitterSetType(VxParticleEmitter* e, s32 typeIndex) {
    const VxParticleType* t = e ? VxParticleTypeGet(typeIndex) : nullptr;
    if (!t) return;
    e->type = (u16)typeIndex;
    e->sortGen = g_vxParticleSortGens[t->sortType < VX_PARTICLE_SORT_TYPES ? t->sortType : 0];
    e->posGen = (t->generatorCode >= 1 && t->generatorCode <= VX_PARTICLE_POS_GENERATORS)
                    ? g_vxParticlePosGens[t->generatorCode - 1]
                    : nullptr;
}

// The result is a divisor of particle rates and counts: 60 per second at a thinning of 2 becomes
// 30, so a smaller value means more particles. A type's maxThinning caps the global level unless
// the floors are switched off.
f32 VxParticleThinning(const VxParticleType* t) {
    const f32 level = g_vxParticle.thinningLevel;
    if (!t || g_vxParticle.thinningFloorsOff) return level;
    return t->maxThinning < level ? t->maxThinning : level;
}

// Falls back from the sound radius to the draw radius and then to the general cut-off radius, with
// zero meaning not set at each step.
f32 VxParticleSoundRadius(const VxParticleType* t) {
    if (!t) return 0.0f;
    if (t->soundCutOffRadius != 0.0f) return t->soundCutOffRadius;
    if (t->drawCutOffRadius != 0.0f) return t->drawCutOffRadius;
    return t->cutOffRadius;
}

// Each used slot is requested when request is set, whatever its control, but only slots whose
// control equals mode are played. The volume falls linearly with the stored listener distance:
// radius 40 and distance 10 give 0.75. Callers must update listenerDistance first.
void VxParticlePlaySounds(VxParticleEmitter* e, s32 mode, int request) {
    const VxParticleType* t = e ? VxParticleTypeGet(e->type) : nullptr;
    if (!t || !e->hasSound || !InsideSoundRadius(e, t)) return;
    const f32 r = VxParticleSoundRadius(t);
    const f32 volume = (r - e->listenerDistance) / r;
    for (const VxParticleSoundSlot& s : t->sounds) {
        if (s.index < 0) continue;
        if (request && g_vxParticleSoundOps.request) g_vxParticleSoundOps.request(s.index);
        if (s.control == mode && g_vxParticleSoundOps.play) g_vxParticleSoundOps.play(s.index, &e->position, volume);
    }
}

// Keeps in hasSound whether the type has a sound at all, so silent emitters are turned away early
// in VxParticlePlaySounds.
void VxParticleEmitterSoundsFromType(VxParticleEmitter* e) {
    const VxParticleType* t = e ? VxParticleTypeGet(e->type) : nullptr;
    if (!t) return;
    e->hasSound = 0;
    for (int i = 0; i < VX_PARTICLE_SOUNDS; ++i) {
        if (t->sounds[i].index != -1) e->hasSound = 1;
        const s32 c = t->sounds[i].control;
        e->soundState[i] = (c == VX_PARTICLE_SOUND_PER_PARTICLE || c == VX_PARTICLE_SOUND_CONTINUOUS) ? 1 : kSoundIdle;
    }
}

// Needs the emitter's type to be set already. With random times the on-period simply starts now;
// without them the start is moved onto the type's fixed cycle.
void VxParticleInitTiming(VxParticleEmitter* e, f32 phase) {
    const VxParticleType* t = e ? VxParticleTypeGet(e->type) : nullptr;
    if (!t) return;
    const f32 clock = VxParticleTypeClock(t);
    if (!std::isfinite(phase)) phase = 0.0f;
    f32 start = clock;
    const f32 period = t->onTime + t->offTime;
    if (t->randomOnTime == 0.0f && t->randomOffTime == 0.0f && period > 0.0f && std::isfinite(period)) {
        // A rotor type that is never off has no pulse for a phase to shift, so the phase becomes a
        // starting angle instead, at 60 steps per second. A phase of 2 with variation.y 1000 is
        // 120 steps, 120000, which wraps to 54464. The cast goes through s32 so that a negative
        // remainder wraps into 16 bits.
        if (t->sortType == VX_PARTICLE_SORT_RADIAL_ROTOR && t->offTime == 0.0f) {
            const f32 steps = std::trunc(phase * 60.0f);
            const f32 a = steps * t->variation.y, b = steps * t->variation.z;
            e->rotorAngles[0] = (u16)(s32)(std::isfinite(a) ? std::fmod(a, 65536.0f) : 0.0f);
            e->rotorAngles[1] = (u16)(s32)(std::isfinite(b) ? std::fmod(b, 65536.0f) : 0.0f);
            phase = 0.0f;
        }
        // Begins one period after the current one and then steps back. Clock 10, period 3 and
        // phase 0.5 give n = 3 and a first start of 12.5, which comes back to 9.5.
        const f32 n = std::trunc(clock / period);
        // Stepped back by whole periods in one go, so a large phase from a
        // file costs nothing.
        start = StepBack((n + 1.0f) * period + phase, clock, period);
        // Catches rounding that leaves the start just after the clock, and also NaN, since a
        // comparison with NaN is false.
        if (!(start <= clock)) start = clock;
    }
    e->phaseStart = start;
    e->previousPhaseStart = -10.0f;
    e->phaseEnd = start + t->onTime + VxParticleRandom() * t->randomOnTime;
}

void VxParticleInitTimingAt(u32 index, f32 phase) { VxParticleInitTiming(At(index), phase); }

// Rounds the count up to whole chunks: 40 particles at 32 per chunk want 2. Capacity changes at
// once only if the emitter already has that many chunks, and only an emitter with no chunks is
// resized here. Otherwise just the wanted numbers are stored. A negative count is taken as zero.
void VxParticleSetCount(VxParticleEmitter* e, s32 count) {
    const VxParticleType* t = e ? VxParticleTypeGet(e->type) : nullptr;
    if (!t) return;
    if (count < 0) count = 0;
    const s32 per = VxParticlePerChunk(t);
    s32 chunks = (count + per - 1) / per;
    s32 particles = count;
    if (chunks > VX_PARTICLE_MAX_CHUNKS) {
        chunks = VX_PARTICLE_MAX_CHUNKS;
        particles = VX_PARTICLE_MAX_CHUNKS * per;
    }
    e->particlesWanted = (u16)particles;
    e->chunksWanted = (s16)chunks;
    if (e->chunkCount == chunks) e->capacity = (u16)particles;
    else if (chunks > 0 && e->chunkCount == 0) VxParticleResize(e);
}

// Takes an emitter, or resets the one behind the handle, and leaves it inactive. With the same
// type a live emitter keeps its chunks. Matrices, velocities, zone, generator parameters and
// switch go back to their defaults, so their setters must be called after this, and again after
// each refresh through VxParticleEmitEx.
void VxParticleStart(u32* handle, s32 typeIndex, f32 x, f32 y, f32 z) {
    if (!handle) return;
    const VxParticleType* t = typeIndex > 0 ? VxParticleTypeGet(typeIndex) : nullptr;
    if (!t || t->discarded) return;
    VxParticleEmitter* e = At(*handle);
    // A shared emitter serves the bursts of many callers, so a handle that points at one gets an
    // emitter of its own.
    const bool fresh = !e || VxParticleEmitterIsShared(e);
    if (fresh) {
        const u16 index = VxParticleAllocEmitter();
        if (index == VX_PARTICLE_NO_EMITTER) {
            *handle = VX_PARTICLE_NO_HANDLE;
            return;
        }
        e = &VxParticleEmitters[index];
    } else if (e->type != typeIndex && e->chunkCount > 0) {
        VxParticleOrphanChunks(e);  // the old type's particles die as they are
    }
    VxParticleEmitterSetType(e, typeIndex);
    e->active = 0;
    e->rotorAngles[0] = e->rotorAngles[1] = 0;
    // The phase comes from the type's time0. This must follow VxParticleEmitterSetType, because
    // the timing reads the type from the emitter.
    VxParticleInitTiming(e, t->time0);
    e->cyclesLeft = 0;
    e->hold = 0;
    e->sphereIndex = 0;
    e->sphereSkip = 0;
    e->nextSphereTime = 0.0f;
    for (VxParticleSphere& s : e->spheres) s = {{0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f}, -1.0f};
    e->driftOffset = e->inheritVelocity = e->driftVelocity = {0.0f, 0.0f, 0.0f};
    e->zone = 0xffff;
    e->zoneSet = nullptr;
    e->detailMask = 7;
    e->boundRadius = 0.0f;
    // Counts as far out of earshot until a real distance is measured.
    e->listenerDistance = 999999.0f;
    e->dying = 0;
    e->startedByHandle = 1;
    const f32 clock = VxParticleTypeClock(t);
    e->startTime = clock;
    // Is not set later than the end of the on-period: with a period of 8 to 10 and a clock at 11
    // it becomes 10.
    e->lastEmission = e->phaseEnd < clock ? e->phaseEnd : clock;
    e->basePriority = VxParticlePriorityOfBlend(t->blendMode);
    VxParticleEmitterSoundsFromType(e);
    e->position = {x, y, z};
    VxMtxSetIdentity(&e->orientation);
    VxMtxSetIdentity(&e->emission);
    e->reflectAngle[0] = e->reflectAngle[1] = 0;
    e->planeOffset = 0.0f;
    e->bounceFactor = 0.9f;
    e->switchType = 0;
    e->switchId = -1;
    e->switchValue = 0.0f;
    // Only a newly taken emitter is linked; one that is being restarted is on the started list
    // already, and a second link would corrupt it.
    if (fresh) VxParticleStartedLink(e);
    *handle = e->ownIndex;
}

void VxParticleEmit(u32* handle, s32 typeIndex, const VxVec* position, s32 cycles) {
    VxParticleEmitEx(handle, typeIndex, position, nullptr, nullptr, cycles);
}

void VxParticleEmitScaled(u32* handle, s32 typeIndex, const VxVec* position, const VxVec* driftVelocity,
                          const VxVec* inheritVelocity, s32 cycles, f32 scale) {
    // A result of -1 means there is no scaled type to use; the handle is then left as it was.
    const s32 scaled = VxParticleTypeScaled(typeIndex, scale);
    if (scaled == -1) return;
    VxParticleEmitEx(handle, scaled, position, driftVelocity, inheritVelocity, cycles);
}

// Each call restarts the emitter through VxParticleStart and then switches it on. The on-period is
// moved to begin at the clock with its length unchanged, so a refreshed effect does not wait for
// the type's fixed cycle.
void VxParticleEmitEx(u32* handle, s32 typeIndex, const VxVec* position, const VxVec* driftVelocity,
                      const VxVec* inheritVelocity, s32 cycles) {
    if (Stopped() || !handle || !position) return;
    VxParticleStart(handle, typeIndex, position->x, position->y, position->z);
    VxParticleEmitter* e = At(*handle);
    if (!e) return;
    const f32 clock = VxParticleEmitterClock(e);
    e->cyclesLeft = cycles;
    e->hold = 0;
    const f32 length = e->phaseEnd - e->phaseStart;
    e->phaseStart = clock;
    e->phaseEnd = clock + length;
    e->lastEmission = e->startTime;
    e->active = 1;
    e->listenerDistance = VxParticleListenerDistance(&e->position);
    VxParticlePlaySounds(e, VX_PARTICLE_SOUND_ON_EDGE, 1);
    // The start has just zeroed both velocities, so they are written after it, and a null pointer
    // leaves zero.
    if (driftVelocity) e->driftVelocity = *driftVelocity;
    if (inheritVelocity) e->inheritVelocity = *inheritVelocity;
}

// Fills an emitter with the particles it would have emitted over the last duration seconds, so
// that it does not begin empty. A duration of zero means one particle life; a negative or NaN
// duration does nothing.
void VxParticlePrefill(u32 index, f32 duration) {
    VxParticleEmitter* e = At(index);
    const VxParticleType* t = e ? VxParticleTypeGet(e->type) : nullptr;
    if (!t || !(duration >= 0.0f) || t->particlesPerSecond == 0) return;
    if (duration == 0.0f) duration = t->life;
    const f32 d = VxParticleThinning(t);
    if (e->chunkCount == 0) VxParticleSetCount(e, d > 0.0f ? (s32)((f32)t->particleCount / d) : 0);
    e->active = 1;
    // The emitter is already active here, so it stays switched on even when no chunks were free
    // for the prefill.
    if (e->chunkCount == 0) return;
    const f32 perSecond = d > 0.0f ? (f32)t->particlesPerSecond / d : 0.0f;
    if (!(perSecond > 0.0f)) return;
    const f32 interval = 1.0f / perSecond;
    const f32 clock = VxParticleEmitterClock(e);
    const f32 end = clock + g_vxParticle.frameTime;
    // The times are births, oldest first. At 10 per second and a thinning of 2 the interval is
    // 0.2, so clock 10 and duration 2 start at 8.2 and run on through the coming frame. Recording
    // each one as lastEmission leaves the emitter at the point reached.
    f32 time = clock - duration + interval;
    for (int n = 0; n < kMaxPrefill && time < end; ++n, time += interval) {
        const VxParticle* p = VxParticleGenerate(e, time, nullptr);
        VxParticleRecordSphere(e, p, time, 0);
        e->lastEmission = time;
    }
}

void VxParticleSetPosition(u32 index, f32 x, f32 y, f32 z) {
    VxParticleEmitter* e = At(index);
    if (!e) return;
    e->position = {x, y, z};
    // The old bound no longer fits once the emitter moves or turns, so it is reset here and in the
    // matrix and rotation setters.
    e->boundRadius = 0.0f;
}

void VxParticleSetMatrix(u32 index, const VuMtx* m) {
    VxParticleEmitter* e = At(index);
    if (!e || !m) return;
    e->orientation = *m;
    ClearTranslation(&e->orientation);
    e->boundRadius = 0.0f;
}

// Splits one matrix in two: the rotation part becomes the orientation and the translation becomes
// the position.
void VxParticleSetTransform(u32 index, const VuMtx* m) {
    VxParticleEmitter* e = At(index);
    if (!e || !m) return;
    e->orientation = *m;
    ClearTranslation(&e->orientation);
    e->position = {m->m[12], m->m[13], m->m[14]};
    e->boundRadius = 0.0f;
}

void VxParticleSetEmitMatrix(u32 index, const VuMtx* m) {
    VxParticleEmitter* e = At(index);
    if (!e || !m) return;
    e->emission = *m;
    ClearTranslation(&e->emission);
    e->boundRadius = 0.0f;
}

void VxParticleSetRotation(u32 index, s16 a, s16 b) {
    VxParticleEmitter* e = At(index);
    if (!e) return;
    e->orientation = Rotation2(a, b);
    e->boundRadius = 0.0f;
}

void VxParticleSetEmitRotation(u32 index, s16 a, s16 b, s16 c) {
    VxParticleEmitter* e = At(index);
    if (!e) return;
    e->emission = Rotation2(a, b);
    VxMtxRotateX(&e->emission, c);
    e->boundRadius = 0.0f;
}

void VxParticleSetDrift(u32 index, f32 x, f32 y, f32 z) {
    if (VxParticleEmitter* e = At(index)) e->driftVelocity = {x, y, z};
}

void VxParticleSetInheritVelocity(u32 index, f32 x, f32 y, f32 z) {
    if (VxParticleEmitter* e = At(index)) e->inheritVelocity = {x, y, z};
}

// The two factors end up as the plane offset and the bounce factor, which a start sets to 0 and
// 0.9.
void VxParticleSetGenParams(u32 index, u16 angleA, u16 angleB, f32 factorA, f32 factorB) {
    VxParticleEmitter* e = At(index);
    if (!e) return;
    e->reflectAngle[0] = angleA;
    e->reflectAngle[1] = angleB;
    e->planeOffset = factorA;
    e->bounceFactor = factorB;
}

// Only mode 1 is followed by VxParticleSwitchPass, which also checks the range of the id, so any
// values may be stored here.
void VxParticleSetSwitch(u32 index, s32 mode, s32 switchId, f32 value) {
    VxParticleEmitter* e = At(index);
    if (!e) return;
    e->switchType = mode;
    e->switchId = switchId;
    e->switchValue = value;
}

// With dynamic set, the given priority is ignored and the base priority stays.
void VxParticleSetPriority(u32 index, u16 priority, u8 dynamic) {
    VxParticleEmitter* e = At(index);
    if (!e) return;
    e->dynamicPriority = dynamic;
    if (dynamic) return;
    e->basePriority = priority;
    if (e->group && e->group->priority != priority) {  // keep the draw list in order
        // The group has to leave the list under its old priority before the field changes, then go
        // back in at its new place.
        VxParticleGroupRemove(e->group);
        e->group->priority = priority;
        VxParticleGroupInsert(e->group);
    }
}

// Looks the zone up once, from the position the emitter has now, so it belongs after the position
// is set. A null set, or a point in no usable zone, leaves the emitter without one; 0xffff is the
// mark for that and cannot be a zone number.
void VxParticleSetVisZone(u32 index, void* zoneSet) {
    VxParticleEmitter* e = At(index);
    if (!e) return;
    e->zone = 0xffff;
    e->zoneSet = nullptr;
    if (!zoneSet) return;
    const s32 zone = VxZoneOfPoint(static_cast<const VxScene*>(zoneSet), &e->position);
    if (zone < 0 || zone >= 0xffff) return;
    e->zone = (u16)zone;
    e->zoneSet = zoneSet;
}

s32 VxParticleGetChunkCount(u32 index) {
    const VxParticleEmitter* e = At(index);
    return e ? e->chunkCount : 0;
}

// Only the forced state is written; the emitter, its chunks and the caller's handle remain.
void VxParticleSwitchOff(u32* handle) {
    if (VxParticleEmitter* e = handle ? At(*handle) : nullptr) e->forcedState = 0;
}

// ---- one-shot bursts ----------------------------------------------------------

void VxParticleAddEffectCore(s32 typeIndex, const VxVec* position, const VxVec* inheritVelocity, s32 rate,
                             f32 window, const VuMtx* emission, const VuMtx* orientation, const VxVec* trailing,
                             u16 priority, u8 dynamic) {
    // The burst is worked out completely before an emitter is touched: first the emission times,
    // then the space they need, then a shared emitter and its chunks, and only then the particles
    // and their expiry events. An early return drops the whole burst.
    if (Stopped() || typeIndex <= 0 || !position || rate <= 0) return;
    VxParticleType* t = VxParticleTypeGet(typeIndex);
    if (!t || t->discarded) return;
    // Culled by a sphere of the type's cut-off radius around the burst point. Panel types skip
    // this camera test.
    if (t->drawFlag != VX_PARTICLE_DRAW_PANEL && VxCameraSphereCulled(position, t->cutOffRadius, nullptr)) return;
    const f32 d = VxParticleThinning(t);
    const f32 perSecond = d != 0.0f ? (f32)rate / d : 0.0f;
    const f32 step = perSecond != 0.0f ? 1.0f / perSecond : 0.0f;
    // Written as negated comparisons so that NaN is refused too; a zero or endless step could not
    // fill the window.
    if (!(step > 0.0f) || !std::isfinite(step) || !(window > 0.0f)) return;
    const f32 start = VxParticleTypeClock(t), end = start + window;
    f32 times[kMaxBurstTimes];
    int count = 0;
    // The times lie on multiples of the step on the type's clock, not on the moment of the call.
    // Start 2.004, step 0.01 and window 0.03 give 2.01, 2.02 and 2.03. A window shorter than a
    // step may hold no time at all, and then nothing is emitted.
    for (f32 time = std::trunc(start / step) * step + step; time < end && count < kMaxBurstTimes; time += step)
        times[count++] = time;
    if (count == 0) return;
    // Each ghost needs room like a particle: 10 times with 2 ghosts take 30. A burst over the
    // limit for one emitter is refused whole, not split.
    const int needed = count * (t->ghosts + 1);
    const int limit = MaxParticles(t);
    if (needed > limit) return;
    VxParticleEmitter* e = SharedFor(typeIndex, t, needed, orientation, priority, dynamic);
    if (!e) return;
    const int per = VxParticlePerChunk(t);
    // Rounds the new total up to whole chunks: 40 held, 30 needed and 32 per chunk make 3.
    const int chunks = (e->capacity + needed + per - 1) / per;
    if (chunks > e->chunkCount && !VxParticleGrowBy(e, chunks - e->chunkCount)) {
        // Chunk expiry is what returns a shared emitter to the pool, and one without chunks has
        // none to wait for.
        if (e->chunkCount == 0) {  // a new one that found no chunks goes straight back
            VxParticleEmitterUnlink(e);
            VxParticleEmitterFree(e);
        }
        return;
    }
    e->capacity = (u16)(e->capacity + needed);
    e->particlesWanted = e->capacity;
    e->chunksWanted = e->chunkCount;
    // These fields belong to the shared emitter and are overwritten by each burst, so they must be
    // set before the particles below are generated.
    e->inheritVelocity = inheritVelocity ? *inheritVelocity : VxVec{0.0f, 0.0f, 0.0f};
    if (emission) {
        e->emission = *emission;
        ClearTranslation(&e->emission);
    } else {
        VxMtxSetIdentity(&e->emission);
    }
    // The burst's own cycle starts now, so moving emission points start here.
    e->phaseStart = start;
    e->startTime = start;
    for (int i = 0; i < count; ++i) {
        VxVec point = *position;
        // The offset is negative, as each time lies before the end of the window, so earlier
        // particles sit further back along the trail: 0.01 s before the end with a trail of 10
        // along z is 0.1 behind.
        if (trailing) VxVecAddScaledIn(&point, trailing, times[i] - end);
        const VxParticle* p = VxParticleGenerate(e, times[i], &point);
        // One sphere, taken from the first particle, stands for the whole burst.
        if (i == 0) VxParticleRecordSphere(e, p, times[i], 1);
    }
    const int clock = VxParticleClockOf(t);
    // The last ghost lags behind its particle, so its delay is added to the life: life 2 with 3
    // ghosts 0.1 apart expires 2.3 after the start.
    const f32 expiry = start + t->life + (f32)t->ghosts * t->ghostSeparation;
    // expiryCount is the number of chunks that already have an event, so only newly added ones get
    // one. If an event cannot be made the count stays, and the next burst into this emitter tries
    // again.
    while (e->expiryCount < e->chunkCount) {
        if (!VxParticleEventExpire(e->chunks[e->expiryCount], VX_PEV_CHUNK_EXPIRE, clock, expiry, e, nullptr)) break;
        ++e->expiryCount;
    }
}

void VxParticleAddEffect(s32 typeIndex, const VxVec* position, const VxVec* inheritVelocity, s32 rate, f32 window,
                         const VuMtx* emission, const VuMtx* orientation) {
    // Takes the draw priority from the type's blend mode and passes it as a fixed, not dynamic,
    // priority.
    if (typeIndex < 0) return;
    const VxParticleType* t = VxParticleTypeGet(typeIndex);
    VxParticleAddEffectCore(typeIndex, position, inheritVelocity, rate, window, emission, orientation, nullptr,
                            t ? VxParticlePriorityOfBlend(t->blendMode) : 0, 0);
}

void VxParticleAddEffectCount(s32 typeIndex, const VxVec* position, const VxVec* inheritVelocity, s32 count,
                              const VuMtx* emission, const VuMtx* orientation) {
    // Turns a count into a rate over a window of 1/60 s. A count of 4 becomes a rate of 120; at a
    // thinning of 0.5 that is 240 per second, or about 4 steps in the window, while a thinning of
    // 1 gives about 2.
    VxParticleAddEffect(typeIndex, position, inheritVelocity, count * kCountRate, kCountWindow, emission, orientation);
}

void VxParticleAddEffectRotated(s32 typeIndex, const VxVec* position, s32 rate, f32 window, s16 angleA, s16 angleB,
                                const VuMtx* orientation) {
    const VuMtx emission = Rotation2(angleA, angleB);
    const VxVec still = {0.0f, 0.0f, 0.0f};
    VxParticleAddEffect(typeIndex, position, &still, rate, window, &emission, orientation);
}

void VxParticleAddEffectTimed(s32 typeIndex, const VxVec* position, s32 count, s16 angleA, s16 angleB) {
    // Despite the name no time is passed: count goes through the conversion in
    // VxParticleAddEffectCount.
    const VuMtx emission = Rotation2(angleA, angleB);
    const VxVec still = {0.0f, 0.0f, 0.0f};
    VxParticleAddEffectCount(typeIndex, position, &still, count, &emission, nullptr);
}

void VxParticleAddEffectScaled(s32 typeIndex, const VxVec* position, s32 rate, f32 window, const VuMtx* emission,
                               const VuMtx* orientation, f32 scale) {
    const s32 scaled = VxParticleTypeScaled(typeIndex, scale);
    if (scaled == -1) return;
    VxParticleAddEffect(scaled, position, nullptr, rate, window, emission, orientation);
}

void VxParticleAddEffectRotatedScaled(s32 typeIndex, const VxVec* position, s32 rate, f32 window, s16 angleA,
                                      s16 angleB, f32 scale) {
    VxParticleAddEffectRotatedScaledEx(typeIndex, position, rate, window, angleA, angleB, nullptr, scale);
}

void VxParticleAddEffectRotatedScaledEx(s32 typeIndex, const VxVec* position, s32 rate, f32 window, s16 angleA,
                                        s16 angleB, const VuMtx* orientation, f32 scale) {
    // The type is scaled once here, and the scaled index then goes down the unscaled path.
    const s32 scaled = VxParticleTypeScaled(typeIndex, scale);
    if (scaled == -1) return;
    VxParticleAddEffectRotated(scaled, position, rate, window, angleA, angleB, orientation);
}

// ---- releases -----------------------------------------------------------------

void VxParticleReleaseFade(u32* handle) {
    // Orphaning lets the particles already out finish their lives without the emitter. It has to
    // happen before the emitter is freed, while the emitter still holds its chunks.
    if (!handle || *handle == VX_PARTICLE_NO_HANDLE) return;
    VxParticleEmitter* e = At(*handle);
    if (!e) {
        *handle = VX_PARTICLE_NO_HANDLE;
        return;
    }
    // A release already under way is not started again.
    if (e->releasing) return;
    e->releasing = 1;
    VxParticleEmitterUnlink(e);
    VxParticleOrphanChunks(e);
    VxParticleEmitterFree(e);
    *handle = VX_PARTICLE_NO_HANDLE;
}

// Unlike the fading release, this drops the chunks, so the particles vanish at once. The handle is
// emptied even if its emitter had already gone.
void VxParticleRelease(u32* handle) {
    if (!handle || *handle == VX_PARTICLE_NO_HANDLE) return;
    VxParticleEmitter* e = At(*handle);
    if (e && !e->releasing) {
        e->releasing = 1;
        VxParticleEmitterUnlink(e);
        VxParticleDropChunks(e);
        VxParticleEmitterFree(e);
    }
    *handle = VX_PARTICLE_NO_HANDLE;
}

void VxParticleReleaseStarted() {
    for (u32 i = 0; i < (u32)VX_PARTICLE_MAX_EMITTERS; ++i) {
        const VxParticleEmitter* e = At(i);
        if (!e || !e->type || !e->startedByHandle) continue;
        // Release empties the word it is given, so it gets a local copy; the callers' own handle
        // words are not updated.
        u32 h = i;
        VxParticleRelease(&h);
    }
}

// Goes by type alone, so emitters shared by bursts are released as well as those started by
// handle.
void VxParticleReleaseType(s32 typeIndex) {
    if (typeIndex <= 0) return;
    for (u32 i = 0; i < (u32)VX_PARTICLE_MAX_EMITTERS; ++i) {
        const VxParticleEmitter* e = At(i);
        if (!e || e->type != typeIndex) continue;
        u32 h = i;
        VxParticleRelease(&h);
    }
}

void VxParticleDropAll() {
    // The emitters lose their particles but stay allocated, so handles to them still work.
    for (u32 i = 0; i < (u32)VX_PARTICLE_MAX_EMITTERS; ++i)
        if (VxParticleEmitter* e = At(i)) VxParticleDropChunks(e);
    VxParticleTypeReleaseChunks(nullptr);
}

// ---- switches -----------------------------------------------------------------

void VxParticleSwitchPass() {
    // Changes wait until the list has been walked, so every emitter on a switch sees the same
    // value in one pass. Written at once, a 2 would fire only the first emitter and show the rest
    // a 3.
    struct Change {
        u8 id, value;
    } queue[kSwitchQueue];
    int queued = 0;
    // The index wraps, so change 33 replaces the first one. Several emitters on one switch may
    // queue the same change, which does no harm.
    auto put = [&](s32 id, u8 value) { queue[queued++ % kSwitchQueue] = {(u8)id, value}; };
    for (VxParticleEmitter* e = g_vxParticleMem.started; e; e = e->nextStarted) {
        // An emitter in state 2 is still in its fired on-period; it neither reacts to its switch
        // nor queues a change for it.
        if (e->switchType != 1 || e->switchId < 0 || e->switchId >= VX_PARTICLE_SWITCHES || e->active == 2) continue;
        const s32 id = e->switchId;
        // Values 0 and 1 hold the emitter off or on until the switch is written again. Value 2
        // fires and goes through 3 to 0 over later passes, while 4 fires and goes straight to 0.
        // Other values are ignored.
        switch (VxParticleSwitches[id]) {
        case 0: e->active = 0; break;
        case 1: e->active = 1; break;
        case 2:
            Fire(e);
            put(id, 3);
            break;
        case 3: put(id, 0); break;
        case 4:
            Fire(e);
            put(id, 0);
            break;
        default: break;
        }
    }
    // After a wrap all 32 entries are in use, so the count is capped at the size of the ring.
    const int n = queued < kSwitchQueue ? queued : kSwitchQueue;
    for (int i = 0; i < n; ++i) VxParticleSwitches[queue[i].id] = queue[i].value;
}
