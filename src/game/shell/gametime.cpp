// gametime: the game's frame time and its smoothing constants.
//
// Each frame the shell stores the measured frame time in GameFrameTime and
// calls SeekConstantsUpdate before any game code runs. The update replaces
// the time by 1 / FixedFrameRate while a fixed rate is set (slow motion and
// scripted sequences set one), then holds it to at most 0.05 s, or 0.5 s
// while the level's frame-time limit is 1.0 or more, and derives the frame
// values from it: the SEEK_ factors 1 - 2^(-dt / h) for 20 half-lives (their
// powers of two go through VxPowCached, which keeps them while dt repeats),
// the frame time in 60 Hz frames and in angle units, reciprocals (1.0 in
// place of a division by 0) and the tick count in 1/256 s.
//
// FrameRateConstantsInit runs once at start-up with the nominal rate and
// sets the fixed-rate constants; it also registers the SEEK_ names once.
// Everything here is main-thread state.
#include "game/shell/gametime.h"

#include <cmath>

#include "vx2api/vxmath/vxscalar.h"

f32 GameFrameTime = 0.0f;
f32 FixedFrameRate = 0.0f;
f32 LevelFrameTimeLimit = 0.0f;

f32 GameFrameTimeRaw, GameFrameTimeCopy, FrameTime60, FrameTime60Copy, FrameTime60Inv, FrameQuadStep,
    FrameQuadStepSq, FrameRateStep, FramePeriod2Step, FrameTimeInv, FrameTimeAngle, FrameTimeAngleInv;
s32 FrameTime256;

f32 SEEK_0_0, SEEK_0_01, SEEK_0_02, SEEK_0_03, SEEK_0_05, SEEK_0_075, SEEK_0_1, SEEK_0_125, SEEK_0_2, SEEK_0_25,
    SEEK_0_3, SEEK_0_4, SEEK_0_5, SEEK_0_75, SEEK_1_0, SEEK_1_5, SEEK_2_0, SEEK_3_0, SEEK_4_0;
f32 Seek0_1125, Seek0_15;

SeekName SeekNameTable[SEEK_NAME_SLOTS];
s32 SeekNameCount = 0;
static int sSeekNamesDone = 0;

s32 FrameRate;
f32 FrameRateF, FramePeriod, FramePeriod2, FrameRateRatio, FrameRateRatioInv, FrameRateRatioInv2, FrameScale2;
s32 FrameOffset;
f32 FrameSeek_0_03, FrameSeek_0_05, FrameSeek_0_075, FrameSeek_0_1, FrameSeek_0_125, FrameSeek_0_2,
    FrameSeek_0_25, FrameSeek_0_3, FrameSeek_0_4, FrameSeek_0_5, FrameSeek_0_75, FrameSeek_1_0, FrameSeek_1_5,
    FrameSeek_2_0, FrameSeek_3_0, FrameSeek_4_0;
f32 FrameSeekCopy_0_03, FrameSeekCopy_0_05, FrameSeekCopy_0_1, FrameSeekCopy_0_125, FrameSeekCopy_0_2,
    FrameSeekCopy_0_25, FrameSeekCopy_0_3, FrameSeekCopy_0_4, FrameSeekCopy_0_5, FrameSeekCopy_0_75,
    FrameSeekCopy_1_0, FrameSeekCopy_1_5, FrameSeekCopy_2_0, FrameSeekCopy_3_0, FrameSeekCopy_4_0;
f32 FrameRateRatioCopy;
f32 FrameQuadCoef = 0.002f;
f32 FrameSmallCoef = 4.0000004e-06f;
s32 FrameConstantsEnabled;
f32 FrameUnit, FrameUnit2;
f32 FramePeriodAngle, FramePeriodAngleInv, FrameRateFromPeriod;
s32 FrameRateCopy;
f32 FramePeriodCopy = 0.0f, FramePeriod2Copy;
f32 FramePrevPeriodAngle, FramePrevPeriodAngleInv;

// The 20 smoothing values in update order, with their half-lives.
struct SeekSlot {
    f32* value;
    f32 halfLife;
};
static const SeekSlot kSeekSlots[20] = {
    {&SEEK_0_01, 0.01f}, {&SEEK_0_02, 0.02f}, {&SEEK_0_03, 0.03f},   {&SEEK_0_05, 0.05f},
    {&SEEK_0_075, 0.075f}, {&SEEK_0_1, 0.1f}, {&Seek0_1125, 0.1125f}, {&SEEK_0_125, 0.125f},
    {&Seek0_15, 0.15f},  {&SEEK_0_2, 0.2f},   {&SEEK_0_25, 0.25f},   {&SEEK_0_3, 0.3f},
    {&SEEK_0_4, 0.4f},   {&SEEK_0_5, 0.5f},   {&SEEK_0_75, 0.75f},   {&SEEK_1_0, 1.0f},
    {&SEEK_1_5, 1.5f},   {&SEEK_2_0, 2.0f},   {&SEEK_3_0, 3.0f},     {&SEEK_4_0, 4.0f},
};

