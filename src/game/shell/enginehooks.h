#pragma once
// The engine frame bracket, the PC start-up and the movie player, as the
// shell calls them; filled by the program before GameMain.
//
// A null entry means the service is absent, and every caller does what the
// game does without it. How a folder fills its table: see shellhooks.h.
#include "vx2api/vxcore/vxtypes.h"
#include "vx2api/vxmath/vxmathtypes.h"

// Engine frame bracket, PC start-up and the movie player: filled when the
// engine's frame bracket and the PC initialisation are linked in.
struct ShellEngineHooks {
    void (*frameBegin)();  // VxFrameBegin
    f32 (*frameEnd)();  // the frame time in seconds; VxFrameEnd
    // The PC start-up: heap cursor and end addresses, 0, then the tag list
    // (tag, values...) ended by tag 0; pointers are passed as pointers.
    int (*pcInit)(u8** cursor, u8** end, u32 further, ...);  // VxPcInit
    // The input layer's set-up step that takes the heap cursor and end.
    void (*inputSetup)(u8** cursor, u8* end);
    void (*selectHiresPak)();  // VxPcSelectHiresPak
    void (*selectMainPak)();  // VxPcSelectMainPak
    // The movie player: tag list (2 name, 3, 14 volume address, 4 mode,
    // 7 frame callback, 9, end tag 1).
    int (*moviePlay)(u32 tag, ...);  // MoviePlay
    u32 (*movieVolume)();  // the PC settings' movie volume
    void (*keyboardClearEdges)();  // VxKeyboardClearEdges
    f32 (*displayAspect)();  // the display's width over its height; VxPcGetAspectRatio
};

extern ShellEngineHooks g_shellEngine;

// Fills the table (null clears it).
void ShellSetEngineHooks(const ShellEngineHooks* hooks);
