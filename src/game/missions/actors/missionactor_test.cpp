// The mission actor: creatures spawn from the spline's place pairs within
// the band of distances, never on an occupied place nor more than the
// pairs allow, wait out the respawn delay after a loss, are despawned when
// they stray and set up as the actor says; the progress counts the whole
// force; guards and patrols; the release removes them and frees the group.
#include "game/missions/actors/missionactor.h"

#include <cstring>
#include <deque>
#include <memory>

#include "chardef/characterdef.h"
#include "chardef/creaturescfg.h"
#include "ai/ailevel.h"
#include "game/creatures/base/modulegroup.h"
#include "game/missions/base/missionmessage.h"
#include "game/missions/modules/missionkeylocation.h"
#include "game/shell/aihooks.h"
#include "game/missions/modules/modules_testkit.h"
#include "game/shell/leveldata_testkit.h"
#include "game/shell/splinefile.h"

namespace {

using namespace moduletest;

constexpr u32 kActor = 0x35e98724;

// The creature manager as far as actors see it: creatures made at a place,
// each removal told to every module, as the manager does.
struct FakeManager {
    std::deque<Creature> pool;
    std::vector<Creature*> live;
    std::vector<std::string> log;
};
FakeManager g_manager;

class ActorTest : public ModuleTestOn<leveltest::LevelDataTest> {
protected:
    void SetUp() override {
        ModuleTestOn<leveltest::LevelDataTest>::SetUp();
        g_manager = FakeManager{};
        ModuleGroupsReset();
        ModuleGroupCountersReset();
        def = CharacterDef{};
        def.name = "Grunt";
        table = CharacterDefTable{};
        table.defs[0] = &def;
        table.count = 1;
        CharacterDefTableSet(&table);
        type = ModCreType{};
        VxStrNCpy(type.species, "Grunt", sizeof type.species);
        type.energyScale = 1.0f;
        ShellCreatureHooks c = g_shellCreature;
        c.spawnCreature = [](s32 character, const VxVec* at, s32 heading, const char* script) -> Creature* {
            if (character != 0 || g_manager.live.size() >= 6) return nullptr;
            Creature* k = &g_manager.pool.emplace_back();
            g_positions[k] = *at;
            g_manager.live.push_back(k);
            g_manager.log.push_back("spawn " + std::to_string((int)at->x) + " " + std::to_string(heading) + " " + script);
            return k;
        };
        c.removeCreature = [](Creature* k) {
            std::erase(g_manager.live, k);
            g_positions.erase(k);
            ModuleManager::BroadcastCreatureRemoved(k);
        };
        c.findNearestCreature = [](const VxVec* p, f32 r2) -> Creature* {
            for (Creature* k : g_manager.live) {
                const VxVec& q = g_positions[k];
                const f32 dx = q.x - p->x, dy = q.y - p->y, dz = q.z - p->z;
                if (dx * dx + dy * dy + dz * dz < r2) return k;
            }
            return nullptr;
        };
        c.energyFraction = [](Creature* k) { return g_energy.count(k) ? g_energy[k] : 1.0f; };
        ShellSetCreatureHooks(&c);
        MissionActorInstall();
    }
    void TearDown() override {
        CharacterDefTableSet(nullptr);
        ModuleGroupsReset();
        ModuleTestOn<leveltest::LevelDataTest>::TearDown();
    }
    // A spawn spline of place pairs along x, each facing +z.
    void Spline(const std::vector<f32>& xs) {
        std::vector<VxVec> points;
        for (f32 x : xs) {
            points.push_back(VxVec{x, 0.0f, 0.0f});
            points.push_back(VxVec{x, 0.0f, 5.0f});
        }
        WriteSplines({{"Spawns", points}});
        u8* cursor = g_heapCursor;
        ASSERT_TRUE(SplineFileLoad(&cursor, g_mainHeapEnd));
    }
    MissionActor* Actor(std::vector<std::string> words) {
        MissionActor* a = Create<MissionActor>(kActor, "Squad", words);
        if (a) a->creatureType = &type;
        return a;
    }
    // Kills a creature: the manager removes it.
    void Kill(Creature* k) { g_shellCreature.removeCreature(k); }

