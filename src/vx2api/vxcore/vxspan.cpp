// Checked spans over loaded images.
//
// A loader that reads counts, offsets and pointers out of an image it was
// handed trusts none of them: each range is tested here before it is used.
// The tests never form an address outside the image and never let a sum or a
// product wrap, so a hostile word is refused rather than turned into a
// plausible one. A refusal is one warning naming the module, sent with the
// caller's place.
#include "vx2api/vxcore/vxspan.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "vx2api/vxcore/vxerror.h"

VxSpan VxSpanMake(const void* data, u64 size, const char* module) {
    VxSpan s;
    s.data = static_cast<const u8*>(data);
    s.size = data ? size : 0;
    s.module = module ? module : "image";
    return s;
}

bool VxSpanHoldsRange(const VxSpan* span, s64 offset, s64 length) {
    if (!span || !span->data || offset < 0 || length < 0) return false;
    if ((u64)offset > span->size) return false;
    return (u64)length <= span->size - (u64)offset;
}

s64 VxSpanOffsetOf(const VxSpan* span, const void* p) {
    if (!span) return -1;
    return (s64)((uintptr_t)p - (uintptr_t)span->data);
}

bool VxSpanHolds(const VxSpan* span, const void* p, u64 size, u64 count, u64 align) {
    if (!span || !span->data || !p) return false;
    const uintptr_t a = (uintptr_t)p, begin = (uintptr_t)span->data;
    if (a < begin || a - begin > span->size) return false;
    if (align > 1 && (a & (align - 1))) return false;
    u64 bytes;
    if (__builtin_mul_overflow(size, count, &bytes)) return false;
    return bytes <= span->size - (a - begin);
}

bool VxSpanHoldsText(const VxSpan* span, const void* p) {
    if (!VxSpanHolds(span, p, 1)) return false;
    const u64 left = span->size - (u64)((uintptr_t)p - (uintptr_t)span->data);
    return std::memchr(p, 0, left) != nullptr;
}

bool VxSpanRefuse(const VxSpan* span, const char* format, ...) {
    char text[VX_REPORT_MESSAGE_SIZE];
    text[0] = 0;
    if (format) {
        va_list args;
        va_start(args, format);
        std::vsnprintf(text, sizeof text, format, args);
        va_end(args);
    }
    VxWarning("%s refused: %s", span && span->module ? span->module : "image", text);
    return false;
}
