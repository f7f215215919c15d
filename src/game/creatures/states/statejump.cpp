// The airborne and wall states (statejump.h).
#include "game/creatures/states/statejump.h"

#include <algorithm>
#include <cmath>

#include "chardef/characterdef.h"
#include "game/creatures/hits/creaturefx.h"
#include "game/creatures/base/creaturemove.h"
#include "game/shell/fxhooks.h"
#include "gameapi/rigosdk/entities/rigidbody.h"
#include "gameapi/rigosdk/toolkit/rigoray.h"

namespace {

// Takes a creature through jumps, falls and wall climbs, each built as a sequence that requests an
// animation and waits for it to play, finish or meet the ground. The jump and the fall make their
// decisions in CheckTransitions and steer in Update, while the climb advances its phases in
// Update. The jump's phase lives in the creature's loco, the climb's in the state object. Jump and
// fall go over to the climb when CREATURE_CLIMBING appears, and all three end in STATE_MOVE. Enter
// narrows allowedTransitions, and later steps reopen single bits.
constexpr u32 kLaunchPending = 0x1;
constexpr u32 kSlamStarted = 0x2;
constexpr u32 kLandSoundPlayed = 0x4;
// Has the same value as kSlamStarted but lives in climbFlags, not jumpFlags.
constexpr u32 kClimbShakePlayed = 0x2;
constexpr u32 kCameraClimbOver = 0x100;

bool Landed(const Creature* c) { return !CreatureIsAirborne(c); }
bool Clinging(const Creature* c) { return (c->flags & CREATURE_CLIMBING) != 0; }

// The rigid body's speed counts when it has a mass record; otherwise the creature's own velocity
// stands in.
f32 VerticalSpeed(const Creature* c) {
    const RigidBody* b = c->body.rigidBody();
    return b && b->mass ? b->mass->linearVelocity.y : c->body.velocity.y;
}

// Without a definition a static empty one is returned, so callers can read fields without a null
// test and the reference stays valid.
const CharacterDef& Def(const Creature* c) {
    static const CharacterDef kNone = {};
    return c->characterDef ? *c->characterDef : kNone;
}

// Steers the body's own velocity in the air by a step; faces the step.
void AirSteer(Creature* c, const VuVec& step) {
    c->body.velocity.x += step.x;
    c->body.velocity.z += step.z;
    const f32 len = std::sqrt(step.x * step.x + step.z * step.z);
    // A zero step keeps the old facing and avoids a division by zero.
    if (len > 0.0f) {
        c->faceVector = VuVec(step.x / len, 0.0f, step.z / len);
        c->faceWeight = 1.0f;
    }
}

void CameraClimbMode(u32 mode) {
    if (g_shellFx.gameCameraSetTurnState) g_shellFx.gameCameraSetTurnState(mode);
}

}  // namespace

// ---- Jump ---------------------------------------------------------------------------------

void CreatureStateJump::Enter(Creature* c) {
    CreatureLocomotion& l = c->loco;
    const u32 src = c->transitionMaskSource;
    // Closes the TRANS_ALL bits found in the source mask, then reopens the strafe jump if the
    // source has it. TRANS_FALL stays closed until the creature starts to come down.
    c->allowedTransitions = (c->allowedTransitions & ~(src & TRANS_ALL)) | (src & TRANS_STRAFE_JUMP);
    if (StatePlayerCreature(c) && g_creatureStateServices.playerAction) g_creatureStateServices.playerAction(0x1);
    // Saved before the early return below, because Exit writes it back; the slam in phase 4
    // changes gravity.
    savedGravity = c->gravity;
    jumpFlags = kLaunchPending;
    l.jumpPhase = 0;
    // Either ability is enough to go on. A creature with neither needs both the launch and the
    // landing animation, or it goes back to moving.
    if (!StateHas(c, ABILITY_JUMP_SLAM) && !StateHas(c, ABILITY_DOUBLE_JUMP) &&
        (!StateHasAnim(c, ANIM_JUMP_LAND) || !StateHasAnim(c, ANIM_JUMP_LAUNCH))) {
        CreatureSetState(c, STATE_MOVE, nullptr);
        return;
    }
    // A waiting request starts the jump part way: 0x4 at the slam, 0x8 at the second impulse. Each
    // bit is cleared as it is used, so that it serves one jump.
    if (l.requestFlags & 0x4) {
        l.requestFlags &= ~0x4u;
        l.jumpPhase = 4;
        StateRequestAnim(c, ANIM_JUMP_SLAM);
    } else if (l.requestFlags & 0x8) {
        l.requestFlags &= ~0x8u;
        l.jumpPhase = 6;
        StateForceAnim(c, ANIM_JUMP_SLAM_FALL);
    } else {
        StateRequestAnim(c, ANIM_JUMP_LAUNCH);
        l.jumpPhase = 1;
    }
    StatePlayMoveSound(c, CREATURE_MOVE_SOUND_JUMP);
}

