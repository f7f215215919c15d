#pragma once
// Inside the window module: the window record and the calls the common code
// makes into the SDL backend. Not for callers outside platform/os.
#include <cstdint>

#include "platform/os/oswindow.h"

struct OsWindowBackendOps;

struct OsWindow {
    int classIndex;
    int visible;
    int minimized;
    int shownOnce;
    int width, height;
    int x, y;          // top-left corner of the frame, as last placed
    void* sdlWindow;   // SDL_Window* for the sdl backend
    uint32_t sdlId;
    const OsWindowBackendOps* backend;  // the table the window was made with
};

// The window module's backends, one table of operations each (the model of
// the input stand-in's dinput_backend.h). A window keeps the table it was
// made with, so a test that switches backends never hands an SDL window to
// the headless calls.
struct OsWindowBackendOps {
    int (*init)();                                  // 1 once the backend can make windows
    int (*create)(OsWindow* window, const char* caption);
    void (*destroy)(OsWindow* window);
    void (*show)(OsWindow* window, int showCommand);
    void (*raise)(OsWindow* window);
    void (*place)(OsWindow* window, int x, int y, int width, int height);
    void (*pollEvents)();                           // turns pending events into queued messages
    void (*cursorShow)(int show);
    void (*cursorWarp)(OsWindow* window, int x, int y);
    // -1 when the backend shows no box (the preset answers are used).
    int (*messageBox)(OsWindow* owner, const char* text, const char* caption, uint32_t flags);
    int (*screenSaverActive)(int remembered);
    void (*screenSaverSet)(int active);
};

extern const OsWindowBackendOps OsWindowHeadlessOps;
extern const OsWindowBackendOps OsWindowSdlOps;
// The table of the backend in use (OsBackendGet).
const OsWindowBackendOps* OsWindowBackend();

namespace osw {

// The common side, for the backend.
OsWindow* FindBySdlId(uint32_t id);
OsWindow* FirstWindow();

}  // namespace osw
