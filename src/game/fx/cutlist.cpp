// Cut-scene lists and their loading (see cutlist.h).
//
// Each level with a NUMCUTSCENES line gets a fixed 256 KB cut-scene area at
// the level heap's cursor when it loads. Wanted entries (the "load" word,
// or a mission's SetWanted) are loaded into it: their description from the
// level's pack "%s/cutscene_cu2.pak" when it holds the member, else from
// the loose ".cu2" file; then bound to their scene and the game, their
// characters' ".bsa" animations loaded beside them, and an instance made.
// While the level runs, the manager queues one background job at a time:
// a load of the wanted entries, or, when some loaded entry is no longer
// wanted, a compaction that squeezes it out first.
//
// Threads: the jobs run on the background worker. They write only the
// list's area and its entries; entries are committed under the cut-scene
// lock, which the main thread's readers take too, and the instances a job
// makes are pending until the manager activates them on the main thread
// once no job runs. A pack loaded for nothing gives its room back, so
// repeated loads do not exhaust the area; every allocation is refused
// rather than passing the area's end.
#include "game/fx/cutlist.h"

#include <cstdio>
#include <cstring>

#include "game/fx/cutchars.h"
#include "game/fx/cutscenemanager.h"
#include "game/fx/effectsman.h"
#include "game/shell/levelheap.h"
#include "game/shell/levelrecord.h"
#include "game/shell/options.h"
#include "vx2api/gamelib/vxbg.h"
#include "vx2api/vx3d/vxscene.h"
#include "vx2api/vxanim/vxanim.h"
#include "vx2api/vxcore/vxfile.h"
#include "vx2api/vxcore/vxpakfile.h"
#include "vx2api/vxcore/vxstr.h"

std::atomic<u32> g_cutSceneLoadJob{0};
std::atomic<u32> g_cutSceneCompactJob{0};

namespace {

struct JobState {
    CutSceneManager* manager;
    CutSceneList* list;
    VxScene* scene;
};
JobState g_job = {};

u8* AlignUp(u8* p, uintptr_t a) { return (u8*)(((uintptr_t)p + a - 1) & ~(a - 1)); }

// The member name: the entry's path without the level's PATH and the
// separator after it.
const char* MemberName(const char* path) {
    const LevelRecord* level = g_currentLevel;
    const char* root = level && level->path ? level->path : nullptr;
    const size_t n = root ? std::strlen(root) : 0;
    if (n && VxStrNICmp(path, root, (int)n) == 0 && (path[n] == '\\' || path[n] == '/')) return path + n + 1;
    return path;
}

// The character animations: the entry's folder, the character's name, ".bsa".
// A description without embedded animations keeps its animation words as
// the file holds them, and no reader follows them: nothing is loaded for it.
void LoadCharacterAnims(CutSceneList* list, const CutSceneEntry& e, CutsceneDescription* d) {
    CutCharacterList* chars = CutsceneHasAnims(d) ? d->characters.Get() : nullptr;
    if (!chars || !chars->records || !e.path) return;
    const char* slash = std::strrchr(e.path, '\\');
    if (!slash) slash = std::strrchr(e.path, '/');
    const int folder = slash ? (int)(slash - e.path + 1) : 0;
    for (u32 i = 0; i < chars->count; ++i) {
        CutCharacterRecord& rec = chars->records[i];
        if (!rec.name) continue;
        char path[VX_FILE_NAME_MAX];
        if (std::snprintf(path, sizeof path, "%.*s%s.bsa", folder, e.path, rec.name.Get()) >= (int)sizeof path) continue;
        if (!VxFileExists(path)) continue;
        u8* cursor = list->cursor;
        void* anim = VxAnimLoadFile(path, &cursor, list->areaEnd, nullptr);
        if (anim && cursor <= list->areaEnd) {
            rec.bsaAnim = static_cast<u8*>(anim);
            list->cursor = cursor;
        } else {
            CutSceneMessage(0x10000, "Unable to load %s", path);
        }
    }
}

CutsceneInstance* MakeInstance(CutSceneList* list, CutSceneEntry& e, int activation) {
    u8* cursor = list->cursor;
    CutsceneInstance* in = CutsceneCreate(e.description, nullptr, nullptr, e.name, &cursor, list->areaEnd, activation);
    if (!in) {
        CutSceneMessage(0x10000, "Unable to create cut scene instance %s", e.name ? e.name : "");
        return nullptr;
    }
    list->cursor = cursor;
    in->rate = e.frameRate;
    return in;
}

// Compaction callbacks: the owner is the entry.
CutsceneInstance* InstanceOf(void* owner) { return static_cast<CutSceneEntry*>(owner)->instance; }

CutsceneInstance* Recreate(void* owner, CutsceneDescription* d, u8** cursor, u8* end) {
    CutSceneEntry* e = static_cast<CutSceneEntry*>(owner);
    CutSceneList* list = g_job.list;
    VxScene* scene = e->sceneName ? CutSceneListFindScene(list, e->sceneName) : nullptr;
    if (!scene) scene = CutSceneLevelScene();
    CutsceneBind(d, scene, nullptr, CutSceneParticleSet());
    CutsceneInstance* in = CutsceneCreate(d, nullptr, nullptr, e->name, cursor, end, g_backgroundLoading ? 1 : 0);
    CutSceneLock lock;
    e->description = d;
    e->instance = in;
    if (in) in->rate = e->frameRate;
    return in;
}

void Drop(void* owner) {
    CutSceneEntry* e = static_cast<CutSceneEntry*>(owner);
    CutSceneLock lock;
    e->flags &= (u16)~(CUTSCENE_FLAG_LOAD | CUTSCENE_FLAG_BOUND);
    e->instance = nullptr;
    e->description = nullptr;
    e->sceneName = nullptr;
}

void LoadJob(VxBGJob*) { CutSceneListLoadJob(); }
void CompactJob(VxBGJob*) { CutSceneListCompactJob(); }

}  // namespace

