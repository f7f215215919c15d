// The creature update (see creatureupdate.h).
#include "game/creatures/states/creatureupdate.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "ai/airun.h"
#include "chardef/animinstance.h"
#include "chardef/characterdef.h"
#include "chardef/creaturepoi.h"
#include "game/creatures/base/creature.h"
#include "game/creatures/hits/creaturefx.h"
#include "game/creatures/forms/creatureanim.h"
#include "game/creatures/forms/creatureform.h"
#include "game/creatures/held/creatureheld.h"
#include "game/creatures/base/creaturehelpers.h"
#include "game/creatures/hits/creaturehit.h"
#include "game/creatures/combat/creaturemelee.h"
#include "game/creatures/base/creaturemove.h"
#include "game/creatures/forms/creatureplace.h"
#include "game/creatures/held/creaturesense.h"
#include "game/creatures/base/creatureworld.h"
#include "game/shell/gametime.h"
#include "game/shell/hudhooks.h"
#include "game/shell/worldhooks.h"
#include "game/vehicles/actors/ddvehicle.h"
#include "game/vehicles/managers/vehicleform.h"
#include "game/world/records/physobj.h"
#include "game/world/state/physworld.h"
#include "gameapi/rigosdk/engine/rigoscene.h"
#include "gameapi/rigosdk/entities/rigidbody.h"
#include "gameapi/rigosdk/entities/rigidmass.h"
#include "gameapi/rigosdk/geometries/geom.h"
#include "gameapi/rigosdk/toolkit/rigoray.h"
#include "pc/audio.h"
#include "pc/vxpad.h"
#include "vx2api/vxmath/vxquat.h"
#include "vx2api/vxmath/vxtrig.h"

// Each hook may be null and is tested before its call. Without them the camera counts as unlocked
// with heading 0, and a vehicle counts as having room to stand up.
CreatureUpdateLinks g_creatureUpdate = {};
// This and the freeze flag block pad input for the player alone; another creature driven by a pad
// still reads it.
f32 g_creatureInputPause = 0.0f;
u8 g_creatureInputFreeze = 0;
// While this is above zero, a transform press is dropped, not kept for later.
f32 g_creatureTransformBlock = 0.0f;
u8 g_creatureLockOnOption = 0;

namespace {

constexpr u32 kAiPadControl = 0x80;
constexpr u32 kSprinting = 0x80000000u;  // moveFlags negative
constexpr u32 kTargetInRange = 0x1;
constexpr f32 kDoublePushWindow = 0.3f;
constexpr f32 kPushStrength = 25.0f;

// The sign holds the phase of the double push: negative after a full push, while a release is
// awaited, positive after the release, while the second push is awaited, and zero when idle. There
// is one timer for all creatures that read a pad.
f32 g_pushTimer = 0.0f;
u16 g_pushHeading = 0;

// A matrix keeps four floats to a row, so rows 0 to 2 are the axes and row 3 is the position.
VuVec Row(const VuMtx& m, int r) { return VuVec(m.m[4 * r], m.m[4 * r + 1], m.m[4 * r + 2]); }

f32 Scale(const Creature* c) { return c->characterDef && c->characterDef->scale > 0.0f ? c->characterDef->scale : 1.0f; }

// Scales the three axis rows but not their fourth elements, then overwrites the position with the
// body origin, so scale changes the model's size and not its place.
void BuildModelMatrix(Creature* c) {
    const f32 s = Scale(c);
    c->modelMatrix = c->body.matrix;
    for (int k = 0; k < 12; ++k)
        if (k % 4 != 3) c->modelMatrix.m[k] *= s;
    const VuVec o = CreatureBodyOrigin(c);
    c->modelMatrix.m[12] = o.x, c->modelMatrix.m[13] = o.y, c->modelMatrix.m[14] = o.z;
}

// A creature with no animation instance counts as not ended, so it can still turn and be
// attracted.
bool AnimEnded(const Creature* c) { return c->animInstance && c->animInstance->current.phase >= 1.0f; }

bool Dead(const Creature* c) { return (c->flags2 & CREATURE_DEAD) != 0; }

}  // namespace

