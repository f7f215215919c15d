#pragma once
// Shared by the shell's tests: the shell's state put back as the program
// starts, a small main heap, a recorder of what the hooks and things were
// asked to do, and things that record their passes.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <mutex>
#include <new>
#include <string>
#include <vector>

#include "game/shell/framestate.h"
#include "game/shell/gameframe.h"
#include "game/shell/gamemain.h"
#include "game/shell/gamepaths.h"
#include "game/shell/gamestate.h"
#include "game/shell/gametime.h"
#include "game/shell/levelheap.h"
#include "game/shell/levelrecord.h"
#include "game/shell/levelstate.h"
#include "game/shell/loadhandshake.h"
#include "game/shell/modules.h"
#include "game/shell/options.h"
#include "game/shell/runloop.h"
#include "game/shell/shellhooks.h"
#include "game/shell/thing.h"
#include "vx2api/vxcore/vxerror.h"
#include "vx2api/vxcore/vxfile.h"
#include "vx2api/vxcore/vxmem.h"

namespace shelltest {

// What the hooks and things did, in order; the loader writes from the worker.
struct Recorder {
    std::mutex lock;
    std::vector<std::string> events;
    void Add(const std::string& e) {
        std::lock_guard<std::mutex> g(lock);
        events.push_back(e);
    }
    std::vector<std::string> Take() {
        std::lock_guard<std::mutex> g(lock);
        std::vector<std::string> out;
        out.swap(events);
        return out;
    }
    std::vector<std::string> Copy() {
        std::lock_guard<std::mutex> g(lock);
        return events;
    }
    void Clear() { Take(); }
};
inline Recorder g_rec;

// Warnings are counted and kept, not printed.
inline std::vector<std::string> g_warnings;
inline void KeepWarning(const char* text) { g_warnings.push_back(text ? text : ""); }

// Events of one kind (those that begin with prefix), in order.
inline std::vector<std::string> Only(const std::vector<std::string>& events, const std::string& prefix) {
    std::vector<std::string> out;
    for (const std::string& e : events)
        if (e.compare(0, prefix.size(), prefix) == 0) out.push_back(e);
    return out;
}

inline int IndexOf(const std::vector<std::string>& events, const std::string& e, int from = 0) {
    for (int i = from; i < (int)events.size(); ++i)
        if (events[i] == e) return i;
    return -1;
}

// The shell's state as the program starts.
inline void ResetShellState() {
    VxFileInit();
    ShellClearAllHooks();
    ThingFactoriesClear();
    g_levelState.~LevelState();
    new (&g_levelState) LevelState();
    g_gameState.~GameState();
    new (&g_gameState) GameState();
    for (thing*& t : g_things) t = nullptr;
    g_thingCount = 0;
    g_thingPersistentCount = 0;
    g_sceneManagerIndex = -1;
    std::memset(g_thingTiming, 0, sizeof g_thingTiming);
    g_thingTimeBar = nullptr;
    g_soundManager.store(nullptr);
    g_timingsSelection = 0;
    g_frameStepHold = FrameStepHold{0, 0, 0};
    g_currentLevel = nullptr;
    g_debugPause = 0;
    g_inFrame = 0;
    g_padPointers[0] = g_padPointers[1] = nullptr;
    g_globalInitPending.store(1);
    g_loadDone.store(0);
    g_loadAcknowledge.store(0);
    g_loadJobFinished.store(0);
    g_loadProgress.store(0);
    g_startupImagesMode = 0;
    g_dataPath[0] = g_hiresDataPath[0] = g_editorPath[0] = 0;
    OptionsReset();
    g_mainHeapSize = MAIN_HEAP_DEFAULT_SIZE;
    g_lowMemory = 0;
    GameFrameTime = 0.0f;
    FrameRateConstantsInit(0);
    g_warnings.clear();
    VxWarningHook = KeepWarning;
}

// A main heap of its own for a test.
class Heap {
public:
    explicit Heap(u32 size) : size_(size) {
        block_ = VxMemAlloc(size, __FILE__, __LINE__);
        MainHeapUse(block_, size);
    }
    ~Heap() {
        MainHeapUse(nullptr, 0);
        VxMemFree(block_, __FILE__, __LINE__);
    }
    u8* base() const { return static_cast<u8*>(block_); }
    u32 size() const { return size_; }

private:
    void* block_;
    u32 size_;
};

// A thing that records each operation as "name:Op".
class RecordingThing : public thing {
public:
    RecordingThing(const char* name, s32 t, u32 skip = 0) : name_(name) {
        type = t;
        skipFlags = skip;
    }
    ~RecordingThing() override { Note("Destroy"); }
    void Load(LevelRecord*, u8**, u8**) override { Note("Load"); }
    void EnterLevel(LevelRecord*, u8**, u8**) override { Note("EnterLevel"); }
    void ExitLevel(LevelRecord*, int) override { Note("ExitLevel"); }
    void Process(ThingContext*, VxPad**) override { Note("Process"); }
    void PreProcess(ThingContext*, VxPad**) override { Note("PreProcess"); }
    void ProcessPaused(ThingContext*, VxPad**) override { Note("ProcessPaused"); }
    void PostProcess(ThingContext*, VxPad**) override { Note("PostProcess"); }
    void PreStep() override { Note("PreStep"); }
    void PostStep() override { Note("PostStep"); }
    void Draw() override { Note("Draw"); }
    void Draw2() override { Note("Draw2"); }
    void GlobalInit() override { Note("GlobalInit"); }
    void Reset() override { Note("Reset"); }
    void DrawFx() override { Note("DrawFx"); }
    void DrawDisplay() override { Note("DrawDisplay"); }
    void QuickCastPass() override { Note("QuickCastPass"); }
    const char* name() const { return name_; }

protected:
    void Note(const char* op) { g_rec.Add(std::string(name_) + ":" + op); }
    const char* name_;
};

// Memory marks as a load leaves them, placed by offsets from the main heap's
// base: "Init Hardware" 32 KB from the base, "Fonts" empty after it, "Scene
// Main" 128 KB after a 4 KB gap, and the cursor 28 KB past its end.
inline void SampleMemMarks() {
    LevelState& ls = g_levelState;
    const uintptr_t base = (uintptr_t)g_mainHeapBase;
    auto mark = [&](int i, const char* name, u32 start, u32 stop) {
        std::snprintf(ls.marks[i].name, LEVEL_MARK_NAME_SIZE, "%s", name);
        ls.marks[i].start = base + start;
        ls.marks[i].stop = base + stop;
        ls.marks[i].used = stop - start;
    };
    mark(0, "Init Hardware", 0, 0x8000);
    mark(1, "Fonts", 0x8000, 0x8000);
    mark(2, "Scene Main", 0x9000, 0x29000);
    ls.memMarkCount = 3;
    g_heapCursor = g_mainHeapBase + 0x30000;
}

}  // namespace shelltest
