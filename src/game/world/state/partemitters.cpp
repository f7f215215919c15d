// The PART system's frame.
//
// The PART clock is rebased by 800 s once it passes 900 s, with every
// emitter's and type's times, so that long levels keep float precision
// without an emitter skipping or repeating an emission. An emitter throws
// one PART every 1 / emits-per-second seconds inside its on-windows; its
// windows follow on and off times (periodic from clock 0 when neither has a
// random part), a global switch can turn it off, on or trigger one window,
// an emitter with bursts frees itself when they are spent, and one whose
// camera is beyond its type's cut-off radius keeps its schedule but throws
// nothing ("Trigger effect inside cutoff" instead runs one window each time
// the camera comes inside). Switch writes are queued and applied after the
// pass, so a trigger lasts one frame for every emitter that reads it. Every
// loop is bounded: a type with no usable schedule cannot hang the frame.
#include "game/world/state/partemitters.h"

#include <cmath>
#include <cstring>

#include "game/world/records/partservices.h"
#include "game/world/state/partinstances.h"
#include "vx2api/vxmath/vxvec.h"

namespace {

// Rebasing removes less than the limit, so the clock restarts near 100 and recent times mostly
// stay positive.
constexpr f32 kClockWrap = 900.0f, kClockRebase = 800.0f;
constexpr f32 kVariantLinger = 5.0f;
constexpr int kEmissionsMost = 100, kBurstMost = 99, kEdgesMost = 100, kSwitchQueue = 32;

struct SwitchWrite {
    u16 id;
    u8 value;
};
SwitchWrite g_queue[kSwitchQueue];
int g_queued = 0, g_queueHead = 0;

// When the queue is full the write position comes round to the head, so the new write replaces the
// oldest one, and moving the head on keeps the order.
void Queue(u16 id, u8 value) {
    g_queue[(g_queueHead + g_queued) % kSwitchQueue] = {id, value};
    if (g_queued < kSwitchQueue) ++g_queued;
    else g_queueHead = (g_queueHead + 1) % kSwitchQueue;
}

// Writes go out in the order they were queued, so the last one for a switch wins.
void ApplyQueue() {
    for (int i = 0; i < g_queued; ++i) {
        const SwitchWrite& w = g_queue[(g_queueHead + i) % kSwitchQueue];
        GlobalEffectSwitch[w.id] = w.value;
    }
    g_queued = g_queueHead = 0;
}

// Maps a random draw to a value on either side of zero: a draw of 0.75 with a half extent of 4
// gives 2.
f32 Signed(f32 halfExtent) { return (2.0f * PartRandom() - 1.0f) * halfExtent; }

// Where a PART leaves from and how it is turned: an emitter's angles (about
// z, then y, then x) or a caller's matrix.
struct ThrowFrom {
    VxVec at;
    const u16* rotation;
    const VuMtx* orientation;
    u8* sequence;  // null: random pick whatever the distribution
    bool sounds;
};

// A matrix takes precedence over angles, and with neither the vector is left as it is. The three
// turns swap between two vectors, which leaves the result in the temporary.
void Turn(VxVec* v, const ThrowFrom& from) {
    if (from.orientation) {
        VxVec out;
        VxVecMtxRotate(&out, v, from.orientation);
        *v = out;
    } else if (from.rotation) {
        VxVec a;
        VxVecRotateZ(&a, v, (VxAngle)from.rotation[0]);
        VxVecRotateY(v, &a, (VxAngle)from.rotation[1]);
        VxVecRotateX(&a, v, (VxAngle)from.rotation[2]);
        *v = a;
    }
}

void PlaySounds(const PartType& t, u8 control, const f32* position) {
    if (!g_partServices.soundPlay) return;
    const VxVec at{position[0], position[1], position[2]};
    for (int s = 0; s < PART_SOUNDS; ++s)
        if (t.sounds[s] >= 0 && t.soundControl[s] == control) g_partServices.soundPlay(t.sounds[s], &at);
}

// Throws one PART of a type; 1 when it was made.
int Throw(s32 typeIndex, const ThrowFrom& from) {
    PartType& t = g_parts.types[typeIndex];
    // The random start box and the velocity are drawn in the emitter's own axes and then turned,
    // so the emitter speed, which is along y, follows its orientation.
    VxVec offset{Signed(t.randomStart[0]), Signed(t.randomStart[1]), Signed(t.randomStart[2])};
    Turn(&offset, from);
    const VxVec start{from.at.x + offset.x, from.at.y + offset.y, from.at.z + offset.z};
    VxVec velocity{Signed(t.randomEmit[0]), t.emitterVelocity + Signed(t.randomEmit[1]), Signed(t.randomEmit[2])};
    Turn(&velocity, from);

    PartSpawnRequest r = PartSpawnRequestTemplate();
    int slot = 0;
    if (t.modelCount > 0) {
        if (t.distribution == 1 && from.sequence) {
            // The counter moves before it is used, so three models starting from 0 give 1, 2, 0. A
            // stored value at or past the count also returns to 0.
            if (++*from.sequence >= t.modelCount) *from.sequence = 0;
            slot = *from.sequence;
        } else {
            slot = (int)((u32)(PartRandom() * 65535.0f) % t.modelCount);
        }
    }
    const u16 index = t.modelIndex[slot];
    // A missing model makes no PART, while the empty and null indices go on and make one without a
    // model.
    if (index == PART_MODEL_MISSING) return 0;
    if (index != PART_MODEL_EMPTY && index != PART_MODEL_NULL) {
        VxScene* scene = g_parts.scenes[t.modelSlot[slot] % PART_SCENE_SLOTS].scene;
        if (!scene || !g_partServices.sceneGet) return 0;
        g_partServices.sceneGet(&r.model, scene, index);
        r.hasModel = 1;
    }
    r.modelIndex = index;
    r.life = t.baseMaxLife + PartRandom() * t.randomMaxLife;
    VuMtx m = VxMtxIdentity;
    VxMtxRotateX(&m, (VxAngle)((f32)t.baseRotation[0] + (2.0f * PartRandom() - 1.0f) * (f32)t.rotationVariation[0]));
    VxMtxRotateY(&m, (VxAngle)((f32)t.baseRotation[1] + (2.0f * PartRandom() - 1.0f) * (f32)t.rotationVariation[1]));
    VxMtxRotateZ(&m, (VxAngle)((f32)t.baseRotation[2] + (2.0f * PartRandom() - 1.0f) * (f32)t.rotationVariation[2]));
    // The position is written after the rotations, so they turn the PART in place and do not swing
    // it about the origin.
    m.m[12] = start.x, m.m[13] = start.y, m.m[14] = start.z;
    r.matrix = m;
    r.hasMatrix = 1;
    r.velocity = velocity;
    r.gravity = t.gravity;
    r.bounce = t.bounce;
    // The type's own runtime bits are stripped, and the emitter and trail bits are then set from
    // the debris and trail types it names.
    r.flags = t.flags & ~PART_RUNTIME_BITS;
    if (t.emitterDebris >= 0) r.flags |= PART_HAS_EMITTER;
    if (t.trail1 >= 0 || t.trail2 >= 0) r.flags |= PART_HAS_TRAIL;
    r.emitterType = t.emitterDebris;
    r.trailType[0] = t.trail1;
    r.trailType[1] = t.trail2;
    r.trailRate[0] = t.trail1Rate;
    r.trailRate[1] = t.trail2Rate;
    r.impactDebris = t.impactDebris;
    // The impact type is looked up by name at the first throw that needs it and stored on the
    // type. The copy is one byte longer than the name field and zeroed, so a name that fills the
    // field still ends in a zero.
    if (t.impactPart < 0 && t.impactPartName[0]) {
        char n[PART_NAME_SIZE + 1] = {};
        std::memcpy(n, t.impactPartName, PART_NAME_SIZE);
        t.impactPart = PartTypeFind(n);
    }
    r.impactPart = t.impactPart;
    r.dieDebris = t.dieDebris;
    r.debrisScale = t.debrisScale;
    r.drawScale = t.instanceScale;
    for (int i = 0; i < 3; ++i) {
        r.tint[i] = t.tint[i];
        r.rotationBase[i] = t.baseRotation[i];
        r.rotationVariation[i] = t.rotationVariation[i];
    }
    const int made = PartInstanceCreate(&r) ? 1 : 0;
    if (from.sounds) {
        // A burst, which has a matrix, sounds where the PART starts; an emitter sounds at its own
        // position.
        const f32 at[3] = {from.orientation ? start.x : from.at.x, from.orientation ? start.y : from.at.y,
                           from.orientation ? start.z : from.at.z};
        PlaySounds(t, PART_SOUND_PER_PART, at);
    }
    return made;
}

void Rebase() {
    g_parts.clock -= kClockRebase;
    for (PartEmitter& e : g_parts.emitters)
        if (e.type >= 0) e.lastEmission -= kClockRebase, e.windowStart -= kClockRebase, e.windowEnd -= kClockRebase;
    for (s32 i = 0; i < PART_TYPES; ++i)
        if (PartTypeInUse(i)) g_parts.types[i].lastEmission -= kClockRebase;
}

void CollectVariant() {
    // One type is looked at every sixth frame. A scaled variant is freed once it has thrown
    // nothing for more than 5 s.
    if (++g_parts.frameCounter % 6 != 0) return;
    const s32 i = g_parts.variantCursor;
    g_parts.variantCursor = (i + 1) % PART_TYPES;
    const PartType& t = g_parts.types[i];
    if (PartTypeInUse(i) && t.variantScale != 1.0f && t.lastEmission + kVariantLinger < g_parts.clock) PartTypeFree(i);
}

// A triggered emitter ignores its switch until its window ends. Value 2 triggers and queues 4,
// which queues 0 on the next pass; value 3 triggers and queues 0 directly. Value 4 itself leaves
// the emitter's state alone.
void Switch(PartEmitter& e) {
    if (e.switchType != PART_SWITCH_GLOBAL || e.state == PART_EMITTER_TRIGGERED || e.switchId >= PART_SWITCHES) return;
    const u8 v = GlobalEffectSwitch[e.switchId];
    if (v == 0) e.state = PART_EMITTER_OFF;
    else if (v == 1) e.state = PART_EMITTER_ON;
    else if (v == 2) e.state = PART_EMITTER_TRIGGERED, Queue(e.switchId, 4);
    else if (v == 3) e.state = PART_EMITTER_TRIGGERED, Queue(e.switchId, 0);
    else if (v == 4) Queue(e.switchId, 0);
}

void RunEmitter(s32 index, f32 dt) {
    PartEmitter& e = g_parts.emitters[index];
    PartType& t = g_parts.types[e.type];
    const f32 clock = g_parts.clock;
    const f32 interval = t.emitsPerSecond > 0.0f ? 1.0f / t.emitsPerSecond : 0.0f;
    const u8 before = e.state;
    Switch(e);
    // Only the change to triggered restarts the schedule. The window keeps its length and is moved
    // to begin now: 2 to 5 at clock 100 becomes 100 to 103. Setting the last emission one interval
    // back makes the first throw due at once.
    if (e.state == PART_EMITTER_TRIGGERED && before != PART_EMITTER_TRIGGERED) {
        PartEmitterResetTiming(&e, 0.0f);
        const f32 shift = clock - e.windowStart;
        e.windowStart += shift;
        e.windowEnd += shift;
        e.lastEmission = clock - interval;
    }
    const f32 previous = e.cameraDistance;
    const VxVec at{e.position[0], e.position[1], e.position[2]};
    // Without a camera service the distance is 0, which lies inside every positive cut-off radius.
    e.cameraDistance = g_partServices.cameraDistance ? g_partServices.cameraDistance(&at) : 0.0f;
    if (e.hasSounds) {
        for (int s = 0; s < PART_SOUNDS; ++s)
            if (t.sounds[s] >= 0 && g_partServices.soundRequest) g_partServices.soundRequest(t.sounds[s]);
        PlaySounds(t, PART_SOUND_CONTINUOUS, e.position);
    }
    if (t.flags & PART_TRIGGER_INSIDE_CUTOFF) {
        // Acts only on the frame the camera crosses inwards. A window end before its start marks a
        // window still to be opened, and the extra 0.001 puts the next emission just past the
        // start so that the edge loop below opens it.
        if (e.cameraDistance < t.cutoffRadius && !(previous < t.cutoffRadius)) {
            e.windowStart = clock;
            e.lastEmission = clock - interval + 0.001f;
            e.windowEnd = e.windowStart - 1.0f;
        } else if (e.windowStart > e.windowEnd) {
            // While no window is open its start is pushed on with the clock, so it is not reached
            // until the camera comes in again.
            e.windowStart += dt;
            e.windowEnd += dt;
            e.lastEmission += dt;
        }
    }
    if (interval <= 0.0f) return;  // emits nothing
    const f32 until = clock + dt;
    f32 next = e.lastEmission + interval;
    for (int pass = 0; pass < kEmissionsMost && next < until; ++pass) {
        // Steps the schedule over each window edge the next emission has passed. A type with an on
        // time of 0 would reopen its window endlessly, which the edge limit stops.
        for (int edges = 0; edges < kEdgesMost && !(next < e.windowEnd) && next > e.windowStart && next < until; ++edges) {
            // Read before the state changes below, so a triggered emitter still plays its off
            // sound as it turns off.
            const bool audible = e.hasSounds && e.state != PART_EMITTER_OFF;
            if (e.windowStart < e.windowEnd) {
                e.windowStart = e.windowEnd + t.offTime + PartRandom() * t.randomOffTime;
                next = e.windowStart + 0.001f;
                e.lastEmission = next - interval + 0.001f;
                if (e.state == PART_EMITTER_TRIGGERED) e.state = PART_EMITTER_OFF;
                if (audible) PlaySounds(t, PART_SOUND_OFF_EDGE, e.position);
            } else {
                e.windowEnd = e.windowStart + t.onTime + PartRandom() * t.randomOnTime;
                if (audible) PlaySounds(t, PART_SOUND_ON_EDGE, e.position);
                // A count of 0 at the start means no limit. Otherwise each opening uses one, and
                // the opening that brings it to 0 removes the emitter before that window throws;
                // the large step then ends the edge loop.
                if (e.burstsLeft != 0 && --e.burstsLeft == 0) {
                    PartEmitterRemove(index);
                    next += 99999.9f;
                }
            }
        }
        // A removed emitter has a negative type, which must not be used as an index below.
        if (e.type < 0) return;
        // A cut-off radius of 0 means no limit. The last emission advances below even when nothing
        // is thrown, so an emitter that was off or far away does not make up the missed PARTs
        // later.
        if (next < until && e.state != PART_EMITTER_OFF && (t.cutoffRadius == 0.0f || e.cameraDistance < t.cutoffRadius)) {
            ThrowFrom from{at, e.rotation, nullptr, &e.sequence, e.hasSounds != 0};
            Throw(e.type, from);
            t.lastEmission = next;
        }
        e.lastEmission = next;
        next += interval;
    }
}

}  // namespace

