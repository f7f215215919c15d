// Windows and the message queue.
//
// One queue serves the process (the program has one thread with windows);
// posting takes a lock so other threads may post. A window class is a name
// and a procedure, kept in a table of OS_WINDOW_CLASSES entries; windows are
// kept in a list so that stale pointers are refused instead of followed.
// The queue holds at most kQueueLimit messages: beyond that a post fails, as
// on the desktop, rather than growing without bound.
//
// Pumps: every OsPeekMessage that finds the queue empty ends one pump. The
// headless backend counts them and, when BRINDLEMARK_HEADLESS_FRAMES=N was
// set at window creation, posts WM_CLOSE to the first window after N pumps.
//
// Message boxes go through OsMessageBox. Headless boxes answer from a queue
// of preset answers, else the first button; either way the text is kept for
// tests and written to standard error, so an unattended run still says what
// stopped it.
#include "platform/os/oswindow.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <mutex>
#include <string>
#include <vector>

#include "platform/os/ossystem.h"
#include "platform/os/osthread.h"
#include "platform/os/ossystem.h"
#include "platform/os/oswindow_backend.h"

namespace {

// A ninth registration fails until OsWindowClassUnregisterAll empties the table.
constexpr int kWindowClasses = 8;
constexpr size_t kQueueLimit = 10000;
// Counts the terminator, so the longest class name has 255 characters.
constexpr int kClassNameSize = 256;

struct WindowClass {
    char name[kClassNameSize];
    OsWindowProc proc;
};

WindowClass g_classes[kWindowClasses];
// Entries below this count are in use. Windows refer to their class by index, so the count may
// drop to 0 only when no window is left.
int g_classCount;
// Kept in creation order. Unlike the queue it has no lock, so calls that read or change it belong
// on the one thread with windows.
std::vector<OsWindow*> g_windows;

std::mutex g_queueLock;
std::deque<OsMsg> g_queue;

// Empty peeks since the latest window was created.
int g_pumpCount;
int g_frameLimit;       // 0 = none
int g_pumpLimitSet = -1;  // -1: the setting's
// Set once the frame limit has posted its WM_CLOSE, so that later pumps do not post it again.
int g_closePosted;

int g_cursorShown = 1;
int g_cursorX, g_cursorY;
struct OsCursorStorage {
    int arrow;
} g_arrow = {1};

struct BoxRecord {
    std::string text;
    std::string caption;
    uint32_t flags;
};
// Guards both the preset answers and the kept boxes.
std::mutex g_boxLock;
std::deque<int> g_presets;
std::deque<BoxRecord> g_boxes;

bool Headless() { return OsBackendGet() == OS_BACKEND_HEADLESS; }

int FindClass(const char* name) {
    for (int i = 0; i < g_classCount; ++i)
        if (std::strcmp(g_classes[i].name, name) == 0) return i;
    return -1;
}

}  // namespace

struct OsCursor : OsCursorStorage {};


// Packs a key message's lparam: repeat count 1 in bit 0, scan code in bits 16 to 23, extended in
// bit 24, and bits 30 and 31 set on release. Extended code 0x4B going up gives 0xC14B0001. The
// cast through int32_t extends the sign, so a release is negative on 64-bit hosts too.
intptr_t OsKeyLParam(uint32_t scanCode, int extended, int up) {
    uint32_t l = 1u | ((scanCode & 0xFFu) << 16);
    if (extended) l |= 1u << 24;
    if (up) l |= (1u << 30) | (1u << 31);
    return (intptr_t)(int32_t)l;
}

int OsDisplayOpen() { return OsWindowBackend()->init(); }

int OsWindowClassRegister(const char* className, OsWindowProc proc) {
    if (!className || !className[0] || !proc) return 0;
    if (std::strlen(className) >= (size_t)kClassNameSize) return 0;
    if (FindClass(className) >= 0) return 0;  // the desktop refuses a second registration
    if (g_classCount >= kWindowClasses) return 0;
    // Checked last and before the table is touched, so a backend that will not start leaves no
    // half-made entry.
    if (!OsWindowBackend()->init()) return 0;
    WindowClass& c = g_classes[g_classCount++];
    std::snprintf(c.name, sizeof c.name, "%s", className);
    c.proc = proc;
    return 1;
}

