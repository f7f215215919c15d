// Binary file stream.
//
// The route networks, the physics-object cache, the light sets and the
// editors' files are read and written through this one stream: select the
// device (eduiFileSetMode(1), native files, the only one there is), open a
// file, move values through the 4096-byte buffer, close. Values are stored
// little-endian. A read may be served from a pakfile bundle given with
// eduiFileSetPakFile before the open; otherwise the file layer finds the file
// (current pak, then disc). Every close sets the device back to none and
// forgets the bundle, so both are given again before each open.
//
// Bytes past the end of a file read as zero; a reader that must know asks
// eduiFileReadLeft before a record or eduiFileReadPastEnd after it.
//
// Writing goes through the file layer's atomic writer: a close after every
// byte was written puts the new file in the old one's place, so a crash or a
// failed write never leaves half a file. eduiFileCopy writes the same way; the editors use it to
// keep a ".bak" copy before they save. A writer may also fill a caller's
// memory (eduiFileOpenMemory) for an image that goes into another file; its
// close fails when the memory was too small.
#include "gameapi/edtools/eduifile.h"

#include "vx2api/vxcore/vxerror.h"
#include "vx2api/vxcore/vxfile.h"
#include "vx2api/vxcore/vxpakfile.h"
#include "vx2api/vxcore/vxstr.h"

#include <cstring>

namespace {

constexpr int kNameSize = 256;

struct Stream {
    int device;
    VxPakFile* bundle;
    VxFileHandle handle;   // -1 while closed
    bool writing;
    bool memory;           // writing into a caller's memory
    bool failed;           // a write came up short
    s64 flushed;           // bytes handed to the handle while writing
    int position;
    s64 size;              // of the file being read
    s64 consumed;          // bytes handed to the reader so far
    char target[kNameSize];
    u8 buffer[EDUI_FILE_BUFFER_SIZE];
};

Stream g_stream = {0, nullptr, -1, false, false, false, 0, 0, 0, 0, {0}, {0}};
s64 g_memoryWritten;

void Refill() {
    s64 got = VxFileRead(g_stream.handle, g_stream.buffer, EDUI_FILE_BUFFER_SIZE);
    if (got < 0) got = 0;
    if (got < EDUI_FILE_BUFFER_SIZE) memset(g_stream.buffer + got, 0, EDUI_FILE_BUFFER_SIZE - got);
    g_stream.position = 0;
}

bool Flush(int count) {
    if (count <= 0) return true;
    s64 put = VxFileWrite(g_stream.handle, g_stream.buffer, count);
    if (put > 0) g_stream.flushed += put;
    if (put != count) {
        if (!g_stream.failed) VX_WARNING("Write to %s failed", g_stream.target);
        g_stream.failed = true;
        return false;
    }
    return true;
}


}  // namespace

void eduiFileSetMode(int mode) { g_stream.device = mode; }

void eduiFileSetPakFile(VxPakFile* bundle) { g_stream.bundle = bundle; }

int eduiFileOpen(const char* name, int mode) {
    if (!name || !*name) return 0;
    if (g_stream.handle != -1) {
        VX_WARNING("eduiFileOpen %s: a file is already open", name);
        return 0;
    }
    if (g_stream.device != EDUI_FILE_DEVICE_NATIVE || (mode != EDUI_FILE_READ && mode != EDUI_FILE_WRITE))
        return 0;
    if (VxStrLen(name) >= kNameSize) {
        VX_WARNING("eduiFileOpen: name too long");
        return 0;
    }
    VxStrCpy(g_stream.target, name);
    g_stream.position = 0;
    g_stream.failed = false;
    g_stream.memory = false;
    g_stream.flushed = 0;
    memset(g_stream.buffer, 0, sizeof(g_stream.buffer));
    VxFileHandle h = 0;
    if (mode == EDUI_FILE_READ) {
        int entry = g_stream.bundle ? VxPakFileFindEntry(g_stream.bundle, name) : 0;
        void* data = nullptr;
        u32 size = 0;
        if (entry > 0 && VxPakFileGetEntry(g_stream.bundle, entry, &data, &size) && size > 0)
            h = VxMemFileOpen(data, (int)size, VX_MEMFILE_READ);
        if (h == 0) h = VxFileOpen(name, VX_FILE_MODE_READ);
    } else {
        h = VxFileBeginAtomic(name);
    }
    if (h == 0) return 0;
    g_stream.handle = h;
    g_stream.writing = (mode == EDUI_FILE_WRITE);
    g_stream.consumed = 0;
    g_stream.size = g_stream.writing ? 0 : VxFileHandleSize(h);
    if (g_stream.size < 0) g_stream.size = 0;
    if (!g_stream.writing) Refill();
    return 1;
}

int eduiFileOpenMemory(void* buffer, int capacity) {
    if (g_stream.handle != -1) {
        VX_WARNING("eduiFileOpenMemory: a file is already open");
        return 0;
    }
    VxFileHandle h = buffer && capacity > 0 ? VxMemFileOpen(buffer, capacity, VX_MEMFILE_WRITE) : 0;
    if (h == 0) return 0;
    VxStrCpy(g_stream.target, "(memory)");
    g_stream.handle = h;
    g_stream.writing = true;
    g_stream.memory = true;
    g_stream.failed = false;
    g_stream.position = 0;
    g_stream.flushed = 0;
    g_stream.consumed = 0;
    g_stream.size = 0;
    g_memoryWritten = 0;
    return 1;
}

s64 eduiFileMemoryWritten() {
    return g_stream.handle != -1 && g_stream.memory ? g_stream.flushed + g_stream.position : g_memoryWritten;
}

