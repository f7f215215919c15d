#pragma once
// The creature record: one robot, drone, turret or scripted character of the
// creature manager's pool. Records are pool slots, never freed singly and
// built without a constructor of their own beyond the member defaults:
// creation clears what it needs and sets the rest.
//
// The record and its body (creaturebody.h) are one concept in two files: the
// record embeds the body, and the body reaches back to its owner.
//
// A creature is in robot form, or in vehicle form (flags 0x40000) driving
// the vehicle of its current VehicleForm. Code outside the creature modules
// reaches its matrix, position, body, PhysObj, radius, speed, velocity and
// energy through the accessors at the end of this header, which answer for
// the active body: the vehicle of the creature's vehicle form while that
// vehicle is active, else the robot.
//
// Mission code reads and writes some fields through its module groups
// (modulegroup.h): the flag words, the mission settings block, the ranges,
// the mission word, the spline point, the current state's number and request
// word and the embedded AI record. The creature code decides what each bit
// does; mission code only sets them.
#include "ai/airun.h"
#include "ai/attackslots.h"
#include "chardef/weapondef.h"
#include "game/creatures/base/creaturebody.h"
#include "game/shell/gamestate.h"  // the flag bits the shell reads: vehicle form, state lock, down
#include "gameapi/rtl/rtlsearch.h"
#include "vx2api/vxcore/vxtypes.h"
#include "vx2api/vxmath/vxmtx.h"

class Creature;
struct BodyPartRecord;
struct CarryRecord;
struct AnimInstance;
struct AnimSet;
struct AnimEntry;
struct CharacterDef;
class RigidBody;
struct VehicleForm;
struct PhysObj;
struct SpecialEntry;
struct BodyPart;

// flags.
constexpr u32 CREATURE_FEET_DOWN = 0x7;           // foot i on the ground: bit 1 << i
constexpr u32 CREATURE_FEET_TOUCHED = 0x38;       // foot i touched down this frame: bit 8 << i
constexpr u32 CREATURE_DRIVE_MODE = 0x1c0;        // vehicle drive mode 0..7
constexpr u32 CREATURE_CHARGE_LEFT = 0x200;
constexpr u32 CREATURE_CHARGE_RIGHT = 0x400;
constexpr u32 CREATURE_HAS_VEHICLE_FORM = 0x1000;
constexpr u32 CREATURE_BUMPED = 0x2000;
constexpr u32 CREATURE_RESET_NOW = 0x4000;
constexpr u32 CREATURE_FALLEN_OUT = 0x8000;
constexpr u32 CREATURE_UNDER_GROUND = 0x20000;
constexpr u32 CREATURE_KNOCK_BACK = 0x200000;
constexpr u32 CREATURE_KNOCK_BACK_LAST = 0x400000;
constexpr u32 CREATURE_IMPULSE = 0x800000;
constexpr u32 CREATURE_CLIMBING = 0x1000000;
constexpr u32 CREATURE_HITS_NO_PUSH = 0x4000000;
constexpr u32 CREATURE_DIGS = 0x8000000;
constexpr u32 CREATURE_SHADOW_BLOB = 0x10000000;  // the drawing's blob shadow, asked again every frame
constexpr u32 CREATURE_NAMED_ROBOT = 0x40000000;

// flags2: the mission bits and the behaviour bits.
constexpr u32 CREATURE_MISSION_GROUP = 0x1;      // owned by a mission group
constexpr u32 CREATURE_MISSION_STEP = 0x2;       // spawned by a program step
constexpr u32 CREATURE_BEHAVIOUR_GROUP = 0x8;    // the behaviour bit module groups switch
constexpr u32 CREATURE_CREATED_AS_PLAYER = 0x10;
constexpr u32 CREATURE_KNOCK_REQUESTED = 0x1000; // the last impulse asked for the knock flag
constexpr u32 CREATURE_CREATED = 0x2000;
constexpr u32 CREATURE_BEHAVIOUR_PLAYER = 0x4000; // driven as the player (the camera follows it)
constexpr u32 CREATURE_COUNTED = 0x8000;
constexpr u32 CREATURE_LEDGE_FOUND = 0x80000000;