// Destroys windows from the newest back, each call taking one off the list. This comes before the
// count is reset because OsWindowDestroy still sends WM_DESTROY through the class table.
void OsWindowClassUnregisterAll() {
    while (!g_windows.empty()) OsWindowDestroy(g_windows.back());
    g_classCount = 0;
}

OsWindow* OsWindowCreate(const char* className, const char* caption, int width, int height) {
    if (!className) return nullptr;
    int c = FindClass(className);
    if (c < 0 || width <= 0 || height <= 0) return nullptr;
    OsWindow* w = new OsWindow{};
    w->classIndex = c;
    w->width = width;
    w->height = height;
    // Remembered per window, so that later calls reach the backend that made it even when a test
    // has since forced another.
    w->backend = OsWindowBackend();
    if (!w->backend->create(w, caption ? caption : "")) {
        delete w;
        return nullptr;
    }
    // Listed only once the backend has succeeded. Until then OsSendMessage refuses the window, so
    // its procedure sees nothing from the creation itself.
    g_windows.push_back(w);
    g_pumpCount = 0;
    g_closePosted = 0;
    // The limit is read only here, so OsHeadlessPumpLimitSet acts on the next window created. A
    // set value of 0 also wins over the environment and means no limit.
    g_frameLimit = g_pumpLimitSet >= 0 ? g_pumpLimitSet : OsHeadlessFrameLimit();
    return w;
}

void OsHeadlessPumpLimitSet(int pumps) { g_pumpLimitSet = pumps < 0 ? -1 : pumps; }

// Compares addresses without following the pointer, which is why callers may pass one whose window
// is already gone.
int OsWindowIsValid(const OsWindow* window) {
    if (!window) return 0;
    for (OsWindow* w : g_windows)
        if (w == window) return 1;
    return 0;
}

void OsWindowDestroy(OsWindow* window) {
    if (!OsWindowIsValid(window)) return;
    // Sent while the window is still listed, since OsSendMessage refuses any other. The record is
    // then unlisted, its queued messages dropped, the backend told, and the memory freed last.
    OsSendMessage(window, OS_WM_DESTROY, 0, 0);
    for (size_t i = 0; i < g_windows.size(); ++i)
        if (g_windows[i] == window) {
            g_windows.erase(g_windows.begin() + (long)i);
            break;
        }
    {
        // Messages for a dead window are dropped, not delivered to freed memory.
        std::lock_guard<std::mutex> lock(g_queueLock);
        for (auto it = g_queue.begin(); it != g_queue.end();)
            it = it->window == window ? g_queue.erase(it) : it + 1;
    }
    window->backend->destroy(window);
    delete window;
}

// The flags are updated before any message goes out, so a procedure that asks about visibility
// sees the new state.
void OsWindowShow(OsWindow* window, int showCommand) {
    if (!OsWindowIsValid(window)) return;
    window->backend->show(window, showCommand);
    int wasVisible = window->visible;
    switch (showCommand) {
    case OS_SW_HIDE: window->visible = 0; break;
    case OS_SW_SHOWMINIMIZED: window->visible = 1; window->minimized = 1; break;
    default: window->visible = 1; window->minimized = 0; break;
    }
    // Only the first time the window becomes visible sends a size and an activation; hiding and
    // showing it again sends neither. A first show that is minimised sends the size alone.
    if (window->visible && !wasVisible && !window->shownOnce) {
        window->shownOnce = 1;
        // Height goes in the high half and width in the low half: 800 by 600 is 0x02580320.
        OsSendMessage(window, OS_WM_SIZE, 0,
                      (intptr_t)(((uint32_t)window->height << 16) | ((uint32_t)window->width & 0xFFFF)));
        if (!window->minimized) OsSendMessage(window, OS_WM_ACTIVATE, OS_WA_ACTIVE, 0);
    }
}

void OsWindowUpdate(OsWindow*) {}

void OsWindowToForeground(OsWindow* window) {
    if (!OsWindowIsValid(window)) return;
    window->backend->raise(window);
}

int OsWindowIsMinimized(const OsWindow* window) {
    return OsWindowIsValid(window) ? window->minimized : 0;
}