void CreatureResetDoublePush() { g_pushTimer = 0.0f, g_pushHeading = 0; }

// Resets the move request before any early return, so a missing pad, a pause or a locked camera
// leaves no movement from an earlier frame. On those returns the double push timer stands still
// too.
void CreaturePadInput(Creature* c, const VxPad* pad) {
    const bool player = c == g_gameState.player;
    if (player && !(c->flags & CREATURE_VEHICLE_FORM) && pad && (pad->buttons & PAD_LOCK_ON) && g_shellHud.targetLockHold)
        g_shellHud.targetLockHold(0.07f);
    CreatureResetMoveRequest(c);
    if (!pad) return;
    if (player && (g_creatureInputPause > 0.0f || g_creatureInputFreeze)) return;
    if (g_creatureUpdate.cameraControlLocked && g_creatureUpdate.cameraControlLocked()) return;

    // The first camera word is the right stick's vertical value, the camera's
    // pitch; the second its horizontal one, the heading.
    c->padCamera[0] = pad->stickFloats[3], c->padCamera[1] = pad->stickFloats[2];
    c->padButtons[0] = pad->pressed, c->padButtons[1] = pad->buttons;
    c->padStick[0] = pad->stickFloats[0], c->padStick[1] = pad->stickFloats[1];
    if (g_creatureLockOnOption) {
        // Maps pressure around 128 to -1..1, then cuts a dead zone of 0.1 and stretches the rest
        // to full range. A pressure of 192 gives 0.5, then (0.5 - 0.1) / 0.9, about 0.44; 128
        // gives 0.
        f32 v = std::clamp(((f32)pad->pressure[0] - 128.0f) * 0.0078125f, -1.0f, 1.0f);
        const f32 mag = std::clamp((std::fabs(v) - 0.1f) / 0.9f, 0.0f, 1.0f);
        v = v < 0.0f ? -mag : mag;
        // Copies the float's bits without converting them, so a reader of padLockOn must take them
        // back as a float.
        std::memcpy(&c->padLockOn, &v, sizeof v);
    }
    const u32 pressed = pad->pressed, held = pad->buttons;
    u32& in = c->inputRequests;
    if (pressed & PAD_ATTACK) in |= INPUT_ATTACK | INPUT_STRIKE;
    if (pressed & PAD_JUMP) {
        in |= INPUT_JUMP_PRESS;
        // The same press asks for an air jump only if the creature is already in one of the two
        // jump states; from the ground it is a plain jump press.
        if (c->stateNumber == STATE_JUMP || c->stateNumber == STATE_STRAFE_JUMP) in |= INPUT_AIR_JUMP;
    }
    if (held & PAD_FIRE) in |= INPUT_FIRE_HELD;
    if (held & PAD_ALT) in |= INPUT_ALT_HELD;
    if (pressed & PAD_ACTION) in |= INPUT_ACTION;
    if ((pressed & PAD_TRANSFORM) && (c->flags & CREATURE_HAS_VEHICLE_FORM) && g_creatureTransformBlock <= 0.0f) {
        const bool vehicle = (c->flags & CREATURE_VEHICLE_FORM) != 0;
        // The two directions have different conditions: leaving vehicle form needs room to stand,
        // while entering it is refused on a surface that forbids transforming.
        if (vehicle ? (!g_creatureUpdate.roomToStand || g_creatureUpdate.roomToStand(c))
                    : c->groundSurface != SURFACE_NO_TRANSFORM)
            in |= INPUT_TRANSFORM;
    }
    if (held & PAD_BLOCK) in |= INPUT_BLOCK, c->blockHoldTime = GameFrameTime;

    // The stick is negated on both axes, reduced to a unit direction plus an amount, and turned by
    // the camera heading so that pushes are relative to the view. The zero test avoids a division
    // by zero with a centred stick.
    VuVec s(-c->padStick[0], 0.0f, -c->padStick[1]);
    c->moveAmount = s.Length();
    if (c->moveAmount > 0.0f) s = s.Scale(1.0f / c->moveAmount);
    const u16 cam = g_creatureUpdate.cameraHeading ? g_creatureUpdate.cameraHeading() : 0;
    VxVecRotateY(&c->moveDir, &s, (VxAngle)cam);
    c->moveDir.w = 1.0f;

    // A full push, a release and a second full push the same way.
    if (g_pushTimer > 0.0f)
        g_pushTimer = std::max(g_pushTimer - GameFrameTime, 0.0f);
    else if (g_pushTimer < 0.0f)
        g_pushTimer = std::min(g_pushTimer + GameFrameTime, 0.0f);
    // Holding a full push keeps restarting the timer at -0.3. Dropping below 0.2 before it runs
    // out flips it to +0.3, and a new push above 0.75 within that time can count as double.
    // Amounts between 0.2 and 0.75 just let the timer run.
    if (c->moveAmount > 0.75f) {
        const u16 h = (u16)VxAngAtan2(c->moveDir.x, c->moveDir.z);
        // The difference is narrowed to 16 bits so that it wraps at a full turn: headings 65500
        // and 100 are 136 apart, not 65400. The limit 8192 is 45 degrees either way.
        if (g_pushTimer > 0.0f && std::abs((s16)(u16)(h - g_pushHeading)) < 8192) in |= INPUT_DOUBLE_PUSH;
        g_pushHeading = h;
        g_pushTimer = -kDoublePushWindow;
    } else if (g_pushTimer < 0.0f && c->moveAmount < 0.2f) {
        g_pushTimer = kDoublePushWindow;
    }
    // Below a quarter push the look direction falls back to the body's heading, where heading 0
    // faces +z, so a nearly centred stick doesn't swing it about.
    c->lookDir = c->moveAmount > 0.25f ? c->moveDir
                                       : VuVec(VxAngSin((VxAngle)c->heading), 0.0f, VxAngCos((VxAngle)c->heading));
}

