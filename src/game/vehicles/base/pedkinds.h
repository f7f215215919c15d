#pragma once
// Pedestrian characters by name, and the panic spheres pedestrians flee.
#include "vx2api/vxcore/vxtypes.h"
#include "vx2api/vxmath/vxmathtypes.h"

// Pedestrian kinds; kind 0 means every kind in the character lists.
enum PedKind : u32 {
    PED_KIND_ALL = 0,
    PED_KIND_CIVVY = 1,
    PED_KIND_TRAMP = 2,
    PED_KIND_POLICE = 3,
    PED_KIND_AMBULANCE = 4,
    PED_KIND_MILITARY = 5,
    PED_KIND_W9 = 6,
    PED_KIND_JUMPSUIT = 7,
    PED_KIND_OTHER = 9,
};

// Whether a character name is a pedestrian's: it begins with "ped_" in any
// case. The character and creature code keeps such characters out of their
// own lists.
bool IsPedName(const char* name);
// The kind of a pedestrian character from the words after "Ped_" (any case):
// civvy, tramp, Police, Ambulance, military, W9, Jumpsuit, tested in that
// order; 9 for anything else or a name that is not a pedestrian's.
u32 PedKindFromName(const char* name);

// A danger sphere of radius x scale at the point, in the danger pool for
// this frame, with no owner. Explosions call it with kind 9. The seconds
// argument is the caller's and is not used: the pool lives one frame.
void PedestriansAddPanic(const VxVec* point, f32 radius, u32 kind, f32 seconds, f32 scale);
