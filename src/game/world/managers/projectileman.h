#pragma once
// ProjectileManager: the level module that owns every flying shot.
//
// A fixed pool of Projectile records (30 a level) flies bullets, missiles,
// bolts, grenades, shells and flames by their ProjectileDef: they home on
// their target at a fixed turn fraction per frame, sweep their path through
// the physics world (straight shots only every other frame, relying on the
// impact they predicted at launch for the static world), bounce or
// ricochet, leave trails and end in their explosion or silently. A full pool
// refuses a shot, but the player's side takes over the non-player shot
// nearest its end. Beside them it ages and steers up to 16 physics shots:
// physics objects a weapon threw as projectiles. A shot keeps who fired it,
// so that a weapon can count its own live shots of a type.
//
// Main thread only (the frame's process and draw passes).
#include "game/shell/thing.h"
#include "game/world/records/physobj.h"
#include "game/world/records/projectiledefs.h"
#include "vx2api/vxmath/vxmtx.h"

constexpr s32 PROJECTILE_RECORDS_DEFAULT = 32;  // for a count of 0
constexpr int PROJECTILE_PHYSICS_SHOTS = 16;
constexpr u32 PROJECTILE_ACTIVE = 0x2;
constexpr u32 PROJECTILE_FLIGHT_PREDICTED = 0x1;
constexpr u32 PROJECTILE_FLIGHT_REACHED = 0x2;
constexpr u32 PROJECTILE_FLIGHT_FLAME = 0x4;
constexpr u32 PROJECTILE_TARGET_VALID = 0x1;
constexpr u32 PROJECTILE_TARGET_CREATURE = 6;
constexpr u32 PROJECTILE_SOUND_BOUNCE = 73;
constexpr u32 PROJECTILE_SOUND_FALLING_MORTAR = 157;
constexpr u32 PROJECTILE_SOUND_ARTILLERY = 159;
constexpr u32 PROJECTILE_PHYSICS_TYPE = 1082;  // the thrown object the physics shots steer

// What a projectile homes on: filled by the target's owner (for a physics
// object by PhysObj::GetMotionRefs). When the watched word changes, the
// target is gone.
struct ProjectileTarget {
    const f32* position;
    const VuVec* velocity;
    const u32* watch;
    PhysObj* object;
    u32 flags;  // bit 0 valid
    u32 spare[2];
    u32 kind;   // 6 a creature
    u32 spare2[2];
};

// A creature's homing target made from its physics object: the body's
// motion references, valid, of kind 6, with the value word the shooter
// gives. False, and *out untouched, when the object has no body.
bool ProjectileCreatureTarget(PhysObj* object, f32 value, ProjectileTarget* out);

struct ProjectileHit {
    bool hit;
    VuVec point;
    VuVec normal;
    RigidBody* body;
};

class ProjectileManager;

struct Projectile {
    ProjectileDef* def;
    ProjectileTarget target;
    VuMtx matrix;
    VuVec direction;
    VuVec predicted;
    VuVec previous;
    VuVec spin;
    VuVec aim;
    u32 side;
    u32 watch;
    s32 effect;  // a VFX instance that follows it, -1 none
    u32 state;   // bit 1 active, bits 2 and up the type
    f32 gravity, lockSpeed;
    f32 speed, startSpeed, peakSpeed;
    f32 life, initialLife;
    f32 untested;
    f32 homing;
    f32 overshoot;
    u32 flight;
    u32 index;
    f32 launchTime;
    f32 damageScale, impulseScale;
    u16 word;
    f32 flame[9];
    u32 rawRay;
    VuVec side3;  // the overshoot turn's side
    const void* owner;  // who fired it (FireFrom), null none

    u32 Type() const { return state >> 2; }
    bool Active() const { return (state & PROJECTILE_ACTIVE) != 0; }
    void Kill() {
        state &= ~PROJECTILE_ACTIVE;
        life = 0.0f;
    }

    void Launch(u32 type, const VuVec& position, const VuVec& direction, u32 side, const ProjectileTarget* target,
                f32 damageScale, f32 impulseScale, const VuVec* shooterVelocity, const VuVec* aim, f32 flightTime,
                f32 landingMin, f32 landingRange, f32 speedScale);
    void PredictImpact();
    void Update(ProjectileManager* manager, f32 f);
    void Accelerate(f32 f);
    void Orient();
    ProjectileHit Sweep(const ProjectileManager* manager, f32 length, bool full);
    bool Ricochet(ProjectileHit* hit);
    void Bounce(const VuVec& normal, f32 factor);
    void Home(f32 f);
    void MortarStep(ProjectileManager* manager, f32 f);
    void FlameStep(ProjectileManager* manager, f32 f);
    void Detonate(ProjectileManager* manager, const ProjectileHit* hit);
    // The frame's end: life runs down, then it detonates (its life over with
    // ExplodeWhenDead, a hit with DetonateOnImpact, the predicted impact
    // reached) or, its life over or hit, ends silently.
    void EndOfFrame(ProjectileManager* manager, f32 f, const ProjectileHit* hit);
    void EmitTrail(const ProjectileManager* manager, const VuVec& at, u32 trail, s32 rate);
    void SetTarget(const ProjectileTarget* target);
    void SetHoming(f32 rate) { homing = rate; }
    void StopHoming();
    void SetLife(f32 seconds);
    void Draw(bool paused);
    // The hit object's creature, when it is one of another side than the
    // projectile's, takes the hit.
    void HitCreature(const ProjectileHit& hit) const;
};

