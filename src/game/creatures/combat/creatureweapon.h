#pragma once
// A robot's guns: a shot leaves from the points its animation marks while a
// firing animation plays, toward the lock-on target, the camera's aim, the
// AI's target or straight ahead with spread, and becomes projectiles of
// the weapon slot's type or, for a close-damage weapon, a blast at the
// muzzle. The lock-on choice and the aim point keep the aim current.
#include "game/shell/hudhooks.h"
#include "vx2api/vxcore/vxtypes.h"
#include "vx2api/vxmath/vxmtx.h"

class Creature;

constexpr u32 CREATURE_ABILITY_SHOOT = 0x200;
constexpr u32 CREATURE_SECOND_MUZZLE = 0x4;       // flags2: the next shot from the second muzzle
constexpr u32 CREATURE_AIM_HELD = 0x10;           // flags3: the aim point is held
constexpr u32 CREATURE_LOCK_REQUEST = 0x2000000;  // flags3
constexpr u32 CREATURE_FIRED = 0x4000;            // flags4: fired this frame
constexpr u32 CREATURE_MOVE_AUDIBLE = 0x200;      // moveModeFlags
constexpr s32 CREATURE_SLOT_CHARGE_FIRE = 86;
constexpr s32 CREATURE_PROJECTILE_MORTAR = 19;
constexpr s32 CREATURE_ROTARY_STEP = 6553;        // a tenth of a turn
constexpr f32 CREATURE_LOCK_CONE = 0.7f;          // least cosine off the robot's axis
constexpr f32 CREATURE_FREE_AIM_LIMIT = 20.0f;

// The lock-on target records are the target manager's (AimTargetRecord,
// hudhooks.h).

// Whether an animation slot lets a shot leave.
bool CreatureIsFiringSlot(s32 slot);
// The slot the robot's playing animation stands for (151 none).
s32 CreaturePlayingSlot(const Creature* c);

// 0 when no shot is possible; else what the weapon reported when it fired,
// or 1 when it launched nothing.
u32 CreatureFireByAnimation(Creature* c, s32 slot, u8 noTarget, s32 mode, f32 scale);
// Non-zero when a projectile left; 0 always for a close-damage weapon.
u32 CreatureFireWeapon(Creature* c, s32 slot, VuVec* muzzle, const VuVec& direction, const void* target, f32 scale,
                       const VuVec* anchor, s32 count, u32 extra, u8 pair, s32 muzzleSlot);
bool CreatureAcquireTarget(Creature* c);
void CreatureUpdateAimPoint(Creature* c);
// The free-aim height the right stick moves (one for the whole game).
extern f32 g_creatureFreeAimHeight;

// The player's weapon feedback (a kind per weapon slot); null: none.
typedef void (*CreatureWeaponFeedbackFunc)(Creature* c, s32 kind);
extern CreatureWeaponFeedbackFunc g_creatureWeaponFeedback;
// The lock-on choice asks the HUD's target manager (TargetManager::Acquire,
// hudhooks.h); without it no lock is ever held.
