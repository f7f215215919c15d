// The kit's door to the renderer's scene objects: a table of operations that
// the renderer side installs. Without it no handle names an object, so
// platforms stay out of the scene and links write nothing.
#include "gameapi/rigosdk/toolkit/rigospecial.h"

namespace {
RigoSpecialOps g_ops;
}

void RigoSpecialSetOps(const RigoSpecialOps* ops) { g_ops = ops ? *ops : RigoSpecialOps{}; }

bool VxSpecialExists(VxHSpecial h) { return h && g_ops.exists && g_ops.exists(h); }
VuMtx* VxSpecialGetMatrix(VxHSpecial h) { return h && g_ops.getMatrix ? g_ops.getMatrix(h) : nullptr; }
const char* VxSpecialGetName(VxHSpecial h) { return h && g_ops.getName ? g_ops.getName(h) : nullptr; }
s32 VxSpecialIsEnabled(VxHSpecial h) { return h && g_ops.isEnabled ? g_ops.isEnabled(h) : 0; }
void VxSpecialSetEnabled(VxHSpecial h, s32 flag) {
    if (h && g_ops.setEnabled) g_ops.setEnabled(h, flag);
}
VxHSpecial VxSpecialGetByIndex(const void* scene, s32 index) {
    return g_ops.getByIndex ? g_ops.getByIndex(scene, index) : nullptr;
}