    CharacterDef def;
    CharacterDefTable table;
    ModCreType type;
};

TEST_F(ActorTest, SpawnsInTheBandAtFreePlacesNoMoreThanThePairsAndReleasesThem) {
    // Places at 5, 30, 60 and 200; the band 50..100 (the minimum is half
    // the maximum range when it is not given).
    Spline({5.0f, 30.0f, 60.0f, 200.0f});
    PlacePlayer(0.0f, 0.0f, 0.0f);
    MissionActor* a = Actor({Key("Spline", "Spawns"), Key("Count", "10"), Key("Range", "100")});
    ASSERT_NE(a, nullptr);
    a->actorFlags |= ACTOR_PLACES_IN_ORDER;
    ASSERT_NE(a->group, nullptr);
    EXPECT_EQ(a->minRangeSq, 2500.0f);  // half the maximum range
    EXPECT_EQ(MissionActorGroup(a), a->group);
    Run(2.0f);
    // Only the place at 60 lies in the band; a second creature would stand
    // on the first, so it waits.
    ASSERT_EQ(g_manager.log.size(), 1u);
    EXPECT_EQ(g_manager.log[0], "spawn 60 0 Default");
    EXPECT_EQ(a->spawned, 1);
    EXPECT_EQ(ActorGroupCount(a), 1);
    EXPECT_FLOAT_EQ(a->position.x, 60.0f);

    // A creature that strays beyond the far edge is despawned and counted lost.
    g_positions[a->group->GetMember(0)] = VxVec{150.0f, 0.0f, 0.0f};
    Frames(1);
    EXPECT_EQ(a->lost, 1);
    EXPECT_TRUE(g_manager.live.size() <= 1u);

    // At most as many alive as there are pairs, whatever maxAlive says.
    a->minRangeSq = 0.0f;
    a->maxRangeSq = 1e6f;
    Run(3.0f);
    EXPECT_LE(ActorGroupCount(a), 4);
    EXPECT_GE(ActorGroupCount(a), 3);  // 5, 30, 60 and 200, each free once
    a->Release();
    EXPECT_TRUE(g_manager.live.empty());
    EXPECT_EQ(a->group, nullptr);
    EXPECT_FALSE(a->Live());
    EXPECT_EQ(g_moduleGroupCreatureCount, 0);
    EXPECT_NE(ModuleGroupAlloc(1, 2, nullptr), nullptr);  // the group is free again
}

TEST_F(ActorTest, ProgressCountsTheWholeForceAndTheRespawnDelayFollowsALoss) {
    Spline({20.0f, 40.0f});
    PlacePlayer(0.0f, 0.0f, 0.0f);
    MissionActor* a = Actor({Key("Spline", "Spawns"), Key("Count", "2")});
    a->actorFlags |= ACTOR_PLACES_IN_ORDER;
    a->respawnDelay = 5.0f;
    Frames(2);
    ASSERT_EQ(a->spawned, 1);
    Creature* first = a->group->GetMember(0);
    g_energy[first] = 0.5f;
    Frames(1);
    EXPECT_FLOAT_EQ(a->progress, 1.0f - (0.5f + 2.0f - 1.0f) / 2.0f);  // a quarter destroyed
    EXPECT_FLOAT_EQ(a->weight, 2.0f);

    Run(1.0f);
    Kill(first);
    Run(4.9f);
    EXPECT_EQ(a->spawned, 1);  // held back 5 s from the death
    Run(0.25f);
    EXPECT_EQ(a->spawned, 2);
    Kill(a->group->GetMember(0));
    Frames(1);
    EXPECT_FLOAT_EQ(a->progress, 1.0f);
    EXPECT_TRUE(a->flags & MODULE_DONE);
    EXPECT_EQ(Value(a, {0xf9f09921}), 0.0f);
    EXPECT_EQ(Value(a, {0x3b5dc53e}), 2.0f);
}

// A creature that is dead but still in the group holds the progress back
// as one still to beat, until the manager takes it out.
TEST_F(ActorTest, ADeadCreatureStillInTheGroupIsNotYetBeaten) {
    Spline({20.0f, 40.0f});
    PlacePlayer(0.0f, 0.0f, 0.0f);
    MissionActor* a = Actor({Key("Spline", "Spawns"), Key("Count", "2")});
    a->actorFlags |= ACTOR_PLACES_IN_ORDER;
    a->respawnDelay = 100.0f;  // one at a time
    Frames(2);
    ASSERT_EQ(a->spawned, 1);
    Creature* first = a->group->GetMember(0);
    first->moveModeFlags |= CREATURE_AI_DEAD;
    Frames(1);
    EXPECT_FLOAT_EQ(a->progress, 0.0f);  // (0 alive + 2 - 0 - 0 lost) of 2 left
    Kill(first);
    Frames(1);
    EXPECT_FLOAT_EQ(a->progress, 0.5f);
}

// The spawn message a module sends carries its place; the short form a
// script can write, the literal alone, carries nothing and spawns nothing.
TEST_F(ActorTest, TheSpawnMessageSpawnsOnlyWhenItCarriesItsPlace) {
    PlacePlayer(0.0f, 0.0f, 0.0f);
    MissionActor* a = Actor({});
    ASSERT_NE(a, nullptr);
    // As the pre-pass stores it: five characters and the terminator.
    const std::string literal = Key(MISSION_SPAWN_AT_KEY);
    auto stored = std::make_unique<char[]>(literal.size() + 1);
    std::memcpy(stored.get(), literal.c_str(), literal.size() + 1);
    a->Command(stored.get(), 0, 1);
    EXPECT_EQ(a->spawned, 0);
    EXPECT_TRUE(g_manager.log.empty());
    const MissionSpawnAtMessage message(VxVec{12.0f, 0.0f, 7.0f}, 4096.0f);
    a->Command(message.Text(), 0, 1);
    EXPECT_EQ(a->spawned, 1);
    EXPECT_EQ(g_manager.log, (std::vector<std::string>{"spawn 12 4096 Default"}));
}

TEST_F(ActorTest, CountWithoutEndNeverFinishesAndNewCreaturesTakeTheSettings) {
    Spline({20.0f, 40.0f});
    PlacePlayer(0.0f, 0.0f, 0.0f);
    g_gameState.player->side = 3;
    MissionActor* a = Actor({Key("Spline", "Spawns"), Key("Count", "-1")});
    EXPECT_EQ(a->maxTotal, 0x7FFFFFFF);
    a->actorFlags |= ACTOR_PLACES_IN_ORDER | ACTOR_PLAYER_SIDE | ACTOR_COMMANDED | ACTOR_GUARD | ACTOR_GROUP_BEHAVIOUR;
    a->strength = 2.0f;
    a->aggression = 0.75f;
    a->rangeOverride = 12.0f;
    a->guardPoint = VuVec(1.0f, 2.0f, 3.0f);
    a->creatureWord = 77;
    a->transformDistances[0] = 5.0f;
    Frames(2);
    Creature* c = a->group->GetMember(0);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->side, 3);
    EXPECT_EQ(c->strength, 2.0f);
    EXPECT_EQ(c->aggression, 0.75f);
    EXPECT_EQ(c->rangeOverride, 12.0f);
    EXPECT_EQ(c->missionMode & (CREATURE_MODE_COMMANDED | CREATURE_MODE_RANGE_OVERRIDE | CREATURE_MODE_GUARD),
              CREATURE_MODE_COMMANDED | CREATURE_MODE_RANGE_OVERRIDE | CREATURE_MODE_GUARD);
    EXPECT_EQ(c->guardPoint.z, 3.0f);
    EXPECT_EQ(c->missionWord, 77);
    EXPECT_TRUE(c->flags2 & CREATURE_MISSION_GROUP);
    EXPECT_TRUE(c->flags2 & CREATURE_BEHAVIOUR_GROUP);
    EXPECT_EQ(c->missionSettings.transformDistances[0], 5.0f);
    for (int i = 0; i < 6; ++i) {
        Run(1.0f);
        if (Creature* k = a->group->GetMember(0)) Kill(k);
    }
    EXPECT_LT(a->progress, 1.0f);
    EXPECT_FALSE(a->flags & MODULE_DONE);
}

