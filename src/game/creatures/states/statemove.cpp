// The ground states (statemove.h).
#include "game/creatures/states/statemove.h"

#include <algorithm>
#include <cmath>

#include "chardef/characterdef.h"
#include "chardef/weapondef.h"
#include "game/creatures/hits/creaturefx.h"
#include "game/creatures/base/creaturemove.h"
#include "game/shell/fxhooks.h"
#include "game/world/records/physobj.h"
#include "pc/audio.h"
#include "vx2api/vxmath/vxtrig.h"

namespace {

constexpr u32 kQuillaxMoveSound = 153;
// Bits of strafeFlags. The dodge is a two-bit field at bit 3: 0 is no dodge, 1 (0x8) the forward
// roll and 2 (0x10) the backward one.
constexpr u32 kStrafeForward = 0x1;
constexpr u32 kStrafeRepress = 0x2;
constexpr u32 kStrafeReset = 0x4;
constexpr u32 kStrafeDodgeShift = 3;
constexpr u32 kStrafeDodgeMask = 0x18;
constexpr u32 kStrafeDodgeQueued = 0x20;

void SwipeSound(Creature* c) {
    const VuVec p = CreatureGetPosition(c);
    const f32 at[3] = {p.x, p.y, p.z};
    AudioPlayByName("mov_swipe_sma", at, 1.0f, 1.0f);
}

VuVec Unit(const VuVec& v) {
    const f32 len = std::sqrt(v.x * v.x + v.z * v.z);
    // A vector without horizontal length gives zero instead of a division by zero; y is dropped in
    // both cases.
    return len > 0.0f ? VuVec(v.x / len, 0.0f, v.z / len) : VuVec(0.0f, 0.0f, 0.0f);
}

// Angles are 16-bit and wrap, with 0x8000 as half a turn.
s32 Yaw(const VuVec& d) { return (s32)(u16)VxAngAtan2(-d.x, -d.z); }

// Where the strafing creature looks: its aim target, else its look point,
// else straight ahead.
VuVec LookPoint(Creature* c) {
    VuVec p;
    if (g_creatureStateServices.CreatureLookPoint && g_creatureStateServices.CreatureLookPoint(c, &p)) return p;
    return CreatureBodyOrigin(c).Add(CreatureHeadingDirection(c->heading).Scale(10.0f));
}

WeaponDef* Weapon(Creature* c, s32 slot) {
    return g_creatureStateServices.creatureWeapon ? g_creatureStateServices.creatureWeapon(c, slot) : nullptr;
}

}  // namespace

// ---- Move ---------------------------------------------------------------------------------

CreatureStateMove::CreatureStateMove(Creature* c) {
    // Each new Move state puts the locomotion values back to those of an unburdened creature;
    // Enter then replaces them through CarrySetUp when a body is held. A run speed of 0, for want
    // of the ability or of a character definition, is what keeps Update from choosing the run.
    CreatureLocomotion& l = c->loco;
    l.dropRequest = 0;
    l.walkAnim = ANIM_WALK;
    l.runAnim = ANIM_RUN;
    l.idleAnim = ANIM_IDLE;
    l.attackState = STATE_PUNCH;
    const CharacterDef* d = c->characterDef;
    l.walkSpeed = d ? d->walkSpeed : 0.0f;
    l.runSpeed = d && StateHas(c, ABILITY_RUN) ? d->runSpeed : 0.0f;
    l.strafeSpeed = d ? d->strafeForwardSpeed : 0.0f;
    if (StateHas(c, ABILITY_STRAFE)) c->allowedTransitions |= c->transitionMaskSource & TRANS_STRAFE;
}