// Prepares the creature for its step. If an animation set exists but can't be bound, it returns
// before refreshing anything else. It resets the move request, so pad input has to be read after
// this call or it is lost.
void CreaturePreStep(Creature* c) {
    if (!c->animInstance && c->characterDef && c->characterDef->animSet && !CreatureBindAnimInstance(c)) return;
    const VuVec p = CreatureGetPosition(c);
    const f32 r = c->body.radius;
    c->aiBody.position = VxVec{p.x, p.y, p.z};
    c->aiBody.radius = r;
    c->aiBody.lowHeight = 0.0f;
    // The body's height is counted in radii, so height 1.5 with radius 2 gives 6 units.
    c->aiBody.highHeight = 2.0f * c->body.height * r;
    c->aiBody.yaw = c->heading;
    // The AI's indexed names read the pool slot; the radius rides beside it.
    c->aiBody.index = c->aiBody.slot;
    // The clamp keeps the radius within what a byte can hold, and the cast drops the fraction: 3.7
    // is stored as 3.
    c->aiBody.onGround = (u8)std::clamp(r, 0.0f, 255.0f);
    c->aiBody.noAreaTest = 0;
    CreatureResetMoveRequest(c);
    c->flags3 &= ~CREATURE_PUSHED;
    BuildModelMatrix(c);
    CreatureUpdateThrownExclusion(c);
}

