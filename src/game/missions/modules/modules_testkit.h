#pragma once
// Shared by the module classes' tests: a Module Manager of the test's own
// with the program's classes (no stand-ins), a player and other creatures
// whose positions the test sets, a fixed frame time, the actor hooks over a
// group the test fills, and warnings kept.
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "game/creatures/base/creature.h"
#include "game/creatures/base/modulegroup.h"
#include "game/hud/hud/screenfade.h"
#include "game/missions/base/missionhud.h"
#include "game/missions/base/nameliteral.h"
#include "game/missions/manager/missionfactory.h"
#include "game/missions/manager/missionmodule.h"
#include "game/missions/manager/modulemanager.h"
#include "game/missions/modules/modulehooks.h"
#include "game/shell/creatureshooks.h"
#include "game/shell/gamestate.h"
#include "game/shell/gametime.h"
#include "game/shell/hudhooks.h"
#include "game/shell/levelstate.h"
#include "game/shell/namehash.h"
#include "game/shell/shellhooks.h"
#include "vx2api/vxcore/vxerror.h"

namespace moduletest {

inline std::vector<std::string> g_warnings;
inline void KeepReport(VxReportKind, const char* text) { g_warnings.push_back(text ? text : ""); }

// Where each test creature stands, and its energy.
inline std::map<const Creature*, VxVec> g_positions;
inline std::map<const Creature*, f32> g_energy;
inline std::map<const Creature*, s32> g_states;
inline int PositionOf(Creature* c, VxVec* out) {
    auto it = g_positions.find(c);
    if (it == g_positions.end()) return 0;
    *out = it->second;
    return 1;
}

// The group every module of the actor types answers, and what they are told.
inline ModuleGroup g_group;
inline std::vector<std::string> g_actorCalls;

// A module argument or command: the literal of a word, then its value.
inline std::string Key(const char* word, const std::string& value = "") {
    char b[NAME_LITERAL_SIZE];
    AtLiteralWrite(b, NameHash(word));
    return std::string(b, NAME_LITERAL_SIZE) + value;
}
inline std::string Key(u32 hash, const std::string& value = "") {
    char b[NAME_LITERAL_SIZE];
    AtLiteralWrite(b, hash);
    return std::string(b, NAME_LITERAL_SIZE) + value;
}

// A HUD that keeps what the modules show and reports the screen states
// and the fade the test sets.
struct FakeHud {
    s32 screen[6] = {};        // state word of each ShellHudScreen
    std::vector<std::string> shown;  // "screen N on|off value"
    std::string msg, msg2;     // the message lines this frame
    f32 msgAlpha = 0.0f;
    u64 flags = 0;
    s32 radar = -1;
    f32 ally[3] = {};          // ally bar 1 and 2
    s32 allyCharacter[3] = {};
    int flashes = 0;
    f32 meter = -1.0f;         // destruction meter percent
    int meterOn = -1;
    f32 clock = -1.0f;
    f32 clockAdded = 0.0f;
    ShellFadeState fade = {0.0f, 0, 0, 1.0f};
    std::vector<std::string> fades;  // "in 1.0", "out 0.25", "dark", "hold 1", "darken"
    f32 darken = 0.0f;
    u32 keys[2] = {};
    int screenByte = -1;  // the mission screens' hold byte
    std::vector<std::string> blips;  // "kind colour"
    // The event modules' radar blips ("kind colour flag") and their keys, the
    // bars ("fraction kind"), markers (their types), sub-mission counter
    // calls, the clock and the offers ("kind cost bought completed").
    std::vector<std::string> blips2;
    std::vector<const void*> blipKeys;
    std::vector<std::string> bars;
    std::vector<s32> markers;
    int counterCalls = 0;
    f32 setClock = -1.0f;
    std::vector<std::string> offers;
    std::vector<s32> speechHeads;
    // The mission item panel: its kind (-1 closed), maximum and count.
    s32 itemKind = -1;
    s32 itemMax = 0;
    s32 itemCount = -1;
    f32 itemPosition = -1.0f;
    std::vector<f32> areas;  // the radar areas' radii
    std::vector<std::string> timers;  // the radar timer blips: "fraction flash"
    VxVec indicator = {0.0f, 0.0f, 0.0f};
};
inline FakeHud g_fakeHud;

inline void InstallFakeHud() {
    g_fakeHud = FakeHud{};
    MissionHudCalls h{};
    h.shown = [] { return 1; };
    h.testFlag = [](u64 b) { return (g_fakeHud.flags & b) ? 1 : 0; };
    h.setFlag = [](u64 b, u8 on) {
        if (on)
            g_fakeHud.flags |= b;
        else
            g_fakeHud.flags &= ~b;
    };
    h.setRadar = [](u8 m) { g_fakeHud.radar = m; };
    h.showMsg = [](const char* t, f32 a) {
        g_fakeHud.msg = t ? t : "";
        g_fakeHud.msgAlpha = a;
    };
    h.showMsg2 = [](const char* t, f32) { g_fakeHud.msg2 = t ? t : ""; };
    h.showScreen = [](s32 s, u8 on, s32 v) {
        g_fakeHud.shown.push_back("screen " + std::to_string(s) + (on ? " on " : " off ") + std::to_string(v));
    };
    h.screenState = [](s32 s) { return s >= 0 && s < 6 ? g_fakeHud.screen[s] : 0; };
    h.setMissionScreenByte = [](u8 on) { g_fakeHud.screenByte = on; };
    h.setMissionScreenKeys = [](u32 a, u32 b) {
        g_fakeHud.keys[0] = a;
        g_fakeHud.keys[1] = b;
    };
    h.showAllyHealth = [](s32 c, s32 bar) { g_fakeHud.allyCharacter[bar == 2 ? 2 : 1] = c; };
    h.setAllyHealth = [](f32 v, s32 bar) { g_fakeHud.ally[bar == 2 ? 2 : 1] = v; };
    h.flashAllyHealth = [](s32) { ++g_fakeHud.flashes; };
    h.showDestructionMeter = [](u8 on) { g_fakeHud.meterOn = on; };
    h.setDestructionMeter = [](f32 p) { g_fakeHud.meter = p; };
    h.showTimer = [](f32 t, u8, u8) { g_fakeHud.clock = t; };
    h.addTimerTime = [](f32 t) { g_fakeHud.clockAdded += t; };
    h.fadeState = [](ShellFadeState* out) { *out = g_fakeHud.fade; };
    h.fadeIn = [](f32 t) {
        g_fakeHud.fades.push_back("in " + std::to_string(t).substr(0, 4));
        g_fakeHud.fade = ShellFadeState{-1.0f, 0, -1, 1.0f};
    };
    h.fadeOut = [](f32 t) {
        g_fakeHud.fades.push_back("out " + std::to_string(t).substr(0, 4));
        g_fakeHud.fade = ShellFadeState{1.0f, 0, 1, 1.0f};
    };
    h.fadeSetDark = [] {
        g_fakeHud.fades.push_back("dark");
        g_fakeHud.fade = ShellFadeState{1.0f, 0, 1, 0.0f};
    };
    h.fadeSetDarken = [](f32 d) { g_fakeHud.darken = d; };
    h.fadeSetHold = [](u8 on) { g_fakeHud.fades.push_back(on ? "hold 1" : "hold 0"); };
    h.radarBlip = [](const void*, const VxVec*, s32 kind, u32 colour, f32, u8) {
        char b[32];
        std::snprintf(b, sizeof b, "%d %08x", kind, colour);
        g_fakeHud.blips.push_back(b);
    };
    h.radarAdd = [](const void* key, const VxVec*, s32 kind, u8 flag, u32 colour, f32) {
        char b[40];
        std::snprintf(b, sizeof b, "%d %08x %d", kind, colour, flag);
        g_fakeHud.blips2.push_back(b);
        g_fakeHud.blipKeys.push_back(key);
    };
    h.statBar = [](const VxVec*, f32, f32 fraction, s32, s32 kind, f32, u8) {
        char b[40];
        std::snprintf(b, sizeof b, "%.2f %d", fraction, kind);
        g_fakeHud.bars.push_back(b);
    };
    h.marker = [](s32 type, const VxVec*, f32, f32, f32, f32, s32, s32, f32) { g_fakeHud.markers.push_back(type); };
    h.subMissionCounter = [](u8, u8) { ++g_fakeHud.counterCalls; };
    h.speechHead = [](s32 character, const void*, f32) { g_fakeHud.speechHeads.push_back(character); };
    h.setClock = [](f32 t) { g_fakeHud.setClock = t; };
    h.offer = [](u32 kind, s32 cost, u8 bought, u8 completed) {
        char b[48];
        std::snprintf(b, sizeof b, "%08x %d %d %d", kind, cost, bought, completed);
        g_fakeHud.offers.push_back(b);
    };
    h.itemPanelOpen = [](s32 kind, s32 max) {
        g_fakeHud.itemKind = kind;
        g_fakeHud.itemMax = max;
    };
    h.itemPanelValue = [](s32 max) { g_fakeHud.itemMax = max; };
    h.itemPanelCount = [](s32 count) { g_fakeHud.itemCount = count; };
    h.itemPanelPosition = [](f32 position) { g_fakeHud.itemPosition = position; };
    h.radarArea = [](const void*, const VxVec*, f32 radius, u32) { g_fakeHud.areas.push_back(radius); };
    h.indicator = [](const VxVec* p) { g_fakeHud.indicator = *p; };
    h.radarTimer = [](const void*, const VxVec*, f32 fraction, u8 flash, f32) {
        char b[32];
        std::snprintf(b, sizeof b, "%.2f %d", fraction, flash);
        g_fakeHud.timers.push_back(b);
    };
    static MissionHudCalls s_calls;
    s_calls = h;
    MissionHudSetCalls(&s_calls);
    // The shell's own calls into the HUD see the same HUD.
    ShellHudHooks sh{};
    sh.exists = [] { return 1; };
    sh.shown = [] { return 1; };
    sh.testFlag = h.testFlag;
    sh.setFlag = [](u64 b) { g_fakeHud.flags |= b; };
    sh.clearFlag = [](u64 b) { g_fakeHud.flags &= ~b; };
    sh.showMsg = h.showMsg;
    sh.showMsg2 = h.showMsg2;
    sh.fadeState = h.fadeState;
    sh.fadeIn = h.fadeIn;
    sh.fadeOut = h.fadeOut;
    ShellSetHudHooks(&sh);
}

// On any fixture base: the level data tests give it the level's files.
template <typename Base = ::testing::Test>
class ModuleTestOn : public Base {
protected:
    void SetUp() override {
        Base::SetUp();
        ShellClearAllHooks();
        MissionHudSetCalls(nullptr);
        g_screenFade = ScreenFade{};
        g_warnings.clear();
        g_positions.clear();
        g_energy.clear();
        g_states.clear();
        g_actorCalls.clear();
        g_group = ModuleGroup{};
        g_missionModuleHooks = MissionModuleHooks{};
        g_moduleManagerClassHooks = ModuleManagerClassHooks{};
        g_gameState.player = nullptr;
        g_gameState.score = 0;
        g_gameState.destructionPoints = 0;
        g_levelState.paused = 0;
        g_levelState.inputBlockCount = 0;
        FixedFrameRate = 0.0f;
        GameFrameTime = GameFrameTimeRaw = kFrame;
        SeekConstantsUpdate();
        VxReportSetSink(KeepReport);
        ShellCreatureHooks c{};
        c.position = PositionOf;
        c.creatureGetEnergy = [](Creature* k) { return g_energy.count(k) ? g_energy[k] : 0.0f; };
        c.creatureSetEnergy = [](Creature* k, f32 e) { g_energy[k] = e; };
        c.creatureSetState = [](Creature* k, s32 s, s32) { g_states[k] = s; };
        ShellSetCreatureHooks(&c);
        manager = std::make_unique<ModuleManager>();
    }
    void TearDown() override {
        manager.reset();
        g_gameState.player = nullptr;
        g_missionModuleHooks = MissionModuleHooks{};
        VxReportSetSink(nullptr);
        ShellClearAllHooks();
        MissionHudSetCalls(nullptr);
        FixedFrameRate = 0.0f;
        Base::TearDown();
    }

