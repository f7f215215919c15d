// The console.
//
// Any part of the program opens a named output channel (at most 8, numbers
// 0 to 7, never closed) and adds printf-style messages to it; each message
// is cut to 127 characters and stored as lines of at most 63 in the
// channel's ring of 20, the oldest overwritten. One channel at a time shows
// as a translucent pane over a row of tabs; a message at or above its
// channel's show threshold brings the console up. Each message has a level
// (1 note, 0x10000 warning, 0x20000 error); bit 30 on top halts the program
// on the console's full-screen view. The console copies the engine's
// warnings into its first channel, "Messages", which only errors bring up.
//
// Log files: while logging is on, each channel with a log file name and
// mode appends its new lines to the file when 20 have gathered or its
// 5-second countdown runs out.
//
// Threads: messages come from the main thread and from the background
// worker (level loading). The rings, write indexes, unwritten counts, channel
// opening and flushes change only under the console's numbered lock; the
// display words (mode, current channel, unseen marks) are single words
// written with atomic stores. Update, draw and the halt screen run on the
// main thread. A halt raised on another thread cannot draw there: the worker
// posts it and waits (for ever, in the game), and the main thread halts at
// its next ConsoleServiceHalt, which the GUI's frame calls.
#include "gameapi/gui/console.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "gameapi/gui/guirender.h"
#include "gameapi/gui/guiwords.h"
#include "pc/vxpad.h"
#include "platform/os/osthread.h"
#include "vx2api/vxcore/vxerror.h"
#include "vx2api/vxcore/vxfile.h"
#include "vx2api/vxcore/vxlock.h"
#include "vx2api/vxcore/vxstr.h"

namespace {

constexpr u32 kTabColour = 0x70808080;
constexpr u32 kTabColourOther = 0x70404040;
constexpr u32 kTabTextUnseen = 0x80000080;
constexpr u32 kTabText = 0x80000000;
constexpr u32 kLineColour = 0x80000000;
constexpr s32 kInset = 50;
constexpr f32 kFullModeMargin = 30.0f;
constexpr u32 kPadL1 = 0x4;
constexpr u32 kPadR1 = 0x8;
constexpr u32 kPadUp = 0x1000;
constexpr u32 kPadRight = 0x2000;
constexpr u32 kPadDown = 0x4000;
constexpr u32 kPadLeft = 0x8000;
constexpr u32 kTextFlags = 2;
constexpr int kTextCoordMode = 1;
constexpr u32 kNoRendererSleepMs = 16;

// The halt a thread other than the main one raised, and its events.
// Raised by a worker after its halt line is in the ring: the main thread
// that sees it raised (an acquire) sees the line.
int g_haltRequested;
int g_eventsMade;
uint64_t g_mainThread;

// Made on first use: the events of the OS layer cannot be touched while
// static objects are still being built.
OsEvent* HaltRequest() {
    static OsEvent* e = OsEventCreate(1, 0, "ConsoleHalt");
    __atomic_store_n(&g_eventsMade, 1, __ATOMIC_RELEASE);
    return e;
}
OsEvent* HaltReleased() {
    static OsEvent* e = OsEventCreate(1, 0, "ConsoleHaltReleased");
    __atomic_store_n(&g_eventsMade, 1, __ATOMIC_RELEASE);
    return e;
}
int (*g_haltFrameHook)();

template <typename T>
void Store(T* word, T value) {
    __atomic_store_n(word, value, __ATOMIC_RELAXED);
}
template <typename T>
T Load(const T* word) {
    return __atomic_load_n(word, __ATOMIC_RELAXED);
}

void ChannelDefaults(ConsoleChannel* c) {
    c->tabColour = kTabColour;
    c->tabColourOther = kTabColourOther;
    c->tabTextUnseen = kTabTextUnseen;
    c->tabText = kTabText;
    c->lineColour = kLineColour;
    c->inset = kInset;
}

bool ValidChannel(const Console& c, int channel) {
    return channel >= 0 && channel < kConsoleChannels && c.channels[channel].inUse;
}

bool OnMainThread() { return OsThreadCurrentId() == g_mainThread; }

// Made before main so that the warning hook is in place from the start.
struct ConsoleStarter {
    ConsoleStarter() { TheConsole(); }
} g_starter;

}  // namespace

Console& TheConsole() {
    static Console console;
    return console;
}