// flags2 bits of holding, breaking apart and death.
constexpr u32 CREATURE_IDS_LINKED = 0x3;         // the ids of both forms are handed over
constexpr u32 CREATURE_BREAK_FIELD = 0x60;       // break-apart steps: 2 asked, 1 next pass, 3 broken
constexpr u32 CREATURE_DEAD = 0x400;
constexpr u32 CREATURE_STRAFING = 0x800;
constexpr u32 CREATURE_DUG_OUT = 0x20000;
constexpr u32 CREATURE_HELD_DOWN = 0x40000;      // flown back or electrocuted: others may lift it
constexpr u32 CREATURE_WALL_SLIDE = 0x100000;

// flags3.
constexpr u32 CREATURE_FAST_SKID_RECOVERY = 0x40;
constexpr u32 CREATURE_HIT_THIS_FRAME = 0x800;
constexpr u32 CREATURE_TARGET_POINT_SET = 0x1000;
constexpr u32 CREATURE_PAD_CONTROL = 0x2000;
constexpr u32 CREATURE_DRIVE_FORM = 0x1;          // a drive mode has been set
constexpr u32 CREATURE_NO_SHIELD_FLASH = 0x8;
constexpr u32 CREATURE_RANGED_IMMUNE = 0x100;
constexpr u32 CREATURE_PUSHED = 0x200;
constexpr u32 CREATURE_DRAW_MIRROR = 0x200;  // the same bit: set for the frame, with mirrorMatrix

// flags4.
constexpr u32 CREATURE_POSE_BLOCK_HELD = 0x100;

// airFlags.
constexpr u8 CREATURE_AIRBORNE = 0x1;
constexpr u8 CREATURE_TOUCHED_GROUND = 0x2;

// missionMode: the mode bits that mission actors give.
constexpr u32 CREATURE_MODE_GUARD = 0x1;
constexpr u32 CREATURE_MODE_STEP_DONE = 0x2;
constexpr u32 CREATURE_MODE_FOLLOW_ORDER = 0x4;
constexpr u32 CREATURE_MODE_SPLINE_END = 0x8;
constexpr u32 CREATURE_MODE_ORDER_GIVEN = 0x10;
constexpr u32 CREATURE_MODE_RANGE_OVERRIDE = 0x20;
constexpr u32 CREATURE_MODE_COMMANDED = 0x40;
constexpr u32 CREATURE_MODE_HOLD = 0x100;

// The AI-active bit, in the AI body's second flag word (aiBody.flags2) where
// the AI library reads it too (a formation's leader is an active body). Set
// at creation and by the AI reset of a spawn: the AI runs for the creature,
// it is drawn and it takes part in the target choice. While it is clear only
// the script runs, once a frame from the dormant update; a corpse whose wait
// is over loses it.
constexpr u32 CREATURE_AI_ACTIVE = AI_BODY2_ACTIVE;
// In the same word, the bit that makes the target choice forget: a known
// creature out of view range, or one not seen for 10 s without a relation,
// is dropped, and an unknown one without a relation is not looked for. It
// is the bit a script's SetIgnoreAntinodes sets; no creature is made with it.
constexpr u32 CREATURE_AI_FORGETS = AI_BODY2_NO_AVOID;

// extraFlags.
constexpr u32 CREATURE_EXTRA_SQUAD = 0x800;      // in the player's squad
constexpr u32 CREATURE_EXTRA_GROUP_MARK = 0x20000;

// moveModeFlags.
constexpr u32 CREATURE_MOVE_STRAFE_REQUEST = 0x100;
constexpr u32 CREATURE_AI_REACHED_GOAL = 0x10000;
constexpr u32 CREATURE_AI_ON_PATH = 0x20000;
constexpr u32 CREATURE_AI_KEY_LOCATION = 0x40000;
constexpr u32 CREATURE_REACTION_BITS = 0x300000;
constexpr u32 CREATURE_AI_GROUP_BIT = 0x800000;
constexpr u32 CREATURE_AI_DEAD = 0x1000000;

// inputRequests.
constexpr u32 CREATURE_INPUT_STRAFE_MOVE = 0x20;

// State numbers (the state machine gives the full list).
constexpr s32 CREATURE_STATE_IDLE = 0;
constexpr s32 CREATURE_STATE_CLIMB = 3;
constexpr s32 CREATURE_STATE_TRANSFORM_SECOND = 7;  // into the second vehicle form
constexpr s32 CREATURE_STATE_STRAFE = 8;
constexpr s32 CREATURE_STATE_FLY_BACK = 15;
constexpr s32 CREATURE_STATE_DIE = 16;
constexpr s32 CREATURE_STATE_NONE = 34;

