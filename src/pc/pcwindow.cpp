// The main window, its procedure, the per-frame pump and device test, the
// cursor and mouse position, and the user folders.
//
// The window procedure turns messages into state (active flag, client size,
// mouse position as a fraction of the client area) and into calls of the
// input layer: key codes are the scan code of lparam with bit 7 set for the
// extended keys, the numbers the input layer's key tables use (0x9D right
// Control, 0xCF End). System keys are swallowed so Alt and F10 never open a
// system menu. A close shuts the program down and ends it with code 0.
//
// Program cache: cache/publisher/product/programs in the cache folder, where
// the shader compiler keeps compiled programs between runs; nothing there is
// the player's, and the compiler checks every file it reads back.
//
// User folder: documents\publisher\product\. Paths are built in fixed
// buffers of VX_PC_USER_PATH_SIZE bytes; a path that does not fit is refused,
// never cut or written past the buffer. File names given to VxPcOpenUserFile
// must stay inside their folder: ".." components and absolute names are
// refused.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "pc/pcapi.h"
#include "pc/pcwindow.h"
#include "platform/d3dx/d3dxcache.h"
#include "platform/os/osfile.h"
#include "platform/os/ossystem.h"
#include "vx2api/vxcore/vxerror.h"

namespace {

constexpr f32 kReenumerateInterval = 2.0f;
constexpr int kReenumerateCount = 3;

void CursorStep() {
    if (!VxPc.device.showCursor) return;  // no device yet
    if (VxPc.cursorMode == 1) {
        OsCursorSet(VxPc.arrowCursor);
        VxPc.device.showCursor(1);
    } else {
        OsCursorSet(nullptr);
        VxPc.device.showCursor(0);
    }
}

u32 KeyCode(intptr_t lparam) {
    u32 l = (u32)lparam;
    u32 code = (l >> 16) & 0xFF;
    if (l & (1u << 24)) code |= 0x80;
    return code;
}

// A name that would leave its folder.
bool EscapesFolder(const char* name) {
    if (name[0] == '/' || name[0] == '\\') return true;
    if (name[0] && name[1] == ':') return true;
    const char* p = name;
    while (*p) {
        const char* end = p;
        while (*end && *end != '/' && *end != '\\') ++end;
        if (end - p == 2 && p[0] == '.' && p[1] == '.') return true;
        p = *end ? end + 1 : end;
    }
    return false;
}

// Appends text to buffer (size bytes); 0 when it does not fit.
int Append(char* buffer, size_t size, const char* text) {
    size_t used = std::strlen(buffer), add = std::strlen(text);
    if (used + add >= size) return 0;
    std::memcpy(buffer + used, text, add + 1);
    return 1;
}

}  // namespace

int VxPcCreateWindow(void*, int showCommand) {
    VxPc.message = OsMsg{};
    // No display: its line said what was tried, and a box could not show.
    if (!OsDisplayOpen()) return 0;
    if (!OsWindowClassRegister(VxPc.title, VxPcWindowProc)) {
        OsMessageBox(nullptr, "Window Registration Failed!", "Error!",
                     OS_MB_OK | OS_MB_ICONEXCLAMATION);
        return 0;
    }
    VxPc.arrowCursor = OsCursorLoadArrow();
    OsWindow* window = OsWindowCreate(VxPc.title, VxPc.title, (int)VxPc.windowWidth,
                                      (int)VxPc.windowHeight);
    if (!window) {
        OsMessageBox(nullptr, "Window Creation Failed!", "Error!",
                     OS_MB_OK | OS_MB_ICONEXCLAMATION);
        return 0;
    }
    int only = VxPcClaimSingleInstance(window, showCommand);
    if (only) {
        OsWindowShow(window, showCommand);
        OsWindowUpdate(window);
    }
    return only;
}

