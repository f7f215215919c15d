#pragma once
// PhysMan: the physics-object manager, the level module (thing type 6,
// module name "PhysMan") that turns placed physics objects into simulated
// ones and back.
//
// A level holds thousands of placed objects in the placement records of its
// areas (physarea.h); only those near the camera become bodies. Each frame
// the manager tests an eighth of the areas against the camera and keeps a
// list of those within draw range; it draws the placements of those areas
// that are not simulated as plain scene models, spawns the ones that come
// within 100 units (all at once in the first half second after a reset or
// while the screen is faded out, afterwards the three nearest a frame, the
// frame after), updates and draws the spawned ones, removes released objects
// that stay out of sight, detonates destroyed ones, and releases the objects
// of the areas the camera has left (four a frame).
//
// A spawned object lives in an instance of its type's pool and one of 300
// object blocks shared by all types, which holds its bodies and its PhysObj;
// its PhysObjHandle names it (high byte the type slot, low byte the
// instance). Pools are sized per level by the level-load job
// "PhysObjArenaInit" (LoadLevelAreas): for every area, the most objects of a
// type placed within 350 units of it, plus the type's IncreaseNumObj, at most
// 256 (what the handle's low byte names). A spawn fails (0xFFFF) when the
// type is not loaded, its pool is full, every block is taken, or the level
// has no physics world: without one no body can be made, and the objects
// stay drawn where they are placed.
//
// Objects claimed by missions, debris pieces and explicit spawns are kept:
// their area never releases them, and their owner's release callback runs
// when they are removed. Everything lives in the level heap and goes with
// the level; construction and the load job run on the loader, every other
// operation on the main thread.
#include "game/shell/thing.h"
#include "game/world/records/physarea.h"
#include "game/world/records/physobj.h"
#include "game/world/records/physobjtype.h"
#include "gameapi/rigosdk/toolkit/material.h"
#include "vx2api/vxcore/vxtypes.h"
#include "vx2api/vxmath/vxmtx.h"

class RigidBody;
struct PhysBlast;
struct SpecialEntry;

constexpr u32 PHYSMAN_BLOCKS = 300;
constexpr u32 PHYSMAN_POOL_MAX = 256;        // instances a pool can name
constexpr s32 PHYSMAN_AREA_LIST = 512;       // words of an area list
constexpr s32 PHYSMAN_AREA_LIST_MAX = 511;   // areas a list holds
constexpr f32 PHYSMAN_GRACE_TIME = 0.5f;
constexpr f32 PHYSMAN_SPAWN_RANGE_SQ = 10000.0f;  // within 100 units
constexpr f32 PHYSMAN_DRAW_FAR = 10000.0f;
constexpr s32 PHYSMAN_RELEASE_BUDGET = 4;
constexpr int PHYSMAN_SPAWN_QUEUE = 3;
constexpr u32 PHYSMAN_QUEUE_EMPTY = 0xFFFFFFFFu;
constexpr f32 PHYSMAN_QUEUE_FAR = 1.0e12f;
constexpr u32 PHYSMAN_FLAG = 0x800;          // the thing flag the manager sets
constexpr f32 PHYSMAN_POOL_REACH_SQ = 122500.0f;  // 350 units
constexpr s32 PHYSMAN_MELEE_BODIES = 1024;
constexpr s32 PHYSMAN_SPECIALS_MOST = 129;

// Called with the handle when a kept object is removed.
typedef void (*PhysReleaseCallback)(PhysObjHandle handle);

constexpr u8 PHYSOBJ_INSTANCE_IN_USE = 0x1;
constexpr u8 PHYSOBJ_INSTANCE_KEPT = 0x2;

struct PhysObjBlock;

struct PhysObjInstance {
    PhysPlacement* placement;     // the placement it was spawned from (not kept)
    PhysReleaseCallback release;  // a kept object's owner callback
    PhysObjBlock* block;
    RigidBody* body;              // the active body
    PhysObjHandle handle;
    u8 typeSlot;
    u8 flags;
    bool InUse() const { return (flags & PHYSOBJ_INSTANCE_IN_USE) != 0; }
    bool Kept() const { return (flags & PHYSOBJ_INSTANCE_KEPT) != 0; }
};

struct PhysObjBlock {
    RigidBody* bodyA;   // the placeholder box
    RigidBody* bodyB;   // the clone of the type's template, or null
    uintptr_t spare[2];
    PhysObj obj;
    u8 flags;           // bit 0 in use
};

struct PhysObjPool {
    u16 capacity;
    u16 used;
    PhysObjInstance* instances;
};

// The manager's data block: one a level, in the level heap.
struct PhysManData {
    u32 areasReady;
    PhysObjPool pools[PHYSOBJ_TYPE_SLOTS];
    PhysObjTypeTable types;
    Material placeholderMaterial;
    u16 blockCursor;
    u16 activeCount;
    PhysObjBlock* blocks;
    PhysObjInstance* active[PHYSMAN_BLOCKS];
};

class PhysMan : public thing {
public:
    PhysMan(u8** cursor, u8** end);
    ~PhysMan() override;