void CreatureStateJump::Exit(Creature* c) {
    c->gravity = savedGravity;
    StateRestoreMask(c);
}

void CreatureStateJump::CheckTransitions(Creature* c) {
    if (CheckCommonTransitions(this, c)) return;
    CreatureLocomotion& l = c->loco;
    const CharacterDef& d = Def(c);
    const u32 in = c->inputRequests;
    const f32 threshold = StateThreshold(c, 0.95f);
    // Catching a wall comes before any jump phase.
    if (Clinging(c)) {
        CreatureSetState(c, STATE_CLIMB, nullptr);
        return;
    }
    // The slam is taken only strictly inside its window: with limits 0.2 and 0.6, progress 0.2 is
    // refused and 0.3 accepted. Closing TRANS_FALL keeps a fall from replacing the slam, and the
    // switch below runs phase 4 in the same call.
    if (l.jumpPhase == 2 && (in & REQUEST_JUMP_SLAM) && StateHas(c, ABILITY_JUMP_SLAM)) {
        const f32 p = StateProgress(c);
        if (p > d.jumpSlamEnableTime && p < d.jumpSlamDisableTime) {
            c->allowedTransitions &= ~(c->transitionMaskSource & TRANS_FALL);
            l.jumpPhase = 4;
        }
    }
    // An accepted slam has already moved the phase to 4, so it wins when both are requested. The
    // double jump has no progress window.
    if (l.jumpPhase == 2 && (in & REQUEST_DOUBLE_JUMP) && StateHas(c, ABILITY_DOUBLE_JUMP)) {
        c->allowedTransitions &= ~(c->transitionMaskSource & TRANS_FALL);
        l.jumpPhase = 6;
    }
    switch (l.jumpPhase) {
    case 1:
        // The impulse is given once; the flag and the phase change keep a later call from
        // repeating it.
        if (jumpFlags & kLaunchPending) {
            StateJumpImpulse(c, d.jumpPower);
            jumpFlags &= ~(kLaunchPending | kSlamStarted);
            l.jumpPhase = 2;
        }
        break;
    case 2:
        // A creature being knocked back does not count as landed here.
        if (Landed(c) && !(c->flags & CREATURE_KNOCK_BACK)) {
            StateRequestAnim(c, ANIM_JUMP_LAND);
            l.jumpPhase = 3;
            CreatureLandingShake(c, 1.0f, 1.0f, 0.7f, 0.75f);
        } else if (!Landed(c) && VerticalSpeed(c) <= 0.0f) {
            // The fall transition opens only when the upward speed is gone, so the rise is not
            // taken for a fall.
            c->allowedTransitions |= c->transitionMaskSource & TRANS_FALL;
        }
        break;
    case 3:
        // Until the landing animation really plays, the progress read below would belong to
        // another one.
        if (!StatePlaying(c, ANIM_JUMP_LAND)) break;
        l.strafeJumpCooldown = 0.3f;
        if (!(jumpFlags & kLandSoundPlayed)) {
            jumpFlags |= kLandSoundPlayed;
            StatePlayMoveSound(c, CREATURE_MOVE_SOUND_LAND);
        }
        if (StateHas(c, ABILITY_RUN_AFTER_JUMP) || StateProgress(c) > d.runAfterJumpingTime)
            CreatureSetState(c, STATE_MOVE, nullptr);
        break;
    case 4:
        l.strafeJumpCooldown = 0.3f;
        StateRequestAnim(c, ANIM_JUMP_SLAM);
        // Gravity is scaled once, when the slam animation begins, or it would grow on every call.
        // With gravity -10 and a scale of 2, both gravity and vertical speed become -20 and the
        // sideways speed is dropped. Ground is tested only after that.
        if (!(jumpFlags & kSlamStarted)) {
            if (StatePlaying(c, ANIM_JUMP_SLAM)) {
                c->gravity *= d.jumpSlamGravityScale;
                CreatureSetVelocity(c, VuVec(0.0f, c->gravity, 0.0f));
                jumpFlags |= kSlamStarted;
            }
        } else if (Landed(c)) {
            l.jumpPhase = 5;
            CreatureLandingShake(c, 0.35f, 2.5f, 1.5f, 0.5f);
            StatePlayMoveSound(c, CREATURE_MOVE_SOUND_LAND);
        }
        break;
    case 5:
        l.strafeJumpCooldown = 0.2f;
        StateRequestAnim(c, ANIM_JUMP_SLAM_LAND);
        if (StatePlaying(c, ANIM_JUMP_SLAM_LAND) && StateProgress(c) > threshold) CreatureSetState(c, STATE_MOVE, nullptr);
        break;
    case 6:
        l.strafeJumpCooldown = 0.2f;
        StateRequestAnim(c, ANIM_JUMP_SLAM);
        // The second impulse comes in this one call, since the phase moves straight on to 7.
        StateJumpImpulse(c, d.jumpPower);
        l.jumpPhase = 7;
        break;
    case 7:
        l.strafeJumpCooldown = 0.3f;
        if (c->requestedAnim == ANIM_JUMP_SLAM && StateProgress(c) > threshold)
            StateRequestAnim(c, ANIM_JUMP_SLAM_FALL);
        // A double jump lands through the slam's landing phase, without the slam's shake.
        if (Landed(c)) l.jumpPhase = 5;
        break;
    // Also catches phase 0, which Enter leaves when it refuses the jump.
    default:
        CreatureSetState(c, STATE_MOVE, nullptr);
        break;
    }
}

