#pragma once
// The creature state machine: the change of state with its lock and one-shot
// callback, the transition mask, the common transition test that turns input
// requests into state changes, the death test, the Null state and the small
// operations every state class uses (animation requests, the movement
// request, camera shakes).
//
// The state object lives in the creature's stateStorage; a change builds the
// new object over the old one without destroying it, and the locomotion
// block beside it (creature.h) keeps the speeds, timers and requests of the
// Move family across changes. A state that changes state returns at once:
// the storage then holds the new object.
#include "game/creatures/base/creature.h"
#include "vx2api/vxcore/vxtypes.h"
#include "vx2api/vxmath/vxvec.h"

struct CharacterDef;
struct PhysObj;
struct WeaponDef;
class RigidBody;
struct RigoRayHit;

// State numbers.
constexpr s32 STATE_MOVE = 0;
constexpr s32 STATE_PICKUP = 1;
constexpr s32 STATE_PICKED_UP = 2;
constexpr s32 STATE_CLIMB = 3;
constexpr s32 STATE_PUNCH = 4;
constexpr s32 STATE_TRANSFORM = 6;
constexpr s32 STATE_TRANSFORM_SECOND = 7;
constexpr s32 STATE_STRAFE = 8;
constexpr s32 STATE_DODGE = 10;
constexpr s32 STATE_QUICK_TURN = 11;
constexpr s32 STATE_BLOCK = 12;
constexpr s32 STATE_BLOCK_COUNTER = 13;
constexpr s32 STATE_VEHICLE = 14;
constexpr s32 STATE_FLY_BACK = 15;
constexpr s32 STATE_DIE = 16;
constexpr s32 STATE_CLOSING_ATTACK = 17;
constexpr s32 STATE_DIG = 18;
constexpr s32 STATE_JUMP = 19;
constexpr s32 STATE_FALL = 20;
constexpr s32 STATE_ELECTROCUTE = 21;
constexpr s32 STATE_ELECTROCUTED = 22;
constexpr s32 STATE_SPECIAL_BLOCK = 25;
constexpr s32 STATE_SPECIAL_PICKUP = 26;
constexpr s32 STATE_SPIN_HOOK = 27;
constexpr s32 STATE_SPECIAL_FLAME = 28;
constexpr s32 STATE_SPECIAL_CHARGE = 29;
constexpr s32 STATE_SHOOT_MAD = 30;
constexpr s32 STATE_SONIC_BOOM = 31;
constexpr s32 STATE_DRAXMOOR_FLAME = 32;
constexpr s32 STATE_STRAFE_JUMP = 33;
constexpr s32 STATE_NONE = 34;

// flags: the state lock and the dig request.
constexpr u32 CREATURE_DIG_REQUEST = 0x8000000;
constexpr u32 CREATURE_SECOND_PUNCH = 0x20000000;

// allowedTransitions.
constexpr u32 TRANS_ATTACK = 0x2;
constexpr u32 TRANS_STRAFE = 0x8;
constexpr u32 TRANS_TRANSFORM = 0x10;
constexpr u32 TRANS_DODGE = 0x20;
constexpr u32 TRANS_PICKUP = 0x40;
constexpr u32 TRANS_BLOCK = 0x80;
constexpr u32 TRANS_JUMP = 0x100;
constexpr u32 TRANS_FALL = 0x200;
constexpr u32 TRANS_STRAFE_JUMP = 0x400;
constexpr u32 TRANS_ALL = 0x7ff;