void CreatureStateMove::CarrySetUp(Creature* c) {
    CreatureLocomotion& l = c->loco;
    // Without a record the load is treated as a block, both for the animations and for the walking
    // speed chosen below.
    const CarryRecord* r = l.carryRecord ? l.carryRecord : &g_carryBlock;
    l.walkAnim = ANIM_WALK;
    l.runAnim = ANIM_RUN;
    l.idleAnim = r->idleAnim;
    l.walkAnim = l.runAnim = r->walkAnim;
    l.attackState = STATE_PICKUP;
    c->allowedTransitions &= ~(c->transitionMaskSource & TRANS_STRAFE);
    const CharacterDef* d = c->characterDef;
    if (!d) l.walkSpeed = 0.0f;
    else if (r == &g_carryPole) l.walkSpeed = d->pickupPoleSpeed;
    else if (r == &g_carryBlock) l.walkSpeed = d->pickupBlockSpeed;
    else l.walkSpeed = d->pickupSmallSpeed;
    // Zero switches running off in Update, so a full stick still gives the carrying walk. The
    // attack input leads to the pickup state meanwhile, and strafing is not allowed.
    l.runSpeed = 0.0f;
}

void CreatureStateMove::Enter(Creature* c) {
    CreatureLocomotion& l = c->loco;
    if (l.digTimer <= 0.0f) l.digTimer = 5.0f;
    // The mask is restored before CarrySetUp takes strafing out of it; in the other order the
    // restore could give strafing back to a loaded creature.
    StateRestoreMask(c);
    if (c->carrying) {
        if (c->heldBody) {
            CarrySetUp(c);
        } else {
            // The carrying mark has outlived its body, so it is cleared with the pose flag.
            // Otherwise the creature would go on being treated as loaded with nothing in its
            // hands.
            c->carrying = 0;
            c->flags2 &= ~CREATURE_CARRY_POSE;
        }
    }
    if (c->flags & CREATURE_CLIMBING) CreatureLetGoOfWall(c);
}

void CreatureStateMove::Exit(Creature* c) {
    c->animSpeed = 1.0f;
    StateRestoreMask(c);
}

void CreatureStateMove::CheckTransitions(Creature* c) {
    CreatureLocomotion& l = c->loco;
    if (c->carrying) {
        const PhysObj* held = PhysBodyOwner(c->heldBody);
        // The transform input puts the load down, except when the load is a creature. A request of
        // 2 comes from this input and 1 from a hit in HitResponse; both go to the pickup state,
        // ahead of the common transitions.
        if ((c->inputRequests & REQUEST_TRANSFORM) && !(held && held->kind == PHYSOBJ_KIND_CREATURE)) l.dropRequest = 2;
        if (l.dropRequest) {
            CreatureSetState(c, STATE_PICKUP, nullptr);
            return;
        }
        c->flags4 |= POSE_CARRYING;
        if (l.carryRecord == &g_carryPole) c->flags4 |= POSE_CARRY_POLE;
    }
    if ((c->carrying || (c->flags4 & POSE_CARRY)) && l.carryRecord == &g_carryBlock) c->flags4 |= POSE_CARRY_BLOCK;
    CheckCommonTransitions(this, c);
}

