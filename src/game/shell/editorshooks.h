#pragma once
// What the shell asks of the editors folder: the debug pause's editors menu,
// the editor key, the editor modules' frame (the console), the editors'
// collision world and the console. Filled by EditorsInstallHooks().
//
// A null entry means the service is absent, and every caller does what the
// game does without it. How a folder fills its table: see shellhooks.h.
#include "vx2api/vxcore/vxtypes.h"
#include "vx2api/vxmath/vxmathtypes.h"

struct VxPad;
class StaticWorld;

// The in-game editors and the console.
struct ShellEditorHooks {
    // One frame of the editors menu while the debug pause holds; 1 when the
    // editors are left (the shell then ends the debug pause). Null: the
    // debug pause, once on, holds until the next level.
    int (*debugMenuFrame)(f32 frameTime);  // eduiMenuFrame
    void (*debugMenuDrawAll)();            // eduiMenuDrawAll
    void (*debugMenuReset)();              // the editors menu's two state words
    // 1 on the frame the editor key is pressed: the shell starts the debug
    // pause. Null: nothing starts it.
    int (*editorKeyPressed)();
    // The active editor module's frame (the console, or the level editor
    // while it runs): update in the frame's process step, draw over the
    // picture. Null: no module runs.
    void (*modulesUpdate)(f32 frameTime, VxPad* pad);
    void (*modulesDraw)();
    // The static world the editors cast rays into (the scene manager hands
    // it over whenever it builds the level's world; null for none); the
    // word is kept and not used. Null: the editors place without a world.
    void (*setCollisionWorld)(StaticWorld* world, u32 word);  // EditorSetCollisionWorld
    void (*parFileLoad)(const char* name);  // ParFileLoad
    void (*console)(int shown, int enabled, u32 modeWord);
    void (*consoleLog)(int on);
    int (*consoleOpenChannel)(const char* name);  // ConsoleOpenChannel; -1 none free
    void (*consoleMessage)(int channel, u32 priority, const char* text);  // ConsoleMessage
};

extern ShellEditorHooks g_shellEditor;

// Fills the table (null clears it).
void ShellSetEditorHooks(const ShellEditorHooks* hooks);
