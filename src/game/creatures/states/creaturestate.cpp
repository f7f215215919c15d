// The creature state machine (creaturestate.h).
#include "game/creatures/states/creaturestate.h"
#include "game/creatures/held/creaturepickup.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "chardef/animinstance.h"
#include "chardef/characterdef.h"
#include "chardef/charbaseinstance.h"
#include "game/creatures/forms/creatureanim.h"
#include "game/creatures/hits/creaturefx.h"
#include "game/creatures/base/creaturemove.h"
#include "game/shell/fxhooks.h"
#include "game/shell/gamestate.h"
#include "game/shell/gametime.h"
#include "game/shell/levelrecord.h"
#include "game/shell/levelstate.h"
#include "game/shell/missionshooks.h"
#include "game/shell/recordutil.h"
#include "game/world/records/physobj.h"
#include "game/world/state/physworld.h"
#include "gameapi/rigosdk/engine/rigoscene.h"
#include "gameapi/rigosdk/entities/rigidbody.h"
#include "gameapi/rigosdk/toolkit/rigoray.h"
#include "vx2api/vxcore/vxerror.h"
#include "vx2api/vxmath/vxrand.h"
#include "vx2api/vxmath/vxtrig.h"

// Runs each creature through one current state object and decides when that state gives way to
// another. The frame step first lets the state test its transitions, then updates whichever state
// is current afterwards. A change runs Exit on the old state, builds the new one through the
// creature's factory, then runs Enter. The common test weighs the creature's input requests
// against its open transitions and its abilities, and the first match wins. The small operations
// mostly write wishes into the creature, such as the animation asked for, the drive vector and the
// facing.
CreatureStateServices g_creatureStateServices = {};
s32 g_creaturePunchCount = 0;
u32 g_playerActionWord = 0;

namespace {
Projectile* g_firedProjectile = nullptr;
}  // namespace

// A hand-over slot for one projectile: a second note before the take replaces the first.
void StateNoteFiredProjectile(Projectile* p) { g_firedProjectile = p; }

// Empties the slot as it reads it, so a second take without a new note gives null.
Projectile* StateTakeFiredProjectile() {
    Projectile* p = g_firedProjectile;
    g_firedProjectile = nullptr;
    return p;
}

// PickupStep stores the address of one of these three in the creature's carryRecord, so they must
// outlive any carry.
const CarryRecord g_carryPole = {12.895f, 0, 64, 65, 68, 61, 62, 49, 66, 67};
const CarryRecord g_carryBlock = {7.707f, 1, 50, 51, 0, 47, 48, 49, 52, 53};
const CarryRecord g_carrySmall = {7.707f, 2, 57, 58, 0, 54, 55, 56, 59, 60};

namespace {

constexpr s32 kAwardPunches = 28;
constexpr s32 kPunchesForAward = 1000;

// Counts every change, so that a change that ran another change inside its
// Enter knows the later one has the last word.
u32 g_stateChanges = 0;

bool Carrying(const Creature* c) { return c->carrying != 0; }

void EnterState(Creature* c, s32 n) { CreatureSetState(c, n, nullptr); }

}  // namespace

// ---- the change of state -------------------------------------------------------------------

