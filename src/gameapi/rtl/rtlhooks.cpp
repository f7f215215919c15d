// The real-time lights' table of calls into code above them.
#include "gameapi/rtl/rtlhooks.h"

namespace {
RtlHooks g_hooks;
}

const RtlHooks* RtlGetHooks() { return &g_hooks; }
void RtlSetHooks(const RtlHooks* hooks) { g_hooks = hooks ? *hooks : RtlHooks{}; }