// Sums velocity, root motion, forward motion, attraction and spacing into one displacement, then
// steps the body with it. Ground and fall updates come after the step so that they see the new
// position; heading and aim follow, and the rotation is written last.
void CreatureMoveStep(Creature* c) {
    const bool padControlled = (c->aiBody.flags2 & kAiPadControl) != 0;
    if (padControlled && !(c->flags & CREATURE_VEHICLE_FORM) && !(c->flags & CREATURE_DRIVE_MODE)) c->flags &= ~0x80000000u;
    // This weights only the pull towards an attraction target. With scale 1 and faceWeight 1 the
    // pull is 0.1 units a step, and it drops to zero once the animation has ended.
    f32 speed = Scale(c) * c->faceWeight * 0.1f;
    if (AnimEnded(c)) speed = 0.0f;
    VuVec d, root, forward;
    CreatureIntegrateVelocity(c, &d, 1.0f, 1.0f);
    CreatureRootMotion(c, &root);
    CreatureAnimForwardMotion(c, &forward);
    d.AddAssign(root);
    d.AddAssign(forward);
    VuVec attract;
    if (CreatureAttractDirection(c, &attract)) d.AddAssign(attract.Scale(speed));
    c->body.displacement = d;
    c->body.displacement.AddAssign(c->spacingPush);
    // The push is used up here; left in place, it would be added again on the next step.
    c->spacingPush = VuVec(0.0f, 0.0f, 0.0f);
    c->moveSpeed = d.Length();
    const f32 len = c->moveSpeed * FrameTime60Inv;
    // Counts time in which the creature asks to move but its speed stays under a tenth of the
    // request: a request of 5 with speed 0.4 counts. One frame of better movement, or a request
    // under 1, sets the time back to zero.
    if (len >= 1.0f && CreatureGetSpeed(c) < 0.1f * len)
        c->stuckTime += GameFrameTime;
    else
        c->stuckTime = 0.0f;
    if (RigoScene* scene = PhysWorldGet()) c->body.Step(scene, GameFrameTime);
    CreatureUpdateGroundStatus(c);
    CreatureUpdateFallTimer(c);
    CreatureUpdateImpulseEnd(c);

    if (!Dead(c) && !AnimEnded(c)) {
        if (c->faceWeight > 0.0f || c->hasLookTarget) CreatureUpdateHeadingTarget(c);
        if (c->heading != c->headingTarget) {
            f32 f = Seek0_1125;
            if (c->flags2 & CREATURE_STRAFING) f = c->characterKind == KIND_QUILLAX ? SEEK_0_05 : SEEK_0_25;
            // Signed 16-bit angles let the turn cross the wrap point: 65535 becomes -1, one unit
            // from 0, instead of almost a full turn away.
            s16 h = (s16)c->heading;
            SeekAngle(&h, (s16)c->headingTarget, f);
            c->heading = (u16)h;
        }
    }
    if (CreatureEventCurrent(c->events[EVENT_SHOOT]) && c->characterKind != KIND_WRENLOCK_TURRET) {
        const VuVec from = c->weaponPoint;
        const VuVec to = CreatureHeldAlive(c) ? VuVec(c->heldBody->transform.m[12], c->heldBody->transform.m[13],
                                                      c->heldBody->transform.m[14])
                                              : CreatureLookPoint(c);
        const VuVec v = to.Sub(from);
        const s32 yaw = (u16)VxAngAtan2(v.x, v.z);
        // Pitch is limited to 5461 units, about 30 degrees, up or down, then scaled by -1.5 for
        // the aim, so the largest aim value is 8191, about 45 degrees.
        const s32 pitch = std::clamp<s32>((s32)VxAngAtan2(v.y, std::sqrt(v.x * v.x + v.z * v.z)), -5461, 5461);
        // The aim is relative to the body with half a turn added, so a target straight ahead gives
        // 32768, which as a signed angle is -32768.
        CreatureSeekAimX(c, (s16)(u16)(yaw - c->heading + 32768), 1);
        CreatureSeekAimY(c, (s32)((f32)pitch * -1.5f));
    }
    // The body's rotation follows the heading.
    VuMtx m = c->body.matrix;
    // The position is saved and put back around the rotation so that turning doesn't move the
    // body.
    const VuVec pos = Row(m, 3);
    VxMtxSetRotateY(&m, (VxAngle)c->heading);
    m.SetTrans(pos);
    c->body.matrix = m;
}