void CreatureStateMachineSetState(Creature* c, s32 n, CreatureStateCallback callback) {
    if (!c) return;
    // A locked creature drops the request whole: the callback is not kept and nothing is retried
    // later.
    if (c->flags & CREATURE_STATE_LOCK) return;
    // A number no state answers stands the creature in the null state.
    if (n < 0 || n > STATE_NONE) VX_WARNING("creature state %d is none of the states; it takes the null state", n);
    // Exit must finish before the factory runs, because a factory may build the new state in the
    // very storage the old one occupies, as the null factory does. No destructor is called here,
    // so a state's clean-up belongs in its Exit.
    if (c->currentState) c->currentState->Exit(c);
    const CreatureStateFactory factory = c->stateFactory ? c->stateFactory : CreatureStateCreateNull;
    CreatureState* state = factory(c, n);
    // Transitions are opened again before Enter, so a state that wants some closed can clear them
    // there and have that last. The OR only adds bits.
    c->allowedTransitions |= c->transitionMaskSource & TRANS_ALL;
    c->currentState = state;
    // Say this change gets number 5 and its Enter changes state again: the inner call takes 6 and
    // settles everything, and back here 5 differs from 6, so the outer call stops.
    const u32 change = ++g_stateChanges;
    // While Enter runs, stateNumber still holds the number from before this change.
    state->Enter(c);
    // An Enter that changed state again leaves the number and the callback
    // to that later change.
    if (change != g_stateChanges) return;
    // This is the callback left by the previous change, told which state follows; the one passed
    // to this call waits for the next change.
    if (c->pendingStateCallback) c->pendingStateCallback(c, n);
    c->stateNumber = n;
    c->pendingStateCallback = callback;
}

void CreatureStateCheckTransitions(Creature* c) {
    if (c && c->currentState) c->currentState->CheckTransitions(c);
}

void CreatureStateUpdate(Creature* c) {
    if (c && c->currentState) c->currentState->Update(c);
}

// The check comes first, so a state entered by it gets its first Update in the same frame.
void CreatureStateStep(Creature* c) {
    CreatureStateCheckTransitions(c);
    CreatureStateUpdate(c);
}

s32 CreatureStateWeaponLayerQuery(Creature* c, s32 slot) {
    return c && c->currentState ? c->currentState->WeaponLayerQuery(c, slot) : 0;
}

// Built in place inside the creature, so it must not be deleted; the state number is ignored.
CreatureState* CreatureStateCreateNull(Creature* c, s32) {
    return new (c->stateStorage) CreatureStateNull();
}

// ---- small operations ---------------------------------------------------------------------

bool StateHas(const Creature* c, u64 ability) {
    const CharacterDef* d = c->characterDef;
    if (!d) return false;
    // The low 32 bits of the mask are tested against abilities and the high 32 against abilities2.
    // Ability bit 33, for example, becomes bit 1 of abilities2. With several bits in the mask, one
    // match is enough.
    return ((d->abilities & (u32)ability) | (d->abilities2 & (u32)(ability >> 32))) != 0;
}

// Folds negative groups into CHARACTER_SLOT_NONE, so callers have a single value to test for a
// slot without animation.
static u32 SlotGroup(const Creature* c, s32 slot) {
    const s32 g = CreatureSlotGroup(c, slot);
    return g < 0 ? CHARACTER_SLOT_NONE : (u32)g;
}

bool StateHasAnim(const Creature* c, s32 slot) { return SlotGroup(c, slot) != CHARACTER_SLOT_NONE; }

// While the lock bit is set the wish is dropped and the earlier requested slot stands.
void StateRequestAnim(Creature* c, s32 slot) {
    if (c->animRequest.lock & 1u) return;
    c->requestedAnim = slot;
}

// Unlike StateRequestAnim this passes over the lock.
void StateForceAnim(Creature* c, s32 slot) {
    c->requestedAnim = slot;
    c->animRequestFlags = STATE_ANIM_FORCE_FLAGS;
}

bool StatePlaying(const Creature* c, s32 slot) {
    const u32 group = SlotGroup(c, slot);
    // A slot without a group can never show up in the instance, so it counts as playing once
    // requested.
    if (group == CHARACTER_SLOT_NONE) return slot == c->requestedAnim;
    const AnimInstance* in = c->animInstance;
    // Without an instance nothing is drawn: the requested slot counts as
    // played so that no state waits for it for ever.
    if (!in) return slot == c->requestedAnim;
    // During a blend the incoming animation already counts as the one playing and the outgoing one
    // no longer does. Groups are compared, so two slots that share a group both answer true.
    if (in->blend > 0.0f && in->incoming.group >= 0) return (u32)in->incoming.group == group;
    return (u32)in->current.group == group;
}

