// The repeater module: sends on its interval, its count, forever, to a
// target that is missing, and with no interval.
#include "game/missions/modules/missionrepeater.h"

#include "game/missions/modules/missiontimer.h"
#include "game/missions/modules/modules_testkit.h"

namespace {

using namespace moduletest;

constexpr u32 kRepeater = 0x9c5fe27b;
constexpr u32 kTimer = 0xfd0cc910;
constexpr u32 kInterval = 0xb538d092;
constexpr u32 kTarget = 0x48f49417;
constexpr u32 kMessage = 0xb6d36068;
constexpr u32 kRepeats = 0xfd144eff;
constexpr u32 kAddTime = 0xc5f66f47;  // a timer command that needs a value: by hash alone it does nothing
constexpr u32 kStop = 0xcf0801c7;

// A timer to pulse: each send of its stop word stops it; the test starts it
// again to count the sends.
class RepeaterTest : public ModuleTest {
protected:
    MissionRepeater* Repeater(const std::string& interval, const std::string& repeats, const char* target = "Clock") {
        return Create<MissionRepeater>(kRepeater, "Pulse",
                                       {Key(kInterval, interval), Key(kTarget, Key(target)), Key(kMessage, Key(kStop)),
                                        Key(kRepeats, repeats)});
    }
    // Frames until the end, noting the times at which the timer was stopped.
    std::vector<f32> Sends(MissionTimer* clock, f32 seconds) {
        std::vector<f32> at;
        for (int i = 1; i <= (int)(seconds / kFrame); ++i) {
            Frames(1);
            if (clock->timerFlags & TIMER_STOPPED) {
                at.push_back(i * kFrame);
                clock->timerFlags &= ~TIMER_STOPPED;
            }
        }
        return at;
    }
};

TEST_F(RepeaterTest, ThreeSendsTwoSecondsApartThenItFinishesAndIsReleased) {
    MissionTimer* clock = Create<MissionTimer>(kTimer, "Clock", {Key("Time", "100")});
    MissionRepeater* r = Repeater("2", "3");
    r->flags |= MODULE_RELEASE_WHEN_FINISHED;
    EXPECT_EQ(Sends(clock, 10.0f), (std::vector<f32>{2.0f, 4.0f, 6.0f}));
    EXPECT_FALSE(r->Live());
    EXPECT_EQ(Value(r, {MISSION_QUERY_DONE}), 0.0f);  // it answers nothing
}

TEST_F(RepeaterTest, ForeverMissingTargetsAndNoInterval) {
    MissionTimer* clock = Create<MissionTimer>(kTimer, "Clock", {Key("Time", "100")});
    MissionRepeater* forever = Repeater("1.5", "-1");
    EXPECT_EQ(Sends(clock, 9.0f).size(), 6u);
    EXPECT_TRUE(forever->Live());
    EXPECT_FALSE(forever->flags & MODULE_FINISHED);
    forever->Release();

    MissionRepeater* lost = Repeater("1", "2", "Nobody");
    EXPECT_TRUE(Sends(clock, 3.0f).empty());
    EXPECT_TRUE(lost->flags & MODULE_FINISHED);  // the timing went on
    // Reported once, though it sent twice.
    ASSERT_EQ(g_warnings.size(), 1u);
    EXPECT_NE(g_warnings[0].find("not there"), std::string::npos);

    MissionRepeater* idle = Repeater("0", "5");
    EXPECT_TRUE(Sends(clock, 3.0f).empty());
    EXPECT_EQ(idle->repeats, 5);
}

TEST_F(RepeaterTest, AHeldRepeaterStartsItsIntervalOverAndHashOnlyMessagesNeedNoValue) {
    MissionTimer* clock = Create<MissionTimer>(kTimer, "Clock", {Key("Time", "100")});
    MissionRepeater* r = Repeater("1", "-1");
    for (int i = 0; i < 64; ++i) {
        r->flags |= MODULE_SKIP_ONCE;  // held by a gate every frame
        Frames(1);
    }
    EXPECT_FALSE(clock->timerFlags & TIMER_STOPPED);
    r->Release();
    // A message that needs a value, sent by hash alone, is taken and ignored.
    Create<MissionRepeater>(kRepeater, "Add",
                            {Key(kInterval, "1"), Key(kTarget, Key("Clock")), Key(kMessage, Key(kAddTime))});
    const f32 before = clock->timeLeft;
    Run(1.0f);
    EXPECT_FLOAT_EQ(clock->timeLeft, before - 1.0f);
}

}  // namespace