// Unpinning ahead of the creature happens on each call, but bodies are pushed only after a bump
// was flagged and the creature is moving at 1 or more without an impulse.
void CreaturePushBodies(Creature* c) {
    if (c->characterKind == KIND_ENERGY_DRONE) return;
    const VuVec origin = CreatureBodyOrigin(c);
    VuVec f = CreatureHeadingDirection(c->heading);
    f.y = 0.0f;
    const f32 r = c->body.radius;
    const VuVec ahead = origin.Add(f.Scale(r));
    const f32 reach = (c->moveModeFlags & kSprinting) ? 2.5f * r : r;
    if (g_shellWorld.unpinInRadius) g_shellWorld.unpinInRadius(&ahead, reach);
    if (!(c->flags & CREATURE_BUMPED)) return;
    // Cleared before the speed test, so a bump that comes too slowly is dropped instead of pushing
    // things later.
    c->flags &= ~CREATURE_BUMPED;
    const RigidBody* own = c->body.rigidBody();
    const f32 speed = CreatureGetSpeed(c);
    if (speed * speed < 1.0f || (c->flags & CREATURE_IMPULSE)) return;
    RigidBody* bodies[64];
    const s32 n = PhysBodiesInRadius(origin, 7.5f, bodies, 64);
    const VuVec centre = origin.Add(c->body.centreOffset);
    for (s32 i = 0; i < n; ++i) {
        RigidBody* b = bodies[i];
        if (b == own || !b->mass || b->IsStatic() || !b->geom) continue;
        // Measured to the body's nearest surface point, not its centre: a
        // long pole beside the robot is within reach by its near end.
        VuVec near;
        b->geom->ClosestPoint(centre, &near, 0.0f);
        VuVec d(near.x - origin.x, 0.0f, near.z - origin.z);
        const f32 dist = d.Length();
        // At 0.1 or less the flat offset is too short to give a reliable push direction, and the
        // later division needs a distance above zero.
        if (!(dist < r) || dist <= 0.1f) continue;
        d = d.Scale(1.0f / dist);
        VuVec& v = b->mass->linearVelocity;
        // Light bodies gain more speed: a mass of 50 gains 0.5 outwards and 0.1 upwards.
        v.AddAssign(d.Scale(kPushStrength / b->mass->GetMass()));
        v.y += 5.0f / b->mass->GetMass();
        const f32 l = v.Length();
        // Limits the body's whole velocity, not just the added part, to the creature's speed. At
        // speed 4, a body at 5 is scaled by 0.8, even if it was already that fast.
        if (l > speed && l > 0.0f) v = v.Scale(speed / l);
        b->Wake();
        const PhysObj* o = PhysBodyOwner(b);
        if (o && o->owner && o->owner != c) {
            CreatureSetState(o->owner, STATE_SHOVED, nullptr);
            // Written after the state change, so this velocity replaces whatever entering the
            // state left there.
            o->owner->body.velocity = d.Scale(speed);
        }
    }
}