// Answers 1, finished, when there is nothing to play, so a state waiting for the end moves on.
// During a blend this is still the phase of current, while StatePlaying already speaks for the
// incoming animation.
f32 StateProgress(const Creature* c) {
    if (SlotGroup(c, c->requestedAnim) == CHARACTER_SLOT_NONE) return 1.0f;
    if (!c->animInstance) return 1.0f;
    return c->animInstance->current.phase;
}

void StateSetAnimPhase(Creature* c, f32 phase) {
    AnimInstance* in = c->animInstance;
    if (!in) return;
    in->current.phase = phase;
    const f32 len = in->set && in->current.entry ? charbaseEntryLength(in->set, in->current.entry) : 0.0f;
    // Keeps the accumulator and frame in step with the phase: phase 0.5 of an entry of length 30
    // puts both at 15. Without a known length only the phase changes.
    if (len > 0.0f) {
        in->current.accumulator = phase * len;
        in->current.frame = in->current.accumulator;
    }
}

f32 CreatureAnimExitPoint(const Creature* c) {
    const AnimInstance* in = c->animInstance;
    if (!in || !in->current.entry) return 1.0f;
    const f32 exit = in->current.entry->exitPhase;
    // Values up to 1 are phases already. Larger ones are measured along the entry and divided by
    // its length, so 24 in an entry of length 30 gives 0.8.
    if (exit <= 1.0f) return exit;
    const f32 len = in->set ? charbaseEntryLength(in->set, in->current.entry) : 0.0f;
    return exit / (len > 0.0f ? len : 1.0f);
}

static bool HasExitValue(const Creature* c) {
    const AnimInstance* in = c->animInstance;
    return in && in->current.entry && in->current.entry->exitPhase > 0.0f;
}

// With the stick past half, an animation that has an exit value may be left at that point;
// otherwise the caller's own threshold holds.
f32 StateThreshold(const Creature* c, f32 base) {
    if (c->moveAmount > 0.5f && HasExitValue(c)) return CreatureAnimExitPoint(c);
    return base;
}

// Works in the ground plane, dropping both y parts. The direction is not normalised, so its length
// multiplies the speed.
void StateMoveRequest(Creature* c, const VuVec& direction, const VuVec& facing, f32 speed) {
    c->driveVector = VuVec(direction.x * speed, 0.0f, direction.z * speed);
    c->faceVector = VuVec(facing.x, 0.0f, facing.z);
    c->faceWeight = 1.0f;
    c->moveModeFlags |= CREATURE_MOVE_MOVING;
}

// The face vector and its weight are left as they were; only the drive stops.
void StateStand(Creature* c) {
    c->driveVector = VuVec(0.0f, 0.0f, 0.0f);
    c->moveModeFlags &= ~CREATURE_MOVE_MOVING;
}

void StateRestoreMask(Creature* c) { c->allowedTransitions |= c->transitionMaskSource & TRANS_ALL; }

void StatePlayMoveSound(Creature* c, s32 family) {
    CreatureMoveSoundPlay(CreatureMoveSound(c, family), CreatureGetPosition(c));
}

VuVec StateStick(const Creature* c) {
    return VuVec(c->moveDir.x * c->moveAmount, 0.0f, c->moveDir.z * c->moveAmount);
}

// Gives the shortest signed turn by wrapping to 16 bits, where 65536 is a full turn. From 65000 to
// 500 the raw difference is -64500, which wraps to 1036. An exact half turn comes out as -32768.
s32 StateAngleDiff(s32 to, s32 from) { return (s16)(u16)(to - from); }

void StateJumpImpulse(Creature* c, f32 power) {
    // Keeps a NaN or infinite power out of the body's velocity.
    if (!std::isfinite(power)) return;
    CreatureAddVelocity(c, VuVec(0.0f, power, 0.0f), 0, 0.0f);
    c->body.flags |= PROXY_AIRBORNE;
}

