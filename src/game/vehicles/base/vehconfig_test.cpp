// The LevelLocal vehicle blocks: written by the writer and read back, the
// copies and indexes of a vehicle line, the level mapping, the defaults of
// a level's limit, the nested blocks and the refusal of a damaged block.
#include "game/vehicles/base/vehconfig.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "game/shell/config_testkit.h"
#include "game/shell/gamestate.h"
#include "game/vehicles/base/ddrivetype.h"
#include "game/vehicles/base/vehconfigwriter.h"

namespace {

// At file level because the sink is a plain function pointer, so the lambda that fills it cannot
// capture anything.
std::vector<PatrolConfig> g_patrols;

// Starts each test with the readers registered, empty tables and a sink that collects the patrols
// handed on.
class VehConfigTest : public configtest::ConfigTest {
protected:
    void SetUp() override {
        configtest::ConfigTest::SetUp();
        VehConfigRegisterReaders();
        // The level and skin tables are statics of the reader and outlive a test, so leftovers
        // from an earlier one would otherwise be counted here.
        VehicleLevelsClear();
        ObjectSkinClear();
        g_patrols.clear();
        // Copies the record, since the next PATROL block refills the one that c points to.
        VehConfigSetPatrolSink([](const PatrolConfig* c) { g_patrols.push_back(*c); });
    }
    // The sink and the tables go before the base class is torn down, the reverse of SetUp.
    void TearDown() override {
        VehConfigSetPatrolSink(nullptr);
        VehicleLevelsClear();
        configtest::ConfigTest::TearDown();
    }
    void ReadLocal(const std::string& text) { Read(text, LevelLocalTable()); }
};

// The numbers set here differ from VehicleConfig's defaults, for example 120 against 200 for
// spawnRangeMin, so a field lost in writing or reading shows up. Weapon kind 19 is
// WEAPON_POLICECARGUN.
VehicleConfig Police() {
    VehicleConfig c;
    std::snprintf(c.name, sizeof c.name, "cop");
    c.driveType = DDRIVETYPE_POLICECAR;
    c.aiFlags = 1 | 2;
    c.maxVelocity = 60.0f;
    c.spawnDelay = 3.5f;
    c.spawnRangeMin = 120.0f;
    c.spawnRangeMax = 180.0f;
    c.physicsRange = 90.0f;
    c.drawRange = 140.0f;
    c.trackerHeight = 4.0f;
    c.chase = ChaseRecord{40, 60, 80, 5, 25, 50};
    c.damage.energy = 500.0f;
    c.damage.scalars.SetCollision(0.5f);
    c.damage.scalars.SetMissile(-1.0f);
    c.weapon.kind = 19;
    c.weapon.reloadTime = 1.5f;
    c.weapon.rounds = c.weapon.roundsLeft = 40;
    return c;
}

}  // namespace

