// Animation instances.
//
// An instance is the animation state of one drawn character: a current
// playback and, while a switch blends, an incoming one with the weight of
// its share. It comes from the pool charbaseInit carved (its node holds the
// record and then the per-instance data of every handler set), starts group
// 0 at once, and is advanced once a frame by its owner: frames move with the
// frame time (or with the distance moved), loop, hold or wrap to a loop
// frame, sound events fire between the old and the new phase, an unprompted
// rule may restart the group, the blend moves toward the incoming playback
// and, at full weight, the incoming playback takes over. The outputs the
// game reads (velocity, terrain values) follow the playbacks. Nothing is
// allocated after set-up. Main thread only.
#include "chardef/charbaseinstance.h"

#include <cfloat>
#include <cmath>
#include <cstring>

#include "chardef/charbase.h"
#include "chardef/charbaseint.h"
#include "chardef/charbasepose.h"
#include "vx2api/vxcore/vxerror.h"
#include "vx2api/vxmath/vxmtx.h"
#include "vx2api/vxmath/vxtrig.h"
#include "vx2api/vxmath/vxvec.h"

using namespace charbase;

namespace {

constexpr u32 kInstanceBytes = (u32)((sizeof(AnimInstance) + 15) & ~(size_t)15);

// What one playback hands the instance after its advance.
struct Outputs {
    f32 velocity[3];
    f32 terrainA;
    f32 terrainB;
    f32 terrainVec[3];
};

void SetOutputs(AnimInstance* in, const Outputs& o) {
    for (int c = 0; c < 3; ++c) in->velocity[c] = o.velocity[c], in->terrainVec[c] = o.terrainVec[c];
    in->terrainA = o.terrainA;
    in->terrainB = o.terrainB;
    in->terrainY = o.terrainVec[1];
}

// Wraps an accumulator past the end back by whole (L - 1) steps, counting
// one loop each; a value too far out to count lands on the end.
void WrapDown(AnimPlayback* pb, f32 L) {
    const f32 step = L - 1.0f;
    const f32 n = std::ceil((pb->accumulator - L) / step);
    if (!(n >= 1.0f) || n > 1.0e6f) {
        pb->accumulator = L;
        pb->loops++;
    } else {
        pb->accumulator -= n * step;
        pb->loops += (s32)n;
    }
    pb->firedFuncs = 0;
    pb->activePois = 0;
}

void WrapUp(AnimPlayback* pb, f32 L) {
    const f32 step = L - 1.0f;
    const f32 n = std::ceil(-pb->accumulator / step);
    if (!(n >= 1.0f) || n > 1.0e6f) {
        pb->accumulator = 1.0f;
        pb->loops++;
        return;
    }
    pb->accumulator += n * step;
    pb->loops += (s32)n;
}

// The end-of-animation rules.
void EndRules(AnimPlayback* pb, const AnimEntry* e, f32 L, bool current, bool distanceMode) {
    const bool loops = (e->flags & CB_ENTRY_LOOP) != 0;
    if (e->loopFrame >= 0 && (loops || distanceMode)) {
        if (pb->accumulator > L) {
            pb->accumulator = e->loopStart >= 0.0f ? e->loopStart : (f32)e->loopFrame;
            pb->loops++;
            pb->firedFuncs = 0;
            pb->activePois = 0;
        }
        return;
    }
    if (pb->accumulator > L) {
        if ((pb->flags & CB_PLAYBACK_HOLD_AT_END) && (current || distanceMode)) {
            pb->accumulator = L;
            pb->loops |= 1;
        } else if (loops) {
            WrapDown(pb, L);
        } else if (e->flags & CB_ENTRY_HOLD) {
            pb->accumulator = L;
            if (current) pb->loops |= 1;
        }
    }
    if (pb->accumulator < 0.0f) WrapUp(pb, L);
}

// Frames for a distance moved: per cycle (L over the distance of one whole
// cycle) or at the entry's rate over its frame distance.
f32 DistanceAdvance(const AnimPlayback* pb, const AnimEntry* e, f32 L, f32 moved) {
    if ((e->flags & CB_ENTRY_PER_CYCLE) && pb->rate != 0.0f) return L * moved / e->frameDistance;
    return pb->rate * moved / e->frameDistance;
}

f32 Advance(const AnimInstance* in, const AnimPlayback* pb, const AnimEntry* e, f32 L, f32 dt, f32 moved,
            f32 multiplier) {
    if (e->frameDistance != 0.0f) {
        if ((e->flags & CB_ENTRY_PER_CYCLE) && pb->rate != 0.0f) return L * moved / e->frameDistance;
        return pb->rate * moved / e->frameDistance;
    }
    (void)in;
    return ((e->flags & CB_ENTRY_RATE_ANIM) ? multiplier : 1.0f) * pb->rate * dt;
}

f32 RateMultiplier(const AnimInstance* in, const AnimEntry* e) {
    if (e->rateInput < 0 || e->rateInput >= CB_RATE_INPUTS) return 1.0f;
    f32 v = in->rateInputs[e->rateInput];
    if (v < e->rateMin) v = e->rateMin;
    if (v > e->rateMax) v = e->rateMax;
    return v * e->rateScale;
}

void FireSounds(const AnimInstance* in, const AnimEntry* e, f32 p0, f32 p1) {
    const State& s = S();
    const AnimSet* set = in->set;
    if (p1 < p0) p0 = -1.0f;
    const VxVec position = {in->matrix.m[12], in->matrix.m[13], in->matrix.m[14]};
    for (int k = e->count[CB_LIST_SOUNDS] - 1; k >= 0; --k) {
        const int i = e->first[CB_LIST_SOUNDS] + k;
        if (i < 0 || i >= set->soundCount) continue;
        const SoundEvent& ev = set->sounds[i];
        if (p0 < ev.phase && ev.phase <= p1 && s.soundPlay) s.soundPlay(ev.sound, &position, 100.0f);
    }
}

// Step 4 of the update for one playback: advance, end rules, frame and
// phase, sounds, and the playback's outputs.
void StepPlayback(AnimInstance* in, AnimPlayback* pb, bool current, f32 dt, f32 moved, Outputs* out) {
    const AnimEntry* e = pb->entry;
    const void* anim = charbaseEntryAnim(in->set, e);
    const f32 L = anim ? VxAnimLength(anim) : 0.0f;
    f32 m = 1.0f;
    if (anim && L > 1.0f) {
        m = RateMultiplier(in, e);
        pb->accumulator += Advance(in, pb, e, L, dt, moved, m);
        EndRules(pb, e, L, current, false);
    }
    if (anim) {
        const f32 p0 = pb->phase;
        pb->frame = pb->accumulator;
        pb->phase = L != 0.0f ? pb->frame / L : 0.0f;
        FireSounds(in, e, p0, pb->phase);
    }
    const bool inWindow = e->velStart <= pb->phase && pb->phase < e->velEnd;
    static const u8 kAxis[3] = {CB_ENTRY_RATE_X, CB_ENTRY_RATE_Y, CB_ENTRY_RATE_Z};
    f32 s = 1.0f;
    if (pb->sinA != 0.0f) s = VxAngSin(VxAnimTurnsToAngle((pb->sinA * pb->phase + pb->sinB) * 16384.0f));
    for (int c = 0; c < 3; ++c) {
        f32 v = inWindow ? pb->velocity[c] : 0.0f;
        if (e->flags & kAxis[c]) v *= m;
        if (pb->sinA != 0.0f && (pb->sinAxes & (1 << c))) v *= s;
        out->velocity[c] = v;
        out->terrainVec[c] = e->terrainVec[c];
    }
    out->terrainA = e->terrainA;
    out->terrainB = e->terrainB;
}

void RefreshTbr(AnimInstance* in) {
    const AnimEntry* e = in->current.entry;
    const f32* from = (e && e->tbrScale[2] != 0.0f) ? e->tbrScale : in->set->tbrScale;
    for (int c = 0; c < 3; ++c) in->tbrScale[c] = from[c];
}

void DistanceStep(AnimInstance* in, AnimPlayback* pb, bool current, f32 dt, f32 moved) {
    const AnimEntry* e = pb->entry;
    if (!e) return;
    const void* anim = charbaseEntryAnim(in->set, e);
    const f32 L = anim ? VxAnimLength(anim) : 0.0f;
    if (anim && L > 1.0f) {
        pb->accumulator += e->frameDistance != 0.0f ? DistanceAdvance(pb, e, L, moved) : dt * pb->rate;
        EndRules(pb, e, L, current, true);
    }
    pb->frame = pb->accumulator;
}

}  // namespace