int eduiFileClose() {
    if (g_stream.handle == -1) {
        g_stream.device = 0;
        g_stream.bundle = nullptr;
        return 0;
    }
    int result = (g_stream.device == EDUI_FILE_DEVICE_NATIVE || g_stream.memory) ? 1 : 0;
    if (g_stream.writing) Flush(g_stream.position);
    if (g_stream.memory) {
        VxFileClose(g_stream.handle);
        g_memoryWritten = g_stream.flushed;
        if (g_stream.failed) result = 0;  // the memory was too small
    } else if (!g_stream.writing) {
        VxFileClose(g_stream.handle);
    } else if (g_stream.failed) {
        VxFileClose(g_stream.handle);  // the old file stays; the partial one is given up
        result = 0;
    } else if (!VxFileCommit(g_stream.handle)) {
        VX_WARNING("Cannot replace %s", g_stream.target);
        result = 0;
    }
    g_stream.handle = -1;
    g_stream.writing = false;
    g_stream.memory = false;
    g_stream.position = 0;
    g_stream.device = 0;
    g_stream.bundle = nullptr;
    return result;
}

void eduiFileRead(void* buffer, int count) {
    if (!buffer || count < 1 || g_stream.handle == -1 || g_stream.writing) return;
    u8* out = static_cast<u8*>(buffer);
    while (count > 0) {
        if (g_stream.position >= EDUI_FILE_BUFFER_SIZE) Refill();
        int n = EDUI_FILE_BUFFER_SIZE - g_stream.position;
        if (n > count) n = count;
        memcpy(out, g_stream.buffer + g_stream.position, (size_t)n);
        g_stream.position += n;
        g_stream.consumed += n;
        out += n;
        count -= n;
    }
}

s64 eduiFileReadLeft() {
    if (g_stream.handle == -1 || g_stream.writing) return 0;
    const s64 left = g_stream.size - g_stream.consumed;
    return left > 0 ? left : 0;
}

int eduiFileReadPastEnd() {
    return g_stream.handle != -1 && !g_stream.writing && g_stream.consumed > g_stream.size;
}

void eduiFileWrite(const void* buffer, int count) {
    if (!buffer || count < 1 || g_stream.handle == -1 || !g_stream.writing) return;
    const u8* in = static_cast<const u8*>(buffer);
    while (count > 0) {
        int n = EDUI_FILE_BUFFER_SIZE - g_stream.position;
        if (n > count) n = count;
        memcpy(g_stream.buffer + g_stream.position, in, (size_t)n);
        g_stream.position += n;
        in += n;
        count -= n;
        if (g_stream.position == EDUI_FILE_BUFFER_SIZE) {
            Flush(EDUI_FILE_BUFFER_SIZE);
            g_stream.position = 0;
        }
    }
}

void eduiFileWriteU8(u8 value) { eduiFileWrite(&value, 1); }

void eduiFileWriteU16(u16 value) {
    u8 b[2] = {(u8)value, (u8)(value >> 8)};
    eduiFileWrite(b, 2);
}

void eduiFileWriteI32(s32 value) {
    u32 v = (u32)value;
    u8 b[4] = {(u8)v, (u8)(v >> 8), (u8)(v >> 16), (u8)(v >> 24)};
    eduiFileWrite(b, 4);
}

void eduiFileWriteF32(f32 value) {
    s32 bits;
    memcpy(&bits, &value, 4);
    eduiFileWriteI32(bits);
}

void eduiFileWriteVec3(const f32* xyz) {
    if (!xyz) return;
    for (int i = 0; i < 3; ++i) eduiFileWriteF32(xyz[i]);
}

u8 eduiFileReadU8() {
    u8 b = 0;
    eduiFileRead(&b, 1);
    return b;
}

u16 eduiFileReadU16() {
    u8 b[2] = {0, 0};
    eduiFileRead(b, 2);
    return (u16)(b[0] | (b[1] << 8));
}

s32 eduiFileReadI32() {
    u8 b[4] = {0, 0, 0, 0};
    eduiFileRead(b, 4);
    return (s32)((u32)b[0] | ((u32)b[1] << 8) | ((u32)b[2] << 16) | ((u32)b[3] << 24));
}

f32 eduiFileReadF32() {
    s32 bits = eduiFileReadI32();
    f32 v;
    memcpy(&v, &bits, 4);
    return v;
}

void eduiFileReadVec3(f32* xyz) {
    if (!xyz) return;
    for (int i = 0; i < 3; ++i) xyz[i] = eduiFileReadF32();
}

int eduiFileCopy(const char* source, const char* destination) {
    if (!source || !destination) return 0;
    if (g_stream.handle != -1) {
        VX_WARNING("eduiFileCopy: the stream is in use");
        return 0;
    }
    s64 size = VxFileSize(source);
    if (size <= 0) return 0;
    if (VxStrLen(destination) >= kNameSize) return 0;
    VxFileHandle in = VxFileOpen(source, VX_FILE_MODE_READ);
    if (in == 0) return 0;
    VxFileHandle out = VxFileBeginAtomic(destination);
    if (out == 0) {
        VxFileClose(in);
        return 0;
    }
    bool ok = true;
    for (s64 left = size; left > 0 && ok;) {
        int want = left < EDUI_FILE_BUFFER_SIZE ? (int)left : EDUI_FILE_BUFFER_SIZE;
        s64 got = VxFileRead(in, g_stream.buffer, want);
        ok = got == want && VxFileWrite(out, g_stream.buffer, want) == want;
        left -= want;
    }
    VxFileClose(in);
    if (ok) ok = VxFileCommit(out) != 0;
    else VxFileClose(out);
    if (!ok) {
        VX_WARNING("eduiFileCopy %s to %s failed", source, destination);
    }
    return ok ? 1 : 0;
}