void CreatureStateJump::Update(Creature* c) {
    const s32 phase = c->loco.jumpPhase;
    // No steering while landing or slamming, so the slam keeps its straight drop.
    if (phase >= 3 && phase <= 5) return;
    if (!(c->airFlags & CREATURE_TOUCHED_GROUND)) return;
    const VuVec v = StateStick(c).Scale(Def(c).jumpMovementScale);
    // Compares squares: the scaled stick must be longer than 0.5. The step is then scaled by time,
    // by 1 at 1/30 s and by 0.5 at 1/60 s.
    if (v.x * v.x + v.z * v.z > 0.25f) {
        AirSteer(c, v.Scale(30.0f * StateFrameTime()));
    } else {
        // Each call without enough stick keeps nine tenths of the sideways speed: 10, 9, 8.1.
        c->body.velocity.x *= 0.9f;
        c->body.velocity.z *= 0.9f;
    }
}

// ---- Fall ---------------------------------------------------------------------------------

void CreatureStateFall::Enter(Creature* c) {
    const u32 src = c->transitionMaskSource;
    c->allowedTransitions = (c->allowedTransitions & ~(src & TRANS_ALL)) | (src & 0x401);
    if (c->carrying && g_creatureStateServices.CreatureDropHeld) g_creatureStateServices.CreatureDropHeld(c);
    fallAnim = ANIM_JUMP_CYCLE;
    landAnim = ANIM_JUMP_LAND;
    fallTime = 0.0f;
    landed = false;
    // Both animations are required, since the state leaves only once the landing one plays.
    if (StateHasAnim(c, fallAnim) && StateHasAnim(c, landAnim)) {
        StateRequestAnim(c, fallAnim);
    } else {
        CreatureSetState(c, STATE_MOVE, nullptr);
    }
}