VxScene* CutSceneLevelScene() {
    const LevelRecord* r = g_currentLevel;
    if (!r) return nullptr;
    return r->cutSceneScene ? r->cutSceneScene : r->scenes[0];
}

s32 CutSceneParticleSet() { return g_effectsMan ? g_effectsMan->levelParticleSet : -1; }

VxScene* CutSceneListFindScene(const CutSceneList* list, const char* name) {
    if (!list || !name || !list->scenes) return nullptr;
    for (u16 i = 0; i < list->count; ++i)
        if (list->scenes[i].name && VxStrICmp(list->scenes[i].name, name) == 0) return list->scenes[i].scene;
    return nullptr;
}

void CutSceneListPlace(CutSceneManager* manager, CutSceneList* list, LevelRecord* record, u8** cursor, u8** end) {
    if (!list || !cursor || !*cursor) return;
    u8* limit = end ? *end : nullptr;
    u8* start = AlignUp(*cursor, 16);
    u8* areaEnd = start + CUTSCENE_AREA_SIZE;
    u8* scratch = AlignUp(areaEnd, 4);
    u8* after = scratch + (size_t)list->capacity * 16 + 16;
    if (limit && after > limit) {
        CutSceneMessage(0x10000, "No room for the cut-scene area of %s", record && record->name ? record->name : "");
        return;
    }
    list->areaStart = list->cursor = start;
    list->areaEnd = areaEnd;
    list->scratch = scratch;
    *cursor = after;
    manager->list = list;
    g_cutSceneCharacters.list = list;
    CutSceneListLoad(manager, list, 0, record ? record->scenes[0] : nullptr);
}

static bool NeedsLoad(CutSceneEntry& e) {
    CutSceneLock lock;
    return e.name && (e.flags & CUTSCENE_FLAG_LOAD) && !e.instance;
}

void CutSceneListLoad(CutSceneManager*, CutSceneList* list, int activation, VxScene* defaultScene) {
    if (!list || !list->entries || !list->cursor) return;
    const LevelRecord* level = g_currentLevel;
    char packName[VX_FILE_NAME_MAX];
    std::snprintf(packName, sizeof packName, CUTSCENE_PACK, level && level->path ? level->path : "");
    u8* packStart = list->cursor;
    u8* cursor = packStart;
    VxPakFile* pack = VxFileExists(packName) ? VxPakFileLoad(packName, &cursor, list->areaEnd, 16) : nullptr;
    if (!pack) CutSceneMessage(0x10000, "Unable to load pakfile %s", packName);
    // The pack's members first: a pack that gave nothing gives its room back.
    if (pack) {
        list->cursor = cursor;
        bool used = false;
        for (u16 i = 0; i < list->count && list->entries[i].name; ++i) {
            CutSceneEntry& e = list->entries[i];
            if (!NeedsLoad(e) || e.description || !e.path) continue;
            const char* member = MemberName(e.path);
            const int n = VxPakFileFindEntry(pack, member);
            void* data = nullptr;
            u32 size = 0;
            if (!n) {
                CutSceneMessage(0x10000, "Pakfile does not contain the object file '%s'", member);
                continue;
            }
            if (!VxPakFileGetEntry(pack, n, &data, &size) || size == 0) continue;
            CutsceneDescription* d = CutsceneFromMemory(member, data, size, &list->cursor, list->areaEnd);
            if (!d) continue;
            used = true;
            CutSceneLock lock;
            e.description = d;
        }
        if (!used) list->cursor = packStart;
    }
    for (u16 i = 0; i < list->count && list->entries[i].name; ++i) {
        CutSceneEntry& e = list->entries[i];
        if (!NeedsLoad(e)) continue;
        CutsceneDescription* d = e.description;
        if (!d && e.path) {
            d = CutsceneLoad(e.path, &list->cursor, list->areaEnd, 0);
            if (!d) continue;
            CutSceneLock lock;
            e.description = d;  // kept for the next attempt when its scene is missing
        }
        if (!d) continue;
        VxScene* scene = nullptr;
        if (e.sceneName) {
            scene = CutSceneListFindScene(list, e.sceneName);
            if (!scene) scene = defaultScene;
            if (!scene) {
                CutSceneMessage(0x10000, "Unable to find scene %s", e.sceneName);
                continue;
            }
        } else {
            scene = CutSceneLevelScene();
        }
        // A bound entry still without an instance (no level scene to play
        // in) is only retried for it: binding again would load its
        // characters' animations into the area once more on every attempt.
        if (!(e.flags & CUTSCENE_FLAG_BOUND)) {
            CutsceneBind(d, scene, nullptr, CutSceneParticleSet());
            LoadCharacterAnims(list, e, d);
        }
        CutsceneInstance* in = defaultScene ? MakeInstance(list, e, activation) : nullptr;
        CutSceneLock lock;
        e.flags |= CUTSCENE_FLAG_BOUND;
        e.instance = in;
    }
}

