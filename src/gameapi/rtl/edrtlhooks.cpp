// The realtime light editor's table of calls into the editor framework.
#include "gameapi/rtl/edrtlhooks.h"

namespace {
EdrtlHooks g_hooks;
}

const EdrtlHooks* EdrtlGetHooks() { return &g_hooks; }
void EdrtlSetHooks(const EdrtlHooks* hooks) { g_hooks = hooks ? *hooks : EdrtlHooks{}; }