// inputRequests: what the pad or the AI asks of the states this frame.
constexpr u32 REQUEST_LET_GO = 0x1;
constexpr u32 REQUEST_ATTACK = 0x2;
constexpr u32 REQUEST_CARRY_ATTACK = 0x4;
constexpr u32 REQUEST_FIRE_LEFT = 0x8;
constexpr u32 REQUEST_FIRE_RIGHT = 0x10;
constexpr u32 REQUEST_STRAFE_MOVE = 0x20;
constexpr u32 REQUEST_TRANSFORM = 0x40;
constexpr u32 REQUEST_TRANSFORM_SECOND = 0x80;
constexpr u32 REQUEST_DODGE = 0x100;
constexpr u32 REQUEST_BLOCK = 0x200;
constexpr u32 REQUEST_BLOCK_HELD = 0x400;
constexpr u32 REQUEST_PICKUP = 0x800;
constexpr u32 REQUEST_SLAM = 0x1000;
constexpr u32 REQUEST_KICK = 0x2000;
constexpr u32 REQUEST_JUMP = 0x8000;
constexpr u32 REQUEST_JUMP_SLAM = 0x10000;
constexpr u32 REQUEST_DOUBLE_JUMP = 0x20000;
constexpr u32 REQUEST_SPECIAL = 0x40000;
constexpr u32 REQUEST_ALL_WEAPONS = 0x80000;
constexpr u32 REQUEST_SPECIAL_CHARGE = 0x100000;
constexpr u32 REQUEST_FLAIL = 0x200000;
constexpr u32 REQUEST_SONIC_BOOM = 0x400000;
constexpr u32 REQUEST_FLAME = 0x800000;

// flags4: what the creature is doing this frame.
constexpr u32 POSE_PUNCH = 0x1;
constexpr u32 POSE_CLOSING = 0x2;
constexpr u32 POSE_COMBO1 = 0x4;
constexpr u32 POSE_COMBO2 = 0x8;
constexpr u32 POSE_COMBO3 = 0x10;
constexpr u32 POSE_BLOCK = 0x20;
constexpr u32 POSE_DODGE = 0x200;
constexpr u32 POSE_CARRY = 0x400;
constexpr u32 POSE_CARRYING = 0x800;
constexpr u32 POSE_CARRY_POLE = 0x1000;
constexpr u32 POSE_CARRY_BLOCK = 0x2000;

// flags2 and flags3 bits the states keep.
constexpr u32 CREATURE_STRAFE_MODE = 0x80;
constexpr u32 CREATURE_CARRY_POSE = 0x100;
constexpr u32 CREATURE_NOT_DODGING = 0x800;
constexpr u32 CREATURE_CLIMB_BITS = 0xfff80000;  // flags2 bits 19..31
constexpr u32 CREATURE_CLIMBS = 0x4;             // flags3
constexpr u32 CREATURE_BLOCKING = 0x100;         // flags3: blocking this frame

// moveModeFlags: the movement request's bits.
constexpr u32 CREATURE_MOVE_MOVING = 0x200;
constexpr u32 CREATURE_MOVE_BLOCK_BREAK = 0x80000;

