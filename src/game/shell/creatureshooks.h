#pragma once
// What the shell asks of the creatures folder: the player's creature, the
// creature manager, the vehicle-weapon effects. Filled by CreaturesInstallHooks().
//
// A null entry means the service is absent, and every caller does what the
// game does without it. How a folder fills its table: see shellhooks.h.
#include "vx2api/vxcore/vxtypes.h"
#include "vx2api/vxmath/vxmathtypes.h"
#include "vx2api/vxmath/vxmtx.h"

class Creature;
class RigidBody;
struct ExplosionRequest;
struct PhysObj;
struct VehicleForm;
struct VuVec;
struct VuMtx;

// What the game camera reads of the player's creature each frame, in one
// record: the accessors of its body, states, controls, vehicle form and
// character definition as the camera sees them.
struct ShellCameraTarget {
    VxVec position;          // its active body (CreatureGetPosition)
    VuMtx body;              // its body matrix
    VxVec origin;            // its model origin (CreatureBodyOrigin)
    VxVec velocity;          // its active body's velocity
    f32 heading;             // its heading word, 16-bit angle units
    f32 secondHeading;       // its second heading word
    f32 stickPitch;          // its camera sticks: the pitch axis
    f32 stickYaw;            // and the yaw axis
    u32 flags;               // 0x8000 aiming, 0x400 crouch or special size
    u32 flags2;              // 8: no aim target
    u32 flags3;              // 4: aircraft aiming
    u32 controls;            // 0x400: the re-centre button held
    u8 noCameraControl;
    u8 turning;              // CreatureTurnFlag
    u8 carrying;             // it carries an object whose bit 0x2000 is set
    u8 padKeyboardMouse;     // its pad is the keyboard and mouse (PadIsKeyboardMouse)
    f32 size;                // its size value
    f32 characterSpeed;      // the speed value of its character definition
    f32 aimHeight;           // CreatureAimHeight of its body shape
    s32 characterKind;
    u8 hasTarget;            // its target record: the position and identity word
    u8 inVehicleForm;        // CreatureGetVehicleForm is not null
    u8 aircraft;             // VehicleForm::IsAircraft
    u8 hasAimTarget;         // VehicleForm::GetAimTarget, its bit 0 set
    u8 lookBackHeld;         // the look-back control held on its pad
    s32 vehicleKind;         // the vehicle form's kind index
    VxVec targetPosition;
    u32 targetId;
    f32 vehicleSpeed;        // VehicleForm::GetSpeed
    VxVec vehiclePosition;   // VehicleForm::GetPosition
    VxVec aimTargetPoint;
};

