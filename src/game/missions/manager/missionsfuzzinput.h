#pragma once
// One input of the missions fuzzer, shared by the fuzz target and the test
// that replays its corpus: the bytes are a level script "Level.scp", loaded
// with the mission rows of an action table (CreateModule, SendToModule),
// rewritten by the script pre-pass and run for a few frames by a director
// under a Module Manager whose modules are driven by its passes, with the
// missions' glue installed. Every argument text of the script is then also
// given, each in a heap block of exactly its stored length (so that a read
// past it is caught), as an argument and as a command, to a module of the
// base class and to one of every class the program has, to a creature
// group's message vocabulary and, hashed, as a query list. The level then
// ends and the script runs again under the next level's manager, as a
// script's protected modules outlive their level. Each frame of both the
// building damage pass's question about a marked building goes to the
// helicopter-targets module the missions hold current. Returns 1 when the
// script loaded.
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "ai/ailevel.h"
#include "ai/aimem.h"
#include "ai/airun.h"
#include "ai/aiscript.h"
#include "game/creatures/base/creature.h"
#include "game/creatures/base/modulegroup.h"
#include "game/missions/base/modulegroupmessage.h"
#include "game/missions/base/nameliteral.h"
#include "game/missions/manager/missionactions_testkit.h"
#include "game/missions/manager/missionfactory.h"
#include "game/missions/manager/modulemanager.h"
#include "game/missions/events/missionhelitargets.h"
#include "game/missions/manager/scriptprepass.h"
#include "game/missions/missionsinstall.h"
#include "game/shell/aihooks.h"
#include "game/shell/gametime.h"
#include "game/shell/shellhooks.h"
#include "game/world/managers/buildingdamage.h"
#include "game/world/records/explosiondefs.h"
#include "testsupport/pakwriter.h"
#include "vx2api/vxcore/vxpakfile.h"

constexpr size_t MISSIONS_FUZZ_HEAP = 2u << 20;
constexpr int MISSIONS_FUZZ_FRAMES = 6;

inline AiLevel*& MissionsFuzzLevel() {
    static AiLevel* level;
    return level;
}

// A script's argument text as the pre-pass stored it, copied into a block
// of exactly that many bytes and a terminator: a literal's five bytes (its
// hash bytes may be zero), the other characters up to the terminator.
inline std::unique_ptr<char[]> MissionsFuzzExactCopy(const char* text) {
    size_t n = 0;
    while (text && text[n]) n += text[n] == NAME_LITERAL_MARK ? NAME_LITERAL_SIZE : 1;
    auto copy = std::make_unique<char[]>(n + 1);
    if (text) std::memcpy(copy.get(), text, n);
    copy[n] = 0;
    return copy;
}

// The building damage pass asks the current helicopter-targets module about
// a section of a building marked for it.
inline void MissionsFuzzBuildingDamage() {
    static BuildingInstance marked{};
    marked.flags |= BUILDING_CUSTOM_DAMAGE;
    ExplosionRequest r;
    r.Reset();
    r.sourceKind = 1;
    s32 out = 0;
    MissionHeliTargets::DamageCallback(&marked, 0.25f, 0, &r, &out);
}

// A level's frames: the director's script, the manager's passes and the
// building damage pass's question.
inline void MissionsFuzzFrames(AiLevel* level, ModuleManager* manager, AiCharacter* director) {
    for (int f = 0; f < MISSIONS_FUZZ_FRAMES; ++f) {
        aiRunScript(level, nullptr, nullptr, director, GameFrameTime);
        manager->PreProcess(nullptr, nullptr);
        manager->Process(nullptr, nullptr);
        manager->Draw();
        manager->QuickCastPass();
        MissionsFuzzBuildingDamage();
    }
}

// Every argument of every action line, as the missions code meets it.
inline void MissionsFuzzWords(AiLevel* level) {
    MissionModule base;
    Creature members[3];
    CreatureState state;
    members[0].stateNumber = CREATURE_STATE_STRAFE;
    members[0].currentState = &state;
    ModuleGroup group{};
    group.members[0] = &members[0];
    group.members[5] = &members[1];
    group.members[19] = &members[2];
    for (AiScript* s = aiFirst<AiScript>(level->scripts); s; s = aiNext(s))
        for (AiState* st = aiFirst<AiState>(s->states); st; st = aiNext(st))
            for (AiActionLine* l = aiFirst<AiActionLine>(st->actions); l; l = aiNext(l)) {
                std::vector<u32> words;
                for (int i = 0; l->args && i < l->argCount; ++i) {
                    const std::unique_ptr<char[]> copy = MissionsFuzzExactCopy(l->args[i]);
                    const char* text = copy.get();
                    base.ParseArg(text);
                    base.Command(text, 0, i == 0);
                    ModuleGroupMessage(&group, text, HashFromAtLiteral(text));
                    group.GetMemberPointIndex((int)MissionWordHash(text) % 24);
                    words.push_back(MissionWordHash(text));
                }
                words.push_back(MISSION_QUERY_END);
                base.GetValue(words.data());
                ModuleManager::GetModuleValue(words[0], nullptr, words.data() + (words.size() > 1));
            }
}

