// thing: the registry of game managers and level modules and its passes.
//
// Every manager and per-level module is a thing with a type (an index into
// the 37 thing-type names), a word of pass-skip bits and its virtual
// operations. The registry holds at most 75, in registration order; a 76th
// is constructed by its creator but never called. The game-wide things are
// registered first and stay for the run (the persistent count); each level
// registers its own behind them, and leaving the level destroys those from
// the last to the first. Their memory is the level heap's and is only taken
// back by the next load.
//
// A pass walks entries 0 to count - 1, reading the count again after every
// call, so a thing registered during a pass takes part in it, and calls one
// operation on each thing that does not skip it. The Load and EnterLevel
// passes run on the loader thread while the main thread only draws the
// loading screen; every other pass runs on the main thread.
//
// The "Timings" debug menu switches time measurement per registry entry:
// a measured call is bracketed by the registry's time bar.
#include "game/shell/thing.h"
#include "game/shell/thingtimed.h"

#include "game/shell/hudhooks.h"
#include "game/shell/levelstate.h"
#include "game/shell/renderhooks.h"
#include "game/shell/worldhooks.h"
#include "vx2api/vxcore/vxerror.h"

const char* const g_thingTypeNames[THING_TYPE_COUNT] = {
    "QL_THING",           "QL_SUPPORT",          "QL_BASECAM",          "QL_DBUGCAM1",
    "QL_DBUGCAM2",        "QL_GAMECAMERA",       "QL_PHYSOBJ",          "QL_BUILDINGFX",
    "QL_VEHICLES",        "QL_VEHICLESDD",       "QL_LUMRBODS",         "QL_VEHICLESMANAGER",
    "QL_CUTSCENEMANAGER", "QL_PARTICLETHING",    "QL_SCENEMANAGER",     "QL_CHARACTERMANAGER",
    "QL_TARGETMANAGER",   "QL_LEVELMANAGER",     "QL_EFFECTSMANAGER",   "QL_HUB",
    "QL_HELP",            "QL_GAMEMANAGER",      "QL_DOWNLOADMANAGER",  "QL_SOUNDMANAGER",
    "QL_PROJECTILES",     "QL_PEDESTRIANS",      "QL_DEBUGRADAR",       "QL_BASELEVEL",
    "QL_FLOWMANAGER",     "QL_QUICKCASTMANAGER", "QL_DRAW3DTO2DMANAGER", "QL_RADARMANAGER",
    "QL_MODULE",          "QL_ROADBLOCKS",       "QL_PICKUPMANAGER",    "QL_SWOOSHMANAGER",
    "QL_HELPMANAGER",
};

thing* g_things[THING_MAX];
int g_thingCount = 0;
int g_thingPersistentCount = 0;
int g_sceneManagerIndex = -1;
u8 g_thingTiming[THING_MAX];
thing* g_thingTimed = nullptr;
void* g_thingTimeBar = nullptr;
int g_timingsSelection = 0;

namespace {

constexpr int kMarkProcess = 0;
constexpr int kMarkRender = 1;
constexpr int kMarkDisplay = 3;
constexpr int kMarkReset = 4;
constexpr int kMarkFx = 5;
const char* const kMarkNames[6] = {"PROC", "Rnd", "", "Dis", "Res", "Fx"};

// Runs op on every registered thing whose skip flags miss skip, timed on
// mark when its switch is set.
template <typename Op>
int Pass(u32 skip, int mark, Op op) {
    int called = 0;
    for (int i = 0; i < g_thingCount; ++i) {
        thing* t = g_things[i];
        if (!t || (t->skipFlags & skip)) continue;
        bool timed = mark >= 0 && g_thingTiming[i] && g_shellRender.timeBarStart;
        if (timed) {
            g_thingTimed = t;
            g_shellRender.timeBarStart(g_thingTimeBar, mark, kMarkNames[mark]);
        }
        op(t);
        if (timed && g_shellRender.timeBarStop) g_shellRender.timeBarStop(g_thingTimeBar, mark);
        if (timed) g_thingTimed = nullptr;
        ++called;
    }
    return called;
}

}  // namespace

const char* ThingTypeName(s32 type) {
    return type >= 0 && type < THING_TYPE_COUNT ? g_thingTypeNames[type] : "";
}

void ThingRegister(thing* t) {
    if (!t || g_thingCount >= THING_MAX) return;
    g_things[g_thingCount++] = t;
}

void ThingsDeleteToPersistent() {
    for (int i = g_thingCount - 1; i >= g_thingPersistentCount && i >= 0; --i) {
        thing* t = g_things[i];
        g_things[i] = nullptr;
        if (t) t->~thing();
    }
    if (g_thingCount > g_thingPersistentCount) g_thingCount = g_thingPersistentCount;
    // The scene manager went with its level.
    if (g_sceneManagerIndex >= g_thingCount) g_sceneManagerIndex = -1;
}

thing* ThingFind(s32 type) {
    for (int i = 0; i < g_thingCount; ++i)
        if (g_things[i] && g_things[i]->type == type) return g_things[i];
    return nullptr;
}

