// Diagnostics: where the engine's reports meet the desktop.
//
// Errors go to the debugger output and the log as "VXERROR: ...", with the
// source file and line the report carries, and the program goes on: a
// player's game never stops on a box. Only with a debugger attached does an
// error first show the runtime-error box (Abort ends the program with code
// 3, Retry breaks into the debugger, Ignore goes on), for the developer who
// wants to stop where it happened. Warnings go to the same two
// places as "VXWARNING: ..." without a box. A fatal error shows its box and
// ends the program with code 3 without the exit-time clean-up. The debugger
// output is standard error. The log is "Log.txt", written only when the log
// switch is on; each line goes straight to the file so a crash keeps it.
//
// Both text buffers are module state of VX_PC_DIAG_TEXT_SIZE bytes; longer
// messages are cut. Reports come from one thread at a time (the engine's
// report lock sees to that for VxError and VxWarning).
#include "pc/pcdiag.h"

#include <unistd.h>

#include <csignal>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "pc/pcapi.h"
#include "platform/os/ossystem.h"
#include "vx2api/vxcore/vxerror.h"

VxPcDiagnostics VxPcDiag;
VxPcCpuInfo VxPcCpu;

namespace {

constexpr int kExitFatal = 3;
constexpr int kLineSize = VX_PC_DIAG_TEXT_SIZE + 16;

u32 g_adapterVendor, g_adapterDevice;
int (*g_debuggerProbe)() = OsDebuggerAttached;
VxPcNvidiaInfo g_nvidia;
int g_logAtExit;

// The nine control-panel ids, in the order the record keeps them.
const int kNvidiaIds[9] = {1, 3, 5, 2, 4, 6, 7, 8, 9};

void FormatMessage(VxPcDiagnostics* diag, const char* format, va_list args) {
    if (format) std::vsnprintf(diag->message, sizeof diag->message, format, args);
}

OsWindow* Owner() { return OsWindowIsValid(VxPc.mainWindow) ? VxPc.mainWindow : nullptr; }

void Output(VxPcDiagnostics* diag, const char* lineFormat) {
    char line[kLineSize];
    if (std::snprintf(line, sizeof line, lineFormat, diag->message) < 0) return;
    OsDebugOutput(line);
    if (diag->logEnabled && diag->log) OsFileWrite(diag->log, line, (int64_t)std::strlen(line));
}

[[noreturn]] void EndProcess() {
    // The abort signal's default on this host would kill by signal; the
    // program's contract is exit code 3.
    std::fflush(nullptr);
    _exit(kExitFatal);
}

void ReportSink(VxReportKind kind, const char* text) {
    if (kind == VX_REPORT_ERROR)
        VxPcRuntimeError(&VxPcDiag, "%s", text);
    else
        VxPcWarning(&VxPcDiag, "%s", text);
}

void LogCloseAtExit() { VxPcLogClose(); }

}  // namespace

void VxPcFatalError(VxPcDiagnostics* diag, const char* format, ...) {
    if (!diag) diag = &VxPcDiag;
    va_list args;
    va_start(args, format);
    FormatMessage(diag, format, args);
    va_end(args);
    if (std::snprintf(diag->text, sizeof diag->text, "\n%s\n", diag->message) < 0) diag->text[0] = 0;
    OsMessageBox(Owner(), diag->text, "Fatal Error!", OS_MB_OK | OS_MB_ICONERROR);
    EndProcess();
}

void VxPcRuntimeError(VxPcDiagnostics* diag, const char* format, ...) {
    if (!diag) diag = &VxPcDiag;
    va_list args;
    va_start(args, format);
    FormatMessage(diag, format, args);
    va_end(args);
    // Without a debugger nobody could act on the box's answers but the
    // player, whose game would stand still behind it: the line below says
    // the error, and the caller goes on as after Ignore.
    if (g_debuggerProbe()) {
        int n = std::snprintf(diag->text, sizeof diag->text,
                      "Important. Do not ignore!\n\n%s\n\n(Your application has generated an error "
                      "message)\n\n",
                      diag->message);
        if (n < 0) diag->text[0] = 0;  // longer texts are cut
        int answer = OsMessageBox(Owner(), diag->text, "Vx2Api Runtime Error!",
                                  OS_MB_ABORTRETRYIGNORE | OS_MB_ICONERROR);
        if (answer == OS_IDABORT) EndProcess();
        if (answer == OS_IDRETRY) std::raise(SIGTRAP);
    }
    Output(diag, "VXERROR: %s\r\n");
}

