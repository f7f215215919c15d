// physman: the physics-object manager (see physman.h): spawning and freeing,
// the area sweep, the drawing of placed and spawned objects, removal and
// detonation, quick-cast targets and melee sweeps.
//
// Threads: the constructor (with the areas it reads or builds) and
// LoadLevelAreas run in the level loader's job, while the frame does not run
// the manager; everything else runs on the main thread.
#include "game/world/managers/physman.h"

#include <cstdio>
#include <cstring>
#include <new>

#include "game/shell/gamestate.h"
#include "game/shell/gametime.h"
#include "game/shell/hudhooks.h"
#include "game/shell/locator.h"
#include "game/shell/leveldata.h"
#include "game/shell/levelheap.h"
#include "game/shell/levelstate.h"
#include "game/shell/missionshooks.h"
#include "game/shell/modules.h"
#include "game/shell/placements.h"
#include "game/shell/playview.h"
#include "game/shell/specialentry.h"
#include "game/shell/vehicleshooks.h"
#include "game/world/managers/physdebris.h"
#include "game/world/records/effectids.h"
#include "game/world/records/impactdefs.h"
#include "game/world/records/physblast.h"
#include "game/world/records/physobjcache.h"
#include "game/world/records/physobjowner.h"
#include "game/world/state/physadverts.h"
#include "game/world/state/physareas.h"
#include "game/world/state/physworld.h"
#include "gameapi/rigosdk/engine/rigoscene.h"
#include "gameapi/rigosdk/entities/rigidbody.h"
#include "gameapi/rigosdk/geometries/boxgeom.h"
#include "gameapi/rigosdk/geometries/kdterrain.h"
#include "vx2api/vx3d/vxcamera.h"
#include "vx2api/vx3d/vxworldsetup.h"
#include "vx2api/vxcore/vxerror.h"
#include "vx2api/vxcore/vxstr.h"
#include "vx2api/vxmath/vxrand.h"

// Both globals are set by the constructor and cleared by the destructor. g_physManData stays null
// when the level's memory has no room for the data, so a live manager does not guarantee live
// data; the methods here that need it test for null first.
PhysMan* g_physMan = nullptr;
PhysManData* g_physManData = nullptr;

namespace {

constexpr f32 kPlaceholderMass = 100.0f;
constexpr f32 kPlaceholderHalf = 1.0f;
constexpr f32 kMinHalfExtent = 0.4f;
constexpr s32 kDynamicGroup = 3;
constexpr u32 kPlaceholderMassFlags = 3;
constexpr f32 kListRangeSq = 40000.0f;    // 200 units beyond an area's radius
constexpr f32 kActiveRangeSq = 10000.0f;  // 100 units
constexpr f32 kAreaViewMargin = 4.0f;
constexpr s32 kDetonateParticles = 30;
constexpr f32 kMeleeReachMin = 15.0f;
constexpr f32 kMeleeImpulse = 0.025f;
constexpr f32 kMeleeMassMin = 100.0f, kMeleeMassMax = 500.0f;
constexpr f32 kMeleeSpinMax = 5.0f;
constexpr f32 kAvoidSpeedSq = 0.5f;
constexpr f32 kAvoidRadiusScale = 2.5f;
enum QuickCastPool : u32 { QC_AVOID = 1, QC_DANGER = 2, QC_KICK = 7, QC_OBJECTS = 8, QC_TARGETS = 9 };
constexpr u32 kQuickCastKindObject = 4;
constexpr u32 kQuickCastTargetFlag = 2;
constexpr u32 kBuildOption = 2;  // the command line's BUILD_PHYSOBJ
constexpr s32 kClaimQuery = 256;

// A timer run down by a scaled tick count, held within 16 bits.
s16 RunDownScaled(s16 timer, f32 ticks) {
    // An out-of-range float cast to s16 has no defined result, hence the floor. A timer at -32000
    // run down by 1000 ticks would be -33000 and is held at -32768, so it stays negative and still
    // counts as run out.
    const f32 t = (f32)timer - ticks;
    return (s16)(t < -32768.0f ? -32768.0f : t);
}

VuVec BodyPosition(const RigidBody* b) {
    const VuMtx& m = b->GetTransform();
    return VuVec(m.m[12], m.m[13], m.m[14]);
}

VuVec CameraPosition() {
    VxVec eye;
    VxCameraGetPosition(&eye);
    return VuVec(eye.x, eye.y, eye.z);
}

bool FullyFadedOut() {
    // True while the fade is held or moving and has no time left. Without the hook the answer is
    // false, and DrawPlacements then sends its spawns through the queue once the grace period is
    // over.
    if (!g_shellHud.fadeState) return false;
    ShellFadeState s{};
    g_shellHud.fadeState(&s);
    return (s.hold || s.direction != 0) && s.remaining <= 0.0f;
}

bool IsMarkerType(u32 type) { return type >= PHYSOBJ_TYPE_MARKER_FIRST && type <= PHYSOBJ_TYPE_MARKER_LAST; }

// The sweep, the release, the reset and the drawing all test this before they touch an area's
// groups, so an unused or empty area costs one check.
bool AreaLive(const PhysArea& a) { return (a.flags & PHYS_AREA_USED) && a.groups && a.groupCount > 0; }

// Frees an instance: its bodies leave the world and are deleted, its block
// and its place in the active list are given back.
void FreeInstance(PhysManData* data, PhysObjInstance* inst) {
    // Leaves the pool's used count alone: Release lowers it by one and ReleaseAll zeroes it, so a
    // new caller must settle the count itself. It tells nobody either; the release callback and
    // the placement's flags are RemoveInstance's work.
    PhysObjBlock* block = inst->block;
    // The body leaves the scene before the deletes below, or the world would go on simulating
    // freed memory.
    if (inst->body && (inst->body->flags & BODY_IN_SCENE) && inst->body->scene) inst->body->scene->RemoveBody(inst->body);
    inst->flags &= (u8)~(PHYSOBJ_INSTANCE_IN_USE | PHYSOBJ_INSTANCE_KEPT);
    if (block) {
        block->obj.serial = 0;
        PhysLinkRelease(block->obj.link);
        block->obj.body = nullptr;
    }
    // The last entry fills the hole, which changes the order of the list. UpdateActive walks it
    // from the end for this reason: the entry moved down has already been visited.
    for (u16 i = 0; i < data->activeCount; ++i)
        if (data->active[i] == inst) {
            data->active[i] = data->active[--data->activeCount];
            data->active[data->activeCount] = nullptr;
            break;
        }
    if (block) {
        block->flags &= (u8)~1u;
        // A block can own two bodies, the box and the clone of a template, though one at most was
        // put in the world. Both are deleted here.
        delete block->bodyA;
        delete block->bodyB;
        block->bodyA = block->bodyB = nullptr;
    }
    inst->block = nullptr;
    inst->body = nullptr;
    inst->placement = nullptr;
    inst->release = nullptr;
}

// The next free block after the cursor whose object no creature holds.
PhysObjBlock* TakeBlock(PhysManData* data) {
    if (!data->blocks) return nullptr;
    // The search starts one past the block last handed out and ends on that block itself, so a
    // freed block rests as long as others are free. It does not mark the block; the caller sets
    // bit 1 of flags once it has a body to put there.
    for (u32 k = 1; k <= PHYSMAN_BLOCKS; ++k) {
        const u32 i = (data->blockCursor + k) % PHYSMAN_BLOCKS;
        PhysObjBlock& b = data->blocks[i];
        // Freeing an instance does not end a creature's hold on its object, so a block can be free
        // and still held. Reusing it then would put another object in that creature's hands.
        if ((b.flags & 1) || b.obj.IsHeld()) continue;
        data->blockCursor = (u16)i;
        return &b;
    }
    return nullptr;
}

void MissionRelease(PhysObjHandle handle) {
    if (g_shellMission.physObjReleased) g_shellMission.physObjReleased(handle);
}

void DrawModelAt(const PhysObjType& t, VuMtx* m, f32 value) {
    t.models.Draw(m, value);
}

// A skin remap around one draw; the vehicles' object skins give it.
struct SkinScope {
    bool applied = false;
    explicit SkinScope(u8 flags) {
        // The skin bits store the skin number plus one, so 0 means no remap: a field of 3 applies
        // skin 2, and a field of 0 gives -1 and leaves the draw alone.
        const s32 skin = (s32)((flags & PHYS_PLACEMENT_SKIN) >> PHYS_PLACEMENT_SKIN_SHIFT) - 1;
        if (skin >= 0 && g_shellVehicle.objectSkinApply) applied = g_shellVehicle.objectSkinApply(skin) != 0;
    }
    ~SkinScope() {
        // Undone only if this scope's own remap took hold, so a draw without a skin does not clear
        // anything.
        if (applied && g_shellVehicle.objectSkinClear) g_shellVehicle.objectSkinClear();
    }
};

}  // namespace

