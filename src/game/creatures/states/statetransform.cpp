// The change of form and the vehicle state (statetransform.h).
#include "game/creatures/states/statetransform.h"

#include <algorithm>
#include <cmath>

#include "chardef/animinstance.h"
#include "chardef/characterdef.h"
#include "chardef/charbaseinstance.h"
#include "game/creatures/hits/creaturefx.h"
#include "game/creatures/forms/creatureform.h"
#include "game/creatures/base/creaturemove.h"
#include "game/creatures/base/creatureworld.h"
#include "game/shell/fxhooks.h"
#include "game/shell/gametime.h"
#include "game/world/records/physobj.h"
#include "gameapi/particle/vxparticleemit.h"
#include "game/shell/levelstate.h"
#include "game/vehicles/actors/ddvehicle.h"
#include "game/vehicles/managers/vehicleform.h"
#include "gameapi/rigosdk/entities/rigidbody.h"
#include "pc/audio.h"
#include "vx2api/vxcore/vxerror.h"
#include "vx2api/vxmath/vxtrig.h"

// Counts the player's changes in both directions. Enter raises it only after the vehicle check, so
// a refused change does not count.
s32 g_creatureTransformCount = 0;

namespace {

// These two slots play on the separate transform model through StartChange; the three below go
// through the State animation calls.
constexpr s32 kToVehicle = 69, kToRobot = 70;
constexpr s32 kFall = 118, kLand = 119, kSkid = 120;
constexpr u32 kSoundToVehicle = 1, kSoundToRobot = 2;
constexpr u32 kSkidPose = 0x40;  // flags3 and flags4

// Stays silent without a character definition or when the slot holds a negative id. The slot
// itself is not range-checked, so callers pass the constants above.
void CharacterSound(Creature* c, u32 slot) {
    if (!c->characterDef) return;
    const s32 id = c->characterDef->sounds[slot];
    if (id < 0) return;
    const VuVec p = CreatureGetPosition(c);
    const f32 at[3] = {p.x, p.y, p.z};
    AudioPlayAt(id, at);
}


// The vehicle this creature changes into and out of; null when the form has
// none to place.
DDVehicle* FormVehicle(const Creature* c) {
    const VehicleForm* f = CreatureGetVehicleForm(c);
    // All three are tested together because the phases below use the form, the vehicle and its
    // body without checking them again.
    return f && f->vehicle && f->vehicle->GetBody() ? f->vehicle : nullptr;
}

// The low 16 bits of the slot entry name the animation group; an empty slot leaves the transform
// model's current animation alone.
void StartChange(Creature* c, s32 slot) {
    AnimInstance* in = c->models.transformModelInstance;
    if (!in || !c->characterDef) return;
    const u32 group = c->characterDef->animSlots[slot] & 0xFFFFu;
    if (group != CHARACTER_SLOT_NONE) charbaseSetAnim(in, (int)group, 5);
}

// With no model or no current animation this reports 1.0, so a form lacking them finishes its
// change instead of waiting forever.
f32 ChangeProgress(const Creature* c) {
    const AnimInstance* in = c->models.transformModelInstance;
    return in && in->current.group >= 0 ? in->current.phase : 1.0f;
}

// Squared length, to be compared with squared limits: 16 below means a speed of 4.
f32 Speed2(const VuVec& v) { return v.x * v.x + v.y * v.y + v.z * v.z; }

// The flying drones that land as robots.
bool LandsAsDrone(const Creature* c) { return c->characterKind == 22 || c->characterKind == 23; }

constexpr u32 kGroundMarked = 0x1;  // the drone landing found its ground
constexpr f32 kLandingPull = 8.0f, kLandingRay = 25.0f, kLandingMarkerSize = 8.0f;

}  // namespace

// ---- Transform ----------------------------------------------------------------------------

void CreatureStateTransform::Enter(Creature* c) {
    if (!FormVehicle(c)) {
        // No vehicle to become: the creature stays a robot.
        VX_WARNING("creature of kind %d has no vehicle form to change into; it stays a robot", c->characterKind);
        phase = 10;
        return;
    }
    // The form flag picks the direction: phase 5 leads back to the robot, phase 1 to the vehicle.
    // Enter only chooses the phase; CheckTransitions does the work.
    if (c->flags & CREATURE_VEHICLE_FORM) {
        CharacterSound(c, kSoundToRobot);
        phase = 5;
    } else {
        if (c->flags2 & CREATURE_NOT_DODGING) {
            // The 16-bit sum wraps around the full turn: 0xF000 plus 0x2000 gives 0x1000.
            c->heading = c->headingTarget = (u16)(c->heading + (u16)c->aimAngleX);
        }
        CharacterSound(c, kSoundToVehicle);
        phase = 1;
        if (c->animInstance) c->animInstance->pendingGroup = -1;
    }
    if (StatePlayerCreature(c)) {
        if (++g_creatureTransformCount == 1) AwardFlagSet(21);
        if (g_creatureTransformCount == 500) AwardFlagSet(22);
    }
}

