#pragma once
// Small utilities the game's code shares for its own records: particle
// look-up with a console note, camera-shake slots, fade timers, views,
// frame-stamped caches, creature masks and animation queries, pedestrian
// headings, packed vectors, bit fields, record initialisers and a few pool
// operations.
//
// Most records belong to the subsystems that use them (creatures,
// pedestrians, vehicles, world objects, the HUD) and are laid out there.
// The operations on them are templates over the record type that name only
// the fields they touch, by role; each says which members it reads. The
// shake, fade and view records, and the two initialised blocks, are laid out
// here.
#include "vx2api/vxcore/vxmem.h"
#include "vx2api/vxcore/vxtypes.h"
#include "vx2api/vxmath/vxmathtypes.h"
#include "vx2api/vxmath/vxmtx.h"
#include "vx2api/vxmath/vxtrig.h"
#include "vx2api/vxmath/vxvec.h"

struct VxScene;
class thing;
class Geom;

extern f32 GameFrameTime;

constexpr int SHAKE_SLOTS = 8;
constexpr u16 ANIM_NONE = 65535;
constexpr f32 PENDING_TIME_UNSET = 3.402823466e38f;  // FLT_MAX
constexpr f32 CREATURE_AT_POINT = 0.001f;
constexpr f32 PACKED_UNIT = 0.007874016f;  // 1/127
constexpr u32 CONSOLE_PRIORITY_PARTICLE = 0x20000;
constexpr u32 PED_FLAG_FIXED_GOAL = 1u << 20;
constexpr u32 CREATURE_STATE_FLAG17 = 1u << 17;

// ---- particles, console, names, scenes ----------------------------------------------

s32 ParticleFind(const char* name);
s32 ParticleFindInSet(const char* name, s32 set);
// The "Visuals" console channel ParticleFind opened, 0 while not opened.
extern s32 g_particleConsoleChannel;

struct NameTableEntry {
    s32 value;
    const char* name;  // null ends the table
};
s32 NameTableLookup(const NameTableEntry* table, const char* name);

void SceneRelease(VxScene** scene);

// ---- camera shake -------------------------------------------------------------------

// One shake channel: a decaying sine about the camera's X axis (kind 0)
// or its Z axis (kind 1); the game camera advances and applies it.
struct ShakeSlot {
    f32 elapsed;
    f32 duration;  // active while elapsed is below it
    f32 first;     // amplitude, in angle units
    f32 second;    // phase rate, in angle units a second
    f32 value;     // the angle it adds this frame
    u32 phase;     // cleared on start; an angle in the low half
    u32 kind;      // 0 or 1
};

struct ShakeRecord {
    ShakeSlot slots[SHAKE_SLOTS];
    f32 sign;  // negated after every ShakeAdd
};

void ShakeAdd(ShakeRecord* shake, f32 a, f32 b, f32 c, f32 d);
// A hit's shake of the camera: the amount is in the starters' own rate
// units (10000 a unit of time and strength), the three shape values as
// ShakeAdd takes its strength, rate and roll share.
constexpr f32 SHAKE_AMOUNT_UNIT = 10000.0f;
void CameraShakeStart(ShakeRecord* shake, f32 amount, f32 strength, f32 rate, f32 roll);
ShakeSlot* ShakeSlotStart(ShakeRecord* shake, f32 duration, f32 p, f32 q, u32 kind);
void ShakeSetValues(ShakeSlot* slot, f32 p, f32 q);
void ShakeSetValuesWide(ShakeSlot* slot, f32 p, f32 q);

// ---- views and fades ------------------------------------------------------------------

struct GameViewEntry {
    u32 current[2];
    u32 previous[2];
};

struct GameView {
    VuVec eye;
    VuVec direction;  // unit
    VuMtx worldToView;
    u32 latch;
    s32 entryCount;
    GameViewEntry* entries;
};

