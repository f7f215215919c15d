// The shell's picture buffer (see picturebuffer.h).
#include "game/shell/picturebuffer.h"

#include "game/shell/renderhooks.h"

namespace {

// A 640 by 480 picture of 32-bit texels with its file's header.
constexpr u32 kPictureBytes = 640u * 480u * 4u + 65536u;
constexpr s32 kReleaseCalls = 4;

// The memory is the program's own: a picture is read while a level runs.
alignas(16) u8 g_storage[kPictureBytes];
u8* g_buffer = nullptr;
s32 g_countdown = 0;

void Free() {
    g_buffer = nullptr;
    g_countdown = 0;
}

}  // namespace

s32 PictureLoad(const char* file) {
    if (g_buffer) Free();
    if (!file || !g_shellRender.texLoad) return -1;
    g_buffer = g_storage;
    u8* cursor = g_buffer;
    const s32 texture = g_shellRender.texLoad(file, &cursor, g_buffer + kPictureBytes);
    if (texture <= 0) {
        Free();
        return -1;
    }
    return texture;
}

s32 PictureRelease() {
    if (!g_buffer) return 1;
    if (g_countdown <= 0) g_countdown = kReleaseCalls;
    if (--g_countdown > 0) return 0;
    Free();
    return 1;
}

bool PictureHeld() { return g_buffer != nullptr; }