void CreatureStateTransform::Exit(Creature* c) {
    c->flags3 &= ~kSkidPose;
    // Only a creature leaving as a robot gets the blend put back to 1; one leaving as a vehicle
    // keeps the 0 set in phases 2 and 3.
    if (!(c->flags & CREATURE_VEHICLE_FORM) && g_shellFx.gameCameraSetBlend) g_shellFx.gameCameraSetBlend(1.0f, 0);
    StateRestoreMask(c);
}

// Answers one frame's time early: with a frame of 1/30 the change counts as finished from about
// 0.967.
bool CreatureStateTransform::ChangeFinished(const Creature* c) const {
    return ChangeProgress(c) >= 1.0f - StateFrameTime();
}

// Runs the whole change. To the vehicle it goes 1, 2, sometimes 3, then STATE_VEHICLE. Back to the
// robot it goes 5, 6, then straight to STATE_MOVE, or through the skid (12) or the fall (8) and
// landing (9). Phase 10, or a vehicle that disappears midway, ends in STATE_MOVE.
void CreatureStateTransform::CheckTransitions(Creature* c) {
    skidTime = c->skidTime;
    const f32 dt = StateFrameTime();
    DDVehicle* v = FormVehicle(c);
    if (phase == 10 || !v) {
        CreatureSetState(c, STATE_MOVE, nullptr);
        return;
    }
    switch (phase) {
    case 1: {
        StartChange(c, kToVehicle);
        phase = 2;
        // The vehicle takes the robot's place facing the robot's way.
        VuMtx m = c->body.matrix;
        // Negating the X and Z rows is a half turn about the vertical axis. Flipping both keeps
        // the matrix a proper rotation; the up row and the position stay as they are.
        for (int i : {0, 1, 2, 8, 9, 10}) m.m[i] = -m.m[i];
        m.m[13] += 1.0f;
        // The form binds the creature (its energy, the player's handling)
        // and the vehicle's body then takes the robot's place; the player
        // drives it from the pad.
        CreatureGetVehicleForm(c)->SetActive(true, c);
        CreatureGetVehicleForm(c)->Place(m);
        if (StatePlayerCreature(c)) VehicleForm::TakePlayerControl(c);
        // The sign follows the direction: the timer climbs from just above zero toward the vehicle
        // and falls from just below zero toward the robot.
        changeTimer = 0.0001f;
        break;
    }
    case 5:
        StartChange(c, kToRobot);
        phase = 6;
        if (StatePlayerCreature(c) && g_shellFx.gameCameraRequest) g_shellFx.gameCameraRequest(0x2);
        CreatureSetDriveMode(c, 1);
        changeTimer = -0.0001f;
        break;
    case 2:
    case 3:
        if (StatePlayerCreature(c) && g_shellFx.gameCameraSetBlend) g_shellFx.gameCameraSetBlend(0.0f, 0);
        CreatureSetDriveMode(c, 2);
        changeTimer += dt;
        // The creature counts as a robot until the timer passes 0.01; at 1/30 a frame that is the
        // first frame of phase 2.
        if (changeTimer > 0.01f) c->flags |= CREATURE_VEHICLE_FORM;
        if (ChangeFinished(c)) {
            // Without the landing ability the vehicle state starts as soon as the first animation
            // ends. With it, phase 2 waits for ground or speed, and phase 3 then waits for the
            // animation requested again below.
            if (phase == 3 || !StateHas(c, ABILITY_TRANSFORM_VEHICLE_LAND)) {
                CreatureSetState(c, STATE_VEHICLE, nullptr);
                return;
            }
            // Lands once it is near the ground (the static world below it)
            // or already moving.
            const VuVec at = CreatureGetVehicleForm(c)->GetPosition();
            const VuVec down(0.0f, -1.0f, 0.0f);
            VuVec hit;
            u32 surface = 0;
            // Looks only 0.5 straight down. If no ray hook is installed the answer is "not low",
            // and speed alone can start the landing.
            const bool low = g_creatureWorld.staticRay && g_creatureWorld.staticRay(&at, &down, 0.5f, &hit, &surface);
            if (low || CreatureGetVehicleForm(c)->GetSpeed() > 0.1f) {
                phase = 3;
                StartChange(c, kToVehicle);
            }
        }
        break;
    case 6: {
        if (StatePlayerCreature(c) && g_shellFx.gameCameraSetBlend) g_shellFx.gameCameraSetBlend(1.0f, 0);
        CreatureSetDriveMode(c, 1);
        changeTimer -= dt;
        // The flag makes this run once. The vehicle's transform is read before the form is
        // deactivated, and the flag is cleared so that the finish test below can pass.
        if (changeTimer < -0.01f && (c->flags & CREATURE_VEHICLE_FORM)) {
            const VuMtx vm = v->GetBody()->GetTransform();
            const VuVec pos(vm.m[12], vm.m[13] - 0.9f, vm.m[14]);
            // The vehicle's +Z row is the way the robot faced.
            const u16 h = (u16)VxAngAtan2(-vm.m[8], -vm.m[10]);
            c->body.PlaceAt(pos, h);
            c->heading = c->headingTarget = h;
            c->flags &= ~CREATURE_VEHICLE_FORM;
            CreatureGetVehicleForm(c)->SetActive(false, c);
        }
        // Both conditions are needed: without a transform model the progress is 1.0 at once, and
        // the flag still holds the finish back until the robot has been placed.
        if (ChangeProgress(c) >= 1.0f && !(c->flags & CREATURE_VEHICLE_FORM)) {
            if (!StateHas(c, ABILITY_TRANSFORM_SKID)) {
                CreatureSetState(c, STATE_MOVE, nullptr);
                return;
            }
            if (!CreatureIsAirborne(c)) {
                StatePlayMoveSound(c, CREATURE_MOVE_SOUND_LAND);
                phase = 12;
                StateForceAnim(c, kLand);
            } else {
                phase = 8;
                StateForceAnim(c, kFall);
                DroneLanding(c, 0);
            }
        }
        break;
    }
    case 8:
        StateRequestAnim(c, kFall);
        if (!StatePlaying(c, kFall)) break;
        DroneLanding(c, 1);
        // The fall goes on only while the creature is both airborne and moving at 1 or faster, so
        // one that comes to rest in the air still lands.
        if (CreatureIsAirborne(c) && Speed2(CreatureGetVelocity(c)) >= 1.0f) break;
        // Must come before Land: for a drone it zeroes the body's velocity, so Land sees no
        // horizontal speed and takes its gentle branch.
        DroneLanding(c, 2);
        Land(c);
        return;
    case 9:
        StateRequestAnim(c, kLand);
        // A form without the landing animation leaves at once, since waiting for it to play would
        // never end.
        if (!StateHasAnim(c, kLand) || (StatePlaying(c, kLand) && StateProgress(c) >= 1.0f)) {
            phase = 10;
            CreatureSetState(c, STATE_MOVE, nullptr);
            return;
        }
        break;
    case 12: {
        c->flags4 |= kSkidPose;
        const VuVec stick = StateStick(c);
        // A stick pushed half way or more (0.5 squared is 0.25), or a speed under 4, cuts the skid
        // short.
        if (stick.x * stick.x + stick.z * stick.z >= 0.25f || Speed2(CreatureGetVelocity(c)) < 16.0f) {
            skidTime = 0.0f;
            // The creature's value has to be cleared as well, because the top of this method
            // copies it back into skidTime every frame.
            c->skidTime = 0.0f;
        }
        StateRequestAnim(c, kSkid);
        if (!StateHasAnim(c, kSkid) || (StatePlaying(c, kSkid) && skidTime <= 0.0f)) {
            CreatureSetState(c, STATE_MOVE, nullptr);
            return;
        }
        break;
    }
    default:
        break;
    }
}

