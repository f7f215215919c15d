#pragma once
// The advert surfaces of a level's placed objects (next-generation data
// only): the billboards among the physics-object types carry a surface, a
// point list of the level named after the type's model with "_curve" in its
// name, whose points are the corners where an advert shows.
//
// SetupAdvertObjects runs in the level-load job once the areas are read:
// each surface found for a type is carried into its model's own frame (once,
// and only when it was laid out beside the model: its first point within 20
// units of the model on every axis), so that it follows every placed copy.
// Each placed object of such a type then takes the advert id the level's
// file kept for its place (an entry within 0.25 units on every axis), or a
// new id; the table keeps at most 256, and entries no object matched are
// dropped. The objects are handed, in table order, to the advertising glue
// until it takes no more.
#include "game/world/records/physadobjects.h"
#include "game/world/records/physarea.h"
#include "vx2api/vxcore/vxtypes.h"

struct PhysObjTypeTable;
struct SpecialEntry;

constexpr int PHYS_ADVERT_SURFACES = 256;
constexpr f32 PHYS_ADVERT_SURFACE_NEAR = 20.0f;
constexpr f32 PHYS_ADVERT_MATCH = 0.25f;

// Hands one advert object to the glue: 0 when it takes no more.
typedef s32 (*PhysAdvertRegister)(u32 id, u16 placement, u16 area, const SpecialEntry* surface);

// The level's advert objects, rebuilt at every level load.
extern PhysAdvertTable g_physAdverts;

// The set-up above; registered objects go to reg (the glue's
// AdvertRegisterSurface when null). The number handed over.
s32 SetupAdvertObjects(const PhysAreaSet* set, const PhysObjTypeTable* types, PhysAdvertRegister reg = nullptr);
