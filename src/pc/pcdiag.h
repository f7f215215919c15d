#pragma once
// Fatal and runtime error boxes, warnings, the log and the machine facts that
// other parts decide by.
#include "platform/os/osfile.h"
#include "vx2api/vxcore/vxtypes.h"

constexpr int VX_PC_DIAG_TEXT_SIZE = 2048;

struct VxPcDiagnostics {
    int active;        // 1 while the program runs
    int logEnabled;    // 0 unless VxPcLogEnable turns it on
    OsFile* log;       // null when closed
    char message[VX_PC_DIAG_TEXT_SIZE];
    char text[VX_PC_DIAG_TEXT_SIZE];
};
extern VxPcDiagnostics VxPcDiag;

enum VxPcCpuVendor : int {
    VX_PC_CPU_OTHER = 0,
    VX_PC_CPU_INTEL = 1,
    VX_PC_CPU_AMD = 2,
    VX_PC_CPU_CYRIX = 3,
};
struct VxPcCpuInfo {
    int hasCpuid;
    int vendor;
    char vendorText[13];
    int sse;
};
extern VxPcCpuInfo VxPcCpu;

struct VxPcNvidiaInfo {
    s32 values[9];
};

[[noreturn]] void VxPcFatalError(VxPcDiagnostics* diag, const char* format, ...)
    __attribute__((format(printf, 2, 3)));
void VxPcRuntimeError(VxPcDiagnostics* diag, const char* format, ...)
    __attribute__((format(printf, 2, 3)));
void VxPcWarning(VxPcDiagnostics* diag, const char* format, ...)
    __attribute__((format(printf, 2, 3)));

// Whether a debugger is attached, which alone lets an error show its box;
// tests stand one in (null restores the real question).
void VxPcDiagSetDebuggerProbe(int (*probe)());

// Routes the engine's error and warning reports to the functions above.
void VxPcInstallReportSink();
// One line of note to the debugger output and the log, neither a warning
// nor an error: nothing opens over the game for it.
void VxPcLogLine(const char* text);

void VxPcDetectCpu();
// Sets the vendor and SSE flag from the words CPUID gives (tests feed them).
void VxPcCpuFromIds(VxPcCpuInfo* out, int hasCpuid, const u32 leaf0[4], const u32 leaf1[4],
                    int sseUsable);

// Adapter ids come from the device layer (first use and every create-or-reset).
void VxPcSetAdapterIds(u32 vendor, u32 device);
u32 VxPcGetAdapterVendor();
u32 VxPcGetAdapterDevice();
// The display-driver library is absent here: always null.
VxPcNvidiaInfo* VxPcQueryNvidia();

// The log switch; nothing in the program turns it on by itself.
void VxPcLogEnable(int enabled);
void VxPcLogOpen();
void VxPcLogClose();