// A drone that changed in the air is drawn straight down onto the ground
// below it, with the blob on the ground growing as it nears: 0 starts it, 1
// pulls for a frame, 2 ends it.
void CreatureStateTransform::DroneLanding(Creature* c, s32 step) {
    // Does nothing for other kinds, so the phases call it without checking first.
    if (!LandsAsDrone(c)) return;
    RigidBody* b = c->body.rigidBody();
    const VuVec none(0.0f, 0.0f, 0.0f);
    switch (step) {
    case 0:
        // Gravity stays off during the pull; step 2 has to follow to turn it on again.
        if (b) b->flags &= (u16)~BODY_GRAVITY;
        flags &= ~kGroundMarked;
        c->attractPoint = none;
        break;
    case 1: {
        const VuVec at = CreatureGetPosition(c);
        c->body.velocity = none;
        c->attractPoint = VuVec(at.x, at.y - kLandingPull, at.z);
        c->flags |= CREATURE_SHADOW_BLOB;
        // The ground is looked up only on the first pull, so the height the marker is scaled by
        // stays fixed during the descent.
        if (!(flags & kGroundMarked)) {
            flags |= kGroundMarked;
            const VuVec down(0.0f, -1.0f, 0.0f);
            VuVec hit;
            u32 surface = 0;
            const bool found =
                g_creatureWorld.staticRay && g_creatureWorld.staticRay(&at, &down, kLandingRay, &hit, &surface);
            // With nothing hit, the ground is taken to be a full ray length, 25, below.
            groundY = found ? hit.y : at.y - kLandingRay;
            markerHeight = at.y - groundY;
        }
        const f32 left = at.y - groundY;
        // Starting 20 above the ground, the size is 0 at first, 6 with 5 left and 8 on the ground.
        // A start height of zero takes the full size and avoids the division.
        c->shadowSize = markerHeight > 0.0f ? (1.0f - left / markerHeight) * kLandingMarkerSize : kLandingMarkerSize;
        break;
    }
    default:
        c->body.velocity = none;
        if (b) b->flags |= BODY_GRAVITY;
        c->attractPoint = none;
        break;
    }
}

