// locator: named spots as world transforms.
#include "game/shell/locator.h"

#include "game/shell/missionshooks.h"
#include "game/shell/placements.h"
#include "game/shell/triggers.h"

// The matrix is left as it was: just scale and yaw get neutral values, so a caller must not use it
// until a lookup has filled it.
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
    PlacementMatrix(p, out);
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
    // The position goes into row 3 by hand, with 1 in its last element, which an affine matrix
    // needs to move points.
    t->matrix.m[12] = trigger->position.x;
    t->matrix.m[13] = trigger->position.y;
    t->matrix.m[14] = trigger->position.z;
    t->matrix.m[15] = 1.0f;
    t->scale = 1.0f;
    // The same raw rotation turned the matrix above; at 65536 units to the turn, 16384 comes out
    // as about 90 degrees.
    t->yaw = (f32)trigger->rotation * LOCATOR_TRIGGER_DEGREES;
    return true;
}