bool StateRayCast(const Creature* c, const VuVec& origin, const VuVec& direction, f32 length, RigoRayHit* hit) {
    RigoScene* scene = PhysWorldGet();
    if (!scene) return false;
    RigoRay ray{};
    ray.origin = origin;
    ray.direction = direction;
    ray.length = ray.fullLength = length;
    const RigidBody* met = scene->RayCast(ray, hit, RIGO_CAST_POINT, 0xFFFF);
    // Meeting the creature's own body counts as no hit, so use the hit record only when this
    // returns true.
    return met && met != c->body.rigidBody();
}

bool StateOpponent(const Creature* self, Creature* entry) {
    if (!entry || entry == self) return false;
    // The side bits are shifted down to 1 and 2. The player opposes entries carrying 2, every
    // other creature those carrying 1. The entry must have a PhysObj, as it is read untested.
    const u32 side = (CreatureGetPhysObj(entry)->flags0 & PHYSOBJ_F0_SIDE) >> 2;
    return (side & (StatePlayerCreature(self) ? 2u : 1u)) != 0;
}

// The test of c keeps a null creature from matching when there is no player.
bool StatePlayerCreature(const Creature* c) { return c && g_gameState.player == c; }

f32 StateFrameTime() { return GameFrameTime; }

f32 StateRandom() { return VxRandFloat(); }

void StateAwardTest() {
    if (g_creaturePunchCount >= kPunchesForAward) AwardFlagSet(kAwardPunches);
}

// Only kinds 2 to 4 can answer 1, and only for a creature without ABILITY_PREVENT_RECOIL.
s32 StateHitResponseMoving(const Creature* c, s32 kind) {
    if (kind >= 2 && kind <= 4) return StateHas(c, ABILITY_PREVENT_RECOIL) ? 3 : 1;
    return 3;
}

// Returns false once the creature has been told to stand, true while it keeps moving.
bool StateRunStep::Run(Creature* c, s32 idleAnim, s32 moveAnim, f32 speed) {
    if (graceTimer > 0.0f) graceTimer -= StateFrameTime();
    VuVec v = StateStick(c);
    // 0.25 is 0.5 squared, so this is a stick pushed less than half way. A stick of (0.3, 0.3)
    // gives 0.18 and counts as released.
    if (v.x * v.x + v.z * v.z < 0.25f) {
        if (graceTimer <= 0.0f) {
            StateRequestAnim(c, idleAnim);
            StateStand(c);
            return false;
        }
        // Within the grace time the last real stick is used, so flicking the stick through its
        // centre does not drop the run into idle.
        v = lastStick;
    } else {
        graceTimer = 0.2f;
    }
    lastStick = v;
    StateRequestAnim(c, moveAnim);
    // The signs are negated because heading 0 looks along -z. Only the stick's angle survives into
    // the direction, so pushing harder does not run faster; speed alone sets the pace.
    const s32 diff = std::clamp(StateAngleDiff((s32)(u16)VxAngAtan2(-v.x, -v.z), c->headingTarget), -64000, 64000);
    const VuVec dir = CreatureHeadingDirection((u16)(c->headingTarget + diff));
    StateMoveRequest(c, dir, dir, speed);
    return true;
}

// ---- camera shakes --------------------------------------------------------------------------

void CreatureShakeCamera(Creature* c, f32 amount, f32 strength, f32 a, f32 b) {
    if (!g_shellFx.gameCameraShake) return;
    ShakeRecord* shake = g_shellFx.gameCameraShake();
    if (!shake) return;
    const auto factor = [](int i) { return g_shellFx.gameCameraShakeScale ? g_shellFx.gameCameraShakeScale(i) : 1.0f; };
    f32 s = strength * c->shakeScale;
    if (StatePlayerCreature(c)) {
        s *= factor(0);
    } else {
        f32 near = 1.0f;
        if (Creature* p = g_gameState.player) {
            const VuVec d = CreatureGetPosition(c).Sub(CreatureGetPosition(p));
            // Full strength within 25 of the player, fading to nothing at 75: at 50 the factor is
            // 1 - 25 * 0.02 = 0.5. With no player it stays 1.
            near = 1.0f - std::clamp((d.Length() - 25.0f) * 0.02f, 0.0f, 1.0f);
        }
        if (near < 0.01f) return;
        s *= factor(4) * near;
    }
    ShakeAdd(shake, amount, s, a, b);
}