// Returns 0 for no climbable wall, 1 for a wall to climb and 2 for a building section at its
// destroyed stage. hit is filled by the first good ray, so it may have been written even when 0 is
// returned.
s32 CreatureFindClimbWall(Creature* c, const VuVec& start, RigoRayHit* hit, u8 fourRays) {
    if (c != g_gameState.player || !g_creatureWorld.staticRay) return 0;
    const VuVec f = CreatureHeadingDirection(c->heading);
    const VuVec side(-f.z, 0.0f, f.x);
    const f32 r = c->body.radius;
    // The raised origin follows the body's size: radius 1 and height 2 lift it by 1.5.
    const VuVec raised = start.Add(VuVec(0.0f, 0.375f * r * (c->body.height + 2.0f), 0.0f));
    const VuVec origins[4] = {start, start.Add(side.Scale(r)), start.Sub(side.Scale(r)), raised};
    const s32 rays = fourRays ? 4 : 1;
    VuVec firstNormal;
    for (s32 i = 0; i < rays; ++i) {
        RigoRayHit h;
        VuVec at;
        u32 surface = 0;
        // One cast gives the hit and its normal, the other the surface type. Every ray must pass
        // both, so a wall that ends beside or above the creature is refused.
        if (!CreatureCastRay(origins[i], f, 2.0f, &h) ||
            !g_creatureWorld.staticRay(&origins[i], &f, 2.0f, &at, &surface) || surface != SURFACE_CLIMBABLE)
            return 0;
        if (i == 0) {
            *hit = h;
            // Later normals must have a dot product of at least 0.5 with this one, within 60
            // degrees for unit normals, which refuses sharp corners.
            firstNormal = h.normal;
        } else if (h.normal.x * firstNormal.x + h.normal.y * firstNormal.y + h.normal.z * firstNormal.z < 0.5f) {
            return 0;
        }
    }
    BuildingInstance* b = g_shellWorld.buildingAt ? g_shellWorld.buildingAt(&hit->point) : nullptr;
    if (!b) return 0;
    if (g_shellWorld.buildingNearestSection && g_shellWorld.buildingSectionStage && g_shellWorld.buildingDestroyedStage) {
        const s32 section = g_shellWorld.buildingNearestSection(b, &hit->point);
        if (section >= 0 && g_shellWorld.buildingSectionStage(b, section) >= g_shellWorld.buildingDestroyedStage(b))
            return 2;
    }
    return 1;
}

// Starts, keeps or ends a climb from the wall found ahead. During the cooldown it only counts down
// and doesn't look for a wall.
void CreatureClimbCheck(Creature* c) {
    if (c->climbCooldown > 0.0f) {
        c->climbCooldown -= GameFrameTime;
        return;
    }
    const CharacterDef* d = c->characterDef;
    if (!d || !(d->abilities & 0x80000) || c->ai.opponent) return;
    RigoRayHit hit;
    const s32 wall = CreatureFindClimbWall(c, CreatureGetPosition(c), &hit, 1);
    if (wall == 1) {
        const bool was = (c->flags & CREATURE_CLIMBING) != 0;
        c->flags = (c->flags | CREATURE_CLIMBING) & ~CREATURE_KNOCK_BACK;
        c->flags4 |= 0x2;
        c->pushDir = hit.normal;
        if (!was) {
            // Saved first because the state change replaces the number, and the entry speed below
            // depends on coming from a jump or a fall. With climbSpeedJumpIn 0.1, a vertical speed
            // of -20 gives 1.0, while 0 gives -1 and is clamped to 0.25.
            const s32 previous = c->stateNumber;
            CreatureSetState(c, CREATURE_STATE_CLIMB, nullptr);
            if (previous == STATE_JUMP || previous == STATE_FALL)
                c->climbAnimSpeed = std::clamp(-(c->body.velocity.y + 10.0f) * d->climbSpeedJumpIn, 0.25f, 1.5f);
        }
        c->climbWall = g_shellWorld.buildingAt ? g_shellWorld.buildingAt(&hit.point) : nullptr;
    } else if (c->flags & CREATURE_CLIMBING) {
        CreaturePushOffWall(c, 7.5f);
    } else {
        CreatureLetGoOfWall(c);
    }
}

// Holds the player's body still until the animation ends, then lets go of the wall.
// CreatureFrameRequests zeroes flags4, so the 0x4 bit must be set after that call to be seen here.
void CreatureClimbOver(Creature* c) {
    if (c != g_gameState.player || !(c->flags4 & 0x4)) return;
    if (RigidBody* b = c->body.rigidBody(); b && b->mass) b->mass->linearVelocity = VuVec(0.0f, 0.0f, 0.0f);
    if (AnimEnded(c)) {
        CreatureLetGoOfWall(c);
        c->flags4 &= ~0x4u;
    }
}

// A sound found by name once and kept requested.
static void KeepRequested(s32* id, const char* name) {
    // -2 means not looked up yet. Any other negative result is kept, so a sound that isn't found
    // costs one search and is not requested.
    if (*id == -2) *id = AudioFindSound(name);
    if (*id >= 0) AudioRequestSound(*id);
}