void SeekConstantsRegister() {
    if (sSeekNamesDone) return;
    static const SeekName kNames[19] = {
        {&SEEK_0_0, "SEEK_0_0"},     {&SEEK_0_01, "SEEK_0_01"}, {&SEEK_0_02, "SEEK_0_02"},
        {&SEEK_0_03, "SEEK_0_03"},   {&SEEK_0_05, "SEEK_0_05"}, {&SEEK_0_075, "SEEK_0_075"},
        {&SEEK_0_1, "SEEK_0_1"},     {&SEEK_0_125, "SEEK_0_125"}, {&SEEK_0_2, "SEEK_0_2"},
        {&SEEK_0_25, "SEEK_0_25"},   {&SEEK_0_3, "SEEK_0_3"},   {&SEEK_0_4, "SEEK_0_4"},
        {&SEEK_0_5, "SEEK_0_5"},     {&SEEK_0_75, "SEEK_0_75"}, {&SEEK_1_0, "SEEK_1_0"},
        {&SEEK_1_5, "SEEK_1_5"},     {&SEEK_2_0, "SEEK_2_0"},   {&SEEK_3_0, "SEEK_3_0"},
        {&SEEK_4_0, "SEEK_4_0"},
    };
    int at = SeekNameCount;
    for (const SeekName& n : kNames) {
        if (at >= SEEK_NAME_SLOTS - 1) break;  // keep the terminating pair
        SeekNameTable[at++] = n;
    }
    SeekNameTable[at] = {nullptr, nullptr};
    SeekNameCount = at;
    sSeekNamesDone = 1;
}

static f32 InvOrOne(f32 v) { return v == 0.0f ? 1.0f : 1.0f / v; }

void SeekConstantsUpdate() {
    GameFrameTimeRaw = GameFrameTime;
    if (FixedFrameRate > 0.0f) GameFrameTime = 1.0f / FixedFrameRate;
    if (LevelFrameTimeLimit < 1.0f && GameFrameTime > GAME_FRAME_TIME_MAX) GameFrameTime = GAME_FRAME_TIME_MAX;
    else if (GameFrameTime > GAME_FRAME_TIME_MAX_LONG) GameFrameTime = GAME_FRAME_TIME_MAX_LONG;

    FrameTime60 = GameFrameTime * 60.0f;
    SEEK_0_0 = 0.0f;
    FrameQuadStep = FrameQuadCoef * FrameTime60 * FrameTime60;
    FrameQuadStepSq = FrameQuadStep * FrameQuadStep;
    for (const SeekSlot& s : kSeekSlots)
        *s.value = 1.0f - 1.0f / VxPowCached(2.0f, GameFrameTime * (1.0f / s.halfLife));

    FrameTime60Copy = FrameTime60;
    FrameRateStep = (f32)FrameRate * FrameTime60;
    FrameTime60Inv = InvOrOne(FrameTime60);
    FramePeriod2Step = FramePeriod2 * FrameTime60;
    FrameTimeInv = InvOrOne(GameFrameTime);
    FrameTimeAngle = GameFrameTime * 65536.0f;
    FrameTimeAngleInv = InvOrOne(FrameTimeAngle);
    FrameTime256 = (s32)(GameFrameTime * 256.0f);
    GameFrameTimeCopy = GameFrameTime;
}

static f32 FixedSeek(f32 period, f32 halfLife) { return (f32)(1.0 - std::exp2(-(double)period / halfLife)); }

