#pragma once
// The mission module: the base class of every object a mission script
// creates (objectives, timers, spawners, actors, speech lines, cut-scene
// triggers, the sub-mission hub, the mission controller). See
// missionmodule.cpp for the base behaviour every class falls back on.
//
// A module lives in one slot of the Module Manager (modulemanager.h), one
// concept with it in two files: the manager drives the modules' operations,
// a module gives its scratch blocks back to the manager when released.
#include "vx2api/vxcore/vxtypes.h"
#include "vx2api/vxmath/vxvec.h"

class Creature;
class DDVehicle;
struct PhysObjInstance;
struct AiCharacter;
class MissionSubMissionHub;
class MissionRingActor;

constexpr int MISSION_MODULE_NAME_SIZE = 32;
constexpr int MISSION_TIMERTAG_MAX = 255;

// Flag word.
constexpr u32 MODULE_LIVE = 0x1;
constexpr u32 MODULE_KEPT = 0x2;                  // DestroyAll passes it over unless asked
constexpr u32 MODULE_PROTECTED = 0x4;             // never released by the manager
constexpr u32 MODULE_STOPPED = 0x8;               // no Update, no QuickCast
constexpr u32 MODULE_HIDDEN = 0x10;               // no Draw
constexpr u32 MODULE_FIRST = 0x20;                // updated in the manager's first pass only
constexpr u32 MODULE_SKIP_ONCE = 0x40;            // no second-pass Update this frame
constexpr u32 MODULE_RELEASE_WHEN_FINISHED = 0x80;
constexpr u32 MODULE_FINISHED = 0x100;
constexpr u32 MODULE_TIMER_RUNNING = 0x200;
constexpr u32 MODULE_DONE = 0x400;                // progress reached 1.0 (latched)
constexpr u32 MODULE_COMPLETE = 0x800;            // progress was 1.0 or more at the last update

// The base vocabulary: hashes of '@' literals.
constexpr u32 MISSION_KEY_PROTECT = 0xbf736fc7;
constexpr u32 MISSION_KEY_HIDE = 0x9bc9d00c;
constexpr u32 MISSION_KEY_PROCESS = 0xc06fd606;   // "Process"
constexpr u32 MISSION_KEY_RENDER = 0xc8dbf2cb;    // "Render"
constexpr u32 MISSION_KEY_RELEASE_WHEN_FINISHED = 0xc86e440a;
constexpr u32 MISSION_KEY_STOP = 0x148c3e67;
constexpr u32 MISSION_KEY_KEEP = 0xe7e5f116;
constexpr u32 MISSION_KEY_UNKEEP = 0x1ad5ff77;
constexpr u32 MISSION_KEY_CLEAR_DONE = 0x6033e358;
constexpr u32 MISSION_KEY_TIMER = 0xe0cb2385;     // a number or "max" follows
constexpr u32 MISSION_KEY_START_TIMER = 0x226f6b53;

// Query words and the end marker of a query list.
constexpr u32 MISSION_QUERY_DONE = 0x8629b5c6;
constexpr u32 MISSION_QUERY_RUNNING = 0x68def980;
constexpr u32 MISSION_QUERY_DONE_TIME = 0x223d9de9;
constexpr u32 MISSION_QUERY_COMPLETE = 0x4853669e;  // "complete"
constexpr u32 MISSION_QUERY_PROGRESS_B = 0x2de7e2bf;
constexpr u32 MISSION_QUERY_PROGRESS_C = 0xb323697c;
constexpr u32 MISSION_QUERY_PROGRESS_D = 0xc5713a76;
constexpr u32 MISSION_QUERY_PROGRESS_E = 0xca33c7a5;
constexpr u32 MISSION_QUERY_END = 0xc08d034b;

// What one module asks another's QueryState.
struct MissionStateQuery {
    u32 keyHash;
    s32 kind;
};

// Classes hold no member that needs a destructor: a slot is zero-filled and
// built over when its module is gone, never destroyed.
class MissionModule {
public:
    u32 typeHash = 0;
    u32 nameHash = 0;
    u32 timerTag = 0;
    VuVec position;
    AiCharacter* owner = nullptr;
    f32 time = 0.0f;
    f32 timeLeft = 0.0f;
    f32 range = 0.0f;
    f32 value = 0.0f;
    f32 timer = 1.0f;
    f32 timerStart = 1.0f;
    f32 progress = 0.0f;
    f32 doneTime = 0.0f;
    f32 weight = 1.0f;
    u32 flags = 0;
    char name[MISSION_MODULE_NAME_SIZE] = {};

    // The operations, in order. Creation runs Init, ParseArg once per extra
    // argument, ApplyArgs, then Start.
    virtual void Init() {}
    virtual void ApplyArgs() {}
    virtual void Start() { timeLeft = time; }
    virtual void Draw() {}
    virtual void Update() { BaseUpdate(); }
    virtual void PreUpdate() {}
    virtual void UpdateAlways() {}
    virtual void Release();
    virtual void ParseArg(const char* text) { BaseParseArg(text); }
    virtual f32 GetValue(const u32* words) { return BaseGetValue(words); }
    virtual void Command(const char* text, u32 hash, int first);
    virtual void OnCreatureRemoved(Creature* creature) { (void)creature; }
    virtual void OnVehicleRemoved(DDVehicle* vehicle) { (void)vehicle; }
    virtual void OnPhysObjNotice(PhysObjInstance* instance) { (void)instance; }
    virtual void QuickCast() {}
    virtual s32 QueryState(const MissionStateQuery* query) { return (void)query, -1; }
    virtual MissionModule* AsActor() { return nullptr; }
    virtual MissionModule* AsSplineFollower() { return nullptr; }
    virtual MissionSubMissionHub* AsSubMissionHub() { return nullptr; }
    virtual MissionRingActor* AsRingActor() { return nullptr; }
    // A class's own vocabulary: true when it took the hash. The classes that
    // have one supply it; without one nothing is taken here.
    virtual bool ClassCommand(const char* text, u32 hash) { return (void)text, (void)hash, false; }

    // The base behaviour, for classes that extend it.
    void BaseUpdate();
    void BaseParseArg(const char* text);
    f32 BaseGetValue(const u32* words) const;
    void BaseCommand(const char* text, u32 hash, int first);
    // The shared ParseArg with class keys: ClassCommand with the text's
    // literal hash, the base parser when that does not take it.
    void ParseArgWithClassKeys(const char* text);

    bool Live() const { return flags & MODULE_LIVE; }
};
