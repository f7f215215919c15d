#pragma once
// Shared by the missions tests: a Module Manager of the test's own, a module
// class that records what it is asked and answers as the test sets it up,
// registered for a type for the length of a test, and warnings kept.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "ai/airun.h"
#include "ai/aiscript.h"
#include "game/missions/base/nameliteral.h"
#include "game/missions/manager/missionactions_testkit.h"
#include "game/missions/manager/missionfactory.h"
#include "game/missions/manager/missionmodule.h"
#include "game/missions/manager/modulemanager.h"
#include "game/shell/gametime.h"
#include "game/shell/namehash.h"
#include "game/shell/shellhooks.h"
#include "vx2api/vxcore/vxerror.h"

namespace missiontest {

inline std::vector<std::string> g_events;
inline std::vector<std::string> g_warnings;
inline PhysObjInstance* g_physObjSeen;  // the instance of the last physics-object notice
inline void KeepReport(VxReportKind, const char* text) { g_warnings.push_back(text ? text : ""); }

inline int CountWarnings(const std::string& part) {
    int n = 0;
    for (const std::string& w : g_warnings) n += w.find(part) != std::string::npos;
    return n;
}

// A module's name as the tests give it: the hash's low 16 bits are enough
// to tell modules apart in an event list.
inline std::string Tag(const MissionModule* m) {
    char b[16];
    std::snprintf(b, sizeof b, "%04x", m->nameHash & 0xFFFF);
    return b;
}

// What a recording module does besides recording, set per test.
struct Script {
    void (*update)(MissionModule* self) = nullptr;  // in its Update, after recording
    bool (*classCommand)(MissionModule* self, const char* text, u32 hash) = nullptr;
};
inline Script g_script;

// Records every operation as "tag:Op" and otherwise behaves as the base.
class RecordingModule : public MissionModule {
public:
    void Init() override { Note("Init"); }
    void ApplyArgs() override { Note("ApplyArgs"); }
    void Start() override {
        Note("Start");
        MissionModule::Start();
    }
    void Draw() override { Note("Draw"); }
    void Update() override {
        Note("Update");
        if (g_script.update) g_script.update(this);
        MissionModule::Update();
    }
    void PreUpdate() override { Note("PreUpdate"); }
    void UpdateAlways() override { Note("UpdateAlways"); }
    void Release() override {
        Note("Release");
        MissionModule::Release();
    }
    void ParseArg(const char* text) override {
        Note(std::string("ParseArg:") + (text && text[0] != NAME_LITERAL_MARK ? text : "@"));
        MissionModule::ParseArg(text);
    }
    void Command(const char* text, u32 hash, int first) override {
        Note("Command:" + std::to_string(first));
        MissionModule::Command(text, hash, first);
    }
    void OnCreatureRemoved(Creature*) override { Note("CreatureRemoved"); }
    void OnVehicleRemoved(DDVehicle*) override { Note("VehicleRemoved"); }
    void OnPhysObjNotice(PhysObjInstance* instance) override {
        g_physObjSeen = instance;
        Note("PhysObj");
    }
    void QuickCast() override { Note("QuickCast"); }
    bool ClassCommand(const char* text, u32 hash) override {
        return g_script.classCommand && g_script.classCommand(this, text, hash);
    }

protected:
    void Note(const std::string& op) { g_events.push_back(Tag(this) + ":" + op); }
};

// A recording module that goes first (flag 0x20), as some classes do.
class FirstModule : public RecordingModule {
public:
    FirstModule() { flags |= MODULE_FIRST; }
};

constexpr u32 kTimerType = 0xfd0cc910;   // "Timer"
constexpr u32 kSpeechType = 0x2f2f9177;  // "Speech"

// A manager, the recording classes registered for two types, the base
// hooks cleared, warnings kept.
class MissionTest : public ::testing::Test {
protected:
    void SetUp() override {
        ShellClearAllHooks();
        g_events.clear();
        g_warnings.clear();
        g_physObjSeen = nullptr;
        g_script = Script{};
        g_moduleManagerClassHooks = ModuleManagerClassHooks{};
        GameFrameTime = 0.0f;
        VxReportSetSink(KeepReport);
        manager = std::make_unique<ModuleManager>();
    }
    void TearDown() override {
        manager.reset();
        VxReportSetSink(nullptr);
        ShellClearAllHooks();
    }

    // Creates a module of the recording class by type and name, with the
    // further words given.
    MissionModule* Create(const char* name, std::vector<std::string> words = {}, u32 type = kTimerType,
                          AiCharacter* owner = nullptr) {
        char typeWord[NAME_LITERAL_SIZE + 1] = {};
        AtLiteralWrite(typeWord, type);
        std::vector<char*> argv;
        for (std::string& w : words) argv.push_back(w.data());
        return MissionModuleCreate(typeWord, name, owner, "Base", argv.data(), (int)argv.size());
    }

    std::unique_ptr<ModuleManager> manager;
    MissionModuleClass recording{kTimerType, "RecordingModule", MissionModuleConstructIn<RecordingModule>};
    MissionModuleClass first{kSpeechType, "FirstModule", MissionModuleConstructIn<FirstModule>};
};

// A '#' word as the pre-pass makes it: the literal and the value after it.
inline std::string Literal(const char* word, const std::string& value = "") {
    char b[NAME_LITERAL_SIZE];
    AtLiteralWrite(b, NameHash(word));
    return std::string(b, NAME_LITERAL_SIZE) + value;
}
inline std::string Literal(u32 hash, const std::string& value = "") {
    char b[NAME_LITERAL_SIZE];
    AtLiteralWrite(b, hash);
    return std::string(b, NAME_LITERAL_SIZE) + value;
}

}  // namespace missiontest
