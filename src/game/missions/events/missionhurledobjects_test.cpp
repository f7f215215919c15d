// The hurled objects on a fixed frame time: thrown up, they turn 60 to 120
// degrees a second, fall under gravity while closing on the landing point
// and explode once below its height; twenty fly at most, the module never
// finishes, and its data spark link is lost with the spark.
#include "game/missions/events/missionhurledobjects.h"

#include <cmath>

#include "game/missions/events/events_testkit.h"

namespace {

using namespace eventtest;

constexpr u32 kType = 0xbd55a008;

using HurledTest = EventTest;

VuMtx At(f32 x, f32 y, f32 z) {
    VuMtx m = VxMtxIdentity;
    m.SetTrans(VuVec(x, y, z));
    return m;
}

TEST_F(HurledTest, AnObjectBelowItsLandingHeightLandsInItsFirstUpdate) {
    MissionHurledObjects* h = Create<MissionHurledObjects>(kType, "Hurl");
    ASSERT_NE(h, nullptr);
    h->Launch(At(0, -10, 0), VuVec(5, 0, 5), 71);
    EXPECT_EQ(h->inFlight, 1);
    Frames(1);
    EXPECT_EQ(h->inFlight, 0);
    EXPECT_FALSE(h->objects[0].objectFlags & HURLED_IN_FLIGHT);
}

TEST_F(HurledTest, ItRisesFallsAndComesDownOnItsLandingPoint) {
    MissionHurledObjects* h = Create<MissionHurledObjects>(kType, "Hurl");
    h->Launch(At(40, 100, -20), VuVec(0, 0, 0), 71);
    const HurledObject& o = h->objects[0];
    const f32 rise = o.riseSpeed;
    EXPECT_TRUE(rise >= 10.0f && rise < 20.0f);
    Frames(1);
    EXPECT_GT(o.matrix.m[13], 100.0f);
    int frames = 1;
    f32 top = o.matrix.m[13];
    while ((o.objectFlags & HURLED_IN_FLIGHT) && frames < 2000) {
        Frames(1);
        ++frames;
        if (o.objectFlags & HURLED_IN_FLIGHT) top = std::max(top, o.matrix.m[13]);
    }
    EXPECT_EQ(h->inFlight, 0);
    EXPECT_NEAR(top, 100.0f + rise * rise / (2.0f * 9.8f), 1.0f);
    // Closing on the point each frame, it ends where it was bound for.
    EXPECT_NEAR(o.matrix.m[12], 0.0f, 0.5f);
    EXPECT_NEAR(o.matrix.m[14], 0.0f, 0.5f);
    EXPECT_LT(o.matrix.m[13], 0.0f);
    // Its axes stayed a rotation while it turned.
    const VxVec x{o.matrix.m[0], o.matrix.m[1], o.matrix.m[2]};
    EXPECT_NEAR(VxVecLength(&x), 1.0f, 1e-3f);
}

TEST_F(HurledTest, TurnRatesLieBetween60And120DegreesEitherWayAndTwentyFlyAtMost) {
    MissionHurledObjects* h = Create<MissionHurledObjects>(kType, "Hurl");
    for (int i = 0; i < 25; ++i) h->Launch(At(0, 100, 0), VuVec(0, 0, 0), 71);
    EXPECT_EQ(h->inFlight, HURLED_OBJECTS);
    for (const HurledObject& o : h->objects)
        for (s16 s : {o.spinX, o.spinY}) {
            EXPECT_GE(std::abs((int)s), 60 * 256);
            EXPECT_LE(std::abs((int)s), 120 * 256);
        }
    EXPECT_FLOAT_EQ(Value(h, {0x1f5c1028}), 0.0f);
    h->Release();
    EXPECT_EQ(h->inFlight, 0);
    for (const HurledObject& o : h->objects) EXPECT_FALSE(o.objectFlags & HURLED_IN_FLIGHT);
}

TEST_F(HurledTest, TheDataSparkLinkHoldsOnlyWhileThatSparkLives) {
    MissionModule* spark = Create<MissionModule>(0x2f582893, "Spark");
    ASSERT_NE(spark, nullptr);
    MissionHurledObjects* h = Create<MissionHurledObjects>(kType, "Hurl", {Key(0xc5499f04, Key("Spark"))});
    EXPECT_EQ(h->sparkModule, spark);
    EXPECT_NE(h->Spark(), nullptr);
    spark->Release();
    EXPECT_EQ(h->Spark(), nullptr);
    // A landing without the spark only explodes.
    h->Launch(At(0, -10, 0), VuVec(0, 0, 0), 71);
    Frames(1);
    EXPECT_EQ(h->inFlight, 0);
    MissionHurledObjects* lone = Create<MissionHurledObjects>(kType, "Lone", {Key(0xc5499f04, Key("Nobody"))});
    EXPECT_EQ(lone->sparkModule, nullptr);
}

}  // namespace