intptr_t VxPcWindowProc(OsWindow* window, u32 message, uintptr_t wparam, intptr_t lparam) {
    switch (message) {
    case OS_WM_DESTROY:
        OsPostQuitMessage(0);
        return 0;
    case OS_WM_SIZE:
        VxPc.clientWidth = (u32)lparam & 0xFFFF;
        VxPc.clientHeight = ((u32)lparam >> 16) & 0xFFFF;
        return 0;
    case OS_WM_ACTIVATE:
        if ((wparam & 0xFFFF) == OS_WA_INACTIVE) {
            VxPc.windowActive = 0;
        } else {
            VxPc.windowActive = 1;
            CursorStep();
        }
        return 0;
    case OS_WM_CLOSE:
        VxPcShutdown();
        std::exit(0);
    case OS_WM_SETCURSOR:
        CursorStep();
        return 0;
    case OS_WM_KEYDOWN:
        if (VxPc.input.keyDown) VxPc.input.keyDown(KeyCode(lparam));
        return 0;
    case OS_WM_KEYUP:
        if (VxPc.input.keyUp) VxPc.input.keyUp(KeyCode(lparam));
        return 0;
    case OS_WM_SYSKEYDOWN:
        return 1;
    case OS_WM_MOUSEMOVE:
        // A minimised window has a zero client area: keep the last position
        // rather than store an infinity.
        if (VxPc.clientWidth && VxPc.clientHeight) {
            VxPc.mouseX = (f32)((u32)lparam & 0xFFFF) / (f32)VxPc.clientWidth;
            VxPc.mouseY = (f32)(((u32)lparam >> 16) & 0xFFFF) / (f32)VxPc.clientHeight;
        }
        return 0;
    case OS_WM_DEVICECHANGE:
        if ((wparam == OS_DBT_DEVNODES_CHANGED || wparam == OS_DBT_DEVICEARRIVAL) &&
            VxPc.input.scheduleReenumerate)
            VxPc.input.scheduleReenumerate(kReenumerateInterval, kReenumerateCount);
        return 1;
    default:
        return OsDefWindowProc(window, message, wparam, lparam);
    }
}

int VxPcPumpMessages() {
    while (OsPeekMessage(&VxPc.message)) {
        OsTranslateMessage(&VxPc.message);
        OsDispatchMessage(&VxPc.message);
        if (VxPc.message.message == OS_WM_QUIT) return 0;
    }
    return 1;
}

void VxPcTestDevice() {
    if (VxPc.windowActive != 1) return;
    if (!VxPc.device.testCooperativeLevel) return;
    s32 status = VxPc.device.testCooperativeLevel();
    if (status == 0 || status == VX_PC_DEVICE_LOST) return;  // lost: try again next frame
    if (status == VX_PC_DEVICE_NOT_RESET) {
        if (VxPc.device.reset) VxPc.device.reset(1);
        return;
    }
    if (VxPc.mainWindow) OsSendMessage(VxPc.mainWindow, OS_WM_CLOSE, 0, 0);
}

void VxPcSetCursorMode(int mode) {
    VxPc.cursorMode = mode;
    CursorStep();
}

void VxPcGetMousePosition(f32* x, f32* y) {
    if (x) *x = VxPc.mouseX;
    if (y) *y = VxPc.mouseY;
}

void VxPcSetMousePosition(f32 x, f32 y) {
    VxPc.mouseX = x;
    VxPc.mouseY = y;
    int px = (int)((f32)VxPc.clientWidth * x);
    int py = (int)((f32)VxPc.clientHeight * y);
    OsCursorSetPosition(VxPc.mainWindow, px, py);
    if (VxPc.device.setCursorPosition) VxPc.device.setCursorPosition(px, py);
}

const char* VxPcGetDocumentsFolder() {
    if (!VxPc.documentsPath[0] &&
        !OsGetDocumentsFolder(VxPc.documentsPath, sizeof VxPc.documentsPath))
        return nullptr;
    return VxPc.documentsPath;
}

namespace {

// Settings and saves depend on the user folder: when it cannot be had the
// program runs on, so the player is told once, with the path, in the host's
// own spelling.
void WarnUserFolder(const char* why, const char* path) {
    if (VxPc.userFolderWarned) return;
    VxPc.userFolderWarned = 1;
    char shown[OS_PATH_MAX];
    VX_WARNING("settings and saved games will not be kept this run: the user folder %s %s",
               OsPathShow(path, shown, sizeof shown), why);
}

}  // namespace

int VxPcGetUserFolder(char* buffer) {
    if (!buffer) return 0;
    buffer[0] = 0;
    const char* docs = VxPcGetDocumentsFolder();
    if (!docs) {
        const char* env = std::getenv("XDG_DOCUMENTS_DIR");
        WarnUserFolder("has no documents folder to live in (or its path is too long)", env ? env : "");
        return 0;
    }
    if (!Append(buffer, VX_PC_USER_PATH_SIZE, docs) || !Append(buffer, VX_PC_USER_PATH_SIZE, "\\") ||
        !Append(buffer, VX_PC_USER_PATH_SIZE, VxPc.publisherFolder) ||
        !Append(buffer, VX_PC_USER_PATH_SIZE, "\\") ||
        !Append(buffer, VX_PC_USER_PATH_SIZE, VxPc.productFolder) ||
        !Append(buffer, VX_PC_USER_PATH_SIZE, "\\")) {
        char path[VX_PC_USER_PATH_SIZE * 2];
        std::snprintf(path, sizeof path, "%s/%s/%s", docs, VxPc.publisherFolder, VxPc.productFolder);
        WarnUserFolder("is longer than the 256 bytes a path may have", path);
        buffer[0] = 0;
        return 0;
    }
    if (OsDirExists(buffer) || OsDirCreateChain(buffer)) return 1;
    WarnUserFolder("cannot be made (a file in its place, or no right to write there?)", buffer);
    return 0;
}