TEST_F(ActorTest, GuardsAreTheNearestShareAndThePatrolIndexWraps) {
    PlacePlayer(0.0f, 0.0f, 0.0f);
    MissionActor* a = Actor({});
    Creature cs[4];
    const f32 xs[4] = {40.0f, 10.0f, 30.0f, 20.0f};
    for (int i = 0; i < 4; ++i) {
        a->group->AddCreature(&cs[i]);
        g_positions[&cs[i]] = VxVec{xs[i], 0.0f, 0.0f};
    }
    a->guardMin = 1;
    a->guardMax = 3;
    a->maxAlive = 8;
    a->actorFlags |= ACTOR_GUARD;
    a->guardPoint = VuVec(0.0f, 0.0f, 0.0f);
    a->PickGuards();  // 1 + 2 x 0.5 = 2: the two nearest
    EXPECT_FALSE(cs[0].missionMode & CREATURE_MODE_GUARD);
    EXPECT_TRUE(cs[1].missionMode & CREATURE_MODE_GUARD);
    EXPECT_FALSE(cs[2].missionMode & CREATURE_MODE_GUARD);
    EXPECT_TRUE(cs[3].missionMode & CREATURE_MODE_GUARD);
    // A dead member is not alive: 1 + 2 x 3 / 8 cuts to one guard, the nearest.
    cs[0].moveModeFlags |= CREATURE_AI_DEAD;
    a->PickGuards();
    EXPECT_TRUE(cs[1].missionMode & CREATURE_MODE_GUARD);
    EXPECT_FALSE(cs[3].missionMode & CREATURE_MODE_GUARD);
    cs[0].moveModeFlags &= ~CREATURE_AI_DEAD;

    Spline({0.0f, 1.0f, 2.0f});  // 6 points on the patrol spline
    a->patrolSpline = LevelFindSpecialEntry("Spawns");
    ASSERT_NE(a->patrolSpline, nullptr);
    a->guardMin = 0;
    a->patrolIndex = 1;
    a->patrolStopped = 5.0f;
    Frames(1);
    EXPECT_GE(a->patrolIndex, 0);
    EXPECT_LT(a->patrolIndex, 6);
    EXPECT_NE(a->patrolIndex, 1);  // stood still long enough: moved on, wrapped into the spline
}

