// The item counter: its commands and the panel they drive, removals counted
// up to the total, the count that follows another module's progress or
// group, and the current counter the HUD reads. The camera-path actor: the
// start call its arguments choose and the progress of the path it runs.
#include "game/missions/actors/missionitemcounter.h"

#include "game/fx/campath.h"
#include "game/missions/actors/missioncampathactor.h"
#include "game/missions/events/missioncogs.h"
#include "game/missions/missionsinstall.h"
#include "game/missions/modules/modules_testkit.h"
#include "game/shell/leveldata_testkit.h"
#include "game/shell/splinefile.h"

namespace {

using namespace moduletest;

// Tests two mission actors through the module manager, building them from argument words and
// driving them with messages and frames. The counter tests read their results from the counter and
// from a fake HUD that records the panel calls. The camera-path tests first load a small spline
// file into the level heap, then watch the global g_cameraPath that the actor starts. That global
// outlives the actor's update, so the fixture ends it before the base teardown.
constexpr u32 kKind = 0x12150398;
constexpr u32 kTotal = 0xeccc741e;
constexpr u32 kFollowProgress = 0xb323697c;
constexpr u32 kLink = 0x48f49417;
constexpr u32 kShowRemaining = 0x5b4c0924;
constexpr u32 kIgnoreRemovals = 0x15586314;
constexpr u32 kCount = 0x051fd5b2;

class ItemCounterTest : public ModuleTest {
protected:
    void SetUp() override {
        ModuleTest::SetUp();
        InstallFakeHud();
        // Fills the hooks through which the tests below reach the current counter.
        MissionItemCounterInstall();
    }
    MissionItemCounter* Counter(std::vector<std::string> words, const char* name = "Items") {
        return Create<MissionItemCounter>(MISSION_ITEM_COUNTER_TYPE, name, words);
    }
    // A blank creature on the stack is enough, because the counter never looks at which creature
    // was removed. The broadcast reaches each live counter, not just the one a test has in mind.
    void Remove() {
        Creature c;
        ModuleManager::BroadcastCreatureRemoved(&c);
    }
};

// Starts from the default total of 2. The increment gives 5, which differs from the total and so
// is not complete; the removal then takes min(6, 2) = 2.
TEST_F(ItemCounterTest, IncrementIsUnclampedButRemovalsStopAtTheTotal) {
    MissionItemCounter* c = Counter({});
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->count, 0);
    EXPECT_EQ(c->total, 2);
    Send(c, {Key("increment", "5")});
    EXPECT_EQ(c->count, 5);
    EXPECT_FLOAT_EQ(Value(c, {MISSION_QUERY_COMPLETE}), 0.0f);
    Remove();
    EXPECT_EQ(c->count, 2);  // clamped by the total
    EXPECT_FLOAT_EQ(Value(c, {MISSION_QUERY_COMPLETE}), 1.0f);
    EXPECT_FLOAT_EQ(Value(c, {kCount}), 2.0f);
    EXPECT_FLOAT_EQ(Value(c, {0xb323697c}), 1.0f);
    EXPECT_FLOAT_EQ(Value(c, {MISSION_QUERY_DONE}), 0.0f);  // the base module is not asked

    MissionItemCounter* d = Counter({Key(kIgnoreRemovals), Key(kTotal, "4")}, "Other");
    // The first counter is still live and hears this removal too, but it already stands at its
    // total of 2.
    Remove();
    EXPECT_EQ(d->count, 0);
    EXPECT_FLOAT_EQ(Value(d, {0xb323697c}), 0.0f);
}

