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

// The data file a loader has in hand on this thread: while one is named,
// every report of the thread that does not name it already begins with it,
// so that a refusal deep inside a format's checks says which file it was.
// Scopes nest; the innermost file is named, and a scope with no name names
// none (a report about something else). The name must outlive the scope.
struct VxReportFileScope {
    explicit VxReportFileScope(const char* name);
    ~VxReportFileScope();
    VxReportFileScope(const VxReportFileScope&) = delete;
    VxReportFileScope& operator=(const VxReportFileScope&) = delete;
    const char* previous;
};
const char* VxReportFile();  // null when no loader named one

#define VX_ERROR(...) VxErrorProlog(__FILE__, __LINE__)(__VA_ARGS__)
#define VX_WARNING(...) VxWarningProlog(__FILE__, __LINE__)(__VA_ARGS__)