constexpr s32 CREATURE_SPLINE_POINT_NONE = -1;
constexpr s16 CREATURE_ATTACK_SLOT_NONE = -1;
constexpr int CREATURE_EFFECT_IDS = 24;
constexpr int CREATURE_STATE_STORAGE = 160;
constexpr int CREATURE_FEET = 3;
constexpr int CREATURE_WEAPONS = 4;
constexpr int CREATURE_PURSUIT_SLOTS = 20;
constexpr f32 CREATURE_GRAVITY = -9.8f;
constexpr f32 CREATURE_SLOPE_FRICTION = 0.2f;

// The character kinds (characterKind), decided at creation by name.
enum CreatureKind : s32 {
    KIND_NONE = 0,
    KIND_ALDRIXSOVRA = 1,
    KIND_GRUNDEL = 2,
    KIND_WEXBOLT = 3,
    KIND_WEXBOLT2 = 4,
    KIND_TAMBER = 5,
    KIND_KETTRIN = 6,
    KIND_CORVATH = 7,
    KIND_DRAXMOOR = 8,
    KIND_VELKRYS = 9,
    KIND_MURKAN = 10,
    KIND_SENTRAX = 11,
    KIND_QUILLAX = 12,
    KIND_ZIBBET = 13,
    KIND_HACKMAW = 14,
    KIND_WRENLOCK = 15,
    KIND_WRENLOCK_TURRET = 16,
    KIND_ENERGY_DRONE = 17,
    KIND_DRONE_FIRST = 18,  // 18..31: the seven drone vehicles in pairs
    KIND_DRONE_LAST = 31,
};

// The block that mission code fills: how far the creature keeps from its
// target before it changes form, its transform meter and its form-control
// bytes (the AI's ForceCar and transform conditions read them).
struct CreatureMissionSettings {
    f32 transformDistances[4] = {65.0f, 35.0f, 40.0f, 0.0f};
    f32 transformMeter = 0.0f;      // current
    f32 transformMeterFull = 0.0f;
    u8 formControl = 0;
    u8 formControl2 = 0;
};

// The creature's current state: one object of a state class, built in place
// in the creature's stateStorage on every change (creaturestate.h). The
// creature is always passed in; a state never keeps a pointer to it. The
// operations keep this slot order. Mission code reads and writes the two
// words: the first data word and the request word whose bits the state reads.
class CreatureState {
public:
    virtual void Release() {}
    virtual void CheckTransitions(Creature*) {}
    virtual void Enter(Creature*) {}
    virtual void Exit(Creature*) {}
    virtual void Update(Creature*) {}
    virtual s32 WeaponLayerQuery(Creature*, s32) { return 0; }
    virtual s32 HitResponse(Creature*, s32) { return 1; }
    virtual void OnHit(Creature*, s32, s32) {}
    virtual s32 StateId() const { return 34; }
    virtual CreatureState* Self() { return this; }

    u32 dataWord = 0;
    u32 requestWord = 0;
};

typedef CreatureState* (*CreatureStateFactory)(Creature* c, s32 state);
typedef void (*CreatureStateCallback)(Creature* c, s32 state);

// The locomotion block: what the Move family of states and the common
// transition test share, kept beside the state object so that it survives
// every change of state. Only the Move construction resets part of it.
struct CreatureLocomotion {
    f32 walkSpeed = 0.0f;
    f32 runSpeed = 0.0f;  // 0: cannot run
    f32 strafeSpeed = 0.0f;
    s32 attackState = 4;
    s32 walkAnim = 3, runAnim = 4, idleAnim = 1;
    const CarryRecord* carryRecord = nullptr;
    RigidBody* pickupTarget = nullptr;
    s32 dropRequest = 0;
    u32 requestFlags = 0;  // 0x2 dug in by itself, 0x4 slam start, 0x8 double jump, 0x10 died flying back
    f32 digTimer = 0.0f;
    f32 strafeCooldown = 0.0f;
    f32 strafeJumpCooldown = 0.0f;
    f32 deathTimer = 0.0f;
    s32 jumpPhase = 0;
    f32 climbDownTime = 0.0f;  // set by the wall detection at a roof edge, counted down by the climb
};

