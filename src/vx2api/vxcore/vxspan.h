#pragma once
// The checked span: one view of a loaded image (a bundle, a relocatable
// block, a scene's physics data) that every loader asks before it reads, and
// through which it refuses, naming its module.
//
//     VxSpan s = VxSpanMake(image, size, "relocation");
//     if (!VxSpanHoldsRange(&s, table, 4)) return VX_SPAN_REFUSE(&s, "table at %d", table);
//
// Offsets and lengths are signed 64-bit so that words read from the image
// (which may be negative or huge) are tested as they are, without wrapping.
#include "vx2api/vxcore/vxerror.h"
#include "vx2api/vxcore/vxtypes.h"

struct VxSpan {
    const u8* data;
    u64 size;
    const char* module;  // named in every refusal
};

VxSpan VxSpanMake(const void* data, u64 size, const char* module);

// Whether length bytes at offset (from the start) lie inside.
bool VxSpanHoldsRange(const VxSpan* span, s64 offset, s64 length);
// Whether count records of size bytes at p lie inside, p aligned to align
// (a power of two). A null p is never inside.
bool VxSpanHolds(const VxSpan* span, const void* p, u64 size, u64 count = 1, u64 align = 1);
// Whether a zero-terminated text starts at p and ends inside.
bool VxSpanHoldsText(const VxSpan* span, const void* p);
// The offset of p from the span's start (p need not lie inside).
s64 VxSpanOffsetOf(const VxSpan* span, const void* p);

// Warns "<module> refused: <text>" and answers false, so a check reads
// `return VX_SPAN_REFUSE(...)`. The macro keeps the caller's place in the
// report.
bool VxSpanRefuse(const VxSpan* span, const char* format, ...) __attribute__((format(printf, 2, 3)));
#define VX_SPAN_REFUSE(span, ...) (VxWarningProlog(__FILE__, __LINE__), VxSpanRefuse((span), __VA_ARGS__))
