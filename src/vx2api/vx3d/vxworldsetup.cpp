// World render set-up and the occlusion entry points.
//
// Before a scene's objects are clipped and drawn, the set-up decides which
// parts of the world can be seen at all, in this order: the visibility set
// of the camera's grid cell; then either the zone and portal walk (a scene
// with portal data, while portal visibility is on) or the cull of the
// scene's box tree into the caller's code buffer, which tells the draw that
// the per-object clip is not needed. The record lives in the scene header
// and is rewritten at every set-up.
//
// The occluder block keeps two occluder sets (their own module fills,
// builds and tests them); the tests here build the set in use lazily, once
// per camera change, and count tests and hits. Initialised with capacity
// 0, nothing is enabled and every test answers "not hidden".
#include "vx2api/vx3d/vxworldsetup.h"

#include <cstring>

#include "vx2api/vx3d/vxboxtree.h"
#include "vx2api/vx3d/vxcamera.h"
#include "vx2api/vx3d/vxzone.h"

namespace {

struct Switches {
    int setup = 1;
    int grid = 1;
};
Switches g_switch;
VxOccluderOps g_ops{};
VxOccluderBlock g_occ{};

s32 InstanceCount(const VxScene* scene) {
    const VxScene* attached = (const VxScene*)scene->setup.attached.Get();
    return attached ? attached->instanceCount : scene->instanceCount;
}

}  // namespace

int VxWorldRenderSetupEnable(int on) {
    const int was = g_switch.setup;
    g_switch.setup = on ? 1 : 0;
    return was;
}

int VxGridLookupEnable(int on) {
    const int was = g_switch.grid;
    g_switch.grid = on ? 1 : 0;
    return was;
}

VxSceneRenderSetup* VxWorldRenderSetup(VxScene* scene, u8* codeBuffer, u32 codeBytes) {
    if (!scene || !codeBuffer || !g_switch.setup) return nullptr;
    VxSceneRenderSetup* r = &scene->setup;
    // Both point at buffers of the previous set-up (a draw's codes, a grid
    // cell): the set-up forgets them.
    r->codes = nullptr;
    r->visibilitySet = nullptr;
    r->instanceCount = InstanceCount(scene);
    r->flags &= ~VX_SETUP_CLEARED_FLAGS;
    if (g_switch.grid && r->grid) VxGridLookup(r);
    if (r->portalData && VxGetPortalVisibility()) {
        VxVisibilityUpdate(scene);
        return r;
    }
    if (r->boxTree && VxBoxTreeGetCulling()) {
        // Codes are ORed in: the buffer starts clear.
        std::memset(codeBuffer, 0, codeBytes);
        r->codes = codeBuffer;
        VxBoxTreeCull(r, codeBytes);
        r->flags |= VX_SETUP_TREE_CULLED;
    }
    return r;
}

VxSceneRenderSetup* VxWorldRenderSetup(VxScene* scene, u8* codeBuffer) {
    return VxWorldRenderSetup(scene, codeBuffer, VX_SCENE_CODE_BUFFER_BYTES);
}

void VxOccluderSetOps(const VxOccluderOps* ops) { g_ops = ops ? *ops : VxOccluderOps{}; }

void VxOccluderInit(s32 capacity, s32 a, s32 b) {
    if (capacity == 0) return;
    if (g_ops.init) {
        g_ops.init(0, capacity, a, b);
        g_ops.init(1, capacity, a, b);
    }
    g_occ.inUse = 1;
    g_occ.built[0] = g_occ.built[1] = 0;
    g_occ.minFacing = VX_OCCLUDER_MIN_FACING;
    g_occ.minArea = VX_OCCLUDER_MIN_AREA;
    g_occ.enable[0] = g_occ.enable[1] = 1;
}

void VxOccluderInvalidate() { g_occ.built[0] = g_occ.built[1] = 0; }
const VxOccluderBlock* VxOccluderGetBlock() { return &g_occ; }
void VxOccluderClearCounts() { g_occ.tests = g_occ.hits = 0; }
void VxOccluderShutdown() { g_occ = VxOccluderBlock{}; }

namespace {

bool OccluderReady() {
    if (!g_occ.enable[0] || !g_occ.enable[1]) return false;
    const int s = g_occ.inUse & 1;
    if (!g_occ.built[s]) {
        if (g_ops.build) g_ops.build(s, &VxCam.view, &VxCam.viewProj);
        g_occ.built[s] = 1;
    }
    ++g_occ.tests;
    return true;
}

}  // namespace

int VxOccluderTestSphere(const VxVec* centre, f32 radius) {
    if (!centre || !OccluderReady()) return 0;
    const int hidden = g_ops.testSphere && g_ops.testSphere(g_occ.inUse & 1, centre, radius) ? 1 : 0;
    g_occ.hits += (u32)hidden;
    return hidden;
}

int VxOccluderTestBox(const VxVec* minimum, const VxVec* maximum, const VuMtx* matrix) {
    if (!minimum || !maximum || !OccluderReady()) return 0;
    const int hidden = g_ops.testBox && g_ops.testBox(g_occ.inUse & 1, minimum, maximum, matrix) ? 1 : 0;
    g_occ.hits += (u32)hidden;
    return hidden;
}
