// The sdl backend of the window module.
//
// SDL events become the messages the desktop would have sent: focus changes
// are WM_ACTIVATE, a resize is WM_SIZE, the close button (and SDL's quit, which
// also comes from SIGINT and SIGTERM) is WM_CLOSE, the mouse entering is
// WM_SETCURSOR, motion is WM_MOUSEMOVE in client pixels, joystick and
// controller arrivals are WM_DEVICECHANGE. Keys carry the set-1 scan code and
// the extended flag in lparam; while Alt is held, and for F10, they arrive
// as WM_SYSKEYDOWN / WM_SYSKEYUP, so the system-menu keys stay apart.
//
// Start-up takes a real video driver. SDL's offscreen and dummy drivers show
// nothing, so they are taken only when SDL_VIDEODRIVER names them; without a
// display the start-up fails with one line saying what was tried and how to
// run headless.
#include <SDL.h>

#include <array>
#include <cstdio>
#include <string>

#include "platform/os/oswindow_backend.h"
#include "platform/os/ossystem.h"

namespace {

// SDL scan codes (USB usages) to key codes: the set-1 scan code, bit 7 for
// the E0 keys. Window messages and the keyboard device both read keys here,
// so a key means the same in a key message and in the keyboard state.
struct KeyPair {
    SDL_Scancode sdl;
    uint8_t key;
};

const KeyPair kKeys[] = {
    {SDL_SCANCODE_ESCAPE, 0x01}, {SDL_SCANCODE_1, 0x02}, {SDL_SCANCODE_2, 0x03},
    {SDL_SCANCODE_3, 0x04}, {SDL_SCANCODE_4, 0x05}, {SDL_SCANCODE_5, 0x06},
    {SDL_SCANCODE_6, 0x07}, {SDL_SCANCODE_7, 0x08}, {SDL_SCANCODE_8, 0x09},
    {SDL_SCANCODE_9, 0x0A}, {SDL_SCANCODE_0, 0x0B}, {SDL_SCANCODE_MINUS, 0x0C},
    {SDL_SCANCODE_EQUALS, 0x0D}, {SDL_SCANCODE_BACKSPACE, 0x0E}, {SDL_SCANCODE_TAB, 0x0F},
    {SDL_SCANCODE_Q, 0x10}, {SDL_SCANCODE_W, 0x11}, {SDL_SCANCODE_E, 0x12},
    {SDL_SCANCODE_R, 0x13}, {SDL_SCANCODE_T, 0x14}, {SDL_SCANCODE_Y, 0x15},
    {SDL_SCANCODE_U, 0x16}, {SDL_SCANCODE_I, 0x17}, {SDL_SCANCODE_O, 0x18},
    {SDL_SCANCODE_P, 0x19}, {SDL_SCANCODE_LEFTBRACKET, 0x1A},
    {SDL_SCANCODE_RIGHTBRACKET, 0x1B}, {SDL_SCANCODE_RETURN, 0x1C},
    {SDL_SCANCODE_LCTRL, 0x1D}, {SDL_SCANCODE_A, 0x1E}, {SDL_SCANCODE_S, 0x1F},
    {SDL_SCANCODE_D, 0x20}, {SDL_SCANCODE_F, 0x21}, {SDL_SCANCODE_G, 0x22},
    {SDL_SCANCODE_H, 0x23}, {SDL_SCANCODE_J, 0x24}, {SDL_SCANCODE_K, 0x25},
    {SDL_SCANCODE_L, 0x26}, {SDL_SCANCODE_SEMICOLON, 0x27},
    {SDL_SCANCODE_APOSTROPHE, 0x28}, {SDL_SCANCODE_GRAVE, 0x29},
    {SDL_SCANCODE_LSHIFT, 0x2A}, {SDL_SCANCODE_BACKSLASH, 0x2B},
    {SDL_SCANCODE_NONUSHASH, 0x2B}, {SDL_SCANCODE_Z, 0x2C}, {SDL_SCANCODE_X, 0x2D},
    {SDL_SCANCODE_C, 0x2E}, {SDL_SCANCODE_V, 0x2F}, {SDL_SCANCODE_B, 0x30},
    {SDL_SCANCODE_N, 0x31}, {SDL_SCANCODE_M, 0x32}, {SDL_SCANCODE_COMMA, 0x33},
    {SDL_SCANCODE_PERIOD, 0x34}, {SDL_SCANCODE_SLASH, 0x35}, {SDL_SCANCODE_RSHIFT, 0x36},
    {SDL_SCANCODE_KP_MULTIPLY, 0x37}, {SDL_SCANCODE_LALT, 0x38}, {SDL_SCANCODE_SPACE, 0x39},
    {SDL_SCANCODE_CAPSLOCK, 0x3A}, {SDL_SCANCODE_F1, 0x3B}, {SDL_SCANCODE_F2, 0x3C},
    {SDL_SCANCODE_F3, 0x3D}, {SDL_SCANCODE_F4, 0x3E}, {SDL_SCANCODE_F5, 0x3F},
    {SDL_SCANCODE_F6, 0x40}, {SDL_SCANCODE_F7, 0x41}, {SDL_SCANCODE_F8, 0x42},
    {SDL_SCANCODE_F9, 0x43}, {SDL_SCANCODE_F10, 0x44}, {SDL_SCANCODE_NUMLOCKCLEAR, 0x45},
    {SDL_SCANCODE_SCROLLLOCK, 0x46}, {SDL_SCANCODE_KP_7, 0x47}, {SDL_SCANCODE_KP_8, 0x48},
    {SDL_SCANCODE_KP_9, 0x49}, {SDL_SCANCODE_KP_MINUS, 0x4A}, {SDL_SCANCODE_KP_4, 0x4B},
    {SDL_SCANCODE_KP_5, 0x4C}, {SDL_SCANCODE_KP_6, 0x4D}, {SDL_SCANCODE_KP_PLUS, 0x4E},
    {SDL_SCANCODE_KP_1, 0x4F}, {SDL_SCANCODE_KP_2, 0x50}, {SDL_SCANCODE_KP_3, 0x51},
    {SDL_SCANCODE_KP_0, 0x52}, {SDL_SCANCODE_KP_PERIOD, 0x53},
    {SDL_SCANCODE_NONUSBACKSLASH, 0x56}, {SDL_SCANCODE_F11, 0x57}, {SDL_SCANCODE_F12, 0x58},
    {SDL_SCANCODE_F13, 0x64}, {SDL_SCANCODE_F14, 0x65}, {SDL_SCANCODE_F15, 0x66},
    {SDL_SCANCODE_KP_ENTER, 0x9C}, {SDL_SCANCODE_RCTRL, 0x9D},
    {SDL_SCANCODE_KP_DIVIDE, 0xB5}, {SDL_SCANCODE_PRINTSCREEN, 0xB7},
    {SDL_SCANCODE_RALT, 0xB8}, {SDL_SCANCODE_PAUSE, 0xC5},
    {SDL_SCANCODE_HOME, 0xC7}, {SDL_SCANCODE_UP, 0xC8},
    {SDL_SCANCODE_PAGEUP, 0xC9}, {SDL_SCANCODE_LEFT, 0xCB},
    {SDL_SCANCODE_RIGHT, 0xCD}, {SDL_SCANCODE_END, 0xCF},
    {SDL_SCANCODE_DOWN, 0xD0}, {SDL_SCANCODE_PAGEDOWN, 0xD1},
    {SDL_SCANCODE_INSERT, 0xD2}, {SDL_SCANCODE_DELETE, 0xD3},
    {SDL_SCANCODE_LGUI, 0xDB}, {SDL_SCANCODE_RGUI, 0xDC},
    {SDL_SCANCODE_APPLICATION, 0xDD},
};

const std::array<uint8_t, SDL_NUM_SCANCODES>& KeyTable() {
    static const std::array<uint8_t, SDL_NUM_SCANCODES> table = [] {
        std::array<uint8_t, SDL_NUM_SCANCODES> t{};
        for (const KeyPair& k : kKeys) t[k.sdl] = k.key;
        return t;
    }();
    return table;
}

int g_sdlUp;
int g_screenSaverActive = 1;  // before SDL video is up

void PostKey(const SDL_KeyboardEvent& k) {
    OsWindow* w = osw::FindBySdlId(k.windowID);
    if (!w) w = osw::FirstWindow();
    if (!w) return;
    uint32_t code = OsSdlScancodeToKey(k.keysym.scancode);
    if (!code) return;
    int up = k.type == SDL_KEYUP;
    bool sys = (k.keysym.mod & KMOD_ALT) != 0 || k.keysym.scancode == SDL_SCANCODE_F10 ||
               k.keysym.scancode == SDL_SCANCODE_LALT || k.keysym.scancode == SDL_SCANCODE_RALT;
    uint32_t msg = sys ? (up ? OS_WM_SYSKEYUP : OS_WM_SYSKEYDOWN) : (up ? OS_WM_KEYUP : OS_WM_KEYDOWN);
    OsPostMessage(w, msg, 0, OsKeyLParam(code & 0x7F, (code & 0x80) != 0, up));
}

void PostWindowEvent(const SDL_WindowEvent& e) {
    OsWindow* w = osw::FindBySdlId(e.windowID);
    if (!w) return;
    switch (e.event) {
    case SDL_WINDOWEVENT_FOCUS_GAINED: OsPostMessage(w, OS_WM_ACTIVATE, OS_WA_ACTIVE, 0); break;
    case SDL_WINDOWEVENT_FOCUS_LOST: OsPostMessage(w, OS_WM_ACTIVATE, OS_WA_INACTIVE, 0); break;
    case SDL_WINDOWEVENT_SIZE_CHANGED:
        OsPostMessage(w, OS_WM_SIZE, 0,
                      (intptr_t)(((uint32_t)(e.data2 & 0xFFFF) << 16) | (uint32_t)(e.data1 & 0xFFFF)));
        break;
    case SDL_WINDOWEVENT_ENTER: OsPostMessage(w, OS_WM_SETCURSOR, 0, 0); break;
    case SDL_WINDOWEVENT_CLOSE: OsPostMessage(w, OS_WM_CLOSE, 0, 0); break;
    case SDL_WINDOWEVENT_MINIMIZED: w->minimized = 1; break;
    case SDL_WINDOWEVENT_RESTORED: w->minimized = 0; break;
    default: break;
    }
}

}  // namespace

