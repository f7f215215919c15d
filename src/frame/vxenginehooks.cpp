// The table of renderer entry points still to come (see vxenginehooks.h).
#include "frame/vxenginehooks.h"

namespace {
VxEngineHooks g_hooks;
}

const VxEngineHooks* VxEngineGetHooks() { return &g_hooks; }
void VxEngineSetHooks(const VxEngineHooks* hooks) { g_hooks = hooks ? *hooks : VxEngineHooks{}; }
