// Program entry, the command line, the single-instance lock and shutdown.
//
// VxPcWinMain prepares the desktop (accessibility hot keys off, screen saver
// off, both restored by VxPcShutdown), reads the processor, starts COM, splits
// the command line and removes the platform's own switches, asks the
// parental controls, and calls the game's main.
//
// The argument table holds VX_PC_MAX_ARGS entries: the module path and at
// most 99 arguments. Further words are dropped with one warning (platform
// switches among them still take effect). Arguments point into the command
// line, which is split in place.
//
// The single-instance lock is held from window creation to process exit; a
// second copy brings the first copy's window forward, says so on standard
// error and ends with code 1.
#include "pc/pcapi.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "pc/pcdiag.h"
#include "platform/os/osthread.h"
#include "vx2api/gamelib/vxbg.h"
#include "vx2api/vxcore/vxerror.h"
#include "vx2api/vxcore/vxstr.h"
#include "vx2api/vxcore/vxtime.h"

namespace {

const char kInstanceLockName[] = "Quillane-{BB049982-BDFA-42a0-8584-3917255CBA0E} ";
char kEmpty[] = "";

VxPcState DefaultState() {
    VxPcState s{};
    s.savedStickyKeys.size = sizeof(OsStickyKeys);
    s.savedToggleKeys.size = sizeof(OsToggleKeys);
    s.savedFilterKeys.size = sizeof(OsFilterKeys);
    s.windowActive = 1;
    s.windowWidth = s.clientWidth = 800;
    s.windowHeight = s.clientHeight = 600;
    s.title = "TitleNotSet";
    s.publisherFolder = "Quillane";
    s.productFolder = "GameTitle";
    s.argc = 1;
    s.argv[0] = s.modulePath;
    return s;
}

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// Clears the hot-key bits of a feature the user has not switched on.
u32 HotKeysOff(u32 flags, u32 onFlag) {
    if (flags & onFlag) return flags;
    return flags & ~(OS_KF_HOTKEYACTIVE | OS_KF_CONFIRMHOTKEY);
}

}  // namespace

VxPcState VxPc = DefaultState();

void VxPcStateReset() {
    if (VxPc.instanceLock) OsInstanceLockRelease(VxPc.instanceLock);
    VxPc = DefaultState();
}

void VxPcSetAccessibilityKeys(int restore) {
    if (restore) {
        OsSetStickyKeys(&VxPc.savedStickyKeys);
        OsSetToggleKeys(&VxPc.savedToggleKeys);
        OsSetFilterKeys(&VxPc.savedFilterKeys);
        return;
    }
    OsStickyKeys sticky = VxPc.savedStickyKeys;
    if (!(sticky.flags & OS_SKF_STICKYKEYSON)) {
        sticky.flags = HotKeysOff(sticky.flags, OS_SKF_STICKYKEYSON);
        OsSetStickyKeys(&sticky);
    }
    OsToggleKeys toggle = VxPc.savedToggleKeys;
    if (!(toggle.flags & OS_TKF_TOGGLEKEYSON)) {
        toggle.flags = HotKeysOff(toggle.flags, OS_TKF_TOGGLEKEYSON);
        OsSetToggleKeys(&toggle);
    }
    OsFilterKeys filter = VxPc.savedFilterKeys;
    if (!(filter.flags & OS_FKF_FILTERKEYSON)) {
        filter.flags = HotKeysOff(filter.flags, OS_FKF_FILTERKEYSON);
        OsSetFilterKeys(&filter);
    }
}

void VxPcParseCommandLine(char* commandLine) {
    VxPc.argc = 1;
    if (!OsGetModulePath(VxPc.modulePath, sizeof VxPc.modulePath)) VxPc.modulePath[0] = 0;
    VxPc.argv[0] = VxPc.modulePath;
    std::memcpy(VxPc.modulePathCopy, VxPc.modulePath, sizeof VxPc.modulePathCopy);
    VxPc.relaunchMediaCenter = 0;
    VxPc.noFocusProcess = 0;
    for (int i = 1; i < VX_PC_MAX_ARGS; ++i) VxPc.argv[i] = nullptr;
    if (!commandLine) return;

    int dropped = 0;
    char* p = commandLine;
    while (*p) {
        while (IsBlank(*p)) ++p;
        if (!*p) break;
        char* word;
        if (*p == '"') {
            word = ++p;
            while (*p && *p != '"') ++p;
        } else {
            word = p;
            while (*p && !IsBlank(*p)) ++p;
        }
        if (*p) *p++ = 0;
        if (!*word) continue;  // an empty quoted word gives no argument

        if (VxStrICmp(word, "-RelaunchMCE") == 0) {
            VxPc.relaunchMediaCenter = 1;
        } else if (VxStrICmp(word, "-NoFocus_Pause") == 0) {
            VxPc.noFocusProcess = 0;
        } else if (VxStrICmp(word, "-NoFocus_Process") == 0) {
            VxPc.noFocusProcess = 1;
        } else if (VxStrICmp(word, "-AllowCrashDump") == 0) {
            // accepted and dropped: there is no crash-dump handler to allow
        } else if (VxPc.argc < VX_PC_MAX_ARGS) {
            VxPc.argv[VxPc.argc++] = word;
        } else {
            ++dropped;
        }
    }
    if (dropped)
        VX_WARNING("more than %d arguments: %d ignored", VX_PC_MAX_ARGS - 1, dropped);
}

