#pragma once
// The PC layer's process state, program entry and shutdown. The main window,
// its message pump and the user folders are the window module's
// (pc/pcwindow.h).
#include <cstdio>

#include "platform/os/ossystem.h"
#include "platform/os/oswindow.h"
#include "vx2api/vxcore/vxtypes.h"

constexpr int VX_PC_MAX_ARGS = 100;       // the module path and 99 arguments
constexpr int VX_PC_MODULE_PATH_SIZE = 260;
constexpr int VX_PC_DOCUMENTS_PATH_SIZE = 260;
constexpr int VX_PC_USER_PATH_SIZE = 256;
constexpr int VX_PC_SAVE_ID_SIZE = 16;

// What the device layer gives the window half: the cursor it draws, its
// cooperative-level test and its reset, the screenshot kept for save slots.
// Null entries mean no device yet (or no such service).
struct VxPcDeviceHooks {
    void (*showCursor)(int show);
    void (*setCursorPosition)(int x, int y);
    s32 (*testCooperativeLevel)();  // 0, or the device's lost / not-reset / failure code
    void (*reset)(int resizeWindow);
    const void* (*getScreenshot)();
    u32 (*getScreenshotSize)();
    void (*freeScreenshot)();
    void (*release)();  // device resources, vertex rings, the device itself
};
// Device status codes the test tells apart.
constexpr s32 VX_PC_DEVICE_LOST = (s32)0x88760868u;
constexpr s32 VX_PC_DEVICE_NOT_RESET = (s32)0x88760869u;

// What the window half gives the input layer: key codes and device changes.
struct VxPcInputHooks {
    void (*keyDown)(u32 code);
    void (*keyUp)(u32 code);
    void (*scheduleReenumerate)(f32 interval, int count);
    void (*close)();
};

// What shutdown asks of the sound layer.
struct VxPcSoundHooks {
    void (*releaseStreams)();
};

typedef int (*VxPcGameMain)(int argc, char** argv);

struct VxPcState {
    // entry
    void* instance;
    OsWindow* mainWindow;
    int showCommand;
    int argc;
    char* argv[VX_PC_MAX_ARGS];
    char modulePath[VX_PC_MODULE_PATH_SIZE];
    char modulePathCopy[VX_PC_MODULE_PATH_SIZE];  // for the parental check
    int noFocusProcess;
    int relaunchMediaCenter;
    OsStickyKeys savedStickyKeys;
    OsToggleKeys savedToggleKeys;
    OsFilterKeys savedFilterKeys;
    int savedScreenSaverActive;
    int comInitialised;
    OsInstanceLock* instanceLock;
    // window
    int windowActive;
    u32 windowWidth, windowHeight;
    u32 clientWidth, clientHeight;
    f32 mouseX, mouseY;
    int cursorMode;
    OsCursor* arrowCursor;
    OsMsg message;
    const char* title;
    const char* publisherFolder;
    const char* productFolder;
    u8 saveId[VX_PC_SAVE_ID_SIZE];
    char documentsPath[VX_PC_DOCUMENTS_PATH_SIZE];
    int userFolderWarned;  // the user folder's failure is reported once a run
    char userPath[VX_PC_USER_PATH_SIZE];
    char fullPath[VX_PC_USER_PATH_SIZE];
    // services of the other halves
    VxPcDeviceHooks device;
    VxPcInputHooks input;
    VxPcSoundHooks sound;
};

extern VxPcState VxPc;

// Program entry: the desktop start-up, then the game's main with the
// arguments. commandLine is split in place and must live to process exit.
// Returns 0 when the parental check refuses, else what the game's main
// returns (the game's main does not return once it exists).
int VxPcWinMain(void* instance, char* commandLine, int showCommand, VxPcGameMain gameMain);
// Puts every field back to its start value (tests; the program starts so).
void VxPcStateReset();

void VxPcSetAccessibilityKeys(int restore);
void VxPcParseCommandLine(char* commandLine);
bool VxPcVerifyParentalAccess(int showMessage);
int VxPcClaimSingleInstance(OsWindow* window, int showCommand);
void VxPcShutdown();
[[noreturn]] void VxPcQuitToDesktop();
void VxPcRelaunchMediaCenter();

inline int VxPcGetArgc() { return VxPc.argc; }
inline char** VxPcGetArgv() { return VxPc.argv; }
inline int VxPcNoFocusProcess() { return VxPc.noFocusProcess; }
inline int VxPcWindowActive() { return VxPc.windowActive; }
inline OsWindow* VxPcGetMainWindow() { return VxPc.mainWindow; }

// The declarations of the window module live in its own header; it is included here
// so that code written against this header keeps compiling.
#include "pc/pcwindow.h"