int OsWindowIsVisible(const OsWindow* window) {
    return OsWindowIsValid(window) ? window->visible : 0;
}

void OsWindowGetClientSize(const OsWindow* window, int* width, int* height) {
    int w = 0, h = 0;
    if (OsWindowIsValid(window)) {
        w = window->width;
        h = window->height;
    }
    if (width) *width = w;
    if (height) *height = h;
}

int OsWindowPlace(OsWindow* window, int x, int y, int width, int height) {
    if (!OsWindowIsValid(window) || width <= 0 || height <= 0) return 0;
    // Width and height are not stored here: the WM_SIZE sent below records them in OsSendMessage.
    // A move without a change of size sends no message.
    window->backend->place(window, x, y, width, height);
    window->x = x;
    window->y = y;
    if (width != window->width || height != window->height)
        OsSendMessage(window, OS_WM_SIZE, 0,
                      (intptr_t)(((uint32_t)(height & 0xFFFF) << 16) | ((uint32_t)width & 0xFFFF)));
    return 1;
}

void OsWindowGetPosition(const OsWindow* window, int* x, int* y) {
    int px = 0, py = 0;
    if (OsWindowIsValid(window)) {
        px = window->x;
        py = window->y;
    }
    if (x) *x = px;
    if (y) *y = py;
}

void* OsWindowNativeHandle(const OsWindow* window) {
    return OsWindowIsValid(window) ? window->sdlWindow : nullptr;
}

// Sent and dispatched messages both pass through here. The procedure may destroy the window, so
// nothing may touch the record after the call.
intptr_t OsSendMessage(OsWindow* window, uint32_t message, uintptr_t wparam, intptr_t lparam) {
    if (!OsWindowIsValid(window)) return 0;
    // Recorded before the procedure runs, so that OsWindowGetClientSize already gives the new size
    // inside its WM_SIZE handler.
    if (message == OS_WM_SIZE) {
        window->width = (int)((uint32_t)lparam & 0xFFFF);
        window->height = (int)(((uint32_t)lparam >> 16) & 0xFFFF);
    }
    return g_classes[window->classIndex].proc(window, message, wparam, lparam);
}

// The window is not checked here, because the list has no lock and other threads may post.
// OsSendMessage makes that check on dispatch.
int OsPostMessage(OsWindow* window, uint32_t message, uintptr_t wparam, intptr_t lparam) {
    std::lock_guard<std::mutex> lock(g_queueLock);
    if (g_queue.size() >= kQueueLimit) return 0;
    g_queue.push_back(OsMsg{window, message, wparam, lparam, OsTickCount()});
    return 1;
}

// The quit message has no window, so OsDispatchMessage ignores it; the loop must look for it and
// take the exit code from wparam.
void OsPostQuitMessage(int exitCode) { OsPostMessage(nullptr, OS_WM_QUIT, (uintptr_t)exitCode, 0); }

// Gives at most one message per call. Requests from a second copy and backend events come first,
// so what they post can be returned by this same call.
int OsPeekMessage(OsMsg* out) {
    OsInstanceServiceRequests();
    OsWindowBackend()->pollEvents();
    {
        // Held only for this block: OsPostMessage below takes the same lock, which is not
        // recursive and would hang.
        std::lock_guard<std::mutex> lock(g_queueLock);
        if (!g_queue.empty()) {
            if (out) *out = g_queue.front();
            g_queue.pop_front();
            return 1;
        }
    }
    // Only empty peeks count. With a limit of 3 the third empty peek posts WM_CLOSE and still
    // returns 0; the next peek hands it out.
    ++g_pumpCount;
    if (Headless() && g_frameLimit > 0 && !g_closePosted && g_pumpCount >= g_frameLimit) {
        if (OsWindow* first = osw::FirstWindow()) {
            g_closePosted = 1;
            OsPostMessage(first, OS_WM_CLOSE, 0, 0);
        }
    }
    return 0;
}

void OsTranslateMessage(const OsMsg*) {}  // no character messages are used

intptr_t OsDispatchMessage(const OsMsg* msg) {
    if (!msg || !msg->window) return 0;
    return OsSendMessage(msg->window, msg->message, msg->wparam, msg->lparam);
}

