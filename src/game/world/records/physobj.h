#pragma once
// PhysObj: what can be hit.
//
// Every simulated thing that can be hit, pushed, damaged or scored carries
// one PhysObj: the free physics objects of a level (crates, barrels, lamp
// posts, debris), the robots and drones, and every vehicle. The record is
// the user record of exactly one rigid body: the body's user word points at
// it (PhysBodyOwner) and the record points back at the body. It is embedded
// in its owner (a creature, a vehicle, an object block of the physics-object
// manager) and is plain data: no constructor, no allocation of its own. A
// record that was never reset must not be used: its owner holds it
// value-initialised (PhysObj record{}) or in cleared memory, Init binds it to
// its body and Reset puts a used one back.
//
// What it holds:
// - energy, its ceiling and the damage of this frame; below 0.0 the object
//   is destroyed. Energy never goes below -0.0001 (SetEnergy), and a record
//   marked cannot-die is put back to 1.0 instead.
// - its kind, which is also the hit mask blasts test: 2 plain body (level
//   scenery, aircraft), 4 creature, 8 a robot's vehicle form, 16 a ground
//   vehicle, 32 an object of the physics-object manager.
// - the side it plays for (flags 0 bits 2-3) and which sides may hurt it
//   (flags 2 bits 2-4).
// - its pin state: a placed object is frozen in place until it has taken
//   its pin count of damage (Unpin), then it is released (flags 0 bit 6).
// - this frame's contacts (at most four, in a list from a shared pool of
//   128 emptied once a frame), impact speeds and the hit point; Update plays
//   the impact sound and the sparks from them and EndFrame clears them.
// - score values, the twelve damage scales (ImpactScalars), the attackers of
//   its last four hits, timers in ticks of 1/256 s.
//
// Hits: every damage source fills a PhysBlast and calls TakeHit, which
// scales the impact type's damage by the record's scale for that class,
// takes the energy (or, for a record owned by a creature, hands the damage
// to the creature's own handling through the owner row of its kind,
// physobjowner.h), unpins, pays points and marks the object destroyed. The
// owners read the result from the record and run their own wreck, section
// or death sequences. PhysBlast (physblast.h) is one concept with this
// record: a blast applies itself through the records it finds.
//
// Handles: the physics-object manager names the objects it spawned by a
// PhysObjHandle, high byte the loaded type slot, low byte the instance in
// that type's pool; 0xFFFF none. Records of creatures and vehicles keep
// 0xFFFF.
//
// Main thread only: the frame's passes and the physics step's callbacks.
#include "game/shell/scorepoints.h"
#include "game/world/records/impactscalars.h"
#include "vx2api/vxcore/vxtypes.h"
#include "vx2api/vxmath/vxvec.h"

class Creature;
class RigidBody;
class Joint;
class DDVehicle;
struct PhysBlast;
struct PhysObjInstance;
struct PhysObj;

typedef u16 PhysObjHandle;
constexpr PhysObjHandle PHYSOBJ_HANDLE_NONE = 0xFFFF;
inline u32 PhysObjHandleSlot(PhysObjHandle h) { return h >> 8; }
inline u32 PhysObjHandleInstance(PhysObjHandle h) { return h & 0xFF; }
inline PhysObjHandle PhysObjHandleMake(u32 slot, u32 instance) { return (PhysObjHandle)((slot << 8) | (instance & 0xFF)); }

// Body kinds (also the hit mask).
constexpr u32 PHYSOBJ_KIND_PLAIN = 2;
constexpr u32 PHYSOBJ_KIND_CREATURE = 4;
constexpr u32 PHYSOBJ_KIND_VEHICLE_FORM = 8;
constexpr u32 PHYSOBJ_KIND_GROUND_VEHICLE = 16;
constexpr u32 PHYSOBJ_KIND_MANAGED = 32;

