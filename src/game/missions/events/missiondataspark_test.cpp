// The data spark without a physics world: the set-up waits for the second
// update and answers nothing before it; with no objects it reports nothing
// lost but is finished within that update; the keys it claims.
#include "game/missions/events/missiondataspark.h"

#include "game/missions/events/events_testkit.h"

namespace {

using namespace eventtest;

constexpr u32 kType = 0x2f582893;

using DataSparkTest = EventTest;

TEST_F(DataSparkTest, SetUpOnTheSecondUpdateAndNothingAnsweredBefore) {
    MissionDataSpark* d = Create<MissionDataSpark>(kType, "Spark", {Key(0x12cf3f6a, "30"), Key("breakable")});
    ASSERT_NE(d, nullptr);
    EXPECT_FLOAT_EQ(d->watchTimer, 30.0f);
    EXPECT_TRUE(d->sparkFlags & SPARK_BREAKABLE);
    Frames(1);
    EXPECT_EQ(d->setUp, 0);
    EXPECT_FLOAT_EQ(Value(d, {0x95a5d336}), 0.0f);
    Frames(1);
    EXPECT_EQ(d->setUp, 1);
    EXPECT_FLOAT_EQ(Value(d, {0x95a5d336}), 30.0f);
    EXPECT_EQ(d->count, 0u);
    EXPECT_FLOAT_EQ(d->progress, 0.0f);
    EXPECT_FALSE(d->flags & MODULE_FINISHED);  // finished only inside the update that found nothing
}

TEST_F(DataSparkTest, KeysSetTheirFlagsAndClaimOnlyTheirOwn) {
    MissionDataSpark* d = Create<MissionDataSpark>(kType, "Spark");
    struct Case {
        u32 key;
        const char* value;
        bool claimed;
        u32 set, cleared;
    };
    const Case cases[] = {
        {0xc83fd157, "GREEN", true, SPARK_GREEN, SPARK_BLUE},
        {0xc83fd157, "BLUE", true, SPARK_BLUE, SPARK_GREEN},
        {0xc83fd157, "RED", true, 0, SPARK_BLUE | SPARK_GREEN},
        {0xb035e1c3, "", true, SPARK_COLOURED, 0},
        {0xb035e1c3, "0", true, 0, SPARK_COLOURED},
        {0x082fdbce, "", false, SPARK_PICKABLE, 0},
        {0x22e8ae1f, "", false, 0, SPARK_VIEW_TESTS},
        {0xc049f72d, "", true, SPARK_PINNED, 0},
    };
    for (const Case& k : cases) {
        const std::string text = Key(k.key, k.value);
        EXPECT_EQ(d->HandleKey(text.c_str(), k.key), k.claimed) << std::hex << k.key;
        if (k.set) {
            EXPECT_EQ(d->sparkFlags & k.set, k.set) << std::hex << k.key;
        }
        EXPECT_EQ(d->sparkFlags & k.cleared, 0u) << std::hex << k.key;
    }
    // A spawn without a physics world adds nothing.
    char text[kEventSpawnAtSize + 1];
    EventSpawnAtText(text, VxVec{1, 2, 3}, 0.0f);
    EXPECT_TRUE(d->HandleKey(text, 0xbe931a3b));
    EXPECT_EQ(d->count, 0u);
}

}  // namespace