void VxPcWarning(VxPcDiagnostics* diag, const char* format, ...) {
    if (!diag) diag = &VxPcDiag;
    va_list args;
    va_start(args, format);
    FormatMessage(diag, format, args);
    va_end(args);
    Output(diag, "VXWARNING: %s\r\n");
}

void VxPcDiagSetDebuggerProbe(int (*probe)()) { g_debuggerProbe = probe ? probe : OsDebuggerAttached; }

void VxPcInstallReportSink() { VxReportSetSink(ReportSink); }

void VxPcLogLine(const char* text) {
    if (!text) return;
    std::snprintf(VxPcDiag.message, sizeof VxPcDiag.message, "%s", text);
    Output(&VxPcDiag, "%s\r\n");
}

void VxPcCpuFromIds(VxPcCpuInfo* out, int hasCpuid, const u32 leaf0[4], const u32 leaf1[4],
                    int sseUsable) {
    if (!out) return;
    *out = VxPcCpuInfo{};
    if (!hasCpuid || !leaf0) {
        std::snprintf(out->vendorText, sizeof out->vendorText, "__No_CPUID__");
        return;
    }
    out->hasCpuid = 1;
    std::memcpy(out->vendorText, &leaf0[1], 4);
    std::memcpy(out->vendorText + 4, &leaf0[3], 4);
    std::memcpy(out->vendorText + 8, &leaf0[2], 4);
    out->vendorText[12] = 0;
    if (std::strcmp(out->vendorText, "GenuineIntel") == 0) out->vendor = VX_PC_CPU_INTEL;
    else if (std::strcmp(out->vendorText, "AuthenticAMD") == 0) out->vendor = VX_PC_CPU_AMD;
    else if (std::strcmp(out->vendorText, "CyrixInstead") == 0) out->vendor = VX_PC_CPU_CYRIX;
    if (leaf0[0] >= 1 && leaf1 && (out->vendor == VX_PC_CPU_INTEL || out->vendor == VX_PC_CPU_AMD))
        out->sse = (leaf1[3] >> 25) & 1;
    if (out->vendor == VX_PC_CPU_AMD && out->sse && !sseUsable) out->sse = 0;
}

void VxPcDetectCpu() {
    if (!OsCpuHasCpuid()) {
        VxPcCpuFromIds(&VxPcCpu, 0, nullptr, nullptr, 0);
        return;
    }
    u32 leaf0[4], leaf1[4] = {0, 0, 0, 0};
    OsCpuid(0, leaf0);
    if (leaf0[0] >= 1) OsCpuid(1, leaf1);
    VxPcCpuFromIds(&VxPcCpu, 1, leaf0, leaf1, OsCpuSseUsable());
}

void VxPcSetAdapterIds(u32 vendor, u32 device) {
    g_adapterVendor = vendor;
    g_adapterDevice = device;
}
u32 VxPcGetAdapterVendor() { return g_adapterVendor; }
u32 VxPcGetAdapterDevice() { return g_adapterDevice; }

VxPcNvidiaInfo* VxPcQueryNvidia() {
    void* library = OsLibraryLoad("NVCPL.dll");
    if (!library) return nullptr;
    typedef int (*GetDataInt)(int id, s32* value);
    VxPcNvidiaInfo* result = nullptr;
    if (GetDataInt get = reinterpret_cast<GetDataInt>(OsLibrarySymbol(library, "NvCplGetDataInt"))) {
        for (int i = 0; i < 9; ++i)
            if (!get(kNvidiaIds[i], &g_nvidia.values[i]))
                g_nvidia.values[i] = (i < 4 || i == 5) ? -1 : 0;
        result = &g_nvidia;
    }
    OsLibraryFree(library);
    return result;
}

void VxPcLogEnable(int enabled) { VxPcDiag.logEnabled = enabled ? 1 : 0; }

void VxPcLogOpen() {
    VxPcDiag.active = 1;
    if (!VxPcDiag.logEnabled || VxPcDiag.log) return;
    VxPcDiag.log = OsFileOpen("Log.txt", OS_FILE_CREATE);
    if (!VxPcDiag.log) return;
    static const char kStart[] = "-- Log Started --\n\n";
    OsFileWrite(VxPcDiag.log, kStart, (int64_t)sizeof kStart - 1);
    if (!g_logAtExit) {
        g_logAtExit = 1;
        std::atexit(LogCloseAtExit);
    }
}

void VxPcLogClose() {
    if (!VxPcDiag.active) return;
    VxPcDiag.active = 0;
    if (VxPcDiag.log) {
        OsFileClose(VxPcDiag.log);
        VxPcDiag.log = nullptr;
    }
}
