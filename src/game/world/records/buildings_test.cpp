/*
 * Checks the building set-up's number handling piece by piece, without loading a scene. Numbers go
 * straight into a type, whose section grid, damage levels and section centres are compared with
 * worked values, and names go through the number reader alone. Types take their sections from the
 * test kit's level heap, and refusals show as entries in its warning list. The damage table is
 * global, so the tear-down puts it back to its defaults.
 */
#include "game/world/records/buildings.h"

#include "game/shell/configfile.h"
#include "game/shell/configmain.h"
#include "game/world/world_testkit.h"

namespace {

class BuildingsTest : public worldtest::WorldTest {
protected:
    void TearDown() override {
        BuildingDamageTableReset();
        BuildingsClear();
        WorldTest::TearDown();
    }
};

// A grid at least two sections deep both ways has 2(x + z) - 4 sections a floor, as the corners
// are shared: 4 x 3 gives 10, times 3 floors is 30. A 4 x 1 grid counts its 4 once, and a grid of
// zeros still has one section.
TEST_F(BuildingsTest, TypesCutTheirOuterWallsIntoSections) {
    const struct {
        u32 x, z, y;
        u32 ring, count;
    } cases[] = {{4, 1, 3, 4, 12}, {4, 3, 3, 10, 30}, {2, 2, 1, 4, 4}, {0, 0, 0, 1, 1}};
    for (const auto& c : cases) {
        BuildingType t{};
        const u32 n[9] = {1, c.x, c.z, c.y, 1, 0, 0, 0, 2};
        ASSERT_TRUE(BuildingTypeFromNumbers(&t, n, LevelHeapCursorAddress(), g_mainHeapEnd, "BUILDTYPE_test"));
        EXPECT_EQ(t.ringSections, c.ring) << c.x << "x" << c.z << "x" << c.y;
        EXPECT_EQ(t.sectionCount, c.count) << c.x << "x" << c.z << "x" << c.y;
        // Damage class 2 with the default table: 0, 4, 8, 12 and 8 above.
        EXPECT_EQ(t.damageLevels, 0x8C840u);
    }
    // Every section of a 4 x 3 ring lies on an outer wall.
    BuildingType t{};
    const u32 n[9] = {1, 4, 3, 1, 1, 0, 0, 0, 0};
    ASSERT_TRUE(BuildingTypeFromNumbers(&t, n, LevelHeapCursorAddress(), g_mainHeapEnd, "BUILDTYPE_ring"));
    // Half extents of 8 and 6 with half sections of 2 put the outer centres at x = -6 or 6 and z =
    // -4 or 4.
    t.halfExtents = VuVec(8.0f, 2.0f, 6.0f);
    t.sectionHalf = VuVec(2.0f, 2.0f, 2.0f);
    BuildingLayoutSections(&t, 0.0f);
    for (u32 i = 0; i < t.sectionCount; ++i) {
        const BuildingSection& s = t.sections[i];
        EXPECT_TRUE(s.x == -6.0f || s.x == 6.0f || s.z == -4.0f || s.z == 4.0f) << i;
        EXPECT_FLOAT_EQ(s.y, 2.0f);
    }
    // A grid past what a building's byte arrays hold is refused.
    BuildingType big{};
    const u32 huge[9] = {1, 200, 200, 200, 1, 0, 0, 0, 0};
    EXPECT_FALSE(BuildingTypeFromNumbers(&big, huge, LevelHeapCursorAddress(), g_mainHeapEnd, "BUILDTYPE_huge"));
    EXPECT_EQ(Warnings().size(), 1u);
}

TEST_F(BuildingsTest, NameNumbersSkipOneSeparatorEach) {
    const struct {
        const char* name;
        u32 start;
        u32 want[3];
    } cases[] = {
        {"BUILD_SKIN_12_3_45", 11, {12, 3, 45}},
        {"BUILD_SKIN_12__45", 11, {12, 0, 45}},  // two separators: the second number reads 0
        {"BUILD_SKIN_7", 11, {7, 0, 0}},
        {"BUILD", 11, {0, 0, 0}},
        {"BUILD_SKIN_99999999999_1", 11, {999999999, 1, 0}},
    };
    // BUILD_SKIN_ is 11 characters long, so reading starts at the first digit.
    for (const auto& c : cases) {
        u32 got[3];
        BuildingNameNumbers(c.name, c.start, got, 3);
        for (int i = 0; i < 3; ++i) EXPECT_EQ(got[i], c.want[i]) << c.name << " " << i;
    }
}

TEST_F(BuildingsTest, DamageLinesFillTheTableOfWhichBuildingsSeeFourBits) {
    ConfigSetReader(CONFIG_READERS_MAIN, "BuildingDamage", GameCfgBuildingDamage);
    const std::string text = "BuildingDamage 1 20\nBuildingDamage 7 3\n";
    ReadConfigMemory(text.data(), (u32)text.size(), ConfigTopTable());
    ConfigClearReaders();
    EXPECT_EQ(BuildingDamageTableEntry(1), 20);
    EXPECT_EQ(Warnings().size(), 1u);  // index 7 refused
    BuildingType t{};
    const u32 n[9] = {1, 1, 1, 1, 1, 0, 0, 0, 1};
    ASSERT_TRUE(BuildingTypeFromNumbers(&t, n, LevelHeapCursorAddress(), g_mainHeapEnd, "BUILDTYPE_one"));
    // 20 is 0x14, whose low four bits are 4.
    EXPECT_EQ((t.damageLevels >> 4) & 0xF, 4u);
    EXPECT_EQ((t.damageLevels >> 16) & 0xF, 4u);
}

}  // namespace
