// Creature movement (creaturemove.h).
#include "game/creatures/base/creaturemove.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "chardef/animinstance.h"
#include "game/creatures/base/creature.h"
#include "game/creatures/base/creatureworld.h"
#include "game/shell/gametime.h"
#include "game/world/records/physobj.h"
#include "gameapi/rigosdk/entities/rigidbody.h"
#include "gameapi/rigosdk/toolkit/material.h"
#include "vx2api/vxmath/vxmtx.h"
#include "vx2api/vxmath/vxquat.h"
#include "vx2api/vxmath/vxtrig.h"

// Turns requests, knocks and animation into a creature's velocity and heading. Knocks and impulses
// add to the velocity held by both the rigid body and the controller, and set flags and timers
// that later updates count down. CreatureIntegrateVelocity then pulls that velocity toward
// driveVector, applies gravity and slope friction, and returns a displacement for the frame.
// Ground status and the fall timer follow from the controller's flags, root motion is measured
// between frames through two saved tracks, and the joint functions bend the skeleton by the aim
// and tilt angles.
s32 g_creatureAimDampingX = 7;
s32 g_creatureAimDampingY = 7;
s32 g_creatureAimOverride = 0;
u8 g_creatureAimOverrideSet = 0;
u8 g_creatureFreeze = 0;
s32 g_creatureTwistAxis = 0;
u8 g_creatureDraxmoorAsFirst = 0;
f32 g_creatureForwardLead = 0.1f;

namespace {

// All three coordinates must be below this for the point to count as unset, so a real target this
// close to the world's origin reads as none.
constexpr f32 kAttractNone = 0.001f;

VuVec Unit(const VuVec& v) {
    VuVec u = v;
    const f32 len = u.Length();
    // A zero vector stays zero, so callers that scale the result get no push rather than NaN.
    if (len > 0.0f) u.ScaleAssign(1.0f / len);
    u.w = 1.0f;
    return u;
}

RigidBody* RobotBody(Creature* c) { return c->body.rigidBody(); }

// The smoothing factor of an aim damping selector.
f32 AimFactor(s32 selector) {
    f32* const table[20] = {&SEEK_0_01, &SEEK_0_02, &SEEK_0_03, &SEEK_0_05, &SEEK_0_075, &SEEK_0_1,
                            &Seek0_1125, &SEEK_0_125, &Seek0_15,  &Seek0_15,   &SEEK_0_25, &SEEK_0_3,
                            &SEEK_0_4,   &SEEK_0_5,   &SEEK_0_75, &SEEK_1_0,   &SEEK_1_5,  &SEEK_2_0,
                            &SEEK_3_0,   &SEEK_4_0};
    // Selectors count from 1, so the default 7 reads the seventh entry, Seek0_1125. Anything
    // outside 1 to 20 acts like selector 1.
    if (selector < 1 || selector > 20) return SEEK_0_01;
    return *table[selector - 1];
}

}  // namespace

VuVec CreatureHeadingDirection(u16 heading) {
    // Heading 0 faces -z and a quarter turn, 0x4000, faces -x. The atan2 calls on negated x and z
    // in this code are the inverse.
    return VuVec(-VxAngSin((VxAngle)heading), 0.0f, -VxAngCos((VxAngle)heading));
}

void CreatureAddVelocity(Creature* c, const VuVec& v, u8 knockFlag, f32 knockTime) {
    // The knock time is the landing's grace (counted up to a quarter second
    // by the knock-back landing) and the impulse's length (counted down).
    c->knockTime = c->impulseTime = knockTime;
    if (knockFlag) c->flags2 |= CREATURE_KNOCK_REQUESTED;
    else c->flags2 &= ~CREATURE_KNOCK_REQUESTED;
    // Both copies of the velocity get the push: the rigid body's, which CreatureBody::Step reads
    // as the fall speed, and the controller's, which is integrated.
    if (RigidBody* b = RobotBody(c)) {
        if (b->mass) b->mass->linearVelocity.AddAssign(v);
    }
    c->body.velocity.AddAssign(v);
    // For half a second on the ground CreatureIntegrateVelocity uses a factor of 0, so the push is
    // not damped at once.
    c->knockSettle = 0.5f;
}

