// The actor's commands and queries by a table: each command's fields, the
// limits and clamps of its value, the words "Off", "null" and "Maximum",
// and the queries about the group and its first creature.
#include <cstring>
#include <deque>
#include <functional>

#include "chardef/characterdef.h"
#include "game/creatures/base/modulegroup.h"
#include "game/missions/actors/missionactor.h"
#include "game/missions/modules/modules_testkit.h"
#include "game/shell/leveldata_testkit.h"
#include "game/shell/levelstate.h"
#include "vx2api/vxmath/vxscalar.h"

namespace {

using namespace moduletest;

// Builds a mission actor through its factory, feeds it command words as creation arguments or as
// messages, and reads back its fields, its group and its query answers. The fixture stands in for
// the shell: creatures live in g_made, while their positions and energy sit in the maps
// g_positions and g_energy that the creature hooks read. A test makes its actor first, then adds
// members to the actor's group, then sends words or asks queries. SetUp empties the creature list
// and the groups, so each test starts with no members.
constexpr u32 kActor = 0x35e98724;
// A deque leaves existing elements where they are when it grows at the end, so the pointers handed
// out by Member stay valid while more creatures are added.
std::deque<Creature> g_made;

class ActorCommandTest : public ModuleTestOn<leveltest::LevelDataTest> {
protected:
    void SetUp() override {
        ModuleTestOn<leveltest::LevelDataTest>::SetUp();
        g_made.clear();
        ModuleGroupsReset();
        ModuleGroupCountersReset();
        // The current hooks are copied and just two are replaced, so the others keep working as
        // the base fixture left them.
        ShellCreatureHooks c = g_shellCreature;
        // A creature without an entry counts as full, 1.0. The count test comes first because
        // indexing the map would insert an entry of 0.
        c.energyFraction = [](Creature* k) { return g_energy.count(k) ? g_energy[k] : 1.0f; };
        // The position is erased before the broadcast, so modules hear of the removal when the
        // creature is already gone from the map.
        c.removeCreature = [](Creature* k) {
            g_positions.erase(k);
            ModuleManager::BroadcastCreatureRemoved(k);
        };
        ShellSetCreatureHooks(&c);
        MissionActorInstall();
        InstallFakeHud();
    }
    void TearDown() override {
        ModuleGroupsReset();
        ModuleTestOn<leveltest::LevelDataTest>::TearDown();
    }
    MissionActor* Actor(std::vector<std::string> words = {}, const char* name = "Squad") {
        return Create<MissionActor>(kActor, name, words);
    }
    // Puts a creature straight into the group without the actor's own spawning, which is why
    // spawned has to be raised by hand; the Health query depends on creatures having been spawned.
    Creature* Member(MissionActor* a, f32 x, f32 z) {
        Creature* k = &g_made.emplace_back();
        g_positions[k] = VxVec{x, 0.0f, z};
        EXPECT_TRUE(a->group->AddCreature(k));
        ++a->spawned;
        return k;
    }
};

TEST_F(ActorCommandTest, CommandsSetTheirFieldsWithTheirLimits) {
    struct Case {
        std::string command;
        std::function<bool(const MissionActor*)> holds;
        const char* what;
    };
    // The clamps stop at the ends of a signed byte and of an unsigned 16-bit number: 300 gives
    // 127, -500 gives -128 and 70000 gives 65535. The vehicle form row masks with 0xA0 and so
    // allows other bits, while the row after it compares both form fields exactly.
    const Case cases[] = {
        {Key(0x44f2e307, "300"), [](auto* a) { return a->guardMin == 127; }, "guardMin clamps high"},
        {Key(0x44f22315, "-500"), [](auto* a) { return a->guardMax == -128; }, "guardMax clamps low"},
        {Key(0x3cbb909e, "-1"), [](auto* a) { return a->maxAlive == MISSION_ACTOR_NO_LIMIT; }, "-1 is no limit"},
        {Key("Count", "-1"), [](auto* a) { return a->maxTotal == MISSION_ACTOR_NO_LIMIT; }, "Count -1"},
        {Key(0x1c66867b, "70000"), [](auto* a) { return a->creatureWord == 65535u; }, "creature word clamps"},
        {Key(0xd74e4740), [](auto* a) { return (a->formControl & 0xA0) == 0xA0; }, "force vehicle form"},
        {Key(0xb8b236c7), [](auto* a) { return a->formControl == 0x5 && a->formControl2 == 0x2; }, "meter 2"},
        {Key("Aggression", "0.75"), [](auto* a) { return a->aggression == 0.75f; }, "aggression"},
        {Key(0xb538d092, "4"), [](auto* a) { return a->respawnDelay == 4.0f; }, "respawn delay"},
        {Key(0xd4aba009), [](auto* a) { return (a->actorFlags & ACTOR_SPAWN_OFF) != 0; }, "spawning off"},
        {Key(0xeff3e2b4), [](auto* a) { return a->mode == 1; }, "mode 1"},
        {Key(0x035aadc1), [](auto* a) { return (a->actorFlags & ACTOR_KEY_LOCATION) != 0; }, "key location"},
        {Key("Boss"), [](auto* a) { return (a->actorFlags & ACTOR_BAR_STATE) >> ACTOR_BAR_STATE_SHIFT == 1; }, "boss bar"},
        {Key(0xc86e440a), [](auto* a) { return (a->flags & MODULE_RELEASE_WHEN_FINISHED) != 0; }, "release when done"},
        {Key(0x27be0b75, "NULL"), [](auto* a) { return !a->patrolSpline && (a->actorFlags & ACTOR_PATROL_CLEARED); }, "no patrol"},
    };
    // Each row gets a fresh actor, so a flag left by one command can neither satisfy nor spoil the
    // next row.
    for (const Case& c : cases) {
        MissionActor* a = Actor({c.command});
        ASSERT_NE(a, nullptr);
        EXPECT_TRUE(c.holds(a)) << c.what;
        a->Release();
    }
    // "Off" clears the key location flag again; the same word by message.
    MissionActor* a = Actor({Key(0x035aadc1)});
    // The flag was set by the creation argument, so only this message can have cleared it. The
    // lower-case word shows that case doesn't matter.
    Send(a, {Key(0x035aadc1, "off")});
    EXPECT_EQ(a->actorFlags & ACTOR_KEY_LOCATION, 0u);
}

// The creature word is the actor's for creatures to come and, through the
// group's vocabulary, every member's now.
TEST_F(ActorCommandTest, TheCreatureWordReachesEveryMember) {
    MissionActor* a = Actor();
    Creature* one = Member(a, 0.0f, 0.0f);
    Creature* two = Member(a, 5.0f, 0.0f);
    // Both creatures joined before the message, so the word must be pushed to them and can't have
    // come from joining.
    Send(a, {Key(0x1c66867b, "42")});
    EXPECT_EQ(a->creatureWord, 42u);
    EXPECT_EQ(one->missionWord, 42);
    EXPECT_EQ(two->missionWord, 42);
}

TEST_F(ActorCommandTest, FollowModuleOffAndUnknownNamesAndTheEnergyWords) {
    // The follow command looks its module up by name, so the leader has to exist before the
    // follower is created.
    MissionActor* leader = Actor({}, "Leader");
    MissionActor* a = Actor({Key(0xbc0455dd, Key("Leader"))});
    EXPECT_EQ(a->followModule, leader);
    EXPECT_TRUE(a->actorFlags & ACTOR_FOLLOW_MODULE);
    Send(a, {Key(0xbc0455dd, Key("Nobody"))});  // finds nothing: unchanged
    EXPECT_EQ(a->followModule, leader);
    EXPECT_TRUE(a->actorFlags & ACTOR_FOLLOW_MODULE);
    // Off drops the flag but keeps the pointer, so the flag and not followModule tells whether the
    // actor follows.
    Send(a, {Key(0xbc0455dd, "Off")});
    EXPECT_EQ(a->followModule, leader);
    EXPECT_FALSE(a->actorFlags & ACTOR_FOLLOW_MODULE);

    // "Maximum" on an empty group changes nothing; a number is kept for later.
    Send(a, {Key("Health", Key("Maximum"))});
    // Checked before the number is sent, because 0.5 sets this same flag.
    EXPECT_FALSE(a->group->flags & MODULE_GROUP_ENERGY);
    Send(a, {Key("Health", "0.5")});
    EXPECT_TRUE(a->group->flags & MODULE_GROUP_ENERGY);
    f32 e;
    // The field holds the bits of a float, so they are copied out rather than converted.
    std::memcpy(&e, &a->group->energy, sizeof e);
    EXPECT_FLOAT_EQ(e, 0.5f);
}

TEST_F(ActorCommandTest, QueriesAboutTheGroupAndItsFirstCreature) {
    MissionActor* a = Actor({Key("Count", "-1")});
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(Value(a, {NameHash("PlayerRange")}), VX_FLT_MAX);  // no creature
    EXPECT_FLOAT_EQ(Value(a, {NameHash("Health")}), 1.0f);     // nothing spawned yet
    EXPECT_FLOAT_EQ(Value(a, {NameHash("TransformMeter")}), 0.0f);
    Creature* first = Member(a, 30.0f, 40.0f);
    Member(a, 300.0f, 0.0f);
    Frames(1);
    PlacePlayer(0.0f, 0.0f, 0.0f);
    // The first creature stands at (30, 40) from the player at the origin: the root of 900 + 1600
    // is 50. The second, 300 away, has no effect.
    EXPECT_FLOAT_EQ(Value(a, {NameHash("PlayerRange")}), 50.0f);
    g_energy[first] = 0.5f;
    // The average over both creatures: (0.5 + 1.0) / 2 = 0.75, the second being full because it
    // has no entry in g_energy.
    EXPECT_FLOAT_EQ(Value(a, {NameHash("Health")}), 0.75f);
    EXPECT_GT(Value(a, {0xf9f09921}), 1e9f);  // Count -1: never down to 0
    first->missionSettings.transformMeter = 2.0f;
    first->missionSettings.transformMeterFull = 0.0f;
    // A full mark of 0 must answer 0 and not divide; with 8 the answer is 2 / 8 = 0.25.
    EXPECT_FLOAT_EQ(Value(a, {NameHash("TransformMeter")}), 0.0f);
    first->missionSettings.transformMeterFull = 8.0f;
    EXPECT_FLOAT_EQ(Value(a, {NameHash("TransformMeter")}), 0.25f);
    Send(a, {Key(0x874ce2c5)});  // the energy mark
    // The mark has to be sent before this drop, while the creature still stands at 0.5.
    g_energy[first] = 0.25f;
    EXPECT_FLOAT_EQ(Value(a, {0xfdf60796}), 0.25f);
    Send(a, {Key("BeenHitHard", "259")});
    // The value keeps its low byte only: 259 - 256 = 3.
    EXPECT_FLOAT_EQ(Value(a, {NameHash("BeenHitHard")}), 3.0f);
    EXPECT_FLOAT_EQ(first->missionSettings.transformMeter, 0.0f);
    EXPECT_FLOAT_EQ(Value(a, {0xce95b6b9}), 0.0f);
    Send(a, {Key(0x7d3d8af5)});  // every creature removed, spawning off
    EXPECT_EQ(a->group->count, 0);
    EXPECT_TRUE(a->actorFlags & ACTOR_SPAWN_OFF);
    // The same query answered 0 while the group had members; now the group is empty and spawning
    // is off.
    EXPECT_FLOAT_EQ(Value(a, {0xce95b6b9}), 1.0f);
    EXPECT_FLOAT_EQ(Value(a, {MISSION_QUERY_DONE}), 0.0f);  // the base module's answer
}

TEST_F(ActorCommandTest, TheLastHitAndAlertQueriesHoldForASecond) {
    MissionActor* a = Actor();
    EXPECT_FLOAT_EQ(Value(a, {0x3c3f0ea5}), 0.0f);  // no creature
    Creature* first = Member(a, 0.0f, 0.0f);
    g_levelState.levelTime = 10.0f;
    EXPECT_FLOAT_EQ(Value(a, {0x3c3f0ea5}), 0.0f);  // never hit
    // With the clock at 10.0, a hit at 9.5 is half a second old and counts, one at 9.0 is exactly
    // a second old and no longer does, and one at 10.0 counts at age 0. The alert time follows the
    // same rule: 9.999 counts, 8.0 and 0.0 don't.
    struct Case {
        f32 hit, alert, hitAnswer, alertAnswer;
    } cases[] = {{9.5f, 9.999f, 1.0f, 1.0f}, {9.0f, 8.0f, 0.0f, 0.0f}, {10.0f, 0.0f, 1.0f, 0.0f}};
    for (const Case& c : cases) {
        first->lastHitClock = c.hit;
        first->targetTime = c.alert;
        EXPECT_FLOAT_EQ(Value(a, {0x3c3f0ea5}), c.hitAnswer) << c.hit;
        EXPECT_FLOAT_EQ(Value(a, {0x4ab951ce}), c.alertAnswer) << c.alert;
    }
    // The level clock is a global, so it is put back for the tests that follow.
    g_levelState.levelTime = 0.0f;
}

TEST_F(ActorCommandTest, TypeWhileABarIsShownPutsTheTypesHeadOnIt) {
    MissionActor* a = Actor({Key("Type", "Nobody")});
    EXPECT_EQ(a->actorFlags & (ACTOR_BAR_STATE | ACTOR_BAR_PENDING), 0u);  // no bar: none shown
    // The bar must be up before the type changes, since the type alone showed none above.
    Send(a, {Key("Boss")});
    char name[16] = "Destruction";
    Send(a, {Key("Type", name)});
    EXPECT_EQ((a->actorFlags & ACTOR_BAR_STATE) >> ACTOR_BAR_STATE_SHIFT, 13u);
    EXPECT_TRUE(a->actorFlags & ACTOR_BAR_PENDING);
    EXPECT_FLOAT_EQ(a->barDelay, 1.0f);
    // Runs out the one-second barDelay, after which the head is on the bar and the state has moved
    // from 13 to 14.
    Run(1.0f);
    EXPECT_EQ(g_fakeHud.allyCharacter[1], 13);  // the bar shows that head
    EXPECT_EQ((a->actorFlags & ACTOR_BAR_STATE) >> ACTOR_BAR_STATE_SHIFT, 14u);
}

}  // namespace