void CreatureLandingShake(Creature* c, f32 amount, f32 strength, f32 a, f32 b) {
    f32 v = c->body.savedFallSpeed;
    if (const RigidBody* rb = c->body.rigidBody()) {
        // Falling speeds are negative, so min picks the faster fall. The saved speed still counts
        // when contact has already slowed the body.
        if (rb->mass) v = std::min(v, rb->mass->linearVelocity.y);
    }
    if (v >= 0.0f) return;
    // Strength grows with the fall: a speed of -10 gives 0.4 of it, and -25 or faster gives all of
    // it.
    CreatureShakeCamera(c, amount, strength * std::min(-0.04f * v, 1.0f), a, b);
}

// ---- the death test ------------------------------------------------------------------------

bool CheckDeath(CreatureState*, Creature* c) {
    CreatureLocomotion& l = c->loco;
    // Energy of 1 or less must last for more than 1.0 of frame time before the creature dies; a
    // single frame above 1 starts the count again.
    if (CreatureGetEnergy(c) <= 1.0f) {
        l.deathTimer += GameFrameTime;
        if (l.deathTimer > 1.0f) {
            EnterState(c, STATE_DIE);
            return true;
        }
    } else {
        l.deathTimer = 0.0f;
    }
    return false;
}

// ---- the common transition test ---------------------------------------------------------------