Console::Console() {
    g_mainThread = OsThreadCurrentId();
    lock = VxCriticalSectionCreate();
    Reset();
}

Console::~Console() {
    if (VxWarningHook == ConsoleWarningHook) VxWarningHook = nullptr;
}

void Console::Reset() {
    displayMode = kConsoleHidden;
    showOnMessage = 1;
    currentChannel = 0;
    halted = 0;
    logging = 0;
    material = nullptr;
    pad = nullptr;
    defaultThreshold = kConsoleWarning;
    busy = 0;
    for (ConsoleChannel& c : channels) {
        c = ConsoleChannel{};
        ChannelDefaults(&c);
        VxStrCpy(c.name, "unused");
    }
    Store(&g_haltRequested, 0);
    if (__atomic_load_n(&g_eventsMade, __ATOMIC_ACQUIRE)) {
        OsEventReset(HaltRequest());
        OsEventReset(HaltReleased());
    }
    VxWarningHook = ConsoleWarningHook;
    messagesChannel = -1;
    messagesChannel = OpenChannel("Messages");
    if (messagesChannel >= 0) channels[messagesChannel].threshold = kConsoleError;
}

int ConsoleOpenChannel(const char* name) { return TheConsole().OpenChannel(name); }

int Console::OpenChannel(const char* name) {
    VxCriticalSectionEnter(lock);
    int found = -1;
    for (int i = 0; i < kConsoleChannels; ++i) {
        ConsoleChannel& c = channels[i];
        if (c.inUse) continue;
        c.inUse = 1;
        c.writeIndex = 0;
        c.threshold = defaultThreshold;
        c.logMode = kConsoleLogOff;
        ChannelDefaults(&c);
        VxStrNCpy(c.name, name ? name : "", kConsoleNameSize);
        for (auto& line : c.lines) line[0] = 0;
        found = i;
        break;
    }
    VxCriticalSectionLeave(lock);
    return found;
}

namespace {

void AddText(Console& con, int channel, u32 level, const char* text) {
    ConsoleChannel& c = con.channels[channel];
    VxCriticalSectionEnter(con.lock);
    int length = VxStrLen(text);
    int at = 0;
    do {
        VxStrNCpy(c.lines[c.writeIndex], text + at, kConsoleLineSize);
        at += kConsoleLineSize - 1;
        c.writeIndex = (c.writeIndex + 1) % kConsoleLines;
        if (con.logging) {
            ++c.unwritten;
            if (c.unwritten == kConsoleLines) ConsoleFlushChannel(channel);
        }
    } while (at < length);
    VxCriticalSectionLeave(con.lock);
    if (level >= c.threshold && Load(&con.showOnMessage)) {
        if (Load(&con.displayMode) == kConsoleHidden) Store(&con.displayMode, kConsoleQuarter);
        Store(&con.currentChannel, (s32)channel);
    }
    Store(&c.unseen, (s32)1);
    if (!(level & kConsoleHalt)) return;
    if (OnMainThread()) {
        if (!Load(&con.halted)) ConsoleHalt();
        return;
    }
    // Posted to the main thread; this thread goes no further.
    __atomic_store_n(&g_haltRequested, 1, __ATOMIC_RELEASE);
    OsEventSet(HaltRequest());
    OsEventWait(HaltReleased(), OS_WAIT_INFINITE);
}

}  // namespace

void ConsoleMessage(int channel, u32 level, const char* format, ...) {
    Console& con = TheConsole();
    if (!ValidChannel(con, channel)) return;
    char text[kConsoleMessageSize] = {};
    if (format) {
        va_list args;
        va_start(args, format);
        std::vsnprintf(text, sizeof text, format, args);
        va_end(args);
    }
    AddText(con, channel, level, text);
}

void ConsoleWarningHook(const char* text) {
    Console& con = TheConsole();
    if (con.messagesChannel < 0 || Load(&con.busy)) return;
    if (!ValidChannel(con, con.messagesChannel)) return;
    char cut[kConsoleMessageSize];
    VxStrNCpy(cut, text ? text : "", kConsoleMessageSize);
    AddText(con, con.messagesChannel, kConsoleWarning, cut);
}

void ConsoleSetVisible(s32 value) {
    Console& con = TheConsole();
    Store(&con.displayMode, value);
    Store(&con.showOnMessage, value);
}