// Creatures.
struct ShellCreatureHooks {
    void (*globalTablesInit)();
    void (*playerSwapStep)();  // PlayerSwapStep
    void (*playerShadowViewUpdate)();  // PlayerShadowViewUpdate
    void (*playerDebugReadouts)();  // PlayerDebugReadouts
    void (*creatureDraw)(Creature* creature, u32 flags);  // CreatureDraw
    // The player's creature (or another creature record) as the play state
    // reads and changes it.
    int (*position)(Creature* creature, VxVec* out);
    u32 (*flagWord)(Creature* creature);        // 0x40000 vehicle form, 0x20000, 0x2000000 state lock
    u32 (*secondFlagWord)(Creature* creature);  // 0x400: down for good
    s32 (*definitionIndex)(Creature* creature); // the definition it was made from
    void (*scaleVelocity)(Creature* creature, f32 factor);  // its active rigid body's linear velocity
    int (*promptsHidden)(Creature* creature);   // in a vehicle form that hides button prompts
    void (*worldMatrix)(Creature* creature, VuMtx* out);
    void (*teleport)(Creature* creature, const VuMtx* matrix, int dropToGround);  // CreatureTeleport
    void (*selectVehicleForm)(Creature* creature, int selector);  // CreatureSelectVehicleForm
    // The creature manager: null entries when it does not exist.
    int (*managerExists)();
    void (*dropAllHeld)();
    void (*removeAllButPlayer)();        // except the player and those with their stay flag
    void (*removePlayer)(Creature* creature);  // removed from the manager and freed
    Creature* (*createPlayer)(s32 definition);
    // The vehicle-weapon effects of the level.
    void (*weaponEffectsLoad)(u8** cursor, u8* limit);
    void (*weaponEffectsUpdate)();
    void (*soundIdsLookup)();  // the creature sound ids, once the effect table is read
    // The player's record as the button hints read it.
    PhysObj* (*heldObject)(Creature* creature);     // the object it holds, null none
    PhysObj* (*carriedObject)(Creature* creature);  // its carried-object field
    // Its target candidate with the candidate's own stamp and the stamp it
    // refers to; null when it has none.
    PhysObj* (*targetCandidate)(Creature* creature, u32* stamp, u32* stampSource);
    s32 (*actionValue)(Creature* creature);      // the action value beside its state
    s32 (*stateId)(Creature* creature);          // its creature state
    u32 (*pressedButtons)(Creature* creature);   // its pressed-button word
    s32 (*liftValue)(Creature* creature);        // the value that allows lifting class 16
    int (*vehicleFormIsAircraft)(Creature* creature);  // VehicleForm::IsAircraft of its current form
    int (*creatureKilled)(Creature* creature);  // the creature's killed byte
    f32 (*creatureGetEnergy)(Creature* creature);  // CreatureGetEnergy
    void (*creatureSetEnergy)(Creature* creature, f32 energy);  // CreatureSetEnergy
    void (*creatureSetState)(Creature* creature, s32 state, s32 argument);  // CreatureSetState
    // What mission modules do to the player and to the creatures of their
    // groups; null entries do nothing (a radius or height of 0, kind 0,
    // never carried).
    f32 (*radius)(Creature* creature);        // CreatureGetRadius: its active body's collision radius
    f32 (*height)(Creature* creature);        // its robot-form height field
    s32 (*characterKind)(Creature* creature); // 1..31
    int (*carried)(Creature* creature);       // carried by another creature
    void (*dropHeld)(Creature* creature);     // CreatureDropHeld, without a throw
    // CreaturePlaceInForm: at the matrix, in its vehicle form when asked and it has one.
    void (*placeInForm)(Creature* creature, const VuMtx* matrix, int vehicleForm);
    void (*setTimedValue)(Creature* creature, f32 value);  // CreatureSetTimedValue
    void (*setBodyGroupWord)(Creature* creature, u16 word);  // its active body's shape group word
    void (*refillEnergy)(Creature* creature);  // CreatureSetEnergyAllForms with its maximum
    // Energy and maximum energy of both forms held at a value, then CreatureSetEnergy.
    void (*holdEnergy)(Creature* creature, f32 energy);
    void (*changeFlags)(Creature* creature, u32 clear, u32 set);  // its state flags word
    void (*resetMotion)(Creature* creature);  // its motion record: two vectors (0, 0, 0, 1), ten words 0
    void (*setAnimRequest)(Creature* creature, s32 a, s32 b, s32 c);
    void (*setManagerAngle)(u16 angle);        // the creature manager's angle word
    // What the HUD's panels read of the player: its energy over its maximum
    // (0 when either is 0; CreatureGetEnergyFraction) and the speed of its
    // current vehicle form (0 in robot form). Null: the HUD shows full health
    // and no speed; mission actors count full health too.
    f32 (*energyFraction)(Creature* creature);
    f32 (*vehicleSpeed)(Creature* creature);
    // The game camera's view of the player: 0 when the record cannot be
    // read. Then a scripted run along a level spline (PlayerFollowSpline:
    // seconds and the spline's name) and its aim target's update
    // (CreatureUpdateAimTarget).
    int (*cameraTarget)(Creature* creature, ShellCameraTarget* out);
    void (*followSpline)(Creature* creature, f32 seconds, const char* spline);
    void (*updateAimTarget)(Creature* creature);
    // The creature manager as mission actors use it; null entries: no
    // creature is made, found or removed.
    // A creature of a character at a position and heading, running a named
    // AI script, in the manager's list; null when none could be made.
    Creature* (*spawnCreature)(s32 character, const VxVec* position, s32 heading, const char* script);
    void (*removeCreature)(Creature* creature);  // CreatMan::RemoveCreature: every module is told
    Creature* (*findNearestCreature)(const VxVec* point, f32 radiusSquared);  // CreatMan::FindNearestCreature
    void (*scaleMaxEnergy)(Creature* creature, f32 factor);  // CreatureScaleMaxEnergy
    void (*switchForm)(Creature* creature, int vehicle);  // CreatureSwitchToVehicle, or ToRobot
    void (*squadAdd)(Creature* creature, Creature* leader);  // CreatMan::SquadAdd, out of any squad first
    f32 (*speed)(Creature* creature);                    // CreatureGetSpeed
    f32 (*idleTime)(Creature* creature);                 // seconds it has stood idle
    // What the world's physics, explosions and projectiles hand a creature;
    // null entries: the creature is not told.
    // CreatureAddVelocity: a velocity added to its active body (mode, factor).
    void (*addVelocity)(Creature* creature, const VuVec& velocity, s32 mode, f32 factor);
    void (*touchBody)(Creature* creature, RigidBody* body);  // CreatureTouchBody
    void (*blastHit)(Creature* creature, const VuVec& centre, f32 damage);  // CreatureBlastHit
    // CreaturesHitInRadius: the knock-back or recoil of an explosion on the
    // creatures within radius, but the one of skip's body.
    void (*hitInRadius)(const ExplosionRequest* request, f32 radius, u32 flags, RigidBody* skip);
    void (*takeHit)(Creature* creature, const VuVec& point);  // CreatureTakeHit of a projectile
    // Whether a homing shot lets go: in an aircraft form that flies.
    int (*flyingAircraft)(Creature* creature);
    // What the ground vehicles ask of a creature: the push of a ram
    // (CreatureAddVelocity with no knock flag and 1.0 s, only in a state
    // that allows a knock-back), the hold value of what it holds (0 none)
    // and its mission flags word (bit 4 keeps a vehicle it owns out of the
    // AI's targets). Null: a rammed creature is not pushed, nobody holds a
    // vehicle hard enough to make its occupants bail out, no flag is set.
    void (*ramPush)(Creature* creature, const VuVec* velocity);
    f32 (*holdValue)(Creature* creature);
    u32 (*missionFlags)(Creature* creature);
    // What a vehicle form asks when its creature takes the wheel: the
    // creature's current form (CreatureGetVehicleForm) and its manual
    // control (its vehicle AI cleared, the player-controlled flags set).
    // Null: the form's vehicle alone leaves AI driving.
    VehicleForm* (*currentVehicleForm)(Creature* creature);
    void (*takeManualControl)(Creature* creature);
    // A ground vehicle form's weapons are its owner's: the step of its four
    // weapon definitions by the frame time, its fire requests (bit 0
    // primary, bit 1 secondary), the position of the creature it targets
    // (0 when none) and a shot of one of its weapon slots (0 primary, 1
    // secondary) from a muzzle along a direction toward a lock-on record
    // (null none; non-zero when a projectile left). Null: the form's
    // weapons do not fire.
    void (*formWeaponsStep)(Creature* creature, f32 dt);
    u32 (*formFireRequests)(Creature* creature);
    int (*formTargetPosition)(Creature* creature, VxVec* out);
    u32 (*formFire)(Creature* creature, s32 slot, VuVec* muzzle, const VuVec* direction,
                    const void* target);  // void*: an AimTargetRecord, as the creatures' entry takes it
    // A flying form aims its weapons where its pilot aims (the creature's
    // aim point; 0 when it has none) and holds the HUD's lock while the
    // pilot holds the lock-on button. Null: the form aims straight ahead
    // and never holds a lock.
    int (*formAimPoint)(Creature* creature, VuVec* out);
    int (*formLockHoldInput)(Creature* creature);
    // The record of the creature's own body, whose side bits and hit sides
    // its vehicle form takes when it is switched on. Null: the form keeps
    // the sides its vehicle was made with.
    const PhysObj* (*bodyPhysObj)(Creature* creature);
};

extern ShellCreatureHooks g_shellCreature;

// Fills the table (null clears it).
void ShellSetCreatureHooks(const ShellCreatureHooks* hooks);