void ViewSetLookAt(GameView* view, const VxVec* start, const VxVec* end, const VxVec* up);
void ViewSetLatch(GameView* view, u32 on);

struct FadeTimer {
    f32 elapsed;
    f32 duration;
    f32 direction;  // 0 idle; above and below 0 the two directions
    u8 hold;

    int IsActive() const { return hold || direction != 0.0f ? 1 : 0; }
    int IsIdle() const { return direction == 0.0f ? 1 : 0; }
    int IsDirectionUp() const { return direction > 0.0f ? 1 : 0; }
    int IsDirectionDown() const { return direction < 0.0f ? 1 : 0; }
    f32 Remaining() const { return elapsed != 0.0f && duration != 0.0f ? 1.0f - elapsed / duration : 1.0f; }
};

// ---- frame stamps ---------------------------------------------------------------------------

u32 EngineFrameCounter();
u32 GameFrameCounterNow();

// Members: frameStamp, cachedValue.
template <typename R>
auto CachedIfCurrentFrame(const R* obj) -> decltype(obj->cachedValue) {
    return obj && obj->frameStamp == EngineFrameCounter() ? obj->cachedValue : decltype(obj->cachedValue){};
}
// Members: frameStamp, cachedPointer.
template <typename R>
auto CachedPtrIfCurrentFrame(const R* obj) -> decltype(obj->cachedPointer) {
    return obj && obj->frameStamp == EngineFrameCounter() ? obj->cachedPointer : nullptr;
}
// Members: frameStamp (24-bit game frames).
template <typename R>
int IsStampCurrentOrNext(const R* rec) {
    if (!rec) return 0;
    u32 now = GameFrameCounterNow();
    return rec->frameStamp == now || rec->frameStamp == ((now + 1) & 0xFFFFFF) ? 1 : 0;
}

// ---- creatures ------------------------------------------------------------------------------------

// The creature pool: creatures live in fixed-size slots of one pool; a
// creature's index is its slot number. The creature manager names the pool
// and its first slot.
void CreaturePoolSet(VxFreeList* pool, void* firstSlot);
// The slot number of a creature, -1 (with a warning) for an address that is
// not a slot of the pool.
s32 CreatureSlotIndex(const void* creature);
// Masks: arrays of 64-bit words kept as 32-bit pairs, low word first.
void MaskBitSet(u32* mask, s32 index, bool on);
bool MaskBitTest(const u32* mask, s32 index);

// Members: position.
template <typename C>
int CreatureAtPoint(const C* c, const VxVec* p) {
    auto d = [](f32 a, f32 b) { return a > b ? a - b : b - a; };
    return d(p->x, c->position.x) < CREATURE_AT_POINT && d(p->y, c->position.y) < CREATURE_AT_POINT &&
                   d(p->z, c->position.z) < CREATURE_AT_POINT
               ? 1
               : 0;
}

// Members: pendingTime. While unset only 0 is taken.
template <typename C>
void CreatureSetPendingTime(C* c, f32 t) {
    if (c->pendingTime == PENDING_TIME_UNSET && t != 0.0f) return;
    c->pendingTime = t;
}

// Members: bodyMatrix, bodyOffset. The model origin in world space.
template <typename C>
void CreatureBodyOrigin(const C* c, VuVec* out) {
    VxVec negated = {-c->bodyOffset.x, -c->bodyOffset.y, -c->bodyOffset.z};
    VxVecMtxTransform(out, &negated, &c->bodyMatrix);
    out->w = 1.0f;
}

template <typename C>
void CreatureBodyFrame(const C* c, VuMtx* out) {
    *out = c->bodyMatrix;
    VuVec origin;
    CreatureBodyOrigin(c, &origin);
    out->m[12] = origin.x;
    out->m[13] = origin.y;
    out->m[14] = origin.z;
    out->m[15] = 1.0f;
}

