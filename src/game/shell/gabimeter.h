#pragma once
// The GABI meter: the mayhem value of the play state that rises with
// destruction and robot-form play, falls in vehicle form, and whose level
// (0 to 4, capped per play mode) drives the police and military response
// and, on the two air-raid levels, a siren. Two sets of values exist: set A
// serves play mode 2 (capped at level 2), set B every other mode.
//
// The score and its display live in the play state beside it (gamestate.h);
// this module holds the meter's records and the score rules that feed both.
#include "vx2api/vxcore/vxtypes.h"

constexpr s32 GABI_METER_LEVEL_NONE = 11;    // previous and forced level: none
constexpr s32 GABI_METER_LEVEL_OFF = 10;     // no meter (value 0)
constexpr s32 GABI_METER_LEVELS = 5;         // levels 0..4 split the range in fifths
constexpr f32 GABI_METER_RAISE_TIME = 1.0f;  // doubled robot-form rise after destruction
constexpr f32 GABI_METER_QUIET_TIME = 5.0f;  // level seconds before the meter moves
constexpr f32 GABI_SIREN_TIME = 20.0f;
constexpr f32 GABI_SIREN_RAMP = 3.0f;
constexpr s32 GABI_SIREN_LEVEL = 3;
constexpr s32 GABI_SIREN_SFX_QATAR = 205;    // the sound-effect ids SFX_AIRRAID_QATAR
constexpr s32 GABI_SIREN_SFX_AIRBASE = 206;  // and SFX_AIRRAID_AIRBASE

// Meter flag bits.
constexpr u8 GABI_FLAG_ROBOT_FORM = 0x1;  // the player was in robot form at the last update
constexpr u8 GABI_FLAG_QATAR = 0x2;
constexpr u8 GABI_FLAG_AIRBASE = 0x4;

// Award kinds of AwardPoints.
constexpr s32 AWARD_DESTRUCTION = 0;
constexpr s32 AWARD_THROW = 1;
constexpr s32 AWARD_SPEEDY = 2;
constexpr s32 AWARD_JUMP = 3;
constexpr s32 AWARD_SLIDE = 4;
constexpr s32 AWARD_SILENT = 5;  // reports event 5 and nothing else
constexpr s32 AWARD_HEROIC = 10;

struct GabiMeterSet {
    f32 value;
    s32 level;
    s32 minimumLevel;
    s32 maximumLevel;
    s32 forcedLevel;  // 11 none, 10 no meter
};
static_assert(sizeof(GabiMeterSet) == 20, "five words, as mission scripts hand them over");

struct GabiMeter {
    f32 raiseTimer = 0.0f;
    f32 sirenTimer = 0.0f;
    GabiMeterSet setA = {0.0f, 0, 0, 2, GABI_METER_LEVEL_NONE};
    GabiMeterSet setB = {0.0f, 0, 0, 4, GABI_METER_LEVEL_NONE};
    s32 previousLevel = GABI_METER_LEVEL_NONE;
    u8 flags = 0;
    s32 sirenLevelSeen = GABI_METER_LEVEL_NONE;  // the level the siren step saw last

    GabiMeter() = default;
    // The set of the current play mode.
    GabiMeterSet* Current();
    const GabiMeterSet* Current() const;
    s32 GetLevel() const { return Current()->level; }
    bool LevelChanged() const { return previousLevel != Current()->level; }
    f32 Value() const { return Current()->value; }
    static void InitSetA(GabiMeterSet* set);
    static void InitSetB(GabiMeterSet* set);
    // level = L and the value just below the start of level L + 1 (0 for
    // no meter); returns L + 1 (L for no meter).
    static s32 SetLevel(GabiMeterSet* set, s32 level);
    // Five words {value, level, minimum, maximum, forced} into set A or B.
    void SetSet(const GabiMeterSet* values, bool second);
    // The per-frame step (the play state's update runs it).
    void Update();
    void SirenStep();
};

// The reward tracker's code of a stunt event kind (0 sends nothing).
s32 GabiFeatCode(s32 kind);
// Tells the HUD's GABI reward tracker of a stunt.
void GabiFeatEvent(s32 kind);