void CreatureKnockBack(Creature* c, const VuVec& direction, f32 speed, u8 force) {
    const bool climbing = CreatureIsClimbing(c);
    const bool knocking = (c->flags & CREATURE_KNOCK_BACK) != 0;
    // In the air a knock is taken only when forced on a robot already knocked back; on the ground
    // a second one needs force too. A climbing robot passes both tests.
    if (CreatureIsAirborne(c) && !climbing && !(force && knocking)) return;
    if (!force && knocking && !climbing) return;
    if (!std::isfinite(speed)) return;
    VuVec v = Unit(direction).Scale(c->heldBody ? speed * 0.5f : speed);
    // This sets the knock and settle times, so the values wanted here must be written after it.
    // The impulse time of 1 stays.
    CreatureAddVelocity(c, v, 0, 1.0f);
    c->flags |= CREATURE_KNOCK_BACK;
    c->body.flags |= PROXY_AIRBORNE;
    c->chargeTime = 0.0f;
    c->knockTime = 0.0f;  // the landing waits its full quarter second
    c->knockSettle = 0.0f;
}

void CreatureImpulse(Creature* c, const VuVec& direction, f32 speed, f32 knockTime) {
    if (!std::isfinite(speed)) return;
    CreatureAddVelocity(c, Unit(direction).Scale(speed), 0, knockTime);
    c->flags |= CREATURE_IMPULSE;
}

void CreatureSetVelocity(Creature* c, const VuVec& v) {
    // Clearing both velocities first makes the add below act as an assignment.
    c->body.velocity = VuVec(0.0f, 0.0f, 0.0f);
    if (RigidBody* b = RobotBody(c)) {
        if (b->mass) {
            b->mass->linearVelocity = VuVec(0.0f, 0.0f, 0.0f);
            b->mass->angularVelocity = VuVec(0.0f, 0.0f, 0.0f);
        }
    }
    CreatureAddVelocity(c, v, 0, 2.0f);
    c->flags |= CREATURE_IMPULSE;
}

void CreatureLetGoOfWall(Creature* c) {
    c->flags2 &= ~CREATURE_LEDGE_FOUND;
    c->flags &= ~CREATURE_CLIMBING;
    c->body.flags &= ~PROXY_NO_PROBE;
    c->climbWall = nullptr;
    // The current object decides: a Move being entered still carries the
    // climb's number and must not be entered again.
    const s32 id = c->currentState ? c->currentState->StateId() : c->stateNumber;
    if (id == CREATURE_STATE_CLIMB) CreatureSetState(c, CREATURE_STATE_IDLE, nullptr);
}

void CreaturePushOffWall(Creature* c, f32 speed) {
    VuVec d = c->pushDir;
    d.y = 0.0f;
    // The knock comes before letting go: while the robot still counts as climbing, the airborne
    // and already-knocked tests let it through. The direction is flattened so that the push is
    // level.
    CreatureKnockBack(c, d, speed, 0);
    CreatureLetGoOfWall(c);
    c->strafeLockTime = 2.5f;
}

void CreatureSetDelayedImpulse(Creature* c, const VuVec& v, f32 delay) {
    c->delayedImpulse = v;
    c->delayedImpulseTime = delay;
}

