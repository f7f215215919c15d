#pragma once
// Physics-object areas and placements: the compact form in which a level
// keeps its thousands of placed physics objects while only those near the
// camera exist as bodies.
//
// An area is a circular zone of the level (a point of an "AREA_" point list
// of the scenes); every placed object is a 16-byte placement record in the
// group of the area whose zone holds it: its offset from the area's centre
// in hundredths of a unit, its rotation as a quaternion of signed bytes, its
// global type, the handle of the object spawned from it and its flags. Only
// groups of kind 1 (placed physics objects) are ever made. Areas, groups and
// placements live in the level heap and go with the level.
#include "vx2api/vxcore/vxtypes.h"
#include "vx2api/vxmath/vxvec.h"

struct VuMtx;

constexpr s32 PHYS_AREAS_MAX = 512;         // the manager's activity bits
constexpr u32 PHYS_GROUP_PLACED = 1;
constexpr f32 PHYS_PLACEMENT_UNIT = 0.01f;  // an offset step
constexpr f32 PHYS_PLACEMENT_REACH = 327.67f;

constexpr u32 PHYS_AREA_USED = 0x1;
enum PhysAreaState : u32 { PHYS_AREA_STEADY = 0, PHYS_AREA_ENTERED = 1, PHYS_AREA_LEFT = 2 };

constexpr u8 PHYS_PLACEMENT_PRESENT = 0x01;  // may be spawned
constexpr u8 PHYS_PLACEMENT_SPAWNED = 0x02;
constexpr u8 PHYS_PLACEMENT_SKIN = 0x7C;     // skin number + 1, 0 none
constexpr u8 PHYS_PLACEMENT_SKIN_SHIFT = 2;
constexpr u8 PHYS_FRACTION_FULL = 255;

struct PhysPlacement {
    s16 offset[3];    // from the area centre, hundredths
    s8 rotation[4];   // quaternion x, y, z, w times 127
    u16 handle;       // of the spawned object, 0xFFFF none
    u16 type;         // global physics-object type
    u8 flags;
    u8 savedFraction; // energy fraction x 255, written when the area is released
};
static_assert(sizeof(PhysPlacement) == 16, "placement record");

struct PhysObjGroup {
    PhysPlacement* placements;
    u32 kind;
    s16 count;
};

struct PhysArea {
    VuVec centre;
    f32 radius;             // -1.0 in a record not yet filled
    u32 flags;              // PHYS_AREA_USED: it holds a group
    s32 groupCount;
    u32 state;              // PhysAreaState
    u32 releaseGroup;       // where a release carries on
    u32 releaseObject;
    PhysObjGroup** groups;
    u32 spare;
};

// A placement and its area, as queries and claims hand them on.
struct PhysPlacementRef {
    PhysPlacement* placement;
    PhysArea* area;
};

// A level's areas as the manager keeps them.
struct PhysAreaSet {
    s32 areaCount;
    PhysArea* areas;
    s32 totalPlacements;
    PhysPlacement* firstPlacement;

    void Clear() { *this = PhysAreaSet{}; }
};

// The placed matrix of a record of an area: its rotation, and its position
// the area centre plus its offsets.
void PhysPlacementMatrix(const PhysArea* area, const PhysPlacement* p, VuMtx* out);
VuVec PhysPlacementPosition(const PhysArea* area, const PhysPlacement* p);
// Fills a record's rotation from three axes (normalised first) and its
// offsets from a position; false when it lies farther than 327.67 from the
// centre on an axis (the offsets hold no more).
bool PhysPlacementSet(PhysPlacement* p, const PhysArea* area, const VxVec& position, const VxVec axes[3]);
