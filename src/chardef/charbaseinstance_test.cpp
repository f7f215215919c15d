// Instances: the frame advance (loops, holds, loop frames, short and
// backward playbacks), sound events, the outputs, and switching through the
// next-anim rules with blends, locks, priorities and unprompted rules.
#include <vector>

#include "chardef/instance_testkit.h"

using namespace cdtest;

namespace {

std::vector<s32>& Sounds() {
    static std::vector<s32> s;
    return s;
}
void PlaySound(s32 sound, const VxVec*, f32 volume) {
    EXPECT_EQ(volume, 100.0f);
    Sounds().push_back(sound);
}

const char kDef[] =
    "CHARACTER Walker\n"
    "  PATH chars\\walker\n"
    "  OBJECT walker\n"
    "  ANIMGROUP idle\n"
    "    ANIMENTRY idle idle\n"
    "      PLAYSFX sfx_step 0.5\n"
    "      PLAYSFX sfx_roar 0.1\n"
    "      NEXTANIM walk BETWEEN 0.5 1.0 FROM 10\n"
    "      NEXTANIM jump AFTER 2\n"
    "      NEXTANIM run MATCHCYCLE BLEND 0\n"
    "    ENDANIMENTRY\n"
    "  ENDANIMGROUP\n"
    "  ANIMGROUP walk\n"
    "    ANIMENTRY walk walk\n"
    "      LOCKBEFORE 0.6\n"
    "      BLENDPRIORITY 5\n"
    "    ENDANIMENTRY\n"
    "  ENDANIMGROUP\n"
    "  ANIMGROUP run\n"
    "    ANIMENTRY run walk\n"
    "      BLEND -1\n"
    "      BLENDPRIORITY 3\n"
    "    ENDANIMENTRY\n"
    "  ENDANIMGROUP\n"
    "  ANIMGROUP jump\n"
    "    ANIMENTRY jump walk\n"
    "    ENDANIMENTRY\n"
    "  ENDANIMGROUP\n"
    "  ANIMGROUP hold\n"
    "    ANIMENTRY hold idle\n"
    "      HOLD\n"
    "    ENDANIMENTRY\n"
    "  ENDANIMGROUP\n"
    "  ANIMGROUP short\n"
    "    ANIMENTRY short one\n"
    "    ENDANIMENTRY\n"
    "  ENDANIMGROUP\n"
    "  ANIMGROUP loopframe\n"
    "    ANIMENTRY lf idle\n"
    "      LOOPFRAME 10\n"
    "    ENDANIMENTRY\n"
    "  ENDANIMGROUP\n"
    "  ANIMGROUP auto\n"
    "    ANIMENTRY a idle\n"
    "      NEXTANIMAUTO auto GROUPENTRY b BETWEEN 0.9 1.0\n"
    "    ENDANIMENTRY\n"
    "    ANIMENTRY b walk\n"
    "    ENDANIMENTRY\n"
    "  ENDANIMGROUP\n"
    "  ANIMGROUP locked\n"
    "    ANIMENTRY l idle\n"
    "      NEXTANIMAUTO locked ALWAYS BETWEEN 0 0.5\n"
    "    ENDANIMENTRY\n"
    "  ENDANIMGROUP\n"
    "  ANIMGROUP vel\n"
    "    ANIMENTRY v idle\n"
    "      VEL 1 2 3 FROM 0.25 TO 0.75\n"
    "      RATECONTROL 2 2.0 MIN 0 MAX 5 X\n"
    "    ENDANIMENTRY\n"
    "  ENDANIMGROUP\n"
    "ENDCHARACTER\n";

enum Group { kIdle, kWalk, kRun, kJump, kHold, kShort, kLoopFrame, kAuto, kLocked, kVel };

class Instances : public InstanceTest {
protected:
    void SetUp() override {
        InstanceTest::SetUp();
        Sounds().clear();
        ASSERT_EQ(Init({CB_TAG_SOUND_PLAY, (CharTagWord)&PlaySound}), 1);
        set_ = LoadSet(kDef, "chars/walker", "Walker",
                       {{"idle.an3", MovingAnim(25)}, {"walk.an3", MovingAnim(25, 100)}, {"one.an3", MovingAnim(1)}});
        ASSERT_NE(set_, nullptr);
        ASSERT_EQ(set_->loadCount, 1);
        ASSERT_EQ(set_->groupCount, 10);
    }
    // A fresh instance playing a group at a frame.
    AnimInstance* At(int group, f32 frame) {
        AnimInstance* in = charbaseCreateInstance(set_);
        EXPECT_NE(in, nullptr);
        if (!in) return nullptr;
        charbaseSetAnim(in, group, CB_ANIM_IMMEDIATE);
        Place(&in->current, frame);
        return in;
    }
    void Place(AnimPlayback* pb, f32 frame) {
        pb->accumulator = pb->frame = frame;
        pb->phase = frame / 25.0f;
    }
    const AnimEntry* EntryNamed(const char* name) const {
        for (int i = 0; i < set_->entryCount; ++i)
            if (std::string(AnimSetName(set_, set_->entries[i].name)) == name) return &set_->entries[i];
        return nullptr;
    }
    AnimSet* set_ = nullptr;
    static constexpr f32 kFrame = 1.0f / 24.0f;
};

}  // namespace

