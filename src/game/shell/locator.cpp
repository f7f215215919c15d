// locator: named spots as world transforms.
#include "game/shell/locator.h"

#include "game/shell/missionshooks.h"
#include "game/shell/placements.h"
#include "game/shell/triggers.h"

namespace {

// One placement angle unit (1/511 of a turn) in engine angle units.
VxAngle PlacementUnitsToAngle(u32 units) { return (VxAngle)((s64)units * 65536 / 511); }

}  // namespace

void LocatorTransformInit(LocatorTransform* t) {
    if (!t) return;
    t->scale = 1.0f;
    t->yaw = 0.0f;
}

void LocatorPlacementMatrix(const PlacementRecord* p, VuMtx* out) {
    if (g_shellMission.packedPlacementToMatrix) {
        g_shellMission.packedPlacementToMatrix(p, out);
        return;
    }
    VxAngVec angles = {PlacementUnitsToAngle(PlacementAngle(p, 0)), PlacementUnitsToAngle(PlacementAngle(p, 1)),
                       PlacementUnitsToAngle(PlacementAngle(p, 2))};
    out->SetRotateXYZ(angles);
    out->SetTrans(VxVec{(f32)p->position[0], (f32)p->position[1], (f32)p->position[2]});
}

bool LocatorGetTransform(LocatorTransform* t, u32 nameHash) {
    if (!t) return false;
    if (const PlacementRecord* p = PlacementFindById(nameHash)) {
        LocatorPlacementMatrix(p, &t->matrix);
        t->scale = (f32)p->scale * PLACEMENT_SCALE_UNIT;
        t->yaw = (f32)PlacementAngle(p, 1) * PLACEMENT_ANGLE_DEGREES;
        return true;
    }
    const TriggerRecord* trigger = TriggerFindByHash(nameHash);
    if (!trigger) return false;
    t->matrix.SetRotateY3x3((VxAngle)trigger->rotation);
    t->matrix.m[12] = trigger->position.x;
    t->matrix.m[13] = trigger->position.y;
    t->matrix.m[14] = trigger->position.z;
    t->matrix.m[15] = 1.0f;
    t->scale = 1.0f;
    t->yaw = (f32)trigger->rotation * LOCATOR_TRIGGER_DEGREES;
    return true;
}