const char* OsWindowVideoDriver() {
    if (OsBackendGet() == OS_BACKEND_HEADLESS) return "headless";
    const char* d = SDL_WasInit(SDL_INIT_VIDEO) ? SDL_GetCurrentVideoDriver() : nullptr;
    return d ? d : "";
}

uint32_t OsSdlScancodeToKey(int sdlScancode) {
    if (sdlScancode < 0 || sdlScancode >= SDL_NUM_SCANCODES) return 0;
    return KeyTable()[(size_t)sdlScancode];
}

namespace {

bool StandIn(const char* driver) {
    return driver && (SDL_strcasecmp(driver, "offscreen") == 0 || SDL_strcasecmp(driver, "dummy") == 0);
}

// One line that says what was tried and how to run without a display.
void ReportNoDisplay(const char* why) {
    std::string tried;
    for (int i = 0; i < SDL_GetNumVideoDrivers(); ++i) {
        const char* d = SDL_GetVideoDriver(i);
        if (!d || StandIn(d)) continue;
        if (!tried.empty()) tried += ", ";
        tried += d;
    }
    std::fprintf(stderr,
                 "brindlemark: no display could be opened (video drivers tried: %s; %s). "
                 "To run without a window, set BRINDLEMARK_BACKEND=headless or SDL_VIDEODRIVER=offscreen.\n",
                 tried.empty() ? "none" : tried.c_str(), why);
}

int SdlInit() {
    if (g_sdlUp) return 1;
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        ReportNoDisplay(SDL_GetError());
        return 0;
    }
    // SDL falls back to its stand-in drivers when no display answers; they
    // show nothing, so they are used only when asked for by name.
    const char* used = SDL_GetCurrentVideoDriver();
    const char* asked = SDL_getenv("SDL_VIDEODRIVER");
    if (StandIn(used) && !(asked && SDL_strcasecmp(asked, used) == 0)) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        ReportNoDisplay("only a stand-in driver started");
        return 0;
    }
    g_sdlUp = 1;
    if (g_screenSaverActive) SDL_EnableScreenSaver(); else SDL_DisableScreenSaver();
    return 1;
}

