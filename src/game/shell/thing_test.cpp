/*
 * Checks the registry's passes, its limits and the creation of level modules by name against
 * things that record each call made on them. A test registers recording things, runs passes and
 * compares the log in g_rec with the calls it expects, in order; the scene step goes to g_steps
 * through a world hook. The module tests build on the same fixture but let factories construct the
 * things, and note in g_made what each factory was asked for. All of this is global state, so the
 * fixtures clear it before each test, and things must be destroyed before the heap they were built
 * in goes.
 */
#include "game/shell/thing.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "game/shell/shell_testkit.h"
#include "game/shell/worldhooks.h"

namespace {

using shelltest::g_rec;
using shelltest::Heap;
using shelltest::Only;
using shelltest::RecordingThing;

std::vector<std::string> g_steps;
// Stands in for the world's scene step. The cast holds because these tests register only
// RecordingThing and classes derived from it.
void Step(thing* t) { g_steps.push_back("step:" + std::string(static_cast<RecordingThing*>(t)->name())); }

class ThingTest : public ::testing::Test {
protected:
    void SetUp() override {
        shelltest::ResetShellState();
        g_rec.Clear();
        g_steps.clear();
        // Value-initialised, so every hook but the step is null; the passes test a hook before
        // they call it.
        ShellWorldHooks world{};
        world.sceneManagerStep = Step;
        ShellSetWorldHooks(&world);
    }
    void TearDown() override { VxWarningHook = nullptr; }