void ConsoleSetDefaultLevel(u32 level) { TheConsole().defaultThreshold = level; }

void ConsoleSetLogging(s32 on) { TheConsole().logging = on; }

int ConsoleSetChannelLog(int channel, const char* fileName, s32 mode) {
    Console& con = TheConsole();
    if (!ValidChannel(con, channel) || mode < kConsoleLogOff || mode > kConsoleLogCreate) return 0;
    char name[kConsoleLogNameSize];
    if (mode != kConsoleLogOff && !GuiCopyDataName(name, sizeof name, fileName, "console log file")) return 0;
    VxCriticalSectionEnter(con.lock);
    ConsoleChannel& c = con.channels[channel];
    if (mode == kConsoleLogOff) c.logName[0] = 0;
    else VxStrCpy(c.logName, name);
    c.logMode = mode;
    c.firstUnwritten = c.writeIndex;
    c.unwritten = 0;
    VxCriticalSectionLeave(con.lock);
    return 1;
}

void ConsoleFlushChannel(int channel) {
    Console& con = TheConsole();
    if (!ValidChannel(con, channel) || !con.logging) return;
    VxCriticalSectionEnter(con.lock);
    ConsoleChannel& c = con.channels[channel];
    con.flushBuffer[0] = 0;
    int used = 0;
    if (c.logMode != kConsoleLogOff) {
        int count = c.unwritten < kConsoleLines ? c.unwritten : kConsoleLines;
        for (int i = 0; i < count; ++i) {
            const char* line = c.lines[(c.firstUnwritten + i) % kConsoleLines];
            int n = std::snprintf(con.flushBuffer + used, sizeof con.flushBuffer - used, "%s\r\n", line);
            if (n < 0 || used + n >= (int)sizeof con.flushBuffer) break;
            used += n;
        }
        c.unwritten = 0;
    }
    c.firstUnwritten = c.writeIndex;
    c.flushCountdown = kConsoleFlushSeconds;
    if (used > 0 && c.logName[0]) {
        Store(&con.busy, (s32)1);
        int mode = c.logMode == kConsoleLogCreate ? VX_FILE_MODE_CREATE : VX_FILE_MODE_UPDATE;
        if (c.logMode == kConsoleLogCreate) c.logMode = kConsoleLogAppend;
        VxFileHandle h = VxFileOpen(c.logName, mode);
        if (h) {
            VxFileSeek(h, 0, VX_SEEK_END);
            VxFileWrite(h, con.flushBuffer, used);
            VxFileClose(h);
        }
        Store(&con.busy, (s32)0);
    }
    VxCriticalSectionLeave(con.lock);
}

void Console::Update(const EditorUpdateArgs* args) {
    if (!args) return;
    pad = args->pad ? *args->pad : nullptr;
    if (!pad) return;
    if ((pad->buttons & kPadL1) && (pad->buttons & kPadR1)) {
        s32 mode = Load(&displayMode);
        if ((pad->pressed & kPadUp) && mode > kConsoleHidden) Store(&displayMode, mode - 1);
        if ((pad->pressed & kPadDown) && mode < kConsoleFull) Store(&displayMode, mode + 1);
        s32 current = Load(&currentChannel);
        if (pad->pressed & kPadLeft)
            for (int i = current - 1; i >= 0; --i)
                if (channels[i].inUse) {
                    Store(&currentChannel, (s32)i);
                    break;
                }
        if (pad->pressed & kPadRight)
            for (int i = current + 1; i < kConsoleChannels; ++i)
                if (channels[i].inUse) {
                    Store(&currentChannel, (s32)i);
                    break;
                }
    }
    if (!logging) return;
    for (int i = 0; i < kConsoleChannels; ++i) {
        ConsoleChannel& c = channels[i];
        if (!c.inUse || c.logMode == kConsoleLogOff) continue;
        if (c.flushCountdown <= 0.0f) ConsoleFlushChannel(i);
        else c.flushCountdown -= args->frameTime;
    }
}