// ---- spawning -------------------------------------------------------------------

PhysObjHandle PhysObjHandleSpawn(PhysManData* data, u32 globalType, const VuMtx* matrix, PhysPlacement* owner) {
    // Finds the type's slot, a free instance, a block and a body, in that order, and fills them in
    // only when it has all four. A failure before then returns no handle and leaves the pool count
    // and the block's in-use bit as they were; at most the block cursor has moved.
    if (!data || !matrix) return PHYSOBJ_HANDLE_NONE;
    const s32 slot = data->types.SlotOf(globalType);
    if (slot < 0) return PHYSOBJ_HANDLE_NONE;
    PhysObjPool& pool = data->pools[slot];
    if (!pool.capacity || !pool.instances || pool.used >= pool.capacity) return PHYSOBJ_HANDLE_NONE;
    // Without a world there is no kit heap to make bodies from.
    RigoScene* world = PhysWorldGet();
    if (!world) return PHYSOBJ_HANDLE_NONE;
    s32 index = -1;
    // The count of used instances serves as the first guess: while nothing has been freed, places
    // 0 to used - 1 are taken. With 3 of 8 used the search tries 3 first, then 4 to 7, then wraps
    // to 0.
    for (u32 k = 0; k < pool.capacity; ++k) {
        const u32 i = (pool.used + k) % pool.capacity;
        if (!pool.instances[i].InUse()) {
            index = (s32)i;
            break;
        }
    }
    if (index < 0) return PHYSOBJ_HANDLE_NONE;
    const PhysObjHandle handle = PhysObjHandleMake((u32)slot, (u32)index);
    const PhysObjType& type = data->types.slots[slot];
    PhysObjBlock* block = TakeBlock(data);
    if (!block) return PHYSOBJ_HANDLE_NONE;
    // The box is made for every spawn, even if the type has a template. It is the fallback when
    // the type has none or the clone fails; otherwise it stays in the block, outside the world,
    // until FreeInstance deletes it.
    RigidBody* a = RigidBody::CreateBox(kPlaceholderMass, VuVec(kPlaceholderHalf, kPlaceholderHalf, kPlaceholderHalf));
    if (!a) return PHYSOBJ_HANDLE_NONE;
    PhysObj* obj = &block->obj;
    // The box and the clone both carry the object's address, so whichever ends up in the world
    // leads back to the same object.
    a->userWord = reinterpret_cast<uintptr_t>(obj);
    a->geom->userWord = reinterpret_cast<uintptr_t>(&data->placeholderMaterial);
    a->geom->SetGroup(kDynamicGroup);
    obj->Reset();
    block->bodyA = a;
    block->bodyB = nullptr;
    block->flags |= 1;
    if (type.templateBody) {
        RigidBody* b = type.templateBody->Clone();
        if (b) {
            b->userWord = reinterpret_cast<uintptr_t>(obj);
            if (b->geom) b->geom->SetGroup(kDynamicGroup);
            block->bodyB = b;
        }
    }
    RigidBody* body = block->bodyB ? block->bodyB : block->bodyA;
    PhysObjInstance& inst = pool.instances[index];
    inst.block = block;
    inst.body = body;
    // Each live instance holds a block of its own, so the list cannot need more than
    // PHYSMAN_BLOCKS places.
    if (data->activeCount < PHYSMAN_BLOCKS) data->active[data->activeCount++] = &inst;
    // A placed object starts asleep and at rest; a clone could otherwise bring along the
    // velocities of its template. SpawnThrown wakes the body again afterwards.
    body->Sleep();
    body->SetTransform(*matrix);
    if (body->mass) {
        body->mass->linearVelocity = VuVec(0.0f, 0.0f, 0.0f);
        body->mass->angularVelocity = VuVec(0.0f, 0.0f, 0.0f);
    }
    if (body->geom) body->geom->SetGroup(kDynamicGroup);
    // Only the box has to be shaped from the type's numbers; a clone keeps the geometry and mass
    // of its template. The cast to BoxGeom below holds because this body came from CreateBox.
    if (!block->bodyB && body->mass) {
        const VuVec& c = type.centreOfMass;
        // The type's centre is lowered by the half height: a centre of y 0.5 on a type with half
        // height 1.0 is set at -0.5. A centre of exactly zero counts as not given and leaves the
        // body's own.
        if (c.x != 0.0f || c.y != 0.0f || c.z != 0.0f)
            body->mass->SetCentreOfMass(VuVec(c.x, c.y - type.halfSize.y, c.z));
        // Thin types are thickened to a half extent of 0.4 on each axis, so a sheet with half size
        // 0.05 by 1 by 1 collides as 0.4 by 1 by 1.
        const VxVec h{type.halfSize.x > kMinHalfExtent ? type.halfSize.x : kMinHalfExtent,
                      type.halfSize.y > kMinHalfExtent ? type.halfSize.y : kMinHalfExtent,
                      type.halfSize.z > kMinHalfExtent ? type.halfSize.z : kMinHalfExtent};
        static_cast<BoxGeom*>(body->geom)->SetHalfExtents(h.x, h.y, h.z);
        body->mass->SetBox(type.mass, h);
        body->mass->flags = kPlaceholderMassFlags;
        body->UpdateTransform();
    }
    obj->Init(body, type.kind, type.impactSound, type.modelNames[0]);
    obj->type = type.globalType;
    obj->destructionEffect = type.destructionEffect;
    obj->score = type.score;
    obj->instance = &inst;
    obj->serial = PhysObjNextSerial();
    obj->handle = handle;
    const bool blockUnpin = (type.flags & PHYSOBJTYPE_BLOCK_AUTO_UNPIN) != 0;
    if (type.flags & PHYSOBJTYPE_NO_KILL) obj->flags1 |= PHYSOBJ_F1_CANNOT_DIE;
    if (type.flags & PHYSOBJTYPE_ADD_QC_TARGET) obj->flags3 |= PHYSOBJ_F3_QUICKCAST;
    obj->flags2 = (u8)((obj->flags2 & ~PHYSOBJ_F2_HOLD_TYPE) | (type.holdType & PHYSOBJ_F2_HOLD_TYPE));
    obj->SetEnergySideScalars(type.energy, 0, &type.scalars);
    // The pin's strength is given as a share of the type's energy: a pinRelease of 0.25 on a type
    // with energy 200 makes it 50.
    obj->SetPinned(type.pinRelease * type.energy, type.pinReleaseEffect, blockUnpin ? 1 : 0);
    obj->flags0 = (u8)((obj->flags0 & ~PHYSOBJ_F0_PICKUP_MODE) | (type.pickupMode & PHYSOBJ_F0_PICKUP_MODE));
    inst.flags = PHYSOBJ_INSTANCE_IN_USE;
    inst.handle = handle;
    inst.placement = owner;
    inst.release = nullptr;
    ++pool.used;
    // A random part of a quarter of the time is added, so objects of one type do not share the
    // same countdown. For a time of 2 seconds and a draw of 0.5 it is 0.25 + 2 = 2.25 seconds,
    // stored in ticks. The countdown itself runs in UpdateActive.
    obj->detonationTimer = (s16)((VxRandFloat() * 0.25f * type.detonateTime + type.detonateTime) * PHYSOBJ_TICKS_PER_SECOND);
    // Added last, so the world first meets the body with its final transform, shape and owner.
    world->AddBody(body);
    return handle;
}

