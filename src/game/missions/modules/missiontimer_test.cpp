// The timer module: count-down, stop, refill, random drops, the base-timer
// delay and the answers scripts read.
#include "game/missions/modules/missiontimer.h"

#include "game/missions/modules/modules_testkit.h"
#include "vx2api/vxmath/vxrand.h"

namespace {

using namespace moduletest;

constexpr u32 kTimer = 0xfd0cc910;
constexpr u32 kQueryActive = 0x8a2c0d7b;
constexpr u32 kQueryFinish = 0x1f5c1028;
constexpr u32 kQueryLatch = 0xfa8506b3;

class TimerTest : public ModuleTest {};

TEST_F(TimerTest, ItRunsFromCreationAndReportsItsProgressAndItsEnd) {
    MissionTimer* t = Create<MissionTimer>(kTimer, "Clock", {Key("Time", "60"), Key("Start")});
    ASSERT_NE(t, nullptr);
    Run(30.0f);
    EXPECT_FLOAT_EQ(t->timeLeft, 30.0f);
    EXPECT_FLOAT_EQ(t->progress, 0.5f);
    EXPECT_EQ(Value(t, {kQueryFinish}), 0.0f);
    EXPECT_FLOAT_EQ(Value(t, {0x3cb3a39e}), 30.0f);
    Run(30.0f);
    EXPECT_EQ(Value(t, {kQueryFinish}), 1.0f);
    EXPECT_EQ(Value(t, {MISSION_QUERY_COMPLETE}), 1.0f);
    EXPECT_TRUE(t->flags & MODULE_FINISHED);
    // The latch holds the expiry until a script clears it.
    EXPECT_EQ(Value(t, {kQueryLatch}), 1.0f);
    Send(t, {Key(MISSION_KEY_CLEAR_DONE)});
    EXPECT_EQ(Value(t, {kQueryLatch}), 0.0f);
    Frames(3);
    EXPECT_EQ(Value(t, {kQueryLatch}), 0.0f);  // set again only by a new expiry

    // The sample level's clock: a plain "time" word, no "Start".
    MissionTimer* plain = Create<MissionTimer>(kTimer, "Plaza", {"time 90", Key("Process")});
    Run(1.0f);
    EXPECT_FLOAT_EQ(plain->timeLeft, 89.0f);
}

TEST_F(TimerTest, StopFreezesAndARefillClimbsBackToTheFullTime) {
    MissionTimer* t = Create<MissionTimer>(kTimer, "Clock", {Key("Time", "60")});
    Run(50.0f);
    Send(t, {Key("Stop")});
    Run(5.0f);
    EXPECT_FLOAT_EQ(t->timeLeft, 10.0f);
    EXPECT_EQ(Value(t, {kQueryActive}), 0.0f);
    Send(t, {Key(0xe322a1ec, "2")});  // refill over 2 s: 25 s a second
    Run(1.0f);
    EXPECT_FLOAT_EQ(t->timeLeft, 35.0f);
    Run(2.0f);
    EXPECT_FLOAT_EQ(t->timeLeft, 60.0f);
    EXPECT_FALSE(t->timerFlags & TIMER_REFILLING);
    Send(t, {Key("Start")});
    EXPECT_EQ(Value(t, {kQueryActive}), 1.0f);
    Send(t, {Key(0xc5f66f47, "15")});  // more time
    EXPECT_FLOAT_EQ(t->timeLeft, 75.0f);
    // A key that needs a value, sent by hash alone, changes nothing.
    t->Command(nullptr, NameHash("Time"), 1);
    EXPECT_FLOAT_EQ(t->time, 60.0f);
}

TEST_F(TimerTest, RandomDropsAreWholeSecondsBetweenTheTwoShares) {
    MissionTimer* t = Create<MissionTimer>(kTimer, "Clock", {Key("Time", "100"), Key("Random"), Key("Start")});
    ASSERT_TRUE(t->timerFlags & TIMER_RANDOM);
    std::vector<int> drops;
    f32 target = t->barTarget;
    for (int frame = 0; frame < 32 * 60; ++frame) {
        Frames(1);
        if (t->barTarget != target) {
            const f32 drop = target - t->barTarget;
            drops.push_back((int)drop);
            EXPECT_EQ(drop, (f32)(int)drop) << "a drop is whole seconds";
            // The pause after a drop is as long as the next one.
            EXPECT_EQ(t->dropTimer, (f32)t->dropSize);
            target = t->barTarget;
        }
    }
    ASSERT_GT(drops.size(), 3u);
    for (int d : drops) {
        EXPECT_GE(d, 3);
        EXPECT_LE(d, 9);
    }
}

TEST_F(TimerTest, ALinkedActorIsAlertedByEachDrop) {
    ActorsOver(0x4bcd45b0);  // the DummyCar actor answers with the test group
    Creature a, b;
    g_group.members[0] = &a;
    g_group.members[7] = &b;
    // A base module of the actor's type stands in the actor's slot.
    MissionModuleClass stand{0x4bcd45b0, "MissionModule", MissionModuleConstructIn<MissionModule>};
    MissionModule* actor = Create<MissionModule>(0x4bcd45b0, "Guards");
    ASSERT_NE(actor, nullptr);
    char link[NAME_LITERAL_SIZE];
    AtLiteralWrite(link, NameHash("Guards"));
    Create<MissionTimer>(kTimer, "Clock",
                         {Key("Time", "100"), Key("Random"), Key(0xe6c1d206, std::string(link, NAME_LITERAL_SIZE))});
    Run(12.0f);
    EXPECT_TRUE(a.moveModeFlags & 0x400000);
    EXPECT_TRUE(b.moveModeFlags & 0x400000);
}

TEST_F(TimerTest, WithTheBaseTimerRunningItIsADelayThatIgnoresItsClock) {
    MissionTimer* t = Create<MissionTimer>(kTimer, "Delay", {Key("Time", "60"), Key(MISSION_KEY_TIMER, "2")});
    Send(t, {Key(MISSION_KEY_START_TIMER)});
    Run(1.0f);
    EXPECT_FLOAT_EQ(t->timeLeft, 60.0f);
    EXPECT_FALSE(t->flags & MODULE_FINISHED);
    Run(1.5f);
    EXPECT_TRUE(t->flags & MODULE_FINISHED);
    EXPECT_FLOAT_EQ(t->timeLeft, 60.0f);
}

TEST_F(TimerTest, APortraitBarTakesTheHeadOfItsCharacter) {
    MissionTimer* t =
        Create<MissionTimer>(kTimer, "Clock", {Key(0xe3478f4f, Key(0xfc07d286)), Key("Index", "2.5"), Key("Flash", "1")});
    EXPECT_EQ(t->barOn, 1);
    EXPECT_EQ(t->barPortrait, 3);
    EXPECT_EQ(t->barKind, 2);
    EXPECT_TRUE(t->timerFlags & TIMER_BAR_FLASHING);
    Send(t, {Key("Flash", "0"), Key("Index", "1")});
    EXPECT_FALSE(t->timerFlags & TIMER_BAR_FLASHING);
    EXPECT_EQ(t->barKind, 1);
}

// Shown as a bar, the HUD gets the share of the time left each frame and the
// bar's flag while the HUD is up; the clock otherwise. Releasing hides both.
TEST_F(TimerTest, TheHudShowsTheBarOrTheClockUntilTheTimerIsReleased) {
    InstallFakeHud();
    MissionTimer* bar = Create<MissionTimer>(kTimer, "Bar", {Key("Time", "8"), Key(0xaf6e9ef2), Key("Index", "2")});
    Run(2.0f);
    EXPECT_FLOAT_EQ(g_fakeHud.ally[2], 0.75f);
    EXPECT_TRUE(g_fakeHud.flags & 0x100000);
    EXPECT_EQ(g_fakeHud.clock, -1.0f);  // a bar has no clock
    MissionTimer* clock = Create<MissionTimer>(kTimer, "Clock", {Key("Time", "60")});
    Run(1.0f);
    EXPECT_FLOAT_EQ(g_fakeHud.clock, 59.0f);
    Send(clock, {Key(0xc5f66f47, "5")});
    EXPECT_FLOAT_EQ(g_fakeHud.clockAdded, 5.0f);
    g_fakeHud.flags |= 0x4;
    bar->Release();
    clock->Release();
    EXPECT_FALSE(g_fakeHud.flags & 0x100000);
    EXPECT_FALSE(g_fakeHud.flags & 0x4);
}

}  // namespace
