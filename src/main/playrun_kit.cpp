// The program's start-up with a watch after each frame (playrun_kit.h).
#include "main/playrun_kit.h"

#include <cstdlib>
#include <string>
#include <vector>

#include "game/shell/enginehooks.h"
#include "game/shell/gamemain.h"
#include "main/charglue.h"
#include "main/gameglue.h"
#include "pc/pcapi.h"
#include "platform/os/ossystem.h"
#include "platform/os/oswindow.h"

namespace {

// The frame-end hook that was in place before the watch, kept so that WatchedFrameEnd can still
// call it.
f32 (*g_frameEnd)();
void (*g_watch)();

// Stands in for the saved hook and hands its result back, or 0 where there was none.
f32 WatchedFrameEnd() {
    if (g_watch) g_watch();
    return g_frameEnd ? g_frameEnd() : 0.0f;
}

}  // namespace

int PlayRunMain(int argc, char** argv, void (*watch)(), void (*atEnd)()) {
    return PlayRunMainWithSetup(argc, argv, nullptr, watch, atEnd);
}

int PlayRunMainWithSetup(int argc, char** argv, void (*setup)(), void (*watch)(), void (*atEnd)()) {
    if (!OsEnvironmentCheck()) return 1;
    std::vector<GameGlueScriptedKey> keys;
    // A key list the parser refuses ends the run with 1 before any hook is set.
    if (!GameGlueParseKeys(std::getenv("BRINDLEMARK_HEADLESS_KEYS"), &keys)) return 1;
    // Static and built before atEnd is registered, so the buffer is still there when atEnd runs.
    static std::string line;
    for (int i = 1; i < argc; ++i) {
        if (i > 1) line += ' ';
        line += argv[i];
    }
    GameGlueSetEngineHooks();
    GameGlueInstall();
    CharGlueInstall();
    // Copied after the glue calls, so that only frameEnd differs from what they set.
    ShellEngineHooks e = g_shellEngine;
    g_frameEnd = e.frameEnd;
    g_watch = watch;
    e.frameEnd = WatchedFrameEnd;
    ShellSetEngineHooks(&e);
    if (setup) setup();
    if (atEnd) std::atexit(atEnd);
    return VxPcWinMain(nullptr, line.data(), OS_SW_SHOWNORMAL, GameMain);
}