void FrameRateConstantsInit(int is50Hz) {
    SeekConstantsRegister();
    FramePrevPeriodAngle = FramePeriodCopy * 65536.0f;
    FramePrevPeriodAngleInv = InvOrOne(FramePrevPeriodAngle);

    FrameRate = is50Hz ? 50 : 60;
    FrameRateF = (f32)FrameRate;
    FramePeriod = 1.0f / FrameRateF;
    FramePeriod2 = 2.0f / FrameRateF;
    FrameRateRatio = 60.0f / FrameRateF;
    FrameRateRatioInv = FrameRateRatioInv2 = 1.0f / FrameRateRatio;
    FrameScale2 = is50Hz ? 1.0f : 0.93333334f;
    FrameOffset = is50Hz ? -4 : 0;

    const double period = 1.0 / FrameRate;
    struct Fixed {
        f32* value;
        f32 halfLife;
    } fixed[] = {
        {&FrameSeek_0_03, 0.03f}, {&FrameSeek_0_05, 0.05f}, {&FrameSeek_0_075, 0.075f}, {&FrameSeek_0_1, 0.1f},
        {&FrameSeek_0_125, 0.125f}, {&FrameSeek_0_2, 0.2f}, {&FrameSeek_0_25, 0.25f},   {&FrameSeek_0_3, 0.3f},
        {&FrameSeek_0_4, 0.4f},   {&FrameSeek_0_5, 0.5f},   {&FrameSeek_0_75, 0.75f},   {&FrameSeek_1_0, 1.0f},
        {&FrameSeek_1_5, 1.5f},   {&FrameSeek_2_0, 2.0f},   {&FrameSeek_3_0, 3.0f},     {&FrameSeek_4_0, 4.0f},
    };
    for (const Fixed& f : fixed) *f.value = FixedSeek((f32)period, f.halfLife);

    FrameSeekCopy_0_03 = FrameSeek_0_03;
    FrameSeekCopy_0_05 = FrameSeek_0_05;
    FrameSeekCopy_0_1 = FrameSeek_0_1;
    FrameSeekCopy_0_125 = FrameSeek_0_125;
    FrameSeekCopy_0_25 = FrameSeek_0_25;
    FrameSeekCopy_0_4 = FrameSeek_0_4;
    FrameSeekCopy_0_2 = FrameSeek_0_2;
    FrameSeekCopy_0_75 = FrameSeek_0_75;
    FrameSeekCopy_0_3 = FrameSeek_0_3;
    FrameSeekCopy_1_5 = FrameSeek_1_5;
    FrameSeekCopy_0_5 = FrameSeek_0_5;
    FrameSeekCopy_3_0 = FrameSeek_3_0;
    FrameSeekCopy_1_0 = FrameSeek_1_0;
    FrameSeekCopy_2_0 = FrameSeek_2_0;
    FrameSeekCopy_4_0 = FrameSeek_4_0;
    FrameRateRatioCopy = FrameRateRatio;

    FrameQuadCoef = 0.002f;
    FrameSmallCoef = 4.0000004e-06f;
    FrameConstantsEnabled = 1;
    FrameUnit = FrameUnit2 = 1.0f;
    FramePeriodAngle = FramePeriod * 65536.0f;
    FramePeriodAngleInv = InvOrOne(FramePeriodAngle);
    FrameRateFromPeriod = 1.0f / FramePeriod;
    FrameRateCopy = FrameRate;
    FramePeriodCopy = FramePeriod;
    FramePeriod2Copy = FramePeriod2;

    SeekConstantsUpdate();
}

int CountDown(f32* timer) {
    if (!timer) return 0;
    *timer -= GameFrameTime;
    if (*timer > 0.0f) return 0;
    *timer = 0.0f;
    return 1;
}

void SeekFloat(f32* v, f32 target, f32 factor) {
    if (v) *v += (target - *v) * factor;
}

void SeekVec(VxVec* v, const VxVec* target, f32 factor) {
    if (!v || !target) return;
    v->x += (target->x - v->x) * factor;
    v->y += (target->y - v->y) * factor;
    v->z += (target->z - v->z) * factor;
}

void SeekAngle(s16* a, s32 target, f32 factor) {
    if (!a) return;
    s16 diff = (s16)(u16)((u32)target - (u32)(s32)*a);
    *a = (s16)(u16)(s32)((f32)diff * factor + (f32)*a);
}

void ApproachFloat(f32* v, f32 target, f32 rateUp, f32 rateDown) {
    if (!v) return;
    if (*v <= target) {
        f32 n = *v + GameFrameTime * rateUp;
        *v = n > target ? target : n;
    } else {
        f32 n = *v - GameFrameTime * rateDown;
        *v = n < target ? target : n;
    }
}

void ApproachVec(VuVec* p, const VuVec* target, f32 speed) {
    if (!p || !target) return;
    f32 step = GameFrameTime * speed;
    VxVec gap;
    VxVecSub(&gap, target, p);
    f32 d = VxVecLength(&gap);
    if (d > step) {
        VxVecAddScaled(p, p, &gap, step / d);
    } else if (d != 0.0f) {
        *p = *target;
    }
}

int ApproachAngle(s16* a, s32 target, f32 rate) {
    if (!a) return 0;
    // Half a turn a frame is the most a step can mean; larger products would
    // wrap around as 16-bit values and crawl instead.
    f32 want = GameFrameTime * rate;
    s32 step = want >= 32767.0f ? 32767 : (want > 0.0f ? (s32)want : 0);
    if (step < 1) step = 1;
    s32 diff = (s16)(u16)((u32)target - (u32)(s32)*a);
    if (diff > step) {
        *a = (s16)(u16)(u32)(target - (diff - step));
        return 0;
    }
    if (diff <= -step) {
        *a = (s16)(u16)(u32)(target - (diff + step));
        return diff + step == 0 ? 1 : 0;
    }
    *a = (s16)(u16)(u32)target;
    return 1;
}

f32 LerpClamped(f32 a, f32 b, f32 t) {
    if (t < 0.0f) t = 0.0f;
    if (t > 1.0f) t = 1.0f;
    return a + (b - a) * t;
}
