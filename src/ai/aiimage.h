#pragma once
// A little-endian reader moving through a loaded image: every read asks the
// image's checked span first. The first failure is kept (its text names the
// field) and every later read yields zeros, so a loader reads on and tests
// once.
#include <cstring>

#include "vx2api/vxcore/vxspan.h"
#include "vx2api/vxcore/vxtypes.h"

struct AiImageReader {
    VxSpan span;
    const u8* data;
    u32 size;
    u32 pos;
    char fault[96];   // empty while every read held

    bool Ok() const { return fault[0] == 0; }
    u32 Left() const { return Ok() ? size - pos : 0; }

    void Fail(const char* what) {
        if (Ok()) {
            size_t n = strlen(what);
            if (n >= sizeof fault) n = sizeof fault - 1;
            memcpy(fault, what, n);
            fault[n] = 0;
        }
    }
    // True when count bytes are there; the fault names what was read.
    bool Need(u32 count, const char* what) {
        if (!Ok()) return false;
        if (!VxSpanHoldsRange(&span, pos, count)) {
            Fail(what);
            return false;
        }
        return true;
    }
    void Bytes(void* out, u32 count, const char* what) {
        if (Need(count, what)) {
            memcpy(out, data + pos, count);
            pos += count;
        } else if (out) {
            memset(out, 0, count);
        }
    }
    void Skip(u32 count, const char* what) {
        if (Need(count, what)) pos += count;
    }
    u8 U8(const char* what) { u8 v; Bytes(&v, 1, what); return v; }
    s8 S8(const char* what) { return (s8)U8(what); }
    u16 U16(const char* what) {
        u8 b[2];
        Bytes(b, 2, what);
        return (u16)(b[0] | (b[1] << 8));
    }
    s16 S16(const char* what) { return (s16)U16(what); }
    s32 I32(const char* what) {
        u8 b[4];
        Bytes(b, 4, what);
        return (s32)((u32)b[0] | ((u32)b[1] << 8) | ((u32)b[2] << 16) | ((u32)b[3] << 24));
    }
    f32 F32(const char* what) {
        u32 w = (u32)I32(what);
        f32 f;
        memcpy(&f, &w, 4);
        return f;
    }
    // A zero-padded name field of count bytes into out (count + 1 bytes).
    void Name(char* out, u32 count, const char* what) {
        Bytes(out, count, what);
        out[count] = 0;
    }
};

inline AiImageReader aiImageReader(const u8* data, u32 size) {
    AiImageReader r;
    r.span = VxSpanMake(data, data ? size : 0, "AI data");
    r.data = data;
    r.size = data ? size : 0;
    r.pos = 0;
    r.fault[0] = 0;
    return r;
}