void Console::Draw(u32) {
    s32 mode = Load(&displayMode);
    if (mode == kConsoleHidden) return;
    const GuiRenderOps* r = GuiRender();
    if (!material && r->materialCreate) material = r->materialCreate(GUI_MATERIAL_CONSOLE);
    if (!r->fontPushState || !r->fontHeight || !r->rect || !r->fontPrint || !r->viewportSize) return;
    VxMaterial* m = static_cast<VxMaterial*>(material);
    r->fontPushState(kTextFlags, kTextCoordMode);
    if (r->fontSelect) r->fontSelect(font, 1.0f);
    f32 vw = 0.0f, vh = 0.0f;
    r->viewportSize(&vw, &vh);
    f32 lineHeight = r->fontHeight(font);
    f32 baseline = r->fontBaseline ? r->fontBaseline(font) : 0.0f;
    f32 pane = lineHeight;
    if (mode == kConsoleQuarter) pane = vh * 0.25f;
    else if (mode == kConsoleFull) pane = vh - kFullModeMargin;

    s32 current = Load(&currentChannel);
    f32 x = 0.0f;
    for (int i = 0; i < kConsoleChannels; ++i) {
        ConsoleChannel& c = channels[i];
        if (!c.inUse) continue;
        f32 nameWidth = r->fontTextWidth ? r->fontTextWidth(font, c.name) : 0.0f;
        f32 w = nameWidth + 2.0f * (f32)c.inset;
        r->rect(x, pane, w, lineHeight + 2.0f, i == current ? c.tabColour : c.tabColourOther, m);
        r->fontPrint(font, x + (f32)c.inset, pane + baseline + 1.0f, Load(&c.unseen) ? c.tabTextUnseen : c.tabText,
                     c.name);
        x += w + 1.0f;
    }
    if (current >= 0 && current < kConsoleChannels && channels[current].inUse) {
        ConsoleChannel& c = channels[current];
        r->rect(0.0f, 0.0f, vw, pane, c.tabColour, m);
        // The ring is read under the lock: the worker may be writing it.
        VxCriticalSectionEnter(lock);
        for (int k = 0; k < kConsoleLines; ++k) {
            f32 top = pane - (f32)(k + 1) * lineHeight;
            if (top < 0.0f) break;
            const char* line = c.lines[(c.writeIndex - 1 - k + 2 * kConsoleLines) % kConsoleLines];
            r->fontPrint(font, (f32)c.inset, top + baseline, c.lineColour, line);
        }
        VxCriticalSectionLeave(lock);
        Store(&c.unseen, (s32)0);
    }
    if (r->fontPopState) r->fontPopState();
}

void ConsoleUpdate(const EditorUpdateArgs* args) { TheConsole().Update(args); }

void ConsoleDraw() { TheConsole().Draw(0); }

void ConsoleHalt() {
    Console& con = TheConsole();
    VxErrorHook = nullptr;
    VxWarningHook = nullptr;
    Store(&con.halted, (s32)1);
    Store(&con.displayMode, kConsoleFull);
    Store(&g_haltRequested, 0);
    const GuiRenderOps* r = GuiRender();
    for (;;) {
        VxPad* pad = con.pad;
        if (pad && r->padRead) r->padRead(pad);
        EditorUpdateArgs args{kConsoleHaltFrameTime, 0, &pad, 1};
        con.Update(&args);
        if (r->stageBegin) {
            if (r->stageBegin()) {
                if (r->stageClear) r->stageClear(0, 1.0f);
                con.Draw(0);
                if (r->stageEnd) r->stageEnd();
            }
            if (r->drawQueue) r->drawQueue();
        } else {
            OsSleep(kNoRendererSleepMs);
        }
        if (g_haltFrameHook && g_haltFrameHook()) break;
    }
    // Only a test's hook ends the halt screen: let a waiting thread go on.
    OsEventSet(HaltReleased());
}

int ConsoleServiceHalt() {
    if (!__atomic_load_n(&g_haltRequested, __ATOMIC_ACQUIRE) || !OnMainThread()) return 0;
    if (Load(&TheConsole().halted)) return 0;
    ConsoleHalt();
    return 1;
}

int ConsoleWaitHaltRequest(u32 timeoutMs) {
    if (__atomic_load_n(&g_haltRequested, __ATOMIC_ACQUIRE)) return 1;
    OsEventWait(HaltRequest(), timeoutMs);
    return __atomic_load_n(&g_haltRequested, __ATOMIC_ACQUIRE) ? 1 : 0;
}

void ConsoleSetHaltFrameHook(int (*hook)()) { g_haltFrameHook = hook; }
