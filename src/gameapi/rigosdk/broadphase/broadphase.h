#pragma once
// BroadPhase: incremental sweep and prune over three sorted lists of box end
// points. Moving a box moves each of its end points by exchanges with its
// neighbours; an exchange of a minimum with a maximum is the only event that
// can start or end an overlap, and it is recorded in the encounter list when
// the pair also overlaps on the other two axes.
#include "gameapi/rigosdk/toolkit/array.h"
#include "gameapi/rigosdk/toolkit/rigoheap.h"
#include "vx2api/vxmath/vxvec.h"

class BroadPhase;
class RigidBody;
class RigoScene;

constexpr int BROADPHASE_ENCOUNTERS = 4000;
constexpr u16 COLLIDER_OUT = 0xFFFF;
constexpr s16 ENDPOINT_MIN = 0;
constexpr s16 ENDPOINT_MAX = 1;
constexpr u32 ENCOUNTER_BEGIN = 0;
constexpr u32 ENCOUNTER_END = 1;

class Collider : public RigoHeapObject {
public:
    explicit Collider(RigidBody* owner);

    void SetAABB(const VuVec& min, const VuVec& max);
    void GetAABB(VuVec* min, VuVec* max) const;
    void Draw() const;
    bool IsAdded() const { return broadPhase && index[0] != COLLIDER_OUT; }
    // The position of an end point: axis 0..2, kind 0 minimum or 1 maximum.
    u16& Index(int axis, int kind) { return index[axis * 2 + kind]; }
    u16 Index(int axis, int kind) const { return index[axis * 2 + kind]; }

    Collider* next = nullptr;
    Collider* prev = nullptr;
    RigidBody* owner;
    BroadPhase* broadPhase = nullptr;
    VuVec boxMin;
    VuVec boxMax;
    u16 index[6];
    u16 marker = 0;
};

struct EndPoint {
    f32 value;
    Collider* collider;
    s16 kind;
    s16 stab;  // colliders covering the gap just before this end point
};

struct Encounter {
    Collider* a;
    Collider* b;
    u32 flag;  // ENCOUNTER_BEGIN or ENCOUNTER_END
};

class EndPointList {
public:
    EndPointList() = default;
    bool Init(u16 axis, s16 capacity);

    s32 Search(f32 value, s16 kind) const;
    s32 QueryPoint(f32 value, s16 kind, Array<Collider*>* scratch);
    void QueryRange(f32 low, f32 high, Array<Collider*>* scratch, s32* lo, s32* hi);
    void InsertPair(Collider* c, f32 min, f32 max, Array<Collider*>* scratch);
    void RemovePair(s32 minIndex, s32 maxIndex, Array<Collider*>* scratch);
    bool RemoveAt(s32 minIndex, s32 maxIndex);
    void OpenGaps(s32 lo, s32 hi);
    void MoveEndPoint(s32 index, f32 value);
    void SwapEndPoints(EndPoint* left, EndPoint* right);
    void UpdateInterval(s32 minIndex, s32 maxIndex, f32 min, f32 max);
    f32 StepRay(s32* index, f32 origin, f32 delta) const;
    f32 StepSweep(s32* low, s32* high, f32 start, f32 half, f32 delta) const;
    void TrimSweepWindow(s32* low, s32* high, f32 delta, f32 half) const;

    u16 axis = 0;
    s16 count = 0;
    s16 capacity = 0;
    EndPoint* points = nullptr;
    BroadPhase* owner = nullptr;

private:
    void SetIndex(s32 i) { points[i].collider->Index(axis, points[i].kind) = (u16)i; }
};

class BroadPhase : public RigoHeapObject {
public:
    explicit BroadPhase(s32 capacity);

    bool AddCollider(Collider* c, const VuVec& min, const VuVec& max);
    bool IsFull() const { return count >= capacity; }
    void RemoveCollider(Collider* c);
    void QueryRay(const VuVec& origin, const VuVec& delta, Array<Collider*>* results);
    void QuerySweptBox(const VuVec& start, const VuVec& half, const VuVec& delta,
                       Array<Collider*>* results);
    void QueryBox(const VuVec& centre, const VuVec& half, Array<Collider*>* results);
    void DrawColliders() const;

    void AddEncounter(Collider* a, Collider* b, u32 flag);
    bool OverlapOnAxis(int axis, const Collider* a, const Collider* b) const;
    bool OverlapOnOtherAxes(int axis, const Collider* a, const Collider* b) const;

    RigoScene* scene = nullptr;
    // The scene's 32 group masks, read for begin encounters; null: all meet.
    const u32* groupMasks = nullptr;
    s32 count = 0;
    s32 capacity = 0;
    EndPointList lists[3];
    s32 encounterCount = 0;
    s32 encounterCapacity = 0;
    Encounter* encounters = nullptr;
    Collider* colliders = nullptr;
    // Adjacent exchanges of end points made since construction (a statistic:
    // the work that moving boxes cost).
    u64 exchanges = 0;

private:
    friend class EndPointList;
    // Scratch arrays taken once with the broad phase: one slot per collider
    // (two for the walk of a cast, which may meet a collider on two axes), so
    // that no operation can overflow them and leave a marker set.
    Collider** m_scratchA = nullptr;
    Collider** m_scratchB = nullptr;
    void ClearMarkers(Array<Collider*>* s);
};