// Ability bits of a character definition: the first word...
constexpr u32 ABILITY_RUN = 0x2;
constexpr u32 ABILITY_BLOCK = 0x20;
constexpr u32 ABILITY_TRANSFORM = 0x40;
constexpr u32 ABILITY_KICK = 0x80;
constexpr u32 ABILITY_PUNCH = 0x100;
constexpr u32 ABILITY_STRAFE = 0x400;
constexpr u32 ABILITY_STRAFE_DODGE = 0x800;
constexpr u32 ABILITY_DODGE = 0x2000;
constexpr u32 ABILITY_JUMP = 0x4000;
constexpr u32 ABILITY_JUMP_SLAM = 0x8000;
constexpr u32 ABILITY_DOUBLE_JUMP = 0x10000;
constexpr u32 ABILITY_STRAFE_JUMP = 0x20000;
constexpr u32 ABILITY_FALL = 0x40000;
constexpr u32 ABILITY_CLIMB = 0x80000;
constexpr u32 ABILITY_CLIMB_OVER = 0x100000;
constexpr u32 ABILITY_KICK_TO_PUNCH = 0x200000;
constexpr u32 ABILITY_CHARGE_UP = 0x1000000;
constexpr u32 ABILITY_LOCK_WAIST = 0x10000000;
constexpr u32 ABILITY_PREVENT_RECOIL = 0x20000000;
constexpr u32 ABILITY_TRANSFORM_SKID = 0x40000000;
constexpr u32 ABILITY_FLY_BACK_ON_FEET = 0x80000000;
// ...and the second, in the upper half.
constexpr u64 Ability2(u32 bit) { return (u64)bit << 32; }
constexpr u64 ABILITY_BLOCK_NO_COUNTER = Ability2(0x1);
constexpr u64 ABILITY_INTO_RECOVER = Ability2(0x8);
constexpr u64 ABILITY_CAN_BE_ELECTROCUTED = Ability2(0x10);
constexpr u64 ABILITY_TRANSFORM_VEHICLE_LAND = Ability2(0x40000);
constexpr u64 ABILITY_RUN_AFTER_JUMP = Ability2(0x80000);
constexpr u64 ABILITY_RUN_AFTER_FALL = Ability2(0x100000);
constexpr u64 ABILITY_CAN_ELECTROCUTE = Ability2(0x40);
constexpr u64 ABILITY_SPECIAL_FLAIL = Ability2(0x100);
constexpr u64 ABILITY_SPECIAL_BLOCK = Ability2(0x400);
constexpr u64 ABILITY_SPECIAL_PICKUP = Ability2(0x1000);
constexpr u64 ABILITY_SPECIAL_FLAME = Ability2(0x2000);
constexpr u64 ABILITY_DRAXMOOR_FLAME = Ability2(0x4000);
constexpr u64 ABILITY_SPECIAL_CHARGE = Ability2(0x8000);
constexpr u64 ABILITY_SHOOT_MAD = Ability2(0x10000);
constexpr u64 ABILITY_SONIC_BOOM = Ability2(0x20000);

// Animation slots the states play.
enum StateAnim : s32 {
    ANIM_IDLE = 1,
    ANIM_COMBAT_IDLE = 2,
    ANIM_WALK = 3,
    ANIM_RUN = 4,
    ANIM_STRAFE_IDLE = 5,
    ANIM_STRAFE_N = 9,
    ANIM_STRAFE_S = 11,
    ANIM_STRAFE_DODGE_N = 13,
    ANIM_STRAFE_DODGE_S = 14,
    ANIM_BLOCK = 15,
    ANIM_BLOCK_COUNTER = 16,
    ANIM_BLOCK_RECOIL1 = 17,
    ANIM_BLOCK_RECOIL2 = 18,
    ANIM_PUNCH_COMBO1 = 19,
    ANIM_PUNCH_COMBO2A = 20,
    ANIM_PUNCH_COMBO2B = 21,
    ANIM_PUNCH_COMBO3A = 22,
    ANIM_PUNCH_COMBO3B = 23,
    ANIM_PUNCH_COMBO3C = 24,
    ANIM_PUNCH_COMBO3D = 25,
    ANIM_CLOSING_ATTACK1 = 26,
    ANIM_CLOSING_ATTACK2 = 27,
    ANIM_CLOSING_STUMBLE = 28,
    ANIM_QUICK_TURN = 32,
    ANIM_KICK1 = 45,
    ANIM_KICK1_TO_COMBO2A = 46,
    ANIM_BLOCK_IDLE = 50,
    ANIM_OFFWALL_JUMP = 92,
    ANIM_OFFWALL_LAND = 93,
    ANIM_OFFWALL_FALL = 94,
    ANIM_OFFWALL_QUICKDROP = 95,
    ANIM_CLIMB_ATTACH = 96,
    ANIM_CLIMB_IDLE = 97,
    ANIM_CLIMB_UP = 98,
    ANIM_CLIMB_DOWN = 99,
    ANIM_CLIMB_LEFT = 100,
    ANIM_CLIMB_RIGHT = 101,
    ANIM_JUMP_ON_ROOF = 102,
    ANIM_JUMP_LAUNCH = 103,
    ANIM_JUMP_CYCLE = 104,
    ANIM_JUMP_LAND = 105,
    ANIM_JUMP_SLAM = 106,
    ANIM_JUMP_SLAM_LAND = 107,
    ANIM_JUMP_SLAM_FALL = 108,
    ANIM_SPECIAL_BLOCK = 130,
    ANIM_SPECIAL_BLOCK_COUNTER = 132,
    ANIM_STRAFEJUMP_ENTER = 145,
    ANIM_STRAFEJUMP_FALL = 146,
    ANIM_STRAFEJUMP_LAND = 147,
};

