#pragma once
// The level's physics-object areas worked out from its scenes, and the
// queries over them.
//
// Areas come from the point lists of the level whose names begin with
// "AREA_" (those of the eight scenes first, then those of "\Spline.dat", at
// most 256 lists, at most 512 areas): every point is the centre of an area,
// and the number right after "AREA_" gives the radius of its list's areas
// (x 0.1 x 0.75: "AREA_400" makes zones of 30.0). Objects come from the point
// lists whose names begin with a loaded type's model name (not those with
// "_curve" after it, not those of fewer than four points, not types marked
// NoPlacement): each four points are one object, a position and three points
// whose directions from it are its X, Y and Z axes. An object goes to the
// area whose centre is nearest across the ground among those whose (scaled)
// radius reaches it strictly; one no area takes, or that lies farther than
// 327.67 from its area's centre on an axis, is left out.
#include "game/world/records/physarea.h"
#include "vx2api/vxcore/vxtypes.h"

struct PhysObjTypeTable;

constexpr s32 PHYS_POINT_LISTS_MAX = 256;
constexpr const char* PHYS_AREA_PREFIX = "AREA_";

// Reads the level's types into the table, then builds set: the records at
// the cursor, never past limit. The number of placements made.
s32 BuildPhysObjAreas(PhysAreaSet* set, PhysObjTypeTable* types, u8** cursor, u8* limit);
// The radius an "AREA_" list's name gives (0 for no digits).
f32 PhysAreaRadiusOfName(const char* name);

// The placement of an area's kind-1 groups by its running index, null past
// their end.
PhysPlacement* PhysAreaPlacement(PhysArea* area, u32 index);

// The placements of kind-1 groups of used areas within radius of point (3D,
// scaled by the level's draw-range scale). With types, only the listed ones
// (listedOnly) or all but them. At most capacity are written to out (with
// their areas); without out they are only counted. The count.
s32 PhysObjQueryPlacements(PhysAreaSet* set, const u16* types, s32 typeCount, bool listedOnly, const VxVec& point,
                           f32 radius, PhysPlacementRef* out, s32 capacity);
// Keeps only the record nearest to point; count becomes 1 (0 for none).
void PhysObjNearestPlacement(PhysPlacementRef* records, s32* count, const VxVec& point);

// Pool sizes per loaded type slot: for every used area, the most placements
// of the type within sqrt(r^2 + 350^2) of it (r the other area's radius),
// plus the type's IncreaseNumObj.
void PhysObjPoolSizes(const PhysAreaSet* set, const PhysObjTypeTable* types, s32* sizes);

// The global type a scene object's name gives: the text after its second
// "_" up to its last "_", as a "PHYSOBJTYPE_" name (0 when none has it).
u32 PhysAreasTypeFromName(const char* name);
