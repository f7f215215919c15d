#include "game/shell/runloop.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "game/shell/enginehooks.h"
#include "game/shell/guihooks.h"
#include "game/shell/loadhandshake.h"
#include "game/shell/renderhooks.h"
#include "game/shell/shell_testkit.h"
#include "game/shell/shellhooks.h"
#include "game/shell/worldhooks.h"
#include "vx2api/gamelib/vxbg.h"

namespace {

using shelltest::g_rec;
using shelltest::Heap;
using shelltest::IndexOf;
using shelltest::Only;
using shelltest::RecordingThing;

// One frame as the frame end saw it.
struct FrameSeen {
    bool loading;
    u32 done, acknowledge, jobFinished;
};
std::vector<FrameSeen> g_frames;  // main thread only
std::vector<std::string> g_heapChecks;
int g_playFramesToExit = 3;

void FrameBegin() {}

f32 FrameEnd() {
    bool loading = (g_levelState.gameFlags & GAME_FLAG_LOADING) != 0;
    g_frames.push_back({loading, g_loadDone.load(), g_loadAcknowledge.load(), g_loadJobFinished.load()});
    g_rec.Add(loading ? "frame:L" : "frame:P");
    VxBGWaitStep();  // what the engine's frame end does while a job runs
    return 1.0f / 60.0f;
}

void OpenWindow(const char* name, int open) {
    if (open) g_rec.Add(std::string("open:") + name);
}
void Step(thing*) { g_rec.Add("physics:step"); }
void DrawQueue(int) { g_rec.Add("drawQueue"); }

LevelRecord g_levels[3];
void LevelSetUp(s32 index, u8**, u8*) { g_currentLevel = index >= 0 && index < 3 ? &g_levels[index] : nullptr; }
LevelRecord* LevelOfIndex(s32 index) { return index >= 0 && index < 3 ? &g_levels[index] : nullptr; }
s32 LevelIndexByName(const char* name) {
    for (s32 i = 0; name && i < 3; ++i)
        if (g_levels[i].name && std::string(g_levels[i].name) == name) return i;
    return -1;
}

// The level's own manager asks to leave after a few frames of play.
class Exiter : public RecordingThing {
public:
    Exiter() : RecordingThing("exiter", QL_LEVELMANAGER) {}
    void Process(ThingContext* c, VxPad** p) override {
        RecordingThing::Process(c, p);
        if (++frames_ == g_playFramesToExit) g_levelState.levelExitRequest = 1;
    }

private:
    int frames_ = 0;
};

// A persistent thing that looks at the level heap when the level loads.
class HeapChecker : public RecordingThing {
public:
    HeapChecker() : RecordingThing("checker", QL_GAMEMANAGER) {}
    void Load(LevelRecord* r, u8** cursor, u8** end) override {
        RecordingThing::Load(r, cursor, end);
        bool filled = true;
        for (u8* p = *cursor; p < *end; ++p) filled = filled && *p == LEVEL_HEAP_FILL;
        u8* block = static_cast<u8*>(LevelHeapAlloc(64, true));
        bool cleared = block != nullptr;
        for (int i = 0; cleared && i < 64; ++i) cleared = block[i] == 0;
        g_heapChecks.push_back(std::string(filled ? "filled" : "not filled") + (cleared ? ",cleared" : ",dirty"));
    }
};

template <s32 Type, u32 Skip = 0>
thing* MakeNamed(void* memory, u8**, u8**, u32) {
    return new (memory) RecordingThing(g_thingTypeNames[Type], Type, Skip);
}

class LevelCycleTest : public ::testing::Test {
protected:
    void SetUp() override {
        shelltest::ResetShellState();
        g_rec.Clear();
        g_frames.clear();
        g_heapChecks.clear();
        g_playFramesToExit = 3;
        heap_.reset(new Heap(8 << 20));
        VxBGStart();

        ShellEngineHooks engine{};
        engine.frameBegin = FrameBegin;
        engine.frameEnd = FrameEnd;
        ShellSetEngineHooks(&engine);
        ShellGuiHooks gui{};
        gui.exists = [] { return 1; };
        gui.openWindow = OpenWindow;
        ShellSetGuiHooks(&gui);
        ShellLevelHooks level{};
        level.levelSetUp = LevelSetUp;
        level.levelRecordOfIndex = LevelOfIndex;
        level.levelIndexByNameChecked = LevelIndexByName;
        ShellSetLevelHooks(&level);
        ShellWorldHooks world{};
        world.sceneManagerStep = Step;
        ShellSetWorldHooks(&world);
        ShellRenderHooks render{};
        render.drawQueue = DrawQueue;
        ShellSetRenderHooks(&render);

        ThingFactoryRegister(MODULE_SOUND_MANAGER, sizeof(RecordingThing), MakeNamed<QL_SOUNDMANAGER>);
        ThingFactoryRegister(MODULE_GAME_MANAGER, sizeof(HeapChecker),
                             [](void* m, u8**, u8**, u32) -> thing* { return new (m) HeapChecker; });
        ThingFactoryRegister(MODULE_CUTSCENE_MANAGER, sizeof(RecordingThing), MakeNamed<QL_CUTSCENEMANAGER>);
        ThingFactoryRegister(MODULE_EFFECTS_MANAGER, sizeof(RecordingThing), MakeNamed<QL_EFFECTSMANAGER>);
        ThingFactoryRegister(MODULE_SCRIPTS, sizeof(RecordingThing), MakeNamed<QL_SUPPORT>);
        ThingFactoryRegister(MODULE_LEVEL_MANAGER, sizeof(Exiter),
                             [](void* m, u8**, u8**, u32) -> thing* { return new (m) Exiter; });
        ThingFactoryRegister(MODULE_SCENE_MANAGER, sizeof(RecordingThing), MakeNamed<QL_SCENEMANAGER>);
        ThingFactoryRegister(MODULE_STATMAN, sizeof(RecordingThing), MakeNamed<QL_THING, THING_SKIP_ALL>);
        ThingFactoryRegister(MODULE_QUICKCAST_MANAGER, sizeof(RecordingThing), MakeNamed<QL_QUICKCASTMANAGER>);
        ThingFactoryRegister(MODULE_PROJECTILE_MANAGER, sizeof(RecordingThing), MakeNamed<QL_PROJECTILES>);
        ThingFactoryRegister(MODULE_GAME_CAMERA, sizeof(RecordingThing), MakeNamed<QL_GAMECAMERA>);
        ThingFactoryRegister(MODULE_VEHICLES, sizeof(RecordingThing), MakeNamed<QL_VEHICLES>);

        // Level 0 has a scene manager; level 1 a thing that skips every pass
        // and no scene manager; level 2 more modules than the registry holds.
        for (LevelRecord& r : g_levels) r = LevelRecord{};
        g_levels[0].name = "city";
        g_levels[0].extraModuleNames[0] = "LevelManager";
        g_levels[0].extraModuleNames[1] = "SceneManager";
        g_levels[0].extraModuleCount = 2;
        g_levels[1].name = "qatar";
        g_levels[1].extraModuleNames[0] = "LevelManager";
        g_levels[1].extraModuleNames[1] = "StatMan";
        g_levels[1].extraModuleCount = 2;
        g_levels[2].name = "hexamar";
        g_levels[2].extraModuleNames[0] = "LevelManager";
        for (int i = 1; i <= 12; ++i) g_levels[2].extraModuleNames[i] = "Standard";
        g_levels[2].extraModuleCount = 13;
        g_levelState.startLevelName = "city";
    }
    void TearDown() override {
        g_thingPersistentCount = 0;
        ThingsDeleteToPersistent();
        heap_.reset();
        VxWarningHook = nullptr;
    }

