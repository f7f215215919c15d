#pragma once
// The editor framework's host: the editors menu the debug pause shows, one
// item per offered editor; the runs of the editors chosen in it; and the
// module host that updates and draws the active editor module every frame
// (see editorhost.cpp).
#include "gameapi/edtools/eduieditor.h"

class EditorModule;
struct eduiMenu;

constexpr s32 kEditorsMenuX = 70, kEditorsMenuY = 70, kEditorsMenuWidth = 180, kEditorsMenuHeight = 320;

// An editor offered in the editors menu (its index, -1 when refused).
int EditorsRegisterEditor(const EditorDescriptor* descriptor);
// One frame of the editors menu or the running editor; 1 when the editors
// are left (the menu backed out of, or an editor ended with 2).
int EditorHostFrame(f32 frameTime, VxPad* pad);
void EditorHostDraw();
// Ends any run, forgets the chosen editor and shuts down every editor
// started (the debug pause ends).
void EditorHostReset();
// The editors menu (built on first use; rebuilt when editors were added).
eduiMenu* EditorHostMenu();
// Starts the editor with the tag (1 when it runs).
int EditorHostStart(const char* tag);
// Everything back to the start: no menu, no run, no editors (tests).
void EditorHostClear();

// The module host. The console is the active module unless another is set.
void EditorModulesSetActive(EditorModule* module);  // null: the console
EditorModule* EditorModulesActive();
void EditorModulesUpdate(f32 frameTime, VxPad* pad);
void EditorModulesDraw();