void CreatureStateMove::Update(Creature* c) {
    CreatureLocomotion& l = c->loco;
    if (CheckDeath(this, c)) return;
    // Reset every frame because the Quillax branch below changes it; Exit resets it too, so the
    // scaled speed does not pass to the next state.
    c->animSpeed = 1.0f;
    // Strafe sets this cooldown to 0.3 when it exits, which keeps a held strafe input from going
    // straight back in.
    if ((c->inputRequests & REQUEST_STRAFE_MOVE) && l.strafeCooldown <= 0.0f) {
        CreatureSetState(c, STATE_STRAFE, nullptr);
        return;
    }
    if (c->carrying) {
        if (g_creatureStateServices.CreatureUpdateAimPoint) g_creatureStateServices.CreatureUpdateAimPoint(c);
        if (StatePlayerCreature(c) && g_shellFx.gameCameraRequest) g_shellFx.gameCameraRequest(0x1);
    }
    const f32 dt = StateFrameTime();
    c->strafeLockTime = std::max(c->strafeLockTime - dt, 0.0f);
    if (graceTimer > 0.0f) graceTimer -= dt;

    VuVec v = StateStick(c);
    f32 len2 = v.x * v.x + v.z * v.z;
    // Squared lengths are compared: 0.25 is a stick pushed halfway, and 0.81 below is 0.9 of full.
    // Under half, the last good stick value is reused until graceTimer runs out, so a brief pass
    // through the centre does not drop the creature into idle. Each frame with enough stick sets
    // the timer back to 0.2.
    if (len2 < 0.25f) {
        if (graceTimer <= 0.0f) {
            StateRequestAnim(c, l.idleAnim);
            StateStand(c);
            return;
        }
        v = VuVec(lastX, 0.0f, lastZ);
        len2 = v.x * v.x + v.z * v.z;
    } else {
        graceTimer = 0.2f;
    }
    lastX = v.x;
    lastZ = v.z;
    const bool running = l.runSpeed > 0.0f && len2 >= 0.81f;
    StateRequestAnim(c, running ? l.runAnim : l.walkAnim);

    const s32 diff = std::clamp(StateAngleDiff(Yaw(v), c->headingTarget), -64000, 64000);
    // The direction comes from a heading, so the size of the stick decides between walk and run
    // but does not scale the speed.
    const VuVec dir = CreatureHeadingDirection((u16)(c->headingTarget + diff));
    f32 speed;
    if (c->characterKind == KIND_QUILLAX) {
        // This kind is the exception: speed follows moveAmount, and the animation keeps pace up to
        // a cap. A moveAmount of 0.5 plays at 1.0, and from 0.75 upward it stays at 1.5.
        speed = l.walkSpeed * c->moveAmount;
        c->animSpeed = std::min(2.0f * c->moveAmount, 1.5f);
        StatePlaySoundEffect(c, kQuillaxMoveSound);
    } else {
        speed = running ? l.runSpeed : l.walkSpeed;
    }
    StateMoveRequest(c, dir, dir, speed);
}

s32 CreatureStateMove::HitResponse(Creature* c, s32 kind) {
    if (!c->carrying) return StateHitResponseMoving(c, kind);
    // The hit only leaves a request; CheckTransitions acts on it when it next runs.
    // ABILITY_PREVENT_RECOIL keeps the load in hand, yet the answer while carrying is 3 either
    // way.
    if ((kind == 3 || kind == 4) && !StateHas(c, ABILITY_PREVENT_RECOIL)) c->loco.dropRequest = 1;
    return 3;
}

// ---- Strafe -------------------------------------------------------------------------------

CreatureStateStrafe::CreatureStateStrafe(u32 previousFlags) {
    shots = 0;
    side = 0;
    fireTimer = 0.0f;
    // Only the repress and queued-dodge bits carry over from the earlier flags, and the reset bit
    // is set for the first Update. For example 0x2B becomes 0x26: forward and the dodge field go,
    // 0x2 and 0x20 stay, 0x4 is added.
    strafeFlags = (previousFlags & ~(kStrafeForward | kStrafeReset | kStrafeDodgeMask | 0x1u)) | kStrafeReset;
}

void CreatureStateStrafe::Enter(Creature* c) {
    const u32 src = c->transitionMaskSource;
    // Every change is filtered through transitionMaskSource, so only bits present there are
    // touched. The 0x112 group is withheld at the start and given back by Update; the ordinary
    // dodge stays out, as strafing runs its own in Dodge.
    c->allowedTransitions = ((c->allowedTransitions | (src & TRANS_ALL)) & ~(src & 0x112)) & ~(src & TRANS_DODGE);
    if (g_creatureStateServices.hudClearTargetIndicator) g_creatureStateServices.hudClearTargetIndicator();
    c->flags2 |= CREATURE_STRAFE_MODE;
    holdTimer = 2.0f;
    // Side 0 is the left arm, 1 the right, and 5 means that neither fires.
    side = 5;
    c->firingSide = 5;
    if (c->inputRequests & REQUEST_FIRE_RIGHT) side = 1;
    if (c->inputRequests & REQUEST_FIRE_LEFT) side = 0;
    SwipeSound(c);
}