// The models a creature is made with: the vehicle and transformation
// instances and sets and their entries.
struct CreatureModels {
    VuVec modelVecA, modelVecB;
    AnimInstance* vehicleModelInstance = nullptr;
    AnimInstance* vehicle2ModelInstance = nullptr;
    AnimInstance* transformModelInstance = nullptr;
    AnimSet* vehicleModelSet = nullptr;
    AnimSet* vehicle2ModelSet = nullptr;
    AnimSet* transformModelSet = nullptr;
    s32 vehicleEntry = -1, vehicle2Entry = -1, transformEntry = -1;
};

// The guard and combat-mode block of the kinds that have one.
struct CreatureSpecialState {
    u32 flags = 0;           // guard: bit 0 down, bit 1 type 4 cannot break it, bit 2 melee breaks it
    f32 lastHitTime = 0.0f;  // game clock of the last hit (specialStateTime)
    f32 breakEnergy = 0.0f;  // the energy when the guard broke
    u32 mode = 0;            // kinds 7 and 8: the combat mode
    u32 requests = 0;        // kinds 7 and 8: the mode request bits
    f32 recordedEnergy = 0.0f;  // kind 7: energy when mode 2 began
    f32 pendingTime = 0.0f;  // the hit reaction's pending time
    u32 options = 0;         // kind 8: option bits
    u32 guardFlags = 0;      // kind 8: the guard its combat mode 1 uses
    f32 guardBreakEnergy = 0.0f;
    f32 flagOrTime = 0.0f;   // kinds 22 and 23: the flag-or-time word of modes 2 and 3
};

// The robot animation's request record.
struct CreatureAnimRequest {
    u32 first = 0;
    s32 requestedAnim = 0;
    u32 flags = 0;
    u32 lock = 0;  // bit 0 refuses new requests
};

// What the root motion remembers of one playback between frames: the entry
// it sampled, the time it sampled it at and the root position it found.
struct CreatureRootTrack {
    const AnimEntry* entry = nullptr;
    f32 time = 0.0f;
    VuVec previous = VuVec(0.0f, 0.0f, 0.0f);
};

// When a computer-driven robot turns into its vehicle and back: distance
// and speed bands around the player, the transform meter and its blocks.
class Creature;
struct TransformAdvice {
    // Once a frame: fills or empties the meter. The answers the AI's
    // transform conditions read (see creatureadvice.cpp).
    void Update(Creature* c);
    bool ToVehicle(const Creature* c) const;
    bool ToRobot(const Creature* c) const;
    bool RemainRobot(const Creature* c) const;
    bool RemainVehicle(const Creature* c) const;
    f32 Meter() const;  // meterElapsed / meterTotal, 0 when either is 0

    f32 rangeCentre = 0.0f, rangeSpread = 0.0f;
    f32 speedCentre = 0.0f, speedSpread = 0.0f;
    f32 meterElapsed = 0.0f;
    f32 kept[2] = {0.0f, 0.0f};  // the combat-memory step's own words
    f32 meterTotal = 0.0f;
    f32 holdValue = 0.0f;
    u8 adviceFlags = 0;   // 0x1 obey the meter, 0x10 force the vehicle form, 0x20, 0x80
    u8 adviceBlocks = 0;  // 0x1 force the advice, 0x2 never robot form, 0x4 never vehicle form
};

// A damage locator's state: what hits near it have shown so far.
constexpr int CREATURE_LOCATORS = 8;
constexpr int CREATURE_WHEEL_LOCATORS = 8;
struct CreatureLocatorState {
    u32 effect = 0;
    f32 level = 0.0f;  // counts down while the effect shows
    f32 peak = 0.0f;
    f32 value = 0.0f;
    s32 vfx = -1;  // the VFX slot playing there, -1 none
};

// The AI's combat memory.
struct CreatureCombatMemory {
    VuVec trackedPosition, jinkPoint, interestPoint;
    f32 jinkTimer = 0.0f;
    f32 lastPickupTime = 0.0f;
    PhysObj* pickupCandidate = nullptr;
    u32 pickupStamp = 0;  // the frame counter when the candidate was chosen
    u32 interestFlags = 0;
    f32 threatLevel = 0.0f, minAggression = 0.0f, meleeLevel = 0.0f, physicsLevel = 0.0f;
};

// The follow-spline order a mission gives; the AI's FollowSpline runs it.
struct CreatureFollowOrder {
    VuVec target;
    const SpecialEntry* spline;
    f32 range;
    u8 search;
    f32 speed;
};

