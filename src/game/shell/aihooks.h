#pragma once
// What the shell asks of the ai folder: the Scripts module. Filled by
// AiInstallHooks().
//
// A null entry means the service is absent, and every caller does what the
// game does without it. How a folder fills its table: see shellhooks.h.
#include "vx2api/vxcore/vxtypes.h"
#include "vx2api/vxmath/vxmathtypes.h"

// The AI script system.
struct ShellAiHooks {
    int (*restoreStates)();   // Scripts::RestoreStates
    void (*restartAll)();     // Scripts::RestartAll
    void (*clearRestart)();   // its restart flag
};

extern ShellAiHooks g_shellAi;

// Fills the table (null clears it).
void ShellSetAiHooks(const ShellAiHooks* hooks);