void CreatureStateStrafe::Exit(Creature* c) {
    c->flags2 &= ~CREATURE_STRAFE_MODE;
    // The aim angle is added to the body heading, so the creature leaves the state facing where it
    // aimed. The sum wraps at 16 bits: 0xF000 plus 0x2000 gives 0x1000.
    c->heading = (u16)(c->heading + (u16)(c->aimAngleX & 0xFFFF));
    c->headingTarget = c->heading;
    c->strafeLockTime = 0.1f;
    StateRestoreMask(c);
    c->loco.strafeCooldown = 0.3f;
    SwipeSound(c);
}

void CreatureStateStrafe::CheckTransitions(Creature* c) {
    if (CheckDeath(this, c)) return;
    if (CheckCommonTransitions(this, c)) return;
    const CreatureStateServices& s = g_creatureStateServices;
    if (s.targetManagerExists && s.targetManagerExists() && s.CreatureAcquireTarget) {
        // The player's creature in vehicle form is the one case that acquires no target here.
        if (!StatePlayerCreature(c) || !(c->flags & CREATURE_VEHICLE_FORM)) s.CreatureAcquireTarget(c);
    }
    const u32 v = c->inputRequests;
    const f32 dt = StateFrameTime();
    bool skip = false;
    if (fireTimer > 0.0f) fireTimer -= dt;
    if (shots > 0) {
        // Once a shot has been fired, holding just the trigger of the current arm keeps that arm
        // and refreshes the hold timer. The choice of side below is then skipped.
        const bool onlyOwn = (side == 0 && (v & REQUEST_FIRE_LEFT) && !(v & REQUEST_FIRE_RIGHT)) ||
                             (side == 1 && (v & REQUEST_FIRE_RIGHT) && !(v & REQUEST_FIRE_LEFT));
        if ((v & (REQUEST_FIRE_LEFT | REQUEST_FIRE_RIGHT)) == (REQUEST_FIRE_LEFT | REQUEST_FIRE_RIGHT)) {
            strafeFlags |= kStrafeRepress;
        } else if (onlyOwn && !(strafeFlags & kStrafeRepress)) {
            fireTimer = 0.15f;
            holdTimer = 2.0f;
            skip = true;
        }
    } else {
        strafeFlags |= kStrafeRepress;
    }
    if (!skip) {
        // Takes up an arm and restarts the hold timer, so firing alone keeps the creature
        // strafing. The right trigger is tested first and wins when both are held; with neither
        // held, side 5 makes Fire stop short of the shot unless a charge is released.
        const auto choose = [&](s32 newSide) {
            side = newSide;
            holdTimer = 2.0f;
            fireTimer = 0.15f;
            c->firingSide = newSide;
            strafeFlags &= ~kStrafeRepress;
            if (WeaponDef* w = Weapon(c, newSide)) w->fireTimerRate = 1.0f;
        };
        if (v & REQUEST_FIRE_RIGHT) choose(1);
        else if (v & REQUEST_FIRE_LEFT) choose(0);
        else side = c->firingSide = 5;
    }
    Fire(c);
}