TEST_F(ActorTest, WithoutAFreeGroupTheActorDoesNothingAndAnswersAsEmpty) {
    for (int i = 0; i < MODULE_GROUPS; ++i) ASSERT_NE(ModuleGroupAlloc(1, 100 + i, nullptr), nullptr);
    Spline({20.0f});
    PlacePlayer(0.0f, 0.0f, 0.0f);
    MissionActor* a = Actor({Key("Spline", "Spawns"), Key("Count", "3")});
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->group, nullptr);
    Run(1.0f);
    EXPECT_TRUE(g_manager.log.empty());
    EXPECT_EQ(Value(a, {0xf9f09921}), 3.0f);
    EXPECT_EQ(ActorGroupCount(a), 0);
    a->Release();
    EXPECT_FALSE(a->Live());
}

TEST_F(ActorTest, TheControllerSpawnsOneAtAZonePointAndStopsTheActor) {
    Spline({20.0f, 40.0f, 60.0f});
    PlacePlayer(0.0f, 0.0f, 0.0f);
    MissionActor* a = Actor({Key("Spline", "Spawns"), Key("Count", "0")});
    g_missionModuleHooks.actorSpawnOne(a, 4);
    Run(0.5f);
    ASSERT_EQ(g_manager.log.size(), 1u);
    EXPECT_EQ(g_manager.log[0].substr(0, 8), "spawn 60");
    g_missionModuleHooks.actorStopSpawning(a);
    EXPECT_EQ(a->maxTotal, 0);
    EXPECT_EQ(a->maxAlive, 0);
}