// The landing after a change in the air: a gentle one lands, a still one
// stands, a fast one skids.
void CreatureStateTransform::Land(Creature* c) {
    StatePlayMoveSound(c, CREATURE_MOVE_SOUND_LAND);
    const VuVec own = c->body.velocity;
    CreatureLandingShake(c, 1.0f, 1.0f, 0.7f, 0.75f);
    // 225 is 15 squared, and only horizontal speed counts here.
    if (own.x * own.x + own.z * own.z < 225.0f) {
        phase = 9;
        StateRequestAnim(c, kLand);
        c->skidTime = 0.0f;
        return;
    }
    // Uses CreatureGetVelocity where the test above used body.velocity, so a creature can pass
    // that test as fast and still be found at rest here.
    if (Speed2(CreatureGetVelocity(c)) < 1.0f) {
        StateForceAnim(c, ANIM_IDLE);
        CreatureSetState(c, STATE_MOVE, nullptr);
        return;
    }
    phase = 12;
    StateRequestAnim(c, kSkid);
}

namespace {

// The vehicle controls of the transform and vehicle states: the form's drive
// input from the held pad buttons and the stick.
void VehicleControls(Creature* c) {
    VehicleForm* f = CreatureGetVehicleForm(c);
    if (!f || !f->IsActive()) return;
    f->DriveControls(c->padButtons[1], c->padStick[0]);
    // The mission's vehicle action: a positive value holds the vehicle's
    // action switch on with it until its time runs out; a negative one
    // switches it off at once.
    if (c->vehicleActionValue > 0.0f) {
        // The cast drops the fraction: 2.7 is passed as 2.
        f->SetAIDrive(true, (u32)c->vehicleActionValue);
    } else if (c->vehicleActionValue < 0.0f) {
        f->SetAIDrive(false, 0);
        // Cleared at once so the switch-off is sent a single time.
        c->vehicleActionValue = 0.0f;
    }
    // Only a positive time counts down. A positive value with no time set is therefore not ended
    // here and stays on until the value changes.
    if (c->vehicleActionTime > 0.0f) {
        c->vehicleActionTime -= GameFrameTime;
        if (c->vehicleActionTime <= 0.0f) {
            f->SetAIDrive(false, 0);
            c->vehicleActionValue = c->vehicleActionTime = 0.0f;
        }
    }
}

}  // namespace

// A creature found dead gets no vehicle input this frame; the phases themselves advance in
// CheckTransitions.
void CreatureStateTransform::Update(Creature* c) {
    if (!CheckDeath(this, c)) VehicleControls(c);
}

// ---- Vehicle ------------------------------------------------------------------------------

void CreatureStateVehicle::Enter(Creature* c) {
    // Set here too, so the flag holds however this state was entered.
    c->flags |= CREATURE_VEHICLE_FORM;
    if (c->carrying) {
        c->carrying = 0;
        c->flags2 &= ~CREATURE_CARRY_POSE;
    }
    if (c->heldBody && g_creatureStateServices.CreatureDropHeld) g_creatureStateServices.CreatureDropHeld(c);
}

