// The radar's blips and the map's tiles.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "game/hud/base/hudsprites.h"
#include "game/hud/windows/hudmap.h"
#include "game/hud/windows/radarblips.h"
#include "game/hud/windows/radarwindow.h"
#include "game/shell/levelrecord.h"
#include "game/hud/hudinstall.h"
#include "game/shell/gametime.h"
#include "game/shell/hudhooks.h"
#include "game/shell/levelstate.h"

namespace {

// The radar's view hooks are lambdas without captures, so the position and heading they report
// live in globals that a test can change between calls.
VuVec g_player(0.0f, 0.0f, 0.0f);
f32 g_heading = 0.0f;

// Fixture for the radar tests: they add blips to radar_, let Frame pass time and read the slots
// directly. SetUp clears paused because AddBlip does nothing in a stopped level.
class Radar : public ::testing::Test {
protected:
    void SetUp() override {
        g_levelState.paused = 0;
        g_levelState.levelTime = 10.0f;
        GameFrameTime = 1.0f / 30.0f;
        g_player = VuVec(0.0f, 0.0f, 0.0f);
        g_heading = 0.0f;
        View();
        HudSpritesReset();
    }
    // The player and camera the radar reads: the test's own.
    static void View() {
        g_radarView.player = [](VuVec* out) {
            *out = g_player;
            return true;
        };
        g_radarView.heading = [] { return g_heading; };
    }
    void TearDown() override { g_radarView = RadarView{}; }
    // One frame: time moves on, the manager steps.
    void Frame(f32 dt = 1.0f / 30.0f) {
        // Time moves before the step, so Step judges the blips' age by the new time.
        g_levelState.levelTime += dt;
        GameFrameTime = dt;
        radar_.Step();
    }
    RadarManager radar_;
};

TEST_F(Radar, BlipsStandAtTheirBearingAndRangeTurnedWithTheCamera) {
    struct Case {
        const char* what;
        VuVec world;
        f32 heading;  // angle units
        bool placed;
        f32 x, z, alpha;
    };
    // The range is 240, so 120 ahead gives 0.5 and 60 to the right gives 0.25. The limit itself is
    // outside: 240 is refused. A full turn is 65536 angle units, so 16384 is a quarter and moves a
    // point from ahead to x = -0.5.
    const Case cases[] = {
        {"ahead at half the range", VuVec(0, 0, 120), 0, true, 0.0f, 0.5f, 1.0f},
        {"to the right", VuVec(60, 0, 0), 0, true, 0.25f, 0.0f, 1.0f},
        {"at 0.85 of the range: fully opaque", VuVec(0, 0, 204), 0, true, 0.0f, 0.85f, 1.0f},
        {"exactly at the range: refused", VuVec(0, 0, 240), 0, false, 0, 0, 0},
        {"camera turned a quarter to the right: ahead shows to the left", VuVec(0, 0, 120), 16384, true, -0.5f,
         0.0f, 1.0f},
        {"fading near the rim", VuVec(0, 0, 222), 0, true, 0.0f, 0.925f, 0.5203f},
    };
    u32 key = 1;
    for (const Case& c : cases) {
        radar_.Reset();
        g_heading = c.heading;
        // A refused blip still gets a slot number here; only the active flag tells that it was not
        // placed.
        const s32 i = radar_.AddBlip(key++, &c.world, 0, 0, 0xff00ff00u, 1.0f);
        ASSERT_GE(i, 0) << c.what;
        const RadarBlip& b = radar_.blips[i];
        EXPECT_EQ((b.flags & kBlipActive) != 0, c.placed) << c.what;
        if (!c.placed) continue;
        EXPECT_NEAR(b.radar.x, c.x, 1e-3f) << c.what;
        EXPECT_NEAR(b.radar.z, c.z, 1e-3f) << c.what;
        EXPECT_NEAR(b.alpha[0], c.alpha, 1e-3f) << c.what;
        EXPECT_EQ(b.colour[0], 0xff00ff00u) << c.what;
    }
}

TEST_F(Radar, AKeyKeepsItsSlotAndTheSlotsRunOut) {
    const VuVec at(0, 0, 50);
    const s32 first = radar_.AddBlip(7, &at, 1, 0, 0, 1.0f);
    EXPECT_EQ(radar_.AddBlip(7, &at, 1, 0, 0, 1.0f), first);
    // Key 7 already holds one slot, so kRadarBlips - 1 further keys fill the rest.
    for (u32 k = 100; k < 100 + kRadarBlips - 1; ++k) EXPECT_GE(radar_.AddBlip(k, &at, 1, 0, 0, 1.0f), 0);
    EXPECT_EQ(radar_.AddBlip(999, &at, 1, 0, 0, 1.0f), -1) << "the 81st key is left unplaced";

    // A stopped level, or a screen over the radar, touches nothing.
    radar_.blocked = 1;
    // The slots are full, so a search would give -1. The 0 shows that the call returns before
    // searching, and also that 0 alone does not prove a blip was added.
    EXPECT_EQ(radar_.AddBlip(1000, &at, 1, 0, 0, 1.0f), 0);
    radar_.blocked = 0;
    g_levelState.paused = 1;
    EXPECT_EQ(radar_.AddBlip(1000, &at, 1, 0, 0, 1.0f), 0);
}

TEST_F(Radar, TheCreaturesBlipsComeThroughTheShellOneSlotACreature) {
    ShellSetHudHooks(nullptr);
    HudInstallHooks();
    View();  // the install points the radar at the game's player
    ASSERT_NE(g_shellHud.radarAddBlip, nullptr);
    ASSERT_EQ(g_radarManager, &radar_);
    // The same creature refreshes its blip; another takes a slot of its own.
    alignas(8) static char records[2][64];
    const VxVec at{0.0f, 0.0f, 60.0f};
    g_shellHud.radarAddBlip(records[0], &at, 0, 1, 0xff0000ffu, 1.0f);
    g_shellHud.radarAddBlip(records[0], &at, 0, 1, 0xff0000ffu, 1.0f);
    g_shellHud.radarAddBlip(records[1], &at, 0, 1, 0xff0000ffu, 1.0f);
    int active = 0;
    const RadarBlip* placed = nullptr;
    // Three calls for two creatures must leave two active slots. Both stand at the same place, so
    // it does not matter which of them placed ends up pointing to.
    for (int i = 0; i < kRadarBlips; ++i)
        if (radar_.blips[i].flags & kBlipActive) {
            ++active;
            placed = &radar_.blips[i];
        }
    EXPECT_EQ(active, 2);
    ASSERT_NE(placed, nullptr);
    EXPECT_NEAR(placed->radar.z, 0.25f, 1e-3f);  // a quarter of the range ahead
    EXPECT_EQ(placed->colour[0], 0xff0000ffu);
    ShellSetHudHooks(nullptr);
}

TEST_F(Radar, ABlipIsForgottenAQuarterSecondAfterItsLastRefresh) {
    const VuVec at(0, 0, 50);
    const s32 i = radar_.AddBlip(7, &at, 1, 0, 0, 1.0f);
    int frames = 0;
    while ((radar_.blips[i].flags & kBlipActive) && frames < 100) {
        Frame(0.1f);
        ++frames;
    }
    // The blip is still alive at 0.1 and 0.2 seconds, and 0.3 is the first step past the quarter
    // second.
    EXPECT_EQ(frames, 3);
}

TEST_F(Radar, AClampedShieldRidesTheRimPointingOutAndComesBackInRange) {
    const VuVec far(0, 0, 1000);
    const s32 i = radar_.AddBlip(7, &far, 1, 1, 0, 1.0f);
    ASSERT_GE(i, 0);
    // The reference stays on the slot while key 7 is added again, so the checks below see the same
    // blip change.
    const RadarBlip& b = radar_.blips[i];
    // The shield was added as kind 1; held at the rim it becomes kind 3, and it returns to 1 once
    // it is in range.
    EXPECT_EQ(b.kind, 3);
    EXPECT_NEAR(b.radar.z, 1.32f, 1e-3f);
    EXPECT_NEAR(b.radar.x, 0.0f, 1e-3f);
    radar_.BuildDrawList();
    ASSERT_EQ(g_radarDrawList.count, 1);
    EXPECT_STREQ(g_radarDrawList.items[0].sprite->iconName, "radar_lshield_clamped");
    EXPECT_NEAR(g_radarDrawList.items[0].rotation, 0.0f, 1e-3f);
    const VuVec side(-1000, 0, 0);
    radar_.AddBlip(7, &side, 1, 1, 0, 1.0f);
    radar_.BuildDrawList();
    // Adding 360 before fmod brings a negative angle into the range from 0 to 360, so -90 and 270
    // count as the same. Left of the player is 270, so angles run clockwise from straight ahead.
    EXPECT_NEAR(std::fmod(g_radarDrawList.items[0].rotation + 360.0f, 360.0f), 270.0f, 0.1f)
        << "the icon turns to point outward";

    // Moves the level time from 10 to 10.5, so a start time left over from the first placing would
    // fail the check below.
    Frame(0.5f);
    const VuVec near(0, 0, 50);
    radar_.AddBlip(7, &near, 1, 1, 0, 1.0f);
    EXPECT_EQ(b.kind, 1);
    EXPECT_FLOAT_EQ(b.start, g_levelState.levelTime) << "back in range its timers restart";
}

TEST_F(Radar, AZoneCircleStaysUntilItsWidenedRange) {
    // About 463, against 240 for an ordinary blip. The two distances lie one unit to either side
    // of it.
    const f32 limit = 240.0f * std::sqrt(1.0f + 1.65f * 1.65f);
    for (f32 d : {limit - 1.0f, limit + 1.0f}) {
        radar_.Reset();
        const VuVec at(0, 0, d);
        const s32 i = radar_.AddBlip(3, &at, 12, 0, 0, 1.0f);
        EXPECT_EQ((radar_.blips[i].flags & kBlipActive) != 0, d < limit) << d;
    }
}

TEST_F(Radar, ABeaconRingsItsPeriodAndTheRangeFactorScalesSizes) {
    const VuVec at(0, 0, 50);
    const s32 i = radar_.AddBeacon(5, &at, 2.0f, 0, 1.0f);
    ASSERT_GE(i, 0);
    EXPECT_FLOAT_EQ(radar_.blips[i].period, 3.9f);
    // The step is half the period.
    EXPECT_FLOAT_EQ(radar_.blips[i].step, 1.95f);

    // Beyond the range it is held at the rim in its edge form, and beeps
    // there too when asked to.
    const VuVec far(0, 0, 1000);
    const s32 e = radar_.AddBeacon(7, &far, 2.0f, 1, 1.0f);
    ASSERT_GE(e, 0);
    EXPECT_EQ(radar_.blips[e].kind, 16);
    EXPECT_TRUE(radar_.blips[e].flags & kBlipBeeps);
    // The same key is refreshed with the beep off, which must clear the flag that the earlier call
    // set.
    radar_.AddBeacon(7, &far, 2.0f, 0, 1.0f);
    EXPECT_FALSE(radar_.blips[e].flags & kBlipBeeps);

    radar_.range = 300.0f;
    radar_.AddBlip(6, &at, 7, 0, 0, 2.0f);
    EXPECT_FLOAT_EQ(radar_.factor, 0.75f);
    // The kind's base size 1.5, times the range factor 0.75, times the caller's scale 2, gives
    // 2.25.
    EXPECT_FLOAT_EQ(radar_.blips[radar_.FindBlipByKey(6)].size[0], 1.5f * 0.75f * 2.0f);
}

// A timer blip: the kind-9 ring in white, its size the share of time left
// (never below a plain contact's dot), steady or flashing; an area: the
// static blip spread over its radius.
TEST_F(Radar, ATimerRingShowsItsShareAndFlashesAndAnAreaSpreadsTheStatic) {
    const VuVec at(0, 0, 50);
    struct Case {
        f32 fraction, size;
    };
    // The share is held between 0 and 1 and multiplied by 3, with 0.8 as the smallest size. So 0.1
    // would give 0.3 and is raised to 0.8, -2 ends at 0.8 as well, and 7 counts as 1 and gives 3.
    for (const Case& c : {Case{1.0f, 3.0f}, Case{0.5f, 1.5f}, Case{0.1f, 0.8f}, Case{-2.0f, 0.8f}, Case{7.0f, 3.0f}}) {
        radar_.Reset();
        const s32 i = radar_.AddTimerBlip(9, &at, c.fraction, 0, 1.0f);
        ASSERT_GE(i, 0);
        const RadarBlip& b = radar_.blips[i];
        EXPECT_EQ(b.kind, 9);
        EXPECT_EQ(b.colour[0], 0xffffffffu);
        EXPECT_FLOAT_EQ(b.size[0], c.size) << c.fraction;
        Frame();
        EXPECT_FLOAT_EQ(b.size[0], c.size) << c.fraction;  // held, not a growing ring
        EXPECT_FLOAT_EQ(b.alpha[0], 1.0f);
    }
    // Flashing: shown, then hidden, a quarter second each.
    radar_.Reset();
    int shown = 0, hidden = 0;
    // Thirty frames make one second, about two shown and two hidden quarters, or some 15 frames of
    // each kind; asking for more than 10 leaves room at the edges. The blip is added again in each
    // pass, as it would otherwise be forgotten after a quarter second.
    for (int f = 0; f < 30; ++f) {
        const s32 i = radar_.AddTimerBlip(9, &at, 0.5f, 1, 2.0f);
        EXPECT_FLOAT_EQ(radar_.blips[i].size[0], 3.0f);  // 0.5 x 3 x its scale 2
        Frame();
        (radar_.blips[i].alpha[0] > 0.5f ? shown : hidden) += 1;
    }
    EXPECT_GT(shown, 10);
    EXPECT_GT(hidden, 10);
    // The same key as a plain beacon is a growing ring again.
    const s32 k = radar_.AddBlip(9, &at, 9, 1, 0, 1.0f);
    EXPECT_FALSE(radar_.blips[k].flags & kBlipTimer);

    radar_.Reset();
    const s32 a = radar_.AddArea(11, &at, 35.0f, 0xff112233u);
    ASSERT_GE(a, 0);
    EXPECT_EQ(radar_.blips[a].kind, 19);
    EXPECT_EQ(radar_.blips[a].edgeClamp, 1);
    EXPECT_FLOAT_EQ(radar_.blips[a].extra, 35.0f);
}

// ---- the map ----

TEST(Map, TilesAreNumberedAndNamedByTheirIndexes) {
    struct Case {
        f32 v;
        s32 index;
    };
    // The index rounds down, not towards zero: -1 belongs to tile -1, and -769 to tile -2. The
    // fraction is measured from the tile's lower edge, so it stays in the range from 0 up to but
    // not including 1, and -1 gives 767/768.
    for (const Case& c : {Case{0.0f, 0}, Case{767.0f, 0}, Case{768.0f, 1}, Case{-1.0f, -1}, Case{-768.0f, -1},
                          Case{-769.0f, -2}}) {
        f32 f;
        EXPECT_EQ(MapTileIndex(c.v, 768.0f, &f), c.index) << c.v;
        EXPECT_GE(f, 0.0f);
        EXPECT_LT(f, 1.0f);
    }
    f32 f;
    MapTileIndex(-1.0f, 768.0f, &f);
    EXPECT_GT(f, 0.99f);
    char name[64];
    // A tile name holds x and then z, each as p or m for the sign and three digits padded with
    // zeros.
    MapTileName(name, sizeof name, "lvl/map/Map_", MapTileId(-1, 3));
    EXPECT_STREQ(name, "lvl/map/Map_m001p003");
    MapTileName(name, sizeof name, "", MapTileId(12, -40));
    EXPECT_STREQ(name, "p012m040");
}

// Collects the ids passed to the load callback, which cannot capture a local vector.
std::vector<s32> g_requested;

TEST(Map, TheNeighboursFollowTheQuadrantAndAMovedTileLoadsAfterTheDelay) {
    alignas(16) static u8 memory[4 * 40 * 1024 + 4096];
    u8* cursor = memory;
    g_requested.clear();
    Map::Init(&cursor, "lvl", "Map", "", [](s32 id, MapTileEntry*) { g_requested.push_back(id); }, 2);
    g_hudMap.extentX = 768.0f;
    g_hudMap.extentZ = 768.0f;
    EXPECT_STREQ(MapBaseName(), "lvl/map/Map_");
    // Init takes its tile buffers from the memory at the cursor and moves the cursor past them,
    // here by more than four blocks of 40 KB.
    EXPECT_GT(cursor, memory + 4 * 40 * 1024);

    struct Case {
        f32 x, z;
        s32 quadrant;
        s32 ids[4];
    };
    // One tile further in x adds 1000 to the id, one further in z adds 1. The half of the tile the
    // player stands in picks the neighbours: at (500, 100) they lie at higher x and lower z, so
    // the ids are c, c - 1, c + 999 and c + 1000.
    const s32 c = MapTileId(0, 0);
    const Case cases[] = {
        {0.0f, 0.0f, 1, {c, c - 1000, c - 1001, c - 1}},
        {500.0f, 100.0f, 2, {c, c - 1, c + 999, c + 1000}},
        {100.0f, 500.0f, 3, {c, c + 1, c - 999, c - 1000}},
        {500.0f, 500.0f, 4, {c, c + 1000, c + 1001, c + 1}},
    };
    for (const Case& k : cases) {
        // The position must be set first, since the choice of tiles works from it.
        Map::SetPosition(k.x, k.z, 0);
        Map::SelectTiles(0);
        EXPECT_EQ(g_hudMap.quadrant, k.quadrant) << k.x << "," << k.z;
        for (int i = 0; i < 4; ++i) EXPECT_EQ(g_hudMap.ids[i], k.ids[i]) << k.x << "," << k.z;
    }
    // Entries wait two frames at set-up, then ask for their tiles.
    Map::Init(&cursor, "lvl", "Map", "", [](s32 id, MapTileEntry* e) {
        g_requested.push_back(id);
        e->id = id;  // the load started (no material: not ready)
    }, 2);
    g_hudMap.extentX = g_hudMap.extentZ = 768.0f;
    g_requested.clear();
    Map::SetPosition(0.0f, 0.0f, 0);
    // Two updates use up the wait and the third asks for the four tiles, once each.
    for (int f = 0; f < 3; ++f) Map::Update(0);
    EXPECT_EQ(g_requested.size(), 4u);
    EXPECT_FALSE(Map::IsReady()) << "a missing tile keeps the map from showing";
    Map::Release();
    EXPECT_EQ(g_hudMap.initialised, 0);
}


// The radar window moves the map with the player, by the level's map
// offset, turned by the camera's forward x against its negated z.
TEST_F(Radar, TheMapScrollsWithThePlayerAndTurnsWithTheCamera) {
    alignas(16) static u8 memory[4 * 40 * 1024 + 4096];
    u8* cursor = memory;
    // The callback loads nothing, because this test looks only at the map's centre and heading.
    Map::Init(&cursor, "lvl", "Map", "", [](s32, MapTileEntry*) {}, 2);
    LevelRecord record{};
    record.mapOffset[0] = 100.0f;
    record.mapOffset[2] = -50.0f;
    g_currentLevel = &record;
    RadarWindow window;
    struct Case {
        VuVec player;
        f32 heading;  // of the camera's forward x against its z
        f32 mapDegrees;
    };
    // The map turns against the camera: 360 less the heading in degrees. 8192 units are 45 degrees
    // and give 315. The second player's centre comes to (110, -30), and the height of 5 has no
    // part in it.
    const Case cases[] = {
        {VuVec(0.0f, 0.0f, 0.0f), 0.0f, 360.0f},        // forward +z
        {VuVec(10.0f, 5.0f, 20.0f), 8192.0f, 315.0f},   // 45 degrees to +x
        {VuVec(-300.0f, 0.0f, 900.0f), 16384.0f, 270.0f},  // forward +x
    };
    for (const Case& c : cases) {
        g_player = c.player;
        g_heading = c.heading;
        window.Process(0);
        EXPECT_FLOAT_EQ(g_hudMap.centreX, c.player.x + 100.0f);
        EXPECT_FLOAT_EQ(g_hudMap.centreZ, c.player.z - 50.0f);
        // Both sides are reduced by whole turns, so that a heading of 0 and one of 360 compare as
        // equal.
        EXPECT_NEAR(std::fmod(g_hudMap.heading, 360.0f), std::fmod(c.mapDegrees, 360.0f), 1e-3f) << c.heading;
    }
    // record is a local, so the global pointer to it must be cleared before the test returns.
    g_currentLevel = nullptr;
    Map::Release();
}

}  // namespace
