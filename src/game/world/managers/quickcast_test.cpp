/*
 * Drives a QuickCastManager built over a plain heap buffer, registering targets by hand and
 * checking the pool counts and the hits each query leaves. The fixture puts the camera at the
 * origin and begins a frame, so every test starts with empty pools and a target's range is simply
 * its distance from zero. Queries share one hit array that the next query writes over, so hits are
 * checked straight after the query that made them. The last test goes through Process instead,
 * with a module in the global list doing the registering.
 */
#include "game/world/managers/quickcast.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "game/shell/thing.h"

namespace {

class QuickCastTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The manager is handed this buffer as its level memory, so the vector must keep its size
        // and outlive qc.
        heap.assign(256 * 1024, 0);
        u8* cursor = heap.data();
        u8* end = heap.data() + heap.size();
        qc = new (&storage) QuickCastManager(&cursor, &end);
        qc->cameraPosition = VuVec(0.0f, 0.0f, 0.0f);
        qc->BeginFrame();
    }
    // The object was made by placement new in storage, so its destructor is run by hand and
    // nothing is deleted.
    void TearDown() override { qc->~QuickCastManager(); }

    std::vector<u8> heap;
    alignas(QuickCastManager) unsigned char storage[sizeof(QuickCastManager)];
    QuickCastManager* qc = nullptr;
    // Only the addresses are used, to tell one owner from another.
    int a = 0, b = 0;  // owners
};

// The range test is on squared distance and includes the limit: 110 squared is exactly 12100 and
// is kept, 110.1 squared is about 12122 and is kept only for the wide kinds.
TEST_F(QuickCastTest, RangeLimitsByKindAndPoolsFillToTheirSizes) {
    struct Case {
        f32 distance;
        u32 kind;
        bool kept;
    } cases[] = {{110.0f, 1, true}, {110.1f, 1, false}, {110.1f, 6, true}, {179.9f, 7, true}, {180.5f, 6, false}};
    for (const Case& c : cases) {
        qc->BeginFrame();
        qc->Add(VuVec(c.distance, 0.0f, 0.0f), 1.0f, 0, c.kind, nullptr, 0);
        EXPECT_EQ(qc->counts[0], c.kept ? 1u : 0u) << c.distance << " kind " << c.kind;
    }
    // A wider range for the frame, then back to the default at the next.
    qc->BeginFrame();
    // 62500 is 250 squared, so a target at 200 fits until BeginFrame puts the default back.
    qc->rangeSquared = 62500.0f;
    qc->Add(VuVec(200.0f, 0.0f, 0.0f), 1.0f, 0, 1, nullptr, 0);
    EXPECT_EQ(qc->counts[0], 1u);
    qc->BeginFrame();
    EXPECT_EQ(qc->rangeSquared, QUICKCAST_RANGE_SQUARED);

    // Pool 10 keeps 8 of the 40 and drops the rest. Pool 3 takes nothing, and 12 is one past the
    // last pool index.
    for (int i = 0; i < 40; ++i) qc->Add(VuVec(0.0f, 0.0f, 0.0f), 1.0f, 10, 1, nullptr, 0);
    EXPECT_EQ(qc->counts[10], 8u);
    qc->Add(VuVec(0.0f, 0.0f, 0.0f), 1.0f, 3, 1, nullptr, 0);
    qc->Add(VuVec(0.0f, 0.0f, 0.0f), 1.0f, 12, 1, nullptr, 0);
    EXPECT_EQ(qc->counts[3], 0u);
    EXPECT_EQ(qc->Query(VuVec(0.0f, 0.0f, 0.0f), 5.0f, 1u << 3 | 1u << 5, nullptr), 0u);
}

