// The mission controller: its commands and queries, the arena ring, zones
// and spawn zones over a level's files, teleports, movies, shields, parts
// resets and the end sequences.
#include "game/missions/modules/missiongeneral.h"

#include <algorithm>
#include <cstdarg>

#include "ai/aiscript.h"
#include "game/missions/missionsinstall.h"
#include "game/missions/modules/modules_testkit.h"
#include "game/shell/missionshooks.h"
#include "game/shell/enginehooks.h"
#include "game/shell/fxhooks.h"
#include "game/shell/leveldata_testkit.h"
#include "game/shell/leveldef.h"
#include "game/shell/levelrecord.h"
#include "game/shell/placements.h"
#include "game/shell/splinefile.h"
#include "game/shell/triggers.h"
#include "game/shell/worldhooks.h"
#include "gameapi/particle/vxparticle.h"
#include "gameapi/particle/vxparticlemem.h"

namespace {

using namespace moduletest;

constexpr u32 kGeneral = 0xf3a62acd;
constexpr u32 kCreatureActor = 0x35e98724;

struct Calls {
    std::vector<std::string> log;
    VuMtx placed;
    int movies = 0;
};
Calls g_calls;

int MoviePlay(u32, ...) {
    ++g_calls.movies;
    return 1;
}

class GeneralTest : public ModuleTestOn<leveltest::LevelDataTest> {
protected:
    void SetUp() override {
        ModuleTestOn<leveltest::LevelDataTest>::SetUp();
        g_calls = Calls{};
        level = LevelRecord{};
        level.name = "Plaza";
        g_currentLevel = &level;
        for (u8& s : VxParticleSwitches) s = 0;
        ShellCreatureHooks c = g_shellCreature;
        c.placeInForm = [](Creature*, const VuMtx* m, int vehicle) {
            g_calls.placed = *m;
            g_calls.log.push_back(vehicle ? "place vehicle" : "place robot");
        };
        c.holdEnergy = [](Creature* k, f32 e) { g_energy[k] = e; };
        c.dropAllHeld = [] { g_calls.log.push_back("drop all"); };
        ShellSetCreatureHooks(&c);
    }
    void TearDown() override {
        g_currentLevel = nullptr;
        ModuleTestOn<leveltest::LevelDataTest>::TearDown();
    }

    MissionGeneral* General(std::vector<std::string> words = {}) {
        return Create<MissionGeneral>(kGeneral, "Boss", words);
    }
    // A word of the controller's vocabulary given by hash, with its value.
    bool Say(MissionGeneral* g, u32 hash, const std::string& value = "") {
        const std::string word = Key(hash, value);
        return g->MissionGeneralCommand(word.c_str(), hash);
    }

    // The level's point lists, trigger volumes and placements.
    void LoadSplines(const std::vector<SplineWriterEntry>& s) {
        WriteSplines(s);
        u8* cursor = g_heapCursor;
        ASSERT_TRUE(SplineFileLoad(&cursor, g_mainHeapEnd));
        heap = g_heapCursor = cursor;  // they stay while the test allocates
    }
    struct Sphere {
        const char* tag;
        f32 x, y, z, radius;
    };
    void LoadSpheres(const std::vector<Sphere>& spheres) {
        IniTextWriter w;
        w.Begin("Triggers");
        for (const Sphere& s : spheres)
            w.Begin("Trigger").Value("TagString", s.tag).Value("Type", 1.0f).Value("PosX", s.x).Value("PosY", s.y)
                .Value("PosZ", s.z).Value("Radius", s.radius).Value("ActivatorCount", 1.0f).End();
        w.End();
        WriteIni("Triggers", w);
        u8* cursor = heap ? heap : g_heapCursor;
        TriggersLoad(&cursor, g_mainHeapEnd);
        heap = g_heapCursor = cursor;
    }