bool VxPcVerifyParentalAccess(int showMessage) {
    int com = OsComInit();
    int answer = 0;
    if (!OsGameExplorerVerifyAccess(VxPc.modulePathCopy, &answer))
        answer = 1;  // no game parental controls on this system
    if (com) OsComUninit();
    if (answer != 1 && showMessage)
        OsMessageBox(VxPc.mainWindow, "You do not have sufficient permissions to play this game.",
                     "Insufficient Permissions", OS_MB_OK | OS_MB_ICONERROR);
    return answer == 1;
}

int VxPcClaimSingleInstance(OsWindow* window, int showCommand) {
    int existed = 0;
    OsInstanceLock* lock = OsInstanceLockCreate(kInstanceLockName, &existed);
    if (!lock) VX_WARNING("single-instance lock unavailable; running without it");
    if (!existed) {
        VxPc.instanceLock = lock;
        if (lock) OsInstanceSlotStoreWindow(lock, window);
        OsWindowShow(window, showCommand);
        OsWindowUpdate(window);
        VxPc.mainWindow = window;
        return 1;
    }
    std::fprintf(stderr, "brindlemark: another copy is already running; %s\n",
                 OsInstanceSlotActivateOwner(lock) ? "its window was brought to the front"
                                                   : "close it before starting a new one");
    OsInstanceLockRelease(lock);
    if (VxPc.comInitialised) {
        OsComUninit();
        VxPc.comInitialised = 0;
    }
    return 0;
}

void VxPcShutdown() {
    // A job still running on the background worker may use the log, the
    // device or the input this closes: it finishes (queued ones are dropped)
    // and the worker is joined first.
    VxBGStop();
    if (VxPc.mainWindow) {
        OsWindowDestroy(VxPc.mainWindow);
        VxPc.mainWindow = nullptr;
    }
    if (VxPc.device.freeScreenshot) VxPc.device.freeScreenshot();
    VxPcLogClose();
    if (VxPc.input.close) VxPc.input.close();
    if (VxPc.device.release) VxPc.device.release();
    if (VxPc.sound.releaseStreams) VxPc.sound.releaseStreams();
    if (VxPc.comInitialised) {
        OsComUninit();
        VxPc.comInitialised = 0;
    }
    OsScreenSaverSetActive(VxPc.savedScreenSaverActive);
    VxPcSetAccessibilityKeys(1);
    VxPcRelaunchMediaCenter();
}

void VxPcQuitToDesktop() {
    VxPcShutdown();
    std::exit(0);
}

void VxPcRelaunchMediaCenter() {
    // The media shell never starts this program here, so there is nothing to
    // go back to.
    if (!OsIsMediaCenter() || !VxPc.relaunchMediaCenter) return;
}

int VxPcWinMain(void* instance, char* commandLine, int showCommand, VxPcGameMain gameMain) {
    VxPcInstallReportSink();
    VxPc.instance = instance;
    VxPc.showCommand = showCommand;
    OsGetStickyKeys(&VxPc.savedStickyKeys);
    OsGetToggleKeys(&VxPc.savedToggleKeys);
    OsGetFilterKeys(&VxPc.savedFilterKeys);
    VxPc.savedStickyKeys.size = sizeof(OsStickyKeys);
    VxPc.savedToggleKeys.size = sizeof(OsToggleKeys);
    VxPc.savedFilterKeys.size = sizeof(OsFilterKeys);
    VxPcSetAccessibilityKeys(0);
    VxPc.savedScreenSaverActive = OsScreenSaverIsActive();
    OsScreenSaverSetActive(0);
    VxPcDetectCpu();
    VxPc.comInitialised = OsComInit();
    VxSetLanguage(1);
    VxPcParseCommandLine(commandLine ? commandLine : kEmpty);
    if (!VxPcVerifyParentalAccess(1)) {
        VxPcShutdown();
        return 0;
    }
    OsThreadSetAffinity(1);
    if (!gameMain) return 0;
    return gameMain(VxPc.argc, VxPc.argv);
}