void CreatureUpdateDelayedImpulse(Creature* c) {
    // Zero or less means that nothing is pending, so a delay must be positive to take effect.
    if (!(c->delayedImpulseTime > 0.0f)) return;
    c->delayedImpulseTime -= GameFrameTime;
    if (c->delayedImpulseTime >= 0.0f) return;
    if (!(c->flags & CREATURE_VEHICLE_FORM)) {
        // The stored vector's y is the speed: a flat vector gives no push.
        CreatureImpulse(c, c->delayedImpulse, c->delayedImpulse.y, 5.0f);
        return;
    }
    // In vehicle form the stored vector is added as it stands, to the active body and to the
    // robot's controller.
    if (RigidBody* b = CreatureGetBody(c)) {
        if (b->mass) b->mass->linearVelocity.AddAssign(c->delayedImpulse);
    }
    c->body.velocity.AddAssign(c->delayedImpulse);
    c->flags |= CREATURE_IMPULSE;
}

void CreatureUpdateImpulseEnd(Creature* c) {
    // The object's flags are cleared on the calls after the impulse has ended, not on the call
    // that ends it, and again on each call without one.
    if (!(c->flags & CREATURE_IMPULSE)) {
        PhysObj* o = CreatureGetPhysObj(c);
        o->flags1 &= ~PHYSOBJ_F1_NOT_PUSHABLE;
        o->flags2 &= ~PHYSOBJ_F2_KNOCKED_FLYING;
        return;
    }
    // The impulse's knock time runs out before it may end on the ground.
    if (c->impulseTime > 0.0f) c->impulseTime = std::max(c->impulseTime - GameFrameTime, 0.0f);
    if (c->impulseTime <= 0.0f && !CreatureIsAirborne(c)) c->flags &= ~CREATURE_IMPULSE;
}

void CreatureResetMoveRequest(Creature* c) {
    c->lookDir = VuVec(0.0f, 0.0f, 0.0f);
    c->moveDir = VuVec(0.0f, 0.0f, 0.0f);
    c->moveAmount = 0.0f;
    c->blockHoldTime = 0.0f;
    c->padStick[0] = c->padStick[1] = 0.0f;
    c->padCamera[0] = c->padCamera[1] = 0.0f;
    c->padLockOn = 0;
    c->padButtons[0] = c->padButtons[1] = 0;
    // CreatureUpdateMoveRequest only adds bits to this, so a strafe request lasts until it is
    // cleared here.
    c->inputRequests = 0;
}

void CreatureUpdateMoveRequest(Creature* c) {
    if (c->dormant) return;
    const VuVec origin = CreatureBodyOrigin(c);
    VuVec d(c->moveTarget.x - origin.x, 0.0f, c->moveTarget.z - origin.z);
    const f32 dist = d.Length();
    if (dist > 0.0f) d.ScaleAssign(1.0f / dist);
    c->moveDir = d;
    // Full speed until 0.1 from the target, then proportional: 0.04 away gives 0.4, so the robot
    // eases in.
    c->moveAmount = std::min(dist / 0.1f, 1.0f);
    if (c->hasLookTarget) {
        // The look direction keeps its vertical part, unlike the move direction. With no look
        // target and no distance left to go, the old look direction stays.
        const VuVec look = Unit(c->lookTarget.Sub(origin));
        c->lookDir = look;
        c->faceVector = look;
    } else if (c->moveAmount > 0.0f) {
        c->lookDir = c->moveDir;
    }
    if (c->moveModeFlags & CREATURE_MOVE_STRAFE_REQUEST) c->inputRequests |= CREATURE_INPUT_STRAFE_MOVE;
}

void CreatureFaceDirection(Creature* c, const VuVec& direction, f32 rate) {
    c->driveVector = direction;
    c->faceVector = direction;
    c->faceWeight = 1.0f;
    // The drive and face vectors are already set, so a rate that is not finite still moves the
    // robot but does not turn it.
    if (!std::isfinite(rate)) return;
    const s32 target = (s32)VxAngAtan2(-direction.x, -direction.z);
    // Wrapping to 16 bits signed picks the shorter way round: from 65000 to 500 the difference
    // -64500 becomes +1036.
    const s32 diff = (s16)(u16)(target - (s32)c->heading);
    // The rate is in heading units per thirtieth of a second: 1000 at a frame of 1/60 s allows
    // 500. The cap at half a turn keeps a large rate within the integer's range.
    const f32 limitF = GameFrameTime * rate * 30.0f;
    const s32 limit = limitF >= 32768.0f ? 32768 : (s32)std::fabs(limitF);
    const s32 step = std::clamp(diff, -limit, limit);
    c->heading = (u16)(c->heading + step);
    // The target follows the heading reached so far, not the final direction, so the caller must
    // ask again each frame until the turn is done.
    c->headingTarget = c->heading;
}