    void Process(ThingContext* context, VxPad** pads) override;
    void Draw() override;
    void QuickCastPass() override { RegisterTargets(); }
    // Every placement back to its place (keepPlaced 0), or only those of
    // the type that respawns on a restart (1).
    virtual void ResetAreas(int keepPlaced);

    void RegisterTargets();
    void UpdateActive();
    // Releases up to *budget spawned objects of an area that left range.
    void ReleaseArea(PhysArea* area, s32* budget);

    // The matrix of a placement: its placed one, or its spawned body's.
    void PlacementMatrix(const PhysPlacement* p, const PhysArea* area, VuMtx* out) const;
    // Pushes and hurts the objects around a melee blow (a PhysBlast with
    // its direction in the velocity and its score word in the word): 0
    // nothing touched, 1 only objects already hit by the attacker (or thrown
    // ones the blow leaves out), 2 something pushed or hurt.
    static s32 MeleeSweep(const PhysBlast* hit);

    // Claims (missions): placed or live objects near points, kept with the
    // callback; the number claimed.
    s32 ClaimAtPoints(const SpecialEntry* points, f32 radius, RigidBody** bodies, const u16* excluded, s32 excludedCount,
                      s32 capacity, PhysObjHandle* handles, PhysReleaseCallback release);
    s32 ClaimNearest(const SpecialEntry* points, f32 radius, RigidBody** bodies, const u16* excluded, s32 excludedCount,
                     s32 capacity, PhysObjHandle* handles, PhysReleaseCallback release);
    s32 ClaimAround(const VxVec& point, f32 radius, RigidBody** bodies, const u16* excluded, s32 excludedCount,
                    s32 capacity, PhysObjHandle* handles, PhysReleaseCallback release);
    // Objects spawned at the scene objects or level placements whose names
    // hold a text, kept with the missions' callback; 0.
    s32 SpawnFromSpecials(const char* text, s32 capacity, PhysObjHandle* out);
    s32 SpawnFromPlacements(const char* name, s32 capacity, PhysObjHandle* out);

    // Operations on the data block (missions, vehicles, creatures,
    // explosions reach the objects through these).
    static PhysObjHandle SpawnObject(PhysManData* data, u32 globalType, const VuMtx* matrix, int keep);
    static PhysObjHandle SpawnThrown(PhysManData* data, u32 globalType, const VuMtx* matrix, const VuVec& velocity,
                                     f32 spin, f32 energyScale);
    static PhysObjInstance* GetInstance(PhysManData* data, PhysObjHandle handle);
    static bool IsInUse(PhysManData* data, PhysObjHandle handle);
    static bool IsReleased(PhysManData* data, PhysObjHandle handle);
    static void Release(PhysManData* data, PhysObjHandle handle);
    static void ReleaseUnlessMoved(PhysManData* data, PhysObjHandle handle);
    static void RemoveInstance(PhysManData* data, PhysObjInstance* instance);
    static void ReleaseAll(PhysManData* data);
    static f32 SavedEnergyFraction(PhysManData* data, PhysObjHandle handle);
    static void TypeSize(const PhysManData* data, u32 globalType, VuVec* out);
    static f32 TypeCrossHairOffset(const PhysManData* data, u32 globalType);
    // The record of a live handle, null otherwise.
    static PhysObj* ObjectOf(PhysManData* data, PhysObjHandle handle);

    // Fields after the thing base.
    s32 areaCount = 0;
    u32 drawCursor = 0;
    u32 listSelector = 0;
    s32 listCounts[2] = {0, 0};
    s32 areaCursor = 0;
    s32 areasPerFrame = 0;
    PhysAreaSet areaSet;
    PhysArea* lists[2][PHYSMAN_AREA_LIST] = {};
    u32 activity[PHYS_AREAS_MAX / 32] = {};
    f32 graceTimer = PHYSMAN_GRACE_TIME;
    PhysManData* data = nullptr;
    // The spawn queue: the three nearest candidates of the frame.
    f32 queueDistances[PHYSMAN_SPAWN_QUEUE];
    u32 queueIds[PHYSMAN_SPAWN_QUEUE];  // (placement index << 16) + area index
    s32 queueWorst = 0;

    void QueueClear();
    bool QueueOffer(f32 d2, u32 id);
    PhysArea* AreaOfIndex(u32 index) const;

private:
    s32 Claim(const SpecialEntry* points, const VxVec* point, f32 radius, bool nearestOnly, RigidBody** bodies,
              const u16* excluded, s32 excludedCount, s32 capacity, PhysObjHandle* handles, PhysReleaseCallback release);
    void SweepAreas();
    void DrawPlacements();
    PhysObjHandle SpawnPlacement(PhysPlacement* p, PhysArea* area);
};

// The manager and its data block of the level, null without one.
extern PhysMan* g_physMan;
extern PhysManData* g_physManData;

// Spawns one object of a global type at a matrix: the handle, 0xFFFF when
// none can be made. The placement it stands for, or null.
PhysObjHandle PhysObjHandleSpawn(PhysManData* data, u32 globalType, const VuMtx* matrix, PhysPlacement* owner);

// The factory of the module (registered by the folder's install).
void PhysManRegister();
// LoadLevelAreas: the level-load job "PhysObjArenaInit"; once a level.
void LoadLevelAreas(PhysManData* data);