// Flags 0.
constexpr u8 PHYSOBJ_F0_PICKUP_MODE = 0x03;   // 0 always, 1 never, 2 only when unpinned
constexpr u8 PHYSOBJ_F0_SIDE = 0x0C;          // the side its hits and explosions count for
constexpr u8 PHYSOBJ_F0_SIDE_AFTER = 0x30;    // moved into the side when it is destroyed
constexpr u8 PHYSOBJ_F0_RELEASED = 0x40;      // left its placed state
constexpr u8 PHYSOBJ_F0_IGNORE_HITS = 0x80;
// Flags 1.
constexpr u8 PHYSOBJ_F1_DAMAGED = 0x01;
constexpr u8 PHYSOBJ_F1_HIT_BY_SIDE1 = 0x02;  // this frame
constexpr u8 PHYSOBJ_F1_HELD = 0x04;          // held by a creature
constexpr u8 PHYSOBJ_F1_THROWN = 0x08;        // flying after a creature threw it
constexpr u8 PHYSOBJ_F1_KEEP_PINNED = 0x10;   // nearby impacts and blasts do not unpin it
constexpr u8 PHYSOBJ_F1_DRAW_FAR = 0x20;      // drawn out to 10000
constexpr u8 PHYSOBJ_F1_THROW_TRACKING = 0x40;
constexpr u8 PHYSOBJ_F1_CANNOT_DIE = 0x80;
// Flags 2.
constexpr u8 PHYSOBJ_F2_HOLD_TYPE = 0x03;     // 0 box, 1 pole, 2 small
constexpr u8 PHYSOBJ_F2_HURT_BY_SIDE0 = 0x04;
constexpr u8 PHYSOBJ_F2_HURT_BY_SIDE1 = 0x08;
constexpr u8 PHYSOBJ_F2_HURT_BY_SIDE2 = 0x10;
constexpr u8 PHYSOBJ_F2_HURT_BY_ALL = 0x1C;
constexpr u8 PHYSOBJ_F2_NO_LIFT = 0x20;       // cannot be lifted: the lift hint leaves it
constexpr u8 PHYSOBJ_F2_KNOCKED_FLYING = 0x40;  // by a melee-weapon blow
constexpr u8 PHYSOBJ_F2_INERT = 0x80;         // no update, collision damage, target or push
// Flags 3.
constexpr u8 PHYSOBJ_F3_QUICKCAST = 0x01;     // registers as a quick-cast target every frame
constexpr u8 PHYSOBJ_F3_THROW_SCORING = 0x08;
constexpr u8 PHYSOBJ_F3_HIGHLIGHT = 0x30;     // colour index into g_physObjHighlightColours
constexpr u8 PHYSOBJ_F3_WEIGHT_CLASS = 0xC0;  // response 1.0, 0.75, 0.5, 0.0

constexpr u16 PHYSOBJ_ATTACKER_NONE = 0xFFFF;
constexpr int PHYSOBJ_ATTACKERS = 4;
constexpr s16 PHYSOBJ_DAMAGE_COOLDOWN = 51;   // ticks after a hit
constexpr s16 PHYSOBJ_SOUND_COOLDOWN = 25;    // ticks after an impact sound
constexpr f32 PHYSOBJ_ENERGY_FLOOR = -0.0001f;
constexpr f32 PHYSOBJ_TICKS_PER_SECOND = 256.0f;
constexpr u32 PHYSOBJ_STATE_THROW_SCORING = 0x4000;  // the owner creature's state word
extern const u32 g_physObjHighlightColours[4];

// The contact of a frame as the contact handling records it.
constexpr int PHYSOBJ_CONTACTS = 4;
constexpr int PHYSOBJ_CONTACT_LISTS = 128;
struct PhysContact {
    VxVec position;
    u32 packedNormal;  // x, y, z times 127 as signed bytes in bits 0-7, 8-15, 16-23
    VxVec velocity;    // the other body's point velocity minus this one's
    u32 count;         // the list's count, in the first record only
};
struct PhysContactList {
    PhysContact contacts[PHYSOBJ_CONTACTS];
    u32 Count() const { return contacts[0].count; }
};
// The shared pool: every list goes back at once, after the scene manager's
// pre-step pass.
void PhysContactPoolReset();
u32 PhysContactPoolUsed();
u32 PhysContactPackNormal(const VxVec& normal);
VuVec PhysContactUnpackNormal(u32 packed);

// Two records bound by a joint of the physics world.
constexpr u32 PHYSOBJ_LINK_FIRST = 0;
constexpr u32 PHYSOBJ_LINK_SECOND = 1;
constexpr u32 PHYSOBJ_LINK_FREE = 2;
struct PhysObjLink {
    u32 kind;  // which joint slot holds the joint, or free
    Joint* joints[2];
    PhysObj* objects[2];
};
// Removes and deletes the joint of the kind's slot, unbinds both records and
// frees the link; nothing for null.
void PhysLinkRelease(PhysObjLink* link);

