#pragma once
// What the classes of this floor read of mission classes that are built on
// the floors above (the mission actors, the item counter) or beside them
// (the scripted player move). Each class fills its entries from its own
// install, which the folder's install runs; while an entry is null (a test
// that leaves the install out) the callers do what the game does without
// it: no module answers as an actor, there is no current item counter, and
// no player move runs.
#include "vx2api/vxcore/vxtypes.h"

class MissionModule;
struct ModuleGroup;

struct MissionModuleHooks {
    // A mission actor's creature group; null for a module that is no actor.
    ModuleGroup* (*actorGroup)(MissionModule* actor);
    // The actor spawns exactly one more creature, at its spawn point and
    // route index point; and it stops spawning (maximum alive and total 0).
    void (*actorSpawnOne)(MissionModule* actor, s32 point);
    void (*actorStopSpawning)(MissionModule* actor);
    // The level's current item counter with its count and total; null none.
    MissionModule* (*itemCounter)(s32* count, s32* total);
    // MissionItemCounter::CountOne on a module that is an item counter; a
    // module of another class counts nothing.
    void (*itemCounterCountOne)(MissionModule* counter);
    // The scripted player move: whether it runs; arm it with a kind unless
    // it is armed and start it; stop it.
    int (*playerMoveRunning)();
    void (*playerMoveStart)(s32 kind);
    void (*playerMoveStop)();
};

extern MissionModuleHooks g_missionModuleHooks;

// The "current" module of a class (the last one built, until it is
// released), kept together with the manager it lives in: it reads as none
// once that manager is gone or the module's slot is no longer live, so a
// level that ends without releasing it leaves no pointer behind.
struct MissionCurrentModule {
    MissionModule* module;
    u32 serial;

    void Set(MissionModule* m);
    MissionModule* Get() const;
    // Only when it is still m.
    void Clear(const MissionModule* m);
};

// The group of a module when it is an actor (null otherwise or while the
// actors' entries are empty), and the number of its occupied member slots.
ModuleGroup* MissionActorGroup(MissionModule* module);
s32 ActorGroupCount(MissionModule* actor);
