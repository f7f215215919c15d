#pragma once
// Explosions going off: one moment at one place.
//
// DetonateExplosion plays a request's particle and VFX slots and its sound,
// shakes the game camera by the player's distance (full up to 25, gone at
// 75), and, when the request has force, leaves a blast (PhysBlast::Apply)
// that pushes and damages the physics objects, damages the buildings
// within its building radius (once per explosion serial), knocks back or
// staggers the creatures near it, makes the pedestrians panic and queues
// its chained explosion.
//
// Chained explosions wait in one ring of eight for their trigger time and
// fire from ExplosionRing::Process once a frame; a full ring overwrites its
// oldest entry. An explosion fired by the ring that chains again waits for
// the next frame's pass, so explosions that set each other off cannot loop
// within one frame. The ring outlives levels: entries pending when a level
// ends fire in the next one's frames.
//
// Main thread only.
#include "game/world/records/explosiondefs.h"

class BuildingInstance;

constexpr int EXPLOSION_RING_SIZE = 8;
constexpr f32 EXPLOSION_SHAKE_FULL = 25.0f;   // full shake up to this distance
constexpr f32 EXPLOSION_SHAKE_FADE = 0.02f;   // gone 50 further on
constexpr int EXPLOSION_SHAKE_CLASS = 2;      // the camera's option scale for explosions

struct ExplosionRingEntry {
    u8 inUse;
    u8 fresh;  // queued during this frame's pass: waits for the next
    VuVec position;
    f32 remaining;
    u32 type;
};

struct ExplosionRing {
    ExplosionRingEntry entries[EXPLOSION_RING_SIZE];
    s32 head;
    s32 pending;

    u32 lastFrame;
    u8 processed;

    void Push(const VuVec& position, f32 time, u32 type);
    void Process();
    // Process once for a game frame: a second call with the same frame does
    // nothing, so the vehicle forms and the projectile manager may both
    // drive it.
    void ProcessFrame(u32 frame);
    void Clear();
};
extern ExplosionRing g_explosionRing;

void DetonateExplosion(ExplosionRing* ring, ExplosionRequest* request);
void ExplodeAt(ExplosionRing* ring, u32 side, const VuVec* position, u32 type);

// The buildings an explosion reaches: each gets the building damage's hit
// (BuildingExplosionHit, which the world's install sets; null: no building
// is hit); none for a creature's explosion. Whether any was hit.
typedef bool (*BuildingExplosionHitFn)(BuildingInstance* building, ExplosionRequest* request);
void ExplosionSetBuildingHit(BuildingExplosionHitFn hit);
bool ExplosionHitBuildings(ExplosionRequest* request);
bool ExplosionHitBuildingsAll(ExplosionRequest* request);
// A request of the building fields only (vehicles, aircraft, building
// effects): limits low and high are the two halves of the maximum damage.
bool DamageBuildingsAt(const VuVec& position, f32 buildingRadiusMax, f32 damageStart, f32 damageEnd, s32 serial,
                       s32 lowLimit, s32 highLimit, bool side1);
// A request's building damage alone (its inner building radius set to 0)
// to every building it reaches; whether any was hit.
bool ExplosionDamageBuildings(ExplosionRequest* request);
// The last position an explosion reached the buildings from.
const VuVec& ExplosionLastBuildingPosition();
// The explosion serials: every request that reaches buildings takes one.
s32 ExplosionNextSerial();
// A collision's damage to the buildings at a contact (PhysObj's world row).
void ExplosionCollisionHitBuildings(const VuVec* point, f32 radiusMax, u32 sourceKind, u32 type, u32 byThrown);