    // One level cycle; returns its events.
    std::vector<std::string> Cycle(s32 level) {
        g_levelState.currentLevelIndex = level;
        g_frames.clear();
        RunSession();
        return g_rec.Take();
    }

    void ExpectHandshake() {
        int done = -1, ack = -1, finished = -1;
        for (int i = 0; i < (int)g_frames.size(); ++i) {
            if (!g_frames[i].loading) continue;
            if (done < 0 && g_frames[i].done) done = i;
            if (ack < 0 && g_frames[i].acknowledge) ack = i;
            if (finished < 0 && g_frames[i].jobFinished) finished = i;
        }
        ASSERT_GE(done, 0);
        EXPECT_GT(ack, done);       // the screen acknowledges a loaded level only
        EXPECT_GT(finished, ack);   // the loader finishes only once acknowledged
    }

    std::unique_ptr<Heap> heap_;
};

TEST_F(LevelCycleTest, ThreeLevelCycles) {
    // ---- cycle 1: the global set-up, then a level with a scene manager.
    std::vector<std::string> e = Cycle(0);
    ExpectHandshake();
    EXPECT_EQ(g_globalInitPending.load(), 0u);
    EXPECT_EQ(g_levelState.gameFlags & GAME_FLAG_GLOBAL_INIT_DONE, GAME_FLAG_GLOBAL_INIT_DONE);
    EXPECT_EQ(g_heapChecks, (std::vector<std::string>{"filled,cleared"}));
    EXPECT_EQ(g_thingPersistentCount, 5);

    // The global things: GlobalInit once, then every level pass.
    EXPECT_EQ(Only(e, "checker:"),
              (std::vector<std::string>{"checker:GlobalInit", "checker:Load", "checker:EnterLevel", "checker:Reset",
                                        "checker:PreProcess", "checker:Process", "checker:PostProcess",
                                        "checker:PreStep", "checker:PostStep", "checker:DrawFx", "checker:Draw",
                                        "checker:Draw2", "checker:DrawDisplay", "checker:PreProcess",
                                        "checker:Process", "checker:PostProcess", "checker:PreStep",
                                        "checker:PostStep", "checker:DrawFx", "checker:Draw", "checker:Draw2",
                                        "checker:DrawDisplay", "checker:PreProcess", "checker:Process",
                                        "checker:PostProcess", "checker:PreStep", "checker:PostStep",
                                        "checker:DrawFx", "checker:Draw", "checker:Draw2", "checker:DrawDisplay",
                                        "checker:ExitLevel"}));
    // Level things are made after the load pass: no Load for them.
    std::vector<std::string> exiter = Only(e, "exiter:");
    EXPECT_EQ(exiter.front(), "exiter:EnterLevel");
    EXPECT_EQ(exiter.back(), "exiter:Destroy");
    EXPECT_EQ(Only(e, "physics:").size(), 3u);  // one step a frame of play
    // The step sits between the passes around it.
    int firstStep = IndexOf(e, "physics:step");
    EXPECT_EQ(e[firstStep - 1], "QL_SCENEMANAGER:PreStep");
    EXPECT_EQ(e[firstStep + 1], "QL_SOUNDMANAGER:PostStep");

    // After the "Fadein" of the loading screen: its frame and 30 more.
    int fadein = IndexOf(e, "open:Fadein");
    ASSERT_GE(fadein, 0);
    int loadingAfter = 0;
    for (int i = fadein; i < (int)e.size() && e[i] != "frame:P"; ++i) loadingAfter += e[i] == "frame:L";
    EXPECT_EQ(loadingAfter, 1 + LOAD_FADEIN_FRAMES);
    // Five black frames between the last frame of play and the exit pass.
    int exitPass = IndexOf(e, "checker:ExitLevel");
    int lastPlay = exitPass;
    while (lastPlay > 0 && e[lastPlay] != "frame:P") --lastPlay;
    int black = 0;
    for (int i = lastPlay; i < exitPass; ++i) black += e[i] == "drawQueue";
    EXPECT_EQ(black, LEVEL_BLACK_FRAMES);
    // Back to the persistent part: things and memory marks.
    EXPECT_EQ(g_thingCount, 5);
    EXPECT_EQ(g_levelState.memMarkCount, g_levelState.persistentMarkCount);
    EXPECT_EQ(g_currentLevel, nullptr);
    u32 used = g_levels[0].levelHeapUsed;
    EXPECT_GT(used, (u32)(g_heapPersistentMark - g_mainHeapBase));

    // The global start-up's marks, in order, below the persistent mark.
    const char* const marks[] = {"TCR strings",    "GuiScript",       "ATS",          "Things Scene",
                                 "HUDManager",     "Debris Stuff",    "TimingBars",   "Sound Manager C",
                                 "Other bits",     "Creature Init",   "ReadCFG",      "Asses Levels",
                                 "Game Manager Co", "Cutscene Manage", "Effects Manager", "game AI code"};
    ASSERT_EQ(g_levelState.persistentMarkCount, 16);
    for (int i = 0; i < 16; ++i) EXPECT_STREQ(g_levelState.marks[i].name, marks[i]) << i;

    // ---- cycle 2: no scene manager, a thing that skips every pass.
    u8* persistent = g_heapPersistentMark;
    e = Cycle(1);
    ExpectHandshake();
    EXPECT_EQ(g_heapPersistentMark, persistent);
    EXPECT_TRUE(Only(e, "checker:GlobalInit").empty());
    EXPECT_TRUE(Only(e, "physics:").empty());
    EXPECT_TRUE(Only(e, "checker:PreStep").empty());
    EXPECT_EQ(Only(e, "QL_THING:"), (std::vector<std::string>{"QL_THING:EnterLevel", "QL_THING:Reset",
                                                              "QL_THING:ExitLevel", "QL_THING:Destroy"}));
    // Destroyed from the last to the first.
    EXPECT_LT(IndexOf(e, "QL_THING:Destroy"), IndexOf(e, "exiter:Destroy"));
    EXPECT_EQ(g_heapChecks.size(), 2u);
    EXPECT_EQ(g_heapChecks[1], "filled,cleared");

    // ---- cycle 3: the registry holds 75; the rest are made but never called.
    g_playFramesToExit = 2;
    e = Cycle(2);
    ExpectHandshake();
    // 5 persistent things, the level manager and 12 sets of 6 standard
    // modules would be 78.
    int enteredCount = 0;
    for (const std::string& s : e)
        if (s.size() > 11 && s.compare(s.size() - 11, 11, ":EnterLevel") == 0) ++enteredCount;
    EXPECT_EQ(enteredCount, THING_MAX);
    EXPECT_EQ(g_thingCount, 5);
}

TEST_F(LevelCycleTest, WithoutBackgroundLoadingTheLoaderDoesNotWait) {
    g_backgroundLoading = 0;
    std::vector<std::string> e = Cycle(0);
    // 30 frames, the load on this thread, 30 more: no acknowledge was needed.
    EXPECT_EQ(g_loadAcknowledge.load(), 0u);
    EXPECT_EQ(g_loadDone.load(), 1u);
    EXPECT_EQ(g_loadJobFinished.load(), 1u);
    int load = IndexOf(e, "checker:Load");
    int fadein = IndexOf(e, "open:Fadein");
    ASSERT_GT(fadein, load);
    int before = 0, after = 0;
    for (int i = 0; i < load; ++i) before += e[i] == "drawQueue";
    for (int i = fadein; i < IndexOf(e, "checker:Reset"); ++i) after += e[i] == "drawQueue";
    EXPECT_EQ(before, LOAD_FADEIN_FRAMES);
    EXPECT_EQ(after, LOAD_FADEIN_FRAMES);
    EXPECT_EQ(g_thingCount, 5);
}

// The loading model is drawn through a narrow view of its own; the camera
// the frames after keep (the frontend's cube is drawn through it) keeps the
// shell's aspect, or every page of the frontend would be squeezed.
TEST(LoadingModel, ItsNarrowViewDoesNotStayForTheFramesAfter) {
    shelltest::ResetShellState();
    static std::vector<f32> aspects;
    aspects.clear();
    ShellRenderHooks render{};
    render.cameraSet = [](const ShellCamera* c) { aspects.push_back(c->aspect); };
    ShellSetRenderHooks(&render);
    g_shellCamera.aspect = 0.75f;
    DrawLoadingModel(1.0f);
    ASSERT_EQ(aspects.size(), 2u);
    EXPECT_FLOAT_EQ(aspects[0], 0.56f);
    EXPECT_FLOAT_EQ(aspects[1], 0.75f);
    EXPECT_FLOAT_EQ(g_shellCamera.aspect, 0.75f);
    ShellRenderHooks none{};
    ShellSetRenderHooks(&none);
}

}  // namespace
