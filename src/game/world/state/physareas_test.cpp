/*
 * Checks how point lists become physics areas and placements, and what the queries then answer.
 * The fixture loads two models and puts an empty type table on the level heap; a test that builds
 * writes the types and the point lists first, then calls Build, which fills set_. Expected values
 * follow from simple distances, mostly along X, so a changed rule shows up as another count or
 * offset. The name parsers are tested on plain strings, without a build.
 */
#include "game/world/state/physareas.h"

#include <gtest/gtest.h>

#include "game/world/records/physobjtype.h"
#include "game/world/world_testkit.h"

namespace {

class PhysAreasTest : public worldtest::WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        AddModel("crate");
        AddModel("cone");
        types_ = static_cast<PhysObjTypeTable*>(LevelHeapAlloc(sizeof(PhysObjTypeTable), true));
        // Placement new gives the heap memory the table's default member values; the fixture never
        // deletes it.
        new (types_) PhysObjTypeTable{};
    }
    // The cursor goes in by address, so that the builder can move it past its records, while the
    // end of the heap goes in by value as a fixed limit.
    s32 Build() { return BuildPhysObjAreas(&set_, types_, LevelHeapCursorAddress(), *LevelHeapEndAddress()); }
    PhysObjTypeTable* types_ = nullptr;
    PhysAreaSet set_{};
};

TEST_F(PhysAreasTest, TheNumberAfterTheAreaPrefixGivesTheRadius) {
    struct Case {
        const char* name;
        f32 radius;
    };
    // 400 x 0.1 x 0.75 is 30. The prefix matches in either case, the number ends at the first
    // other character ("40x" reads as 40), and digits that don't follow the prefix at once count
    // as none.
    for (const Case& c : {Case{"AREA_400", 30.0f}, Case{"AREA_12", 0.9f}, Case{"area_40x", 3.0f}, Case{"AREA_", 0.0f},
                          Case{"AREA_x5", 0.0f}, Case{"FOO_5", 0.0f}})
        EXPECT_NEAR(PhysAreaRadiusOfName(c.name), c.radius, 1e-5f) << c.name;
}

TEST_F(PhysAreasTest, EachObjectGoesToTheNearestAreaThatReachesIt) {
    WriteTypes({PhysObjTypeSpec{PHYSOBJ_TYPE_CRATE, "crate"}, PhysObjTypeSpec{PHYSOBJ_TYPE_BARREL, "cone"}.Number("NoPlacement", 1)});
    std::vector<SplineWriterEntry> lists = {
        {"AREA_400", {{0, 0, 0}, {50, 0, 0}}},  // two zones of 30
        {"AREA_", {{200, 0, 0}}},               // radius 0: takes nothing
    };
    std::vector<VxVec> crates;
    // By ground distance to the centres at x 0 and 50: 20 and 30 goes to the first, 30 and 20 to
    // the second, 26 and 24 to the second. The last three find no area: one sits on the centre of
    // a zone of radius 0, one exactly 30 from the first, one 40 from the second.
    for (VxVec p : {VxVec{20, 5, 0}, VxVec{30, 0, 0}, VxVec{26, 0, 0}, VxVec{200, 0, 0}, VxVec{0, 0, 30}, VxVec{90, 0, 0}})
        for (VxVec q : Placed(p)) crates.push_back(q);
    lists.push_back({"crate_01", crates});
    lists.push_back({"crate_curve_a", Placed({1, 0, 1})});    // a path, not objects
    lists.push_back({"crate_short", {{2, 0, 2}, {3, 0, 2}}});  // fewer than four points
    lists.push_back({"cone_a", Placed({1, 0, 1})});           // its type places nothing
    SetPointLists(lists);
    EXPECT_EQ(Build(), 3);
    ASSERT_EQ(set_.areaCount, 3);
    EXPECT_EQ(set_.areas[0].radius, 30.0f);
    EXPECT_EQ(set_.areas[2].radius, 0.0f);
    const PhysObjGroup* a = set_.areas[0].groups[0];
    const PhysObjGroup* b = set_.areas[1].groups[0];
    ASSERT_EQ(a->count, 1);  // (20, 5, 0): across the ground nearer the first
    ASSERT_EQ(b->count, 2);  // (30, 0, 0) on the first's edge is not its; (26, 0, 0) is nearer the second
    // Offsets are hundredths of a unit from the area's own centre: x 20 from centre 0 gives 2000,
    // and x 30 from centre 50 gives -2000.
    EXPECT_EQ(a->placements[0].offset[0], 2000);
    EXPECT_EQ(a->placements[0].offset[1], 500);
    EXPECT_EQ(b->placements[0].offset[0], -2000);
    EXPECT_EQ(b->placements[1].offset[0], -2400);
    EXPECT_EQ(b->placements[0].type, PHYSOBJ_TYPE_CRATE);
    EXPECT_EQ(b->placements[0].flags, PHYS_PLACEMENT_PRESENT);
    EXPECT_EQ(b->placements[0].handle, PHYSOBJ_HANDLE_NONE);
    EXPECT_EQ(set_.areas[0].flags, PHYS_AREA_USED);
    EXPECT_EQ(set_.areas[2].flags, 0u);
    EXPECT_EQ(set_.totalPlacements, 3);
    EXPECT_EQ(set_.firstPlacement, a->placements);
}