TEST_F(VehConfigTest, WrittenBlocksReadBackAsTheyWere) {
    PatrolConfig p;
    std::snprintf(p.name, sizeof p.name, "beat");
    std::snprintf(p.spline, sizeof p.spline, "PatrolLoop");
    p.driveType = DDRIVETYPE_TAXI;
    // The default bit and DDRIVEAIFLAGS_IGNOREAVOIDANCE, 9 together.
    p.aiFlags = 1 | 8;
    p.maxVelocity = 30.0f;
    p.spawnDelay = 2.0f;
    p.splineStart = 12.5f;
    p.physicsRange = 110.0f;
    p.drawRange = 160.0f;
    // Negative on purpose: the tracker height is the patrol number that may go below zero.
    p.trackerHeight = -2.0f;
    p.chase = ChaseRecord{10, 20, 30, 40, 50, 60};
    p.score = ScorePoints{-5, -40, 30, 1, 2, 1, 7};
    p.damage.energy = 250.0f;
    p.damage.scalars.SetThrown(2.0f);
    p.weapon.kind = 22;
    p.weapon.reloadTime = 0.25f;
    p.weapon.rounds = p.weapon.roundsLeft = 12;
    const f32 scoring[11] = {200, 2, 0.5f, 1, 3, -2, 4, 0.3f, 0.4f, 0.6f, 9};
    ConfigTextWriter w;
    PatrolBlockWrite(&w, p);
    // File level 2, read back below as game level 1, with two copies of one vehicle line.
    VehicleLevelBlockWrite(&w, VEH_TABLE_RESPONSE, 2, 2, {{Police(), 2}});
    // File level 1 with a limit of 0 and the score word 77.
    VehicleLevelBlockWrite(&w, VEH_TABLE_TRAFFIC, 1, 0, {{Police(), 1}}, 77);
    ResponseScoringBlockWrite(&w, scoring);
    ReadLocal(w.Text());
    // A refused block gives a warning, so an empty list shows that the limits accept all the
    // values above.
    EXPECT_TRUE(shelltest::g_warnings.empty()) << w.Text();

    ASSERT_EQ(g_patrols.size(), 1u);
    const PatrolConfig& r = g_patrols[0];
    EXPECT_STREQ(r.name, "beat");
    EXPECT_STREQ(r.spline, "PatrolLoop");
    EXPECT_EQ(r.driveType, (s32)DDRIVETYPE_TAXI);
    EXPECT_EQ(r.aiFlags, 9u);
    EXPECT_EQ(r.splineStart, 12.5f);
    EXPECT_EQ(r.trackerHeight, -2.0f);
    EXPECT_EQ(r.chase.spdLoss, 60);
    EXPECT_EQ(r.score.health, 7);
    EXPECT_EQ(r.damage.energy, 250.0f);
    EXPECT_EQ(r.damage.scalars.Scale(IMPACTSCALAR_THROWN), 2.0f);
    EXPECT_EQ(r.weapon.kind, 22);
    EXPECT_EQ(r.weapon.roundsLeft, 12);

    const VehicleLevel* l = ResponseLevelGet(1);
    ASSERT_EQ(l->count, 2u);
    EXPECT_EQ(l->limit, 2u);
    for (u32 i = 0; i < 2; ++i) {
        const VehicleConfig& c = *l->vehicles[i];
        EXPECT_EQ(c.index, i);
        EXPECT_EQ(c.driveType, (s32)DDRIVETYPE_POLICECAR);
        EXPECT_EQ(c.aiFlags, 3u);
        EXPECT_EQ(c.spawnRangeMin, 120.0f);
        EXPECT_EQ(c.trackerHeight, 4.0f);
        EXPECT_EQ(c.chase.rangeOn, 40);
        EXPECT_EQ(c.damage.scalars.Scale(IMPACTSCALAR_COLLISION), 0.5f);
        EXPECT_EQ(c.damage.scalars.Scale(IMPACTSCALAR_MISSILE), -1.0f);
        EXPECT_EQ(c.weapon.kind, 19);
        EXPECT_EQ(c.weapon.rounds, 40);
    }
    // The copies are separate records, so changing one vehicle's configuration leaves the other
    // alone.
    EXPECT_NE(l->vehicles[0], l->vehicles[1]);
    const VehicleLevel* t = TrafficLevelGet(0);
    EXPECT_EQ(t->word, 77);
    EXPECT_EQ(t->count, 1u);
    EXPECT_EQ(t->limit, 1u);  // no LIMITACTIVE: the vehicle count
    // Police() asks for 4, but the traffic table has no row for it and the default stays.
    EXPECT_EQ(t->vehicles[0]->trackerHeight, 0.0f);  // traffic has none
    // Compared exactly, so the writer's text must carry enough digits to give back values such as
    // 0.3f bit for bit.
    for (int i = 0; i < 11; ++i) EXPECT_EQ(g_gameState.responseScoring[i], scoring[i]) << i;
}

// A line of three copies after two vehicles already in the level; levels 5
// to 9 share file level 5; LIMITACTIVE 0 means the count; NUMROUNDS 0 means
// no limit; unknown names give drive type 0, weapon -1 and flag 1.
TEST_F(VehConfigTest, CopiesLevelsLimitsAndUnknownNames) {
    // The lines fill the level in order: a takes indexes 0 and 1, the line with count 0 adds
    // nothing, b takes 2 to 4 and c takes 5, six in all.
    ReadLocal(
        "RESPONSELEVEL 5\n"
        "RESPONSEVEHICLE a 2\nTYPE DDRIVETYPE_BUS\nENDRESPONSEVEHICLE\n"
        "RESPONSEVEHICLE none 0\nTYPE DDRIVETYPE_VAN\nENDRESPONSEVEHICLE\n"
        "RESPONSEVEHICLE b 3\nTYPE DDRIVETYPE_SALOON\nDDRIVEAIFLAG NOSUCHFLAG\n"
        "WEAPONCOMPONENT\nTYPE WEAPON_NONE_SUCH\nNUMROUNDS 0\nENDWEAPONCOMPONENT\nENDRESPONSEVEHICLE\n"
        "RESPONSEVEHICLE c 1\nTYPE DDRIVETYPE_NOTATYPE\nENDRESPONSEVEHICLE\n"
        "LIMITACTIVE 0\nENDRESPONSELEVEL\n");
    const VehicleLevel* l = ResponseLevelGet(4);
    ASSERT_EQ(l->count, 6u);
    EXPECT_EQ(l->limit, 6u);
    // Pointer equality: these levels give the very same record, not equal copies.
    for (s32 level = 5; level <= 9; ++level) EXPECT_EQ(ResponseLevelGet(level), l) << level;
    EXPECT_NE(ResponseLevelGet(10), l);
    EXPECT_EQ(ResponseLevelGet(11), nullptr);
    for (u32 i = 2; i < 5; ++i) {
        EXPECT_EQ(l->vehicles[i]->index, i);
        EXPECT_EQ(l->vehicles[i]->driveType, (s32)DDRIVETYPE_SALOON);
        // The unknown flag gives 1, which is already set by default, so the sum stays 1.
        EXPECT_EQ(l->vehicles[i]->aiFlags, 1u);
        EXPECT_EQ(l->vehicles[i]->weapon.kind, -1);
        EXPECT_EQ(l->vehicles[i]->weapon.rounds, 0xFFFF);
    }
    EXPECT_EQ(l->vehicles[5]->driveType, 0);
}

