// gabimeter: the GABI meter and the score.
//
// The meter's value stays within 0 .. R - 1 (R the response range of the
// level's RESPONSESCORING block); its level is the fifth of the range the
// value lies in, limited to the set's minimum and maximum unless a forced
// level or SetGabiLevel puts it elsewhere. It does not move during the
// first five seconds of a level. The score counts in whole points beside a
// float companion that the HUD's shown score follows, and a clamped copy
// (within plus or minus the GABI score range) that picks the response level
// from the level's GABI level table.
//
// One concept in two files with gamestate.cpp: the meter is a part of the
// play state (GameState holds it) and reads the play state it belongs to.
#include "game/shell/gabimeter.h"

#include <cmath>

#include "game/shell/characterhooks.h"
#include "game/shell/configfile.h"
#include "game/shell/creatureshooks.h"
#include "game/shell/gabilevels.h"
#include "game/shell/gamestate.h"
#include "game/shell/gametime.h"
#include "game/shell/hudhooks.h"
#include "game/shell/levelrecord.h"
#include "game/shell/levelstate.h"
#include "game/shell/vehicleshooks.h"
#include "game/shell/worldhooks.h"
#include "vx2api/vxcore/vxstr.h"

namespace {

constexpr u32 kDebugNoPolice = 0x80;  // "5. No Police Response"
constexpr f32 kScoreTickSeconds = 0.05f;
constexpr f32 kScoreFollowRate = 10.0f;

f32 Range() { return g_gameState.responseScoring[SCORE_RANGE]; }

// Takes 64 bits so that a sum of two s32 values reaches the check without overflowing, and so that
// the unsigned range can be negated.
s32 ClampScore(s64 value) {
    s64 m = (s64)GabiScoreRange();
    if (value > m) return (s32)m;
    if (value < -m) return (s32)-m;
    return (s32)value;
}

Creature* Player() { return g_gameState.player; }

u32 PlayerFlags() {
    Creature* p = Player();
    return p && g_shellCreature.flagWord ? g_shellCreature.flagWord(p) : 0;
}

// Neither in vehicle form nor changing. With no player this is false, and with a player but no
// flag hook the flags read 0 and it is true.
bool PlayerInRobotForm() {
    return Player() && !(PlayerFlags() & (CREATURE_VEHICLE_FORM | CREATURE_TRANSFORMING));
}

bool PlayerIsFactionB() {
    Creature* p = Player();
    if (!p || !g_shellCreature.definitionIndex || !g_shellCharacter.definitionSide) return false;
    return g_shellCharacter.definitionSide(g_shellCreature.definitionIndex(p)) == 1;
}

}  // namespace

// ---- the meter ------------------------------------------------------------------------

GabiMeterSet* GabiMeter::Current() { return g_gameState.PlayMode() == PLAY_MODE_SET_A ? &setA : &setB; }

const GabiMeterSet* GabiMeter::Current() const {
    return g_gameState.PlayMode() == PLAY_MODE_SET_A ? &setA : &setB;
}

// The sets differ only in the fourth value, 2 here and 4 for set B.
void GabiMeter::InitSetA(GabiMeterSet* set) { *set = GabiMeterSet{0.0f, 0, 0, 2, GABI_METER_LEVEL_NONE}; }
void GabiMeter::InitSetB(GabiMeterSet* set) { *set = GabiMeterSet{0.0f, 0, 0, 4, GABI_METER_LEVEL_NONE}; }

s32 GabiMeter::SetLevel(GabiMeterSet* set, s32 level) {
    set->level = level;
    if (level == GABI_METER_LEVEL_OFF) {
        set->value = 0.0f;
        return level;
    }
    // Puts the value one point below the top of the level's fifth, so that Update works out the
    // same level again. With a range of 100, level 2 gives 3 * 100 / 5 - 1 = 59, and 5 * 59 / 100
    // rounds down to 2, where 60 would already be level 3.
    set->value = (f32)(level + 1) * Range() / (f32)GABI_METER_LEVELS - 1.0f;
    return level + 1;
}

// Copies the whole set, its limits and forced level included.
void GabiMeter::SetSet(const GabiMeterSet* values, bool second) {
    if (values) *(second ? &setB : &setA) = *values;
}

void GabiMeter::SirenStep() {
    const s32 sound = (flags & GABI_FLAG_QATAR) ? GABI_SIREN_SFX_QATAR : GABI_SIREN_SFX_AIRBASE;
    if (g_shellWorld.sfxRequest) g_shellWorld.sfxRequest(sound);
    s32 level = Current()->level;
    // Only a change of level starts the timer, so staying at a high level does not sound the siren
    // without end. A move between two levels that are both high enough starts it afresh.
    if (level != sirenLevelSeen && level >= GABI_SIREN_LEVEL) sirenTimer = GABI_SIREN_TIME;
    sirenLevelSeen = level;
    // Time since the start. The volume climbs from 0 to 1 over the first ramp, holds, and falls
    // back to 0 over the last one.
    f32 e = GABI_SIREN_TIME - sirenTimer;
    f32 volume = e < GABI_SIREN_RAMP ? e / GABI_SIREN_RAMP
                                     : (sirenTimer < GABI_SIREN_RAMP ? sirenTimer / GABI_SIREN_RAMP : 1.0f);
    if (sirenTimer > 0.0f) {
        if (g_shellWorld.sfxPlay) g_shellWorld.sfxPlay(sound, volume);
        sirenTimer -= GameFrameTime;
    } else {
        sirenTimer = 0.0f;
    }
}

