/*
 * Tests for the grass module, run against the single state that Grass() returns. The fixture
 * empties that state, supplies two known object names and points file access at a temporary
 * directory, so a test can set records by hand, build or load, and read the results from the
 * shared buffers. Build tests compare transform matrices. File tests write a grass file, load it
 * and check the clump table, ground records and individual entries.
 */
#include "game/editors/grass.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>

#include "game/editors/grassfuzzinput.h"
#include "vx2api/vxcore/vxfile.h"
#include "vx2api/vxcore/vxpak.h"
#include "vx2api/vxmath/vxtrig.h"

namespace {

const char* const kObjects[] = {"Grass01", "flower"};

class GrassTest : public ::testing::Test {
protected:
    void SetUp() override {
        VxSineTableInit();
        const PlacementObjectList list{2, kObjects};
        PlacementObjectsOverride(&list);
        GrassInit();
        // The process id in the directory name keeps test processes running side by side from
        // sharing files or removing each other's directory.
        dir = std::filesystem::temp_directory_path() / ("grass_test_" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir);
        VxFileInit();
        VxPakSetCurrent(nullptr);
        VxFileSetDataPath((dir.string() + "/").c_str());
    }
    void TearDown() override {
        PlacementObjectsOverride(nullptr);
        GrassClear();
        std::filesystem::remove_all(dir);
    }
    // A clump at a free record, its data after the others'.
    GrassClump& Add(int index, u8 area, u8 distribution, int count) {
        GrassState& s = *Grass();
        GrassClump& c = s.clumps[index];
        c = GrassClump{};
        c.object = 0;
        c.individualSlot = -1;
        c.count = count;
        c.size = 2.0f;
        c.area = area;
        c.distribution = distribution;
        c.mode = GRASS_MODE_FADED;
        c.seed = 77;
        c.minimumSize = 0.25f;
        c.maximumSize = 1.0f;
        // Clumps are packed end to end in the shared buffers: adding 6 and then 4 instances gives
        // first values of 0 and 6 and leaves groundCursor at 10.
        c.first = s.groundCursor;
        s.groundCursor += count;
        return c;
    }
    std::filesystem::path dir;
};

TEST_F(GrassTest, TheSameSeedGivesTheSameLayoutAndANewSeedANewOne) {
    GrassClump& c = Add(0, GRASS_AREA_CIRCLE, GRASS_DIST_RANDOM, 16);
    GrassBuildClumps(0, 0);
    std::vector<VuMtx> first(Grass()->transforms, Grass()->transforms + 16);
    GrassBuildClumps(0, 0);
    EXPECT_EQ(std::memcmp(first.data(), Grass()->transforms, 16 * sizeof(VuMtx)), 0);
    // The clump's centre is the origin, so the translation is the offset itself. With a size of 2
    // its squared length may reach 4, plus a little for rounding.
    for (const VuMtx& m : first) {
        const f32 x = m.m[12], z = m.m[14];
        EXPECT_LE(x * x + z * z, 4.0f + 1e-3f);
    }
    c.seed = 78;
    GrassBuildClumps(0, 0);
    EXPECT_NE(std::memcmp(first.data(), Grass()->transforms, 16 * sizeof(VuMtx)), 0);
}

TEST_F(GrassTest, GridsAndDistributionsPlaceAsLaidDown) {
    // Five instances: 2 rows of 3 columns from -size to +size.
    Add(0, GRASS_AREA_GRID, GRASS_DIST_LINEAR, 5);
    GrassBuildClumps(0, 0);
    const VuMtx* t = Grass()->transforms;
    // The order is x first, then z: instances 0 to 2 share x = -2 with z at -2, 0 and 2, and
    // instance 3 starts the next x at +2.
    EXPECT_FLOAT_EQ(t[0].m[12], -2.0f);
    EXPECT_FLOAT_EQ(t[0].m[14], -2.0f);
    EXPECT_FLOAT_EQ(t[2].m[14], 2.0f);
    EXPECT_FLOAT_EQ(t[3].m[12], 2.0f);
    EXPECT_FLOAT_EQ(t[4].m[14], 0.0f);
    // Linear: the corner lies beyond the size, so it gets the minimum.
    const f32 scale0 = std::sqrt(t[0].m[0] * t[0].m[0] + t[0].m[1] * t[0].m[1] + t[0].m[2] * t[0].m[2]);
    EXPECT_NEAR(scale0, 0.25f, 1e-4f);
    GrassClear();
    Add(0, 99, GRASS_DIST_BELL, 4);  // an unknown area: no offset, so the centre's maximum size
    GrassBuildClumps(0, 0);
    const VuMtx& m = Grass()->transforms[0];
    EXPECT_NEAR(std::sqrt(m.m[0] * m.m[0] + m.m[1] * m.m[1] + m.m[2] * m.m[2]), 1.0f, 1e-3f);
}

TEST_F(GrassTest, AGrassFileSavedLoadsBackEqual) {
    GrassClump& a = Add(0, GRASS_AREA_SQUARE, GRASS_DIST_LEGACY, 6);
    a.centre[0] = 5.0f;
    a.tiltA = 1200;
    GrassClump& b = Add(3, GRASS_AREA_CIRCLE, GRASS_DIST_RANDOM, 4);
    b.object = 1;
    b.mode = GRASS_MODE_INDIVIDUAL;
    b.individualSlot = 0;
    Grass()->slotUsed[0] = 1;
    for (int i = 0; i < 4; ++i) Grass()->individual[0][i] = {0.5f * (f32)i, 0.0f, 0.0f, 0.5f, (s16)(i * 10), 0};
    // Record 2 falls in the first clump's range, 0 to 5, so its height must come back at the same
    // index.
    Grass()->ground[2] = {10.0f, 3.5f, -20.0f};
    ASSERT_EQ(GrassFileSave("Level.gra"), 1);
    // A copy, because a refers to a table record that GrassClear empties.
    const GrassClump savedA = a;
    GrassClear();
    // The cursor is 0.2 from the first clump's centre, so the load is expected to select that
    // clump.
    Grass()->cursor = {5.2f, 0.0f, 0.0f};
    ASSERT_EQ(GrassFileLoad("Level.gra", this), 1);
    const GrassState& s = *Grass();
    EXPECT_EQ(s.sets[0].active, 1);
    EXPECT_EQ(s.sets[0].scene, this);
    EXPECT_EQ(s.selected, 0);
    EXPECT_EQ(s.clumps[0].count, 6);
    EXPECT_EQ(s.clumps[0].tiltA, savedA.tiltA);
    EXPECT_EQ(s.clumps[0].seed, savedA.seed);
    EXPECT_EQ(s.ground[2].height, 3.5f);
    // The clump saved from record 3 comes back in record 1: loading fills free records in order
    // and does not keep the old indices.
    EXPECT_EQ(s.clumps[1].object, 1);
    EXPECT_EQ(s.clumps[1].individualSlot, 0);
    EXPECT_EQ(s.individual[0][3].angleZ, 30);
    // A second load takes the next set.
    ASSERT_EQ(GrassFileLoad("Level.gra", this), 1);
    EXPECT_EQ(Grass()->sets[1].active, 1);
}

TEST_F(GrassTest, LoadingRaisesSmallClumpsAndDropsUnknownObjects) {
    // The lower-case name has to match "Grass01" in the object list.
    std::vector<GrassFileClump> clumps = {grassfuzz::Sample(0, "grass01", GRASS_MODE_WIND, 2),
                                          grassfuzz::Sample(1, "missing", GRASS_MODE_WIND, 8)};
    clumps[0].ground.clear();
    const std::vector<u8> bytes = GrassFileWriteBytes(clumps);
    VxFileHandle h = VxFileBeginAtomic("small.gra");
    ASSERT_NE(h, 0);
    ASSERT_EQ(VxFileWrite(h, bytes.data(), (int)bytes.size()), (int)bytes.size());
    ASSERT_EQ(VxFileCommit(h), 1);
    ASSERT_EQ(GrassFileLoad("small.gra", this), 1);
    EXPECT_EQ(Grass()->clumps[0].count, 4);
    EXPECT_EQ(Grass()->clumps[0].object, 0);
    EXPECT_EQ(Grass()->clumps[1].count, 0);  // its object is not in the scene
    // The dropped clump's 8 instances take no room in the shared buffers.
    EXPECT_EQ(Grass()->groundCursor, 4);
}

// An individual clump stored with fewer than four instances is raised to
// four: the added entries are plain ones, not those of a clump the slot
// held before.
TEST_F(GrassTest, ARaisedIndividualClumpTakesPlainEntries) {
    // Recognisable leftovers in slot 0, so an entry the load fails to reset would show up in the
    // checks below.
    for (int i = 0; i < 8; ++i) Grass()->individual[0][i] = {9.0f, 9.0f, 9.0f, 0.25f, 500, 600};
    const std::vector<u8> bytes = GrassFileWriteBytes({grassfuzz::Sample(1, "flower", GRASS_MODE_INDIVIDUAL, 2)});
    VxFileHandle h = VxFileBeginAtomic("few.gra");
    ASSERT_NE(h, 0);
    ASSERT_EQ(VxFileWrite(h, bytes.data(), (int)bytes.size()), (int)bytes.size());
    ASSERT_EQ(VxFileCommit(h), 1);
    ASSERT_EQ(GrassFileLoad("few.gra", this), 1);
    const GrassClump& c = Grass()->clumps[0];
    ASSERT_EQ(c.count, 4);
    ASSERT_EQ(c.individualSlot, 0);
    const GrassIndividual* e = Grass()->individual[0];
    EXPECT_FLOAT_EQ(e[1].x, 0.1f);  // the file's
    for (int i = 2; i < 4; ++i) {
        EXPECT_EQ(e[i].x, 0.0f) << i;
        EXPECT_EQ(e[i].z, 0.0f) << i;
        EXPECT_EQ(e[i].scale, 1.0f) << i;
        EXPECT_EQ(e[i].angleZ, 0) << i;
    }
}

}  // namespace