void ThingSetSkipFlags(s32 type, u32 bits) {
    if (thing* t = ThingFind(type)) t->skipFlags |= bits;
}

void ThingClearSkipFlags(s32 type, u32 bits) {
    if (thing* t = ThingFind(type)) t->skipFlags &= ~bits;
}

void ThingsLoad(LevelRecord* record, u8** cursor, u8** end) {
    for (int i = 0; i < g_thingCount; ++i) {
        thing* t = g_things[i];
        if (!t) continue;
        char name[LEVEL_MARK_NAME_SIZE + 8] = "LD ";
        const char* typeName = ThingTypeName(t->type);
        int n = 3;
        for (const char* s = typeName; *s && n < (int)sizeof name - 1; ++s) name[n++] = *s;
        name[n] = 0;
        LevelStateMemMarkStart();
        t->Load(record, cursor, end);
        LevelStateMemMarkEnd(name);
    }
}

void ThingsEnterLevel(LevelRecord* record, u8** cursor, u8** end) {
    g_sceneManagerIndex = -1;
    for (int i = 0; i < g_thingCount; ++i) {
        thing* t = g_things[i];
        if (!t) continue;
        if (t->type == QL_SCENEMANAGER) g_sceneManagerIndex = i;
        t->EnterLevel(record, cursor, end);
    }
    if (g_shellHud.enterLevel) g_shellHud.enterLevel();
}

void ThingsReleaseSceneBodies() {
    if (g_sceneManagerIndex < 0 || g_sceneManagerIndex >= g_thingCount) return;
    thing* manager = g_things[g_sceneManagerIndex];
    if (manager && g_shellWorld.sceneManagerReleaseBodies) g_shellWorld.sceneManagerReleaseBodies(manager);
}

void ThingsExitLevel(LevelRecord* record, int flag) {
    ThingsReleaseSceneBodies();
    Pass(0, -1, [&](thing* t) { t->ExitLevel(record, flag); });
    if (g_shellHud.exitLevel) g_shellHud.exitLevel();
}

void ThingsProcess(ThingContext* context, VxPad** pads, u32 paused) {
    Pass(THING_SKIP_PREPROCESS, kMarkProcess, [&](thing* t) { t->PreProcess(context, pads); });
    if (paused)
        Pass(THING_SKIP_PROCESS_PAUSED, kMarkProcess, [&](thing* t) { t->ProcessPaused(context, pads); });
    else
        Pass(THING_SKIP_PROCESS, kMarkProcess, [&](thing* t) { t->Process(context, pads); });
    Pass(THING_SKIP_POSTPROCESS, kMarkProcess, [&](thing* t) { t->PostProcess(context, pads); });
    if (paused || g_sceneManagerIndex == -1) return;

    bool timed = g_sceneManagerIndex < THING_MAX && g_thingTiming[g_sceneManagerIndex] &&
                 g_shellRender.timeBarStart;
    thing* manager = g_sceneManagerIndex < g_thingCount ? g_things[g_sceneManagerIndex] : nullptr;
    if (timed) {
        g_thingTimed = manager;
        g_shellRender.timeBarStart(g_thingTimeBar, kMarkProcess, kMarkNames[kMarkProcess]);
    }
    Pass(THING_SKIP_PRESTEP, -1, [](thing* t) { t->PreStep(); });
    if (manager && g_shellWorld.sceneManagerStep) g_shellWorld.sceneManagerStep(manager);
    if (g_thingCount > 0) Pass(THING_SKIP_POSTSTEP, -1, [](thing* t) { t->PostStep(); });
    if (timed && g_shellRender.timeBarStop) g_shellRender.timeBarStop(g_thingTimeBar, kMarkProcess);
    if (timed) g_thingTimed = nullptr;
}

void ThingsDraw() {
    Pass(THING_SKIP_DRAW, kMarkRender, [](thing* t) {
        // The pickup manager draws after the world's display list.
        if (t->type == QL_PICKUPMANAGER)
            g_levelState.pickupDrawPending = 1;
        else
            t->Draw();
    });
}

void ThingsDraw2() { Pass(THING_SKIP_DRAW2, kMarkRender, [](thing* t) { t->Draw2(); }); }
void ThingsDrawFx() { Pass(THING_SKIP_DRAWFX, kMarkFx, [](thing* t) { t->DrawFx(); }); }
void ThingsDrawDisplay() { Pass(THING_SKIP_DRAWDISPLAY, kMarkDisplay, [](thing* t) { t->DrawDisplay(); }); }
int ThingsReset() { return Pass(0, kMarkReset, [](thing* t) { t->Reset(); }); }
void ThingsGlobalInit() { Pass(0, -1, [](thing* t) { t->GlobalInit(); }); }
void ThingsQuickCastPass() { Pass(0, -1, [](thing* t) { t->QuickCastPass(); }); }

void TimingsInit() { g_timingsSelection = 0; }