TEST_F(QuickCastTest, SphereQueryLeavesOutOneOwnerAndReportsTheSurface) {
    qc->Add(VuVec(10.0f, 0.0f, 0.0f), 2.0f, 1, 1, &a, 0);
    qc->Add(VuVec(0.0f, 0.0f, 10.0f), 2.0f, 1, 1, &b, 0);
    qc->Add(VuVec(0.0f, 0.0f, -10.0f), 2.0f, 4, 1, nullptr, 0);
    qc->Add(VuVec(0.0f, 0.0f, 0.0f), 1.0f, 7, 1, &a, 0);  // exactly at the centre
    // Reach is the query radius plus the target's, touching included: 8 + 2 equals the distance of
    // 10, while 7.9 + 2 falls short.
    EXPECT_EQ(qc->Query(VuVec(0.0f, 0.0f, 0.0f), 8.0f, 0xFFF, nullptr), 4u);
    EXPECT_EQ(qc->Query(VuVec(0.0f, 0.0f, 0.0f), 8.0f, 0xFFF, &a), 2u);
    // Pool order: pool 1's entry of b, then pool 4's ownerless one.
    EXPECT_EQ(qc->hits[0].entry->owner, &b);
    EXPECT_EQ(qc->hits[1].entry->owner, nullptr);
    EXPECT_EQ(qc->Query(VuVec(0.0f, 0.0f, 0.0f), 7.9f, 1u << 1, nullptr), 0u);

    // The centres are 5 apart, so the surface is 5 - 2 = 3 away at x 8, and the normal points back
    // towards the query.
    ASSERT_EQ(qc->Query(VuVec(5.0f, 0.0f, 0.0f), 4.0f, 1u << 1, nullptr), 1u);
    EXPECT_FLOAT_EQ(qc->hits[0].distance, 3.0f);
    EXPECT_FLOAT_EQ(qc->hits[0].point.x, 8.0f);
    EXPECT_FLOAT_EQ(qc->hits[0].normal.x, -1.0f);
    ASSERT_EQ(qc->Query(VuVec(0.0f, 0.0f, 0.0f), 0.5f, 1u << 7, nullptr), 1u);
    EXPECT_FLOAT_EQ(qc->hits[0].normal.z, 1.0f);  // no direction at distance 0
}

TEST_F(QuickCastTest, DiscsCountOnlyFromTheirFrontSide) {
    qc->AddDisc(VuVec(0.0f, 0.0f, 0.0f), VuVec(0.0f, 1.0f, 0.0f), 5.0f, 1, 1, nullptr, 0);
    ASSERT_EQ(qc->Query(VuVec(1.0f, 2.0f, 0.0f), 3.0f, 2, nullptr), 1u);
    EXPECT_FLOAT_EQ(qc->hits[0].distance, 2.0f);
    EXPECT_FLOAT_EQ(qc->hits[0].point.y, 0.0f);
    // Behind the disc the query radius still counts: 3.5 behind is out of reach of radius 3, 2.5
    // behind is a hit.
    EXPECT_EQ(qc->Query(VuVec(1.0f, -3.5f, 0.0f), 3.0f, 2, nullptr), 0u);
    EXPECT_EQ(qc->Query(VuVec(1.0f, -2.5f, 0.0f), 3.0f, 2, nullptr), 1u);
}

TEST_F(QuickCastTest, ColumnIgnoresHeight) {
    qc->Add(VuVec(0.0f, 50.0f, 0.0f), 2.0f, 8, 1, nullptr, 0);
    // The heights differ by 90, but across the ground the point is 1 from the axis, inside the
    // radius of 2.
    ASSERT_EQ(qc->QueryColumn(VuVec(1.0f, -40.0f, 0.0f), 1u << 8, nullptr), 1u);
    EXPECT_FLOAT_EQ(qc->hits[0].distance, 1.0f);
    EXPECT_FLOAT_EQ(qc->hits[0].point.x, 2.0f);
    EXPECT_EQ(qc->QueryColumn(VuVec(2.1f, 50.0f, 0.0f), 1u << 8, nullptr), 0u);
}

TEST_F(QuickCastTest, SegmentGivesTheNearestCrossingOfEachPool) {
    qc->Add(VuVec(30.0f, 0.0f, 0.0f), 1.0f, 1, 1, &a, 0);
    qc->Add(VuVec(10.0f, 90.0f, 0.5f), 1.0f, 1, 1, &b, 0);  // height ignored
    qc->Add(VuVec(20.0f, 0.0f, 0.0f), 1.0f, 1, 1, &a, 0);
    qc->Add(VuVec(15.0f, 0.0f, 0.0f), 1.0f, 2, 1, nullptr, 0);
    qc->Add(VuVec(-5.0f, 0.0f, 0.0f), 1.0f, 2, 1, nullptr, 0);  // behind
    const VuVec o(0.0f, 0.0f, 0.0f), d(1.0f, 0.0f, 0.0f);
    // Mask 0x6 selects pools 1 and 2, which give one hit each. In pool 1 the sphere of b wins at
    // 10 - sqrt(1 - 0.25), about 9.13; leaving b out brings up the one at 20, entered at 19.
    ASSERT_EQ(qc->QuerySegment(o, d, 100.0f, 0x6, nullptr), 2u);
    EXPECT_EQ(qc->hits[0].entry->owner, &b);
    EXPECT_NEAR(qc->hits[0].distance, 10.0f - std::sqrt(0.75f), 1e-4f);
    EXPECT_FLOAT_EQ(qc->hits[0].normal.y, 0.0f);
    EXPECT_FLOAT_EQ(qc->hits[1].distance, 14.0f);
    ASSERT_EQ(qc->QuerySegment(o, d, 100.0f, 0x2, &b), 1u);
    EXPECT_FLOAT_EQ(qc->hits[0].distance, 19.0f);
    EXPECT_EQ(qc->QuerySegment(o, d, 18.5f, 0x2, &b), 0u);
}