// A block whose numbers cannot drive a vehicle, or that overfills its level,
// is dropped whole with one warning naming the file; the blocks around it
// stand.
TEST_F(VehConfigTest, ADamagedBlockIsRefusedWholeWithOneWarning) {
    // The first case has two bad numbers but may warn once, and b after it must survive. The
    // second asks for 30 + 3 = 33 vehicles where 32 fit, so b is dropped whole. The third has a
    // negative range. In the fourth, 999999 is above the limit of 100000 and q is still handed on.
    // The last names level 12, where the level line warns and its vehicle is dropped silently.
    struct Case {
        const char* text;
        u32 count;  // vehicles of file level 1 left
        size_t patrols;
    } cases[] = {
        {"RESPONSELEVEL 1\nRESPONSEVEHICLE a 1\nMAXVELOCITY -3\nPHYSICSRANGE 9999999\nENDRESPONSEVEHICLE\n"
         "RESPONSEVEHICLE b 1\nENDRESPONSEVEHICLE\nENDRESPONSELEVEL\n",
         1, 0},
        {"RESPONSELEVEL 1\nRESPONSEVEHICLE a 30\nENDRESPONSEVEHICLE\nRESPONSEVEHICLE b 3\nENDRESPONSEVEHICLE\n"
         "ENDRESPONSELEVEL\n",
         30, 0},
        {"RESPONSELEVEL 1\nRESPONSEVEHICLE a 1\nSPAWNRANGEMAX -5\nENDRESPONSEVEHICLE\nENDRESPONSELEVEL\n", 0, 0},
        {"PATROL p\nSPAWNDELAY 999999\nENDPATROL\nPATROL q\nENDPATROL\n", 0, 1},
        {"RESPONSELEVEL 12\nRESPONSEVEHICLE a 1\nENDRESPONSEVEHICLE\nENDRESPONSELEVEL\n", 0, 0},
    };
    for (const Case& c : cases) {
        // Needed between cases: the patrol case opens no level block, so nothing else would empty
        // level 0 before its count is checked.
        VehicleLevelsClear();
        g_patrols.clear();
        shelltest::g_warnings.clear();
        ReadLocal(c.text);
        SCOPED_TRACE(c.text);
        EXPECT_EQ(ResponseLevelGet(0)->count, c.count);
        EXPECT_EQ(g_patrols.size(), c.patrols);
        // Exactly one, so both a missing warning and a repeated one fail; ASSERT because the next
        // line reads the first entry.
        ASSERT_EQ(shelltest::g_warnings.size(), 1u);
        EXPECT_NE(shelltest::g_warnings[0].find("(memory)"), std::string::npos) << shelltest::g_warnings[0];
    }
}

// TRAFFICLEVEL's SCOREPOINTS is a number; TRAFFICVEHICLE's opens a block.
// A skin of an unknown kind skips its models; the kind names are found
// whatever their case.
TEST_F(VehConfigTest, ScorePointsAndSkinKinds) {
    // The same keyword appears at two depths and is handled by whichever table is on top: the
    // level's row reads the 5, the vehicle's row opens the block with Destroy 99.
    ReadLocal(
        "TRAFFICLEVEL 3\nSCOREPOINTS 5\nTRAFFICVEHICLE t 1\nSCOREPOINTS OWN\nDestroy 99\nEndScorePoints\n"
        "ENDTRAFFICVEHICLE\nLIMITACTIVE 9\nENDTRAFFICLEVEL\n"
        "OBJECTSKIN NOT_A_KIND\nMODEL whatever 10\nENDSKIN\n");
    const VehicleLevel* t = TrafficLevelGet(2);
    EXPECT_EQ(t->word, 5);
    // A limit above the vehicle count is kept as written and not cut down to 1.
    EXPECT_EQ(t->limit, 9u);
    ASSERT_EQ(t->count, 1u);
    EXPECT_EQ(t->vehicles[0]->score.destroy, 99);
    EXPECT_EQ(ObjectSkinKindOf("policelight_blue"), 11);
    // The last of the 95 names, which also checks that the list has the length the constant gives.
    EXPECT_EQ(ObjectSkinKindOf("CORVATH_BACKLIGHTS"), 94);
    EXPECT_EQ(ObjectSkinKindOf("nope"), OBJECT_SKIN_KINDS);
    EXPECT_EQ(ObjectSkinGet(OBJECT_SKIN_KINDS), nullptr);
    EXPECT_EQ(WeaponComponentKindOf("weapon_aagun_mag"), 23);
    // Entry 3 of the flag names, so 1 << 3.
    EXPECT_EQ(DriveAIFlagOf("DDRIVEAIFLAGS_IGNOREAVOIDANCE"), 8u);
}
