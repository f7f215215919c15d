#pragma once
// What the shell asks of the ai folder: the Scripts module. Filled by
// AiInstallHooks().
//
// A null entry means the service is absent, and every caller does what the
// game does without it. How a folder fills its table: see shellhooks.h.
#include "vx2api/vxcore/vxtypes.h"
#include "vx2api/vxmath/vxmathtypes.h"

struct AiLevel;

// The AI script system.
struct ShellAiHooks {
    int (*restoreStates)();   // Scripts::RestoreStates
    void (*restartAll)();     // Scripts::RestartAll
    void (*clearRestart)();   // its restart flag
    // The Scripts module's level AI data (the level's scripts, where
    // aiSetScript looks a script up); null before a level's AI data is loaded.
    // Without the entry there is none: the mission pre-pass rewrites nothing
    // and module groups start their members on the global scripts alone.
    AiLevel* (*levelData)();
    // Bits set in the Scripts module's state word (the mission controller's
    // end sequences set 0x1); absent: nothing is set.
    void (*setStateBits)(u32 bits);
    // The level AI's message of that name set to value (aiMessageSet);
    // absent: no message is sent.
    void (*levelMessageSet)(const char* name, f32 value);
    // The first of the level AI's characters whose script has the name
    // (case ignored) is switched to its state of that name (aiFindState,
    // aiSetState); absent: no character changes state.
    void (*levelCharacterSetState)(const char* script, const char* state);
    // Whether the Scripts module has frozen the creatures' AI (a mission
    // module sets it, the reset of the AI clears it); absent: never frozen.
    int (*aiFrozen)();
};

extern ShellAiHooks g_shellAi;

// Fills the table (null clears it).
void ShellSetAiHooks(const ShellAiHooks* hooks);