void GabiMeter::Update() {
    GameState& gs = g_gameState;
    GabiMeterSet* set = Current();
    // Taken before anything below can change the level, so the two can be compared after the
    // update.
    previousLevel = set->level;
    if (flags & (GABI_FLAG_QATAR | GABI_FLAG_AIRBASE)) SirenStep();
    if (g_levelState.debugBits & kDebugNoPolice) {
        set->level = 0;
        set->value = 0.0f;
        return;
    }
    if (!(g_levelState.levelTime > GABI_METER_QUIET_TIME)) return;
    const f32 dt = GameFrameTime;
    if (raiseTimer > 0.0f) raiseTimer -= dt;
    f32 change;
    if (PlayerInRobotForm()) {
        change = gs.responseScoring[SCORE_ROBOTMODE] * dt;
        // A recent Destruction award doubles the rate, but only in robot form. The timer runs down
        // in either form.
        if (raiseTimer > 0.0f) change *= 2.0f;
    } else {
        change = gs.responseScoring[SCORE_VEHICLEMODE] * dt;
    }
    gs.AddGabi(change);
    // A range of 0 or less has no fifths: the level rests at the minimum.
    s32 level = set->minimumLevel;
    f32 r = Range();
    // The value stays below the range, so this gives 0 to 4: with a range of 100, a value of 45 is
    // level 2.
    if (r > 0.0f) level = (s32)std::floor((f32)GABI_METER_LEVELS * set->value / r);
    if (level < set->minimumLevel) level = set->minimumLevel;
    // Tested last, so the maximum wins if the two limits cross.
    if (level > set->maximumLevel) level = set->maximumLevel;
    set->level = level;
    // A forced level takes hold one update late: the first update that finds the player out of
    // vehicle form sets the flag, and the next one moves the meter. From then on the early return
    // keeps it forced until ResetGabi clears the flag.
    if (set->forcedLevel != GABI_METER_LEVEL_NONE && set->forcedLevel != GABI_METER_LEVEL_OFF) {
        if (flags & GABI_FLAG_ROBOT_FORM) {
            SetLevel(set, set->forcedLevel);
            return;
        }
        if (!(PlayerFlags() & CREATURE_VEHICLE_FORM))
            flags |= GABI_FLAG_ROBOT_FORM;
        else
            flags &= (u8)~GABI_FLAG_ROBOT_FORM;
    }
}

void GameState::AddGabi(f32 amount) {
    GabiMeterSet* set = gabi.Current();
    f32 r = Range();
    // Every change goes through the level's scale here, so callers pass unscaled amounts. Stopping
    // at one below the range matters because the full range would work out as a sixth level.
    f32 v = set->value + responseScoring[SCORE_SCALE] * amount;
    if (v < 0.0f)
        set->value = 0.0f;
    else if (v > r - 1.0f)
        set->value = r - 1.0f;
    else
        set->value = v;
}

void GameState::ResetGabi() {
    gabi.raiseTimer = 0.0f;
    gabi.flags &= (u8)~GABI_FLAG_ROBOT_FORM;
    gabi.previousLevel = GABI_METER_LEVEL_NONE;
    GabiMeter::InitSetA(&gabi.setA);
    GabiMeter::InitSetB(&gabi.setB);
    if (g_shellHud.gabiMeterReset) g_shellHud.gabiMeterReset();
}

void GameState::ConfigureGabiForLevel() {
    const char* name = g_currentLevel ? g_currentLevel->name : nullptr;
    // Both flags go first, so a level with another name, or no level at all, runs no siren. At
    // most one is set afterwards, and it also picks the sound.
    gabi.flags &= (u8)~(GABI_FLAG_QATAR | GABI_FLAG_AIRBASE);
    if (name && VxStrICmp(name, "Qatar") == 0)
        gabi.flags |= GABI_FLAG_QATAR;
    else if (name && VxStrICmp(name, "Airbase") == 0)
        gabi.flags |= GABI_FLAG_AIRBASE;
    gabi.sirenTimer = 0.0f;
}

void GameState::SetGabiLevel(s32 level) {
    GabiMeterSet* set = gabi.Current();
    // Saved before SetLevel overwrites it, as Update does.
    gabi.previousLevel = set->level;
    GabiMeter::SetLevel(set, level);
}

// ---- the score ------------------------------------------------------------------------

