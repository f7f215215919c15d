#pragma once
// The level's trigger volumes ("\Triggers.ini") and the trigger system that
// tests the frame's activators (the player, and whatever else adds itself)
// against them. A trigger fires once, in the first frame in which at least
// its activator count of activators stand in it together; it stays quiet
// until a user sets its armed bit again.
#include "game/shell/leveldata.h"
#include "vx2api/vxcore/vxtypes.h"
#include "vx2api/vxmath/vxvec.h"

constexpr int TRIGGER_ACTIVATORS_MAX = 65;
constexpr int TRIGGER_COUNT_MAX = 31;  // 5 bits of the flags
constexpr u32 TRIGGER_TABLE_ALIGN = 64;

// Flags.
constexpr u16 TRIGGER_SHAPE_MASK = 0x000F;
constexpr u16 TRIGGER_ARMED = 0x0010;
constexpr int TRIGGER_COUNT_SHIFT = 6;
constexpr u16 TRIGGER_COUNT_MASK = 0x1F;

enum TriggerShape : u16 {
    TRIGGER_BOX = 0,         // turned about the vertical axis
    TRIGGER_SPHERE = 1,
    TRIGGER_HALF_SPACE = 2,  // one side of the vertical plane through the position and the line's end
    TRIGGER_HALF_SPHERE = 3, // as 2, within the sphere around the line's middle
    TRIGGER_PRISM = 4,       // vertical prism over a point list's polygon
    TRIGGER_SPHERES = 5,     // spheres around a point list's points
};

struct TriggerRecord;
struct TriggerActivator;
typedef bool (*TriggerFilterFunc)(const TriggerRecord* trigger, const TriggerActivator* activator);

struct TriggerRecord {
    u32 nameHash;
    u16 flags;
    u16 rotation;  // 1/65536 of a turn, boxes only
    VuVec position;
    f32 a, b, c;   // box sizes, line end, or the spheres' radius in a
    const SpecialEntry* points;
    f32 radius;    // bounding radius around the position
    u32 layers;
    TriggerFilterFunc filter;

    u16 Shape() const { return flags & TRIGGER_SHAPE_MASK; }
    int ActivatorCount() const { return (flags >> TRIGGER_COUNT_SHIFT) & TRIGGER_COUNT_MASK; }
};

struct TriggerActivator {
    VuVec position;
    u32 layers;
    void* object;
    u16 spare;
};

typedef void (*TriggerFiredFunc)(TriggerRecord* trigger, TriggerActivator* const* activators, int count);
typedef void (*TriggersLoadedFunc)();

void TriggersReset();
void TriggersSetCallbacks(TriggerFiredFunc fired, TriggersLoadedFunc loaded);
// Reads the table from the cursor (rounded up to 64); the tree is read at
// the top of the free memory and the records never grow into it.
void TriggersLoad(u8** cursor, u8* limit);
// One activator for this frame; false (and nothing added) once 65 are in.
bool TriggerActivatorAdd(const VxVec* position, u32 layers, void* object);
s32 TriggerActivatorCount();
void TriggersUpdate();

void TriggerComputeBounds(TriggerRecord* trigger);
bool TriggerContains(const TriggerRecord* trigger, const VxVec* point);
bool PolygonContainsXZ(const SpecialEntry* list, const VxVec* point);
// The first trigger whose name hash equals hash, null when none.
TriggerRecord* TriggerFindByHash(u32 hash);
TriggerRecord* TriggerTable();
s32 TriggerCount();
