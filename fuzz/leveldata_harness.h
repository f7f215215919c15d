#pragma once
// One run of the level data readers over arbitrary bytes, shared by the
// libFuzzer target and the corpus replay test. The first byte picks what
// the rest is: bit 0 set, a "\Spline.dat" image; clear, an ini-tree text.
// Bit 1 builds the tree at the top of the memory instead of at the cursor;
// bit 2 also writes the text as the level's Triggers, Placements and Speech
// files and runs their loaders, a frame of the trigger system and the
// locators over what they read. Every table found is walked.
#include <filesystem>
#include <fstream>
#include <string>

#include "game/shell/initree.h"
#include "game/shell/leveldata.h"
#include "game/shell/levelfolders.h"
#include "game/shell/locator.h"
#include "game/shell/namehash.h"
#include "game/shell/placements.h"
#include "game/shell/speech.h"
#include "game/shell/splinefile.h"
#include "game/shell/triggers.h"
#include "platform/os/osfile.h"
#include "vx2api/vxcore/vxfile.h"
#include "vx2api/vxmath/vxtrig.h"

namespace leveldatafuzz {

constexpr u32 kHeapSize = 1u << 21;
alignas(64) inline u8 g_heap[kHeapSize];
inline s64 g_sink = 0;
inline std::string g_folder;

// The data folder the loaders read from; call once before RunOne.
inline void Setup(const std::string& folder) {
    std::filesystem::create_directories(folder + "/lvl");
    g_folder = folder;
    OsPathCacheFlush();
    VxFileSetDataPath(folder.c_str());
    VxSineTableInit();
}

inline void WalkTree(const IniTree* tree) {
    if (!tree) return;
    g_sink += (s64)IniTreeNodeCount(tree);
    IniTreeReader r{tree, nullptr};
    const IniNode* first = IniTreeFirstNode(tree);
    const char* names[] = {"Trigger", "Placement", "Speech", IniTreeNodeName(tree, first)};
    for (const char* name : names) {
        r.current = nullptr;
        int guard = 0;
        while (IniTreeNextSection(&r, name) && guard++ < 4096) {
            g_sink += (s64)IniTreeGetInt(&r, "Type") + (s64)IniTreeKeyType(&r, "Spline") + (s64)IniTreeGetInt(&r, "PosX");
            g_sink += IniTreeGetFloat(&r, "PosY") > 0.0f;
            g_sink += IniTreeGetString(&r, "TagString")[0];
            g_sink += IniTreeFindKey(tree, r.current, IniTreeNodeName(tree, r.current + 1)) != nullptr;
        }
    }
}

inline void WalkSplines() {
    const SpecialEntry* t = SplineTable();
    for (s32 i = 0; i < SplineCount(); ++i) {
        const SpecialEntry* e = LevelFindSpecialEntry(t[i].name.Get());
        VxVec p = {0.0f, 0.0f, 0.0f};
        if (e && e->pointCount) p = *SpecialEntryPoint(e, 0);
        g_sink += PolygonContainsXZ(&t[i], &p);
        const SpecialEntry* found[4];
        g_sink += LevelFindSpecialEntries(t[i].name.Get(), found, 4);
    }
}

inline void WriteLevelFile(const char* leaf, const u8* data, size_t size) {
    std::ofstream(g_folder + "/lvl/" + leaf + ".ini", std::ios::binary).write(reinterpret_cast<const char*>(data),
                                                                            (std::streamsize)size);
}

inline void RunLoaders(const u8* data, size_t size) {
    // The files keep their names from run to run: the folder's listing
    // changes only the first time.
    static bool listed = false;
    for (const char* leaf : {"Triggers", "Placements", "Speech"}) WriteLevelFile(leaf, data, size);
    if (!listed) OsPathCacheFlush();
    listed = true;
    u8* cursor = g_heap;
    u8* limit = g_heap + kHeapSize;
    TriggersReset();
    TriggersLoad(&cursor, limit);
    PlacementsClear();
    PlacementsLoad(&cursor, limit);
    SpeechLoad(&cursor, limit);
    for (s32 i = 0; i < TriggerCount() && i < TRIGGER_ACTIVATORS_MAX; ++i) {
        const TriggerRecord& t = TriggerTable()[i];
        TriggerActivatorAdd(&t.position, t.layers | 1u, nullptr);
    }
    TriggersUpdate();
    const PlacementRecord* found[8];
    g_sink += PlacementsFind("a", found, 8);
    LocatorTransform x;
    LocatorTransformInit(&x);
    for (s32 i = 0; i < PlacementCount() && i < 64; ++i) g_sink += LocatorGetTransform(&x, PlacementTable()[i].nameHash);
    for (s32 i = 0; i < TriggerCount() && i < 64; ++i) g_sink += LocatorGetTransform(&x, TriggerTable()[i].nameHash);
    for (s32 i = 0; i < SpeechCount(); ++i) g_sink += SpeechFind(SpeechTable()[i].tagHash) != nullptr;
}

inline void RunOne(const u8* data, size_t size) {
    if (size < 1 || size > (1u << 20)) return;
    u8 mode = data[0];
    ++data;
    --size;
    LevelDataSetDataPath("lvl");
    LevelScenesClear();
    SplineFileClear();
    u8* cursor = g_heap;
    if (mode & 1) {
        SplineFileRead(data, size, &cursor, g_heap + kHeapSize);
        WalkSplines();
    } else {
        WalkTree(IniTreeFromText(data, (u32)size, &cursor, g_heap + kHeapSize, (mode & 2) != 0));
        if (mode & 4) RunLoaders(data, size);
    }
    TriggersReset();
    PlacementsClear();
    SplineFileClear();
    LevelDataSetDataPath("");
}

}  // namespace leveldatafuzz
