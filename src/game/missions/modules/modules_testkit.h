#pragma once
// Shared by the module classes' tests: a Module Manager of the test's own
// with the program's classes (no stand-ins), a player and other creatures
// whose positions the test sets, a fixed frame time, the actor hooks over a
// group the test fills, and warnings kept.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "game/creatures/creature.h"
#include "game/creatures/modulegroup.h"
#include "game/missions/base/nameliteral.h"
#include "game/missions/manager/missionfactory.h"
#include "game/missions/manager/missionmodule.h"
#include "game/missions/manager/modulemanager.h"
#include "game/missions/modules/modulehooks.h"
#include "game/shell/creatureshooks.h"
#include "game/shell/gamestate.h"
#include "game/shell/gametime.h"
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

// On any fixture base: the level data tests give it the level's files.
template <typename Base = ::testing::Test>
class ModuleTestOn : public Base {
protected:
    void SetUp() override {
        Base::SetUp();
        ShellClearAllHooks();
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