void CreatureKindExtras(Creature* c) {
    static s32 charge = -2, blast = -2, afterburn = -2;
    switch (c->characterKind) {
    case KIND_WEXBOLT: case KIND_WEXBOLT2: {
        KeepRequested(&charge, "wx_shockwave_charge");
        KeepRequested(&blast, "wx_shockwave_blast");
        CreatureUpdateGuard(c);
        // Cleared and worked out anew after the guard update, so that update can only see the
        // previous call's value.
        c->guardTargetInRange = 0;
        const Creature* t = c->ai.opponent ? static_cast<const Creature*>(c->ai.opponent->owner) : nullptr;
        if (!(c->specialState.flags & 1) && t) {
            // The reach runs from surface to surface: radii 2 and 3 give 80, and comparing
            // squares, 6400 here, avoids a square root.
            const f32 reach = c->body.radius + t->body.radius + 75.0f;
            if (DistSq(CreatureGetPosition(c), CreatureGetPosition(t)) < reach * reach) c->guardTargetInRange = kTargetInRange;
        }
        break;
    }
    case KIND_CORVATH: case KIND_DRAXMOOR: case KIND_SENTRAX: case 28: case 29: case 30: case 31:
        CreatureUpdateGuard(c);
        CreatureUpdateModeCycle(c);
        // The mode-switching kind takes its hits' and its AI's mode requests.
        if (c->characterKind == KIND_DRAXMOOR) CreatureModeSound(c);
        break;
    case 22: case 23: {
        KeepRequested(&afterburn, "veh_draxmoor_jet_afterburn_lp");
        const f32 energy = CreatureGetEnergyFraction(c);
        switch (c->kindMode) {
        case 0:
            // Mode 0 ends after 20 seconds or once 0.3 of the energy fraction is lost since
            // modeEnergy was noted: from 0.9 down to 0.5 is enough. Modes 2 and 3 go to mode 1, in
            // which the timer stands still.
            if (c->modeTimer >= 20.0f || c->modeEnergy - energy >= 0.3f) c->kindMode = 4, c->modeTimer = 0.0f, c->modeEnergy = energy;
            break;
        case 2:
            if (c->modeTimer >= 1.0f) c->kindMode = 1, c->modeTimer = 0.0f;
            break;
        case 3:
            if (c->modeTimer >= 10.0f) c->kindMode = 1, c->modeTimer = 0.0f;
            break;
        default: break;
        }
        if (c->kindMode == 0 || c->kindMode >= 2) c->modeTimer += GameFrameTime;
        break;
    }
    default: break;
    }
}

// Rebuilds the model matrix from the smoothed position, so smoothing has to come first, and passes
// it to the animation. Then it handles death and a wrecked vehicle.
void CreaturePostStep(Creature* c) {
    c->body.SmoothPosition();
    BuildModelMatrix(c);
    CreatureUpdateBlocked(c);
    // The build starts afresh from the body, so the offset doesn't pile up, but it must be added
    // again after each build and before the matrix is copied to the animation.
    if (c->characterDef && c->characterDef->yOffset != 0.0f) c->modelMatrix.m[13] += Scale(c) * c->characterDef->yOffset;
    if (c->animInstance) c->animInstance->matrix = c->modelMatrix;
    if (Dead(c) && !c->dormant) {
        // Makes the killed hook run once per death, though the dead flag stays set.
        c->dormant = 1;
        c->flags2 &= ~CREATURE_IDS_LINKED;
        if (g_creatureUpdate.killed) g_creatureUpdate.killed(c);
    }
    const VehicleForm* f = (c->flags & CREATURE_VEHICLE_FORM) ? CreatureGetVehicleForm(c) : nullptr;
    if (f && f->IsWrecked()) {
        // Moves the robot body to the wreck, so that it takes the vehicle's place and orientation.
        if (RigidBody* robot = c->body.rigidBody(); robot && f->GetBody()) robot->SetTransform(f->GetBody()->transform);
        if (CreatureGetEnergy(c) <= 0.0f && !Dead(c)) {
            c->body.physObj.SetEnergy(PHYSOBJ_ENERGY_FLOOR);
            CreatureSetState(c, CREATURE_STATE_DIE, nullptr);
            // The death block above has already been passed, so the killed hook hears of this
            // death on the next call.
            c->flags2 |= CREATURE_DEAD;
        }
    }
    // A frozen body keeps the last height it had while free.
    if (RigidBody* b = c->body.rigidBody(); b && !(b->flags & BODY_FROZEN)) c->landingHeight = b->transform.m[13];
}