TEST_F(Instances, CreationStartsGroupZeroAndThePoolRunsOut) {
    EXPECT_EQ(charbaseCreateInstance(nullptr), nullptr);
    AnimInstance* in = charbaseCreateInstance(set_);
    ASSERT_NE(in, nullptr);
    EXPECT_EQ(in->current.group, kIdle);
    EXPECT_EQ(in->current.entry, EntryNamed("idle"));
    EXPECT_EQ(in->current.frame, 1.0f);
    EXPECT_EQ(in->incoming.group, -1);
    EXPECT_EQ(in->forcedLod, -1);
    EXPECT_EQ(in->parentLocator, -1);
    EXPECT_FLOAT_EQ(in->boundsCentre[1], 2.0f);
    EXPECT_EQ(in->wideBounds, 0u);
    std::vector<AnimInstance*> all = {in};
    while (AnimInstance* more = charbaseCreateInstance(set_)) all.push_back(more);
    EXPECT_EQ((int)all.size(), charbaseGetInfo().instances);
    for (AnimInstance* i : all) charbaseReleaseInstance(i);
    charbaseReleaseInstance(nullptr);
    EXPECT_EQ(charbaseSetAnim(nullptr, 0, 0), -1);
    // A set whose loads were dropped makes no instance.
    charbaseReleaseAnimSet(set_);
    EXPECT_EQ(charbaseCreateInstance(set_), nullptr);
}

TEST_F(Instances, FramesLoopHoldWrapAndStandStill) {
    struct Case {
        const char* what;
        int group;
        f32 start;
        f32 rate;      // 0: the entry's
        f32 frame;     // after one update of 1/24 s
        s32 loops;
    } cases[] = {
        {"a loop wraps by length - 1 and counts", kIdle, 24.5f, 0, 1.5f, 1},
        {"a held entry stops at its length, loops odd", kHold, 24.5f, 0, 25.0f, 1},
        {"length 1 never advances", kShort, 1.0f, 0, 1.0f, 0},
        {"below 0 rises by length - 1", kIdle, 0.5f, -24.0f, 23.5f, 1},
        {"a loop frame restarts there", kLoopFrame, 24.5f, 0, 10.0f, 1},
        {"a plain step", kIdle, 3.0f, 0, 4.0f, 0},
    };
    for (const Case& c : cases) {
        AnimInstance* in = At(c.group, c.start);
        if (c.rate != 0.0f) in->current.rate = c.rate;
        EXPECT_EQ(charbaseUpdateInstance(in, kFrame), c.group) << c.what;
        EXPECT_NEAR(in->current.frame, c.frame, 1e-4) << c.what;
        EXPECT_EQ(in->current.loops, c.loops) << c.what;
        const f32 L = c.group == kShort ? 1.0f : 25.0f;
        EXPECT_NEAR(in->current.phase, in->current.frame / L, 1e-6) << c.what;
        charbaseReleaseInstance(in);
    }
}

TEST_F(Instances, SoundEventsFireBetweenPhasesAndAcrossAWrap) {
    AnimInstance* in = At(kIdle, 10.0f);  // phase 0.4
    charbaseUpdateInstance(in, 5 * kFrame);  // to 0.6: the event at 0.5
    EXPECT_EQ(Sounds(), (std::vector<s32>{3}));
    Place(&in->current, 23.75f);  // phase 0.95
    charbaseUpdateInstance(in, 4 * kFrame);  // wraps to 3.75, phase 0.15: the event at 0.1
    EXPECT_NEAR(in->current.phase, 0.15f, 1e-5);
    EXPECT_EQ(Sounds(), (std::vector<s32>{3, 5}));
    charbaseUpdateInstance(in, kFrame);
    EXPECT_EQ(Sounds().size(), 2u);
    charbaseReleaseInstance(in);
}

