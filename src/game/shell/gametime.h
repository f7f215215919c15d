#pragma once
// The game's frame time and the values derived from it each frame: the
// SEEK_ smoothing factors (the fraction of a gap to close this frame for a
// half-life), the fixed-rate constants of a nominal 50 or 60 Hz game, and the
// helpers that move values toward targets or count timers down. Main thread
// only; every value is a plain global read by the game during the frame.
#include "vx2api/vxcore/vxtypes.h"
#include "vx2api/vxmath/vxvec.h"

// Written by the shell before SeekConstantsUpdate: the frame time the
// engine's frame end returned.
extern f32 GameFrameTime;
// Inputs the shell owns: the fixed frame rate (frames per second, 0 = off)
// and the level state's frame-time limit (below 1.0 the frame time is held
// to 0.05 s, otherwise to 0.5 s).
extern f32 FixedFrameRate;
extern f32 LevelFrameTimeLimit;

constexpr f32 GAME_FRAME_TIME_MAX = 0.05f;
constexpr f32 GAME_FRAME_TIME_MAX_LONG = 0.5f;

// Refreshed by SeekConstantsUpdate.
extern f32 GameFrameTimeRaw;    // as the shell set it
extern f32 GameFrameTimeCopy;   // written last; read by traffic, missions and fades
extern f32 FrameTime60;         // the frame time in 60 Hz frames
extern f32 FrameTime60Copy;
extern f32 FrameTime60Inv;      // 1.0 when FrameTime60 is 0
extern f32 FrameQuadStep;
extern f32 FrameQuadStepSq;
extern f32 FrameRateStep;
extern f32 FramePeriod2Step;
extern f32 FrameTimeInv;        // 1.0 when the frame time is 0
extern f32 FrameTimeAngle;      // one turn a second, in angle units this frame
extern f32 FrameTimeAngleInv;
extern s32 FrameTime256;        // the frame time in whole 1/256 s

// 1 - 1 / 2^(frame time / h) for the half-life h in the name; SEEK_0_0 is 0.
extern f32 SEEK_0_0, SEEK_0_01, SEEK_0_02, SEEK_0_03, SEEK_0_05, SEEK_0_075, SEEK_0_1, SEEK_0_125, SEEK_0_2,
    SEEK_0_25, SEEK_0_3, SEEK_0_4, SEEK_0_5, SEEK_0_75, SEEK_1_0, SEEK_1_5, SEEK_2_0, SEEK_3_0, SEEK_4_0;
// The same rule for two half-lives that have no registered name.
extern f32 Seek0_1125, Seek0_15;

// The name table of the SEEK_ values: 19 named pairs then a null name.
struct SeekName {
    f32* value;
    const char* name;
};
constexpr int SEEK_NAME_SLOTS = 20;
extern SeekName SeekNameTable[SEEK_NAME_SLOTS];
extern s32 SeekNameCount;

// Set by FrameRateConstantsInit (60 Hz for 0, 50 Hz otherwise).
extern s32 FrameRate;
extern f32 FrameRateF;
extern f32 FramePeriod;          // 1 / rate
extern f32 FramePeriod2;         // 2 / rate
extern f32 FrameRateRatio;       // 60 / rate
extern f32 FrameRateRatioInv, FrameRateRatioInv2;
extern f32 FrameScale2;
extern s32 FrameOffset;
// 1 - 2^(-(1 / rate) / h).
extern f32 FrameSeek_0_03, FrameSeek_0_05, FrameSeek_0_075, FrameSeek_0_1, FrameSeek_0_125, FrameSeek_0_2,
    FrameSeek_0_25, FrameSeek_0_3, FrameSeek_0_4, FrameSeek_0_5, FrameSeek_0_75, FrameSeek_1_0, FrameSeek_1_5,
    FrameSeek_2_0, FrameSeek_3_0, FrameSeek_4_0;
// Working copies the game code may change.
extern f32 FrameSeekCopy_0_03, FrameSeekCopy_0_05, FrameSeekCopy_0_1, FrameSeekCopy_0_125, FrameSeekCopy_0_2,
    FrameSeekCopy_0_25, FrameSeekCopy_0_3, FrameSeekCopy_0_4, FrameSeekCopy_0_5, FrameSeekCopy_0_75,
    FrameSeekCopy_1_0, FrameSeekCopy_1_5, FrameSeekCopy_2_0, FrameSeekCopy_3_0, FrameSeekCopy_4_0;
extern f32 FrameRateRatioCopy;
extern f32 FrameQuadCoef;        // 0.002
extern f32 FrameSmallCoef;       // 4e-6
extern s32 FrameConstantsEnabled;
extern f32 FrameUnit, FrameUnit2;  // 1.0 each
extern f32 FramePeriodAngle, FramePeriodAngleInv;
extern f32 FrameRateFromPeriod;
extern s32 FrameRateCopy;
extern f32 FramePeriodCopy, FramePeriod2Copy;
// From FramePeriodCopy as it stood before FrameRateConstantsInit.
extern f32 FramePrevPeriodAngle, FramePrevPeriodAngleInv;

void FrameRateConstantsInit(int is50Hz);
void SeekConstantsRegister();
void SeekConstantsUpdate();

// timer -= frame time; 1 (and the timer set to 0) when it ran out.
int CountDown(f32* timer);
void SeekFloat(f32* v, f32 target, f32 factor);
void SeekVec(VxVec* v, const VxVec* target, f32 factor);
void SeekAngle(s16* a, s32 target, f32 factor);    // the short way round
void ApproachFloat(f32* v, f32 target, f32 rateUp, f32 rateDown);
void ApproachVec(VuVec* p, const VuVec* target, f32 speed);
int ApproachAngle(s16* a, s32 target, f32 rate);   // 1 when it has arrived
f32 LerpClamped(f32 a, f32 b, f32 t);
