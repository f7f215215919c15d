// The cut-scene manager (see cutscenemanager.h).
//
// Made once at start-up, the second of the persistent things, and kept
// across levels. It hands the player the camera-shake table and the game's
// hooks, loads the GLOBAL block's cut-scenes (without instances), and for
// each level makes the level's list current (Load, on the loader's worker),
// queues the background work for it every frame and releases it at exit.
//
// Trigger starts a loaded, wanted cut-scene by name from frame 1, with its
// sound when asked; it refuses while a compaction moves the memory. While a
// cut-scene camera is live the manager copies its matrix into its own
// camera, which the game camera takes on frames whose take-over count is 3,
// and the vehicles, character manager and physics bodies are suspended; they
// resume on the first frame without a live camera, when the count drops to
// 2, and the count runs out over two more frames.
//
// Threads: everything here runs on the main thread except Load (the
// loader's job) and the list's background jobs; the manager is made on the
// main thread even when the loader makes it. Instances those make wait
// on the pending list until the first frame with no job running.
#include "game/fx/cutscenemanager.h"

#include <new>

#include "game/fx/camshake.h"
#include "game/shell/editorshooks.h"
#include "game/shell/gametime.h"
#include "game/shell/levelheap.h"
#include "game/shell/levelrecord.h"
#include "game/shell/levelstate.h"
#include "game/shell/options.h"
#include "game/shell/renderhooks.h"
#include "game/shell/levellist.h"
#include "pc/audio.h"
#include "vx2api/gamelib/vxbg.h"
#include "vx2api/vxcore/vxstr.h"

CutSceneManager* g_cutSceneManager = nullptr;

namespace {

constexpr u32 kSuspendBodies = 0x3F;  // every process pass
constexpr u32 kSuspendAll = 0x7FF;    // every process and draw pass

void Suspend(bool on) {
    if (on) {
        ThingSetSkipFlags(QL_LUMRBODS, kSuspendBodies);
        ThingSetSkipFlags(QL_VEHICLES, kSuspendAll);
        ThingSetSkipFlags(QL_CHARACTERMANAGER, kSuspendAll);
    } else {
        ThingClearSkipFlags(QL_LUMRBODS, kSuspendBodies);
        ThingClearSkipFlags(QL_VEHICLES, kSuspendAll);
        ThingClearSkipFlags(QL_CHARACTERMANAGER, kSuspendAll);
    }
}

bool JobRunning() {
    return g_cutSceneLoadJob.load(std::memory_order_acquire) || g_cutSceneCompactJob.load(std::memory_order_acquire);
}

}  // namespace

CutSceneManager::CutSceneManager(u8** cursor, u8** end) {
    type = QL_CUTSCENEMANAGER;
    camera.type = QL_BASECAM;
    g_cutSceneManager = this;
    channel = g_shellEditor.consoleOpenChannel ? g_shellEditor.consoleOpenChannel("CutScenes") : -1;
    g_cutSceneChannel = channel;
    CutSceneCharactersClear();
    bindings = &g_cutSceneCharacters;
    CutscenePlayerReset();
    CutsceneSetShakeTable(g_cameraShakeTable);
    const CutsceneGameHooks hooks = CutSceneGameHooks();
    CutsceneSetGameHooks(&hooks);
    if (CutSceneList* global = g_globalCutScenes; global && cursor && *cursor) {
        // The GLOBAL block's cut-scenes live in the main heap for the whole run.
        u8* start = (u8*)(((uintptr_t)*cursor + 15) & ~(uintptr_t)15);
        u8* limit = end && *end ? *end : g_mainHeapEnd;
        if (start < limit) {
            global->areaStart = global->cursor = start;
            global->areaEnd = limit;
            global->scratch = nullptr;
            list = global;
            g_cutSceneCharacters.list = global;
            CutSceneListLoad(this, global, 0, nullptr);
            // What follows in the heap belongs to others: the area closes
            // after the loaded cut-scenes and room for their instances.
            const size_t room = (size_t)CUTSCENE_INSTANCE_ROOM * (global->count + 1u);
            global->areaEnd = (size_t)(limit - global->cursor) > room ? global->cursor + room : limit;
            *cursor = global->areaEnd;
            pendingActivation = 1;
        }
    }
    takeoverCount = 0;
    current = nullptr;
    enabled = 1;
    g_cutSceneCameraLive = CutSceneCameraLive;
}

CutSceneManager::~CutSceneManager() {
    if (g_cutSceneManager == this) {
        g_cutSceneManager = nullptr;
        g_cutSceneCameraLive = nullptr;
    }
}

void CutSceneManager::Load(LevelRecord* record, u8** cursor, u8** end) { BGLoad(record, cursor, end); }

void CutSceneManager::BGLoad(LevelRecord* record, u8** cursor, u8** end) {
    if (!record || !record->cutScenes) return;
    CutSceneListPlace(this, record->cutScenes, record, cursor, end);
}

void CutSceneManager::ExitLevel(LevelRecord*, int) {
    CutSceneListRelease(list);
    flags &= ~CUTSCENE_PLAYING;
    current = nullptr;
    if (takeoverCount) Suspend(false);
    takeoverCount = 0;
    list = nullptr;
    g_cutSceneCharacters.list = nullptr;
}

void CutSceneManager::PreProcess(ThingContext*, VxPad**) {
    // A compaction relinks the active list on the worker: it is not walked then.
    if (enabled && !g_cutSceneCompactJob.load(std::memory_order_acquire))
        CutsceneUpdateAll(g_levelState.paused, 0, GameFrameTime);
}

