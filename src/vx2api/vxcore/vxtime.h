#pragma once
// The engine's clock, its system record and the relocation of self-relative
// images.
#include "vx2api/vxcore/vxtypes.h"

// A 64-bit performance-counter tick count, low word first.
struct VxTimer {
    u32 low;
    u32 high;
};
static_assert(sizeof(VxTimer) == 8, "timer layout");

// The renderer's wind record: 14 words.
struct VxWind {
    s32 slots[8];     // texture ids, -1 = none
    s32 selected;     // -1 = none
    f32 strength;
    f32 speed;
    f32 phase;        // in [0, 1)
    f32 time;         // seconds
    f32 fastTime;     // five times the time
};
static_assert(sizeof(VxWind) == 56, "wind record layout");

void VxWindInit(VxWind* wind);
void VxWindUpdate(VxWind* wind, f32 dt);
s32 VxWindGetTexture(const VxWind* wind);

struct VxSysState {
    int language;         // 1 English
    int frameRateMode;    // see VxSetFrameRateMode
    int screenShape;      // 0 4:3, 1 16:9, 2 16:10
    int hz50;             // 50/25 instead of 60/30 frames per second
    f32 targetFrameRate;
    int inFrame;          // raised by VxFrameBegin, lowered by VxFrameEnd
    u64 lastFrameTick;
    f32 frameTime;        // seconds of the last frame, measured and clamped
    u32 frameCounter;     // frames ended
    int padRecord;
    int padReplay;
    VxWind wind;
};

extern VxSysState VxSys;

void VxTimeInit();
void VxTimeGetTicks(u32* low, u32* high);
void VxTimeGetFrequency(u32* low, u32* high);
void VxTimerStart(VxTimer* timer);
void VxTimerDiff(VxTimer* result, const VxTimer* a, const VxTimer* b);
double VxTimerSeconds(const VxTimer* timer);
double VxTimerMicroseconds(const VxTimer* timer);

f32 VxGetFrameTime();
void VxSysStateInit();
int VxSetFrameRateMode(int mode);
int VxGetLanguage();
void VxSetLanguage(int id);
int VxGetWidescreen();

void VxSetCommandLine(int* argc, char*** argv);
int* VxGetCommandLineCount();
char*** VxGetCommandLineArgs();

typedef void (*VxPreDrawHook)();
void VxSetPreDrawHook(VxPreDrawHook hook);
VxPreDrawHook VxGetPreDrawHook();
// One function the engine's frame end calls once a frame, after the renderer
// has finished the frame (the particle system's clock check); null none.
typedef void (*VxFrameEndCallback)();
void VxSetFrameEndCallback(VxFrameEndCallback callback);
VxFrameEndCallback VxGetFrameEndCallback();

// The engine switch byte the game sets at start-up (read by the pads).
void VxSetEngineSwitch(u8 value);
u8 VxGetEngineSwitch();

// Relocates a position-independent block of size bytes in place. Its first
// word is the offset of a fix-up table {count, count offsets, each relative
// to its own table entry, of self-relative pointer words}. Every addressed
// non-zero word becomes an absolute address. The table, every slot and every
// target are checked against the block first; on any fault nothing is
// written, a warning is given and null returned. Otherwise returns the
// address of the block's second word.
void* VxFixupPointers(void* block, u32 size);
// The same checks and fix-ups without the warning: a refusal leaves its
// reason in why (whySize bytes) for the caller to say, naming what it loads.
void* VxFixupPointersChecked(void* block, u32 size, char* why, u32 whySize);
