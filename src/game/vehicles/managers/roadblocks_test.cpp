#include "game/vehicles/managers/roadblocks.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "game/shell/levelrecord.h"
#include "game/vehicles/managers/trafficsettings.h"

namespace {

TEST(RoadBlocks, ObjectsGoEveryStepAlongTheSegmentWhileTheyFitInIt) {
    struct Case {
        f32 length, object;
        int steps;
        f32 spots[4];
    };
    const Case cases[] = {
        {14.0f, 2.0f, 4, {1.75f, 5.5f, 9.25f, -1.0f}},  // the fourth would end beyond the segment
        {3.0f, 2.0f, 1, {-1.0f}},                        // shorter than one object plus a step
        {100.0f, 2.0f, 7, {1.75f, 5.5f, 9.25f, 13.0f}},  // seven at the most
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.length);
        f32 out[ROADBLOCK_OBJECTS];
        ASSERT_EQ(RoadBlockSpots(c.length, c.object, out), c.steps);
        for (int k = 0; k < c.steps && k < 4; ++k) EXPECT_NEAR(out[k], c.spots[k], 1e-5f) << k;
    }
}

TEST(RoadBlocks, TheAirBaseUsesItsOwnObjectsAndTheMissionsRequestStartsAndStopsThem) {
    auto level = std::make_unique<LevelRecord>();
    std::memset(static_cast<void*>(level.get()), 0, sizeof(LevelRecord));
    LevelRecord* saved = g_currentLevel;
    g_currentLevel = level.get();
    for (const char* name : {"AirBase", "airbase", "City"}) {
        level->name = name;
        RoadBlocks rb;
        EXPECT_EQ(rb.objectType, std::strcmp(name, "City") ? ROADBLOCK_TYPE_AIRBASE : ROADBLOCK_TYPE) << name;
    }
    g_currentLevel = saved;

    RoadBlocks rb;
    EXPECT_TRUE(RoadBlocksPresent());
    rb.EnterLevel(nullptr, nullptr, nullptr);
    EXPECT_EQ(rb.enabled, 0);
    RoadBlocksActivate("NoSuchSpline");
    rb.Process(nullptr, nullptr);
    EXPECT_EQ(rb.enabled, 1);
    EXPECT_STREQ(rb.splineName, "NoSuchSpline");
    EXPECT_EQ(rb.spline, nullptr);  // not found: nothing is built
    for (int i = 0; i < 100; ++i) rb.Update(nullptr, 0.1f);
    EXPECT_EQ(rb.liveCount, 0u);
    RoadBlocksClear();
    rb.Process(nullptr, nullptr);
    EXPECT_EQ(rb.enabled, 0);
    EXPECT_STREQ(rb.splineName, "");
}

TEST(RoadBlocks, AReleasedObjectLeavesItsRoadblockAndTheLastOneFreesIt) {
    RoadBlocks rb;
    RoadBlock& b = rb.blocks[3];
    b.handles[0] = 0x0102;
    b.handles[4] = 0x0107;
    b.liveCount = 2;
    b.segment = 6;
    RoadBlocks::ObjectReleased(0x0107);
    EXPECT_EQ(b.handles[4], PHYSOBJ_HANDLE_NONE);
    EXPECT_EQ(b.liveCount, 1);
    RoadBlocks::ObjectReleased(0x0999);  // not one of ours
    EXPECT_EQ(b.liveCount, 1);
    RoadBlocks::ObjectReleased(0x0102);
    EXPECT_FALSE(b.InUse());
    // Without a physics-object manager its objects are gone: the next frame
    // frees the record.
    rb.Start("x");
    rb.Update(nullptr, 0.1f);
    EXPECT_EQ(b.segment, -1);
}

}  // namespace
