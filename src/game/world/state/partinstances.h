#pragma once
// Live PARTs: the fixed pool the effects manager places on the level heap,
// the spawn of a request thrown by an emitter, the per-frame motion with a
// predicted sphere sweep against the physics world, bouncing, spinning,
// trails, ending and drawing. See partinstances.cpp.
#include "game/world/records/parttypes.h"
#include "vx2api/vxmath/vxmtx.h"


constexpr s32 PART_POOL_DEFAULT = 64;
constexpr f32 PART_LOOK_AHEAD = 0.1f;
constexpr f32 PART_GROW_TIME = 0.5f;
constexpr f32 PART_REST_SPEED_SQUARED = 0.1f;
constexpr f32 PART_RADIUS = 0.1f;

// Instance states.
constexpr u32 PART_ALIVE = 0x1, PART_STOPPED = 0x2, PART_CONTACT_PENDING = 0x4, PART_GROWING = 0x20,
              PART_SHRINKING = 0x40, PART_TINTED = 0x2000;

struct PartInstance {
    VuMtx matrix;
    VxVec velocity;
    VxVec contactPoint;
    VxVec contactNormal;
    f32 radius;
    f32 currentRadius;
    f32 gravity;
    f32 bounce;
    f32 timeToContact;
    f32 growTimer;
    f32 lifeLeft;  // 0 unlimited
    u32 flags;
    s32 rotationBase[3];
    s32 rotationVariation[3];
    s32 rotationSpeed[3];
    s32 spinRate[2];
    u8 spinAxis[2];  // 1 own x, 2 own y, 3 own z
    u32 state;
    PartModelHandle model;  // empty: none
    f32 drawScale;
    f32 tint[3];
    u32 ridingEmitter;  // PART_NO_EMITTER none
    s32 trailType[2];
    f32 trailRate[2];
    s32 impactDebris;
    s32 impactPart;
    s32 dieDebris;
    f32 debrisScale;
};

struct PartSpawnRequest {
    VuMtx matrix;
    u8 hasMatrix;
    u8 hasStart;
    u8 hasModel;
    VxVec start;
    VxVec velocity;
    f32 radius;
    f32 gravity;
    f32 bounce;
    f32 growTimer;
    PartModelHandle model;
    u16 modelIndex;  // PART_MODEL_EMPTY when unset
    u32 flags;
    s32 emitterType;
    s32 trailType[2];
    f32 trailRate[2];
    s32 impactDebris;
    s32 impactPart;
    s32 dieDebris;
    f32 debrisScale;
    f32 tint[3];
    f32 life;
    s32 rotationBase[3];
    s32 rotationVariation[3];
    f32 drawScale;
};

// The constant template a spawn request starts from.
PartSpawnRequest PartSpawnRequestTemplate();

// Places the pool at the cursor (rounded up to 16 bytes, advanced past it;
// no pool when the memory to the end does not hold it), zeroes it and
// clears the types, emitters, sets and scene pairs.
void PartSystemInit(s32 count, u8** cursor, u8* end);
void PartResetInstances();
PartInstance* PartInstanceCreate(const PartSpawnRequest* request);
void PartInstanceKill(PartInstance* instance);
// Predicts the first contact over the look-ahead (state/partsweep casts).
void PartInstanceSweep(PartInstance* instance, f32 lookAhead);
// The instance pass of the frame.
void PartInstancesUpdate(f32 frameTime);
void PartDrawAll(u32 paused);

// The pool as tests and the editor read it.
PartInstance* PartInstanceAt(s32 index);
s32 PartInstanceCapacity();
s32 PartInstancesAlive();
s32 PartPoolCursor();
