#pragma once
// The RoadBlocks module: the level module (thing type 33) that lays
// roadblocks along a named spline of the level while a mission asks for
// them: rows of up to seven physics objects (type 274, 905 on the air base)
// across spline segments 50 to 200 m from the player, each with an armed
// police guard standing 3 m behind it, away from the player. A roadblock
// goes when the player is more than 300 m away or its objects are all gone;
// at most one is built every 2 s. Missions ask through trafficsettings.h
// (the wanted set's name is the spline's); the module follows the request
// each frame. One instance a level, reached through g_roadBlocks.
//
// Main thread only; the physics-object manager's release notification
// comes within the same frame's passes.
#include "game/shell/thing.h"
#include "game/world/records/physobj.h"
#include "vx2api/vxmath/vxvec.h"

struct SpecialEntry;

constexpr int ROADBLOCK_RECORDS = 25;
constexpr int ROADBLOCK_OBJECTS = 7;
constexpr u32 ROADBLOCK_TYPE = 274;
constexpr u32 ROADBLOCK_TYPE_AIRBASE = 905;
constexpr f32 ROADBLOCK_SPAWN_TIME = 2.0f;
constexpr f32 ROADBLOCK_NEAR_SQ = 2500.0f;    // 50 m
constexpr f32 ROADBLOCK_FAR_SQ = 40000.0f;    // 200 m
constexpr f32 ROADBLOCK_KEEP_SQ = 90000.0f;   // 300 m
constexpr s16 ROADBLOCK_HOLD_TICKS = 10000;
constexpr f32 ROADBLOCK_STEP = 1.75f;
constexpr f32 ROADBLOCK_GUARD_OFFSET = 3.0f;
constexpr u32 ROADBLOCK_GUARD_STATE = 9;      // stand
constexpr int ROADBLOCK_NAME_SIZE = 64;

struct RoadBlock {
    u32 handles[ROADBLOCK_OBJECTS] = {PHYSOBJ_HANDLE_NONE, PHYSOBJ_HANDLE_NONE, PHYSOBJ_HANDLE_NONE,
                                      PHYSOBJ_HANDLE_NONE, PHYSOBJ_HANDLE_NONE, PHYSOBJ_HANDLE_NONE,
                                      PHYSOBJ_HANDLE_NONE};
    u8 liveCount = 0;
    s32 segment = -1;

    bool InUse() const { return liveCount != 0; }
    // Every object back to the physics-object manager; the record is free.
    void Release();
};

class RoadBlocks : public thing {
public:
    u32 liveCount = 0;
    f32 spawnTimer = ROADBLOCK_SPAWN_TIME;
    const SpecialEntry* spline = nullptr;
    u8 inUse = 0;
    RoadBlock blocks[ROADBLOCK_RECORDS];
    char splineName[ROADBLOCK_NAME_SIZE] = {};
    u32 objectType = ROADBLOCK_TYPE;
    u8 enabled = 0;

    RoadBlocks();
    ~RoadBlocks() override;
    void EnterLevel(LevelRecord* record, u8** cursor, u8** end) override;
    void Process(ThingContext* context, VxPad** pads) override;

    void Start(const char* name);
    void Stop();
    // One frame with the player at a position and a frame time.
    void Update(const VuVec* player, f32 dt);
    bool TrySpawn(s32 segment, const VuVec& player);
    static void ObjectReleased(PhysObjHandle handle);

private:
    void ReleaseAll();
    void FollowRequest();
};

extern RoadBlocks* g_roadBlocks;

// Where the objects of a segment go: a step of 1.75 m, then each object's
// length, seven steps at the most; out[k] is the distance along the segment
// of step k, or -1 where the object would end beyond the segment. The
// number of steps taken.
int RoadBlockSpots(f32 length, f32 objectLength, f32 out[ROADBLOCK_OBJECTS]);

// Registers the module's factory (the folder's glue calls it once).
void RoadBlocksRegister();
