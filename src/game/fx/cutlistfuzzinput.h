#pragma once
// One input of the cut-scene list fuzzer, shared by the fuzz target, its
// seed writer and the test that replays its corpus. The bytes are parts
// split at lines "@@": the main configuration text, whose first level with
// a cut-scene list (NUMCUTSCENES, CUTSCENE) is loaded; the level's pack
// "cutscene_cu2.pak" (written into the folder "lvl" of a private data
// folder when it has bytes); then loose files of that folder, each a name
// line and the file's bytes (descriptions, characters' ".bsa" animations).
// The cut-scene manager places the list's area in a heap and loads the
// wanted entries into it against a small scene; each made instance plays
// for some frames; then one loaded entry is no longer wanted and the others
// are, and the list's work (a compaction, a load) runs until it is done,
// with more frames; the level is left. The run aborts when a promise
// breaks: the list's cursor and every description and instance lie inside
// its area, nothing is written in the heap past the room the placing took.
// RunOne answers how many instances the first load made.
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <new>
#include <string>
#include <vector>

#include "game/fx/camshake.h"
#include "game/fx/cutchars.h"
#include "game/fx/cutlist.h"
#include "game/fx/cutplayer.h"
#include "game/fx/cutscenemanager.h"
#include "game/shell/configfile.h"
#include "game/shell/configmain.h"
#include "game/shell/leveldef.h"
#include "game/shell/levelheap.h"
#include "game/shell/levellist.h"
#include "game/shell/levelrecord.h"
#include "platform/os/osfile.h"
#include "testsupport/fuzzparts.h"
#include "vx2api/vx3d/scenefuzzinput.h"
#include "vx2api/vxanim/vxanim.h"
#include "vx2api/vxcore/vxfile.h"
#include "vx2api/vxcore/vxlowheap.h"

