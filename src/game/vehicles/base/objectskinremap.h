#pragma once
// The object skins as material remaps: a placed object drawn with a skin
// number takes, for that one draw, the materials of the skin's first model
// in place of its own that carry the same remap id. The remap table is the
// module's own and lives until the next apply; the caller clears the
// renderer's remap after the draw. Main thread (draw pass) only.
#include "vx2api/vxcore/vxtypes.h"

struct VxMaterial;

constexpr int OBJECT_SKIN_REMAP_IDS = 256;

// The table a skin model's materials give: each material with a remap id
// other than 0 in that id's place, every other place null; false when none
// has one.
bool ObjectSkinFillRemap(VxMaterial* const* materials, s32 count, VxMaterial** table);

// Sets the renderer's remap from the level's object skin of that number:
// false (nothing set) for a number outside the table, an empty skin or a
// model with no remapped material.
bool ObjectSkinApply(s32 skin);
// The renderer draws with the objects' own materials again.
void ObjectSkinRemapClear();
