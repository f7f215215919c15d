// The pick-up and carrying state (statepickup.h).
#include "game/creatures/states/statepickup.h"

#include "game/creatures/hits/creaturefx.h"
#include "game/world/records/physobj.h"
#include "vx2api/vxmath/vxtrig.h"

namespace {

constexpr u32 kFinished = 0x1, kThrowing = 0x2, kAttacking = 0x4, kDropping = 0x8, kPickingUp = 0x10,
              kFailed = 0x20, kLifting = 0x40, kBlending = 0x80;
// The same pair is read as 0x18000000 by the held robot's state. Here, settled without in-hands
// means a hand-over is still to be completed; Enter clears both so that an old one can't fire.
constexpr u32 kSettled = 0x8000000, kInHands = 0x10000000;  // flags3
constexpr u32 kVehicleLifted = 0x40;
constexpr u32 kGrabbedSound = 74;
constexpr s32 kLiftSoundSmall = 29;

// Without a chosen record the block's one stands in, so callers may use the reference unchecked.
const CarryRecord& Record(const Creature* c) { return c->loco.carryRecord ? *c->loco.carryRecord : g_carryBlock; }

// StateProgress takes no slot, so the slot is checked first; otherwise the progress of whatever
// still plays before the request takes effect would count.
bool Done(const Creature* c, s32 slot, f32 threshold) {
    return StatePlaying(c, slot) && StateProgress(c) >= threshold;
}

}  // namespace

// Chooses the branch by setting pickupFlags; CheckTransitions then plays it out frame by frame.
// With a load and no attack or drop bit, the choice falls to the throw.
void CreatureStatePickup::Enter(Creature* c) {
    CreatureLocomotion& l = c->loco;
    c->flags3 &= ~(kSettled | kInHands);
    c->allowedTransitions &= ~(c->transitionMaskSource & TRANS_ALL);
    if (!c->carrying) pickupFlags |= kPickingUp;
    else pickupFlags &= ~kPickingUp;
    const u32 in = c->inputRequests;
    const CarryRecord& r = Record(c);
    switch (l.dropRequest) {
    case 0:
        // A pole carrier without the swing animation gets no attack bit and so throws the pole
        // instead.
        if (c->flags4 & POSE_CARRY_POLE) {
            if ((in & REQUEST_ATTACK) && StateHasAnim(c, g_carryPole.attackAnim)) {
                pickupFlags |= kAttacking;
                if (StatePlayerCreature(c) && g_creatureStateServices.playerAction)
                    g_creatureStateServices.playerAction(0x20);
            }
        } else if (((in & REQUEST_ATTACK) || (c->carrying && (in & REQUEST_CARRY_ATTACK))) && r.attackAnim) {
            pickupFlags |= kAttacking;
        }
        break;
    // Knocked back while carrying: the hit level depends on what is held, so it is worked out
    // before the state changes.
    case 1: {
        const PhysObj* held = PhysBodyOwner(c->heldBody);
        c->hitLevel = held && held->kind == PHYSOBJ_KIND_CREATURE ? 2 : 1;
        CreatureSetState(c, STATE_FLY_BACK, nullptr);
        return;
    }
    case 2:
        pickupFlags |= kDropping;
        break;
    default:
        break;
    }
}

void CreatureStatePickup::Exit(Creature* c) {
    c->strafeLockTime = 0.1f;
    StateRestoreMask(c);
}

// The player is judged by hit type alone and other creatures by kind alone, 2 to 4 inclusive.
s32 CreatureStatePickup::HitResponse(Creature* c, s32 kind) {
    if (StatePlayerCreature(c)) return c->hitType == 36 || c->hitType == 37 ? 1 : 0;
    return kind >= 2 && kind <= 4 ? 1 : 0;
}