PhysObjHandle PhysMan::SpawnObject(PhysManData* data, u32 globalType, const VuMtx* matrix, int keep) {
    const PhysObjHandle h = PhysObjHandleSpawn(data, globalType, matrix, nullptr);
    // A kept object has no placement behind it; when it is removed, its release callback is told
    // instead. The callback starts out null and is set by the caller after the spawn.
    if (h != PHYSOBJ_HANDLE_NONE && keep) GetInstance(data, h)->flags |= PHYSOBJ_INSTANCE_KEPT;
    return h;
}

PhysObjHandle PhysMan::SpawnThrown(PhysManData* data, u32 globalType, const VuMtx* matrix, const VuVec& velocity,
                                   f32 spin, f32 energyScale) {
    const PhysObjHandle h = PhysObjHandleSpawn(data, globalType, matrix, nullptr);
    PhysObj* obj = ObjectOf(data, h);
    // Covers a failed spawn, a null matrix included, so the matrix can be read below without
    // another test.
    if (!obj) return h;
    RigidBody* body = obj->body;
    body->Wake();
    if (body->mass) {
        body->mass->linearVelocity = VuVec(velocity.x, velocity.y, velocity.z);
        // The spin turns about the matrix's third axis, elements 8 to 10: a spin of 2 with that
        // axis along z gives an angular velocity of (0, 0, 2).
        body->mass->angularVelocity = VuVec(matrix->m[8] * spin, matrix->m[9] * spin, matrix->m[10] * spin);
    }
    obj->energy *= energyScale;
    // Thrown objects start out as released ones, pin and all undone, and are not treated like a
    // placed object still waiting to be moved.
    obj->flags0 |= PHYSOBJ_F0_RELEASED;
    obj->Unpin();
    return h;
}

PhysObjInstance* PhysMan::GetInstance(PhysManData* data, PhysObjHandle handle) {
    // Gives the instance whether or not it is in use, so callers must still test InUse or go
    // through ObjectOf. A handle is made of the slot and the instance number alone: once an
    // instance is freed and taken again, an old handle names the new object.
    if (!data || handle == PHYSOBJ_HANDLE_NONE) return nullptr;
    // A handle whose slot or instance lies outside what is loaded names
    // nothing.
    const u32 slot = PhysObjHandleSlot(handle), index = PhysObjHandleInstance(handle);
    if (slot >= data->types.count) return nullptr;
    const PhysObjPool& pool = data->pools[slot];
    if (!pool.instances || index >= pool.capacity) return nullptr;
    return &pool.instances[index];
}

bool PhysMan::IsInUse(PhysManData* data, PhysObjHandle handle) {
    const PhysObjInstance* i = GetInstance(data, handle);
    return i && i->InUse();
}

PhysObj* PhysMan::ObjectOf(PhysManData* data, PhysObjHandle handle) {
    PhysObjInstance* i = GetInstance(data, handle);
    // The strict form of the lookup: the instance must be in use and have both its block and its
    // body, so callers may use the object's body without a further test.
    return i && i->InUse() && i->block && i->body ? &i->block->obj : nullptr;
}

bool PhysMan::IsReleased(PhysManData* data, PhysObjHandle handle) {
    const PhysObj* o = ObjectOf(data, handle);
    return o && o->IsReleased();
}

void PhysMan::Release(PhysManData* data, PhysObjHandle handle) {
    PhysObjInstance* inst = GetInstance(data, handle);
    // A second release of the same handle stops here while the instance is free, so the pool count
    // is not lowered twice.
    if (!inst || !inst->InUse()) return;
    PhysObjPool& pool = data->pools[PhysObjHandleSlot(handle)];
    if (pool.used) --pool.used;
    FreeInstance(data, inst);
}

void PhysMan::ReleaseUnlessMoved(PhysManData* data, PhysObjHandle handle) {
    const PhysObj* o = ObjectOf(data, handle);
    // An object that has been released or is in a creature's hands stays in the world when its
    // area lets go of it; UpdateActive deals with a released one later.
    if (o && !o->IsReleased() && !o->IsHeld()) Release(data, handle);
}

void PhysMan::RemoveInstance(PhysManData* data, PhysObjInstance* inst) {
    if (!data || !inst || !inst->InUse()) return;
    const PhysObjHandle h = inst->handle;
    if (inst->Kept()) {
        // The callback runs before the instance is freed, so the object can still be looked up by
        // its handle from inside it.
        if (inst->release) inst->release(h);
    } else if (inst->placement) {
        inst->placement->flags &= (u8)~PHYS_PLACEMENT_PRESENT;  // it will not come back
    }
    Release(data, h);
}

void PhysMan::ReleaseAll(PhysManData* data) {
    if (!data) return;
    // Frees kept objects along with the others and calls no release callbacks. A pool without
    // instances is passed over, which matters because the constructor gets here through ResetAreas
    // before LoadLevelAreas has made the pools.
    for (u32 s = 0; s < data->types.count; ++s) {
        PhysObjPool& pool = data->pools[s];
        for (u32 i = 0; pool.instances && i < pool.capacity; ++i)
            if (pool.instances[i].InUse()) FreeInstance(data, &pool.instances[i]);
        pool.used = 0;
    }
    data->activeCount = 0;
    data->blockCursor = 0;
}

f32 PhysMan::SavedEnergyFraction(PhysManData* data, PhysObjHandle handle) {
    const PhysObj* o = ObjectOf(data, handle);
    if (!o || !o->IgnoresHits()) return 0.0f;
    const PhysObjType* t = data->types.Find(o->type);
    // A type without energy makes the fraction meaningless: a full one.
    return t && t->energy != 0.0f ? o->energy / t->energy : 1.0f;
}

void PhysMan::TypeSize(const PhysManData* data, u32 globalType, VuVec* out) {
    PhysObjTypeSize(data ? &data->types : nullptr, globalType, out);
}

f32 PhysMan::TypeCrossHairOffset(const PhysManData* data, u32 globalType) {
    return PhysObjTypeCrossHairOffset(data ? &data->types : nullptr, globalType);
}

// ---- the module ---------------------------------------------------------------------

PhysMan::PhysMan(u8** cursor, u8** end) {
    type = QL_PHYSOBJ;
    g_physMan = this;
    // The data lives in the level's memory, taken at the cursor, which is why the destructor
    // clears the pointers and deletes nothing.
    void* block = LevelHeapAllocAt(cursor, end ? *end : nullptr, sizeof(PhysManData), true);
    if (block) {
        data = new (block) PhysManData{};
        g_physManData = data;
        g_physObjTypes = &data->types;
    } else {
        VX_WARNING("PhysMan: no room for its data in the level's memory");
    }
    graceTimer = PHYSMAN_GRACE_TIME;
    if (data && cursor && end) {
        const bool rebuild = (g_gameState.physObjBuildFlags & kBuildOption) != 0;
        if (rebuild) {
            BuildPhysObjAreas(&areaSet, &data->types, cursor, *end);
        } else {
            // The types first: the cache is checked against them.
            ReadPhysObjTypes(&data->types, cursor, *end);
            if (ReadPhysObjCache(&areaSet, &data->types, cursor, *end) != PHYS_CACHE_READ) {
                BuildPhysObjAreas(&areaSet, &data->types, cursor, *end);
                const u32 need = PhysObjCacheImageSize(&areaSet);
                // The cache image is put together in the last bytes of the free range and the
                // cursor is not moved, so it takes no level memory for good. With 1000 bytes free
                // and an image of 300 it is built in the top 300; if the image does not fit below
                // the end, the cache is not written.
                if (*end - *cursor > (s64)need) WritePhysObjCache(&areaSet, &data->types, *end - need, need);
            }
        }
    }
    areaCount = areaSet.areaCount;
    // An eighth of the areas, rounded up, so a full sweep takes eight frames at most. 20 areas
    // make 3 a frame and a sweep of 7 frames; no areas make 0, which SweepAreas tests for.
    areasPerFrame = (areaCount + 7) / 8;
    QueueClear();
    ResetAreas(0);
    if (g_physDebris) {
        g_physDebris->Reset();
        g_physDebris->InitKinds();
    }
    skipFlags |= PHYSMAN_FLAG;
}

