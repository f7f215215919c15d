#pragma once
// The console: named output channels of the last 20 lines each, shown one at
// a time over a row of tabs, with optional log files, the engine's warnings
// and the halt screen (see console.cpp).
#include "gameapi/gui/editormodule.h"
#include "vx2api/vxcore/vxtypes.h"

struct VxFont;

constexpr int kConsoleChannels = 8;
constexpr int kConsoleLines = 20;
constexpr int kConsoleLineSize = 64;      // 63 characters and the terminator
constexpr int kConsoleMessageSize = 128;  // 127 characters and the terminator
constexpr int kConsoleNameSize = 64;
constexpr int kConsoleLogNameSize = 32;
constexpr int kConsoleFlushSize = kConsoleLines * kConsoleLineSize;
constexpr f32 kConsoleFlushSeconds = 5.0f;
constexpr f32 kConsoleHaltFrameTime = 1.0f / 60.0f;

// The message level that goes with every message; the halt bit rides on
// top of a level, and the whole word is compared with a show threshold.
constexpr u32 kConsoleNote = 1;
constexpr u32 kConsoleWarning = 0x10000;
constexpr u32 kConsoleError = 0x20000;
constexpr u32 kConsoleHalt = 0x40000000;

// Display modes.
constexpr s32 kConsoleHidden = 0;
constexpr s32 kConsoleOneLine = 1;
constexpr s32 kConsoleQuarter = 2;
constexpr s32 kConsoleFull = 3;

// Log modes of a channel.
constexpr s32 kConsoleLogOff = 0;
constexpr s32 kConsoleLogAppend = 1;
constexpr s32 kConsoleLogCreate = 2;

struct ConsoleChannel {
    u32 tabColour;       // also the pane's background
    u32 tabColourOther;
    u32 tabTextUnseen;
    u32 tabText;
    u32 lineColour;
    s32 inset;
    char lines[kConsoleLines][kConsoleLineSize];
    char name[kConsoleNameSize];
    char logName[kConsoleLogNameSize];
    s32 logMode;
    s32 firstUnwritten;
    s32 unwritten;
    f32 flushCountdown;
    s32 writeIndex;
    s32 inUse;
    u32 threshold;
    s32 unseen;
};

class Console : public EditorModule {
public:
    Console();
    ~Console() override;
    const char* Name() const override { return "Console"; }
    void Update(const EditorUpdateArgs* args) override;
    void Draw(u32) override;

    // Back to the state of construction, with the lock and events kept
    // (start-up; tests).
    void Reset();
    int OpenChannel(const char* name);

    s32 displayMode = kConsoleHidden;
    s32 showOnMessage = 1;
    s32 currentChannel = 0;
    s32 halted = 0;
    s32 logging = 0;
    s32 lock = 0;
    ConsoleChannel channels[kConsoleChannels] = {};
    void* material = nullptr;
    VxFont* font = nullptr;
    VxPad* pad = nullptr;
    u32 defaultThreshold = kConsoleWarning;
    char flushBuffer[kConsoleFlushSize + 1] = {};
    s32 busy = 0;
    s32 messagesChannel = -1;
};

// The one console.
Console& TheConsole();

int ConsoleOpenChannel(const char* name);
void ConsoleMessage(int channel, u32 level, const char* format, ...) __attribute__((format(printf, 3, 4)));
void ConsoleSetVisible(s32 value);
void ConsoleSetDefaultLevel(u32 level);
void ConsoleSetLogging(s32 on);
// The log file and mode of a channel (the name stays inside the data
// folder); 0 when refused.
int ConsoleSetChannelLog(int channel, const char* fileName, s32 mode);
void ConsoleUpdate(const EditorUpdateArgs* args);
void ConsoleDraw();
void ConsoleFlushChannel(int channel);
void ConsoleWarningHook(const char* text);
// Halts on the console screen; does not return.
void ConsoleHalt();

// The halt that a message with the halt bit raises on another thread is
// served on the main thread: the GUI's frame calls this every frame (as may
// any other loop of the main thread); it halts when a halt waits, else
// returns 0 at once.
int ConsoleServiceHalt();
// Waits up to timeoutMs for a halt raised on another thread; 1 when one waits.
int ConsoleWaitHaltRequest(u32 timeoutMs);
// A function the halt screen calls once a frame; a non-zero answer ends the
// halt screen. Only tests set one: the game's halt never ends.
void ConsoleSetHaltFrameHook(int (*hook)());