const void* charbaseEntryAnim(const AnimSet* set, const AnimEntry* e) {
    if (!set || !e || e->anim < 0 || e->anim >= set->fileCount) return nullptr;
    return set->files[e->anim].anim;
}

const void* charbaseEntryAnim2(const AnimSet* set, const AnimEntry* e) {
    if (!set || !e || e->anim2 < 0 || e->anim2 >= set->fileCount) return nullptr;
    return set->files[e->anim2].anim;
}

f32 charbaseEntryLength(const AnimSet* set, const AnimEntry* e) {
    const void* anim = charbaseEntryAnim(set, e);
    return anim ? VxAnimLength(anim) : 0.0f;
}

void* charbaseInstanceData(AnimInstance* in, int k) {
    const State& s = S();
    if (!in || k < 0 || k >= s.handlerSetCount) return nullptr;
    return reinterpret_cast<u8*>(in) + kInstanceBytes + s.handlerSets[k].dataOffset;
}

AnimInstance* charbaseCreateInstance(AnimSet* set) {
    State& s = S();
    if (!set || set->loadCount <= 0 || !s.instances) return nullptr;
    void* node = ListManAllocUnlinked(s.instances);
    if (!node) return nullptr;
    AnimInstance* in = static_cast<AnimInstance*>(node);
    std::memset(node, 0, kInstanceBytes + s.instanceDataBytes);
    in->matrix = VxMtxIdentity;
    in->attach = VxMtxIdentity;
    in->set = set;
    for (int c = 0; c < 3; ++c) in->lastPosition[c] = FLT_MAX, in->tbrScale[c] = set->tbrScale[c];
    CharJointObj obj;
    if (set->lodCount > 0 && charbaseInstanceJointObj(in, nullptr, &obj)) {
        for (int c = 0; c < 3; ++c) {
            in->boundsMin[c] = obj.boundsMin[c];
            in->boundsMax[c] = obj.boundsMax[c];
            in->boundsCentre[c] = 0.5f * (obj.boundsMin[c] + obj.boundsMax[c]);
        }
        const f32 y = obj.boundsMax[1] - obj.boundsMin[1];
        in->wideBounds = (obj.boundsMax[0] - obj.boundsMin[0] > y || obj.boundsMax[2] - obj.boundsMin[2] > y) ? 1u : 0u;
    }
    if (set->groupCount > 0 && set->groups[0].entryCount > 0 && set->groups[0].firstEntry >= 0 &&
        set->groups[0].firstEntry < set->entryCount) {
        const AnimEntry& e = set->entries[set->groups[0].firstEntry];
        in->terrainA = e.terrainA;
        in->terrainB = e.terrainB;
        for (int c = 0; c < 3; ++c) in->terrainVec[c] = e.terrainVec[c];
    } else {
        in->terrainA = 0.3f;
        in->terrainB = 1.0f;
    }
    in->terrainY = in->terrainVec[1];
    in->current.group = -1;
    in->incoming.group = -1;
    in->pendingGroup = -1;
    in->distanceScale = 1.0f;
    in->parentLocator = -1;
    in->lod = 0;
    in->forcedLod = -1;
    in->word1 &= ~3u;
    charbaseSetAnim(in, 0, CB_ANIM_IMMEDIATE);
    ListManLinkTail(in);
    for (int k = 0; k < s.handlerSetCount; ++k)
        if (s.handlerSets[k].create) s.handlerSets[k].create(in, charbaseInstanceData(in, k));
    return in;
}