// A body-part layer: an arm that turns into a weapon, played as a layer of
// the robot's instance. state: 0 off, 1 resting, 2 held, 3 playing, 4 and 5
// following the robot; a pending change is state + 1 until it plays.
constexpr int CHARACTER_BODY_PARTS_MAX = 4;
struct CreatureBodyPartLayer {
    const BodyPart* def = nullptr;
    s32 state = 0;
    AnimInstance* instance = nullptr;
    u8 pending = 0;
    u16 jointBits = 0;
};
struct CreatureExtraPart {
    s32 state = 0;
    AnimInstance* instance = nullptr;
    u16 jointBits = 0;
};
// How the climb animation carries the body: an offset gained each frame,
// two phases of a duration and a speed, and the height left to spread.
struct CreatureClimbMotionBlock {
    VuVec offset = VuVec(0.0f, 0.0f, 0.0f);
    f32 durations[2] = {0.0f, 0.0f};
    f32 speeds[2] = {0.0f, 0.0f};
    f32 amount = 0.0f;
    u32 active = 0;
};
// One animation event's record, stamped with the frame it last fired.
constexpr int CREATURE_EVENT_RECORDS = 31;
struct CreatureEventRecord {
    VuMtx matrix = VxMtxIdentity;
    f32 params[3] = {0.0f, 0.0f, 0.0f};
    u16 hitId = 0;
    u16 previousHitId = 0;
    u32 stamp = 0;
    u32 eventFlags = 0;  // bit 0: this firing is new
    u32 rest[2] = {0, 0};
};
// The pursuit slots around a driving creature: 4 rows of 5.
struct CreaturePursuitSlots {
    u8 taken[CREATURE_PURSUIT_SLOTS] = {};
    s32* claimants[CREATURE_PURSUIT_SLOTS] = {};
    f32 refreshTime = 10.0f;
    f32 secondTime = 0.0f;
    u32 flags = 0;
};