    LevelRecord level;
    u8* heap = nullptr;
};

TEST_F(GeneralTest, CountersBitsAndWhatTheQueriesAnswer) {
    MissionGeneral* g = General();
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(MissionGeneralCurrent(), g);
    struct Step {
        u32 command;
        const char* value;
        u32 query;
        f32 answer;
    };
    const Step steps[] = {
        {0xff2d79c8, "7", 0x3b5dc53e, 7.0f},    {0xff2c88b4, "", 0xff2c553c, 8.0f},
        {0x021cee85, "-2", 0x3232238d, -2.0f},  {0xec7078d9, "", 0x693b13d1, -1.0f},
        {0xcd898de8, "12abc", 0x3248b55a, 12.0f}, {0xb7dd183c, "", 0x34a7b334, 13.0f},
        {0x37cd77b7, "-3", 0x6b190294, 1.0f},    {0x37cd77b7, "3.9", 0x6b190297, 1.0f},
        {0xb6f1bc1c, "0", 0x6b190294, 0.0f},    {0xbdc8f2ff, "", 0x3b5dc53e, 0.0f},
    };
    for (const Step& s : steps) {
        EXPECT_TRUE(Say(g, s.command, s.value)) << std::hex << s.command;
        EXPECT_EQ(Value(g, {s.query}), s.answer) << std::hex << s.command;
    }
    EXPECT_TRUE(Say(g, 0x37cd77b7, "40"));
    EXPECT_EQ(g->missionBits & 0x80000000u, 0x80000000u);
    EXPECT_TRUE(Say(g, 0xb6f6976f));
    EXPECT_EQ(g->missionBits, 0u);
    // The end words are taken and change nothing; an unknown word goes on.
    const MissionGeneral before = *g;
    EXPECT_TRUE(g->MissionGeneralCommand(Key("ENDLEVEL").c_str(), NameHash("ENDLEVEL")));
    EXPECT_EQ(std::memcmp(&before.zones, &g->zones, sizeof g->zones), 0);
    EXPECT_FALSE(Say(g, 0x12345678));
    // A value command by hash alone does nothing.
    EXPECT_TRUE(g->MissionGeneralCommand(nullptr, 0xff2d79c8));
    EXPECT_EQ(g->counters[0], 0);
    // Only the first hash of a query is the controller's; the rest is the base's.
    EXPECT_EQ(Value(g, {0x12345678, 0x3b5dc53e}), g->value);
    Run(2.0f);
    EXPECT_FLOAT_EQ(Value(g, {0x84f7426c}), 2.0f);
    g_levelState.paused = 1;
    Run(1.0f);
    g_levelState.paused = 0;
    EXPECT_FLOAT_EQ(Value(g, {0x84f7426c}), 2.0f);
    Say(g, 0xee418cf3);
    EXPECT_EQ(Value(g, {0x84f7426c}), 0.0f);
    // The arguments the controller is created with are the same words; the
    // fade time has its own key.
    MissionGeneral* other = Create<MissionGeneral>(kGeneral, "Other", {Key("Time", "2.5"), Key(0xff2d79c8, "4")});
    EXPECT_FLOAT_EQ(other->fadeTime, 2.5f);
    EXPECT_EQ(other->counters[0], 4);
}

TEST_F(GeneralTest, TheArenaRingCountsTheTimeOutsideAndKeepsItsActorsIn) {
    LoadSplines({{"Arena", {{-10, 0, 0}, {10, 0, 0}}}});
    MissionGeneral* g = General();
    ActorsOver(kCreatureActor);
    MissionModuleClass stand{kCreatureActor, "MissionModule", MissionModuleConstructIn<MissionModule>};
    Create<MissionModule>(kCreatureActor, "Fighters");
    EXPECT_TRUE(Say(g, 0x5e52ffda, "Arena"));
    EXPECT_FLOAT_EQ(g->ring.radius, 10.0f);
    EXPECT_TRUE(Say(g, 0xf5b34624, Key("Fighters")));
    EXPECT_EQ(g->ringActors[0], NameHash("Fighters"));
    EXPECT_EQ(g->zoneRadarMode, 0u);

    // Members at 0.3, 0.9, 0.95, 1.0 and 1.1 of the radius.
    Creature m[5];
    const f32 at[5] = {3.0f, 9.0f, 9.5f, 10.0f, 11.0f};
    AiScript patrol{};
    char patrolName[] = "Patrol";
    patrol.name = patrolName;
    for (int i = 0; i < 5; ++i) {
        g_group.members[i] = &m[i];
        g_positions[&m[i]] = VxVec{0.0f, 0.0f, at[i]};
        g_energy[&m[i]] = 100.0f;
        m[i].ai.script = &patrol;
    }
    PlacePlayer(0.0f, 0.0f, 0.0f);
    Frames(1);
    EXPECT_NE(m[0].ai.script, &patrol);  // near the centre: back to fighting
    EXPECT_EQ(m[1].ai.script, &patrol);  // exactly 0.9 r: left alone
    EXPECT_NE(m[2].ai.script, &patrol);  // near the wall: running home
    EXPECT_EQ(g_energy[&m[3]], 32000.0f);  // on the wall: held in
    EXPECT_EQ(g_energy[&m[4]], 0.0f);      // beyond it: out
    EXPECT_EQ(g_states[&m[4]], 16);

    // The player outside: the time outside adds up and reads 1.0 from 3 s on.
    PlacePlayer(0.0f, 0.0f, 12.0f);
    Run(2.0f);
    EXPECT_FLOAT_EQ(g->outsideTime, 2.0f);
    EXPECT_EQ(Value(g, {0xaf32f6d1}), 0.0f);
    Run(1.0f);
    EXPECT_EQ(Value(g, {0xaf32f6d1}), 1.0f);
    PlacePlayer(0.0f, 0.0f, 5.0f);
    Frames(1);
    EXPECT_EQ(g->outsideTime, 0.0f);

    // The full reset leaves a ring of radius 1.0, which does nothing.
    EXPECT_TRUE(Say(g, 0x60a655a7));
    EXPECT_FALSE(g->RingActive());
    EXPECT_EQ(g->ringActors[0], 0u);
    EXPECT_EQ(g->resetParts, 0xffffffffu);
    g_energy[&m[4]] = 100.0f;
    PlacePlayer(0.0f, 0.0f, 50.0f);
    Frames(2);
    EXPECT_EQ(g->outsideTime, 0.0f);
    EXPECT_EQ(g->resetParts, 0u);  // the reset ran at the next frame
    EXPECT_TRUE(g->flags & MODULE_FINISHED);
}

TEST_F(GeneralTest, ZonesFromPointListsAndTheRadarOutsideThem) {
    LoadSplines({{"North", {{0, 0, 40}, {6, 0, 48}}}, {"South", {{0, 0, -40}, {0, 0, -30}}}});
    MissionGeneral* g = General();
    for (int i = 0; i < 7; ++i) Say(g, 0x9f3613f1, i % 2 ? "South" : "North");
    EXPECT_EQ(g->ZoneCount(), 5);  // at most five
    EXPECT_FLOAT_EQ(g->zones[0].radius, 5.0f);
    EXPECT_FLOAT_EQ(g->zones[1].z, -35.0f);
    Say(g, 0x7625c78f, "South");
    EXPECT_FLOAT_EQ(g->zones[1].radius, 8.0f);
    EXPECT_GT(g->zonePulse[1], 0.0f);
    EXPECT_EQ(g->zonePulse[3], 0.0f);  // only the first zone at that centre grows
    InstallFakeHud();
    Say(g, 0xe6768afb, "1");
    PlacePlayer(0.0f, 0.0f, 0.0f);
    Frames(1);
    EXPECT_TRUE(g->state & GENERAL_RADAR_FORCED);
    EXPECT_EQ(g_fakeHud.radar, 1);
    // The growing zone's radar circle.
    EXPECT_NE(std::find(g_fakeHud.blips.begin(), g_fakeHud.blips.end(), "13 ff414141"), g_fakeHud.blips.end());
    PlacePlayer(1.0f, 0.0f, 44.0f);
    Frames(1);
    EXPECT_FALSE(g->state & GENERAL_RADAR_FORCED);
    EXPECT_EQ(g_fakeHud.radar, 0);
    Say(g, 0x352a3a13);
    Frames(1);
    EXPECT_TRUE(g->state & GENERAL_RADAR_FORCED);  // with no zones the player is outside them all
    Say(g, 0xe6768afb, "0");
    Frames(1);
    EXPECT_FALSE(g->state & GENERAL_RADAR_FORCED);
}

TEST_F(GeneralTest, SpawnZonesAreTheUnbrokenRunAndSpawnWhileThePlayerStaysIn) {
    LoadSpheres({{"Yard_1_MIN", 0, 0, 0, 5},  {"Yard_1_MAX", 0, 0, 0, 20},
                 {"Yard_2_MIN", 100, 0, 0, 5}, {"Yard_2_MAX", 100, 0, 0, 20},
                 {"Yard_4_MIN", 300, 0, 0, 5}, {"Yard_4_MAX", 300, 0, 0, 20}});
    MissionGeneral* g = General();
    Say(g, 0x2bea69c6, "Yard");
    EXPECT_EQ(g->spawnZoneCount, 2);
    ActorsOver(0x4bcd45b0);
    MissionModuleClass stand{0x4bcd45b0, "MissionModule", MissionModuleConstructIn<MissionModule>};
    Create<MissionModule>(0x4bcd45b0, "Drones");
    Say(g, 0x53ce9272, Key("Drones"));
    PlacePlayer(100.0f, 0.0f, 2.0f);
    Run(4.5f);  // the re-arm time is at most four seconds
    EXPECT_EQ(g_actorCalls, (std::vector<std::string>{"spawn 2"}));
    EXPECT_EQ(g->activeZone, 1);
    PlacePlayer(100.0f, 0.0f, 30.0f);
    Frames(1);
    EXPECT_EQ(g_actorCalls.back(), "stop");
    EXPECT_EQ(g->activeZone, -1);
    // Spawning switched off: nothing more.
    Say(g, 0x48cb86dd);
    PlacePlayer(0.0f, 0.0f, 0.0f);
    Run(5.0f);
    EXPECT_EQ(g_actorCalls.size(), 2u);
}

TEST_F(GeneralTest, TeleportsPlaceThePlayerAndFinishTheController) {
    IniTextWriter w;
    w.Begin("Placements")
        .Begin("Placement").Value("TagString", "Pad").Value("PosX", 300.0f).Value("PosZ", 100.0f).End()  // tenths of a metre
        .End();
    WriteIni("Placements", w);
    u8* cursor = g_heapCursor;
    PlacementsLoad(&cursor, g_mainHeapEnd);
    MissionGeneral* g = General();
    Say(g, 0x78cdcee2, Key("Pad"));
    Frames(1);
    EXPECT_TRUE(g_calls.log.empty());  // no player: it waits
    PlacePlayer(0.0f, 0.0f, 0.0f);
    Frames(1);
    EXPECT_EQ(g_calls.log, (std::vector<std::string>{"place robot"}));
    EXPECT_FLOAT_EQ(g_calls.placed.m[12], 30.0f);
    EXPECT_FLOAT_EQ(g_calls.placed.m[14], 10.0f);
    EXPECT_TRUE(g->flags & MODULE_FINISHED);
    EXPECT_EQ(g->state & GENERAL_TELEPORTS, 0u);
    // In the player's form, unless the character has none to drive.
    Say(g, 0xe477177f, Key("Pad"));
    Frames(1);
    EXPECT_EQ(g_calls.log.back(), "place vehicle");
    ShellCreatureHooks c = g_shellCreature;
    c.characterKind = [](Creature*) { return 12; };
    ShellSetCreatureHooks(&c);
    Say(g, 0xe477177f, Key("Pad"));
    Frames(1);
    EXPECT_EQ(g_calls.log.back(), "place robot");
}

TEST_F(GeneralTest, AMovieWaitsForTheDarkPlaysAndHandsBack) {
    ShellEngineHooks e{};
    e.moviePlay = MoviePlay;
    ShellSetEngineHooks(&e);
    g_levelFmvTable.entries[0].hash = NameHash("Intro");
    std::strcpy(g_levelFmvTable.entries[0].path, "movies\\intro.bik");
    MissionGeneral* g = General();
    EXPECT_TRUE(Say(g, 0x2706b8de, Key("Intro")));
    EXPECT_EQ(g->movieState, (u32)GENERAL_MOVIE_REQUESTED);
    EXPECT_EQ(g_levelState.inputBlockCount, 1);
    // A second request while one is pending raises the counter, keeps the movie.
    EXPECT_TRUE(Say(g, 0x2706b8de, Key("Other")));
    EXPECT_EQ(g_levelState.inputBlockCount, 2);
    EXPECT_EQ(g->movieHash, NameHash("Intro"));
    EXPECT_TRUE(g_gameState.missionWord & 0x2);
    EXPECT_TRUE(g_gameState.flags & 0x20000);
    Run(0.5f);
    EXPECT_EQ(g_calls.movies, 0);  // the screen darkens first
    Run(0.6f);
    EXPECT_EQ(g_calls.movies, 1);
    EXPECT_EQ(g->movieState, (u32)GENERAL_MOVIE_PLAYED);
    EXPECT_EQ(g->movieHash, 0u);
    Run(0.5f);
    EXPECT_EQ(g->movieState, (u32)GENERAL_MOVIE_FINISHED);
    EXPECT_EQ(Value(g, {0xc558d648}), 1.0f);
    EXPECT_FALSE(g_gameState.missionWord & 0x2);
    EXPECT_FALSE(g_gameState.flags & 0x20000);
    EXPECT_EQ(g_levelState.inputBlockCount, 1);  // lowered half a second after the movie
    EXPECT_EQ(g_movieFadeInAfter, 0);
    Run(1.0f);
    EXPECT_EQ(g->darken, 0.0f);
    std::memset(&g_levelFmvTable, 0, sizeof g_levelFmvTable);
}

TEST_F(GeneralTest, ShieldsCollectedBeforeAreGoneAndOthersAreTakenWithinReach) {
    LoadSplines({{"Shields", {{0, 0, 0}, {20, 0, 0}, {40, 0, 0}, {60, 0, 0}, {80, 0, 0}}}});
    level.progressBits = 0x4;  // the third one, on an earlier visit
    // The robot reaches with its own radius field; the active body's radius
    // (a vehicle's) is another and reaches only in vehicle form.
    static bool s_vehicle;
    s_vehicle = false;
    player.body.radius = 1.0f;
    ShellCreatureHooks c = g_shellCreature;
    c.radius = [](Creature*) { return 5.0f; };
    c.height = [](Creature*) { return 3.5f; };
    c.flagWord = [](Creature*) { return s_vehicle ? CREATURE_VEHICLE_FORM : 0u; };
    ShellSetCreatureHooks(&c);
    ShellWorldHooks w{};
    w.sfxPlay = [](s32 id, f32) { g_calls.log.push_back("sound " + std::to_string(id)); };
    ShellSetWorldHooks(&w);
    MissionGeneral* g = General();
    EXPECT_EQ(g->shields[2].phase, 4);
    EXPECT_EQ(g_gameState.shieldCount, 1);
    // Squared distance exactly radius squared + 9: 3 across, and the 3.5 up
    // over a height of 3.5.
    PlacePlayer(23.0f, 0.0f, 0.0f);
    Frames(1);
    EXPECT_TRUE(level.progressBits & 0x2);
    EXPECT_EQ(g_gameState.shieldCount, 2);
    EXPECT_EQ(g_calls.log, (std::vector<std::string>{"sound 211"}));
    // It flies to the camera in phases and is gone after 0.7 + 1.2 + 0.4 s.
    Run(0.1f);
    EXPECT_EQ(g->shields[1].phase, 1);
    Run(2.4f);
    EXPECT_EQ(g->shields[1].phase, 4);
    PlacePlayer(60.0f, 0.0f, 4.0f);  // out of the robot's reach
    Frames(1);
    EXPECT_EQ(g_gameState.shieldCount, 2);
    // In vehicle form the body's radius 5 and the height unscaled: 4 across
    // and 3.5 up lie within 25 + 9.
    s_vehicle = true;
    Frames(1);
    EXPECT_EQ(g_gameState.shieldCount, 3);
    EXPECT_TRUE(level.progressBits & 0x8);
}

TEST_F(GeneralTest, SwitchTimersPartsResetsAndTheGabiStagingRecord) {
    MissionGeneral* g = General();
    EXPECT_TRUE(Say(g, 0x43993b21, "5"));
    for (const GeneralSwitchTimer& t : g->switchTimers) EXPECT_EQ(t.sw, 5);
    Frames(1);
    EXPECT_EQ(VxParticleSwitches[5], 1);
    Run(3.0f);
    EXPECT_EQ(VxParticleSwitches[5], 0);
    Frames(1);
    EXPECT_EQ(g->switchTimers[0].sw, -1);
    EXPECT_TRUE(Say(g, 0xd7bb5b7a, "200"));  // outside the table: not written
    EXPECT_TRUE(g->state & GENERAL_ZONE_SPAWN_OFF);
    EXPECT_TRUE(Say(g, 0xd7bb5b7a, "9"));
    EXPECT_EQ(VxParticleSwitches[9], 2);

    // A pending parts reset cancels the closing sequences.
    Say(g, 0x99c6a22f);
    EXPECT_EQ(g->secondSeq, 1u);
    Say(g, 0xd8fa422a);
    EXPECT_EQ(g->secondSeq, 0u);
    EXPECT_EQ(g->resetParts, 0x2108u);
    Frames(1);
    EXPECT_EQ(g->resetParts, 0u);

    // The staging record: level 3 (2 counted from 0), maximum 4, into set A.
    Say(g, 0x03d1140c);
    Say(g, 0x2b5d184a, "3");
    Say(g, 0x4987b368, "9");
    Say(g, 0x685b587b);
    EXPECT_EQ(g_gameState.gabi.setA.level, 2);
    EXPECT_EQ(g_gameState.gabi.setA.maximumLevel, 4);
    EXPECT_EQ(g_gameState.gabi.setA.forcedLevel, 11);
    Say(g, 0xe5619846, "0");
    Say(g, 0x7b5345be);
    EXPECT_EQ(g_gameState.gabi.setB.forcedLevel, 10);  // no level
}

TEST_F(GeneralTest, TheLevelCompleteSequenceWaitsForItsCommandAndTheExitEndsTheLevel) {
    MissionsInstallHooks();
    MissionGeneral* g = General();
    EXPECT_FALSE(MissionControllerBusy(g_shellMission.controller()));
    g->completeSeq = 6;
    Run(2.0f);
    EXPECT_EQ(g->completeSeq, 6u);
    EXPECT_TRUE(MissionSequenceRunning());
    // The play state sees it through the shell's table, and holds a respawn.
    EXPECT_TRUE(MissionControllerBusy(g_shellMission.controller()));
    EXPECT_TRUE(Say(g, 0xf44004e7));
    EXPECT_EQ(g->completeSeq, 7u);
    Frames(1);
    EXPECT_EQ(g->completeSeq, 8u);
    // The level exit: without a game camera the swing has nothing to wait for.
    EXPECT_TRUE(Say(g, 0xe7fca17f));
    g_levelState.gameFlags &= ~GAME_FLAG_LEVEL_REQUESTED;
    g->exitSeq = 3;
    Frames(2);
    EXPECT_EQ(g->exitSeq, 5u);
    EXPECT_TRUE(g_levelState.gameFlags & GAME_FLAG_LEVEL_REQUESTED);
    EXPECT_EQ(Value(g, {0xd1c18967}), 1.0f);
    g->Release();
    EXPECT_EQ(MissionGeneralCurrent(), nullptr);
    EXPECT_FALSE(MissionSequenceRunning());
    EXPECT_EQ(g_shellMission.controller(), nullptr);
}

// The closing sequences step with the HUD screens they open: each waits for
// the state its screen reports, and the frame rate ramps while they run.
TEST_F(GeneralTest, TheClosingSequencesFollowTheStatesOfTheirHudScreens) {
    InstallFakeHud();
    PlacePlayer(0.0f, 0.0f, 0.0f);
    MissionGeneral* g = General();
    // Level complete.
    EXPECT_TRUE(Say(g, 0x9aaa9662));
    Frames(1);
    EXPECT_EQ(g_fakeHud.shown, (std::vector<std::string>{"screen 1 on 0"}));
    Frames(3);
    EXPECT_EQ(g->completeSeq, 2u);
    EXPECT_EQ(FixedFrameRate, 15.0f);  // up by 5 a frame while the unlock screen opens
    g_fakeHud.screen[HUD_SCREEN_UNLOCK] = 5;
    Frames(1);
    EXPECT_EQ(g->completeSeq, 3u);
    EXPECT_EQ(FixedFrameRate, 240.0f);
    EXPECT_EQ(g_calls.log, (std::vector<std::string>{"drop all"}));
    g_fakeHud.screen[HUD_SCREEN_UNLOCK] = 14;
    Frames(2);
    EXPECT_EQ(g->completeSeq, 4u);
    EXPECT_EQ(FixedFrameRate, 0.0f);
    g_fakeHud.screen[HUD_SCREEN_UNLOCK] = 25;
    Frames(2);
    EXPECT_EQ(g->completeSeq, 6u);
    EXPECT_EQ(g_fakeHud.screenByte, 0);  // the unlock screen closed lets the mission screens' hold go
    EXPECT_EQ(g_fakeHud.shown.back(), "screen 2 on 1");
    EXPECT_EQ(Value(g, {0x9de45b36}), 1.0f);
    EXPECT_TRUE(MissionSequenceRunning());
    Say(g, 0xf44004e7);
    g_fakeHud.screen[HUD_SCREEN_WINDOW14] = 8;
    Frames(2);
    EXPECT_EQ(g->completeSeq, 8u);
    EXPECT_EQ(Value(g, {0x1f9c3703}), 1.0f);
    g_fakeHud.screen[HUD_SCREEN_WINDOW14] = 13;
    Frames(1);
    EXPECT_EQ(Value(g, {0xf998e428}), 1.0f);
    EXPECT_FALSE(MissionSequenceRunning());

    // Mission failed: its window closes at state 9, 11 or 12.
    g_calls.log.clear();
    EXPECT_EQ(Value(g, {0x30b22f7e}), 1.0f);
    Say(g, 0x981b9ad7);
    Frames(1);
    EXPECT_EQ(g_fakeHud.shown.back(), "screen 3 on 1");
    g_fakeHud.screen[HUD_SCREEN_MISSION_FAILED] = 10;
    Frames(2);
    EXPECT_EQ(g->failSeq, 2u);
    EXPECT_TRUE(MissionSequenceRunning());
    EXPECT_EQ(Value(g, {0x30b22f7e}), 0.0f);
    g_fakeHud.screen[HUD_SCREEN_MISSION_FAILED] = 12;
    Frames(1);
    EXPECT_EQ(Value(g, {0x5596c9f7}), 1.0f);
    EXPECT_EQ(g_calls.log, (std::vector<std::string>{"drop all"}));

    // The mission screens, with the two text keys they show.
    FixedFrameRate = 0.0f;
    Say(g, 0xfad097a1, Key("TitleA") + Key("TitleB"));
    EXPECT_EQ(g_fakeHud.keys[0], NameHash("TitleA"));
    EXPECT_EQ(g_fakeHud.keys[1], NameHash("TitleB"));
    Frames(2);
    EXPECT_EQ(g_fakeHud.shown.back(), "screen 0 on 0");
    EXPECT_EQ(g_fakeHud.screenByte, 1);
    g_fakeHud.screen[HUD_SCREEN_MISSION] = 8;
    Frames(1);
    EXPECT_EQ(Value(g, {0xba75e865}), 1.0f);
    g_fakeHud.screen[HUD_SCREEN_MISSION] = 10;
    Frames(1);
    EXPECT_EQ(Value(g, {0x9a50f07d}), 1.0f);
    EXPECT_EQ(FixedFrameRate, 0.0f);
}

// A fade command finishes the controller at once when the fade is already
// where it asks for, and otherwise when the fade has arrived.
TEST_F(GeneralTest, FadeCommandsFinishWhenTheFadeHasArrived) {
    InstallFakeHud();
    MissionGeneral* g = General();
    struct Case {
        const char* name;
        ShellFadeState before;
        u32 command;
        bool atOnce;
        const char* call;
    };
    const Case cases[] = {
        {"out from idle", {0, 0, 0, 1.0f}, 0x226f6b53, false, "out 1.00"},
        {"out while dark", {1, 0, 1, 0.0f}, 0x226f6b53, true, nullptr},
        {"out while fading out", {1, 0, 1, 0.5f}, 0x226f6b53, true, nullptr},
        {"in from dark", {1, 0, 1, 0.0f}, 0x22ef576c, false, "in 1.00"},
        {"in with nothing to clear", {0, 0, 0, 1.0f}, 0x22ef576c, true, nullptr},
        {"in while fading in", {-1, 0, -1, 0.5f}, 0x748d82b5, true, nullptr},
    };
    for (const Case& c : cases) {
        g->flags &= ~MODULE_FINISHED;
        g->fadeWait = 0;
        g_fakeHud.fades.clear();
        g_fakeHud.fade = c.before;
        EXPECT_TRUE(Say(g, c.command)) << c.name;
        EXPECT_EQ((g->flags & MODULE_FINISHED) != 0, c.atOnce) << c.name;
        EXPECT_EQ(g_fakeHud.fades, c.call ? std::vector<std::string>{c.call} : std::vector<std::string>{}) << c.name;
        if (c.atOnce) continue;
        Frames(2);
        EXPECT_FALSE(g->flags & MODULE_FINISHED) << c.name << ": still under way";
        g_fakeHud.fade = c.command == 0x226f6b53 ? ShellFadeState{1, 0, 1, 0.0f} : ShellFadeState{0, 0, 0, 1.0f};
        Frames(1);
        EXPECT_TRUE(g->flags & MODULE_FINISHED) << c.name << ": arrived";
    }
    // The end marker reads the fade: done when idle, its share while it runs.
    g_fakeHud.fade = ShellFadeState{-1, 0, -1, 0.25f};
    EXPECT_EQ(Value(g, {}), 0.25f);
    g_fakeHud.fade = ShellFadeState{1, 0, 1, 0.0f};
    EXPECT_EQ(Value(g, {}), 0.0f);
    EXPECT_EQ(Value(g, {0x226f6b53}), 1.0f);
}

}  // namespace

