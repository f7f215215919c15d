// Time bars.
//
// A time-bar set holds marks; code brackets a piece of work with a start and
// a stop on a mark and the elapsed microseconds add up in the mark's
// collecting accumulator, while the other holds the last frame's total. A
// flip swaps them and clears the new collector. Drawing shows each mark as a
// coloured bar over the game with its window peak (the largest total in the
// last 30 frames or so) as a column of digits, its all-time peak and its
// name; the numbers count lines of 1/15734 s. The first set (index -1) is the
// engine's default, drawn by the frame end while the display is on and
// flipped by the render-queue draw; every other set flips as it is drawn.
//
// At most 16 sets: the first created gets index -1, the next 0, then 1 and
// so on; a 17th is refused with a warning and VX_TIMEBAR_NONE, never another
// set's index. Every set and mark number a caller passes is checked.
// Starts and stops do nothing before VxTimeBarInit. Main thread only: the
// stamps and accumulators are not guarded.
#include "vx2api/vx3d/vxtimebar.h"

#include <cstdio>
#include <cstring>

#include "vx2api/vx3d/pc/vxprim.h"
#include "vx2api/vx3d/vxdrawprim.h"
#include "vx2api/vx3d/vxfontprint.h"
#include "vx2api/vx3d/vxstage.h"
#include "vx2api/vx3d/vxviewport.h"
#include "vx2api/vxcore/vxerror.h"
#include "vx2api/vxcore/vxmem.h"

namespace {

constexpr s32 kScreenW = 640 * 16;   // the virtual screen in sixteenths
constexpr s32 kScreenH = 224 * 16;
constexpr s32 kOddRaise = 320;       // odd marks' labels sit higher
constexpr f64 kLinesPerMicrosecond = 0.015734;
constexpr u32 kDefaultHeight = 448;  // device lines before the first bind

const u32 kFirstColours[8] = {0x00007F7F, 0x7F00007F, 0x007F7F7F, 0x3F3F3F7F,
                              0x3F3F007F, 0x007F007F, 0x0000007F, 0x00000000};
const u32 kOtherColours[16] = {0x00000040, 0x22222240, 0x00004440, 0x00008840, 0x44000040, 0x88000040,
                               0x44004440, 0x88008840, 0x00440040, 0x00880040, 0x00444440, 0x00888840,
                               0x44440040, 0x88880040, 0x44444440, 0x88888840};

struct TimeBars {
    VxTimeBar* sets[VX_TIMEBAR_SETS];
    int ready;
    int show;
    int countdown;
    int resetPeaks;
};
TimeBars g_bars = {{}, 0, 0, VX_TIMEBAR_PEAK_WINDOW, 0};

VxTimeBar* SetOf(s32 set, const char* who) {
    VxTimeBar* b = VxTimeBarGet(set);
    if (!b) VX_WARNING("%s: no time-bar set %d", who, set);
    return b;
}

bool MarkOf(const VxTimeBar* b, s32 mark, const char* who) {
    if (mark >= 0 && (u32)mark < b->count) return true;
    VX_WARNING("%s: mark %d outside a set of %u", who, mark, b->count);
    return false;
}

u32* Collecting(VxTimeBar* b, s32 mark) { return b->flip[mark] ? &b->accumulatorB[mark] : &b->accumulatorA[mark]; }
u32 Held(const VxTimeBar* b, s32 mark) { return b->flip[mark] ? b->accumulatorA[mark] : b->accumulatorB[mark]; }

void FlipMark(VxTimeBar* b, s32 mark) {
    b->flip[mark] ^= 1u;
    *Collecting(b, mark) = 0;
}

// The immediate colour word of a set colour.
u32 Argb(u32 rgba) { return rgba >> 8 | rgba << 24; }

void DrawMark(VxTimeBar* b, s32 mark) {
    const u32 value = Held(b, mark);
    if (value > b->allTimePeak[mark]) b->allTimePeak[mark] = value;
    if (g_bars.countdown == 0) b->windowPeak[mark] = 0;
    if (value > b->windowPeak[mark]) b->windowPeak[mark] = value;
    const s32 x = (s32)(0.075 * (mark + 1) * kScreenW);
    const s32 top = (s32)(0.05 * kScreenH);
    const s32 lift = (mark & 1) ? kOddRaise : 0;
    const f32 line = VxFontGetHeight(nullptr);
    if (b->windowPeak[mark]) {
        const u32 lines = VxRndrScreen.height ? VxRndrScreen.height : kDefaultHeight;
        const s32 height = (s32)((f64)value * 120.0 / lines * 0.00006 * kScreenH);
        VxRndrRect2DFixed(x, top, (s32)(0.025 * kScreenW), height, Argb(b->colours[mark]), nullptr);
        char digits[8];
        std::snprintf(digits, sizeof digits, "%u", VxTimeBarDisplayValue(b->windowPeak[mark]));
        for (int i = 0; digits[i]; ++i) VxFontPrintf(nullptr, x, top + (s32)(line * (f32)(i + 1)), VX_TEXT_LEFT, "%c", digits[i]);
    }
    if (b->allTimePeak[mark]) {
        const s32 foot = top + (s32)(line * 6.0f) - lift;
        VxFontPrintf(nullptr, x, foot, VX_TEXT_LEFT, "%d", (int)VxTimeBarDisplayValue(b->allTimePeak[mark]));
        if (b->names[mark]) VxFontPrintf(nullptr, x, foot + (s32)line, VX_TEXT_LEFT, "%s", b->names[mark]);
    }
    if (b->flipsWhenDrawn) FlipMark(b, mark);
    if (g_bars.resetPeaks) b->allTimePeak[mark] = 0;
}

void FreeSet(VxTimeBar* b) {
    if (b && !b->placement) VxMemFree(b, "vxtimebar", __LINE__);
}

u32 Align8(u32 n) { return (n + 7) & ~7u; }

}  // namespace