namespace {

bool TransformStep(CreatureState*, Creature* c) {
    CreatureLocomotion& l = c->loco;
    const u32 in = c->inputRequests;
    // This kind can also transform from the ground it stands on, so it has its own branch and
    // never reaches the general tests below.
    if (c->characterKind == KIND_QUILLAX) {
        if (StateHas(c, ABILITY_TRANSFORM) && (in & REQUEST_TRANSFORM) && !Carrying(c)) {
            // Bit 0x2 is cleared for a transform asked for by input and set for one started by the
            // ground. It is written before EnterState so that the entered state can read it.
            l.requestFlags &= ~0x2u;
            EnterState(c, STATE_TRANSFORM);
            return true;
        }
        const bool diggable = !CreatureIsAirborne(c) && (c->groundSurface == 2 || c->groundSurface == 3);
        if (c->flags & CREATURE_DIG_REQUEST) {
            // A dig request on solid ground that cannot be dug is cancelled. True is returned
            // without any change of state, which ends this frame's transition tests.
            if (!CreatureIsAirborne(c) && !diggable) {
                l.digTimer = 0.0f;
                c->flags &= ~CREATURE_DIG_REQUEST;
                return true;
            }
        } else if (l.digTimer <= 0.0f) {
            // With no request pending and the timer run out, standing on surface 2 or 3 is enough
            // to start the transform, with no button needed.
            if (diggable) {
                l.requestFlags |= 0x2u;
                c->flags &= ~CREATURE_DIG_REQUEST;
                EnterState(c, STATE_TRANSFORM);
                return true;
            }
        } else {
            l.digTimer -= GameFrameTime;
        }
        return false;
    }
    if (!StateHas(c, ABILITY_TRANSFORM) || Carrying(c)) return false;
    if (in & REQUEST_TRANSFORM) {
        EnterState(c, STATE_TRANSFORM);
        return true;
    }
    if (in & REQUEST_TRANSFORM_SECOND) {
        EnterState(c, STATE_TRANSFORM_SECOND);
        return true;
    }
    return false;
}

bool SpecialStep(Creature* c) {
    const u32 in = c->inputRequests;
    // Refuses a state the creature is already in, so a request held down does not restart it.
    const auto tryEnter = [c](u64 ability, s32 n) {
        if (!StateHas(c, ability) || c->stateNumber == n) return false;
        EnterState(c, n);
        return true;
    };
    // One request serves several abilities, and their order here is their priority: a creature
    // that can both electrocute and flail tries electrocute first.
    if (in & REQUEST_SPECIAL) {
        if (tryEnter(ABILITY_CAN_ELECTROCUTE, STATE_ELECTROCUTE)) return true;
        if (tryEnter(ABILITY_SPECIAL_BLOCK, STATE_SPECIAL_BLOCK)) return true;
        if (tryEnter(ABILITY_SPECIAL_PICKUP, STATE_SPECIAL_PICKUP)) return true;
        if (tryEnter(ABILITY_SPECIAL_FLAIL, STATE_SPIN_HOOK)) return true;
        if (tryEnter(ABILITY_SPECIAL_FLAME, STATE_SPECIAL_FLAME)) return true;
    }
    if ((in & REQUEST_SPECIAL_CHARGE) && tryEnter(ABILITY_SPECIAL_CHARGE, STATE_SPECIAL_CHARGE)) return true;
    if ((in & REQUEST_ALL_WEAPONS) && tryEnter(ABILITY_SHOOT_MAD, STATE_SHOOT_MAD)) return true;
    if ((in & REQUEST_FLAIL) && tryEnter(ABILITY_SPECIAL_FLAIL, STATE_SPIN_HOOK)) return true;
    if ((in & REQUEST_SONIC_BOOM) && tryEnter(ABILITY_SONIC_BOOM, STATE_SONIC_BOOM)) return true;
    if ((in & REQUEST_FLAME) && c->characterKind == KIND_DRAXMOOR && tryEnter(ABILITY_DRAXMOOR_FLAME, STATE_DRAXMOOR_FLAME))
        return true;
    return false;
}

}  // namespace

// Only the player's candidate is published. Passing null clears it, and the frame stamp shows a
// reader how old the entry is.
void StatePublishPickupCandidate(Creature* c, RigidBody* candidate) {
    if (!StatePlayerCreature(c)) return;
    const u32 frame = EngineFrameCounter();
    c->publishedPickup = candidate;
    c->publishedPickupStamp = frame;
    if (g_creatureStateServices.hudPickupCandidate) g_creatureStateServices.hudPickupCandidate(candidate, frame);
}

bool StateFallException(Creature* c) {
    if (c->characterKind != KIND_CORVATH || SubMissionKind() != 5) return false;
    if (!g_shellMission.activeRingIndex || g_shellMission.activeRingIndex() != 0) return false;
    // The exception holds only while vertical speed is exactly zero; once the creature really
    // drops, the fall state may start.
    return CreatureGetVelocity(c).y == 0.0f;
}

