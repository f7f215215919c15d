// physarea: a placement record's matrix and its packing (see physarea.h).
// The rotation is kept as a quaternion of signed bytes; it is normalised
// again when it is unpacked, so the rounding of the bytes never scales the
// object.
#include "game/world/records/physarea.h"

#include "game/shell/recordutil.h"
#include "vx2api/vxmath/vxmtx.h"
#include "vx2api/vxmath/vxquat.h"

namespace {

s8 PackUnit(f32 v) {
    const f32 s = v * 127.0f;
    return (s8)(s > 127.0f ? 127 : (s < -127.0f ? -127 : (s32)s));
}

}  // namespace

VuVec PhysPlacementPosition(const PhysArea* area, const PhysPlacement* p) {
    return VuVec(area->centre.x + p->offset[0] * PHYS_PLACEMENT_UNIT, area->centre.y + p->offset[1] * PHYS_PLACEMENT_UNIT,
                 area->centre.z + p->offset[2] * PHYS_PLACEMENT_UNIT);
}

void PhysPlacementMatrix(const PhysArea* area, const PhysPlacement* p, VuMtx* out) {
    f32 q[4];
    PackedQuatDecode(p->rotation, q);
    VxQuat quat{q[0], q[1], q[2], q[3]};
    VxQuatNormalise(&quat, &quat);
    if (quat.x == 0.0f && quat.y == 0.0f && quat.z == 0.0f && quat.w == 0.0f) quat.w = 1.0f;
    VxQuatToMtx(&quat, out);
    const VuVec at = PhysPlacementPosition(area, p);
    out->m[12] = at.x;
    out->m[13] = at.y;
    out->m[14] = at.z;
    out->m[3] = out->m[7] = out->m[11] = 0.0f;
    out->m[15] = 1.0f;
}

bool PhysPlacementSet(PhysPlacement* p, const PhysArea* area, const VxVec& position, const VxVec axes[3]) {
    const f32 d[3] = {position.x - area->centre.x, position.y - area->centre.y, position.z - area->centre.z};
    for (f32 v : d)
        if (!(v <= PHYS_PLACEMENT_REACH && v >= -PHYS_PLACEMENT_REACH)) return false;
    for (int i = 0; i < 3; ++i) p->offset[i] = (s16)(d[i] * 100.0f);
    VuMtx m = VxMtxIdentity;
    for (int r = 0; r < 3; ++r) {
        VxVec a;
        VxVecNormalise(&a, &axes[r]);
        m.m[r * 4 + 0] = a.x;
        m.m[r * 4 + 1] = a.y;
        m.m[r * 4 + 2] = a.z;
    }
    VxQuat q;
    VxQuatFromMtx(&m, &q);
    p->rotation[0] = PackUnit(q.x);
    p->rotation[1] = PackUnit(q.y);
    p->rotation[2] = PackUnit(q.z);
    p->rotation[3] = PackUnit(q.w);
    return true;
}