VxTimeBar* VxTimeBarGet(s32 set) {
    const s32 slot = set + 1;
    return slot >= 0 && slot < VX_TIMEBAR_SETS ? g_bars.sets[slot] : nullptr;
}

u32 VxTimeBarDisplayValue(u32 microseconds) {
    const f64 v = microseconds * kLinesPerMicrosecond;
    return v >= VX_TIMEBAR_DISPLAY_MAX ? VX_TIMEBAR_DISPLAY_MAX : (u32)v;
}

int VxTimeBarPeakCountdown() { return g_bars.countdown; }

void VxTimeBarShutdown() {
    for (VxTimeBar*& b : g_bars.sets) {
        FreeSet(b);
        b = nullptr;
    }
    g_bars.ready = 0;
    g_bars.show = 0;
    g_bars.countdown = VX_TIMEBAR_PEAK_WINDOW;
    g_bars.resetPeaks = 0;
}

void VxTimeBarInit() {
    VxTimeBarShutdown();
    VxTimeBarCreate(0, nullptr, 0, nullptr, 8);
    VxTimeBarCreate(0, nullptr, 0, nullptr, 16);
    g_bars.ready = 1;
}

s32 VxTimeBarCreate(u32, u8** cursor, u32, const u32* colours, u32 count) {
    int slot = 0;
    while (slot < VX_TIMEBAR_SETS && g_bars.sets[slot]) ++slot;
    if (slot == VX_TIMEBAR_SETS) {
        VX_WARNING("VxTimeBarCreate: all %d time-bar sets exist; another is refused", VX_TIMEBAR_SETS);
        return VX_TIMEBAR_NONE;
    }
    if (count == 0 || count > VX_TIMEBAR_MAX_MARKS) {
        VX_WARNING("VxTimeBarCreate: a set of %u marks refused", count);
        return VX_TIMEBAR_NONE;
    }
    // The header and its arrays in one run: at the cursor, or one block.
    const u32 words = count * 4;
    const u32 bytes = Align8(sizeof(VxTimeBar)) + 6 * Align8(words) + Align8(count * sizeof(VxTimer)) +
                      Align8(count * sizeof(const char*));
    u8* at;
    const int placed = cursor && *cursor;
    if (placed) {
        at = (u8*)(((uintptr_t)*cursor + 7) & ~(uintptr_t)7);
        *cursor = at + bytes;
    } else {
        at = (u8*)VxMemAlloc(bytes, "vxtimebar", __LINE__);
        if (!at) return VX_TIMEBAR_NONE;
    }
    std::memset(at, 0, bytes);
    auto take = [&](u32 n) {
        u8* p = at;
        at += Align8(n);
        return p;
    };
    VxTimeBar* b = (VxTimeBar*)take(sizeof(VxTimeBar));
    b->placement = placed ? 1 : 0;
    b->count = count;
    b->accumulatorA = (u32*)take(words);
    b->accumulatorB = (u32*)take(words);
    b->allTimePeak = (u32*)take(words);
    b->windowPeak = (u32*)take(words);
    b->colours = (u32*)take(words);
    b->flip = (u32*)take(words);
    b->start = (VxTimer*)take(count * sizeof(VxTimer));
    b->names = (const char**)take(count * sizeof(const char*));
    const u32* table = colours ? colours : slot == 0 ? kFirstColours : kOtherColours;
    const u32 tableSize = colours ? count : slot == 0 ? 8 : 16;
    for (u32 i = 0; i < count; ++i) b->colours[i] = table[i % tableSize];
    b->flipsWhenDrawn = slot == 0 ? 0 : 1;
    g_bars.sets[slot] = b;
    return slot - 1;
}

