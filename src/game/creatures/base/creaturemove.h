#pragma once
// How a creature in robot form moves: a movement request becomes a velocity
// and a heading, impulses and knock-backs push it and end, and the ground
// and air status is kept. The creature update calls these in its frame
// order: move request, facing, attraction, velocity integration, the body's
// step with the summed displacement, ground status, fall timer, impulse end.
//
// A heading h faces (-sin h, 0, -cos h): 0 faces -Z, and the robot's
// forward is the negated Z row of its matrix. Times are seconds, dt the
// game's frame time.
#include "vx2api/vxcore/vxtypes.h"
#include "vx2api/vxmath/vxvec.h"

class Creature;

constexpr f32 CREATURE_FALL_TIMER_MAX = 0.15f;
constexpr f32 CREATURE_HARD_LANDING_SPEED = -15.0f;
constexpr f32 CREATURE_SKID_TIME = 2.5f;

// The direction a heading faces.
VuVec CreatureHeadingDirection(u16 heading);

// Impulses and knock-backs.
void CreatureAddVelocity(Creature* c, const VuVec& velocity, u8 knockFlag, f32 knockTime);
void CreatureKnockBack(Creature* c, const VuVec& direction, f32 speed, u8 force);
void CreatureImpulse(Creature* c, const VuVec& direction, f32 speed, f32 knockTime);
void CreatureSetVelocity(Creature* c, const VuVec& velocity);
void CreaturePushOffWall(Creature* c, f32 speed);
void CreatureLetGoOfWall(Creature* c);
void CreatureSetDelayedImpulse(Creature* c, const VuVec& velocity, f32 delay);
void CreatureUpdateDelayedImpulse(Creature* c);
void CreatureUpdateImpulseEnd(Creature* c);

// Movement request and turning.
void CreatureResetMoveRequest(Creature* c);
void CreatureUpdateMoveRequest(Creature* c);
void CreatureFaceDirection(Creature* c, const VuVec& direction, f32 rate);
void CreatureUpdateHeadingTarget(Creature* c);
void CreatureSeekAimX(Creature* c, s32 angle, u8 enable);
void CreatureSeekAimY(Creature* c, s32 angle);
// The aim damping selectors (1..20, 7 by default) and the override angle.
extern s32 g_creatureAimDampingX, g_creatureAimDampingY;
extern s32 g_creatureAimOverride;  // used when g_creatureAimOverrideSet
extern u8 g_creatureAimOverrideSet;

// Per-frame motion.
// The animation's own displacements of the frame: the root channel's
// movement of the current and the blended playback, blended by the
// instance's weight and turned into the world (y dropped), and the forward
// push of an entry inside its velocity window along the heading.
void CreatureRootMotion(Creature* c, VuVec* out);
void CreatureAnimForwardMotion(Creature* c, VuVec* out);
// How near its end (a share of its length) the current entry hands the
// forward push to the entry it blends to.
extern f32 g_creatureForwardLead;
bool CreatureAttractDirection(Creature* c, VuVec* out);  // whether out was written
void CreatureIntegrateVelocity(Creature* c, VuVec* out, f32 driveScale, f32 gravityScale);
void CreatureUpdateGroundStatus(Creature* c);
void CreatureUpdateFallTimer(Creature* c);
bool CreatureIsFalling(const Creature* c);
void CreatureUpdateTilt(Creature* c);
void CreatureUpdateDig(Creature* c);
// Held while the game is frozen: the fall timer does not count.
extern u8 g_creatureFreeze;

// The twist joints: posing callbacks on the character's twist joint that turn
// the upper body by the aim angles (and the tilt angle), in the joint's
// mirrored frame. q receives the result's quaternion when given; the twist
// joint's result is kept in twistMatrix.
struct VuMtx;
struct VxQuat;
void CreatureTwistJoint(VuMtx* joint, Creature* c, VxQuat* q);
void CreatureTiltJoint(VuMtx* joint, Creature* c, VxQuat* q);
void CreatureCopyJoint(const VuMtx* joint, Creature* c);
// The axis the other kinds twist about (1 Y, 2 Z, else X), and the option
// that has the jet robot twist as the first robot does.
extern s32 g_creatureTwistAxis;
extern u8 g_creatureDraxmoorAsFirst;
