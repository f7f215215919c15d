// The game side's shared pieces: its hook table and the helpers of its text
// readers (see chargameint.h).
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "chardef/charbase.h"
#include "chardef/charbaseint.h"
#include "chardef/chargameint.h"
#include "vx2api/vxcore/vxerror.h"
#include "vx2api/vxcore/vxfile.h"

namespace {

// Held by value, so the caller's table need not outlive CharGameSetHooks. Members are null until
// set and must be tested before a call.
CharGameHooks g_hooks;
// One buffer serves all Word calls, so a word that is to be kept must be copied before the next
// one is read.
char g_word[VX_FPAR_WORD_SIZE];
int g_creatureChannel = -2;  // -2: not opened yet

}  // namespace

const CharGameHooks* CharGameGetHooks() { return &g_hooks; }

void CharGameSetHooks(const CharGameHooks* hooks) {
    if (hooks) g_hooks = *hooks;
    else g_hooks = CharGameHooks{};
}

namespace chargame {

const CharGameHooks& Hooks() { return g_hooks; }

// Null means the end of the line, an empty word or the start of a ';' comment.
const char* Word(VxFPar* p) {
    if (!p || !VxFParGetWord(p)) return nullptr;
    VxFParWordAnsi(p, g_word, sizeof g_word);
    if (!g_word[0] || g_word[0] == ';') return nullptr;
    return g_word;
}

f32 Float(VxFPar* p) { return VxFParGetFloat(p); }
s32 Int(VxFPar* p) { return VxFParGetInt(p); }

s32 TruncateClamped(f32 v, s32 lo, s32 hi) {
    // The negated test also sends NaN to lo. Both bounds are checked before the cast, which is
    // undefined for values outside s32.
    if (!(v >= (f32)lo)) return lo;
    if (v >= (f32)hi) return hi;
    return (s32)v;
}

void* HeapAlloc(u32 size, bool clear, const char* what) {
    u8** cursor = g_hooks.heapCursor ? g_hooks.heapCursor() : nullptr;
    u8* end = g_hooks.heapEnd ? g_hooks.heapEnd() : nullptr;
    if (!cursor || !*cursor || !end) {
        VX_WARNING("%s: no heap to take %u bytes from", what, size);
        return nullptr;
    }
    // Start and end are both rounded up to 16: a cursor at 0x1003 with 20 bytes gives a block at
    // 0x1010 and a new cursor of 0x1030. The cursor moves only once the block is known to fit.
    u8* at = reinterpret_cast<u8*>(((uintptr_t)*cursor + 15) & ~(uintptr_t)15);
    const uintptr_t stop = ((uintptr_t)at + size + 15) & ~(uintptr_t)15;
    if (at > end || stop > (uintptr_t)end) {
        VX_WARNING("%s: %u bytes do not fit the heap", what, size);
        return nullptr;
    }
    if (clear) std::memset(at, 0, size);
    *cursor = reinterpret_cast<u8*>(stop);
    return at;
}

// The outer parser is suspended while the inner file is read and resumed even when it fails to
// open. The result says only that the file opened.
int ReadFileWith(VxFPar* outer, const char* name, const VxFParCmd* table, const VxFParCmd* second) {
    if (!name || !table) return 0;
    if (outer) VxFParSuspend(outer);
    VxFPar* p = VxFParOpen(name);
    int opened = 0;
    if (p) {
        opened = 1;
        if (VxFParPushCommandsPair(p, table, second) >= 0)
            while (VxFParGetLine(p))
                if (VxFParGetWord(p)) VxFParCommand(p);
        VxFParClose(p);
    }
    if (outer) VxFParResume(outer);
    return opened;
}

int NameInside(const char* name, const char* what) { return charbase::NameInsideData(name, what); }

int CreatureChannel() {
    const CharbaseHooks& h = charbase::Hooks();
    // The first call settles the channel: without the hook -1 is stored, and a hook installed
    // later is not asked.
    if (g_creatureChannel == -2) g_creatureChannel = h.consoleOpenChannel ? h.consoleOpenChannel("Creature") : -1;
    return g_creatureChannel;
}

void CreatureMessage(const char* format, ...) {
    const CharbaseHooks& h = charbase::Hooks();
    if (CreatureChannel() < 0 || !h.consoleMessage) return;
    char text[CB_MESSAGE_MAX];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    h.consoleMessage(g_creatureChannel, 0, text);
}

}  // namespace chargame
