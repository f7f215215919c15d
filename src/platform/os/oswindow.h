#pragma once
// The window, its message queue, the cursor and message boxes.
//
// Callers see one model whatever the backend: a window class names a window
// procedure, windows of that class get their messages through it, and the
// thread's queue is emptied by OsPeekMessage / OsDispatchMessage. Message,
// show-command and box codes keep the values stored settings and callers
// expect from the desktop they were written for.
//
// Backends, chosen by BRINDLEMARK_BACKEND (headless or sdl; sdl by default):
// - headless: nothing is drawn; tests post messages or use the injectors
//   below; boxes answer a preset button and keep their text for tests;
//   BRINDLEMARK_HEADLESS_FRAMES=N queues a close after N pumps.
// - sdl: an SDL2 window; SDL events become the same messages.
#include <cstddef>
#include <cstdint>

// The backend getter moved to the host system header; it is included here
// so that includers of this header that ask for the backend keep compiling.
#include "platform/os/ossystem.h"

struct OsWindow;  // opaque


// Message codes.
constexpr uint32_t OS_WM_DESTROY = 0x0002;
constexpr uint32_t OS_WM_SIZE = 0x0005;
constexpr uint32_t OS_WM_ACTIVATE = 0x0006;
constexpr uint32_t OS_WM_CLOSE = 0x0010;
constexpr uint32_t OS_WM_QUIT = 0x0012;
constexpr uint32_t OS_WM_SETCURSOR = 0x0020;
constexpr uint32_t OS_WM_KEYDOWN = 0x0100;
constexpr uint32_t OS_WM_KEYUP = 0x0101;
constexpr uint32_t OS_WM_SYSKEYDOWN = 0x0104;
constexpr uint32_t OS_WM_SYSKEYUP = 0x0105;
constexpr uint32_t OS_WM_MOUSEMOVE = 0x0200;
constexpr uint32_t OS_WM_DEVICECHANGE = 0x0219;

// WM_ACTIVATE states (low word of wparam).
constexpr uintptr_t OS_WA_INACTIVE = 0;
constexpr uintptr_t OS_WA_ACTIVE = 1;
// WM_DEVICECHANGE events (wparam).
constexpr uintptr_t OS_DBT_DEVNODES_CHANGED = 0x0007;
constexpr uintptr_t OS_DBT_DEVICEARRIVAL = 0x8000;
constexpr uintptr_t OS_DBT_DEVICEREMOVECOMPLETE = 0x8004;

// Key message lparam: repeat count in bits 0..15, the set-1 scan code in bits
// 16..23, the extended-key flag in bit 24, previous state in bit 30 and the
// transition in bit 31 (set on key up).
constexpr uint32_t OS_KEY_EXTENDED = 0x100;  // in the codes the injector takes
intptr_t OsKeyLParam(uint32_t scanCode, int extended, int up);
// The key code of an SDL scan code: the set-1 scan code with bit 7 set for the
// extended keys (0x9D right Control, 0xCF End), the numbers the keyboard
// state is indexed by. 0 for a key without one.
uint32_t OsSdlScancodeToKey(int sdlScancode);
// The video driver in use: "headless", SDL's driver name, or "" before start-up.
const char* OsWindowVideoDriver();

// Show commands.
constexpr int OS_SW_HIDE = 0;
constexpr int OS_SW_SHOWNORMAL = 1;
constexpr int OS_SW_SHOWMINIMIZED = 2;
constexpr int OS_SW_SHOW = 5;
constexpr int OS_SW_RESTORE = 9;

struct OsMsg {
    OsWindow* window;  // null for thread messages such as WM_QUIT
    uint32_t message;
    uintptr_t wparam;
    intptr_t lparam;
    uint32_t time;     // OsTickCount when posted
};

typedef intptr_t (*OsWindowProc)(OsWindow* window, uint32_t message, uintptr_t wparam,
                                 intptr_t lparam);