// A contact word: a body, or none.
constexpr uintptr_t PHYSOBJ_CONTACT_NONE = ~(uintptr_t)0;

struct PhysObj {
    VuVec hitPoint;         // the last damaging contact of this frame
    VuVec previousPoint;    // the previous frame's; while throw tracking, the body position
    f32 radius;             // half the diagonal of the shape's bounding box
    f32 energy;
    f32 work[2];            // per-frame values the contact handling fills, cleared every frame
    f32 damageThisFrame;
    f32 throwDistance;
    f32 lastDamage;
    f32 impactSpeedSum;     // of this frame's contacts
    f32 impactSpeedMax;
    u32 kind;               // PHYSOBJ_KIND_
    u32 pinReleaseEffect;   // EFX_ index set off when unpinned; 0 none
    u32 destructionEffect;  // EFX_ index set off when it detonates
    u32 impactSound;        // SFX_ id of its collisions; 217 none
    u32 type;               // global physics-object type; 1087 none
    RigidBody* body;        // not owned
    uintptr_t previousContact;  // body words; PHYSOBJ_CONTACT_NONE none
    uintptr_t contact;
    PhysObjInstance* instance;  // its instance in the physics-object manager; null for other owners
    PhysContactList* contacts;
    Creature* owner;
    DDVehicle* vehicle;     // the vehicle whose record this is
    PhysObjLink* link;
    u32 serial;             // unique object number; 0xFFFFFFFF none, 0 while a creature holds it
    u16 attackers[PHYSOBJ_ATTACKERS];  // newest first
    PhysObjHandle handle;
    s16 removalTimer;       // ticks before an unseen released object goes
    s16 maxEnergy;
    u16 pinCount;           // damage to take before it is unpinned; 0 not pinned
    s16 detonationTimer;    // ticks before a destroyed object explodes; a loose piece's lifetime
    s16 activeTimer;        // ticks it is updated though asleep, and highlighted
    s16 damageCooldown;
    s16 soundCooldown;
    ScorePoints score;      // 0 pickup, 1 destroy, 2 minimum throw distance, 3 point category,
                            // 4 throw scale, 5 attack scale, 6 health
    ImpactScalars scalars;
    u8 flags0;
    u8 flags1;
    u8 flags2;
    u8 flags3;

    // The reset values: counters, timers and links cleared, kind 2, impact
    // sound 217, no type, attackers and handle none, may be hurt by every
    // side, score defaults, all scales 1.0. The points, the body, the serial
    // and the sound cooldown keep their contents.
    void Reset();
    // Reset, then bound to body with kind and impact sound; no serial; the
    // radius from the body. The name is accepted and not kept.
    void Init(RigidBody* body, u32 kind, u32 impactSound, const char* name);
    void UpdateRadius();

    // Energy: below -0.0001 stores -0.0001, above the ceiling the ceiling. In
    // god mode the player creature's own record refuses a lower value.
    void SetEnergy(f32 value);
    void AddEnergy(f32 delta) { SetEnergy(energy + delta); }
    // Energy (unclamped) and its ceiling, the side and side after
    // destruction, and which sides may hurt it: side 1 is immune to side 1,
    // side 2 to side 2, side 0 to nobody, side 3 leaves them. Throw tracking
    // off. The two further words are not read.
    void SetEnergySide(f32 value, u32 side, u32 unused1 = 0, u32 unused2 = 0);
    // The same after copying the scales, when given.
    void SetEnergySideScalars(f32 value, u32 side, const ImpactScalars* scales);
    void SetSide(u32 side);
    void SetSideAfterDestruction(u32 side);
    // Bit 0 of each: side 0, 1, 2 may hurt it. The first word is not read.
    void SetHitSides(u32 unused, u32 side0, u32 side1, u32 side2);
    // Pins it with count damage to take before release (frozen while count
    // is not 0), the release effect and the keep-pinned flag.
    void SetPinned(f32 count, u32 releaseEffect, u32 keep);
    void KeepAwake(f32 seconds);
    f32 ClassScale() const;  // the weight class's response scale
    // Pointers to the body's position (row 3 of its matrix: x, y, z, 1), its
    // linear velocity and the serial; a keeper notices a reused record by its
    // serial. Null position and velocity without a body (or without mass).
    void GetMotionRefs(const f32** position, const VuVec** velocity, const u32** serialRef) const;
    // Score words 0, 1, 2, 4, 5, 6; word 3 is left.
    void SetScorePoints(s16 pickup, s16 destroy, s16 minThrow, s16 throwScale, s16 attackScale, s16 health);
    void PushAttacker(u16 attacker);
    void StartThrowTracking();