namespace cutlistfuzz {

constexpr int kPartsMax = 17;
constexpr u32 kHeap = 2u * CUTSCENE_AREA_SIZE;  // the area and its scratch, with room past them
constexpr u32 kConfigHeap = 1u << 20;
constexpr u8 kGuardByte = 0xA5;
constexpr int kFrames = 12;
constexpr f32 kFrame = 1.0f / 30.0f;
constexpr const char* kFolder = "lvl";

// The scene the cut-scenes play in: two specials a description can name.
inline scenewriter::Scene Scene() {
    scenewriter::Scene s;
    scenewriter::Special door, crate;
    door.name = "door";
    door.object = -1;
    crate.name = "crate";
    crate.object = -1;
    s.specials = {door, crate};
    return s;
}

struct State {
    std::string folder;
    VxScene* scene = nullptr;
    CutSceneManager* manager = nullptr;
    void* store = nullptr;
    u8* heap = nullptr;        // low memory: the area's records hold 32-bit pointer words
    u8* configHeap = nullptr;
};

inline State& S() {
    static State s;
    return s;
}

inline void Check(bool ok, const char* what) {
    if (ok) return;
    std::fprintf(stderr, "cut-scene list fuzzer: %s\n", what);
    std::abort();
}

// The device, the scene, the manager and the data folder; call once.
inline void Setup(const std::string& folder) {
    State& s = S();
    SceneFuzzState* st = SceneFuzzSetUp();
    s.folder = folder;
    std::filesystem::create_directories(std::filesystem::path(folder) / kFolder);
    VxFileSetDataPath(folder.c_str());
    static const scenewriter::Bytes image = scenewriter::WriteScene(Scene());
    u8* cursor = st->scenes;
    s.scene = VxSceneLoadMemory(image.data(), (u32)image.size(), &cursor, st->memory + SCENE_FUZZ_MEMORY);
    Check(s.scene != nullptr, "the scene did not load");
    alignas(16) static u8 manager[sizeof(CutSceneManager)];
    s.manager = new (manager) CutSceneManager(nullptr, nullptr);
    s.store = ConfigStoreCursor();
    s.heap = static_cast<u8*>(VxLowHeapAlloc(kHeap));
    s.configHeap = static_cast<u8*>(VxLowHeapAlloc(kConfigHeap));
    Check(s.heap && s.configHeap, "no low memory for the heaps");
}

inline bool InArea(const CutSceneList* l, const void* p) {
    return (const u8*)p >= l->areaStart && (const u8*)p < l->areaEnd;
}

inline void CheckList(const CutSceneList* l) {
    Check(l->areaStart <= l->cursor && l->cursor <= l->areaEnd, "the list's cursor left its area");
    for (u16 i = 0; i < l->count; ++i) {
        const CutSceneEntry& e = l->entries[i];
        Check(!e.description || InArea(l, e.description), "a description lies outside the area");
        Check(!e.instance || InArea(l, e.instance), "an instance lies outside the area");
    }
}

inline void Frames(int n) {
    for (int i = 0; i < n; ++i) {
        CutsceneUpdateAll(0, 0, kFrame);
        CutsceneDrawAll(0);
    }
}

inline int RunOne(const u8* data, size_t size) {
    State& s = S();
    if (!s.scene || size > (1u << 20)) return 0;
    namespace fs = std::filesystem;
    const fs::path level = fs::path(s.folder) / kFolder;
    for (const auto& e : fs::directory_iterator(level)) fs::remove_all(e.path());
    const std::vector<std::string> parts = testsupport::FuzzParts(std::string((const char*)data, size), kPartsMax);
    if (parts.size() > 1 && !parts[1].empty())
        std::ofstream(level / "cutscene_cu2.pak", std::ios::binary) << parts[1];
    for (size_t i = 2; i < parts.size(); ++i) {
        const size_t line = parts[i].find('\n');
        const std::string name = parts[i].substr(0, line);
        bool plain = !name.empty() && name.size() < 64;
        for (char c : name) plain &= std::isalnum((unsigned char)c) || c == '_' || c == '.';
        if (plain && name != "." && name != "..")
            std::ofstream(level / name, std::ios::binary) << (line == std::string::npos ? "" : parts[i].substr(line + 1));
    }
    OsPathCacheFlush();

    MainHeapUse(s.configHeap, kConfigHeap);
    ConfigAllocSet(LevelHeapCursorAddress(), g_mainHeapEnd);
    ConfigStoreSetCursor(s.store);
    LevelListReset();
    LevelDefReset();
    ReadConfigMemory(parts[0].data(), (u32)parts[0].size(), ConfigTopTable());
    LevelRecord* r = LevelListFirst();
    while (r && !(r->cutScenes && r->cutScenes->entries)) r = r->next;
    int made = 0;
    if (r) {
        g_currentLevel = r;
        r->scenes[0] = s.scene;
        alignas(16) static u8 pose[0x4000];
        u8* poseCursor = pose;
        VxAnimInit(16, &poseCursor);
        CutscenePlayerReset();
        CutsceneSetShakeTable(g_cameraShakeTable);
        const CutsceneGameHooks hooks = CutSceneGameHooks();
        CutsceneSetGameHooks(&hooks);
        u8* heap = s.heap;
        std::fill(heap, heap + kHeap, kGuardByte);
        u8* cursor = heap;
        u8* end = heap + kHeap;
        CutSceneList* list = r->cutScenes;
        CutSceneListPlace(s.manager, list, r, &cursor, &end);
        Check(cursor <= end, "the placing passed the heap's end");
        if (list->areaStart) {
            CheckList(list);
            for (u16 i = 0; i < list->count; ++i) made += list->entries[i].instance != nullptr;
            s.manager->Process(nullptr, nullptr);
            for (u16 i = 0; i < list->count; ++i)
                if (list->entries[i].instance && list->entries[i].name) s.manager->Trigger(list->entries[i].name, 0, 1);
            Frames(kFrames);
            CheckList(list);
            // One loaded entry is no longer wanted, every other one is.
            bool dropped = false;
            for (u16 i = 0; i < list->count; ++i) {
                CutSceneEntry& e = list->entries[i];
                if (!e.name) continue;
                if (!dropped && e.instance) {
                    s.manager->ClearWanted(e.name);
                    dropped = true;
                } else {
                    s.manager->SetWanted(e.name);
                }
            }
            for (int k = 0; k < 3; ++k) {
                CutSceneListQueueWork(s.manager, list, s.scene);
                CheckList(list);
                s.manager->Process(nullptr, nullptr);
            }
            Frames(kFrames / 2);
            CheckList(list);
            s.manager->ExitLevel(r, 0);
            for (u8* p = cursor; p < heap + kHeap; ++p) Check(*p == kGuardByte, "a byte past the list's room was written");
        }
    }
    CutscenePlayerReset();
    g_currentLevel = nullptr;
    MainHeapUse(nullptr, 0);
    return made;
}

}  // namespace cutlistfuzz