TEST_F(ItemCounterTest, KindLiteralsTotalAndRemainingDriveThePanel) {
    struct Case {
        std::string kind;
        s32 expected;
    };
    // The cases cover listed hashes, an unlisted word, and a listed word without its literal mark;
    // the last two both fall back to 3.
    const Case cases[] = {{Key("computer"), 0}, {Key(0xeb166c50u), 6}, {Key(0xc202f4b0u), 9},
                          {Key("whatever"), 3}, {"computer", 3}};
    for (const Case& k : cases) {
        // The total comes before the kind, so the panel already opens with 5.
        MissionItemCounter* c = Counter({Key(kTotal, "5"), Key(kKind, k.kind)});
        ASSERT_NE(c, nullptr);
        EXPECT_EQ(c->itemKind, k.expected);
        EXPECT_EQ(g_fakeHud.itemKind, k.expected);
        EXPECT_EQ(g_fakeHud.itemMax, 5);
        c->Release();
    }
    MissionItemCounter* c = Counter({Key(kTotal, "5"), Key(kShowRemaining)});
    Send(c, {Key("increment", "2")});
    // The command changes only the count; the panel learns of it in Update, hence the frame. 5 - 2
    // leaves 3.
    Frames(1);
    EXPECT_EQ(g_fakeHud.itemCount, 3);
    // Totals go to the panel straight from the command, so no frame is needed here.
    Send(c, {Key(kTotal, "-1")});
    EXPECT_EQ(g_fakeHud.itemMax, -1);  // the count alone
    Send(c, {Key(kTotal, "4")});
    EXPECT_EQ(g_fakeHud.itemMax, 4);
    // Set by hand so that the clearing done by Release can be seen.
    g_fakeHud.flags |= kMissionHudItemBit;
    c->Release();
    EXPECT_EQ(g_fakeHud.flags & kMissionHudItemBit, 0u);
}

TEST_F(ItemCounterTest, TheCountFollowsALinkedModulesProgressOrGroup) {
    // A plain module stands in for the linked one; the test needs only its progress field.
    MissionModule* timer = Create<MissionModule>(0xfd0cc910, "Clock", {});
    ASSERT_NE(timer, nullptr);
    MissionItemCounter* c = Counter({Key(kTotal, "10"), Key(kFollowProgress), Key(kLink, Key("Clock"))});
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->linkedHash, NameHash("Clock"));
    struct Case {
        f32 progress;
        u16 count;
    };
    // With a total of 10 the remaining parts are 7.5, 9.95, 10 and 0. The second shows the
    // rounding up of a fraction above 0.9, the first that 0.5 is still cut.
    for (const Case& k : {Case{0.25f, 7}, Case{0.005f, 10}, Case{0.0f, 10}, Case{1.0f, 0}}) {
        timer->progress = k.progress;
        // Called directly instead of through a frame, so only the counter runs and the progress
        // written above stays put.
        c->Update();
        EXPECT_EQ(c->count, k.count) << k.progress;
        EXPECT_FLOAT_EQ(c->progress, k.progress);
    }

    // Following the group of an actor: the count is its members.
    ActorsOver(0xfd0cc910);
    Creature a, b;
    g_group.AddCreature(&a);
    g_group.AddCreature(&b);
    c->followProgress = 0;
    c->Update();
    EXPECT_EQ(c->count, 2);
    // Two members of a total of 10.
    EXPECT_FLOAT_EQ(c->progress, 0.2f);

    // Without the linked module nothing moves.
    c->linkedHash = NameHash("Nobody");
    // Differs from the group count of 2, so an unwanted refresh would show.
    c->count = 3;
    c->Update();
    EXPECT_EQ(c->count, 3);
    // Still the old share: 3 of 10 would give 0.3, so progress was not worked out again either.
    EXPECT_FLOAT_EQ(c->progress, 0.2f);
}

TEST_F(ItemCounterTest, TheLatestCounterIsCurrentUntilReleasedAndTakesTheCogCount) {
    // Needed for the cog hook tested below, which the counter's own install does not fill.
    MissionsInstallHooks();
    MissionItemCounter* first = Counter({}, "First");
    MissionItemCounter* second = Counter({}, "Second");
    // Starting at -1 shows that the hook really writes the values.
    s32 count = -1, total = -1;
    EXPECT_EQ(g_missionModuleHooks.itemCounter(&count, &total), second);
    EXPECT_EQ(total, 2);
    // Releasing the older counter must not clear the slot that the newer one took.
    first->Release();
    EXPECT_EQ(MissionItemCounterCurrent(), second);
    ASSERT_NE(g_missionCogHooks.sendItemCount, nullptr);
    g_missionCogHooks.sendItemCount(second, 12, 3);
    EXPECT_EQ(second->total, 12);
    EXPECT_EQ(g_fakeHud.itemKind, 3);
    EXPECT_EQ(g_fakeHud.itemMax, 12);
    // Another module's report counts one on the live counter it names only.
    ASSERT_NE(g_missionModuleHooks.itemCounterCountOne, nullptr);
    g_missionModuleHooks.itemCounterCountOne(second);
    // Already released, so it fails the live test and its count stays 0.
    g_missionModuleHooks.itemCounterCountOne(first);
    EXPECT_EQ(second->count, 1);
    EXPECT_EQ(first->count, 0);
    // Moved off zero so that the reset by Release is visible.
    g_fakeHud.itemPosition = 3.0f;
    second->Release();
    EXPECT_EQ(g_missionModuleHooks.itemCounter(&count, &total), nullptr);
    EXPECT_FALSE(g_fakeHud.flags & kMissionHudItemBit);
    EXPECT_FLOAT_EQ(g_fakeHud.itemPosition, 0.0f);  // the panel back at the top
}