TEST_F(Instances, VelocityFollowsItsWindowAndRateControl) {
    AnimInstance* in = At(kVel, 11.5f);
    in->rateInputs[2] = 10.0f;  // clamped to 5, times 2
    charbaseUpdateInstance(in, kFrame);  // phase 0.5
    EXPECT_FLOAT_EQ(in->velocity[0], 10.0f);
    EXPECT_FLOAT_EQ(in->velocity[1], 2.0f);
    EXPECT_FLOAT_EQ(in->velocity[2], 3.0f);
    EXPECT_NEAR(in->current.frame, 12.5f, 1e-5);  // only X: the frame rate is not scaled
    Place(&in->current, 19.0f);
    charbaseUpdateInstance(in, kFrame);  // phase 0.8: outside FROM 0.25 TO 0.75
    EXPECT_EQ(in->velocity[0], 0.0f);
    EXPECT_EQ(in->velocity[1], 0.0f);
    EXPECT_FLOAT_EQ(in->terrainA, 0.3f);
    EXPECT_FLOAT_EQ(in->terrainB, 1.0f);
    charbaseReleaseInstance(in);
}

TEST_F(Instances, SwitchingFollowsRulesLocksAndPriorities) {
    // The current group again, no restart: nothing changes.
    AnimInstance* in = At(kIdle, 5.0f);
    EXPECT_EQ(charbaseSetAnim(in, kIdle, 0), kIdle);
    EXPECT_EQ(in->current.accumulator, 5.0f);
    EXPECT_EQ(in->incoming.group, -1);
    charbaseReleaseInstance(in);

    // A window BETWEEN 0.5 1.0 with FROM 10: outside it the target starts
    // at 1.0, inside at 10.
    in = At(kIdle, 10.0f);
    EXPECT_EQ(charbaseSetAnim(in, kWalk, 0), kIdle);
    EXPECT_EQ(in->incoming.group, kWalk);
    EXPECT_EQ(in->incoming.frame, 1.0f);
    EXPECT_FLOAT_EQ(in->incoming.blendTime, 0.1f);
    charbaseReleaseInstance(in);
    in = At(kIdle, 15.0f);
    charbaseSetAnim(in, kWalk, 0);
    EXPECT_EQ(in->incoming.frame, 10.0f);
    EXPECT_FLOAT_EQ(in->incoming.phase, 0.4f);
    // Asking for the group being blended to changes nothing.
    in->incoming.accumulator = 12.0f;
    charbaseSetAnim(in, kWalk, 0);
    EXPECT_EQ(in->incoming.accumulator, 12.0f);
    // Turning the blend round at weight 0.3.
    in->blend = 0.3f;
    EXPECT_EQ(charbaseSetAnim(in, kIdle, CB_ANIM_REVERSE_BLEND), kWalk);
    EXPECT_EQ(in->incoming.group, kIdle);
    EXPECT_FLOAT_EQ(in->blend, 0.7f);
    charbaseReleaseInstance(in);

    // The immediate start never consults rules.
    in = At(kIdle, 15.0f);
    EXPECT_EQ(charbaseSetAnim(in, kWalk, CB_ANIM_IMMEDIATE), kWalk);
    EXPECT_EQ(in->current.frame, 1.0f);
    EXPECT_EQ(in->current.loops, 0);
    charbaseReleaseInstance(in);

    // AFTER 2: no match until two wraps; a rule without FROM starts at 0.
    in = At(kIdle, 5.0f);
    in->current.loops = 1;
    charbaseSetAnim(in, kJump, 0);
    EXPECT_EQ(in->incoming.frame, 1.0f);
    in->current.loops = 2;
    charbaseSetAnim(in, kJump, CB_ANIM_RESTART);
    EXPECT_EQ(in->incoming.frame, 0.0f);
    charbaseReleaseInstance(in);

    // Lock position 0.6: refused at 0.4, accepted at 0.6; flags 2 and 1
    // bypass it.
    const struct {
        f32 frame;
        int flags;
        bool accepted;
    } locks[] = {{10.0f, 0, false}, {15.0f, 0, true}, {10.0f, CB_ANIM_IGNORE_LOCKS, true}, {10.0f, CB_ANIM_IMMEDIATE, true}};
    for (const auto& l : locks) {
        in = At(kWalk, l.frame);
        charbaseSetAnim(in, kIdle, l.flags);
        const bool switched = in->incoming.group == kIdle || in->current.group == kIdle;
        EXPECT_EQ(switched, l.accepted) << "frame " << l.frame << " flags " << l.flags;
        charbaseReleaseInstance(in);
    }

    // Blending toward priority 5, a switch to priority 3 is refused unless
    // flag 16; the rule's BLEND 0 then replaces the current playback at
    // once, MATCHCYCLE starting it at the current phase.
    in = At(kIdle, 5.0f);
    charbaseSetAnim(in, kWalk, 0);
    ASSERT_EQ(in->incoming.group, kWalk);
    charbaseSetAnim(in, kRun, 0);
    EXPECT_EQ(in->incoming.group, kWalk);
    EXPECT_EQ(charbaseSetAnim(in, kRun, CB_ANIM_IGNORE_PRIORITY), kRun);
    EXPECT_EQ(in->incoming.group, -1);
    EXPECT_EQ(in->blend, 0.0f);
    EXPECT_FLOAT_EQ(in->current.phase, 0.2f);
    EXPECT_FLOAT_EQ(in->current.frame, 5.0f);
    charbaseReleaseInstance(in);

    // Flag 8 starts at the end.
    in = At(kIdle, 2.0f);
    charbaseSetAnim(in, kHold, CB_ANIM_IMMEDIATE | CB_ANIM_AT_END);
    EXPECT_EQ(in->current.frame, 25.0f);
    EXPECT_EQ(in->current.phase, 1.0f);
    charbaseReleaseInstance(in);

    // An out-of-range group is refused with a warning.
    in = At(kIdle, 2.0f);
    EXPECT_EQ(charbaseSetAnim(in, 400, 0), kIdle);
    EXPECT_EQ(ReportsWith("has no anim group 400"), 1);
    charbaseReleaseInstance(in);
}