    // A contact point of this frame: the first four are kept (the pool
    // permitting); the released flag follows the pin count either way.
    void StoreContact(const VxVec& position, const VxVec& normal, const VxVec& velocity);
    // Once a frame: impact sound, sparks, throw scoring, the active timer,
    // the flight sound, EndFrame, the cooldowns. Nothing for an inert record
    // or one without a body.
    void Update();
    void EndFrame();
    void TrackThrow();
    void FlightSound();
    void ReleaseLink();

    // A hit (see the opening comment); AfterDamage is its second half, also
    // called for collision damage; Unpin releases a pinned object and those
    // stacked on it.
    void TakeHit(const PhysBlast* hit);
    void AfterDamage(u32 impactType, f32 damage, const PhysBlast* hit);
    void Unpin();

    // Collision damage from a contact of closing speed s at point (the scene
    // manager's contact handling): the impact level by the collision types'
    // impact velocities (thrown-collision types when byThrown), the
    // run-over types for a creature under a robot's vehicle form, building
    // damage at the contact, then the scaled damage inside the 51-tick
    // cooldown. Creatures take only thrown-object and run-over damage.
    void CollisionDamage(f32 s, bool byThrown, const VuVec& point);
    // The closing speed a thrown object's hit counts with: the relative speed
    // of the two bodies, lowered for light throws.
    f32 ThrownImpactSpeed(f32 speed);
    // A creature's record struck by a robot's vehicle form: may replace the
    // speed and the impact level (0 none, else an IMPACT_RUNOVERCOLLISION_).
    void RunOverImpact(f32* speed, u32* level);
    void CollisionBuildingHit(bool byThrown);

    // Flag views.
    u32 Side() const { return (flags0 & PHYSOBJ_F0_SIDE) >> 2; }
    bool IsReleased() const { return (flags0 & PHYSOBJ_F0_RELEASED) != 0; }
    bool IsHeld() const { return (flags1 & PHYSOBJ_F1_HELD) != 0; }
    bool IsThrown() const { return (flags1 & PHYSOBJ_F1_THROWN) != 0; }
    bool IsKeepPinned() const { return (flags1 & PHYSOBJ_F1_KEEP_PINNED) != 0; }
    bool IsInert() const { return (flags2 & PHYSOBJ_F2_INERT) != 0; }
    bool IgnoresHits() const { return (flags0 & PHYSOBJ_F0_IGNORE_HITS) != 0; }
    bool HasContact() const { return contact != PHYSOBJ_CONTACT_NONE || previousContact != PHYSOBJ_CONTACT_NONE; }
    RigidBody* ContactBody() const {
        return contact == PHYSOBJ_CONTACT_NONE ? nullptr : reinterpret_cast<RigidBody*>(contact);
    }
    void SetContact(RigidBody* other) {
        previousContact = contact;
        contact = reinterpret_cast<uintptr_t>(other);
    }
};

// The record a body belongs to (its user word), null for none.
PhysObj* PhysBodyOwner(const RigidBody* body);
// Half extents of a body's shape: a box's own, a capsule's (r, h, r), a
// compound's stored bounds, else the owning record's radius on each axis.
void PhysBodyGetExtents(const RigidBody* body, VuVec* out);
// When the body's angular speed is above maximum it is scaled down to it.
void PhysClampAngularSpeed(RigidBody* body, f32 maximum);
// Whether a type is in a list of four type ids (1087 ends it).
bool PhysTypeInList(const u16* list, u32 type);
// Releases the objects stacked on obj: bodies within radius of point whose
// type is one of obj's type's linked types and that are not keep-pinned
// (unless forced), and whose shape lies closer than radius, are unfrozen,
// unpinned, lifted by 1.0 and woken. Whether any was.
bool PhysUnpinLinked(PhysObj* obj, const VuVec& point, f32 radius, bool forced);
// The next serial of the global counter (never 0 or negative).
u32 PhysObjNextSerial();