TEST_F(ActorTest, AStragglerFarFromTheKeyLocationIsPutAtAWaypointOnItsOtherSide) {
    // The camera at the origin looking down +z: everything behind it is out
    // of the activity range.
    struct Keep {
        f32 n = g_gameState.activityNear, f = g_gameState.activityFar;
        ~Keep() {
            g_gameState.activityNear = n;
            g_gameState.activityFar = f;
        }
    } keep;
    g_gameState.activityNear = 0.0f;
    g_gameState.activityFar = 100.0f;
    PlacePlayer(0.0f, 0.0f, 10.0f);
    MissionKeyLocation* key = Create<MissionKeyLocation>(0x035aadc1, "Zone", {Key("Radius", "10")});
    key->mode = KEY_LOCATION_POINT;
    key->keyPoint = VuVec(0.0f, 0.0f, -300.0f);
    // One AI area of three waypoints: one on the far side of the key
    // location, one on the creature's side, one far away.
    static AiNode nodes[3];
    static AiConnection links[2];
    static AiPath path;
    static AiPath* paths[1] = {&path};
    static AiNetwork net;
    static AiLevel level;
    nodes[0] = AiNode{};
    nodes[0].position = VxVec{0.0f, 0.0f, -305.0f};
    nodes[0].radius = 2.0f;
    nodes[1] = AiNode{};
    nodes[1].position = VxVec{0.0f, 0.0f, -295.0f};
    nodes[1].radius = 2.0f;
    nodes[2] = AiNode{};
    nodes[2].position = VxVec{0.0f, 0.0f, -100.0f};
    links[0] = AiConnection{};
    links[0].a = 1;  // same side as the creature: not taken
    links[0].b = 2;
    links[1] = AiConnection{};
    links[1].a = 2;
    links[1].b = 0;
    path = AiPath{};
    path.nodeCount = 3;
    path.connectionCount = 2;
    path.nodes = nodes;
    path.connections = links;
    net = AiNetwork{};
    net.pathCount = 1;
    net.paths = paths;
    level = AiLevel{};
    level.network = &net;
    ShellAiHooks ai = g_shellAi;
    ai.levelData = [] { return &level; };
    ShellSetAiHooks(&ai);
    static VuMtx placed;
    static int teleports = 0;
    teleports = 0;
    ShellCreatureHooks c = g_shellCreature;
    c.teleport = [](Creature*, const VuMtx* m, int) {
        placed = *m;
        ++teleports;
    };
    ShellSetCreatureHooks(&c);

    MissionActor* a = Actor({});
    Creature k;
    a->group->AddCreature(&k);
    g_positions[&k] = VxVec{0.0f, 0.0f, -200.0f};
    a->actorFlags |= ACTOR_KEY_LOCATION;
    Frames(1);
    ASSERT_EQ(teleports, 1);
    EXPECT_EQ(placed.m[14], -305.0f);
    EXPECT_FLOAT_EQ(placed.m[10], -1.0f);  // facing away from the key location
    EXPECT_TRUE(k.moveModeFlags & CREATURE_AI_KEY_LOCATION);

    // Near the key location it stays where it is.
    g_positions[&k] = VxVec{0.0f, 0.0f, -260.0f};
    Frames(MODULE_GROUP_MEMBERS + 1);
    EXPECT_EQ(teleports, 1);
}

}  // namespace
