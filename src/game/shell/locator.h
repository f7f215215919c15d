#pragma once
// Locators: the named spots that mission scripts place things at. A spot
// is a placement or a trigger of the level's data files, found by the name
// hash of its tag, placements first.
#include "vx2api/vxcore/vxtypes.h"
#include "vx2api/vxmath/vxmtx.h"

struct PlacementRecord;

constexpr f32 LOCATOR_TRIGGER_DEGREES = 0.005493164f;  // 360 / 65536

struct LocatorTransform {
    VuMtx matrix;  // orientation in rows 0-2, the position in row 3
    f32 scale;     // 1.0 unless a placement gives one
    f32 yaw;       // degrees about the vertical axis
};

void LocatorTransformInit(LocatorTransform* transform);
// True, with the transform filled, when a placement or a trigger has the
// hash; false leaves the transform as it was.
bool LocatorGetTransform(LocatorTransform* transform, u32 nameHash);
// A placement's matrix: the missions' PackedPlacementToMatrix when it is
// there, otherwise the placement's own (PlacementMatrix): the same angles
// and the position in tenths of a metre either way.
void LocatorPlacementMatrix(const PlacementRecord* placement, VuMtx* out);
