// routejunction: a junction's light poles, found once when the vehicle
// network loads (on the loader's worker: it reads the physics-object
// placements, which the level's load has made and nothing else writes then).
#include "game/vehicles/base/routejunction.h"

#include "game/vehicles/base/vehworld.h"
#include "vx2api/vxmath/vxmtx.h"
#include "vx2api/vxmath/vxquat.h"

namespace {

// Scales a signed byte to about -1..1: 127 gives 1 and -64 about -0.504.
constexpr f32 kQuatByte = 0.007874016f;  // 1 / 127

// The pole's forward axis (row 2 of its rotation); false when its rotation
// cannot be read.
bool PoleForward(const PhysPlacement* pole, VuVec* out) {
    s8 q[4];
    if (!g_vehWorld.placementRotation || !g_vehWorld.placementRotation(pole, q)) return false;
    const VxQuat quat = {q[0] * kQuatByte, q[1] * kQuatByte, q[2] * kQuatByte, q[3] * kQuatByte};
    VuMtx m;
    VxQuatToMtx(&quat, &m);
    *out = VuVec(m.m[8], m.m[9], m.m[10]);
    return true;
}

}  // namespace

// Check and the lights rely on this count; a kind other than these two has no entries.
int RouteJunction::EntryCount() const {
    switch (kind) {
        case JUNCTION_CROSSROADS: return 8;
        case JUNCTION_T: return 2;
        default: return 0;
    }
}

// Picks the approach whose direction is most opposed to forward, by the lowest dot product. With
// directions (1,0,0), (-1,0,0) and (0,0,-1), a forward of (0,0,1) gives 0, 0 and -1, so approach
// 2. A tie keeps the lower index, and 0 is returned if no product is below 1.
int JunctionPoleApproach(const RouteJunction* j, int n, const VuVec& forward) {
    int best = 0;
    f32 lowest = 1.0f;
    for (int a = 0; a < n && a < JUNCTION_APPROACHES; ++a) {
        const f32 d = VxVecDot(&forward, &j->approachDirections[a]);
        if (d < lowest) {
            lowest = d;
            best = a;
        }
    }
    return best;
}

// Bit i stands for light i. For a T-junction with approaches {0, 2, 1, 0}, facing is 9, 4 and 2,
// so the phases are 9, 4, 2 and 13, and the remaining masks stay 0.
void JunctionBuildMasks(RouteJunction* j, const u8* approaches, int count) {
    u16 facing[JUNCTION_APPROACHES] = {};
    for (int i = 0; i < count && i < JUNCTION_LIGHTS_MAX; ++i)
        if (approaches[i] < JUNCTION_APPROACHES) facing[approaches[i]] |= (u16)(1u << i);
    for (u16& m : j->phaseMasks) m = 0;
    if (j->kind == JUNCTION_CROSSROADS) {
        const u16 masks[JUNCTION_PHASES_MAX] = {facing[0], facing[1], (u16)(facing[0] | facing[1]),
                                                facing[2], facing[3], (u16)(facing[2] | facing[3])};
        for (int p = 0; p < JUNCTION_PHASES_MAX; ++p) j->phaseMasks[p] = masks[p];
    } else if (j->kind == JUNCTION_T) {
        const u16 masks[4] = {facing[0], facing[1], facing[2], (u16)(facing[0] | facing[1])};
        for (int p = 0; p < 4; ++p) j->phaseMasks[p] = masks[p];
    }
}

void RouteJunction::SetupLights() {
    if (!g_vehWorld.placementsNear || (kind != JUNCTION_CROSSROADS && kind != JUNCTION_T)) return;
    const int n = kind == JUNCTION_CROSSROADS ? 4 : 3;
    VuVec centre(0.0f, 0.0f, 0.0f);
    for (int a = 0; a < n; ++a) centre.AddAssign(approachPoints[a]);
    centre.ScaleAssign(1.0f / (f32)n);
    f32 extent = 0.0f;
    for (int a = 0; a < n; ++a) {
        const f32 d = Dist(centre, approachPoints[a]);
        if (d > extent) extent = d;
    }
    // A radius from the file is kept; only 0 is replaced. For approach points (-10,0,0), (10,0,0)
    // and (0,0,10) the centre is (0,0,3.33) and the extent about 10.54.
    if (radius == 0.0f && extent > 0.0f) radius = JUNCTION_RADIUS_SCALE * extent;

    PhysPlacement* found[JUNCTION_LIGHTS_MAX] = {};
    s32 count = g_vehWorld.placementsNear(JUNCTION_POLE_TYPE, &centre, radius, found, JUNCTION_LIGHTS_MAX);
    if (count < 0) count = 0;
    if (count > JUNCTION_LIGHTS_MAX) count = JUNCTION_LIGHTS_MAX;
    u8 approaches[JUNCTION_LIGHTS_MAX] = {};
    lightCount = 0;
    for (s32 i = 0; i < count; ++i) {
        // Empty slots are passed over, so lights and approaches are filled by lightCount, not i,
        // and the mask bits match the indexes of lights.
        if (!found[i]) continue;
        VuVec forward;
        // A pole whose rotation cannot be read counts as facing approach 0.
        const int a = PoleForward(found[i], &forward) ? JunctionPoleApproach(this, n, forward) : 0;
        approaches[lightCount] = (u8)a;
        lights[lightCount++] = found[i];
    }
    JunctionBuildMasks(this, approaches, lightCount);
}