    // Keeps the pointer in things_ whether or not the registry had room, so the fixture can
    // release the memory either way.
    RecordingThing* Add(const char* name, s32 type, u32 skip = 0) {
        things_.emplace_back(new RecordingThing(name, type, skip));
        ThingRegister(things_.back());
        return things_.back();
    }
    // Things the registry never destroys are freed here.
    ~ThingTest() override {
        // Releases the memory without running a destructor: ThingsDeleteToPersistent may have run
        // it already, and a plain delete would run it a second time.
        for (RecordingThing* t : things_) ::operator delete(t);
    }
    std::vector<RecordingThing*> things_;
};

TEST_F(ThingTest, PassesRunInRegistrationOrderAndHonourSkipBits) {
    Add("a", QL_SOUNDMANAGER);
    // Even with every skip bit set this thing still gets Load, EnterLevel, Reset and ExitLevel,
    // since those passes look at no skip bits.
    Add("skipAll", QL_VEHICLES, THING_SKIP_ALL);
    // Skipping Process alone leaves PreProcess and PostProcess, each of which has its own bit; the
    // same goes for Draw against Draw2, DrawFx and DrawDisplay.
    Add("noDraw", QL_GAMECAMERA, THING_SKIP_DRAW | THING_SKIP_PROCESS);

    ThingsLoad(nullptr, &g_heapCursor, &g_mainHeapEnd);
    ThingsEnterLevel(nullptr, &g_heapCursor, &g_mainHeapEnd);
    ThingsReset();
    ThingsProcess(nullptr, nullptr, 0);
    ThingsDraw();
    ThingsDraw2();
    ThingsDrawFx();
    ThingsDrawDisplay();
    ThingsExitLevel(nullptr, 1);
    std::vector<std::string> e = g_rec.Take();
    EXPECT_EQ(e, (std::vector<std::string>{
                     "a:Load",        "skipAll:Load",   "noDraw:Load",        "a:EnterLevel",
                     "skipAll:EnterLevel", "noDraw:EnterLevel", "a:Reset",    "skipAll:Reset",
                     "noDraw:Reset",  "a:PreProcess",   "noDraw:PreProcess",  "a:Process",
                     "a:PostProcess", "noDraw:PostProcess", "a:Draw",         "a:Draw2",
                     "noDraw:Draw2",  "a:DrawFx",       "noDraw:DrawFx",      "a:DrawDisplay",
                     "noDraw:DrawDisplay", "a:ExitLevel", "skipAll:ExitLevel", "noDraw:ExitLevel"}));
    // No scene manager: neither the step nor its passes ran.
    EXPECT_TRUE(g_steps.empty());
    EXPECT_EQ(g_sceneManagerIndex, -1);
    // Each Load was measured as its own memory mark.
    ASSERT_GE(g_levelState.memMarkCount, 3);
    // The label "LD QL_SOUNDMANAGER" has 18 characters and the mark keeps the first 15.
    EXPECT_STREQ(g_levelState.marks[0].name, "LD QL_SOUNDMANA");
}

TEST_F(ThingTest, TheStepRunsOnlyWhenRunningWithASceneManager) {
    Add("first", QL_SOUNDMANAGER);
    Add("scene", QL_SCENEMANAGER, THING_SKIP_POSTSTEP);
    // A second scene manager: ThingsEnterLevel overwrites the index at each one it meets, so index
    // 2 wins over index 1.
    Add("scene2", QL_SCENEMANAGER);
    ThingsEnterLevel(nullptr, &g_heapCursor, &g_mainHeapEnd);
    EXPECT_EQ(g_sceneManagerIndex, 2);  // the last of the type
    // Drops the EnterLevel calls, so that the log below holds one ThingsProcess only.
    g_rec.Clear();

    ThingsProcess(nullptr, nullptr, 0);
    std::vector<std::string> e = g_rec.Take();
    EXPECT_EQ(Only(e, "first:"), (std::vector<std::string>{"first:PreProcess", "first:Process", "first:PostProcess",
                                                           "first:PreStep", "first:PostStep"}));
    // The colon keeps scene2's entries out. The missing PostStep is the one its skip bit
    // suppresses.
    EXPECT_EQ(Only(e, "scene:P"), (std::vector<std::string>{"scene:PreProcess", "scene:Process", "scene:PostProcess",
                                                            "scene:PreStep"}));
    // Both managers took part in the passes, but the hook is called once, with the thing at
    // g_sceneManagerIndex.
    EXPECT_EQ(g_steps, (std::vector<std::string>{"step:scene2"}));
    // The step lies between the last PreStep and the first PostStep.
    EXPECT_EQ(shelltest::IndexOf(e, "scene2:PreStep") + 1, shelltest::IndexOf(e, "first:PostStep"));

    g_steps.clear();
    // Paused: ProcessPaused takes the place of Process, and ThingsProcess returns after
    // PostProcess, before PreStep, the step and PostStep.
    ThingsProcess(nullptr, nullptr, 1);
    e = g_rec.Take();
    EXPECT_EQ(Only(e, "first:"),
              (std::vector<std::string>{"first:PreProcess", "first:ProcessPaused", "first:PostProcess"}));
    EXPECT_TRUE(g_steps.empty());
}

// Registers a new thing from inside a pass: the pass reaches it.
class Spawner : public RecordingThing {
public:
    Spawner() : RecordingThing("spawner", QL_MODULE) {}
    void Process(ThingContext* c, VxPad** p) override {
        RecordingThing::Process(c, p);
        // Spawns once only; without the check each further Process call would register another
        // child and lose the pointer to the one before.
        if (!child) {
            child = new RecordingThing("child", QL_MODULE);
            // The pass stands at index 0 and reads the count again after this call, so it finds
            // the child at index 1 and goes on to it.
            ThingRegister(child);
        }
    }
    RecordingThing* child = nullptr;
};

TEST_F(ThingTest, TheRegistryHoldsSeventyFiveAndDeletesDownToThePersistentOnes) {
    Spawner* spawner = new Spawner;
    things_.push_back(spawner);
    ThingRegister(spawner);
    ThingsProcess(nullptr, nullptr, 0);
    // The child did not come through Add, so it is handed to the fixture here to have its memory
    // released.
    things_.push_back(spawner->child);
    // No PreProcess: that pass was over when the child was registered during Process.
    EXPECT_EQ(Only(g_rec.Take(), "child:"), (std::vector<std::string>{"child:Process", "child:PostProcess"}));
    // The spawner and its child, entries 0 and 1, now count as persistent.
    g_thingPersistentCount = 2;

    while (g_thingCount < THING_MAX) Add("filler", QL_MODULE);
    // On the stack, which is fine because the full registry refuses it and so never keeps a
    // pointer to it.
    RecordingThing lost("lost", QL_MODULE);
    ThingRegister(&lost);
    ThingRegister(nullptr);
    EXPECT_EQ(g_thingCount, THING_MAX);
    ThingsReset();
    EXPECT_TRUE(Only(g_rec.Take(), "lost:").empty());

    // Destroyed from the last to the first, down to the persistent count.
    ThingsDeleteToPersistent();
    std::vector<std::string> e = g_rec.Take();
    // 75 entries less the 2 persistent ones: 73 fillers destroyed, one log entry each.
    EXPECT_EQ((int)e.size(), THING_MAX - 2);
    for (const std::string& s : e) EXPECT_EQ(s, "filler:Destroy");
    EXPECT_EQ(g_thingCount, 2);
    // The slot is cleared as well as left out of the count, so no pointer to a destroyed thing
    // remains there.
    EXPECT_EQ(g_things[2], nullptr);
}

TEST_F(ThingTest, SkipFlagsByTypeChangeTheFirstOfTheTypeOnly) {
    RecordingThing* one = Add("one", QL_VEHICLES);
    RecordingThing* two = Add("two", QL_VEHICLES);
    ThingSetSkipFlags(QL_VEHICLES, 0x7FF);
    EXPECT_EQ(one->skipFlags, 0x7FFu);
    EXPECT_EQ(two->skipFlags, 0u);
    // Clears the six low bits, Process to PostStep, and leaves the rest: 0x7FF without 0x3F is
    // 0x7C0.
    ThingClearSkipFlags(QL_VEHICLES, 0x3F);
    EXPECT_EQ(one->skipFlags, 0x7C0u);
    ThingSetSkipFlags(QL_HUB, 1);  // no such type: nothing happens
    EXPECT_EQ(two->skipFlags, 0u);
}

TEST_F(ThingTest, ThePickupManagerDrawsAfterTheWorld) {
    Add("pickups", QL_PICKUPMANAGER);
    ThingsDraw();
    // ThingsDraw sets a pending flag for this type in place of calling Draw, so nothing is logged.
    EXPECT_TRUE(g_rec.Take().empty());
    EXPECT_EQ(g_levelState.pickupDrawPending, 1);
}

// ---- modules by name --------------------------------------------------------

struct Made {
    ThingModule module;
    u32 argument;
};
std::vector<Made> g_made;

// A factory for one module. The module is a template argument because the factory call does not
// pass it; each instance can thus log which one was called.
template <ThingModule M, s32 Type>
thing* Make(void* memory, u8**, u8**, u32 argument) {
    g_made.push_back({M, argument});
    // Built in the memory handed in, which the thing does not own: it must be ended by its
    // destructor, never by delete.
    return new (memory) RecordingThing(g_thingTypeNames[Type], Type);
}

class ModulesTest : public ThingTest {
protected:
    void SetUp() override {
        ThingTest::SetUp();
        heap_.reset(new Heap(1 << 16));
        g_made.clear();
        // The size registered for a factory must cover the object it constructs; here that is the
        // same class for all.
        const u32 size = sizeof(RecordingThing);
        ThingFactoryRegister(MODULE_QUICKCAST_MANAGER, size, Make<MODULE_QUICKCAST_MANAGER, QL_QUICKCASTMANAGER>);
        ThingFactoryRegister(MODULE_PROJECTILE_MANAGER, size, Make<MODULE_PROJECTILE_MANAGER, QL_PROJECTILES>);
        ThingFactoryRegister(MODULE_SCENE_MANAGER, size, Make<MODULE_SCENE_MANAGER, QL_SCENEMANAGER>);
        ThingFactoryRegister(MODULE_GAME_CAMERA, size, Make<MODULE_GAME_CAMERA, QL_GAMECAMERA>);
        ThingFactoryRegister(MODULE_VEHICLES_DD, size, Make<MODULE_VEHICLES_DD, QL_VEHICLESDD>);
        ThingFactoryRegister(MODULE_VEHICLES, size, Make<MODULE_VEHICLES, QL_VEHICLES>);
        ThingFactoryRegister(MODULE_CREATURE_MANAGER, size, Make<MODULE_CREATURE_MANAGER, QL_CHARACTERMANAGER>);
        ThingFactoryRegister(MODULE_VEHICLE_MANAGER, size, Make<MODULE_VEHICLE_MANAGER, QL_VEHICLESMANAGER>);
        ThingFactoryRegister(MODULE_MODULE_MANAGER, size, Make<MODULE_MODULE_MANAGER, QL_MODULE>);
        ThingFactoryRegister(MODULE_LEVEL_MANAGER, size, Make<MODULE_LEVEL_MANAGER, QL_LEVELMANAGER>);
        // The help manager's constructor may yield nothing.
        ThingFactoryRegister(MODULE_HELP_MANAGER, size, [](void*, u8**, u8**, u32) -> thing* { return nullptr; });
        ThingFactoryRegister(MODULE_LEVEL_CITY, size, Make<MODULE_LEVEL_CITY, QL_BASELEVEL>);
        ThingFactoryRegister(MODULE_STATMAN, size, Make<MODULE_STATMAN, QL_THING>);
    }
    void TearDown() override {
        // With no persistent things left, the call below destroys every entry. It must come before
        // heap_.reset(), because the destructors still use the things' memory in that heap.
        g_thingPersistentCount = 0;
        ThingsDeleteToPersistent();
        heap_.reset();
        ThingTest::TearDown();
    }
    std::unique_ptr<Heap> heap_;
};

TEST_F(ModulesTest, StandardCreatesItsModulesInOrderWithTheirMarks) {
    LevelRecord record{};
    CreateManagerByName(&record, "standard", 7, &g_heapCursor, &g_mainHeapEnd);
    // Stops the test here on a wrong count, before the loop below reads ten entries.
    ASSERT_EQ(g_thingCount, 10);  // the help manager yields nothing, the shockwaves are not there
    const s32 types[10] = {QL_QUICKCASTMANAGER, QL_PROJECTILES, QL_SCENEMANAGER,    QL_GAMECAMERA, QL_VEHICLESDD,
                           QL_VEHICLES,         QL_CHARACTERMANAGER, QL_VEHICLESMANAGER, QL_MODULE,  QL_LEVELMANAGER};
    for (int i = 0; i < 10; ++i) EXPECT_EQ(g_things[i]->type, types[i]) << i;
    // Entry 1 is the projectile manager, the second module made.
    EXPECT_EQ(g_made[1].argument, PROJECTILE_RECORDS);
    const char* const labels[12] = {"QuickCast Manager", "ProjectileManage", "Scene Manager", "GameCamera",
                                    "Vehicles_DD",       "Vehicles",         "Cre Man B",     "VehicleManager",
                                    "Module Manager",    "level mgr code",   "Help Manager",  "ShockWaves"};
    ASSERT_EQ(g_levelState.memMarkCount, 12);  // marks even for the modules that are not there
    // Marks keep 15 characters, so "QuickCast Manager" is compared as "QuickCast Manag".
    for (int i = 0; i < 12; ++i) EXPECT_EQ(std::string(g_levelState.marks[i].name), std::string(labels[i]).substr(0, 15));
    // Each module's memory: 16-byte aligned, cleared, from the heap.
    EXPECT_EQ(g_levelState.marks[0].used, (sizeof(RecordingThing) + 15) / 16 * 16);
    EXPECT_EQ((uintptr_t)g_things[0] % 16, 0u);
}

TEST_F(ModulesTest, NamesCreateTheirRowsAndUnknownNamesNothing) {
    LevelRecord record{};
    record.extraModuleNames[0] = "LevelHexamar";
    record.extraModuleNames[1] = "StatMan";
    record.extraModuleNames[2] = "NoSuchModule";
    record.extraModuleNames[3] = "SceneManager";
    record.extraModuleNames[4] = "Standard";
    // Named twice on purpose: a name seen before is not left out but makes its modules again.
    record.extraModuleNames[5] = "Standard";
    record.extraModuleCount = 6;
    g_currentLevel = &record;
    CreateLevelModules(&g_heapCursor, &g_mainHeapEnd);
    // The record is a local, so the global must not keep pointing to it after the test.
    g_currentLevel = nullptr;
    // Three single modules and two standard sets of ten; the unknown name adds none.
    ASSERT_EQ(g_thingCount, 3 + 2 * 10);
    EXPECT_EQ(g_things[0]->type, QL_BASELEVEL);  // the city's class
    EXPECT_STREQ(g_levelState.marks[0].name, "Level Hexamar");
    EXPECT_EQ(g_made[1].module, MODULE_STATMAN);
    EXPECT_EQ(g_made[1].argument, STATMAN_ENTRIES);
    // The unknown name took no slot, so the scene manager follows StatMan directly.
    EXPECT_EQ(g_things[2]->type, QL_SCENEMANAGER);
    EXPECT_EQ(g_things[3]->type, QL_QUICKCASTMANAGER);
    EXPECT_EQ(g_things[13]->type, QL_QUICKCASTMANAGER);  // a second set of the standard modules
}

}  // namespace