void CreatureStateFall::CheckTransitions(Creature* c) {
    if (CheckCommonTransitions(this, c)) return;
    if (Clinging(c)) {
        CreatureSetState(c, STATE_CLIMB, nullptr);
        return;
    }
    // StateFallException can end the fall without ground contact. The landing animation is
    // requested again on each such call, but landed limits the shake to the first.
    if (Landed(c) || StateFallException(c)) {
        StateRequestAnim(c, landAnim);
        if (!landed) CreatureLandingShake(c, 1.0f, 1.0f, 0.7f, 0.75f);
        landed = true;
    }
    if (!StatePlaying(c, landAnim)) return;
    if (!StateHas(c, ABILITY_RUN_AFTER_FALL) && !(StateProgress(c) > Def(c).runAfterFallingTime)) return;
    StatePlayMoveSound(c, CREATURE_MOVE_SOUND_LAND);
    CreatureSetState(c, STATE_MOVE, nullptr);
}

void CreatureStateFall::Update(Creature* c) {
    const f32 dt = StateFrameTime();
    const VuVec v = StateStick(c).Scale(Def(c).fallMovementScale * dt * 30.0f);
    fallTime += dt;
    // After five seconds in the air TRANS_DODGE opens as a further way out, if the source mask has
    // it.
    if (fallTime > 5.0f) c->allowedTransitions |= c->transitionMaskSource & TRANS_DODGE;
    c->body.velocity.x += v.x;
    c->body.velocity.z += v.z;
    const f32 len = std::sqrt(v.x * v.x + v.z * v.z);
    // Small steps still change the velocity, but the facing follows only a step longer than 0.5
    // after scaling by time.
    if (len * len > 0.25f) {
        c->faceVector = VuVec(v.x / len, 0.0f, v.z / len);
        c->faceWeight = 1.0f;
    }
}

// ---- Climb --------------------------------------------------------------------------------

CreatureStateClimb::CreatureStateClimb() {
    climbFlags &= ~0x3u;
    offWallTime = 0.0f;
}

void CreatureStateClimb::Enter(Creature* c) {
    // The shortest stay in the state by way of phase 17: a creature off the wall after 0.2 s waits
    // 0.5 s more.
    exitTimer = 0.7f;
    phase = 0;
    c->allowedTransitions &= ~(c->transitionMaskSource & TRANS_ALL);
    c->flags2 &= ~CREATURE_CLIMB_BITS;
    c->climbAnimSpeed = 1.0f;
    c->flags3 |= CREATURE_CLIMBS;
}

void CreatureStateClimb::Exit(Creature* c) {
    c->flags2 &= ~CREATURE_CLIMB_BITS;
    c->climbAnimSpeed = 1.0f;
    StateRestoreMask(c);
    // Repeated here because the state can end without passing through the landing phase that also
    // sets mode 4.
    CameraClimbMode(4);
    if (g_shellFx.gameCameraSetFlags) g_shellFx.gameCameraSetFlags(0, kCameraClimbOver);
}

// The longer axis decides and a tie goes to the vertical: (0.8, 0.8) gives 3, (0.9, -0.5) gives 6,
// and (0.7, 0.6) gives 0 because neither passes 0.75. The results 3 to 6 are also the phase
// numbers of the movement.
s32 CreatureStateClimb::ReadDirection(const Creature* c) const {
    const f32 x = c->padStick[0], y = c->padStick[1];
    if (std::fabs(x) <= std::fabs(y)) {
        if (y > 0.75f) return 3;
        if (y < -0.75f) return 4;
        return 0;
    }
    if (x > 0.75f) return 6;
    if (x < -0.75f) return 5;
    return 0;
}

namespace {

// Expects 3 to 6; 0 would fall to the right-hand bit, so TakeDirection rejects it first.
u32 BlockedBit(s32 dir) {
    switch (dir) {
    case 3: return CLIMB_BLOCKED_UP;
    case 4: return CLIMB_BLOCKED_DOWN;
    case 5: return CLIMB_BLOCKED_LEFT;
    default: return CLIMB_BLOCKED_RIGHT;
    }
}

u32 MovingBit(s32 dir) {
    switch (dir) {
    case 3: return CLIMB_MOVE_UP;
    case 4: return CLIMB_MOVE_DOWN;
    case 5: return CLIMB_MOVE_LEFT;
    default: return CLIMB_MOVE_RIGHT;
    }
}

s32 DirectionAnim(s32 dir) {
    switch (dir) {
    case 3: return ANIM_CLIMB_UP;
    case 4: return ANIM_CLIMB_DOWN;
    case 5: return ANIM_CLIMB_LEFT;
    case 6: return ANIM_CLIMB_RIGHT;
    default: return ANIM_CLIMB_IDLE;
    }
}

}  // namespace