void CreatureAiKilled(Creature* c) { aiGotoState(&c->ai, "Killed"); }

// Blends the rotations of vehicle and robot by formBlend and places the result at the body origin.
// If either body is missing, the model matrix is returned unchanged.
void CreatureTransformMatrix(Creature* c, VuMtx* out) {
    const VehicleForm* f = CreatureGetVehicleForm(c);
    const RigidBody* robot = c->body.rigidBody();
    if (!f || !f->GetBody() || !robot) {
        *out = c->modelMatrix;
        return;
    }
    VuMtx v = f->GetBody()->transform;
    // A negative value here means the vehicle's up axis points downwards, so an overturned vehicle
    // has its blend set to 0. The change is stored in the creature, not just used for this matrix.
    if (v.m[5] < -0.1f) c->formBlend = 0.0f;
    c->formBlend = std::clamp(c->formBlend, 0.0f, 1.0f);
    VxMtxTurnAroundY(&v);
    VuMtx r = robot->transform;
    // Positions are removed so that only orientation is blended; the final position is set at the
    // end.
    v.SetTrans(VxVec{0.0f, 0.0f, 0.0f});
    r.SetTrans(VxVec{0.0f, 0.0f, 0.0f});
    VuMtxBlend(out, &v, &r, 1.0f - c->formBlend, 100.0f);
    for (int k = 0; k < 3; ++k) {
        VuVec a = Row(*out, k);
        // Blending can leave axes that aren't of unit length, which would distort the model. A
        // zero axis is left alone because it can't be normalised.
        if (a.LengthSq() > 0.0f) a.Normalise();
        out->m[4 * k] = a.x, out->m[4 * k + 1] = a.y, out->m[4 * k + 2] = a.z;
    }
    out->SetTrans(CreatureBodyOrigin(c));
}

// Gives identity when there is no vehicle body, so the caller gets a usable matrix either way.
void CreatureVehicleShieldMatrix(const Creature* c, VuMtx* out) {
    const VehicleForm* f = CreatureGetVehicleForm(c);
    const RigidBody* b = f ? f->GetBody() : nullptr;
    *out = VxMtxIdentity;
    if (!b) return;
    VuVec ext;
    PhysBodyGetExtents(b, &ext);
    VuMtx s = VxMtxIdentity;
    // The shield is half as wide and long again as the extents but no higher: extents 1, 0.5 and 2
    // give 1.5, 0.5 and 3.
    s.m[0] = 1.5f * ext.x, s.m[5] = ext.y, s.m[10] = 1.5f * ext.z;
    VxMtxMul(out, &s, &b->transform);
}

// Reads this frame's input, so it belongs after the pad is read. It then clears the flags that
// last one frame, and anything that sets them must run later.
void CreatureFrameRequests(Creature* c) {
    if ((c->flags & CREATURE_VEHICLE_FORM) && (c->inputRequests & (INPUT_FIRE_HELD | INPUT_ALT_HELD)))
        CreatureExtraPartStart(c);
    // Only the amount is cleared, so a climbing creature keeps its move direction but doesn't
    // walk.
    if (c->flags & CREATURE_CLIMBING) c->moveAmount = 0.0f;
    c->moveModeFlags &= ~0x7200u;
    c->flags4 = 0;
    CreatureSetDriveMode(c, 0);
}