namespace {

RigidBody* FindGrabTarget(Creature* c) {
    return g_creatureStateServices.CreatureFindGrabTarget ? g_creatureStateServices.CreatureFindGrabTarget(c, 0) : nullptr;
}

s32 SizeClass(const PhysObj* o) { return o->flags2 & PHYSOBJ_F2_HOLD_TYPE; }

bool PickupStep(Creature* c) {
    CreatureLocomotion& l = c->loco;
    const u32 in = c->inputRequests;
    if (!(c->allowedTransitions & TRANS_PICKUP)) {
        // Each early way out publishes null, so that the last candidate does not stay on show when
        // nothing can be picked up.
        StatePublishPickupCandidate(c, nullptr);
        return false;
    }
    if (!StateHas(c, ABILITY_PICKUP_POLE) && !StateHas(c, ABILITY_PICKUP_BLOCK) && !StateHas(c, ABILITY_PICKUP_SMALL)) {
        StatePublishPickupCandidate(c, nullptr);
        return false;
    }
    RigidBody* published = nullptr;
    if (StatePlayerCreature(c)) {
        // The player's search runs every frame that reaches this point with free hands, because
        // its result is shown as well as used.
        published = c->heldBody ? nullptr : FindGrabTarget(c);
        StatePublishPickupCandidate(c, published);
    }
    if ((in & REQUEST_PICKUP) && !Carrying(c)) {
        // The player takes the very body just published, without a second search. Other creatures
        // search only when they ask to pick up.
        RigidBody* candidate = StatePlayerCreature(c) ? published : FindGrabTarget(c);
        l.pickupTarget = candidate;
        const PhysObj* object = PhysBodyOwner(candidate);
        // With nothing in reach, or a creature as the target, the pick-up state is entered all the
        // same with the block record. That state must therefore cope with a null pickupTarget.
        if (!object || object->kind == PHYSOBJ_KIND_CREATURE) {
            l.carryRecord = &g_carryBlock;
            EnterState(c, STATE_PICKUP);
            return true;
        }
        const CarryRecord* record = nullptr;
        switch (SizeClass(object)) {
        case CARRY_SIZE_BLOCK:
            if (StateHas(c, ABILITY_PICKUP_BLOCK)) record = &g_carryBlock;
            break;
        case CARRY_SIZE_POLE:
            if (StateHas(c, ABILITY_PICKUP_POLE)) record = &g_carryPole;
            break;
        case CARRY_SIZE_SMALL:
            if (StateHas(c, ABILITY_PICKUP_SMALL)) record = &g_carrySmall;
            break;
        default:
            break;
        }
        // A size the creature has no ability for leaves record null, and the request passes
        // without a change of state.
        if (record) {
            l.carryRecord = record;
            EnterState(c, STATE_PICKUP);
            return true;
        }
    }
    if (Carrying(c)) {
        // The body can be gone while carrying is still set; the creature then goes back to moving.
        if (!c->heldBody) {
            EnterState(c, STATE_MOVE);
            return true;
        }
        // Attack and fire requests were already taken under the same mask in
        // CheckCommonTransitions, so what this adds is that the pick-up request, while carrying,
        // also starts the attack state.
        if ((in & (REQUEST_ATTACK | REQUEST_FIRE_LEFT | REQUEST_FIRE_RIGHT | REQUEST_PICKUP)) &&
            (c->allowedTransitions & TRANS_ATTACK)) {
            EnterState(c, l.attackState);
            return true;
        }
    }
    return false;
}

}  // namespace

