#pragma once
// PhysDebris: the burning pieces thrown off wrecks and damaged buildings,
// the physics-object manager's own small manager, and one concept with it in
// two files (physman.h): the manager runs its passes and it spawns its pieces
// as kept objects of the manager.
//
// Requests go into a ring of 64 (a full ring overwrites the oldest); up to
// eight are spawned a frame, each as one of the piece kinds a request allows,
// whichever type spawns first. At most 128 pieces live; a new one past that
// evicts an old one that has burnt out, not held, far from the view. A piece
// ignores the level's dynamic bodies for half a second (collision group 7),
// then collides as any object (group 3); it shows fire, then smoke, for a
// few seconds.
#include "game/world/records/physobj.h"
#include "vx2api/vxcore/vxtypes.h"
#include "vx2api/vxmath/vxmtx.h"

class RigidBody;

constexpr int PHYSDEBRIS_PIECES = 128;
constexpr int PHYSDEBRIS_REQUESTS = 64;
constexpr int PHYSDEBRIS_KINDS = 24;
constexpr int PHYSDEBRIS_SPAWNS_PER_FRAME = 8;
constexpr f32 PHYSDEBRIS_FIRE_LIMIT = -1.0f;
constexpr f32 PHYSDEBRIS_SMOKE_LIMIT = -3.0f;
constexpr f32 PHYSDEBRIS_START_TIMER = 0.5f;
constexpr u8 PHYSDEBRIS_QUEUED = 0x10;
constexpr s32 PHYSDEBRIS_GROUP_FLYING = 7;
constexpr s32 PHYSDEBRIS_GROUP_LANDED = 3;

struct PhysDebrisPiece {
    RigidBody* body;
    PhysObjHandle handle;
    u16 kind;
    f32 timer;  // seconds
};

struct PhysDebrisRequest {
    VuVec position;
    VuVec velocity;
    VxVec spin;
    u8 kind;
    u8 flags;  // PHYSDEBRIS_QUEUED in the high nibble, the kind mask in the low
};

struct PhysDebrisKind {
    u32 type;   // global physics-object type
    s32 fire;   // particle effect ids, -1 none
    s32 smoke;
    f32 fireLimit;
    f32 smokeLimit;
};

// What a damaged building side gives its debris: the building's half size
// scaled by the instance, the low nibble of its type's class byte and
// whether the instance still has its scene object.
struct BuildingDebrisSource {
    VuVec halfSize;
    u8 materialClass;
    u8 hasSceneObject;
};

class PhysDebris {
public:
    u32 ringCursor;
    u32 usedBits[PHYSDEBRIS_PIECES / 32];
    u32 usedCount;
    PhysDebrisPiece pieces[PHYSDEBRIS_PIECES];
    u32 requestCursor;
    PhysDebrisRequest requests[PHYSDEBRIS_REQUESTS];
    PhysDebrisKind kinds[PHYSDEBRIS_KINDS];
    u32 kindCount;
    u32 pendingSound;
    u32 pendingLevel;  // 0 none; a higher level replaces a lower one
    VuVec pendingPosition;

    void Reset();
    // The piece kinds: types 1061 to 1076, then 1080, 1080, 1081, each with
    // the particle effects "BitFire1" and "BitSmoke1".
    void InitKinds();
    // count pieces around a body, their kinds from the list.
    void Queue(RigidBody* body, f32 spread, const u8* kindList, s32 count);
    void Process();
    void Draw();
    void Clear();
    static void OnRelease(PhysObjHandle handle);

    // A request into the next ring slot.
    void Push(const VuVec& position, const VuVec& velocity, const VxVec& spin, u8 kind, u8 mask);

private:
    void Spawn(PhysDebrisRequest* request);
    s32 Evict();
};

// The manager's debris (the one object), null before it exists.
extern PhysDebris* g_physDebris;

// The debris pieces and the pending sound of one damaged or destroyed side
// of a building section: kind 1 a sound only, 2 glass, 3 and 4 pieces of the
// building's material; M the side's matrix, angle its facing.
void BuildingSpawnDebris(PhysDebris* debris, const BuildingDebrisSource& building, const VuMtx& M, VxAngle angle, int kind);