void charbaseReleaseInstance(AnimInstance* in) {
    State& s = S();
    if (!in) return;
    charbaseDetachInstance(in);
    while (in->firstChild) charbaseDetachInstance(in->firstChild);
    for (int k = 0; k < s.handlerSetCount; ++k)
        if (s.handlerSets[k].release) s.handlerSets[k].release(in, charbaseInstanceData(in, k));
    charbaseClearJointHooks(in);
    while (CharLocatorRequest* r = in->requestHead) {
        in->requestHead = r->next;
        r->next = s.freeRequests;
        s.freeRequests = r;
    }
    in->requestTail = nullptr;
    in->set = nullptr;
    ListManFree(in);
}

int charbaseUpdateInstance(AnimInstance* in, f32 dt) {
    State& s = S();
    if (!in || !in->set) return -1;
    // 1. The distance moved since the last update.
    const f32 t[3] = {in->matrix.m[12], in->matrix.m[13], in->matrix.m[14]};
    if (in->lastPosition[0] == FLT_MAX)
        for (int c = 0; c < 3; ++c) in->lastPosition[c] = t[c];
    const VxVec d = {t[0] - in->lastPosition[0], t[1] - in->lastPosition[1], t[2] - in->lastPosition[2]};
    const f32 moved = VxVecLength(&d) * in->distanceScale;

    // 2. Distance mode: frames only, no rules, no blend, no outputs.
    if (in->modeFlags & CB_MODE_DISTANCE) {
        DistanceStep(in, &in->current, true, dt, moved);
        DistanceStep(in, &in->incoming, false, dt, moved);
        in->velocity[0] = in->velocity[1] = in->velocity[2] = 0.0f;
        for (int c = 0; c < 3; ++c) in->lastPosition[c] = t[c];
        RefreshTbr(in);
        return in->current.group;
    }

    // 3. An unprompted rule restarts the current group.
    if (in->incoming.group < 0 && in->current.entry) {
        const NextAnimRule* r = charbaseFindRule(in, &in->current, in->current.entry, in->current.group);
        if (r && (r->flags & CB_RULE_UNPROMPTED))
            charbaseSetAnim(in, in->current.group, CB_ANIM_IGNORE_LOCKS | CB_ANIM_RESTART);
    }

    // 4. Both playbacks advance; the current one's outputs go out at once.
    Outputs cur = {}, inc = {};
    if (in->current.entry) {
        StepPlayback(in, &in->current, true, dt, moved, &cur);
        SetOutputs(in, cur);
    }
    if (in->incoming.entry) StepPlayback(in, &in->incoming, false, dt, moved, &inc);

    // 5. The blend.
    if (in->incoming.group >= 0 && charbaseEntryAnim(in->set, in->incoming.entry)) {
        const f32 T = in->incoming.blendTime;
        if (T <= 0.0f) in->blend = 1.0f;
        else in->blend += dt / T;
        if (in->blend >= 1.0f) {
            in->current = in->incoming;
            std::memset(&in->incoming, 0, sizeof in->incoming);
            in->incoming.group = -1;
            in->blend = 0.0f;
            SetOutputs(in, inc);
            if (in->pendingGroup >= 0) {
                const int group = in->pendingGroup, flags = in->pendingFlags;
                in->pendingGroup = -1;
                in->pendingFlags = 0;
                charbaseSetAnim(in, group, flags);
            }
        } else {
            const f32 w = in->blend;
            Outputs o;
            for (int c = 0; c < 3; ++c) {
                o.velocity[c] = inc.velocity[c] * w + cur.velocity[c] * (1.0f - w) + in->incoming.blendVel[c] * dt;
                o.terrainVec[c] = inc.terrainVec[c] * w + cur.terrainVec[c] * (1.0f - w);
            }
            o.terrainA = inc.terrainA * w + cur.terrainA * (1.0f - w);
            o.terrainB = inc.terrainB * w + cur.terrainB * (1.0f - w);
            SetOutputs(in, o);
        }
    }

    // 6 - 8. Last position, the TBR scale, handler sets, attached instances.
    for (int c = 0; c < 3; ++c) in->lastPosition[c] = t[c];
    RefreshTbr(in);
    for (int k = 0; k < s.handlerSetCount; ++k)
        if (s.handlerSets[k].update) s.handlerSets[k].update(in, charbaseInstanceData(in, k));
    for (AnimInstance* c = in->firstChild; c; c = c->nextSibling) charbaseUpdateInstance(c, dt);
    return in->current.group;
}