// Members: anim.slots[] (16-bit ids, 65535 none), anim.current;
// animPlayer.playing, animPlayer.blendTo, animPlayer.blendWeight,
// animPlayer.progress.
template <typename C>
int CreatureIsAnimPlaying(const C* c, s32 slot, bool blending) {
    u16 id = c->anim.slots[slot];
    if (id == ANIM_NONE) return slot == c->anim.current ? 1 : 0;
    if (blending && c->animPlayer.blendWeight > 0.0f) return id == c->animPlayer.blendTo ? 1 : 0;
    return id == c->animPlayer.playing ? 1 : 0;
}

template <typename C>
f32 CreatureAnimProgress(const C* c) {
    return c->anim.slots[c->anim.current] == ANIM_NONE ? 1.0f : c->animPlayer.progress;
}

template <typename C>
int CreatureAnimSlotUsed(const C* c, s32 slot) {
    return c->anim.slots[slot] < ANIM_NONE ? 1 : 0;
}

// Members: masks (the creature's own mask array).
template <typename C>
void CreatureMaskSet(C* a, const void* b, bool on) {
    MaskBitSet(a->masks, CreatureSlotIndex(b), on);
}
// Members of the owner: slotMasks[] (one mask array per pool slot).
template <typename O>
bool CreatureMaskTest(const O* owner, const void* a, const void* b) {
    s32 i = CreatureSlotIndex(a);
    return i >= 0 && MaskBitTest(owner->slotMasks[i], CreatureSlotIndex(b));
}
template <typename O>
void CreatureMaskSetFor(O* owner, const void* a, const void* b, bool on) {
    s32 i = CreatureSlotIndex(a);
    if (i >= 0) MaskBitSet(owner->slotMasks[i], CreatureSlotIndex(b), on);
}

// Members: controller, whose seventh virtual operation is Control
// (controller, creature, argument).
template <typename C, typename A>
void CreatureCallController(C* c, A arg) {
    if (c->controller) c->controller->Control(c, arg);
}

// Members: stateWord.
template <typename C>
void CreatureSetFlag17(C* c, bool on) {
    if (on)
        c->stateWord |= CREATURE_STATE_FLAG17;
    else
        c->stateWord &= ~CREATURE_STATE_FLAG17;
}

// Members: ratioValue (float), ratioCount (signed 16-bit).
template <typename R>
f32 CreatureRatio(const R* rec) {
    return rec->ratioValue != 0.0f && rec->ratioCount != 0 ? rec->ratioValue / (f32)rec->ratioCount : 0.0f;
}

// Members: timers[2].
template <typename R>
void CreatureTimersTick(R* rec) {
    for (f32& t : rec->timers) {
        t -= GameFrameTime;
        if (t < 0.0f) t = 0.0f;
    }
}

struct CreatureSubBlock {
    VuVec vector;
    f32 scale[2];
    u32 flags;
};

// The sub-record CreatureRecordInit prepares.
struct CreatureSubRecord {
    VuVec lead;
    CreatureSubBlock blocks[4];
    f32 range;       // 10000.0
    f32 factor;      // 2.5
    f32 unit;        // 1.0
    s32 handles[3];  // -1
    u32 words[3];    // 0
    u8 byte;
    s16 half;        // -1
};
void CreatureRecordInit(CreatureSubRecord* rec);

// Members: flags (bit 0 the lock), value.
template <typename R, typename V>
bool SetValueUnlessLocked(R* req, V v) {
    if (req->flags & 1u) return false;
    req->value = v;
    return true;
}

void NineBitPairSet(u32* word, u32 v);

// Members: elapsed, total.
template <typename R>
f32 FractionOrZero(const R* rec) {
    return rec->elapsed != 0.0f && rec->total != 0.0f ? rec->elapsed / rec->total : 0.0f;
}