void CreatureStateStrafe::Fire(Creature* c) {
    const u32 v = c->inputRequests;
    const f32 dt = StateFrameTime();
    f32 scale = 1.0f;
    bool released = false;
    if (StateHas(c, ABILITY_CHARGE_UP)) {
        const u32 charging = c->flags & (CREATURE_CHARGE_LEFT | CREATURE_CHARGE_RIGHT);
        const auto release = [&](s32 s, const WeaponDef* w) {
            side = s;
            const f32 hold = w ? w->holdBurst : 0.0f;
            const f32 ratio = hold != 0.0f ? c->chargeTime / hold : 0.0f;
            // The scale grows with the share of holdBurst that was reached, from 1 to 6. With
            // holdBurst 2.0 and a charge of 1.0 the ratio is 0.5 and the scale 3.5. A missing
            // weapon or a holdBurst of 0 gives 1.
            scale = std::clamp(1.0f + 5.0f * ratio, 1.0f, 6.0f);
            released = true;
            c->chargeTime = 0.0f;
            c->flags &= ~(CREATURE_CHARGE_LEFT | CREATURE_CHARGE_RIGHT);
        };
        if (charging && !(v & REQUEST_FIRE_RIGHT)) {
            const s32 s = (charging & CREATURE_CHARGE_LEFT) ? 0 : 1;
            release(s, Weapon(c, s));
        } else if (v & (REQUEST_FIRE_LEFT | REQUEST_FIRE_RIGHT)) {
            const s32 s = (v & REQUEST_FIRE_LEFT) ? 0 : 1;
            c->flags = (c->flags & ~(CREATURE_CHARGE_LEFT | CREATURE_CHARGE_RIGHT)) |
                       (s == 0 ? CREATURE_CHARGE_LEFT : CREATURE_CHARGE_RIGHT);
            const WeaponDef* w = Weapon(c, s);
            // A full charge goes off by itself with the trigger still held. Until then side is set
            // to 5 each frame, which holds the shot back while the time builds up.
            if (w && w->holdBurst <= c->chargeTime) {
                release(s, w);
            } else {
                c->chargeTime += dt;
                side = c->firingSide = 5;
            }
        }
    }
    if (side != 0 && side != 1) return;
    const u32 trigger = side == 0 ? REQUEST_FIRE_LEFT : REQUEST_FIRE_RIGHT;
    // A released charge has to pass even though its trigger is already up, hence the separate
    // flag.
    if (shots > 0 && !released && !(v & trigger)) return;
    WeaponDef* w = Weapon(c, side);
    if (!w || !WeaponCanFire(w, 1)) return;
    // Shots are counted and the weapon is told only after the animation call accepts the shot. A
    // refusal leaves both untouched, so the next frame can try again.
    if (!g_creatureStateServices.CreatureFireByAnimation ||
        !g_creatureStateServices.CreatureFireByAnimation(c, side, 0, 1, scale))
        return;
    if (StatePlayerCreature(c) && g_creatureStateServices.playerAction) g_creatureStateServices.playerAction(0x2);
    ++shots;
    holdTimer = 2.0f;
    WeaponOnFired(w, 1);
}

void CreatureStateStrafe::Dodge(Creature* c) {
    const u32 dodge = (strafeFlags & kStrafeDodgeMask) >> kStrafeDodgeShift;
    // Only a creature not run by the player can steer its forward roll, by at most a quarter turn
    // (0x4000) per call.
    if (dodge == 1 && !StatePlayerCreature(c) && (c->inputRequests & REQUEST_DODGE)) {
        const VuVec stick = Unit(StateStick(c));
        const s32 diff = std::clamp(StateAngleDiff(Yaw(stick), c->heading), -0x4000, 0x4000);
        c->heading = c->headingTarget = (u16)(c->heading + diff);
        StateMoveRequest(c, stick, stick, 0.0f);
    }
    c->flags2 &= ~CREATURE_NOT_DODGING;
    const s32 anim = dodge == 1 ? ANIM_STRAFE_DODGE_N : ANIM_STRAFE_DODGE_S;
    // Progress is meaningful only once the roll itself is playing, so until then the method just
    // requests it and returns.
    if (!StatePlaying(c, anim)) {
        StateRequestAnim(c, anim);
        StatePlayMoveSound(c, CREATURE_MOVE_SOUND_ROLL);
        return;
    }
    if (c->inputRequests & REQUEST_DODGE) strafeFlags |= kStrafeDodgeQueued;
    const CharacterDef* d = c->characterDef;
    if (d && d->dodgeRollFlags == 3 && (strafeFlags & kStrafeDodgeQueued)) {
        // The overshoot is kept on the rewind, so repeated rolls stay even. With an end of 0.8 and
        // a start of 0.2, a progress of 0.83 goes back to 0.23. The queued bit is used up here,
        // and a later frame must see the input again for another roll.
        const f32 t = StateProgress(c) - d->dodgeEndRollTime;
        if (t >= 0.0f) {
            strafeFlags &= ~kStrafeDodgeQueued;
            StateSetAnimPhase(c, t + d->dodgeStartRollTime);
        }
        return;
    }
    // Clearing the field is what ends the dodge; Update reads it to tell whether one is running.
    if (StateProgress(c) >= 1.0f) strafeFlags &= ~kStrafeDodgeMask;
}