void CreatureUpdateHeadingTarget(Creature* c) {
    const VuVec forward(-c->body.matrix.m[8], -c->body.matrix.m[9], -c->body.matrix.m[10]);
    const f32 dot = forward.x * c->faceVector.x + forward.y * c->faceVector.y + forward.z * c->faceVector.z;
    // An exactly matching direction with no face weight leaves the target alone; otherwise it is
    // taken from faceVector, whose height is ignored.
    if (dot < 1.0f || c->faceWeight > 0.0f) {
        c->headingTarget = (u16)VxAngAtan2(-c->faceVector.x, -c->faceVector.z);
    }
}

void CreatureSeekAimX(Creature* c, s32 angle, u8 enable) {
    if (!enable) return;
    s16 a = (s16)c->aimAngleX;
    // The override, when set, replaces the angle for both axes, while each axis keeps its own
    // damping selector. The seek works on a signed 16-bit copy, which is then stored back.
    SeekAngle(&a, g_creatureAimOverrideSet ? g_creatureAimOverride : angle, AimFactor(g_creatureAimDampingX));
    c->aimAngleX = a;
}

void CreatureSeekAimY(Creature* c, s32 angle) {
    s16 a = (s16)c->aimAngleY;
    SeekAngle(&a, g_creatureAimOverrideSet ? g_creatureAimOverride : angle, AimFactor(g_creatureAimDampingY));
    c->aimAngleY = a;
}

bool CreatureAttractDirection(Creature* c, VuVec* out) {
    if (CreatureIsClimbing(c)) return false;
    RigidBody* b = RobotBody(c);
    const VuVec& p = c->attractPoint;
    const bool none = std::fabs(p.x) < kAttractNone && std::fabs(p.y) < kAttractNone && std::fabs(p.z) < kAttractNone;
    if (none) {
        // Gravity is switched on the body itself and CreatureIntegrateVelocity reads that flag, so
        // this must run first to count in the same frame. While climbing, the flag is left as it
        // is.
        if (b) b->flags |= BODY_GRAVITY;
        return false;
    }
    *out = Unit(p.Sub(CreatureGetPosition(c)));
    if (b) b->flags &= ~BODY_GRAVITY;
    return true;
}

