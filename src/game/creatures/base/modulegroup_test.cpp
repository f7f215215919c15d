// Module groups: member walks over slots with holes and the settings pushed
// onto the members.
#include "game/creatures/base/modulegroup.h"

#include <gtest/gtest.h>

#include <cstring>

#include "ai/airun.h"
#include "ai/aiscript.h"
#include "game/creatures/base/creature.h"
#include "game/creatures/base/creature_testkit.h"
#include "game/shell/aihooks.h"
#include "game/shell/shellhooks.h"
#include "vx2api/vxcore/vxerror.h"

namespace {

// Checks the group operations against two creatures placed straight into slots 3 and 7, so that
// the walks have to cross holes before, between and after the members. The first tests push
// settings and scripts through the group and read them back from the creatures themselves. The
// energy test instead takes a creature from the creature test kit and lets AddCreature hand it the
// group's words, then changes the words and applies them again. Its steps build on each other, so
// their order matters.
class ModuleGroupTest : public ::testing::Test {
protected:
    void SetUp() override {
        group = ModuleGroup{};
        // The slots are written directly, without AddCreature, so count stays 0; the walks must
        // find both members all the same.
        group.members[3] = &a;
        group.members[7] = &b;
        a.splineIndex = 4;
        // Also re-arms the one-time warning about a slot outside the group. That flag outlives a
        // single test, and the count of exactly one warning below depends on it being clear.
        ModuleGroupCountersReset();
    }
    ModuleGroup group;
    Creature a, b;
};

TEST_F(ModuleGroupTest, MembersAreCountedOverOccupiedSlots) {
    // Member n is counted over occupied slots, so 0 answers slot 3 and 1 answers slot 7, while
    // GetMemberPointIndex below takes the raw slot number.
    EXPECT_EQ(group.GetMember(0), &a);
    EXPECT_EQ(group.GetMember(1), &b);
    EXPECT_EQ(group.GetMember(2), nullptr);
    EXPECT_EQ(group.GetMember(-1), nullptr);
    EXPECT_EQ(group.GetMemberPointIndex(3), 4);
    // The spline index of b was never set, so an occupied slot can give the same answer as an
    // empty one.
    EXPECT_EQ(group.GetMemberPointIndex(7), CREATURE_SPLINE_POINT_NONE);
    EXPECT_EQ(group.GetMemberPointIndex(0), -1);
    // Static so that the lambda can count without a capture; it is set to 0 separately because a
    // static keeps its value if the test runs again in the same process.
    static int warnings;
    warnings = 0;
    VxReportSetSink([](VxReportKind, const char*) { ++warnings; });
    // One slot too high and one too low: both read as empty, but they share a single warning.
    EXPECT_EQ(group.GetMemberPointIndex(20), -1);
    EXPECT_EQ(group.GetMemberPointIndex(-3), -1);
    VxReportSetSink(nullptr);
    EXPECT_EQ(warnings, 1);
    // One living member is enough for false, and so is a group with no members, which the last
    // line checks.
    EXPECT_FALSE(group.AllDead());
    a.moveModeFlags |= CREATURE_AI_DEAD;
    EXPECT_FALSE(group.AllDead());
    b.moveModeFlags |= CREATURE_AI_DEAD;
    EXPECT_TRUE(group.AllDead());
    EXPECT_FALSE(ModuleGroup{}.AllDead());
}

TEST_F(ModuleGroupTest, SettingsReachEveryMemberAsTheGroupFlagsSay) {
    const f32 distances[4] = {1.0f, 2.0f, 3.0f, 4.0f};
    group.flags = MODULE_GROUP_KEEP_DISTANCES;
    group.ApplySettings(distances, 0x21);
    // 65 is what the creature held before the call: the keep flag guards only the distances, and
    // the form control is written either way.
    EXPECT_EQ(a.missionSettings.transformDistances[0], 65.0f);
    EXPECT_EQ(a.missionSettings.formControl, 0x21);
    group.flags = 0;
    group.ApplySettings(distances, 0x1);
    EXPECT_EQ(b.missionSettings.transformDistances[3], 4.0f);
    a.missionSettings.transformMeter = 2.0f;
    group.EmptyTransformMeter();
    EXPECT_EQ(a.missionSettings.transformMeter, 0.0f);
    group.SetSecondRange(9.0f);
    group.SetRangeOverride(30.0f);
    EXPECT_EQ(b.secondRange, 9.0f);
    EXPECT_EQ(b.rangeOverride, 30.0f);
    EXPECT_TRUE(b.missionMode & CREATURE_MODE_RANGE_OVERRIDE);
    group.SetBehaviourBit(true);
    group.SetModeBit(true);
    EXPECT_TRUE(a.flags2 & CREATURE_BEHAVIOUR_GROUP);
    EXPECT_TRUE(a.missionMode & CREATURE_MODE_COMMANDED);
    group.SetBehaviourBit(false);
    group.SetModeBit(false);
    EXPECT_FALSE(a.flags2 & CREATURE_BEHAVIOUR_GROUP);
    EXPECT_FALSE(a.missionMode & CREATURE_MODE_COMMANDED);

    struct Case {
        u32 flags;
        u32 flags2, extra, ai;  // what every member carries afterwards
    };
    const Case cases[] = {
        {0, 0, CREATURE_EXTRA_GROUP_MARK, 0},
        {MODULE_GROUP_MISSION, CREATURE_MISSION_GROUP, CREATURE_EXTRA_GROUP_MARK, 0},
        {MODULE_GROUP_MISSION | MODULE_GROUP_STEP | MODULE_GROUP_NO_MARK | MODULE_GROUP_AI_BIT,
         CREATURE_MISSION_GROUP | CREATURE_MISSION_STEP, 0, CREATURE_AI_GROUP_BIT},
    };
    // The creatures are not reset between cases, so each case starts from the bits the one before
    // left. The last one therefore shows that the group mark is really taken away, not merely left
    // unset.
    for (const Case& c : cases) {
        group.flags = c.flags;
        group.ApplyMissionBits();
        group.ApplyExtraBit();
        group.ApplyAIBit();
        for (Creature* m : {&a, &b}) {
            EXPECT_EQ(m->flags2 & 0x3, c.flags2) << c.flags;
            EXPECT_EQ(m->extraFlags, c.extra) << c.flags;
            EXPECT_EQ(m->moveModeFlags & CREATURE_AI_GROUP_BIT, c.ai) << c.flags;
        }
    }
    group.flags = 0;
    // The setters only store the word and raise its flag. Starting from 0, the flags must end as
    // exactly these three bits, and no member is touched.
    group.SetEnergy(100);
    group.SetMaxEnergy(0x43480000);  // the words are kept as given
    group.SetEnergyThreshold(5);
    EXPECT_EQ(group.flags, MODULE_GROUP_ENERGY | MODULE_GROUP_MAX_ENERGY | MODULE_GROUP_ENERGY_THRESHOLD);
    EXPECT_EQ(group.maxEnergy, 0x43480000u);
}

TEST_F(ModuleGroupTest, ScriptsStartOverAndTheLimitHasANoneValue) {
    // Both fields start at 0, so the 1s can only come from RefreshAI.
    a.ai.evalExprs = 0;
    a.ai.refEvalExprs = 0;
    group.RefreshAI();
    EXPECT_EQ(a.ai.evalExprs, 1);
    EXPECT_EQ(a.ai.refEvalExprs, 1);
    // Without the AI's level data nor such a script: the record starts empty.
    ShellClearAllHooks();
    // A stale time shows that the record is initialised again even when no script is found to run.
    a.ai.stateTime = 5.0f;
    group.SetScript("NoSuchScript");
    EXPECT_EQ(a.ai.stateTime, 0.0f);
    EXPECT_EQ(a.ai.script, nullptr);

    EXPECT_EQ(g_moduleGroupCreatureLimit, MODULE_GROUP_NO_LIMIT);
    ModuleGroupSetCreatureLimit(6);
    EXPECT_EQ(g_moduleGroupCreatureLimit, 6);
    ModuleGroupSetCreatureLimit(-1);
    EXPECT_EQ(g_moduleGroupCreatureLimit, MODULE_GROUP_NO_LIMIT);
}

// Copies the bits of the float instead of converting its value, which is the form the group's
// energy words are read back in.
u32 Bits(f32 v) {
    u32 w;
    std::memcpy(&w, &v, sizeof w);
    return w;
}

class ModuleGroupEnergyTest : public creaturetest::CreatureTest {};

TEST_F(ModuleGroupEnergyTest, EnergyWordsReachMembersNowAndLater) {
    ModuleGroup g{};
    Creature* a = Make(VuVec(0.0f, 0.0f, 0.0f), 1.0f, 1.0f, 1000.0f);
    // The words are set before AddCreature because a creature is given them only as it joins;
    // setting them later would leave a as it was.
    g.SetMaxEnergy(Bits(800.0f));
    g.SetEnergyThreshold(Bits(100.0f));
    g.SetEnergy(Bits(600.0f));
    ASSERT_TRUE(g.AddCreature(a));
    EXPECT_EQ(a->maxEnergy, 800.0f);
    EXPECT_EQ(a->minEnergy, 100.0f);
    EXPECT_EQ(CreatureGetEnergy(a), 600.0f);
    // Below 1.0 the energy is a share of each member's maximum.
    g.energy = Bits(0.5f);
    // 0.5 is below 1.0, so it is multiplied by the maximum of 800 and gives 400.
    g.ApplyEnergy();
    EXPECT_EQ(CreatureGetEnergy(a), 400.0f);
    g.maxEnergy = Bits(300.0f);
    // The energy of 400 lies above the new maximum of 300 and is lowered with it.
    g.ApplyMaxEnergy();
    EXPECT_EQ(a->maxEnergy, 300.0f);
    EXPECT_EQ(CreatureGetEnergy(a), 300.0f);
    CreatureSetEnergy(a, 50.0f);
    // The floor word still holds 100 from the start of the test, so an energy of 50 is raised to
    // 100.
    g.ApplyMinEnergy();
    EXPECT_EQ(CreatureGetEnergy(a), 100.0f);
    // A word that holds no number is refused and touches nobody.
    g.energy = 0x7fc00000u;
    g.ApplyEnergy();
    EXPECT_EQ(CreatureGetEnergy(a), 100.0f);
    // The collision family reaches the active body.
    g.SetCollisionFamily(3);
    EXPECT_EQ(CreatureGetBody(a)->geom->family, 3);
}

}  // namespace
