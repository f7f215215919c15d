#pragma once
// What the event modules share: a link to a module by name that notices
// when its module is gone, the player's point, the radar's distance scale,
// the particle bursts and the quick-cast targets of this frame.
#include "vx2api/vxcore/vxtypes.h"
#include "vx2api/vxmath/vxmathtypes.h"
#include "vx2api/vxmath/vxvec.h"

class BuildingInstance;
class MissionModule;
class RigidBody;
struct VuMtx;
struct AiCharacter;
struct SpecialEntry;
struct VxMaterial;

// A module by name and owner, its look-up kept: once the module it found
// is released, or its slot holds another module, the link answers false.
struct ModuleLink {
    u32 nameHash;
    AiCharacter* owner;
    MissionModule* module;

    void Init(u32 hash, AiCharacter* who);
    bool Resolve();
};

// The player's position; false without a player.
bool EventPlayerPosition(VxVec* out);
// 1.0 when off or within 250 of the player; falls to 0.35 at 700.
f32 RadarDistanceScale(const VxVec& point, bool on);
// Point i of a level point list, null past its end.
const VxVec* EventPoint(const SpecialEntry* list, s32 i);
s32 EventPointCount(const SpecialEntry* list);

// Particles of an effect at a point for this frame (rate a second), and one
// burst through a fresh handle; nothing for a missing effect (-1).
void EventParticles(s32 effect, const VxVec& at, s32 rate);
void EventBurst(s32 effect, const VxVec& at);
// A quick-cast target for this frame; nothing without the manager.
void EventQuickCast(const VxVec& at, f32 radius, u32 pool, u32 kind, const void* owner, u32 flag);
// Squared distance, and the same in the ground plane.
f32 EventDistSq(const VxVec& a, const VxVec& b);
f32 EventGroundDistSq(const VxVec& a, const VxVec& b);

// A body's frame and position, moved, put to sleep (the body's own header
// does not sit beside the scene handles the modules also use).
const VuMtx& EventBodyMatrix(const RigidBody* body);
VxVec EventBodyPosition(const RigidBody* body);
void EventBodySetTransform(RigidBody* body, const VuMtx& m);
void EventBodySleep(RigidBody* body);

// The number after a key (0.0 for none).
f32 EventNumber(const char* value);
// The bolts take the look of the level's "Electric" special: its first
// material goes to the bolt renderer. Null when the level has none.
const void* EventBoltLook();
// The ice cannon's beams: the program's one beam material, set up from the
// level's "Electric" special (its first material's texture and flags) and
// handed to the bolt renderer; the special, null when the level has none
// (the bolts then keep whatever material they had).
const void* EventBeamLook();
// That set-up from a special's first material; the beam material, null
// without one or without a material pool.
VxMaterial* EventBeamMaterial(const VxMaterial* electric);

// Where the line from an eye to a point inside a box first meets the box.
// The box is given by its frame (axes: its right, up and forward rows, of
// unit length) about its centre, and its half extents along them; its
// faces are tried across the forward axis, then the right, then the up
// one, and the first crossing that lies within the other two extents is
// taken. The inside point itself when the eye is inside the box too.
VuVec EventBoxEntry(const VuVec axes[3], const VuVec& centre, const VuVec& half, const VuVec& inside, const VuVec& eye);

// The building part that holds a point (-1 none), its damage stage, its
// building's destroyed stage, and whether the part has reached it.
s16 EventBuildingPart(BuildingInstance* building, const VxVec& point);
s32 EventBuildingPartStage(BuildingInstance* building, s16 part);
s32 EventBuildingWreckedStage(BuildingInstance* building);
bool EventBuildingPartWrecked(BuildingInstance* building, s16 part);

// The shared release of a module's physics object: every creature holding
// it lets go first (the others keep what they hold), then the object goes;
// the release is asked for even when the handle's slot is not in use.
void EventReleasePhysObj(u16 handle);

// Casts straight down from a point over a length, through the scene
// manager's scene: a sphere of a radius, and a ray (ray flags 2, group 1).
// False without a scene or a hit.
bool EventSphereCastDown(const VxVec& from, f32 radius, f32 length, VxVec* hit);
bool EventRayCastDown(const VxVec& from, f32 length, VxVec* hit);
// The creature-types entry of a creature kind by name; null for none.
struct ModCreType;
ModCreType* EventCreatureType(const char* name);
