// The scene side's table of calls into later renderer modules.
#include "vx2api/vx3d/vxscenehooks.h"

namespace {
VxSceneHooks g_hooks;
}

const VxSceneHooks* VxSceneGetHooks() { return &g_hooks; }
void VxSceneSetHooks(const VxSceneHooks* hooks) { g_hooks = hooks ? *hooks : VxSceneHooks{}; }
