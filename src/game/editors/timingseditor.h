#pragma once
// The timings editor: one menu that switches the frame's time bars on and
// off and chooses which of the registered things are timed (see
// timingseditor.cpp).
#include "gameapi/edtools/eduieditor.h"

struct eduiMenu;

constexpr s32 kTimingsX = 30, kTimingsY = 30, kTimingsWidth = 250, kTimingsHeight = 320;
constexpr int kTimingsFixedItems = 4;  // "Off", "System", "No Things", "All Things"

// "Timings", tag "time".
extern const EditorDescriptor g_timingsDescriptor;

void TimingsEditorEnter();
// 0 while the menu is open, 2 once it has closed.
int TimingsEditorUpdate(f32 frameTime, VxPad* pad);
void TimingsEditorDraw();
// An item chosen (its id): what the menu does with it.
void TimingsEditorSelect(u32 id);
eduiMenu* TimingsEditorMenu();