// a scales the requested drive and b the gravity. The velocity stays in the body for the next
// frame, and out is the distance for this one.
void CreatureIntegrateVelocity(Creature* c, VuVec* out, f32 a, f32 b) {
    const f32 dt = GameFrameTime;
    VuVec& v = c->body.velocity;
    VuVec target = c->driveVector.Scale(a);
    const RigidBody* rb = RobotBody(c);
    if (rb && (rb->flags & BODY_GRAVITY)) v.y += dt * c->gravity * b;
    target.y = v.y;  // the vertical speed is never damped toward the request

    // The tests run from weak to strong and the last match wins. A knocked-back robot gets
    // SEEK_0_5, but one that has never touched the ground goes back to 0. A climbing robot skips
    // them all and keeps SEEK_0_1.
    f32 f = SEEK_0_1;
    if (!CreatureIsClimbing(c)) {
        if (c->flags & CREATURE_DRIVE_MODE) f = 0.0f;
        if (c->airFlags & CREATURE_AIRBORNE) f = 0.0f;
        if (c->flags & CREATURE_KNOCK_BACK) f = SEEK_0_5;
        if (!(c->airFlags & CREATURE_TOUCHED_GROUND)) f = 0.0f;
        if (c->skidTime > 0.0f) {
            const f32 mx = c->moveDir.x * c->moveAmount, mz = c->moveDir.z * c->moveAmount;
            // The quick recovery needs the move request at half strength or more, since 0.25 is
            // 0.5 squared.
            f = ((c->flags3 & CREATURE_FAST_SKID_RECOVERY) && mx * mx + mz * mz >= 0.25f) ? SEEK_0_2 : SEEK_4_0;
        }
        if (c->knockSettle > 0.0f && !(c->airFlags & CREATURE_AIRBORNE)) {
            c->knockSettle -= dt;
            f = 0.0f;
        }
    }
    SeekVec(&v, &target, f);

    if (c->body.flags & PROXY_GROUNDED_RECENTLY) {
        const VuVec& n = c->groundNormal;
        // A negative s is the speed into the ground, and t is what remains along it.
        const f32 s = n.x * v.x + n.y * v.y + n.z * v.z;
        if (s < 0.0f) {
            VuVec t = v.Sub(n.Scale(s));
            const f32 tl = t.Length();
            if (tl > 0.01f) {
                // Friction grows with the speed into the ground but never exceeds the sliding
                // speed, so it can stop the slide and not reverse it. For velocity (3, -2, 0) on
                // flat ground with friction 1, the cut is 2 * 0.2 = 0.4 and x becomes 2.6.
                const f32 cut = std::min(tl, std::fabs(s) * c->slopeFriction * 0.2f);
                t.ScaleAssign(cut / tl);
                v.SubAssign(t);
            }
        }
    }
    *out = v.Scale(dt);
}

void CreatureUpdateGroundStatus(Creature* c) {
    if (c->flags & CREATURE_VEHICLE_FORM) return;
    // Taken before the flags change, so the landing test at the end can see the one frame in which
    // the robot comes down.
    const bool wasAirborne = CreatureIsAirborne(c);
    if ((c->body.flags & PROXY_GROUNDED_RECENTLY) || CreatureIsClimbing(c)) {
        c->airTime = 0.0f;
        // Climbing counts as being on the ground. The touched bit is not cleared when the robot
        // leaves it again, which lets CreatureIntegrateVelocity tell a first drop from a later
        // fall.
        c->airFlags = (u8)((c->airFlags & ~CREATURE_AIRBORNE) | CREATURE_TOUCHED_GROUND);
        const VuVec p = c->body.GetPosition();
        c->groundPoint = p.Sub(c->body.halfExtents);
        c->groundNormal = c->body.groundNormal;
        c->groundSurface = c->body.groundMaterial ? c->body.groundMaterial->materialId : 1;
    } else {
        c->airFlags |= CREATURE_AIRBORNE;
        c->airTime += GameFrameTime;
    }
    // A hard landing scorches the ground it lands on.
    if (wasAirborne && !CreatureIsAirborne(c) && c->body.actualVelocity.y < CREATURE_HARD_LANDING_SPEED &&
        g_creatureWorld.addScorchMark)
        g_creatureWorld.addScorchMark(&c->groundPoint, c->heading, 1.0f, c->body.actualVelocity.y);
}

