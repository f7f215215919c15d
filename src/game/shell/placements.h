#pragma once
// The level's placements ("\Placements.ini"): named spots with a position,
// a scale and three packed angles, one record per "Placement" node in
// document order. Mission scripts find them by the name hash of their tag.
#include "vx2api/vxcore/vxtypes.h"
#include "vx2api/vxmath/vxmtx.h"

constexpr int PLACEMENT_NAME_SIZE = 32;  // 31 characters and the terminator
constexpr u32 PLACEMENT_ANGLE_BITS = 0x1FF;
constexpr f32 PLACEMENT_ANGLE_DEGREES = 0.704501f;  // 360 / 511
constexpr f32 PLACEMENT_SCALE_UNIT = 0.1f;

struct PlacementRecord {
    u32 nameHash;  // NameHash of the name; 0 for an empty name
    char name[PLACEMENT_NAME_SIZE];
    s16 position[3];
    u8 scale;
    u32 rotation;  // X in bits 0-8, Y in 9-17, Z in 18-26, in 1/511 of a turn
};

// The rotation word of three angles (each truncated, low 9 bits kept).
u32 PlacementPackRotation(s32 x, s32 y, s32 z);
u32 PlacementAngle(const PlacementRecord* p, int axis);  // 0 x, 1 y, 2 z
// The placement as a world matrix: the three angles turned X, then Y, then
// Z, and the position in tenths of a metre.
void PlacementMatrix(const PlacementRecord* p, VuMtx* out);

void PlacementsClear();
// Reads the table from the cursor (rounded up to 16); the tree is read at
// the top of the free memory and the records never grow into it (the rest
// are left out with a warning).
void PlacementsLoad(u8** cursor, u8* limit);
// The records whose names contain text (case-blind), in table order, at
// most capacity of them; returns how many were written.
s32 PlacementsFind(const char* text, const PlacementRecord** out, s32 capacity);
// The first record whose name hash equals id, null when none.
const PlacementRecord* PlacementFindById(u32 id);
const PlacementRecord* PlacementTable();
s32 PlacementCount();
