// Effect type rules.
//
// A type's particle count is derived: the particles one emitter has alive at
// once, from the rate, the particle life and the share of that life spent
// emitting (bursts of on time plus random on time, pauses of off time), times
// the ghosts. The editor changes fields one at a time; the rules here keep
// the paired fields (cut-on and cut-off radius, the Improved Radial angles)
// consistent, convert the vectors when the sort type changes, and restart
// emitters where a change cannot be applied to a running one.
#include "gameapi/particle/partype.h"

#include <cmath>
#include <cstring>

#include "gameapi/particle/parlist.h"
#include "gameapi/particle/vxparticleemit.h"

namespace {

// Beyond this many bursts a life is summed in closed form.
constexpr int kWalkLimit = 100000;

f32 Min(f32 a, f32 b) { return a < b ? a : b; }

// The emitting time within one particle life.
f32 EmittingTime(f32 life, f32 burst, f32 pause, bool* defined) {
    *defined = true;
    // Written as a negated comparison so that a life that is no number is caught too.
    if (!(life > 0.0f)) {
        *defined = false;
        return 0.0f;
    }
    if (!std::isfinite(burst) || !std::isfinite(pause) || !std::isfinite(life) || (burst <= 0.0f && pause <= 0.0f)) {
        // A walk that would never reach the life; counts as one particle.
        *defined = false;
        return 0.0f;
    }
    // Walks burst and pause in turn, each cut short at the end of the life. With life 2, burst 0.5
    // and pause 0.25 the bursts begin at 0, 0.75 and 1.5, which gives 1.5 seconds of emission.
    f32 e = 0.0f, t = 0.0f;
    for (int n = 0; n < kWalkLimit && t < life; ++n) {
        const f32 b = Min(burst, life - t);
        e += b;
        t += b;
        t += Min(pause, life - t);
    }
    // Reached when the walk ran out of steps. The sum is made anew in double precision as whole
    // cycles plus the part of a burst that still fits: for the numbers above, 2 cycles give 1.0
    // and the remaining 0.5 makes 1.5.
    if (t < life) {
        const f64 b = burst > 0.0f ? burst : 0.0, p = pause > 0.0f ? pause : 0.0;
        const f64 cycles = std::floor((f64)life / (b + p));
        e = (f32)(cycles * b + std::fmin(b, (f64)life - cycles * (b + p)));
    }
    return e;
}

// The baked curves are derived from the envelopes, so the setters below call this after they write
// points.
void Rebake(VxParticleType* t) { VxParticleBakeCurves(t); }

VxParticleType* TypeOf(s32 index) { return index > 0 ? VxParticleTypeGet(index) : nullptr; }

// A pending entry is returned as well as a running one, so callers must check the handle before
// they use it as an emitter's.
ParInstance* PlacementOf(s32 index) {
    return index >= 0 && index < PAR_MAX_PLACEMENTS && ParInstances[index].handle != PAR_HANDLE_FREE
               ? &ParInstances[index]
               : nullptr;
}

f32 Clamp01(f32 v) { return v < 0.0f ? 0.0f : v > 1.0f ? 1.0f : v; }

// The fraction is cut off, not rounded: 0.5 gives 127, and only a full 1.0 gives 255.
u8 ChannelByte(f32 v) { return (u8)(s32)(Clamp01(v) * 255.0f); }

// A stored whole angle; 0 for a value that is no number, limited to the word.
f32 WholeAngle(f64 v) {
    if (!std::isfinite(v)) return 0.0f;
    // 2147483520 is the largest float below 2^31. Without the limits the conversion to s32 would
    // be undefined for larger values.
    if (v > 2147483520.0) v = 2147483520.0;
    if (v < -2147483520.0) v = -2147483520.0;
    return (f32)(s32)v;
}

// Maps key value 0 to lo and 1 to hi: 0.25 between 100 and 500 gives 200. Points past count keep
// their old contents, so the last key should sit at position 1.0, where the used-point count
// stops.
void WriteLinear(VxParticlePoint* p, const ParKey* keys, int count, f32 lo, f32 hi) {
    for (int i = 0; i < count; ++i) {
        p[i].time = keys[i].position;
        p[i].value = lo + keys[i].value * (hi - lo);
    }
}

// The upper bound protects the fixed point arrays. The setters test it before they write anything,
// so a refused call leaves the type as it was.
bool KeyCountOk(int count) { return count >= PAR_MIN_KEYS && count <= VX_PARTICLE_POINTS; }

}  // namespace