s32 GabiFeatCode(s32 kind) {
    switch (kind) {
    case 1: return 1;
    case 2: return 5;
    case 3: return 2;
    case 4: return 3;
    case 5: return 0;
    case 6: return 4;
    case 7: return 6;
    case 8: return 7;
    case 9: return 10;
    case 10: return 8;
    default: return 9;
    }
}

void GabiFeatEvent(s32 kind) {
    if (kind == 0) return;
    if (g_shellHud.gabiReward) g_shellHud.gabiReward(GabiFeatCode(kind));
}

void GameState::AwardPoints(s32 kind, f32 amount, s32 count) {
    // Points for a faction-B player count downwards. An amount already negative is left alone.
    if (amount > 0.0f && PlayerIsFactionB()) amount = -amount;
    f32 p = (f32)count * amount;
    if (kind == AWARD_JUMP) p *= jumpConversion;
    if (kind == AWARD_SLIDE) p *= slideConversion;
    // The whole score drops the fraction and the float keeps it: three awards of 0.5 add nothing
    // to score but 1.5 to floatScore.
    s32 points = ConfigTruncate(p);
    floatScore += p;
    // Added as unsigned so that a huge total wraps, since signed overflow is undefined.
    score = (s32)((u32)score + (u32)points);
    // Clamped at every award, so points beyond the limit are not remembered: at a limit of 10000,
    // +500 and then -500 ends at 9500.
    clampedScore = ClampScore((s64)clampedScore + points);
    if (kind == AWARD_SILENT) {
        GabiFeatEvent(AWARD_SILENT);
        return;
    }
    GabiFeatEvent(kind == AWARD_DESTRUCTION ? 7 : kind);
    if (kind == AWARD_DESTRUCTION) {
        // Uses the size of the amount, so the meter also rises for a faction-B player, whose
        // points were made negative above. The count does not enter into it.
        AddGabi(std::fabs(amount) * responseScoring[SCORE_DESTRUCTION_SCALE]);
        gabi.raiseTimer = GABI_METER_RAISE_TIME;
        if (g_shellHud.gabiRose) g_shellHud.gabiRose();
    }
}

// Rounds halves away from zero: 2.5 shows 3 and -2.5 shows -3.
s32 GameState::ShownScore() const {
    f32 s = shownScore;
    return ConfigTruncate(s >= 0.0f ? std::floor(s + 0.5f) : -std::floor(-s + 0.5f));
}

void GameState::SetScore(s32 points) {
    score = points;
    // All three move together, so the display jumps to the new score instead of counting towards
    // it.
    previousShownScore = shownScore = floatScore = (f32)points;
    scoreTickTimer = 0.0f;
    clampedScore = ClampScore(points);
}

void GameState::ScoreDisplayStep() {
    const f32 dt = GameFrameTime;
    scoreTickTimer -= dt;
    if (g_shellHud.scoreBarShown && g_shellHud.scoreBarShown()) {
        // While the bar is shown the float stays on the faction's own side of zero. The whole
        // score and the clamped one are not touched.
        if (flags & PLAY_FLAG_FACTION_A) {
            if (floatScore < 0.0f) floatScore = 0.0f;
        } else if (floatScore > 0.0f) {
            floatScore = 0.0f;
        }
    }
    if (std::fabs(floatScore - shownScore) >= 0.001f) {
        previousShownScore = shownScore;
        // The step is a share of the remaining gap: at 0.05 seconds k is 0.5 and half the gap
        // closes. The cap at 1 stops a long frame from overshooting.
        f32 k = kScoreFollowRate * dt;
        shownScore += (floatScore - shownScore) * (k < 1.0f ? k : 1.0f);
        // Restarts only after running out, and only when the shown score moved by a point or more
        // in this step.
        if (scoreTickTimer <= 0.0f && std::fabs(previousShownScore - shownScore) >= 1.0f)
            scoreTickTimer = kScoreTickSeconds;
    }
    // The levels are updated at the end of this function, so this sees the change the previous
    // step made.
    if (responseLevel == 0 && previousResponseLevel != 0) responsePositionCaptured = 0;
    if (g_shellVehicle.responseActive && g_shellVehicle.responseActive()) {
        // The origin is stored when there is no player or no position hook.
        VxVec p = {0.0f, 0.0f, 0.0f};
        if (player && g_shellCreature.position) g_shellCreature.position(player, &p);
        responsePosition = VuVec(p.x, p.y, p.z);
        responsePositionCaptured = 1;
    }
    // The first entry whose threshold lies above the clamped score names
    // the level below it.
    for (s32 k = 0; k < GABI_LEVELS; ++k) {
        const GabiLevel* e = GabiLevelEntry(k);
        // With thresholds of 2500 and 3333, a clamped score of 3000 stops at k = 1 and gives level
        // 0, and a score below 2500 gives -1. If no threshold lies above the score, both levels
        // keep their old values.
        if (e && (s32)e->clampedScore > clampedScore) {
            // Copied on every match, not just on a change, so the two levels differ for one step
            // only.
            previousResponseLevel = responseLevel;
            responseLevel = k - 1;
            break;
        }
    }
}