// Emitters of inactive sets or freed types are passed over entirely, so their times stand still
// apart from rebasing.
void PartEmitterPass(f32 dt) {
    for (s32 i = 0; i < PART_EMITTERS; ++i) {
        const PartEmitter& e = g_parts.emitters[i];
        if (e.type < 0 || e.set >= PART_SETS || !g_parts.sets[e.set].active || !PartTypeInUse(e.type)) continue;
        RunEmitter(i, dt);
    }
    ApplyQueue();
}

// The clock is advanced and rebased before anything reads it, and the instances are updated last,
// so a PART thrown in this frame already gets its first update.
void PartUpdate(f32 dt) {
    g_parts.clock += dt;
    if (g_parts.clock > kClockWrap) Rebase();
    CollectVariant();
    PartEmitterPass(dt);
    PartInstancesUpdate(dt);
}

void PartEmitBurst(s32 type, const VxVec* position, f32 rate, f32 duration, const VuMtx* orientation) {
    const PartType* t = PartTypeGet(type);
    if (!t || !(t->emitsPerSecond > 0.0f) || !position) return;
    if (!(rate > 0.0f)) rate = t->emitsPerSecond;
    const f32 interval = 1.0f / rate, clock = g_parts.clock;
    // Throws fall on multiples of the interval from clock 0, not from the call, so calls that
    // follow each other keep one rhythm. Rate 10 at clock 0.25 for 0.2 s throws at 0.3 and 0.4.
    f32 at = clock == 0.0f ? interval : interval * (std::floor(clock / interval) + 1.0f);
    const f32 end = clock + duration;
    // Identity stands in for a missing matrix, which keeps the start point as the place of the
    // sound. The null sequence makes each model pick random.
    ThrowFrom from{*position, nullptr, orientation ? orientation : &VxMtxIdentity, nullptr, true};
    for (int n = 0; n < kBurstMost && !(at > end); ++n) {
        Throw(type, from);
        g_parts.types[type].lastEmission = at;
        at += interval;
    }
}
