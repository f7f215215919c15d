// The device side's table of calls into modules beside and above it.
#include "vx2api/vx3d/pc/vxrndrhooks.h"

namespace {
VxRndrHooks g_hooks;
}

const VxRndrHooks* VxRndrGetHooks() { return &g_hooks; }
void VxRndrSetHooks(const VxRndrHooks* hooks) { g_hooks = hooks ? *hooks : VxRndrHooks{}; }
