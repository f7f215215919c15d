// The Module Manager: its passes, look-ups, messages, blocks, query words
// and the level's life of it.
#include "game/missions/manager/modulemanager.h"

#include "ai/airun.h"
#include "game/missions/manager/mission_testkit.h"
#include "game/missions/missionsinstall.h"
#include "game/shell/frontendhooks.h"
#include "game/shell/levelrecord.h"
#include "game/shell/missionshooks.h"
#include "game/shell/shell_testkit.h"
#include "game/world/managers/physman.h"

namespace {

using namespace missiontest;

// The fixture adds nothing to MissionTest. Its tests share one pattern: create modules, clear
// g_events, run a pass or a static entry, then compare the recorded strings whole. The order of
// calls is thus part of what they check, not just the fact of them.
class ModuleManagerTest : public MissionTest {};

// Keeps the events that begin with the prefix, in the order they were recorded. An entry shorter
// than the prefix compares unequal, so it is left out.
std::vector<std::string> Events(const std::string& prefix) {
    std::vector<std::string> out;
    for (const std::string& e : g_events)
        if (e.compare(0, prefix.size(), prefix) == 0) out.push_back(e);
    return out;
}

TEST_F(ModuleManagerTest, ThePassesRunInSlotOrderAsTheFlagsSay) {
    MissionModule* a = Create("A");
    MissionModule* b = Create("B", {}, kSpeechType);  // goes first
    MissionModule* c = Create("C");
    MissionModule* d = Create("D", {}, kSpeechType);
    ASSERT_TRUE(a && b && c && d);
    d->flags |= MODULE_STOPPED;  // first and stopped: no Update at all
    // Process releases a module only when both bits stand. C still gets its UpdateAlways and its
    // Update in the same pass, since the test for release comes last in its turn.
    c->flags |= MODULE_FINISHED | MODULE_RELEASE_WHEN_FINISHED;
    // A sets the skip-once flag on itself in its first update.
    g_script.update = [](MissionModule* self) {
        // Process has already tested the flag when this runs, so A's current Update completes and
        // the flag counts from the next test on.
        if (self->nameHash == NameHash("A")) self->flags |= MODULE_SKIP_ONCE;
    };
    g_events.clear();
    manager->PreProcess(nullptr, nullptr);
    manager->Process(nullptr, nullptr);
    // C is released by now, but its pointer still names its slot: the storage stays in place as
    // long as the manager does.
    const std::string ta = Tag(a), tb = Tag(b), tc = Tag(c), td = Tag(d);
    const std::vector<std::string> want = {
        ta + ":PreUpdate", tb + ":PreUpdate", tc + ":PreUpdate", td + ":PreUpdate",
        tb + ":Update",  // the first pass
        ta + ":UpdateAlways", ta + ":Update", tb + ":UpdateAlways", tc + ":UpdateAlways", tc + ":Update",
        tc + ":Release", td + ":UpdateAlways"};
    EXPECT_EQ(g_events, want);
    EXPECT_FALSE(c->Live());
    // The next frame A is skipped once more, as its flag still stands; the
    // draw pass clears it, for a hidden module too.
    a->flags |= MODULE_HIDDEN;
    g_events.clear();
    // D is drawn although it is stopped, because Draw looks only at the hidden flag. C gives no
    // event, as its slot is no longer live.
    manager->Draw();
    EXPECT_EQ(g_events, (std::vector<std::string>{tb + ":Draw", td + ":Draw"}));
    EXPECT_FALSE(a->flags & MODULE_SKIP_ONCE);
    // The quick-cast pass leaves out the stopped and the first.
    g_events.clear();
    // B and D both go first, so A alone is left. Its hidden flag does not matter to this pass.
    manager->QuickCastPass();
    EXPECT_EQ(g_events, (std::vector<std::string>{ta + ":QuickCast"}));
    // The freed slot is the first one handed out again.
    EXPECT_EQ(ModuleManager::AllocSlot(), static_cast<void*>(c));
}

TEST_F(ModuleManagerTest, TheDrawPassWaitsOutAPageTransition) {
    ASSERT_TRUE(Create("A"));
    ShellFrontendHooks f{};
    // A nonzero answer makes Draw return before its slot loop. Skip-once flags are then not
    // cleared either and stay until a draw pass outside a transition.
    f.frontEndTransition = [] { return 1; };
    ShellSetFrontendHooks(&f);
    g_events.clear();
    manager->Draw();
    EXPECT_TRUE(g_events.empty());
}

TEST_F(ModuleManagerTest, LookUpsTakeTheLowerSlotAndTheOwnerWhenGiven) {
    AiCharacter one{}, two{};
    MissionModule* a = Create("Twin", {}, kTimerType, &one);
    MissionModule* b = Create("Twin", {}, kTimerType, &two);
    ASSERT_TRUE(a && b);
    EXPECT_EQ(ModuleManager::FindModule(NameHash("Twin"), nullptr), a);
    // With an owner given, the lower twin no longer matches and the search goes on to the next
    // slot. A null owner matches modules of whatever owner.
    EXPECT_EQ(ModuleManager::FindModule(NameHash("Twin"), &two), b);
    EXPECT_EQ(ModuleManager::FindModule(NameHash("Nobody"), nullptr), nullptr);
    // Three words: three commands, only the first marked so.
    std::string w0 = Literal(MISSION_KEY_START_TIMER), w1 = "x", w2 = "y";
    char* words[] = {w0.data(), w1.data(), w2.data()};
    g_events.clear();
    ModuleManager::SendToModule(NameHash("Twin"), nullptr, 3, words, nullptr);
    EXPECT_EQ(Events(Tag(a)), (std::vector<std::string>{Tag(a) + ":Command:1", Tag(a) + ":Command:0",
                                                         Tag(a) + ":Command:0"}));
    // The message went through FindModule with a null owner, so it started the lower twin's timer
    // and left the other alone.
    EXPECT_TRUE(a->flags & MODULE_TIMER_RUNNING);
    EXPECT_FALSE(b->flags & MODULE_TIMER_RUNNING);
    a->value = 4.0f;
    const u32 query[] = {MISSION_QUERY_END};
    EXPECT_EQ(ModuleManager::GetModuleValue(NameHash("Twin"), nullptr, query), 4.0f);
    // A missing module reads as 0.0, which a caller cannot tell from a module whose value is zero.
    EXPECT_EQ(ModuleManager::GetModuleValue(NameHash("Nobody"), nullptr, query), 0.0f);
    // The owner is what steers this past the lower slot; with null the call would release the
    // first twin instead.
    ModuleManager::DestroyModule(NameHash("Twin"), &two);
    EXPECT_TRUE(a->Live());
    EXPECT_FALSE(b->Live());
}

TEST_F(ModuleManagerTest, DestroyAllSparesTheProtectedAndWhatItIsNotAskedFor) {
    AiCharacter me{}, other{};
    struct Case {
        bool includeKept, anyOwner;
        bool survives[4];  // mine, mine kept, mine protected, another's
    };
    // The protected module outlives every row. In the second row, for example, includeKept lets
    // the kept one go, while the other owner's module stays because anyOwner is false.
    const Case cases[] = {
        {false, false, {false, true, true, true}},
        {true, false, {false, false, true, true}},
        {false, true, {false, true, true, false}},
        {true, true, {false, false, true, false}},
    };
    for (const Case& c : cases) {
        // The new manager is built and becomes the instance before the assignment deletes the old
        // one. The old destructor clears the instance pointer only if it still points to itself,
        // so the new manager stays reachable.
        manager = std::make_unique<ModuleManager>();
        MissionModule* m[4] = {Create("M", {}, kTimerType, &me),
                               Create("K", {Literal(MISSION_KEY_KEEP)}, kTimerType, &me),
                               Create("P", {Literal(MISSION_KEY_PROTECT)}, kTimerType, &me),
                               Create("O", {}, kTimerType, &other)};
        ModuleManager::DestroyAll(&me, c.includeKept, c.anyOwner);
        // The two settings and the index are printed on failure, to tell which row and which
        // module went wrong.
        for (int i = 0; i < 4; ++i) EXPECT_EQ(m[i]->Live(), c.survives[i]) << c.includeKept << c.anyOwner << i;
    }
    // Level exit releases all but the protected.
    MissionModule* p = ModuleManager::FindModule(NameHash("P"), nullptr);
    manager->ExitLevel(nullptr, 0);
    for (int i = 0; i < MISSION_MODULE_SLOTS; ++i) EXPECT_EQ(manager->Slot(i)->Live(), manager->Slot(i) == p);
}

TEST_F(ModuleManagerTest, BlocksAreLentUntilTheirModuleGoes) {
    MissionModule* a = Create("A");
    MissionModule* b = Create("B");
    void* first = ModuleManager::AllocBlock(a);
    ASSERT_TRUE(first);
    // A holds one block and B takes the other nine, so all ten are lent and the next request gets
    // null.
    for (int i = 1; i < MISSION_MODULE_BLOCKS; ++i) ASSERT_TRUE(ModuleManager::AllocBlock(b));
    EXPECT_EQ(ModuleManager::AllocBlock(b), nullptr);
    a->Release();
    // A's release gave its block back. AllocBlock takes the lowest free index, so the same address
    // comes out again, while B's nine blocks stay lent.
    EXPECT_EQ(ModuleManager::AllocBlock(b), first);
}

TEST_F(ModuleManagerTest, TheQueryPoolStopsAtItsLimitAndListsStillEnd) {
    u32* first = ModuleManager::AddQueryWord(NameHash("A"));
    ASSERT_TRUE(first);
    // With the first word this makes 1024, filling indexes 0 to 1023. Index 1024 lies outside what
    // AddQueryWord can write and keeps the end marker set by the constructor.
    for (int i = 1; i < MISSION_QUERY_WORDS; ++i) ASSERT_TRUE(ModuleManager::AddQueryWord(0x11111111));
    EXPECT_EQ(ModuleManager::AddQueryWord(0x22222222), nullptr);
    EXPECT_EQ(manager->WordCount(), MISSION_QUERY_WORDS);
    EXPECT_EQ(CountWarnings("1024 query words"), 1);
    // A list cut by the limit still reads to an end marker.
    MissionModule* a = Create("A");
    a->value = 2.0f;
    // The first word is the module's name and the query starts behind it. The reader passes 1023
    // words and then meets the fixed end marker, though the list never stored one of its own.
    EXPECT_EQ(ModuleManager::GetModuleValue(first[0], nullptr, first + 1), 2.0f);
    ModuleManager::ResetQueryWords();
    // The reset only sets the count back to zero and rearms the warning, so the next word
    // overwrites the first one at the same address.
    EXPECT_EQ(ModuleManager::AddQueryWord(5), first);
}

// A ring actor of the test's own: its rings' flag words.
struct RingModule : RecordingModule {
    // One flag word for each of the four rings the manager asks about; bit 0x2 marks a ring as
    // active.
    u32 rings[4] = {};
    MissionRingActor* AsRingActor() override { return reinterpret_cast<MissionRingActor*>(this); }
};
// A hub whose six progress words all differ, so that a word copied to the wrong place shows. The
// cast pointer it answers is only a token, which the test's hook casts back to this type.
struct HubModule : RecordingModule {
    SubMissionProgress progress = {{1, 2, 3, 4}, 5, 6};
    MissionSubMissionHub* AsSubMissionHub() override { return reinterpret_cast<MissionSubMissionHub*>(this); }
};

TEST_F(ModuleManagerTest, TheFirstRingActorAnswersTheActiveRing) {
    MissionModuleClass ring{0xadf0882b, "RingModule", MissionModuleConstructIn<RingModule>};
    g_moduleManagerClassHooks.ringFlags = [](MissionRingActor* a, int r) {
        return reinterpret_cast<RingModule*>(a)->rings[r];
    };
    EXPECT_EQ(ModuleManager::GetActiveRingIndex(), -1);
    // A plain module in a lower slot is no ring actor, so the search passes over it instead of
    // ending there.
    ASSERT_TRUE(Create("Plain"));
    auto* first = static_cast<RingModule*>(Create("R1", {}, 0xadf0882b));
    auto* second = static_cast<RingModule*>(Create("R2", {}, 0xadf0882b));
    second->rings[1] = 0x2;
    EXPECT_EQ(ModuleManager::GetActiveRingIndex(), -1);  // the first one decides
    // 0x3 & 0x2 is nonzero, so ring 2 counts as active with another bit set beside it. Rings 0 and
    // 1 are still zero and are passed over.
    first->rings[2] = 0x3;
    EXPECT_EQ(ModuleManager::GetActiveRingIndex(), 2);
}

TEST_F(ModuleManagerTest, AHubsProgressReachesTheLevelRecordAndTheSaveHook) {
    MissionModuleClass hub{0x77c5a7ae, "HubModule", MissionModuleConstructIn<HubModule>};
    const auto progress = [](MissionSubMissionHub* h) {
        return static_cast<const SubMissionProgress*>(&reinterpret_cast<HubModule*>(h)->progress);
    };
    g_moduleManagerClassHooks.hubProgress = progress;
    // Takes slot 0, which puts the hub in slot 1; the slot numbers asked for below rest on this
    // order.
    ASSERT_TRUE(Create("Plain"));
    MissionModule* h = Create("Hub", {}, 0x77c5a7ae);
    LevelRecord record{};
    g_currentLevel = &record;
    ModuleManager::SaveHubProgress(h->AsSubMissionHub());
    const u32 words[5] = {1, 2, 3, 4, 5};
    for (int i = 0; i < 5; ++i) EXPECT_EQ(record.subMissionBits[i], words[i]);
    EXPECT_EQ(record.challengeRatings, 6u);
    // The shell's save writer asks through its hook, slot by slot (the
    // install puts the program's hub in; this test's hub stays).
    MissionsInstallHooks();
    g_moduleManagerClassHooks.hubProgress = progress;
    u32 sub[5] = {}, states = 0;
    // Slot 0 holds a live module that is not a hub, so the answer is 0, just as for slot 26 below,
    // one past the last.
    EXPECT_EQ(g_shellMission.moduleProgress(0, sub, &states), 0);
    EXPECT_EQ(g_shellMission.moduleProgress(1, sub, &states), 1);
    EXPECT_EQ(sub[4], 5u);
    EXPECT_EQ(states, 6u);
    EXPECT_EQ(g_shellMission.moduleProgress(26, sub, &states), 0);
    // The record is a local of this test, so the global must let go of it before it goes out of
    // scope.
    g_currentLevel = nullptr;
}

TEST_F(ModuleManagerTest, NothingAnswersWithoutAManager) {
    // The destructor clears the instance pointer, which the static entries test before they touch
    // a slot.
    manager.reset();
    EXPECT_EQ(ModuleManager::Instance(), nullptr);
    EXPECT_EQ(ModuleManager::AllocSlot(), nullptr);
    EXPECT_EQ(ModuleManager::FindModule(1, nullptr), nullptr);
    EXPECT_EQ(ModuleManager::GetActiveRingIndex(), -1);
    EXPECT_EQ(ModuleManager::AddQueryWord(1), nullptr);
    EXPECT_EQ(Create("A"), nullptr);
    // These two calls answer nothing; returning at all is what is checked.
    ModuleManager::DestroyAll(nullptr, true, true);
    ModuleManager::BroadcastCreatureRemoved(nullptr);
}

TEST_F(ModuleManagerTest, BroadcastsReachEveryLiveModuleInSlotOrder) {
    MissionModule* a = Create("A");
    MissionModule* b = Create("B");
    MissionModule* c = Create("C");
    b->Release();
    g_events.clear();
    // The manager passes the pointer on without reading it, so null will do here.
    ModuleManager::BroadcastCreatureRemoved(nullptr);
    ModuleManager::BroadcastVehicleRemoved(nullptr);
    ModuleManager::BroadcastPhysObj(nullptr);
    EXPECT_EQ(g_events, (std::vector<std::string>{Tag(a) + ":CreatureRemoved", Tag(c) + ":CreatureRemoved",
                                                   Tag(a) + ":VehicleRemoved", Tag(c) + ":VehicleRemoved",
                                                   Tag(a) + ":PhysObj", Tag(c) + ":PhysObj"}));
}

// A physics object the modules spawned is removed: the manager's callback
// (the shell's entry the physics-object manager calls) hands its instance,
// still live, to every live module; a handle naming no loaded type's
// instance tells nobody.
TEST_F(ModuleManagerTest, ARemovedPhysicsObjectReachesTheModules) {
    MissionsInstallHooks();
    ASSERT_TRUE(g_shellMission.physObjReleased);
    auto data = std::make_unique<PhysManData>();
    PhysObjInstance instances[2] = {};
    data->types.count = 1;
    data->pools[0] = PhysObjPool{2, 1, instances};
    instances[1].flags = PHYSOBJ_INSTANCE_IN_USE;
    g_physManData = data.get();
    MissionModule* a = Create("A");
    g_events.clear();
    g_shellMission.physObjReleased(PhysObjHandleMake(0, 1));
    EXPECT_EQ(g_events, (std::vector<std::string>{Tag(a) + ":PhysObj"}));
    EXPECT_EQ(g_physObjSeen, &instances[1]);
    g_events.clear();
    // Index 2 is past the two instances, type 1 is past the one loaded type, and the last handle
    // is the none value.
    for (PhysObjHandle h : {PhysObjHandleMake(0, 2), PhysObjHandleMake(1, 0), PHYSOBJ_HANDLE_NONE})
        g_shellMission.physObjReleased(h);
    EXPECT_TRUE(g_events.empty());
    // The data belongs to this test and is freed at its end, so the global must not keep pointing
    // to it.
    g_physManData = nullptr;
}

// The manager as the level cycle has it: made by the standard module set
// from the level heap, run in the frame's passes, dropped with the level.
class ModuleManagerLevelTest : public ModuleManagerTest {
protected:
    // The base set-up makes a manager of its own. It is dropped here so that the instance the test
    // finds can only be the one the standard set builds.
    void SetUp() override {
        shelltest::ResetShellState();
        ModuleManagerTest::SetUp();
        manager.reset();
        heap_ = std::make_unique<shelltest::Heap>(4u << 20);
        MissionsInstallHooks();
    }
    // The things go before the heap, because the manager lives in heap memory and its destructor
    // still has to run there.
    void TearDown() override {
        ThingsDeleteToPersistent();
        heap_.reset();
        ModuleManagerTest::TearDown();
    }
    std::unique_ptr<shelltest::Heap> heap_;
};

TEST_F(ModuleManagerLevelTest, TheStandardSetMakesItAndTheLevelDropsIt) {
    LevelRecord record{};
    CreateManagerByName(&record, "Standard", 0, &g_heapCursor, &g_mainHeapEnd);
    ASSERT_EQ(g_thingCount, 1);  // the only factory registered here
    EXPECT_EQ(g_things[0]->type, QL_MODULE);
    ModuleManager* made = ModuleManager::Instance();
    ASSERT_EQ(static_cast<thing*>(made), g_things[0]);
    // An address at or above the heap's base shows that the manager was placed in the level heap.
    EXPECT_GE(static_cast<void*>(made), static_cast<void*>(heap_->base()));
    MissionModule* a = Create("A");
    ASSERT_TRUE(a);
    g_events.clear();
    ThingsProcess(nullptr, nullptr, 0);
    ThingsDraw();
    const std::string t = Tag(a);
    EXPECT_EQ(g_events, (std::vector<std::string>{t + ":PreUpdate", t + ":UpdateAlways", t + ":Update", t + ":Draw"}));
    g_events.clear();
    ThingsProcess(nullptr, nullptr, 1);  // paused: no update
    EXPECT_EQ(g_events, (std::vector<std::string>{t + ":PreUpdate"}));
    // Leaving the level releases the unprotected module but keeps the manager; the instance
    // pointer goes null only when the things are deleted.
    ThingsExitLevel(&record, 0);
    EXPECT_FALSE(a->Live());
    ThingsDeleteToPersistent();
    EXPECT_EQ(ModuleManager::Instance(), nullptr);
}

}  // namespace