int SdlCreate(OsWindow* window, const char* caption) {
    if (!SdlInit()) return 0;
    SDL_Window* s = SDL_CreateWindow(caption, SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED,
                                     window->width, window->height,
                                     SDL_WINDOW_HIDDEN | SDL_WINDOW_OPENGL);
    if (!s) {
        // No OpenGL (a dummy driver): a plain window is enough for the messages.
        s = SDL_CreateWindow(caption, SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED,
                             window->width, window->height, SDL_WINDOW_HIDDEN);
    }
    if (!s) {
        std::fprintf(stderr, "SDL window: %s\n", SDL_GetError());
        return 0;
    }
    window->sdlWindow = s;
    window->sdlId = SDL_GetWindowID(s);
    return 1;
}

void SdlDestroy(OsWindow* window) {
    SDL_DestroyWindow(static_cast<SDL_Window*>(window->sdlWindow));
    window->sdlWindow = nullptr;
}

void SdlShow(OsWindow* window, int showCommand) {
    SDL_Window* s = static_cast<SDL_Window*>(window->sdlWindow);
    switch (showCommand) {
    case OS_SW_HIDE: SDL_HideWindow(s); break;
    case OS_SW_SHOWMINIMIZED: SDL_ShowWindow(s); SDL_MinimizeWindow(s); break;
    case OS_SW_RESTORE: SDL_RestoreWindow(s); SDL_ShowWindow(s); break;
    default: SDL_ShowWindow(s); break;
    }
}

