#pragma once
// Time bars: a small profiler drawn over the game. A set holds marks; work
// is bracketed by a start and a stop on a mark, the microseconds add up per
// frame, and the set is drawn as bars with numbers (see vxtimebar.cpp).
#include "vx2api/vxcore/vxtime.h"
#include "vx2api/vxcore/vxtypes.h"

constexpr int VX_TIMEBAR_SETS = 16;
constexpr s32 VX_TIMEBAR_DEFAULT = -1;       // the first set's index
constexpr s32 VX_TIMEBAR_NONE = -2;          // what a refused creation returns
constexpr u32 VX_TIMEBAR_MAX_MARKS = 256;
constexpr int VX_TIMEBAR_PEAK_WINDOW = 30;   // frames the window peak holds
constexpr u32 VX_TIMEBAR_DISPLAY_MAX = 9999;

// A set and its per-mark arrays. Colours are red, green, blue and alpha
// from the top byte down.
struct VxTimeBar {
    u32 placement;           // 1 at a memory cursor, 0 allocated
    u32 count;
    u32* accumulatorA;       // microseconds; one collects, the other holds the last frame
    u32* accumulatorB;
    VxTimer* start;
    u32* allTimePeak;
    u32* windowPeak;
    u32* colours;
    u32* flip;               // 0: A collects
    const char** names;      // given to the last start; must stay alive
    u32 flipsWhenDrawn;
};

// Clears the table, makes the default set of 8 marks (index -1) and one of
// 16 (index 0) and sets the ready flag.
void VxTimeBarInit();
// Frees the allocated sets and forgets the table (shutdown, tests).
void VxTimeBarShutdown();
// At the cursor when one is given, else allocated; the index, or
// VX_TIMEBAR_NONE (with a warning) when the 16 places are taken or the
// count is refused. colours may be null for the default table.
s32 VxTimeBarCreate(u32 ignored0, u8** cursor, u32 ignored1, const u32* colours, u32 count);
s32 VxTimeBarCreateGame(const u32* colours);
void VxTimeBarStart(s32 set, s32 mark, const char* name);
u32 VxTimeBarStop(s32 set, s32 mark);
void VxTimeBarFlip(s32 set, s32 mark);
void VxTimeBarShow(int on);
void VxTimeBarDraw(s32 set);
// The all-time peaks are cleared at the next draw.
void VxTimeBarResetPeaks();
VxTimeBar* VxTimeBarGet(s32 set);  // null outside the table
// A value in microseconds as drawn: lines of 1/15734 s, at most 9999.
u32 VxTimeBarDisplayValue(u32 microseconds);
int VxTimeBarPeakCountdown();