void CreatureStateStrafe::Update(Creature* c) {
    // The turret leaves before the timers and the movement, so this method never sends it back to
    // Move.
    if (c->characterKind == KIND_WRENLOCK_TURRET) return;
    if (g_creatureStateServices.CreatureUpdateAimPoint) g_creatureStateServices.CreatureUpdateAimPoint(c);
    const VuVec origin = CreatureBodyOrigin(c);
    const f32 dt = StateFrameTime();
    if (strafeFlags & kStrafeReset) {
        strafeFlags &= ~kStrafeReset;
        dirLockTimer = 0.0f;
    }
    if (holdTimer > 0.0f) holdTimer -= dt;
    if (dirLockTimer > 0.0f) dirLockTimer -= dt;
    const bool dodging = (strafeFlags & kStrafeDodgeMask) != 0;
    // All three must hold before the creature returns to Move: no dodge running, the hold timer
    // spent and the strafe input released.
    if (!dodging && holdTimer <= 0.0f && !(c->inputRequests & REQUEST_STRAFE_MOVE)) {
        CreatureSetState(c, STATE_MOVE, nullptr);
        return;
    }
    // The timer starts at 2.0, so the transitions withheld by Enter come back after 0.25 has
    // passed without a shot or a fresh trigger.
    if (holdTimer <= 1.75f) c->allowedTransitions |= c->transitionMaskSource & 0x112;
    if (dodging) Dodge(c);
    else c->flags2 |= CREATURE_NOT_DODGING;

    const VuVec v = StateStick(c).Scale(MoveScale());
    const f32 len2 = v.x * v.x + v.z * v.z;
    const VuVec look = LookPoint(c);
    const VuVec toLook(look.x - origin.x, 0.0f, look.z - origin.z);
    if ((strafeFlags & kStrafeDodgeMask) || len2 < 0.16f) {
        // A dodge asked for from a standstill, with the scaled stick under 0.4, is always the
        // backward one.
        if (!(strafeFlags & kStrafeDodgeMask) && StateHas(c, ABILITY_STRAFE_DODGE) && (c->inputRequests & REQUEST_DODGE))
            strafeFlags = (strafeFlags & ~kStrafeDodgeMask) | (2u << kStrafeDodgeShift);
        StateRequestAnim(c, ANIM_STRAFE_IDLE);
        c->headingTarget = (u16)Yaw(toLook);
        StateStand(c);
        return;
    }
    const VuVec dir = Unit(v);
    // Walking toward the look point is forward.
    const s32 d = StateAngleDiff(Yaw(toLook), Yaw(v));
    const bool forward = (strafeFlags & kStrafeForward) != 0;
    // The limits overlap so that the gait does not flicker. Backward turns to forward within 45
    // degrees (0x2000) of the look direction, and forward is given up only beyond 135 (0x6000).
    // Moving square to the side, at 0x4000, keeps whichever is in force, and dirLockTimer blocks a
    // second change for 0.25.
    const s32 limit = forward ? 0x6000 : 0x2000;
    bool nowForward = forward;
    if (std::abs(d) <= limit) {
        if (!forward && dirLockTimer <= 0.0f) {
            nowForward = true;
            dirLockTimer = 0.25f;
        }
    } else if (forward && dirLockTimer <= 0.0f) {
        nowForward = false;
        dirLockTimer = 0.25f;
    }
    strafeFlags = nowForward ? (strafeFlags | kStrafeForward) : (strafeFlags & ~kStrafeForward);
    StateRequestAnim(c, nowForward ? ANIM_STRAFE_N : ANIM_STRAFE_S);
    if (StateHas(c, ABILITY_STRAFE_DODGE) && (c->inputRequests & REQUEST_DODGE))
        strafeFlags = (strafeFlags & ~kStrafeDodgeMask) | ((nowForward ? 1u : 2u) << kStrafeDodgeShift);
    const CharacterDef* def = c->characterDef;
    const f32 speed = def ? (nowForward ? def->strafeForwardSpeed : def->strafeBackwardSpeed) : 0.0f;
    // Walking backward, the body faces against the movement and so stays turned toward the look
    // point. With ABILITY_LOCK_WAIST it faces that point directly instead.
    VuVec facing = nowForward ? dir : VuVec(-dir.x, 0.0f, -dir.z);
    if (StateHas(c, ABILITY_LOCK_WAIST)) facing = Unit(toLook);
    StateMoveRequest(c, dir, facing, speed);
}