// A direction the wall lets the creature take becomes the phase; a change
// holds for 0.3 s before the next.
void CreatureStateClimb::TakeDirection(Creature* c, s32 dir) {
    if (dir == 0 || (c->flags2 & BlockedBit(dir))) return;
    if (dir == phase) return;
    // The exact comparison works because Update clamps the timer to 0.0.
    if (moveHold != 0.0f) return;
    phase = dir;
    moveHold = 0.3f;
    StateRequestAnim(c, DirectionAnim(dir));
}

// Called last in its phases, so the climb over replaces a direction or idle phase set in the same
// call.
bool CreatureStateClimb::ClimbOverTest(Creature* c) {
    if (!StateHas(c, ABILITY_CLIMB_OVER) || !(c->flags2 & CREATURE_LEDGE_FOUND)) return false;
    phase = 7;
    return true;
}

// Plays once until phase 1 clears the flag again, which keeps the attach shake from using up the
// landing one.
void CreatureStateClimb::Shake(Creature* c, bool landing) {
    if (climbFlags & kClimbShakePlayed) return;
    climbFlags |= kClimbShakePlayed;
    if (landing) CreatureLandingShake(c, 1.0f, 1.0f, 0.7f, 0.75f);
    else CreatureShakeCamera(c, 1.0f, 1.0f, 0.7f, 0.75f);
}