s16 ParTypeCountOf(const VxParticleType* t) {
    bool defined = false;
    // The random on time counts in full, so the result covers the longest burst.
    const f32 e = EmittingTime(t->life, t->onTime + t->randomOnTime, t->offTime, &defined);
    s64 count = 1;
    if (defined) {
        // Rate 60 with 1.5 seconds of emission gives 90 particles, and with two ghosts 90 * 3 =
        // 270. Less than one particle counts as one, before the ghosts are multiplied in.
        const f64 c = std::trunc((f64)t->particlesPerSecond * (f64)e);
        count = c >= 1.0 ? (c > 2147483647.0 ? 2147483647 : (s64)c) : 1;
    }
    count *= (s64)t->ghosts + 1;
    // Keeps the low 16 bits as a signed value, so 40000 comes out as -25536. The product itself is
    // made in 64 bits and can't overflow.
    return (s16)(u16)(count & 0xffff);
}

void ParTypeUpdateCount(s32 typeIndex) {
    VxParticleType* t = TypeOf(typeIndex);
    if (!t) return;
    // The type gets the new count first, then each emitter of the type is given the same number.
    t->particleCount = ParTypeCountOf(t);
    for (VxParticleEmitter& e : VxParticleEmitters)
        if (e.type == typeIndex) VxParticleSetCount(&e, t->particleCount);
}

// An envelope ends at the first point whose time is exactly 1.0: times 0, 0.5 and 1 give 3.
// Without such a point the whole array is in use.
int ParEnvelopeUsedPoints(const VxParticlePoint* p) {
    for (int i = 0; i < VX_PARTICLE_POINTS; ++i)
        if (p[i].time == 1.0f) return i + 1;
    return VX_PARTICLE_POINTS;
}

int ParGradientUsedPoints(const VxParticleColourPoint* p) {
    for (int i = 0; i < VX_PARTICLE_POINTS; ++i)
        if (p[i].time == 1.0f) return i + 1;
    return VX_PARTICLE_POINTS;
}

// A full turn is 65536, so 90 degrees gives 16384 and -45 gives -8192. Fractions of a unit are cut
// off.
VxAngle ParDegreesToAngle(f32 degrees) { return (VxAngle)WholeAngle((f64)degrees * 65536.0 / 360.0); }

f32 ParAngleToDegrees(f32 angle) { return angle * 360.0f / 65536.0f; }

// Keeps cut-on at or below cut-off by moving the other field: with cut-on 30, a new cut-off of 20
// pulls cut-on down to 20. ParTypeSetCutOnRadius pushes the cut-off up in the same way.
void ParTypeSetCutOffRadius(VxParticleType* t, f32 r) {
    t->cutOffRadius = r;
    if (t->cutOnRadius > r) t->cutOnRadius = r;
}

void ParTypeSetCutOnRadius(VxParticleType* t, f32 r) {
    t->cutOnRadius = r;
    if (t->cutOffRadius < r) t->cutOffRadius = r;
}

void ParTypeSetStartZAngle(VxParticleType* t, f32 s) {
    t->start.z = s;
    if (t->sortType != VX_PARTICLE_SORT_IMPROVED_RADIAL) return;
    // Keeps start plus the size of the variation within 16384, a quarter turn: a start of 10000
    // limits the variation to -6384 to 6384. A start above 16384 leaves no valid range, and the
    // variation stays as it is.
    const f32 lo = s - 16384.0f, hi = 16384.0f - s;
    if (lo <= hi) t->variation.z = t->variation.z < lo ? lo : t->variation.z > hi ? hi : t->variation.z;
}

void ParTypeSetVariationZAngle(VxParticleType* t, f32 v) {
    t->variation.z = v;
    if (t->sortType != VX_PARTICLE_SORT_IMPROVED_RADIAL) return;
    // The same limit seen from the other side: here the variation is the value just set, and the
    // start gives way.
    const f32 lo = v - 16384.0f, hi = 16384.0f - v;
    if (lo <= hi) t->start.z = t->start.z < lo ? lo : t->start.z > hi ? hi : t->start.z;
}