s32 CreatureStateStrafe::WeaponLayerQuery(Creature* c, s32 slot) {
    const CharacterDef* d = c->characterDef;
    if (!d) return 6;
    // The second bound keeps a count larger than the array from reading past its end.
    for (s32 i = 0; i < d->bodyPartCount && i < CHARACTER_BODY_PARTS; ++i) {
        const BodyPart* p = d->bodyParts[i];
        if (p && p->arm == slot && p->parameter == 2) return 2;
    }
    return 6;
}

// ---- StrafeJump ---------------------------------------------------------------------------

void CreatureStateStrafeJump::Enter(Creature* c) {
    if (StatePlayerCreature(c) && g_creatureStateServices.playerAction) g_creatureStateServices.playerAction(0x1);
    // All three animations are required, because the later steps wait on the progress of the jump
    // animation. A creature lacking one goes to plain strafing.
    if (!StateHasAnim(c, ANIM_STRAFEJUMP_ENTER) || !StateHasAnim(c, ANIM_STRAFEJUMP_FALL) ||
        !StateHasAnim(c, ANIM_STRAFEJUMP_LAND)) {
        CreatureSetState(c, STATE_STRAFE, nullptr);
        return;
    }
    // On the ground the jump starts with an impulse; a creature already in the air gets none and
    // begins with the fall.
    if (!CreatureIsAirborne(c)) {
        jumpAnim = ANIM_STRAFEJUMP_ENTER;
        StateJumpImpulse(c, c->characterDef->jumpPower);
    } else {
        jumpAnim = ANIM_STRAFEJUMP_FALL;
    }
    StatePlayMoveSound(c, CREATURE_MOVE_SOUND_JUMP);
    StateRequestAnim(c, jumpAnim);
    holdTimer = 2.0f;
    c->loco.strafeCooldown = 0.25f;
}

void CreatureStateStrafeJump::Exit(Creature* c) {
    StateRestoreMask(c);
    CreatureStateStrafe::Exit(c);
}

