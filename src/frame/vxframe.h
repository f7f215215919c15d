#pragma once
// The engine's frame bracket: every frame loop of the game runs its frame
// between VxFrameBegin and VxFrameEnd (see vxframe.cpp), and the system
// message screen that the frame end can show.
#include "vx2api/vxcore/vxtypes.h"

constexpr f32 VX_FRAME_TIME_MAX = 0.1f;          // the stored frame time is clamped to this
constexpr u32 VX_FRAME_INACTIVE_SLEEP_MS = 10;   // a step of the wait for the window to be active
constexpr u32 VX_FRAME_NO_FOCUS_SLEEP_MS = 1;    // the yield of a window that runs without focus
constexpr f32 VX_SYS_MESSAGE_SECONDS = 5.0f;     // the message screen's longest showing
constexpr u32 VX_SYS_MESSAGE_SIZE = 1024;        // bytes of the message buffer

void VxFrameBegin();
// Finishes, presents and measures the frame; returns its time in seconds.
f32 VxFrameEnd();

// System messages: lines separated by NUL bytes. Nothing in the PC program
// posts one; VxSysMessageSet is the way in for whoever does.
void VxSysMessageSet(const char* lines, u32 length);  // cut to the buffer, 0 when too long
const char* VxSysMessageLine(int n);                  // the n-th line; the start for n below 1
u32 VxSysMessageLength();
void VxSysMessageClear();
// Runs frames of its own showing the lines centred on a cleared screen for
// up to five seconds, or until a button of the primary pad is pressed. Does
// nothing while it already runs.
void VxShowSystemMessage();