namespace {

bool TracksRoot(const AnimEntry* e) { return e && (e->flags & CB_ENTRY_TRACK_ROOT); }

// One playback's root movement since the frame before. handOff is the
// other track when this playback's entry may just have come from it.
VuVec RootDelta(const AnimPlayback& pb, CreatureRootTrack* t, const CreatureRootTrack* handOff) {
    if (!TracksRoot(pb.entry)) {
        t->entry = pb.entry;
        // The largest float makes the next tracked frame of this entry look like a loop, so
        // tracking starts from the current root with no jump.
        t->time = FLT_MAX;
        return VuVec(0.0f, 0.0f, 0.0f);
    }
    const VuVec now(pb.root[0], pb.root[1], pb.root[2]);
    if (pb.entry != t->entry) {
        // An entry that moves from the incoming to the current track keeps its last root position,
        // so the movement of that frame is not lost. A new entry starts with zero movement.
        t->previous = (handOff && handOff->entry == pb.entry) ? handOff->previous : now;
    } else if (pb.frame < t->time) {
        // A frame number below the last one means a restart; without this the jump from the clip's
        // end to its start would drag the robot back.
        t->previous = now;  // it looped
    }
    const VuVec d = now.Sub(t->previous);
    t->previous = now;
    t->entry = pb.entry;
    t->time = pb.frame;
    return d;
}

VuVec ToWorldFlat(const VuVec& d, const VuMtx& m) {
    VuVec w;
    VxVecMtxRotate(&w, &d, &m);
    // The height is dropped after the rotation, since a tilted matrix can turn level movement into
    // vertical movement.
    w.y = 0.0f;
    w.w = 1.0f;
    return w;
}

bool InWindow(const AnimPlayback& pb) {
    return pb.entry && pb.entry->velStart <= pb.phase && pb.phase < pb.entry->velEnd;
}

f32 ForwardSpeed(const AnimPlayback& pb) {
    // The largest float and values that are not finite count as no speed.
    const f32 v = pb.velocity[2];
    return std::isfinite(v) && v != FLT_MAX ? v : 0.0f;
}

}  // namespace

void CreatureRootMotion(Creature* c, VuVec* out) {
    *out = VuVec(0.0f, 0.0f, 0.0f);
    AnimInstance* in = c->animInstance;
    if (!in) return;
    // Last frame's incoming track, needed by the current one if the blend has just finished; it
    // must be read before the track is cleared or updated below.
    const CreatureRootTrack before = c->rootTrack[1];
    const VuVec cur = ToWorldFlat(RootDelta(in->current, &c->rootTrack[0], &before), in->matrix);
    if (!in->incoming.entry) {
        c->rootTrack[1] = CreatureRootTrack{};
        *out = cur;
        return;
    }
    const VuVec inc = ToWorldFlat(RootDelta(in->incoming, &c->rootTrack[1], nullptr), in->matrix);
    f32 w = in->blend;
    // An unusable blend gives the current playback full weight. For example, x of 0.2 current and
    // 0.6 incoming at weight 0.25 gives 0.5.
    if (!std::isfinite(w)) w = 1.0f;
    w = std::clamp(w, 0.0f, 1.0f);
    out->x = inc.x + (cur.x - inc.x) * w;
    out->z = inc.z + (cur.z - inc.z) * w;
}

void CreatureAnimForwardMotion(Creature* c, VuVec* out) {
    *out = VuVec(0.0f, 0.0f, 0.0f);
    const AnimInstance* in = c->animInstance;
    if (!in || !in->current.entry) return;
    f32 speed = 0.0f;
    if (InWindow(in->current)) speed = ForwardSpeed(in->current);
    const f32 blendSpeed = in->incoming.entry ? ForwardSpeed(in->incoming) : 0.0f;
    // With a lead of 0.1, the incoming clip's speed takes over from phase 0.9, so the robot does
    // not stall between two moving clips. An incoming speed of zero or less never replaces the
    // current one.
    if (blendSpeed > 0.0f && in->current.phase >= 1.0f - g_creatureForwardLead) speed = blendSpeed;
    if (speed == 0.0f) return;
    const VuVec f = CreatureHeadingDirection(c->heading);
    out->x = f.x * speed * GameFrameTime;
    out->z = f.z * speed * GameFrameTime;
}

void CreatureUpdateFallTimer(Creature* c) {
    if (CreatureIsAirborne(c) && !CreatureIsClimbing(c)) {
        // The timer stops exactly at its maximum, which is the value CreatureIsFalling waits for.
        // The freeze flag holds the timer but still lets landing reset it.
        if (!g_creatureFreeze) c->fallTimer = std::min(c->fallTimer + GameFrameTime, CREATURE_FALL_TIMER_MAX);
    } else {
        c->fallTimer = 0.0f;
    }
}

