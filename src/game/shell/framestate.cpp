// framestate: the frame's words that the modules below the frame read (the
// debug pause, the pad pointers) and the build stamp; gameframe.cpp sets
// them each frame. And the frame bracket through the engine's hooks.
#include "game/shell/framestate.h"

#include "game/shell/enginehooks.h"
#include "game/shell/gametime.h"

u32 g_debugPause = 0;
VxPad* g_padPointers[2] = {nullptr, nullptr};
const char* const g_buildStamp = "Build on " SHELL_BUILD_DATE " at " SHELL_BUILD_TIME;

void ShellFrameBegin() {
    if (g_shellEngine.frameBegin) g_shellEngine.frameBegin();
}

f32 ShellFrameEnd() {
    GameFrameTime = g_shellEngine.frameEnd ? g_shellEngine.frameEnd() : 0.0f;
    SeekConstantsUpdate();
    return GameFrameTime;
}