// Members: flags, current, end.
template <typename R>
int TimerRunning(const R* rec) {
    if (!(rec->flags & 1u) || (rec->flags & 2u)) return 0;
    if (rec->flags & 4u) return 1;
    return rec->current != rec->end ? 1 : 0;
}

// ---- pedestrians and traffic -------------------------------------------------------------------

// Members: flags (bit 20 fixed goal), position, goal, route.position,
// route.heading, route.leadTime.
template <typename P>
void PedGoalOffset(const P* ped, VuVec* out) {
    VxVec goal;
    if (ped->flags & PED_FLAG_FIXED_GOAL) {
        goal = {ped->goal.x, ped->goal.y, ped->goal.z};
    } else {
        goal = {ped->route.position.x + ped->route.heading.x * ped->route.leadTime, 0.0f,
                ped->route.position.z + ped->route.heading.z * ped->route.leadTime};
    }
    out->x = goal.x - ped->position.x;
    out->y = 0.0f;
    out->z = goal.z - ped->position.z;
    out->w = 1.0f;
}

// Members: heading as well.
template <typename P>
VxAngle PedFaceGoal(P* ped) {
    VuVec d;
    PedGoalOffset(ped, &d);
    ped->heading = VxAngAtan2(d.x, d.z);
    return ped->heading;
}

// Members: speed, route.second as well.
template <typename P>
VxAngle PedFaceVelocity(P* ped) {
    if (ped->flags & PED_FLAG_FIXED_GOAL)
        ped->heading = VxAngAtan2(ped->goal.x - ped->position.x, ped->goal.z - ped->position.z);
    else
        ped->heading = VxAngAtan2(ped->speed * ped->route.second.x, ped->speed * ped->route.second.z);
    return ped->heading;
}

// Members: velocity, speed, route.direction.
template <typename P>
void PedVelocityFromSpeed(P* ped) {
    ped->velocity.x = ped->speed * ped->route.direction.x;
    ped->velocity.y = ped->speed * ped->route.direction.y;
    ped->velocity.z = ped->speed * ped->route.direction.z;
    ped->velocity.w = 1.0f;
}

// Members: timers[2]; no clamp at 0.
template <typename P>
void PedTimerTickA(P* ped) {
    if (ped->timers[0] > 0.0f) ped->timers[0] -= GameFrameTime;
}
template <typename P>
void PedTimerTickB(P* ped) {
    if (ped->timers[1] > 0.0f) ped->timers[1] -= GameFrameTime;
}

// Members: limit, speedRatio.
template <typename R>
void RouteSpeedRatio(R* rec, f32 v) {
    rec->speedRatio = v != 0.0f && rec->limit != 0.0f ? v / rec->limit : 0.0f;
}

// Members of a route node: x, z (floats), height (16-bit, 0.01 units), heading (16-bit).
template <typename N>
VxVec* RoutePoint3D(const N* node, VxVec* out, f32 y0) {
    out->x = node->x;
    out->y = (f32)node->height * 0.01f + y0;
    out->z = node->z;
    return out;
}

// (0, 0, 1) turned about Y by a node heading + 49152.
VxVec* RouteDirectionOfHeading(u16 heading, VxVec* out);
template <typename N>
VxVec* RouteDirection(const N* node, VxVec* out) {
    return RouteDirectionOfHeading((u16)node->heading, out);
}

// Members: speeds (optional pointer to 16-bit entries, 0.1 units).
template <typename R>
void RouteSetSpeedEntry(R* rec, s32 i, f32 v) {
    if (rec->speeds && i >= 0) rec->speeds[i] = (s16)(s32)(v * 10.0f);
}

// Clears every field of a route record.
template <typename R>
void RouteNodeInit(R* rec) {
    *rec = R{};
}

// Members: flags (bits 6-8 the mode).
template <typename V>
int VehicleModeIs0Or3(const V* v) {
    u32 mode = (v->flags >> 6) & 7u;
    return mode == 0 || mode == 3 ? 1 : 0;
}