void SdlRaise(OsWindow* window) {
    SDL_Window* s = static_cast<SDL_Window*>(window->sdlWindow);
    SDL_RaiseWindow(s);
}

void SdlPlace(OsWindow* window, int x, int y, int width, int height) {
    SDL_Window* s = static_cast<SDL_Window*>(window->sdlWindow);
    SDL_SetWindowSize(s, width, height);
    // SDL places the client area; the frame's corner is asked for.
    int top = 0, left = 0;
    if (SDL_GetWindowBordersSize(s, &top, &left, nullptr, nullptr) != 0) top = left = 0;
    SDL_SetWindowPosition(s, x + left, y + top);
}

void SdlPollEvents() {
    if (!g_sdlUp) return;
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        switch (e.type) {
        case SDL_QUIT:
            if (OsWindow* w = osw::FirstWindow()) OsPostMessage(w, OS_WM_CLOSE, 0, 0);
            break;
        case SDL_WINDOWEVENT: PostWindowEvent(e.window); break;
        case SDL_KEYDOWN:
        case SDL_KEYUP: PostKey(e.key); break;
        case SDL_MOUSEMOTION:
            if (OsWindow* w = osw::FindBySdlId(e.motion.windowID))
                OsPostMessage(w, OS_WM_MOUSEMOVE, 0,
                              (intptr_t)(((uint32_t)(e.motion.y & 0xFFFF) << 16) |
                                         (uint32_t)(e.motion.x & 0xFFFF)));
            break;
        case SDL_JOYDEVICEADDED:
        case SDL_CONTROLLERDEVICEADDED:
            if (OsWindow* w = osw::FirstWindow()) OsPostMessage(w, OS_WM_DEVICECHANGE, OS_DBT_DEVICEARRIVAL, 0);
            break;
        case SDL_JOYDEVICEREMOVED:
        case SDL_CONTROLLERDEVICEREMOVED:
            if (OsWindow* w = osw::FirstWindow()) OsPostMessage(w, OS_WM_DEVICECHANGE, OS_DBT_DEVNODES_CHANGED, 0);
            break;
        default: break;
        }
    }
}

void SdlCursorShow(int show) {
    if (g_sdlUp) SDL_ShowCursor(show ? SDL_ENABLE : SDL_DISABLE);
}

void SdlCursorWarp(OsWindow* window, int x, int y) {
    SDL_WarpMouseInWindow(static_cast<SDL_Window*>(window->sdlWindow), x, y);
}

int SdlMessageBox(OsWindow* owner, const char* text, const char* caption, uint32_t flags) {
    SDL_MessageBoxButtonData buttons[3];
    int count;
    if ((flags & 0xF) == OS_MB_ABORTRETRYIGNORE) {
        buttons[0] = {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT, OS_IDABORT, "Abort"};
        buttons[1] = {0, OS_IDRETRY, "Retry"};
        buttons[2] = {0, OS_IDIGNORE, "Ignore"};
        count = 3;
    } else {
        buttons[0] = {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT | SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT,
                      OS_IDOK, "OK"};
        count = 1;
    }
    SDL_MessageBoxData data{};
    data.flags = (flags & 0xF0) == OS_MB_ICONEXCLAMATION ? SDL_MESSAGEBOX_WARNING
                 : (flags & 0xF0) == OS_MB_ICONERROR     ? SDL_MESSAGEBOX_ERROR
                                                         : SDL_MESSAGEBOX_INFORMATION;
    data.window = owner ? static_cast<SDL_Window*>(owner->sdlWindow) : nullptr;
    data.title = caption;
    data.message = text;
    data.numbuttons = count;
    data.buttons = buttons;
    int chosen = -1;
    if (SDL_ShowMessageBox(&data, &chosen) != 0 || chosen < 0) return -1;
    return chosen;
}

int SdlScreenSaverActive(int) { return g_sdlUp ? (SDL_IsScreenSaverEnabled() ? 1 : 0) : g_screenSaverActive; }

void SdlScreenSaverSet(int active) {
    g_screenSaverActive = active;
    if (!g_sdlUp) return;
    if (active) SDL_EnableScreenSaver(); else SDL_DisableScreenSaver();
}

}  // namespace

const OsWindowBackendOps OsWindowSdlOps = {
    SdlInit,        SdlCreate,    SdlDestroy,          SdlShow,         SdlRaise,
    SdlPlace,       SdlPollEvents, SdlCursorShow,      SdlCursorWarp,   SdlMessageBox,
    SdlScreenSaverActive, SdlScreenSaverSet,
};
