// The Scripts module (see scripts.h).
//
// The directors are AI characters without a body: they run the level's
// "Level" scripts through aiRunScript alone. The module has room for two;
// a level with more director scripts than that gives the first two found
// (Level, Level1, Level2, Level3 in that order) and says once that the rest
// are not run.
//
// Threads: EnterLevel runs inside the level loader's job on the worker while
// the main thread only draws the loading screen; the frame's process pass,
// which reads what it loads, does not run until the load has finished, so
// the module takes no lock; the cut-scene bindings it hands models to are
// written under the cut-scene manager's own lock.
#include "game/ai/scripts.h"

#include <cstdio>
#include <cstring>

#include "ai/ailevel.h"
#include "ai/aiscript.h"
#include "game/creatures/manager/creatman.h"
#include "game/creatures/base/creature.h"
#include "game/missions/manager/modulemanager.h"
#include "game/missions/manager/scriptprepass.h"
#include "game/shell/fxhooks.h"
#include "game/shell/gamestate.h"
#include "game/shell/gametime.h"
#include "game/shell/levelrecord.h"
#include "game/shell/levelstate.h"
#include "vx2api/vxcore/vxerror.h"
#include "vx2api/vxcore/vxstr.h"

namespace {

Scripts* g_scripts = nullptr;

constexpr u32 kLevelAiBudget = 277504;

// The level's folder under "levels": the data path after "levels" and one
// more character, or the whole path without "levels".
const char* LevelFolder(const char* path) {
    if (!path) return "";
    const char* at = VxStrIStr(path, "levels");
    if (!at) return path;
    at += 6;
    return *at ? at + 1 : at;
}

const char* AiFileName(const LevelRecord* r) {
    if (r->aiPath && *r->aiPath) return r->aiPath;
    if (r->defaultSceneName && *r->defaultSceneName) return r->defaultSceneName;
    return r->sceneNames[0] ? r->sceneNames[0] : "";
}

bool Begins(const char* text, const char* prefix) {
    return text && VxStrNICmp(text, prefix, VxStrLen(prefix)) == 0;
}

}  // namespace

Scripts::Scripts(u8** cursor, u8** end) {
    g_scripts = nullptr;
    aiSetUsePack((g_levelState.debugBits & DEBUG_NO_PACK) ? 0 : 1);
    if (cursor && end && *cursor && *end) {
        aiLoadScripts("Scripts", cursor, end, nullptr);
        messages = aiMessagePoolCreate(cursor, end, SCRIPTS_MESSAGES);
    }
    g_scripts = this;
}

Scripts::~Scripts() {
    if (g_scripts == this) g_scripts = nullptr;
}

Scripts* Scripts::Instance() { return g_scripts; }

void Scripts::EnterLevel(LevelRecord* record, u8** cursor, u8** end) {
    level = nullptr;
    directorCount = 0;
    if (!record || !cursor || !end) return;
    const char* folder = LevelFolder(record->dataPath ? record->dataPath : record->path);
    void* scene = record->aiScene ? static_cast<void*>(record->aiScene) : static_cast<void*>(record->scenes[0]);
    level = aiLoadLevel(cursor, end, kLevelAiBudget, scene, folder, AiFileName(record), "ai", folder);
    if (level && g_gameState.player) level->player1 = &g_gameState.player->aiBody;
    // The mission words of the level's scripts become name literals (with a
    // Module Manager only).
    if (level) ScriptLiteralPrePass();
    // The cut-scenes' characters named after the level's placed AI
    // characters take those characters' models.
    if (level && g_shellFx.cutSceneBindFromAI) g_shellFx.cutSceneBindFromAI();
}

void Scripts::ExitLevel(LevelRecord*, int) {
    if (level) level->player1 = nullptr;
}

void Scripts::Reset() {
    ModuleManager::ResetQueryWords();
    if (level && level->network && level->network->pathCount > 0) level->network->current = level->network->paths[0];
    directorCount = 0;
    for (AiCharacter& d : directors) d = AiCharacter{};
    for (AiState*& s : savedStates) s = nullptr;
    static const char* const kNames[] = {"Level", "Level1", "Level2", "Level3"};
    for (const char* name : kNames) {
        AiScript* s = level ? aiFindScript(level, name, 0, 1, 0) : nullptr;
        if (!s) continue;
        if (directorCount >= SCRIPTS_DIRECTORS) {
            VX_WARNING("Level script %s not run: the level has more than %d director scripts", name, SCRIPTS_DIRECTORS);
            continue;
        }
        aiSetScript(level, nullptr, &directors[directorCount++], nullptr, nullptr, nullptr, 0, s, nullptr);
    }
    if (messages) aiMessagePoolReset(messages);
    if (level) aiBindScripts(level);
}