// Starts the backend's display: 1, or 0 when none could be opened, which
// the backend has said in a line of its own.
int OsDisplayOpen();
// Returns 1, or 0 for a missing name, a full class table or a backend that
// cannot start (no display).
int OsWindowClassRegister(const char* className, OsWindowProc proc);
void OsWindowClassUnregisterAll();  // tests and shutdown
// A window whose client area is width x height. Null when the class is
// unknown or the backend refuses. Starts hidden.
OsWindow* OsWindowCreate(const char* className, const char* caption, int width, int height);
// Sends WM_DESTROY to the procedure, then frees the window.
void OsWindowDestroy(OsWindow* window);
int OsWindowIsValid(const OsWindow* window);
// Shows, hides, minimises or restores; a window shown for the first time gets
// WM_SIZE and WM_ACTIVATE like on the desktop.
void OsWindowShow(OsWindow* window, int showCommand);
void OsWindowUpdate(OsWindow* window);
void OsWindowToForeground(OsWindow* window);
int OsWindowIsMinimized(const OsWindow* window);
int OsWindowIsVisible(const OsWindow* window);
void OsWindowGetClientSize(const OsWindow* window, int* width, int* height);
// Moves the window's top-left corner, frame included, to x, y on the screen
// and makes its client area width x height. A new client size reaches the
// procedure as WM_SIZE before this returns, as on the desktop. Returns 0 for
// a bad window or a size below 1.
int OsWindowPlace(OsWindow* window, int x, int y, int width, int height);
// The position last given to OsWindowPlace (0, 0 for a new window).
void OsWindowGetPosition(const OsWindow* window, int* x, int* y);
// The SDL window behind a window of the sdl backend (null when headless), for
// the device layer.
void* OsWindowNativeHandle(const OsWindow* window);

// Calls the window's procedure at once and returns its result.
intptr_t OsSendMessage(OsWindow* window, uint32_t message, uintptr_t wparam, intptr_t lparam);
// Queues a message; safe from any thread. Returns 0 when the queue is full.
int OsPostMessage(OsWindow* window, uint32_t message, uintptr_t wparam, intptr_t lparam);
void OsPostQuitMessage(int exitCode);
// Takes the next message without waiting. The backend's pending events are
// turned into messages first. Returns 0 when the queue is empty.
int OsPeekMessage(OsMsg* out);
void OsTranslateMessage(const OsMsg* msg);
// Runs the window's procedure for a window message; thread messages return 0.
intptr_t OsDispatchMessage(const OsMsg* msg);
// What the desktop does with a message nobody handled: WM_CLOSE destroys the
// window, everything else is ignored.
intptr_t OsDefWindowProc(OsWindow* window, uint32_t message, uintptr_t wparam, intptr_t lparam);
void OsMessageQueueClear();  // tests
size_t OsMessageQueueCount();

// Injectors for the headless backend (tests); they post what the desktop
// would. Key codes are set-1 scan codes, OS_KEY_EXTENDED for the E0 keys.
void OsHeadlessInjectKey(OsWindow* window, uint32_t code, int down);
void OsHeadlessInjectMouseMove(OsWindow* window, int x, int y);
void OsHeadlessInjectActivate(OsWindow* window, int active);
void OsHeadlessInjectSize(OsWindow* window, int width, int height);
void OsHeadlessInjectDeviceChange(OsWindow* window, uintptr_t event);
// Pumps that found the queue empty since the last window was created.
int OsHeadlessPumpCount();
// The headless window closes itself after BRINDLEMARK_HEADLESS_FRAMES pumps;
// a program that counts the frames itself and ends its run on its own turns
// that off (0) for the windows made after; -1 gives the setting back.
void OsHeadlessPumpLimitSet(int pumps);

// Cursor.
struct OsCursor;
OsCursor* OsCursorLoadArrow();
void OsCursorSet(OsCursor* cursor);          // null hides the window cursor
int OsCursorIsShown();
// Moves the cursor to a position in the window's client area.
void OsCursorSetPosition(OsWindow* window, int x, int y);
void OsCursorGetPosition(int* x, int* y);    // last position set or seen

// Message boxes: flags and answers.
constexpr uint32_t OS_MB_OK = 0x00;
constexpr uint32_t OS_MB_ABORTRETRYIGNORE = 0x02;
constexpr uint32_t OS_MB_ICONERROR = 0x10;
constexpr uint32_t OS_MB_ICONEXCLAMATION = 0x30;
constexpr int OS_IDOK = 1;
constexpr int OS_IDABORT = 3;
constexpr int OS_IDRETRY = 4;
constexpr int OS_IDIGNORE = 5;

// Shows a modal box and returns the button chosen. Headless: the next preset
// answer, else the first button; the box is also written to standard error.
// A box the real backend cannot show falls back to the same answer.
int OsMessageBox(OsWindow* owner, const char* text, const char* caption, uint32_t flags);
// Headless answers, used first in first out.
void OsMessageBoxPresetAnswer(int answer);
void OsMessageBoxClearPresets();
// The boxes shown so far (the last OS_MESSAGE_BOX_KEPT), oldest first.
constexpr int OS_MESSAGE_BOX_KEPT = 16;
int OsMessageBoxCount();
const char* OsMessageBoxText(int index);
const char* OsMessageBoxCaption(int index);
uint32_t OsMessageBoxFlags(int index);
void OsMessageBoxClearLog();