class Creature {
public:
    Creature* next = nullptr;
    Creature* prev = nullptr;
    CreatureModels models;
    VuMtx modelMatrix = VxMtxIdentity;
    VuMtx twistMatrix = VxMtxIdentity;
    VuMtx heldMatrix = VxMtxIdentity;
    VuVec delayedImpulse, slamPoint, safePosition, hitterPosition, spawnPosition, pushDir, aimPoint;
    VuVec attractPoint = VuVec(0.0f, 0.0f, 0.0f);
    // The crowd spacing's sideways move for this frame; the move step takes
    // it through the capsule's sweep with the rest of the displacement.
    VuVec spacingPush = VuVec(0.0f, 0.0f, 0.0f);
    VuVec targetPoint;
    VuVec vehicleMuzzles[4];
    s32 vehicleMuzzleCount = 0;  // how many of them the weapon part's model placed
    VuVec groundUp = VuVec(0.0f, 1.0f, 0.0f);
    alignas(16) u8 stateStorage[CREATURE_STATE_STORAGE] = {};
    CreatureLocomotion loco;
    u64 creatureMask = 0;
    f32 fallTimer = 0.0f;
    f32 thrownIgnoreTime = 0.0f, holdBlendTime = 0.0f, holdTime = 0.0f;
    f32 skidTime = 0.0f;
    f32 climbCooldown = 0.0f;
    f32 delayedImpulseTime = 0.0f, tiltTime = 0.0f, knockTime = 0.0f, knockSettle = 0.0f;
    // Seconds left of the last impulse's knock time: it ends on the ground
    // once they have run out.
    f32 impulseTime = 0.0f;
    f32 ageTime = 0.0f;
    f32 reachScale = 1.0f;
    f32 stuckTime = 0.0f, fallTime = 0.0f, edgeTime = 0.0f;
    f32 extraBodyPartTimer = 0.0f;
    f32 chargeTime = 0.0f, strafeLockTime = 0.0f;
    f32 shadowSize = 0.0f;
    f32 hitTime = 0.0f, damageTaken = 0.0f, lastDamage = 0.0f;
    f32 hitSlowTime = 0.0f;
    f32 maxEnergy = 0.0f, minEnergy = 0.0f;
    f32 fireSpread = 0.0f;
    f32 attackScale2 = 1.0f, climbAnimSpeed = 1.0f;
    f32 shieldFlash[2] = {0.0f, 0.0f};
    f32 savedRangedScales[3] = {1.0f, 1.0f, 1.0f};
    f32 shakeScale = 1.0f;
    f32 lastHitClock = 0.0f;
    f32 dormantTime = 0.0f;
    f32 deathTimer = 0.0f, dieWaitTime = 0.0f;
    f32 animSpeed = 1.0f;
    f32 gravity = CREATURE_GRAVITY;
    f32 targetHoldTime = 0.0f, targetTime = 0.0f, targetAge = 0.0f;
    f32 attackScale = 1.0f;
    f32 fallSpeed = 0.0f;
    f32 sizeScale = 1.0f;
    f32 slopeFriction = CREATURE_SLOPE_FRICTION;
    CharacterDef* characterDef = nullptr;
    AnimInstance* animInstance = nullptr;
    RigidBody* heldBody = nullptr;
    Creature* captor = nullptr;
    RigidBody* thrownBody = nullptr;
    VehicleForm* vehicleForm1 = nullptr;
    VehicleForm* vehicleForm2 = nullptr;
    CreatureStateCallback pendingStateCallback = nullptr;
    CreatureState* currentState = nullptr;
    void* climbWall = nullptr;
    CreatureStateFactory stateFactory = nullptr;
    void* aimTarget = nullptr;
    Creature* lastAttacker = nullptr;
    BodyPartRecord* bodyPartRecords[4] = {};
    BodyPartRecord* extraBodyPartRecord = nullptr;
    s32 slamCount = 0;
    s32 firingSide = 0, wheelCount = -1, carrying = 0;  // wheelCount: -1 until first read
    u32 allowedTransitions = 0, transitionMaskSource = 0;
    s32 team = 0;
    s32 barrelIndex = 0;
    u8 bodyPartMode[8] = {};
    s32 vehicleFormSelector = 0;
    s32 stateNumber = 0;
    s32 sizeClass = 1;
    s32 flyBackReason = 0, hitLevel = 0, hitType = 0, hitterSizeClass = 0;
    s32 characterKind = KIND_NONE;
    s32 cameraClass = 0;
    s32 tiltAngle = 0, aimAngleX = 0, aimAngleY = 0;
    u16 heading = 0, headingTarget = 0;
    s16 digDepth = 0;
    u32 flags = 0, flags2 = 0, flags3 = 0, flags4 = 0;
    // The movement request: CreatureResetMoveRequest clears lookDir and
    // moveDir to (0, 0, 0, 1) and the ten words from moveAmount on.
    VuVec lookDir, moveDir;
    f32 moveAmount = 0.0f;
    f32 blockHoldTime = 0.0f;
    f32 padStick[2] = {0.0f, 0.0f};
    f32 padCamera[2] = {0.0f, 0.0f};
    u32 padLockOn = 0;
    u32 padButtons[2] = {0, 0};
    u32 inputRequests = 0;
    // The vehicle-action value a mission sets with its duration (seconds):
    // the vehicle controls hand it to the form's vehicle each frame.
    f32 vehicleActionValue = 0.0f;
    f32 vehicleActionTime = 0.0f;
    VuVec driveVector, faceVector;
    f32 faceWeight = 0.0f;
    // Where the movement request points: set by the pad or the AI step.
    VuVec moveTarget, lookTarget;
    u8 hasLookTarget = 0;
    CreatureCombatMemory combatMemory;
    f32 lowEnergyTime = 0.0f;
    f32 splineSpeeds[3] = {0.0f, 0.0f, 0.0f};
    f32 obstacleRadius = 0.0f;
    void* aiSpline = nullptr;
    f32 splineApproachTime = 0.0f;
    f32 aiDriveSpeed = 0.0f;
    f32 hoverHeight = 0.0f;
    s32 splineIndex = CREATURE_SPLINE_POINT_NONE;
    f32 robotTime = 0.0f;
    CreatureSpecialState specialState;
    u32 specialStateFlags2 = 0;
    u32 chargeFlags = 0;
    u8 hitEventFlags = 0;
    u32 moveModeFlags = 0;
    CreatureBody body;
    // The robot form's damage scales (its own PhysObj's).
    ImpactScalars& impactScalars() { return body.physObj.scalars; }
    const ImpactScalars& impactScalars() const { return body.physObj.scalars; }
    f32 moveSpeed = 0.0f;
    VuVec groundPoint, groundNormal = VuVec(0.0f, 1.0f, 0.0f);
    u32 groundSurface = 1;
    f32 airTime = 0.0f;
    u8 airFlags = 0;
    u32 footSurfaces[CREATURE_FEET] = {0, 0, 0};
    AiBody aiBody = {};
    AiCharacter ai = {};
    u8 dormant = 0;
    s32 spawnCount = 0;
    VuVec weaponPoint;
    s32 effectIds[CREATURE_EFFECT_IDS] = {};
    CreatureAnimRequest animRequest;
    u32 notPlayer = 1;
    // Its side of the attack rings (ai/attackslots.h): the slot it holds
    // round its target and that target's AI body (set only together, by
    // the rings), the head of the ring of its own attackers, and its own AI
    // body and third flag word, which the rings read.
    AttackSlotLinks attack{CREATURE_ATTACK_SLOT_NONE, CREATURE_ATTACK_SLOT_NONE, nullptr, &aiBody, &flags3};
    // The squad it follows (CreatMan::SquadAdd): its leader, and the next
    // member of the manager's squad list.
    Creature* leader = nullptr;
    Creature* squadNext = nullptr;