PhysMan::~PhysMan() {
    // The globals are cleared only while they still point at this manager, so one built before
    // this one is destroyed keeps its own.
    if (g_physMan == this) g_physMan = nullptr;
    if (g_physManData == data) {
        g_physManData = nullptr;
        g_physObjTypes = nullptr;
    }
}

void PhysManRegister() {
    ThingFactoryRegister(MODULE_PHYSMAN, sizeof(PhysMan), [](void* memory, u8** cursor, u8** end, u32) -> thing* {
        return new (memory) PhysMan(cursor, end);
    });
}

PhysArea* PhysMan::AreaOfIndex(u32 index) const {
    return (s32)index < areaSet.areaCount ? &areaSet.areas[index] : nullptr;
}

void PhysMan::QueueClear() {
    for (int i = 0; i < PHYSMAN_SPAWN_QUEUE; ++i) {
        queueDistances[i] = PHYSMAN_QUEUE_FAR;
        queueIds[i] = PHYSMAN_QUEUE_EMPTY;
    }
    // With every distance equal, any slot can stand as the worst one; 0 will do.
    queueWorst = 0;
}

bool PhysMan::QueueOffer(f32 d2, u32 id) {
    // Keeps the nearest candidates in no order and remembers which slot holds the farthest. With
    // 4, 25 and 9 held, an offer of 16 replaces the 25 and becomes the new worst; an offer of 30
    // is refused. Distances are squared.
    if (!(d2 < queueDistances[queueWorst])) return false;
    queueDistances[queueWorst] = d2;
    queueIds[queueWorst] = id;
    for (int i = 0; i < PHYSMAN_SPAWN_QUEUE; ++i)
        if (queueDistances[i] > queueDistances[queueWorst]) queueWorst = i;
    return true;
}

PhysObjHandle PhysMan::SpawnPlacement(PhysPlacement* p, PhysArea* area) {
    VuMtx m;
    PhysPlacementMatrix(area, p, &m);
    const PhysObjHandle h = PhysObjHandleSpawn(data, p->type, &m, p);
    // On failure the placement stays unspawned and present, so DrawPlacements goes on drawing it
    // and tries again while it is in range. Callers can test the flag instead of the handle.
    if (h != PHYSOBJ_HANDLE_NONE) {
        p->handle = h;
        p->flags |= PHYS_PLACEMENT_SPAWNED;
    } else {
        p->flags &= (u8)~PHYS_PLACEMENT_SPAWNED;
    }
    return h;
}

void PhysMan::PlacementMatrix(const PhysPlacement* p, const PhysArea* area, VuMtx* out) const {
    if (!p || !area || !out) return;
    // A spawned object may have been pushed about, so its body's transform is used; if the object
    // is gone, the placement's own matrix stands in.
    if (p->flags & PHYS_PLACEMENT_SPAWNED) {
        const PhysObj* o = ObjectOf(data, p->handle);
        if (o) {
            *out = o->body->GetTransform();
            return;
        }
    }
    PhysPlacementMatrix(area, p, out);
}

void PhysMan::ResetAreas(int keepPlaced) {
    if (g_physDebris) {
        g_physDebris->Reset();
        g_physDebris->Clear();
    }
    QueueClear();
    graceTimer = PHYSMAN_GRACE_TIME;
    areaCursor = 0;
    for (u32& w : activity) w = 0;
    for (s32 i = 0; i < areaSet.areaCount; ++i) {
        PhysArea& a = areaSet.areas[i];
        if (!AreaLive(a)) continue;
        a.state = PHYS_AREA_STEADY;
        a.releaseGroup = a.releaseObject = 0;
        for (s32 g = 0; g < a.groupCount; ++g) {
            PhysObjGroup* grp = a.groups[g];
            if (!grp || grp->kind != PHYS_GROUP_PLACED) continue;
            for (s16 k = 0; k < grp->count; ++k) {
                PhysPlacement& p = grp->placements[k];
                if (keepPlaced) {
                    // With keepPlaced set, only this one type is put back and the rest keep their
                    // state. Without it, every placement in a live area returns to full, and
                    // ReleaseAll at the end frees the objects they had.
                    if (p.type != PHYSOBJ_TYPE_RESPAWN_ON_RESET) continue;
                    if ((p.flags & PHYS_PLACEMENT_SPAWNED) && (p.flags & PHYS_PLACEMENT_PRESENT)) Release(data, p.handle);
                    p.handle = PHYSOBJ_HANDLE_NONE;
                }
                // Only the skin bits survive. Setting the present flag brings back what was moved
                // or destroyed, and dropping the spawned flag lets the placement be drawn and
                // spawned anew.
                p.flags = (u8)((p.flags & PHYS_PLACEMENT_SKIN) | PHYS_PLACEMENT_PRESENT);
                p.savedFraction = PHYS_FRACTION_FULL;
            }
        }
    }
    if (!keepPlaced) ReleaseAll(data);
}

// ---- the frame --------------------------------------------------------------------

void PhysMan::Process(ThingContext*, VxPad**) {
    if (g_physDebris) g_physDebris->Process();
    if (!data) return;
    // The nearest candidates of the last frame.
    for (int i = 0; i < PHYSMAN_SPAWN_QUEUE; ++i) {
        // An id holds the placement's number within its area in the high 16 bits and the area's
        // index in the low 16: placement 5 of area 3 is 0x00050003.
        const u32 id = queueIds[i];
        if (id == PHYSMAN_QUEUE_EMPTY) continue;
        PhysArea* area = AreaOfIndex(id & 0xFFFF);
        PhysPlacement* p = area ? PhysAreaPlacement(area, id >> 16) : nullptr;
        // Tested again because the offer dates from the last Draw: a claim or a reset may have
        // taken or spawned the placement since.
        if (p && (p->flags & PHYS_PLACEMENT_PRESENT) && !(p->flags & PHYS_PLACEMENT_SPAWNED)) SpawnPlacement(p, area);
    }
    SweepAreas();
}

