// Error and warning reports.
//
// A report is two calls: the prolog stores the call site's file and line, the
// reporter formats "VxError - file(line) : message\n" (or "VxWarning - ...")
// and hands it to the hook, then to the sink. Messages longer than the
// 1024-byte message buffer are cut. The place and the buffers are per thread,
// so a worker job's warning never mixes with the main thread's; the hook and
// the sink are called under one lock, so two reports never interleave.
#include "vx2api/vxcore/vxerror.h"

#include <cstdarg>
#include <cstdio>
#include <mutex>

#include "vx2api/vxcore/vxptr32.h"

VxReportHook VxErrorHook;
VxReportHook VxWarningHook;

namespace {

constexpr int kTextSize = VX_REPORT_MESSAGE_SIZE + 512;

thread_local const char* t_file;
thread_local int t_line;
thread_local char t_message[VX_REPORT_MESSAGE_SIZE];
thread_local char t_text[kTextSize];

std::recursive_mutex g_sinkLock;  // a sink may report again

void StderrSink(VxReportKind, const char* text) {
    std::fputs(text, stderr);
    std::fflush(stderr);
}

VxReportSink g_sink = StderrSink;

void Report(VxReportKind kind, const char* format, va_list args) {
    const char* prefix = kind == VX_REPORT_ERROR ? "VxError - %s(%d) : " : "VxWarning - %s(%d) : ";
    int n = std::snprintf(t_text, sizeof t_text, prefix, t_file ? t_file : "", t_line);
    if (n < 0) n = 0;
    if (n > kTextSize - 2) n = kTextSize - 2;
    std::vsnprintf(t_message, sizeof t_message, format ? format : "", args);
    std::snprintf(t_text + n, sizeof t_text - n, "%s\n", t_message);

    std::lock_guard<std::recursive_mutex> lock(g_sinkLock);
    VxReportHook hook = kind == VX_REPORT_ERROR ? VxErrorHook : VxWarningHook;
    if (hook) hook(t_text);
    g_sink(kind, t_text);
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