// Called by a state to try the shared ways out in order of priority. True means the frame's
// request is dealt with and testing should stop, though not in every case that the state changed.
bool CheckCommonTransitions(CreatureState* state, Creature* c) {
    CreatureLocomotion& l = c->loco;
    const u32 in = c->inputRequests;
    const u32 mask = c->allowedTransitions;
    const f32 dt = GameFrameTime;

    // Only these two idles are swapped, so any other idle set by a state is left alone. The player
    // gets the combat idle only while someone is on its attacker list.
    if (l.idleAnim == ANIM_IDLE || l.idleAnim == ANIM_COMBAT_IDLE) {
        const bool lonelyPlayer = StatePlayerCreature(c) && c->attack.attackersHead == CREATURE_ATTACK_SLOT_NONE;
        l.idleAnim = StateHasAnim(c, ANIM_COMBAT_IDLE) && !lonelyPlayer ? ANIM_COMBAT_IDLE : ANIM_IDLE;
    }
    // Counted down before the tests, so a strafe or dodge can start in the same frame the cooldown
    // runs out.
    if (l.strafeCooldown > 0.0f) l.strafeCooldown -= dt;

    // A strafe whose trigger is still held does not start itself again
    // (it would replay its entry and lose its first shot).
    if ((mask & TRANS_STRAFE) && state->StateId() != STATE_STRAFE && StateHas(c, ABILITY_STRAFE) && (in & (REQUEST_FIRE_LEFT | REQUEST_FIRE_RIGHT)) &&
        c->strafeLockTime <= 0.0f && l.strafeCooldown <= 0.0f) {
        EnterState(c, STATE_STRAFE);
        return true;
    }

    if (mask & TRANS_ATTACK) {
        bool attack;
        // While carrying, no punch or kick ability is needed. With empty hands the attack request
        // suits either ability, but the kick request needs ABILITY_KICK.
        if (Carrying(c))
            attack = (in & (REQUEST_ATTACK | REQUEST_CARRY_ATTACK | REQUEST_FIRE_LEFT | REQUEST_FIRE_RIGHT)) != 0;
        else
            attack = (StateHas(c, ABILITY_PUNCH) && (in & REQUEST_ATTACK)) ||
                     (StateHas(c, ABILITY_KICK) && (in & (REQUEST_ATTACK | REQUEST_KICK)));
        if (attack) {
            EnterState(c, l.attackState);
            return true;
        }
    }

    // With no current level, transforms stay allowed.
    const bool noTransforms = g_currentLevel && (g_currentLevel->levelFlags & LEVEL_FLAG_NO_TRANSFORMS);
    if ((mask & TRANS_TRANSFORM) && !noTransforms && TransformStep(state, c)) return true;

    if ((mask & TRANS_DODGE) && l.strafeCooldown <= 0.0f && StateHas(c, ABILITY_DODGE) && (in & REQUEST_DODGE) &&
        !Carrying(c)) {
        EnterState(c, STATE_DODGE);
        return true;
    }

    // Unlike the strafe cooldown, the frame that counts this down makes no test, so the jump
    // becomes possible on the next one.
    if (l.strafeJumpCooldown > 0.0f) {
        l.strafeJumpCooldown -= dt;
    } else if (StateHas(c, ABILITY_STRAFE_JUMP) && (mask & TRANS_STRAFE_JUMP)) {
        const s32 id = state->StateId();
        // This must come before the plain jump below, which would otherwise take the same request.
        // From a strafe the jump request starts it; from a jump or fall a fire request does.
        if (id == STATE_STRAFE && (in & REQUEST_JUMP) && !Carrying(c)) {
            EnterState(c, STATE_STRAFE_JUMP);
            return true;
        }
        // Phases 4 to 6 of a jump are left to finish, so firing cannot break into them.
        const bool slamming = l.jumpPhase >= 4 && l.jumpPhase <= 6;
        if (!slamming && id != STATE_STRAFE && (id == STATE_JUMP || id == STATE_FALL) &&
            (in & (REQUEST_FIRE_LEFT | REQUEST_FIRE_RIGHT))) {
            EnterState(c, STATE_STRAFE_JUMP);
            return true;
        }
    }

    if ((mask & TRANS_JUMP) && (in & REQUEST_JUMP) && !Carrying(c)) {
        // Without the ability the request is still used up: true is returned and the later tests
        // are skipped for this frame.
        if (StateHas(c, ABILITY_JUMP)) EnterState(c, STATE_JUMP);
        return true;
    }

    if (SpecialStep(c)) return true;

    if ((mask & TRANS_FALL) && StateHas(c, ABILITY_FALL) && CreatureIsFalling(c) && !StateFallException(c)) {
        EnterState(c, STATE_FALL);
        return true;
    }

    // A block request held down does not enter the state again while the block animation is
    // playing.
    if ((mask & TRANS_BLOCK) && !StatePlaying(c, ANIM_BLOCK) && StateHas(c, ABILITY_BLOCK) && (in & REQUEST_BLOCK) &&
        !Carrying(c)) {
        EnterState(c, STATE_BLOCK);
        return true;
    }

    // Comes last and also publishes the player's candidate, so a frame in which an earlier
    // transition was taken does not refresh it.
    return PickupStep(c);
}