class CameraPathActorTest : public ModuleTestOn<leveltest::LevelDataTest> {
protected:
    void SetUp() override {
        ModuleTestOn<leveltest::LevelDataTest>::SetUp();
        WriteSplines({{"Eye", {{0, 0, 0}, {10, 0, 0}, {20, 0, 0}}}, {"Look", {{0, 5, 50}, {30, 5, 50}}}});
        // The loader advances a copy of the heap cursor. The global one moves only after a
        // successful load, so later allocations land behind the splines.
        u8* cursor = g_heapCursor;
        ASSERT_TRUE(SplineFileLoad(&cursor, g_mainHeapEnd));
        g_heapCursor = cursor;
    }
    void TearDown() override {
        // A path left running would carry over into the next test through the global pointer.
        if (g_cameraPath) g_cameraPath->End();
        ModuleTestOn<leveltest::LevelDataTest>::TearDown();
    }
    MissionCameraPathActor* Actor(std::vector<std::string> words) {
        return Create<MissionCameraPathActor>(MISSION_CAMERA_PATH_TYPE, "Fly", words);
    }
};

TEST_F(CameraPathActorTest, TheFirstUpdateStartsThePathAndProgressFollowsIt) {
    // The words name the eye spline, a duration of 4 seconds and the target spline.
    MissionCameraPathActor* a = Actor({Key(0xaff00bbau, "Eye"), Key(0x7cbc3aa6u, "4"), Key(0x5c67cd0bu, "Look")});
    ASSERT_NE(a, nullptr);
    EXPECT_STREQ(a->eyeSpline, "Eye");
    EXPECT_STREQ(a->targetSpline, "Look");
    // Parsing the arguments must not start the path; that waits for the first update.
    EXPECT_EQ(g_cameraPath, nullptr);
    Frames(1);
    ASSERT_NE(g_cameraPath, nullptr);
    EXPECT_FLOAT_EQ(g_cameraPath->duration, 4.0f);
    EXPECT_NE(g_cameraPath->targetSpline, nullptr);
    EXPECT_FLOAT_EQ(a->progress, 0.0f);  // not done on its first frame
    // One of four seconds, so progress should read 0.25.
    g_cameraPath->elapsed = 1.0f;
    Frames(1);
    EXPECT_FLOAT_EQ(a->progress, 0.25f);
    CameraPath* running = g_cameraPath;
    // Ending the path clears the global; the actor must take this as finished and not as a reason
    // to start again.
    g_cameraPath->End();
    Frames(1);
    EXPECT_FLOAT_EQ(a->progress, 1.0f);
    Frames(1);  // the base update latches the last frame's progress
    EXPECT_TRUE(a->flags & MODULE_DONE);
    EXPECT_EQ(g_cameraPath, nullptr);  // started once only
    (void)running;
}

TEST_F(CameraPathActorTest, TheTargetWordCreatureLooksAtThePlayerAndNoEyeStartsNothing) {
    // The word "creature" in the target argument is a switch, not a spline name, so targetSpline
    // stays empty.
    MissionCameraPathActor* a = Actor({Key(0x5c67cd0bu, "creature"), Key(0xd9399bc5u, "Look")});
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->lookAtPlayer, 1);
    EXPECT_EQ(a->targetSpline[0], 0);
    EXPECT_EQ(a->playerSplineGiven, 1);
    Frames(1);
    EXPECT_EQ(a->started, 0);
    EXPECT_EQ(g_cameraPath, nullptr);
    // With no eye spline there is no path to wait for, so progress reads as finished while started
    // stays 0.
    EXPECT_FLOAT_EQ(a->progress, 1.0f);
    // An eye spline sent later still works: since nothing was started, the next update tries
    // again.
    Send(a, {Key(0xaff00bbau, "Eye")});
    Frames(1);
    EXPECT_EQ(a->started, 1);
    ASSERT_NE(g_cameraPath, nullptr);
    EXPECT_EQ(g_cameraPath->targetSpline, nullptr);  // looks at the player, not along a spline
}

}  // namespace