// The three carry records the common test chooses among: the hold value
// and class number, then the animations of carrying, lifting and throwing.
struct CarryRecord {
    f32 hold;
    u32 cls;
    s32 idleAnim, walkAnim, attackAnim, startAnim, liftAnim, failAnim, throwAnim, dropAnim;
};
extern const CarryRecord g_carryPole, g_carryBlock, g_carrySmall;
// PhysObj size classes.
constexpr s32 CARRY_SIZE_BLOCK = 0;
constexpr s32 CARRY_SIZE_POLE = 1;
constexpr s32 CARRY_SIZE_SMALL = 2;
constexpr s32 CARRY_SIZE_NONE = 3;

// charbaseSetAnim flags of a forced request.
constexpr u32 STATE_ANIM_FORCE_FLAGS = 5;

// The Null state: every operation keeps the default but two.
class CreatureStateNull : public CreatureState {
public:
    s32 HitResponse(Creature*, s32) override { return 1; }
    CreatureState* Self() override { return nullptr; }
};

// The change of state (installed as the creature record's state change).
// A number outside 0..34 is refused with a warning: it comes from data or a
// script and is never stored.
void CreatureStateMachineSetState(Creature* c, s32 n, CreatureStateCallback callback);
// The creature update's calls: CheckTransitions, then Update of whatever
// state is current after it (CreatureStateStep runs both).
void CreatureStateCheckTransitions(Creature* c);
void CreatureStateUpdate(Creature* c);
void CreatureStateStep(Creature* c);
// The weapon layers' question to the current state (0: no request).
s32 CreatureStateWeaponLayerQuery(Creature* c, s32 slot);
// The factory of creatures whose kind lies outside 1..31.
CreatureState* CreatureStateCreateNull(Creature* c, s32 n);

bool CheckCommonTransitions(CreatureState* state, Creature* c);
bool CheckDeath(CreatureState* state, Creature* c);
f32 CreatureAnimExitPoint(const Creature* c);
void CreatureShakeCamera(Creature* c, f32 amount, f32 strength, f32 a, f32 b);
void CreatureLandingShake(Creature* c, f32 amount, f32 strength, f32 a, f32 b);

// The answers of HitResponse that several classes share: the moving states'
// (1 for kinds 2 to 4, 3 with PreventRecoil, 3 for the other kinds).
s32 StateHitResponseMoving(const Creature* c, s32 kind);

// ---- what every state uses --------------------------------------------------------------

bool StateHas(const Creature* c, u64 ability);
bool StateHasAnim(const Creature* c, s32 slot);  // the character has an animation for the slot
void StateRequestAnim(Creature* c, s32 slot);    // unless the request is locked
void StateForceAnim(Creature* c, s32 slot);      // with flags 5, lock or not
bool StatePlaying(const Creature* c, s32 slot);  // CreatureIsAnimPlaying with the blend
f32 StateProgress(const Creature* c);            // CreatureAnimProgress
// Moves the current animation to a phase (0..1), its frame with it.
void StateSetAnimPhase(Creature* c, f32 phase);
// The cut-short threshold: 1.0 (or base), or the exit point while the stick
// is pushed past half and the entry has an exit value.
f32 StateThreshold(const Creature* c, f32 base);
// The movement request: direction and facing (unit, y 0), speed, moving bit.
void StateMoveRequest(Creature* c, const VuVec& direction, const VuVec& facing, f32 speed);
void StateStand(Creature* c);
void StateRestoreMask(Creature* c);  // allowedTransitions |= transitionMaskSource & 0x7ff
void StatePlayMoveSound(Creature* c, s32 family);
void StatePlaySoundEffect(Creature* c, u32 id);  // a game sound effect at its position
VuVec StateStick(const Creature* c);  // moveDir x moveAmount, y 0
s32 StateAngleDiff(s32 to, s32 from);  // wrapped to -32768..32767
void StateJumpImpulse(Creature* c, f32 power);
// A ray through the physics world; false without a world or a hit, and when
// the first thing it meets is the creature's own body.
bool StateRayCast(const Creature* c, const VuVec& origin, const VuVec& direction, f32 length, RigoRayHit* hit);
bool StatePlayerCreature(const Creature* c);  // the play state's player
// An entry of the other side: the player looks for side bit 2, the others for 1.
bool StateOpponent(const Creature* self, Creature* entry);
// Kind 7 on its hover pad does not fall (first ring of sub-mission type 5).
bool StateFallException(Creature* c);
f32 StateFrameTime();
f32 StateRandom();  // 0..1