    // Mission code's fields.
    u32 missionMode = 0;
    u32 extraFlags = 0;
    CreatureMissionSettings missionSettings;
    f32 rangeOverride = 0.0f;
    f32 secondRange = 0.0f;
    u16 missionWord = 0;
    u32 moveCounts = 0;    // two 9-bit counts (bits 0-8, 9-17) a scripted move saves
    f32 moveValue = 0.0f;  // and the value it saves beside them
    char missionName[32] = {};
    f32 strength = 1.0f;
    f32 aggression = 0.0f;
    s32 side = 0;
    VuVec guardPoint;
    CreatureFollowOrder followOrder = {};

    // The motion and effects bookkeeping: the root positions of the current
    // and the blended playback, the feet as the last pose placed them, and
    // the lights found for the creature this frame.
    CreatureRootTrack rootTrack[2];
    VuVec footPoints[CREATURE_FEET];
    RtlObjectLight lights = {};

    // Weapons, aim and the AI's advice: the four private weapon copies, the
    // direction the last aimed shot took, and the transform advice record.
    WeaponDef weapons[CREATURE_WEAPONS] = {};
    VuVec lastFireDirection = VuVec(0.0f, 0.0f, -1.0f);
    TransformAdvice transformAdvice;
    u8 combatFlags = 0;  // the combat memory's AI flag byte: 0x1, 0x10 out of the target pool
    // The damage locators: per robot locator and per vehicle wheel the
    // effect, the level and its peak, and the value shown.
    CreatureLocatorState locators[CREATURE_LOCATORS];
    CreatureLocatorState wheelLocators[CREATURE_WHEEL_LOCATORS];

    // Held objects, animation links, senses, the update, falls and events.
    PhysObj* heldObj = nullptr;    // heldBody's record: a freed object clears its body word
    PhysObj* thrownObj = nullptr;  // thrownBody's record, read the same way
    // The pick-up candidate the player's states published (its body, null
    // none) and the engine frame they published it in: it counts in that
    // frame only.
    RigidBody* publishedPickup = nullptr;
    u32 publishedPickupStamp = 0;
    s32 requestedAnim = 0;         // the slot CreatureAnimUpdate plays next (151 none)
    u32 animRequestFlags = 0;
    f32 viewDistance = 0.0f, hearingDistance = 0.0f;
    f32 maxViewHeight = 0.0f, minViewHeight = 0.0f;
    f32 blockedTime = 0.0f;
    f32 aiRadius[2] = {0.0f, 0.0f};
    f32 hurtFeedbackTime = 0.0f;
    f32 damageThisFrame = 0.0f;
    f32 chargeLevels[2] = {0.0f, 0.0f};
    // 1.0 when the robot form takes over, run down by the frame; the
    // drawing blends the two forms' matrices by it.
    f32 formBlend = 0.0f;
    f32 scrapeTime = 0.0f;  // scrape sparks' time left
    f32 modeTimer = 0.0f, modeEnergy = 0.0f;
    u32 kindMode = 0;
    u8 guardTargetInRange = 0;
    u16 previousHeading = 0;
    f32 landingHeight = 0.0f;  // the body's height when it last stood unfrozen
    CreatureClimbMotionBlock climbMotion;
    CreatureBodyPartLayer bodyParts[CHARACTER_BODY_PARTS_MAX];
    CreatureExtraPart extraPart;
    CreatureEventRecord events[CREATURE_EVENT_RECORDS];
    CreaturePursuitSlots pursuitSlots;