    // The player at a point.
    void PlacePlayer(f32 x, f32 y, f32 z) {
        g_gameState.player = &player;
        g_positions[&player] = VxVec{x, y, z};
    }

    // Modules of the given types answer as actors over g_group.
    void ActorsOver(u32 type) {
        actorType = type;
        g_missionModuleHooks.actorGroup = [](MissionModule* m) -> ModuleGroup* {
            return m->typeHash == s_actorType ? &g_group : nullptr;
        };
        g_missionModuleHooks.actorSpawnOne = [](MissionModule*, s32 p) {
            g_actorCalls.push_back("spawn " + std::to_string(p));
        };
        g_missionModuleHooks.actorStopSpawning = [](MissionModule*) { g_actorCalls.push_back("stop"); };
        s_actorType = type;
    }

    // A module of a type (a name of the type table, or its hash) with its
    // arguments, created as a script's CreateModule does.
    template <typename T>
    T* Create(u32 type, const char* name, std::vector<std::string> words = {}, AiCharacter* owner = nullptr) {
        char typeWord[NAME_LITERAL_SIZE + 1] = {};
        AtLiteralWrite(typeWord, type);
        std::vector<char*> argv;
        for (std::string& w : words) argv.push_back(w.data());
        return static_cast<T*>(
            MissionModuleCreate(typeWord, name, owner, "Base", argv.data(), (int)argv.size()));
    }