namespace {

// The words scripts write for the modules' keys, queries and types hash to
// the numbers the modules compare.
TEST(MissionVocabulary, TheWordsHashToTheNumbersTheModulesCompare) {
    const std::pair<const char*, u32> words[] = {
        {"Time", 0xcf0e7ae2},    {"Start", 0xd4ca2b43},      {"Stop", 0xcf0801c7},     {"Random", 0x6495dfb8},
        {"Index", 0xb05d3943},   {"Flash", 0xb15f6c65},      {"Draw", 0xce96f3b9},     {"Creature", 0x35e98724},
        {"Spline", 0x3ca47186},  {"Radius", 0x464db1c7},     {"TIMEOUT", 0xfcfb5364},  {"String", 0xeda66426},
        {"Speech", 0x2f2f9177},  {"General", 0xf3a62acd},    {"Timer", 0xfd0cc910},    {"Cutscene", 0xe9b9014f},
        {"nofade", 0xf95373c2},  {"ENDLEVEL", 0xb762351e},   {"SetFocus", 0x5c67cd0b}, {"SetMessage", 0xd4ff9eca},
        {"Radar", 0x339f9e9f},   {"Building", 0xb5da7f29},   {"complete", 0x4853669e}, {"FINISH", 0x1f5c1028},
        {"Active", 0x8a2c0d7b},  {"Destruction", 0x4ee94ce3},
    };
    for (const auto& w : words) EXPECT_EQ(NameHash(w.first), w.second) << w.first;
}

}  // namespace
