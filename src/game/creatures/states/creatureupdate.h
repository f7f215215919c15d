#pragma once
// The creature update: the steps that turn controls into requests and
// requests into motion each frame, and bring the physics result back into
// the creature. The manager's creature loop runs them in its order: input,
// the weapons step, the current state's CheckTransitions then Update, the
// motion step (with the climb test, the shoves and CreatureMoveStep), the
// fall watch; the non-player step runs the kind's extras. CreaturePreStep
// runs for every creature before the loop and CreaturePostStep after physics.
#include "game/creatures/states/creaturestate.h"  // the state numbers
#include "vx2api/vxcore/vxtypes.h"
#include "vx2api/vxmath/vxmtx.h"

class Creature;
struct VxPad;
struct RigoRayHit;

// Input request bits.
constexpr u32 INPUT_ATTACK = 0x1;
constexpr u32 INPUT_JUMP_PRESS = 0x2;
constexpr u32 INPUT_FIRE_HELD = 0x8;
constexpr u32 INPUT_ALT_HELD = 0x10;
constexpr u32 INPUT_TRANSFORM = 0x40;
constexpr u32 INPUT_DOUBLE_PUSH = 0x100;
constexpr u32 INPUT_BLOCK = 0x600;
constexpr u32 INPUT_ACTION = 0x800;
constexpr u32 INPUT_STRIKE = 0x9000;
constexpr u32 INPUT_AIR_JUMP = 0x30000;
// Pad masks of the pad record's button words.
constexpr u32 PAD_BLOCK = 0x1;
constexpr u32 PAD_FIRE = 0x2;
constexpr u32 PAD_LOCK_ON = 0x4;
constexpr u32 PAD_ALT = 0x8;
constexpr u32 PAD_TRANSFORM = 0x10;
constexpr u32 PAD_ACTION = 0x20;
constexpr u32 PAD_ATTACK = 0x40;
constexpr u32 PAD_JUMP = 0x80;

constexpr s32 STATE_SHOVED = 33;
constexpr u32 SURFACE_NO_TRANSFORM = 6;
constexpr u16 SURFACE_CLIMBABLE = 5;

// What the update reads of the shell and the camera, and the steps other
// parts of the creature code give it. A null entry: the step is skipped,
// and for the camera the stick is taken as world-aligned and unlocked.
struct CreatureUpdateLinks {
    u16 (*cameraHeading)();         // the heading of the active camera's forward row
    int (*cameraControlLocked)();   // the active camera's control lock
    void (*weaponsStep)(Creature* c);      // the animation-event actions and the heavy shot
    void (*checkTransitions)(Creature* c); // the current state's
    void (*stateUpdate)(Creature* c);      // the current state's, after its transitions
    void (*edgeCheck)(Creature* c);        // the player's edge-of-the-world test
    void (*weaponUpdate)(Creature* c);     // the four weapons' update
    int (*roomToStand)(Creature* c);       // a vehicle form may turn back into a robot here
    void (*killed)(Creature* c);           // the AI is sent to its "Killed" state
};
extern CreatureUpdateLinks g_creatureUpdate;
// The shell's input pause value and freeze switch for the player.
extern f32 g_creatureInputPause;
extern u8 g_creatureInputFreeze;
extern f32 g_creatureTransformBlock;  // transforms refused while above 0
extern u8 g_creatureLockOnOption;

void CreaturePadInput(Creature* c, const VxPad* pad);
void CreaturePreStep(Creature* c);
void CreatureMoveStep(Creature* c);
void CreaturePushBodies(Creature* c);
void CreatureClimbCheck(Creature* c);
void CreatureClimbOver(Creature* c);
s32 CreatureFindClimbWall(Creature* c, const VuVec& start, RigoRayHit* hit, u8 fourRays);
void CreatureKindExtras(Creature* c);
void CreaturePostStep(Creature* c);
// The death event to the AI: its script goes to its "Killed" state.
void CreatureAiKilled(Creature* c);
void CreatureTransformMatrix(Creature* c, VuMtx* out);
void CreatureVehicleShieldMatrix(const Creature* c, VuMtx* out);
// The vehicle strafe's extra part, and the per-frame activity bits and
// drive mode cleared before the states set them again.
void CreatureFrameRequests(Creature* c);
// The double push shared by every pad-controlled creature (tests reset it).
void CreatureResetDoublePush();