// Phases 0 to 2 attach and idle, 3 to 6 move, 7 and 8 climb over the edge, 11 picks the way off,
// 12 to 14 and 16 jump and land, 15 drops, 17 leaves, and 18 climbs down for a set time. A phase
// change takes effect on the next call, as the switch has already been entered.
void CreatureStateClimb::Update(Creature* c) {
    CreatureLocomotion& l = c->loco;
    const f32 dt = StateFrameTime();
    exitTimer = std::max(exitTimer - dt, 0.0f);
    const u32 in = c->inputRequests;
    switch (phase) {
    case 0:
        startHeading = c->heading;
        moveHold = 0.0f;
        CameraClimbMode(1);
        Shake(c, false);
        if (l.climbDownTime > 0.0f) {
            phase = 18;
            StateForceAnim(c, ANIM_CLIMB_DOWN);
            break;
        }
        StateRequestAnim(c, ANIM_CLIMB_ATTACH);
        // A creature without the attach animation goes straight on instead of waiting for it for
        // good.
        if (!StateHasAnim(c, ANIM_CLIMB_ATTACH) || StatePlaying(c, ANIM_CLIMB_ATTACH)) phase = 1;
        break;
    case 1:
        climbFlags &= ~kClimbShakePlayed;
        phase = 2;
        break;
    case 2:
        if (in & REQUEST_LET_GO) {
            phase = 11;
            break;
        }
        moveHold = std::max(moveHold - dt, 0.0f);
        StateRequestAnim(c, ANIM_CLIMB_IDLE);
        TakeDirection(c, ReadDirection(c));
        ClimbOverTest(c);
        break;
    case 3:
    case 4:
    case 5:
    case 6: {
        // Cleared first, so letting go or losing the wall below leaves no movement bit behind.
        c->flags2 &= ~CLIMB_MOVE_BITS;
        if (in & REQUEST_LET_GO) {
            phase = 11;
            break;
        }
        if (!Clinging(c)) {
            phase = 17;
            break;
        }
        const s32 dir = ReadDirection(c);
        TakeDirection(c, dir);
        // Reads the phase after TakeDirection, so a new direction moves at once; while the hold
        // runs, the old one goes on.
        c->flags2 |= MovingBit(phase);
        StateRequestAnim(c, DirectionAnim(phase));
        moveHold = std::max(moveHold - dt, 0.0f);
        // A centred stick stops the climb only when the hold has run out, and idle then starts a
        // hold of its own.
        if (moveHold == 0.0f && dir == 0) {
            StateRequestAnim(c, ANIM_CLIMB_IDLE);
            moveHold = 0.3f;
            c->flags2 &= ~CLIMB_MOVE_BITS;
            phase = 2;
        }
        ClimbOverTest(c);
        break;
    }
    case 7:
        if (g_shellFx.gameCameraSetFlags) g_shellFx.gameCameraSetFlags(kCameraClimbOver, 0);
        c->flags2 &= ~(CLIMB_MOVE_BITS | 0x60000000u);
        StateRequestAnim(c, ANIM_JUMP_ON_ROOF);
        phase = 8;
        break;
    case 8:
        c->flags2 &= ~0x60000000u;
        if ((StatePlaying(c, ANIM_JUMP_ON_ROOF) && StateProgress(c) >= 1.0f) || !Clinging(c)) phase = 17;
        break;
    case 11: {
        // Ground within 8.0 below: a drop; none: a jump off the wall.
        const VuVec o = CreatureBodyOrigin(c);
        RigoRayHit ground{};
        const bool hit = StateRayCast(c, VuVec(o.x, o.y - 0.05f, o.z), VuVec(0.0f, -1.0f, 0.0f), 8.0f, &ground);
        if (!hit) {
            phase = 12;
        } else {
            phase = 15;
            CreaturePushOffWall(c, 7.5f);
        }
        break;
    }
    case 12:
        StateRequestAnim(c, ANIM_OFFWALL_JUMP);
        // The off-wall bit waits for the animation to play, so the jump and its motion start
        // together.
        if (StatePlaying(c, ANIM_OFFWALL_JUMP)) {
            c->flags2 |= CLIMB_OFF_WALL;
            offWallTime = 0.0f;
            phase = 13;
        }
        break;
    case 13:
        offWallTime += dt;
        if (StateProgress(c) >= 1.0f) {
            StateRequestAnim(c, ANIM_OFFWALL_FALL);
            phase = 14;
        }
        break;
    case 14:
        if (!Landed(c)) {
            offWallTime += dt;
            break;
        }
        // Reached on each call until the landing animation plays; the flag inside Shake keeps it
        // to one.
        Shake(c, true);
        StateRequestAnim(c, ANIM_OFFWALL_LAND);
        CameraClimbMode(4);
        if (StatePlaying(c, ANIM_OFFWALL_LAND)) phase = 16;
        break;
    case 15:
        // Without the quick-drop animation the drop does not wait for the ground but goes on to
        // phase 17.
        if (!Landed(c) && StateHasAnim(c, ANIM_OFFWALL_QUICKDROP)) {
            offWallTime += dt;
            StateRequestAnim(c, ANIM_OFFWALL_QUICKDROP);
            break;
        }
        Shake(c, true);
        phase = 17;
        break;
    case 16:
        if (StatePlaying(c, ANIM_OFFWALL_LAND)) {
            const f32 p = StateProgress(c);
            // Moving the stick may cut the landing short once 0.3 of it has played.
            if (p >= 1.0f || (p > 0.3f && c->moveAmount >= 0.5f)) phase = 17;
        }
        break;
    case 17:
        c->allowedTransitions |= c->transitionMaskSource & 0x1bf;
        // Transitions are open during the wait, so another state may take over before the timer
        // ends.
        if (exitTimer == 0.0f) CreatureSetState(c, STATE_MOVE, nullptr);
        break;
    case 18:
        // The animation slows as the time runs out: 0.5 s left gives speed 1.0, 0.25 s gives 0.5.
        // Phase 2 needs the speed put back to 1.
        c->climbAnimSpeed = 2.0f * l.climbDownTime;
        c->flags2 = (c->flags2 & ~CLIMB_MOVE_BITS) | CLIMB_MOVE_DOWN;
        l.climbDownTime -= dt;
        // Blocked below, the creature lets go even if time is left.
        if (c->flags2 & CLIMB_BLOCKED_DOWN) {
            c->flags2 &= ~CLIMB_MOVE_BITS;
            phase = 11;
        } else if (Clinging(c)) {
            if (l.climbDownTime <= 0.0f) {
                phase = 2;
                c->flags2 &= ~CLIMB_MOVE_BITS;
                c->climbAnimSpeed = 1.0f;
            }
        } else {
            phase = 17;
        }
        break;
    default:
        break;
    }
}