// The block VehicleRecordInit prepares.
struct VehicleInitRecord {
    VuVec vectors[5];
    u8 flags;
    f32 grip;      // 0.5
    f32 mass;      // 2.0
    f32 height;    // 1.75
    u32 words[7];  // 0
};
void VehicleRecordInit(VehicleInitRecord* rec);

// ---- world objects and definitions ---------------------------------------------------------------

void PackedNormalDecode(const s8* bytes, VuVec* out);
void PackedQuatDecode(const s8* bytes, f32 out[4]);

// Members: size (four floats), type (index into types); type records: size.
// A type index outside the table gives the instance's own size.
template <typename I, typename T>
void InstanceScaledSize(const I* inst, const T* types, u32 typeCount, VuVec* out) {
    *out = inst->size;
    u32 t = (u32)inst->type;
    if (types && t < typeCount) {
        out->x *= types[t].size.x;
        out->y *= types[t].size.y;
        out->z *= types[t].size.z;
        out->w *= types[t].size.w;
    }
}

// Members: controlVectors[3].
template <typename D>
void CharDefSetVecA(D* def, const VuVec* v) {
    def->controlVectors[0] = *v;
}
template <typename D>
void CharDefSetVecB(D* def, const VuVec* v) {
    def->controlVectors[1] = *v;
}
template <typename D>
void CharDefSetVecC(D* def, const VuVec* v) {
    def->controlVectors[2] = *v;
}

// Members: vec4.
template <typename R>
void SetVec4Field(R* rec, const VuVec* v) {
    rec->vec4 = *v;
}

void SetDefault65_35_40(VuVec* v);

// Members: flags (bits 22-24 the kind), value.
template <typename R>
u32 ValueIfKindBits(const R* rec) {
    return ((rec->flags >> 22) & 7u) == 4u ? rec->value : 0u;
}

// The record SetSelectedIfFlag last selected.
extern void* g_selectedRecord;
// Members: flags.
template <typename R>
void SetSelectedIfFlag(R* rec, bool on) {
    rec->flags = (rec->flags & ~1u) | (on ? 1u : 0u);
    if (on) g_selectedRecord = rec;
}

u32 AbilityBitsCheck(u32 word);

// The base part of a destructor, run on its own: the object keeps its
// memory (level heap, kit heap) and is left as its base class.
thing* ThingDtor(thing* t);
void GeomDestroyBase(Geom* g);

// Members: matrix (pointer to a VuMtx).
template <typename O>
void ObjectTranslation(const O* obj, VuVec* out) {
    const VuMtx* m = obj->matrix;
    out->x = m->m[12];
    out->y = m->m[13];
    out->z = m->m[14];
    out->w = m->m[15];
}

// Members: points (VxVec array), pointCount.
template <typename P>
bool PathGetPoint(const P* path, s32 i, VxVec* out) {
    if (!path->points || i < 0 || i >= (s32)path->pointCount) return false;
    *out = path->points[i];
    return true;
}

// Members: flags.
template <typename B>
void RadarBlipSetFlag(B* blip, bool on) {
    blip->flags = (blip->flags & ~1u) | (on ? 1u : 0u);
}

// Four bodies that tables of operations point at.
u32 RecordAnswerOne(const void* rec);
u32 RecordAnswer34(const void* rec);
void* RecordClearFirstByteAndFifthWord(void* rec);
void* RecordSetFirstWord767(void* rec);

void* MemZero(u32 n, void* p);

// The three free lists of the physics kit's clean-up paths: each block's
// first word links to the one pushed before it.
extern void* PhysFreeList[3];
void PhysPoolPushA(void* p);
void PhysPoolPushB(void* p);
void PhysPoolPushC(void* p);

// The second object pool (the creature pool is CreaturePoolSet's).
void ObjectPoolSet(VxFreeList* pool);
void CreaturePoolFree(void* p);
void ObjectPoolFree(void* p);