bool CreatureIsFalling(const Creature* c) {
    return CreatureIsAirborne(c) && c->fallTimer >= CREATURE_FALL_TIMER_MAX;
}

void CreatureUpdateTilt(Creature* c) {
    const RigidBody* b = CreatureGetBody(c);
    // An up axis with a y of 0.5 or less leans 60 degrees or more from upright. The time restarts
    // as soon as the body leans less, or when there is no body.
    if (b && b->transform.m[5] <= 0.5f) c->tiltTime += GameFrameTime;
    else c->tiltTime = 0.0f;
}

void CreatureUpdateDig(Creature* c) {
    if (c->characterKind != KIND_QUILLAX || !(c->flags & CREATURE_UNDER_GROUND)) return;
    // Below speed 1 the depth grows by whole units, up to 7680: a frame of 1/60 s gives 4.27, cut
    // to 4. Moving faster resets it to 0.
    if (CreatureGetSpeed(c) < 1.0f) c->digDepth = (s16)std::min<s32>(c->digDepth + (s32)(GameFrameTime * 256.0f), 7680);
    else c->digDepth = 0;
}

// The joint's frame is mirrored in z: these elements change sign.
static void MirrorZ(VuMtx* m) {
    // These are the elements with z in just one of row and column; element 10 has it in both and
    // keeps its sign. A second call undoes the first.
    for (int i : {2, 6, 8, 9, 11, 14}) m->m[i] = -m->m[i];
}

static void FinishJoint(VuMtx* joint, Creature* c, VxQuat* q) {
    MirrorZ(joint);
    if (q) VxQuatFromMtx(joint, q);
    c->twistMatrix = *joint;
}

void CreatureTwistJoint(VuMtx* joint, Creature* c, VxQuat* q) {
    s32 k = c->characterKind;
    if (k == KIND_DRAXMOOR && g_creatureDraxmoorAsFirst) k = KIND_ALDRIXSOVRA;
    const VxAngle x = (VxAngle)c->aimAngleX, y = (VxAngle)c->aimAngleY;
    // The rotation is made in the mirrored frame, so every kind's branch must end in FinishJoint,
    // which mirrors back before the quaternion is read and the matrix is stored.
    MirrorZ(joint);
    VuMtx r;
    switch (k) {
    case 1: case 2: case 5:
        VxMtxSetRotateX(&r, x);
        break;
    case 3: case 4: case 22: case 23:
        VxMtxSetRotateX(&r, x);
        VxMtxPreRotateY(&r, y);
        break;
    case 7:
        VxMtxSetRotateZ(&r, -x);
        VxMtxPreRotateX(&r, -y);
        break;
    case 8:
        VxMtxSetRotateZ(&r, x);
        break;
    case 10:
        VxMtxSetRotateX(&r, x);
        VxMtxPreRotateZ(&r, -y);
        break;
    case 11: case 14: case 15: case 16:
        VxMtxSetRotateY(&r, x);
        break;
    default:
        // The global chooses the axis for kinds with no case of their own: 1 is y, 2 is z, and any
        // other value is x.
        if (g_creatureTwistAxis == 1) VxMtxSetRotateY(&r, x);
        else if (g_creatureTwistAxis == 2) VxMtxSetRotateZ(&r, x);
        else VxMtxSetRotateX(&r, x);
        break;
    }
    *joint = r.Mul(*joint);
    FinishJoint(joint, c, q);
}

void CreatureTiltJoint(VuMtx* joint, Creature* c, VxQuat* q) {
    MirrorZ(joint);
    VuMtx r;
    VxMtxSetRotateZ(&r, (VxAngle)c->tiltAngle);
    *joint = r.Mul(*joint);
    // Mirrored back before the quaternion is taken. Unlike the twist, the result is not kept in
    // twistMatrix.
    MirrorZ(joint);
    if (q) VxQuatFromMtx(joint, q);
}

void CreatureCopyJoint(const VuMtx* joint, Creature* c) { c->twistMatrix = *joint; }