// Every class the program has, built in a slot of its own and given every
// argument text of the script as an argument and as a command, asked the
// hashed texts as a query, run for a frame and released.
inline void MissionsFuzzClasses(AiLevel* level) {
    std::vector<std::unique_ptr<char[]>> copies;
    std::vector<const char*> texts;
    std::vector<u32> words;
    for (AiScript* s = aiFirst<AiScript>(level->scripts); s; s = aiNext(s))
        for (AiState* st = aiFirst<AiState>(s->states); st; st = aiNext(st))
            for (AiActionLine* l = aiFirst<AiActionLine>(st->actions); l; l = aiNext(l))
                for (int i = 0; l->args && i < l->argCount; ++i) {
                    copies.push_back(MissionsFuzzExactCopy(l->args[i]));
                    texts.push_back(copies.back().get());
                    words.push_back(MissionWordHash(l->args[i]));
                }
    words.push_back(MISSION_QUERY_END);
    ModuleManager::DestroyAll(nullptr, true, true);
    for (const MissionModuleType& t : kMissionModuleTypes) {
        if (t.kind != MISSION_TYPE_CLASS) continue;
        MissionModule* m = MissionModuleFactory(ModuleManager::Instance(), t.hash, t.hash, nullptr, "Fuzz");
        if (!m) continue;
        m->Init();
        for (const char* text : texts)
            if (text && text[0]) m->ParseArg(text);
        m->ApplyArgs();
        m->Start();
        for (size_t i = 0; i < texts.size(); ++i) m->Command(texts[i], 0, i == 0);
        for (u32 w : words) m->Command(nullptr, w, 1);
        m->GetValue(words.data());
        const MissionStateQuery q{words[0], 1};
        m->QueryState(&q);
        m->PreUpdate();
        m->UpdateAlways();
        m->Update();
        m->Draw();
        m->QuickCast();
        if (m->Live()) m->Release();
    }
}

inline int MissionsFuzzRun(const u8* data, size_t size) {
    if (size > (1u << 20)) return 0;
    static std::vector<u8> heap(MISSIONS_FUZZ_HEAP + 16);
    u8* cursor = reinterpret_cast<u8*>(((uintptr_t)heap.data() + 15) & ~(uintptr_t)15);
    u8* limit = cursor + MISSIONS_FUZZ_HEAP;
    std::memset(cursor, 0, MISSIONS_FUZZ_HEAP);
    AiLevel* level = static_cast<AiLevel*>(aiAlloc(&cursor, &limit, sizeof(AiLevel)));
    u8* block = static_cast<u8*>(aiAlloc(&cursor, &limit, AI_LEVEL_BUDGET));
    if (!level || !block) return 0;
    level->blockStart = level->blockCursor = block;
    level->blockEnd = block + AI_LEVEL_BUDGET;
    level->blockSize = AI_LEVEL_BUDGET;

    aiClearGlobalScripts();
    aiSetActionTable(missiontest::kMissionActions);
    std::string list = "Level\n";
    std::vector<testsupport::BundleItem> items = {{"script.txt", std::vector<u8>(list.begin(), list.end()), 0, 0},
                                                  {"Level.scp", std::vector<u8>(data, data + size), 0, 0}};
    testsupport::Bytes bundle = testsupport::BuildBundle(items);
    u8* pack = static_cast<u8*>(aiAlloc(&cursor, &limit, (u32)bundle.size()));
    if (!pack) return 0;
    std::memcpy(pack, bundle.data(), bundle.size());
    if (!VxPakFileCheck(pack, (u32)bundle.size(), nullptr, 0)) return 0;
    aiLoadScriptList(pack, "", &level->blockCursor, &level->blockEnd, level);
    aiBindScripts(level);
    AiScript* script = aiFindScript(level, "Level", 0, 1, 0);

    // The base class stands for every type the program has no class of.
    static std::vector<std::unique_ptr<MissionModuleClass>> stand = [] {
        std::vector<std::unique_ptr<MissionModuleClass>> v;
        for (const MissionModuleType& t : kMissionModuleTypes)
            if (t.kind == MISSION_TYPE_CLASS && !MissionModuleClassFind(t.hash))
                v.push_back(std::make_unique<MissionModuleClass>(t.hash, "MissionModule",
                                                                 MissionModuleConstructIn<MissionModule>));
        return v;
    }();
    (void)stand;
    static bool installed = [] {
        MissionsInstallHooks();
        return true;
    }();
    (void)installed;
    MissionsFuzzLevel() = level;
    ShellAiHooks hooks{};
    hooks.levelData = [] { return MissionsFuzzLevel(); };
    ShellSetAiHooks(&hooks);
    auto manager = std::make_unique<ModuleManager>();
    ScriptLiteralPrePass();
    ScriptLiteralPrePass();
    GameFrameTime = 1.0f / 30.0f;
    if (script) {
        AiCharacter director{};
        aiSetScript(level, nullptr, &director, nullptr, nullptr, nullptr, 0, script, nullptr);
        MissionsFuzzFrames(level, manager.get(), &director);
        MissionsFuzzWords(level);
        MissionsFuzzClasses(level);
        // The script's modules again, for the level to end with them.
        AiCharacter again{};
        aiSetScript(level, nullptr, &again, nullptr, nullptr, nullptr, 0, script, nullptr);
        MissionsFuzzFrames(level, manager.get(), &again);
    }
    manager->ExitLevel(nullptr, 0);
    manager.reset();
    if (script) {
        // The next level: its manager where the last one stood.
        manager = std::make_unique<ModuleManager>();
        MissionsFuzzBuildingDamage();
        AiCharacter next{};
        aiSetScript(level, nullptr, &next, nullptr, nullptr, nullptr, 0, script, nullptr);
        MissionsFuzzFrames(level, manager.get(), &next);
        ModuleManager::DestroyAll(nullptr, true, true);
        manager->ExitLevel(nullptr, 0);
        manager.reset();
    }
    ShellSetAiHooks(nullptr);
    aiSetActionTable(nullptr);
    MissionsFuzzLevel() = nullptr;
    return script ? 1 : 0;
}