FILE* VxPcOpenUserFile(const char* fileName, const char* subFolder, int useUserFolder,
                       const char* mode) {
    if (!fileName || !fileName[0] || !mode) return nullptr;
    if (!subFolder) subFolder = "";
    if (EscapesFolder(fileName)) {
        VX_WARNING("user file name \"%s\" leaves its folder", fileName);
        return nullptr;
    }
    const char* docs = useUserFolder == 1 ? VxPcGetDocumentsFolder() : nullptr;
    if (useUserFolder == 1 && !docs) return nullptr;

    char* folder = VxPc.userPath;
    folder[0] = 0;
    bool fits = true;
    if (useUserFolder == 1) {
        fits = Append(folder, VX_PC_USER_PATH_SIZE, docs) && Append(folder, VX_PC_USER_PATH_SIZE, "\\") &&
               Append(folder, VX_PC_USER_PATH_SIZE, VxPc.publisherFolder) &&
               Append(folder, VX_PC_USER_PATH_SIZE, "\\") &&
               Append(folder, VX_PC_USER_PATH_SIZE, VxPc.productFolder) &&
               Append(folder, VX_PC_USER_PATH_SIZE, "\\");
    }
    fits = fits && Append(folder, VX_PC_USER_PATH_SIZE, subFolder);
    VxPc.fullPath[0] = 0;
    fits = fits && Append(VxPc.fullPath, VX_PC_USER_PATH_SIZE, folder) &&
           Append(VxPc.fullPath, VX_PC_USER_PATH_SIZE, fileName);
    if (!fits) {
        VX_WARNING("user file path for \"%s\" is longer than %d characters", fileName,
                   VX_PC_USER_PATH_SIZE - 1);
        VxPc.userPath[0] = VxPc.fullPath[0] = 0;
        return nullptr;
    }

    char host[OS_PATH_MAX];
    if (OsPathResolve(VxPc.fullPath, host, sizeof host))
        if (FILE* f = std::fopen(host, mode)) return f;

    // Make documents\publisher, ...\product and ...\sub-folder, then try again.
    if (const char* d = VxPcGetDocumentsFolder()) {
        char path[VX_PC_USER_PATH_SIZE] = "";
        if (Append(path, sizeof path, d) && Append(path, sizeof path, "\\") &&
            Append(path, sizeof path, VxPc.publisherFolder)) {
            OsDirCreate(path);
            if (Append(path, sizeof path, "\\") && Append(path, sizeof path, VxPc.productFolder)) {
                OsDirCreate(path);
                if (Append(path, sizeof path, "\\") && Append(path, sizeof path, subFolder) &&
                    subFolder[0])
                    OsDirCreateChain(path);
            }
        }
    }
    OsPathCacheFlush();
    if (!OsPathResolve(VxPc.fullPath, host, sizeof host)) return nullptr;
    return std::fopen(host, mode);
}

void VxPcSetTitle(const char* title) {
    if (title) VxPc.title = title;
}

int VxPcGetProgramCacheFolder(char* buffer, size_t size) {
    if (!buffer || size == 0) return 0;
    buffer[0] = 0;
    char cache[OS_PATH_MAX];
    if (!OsGetCacheFolder(cache, sizeof cache)) return 0;
    const int n = std::snprintf(buffer, size, "%s/%s/%s/programs", cache, VxPc.publisherFolder, VxPc.productFolder);
    if (n < 0 || (size_t)n >= size) {
        buffer[0] = 0;
        return 0;
    }
    return 1;
}

void VxPcProgramCacheStart() {
    const char* setting = std::getenv("BRINDLEMARK_PROGRAM_CACHE");
    char folder[OS_PATH_MAX];
    const bool on = !(setting && std::strcmp(setting, "off") == 0);
    D3dxProgramCacheSetFolder(on && VxPcGetProgramCacheFolder(folder, sizeof folder) ? folder : nullptr);
}

void VxPcSetUserFolderNames(const char* publisher, const char* product) {
    if (publisher) VxPc.publisherFolder = publisher;
    if (product) VxPc.productFolder = product;
}

void VxPcSetSaveId(const void* id) {
    if (id) std::memcpy(VxPc.saveId, id, sizeof VxPc.saveId);
}

void VxPcSetDeviceHooks(const VxPcDeviceHooks* hooks) {
    VxPc.device = hooks ? *hooks : VxPcDeviceHooks{};
}

void VxPcSetInputHooks(const VxPcInputHooks* hooks) {
    VxPc.input = hooks ? *hooks : VxPcInputHooks{};
}

void VxPcSetSoundHooks(const VxPcSoundHooks* hooks) {
    VxPc.sound = hooks ? *hooks : VxPcSoundHooks{};
}
