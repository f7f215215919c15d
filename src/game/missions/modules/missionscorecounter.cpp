// missionscorecounter: score earned during a mission as an objective.
//
// From its creation the module counts the score the player gains (or, with
// its destruction key, the destruction points) in the direction of its
// target: a positive target counts gains, a negative one losses, and
// progress is the amount over the target, held between 0 and 1. It never
// falls back: what is counted stays counted. The HUD shows it as the
// destruction meter in percent, or as a portrait bar that empties. Every
// argument it is given is one of its own keys; any text it does not know
// switches the bar display on, so the base parser never sees its arguments.
//
// The counter texts are GUI queries of the HUD's mission windows; they keep
// their own buffers and format the localised texts through the safe number
// formatter (the texts come from data).
#include "game/missions/modules/missionscorecounter.h"

#include "game/missions/base/missionargs.h"
#include "game/missions/base/missionhud.h"
#include "game/missions/base/nameliteral.h"
#include "game/missions/base/textformat.h"
#include "game/missions/manager/missionfactory.h"
#include "game/missions/manager/modulemanager.h"
#include "game/missions/modules/modulehooks.h"
#include "game/shell/gamestate.h"
#include "gameapi/gui/guielements.h"
#include "gameapi/gui/guimanager.h"
#include "vx2api/vxcore/vxtext.h"

MISSION_MODULE_CLASS(MissionScoreCounter, 0xcab5c476);

namespace {

MissionCurrentModule g_current;

constexpr u32 kKeyIndex = 0xb05d3943;
constexpr u32 kKeyTarget = 0xcab5c476;
constexpr u32 kKeyDestruction = 0x1804f37b;
constexpr s32 kDestructionPortrait = 13;

char g_damageDone[COUNTER_TEXT_SIZE];
char g_dronesToDestroy[COUNTER_TEXT_SIZE];
// The style the drones text colours, found once under each Module Manager
// (a new level's GUI pages are other windows and styles).
GuiStyle* g_dronesStyle;
u32 g_dronesStyleSerial;

s32 CountedValue(u32 counterFlags) {
    return (counterFlags & SCORE_COUNTER_DESTRUCTION) ? g_gameState.destructionPoints : g_gameState.Score();
}

}  // namespace

MissionScoreCounter* MissionScoreCounterCurrent() { return static_cast<MissionScoreCounter*>(g_current.Get()); }

MissionScoreCounter::MissionScoreCounter() {
    g_current.Set(this);
    startScore = lastValue = g_gameState.Score();
}

u32 MissionScoreCounter::HashFromText(const char* text) { return HashFromAtLiteral(text); }

bool MissionScoreCounter::ClassCommand(const char* text, u32 hash) {
    const char* value = ArgValueAfterLiteral(text);
    switch (hash) {
    case kKeyIndex:
        if (text) {
            f32 n = 0.0f;
            ArgReadFloatOrMax(value, &n);
            barKind = n < 2.0f ? 1 : 2;
        }
        return true;
    case kKeyTarget:
        if (text) ArgReadFloatOrMax(value, &target);
        return true;
    case kKeyDestruction: counterFlags |= SCORE_COUNTER_DESTRUCTION; return true;
    default: counterFlags |= SCORE_COUNTER_BAR; return true;
    }
}

void MissionScoreCounter::ApplyArgs() {
    if (counterFlags & SCORE_COUNTER_BAR) {
        MissionHudSetFlag(MissionHudBarBit(barKind), true);
        MissionHudShowAllyHealth(kDestructionPortrait, barKind);
    } else {
        MissionHudShowDestructionMeter(true);
    }
    if (counterFlags & SCORE_COUNTER_DESTRUCTION) g_gameState.ClearDestructionPoints();
}

void MissionScoreCounter::Update() {
    const s32 current = CountedValue(counterFlags);
    // Wide sums: a score that swings across the whole range does not wrap.
    const s64 delta = (s64)current - (s64)lastValue;
    if ((delta > 0 && target > 0.0f) || (delta < 0 && target < 0.0f)) {
        const s64 sum = (s64)gained + delta;
        gained = sum > 0x7FFFFFFF ? 0x7FFFFFFF : sum < -0x7FFFFFFF ? -0x7FFFFFFF : (s32)sum;
    }
    const f32 p = (f32)gained / target;
    // A target of 0 or a negative zero counts as nothing done.
    progress = p > 0.0f ? (p < 1.0f ? p : 1.0f) : 0.0f;
    lastValue = current;
    if (counterFlags & SCORE_COUNTER_BAR) {
        MissionHudSetAllyHealth(1.0f - progress, barKind);
    } else {
        MissionHudSetDestructionMeter(progress * 100.0f);
    }
    BaseUpdate();
}

void MissionScoreCounter::Release() {
    if (counterFlags & SCORE_COUNTER_BAR) {
        MissionHudSetFlag(MissionHudBarBit(barKind), false);
    } else {
        MissionHudShowDestructionMeter(false);
    }
    MissionModule::Release();
    g_current.Clear(this);
}

const char* GetDamageDoneTxt() {
    MissionScoreCounter* c = MissionScoreCounterCurrent();
    if (!c) return nullptr;
    f64 percent = 100.0;
    if (c->progress < 1.0f) {
        percent = (f64)c->progress * 100.0;
        percent = percent < 0.0 ? 0.0 : percent > 99.0 ? 99.0 : percent;
    }
    if (!c->damageText) c->damageText = static_cast<const char*>(VxTextGet("DamageDone"));
    MissionFormatNumbers(g_damageDone, sizeof g_damageDone, c->damageText, &percent, 1);
    return g_damageDone;
}

const char* GetDronesToDestroyTxt() {
    s32 count = 0, total = 0;
    MissionModule* counter = g_missionModuleHooks.itemCounter ? g_missionModuleHooks.itemCounter(&count, &total) : nullptr;
    if (!counter) return nullptr;
    const u32 serial = g_moduleManager ? g_moduleManager->Serial() : 0;
    if (serial != g_dronesStyleSerial) {
        g_dronesStyleSerial = serial;
        g_dronesStyle = g_guiManager ? g_guiManager->FindStyle("DESTROYDRONES_STYLE") : nullptr;
    }
    if (g_dronesStyle) {
        f32 p = counter->progress;
        p = p > 0.0f ? (p < 1.0f ? p : 1.0f) : 0.0f;
        g_dronesStyle->fontColour = 0xFF000000u | ((u32)(p * 255.0f) << 8) | (u32)((1.0f - p) * 255.0f);
    }
    const f64 values[2] = {(f64)count, (f64)total};
    MissionFormatNumbers(g_dronesToDestroy, sizeof g_dronesToDestroy,
                         static_cast<const char*>(VxTextGet("DronesDefeated")), values, 2);
    return g_dronesToDestroy;
}