// Runs the whole state, as there is no Update here. The order of the tests is their priority:
// hand-over, common transitions, failure, lift, finished, drop, pick-up, throw, attack.
void CreatureStatePickup::CheckTransitions(Creature* c) {
    const f32 threshold = StateThreshold(c, 1.0f);
    const CarryRecord& r = Record(c);
    c->flags4 |= POSE_CARRY;
    if ((c->flags3 & kSettled) && !(c->flags3 & kInHands)) {
        c->flags3 = (c->flags3 & ~kSettled) | kInHands;
        c->flags2 &= ~CREATURE_THROW_HELD;
        pickupFlags &= ~kAttacking;
        c->carrying = 1;
        CreatureSetState(c, STATE_MOVE, nullptr);
        return;
    }
    if (CheckCommonTransitions(this, c)) return;
    if (pickupFlags & kFailed) {
        StateRequestAnim(c, r.failAnim);
        if (Done(c, r.failAnim, threshold)) CreatureSetState(c, STATE_MOVE, nullptr);
        return;
    }
    // Must come before the kFinished test: a successful grab sets both bits at once, and the other
    // order would stop the lift from ever playing.
    if (pickupFlags & kLifting) {
        if (PhysObj* held = PhysBodyOwner(c->heldBody)) {
            if (held->vehicle && held->kind == PHYSOBJ_KIND_GROUND_VEHICLE) held->flags3 |= kVehicleLifted;
        }
        StateRequestAnim(c, r.liftAnim);
        if (StatePlaying(c, r.liftAnim)) {
            if (&r == &g_carryBlock) c->flags4 |= POSE_CARRY_BLOCK;
            if (StatePlayerCreature(c) && StateProgress(c) >= 0.5f) pickupFlags &= ~kBlending;
            if (StateProgress(c) >= threshold) {
                // Set before entering Move, whose entry takes the load's idle and walk animations
                // when something is carried.
                c->carrying = 1;
                CreatureSetState(c, STATE_MOVE, nullptr);
            }
        }
        return;
    }
    if (pickupFlags & kFinished) return;
    if (pickupFlags & kDropping) {
        StateRequestAnim(c, r.dropAnim);
        if (!StatePlaying(c, r.dropAnim)) return;
        const f32 p = StateProgress(c);
        if (c->carrying && p > 0.2f) c->flags2 |= CREATURE_RELEASE_HELD;
        // Past the threshold it leaves once the load has gone, and at 1.0 in any case. With a
        // threshold of 0.8, progress 0.85 and the load still held, it waits.
        if ((!c->carrying && p >= threshold) || p >= 1.0f) {
            c->flags2 &= ~CREATURE_THROW_HELD;
            c->carrying = 0;
            CreatureSetState(c, STATE_MOVE, nullptr);
        }
        return;
    }
    // kThrowing is tested because carrying can drop to 0 in mid-throw; without it the state would
    // start a new pick-up there.
    if (!(pickupFlags & kAttacking) && !c->carrying && !(pickupFlags & kThrowing)) {
        // The pick-up itself.
        StateRequestAnim(c, r.startAnim);
        if (!Done(c, r.startAnim, threshold)) return;
        pickupFlags &= ~kPickingUp;
        const CreatureStateServices& s = g_creatureStateServices;
        RigidBody* candidate = s.CreatureFindGrabTarget ? s.CreatureFindGrabTarget(c, 0) : nullptr;
        const PhysObj* object = PhysBodyOwner(candidate);
        // The object is looked up only after the start animation, so its size may no longer fit
        // the record chosen earlier. A mismatch clears the candidate and leads to the failure
        // branch. Robots skip this test.
        if (object && object->kind != PHYSOBJ_KIND_CREATURE) {
            const s32 want = &r == &g_carryBlock ? CARRY_SIZE_BLOCK : &r == &g_carryPole ? CARRY_SIZE_POLE : CARRY_SIZE_SMALL;
            if ((s32)(object->flags2 & PHYSOBJ_F2_HOLD_TYPE) != want) {
                candidate = nullptr;
                object = nullptr;
            }
        }
        if (candidate && s.CreatureInGrabReach && s.CreatureInGrabReach(c, candidate)) {
            if (object && object->kind == PHYSOBJ_KIND_CREATURE && object->owner) {
                CreatureSetState(object->owner, STATE_PICKED_UP, nullptr);
                // Set after the state change, since leaving a state such as PickedUp clears the
                // captor, and before the robot's next update, which returns to Move without one.
                object->owner->captor = c;
                StatePlaySoundEffect(object->owner, kGrabbedSound);
            }
            c->loco.pickupTarget = candidate;
            pickupFlags |= kFinished | kLifting | kBlending;
            const s32 size = object ? (s32)(object->flags2 & PHYSOBJ_F2_HOLD_TYPE) : CARRY_SIZE_BLOCK;
            StatePlayMoveSound(c, size == CARRY_SIZE_BLOCK ? CREATURE_MOVE_SOUND_PICKUP : kLiftSoundSmall);
        } else {
            StateRequestAnim(c, r.failAnim);
            pickupFlags |= kFailed;
        }
        return;
    }
    if ((pickupFlags & kThrowing) || (c->carrying && !(pickupFlags & kAttacking))) {
        VuVec target;
        const CreatureStateServices& s = g_creatureStateServices;
        bool aimed = s.aimTargetPosition && s.aimTargetPosition(c, &target);
        if (!aimed && s.CreatureLookPoint) aimed = s.CreatureLookPoint(c, &target) != 0;
        if (aimed) {
            const VuVec o = CreatureBodyOrigin(c);
            const s32 yaw = (u16)VxAngAtan2(-(target.x - o.x), -(target.z - o.z));
            // Turns by a share of the remaining angle: at 1/30 s the factor is 0.5, so a
            // difference of 0x4000 turns 0x2000 this frame. The cast wraps the sum to 16 bits.
            c->heading = (u16)(c->heading + (s32)(StateAngleDiff(yaw, c->heading) * StateFrameTime() * 15.0f));
            c->headingTarget = c->heading;
        }
        pickupFlags |= kThrowing;
        StateRequestAnim(c, r.throwAnim);
        if (!StatePlaying(c, r.throwAnim)) return;
        const f32 p = StateProgress(c);
        // Asks for the throw past a fifth of the animation, repeating until the load is gone.
        if (c->carrying && p > 0.2f) c->flags2 |= CREATURE_THROW_HELD;
        if (p >= threshold) {
            pickupFlags |= kFinished;
            c->flags2 &= ~CREATURE_THROW_HELD;
            c->carrying = 0;
            CreatureSetState(c, STATE_MOVE, nullptr);
            return;
        }
        // With the load gone, the rest of the animation can be cut short by a permitted transition
        // or by the stick at half or more.
        if (p > 0.3f && !c->carrying) {
            c->allowedTransitions |= c->transitionMaskSource & 0x1bf;
            if (c->moveAmount >= 0.5f) {
                c->strafeLockTime = 0.0f;
                CreatureSetState(c, STATE_MOVE, nullptr);
            }
        }
        return;
    }
    StateRequestAnim(c, r.attackAnim);
    if (Done(c, r.attackAnim, threshold)) CreatureSetState(c, STATE_MOVE, nullptr);
}