void CreatureStateVehicle::CheckTransitions(Creature* c) {
    StatePublishPickupCandidate(c, nullptr);
    // Either request triggers the change; the selector, not the button, decides which transform
    // state follows.
    if (c->inputRequests & (REQUEST_TRANSFORM | REQUEST_TRANSFORM_SECOND))
        CreatureSetState(c, c->vehicleFormSelector == 1 ? STATE_TRANSFORM_SECOND : STATE_TRANSFORM, nullptr);
}

void CreatureStateVehicle::Update(Creature* c) {
    if (!CheckDeath(this, c)) VehicleControls(c);
}

// ---- DigUnderground -----------------------------------------------------------------------

namespace {

constexpr s32 kDiveIn = 76, kDiveFail = 77, kDiveSuccess = 78, kJumpOut = 79, kDigWalk = 80, kDigIdle = 81;
constexpr u32 kSurfaced = 0x20000;  // flags2: above ground again
constexpr u32 kDigMoveSound = 154;
constexpr int kFailDust = 11, kDiveDust = 10, kWalkDust = 9, kUnderDust = 12, kUnderDust2 = 13;

bool SandyGround(const Creature* c) { return c->groundSurface == 2 || c->groundSurface == 3; }

// A timed call emits the given count; otherwise count is ignored and the effect is fed a rate of
// 30 with the frame time. A negative effect id emits nothing.
void OriginDust(Creature* c, int effect, s32 count, bool timed) {
    const s32 id = c->effectIds[effect];
    if (id < 0) return;
    const VuVec o = CreatureBodyOrigin(c);
    const VxVec at = {o.x, o.y, o.z};
    if (timed) VxParticleAddEffectTimed(id, &at, count, (s16)c->heading, 0);
    else VxParticleAddEffectRotated(id, &at, 30, StateFrameTime(), (s16)c->heading, 0, nullptr);
}

// The two marks change together, and phase 5 sets them the opposite way every frame.
void Surface(Creature* c) {
    c->flags2 |= kSurfaced;
    CreatureSetUnderground(c, false);
}

}  // namespace

void CreatureSetUnderground(Creature* c, bool on) {
    if (on) c->flags |= CREATURE_UNDER_GROUND;
    else c->flags &= ~CREATURE_UNDER_GROUND;
}

void CreatureStateDigUnderground::Enter(Creature* c) {
    CharacterSound(c, kSoundToVehicle);
    underTime = 0.0f;
}

void CreatureStateDigUnderground::Exit(Creature* c) {
    // Surfaces the creature again whatever phase it leaves from, so no exit keeps it underground.
    c->flags2 |= kSurfaced;
    StateRestoreMask(c);
    CreatureSetUnderground(c, false);
    // Fills in 5 seconds only when the timer has run out, so the 4.5 set on the way to the strafe
    // survives.
    if (c->loco.digTimer <= 0.0f) c->loco.digTimer = 5.0f;
}

void CreatureStateDigUnderground::JumpOut(Creature* c, s32 to, bool sound) {
    phase = to;
    // Bits 1 to 3 of dustFlags hold the burst number; this sets it to 1 and leaves the other bits
    // alone.
    dustFlags = (dustFlags & ~0xeu) | 0x2u;
    burstPoint = 0.1f;
    if (sound) CharacterSound(c, kSoundToRobot);
}

void CreatureStateDigUnderground::LeaveForStrafe(Creature* c) {
    Surface(c);
    // Has to be set before the state change, so that Exit finds a running timer and keeps it.
    c->loco.digTimer = 4.5f;
    CreatureSetState(c, STATE_STRAFE, nullptr);
}