TEST_F(Instances, BlendsCompleteAndNegativeBlendTimesWaitOneUpdate) {
    AnimInstance* in = At(kWalk, 20.0f);
    charbaseSetAnim(in, kRun, CB_ANIM_IGNORE_PRIORITY);  // run's own blend-in is -1
    ASSERT_EQ(in->incoming.group, kRun);
    EXPECT_EQ(in->current.group, kWalk);
    charbaseUpdateInstance(in, kFrame);
    EXPECT_EQ(in->current.group, kRun);
    EXPECT_EQ(in->incoming.group, -1);
    EXPECT_EQ(in->blend, 0.0f);
    // A 0.1 s blend takes three updates of 1/24 s and mixes the outputs.
    in->current.accumulator = in->current.frame = 20.0f;
    charbaseSetAnim(in, kIdle, CB_ANIM_IGNORE_LOCKS);
    ASSERT_FLOAT_EQ(in->incoming.blendTime, 0.1f);
    charbaseUpdateInstance(in, kFrame);
    EXPECT_NEAR(in->blend, 0.41666f, 1e-4);
    charbaseUpdateInstance(in, kFrame);
    EXPECT_EQ(in->current.group, kRun);
    charbaseUpdateInstance(in, kFrame);
    EXPECT_EQ(in->current.group, kIdle);
    EXPECT_EQ(in->incoming.group, -1);
    charbaseReleaseInstance(in);
}

TEST_F(Instances, UnpromptedRulesRestartAndAlwaysLocks) {
    // In the window 0.9 .. 1.0 the unprompted rule restarts "auto" with its
    // entry b.
    AnimInstance* in = At(kAuto, 10.0f);
    charbaseUpdateInstance(in, kFrame);
    EXPECT_EQ(in->incoming.group, -1);
    Place(&in->current, 23.0f);
    charbaseUpdateInstance(in, kFrame);
    EXPECT_EQ(in->incoming.group, kAuto);
    EXPECT_EQ(in->incoming.entry, EntryNamed("b"));
    charbaseReleaseInstance(in);
    // ALWAYS holds the group while its rule matches; flag 2 breaks through.
    in = At(kLocked, 5.0f);
    EXPECT_EQ(charbaseSetAnim(in, kIdle, 0), kLocked);
    EXPECT_EQ(in->incoming.group, -1);
    EXPECT_EQ(charbaseSetAnim(in, kIdle, CB_ANIM_IMMEDIATE), kLocked);
    EXPECT_EQ(charbaseSetAnim(in, kIdle, CB_ANIM_IMMEDIATE | CB_ANIM_IGNORE_LOCKS), kIdle);
    charbaseReleaseInstance(in);
}

TEST_F(Instances, DistanceModeAdvancesWithTheDistanceMoved) {
    AnimInstance* in = At(kIdle, 2.0f);
    charbaseUpdateInstance(in, kFrame);  // takes the first position
    in->modeFlags |= CB_MODE_DISTANCE;
    in->matrix.m[12] = 3.0f;
    charbaseUpdateInstance(in, kFrame);  // no frame distance: the time rate
    EXPECT_NEAR(in->current.frame, 4.0f, 1e-5);
    EXPECT_EQ(in->velocity[0], 0.0f);
    // Any request ends distance mode.
    charbaseSetAnim(in, kIdle, 0);
    EXPECT_EQ(in->modeFlags & CB_MODE_DISTANCE, 0u);
    charbaseReleaseInstance(in);
}