void CutSceneManager::Process(ThingContext*, VxPad**) {
    if (pendingActivation) {
        pendingActivation = 0;
        CutsceneActivatePending();
    }
    // Instances a finished job made go live here, on the main thread.
    if (!JobRunning() && g_cutscenePlayer.pending) CutsceneActivatePending();
    CutSceneListQueueWork(this, list, CutSceneLevelScene());
    CutscenePlayer& p = g_cutscenePlayer;
    if (p.cameraLive) {
        if (camera.camera) camera.camera->matrix = p.cameraMatrix;
        if (takeoverCount == 0) Suspend(true);
        takeoverCount = CUTSCENE_TAKEOVER_FRAMES;
        p.cameraLive = 0;
    } else {
        if (takeoverCount == CUTSCENE_TAKEOVER_FRAMES) Suspend(false);
        if (takeoverCount > 0) --takeoverCount;
    }
    if (current && (current->flags & CUTI_FINISHED) && !(current->flags & CUTI_PLAYING)) {
        flags &= ~CUTSCENE_PLAYING;
        current = nullptr;
    }
}

void CutSceneManager::Draw2() { Render(); }

void CutSceneManager::Render() {
    if (pendingActivation || !list || !enabled || g_cutSceneCompactJob.load(std::memory_order_acquire)) return;
    LevelLightingUpdate();
    CutsceneDrawAll(g_levelState.paused);
    for (u16 i = 0; list->scenes && i <= list->capacity && list->scenes[i].scene; ++i)
        if (g_shellRender.sceneDraw) g_shellRender.sceneDraw(list->scenes[i].scene);
}

void CutSceneManager::Reset() {
    g_cutscenePlayer.cameraLive = 0;
    if (!list || !list->entries) return;
    for (u16 i = 0; i < list->count && list->entries[i].name; ++i)
        if (list->entries[i].description) CutsceneReset(list->entries[i].instance);
}

CutSceneEntry* CutSceneManager::FindEntry(const char* name) {
    if (!name || !list || !list->entries) return nullptr;
    for (u16 i = 0; i < list->count && list->entries[i].name; ++i)
        if (VxStrICmp(list->entries[i].name, name) == 0) return &list->entries[i];
    return nullptr;
}

int CutSceneManager::Trigger(const char* name, int, int withSound) {
    if (!name || g_cutSceneCompactJob.load(std::memory_order_acquire)) return 0;
    CutsceneInstance* in = nullptr;
    s32 sound = -1;
    {
        CutSceneLock lock;
        CutSceneEntry* e = FindEntry(name);
        if (e && e->instance && (e->flags & CUTSCENE_FLAG_LOAD)) {
            in = e->instance;
            sound = e->soundId;
        }
    }
    if (!in) {
        CutSceneMessage(0x10000, "Failed to trigger cutscene <%s>", name);
        return 0;
    }
    if (withSound && sound >= 0) AudioPlayAt(sound, nullptr);
    CutsceneReset(in);
    CutsceneSetHold(in, 0);
    CutscenePlay(in, 1);
    CutSceneMessage(1, "Triggered cutscene <%s>", in->name);
    flags |= CUTSCENE_PLAYING;
    current = in;
    return 1;
}

CutsceneInstance* CutSceneManager::GetInstance(const char* name) {
    if (!list || !list->entries || !list->entries[0].name || !name) return nullptr;
    CutSceneLock lock;
    CutSceneEntry* e = FindEntry(name);
    if (!e) return nullptr;
    if (e->instance) return e->instance;
    if (!(e->flags & CUTSCENE_FLAG_BOUND) || !e->description || JobRunning()) return nullptr;
    VxScene* scene = e->sceneName ? CutSceneListFindScene(list, e->sceneName) : nullptr;
    if (!scene) scene = CutSceneLevelScene();
    CutsceneBind(e->description, scene, nullptr, CutSceneParticleSet());
    u8* cursor = list->cursor;
    CutsceneInstance* in =
        CutsceneCreate(e->description, nullptr, nullptr, e->name, &cursor, list->areaEnd, g_backgroundLoading ? 1 : 0);
    if (!in) return nullptr;
    list->cursor = cursor;
    e->instance = in;
    return in;
}

CutSceneEntry* CutSceneManager::SetWanted(const char* name) {
    CutSceneLock lock;
    CutSceneEntry* e = FindEntry(name);
    if (e) e->flags |= CUTSCENE_FLAG_LOAD;
    return e;
}

CutSceneEntry* CutSceneManager::ClearWanted(const char* name) {
    CutSceneLock lock;
    CutSceneEntry* e = FindEntry(name);
    if (e) e->flags &= (u16)~CUTSCENE_FLAG_LOAD;
    return e;
}

f32 CutSceneManager::TimeRemaining() { return current ? CutsceneTimeRemaining(current) : 0.0f; }

CharacterBinding* CutSceneManager::FindBinding(const char* name) { return CutSceneFindBinding(name); }
void CutSceneManager::BindFromAI() { CutSceneBindFromAI(); }
void CutSceneManager::RegisterCreature(const char* name, Creature* creature) { CutSceneRegisterCreature(name, creature); }
void CutSceneManager::UnbindCreature(Creature* creature) { CutSceneUnbindCreature(creature); }

const VxCamera* CutSceneCameraLive() {
    const CutSceneManager* m = g_cutSceneManager;
    return m && m->takeoverCount == CUTSCENE_TAKEOVER_FRAMES ? m->camera.camera : nullptr;
}

thing* CutSceneManagerConstruct(void* memory, u8** cursor, u8** end, u32) {
    if (!memory) return nullptr;
    // Made while the loader runs on the worker: its camera reads the
    // renderer's viewport, which the loading screen's frames set, so it is
    // made on the main thread.
    CutSceneManager* made = nullptr;
    VxBGOnMainThread([&] { made = new (memory) CutSceneManager(cursor, end); });
    return made;
}