// Closing destroys the window, which sends WM_DESTROY. No quit message is posted here.
intptr_t OsDefWindowProc(OsWindow* window, uint32_t message, uintptr_t, intptr_t) {
    if (message == OS_WM_CLOSE) OsWindowDestroy(window);
    return 0;
}

void OsMessageQueueClear() {
    std::lock_guard<std::mutex> lock(g_queueLock);
    g_queue.clear();
}

size_t OsMessageQueueCount() {
    std::lock_guard<std::mutex> lock(g_queueLock);
    return g_queue.size();
}

// Takes the scan code from the low byte of code and the extended mark from its flag. wparam stays
// 0, so a receiver has to read the key from lparam.
void OsHeadlessInjectKey(OsWindow* window, uint32_t code, int down) {
    OsPostMessage(window, down ? OS_WM_KEYDOWN : OS_WM_KEYUP, 0,
                  OsKeyLParam(code & 0xFF, (code & OS_KEY_EXTENDED) != 0, !down));
}

// The cursor position changes at once and the message waits in the queue, so OsCursorGetPosition
// can run ahead of what the window has seen. Coordinates are cut to 16 bits: -1 travels as 0xFFFF.
void OsHeadlessInjectMouseMove(OsWindow* window, int x, int y) {
    g_cursorX = x;
    g_cursorY = y;
    OsPostMessage(window, OS_WM_MOUSEMOVE, 0,
                  (intptr_t)(((uint32_t)(y & 0xFFFF) << 16) | (uint32_t)(x & 0xFFFF)));
}

void OsHeadlessInjectActivate(OsWindow* window, int active) {
    OsPostMessage(window, OS_WM_ACTIVATE, active ? OS_WA_ACTIVE : OS_WA_INACTIVE, 0);
}

// The recorded size stays as it was until the message is dispatched.
void OsHeadlessInjectSize(OsWindow* window, int width, int height) {
    OsPostMessage(window, OS_WM_SIZE, 0,
                  (intptr_t)(((uint32_t)(height & 0xFFFF) << 16) | (uint32_t)(width & 0xFFFF)));
}

void OsHeadlessInjectDeviceChange(OsWindow* window, uintptr_t event) {
    OsPostMessage(window, OS_WM_DEVICECHANGE, event, 0);
}

int OsHeadlessPumpCount() { return g_pumpCount; }

OsCursor* OsCursorLoadArrow() { return static_cast<OsCursor*>(&g_arrow); }

// Null hides the cursor; any other value shows it.
void OsCursorSet(OsCursor* cursor) {
    g_cursorShown = cursor != nullptr;
    OsWindowBackend()->cursorShow(g_cursorShown);
}

int OsCursorIsShown() { return g_cursorShown; }

// The position is kept even without a valid window; only the backend's warp needs one.
void OsCursorSetPosition(OsWindow* window, int x, int y) {
    g_cursorX = x;
    g_cursorY = y;
    if (OsWindowIsValid(window)) window->backend->cursorWarp(window, x, y);
}

void OsCursorGetPosition(int* x, int* y) {
    if (x) *x = g_cursorX;
    if (y) *y = g_cursorY;
}

int OsMessageBox(OsWindow* owner, const char* text, const char* caption, uint32_t flags) {
    if (!text) text = "";
    if (!caption) caption = "";
    int answer = -1;
    // Called outside g_boxLock, so a box that waits for its user does not block threads reading
    // the log. A negative answer means the backend gave none.
    answer = OsWindowBackend()->messageBox(owner, text, caption, flags);
    std::lock_guard<std::mutex> lock(g_boxLock);
    if (answer < 0) {
        // Presets are used up in the order they were added, and only when the backend gave no
        // answer.
        if (!g_presets.empty()) {
            answer = g_presets.front();
            g_presets.pop_front();
        } else {
            // The low four bits of the flags choose the button set.
            answer = (flags & 0xF) == OS_MB_ABORTRETRYIGNORE ? OS_IDABORT : OS_IDOK;
        }
        std::fprintf(stderr, "[%s] %s\n", caption, text);
        std::fflush(stderr);
    }
    g_boxes.push_back(BoxRecord{text, caption, flags});
    // The oldest record goes first, so index 0 is the oldest kept and indexes shift once the log
    // is full.
    if (g_boxes.size() > (size_t)OS_MESSAGE_BOX_KEPT) g_boxes.pop_front();
    return answer;
}