void CreatureStateDigUnderground::CheckTransitions(Creature* c) {
    const f32 threshold = StateThreshold(c, 1.0f);
    const u32 in = c->inputRequests;
    if (phase == 5) {
        // Leaving the sand comes before any request. Phase 3 jumps out into STATE_MOVE, phase 4
        // into STATE_STRAFE.
        if (!SandyGround(c)) JumpOut(c, 3, true);
        else if (in & (REQUEST_FIRE_LEFT | REQUEST_FIRE_RIGHT | REQUEST_ATTACK)) JumpOut(c, 4, false);
        else if (in & REQUEST_TRANSFORM) JumpOut(c, 3, true);
    }
    if ((phase == 3 || phase == 4) && StatePlaying(c, kJumpOut)) {
        const f32 p = StateProgress(c);
        // The creature is above ground from half way through the jump, at progress 0.5 for a
        // threshold of 1, but changes state only at the full threshold.
        if (p >= threshold * 0.5f) Surface(c);
        if (p >= threshold) {
            if (phase == 4) {
                c->flags &= ~CREATURE_DIG_REQUEST;
                c->loco.digTimer = 4.5f;
                CreatureSetState(c, STATE_STRAFE, nullptr);
            } else {
                // Not again until it has stood on other ground.
                c->flags |= CREATURE_DIG_REQUEST;
                c->loco.digTimer = 5.0f;
                CreatureSetState(c, STATE_MOVE, nullptr);
            }
        }
    }
}

void CreatureStateDigUnderground::Update(Creature* c) {
    const f32 dt = StateFrameTime();
    const f32 threshold = StateThreshold(c, 1.0f);
    const u32 in = c->inputRequests;
    // Time counts from Enter, dive included. Clamping at 120 makes the outer test fail afterwards,
    // so the award is given at most once per entry.
    if (underTime < 120.0f) {
        underTime = std::min(underTime + dt, 120.0f);
        if (underTime >= 120.0f) AwardFlagSet(26);
    }
    switch (phase) {
    case 0:
        StateRequestAnim(c, kDiveIn);
        if (!StatePlaying(c, kDiveIn)) break;
        if (in & (REQUEST_FIRE_LEFT | REQUEST_FIRE_RIGHT)) {
            LeaveForStrafe(c);
            return;
        }
        if (StateProgress(c) >= threshold - dt) {
            // With this request bit set the dive skips the ground test and succeeds even in the
            // air or off the sand.
            const bool byItself = (c->loco.requestFlags & 0x2) != 0;
            if (!byItself && (CreatureIsAirborne(c) || !SandyGround(c))) {
                phase = 1;
                OriginDust(c, kFailDust, 0, false);
            } else {
                phase = 2;
                OriginDust(c, kDiveDust, 0, false);
            }
            CreatureScorchBelow(c);
        }
        break;
    case 1:
        StateRequestAnim(c, kDiveFail);
        if (StatePlaying(c, kDiveFail) && StateProgress(c) >= threshold - dt) CreatureSetState(c, STATE_MOVE, nullptr);
        break;
    case 2:
        StateRequestAnim(c, kDiveSuccess);
        StateStand(c);
        if (!StatePlaying(c, kDiveSuccess)) break;
        // Fire is ignored during the first fifth of this animation.
        if (StateProgress(c) > 0.2f && (in & (REQUEST_FIRE_LEFT | REQUEST_FIRE_RIGHT))) {
            LeaveForStrafe(c);
            return;
        }
        if (StateProgress(c) >= threshold - dt) phase = 5;
        break;
    case 3:
    case 4: {
        StateRequestAnim(c, kJumpOut);
        // Two bursts per jump: number 1 fires at 0.1 and moves the point to 0.3; number 2 fires
        // there and moves it to 2.0. The number is then 3, which fails the test below.
        const u32 bursts = (dustFlags >> 1) & 0x7u;
        if (bursts <= 2 && StatePlaying(c, kJumpOut) && StateProgress(c) >= burstPoint) {
            dustFlags = (dustFlags & ~0xeu) | ((bursts + 1) << 1);
            burstPoint = bursts == 1 ? 0.3f : 2.0f;
            OriginDust(c, kDiveDust, 0, false);
            CreatureScorchBelow(c);
        }
        break;
    }
    case 5: {
        c->flags2 &= ~kSurfaced;
        CreatureSetUnderground(c, true);
        // A new number every frame: nothing that marked it above ground
        // (a lock, a homing shot) follows it under.
        c->body.physObj.serial = CreatureNextUniqueId();
        const VuVec stick = StateStick(c);
        if (stick.x * stick.x + stick.z * stick.z >= 0.25f) StatePlaySoundEffect(c, kDigMoveSound);
        if (!walk.Run(c, kDigIdle, kDigWalk, c->characterDef ? c->characterDef->runSpeed : 0.0f)) break;
        // The walk effect's id only acts as the switch here; the two effects emitted are the
        // underground ones.
        if (c->effectIds[kWalkDust] >= 0) {
            OriginDust(c, kUnderDust2, 1, true);
            OriginDust(c, kUnderDust, 4, true);
        }
        break;
    }
    default:
        break;
    }
}
