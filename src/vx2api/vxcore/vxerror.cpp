// Error and warning reports.
//
// A report is two calls: the prolog stores the call site's file and line, the
// reporter formats "VxError - file(line) : message\n" (or "VxWarning - ...")
// and hands it to the hook, then to the sink. Messages longer than the
// 1024-byte message buffer are cut. The place is per thread, so a worker
// job's warning never mixes with the main thread's, and each report is
// formatted into its own buffer, so a hook or sink that reports again never
// overwrites the report it was handed. The hook and the sink are called under
// one lock, so two reports never interleave. The place names the source file
// from the source tree's top ("src/..."), whatever path the build used.
// A loader may name the data file it reads (VxReportFileScope): the thread's
// reports then begin with that name unless they give it themselves.
#include "vx2api/vxcore/vxerror.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <mutex>

#include "vx2api/vxcore/vxptr32.h"

VxReportHook VxErrorHook;
VxReportHook VxWarningHook;

namespace {

constexpr int kTextSize = VX_REPORT_MESSAGE_SIZE + 512;

thread_local const char* t_file;
thread_local int t_line;
thread_local const char* t_dataFile;

std::recursive_mutex g_sinkLock;  // a sink may report again

void StderrSink(VxReportKind, const char* text) {
    std::fputs(text, stderr);
    std::fflush(stderr);
}

VxReportSink g_sink = StderrSink;

// The place from the source tree's top: "../../src/a/b.cpp" and
// "/home/x/repo/src/a/b.cpp" both give "src/a/b.cpp".
const char* ShortPlace(const char* file) {
    if (!file) return "";
    const char* cut = nullptr;
    for (const char* p = file; (p = std::strstr(p, "src/")) != nullptr; ++p)
        if (p == file || p[-1] == '/') cut = p;
    if (cut) return cut;
    while (file[0] == '.' && (file[1] == '/' || (file[1] == '.' && file[2] == '/'))) file += file[1] == '/' ? 2 : 3;
    return file;
}

void Report(VxReportKind kind, const char* format, va_list args) {
    char message[VX_REPORT_MESSAGE_SIZE];
    char text[kTextSize];
    const char* prefix = kind == VX_REPORT_ERROR ? "VxError - %s(%d) : " : "VxWarning - %s(%d) : ";
    int n = std::snprintf(text, sizeof text, prefix, ShortPlace(t_file), t_line);
    if (n < 0) n = 0;
    if (n > kTextSize - 2) n = kTextSize - 2;
    std::vsnprintf(message, sizeof message, format ? format : "", args);
    if (t_dataFile && !std::strstr(message, t_dataFile))
        std::snprintf(text + n, sizeof text - n, "%s: %s\n", t_dataFile, message);
    else
        std::snprintf(text + n, sizeof text - n, "%s\n", message);

    std::lock_guard<std::recursive_mutex> lock(g_sinkLock);
    VxReportHook hook = kind == VX_REPORT_ERROR ? VxErrorHook : VxWarningHook;
    if (hook) hook(text);
    g_sink(kind, text);
}

}  // namespace

VxReporter VxErrorProlog(const char* file, int line) {
    t_file = file;
    t_line = line;
    return VxError;
}

VxReporter VxWarningProlog(const char* file, int line) {
    t_file = file;
    t_line = line;
    return VxWarning;
}

void VxError(const char* format, ...) {
    va_list args;
    va_start(args, format);
    Report(VX_REPORT_ERROR, format, args);
    va_end(args);
}

void VxWarning(const char* format, ...) {
    va_list args;
    va_start(args, format);
    Report(VX_REPORT_WARNING, format, args);
    va_end(args);
}

VxReportFileScope::VxReportFileScope(const char* name) : previous(t_dataFile) {
    t_dataFile = name && name[0] ? name : nullptr;
}
VxReportFileScope::~VxReportFileScope() { t_dataFile = previous; }
const char* VxReportFile() { return t_dataFile; }

void VxReportSetSink(VxReportSink sink) {
    std::lock_guard<std::recursive_mutex> lock(g_sinkLock);
    g_sink = sink ? sink : StderrSink;
}

VxReportSink VxReportGetSink() {
    std::lock_guard<std::recursive_mutex> lock(g_sinkLock);
    return g_sink;
}

void VxPtr32Refuse(const void* address) {
    VX_ERROR("address %p does not fit a 32-bit pointer word", address);
}