void PhysMan::SweepAreas() {
    if (areaCount <= 0 || areasPerFrame <= 0) return;
    // Two lists take turns. A new sweep turns the one just filled into the one DrawPlacements
    // reads and empties the other. With the selector at 0, list 1 is filled; at the next sweep it
    // becomes 1, so list 1 is drawn and list 0 filled. The drawing thus sees a finished list
    // rather than one half built.
    if (areaCursor == 0) {
        ++listSelector;
        listCounts[(listSelector + 1) & 1] = 0;
    }
    const s32 fill = (s32)((listSelector + 1) & 1);
    const VuVec eye = CameraPosition();
    const f32 scale = LevelDrawRangeScale();
    s32 budget = PHYSMAN_RELEASE_BUDGET;
    const s32 last = areaCursor + areasPerFrame < areaCount ? areaCursor + areasPerFrame : areaCount;
    for (s32 i = areaCursor; i < last; ++i) {
        PhysArea& a = areaSet.areas[i];
        if (!AreaLive(a)) continue;
        // Height is left out, so flying high above an area does not make it leave.
        const f32 dx = a.centre.x - eye.x, dz = a.centre.z - eye.z;
        const f32 h = dx * dx + dz * dz;
        const f32 r2 = a.radius * a.radius;
        // The squares are added, not the distances: for a radius of 100 and a scale of 1 the limit
        // is the root of 10000 + 40000, about 224 units from the centre. A full list drops further
        // areas until the next sweep.
        if (h < scale * (r2 + kListRangeSq) && listCounts[fill] < PHYSMAN_AREA_LIST_MAX)
            lists[fill][listCounts[fill]++] = &a;
        const bool in = h < scale * (r2 + kActiveRangeSq);
        // One bit an area, 32 to a word: area 37 is bit 5 of word 1.
        const u32 bit = 1u << (i & 31);
        const bool was = (activity[i >> 5] & bit) != 0;
        // The state changes only on crossing the limit. Entering also cancels a release that was
        // under way and rewinds its position, so placements not yet let go stay spawned.
        if (in && !was) {
            activity[i >> 5] |= bit;
            a.state = PHYS_AREA_ENTERED;
            a.releaseGroup = a.releaseObject = 0;
        } else if (!in && was) {
            activity[i >> 5] &= ~bit;
            a.state = PHYS_AREA_LEFT;
            a.releaseGroup = a.releaseObject = 0;
        }
    }
    // The areas of this frame's slice share one budget. An area that does not finish keeps its
    // left state and its position, and goes on when the sweep next comes round to it.
    for (s32 i = areaCursor; i < last && budget > 0; ++i)
        if (areaSet.areas[i].state == PHYS_AREA_LEFT) ReleaseArea(&areaSet.areas[i], &budget);
    areaCursor += areasPerFrame;
    if (areaCursor >= areaCount) areaCursor = 0;
}

void PhysMan::ReleaseArea(PhysArea* area, s32* budget) {
    if (!area || !budget || !AreaLive(*area)) return;
    // Goes on from where the last call ran out of budget. The object number is set back to 0 with
    // each step to the next group, skipped groups included.
    for (; area->releaseGroup < (u32)area->groupCount; ++area->releaseGroup, area->releaseObject = 0) {
        PhysObjGroup* g = area->groups[area->releaseGroup];
        if (!g || g->kind != PHYS_GROUP_PLACED) continue;
        for (; area->releaseObject < (u32)g->count; ++area->releaseObject) {
            PhysPlacement& p = g->placements[area->releaseObject];
            if (!(p.flags & PHYS_PLACEMENT_PRESENT) || !(p.flags & PHYS_PLACEMENT_SPAWNED)) continue;
            if (IsMarkerType(p.type)) {
                p.savedFraction = PHYS_FRACTION_FULL;
            } else if (IsReleased(data, p.handle)) {
                p.flags &= (u8)~PHYS_PLACEMENT_PRESENT;  // moved, thrown or destroyed: gone for good
            } else {
                // Stored as a byte: a fraction of 0.5 gives 127.5 and is kept as 127. The limits
                // cover energies below zero or above the type's own.
                const f32 f = SavedEnergyFraction(data, p.handle) * 255.0f;
                p.savedFraction = (u8)(f > 255.0f ? 255.0f : (f > 0.0f ? f : 0.0f));
            }
            // A released or held object lives on in the world, yet the spawned flag is cleared
            // either way, since the area no longer follows it.
            ReleaseUnlessMoved(data, p.handle);
            p.flags &= (u8)~PHYS_PLACEMENT_SPAWNED;
            // Only spawned placements use up budget; the ones skipped above are free.
            if (--*budget <= 0) {
                // The return jumps over the loop's own step, so it is taken by hand and the next
                // call starts at the following object.
                ++area->releaseObject;
                return;
            }
        }
    }
    area->state = PHYS_AREA_STEADY;
}

void PhysMan::Draw() {
    // The order keeps a placement from being drawn twice or not at all. Live objects are drawn
    // first; DrawPlacements then draws the unspawned ones and may spawn some after drawing them,
    // and those are first drawn as live objects in the next frame. The queue is emptied in between
    // because Process has already used last frame's offers.
    UpdateActive();
    if (g_physDebris) g_physDebris->Draw();
    QueueClear();
    DrawPlacements();
}

void PhysMan::DrawPlacements() {
    if (!data) return;
    const s32 list = (s32)(listSelector & 1);
    const VuVec eye = CameraPosition();
    const f32 scale = LevelDrawRangeScale();
    const bool faded = FullyFadedOut();
    const bool shadows = LevelStateShadowMapsOn();
    const f32 shadowRange2 = LevelObjectShadowRange() * LevelObjectShadowRange();
    for (s32 l = 0; l < listCounts[list]; ++l) {
        PhysArea* area = lists[list][l];
        if (!area || !AreaLive(*area)) continue;
        if (VxCameraSphereCulled(&area->centre, area->radius + kAreaViewMargin, nullptr)) continue;
        const u32 areaIndex = (u32)(area - areaSet.areas);
        u32 index = 0;
        for (s32 g = 0; g < area->groupCount; ++g) {
            PhysObjGroup* grp = area->groups[g];
            if (!grp || grp->kind != PHYS_GROUP_PLACED) continue;
            // The number runs on through all the placed groups of the area and also counts the
            // placements skipped below. It goes into the queue id and is what Process looks the
            // placement up by, so the two ways of counting must agree.
            for (s16 k = 0; k < grp->count; ++k, ++index) {
                PhysPlacement& p = grp->placements[k];
                // Spawned ones are drawn by UpdateActive through their bodies. Markers are neither
                // drawn nor spawned from here.
                if (!(p.flags & PHYS_PLACEMENT_PRESENT) || (p.flags & PHYS_PLACEMENT_SPAWNED) || IsMarkerType(p.type))
                    continue;
                const PhysObjType* t = data->types.Find(p.type);
                if (!t || !t->models.GetFirst()) continue;
                const VuVec at = PhysPlacementPosition(area, &p);
                VxVec sphereCentre;
                f32 sphereRadius = 0.0f;
                if (!t->models.FirstBoundingSphere(&sphereCentre, &sphereRadius)) sphereRadius = t->halfSize.Length();
                if (VxOccluderTestSphere(&at, sphereRadius)) continue;
                // Types with the no-height flag are measured on the ground plane alone, for the
                // draw distance and for the spawn range below alike.
                const f32 dx = at.x - eye.x, dy = (t->flags & PHYSOBJTYPE_NO_HEIGHT_CHECK) ? 0.0f : at.y - eye.y,
                          dz = at.z - eye.z;
                const f32 d2 = dx * dx + dy * dy + dz * dz;
                if (!(d2 < scale * t->drawDistance * t->drawDistance)) continue;
                {
                    // The inner block ends the skin remap right after the draw, before anything is
                    // spawned.
                    SkinScope skin(p.flags);
                    VuMtx m;
                    PhysPlacementMatrix(area, &p, &m);
                    // Near enough, it casts into the shadow maps its box
                    // touches (the type's size round it when the model has none).
                    u32 casts = 0;
                    if (shadows && d2 < shadowRange2) {
                        VxVec lo, hi;
                        if (!t->models.FirstWorldBox(&m, &lo, &hi)) {
                            const f32 r = t->halfSize.Length();
                            lo = VxVec{at.x - r, at.y - r, at.z - r};
                            hi = VxVec{at.x + r, at.y + r, at.z + r};
                        }
                        casts = ShadowFrustumTestBox(&lo, &hi);
                    }
                    if (casts) ShadowFrustumDrawMask(casts);
                    t->models.DrawFirst(&m);
                    if (casts) ShadowFrustumDrawMask(0);
                }
                if (d2 < PHYSMAN_SPAWN_RANGE_SQ) {
                    // Behind a full fade or during the grace period everything in range is spawned
                    // at once. Otherwise the spawns are spread out: the nearest few wait in the
                    // queue for the next Process.
                    if (faded || graceTimer > 0.0f)
                        SpawnPlacement(&p, area);
                    else
                        QueueOffer(d2, (index << 16) | areaIndex);
                }
                // The more placed objects are in view, the sooner the grace
                // period ends.
                if (graceTimer > 0.0f) graceTimer -= GameFrameTime;
            }
        }
    }
}

