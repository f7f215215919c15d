#pragma once
// Inside the window module: the window record and the calls the common code
// makes into the SDL backend. Not for callers outside platform/os.
#include <cstdint>

#include "platform/os/oswindow.h"

struct OsWindow {
    int classIndex;
    int visible;
    int minimized;
    int shownOnce;
    int width, height;
    int x, y;          // top-left corner of the frame, as last placed
    void* sdlWindow;   // SDL_Window* for the sdl backend
    uint32_t sdlId;
};

namespace osw {

// The sdl backend. Init returns 1 once SDL video is up.
int SdlInit();
int SdlCreate(OsWindow* window, const char* caption);
void SdlDestroy(OsWindow* window);
void SdlShow(OsWindow* window, int showCommand);
void SdlRaise(OsWindow* window);
void SdlPlace(OsWindow* window, int x, int y, int width, int height);
// Turns pending SDL events into queued messages.
void SdlPollEvents();
void SdlCursorShow(int show);
void SdlCursorWarp(OsWindow* window, int x, int y);
// -1 when SDL cannot show the box.
int SdlMessageBox(OsWindow* owner, const char* text, const char* caption, uint32_t flags);
int SdlScreenSaverActive();
void SdlScreenSaverSet(int active);

// The common side, for the backend.
OsWindow* FindBySdlId(uint32_t id);
OsWindow* FirstWindow();

}  // namespace osw