namespace {

using namespace missiontest;

// Two modules that answer every message by sending one to the other.
TEST_F(ModuleManagerTest, ModulesSendingToEachOtherStopAtABound) {
    // Static, so that the handler can count without a capture; it is set to zero by hand because
    // it outlives a single run of the test.
    static int commands;
    commands = 0;
    g_script.classCommand = [](MissionModule* self, const char*, u32) {
        ++commands;
        static std::string word = "ping";
        char* words[] = {word.data()};
        ModuleManager::SendToModule(self->nameHash == NameHash("A") ? NameHash("B") : NameHash("A"), nullptr, 1, words,
                                    nullptr);
        return true;
    };
    ASSERT_TRUE(Create("A") && Create("B"));
    std::string word = "ping";
    char* words[] = {word.data()};
    ModuleManager::SendToModule(NameHash("A"), nullptr, 1, words, nullptr);
    // Sends at depths 0 to 7 each deliver one command, which makes eight. The ninth finds the
    // depth at 8 and is dropped, after which the whole chain unwinds.
    EXPECT_EQ(commands, MISSION_SEND_DEPTH_MAX);
    EXPECT_EQ(CountWarnings("nest more than"), 1);
}

// A message for a module that is not there is skipped, and reported once
// for each name in a level.
TEST_F(ModuleManagerTest, AMessageForAMissingModuleIsReportedOnceAndSkipped) {
    ASSERT_TRUE(Create("A"));
    g_events.clear();
    std::string word = "ping";
    char* words[] = {word.data()};
    for (int i = 0; i < 3; ++i) {
        ModuleManager::SendToModule(NameHash("Gone"), nullptr, 1, words, nullptr);
        ModuleManager::SendToModule(NameHash("Lost"), nullptr, 1, words, nullptr);
    }
    // Six sends name only two missing modules, and each name is warned of once.
    EXPECT_EQ(CountWarnings("which is not there"), 2);
    EXPECT_TRUE(g_events.empty());
    ModuleManager::SendToModule(NameHash("A"), nullptr, 1, words, nullptr);
    EXPECT_EQ(g_events.size(), 1u);
    EXPECT_EQ(CountWarnings("which is not there"), 2);
}

// The shell's missions table reaches the manager's services for the folders
// below it.
TEST_F(ModuleManagerTest, TheShellsTableReachesTheManager) {
    MissionsInstallHooks();
    ASSERT_TRUE(g_shellMission.moduleManagerExists && g_shellMission.creatureRemoved && g_shellMission.activeRingIndex);
    EXPECT_EQ(g_shellMission.moduleManagerExists(), 1);
    MissionModule* a = Create("A");
    g_events.clear();
    g_shellMission.creatureRemoved(nullptr);
    g_shellMission.vehicleRemoved(nullptr);
    EXPECT_EQ(g_events, (std::vector<std::string>{Tag(a) + ":CreatureRemoved", Tag(a) + ":VehicleRemoved"}));
    // The manager is there, but its one module is no ring actor, so the answer is the same as
    // without a manager.
    EXPECT_EQ(g_shellMission.activeRingIndex(), -1);
    manager.reset();
    EXPECT_EQ(g_shellMission.moduleManagerExists(), 0);
}

}  // namespace