void CutSceneListQueueWork(CutSceneManager* manager, CutSceneList* list, VxScene* defaultScene) {
    if (g_cutSceneLoadJob.load(std::memory_order_acquire) || g_cutSceneCompactJob.load(std::memory_order_acquire)) return;
    if (!manager || (manager->flags & CUTSCENE_PLAYING) || !list || list->count < 1 || !list->entries) return;
    bool needLoad = false, needDrop = false;
    for (u16 i = 0; i < list->count; ++i) {
        const CutSceneEntry& e = list->entries[i];
        const bool wanted = (e.flags & CUTSCENE_FLAG_LOAD) != 0;
        needLoad |= wanted && !e.instance && e.name;
        needDrop |= !wanted && (e.instance || e.description);
    }
    if (!needLoad) return;
    // A list without compaction room (the GLOBAL block's) only loads.
    if (!list->scratch) needDrop = false;
    g_job = JobState{manager, list, defaultScene};
    std::atomic<u32>& word = needDrop ? g_cutSceneCompactJob : g_cutSceneLoadJob;
    word.store(1, std::memory_order_release);
    if (!VxBGIsStarted() || !VxBGQueueData(needDrop ? CompactJob : LoadJob, nullptr, nullptr, 0)) {
        // No worker: the job runs here.
        if (needDrop) CutSceneListCompactJob();
        else CutSceneListLoadJob();
    }
}

void CutSceneListLoadJob() {
    // Instances made off the main thread wait on the pending list.
    CutSceneListLoad(g_job.manager, g_job.list, VxBGIsWorkerThread() ? 1 : 0, g_job.scene);
    g_job = JobState{};
    g_cutSceneLoadJob.store(0, std::memory_order_release);
}

void CutSceneListCompactJob() {
    CutSceneList* list = g_job.list;
    if (list && list->entries) {
        CutsceneCompactBegin(list->scratch, list->scratch + (size_t)list->capacity * 16 + 16, list->areaStart,
                             list->areaEnd, InstanceOf, Recreate, Drop);
        for (u16 i = 0; i < list->count; ++i) {
            CutSceneEntry& e = list->entries[i];
            if (e.instance) {
                if (!CutsceneCompactAdd(&e, e.flags & CUTSCENE_FLAG_LOAD)) Drop(&e);
            } else if (e.description) {
                // Loaded but never instanced: nothing keeps its bytes from the
                // move, so it is loaded again, still wanted.
                CutSceneLock lock;
                e.description = nullptr;
                e.flags &= (u16)~CUTSCENE_FLAG_BOUND;
            }
        }
        u8* cursor = CutsceneCompactRun();
        list->cursor = cursor;
        // What the move left of the kept cut-scenes outside their images.
        for (u16 i = 0; i < list->count; ++i)
            if (list->entries[i].description) LoadCharacterAnims(list, list->entries[i], list->entries[i].description);
    }
    g_job = JobState{};
    g_cutSceneCompactJob.store(0, std::memory_order_release);
}

void CutSceneListRelease(CutSceneList* list) {
    if (!list) return;
    for (u16 i = 0; list->scenes && i <= list->capacity && list->scenes[i].scene; ++i) {
        VxSceneFree(list->scenes[i].scene);
        list->scenes[i].scene = nullptr;
    }
    for (u16 i = 0; list->animations && i <= list->capacity && list->animations[i].object; ++i) {
        // Nothing of the cut-scene code loads these objects; the row is only cleared.
        list->animations[i].object = nullptr;
    }
    for (u16 i = 0; list->entries && i < list->count && list->entries[i].name; ++i) {
        CutSceneEntry& e = list->entries[i];
        CutSceneLock lock;
        if (e.description) {
            CutsceneRelease(e.description);
            e.description = nullptr;
            if (e.instance) CutsceneRemove(e.instance);
            e.instance = nullptr;
        }
        e.flags &= (u16)~CUTSCENE_FLAG_BOUND;
    }
}