// The walking and running of the special moves and of the digging character under ground: the stick steers the request,
// 0.2 s of grace keep the creature going its last way.
struct StateRunStep {
    f32 graceTimer = 0.0f;
    VuVec lastStick;
    // False when it stood the creature still (the idle requested).
    bool Run(Creature* c, s32 idleAnim, s32 moveAnim, f32 speed);
};

// What the states use of code outside them (the folder's install fills it):
// the grab search, the held-object drop, the weapon fire and aim, the look
// point, the quick-cast query, the HUD's pick-up candidate and target
// indicator, the player-action word and the camera's climb mode. A null
// entry is absent: nothing is found, fired, dropped or published.
struct CreatureStateServices {
    RigidBody* (*CreatureFindGrabTarget)(Creature* c, u8 skipCheck);
    u8 (*CreatureInGrabReach)(Creature* c, RigidBody* body);
    void (*CreatureDropHeld)(Creature* c);
    int (*CreatureFireByAnimation)(Creature* c, s32 slot, s32 noTarget, s32 mode, f32 scale);
    void (*CreatureUpdateAimPoint)(Creature* c);
    void (*CreatureAcquireTarget)(Creature* c);
    int (*CreatureLookPoint)(Creature* c, VuVec* out);
    // The nearest-first walk of a quick-cast pool: each entry's creature (or
    // null) is offered to the visitor until it answers true.
    void (*quickCastQuery)(const VuVec& point, f32 radius, u32 category,
                           bool (*visit)(void* user, Creature* entry, const VuVec& position), void* user);
    WeaponDef* (*creatureWeapon)(Creature* c, s32 slot);  // its weapon copies 0..3
    void (*hudPickupCandidate)(RigidBody* candidate, u32 stamp);
    void (*hudClearTargetIndicator)();
    void (*playerAction)(u32 bits);
    int (*targetManagerExists)();
    int (*aimServiceOn)();
    // The position of its aim target while the record is set and valid.
    int (*aimTargetPosition)(Creature* c, VuVec* out);
    // The death effects, the completed death and the points of a reaction.
    void (*CreatureDeathVfx)(Creature* c);
    void (*CreatureKillNow)(Creature* c);
    void (*CreatureAwardRecoilPoints)(Creature* c, s32 animSlot);
    void (*CreatureThrownLandingHit)(Creature* c, f32 damage);

};
extern CreatureStateServices g_creatureStateServices;

// The player's pick-up candidate of this frame (null none), kept on it with
// the engine frame it was found in and handed to the HUD; nothing for
// another creature, whose candidate is the perception's.
void StatePublishPickupCandidate(Creature* c, RigidBody* candidate);

// The player's action word the missions read: 0x1 jump, 0x2 fire, 0x4 punch,
// 0x8 kick, 0x10 throw, 0x20 pole attack.
extern u32 g_playerActionWord;

// The projectile the last shot launched, kept for the state that fired it:
// the fire's answer is a 32-bit word. Taking it clears it.
struct Projectile;
void StateNoteFiredProjectile(Projectile* p);
Projectile* StateTakeFiredProjectile();

// The punch counter behind the punching award.
extern s32 g_creaturePunchCount;
void StateAwardTest();