void Scripts::TriggerAreas() {
    if (!level || level->triggerAreaCount <= 0 || !level->triggerAreas) return;
    const s32 count = level->triggerAreaCount < AI_TRIGGER_AREAS_MAX ? level->triggerAreaCount : AI_TRIGGER_AREAS_MAX;
    AiBody* player = g_gameState.player ? &g_gameState.player->aiBody : nullptr;
    for (s32 i = 0; i < count; ++i) {
        AiTriggerArea& a = level->triggerAreas[i];
        a.flags &= (u8)~AI_AREA_PLAYER;
        if (!player || player->noAreaTest) continue;
        if (aiPointInTriggerArea(&a, &player->position)) {
            a.flags |= AI_AREA_PLAYER;
            player->areaMask |= 1ull << i;
        } else {
            player->areaMask &= ~(1ull << i);
        }
    }
    if (areaCursor >= count || areaCursor < 0) areaCursor = 0;
    const s32 i = areaCursor;
    areaCursor = (areaCursor + 1) % count;
    AiTriggerArea& a = level->triggerAreas[i];
    a.flags &= (u8)~(AI_AREA_ALLY | AI_AREA_ENEMY);
    if (!g_creatMan) return;
    for (Creature* c = g_creatMan->creatures.first; c; c = c->next) {
        if (c->aiBody.noAreaTest) continue;
        if (aiPointInTriggerArea(&a, &c->aiBody.position)) {
            a.flags |= AI_AREA_ENEMY;
            c->aiBody.areaMask |= 1ull << i;
        } else {
            c->aiBody.areaMask &= ~(1ull << i);
        }
    }
}

bool ScriptsFailState(const char* stateName, char* out, int size) {
    const char* tmpl = nullptr;
    char x = 0;
    if (Begins(stateName, "Chapter") && VxStrLen(stateName) >= 8) tmpl = "ChapterX_FailMission", x = stateName[7];
    else if (Begins(stateName, "SubMission") && VxStrLen(stateName) >= 11) tmpl = "SubMissionX_Fail", x = stateName[10];
    if (!tmpl || VxStrLen(tmpl) >= size) return false;
    VxStrCpy(out, tmpl);
    if (char* at = std::strchr(out, 'X')) *at = x;
    return true;
}

void Scripts::MissionFailure() {
    if (!(g_gameState.flags.load() & SCRIPTS_MISSION_FAILED)) return;
    for (int i = 0; i < directorCount; ++i) {
        AiCharacter& d = directors[i];
        char target[32];
        if (d.state && ScriptsFailState(d.state->name, target, sizeof target)) aiGotoState(&d, target);
    }
    g_gameState.flags.fetch_and(~SCRIPTS_MISSION_FAILED);
}

void Scripts::Process(ThingContext*, VxPad**) {
    TriggerAreas();
    for (int i = 0; i < directorCount; ++i) aiRunScript(level, nullptr, nullptr, &directors[i], GameFrameTime);
    MissionFailure();
}

int Scripts::DirectorIndex(const AiCharacter* ch) const {
    for (int i = 0; i < directorCount; ++i)
        if (ch == &directors[i]) return i;
    return -1;
}

void Scripts::ClearFreeze() {
    if (g_scripts) g_scripts->flags &= ~SCRIPTS_FREEZE_AI;
}

void Scripts::RestartAll() {
    Scripts* s = g_scripts;
    if (!s) return;
    for (int i = 0; i < s->directorCount; ++i) {
        AiCharacter& d = s->directors[i];
        if (!d.script) continue;
        AiState* base = d.script->baseState ? d.script->baseState : aiFindState("Base", d.script);
        if (base) aiSetState(&d, base);
    }
}

void Scripts::SaveState(int director, AiState* state) {
    if (g_scripts && director >= 0 && director < SCRIPTS_DIRECTORS) g_scripts->savedStates[director] = state;
}

int Scripts::RestoreStates() {
    Scripts* s = g_scripts;
    if (!s) return 0;
    int any = 0;
    for (int i = 0; i < s->directorCount; ++i) {
        if (!s->directors[i].script || !s->savedStates[i]) continue;
        aiSetState(&s->directors[i], s->savedStates[i]);
        any = 1;
    }
    return any;
}

AiMessagePool* ScriptsMessagePool() { return g_scripts ? g_scripts->messages : nullptr; }
AiLevel* ScriptsLevel() { return g_scripts ? g_scripts->level : nullptr; }
void ScriptsSetFlags(u32 bits) {
    if (g_scripts) g_scripts->flags |= bits;
}
int ScriptsAiFrozen() { return g_scripts && (g_scripts->flags & SCRIPTS_FREEZE_AI) ? 1 : 0; }