    // The manager's frame steps: the hit immunity, the target choice and
    // its gap, the combat memory's decaying scores and the boost effect.
    f32 hitImmuneTime = 0.0f;
    f32 targetGap = 0.0f;
    f32 threat = 0.0f, meleeCount = 0.0f, meleePartner = 0.0f, physicsScore = 0.0f;
    f32 contactTime = 0.0f;
    f32 boostShakeTime = 0.0f;

    // The game AI's own words about the creature (game/ai): the strike its
    // scripts last forgot, its timers and its personal locator.
    struct AiMemory {
        f32 struckClearedAt = 0.0f;      // lastHitClock when ClearLastHitBy ran
        f32 walkToLocatorTime = 3.4028235e38f;
        f32 blockRollTime = 0.0f;        // game clock of the last block roll
        f32 lastSpecialMoveTime = 0.0f;
        u8 savedHitEvents = 0;           // TakeHitSave's copy of the hit event bits
        AiLocator personalLocator = {};  // SetLocator's "CreaturePos"
    } aiMemory;
    // The drawing and the per-frame effects: the creature's own draw range
    // (0 takes the character's), the ground blob, the timed smoke and drop a
    // mission sets, the egg shield's last matrix and the damage effects.
    u16 drawRange = 0;
    f32 shadowFade = 0.0f;
    f32 smokeTime = 0.0f, dropTime = 0.0f;
    u8 smokeCounter = 0;
    u32 dropType = 0;
    f32 dropValue = 0.0f;  // a value a mission hands its drop
    f32 puffTime = 0.0f;
    VuMtx shieldMatrix = VxMtxIdentity;
    VuMtx mirrorMatrix = VxMtxIdentity;  // where the mirror image is drawn (flags3 CREATURE_DRAW_MIRROR)
    u16 weaponVfxCounters[CREATURE_WEAPONS][WEAPON_MUZZLE_SLOTS] = {};  // frames each muzzle effect rode
};

// The hub accessors: each answers for the active body.
bool CreatureVehicleActive(const Creature* c);  // it has a vehicle form whose vehicle is active
VuMtx CreatureGetMatrix(const Creature* c);
VuVec CreatureGetPosition(const Creature* c);
VehicleForm* CreatureGetVehicleForm(const Creature* c);
// The vehicle-action value; a positive one runs for 10 seconds.
void CreatureSetTimedValue(Creature* c, f32 value);
void CreatureSelectVehicleForm(Creature* c, s32 selector);
s32 CreatureGetVehicleFormSelector(const Creature* c);
RigidBody* CreatureGetBody(const Creature* c);
PhysObj* CreatureGetPhysObj(Creature* c);
f32 CreatureGetRadius(const Creature* c);
f32 CreatureGetSpeed(const Creature* c);
VuVec CreatureGetVelocity(const Creature* c);
// Energy: of the vehicle form's record while in vehicle form or while its
// vehicle is active, else of its own.
f32 CreatureGetEnergy(Creature* c);
void CreatureSetEnergy(Creature* c, f32 energy);
void CreatureSetEnergyAllForms(Creature* c, f32 energy);
void CreatureRefillEnergy(Creature* c);
f32 CreatureGetEnergyFraction(Creature* c);  // 0 when the energy or the maximum is 0
bool CreatureIsClimbing(const Creature* c);
bool CreatureIsPlayer(const Creature* c);    // driven by the pad
bool CreatureIsAirborne(const Creature* c);
// The robot's model origin: its own matrix's translation.
VuVec CreatureBodyOrigin(const Creature* c);
// The creature it attacks: the owner of the AI body its attack slot is
// round; null without one.
inline Creature* CreatureAttackTarget(const Creature* c) {
    return c && c->attack.attackTarget ? static_cast<Creature*>(c->attack.attackTarget->owner) : nullptr;
}

// The named robots by the kind number of their character's name: creation
// fills an entry, teardown clears it; transform events name them by index.
constexpr int NAMED_ROBOTS = 150;
extern Creature* NamedRobotTable[NAMED_ROBOTS];

// A state change. The state machine installs its entry; until then the
// request only records the state number.
typedef void (*CreatureSetStateFunc)(Creature* c, s32 state, CreatureStateCallback callback);
extern CreatureSetStateFunc g_creatureSetState;
void CreatureSetState(Creature* c, s32 state, CreatureStateCallback callback);