void CreatureStateStrafeJump::CheckTransitions(Creature* c) {
    CreatureLocomotion& l = c->loco;
    l.strafeCooldown = 0.25f;
    // jumpAnim is the step of the jump and runs from enter to fall to land. If the creature is
    // already on the ground when the enter animation finishes, one call moves it through fall to
    // land. Landing then gives way to Strafe at the exit point of its animation.
    if (jumpAnim == ANIM_STRAFEJUMP_ENTER) {
        const bool finished = !StateHasAnim(c, jumpAnim) || (StatePlaying(c, jumpAnim) && StateProgress(c) >= 1.0f);
        if (finished) {
            jumpAnim = ANIM_STRAFEJUMP_FALL;
            StatePlayMoveSound(c, CREATURE_MOVE_SOUND_LAND);
        }
    }
    if (!CreatureIsAirborne(c)) {
        if (jumpAnim == ANIM_STRAFEJUMP_LAND) {
            if (StatePlaying(c, jumpAnim) && StateProgress(c) >= CreatureAnimExitPoint(c)) {
                CreatureSetState(c, STATE_STRAFE, nullptr);
                return;
            }
        } else if (jumpAnim == ANIM_STRAFEJUMP_FALL) {
            jumpAnim = ANIM_STRAFEJUMP_LAND;
        }
    }
    // The slam is tried before the double jump, so a creature with both abilities slams. The
    // request bit tells the jump state which was meant. Once landing has begun, the input is
    // ignored.
    if ((c->inputRequests & REQUEST_JUMP_SLAM) && jumpAnim != ANIM_STRAFEJUMP_LAND) {
        if (StateHas(c, ABILITY_JUMP_SLAM)) {
            l.requestFlags |= 0x4;
            CreatureSetState(c, STATE_JUMP, nullptr);
            return;
        }
        if (StateHas(c, ABILITY_DOUBLE_JUMP)) {
            l.requestFlags |= 0x8;
            CreatureSetState(c, STATE_JUMP, nullptr);
            return;
        }
    }
    CreatureStateStrafe::CheckTransitions(c);
}

void CreatureStateStrafeJump::Update(Creature* c) {
    CreatureStateStrafe::Update(c);
    // The base Update may have changed to Move, and then the mask and the animation belong to
    // another state and must be left alone.
    if (c->stateNumber != STATE_STRAFE_JUMP || c->currentState != this) return;
    // The removed set includes the 0x112 group that the base Update may have just given back, so
    // both this and the jump animation request must come after it.
    c->allowedTransitions &= ~(c->transitionMaskSource & 0x79a);
    StateRequestAnim(c, jumpAnim);
}

// ---- QuickTurn ----------------------------------------------------------------------------

void CreatureStateQuickTurn::Enter(Creature* c) {
    // The heading is kept because the turn is applied in one step at the end, measured from here.
    startHeading = c->heading;
    c->headingTarget = c->heading;
    const VuVec d(VxAngSin((VxAngle)c->heading), 0.0f, VxAngCos((VxAngle)c->heading));
    c->driveVector = VuVec(0.0f, 0.0f, 0.0f);
    c->faceVector = d;
    c->moveAmount = 0.0f;
}

void CreatureStateQuickTurn::Update(Creature* c) {
    StateRequestAnim(c, ANIM_QUICK_TURN);
    if (!StatePlaying(c, ANIM_QUICK_TURN) || StateProgress(c) < 1.0f) return;
    // The heading stays put while the animation shows the turn, then jumps by half a turn with
    // wrapping: 0xC000 becomes 0x4000. Heading and target change together so that no further
    // turning is left over, and idle is requested before Move takes over.
    c->heading = c->headingTarget = (u16)(startHeading + 0x8000);
    const VuVec d = CreatureHeadingDirection(c->heading);
    c->driveVector = VuVec(0.0f, 0.0f, 0.0f);
    c->faceVector = d;
    c->moveAmount = 0.0f;
    StateRequestAnim(c, c->loco.idleAnim);
    CreatureSetState(c, STATE_MOVE, nullptr);
}