void OsMessageBoxPresetAnswer(int answer) {
    std::lock_guard<std::mutex> lock(g_boxLock);
    g_presets.push_back(answer);
}

void OsMessageBoxClearPresets() {
    std::lock_guard<std::mutex> lock(g_boxLock);
    g_presets.clear();
}

// Stops rising at OS_MESSAGE_BOX_KEPT, so it is not a total of all boxes shown.
int OsMessageBoxCount() {
    std::lock_guard<std::mutex> lock(g_boxLock);
    return (int)g_boxes.size();
}

// The pointer leads into the kept record and outlives the lock. It is good only until that record
// is pushed out or the log is cleared, so copy text that is needed longer.
const char* OsMessageBoxText(int index) {
    std::lock_guard<std::mutex> lock(g_boxLock);
    return index >= 0 && index < (int)g_boxes.size() ? g_boxes[(size_t)index].text.c_str() : nullptr;
}

const char* OsMessageBoxCaption(int index) {
    std::lock_guard<std::mutex> lock(g_boxLock);
    return index >= 0 && index < (int)g_boxes.size() ? g_boxes[(size_t)index].caption.c_str()
                                                       : nullptr;
}

// An index out of range gives 0, which a real box may also carry; check OsMessageBoxCount to tell
// them apart.
uint32_t OsMessageBoxFlags(int index) {
    std::lock_guard<std::mutex> lock(g_boxLock);
    return index >= 0 && index < (int)g_boxes.size() ? g_boxes[(size_t)index].flags : 0;
}

void OsMessageBoxClearLog() {
    std::lock_guard<std::mutex> lock(g_boxLock);
    g_boxes.clear();
}

// The headless backend: windows are records only, every message comes from
// the queue the tests fill, and message boxes answer a preset button.
namespace {
int HeadlessInit() { return 1; }
int HeadlessCreate(OsWindow*, const char*) { return 1; }
void HeadlessWindow(OsWindow*) {}
void HeadlessShow(OsWindow*, int) {}
void HeadlessPlace(OsWindow*, int, int, int, int) {}
void HeadlessNothing() {}
void HeadlessCursorShow(int) {}
void HeadlessCursorWarp(OsWindow*, int, int) {}
// The negative answer sends OsMessageBox on to the presets and the default button.
int HeadlessMessageBox(OsWindow*, const char*, const char*, uint32_t) { return -1; }
// Hands back the caller's remembered state, as there is no desktop to ask.
int HeadlessScreenSaverActive(int remembered) { return remembered; }
void HeadlessScreenSaverSet(int) {}
}  // namespace

// Filled by position, so the entries must keep the order of the struct's fields. Some share a
// type, such as HeadlessCursorShow and HeadlessScreenSaverSet, and swapping those would still
// compile.
const OsWindowBackendOps OsWindowHeadlessOps = {
    HeadlessInit,  HeadlessCreate,     HeadlessWindow,     HeadlessShow,       HeadlessWindow,
    HeadlessPlace, HeadlessNothing,    HeadlessCursorShow, HeadlessCursorWarp, HeadlessMessageBox,
    HeadlessScreenSaverActive, HeadlessScreenSaverSet,
};

// Looked up anew on each call, so a forced backend takes effect here at once, while existing
// windows keep their own.
const OsWindowBackendOps* OsWindowBackend() {
    return OsBackendGet() == OS_BACKEND_SDL ? &OsWindowSdlOps : &OsWindowHeadlessOps;
}

namespace osw {

// The sdlWindow test keeps records without an SDL window from matching on their id alone.
OsWindow* FindBySdlId(uint32_t id) {
    for (OsWindow* w : g_windows)
        if (w->sdlWindow && w->sdlId == id) return w;
    return nullptr;
}

// The oldest window still alive, which is the one the frame limit closes.
OsWindow* FirstWindow() { return g_windows.empty() ? nullptr : g_windows.front(); }

}  // namespace osw