void ParTypeSetSortType(s32 typeIndex, u8 sortType, s32 currentPlacement) {
    VxParticleType* t = TypeOf(typeIndex);
    if (!t || sortType >= VX_PARTICLE_SORT_TYPES || sortType == t->sortType) return;
    const u8 from = t->sortType;
    // What these vectors mean depends on the sort type, so they are converted or cleared together
    // with it.
    VxVec* vectors[3] = {&t->variation, &t->start, &t->velocity};
    if (from == VX_PARTICLE_SORT_RADIAL && sortType == VX_PARTICLE_SORT_IMPROVED_RADIAL) {
        // The two radial kinds differ by a factor of two in z: 8192 becomes 4096 here, and the
        // branch below doubles it again on the way back.
        for (VxVec* v : vectors) v->z *= 0.5f;
    } else if (from == VX_PARTICLE_SORT_IMPROVED_RADIAL && sortType == VX_PARTICLE_SORT_RADIAL) {
        for (VxVec* v : vectors) v->z *= 2.0f;
    } else if ((from == VX_PARTICLE_SORT_RADIAL && sortType == VX_PARTICLE_SORT_STAR_RADIAL) ||
               (from == VX_PARTICLE_SORT_STAR_RADIAL && sortType == VX_PARTICLE_SORT_RADIAL)) {
        // the same vectors serve both
    } else {
        // Between other pairs the old numbers have no matching meaning, so the vectors, ghosts and
        // ramp time start again from zero.
        for (VxVec* v : vectors) *v = {0.0f, 0.0f, 0.0f};
        t->ghosts = 0;
        t->rampTime = 0.0f;
    }
    t->sortType = sortType;
    const ParInstance* p = PlacementOf(currentPlacement);
    VxParticleEmitter* e = p ? VxParticleEmitterGet(p->handle) : nullptr;
    // The emitter holds its own generator pointer, which is switched in place without a restart.
    // This is done for the current placement's emitter only.
    if (e && p->handle != PAR_HANDLE_PENDING && e->type == typeIndex) e->sortGen = g_vxParticleSortGens[sortType];
}

void ParTypeSetBlendMode(s32 typeIndex, u8 mode, s32 currentPlacement) {
    VxParticleType* t = TypeOf(typeIndex);
    if (!t) return;
    const u8 old = t->blendMode;
    ParInstance* current = PlacementOf(currentPlacement);
    if (mode != old && current) current->basePriority = VxParticlePriorityOfBlend(mode);
    // Glass has its own draw flag, and a type that leaves glass goes to the after-fog one. Changes
    // between other modes keep the flag.
    if (mode == VX_PARTICLE_BLEND_GLASS) t->drawFlag = VX_PARTICLE_DRAW_GLASS;
    else if (old == VX_PARTICLE_BLEND_GLASS) t->drawFlag = VX_PARTICLE_DRAW_AFTER_FOG;
    // Without glass on either side the chunks stay valid, and changing the mode is enough.
    if (old != VX_PARTICLE_BLEND_GLASS && mode != VX_PARTICLE_BLEND_GLASS) {
        t->blendMode = mode;
        return;
    }
    // Glass emitters hold their particles in other chunks: start them anew.
    for (ParInstance& p : ParInstances)
        if (ParPlacementRunning(&p) && p.typeIndex == typeIndex) {
            VxParticleRelease(&p.handle);
            // Marked pending so that the loop below can find the placement and start it again.
            // That loop also tries entries of the type that were already pending.
            p.handle = PAR_HANDLE_PENDING;
        }
    VxParticleReleaseType(typeIndex);
    // The mode changes only after the releases above, and the curves are baked before anything
    // starts again, so new emitters begin with both in place.
    t->blendMode = mode;
    Rebake(t);
    for (s32 i = 0; i < PAR_MAX_PLACEMENTS; ++i) {
        ParInstance* p = &ParInstances[i];
        if (p->handle != PAR_HANDLE_PENDING || p->typeIndex != typeIndex) continue;
        p->handle = PAR_HANDLE_FREE;
        // The placement's own mask is saved around the start and put back, so only the emitter
        // sees the default.
        const u8 mask = p->detailMask;
        p->detailMask = 7;  // as starting all does: the default detail mask
        ParPlacementStart(i);
        p->detailMask = mask;
        if (p->handle == PAR_HANDLE_FREE) p->handle = PAR_HANDLE_PENDING;
    }
}

void ParTypeSetDrawFlag(s32 typeIndex, u8 drawFlag, s32 currentPlacement) {
    VxParticleType* t = TypeOf(typeIndex);
    if (!t || t->drawFlag == drawFlag) return;
    t->drawFlag = drawFlag;
    ParInstance* p = PlacementOf(currentPlacement);
    if (!p || !ParPlacementRunning(p)) return;
    // The running emitter is replaced so that it starts with the new flag. The handle must be free
    // for ParPlacementStart, and a failed start leaves the placement pending.
    VxParticleRelease(&p->handle);
    p->handle = PAR_HANDLE_FREE;
    ParPlacementStart(currentPlacement);
    if (p->handle == PAR_HANDLE_FREE) p->handle = PAR_HANDLE_PENDING;
}