void PhysMan::UpdateActive() {
    if (!data) return;
    // A pause stops the timers below while the drawing goes on.
    const s32 ticks = LevelStateIsPaused() ? 0 : FrameTime256;
    const bool shadows = LevelStateShadowMapsOn();
    // Walked from the end: removing an instance moves the last one into
    // its place.
    for (s32 i = (s32)data->activeCount - 1; i >= 0; --i) {
        // The explosion hook or a release callback may free other objects too, which can leave the
        // index past the end of the shortened list.
        if (i >= (s32)data->activeCount) continue;
        PhysObjInstance* inst = data->active[i];
        if (!inst || !inst->InUse() || !inst->block || !inst->body) continue;
        const PhysObjType& t = data->types.slots[inst->typeSlot];
        PhysObj& obj = inst->block->obj;
        RigidBody* body = inst->body;
        const VuVec at = BodyPosition(body);
        const f32 range = (obj.flags1 & PHYSOBJ_F1_DRAW_FAR) ? PHYSMAN_DRAW_FAR : t.drawDistance;
        bool visible = g_gameState.SphereInView(&at, obj.radius, 0.0f, range) && !VxOccluderTestSphere(&at, obj.radius);
        // One that casts into the shadow maps is drawn for them too.
        const u32 casts = shadows ? ShadowFrustumTestBody(body) : 0;
        if (casts) visible = true;
        if (visible) {
            if (casts) ShadowFrustumDrawMask(casts);
            const bool flash = obj.activeTimer > 0;
            // The timer counts ticks and is turned into seconds for the flash; the highlight bits
            // of flags3 pick its colour.
            if (flash)
                AmbientFlashBegin((f32)obj.activeTimer / PHYSOBJ_TICKS_PER_SECOND,
                                  g_physObjHighlightColours[(obj.flags3 & PHYSOBJ_F3_HIGHLIGHT) >> 4]);
            {
                // A kept object no longer belongs to a placement, so it is drawn without a
                // placement's skin.
                SkinScope skin(!inst->Kept() && inst->placement ? inst->placement->flags : 0);
                VuMtx m = body->GetTransform();
                // The model is given the share of energy left, such as 0.25 for 50 of 200; a type
                // without maximum energy gives 0 and avoids the division.
                DrawModelAt(t, &m, obj.maxEnergy != 0 ? obj.energy / (f32)obj.maxEnergy : 0.0f);
            }
            if (casts) ShadowFrustumDrawMask(0);
            if (flash) AmbientFlashEnd();
        }
        // What follows is for released objects. One still in its place is left alone here and goes
        // when its area is released.
        if (!obj.IsReleased()) continue;
        if (!visible && !obj.IsHeld()) {
            // The play state's frame-load factor: a slow frame takes objects
            // out of sight away sooner.
            obj.removalTimer = RunDownScaled(obj.removalTimer, (f32)ticks * g_gameState.loadFactor);
            // A removal time of 0 or less means the object is not taken away for being out of
            // sight. The continue below also holds back the detonation, which counts down only
            // while the object is seen or held.
            if (t.removalTime > 0.0f && obj.removalTimer < 0) RemoveInstance(data, inst);
            continue;
        }
        // Being seen or held winds the removal timer back to its full time, so the object must
        // stay out of sight for all of it without a break.
        obj.removalTimer = (s16)(t.removalTime * PHYSOBJ_TICKS_PER_SECOND);
        // The countdown needs energy below zero; an object at exactly 0 is not yet going off.
        if (!(obj.energy < 0.0f)) continue;
        if (obj.detonationTimer > 0) {
            s32 left = (s32)obj.detonationTimer - ticks;
            // A held object is kept one tick short of going off: with 3 ticks left and 8 gone by,
            // it stays at 1 and explodes after it is let go. A countdown that began at 0 does not
            // pass through here and goes off at once.
            if (obj.IsHeld() && left < 1) left = 1;
            obj.detonationTimer = (s16)left;
            if (t.detonateFx != PFX_NONE) PfxEmit(t.detonateFx, kDetonateParticles, &at);
            // The second effect joins the first for the last detonateTime2 seconds of the
            // countdown.
            if (t.detonateFx2 != PFX_NONE && obj.detonationTimer < (s32)(t.detonateTime2 * PHYSOBJ_TICKS_PER_SECOND))
                PfxEmit(t.detonateFx2, kDetonateParticles, &at);
        }
        if (obj.detonationTimer <= 0) {
            // The explosion reads the object's side and effect, so it must come before the
            // removal. Should the hook have removed the object already, RemoveInstance finds it
            // not in use and does nothing.
            if (g_physObjWorld.explodeAt) g_physObjWorld.explodeAt(obj.Side(), &at, obj.destructionEffect);
            RemoveInstance(data, inst);
        }
    }
}

void PhysMan::RegisterTargets() {
    if (!data || !g_gameState.quickCastManager || !g_physObjWorld.quickCastAdd) return;
    for (u16 i = 0; i < data->activeCount; ++i) {
        PhysObjInstance* inst = data->active[i];
        if (!inst || !inst->body || !(inst->body->flags & BODY_IN_SCENE) || !inst->block) continue;
        const PhysObjType& t = data->types.slots[inst->typeSlot];
        const PhysObj& obj = inst->block->obj;
        RigidBody* body = inst->body;
        const VuVec at = BodyPosition(body);
        const u32 f = t.typeFlags;
        // Each object in the scene goes into the general pool; the others depend on its type's
        // flags and its movement, so one object may be listed up to five times.
        g_physObjWorld.quickCastAdd(&at, obj.radius, QC_OBJECTS, kQuickCastKindObject, body, 0);
        if (!(f & PHYSOBJTYPE_NEVERKICK)) g_physObjWorld.quickCastAdd(&at, obj.radius, QC_KICK, kQuickCastKindObject, body, 0);
        if ((f & PHYSOBJTYPE_ALWAYSAVOID) || obj.IsReleased()) {
            // The limit is a squared speed: 0.5 is about 0.71 units a second. Anything faster is
            // also entered as a danger, with two and a half times its radius, so a barrel of
            // radius 1 warns at 2.5.
            if (body->mass && body->mass->linearVelocity.LengthSq() > kAvoidSpeedSq)
                g_physObjWorld.quickCastAdd(&at, obj.radius * kAvoidRadiusScale, QC_DANGER, kQuickCastKindObject, body, 0);
            g_physObjWorld.quickCastAdd(&at, obj.radius, QC_AVOID, kQuickCastKindObject, body, 0);
        }
        if (f & PHYSOBJTYPE_TARGETTABLE)
            g_physObjWorld.quickCastAdd(&at, obj.radius, QC_TARGETS, kQuickCastKindObject, body, kQuickCastTargetFlag);
    }
}