    // A message as SendToModule hands it over.
    void Send(MissionModule* m, std::vector<std::string> words) {
        std::vector<char*> argv;
        for (std::string& w : words) argv.push_back(w.data());
        ModuleManager::SendToModule(m->nameHash, m->owner, (int)argv.size(), argv.data(), nullptr);
    }

    // The manager's passes for a number of frames at the fixed frame time.
    void Frames(int n) {
        for (int i = 0; i < n; ++i) {
            manager->PreProcess(nullptr, nullptr);
            manager->Process(nullptr, nullptr);
            manager->Draw();
        }
    }
    // A frame's blips and bars start empty.
    void ClearShown() {
        g_fakeHud.blips2.clear();
        g_fakeHud.blipKeys.clear();
        g_fakeHud.bars.clear();
        g_fakeHud.markers.clear();
    }
    // Frames for a span of seconds (rounded to whole frames).
    void Run(f32 seconds) { Frames((int)(seconds / kFrame + 0.5f)); }

    f32 Value(MissionModule* m, std::vector<u32> words) {
        words.push_back(MISSION_QUERY_END);
        return m->GetValue(words.data());
    }

    static constexpr f32 kFrame = 1.0f / 32.0f;  // exact in binary, so sums of frames are exact
    inline static u32 s_actorType = 0;
    u32 actorType = 0;
    Creature player;
    std::unique_ptr<ModuleManager> manager;
};
using ModuleTest = ModuleTestOn<>;

}  // namespace moduletest
