#pragma once
// Run-time error and warning reports. A call site stores its place first and
// then calls the reporter it gets back:
//     VxWarningProlog(__FILE__, __LINE__)("Set Overflow");
// or, the same, VX_WARNING("Set Overflow").
#include "vx2api/vxcore/vxtypes.h"

typedef void (*VxReporter)(const char* format, ...);
typedef void (*VxReportHook)(const char* text);

enum VxReportKind : int { VX_REPORT_ERROR = 0, VX_REPORT_WARNING = 1 };
// Where finished texts go after the hook: the platform layer's error box,
// debugger output and log. Until the PC layer installs its own, standard error.
typedef void (*VxReportSink)(VxReportKind kind, const char* text);

constexpr int VX_REPORT_MESSAGE_SIZE = 1024;

VxReporter VxErrorProlog(const char* file, int line);
VxReporter VxWarningProlog(const char* file, int line);
void VxError(const char* format, ...) __attribute__((format(printf, 1, 2)));
void VxWarning(const char* format, ...) __attribute__((format(printf, 1, 2)));

// The hooks are plain module variables: the debug console sets the warning
// hook, the game's start-up clears the error hook.
extern VxReportHook VxErrorHook;
extern VxReportHook VxWarningHook;

void VxReportSetSink(VxReportSink sink);  // null restores standard error
VxReportSink VxReportGetSink();

#define VX_ERROR(...) VxErrorProlog(__FILE__, __LINE__)(__VA_ARGS__)
#define VX_WARNING(...) VxWarningProlog(__FILE__, __LINE__)(__VA_ARGS__)