s32 PhysMan::MeleeSweep(const PhysBlast* hit) {
    if (!hit) return 0;
    static RigidBody* near[PHYSMAN_MELEE_BODIES];  // main thread only
    // The query is a coarse one with a least reach of 15; the sum of the two radii decides below.
    // The result is 0 when nothing was met, 1 when only objects already struck were, and 2 when
    // something was pushed or damaged.
    const f32 reach = hit->radius > kMeleeReachMin ? hit->radius : kMeleeReachMin;
    const s32 n = PhysBodiesInRadius(hit->position, reach, near, PHYSMAN_MELEE_BODIES);
    s32 result = 0;
    for (s32 i = 0; i < n; ++i) {
        RigidBody* body = near[i];
        PhysObj* obj = PhysBodyOwner(body);
        if (!body->mass || !obj || obj->IsInert()) continue;
        const VuVec at = BodyPosition(body);
        const f32 sum = obj->radius + hit->radius;
        if (DistSq(at, hit->position) > sum * sum) continue;
        bool already = ((hit->flags & PHYSBLAST_SKIP_THROWN) && obj->IsThrown());
        // PushAttacker below records the attacker, so an object hit on one frame of a swing is not
        // hit again on the next while the entry lasts. Both sides are compared as 16 bits.
        for (u16 a : obj->attackers) already = already || a == (u16)hit->attacker;
        if (already) {
            if (result < 1) result = 1;
            continue;
        }
        VuVec closest = at;
        // Without a geometry nothing touches, so the object gets no push, though the damage below
        // can still reach it.
        const bool touches = body->geom && body->geom->ClosestPoint(hit->position, &closest, sum * sum) < sum * sum;
        if (!(obj->IsKeepPinned() && (body->flags & BODY_FROZEN)) && body != hit->skipImpulse &&
            (obj->kind & hit->impulseMask) && touches) {
            f32 mass = body->mass->GetMass();
            // The held mass sets the size of the push. At force 100, class scale 1 and mass 200
            // the impulse is 100 * 0.025 * 200 * 0.01 = 5 times the hit's velocity. From 100 to
            // 500 the gain in speed is the same whatever the mass; heavier bodies gain less and
            // lighter ones more.
            mass = mass < kMeleeMassMin ? kMeleeMassMin : (mass > kMeleeMassMax ? kMeleeMassMax : mass);
            const VuVec impulse = hit->velocity.Scale(hit->force * kMeleeImpulse * mass * obj->ClassScale() * 0.01f);
            obj->Unpin();
            obj->StartThrowTracking();
            body->mass->ApplyImpulseAtPoint(impulse, closest);
            PhysClampAngularSpeed(body, kMeleeSpinMax);
            result = 2;
        }
        if (body != hit->skipDamage && (obj->kind & hit->damageMask)) {
            obj->TakeHit(hit);
            const bool weapon = hit->impactType >= IMPACT_MELEEWEAPON_MIN && hit->impactType <= IMPACT_MELEEWEAPON_MAX;
            // The latest hit decides: a melee weapon sets the mark and any other impact clears it.
            obj->flags2 = (u8)(weapon ? obj->flags2 | PHYSOBJ_F2_KNOCKED_FLYING : obj->flags2 & ~PHYSOBJ_F2_KNOCKED_FLYING);
            obj->PushAttacker((u16)hit->attacker);
            if ((s16)hit->word > obj->score.unnamed1) obj->score.unnamed1 = (s16)hit->word;
            result = 2;
        }
        body->Wake();
    }
    return result;
}

// ---- claims and spawns for missions ----------------------------------------------------

s32 PhysMan::SpawnFromSpecials(const char* text, s32 capacity, PhysObjHandle* out) {
    if (!text || !out || capacity <= 0) return 0;
    ShellSpecial found[PHYSMAN_SPECIALS_MOST];
    const s32 most = capacity < PHYSMAN_SPECIALS_MOST ? capacity : PHYSMAN_SPECIALS_MOST;
    const s32 n = LevelFindSpecials(found, text, most, 1, false);
    for (s32 i = 0; i < n; ++i) {
        const char* name = SceneObjectName(found[i]);
        const VuMtx* m = SceneObjectMatrix(found[i]);
        // The entry is cleared before the tests, so a special without a name, a matrix or a
        // spawned object still leaves a defined value, and out keeps the order of the specials
        // found.
        out[i] = PHYSOBJ_HANDLE_NONE;
        if (!name || !m) continue;
        const u32 type = PhysAreasTypeFromName(name);
        out[i] = SpawnObject(data, type, m, 1);
        if (PhysObjInstance* inst = GetInstance(data, out[i])) inst->release = MissionRelease;
    }
    return 0;
}

s32 PhysMan::SpawnFromPlacements(const char* name, s32 capacity, PhysObjHandle* out) {
    if (!name || !out || capacity <= 0) return 0;
    char prefix[PLACEMENT_NAME_SIZE + 2];
    std::snprintf(prefix, sizeof prefix, "%s_", name);
    const PlacementRecord* found[kClaimQuery];
    const s32 n = PlacementsFind(prefix, found, capacity < kClaimQuery ? capacity : kClaimQuery);
    s32 made = 0;
    for (s32 i = 0; i < n; ++i) {
        const char* at = VxStrIStr(found[i]->name, prefix);
        if (!at) continue;
        at += VxStrLen(prefix);
        // The type name lies between the prefix and the last underscore. For the name "yard", a
        // record "yard_BARREL_01" gives "BARREL" and so "PHYSOBJTYPE_BARREL". A type name with an
        // underscore of its own needs such an ending, or its last part is cut off.
        const char* last = std::strrchr(at, '_');
        const int len = last ? (int)(last - at) : VxStrLen(at);
        if (len <= 0 || len >= PHYSOBJ_TYPE_NAME_MAX) continue;
        char full[PHYSOBJ_TYPE_PREFIX_LENGTH + PHYSOBJ_TYPE_NAME_MAX];
        std::snprintf(full, sizeof full, "PHYSOBJTYPE_%.*s", len, at);
        const u32 type = PhysObjTypeIndex(full);
        VuMtx m;
        LocatorPlacementMatrix(found[i], &m);
        VuVec size;
        TypeSize(data, type, &size);
        // Raised by half the type's height: a type 2 units tall goes up by 1.
        m.m[13] += size.y * 0.5f;
        const PhysObjHandle h = SpawnObject(data, type, &m, 1);
        if (h == PHYSOBJ_HANDLE_NONE) continue;
        GetInstance(data, h)->release = MissionRelease;
        out[made++] = h;
    }
    return 0;
}

s32 PhysMan::Claim(const SpecialEntry* points, const VxVec* point, f32 radius, bool nearestOnly, RigidBody** bodies,
                   const u16* excluded, s32 excludedCount, s32 capacity, PhysObjHandle* handles,
                   PhysReleaseCallback release) {
    if (!bodies || !handles || capacity <= 0 || !data) return 0;
    PhysPlacementRef refs[kClaimQuery];
    s32 count = 0;
    // A list of points takes precedence over the single point; with neither, nothing is claimed.
    const u32 pointCount = points ? points->pointCount : (point ? 1u : 0u);
    for (u32 i = 0; i < pointCount && count < kClaimQuery; ++i) {
        const VxVec at = points ? *SpecialEntryPoint(points, i) : *point;
        s32 n = PhysObjQueryPlacements(&areaSet, excluded, excludedCount, false, at, radius, refs + count,
                                       kClaimQuery - count);
        if (nearestOnly) PhysObjNearestPlacement(refs + count, &n, at);
        // Circles round neighbouring points can overlap and find the same placement twice. The new
        // results are packed in place behind the ones kept so far; the write position cannot pass
        // the one being read, so no unread result is lost.
        s32 kept = count;
        for (s32 k = 0; k < n; ++k) {
            const PhysPlacementRef candidate = refs[count + k];
            bool duplicate = false;
            for (s32 j = 0; j < kept && !duplicate; ++j) duplicate = refs[j].placement == candidate.placement;
            if (!duplicate) refs[kept++] = candidate;
        }
        count = kept;
    }
    s32 claimed = 0;
    for (s32 i = 0; i < count && claimed < capacity; ++i) {
        PhysPlacement* p = refs[i].placement;
        if ((p->flags & PHYS_PLACEMENT_PRESENT) && !(p->flags & PHYS_PLACEMENT_SPAWNED)) SpawnPlacement(p, refs[i].area);
        // A placement that could not be spawned is passed over without using up a place in the
        // caller's arrays.
        if (!(p->flags & PHYS_PLACEMENT_SPAWNED)) continue;
        PhysObjInstance* inst = GetInstance(data, p->handle);
        if (!inst || !inst->InUse()) continue;
        // The object no longer belongs to its area.
        inst->flags |= PHYSOBJ_INSTANCE_KEPT;
        inst->release = release;
        inst->placement = nullptr;
        // With both flags gone the area no longer draws, spawns or releases this placement. A full
        // ResetAreas makes it present again.
        p->flags &= (u8)~(PHYS_PLACEMENT_PRESENT | PHYS_PLACEMENT_SPAWNED);
        handles[claimed] = inst->handle;
        bodies[claimed] = inst->body;
        ++claimed;
    }
    return claimed;
}