struct PhysicsShot {
    PhysObjHandle handle;
    u32 type;
    f32 age;
    f32 overtime;
    u32 flags;  // bit 0 used, 1 life over, 2 has target, 3 older than 1 s
    ProjectileTarget target;
    u32 watch;
    u32 ownerA, ownerB;
    const ProjectileDef* def;
};

class ProjectileManager : public thing {
public:
    explicit ProjectileManager(s32 count, u8** cursor, u8** end);
    ~ProjectileManager() override;
    void Process(ThingContext* context, VxPad** pads) override;
    void Draw() override;
    void Reset() override;

    Projectile* Fire(u32 type, const VuVec& position, const VuVec& direction, u32 side, const ProjectileTarget* target,
                     f32 damageScale, f32 impulseScale, const VuVec* shooterVelocity, const VuVec* aim, f32 flightTime,
                     f32 landingMin, f32 landingRange);
    Projectile* FireFrom(u32 type, VuVec* position, const VuVec& direction, u32 side, const ProjectileTarget* target,
                         f32 damageScale, f32 impulseScale, const VuVec* shooterVelocity, const VuVec* aim, u32 spare,
                         f32 speed, const void* owner = nullptr);
    Projectile* FireFallingMortar(const VuVec& start, const VuVec& aim, u32 side, f32 damageScale, f32 impulseScale);
    Projectile* TakeOldest();
    bool AddPhysicsShot(PhysObjHandle handle, u32 type, const ProjectileTarget* target, u32 ownerA, u32 ownerB,
                        const ProjectileDef* def);
    void RemovePhysicsShot(PhysObjHandle handle);
    s32 CountPhysicsShots(u32 ownerA, u32 ownerB) const;
    // A spawned physics object taken on as a physics shot of a projectile
    // type for its owner (the owner's address in the two owner words);
    // false when no slot is free.
    bool AdoptPhysObj(PhysObjHandle handle, u32 type, const void* owner, const ProjectileTarget* target);
    // A physics object of a physics type's object type thrown from a launch
    // matrix (the definition's launch speeds along its rows, its spin, its
    // sound at the start) and adopted as a shot; the object is kept, and
    // leaves its slot when it is removed. 0 when none was made.
    u32 LaunchPhysical(u32 type, const VuMtx& matrix, const void* owner, const ProjectileTarget* target);
    // The live shots of a type an owner fired: flying projectiles and
    // physics shots.
    s32 CountLive(u32 type, const void* owner) const;
    void SteerPhysicsShot(PhysicsShot* shot, RigidBody* body);
    void ProcessPhysicsShots(f32 f);
    void ProcessAt(f32 f);
    s32 ActiveCount() const;

    s32 count = 0;
    Projectile* pool = nullptr;
    const void* models[PROJECTILE_TYPE_COUNT] = {};
    u8 frameCounter = 0;
    PhysicsShot shots[PROJECTILE_PHYSICS_SHOTS] = {};
    s32 trailEffects[TRAIL_TYPE_COUNT] = {};

private:
    Projectile* FirstFree();
};

extern ProjectileManager* g_projectileManager;

void ProjectileManagerRegister();
// A lock-on target record (the shell's AimTargetRecord) as a projectile's
// target: its position, velocity, id word and object, valid, kind 6 for a
// creature's. Null for none or a record without a position.
const ProjectileTarget* ProjectileTargetOfAim(const void* aimRecord, ProjectileTarget* out);

// A definition's model found by its name in the level's scene, else in the
// effects scene, unless its handle still names a model.
void ProjectileResolveModel(ProjectileDef* def);
// ProjectileResolveModel of every definition.
void ProjectileResolveModels(ProjectileManager* manager);
// A grey marker on the static world's ground under a point (size across x
// and z, down by height), faded by the camera's distance between near and
// far; the triangles drawn (0 when faded out or nothing lies there).
s32 DrawGroundMarker(const VuVec& point, f32 height, const VuVec& size, f32 alpha, f32 nearDistance, f32 farDistance);