s32 VxTimeBarCreateGame(const u32* colours) { return VxTimeBarCreate(0, nullptr, 0, colours, 16); }

void VxTimeBarStart(s32 set, s32 mark, const char* name) {
    if (!g_bars.ready) return;
    VxTimeBar* b = SetOf(set, "VxTimeBarStart");
    if (!b || !MarkOf(b, mark, "VxTimeBarStart")) return;
    VxTimerStart(&b->start[mark]);
    b->names[mark] = name;
}

u32 VxTimeBarStop(s32 set, s32 mark) {
    if (!g_bars.ready) return 0;
    VxTimeBar* b = SetOf(set, "VxTimeBarStop");
    if (!b || !MarkOf(b, mark, "VxTimeBarStop")) return 0;
    VxTimer now, elapsed;
    VxTimerStart(&now);
    VxTimerDiff(&elapsed, &now, &b->start[mark]);
    u32* acc = Collecting(b, mark);
    *acc += (u32)(VxTimerMicroseconds(&elapsed) + 0.5);
    return *acc;
}

void VxTimeBarFlip(s32 set, s32 mark) {
    VxTimeBar* b = SetOf(set, "VxTimeBarFlip");
    if (!b) return;
    if (set == VX_TIMEBAR_DEFAULT && mark == 0) {
        for (u32 i = 0; i < b->count; ++i) FlipMark(b, (s32)i);
        return;
    }
    if (MarkOf(b, mark, "VxTimeBarFlip")) FlipMark(b, mark);
}

void VxTimeBarShow(int on) { g_bars.show = on; }
void VxTimeBarResetPeaks() { g_bars.resetPeaks = 1; }

void VxTimeBarDraw(s32 set) {
    VxTimeBar* b = VxTimeBarGet(set);
    if (!b) {
        VX_WARNING("VxTimeBarDraw: no time-bar set %d", set);
        return;
    }
    const bool own = set == VX_TIMEBAR_DEFAULT;
    if (own && !g_bars.show) return;
    if (own) VxRenderStageReset(1);
    VxRndrPush2DCoordMode(0);
    VxFontPushCoordMode(VX_TEXT_MODE_SIXTEENTHS);
    for (u32 i = 0; i < b->count; ++i) DrawMark(b, (s32)i);
    VxFontPopCoordMode();
    VxRndrPop2DCoordMode();
    g_bars.resetPeaks = 0;
    if (--g_bars.countdown < 0) g_bars.countdown = VX_TIMEBAR_PEAK_WINDOW;
    if (own) VxRenderStageEnd();
}