s32 PhysMan::ClaimAtPoints(const SpecialEntry* points, f32 radius, RigidBody** bodies, const u16* excluded,
                           s32 excludedCount, s32 capacity, PhysObjHandle* handles, PhysReleaseCallback release) {
    // Takes the nearest placement to each point, while ClaimAround takes all that the query finds
    // round its one point.
    return Claim(points, nullptr, radius, true, bodies, excluded, excludedCount, capacity, handles, release);
}

s32 PhysMan::ClaimAround(const VxVec& point, f32 radius, RigidBody** bodies, const u16* excluded, s32 excludedCount,
                         s32 capacity, PhysObjHandle* handles, PhysReleaseCallback release) {
    return Claim(nullptr, &point, radius, false, bodies, excluded, excludedCount, capacity, handles, release);
}

s32 PhysMan::ClaimNearest(const SpecialEntry* points, f32 radius, RigidBody** bodies, const u16* excluded,
                          s32 excludedCount, s32 capacity, PhysObjHandle* handles, PhysReleaseCallback release) {
    if (!points || !bodies || !handles || capacity <= 0 || !PhysWorldGet()) return 0;
    s32 claimed = 0;
    for (u32 i = 0; i < points->pointCount && claimed < capacity; ++i) {
        const VxVec* p = SpecialEntryPoint(points, i);
        RigidBody* body = nullptr;
        // Asks the physics world, so unlike Claim it finds only objects already spawned. One body
        // is asked for at each point: if that is not a manager's object or its type is excluded,
        // the point gives nothing.
        if (PhysWorldGet()->FindBodiesNear(VuVec(p->x, p->y, p->z), radius * radius, 1, &body) < 1 || !body) continue;
        PhysObj* obj = PhysBodyOwner(body);
        if (!obj || !obj->instance || !obj->instance->InUse()) continue;
        bool skip = false;
        for (s32 e = 0; e < excludedCount && excluded; ++e) skip = skip || excluded[e] == obj->type;
        if (skip) continue;
        PhysObjInstance* inst = obj->instance;
        inst->flags |= PHYSOBJ_INSTANCE_KEPT;
        inst->release = release;
        inst->placement = nullptr;
        handles[claimed] = inst->handle;
        bodies[claimed] = body;
        ++claimed;
    }
    return claimed;
}

// ---- the level-load job ---------------------------------------------------------------

void LoadLevelAreas(PhysManData* data) {
    // Runs once for the data; the mark is set before the work, so a second call returns at once.
    if (!data || data->areasReady) return;
    data->areasReady = 1;
    u8** cursor = LevelHeapCursorAddress();
    u8* limit = *LevelHeapEndAddress();
    ReadPhysObjTypes(&data->types, cursor, limit);
    // The areas are used for sizing only if they belong to the manager that owns this data.
    const PhysAreaSet* set = g_physMan && g_physMan->data == data ? &g_physMan->areaSet : nullptr;
    static s32 sizes[PHYSOBJ_TYPE_SLOTS];  // the loader's only
    PhysObjPoolSizes(set, &data->types, sizes);
    for (u32 s = 0; s < data->types.count; ++s) {
        s32 n = sizes[s];
        if (n > (s32)PHYSMAN_POOL_MAX) {
            VX_WARNING("PhysMan: type %u wants %d objects at once; its handles name %u", data->types.slots[s].globalType,
                       n, PHYSMAN_POOL_MAX);
            n = (s32)PHYSMAN_POOL_MAX;
        }
        PhysObjPool& pool = data->pools[s];
        // The pool is emptied first and gets its capacity last. A type that needs no objects, or
        // finds no memory, keeps a capacity of 0, and a spawn of it then simply fails.
        pool.capacity = 0;
        pool.used = 0;
        pool.instances = nullptr;
        if (n <= 0) continue;
        void* mem = LevelHeapAllocAt(cursor, limit, (u32)n * (u32)sizeof(PhysObjInstance), true);
        if (!mem) continue;
        pool.instances = static_cast<PhysObjInstance*>(mem);
        for (s32 i = 0; i < n; ++i) new (&pool.instances[i]) PhysObjInstance{};
        pool.capacity = (u16)n;
    }
    // The blocks are shared by all types, so PHYSMAN_BLOCKS limits the live objects as a whole,
    // whatever the pools would hold.
    if (!data->blocks) {
        void* mem = LevelHeapAllocAt(cursor, limit, PHYSMAN_BLOCKS * (u32)sizeof(PhysObjBlock), true);
        if (mem) {
            data->blocks = static_cast<PhysObjBlock*>(mem);
            for (u32 i = 0; i < PHYSMAN_BLOCKS; ++i) new (&data->blocks[i]) PhysObjBlock{};
        }
    }
    data->blockCursor = 0;
    data->activeCount = 0;
    for (PhysObjInstance*& a : data->active) a = nullptr;
    // Template bodies: a body of the world named like a type's model is
    // cloned for every object of the type and never simulated itself.
    if (RigoScene* world = PhysWorldGet()) {
        for (u32 s = 0; s < data->types.count; ++s) {
            PhysObjType& t = data->types.slots[s];
            RigidBody* body = t.modelNames[0] ? world->FindBody(t.modelNames[0]) : nullptr;
            if (!body) continue;
            if (body->mass) {
                if (body->geom) body->geom->Inflate(0.2f);
                body->mass->flags |= 1;
                // A template lighter than 50 takes the mass from the type's record; a heavier one
                // keeps its own.
                if (body->mass->GetMass() < 50.0f) body->mass->SetMass(t.mass);
            }
            // Taken out of the world so that only its clones are simulated. The type keeps the
            // pointer for PhysObjHandleSpawn to clone.
            world->RemoveBody(body);
            t.templateBody = body;
        }
    }
    for (u32 s = 0; s < data->types.count; ++s)
        for (u32 i = 0; i < data->pools[s].capacity; ++i) {
            PhysObjInstance& inst = data->pools[s].instances[i];
            // Set once here and left alone by spawning and freeing; UpdateActive and
            // RegisterTargets use it to get from an instance to its type.
            inst.typeSlot = (u8)s;
            inst.flags = 0;
            inst.placement = nullptr;
            inst.release = nullptr;
            inst.block = nullptr;
            inst.body = nullptr;
        }
    Material& m = data->placeholderMaterial;
    m.friction = 0.5f;
    m.unused2 = 0.1f;
    m.surfaceFlags = 128;
    // Every flag but 0x80 is ignored, and 0x80 is the 128 that the placeholder material was just
    // given.
    KdTerrain::SetIgnoreFlags((u16)~0x80u);
    if (g_levelState.gameFlags.load() & GAME_FLAG_NEXTGEN) SetupAdvertObjects(set, &data->types);
}
