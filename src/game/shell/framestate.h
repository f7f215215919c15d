#pragma once
// What the frame publishes to the modules below it: the debug pause, the
// pad pointers, and the build stamp with its date and time; and the frame
// bracket around every frame, the loading screen's as well.
#include "vx2api/vxcore/vxtypes.h"

struct VxPad;

extern u32 g_debugPause;
extern VxPad* g_padPointers[2];       // entry 0 the player's; the passes' "pads"
// The build's date and time texts: the build stamp shows them, and the
// memory-watch report is named by them.
#define SHELL_BUILD_DATE "May 30 2007"
#define SHELL_BUILD_TIME "18:27:39"
extern const char* const g_buildStamp;

// Frame bracket through the engine's hooks; the end refreshes the frame time.
void ShellFrameBegin();
f32 ShellFrameEnd();