void ParTypeSetSound(s32 typeIndex, int slot, s32 soundIndex) {
    VxParticleType* t = TypeOf(typeIndex);
    if (!t || slot < 0 || slot >= VX_PARTICLE_SOUNDS) return;
    // Any negative index is stored as -1. Emitters then refresh their own sound slots from the
    // type.
    t->sounds[slot].index = soundIndex < 0 ? -1 : soundIndex;
    for (VxParticleEmitter& e : VxParticleEmitters)
        if (e.type == typeIndex) VxParticleEmitterSoundsFromType(&e);
}

void ParTypeSetSoundControl(s32 typeIndex, int slot, s32 control) {
    VxParticleType* t = TypeOf(typeIndex);
    if (!t || slot < 0 || slot >= VX_PARTICLE_SOUNDS) return;
    t->sounds[slot].control = control;
    for (VxParticleEmitter& e : VxParticleEmitters)
        if (e.type == typeIndex) VxParticleEmitterSoundsFromType(&e);
}

int ParTypeSetColourGradient(VxParticleType* t, const ParKey* keys, int count) {
    // The alpha byte of the colour points isn't written here; ParTypeSetAlphaEnvelope writes to a
    // separate envelope.
    if (!KeyCountOk(count)) return 0;
    for (int i = 0; i < count; ++i) {
        t->colour[i].time = keys[i].position;
        t->colour[i].red = ChannelByte(keys[i].red);
        t->colour[i].green = ChannelByte(keys[i].green);
        t->colour[i].blue = ChannelByte(keys[i].blue);
    }
    Rebake(t);
    return 1;
}

int ParTypeSetAlphaEnvelope(VxParticleType* t, const ParKey* keys, int count) {
    if (!KeyCountOk(count)) return 0;
    // Alpha stays a float on a scale of 0 to 255, so a key of 0.5 is stored as 127.5, not cut to a
    // whole number.
    WriteLinear(t->alpha, keys, count, 0.0f, 255.0f);
    Rebake(t);
    return 1;
}

int ParTypeSetSizeEnvelopes(VxParticleType* t, const ParKey* width, int widthCount, const ParKey* height,
                            int heightCount, f32 minSize, f32 maxSize) {
    // Both counts are checked first, so a bad height can't leave a new width behind. The two
    // envelopes share one size range.
    if (!KeyCountOk(widthCount) || !KeyCountOk(heightCount)) return 0;
    WriteLinear(t->width, width, widthCount, minSize, maxSize);
    WriteLinear(t->height, height, heightCount, minSize, maxSize);
    t->minSize = minSize;
    t->maxSize = maxSize;
    Rebake(t);
    return 1;
}

int ParTypeSetRotationEnvelope(VxParticleType* t, const ParKey* keys, int count, f32 lo, f32 hi) {
    if (!KeyCountOk(count)) return 0;
    // Equal limits are spread by a tenth of a degree, so the stored range isn't empty.
    if (lo == hi) hi = lo + 0.1f;
    for (int i = 0; i < count; ++i) {
        t->rotation[i].time = keys[i].position;
        // Interpolates in degrees, then converts to whole angle units: with limits -90 and 180,
        // key 0.5 is 45 degrees, stored as 8192.
        t->rotation[i].value = WholeAngle(((f64)lo + (f64)keys[i].value * ((f64)hi - lo)) * 65536.0 / 360.0);
    }
    t->minRotation = lo;
    t->maxRotation = hi;
    Rebake(t);
    return 1;
}

void ParTypeSetJibber(VxParticleType* t, const f32 values[4]) {
    std::memcpy(t->jibber, values, sizeof t->jibber);
    Rebake(t);
}

// Takes times and values from the width only, so the width must be set first. A width of 250 gives
// 0.025.
void ParTypeDefaultCollisionEnvelope(VxParticleType* t) {
    for (int i = 0; i < VX_PARTICLE_POINTS; ++i) {
        t->collision[i].time = t->width[i].time;
        t->collision[i].value = t->width[i].value * 0.0001f;
    }
}

// The size range is common to both envelopes, so the copied points need no conversion. Unlike the
// setters above, this doesn't bake the curves again.
void ParTypeCopyWidthToHeight(VxParticleType* t) { std::memcpy(t->height, t->width, sizeof t->height); }

void ParTypeCopyHeightToWidth(VxParticleType* t) { std::memcpy(t->width, t->height, sizeof t->width); }