TEST_F(QuickCastTest, CandidatesGatherOnceAndTheSegmentFindsTheNearestIn3D) {
    qc->Add(VuVec(10.0f, 0.0f, 0.0f), 1.0f, 9, 1, &a, 0);
    qc->Add(VuVec(6.0f, 0.0f, 0.0f), 1.0f, 9, 1, &b, 0);
    qc->Add(VuVec(6.0f, 5.0f, 0.0f), 1.0f, 9, 1, nullptr, 0);  // gathered, off the segment
    qc->Add(VuVec(50.0f, 0.0f, 0.0f), 1.0f, 9, 1, nullptr, 0);  // not gathered
    // The gathered set serves both QueryCandidates calls below. Unlike QuerySegment, these count
    // height, so the sphere at y 5 is missed.
    EXPECT_EQ(qc->GatherNear(VuVec(5.0f, 0.0f, 0.0f), 8.0f, 1u << 9, nullptr), 3u);
    ASSERT_EQ(qc->QueryCandidates(VuVec(0.0f, 0.0f, 0.0f), VuVec(1.0f, 0.0f, 0.0f), 20.0f), 1u);
    EXPECT_EQ(qc->hits[0].entry->owner, &b);
    EXPECT_FLOAT_EQ(qc->hits[0].distance, 5.0f);
    EXPECT_FLOAT_EQ(qc->hits[0].normal.x, -1.0f);
    EXPECT_EQ(qc->QueryCandidates(VuVec(0.0f, 0.0f, 0.0f), VuVec(1.0f, 0.0f, 0.0f), 4.0f), 0u);

    // Overfilling the pools shows that gathering stops at 128 candidates and a query at 256 hits.
    for (int i = 0; i < 300; ++i) qc->Add(VuVec(0.0f, 0.0f, 0.0f), 1.0f, 7, 1, nullptr, 0);
    EXPECT_EQ(qc->GatherNear(VuVec(0.0f, 0.0f, 0.0f), 1.0f, 1u << 7, nullptr), (u32)QUICKCAST_CANDIDATES);
    for (int i = 0; i < 300; ++i) qc->Add(VuVec(0.0f, 0.0f, 0.0f), 1.0f, 8, 1, nullptr, 0);
    EXPECT_EQ(qc->Query(VuVec(0.0f, 0.0f, 0.0f), 1.0f, 1u << 7 | 1u << 8, nullptr), (u32)QUICKCAST_HITS);
}

// A module that registers one target a frame, where its owner moved to.
class Registrant : public thing {
public:
    // The pass gets no manager as an argument, so the target goes in through the global one.
    void QuickCastPass() override {
        if (g_quickCastManager) g_quickCastManager->Add(at, 1.0f, 0, 1, this, 0);
    }
    VuVec at;
};

TEST_F(QuickCastTest, ProcessEmptiesThePoolsAndRunsEveryPass) {
    Registrant r;
    const int before = g_thingCount;
    ThingRegister(qc);
    ThingRegister(&r);
    r.at = VuVec(0.0f, 0.0f, 0.0f);
    qc->Process(nullptr, nullptr);
    EXPECT_EQ(qc->Query(VuVec(0.0f, 0.0f, 0.0f), 1.0f, 1, nullptr), 1u);
    r.at = VuVec(0.0f, 0.0f, 30.0f);
    qc->Process(nullptr, nullptr);
    EXPECT_EQ(qc->counts[0], 1u);
    EXPECT_EQ(qc->Query(VuVec(0.0f, 0.0f, 0.0f), 1.0f, 1, nullptr), 0u);
    EXPECT_EQ(qc->Query(VuVec(0.0f, 0.0f, 30.0f), 1.0f, 1, nullptr), 1u);
    // Both objects die with this test, so they are taken off the end of the global list, where
    // they were just registered, before it can be left with dangling pointers.
    g_things[--g_thingCount] = nullptr;
    g_things[--g_thingCount] = nullptr;
    EXPECT_EQ(g_thingCount, before);
}

}  // namespace