TEST_F(PhysAreasTest, QueriesFilterByDistanceAndType) {
    WriteTypes({PhysObjTypeSpec{PHYSOBJ_TYPE_CRATE, "crate"}, PhysObjTypeSpec{PHYSOBJ_TYPE_BARREL, "cone"}});
    std::vector<VxVec> crates, cones;
    for (VxVec p : {VxVec{1, 0, 0}, VxVec{5, 0, 0}}) {
        const std::vector<VxVec> one = Placed(p);
        crates.insert(crates.end(), one.begin(), one.end());
    }
    cones = Placed({2, 0, 0});
    SetPointLists({{"AREA_400", {{0, 0, 0}}}, {"crate_a", crates}, {"cone_b", cones}});
    ASSERT_EQ(Build(), 3);
    PhysPlacementRef refs[8];
    // The crates stand at 1 and 5 and the cone at 2, so a radius of 3 reaches one of each.
    EXPECT_EQ(PhysObjQueryPlacements(&set_, nullptr, 0, false, VxVec{0, 0, 0}, 3.0f, refs, 8), 2);
    const u16 cone = PHYSOBJ_TYPE_BARREL;
    EXPECT_EQ(PhysObjQueryPlacements(&set_, &cone, 1, false, VxVec{0, 0, 0}, 3.0f, refs, 8), 1);
    EXPECT_EQ(refs[0].placement->type, PHYSOBJ_TYPE_CRATE);
    EXPECT_EQ(PhysObjQueryPlacements(&set_, &cone, 1, true, VxVec{0, 0, 0}, 10.0f, nullptr, 0), 1);
    // Seen from x 6 the distances are 5, 1 and 4; the nearest is the crate at 5, whose offset is
    // 500.
    s32 n = PhysObjQueryPlacements(&set_, nullptr, 0, false, VxVec{6, 0, 0}, 10.0f, refs, 8);
    EXPECT_EQ(n, 3);
    PhysObjNearestPlacement(refs, &n, VxVec{6, 0, 0});
    EXPECT_EQ(n, 1);
    EXPECT_EQ(refs[0].placement->offset[0], 500);
    EXPECT_EQ(PhysObjQueryPlacements(&set_, nullptr, 0, false, VxVec{0, 0, 0}, 10.0f, refs, 1), 1);  // stops at capacity
    s32 sizes[PHYSOBJ_TYPE_SLOTS];
    PhysObjPoolSizes(&set_, types_, sizes);
    EXPECT_EQ(sizes[types_->SlotOf(PHYSOBJ_TYPE_CRATE)], 2);
    EXPECT_EQ(sizes[types_->SlotOf(PHYSOBJ_TYPE_BARREL)], 1);
}

TEST_F(PhysAreasTest, TypeNamesComeFromTheMiddleOfASceneObjectsName) {
    EXPECT_EQ(PhysAreasTypeFromName("PO_a_CRATE_01"), PHYSOBJ_TYPE_CRATE);
    EXPECT_EQ(PhysAreasTypeFromName("PO_a_GUN_SHIELD_2"), PHYSOBJ_TYPE_GUN_SHIELD);
    // With a single "_" there is no text between a second and a last one, so the answer is 0.
    EXPECT_EQ(PhysAreasTypeFromName("PO_CRATE"), 0u);
    EXPECT_EQ(PhysAreasTypeFromName("nothing"), 0u);
}

}  // namespace
