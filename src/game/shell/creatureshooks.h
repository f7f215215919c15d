#pragma once
// What the shell asks of the creatures folder: the player's creature, the
// creature manager, the vehicle-weapon effects. Filled by CreaturesInstallHooks().
//
// A null entry means the service is absent, and every caller does what the
// game does without it. How a folder fills its table: see shellhooks.h.
#include "vx2api/vxcore/vxtypes.h"
#include "vx2api/vxmath/vxmathtypes.h"

struct VuMtx;

// Creatures.
struct ShellCreatureHooks {
    void (*globalTablesInit)();
    void (*playerSwapStep)();  // PlayerSwapStep
    void (*playerShadowViewUpdate)();  // PlayerShadowViewUpdate
    void (*playerDebugReadouts)();  // PlayerDebugReadouts
    void (*creatureDraw)(void* creature, u32 flags);  // CreatureDraw
    // The player's creature (or another creature record) as the play state
    // reads and changes it.
    int (*position)(void* creature, VxVec* out);
    u32 (*flagWord)(void* creature);        // 0x40000 vehicle form, 0x20000, 0x2000000 state lock
    u32 (*secondFlagWord)(void* creature);  // 0x400: down for good
    s32 (*definitionIndex)(void* creature); // the definition it was made from
    void (*scaleVelocity)(void* creature, f32 factor);  // its active rigid body's linear velocity
    int (*promptsHidden)(void* creature);   // in a vehicle form that hides button prompts
    void (*worldMatrix)(void* creature, VuMtx* out);
    void (*teleport)(void* creature, const VuMtx* matrix, int dropToGround);  // CreatureTeleport
    void (*selectVehicleForm)(void* creature, int selector);  // CreatureSelectVehicleForm
    // The creature manager: null entries when it does not exist.
    int (*managerExists)();
    void (*dropAllHeld)();
    void (*removeAllButPlayer)();        // except the player and those with their stay flag
    void (*removePlayer)(void* creature);  // removed from the manager and freed
    void* (*createPlayer)(s32 definition);
    // The vehicle-weapon effects of the level.
    void (*weaponEffectsLoad)(u8** cursor, u8* limit);
    void (*weaponEffectsUpdate)();
    void (*soundIdsLookup)();  // the creature sound ids, once the effect table is read
    // The player's record as the button hints read it.
    void* (*heldObject)(void* creature);     // the object it holds, null none
    void* (*carriedObject)(void* creature);  // its carried-object field
    // Its target candidate with the candidate's own stamp and the stamp it
    // refers to; null when it has none.
    void* (*targetCandidate)(void* creature, u32* stamp, u32* stampSource);
    s32 (*actionValue)(void* creature);      // the action value beside its state
    s32 (*stateId)(void* creature);          // its creature state
    u32 (*pressedButtons)(void* creature);   // its pressed-button word
    s32 (*liftValue)(void* creature);        // the value that allows lifting class 16
    int (*vehicleFormIsAircraft)(void* creature);  // VehicleForm::IsAircraft of its current form
    int (*creatureKilled)(void* creature);  // the creature's killed byte
    f32 (*creatureGetEnergy)(void* creature);  // CreatureGetEnergy
    void (*creatureSetEnergy)(void* creature, f32 energy);  // CreatureSetEnergy
    void (*creatureSetState)(void* creature, s32 state, s32 argument);  // CreatureSetState
};

extern ShellCreatureHooks g_shellCreature;

// Fills the table (null clears it).
void ShellSetCreatureHooks(const ShellCreatureHooks* hooks);
