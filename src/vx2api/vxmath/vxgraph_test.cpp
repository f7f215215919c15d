/*
 * Exercises response graphs in memory: sampling into the shared table, point access, lookups,
 * lookup tables and the encoded byte forms. The fixture routes warnings into a list and frees the
 * shared sample table after each test, so no test sees another's samples or warnings. Most tests
 * start from one four-point graph with a chosen curve kind, change a field or two, and compare
 * results with values worked out by hand. The sample readers see whatever the latest successful
 * sampling left, so sampling has to come before reading. A last test feeds random bytes through
 * decoding, sampling and lookup.
 */
#include "vx2api/vxmath/vxgraph.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "vx2api/vxcore/vxerror.h"

namespace {

// Filled by CaptureSink and emptied in SetUp, so a test can count exactly the warnings it caused.
std::vector<std::string> gWarnings;
void CaptureSink(VxReportKind, const char* text) { gWarnings.push_back(text); }

class VxGraphTest : public ::testing::Test {
protected:
    void SetUp() override {
        gWarnings.clear();
        VxReportSetSink(CaptureSink);
    }
    void TearDown() override {
        VxReportSetSink(nullptr);
        VxGraphFreeTables();
    }
};

// VxGraphInit runs first because it supplies the ranges, scales and offset; only the kind, count
// and first four points are then replaced. The x values must stay increasing.
VxGraph FourPoints(u8 kind) {
    VxGraph g;
    VxGraphInit(&g);
    g.kind = kind;
    g.count = 4;
    const float xs[4] = {0, 0.3f, 0.6f, 1}, ys[4] = {0, 0.8f, 0.2f, 1};
    for (int i = 0; i < 4; i++) g.x[i] = xs[i], g.y[i] = ys[i];
    return g;
}

TEST_F(VxGraphTest, DefaultGraphSamplesEvenlyToItsEnd) {
    VxGraph g;
    VxGraphInit(&g);
    EXPECT_EQ(g.kind, VX_GRAPH_CATMULL_ROM);
    EXPECT_EQ(g.count, 2);
    EXPECT_EQ(g.xRange, 10.0f);
    EXPECT_EQ(g.yScale, 1.0f);
    ASSERT_EQ(VxGraphSample(&g, 100), 1);
    EXPECT_EQ(VxGraphSampleCount(), 100);
    // Evenly in the curve's parameter: the ends' neighbours lie a tenth of
    // the segment out, so along the line the curve starts and ends slowly,
    // x(s) = 0.55 s + 1.35 s^2 - 0.9 s^3.
    float prev = -1.0f;
    // Stops at sample 98, since the last sample is compared exactly below. The extra 0.1 keeps t *
    // 100 clear of the whole number, so rounding in the division cannot select sample i - 1.
    for (int i = 0; i < 99; i++) {
        float t = (i + 0.1f) / 100.0f;  // reads sample i
        double s = i / 99.0, ref = 0.55 * s + 1.35 * s * s - 0.9 * s * s * s;
        EXPECT_NEAR(VxGraphSampleX(t), ref, 1e-5) << i;
        EXPECT_EQ(VxGraphSampleY(t), VxGraphSampleX(t)) << i;
        EXPECT_GT(VxGraphSampleX(t), prev);
        prev = VxGraphSampleX(t);
    }
    EXPECT_EQ(VxGraphSampleX(0.0f), 0.0f);
    EXPECT_EQ(VxGraphSampleX(1.0f), 1.0f);  // the last exactly
    EXPECT_EQ(VxGraphSampleY(1.0f), 1.0f);
    EXPECT_EQ(VxGraphSampleX(-3.0f), 0.0f);  // clamped to the first
    ASSERT_EQ(VxGraphSample(&g, 500), 1);
    EXPECT_EQ(VxGraphSampleCount(), 100);
    VxGraphFreeTables();
    EXPECT_EQ(VxGraphSampleX(0.5f), 0.0f);
}

TEST_F(VxGraphTest, CurveKinds) {
    VxGraph lin = FourPoints(VX_GRAPH_LINEAR);
    // Seven samples put six steps over three segments. Sample 1 is half a segment in, so y is half
    // of 0.8, and sample 2 falls on point 1 at x = 0.3.
    ASSERT_EQ(VxGraphSample(&lin, 7), 1);  // t = 0, 1/6 .. 5/6, then the end
    EXPECT_NEAR(VxGraphSampleY(1 / 7.0f), 0.4f, 1e-5f);  // halfway up the first segment
    EXPECT_NEAR(VxGraphSampleX(2 / 7.0f), 0.3f, 1e-5f);

    VxGraph cr = FourPoints(VX_GRAPH_CATMULL_ROM);
    // Four samples over three segments land exactly on the four points.
    ASSERT_EQ(VxGraphSample(&cr, 4), 1);  // the curve passes through its points
    for (int i = 0; i < 4; i++) {
        EXPECT_NEAR(VxGraphSampleX(i / 4.0f), cr.x[i], 1e-5f) << i;
        EXPECT_NEAR(VxGraphSampleY(i / 4.0f), cr.y[i], 1e-5f) << i;
    }

    // Three points of order 3 make one quadratic Bezier arc.
    VxGraph bs = FourPoints(VX_GRAPH_BSPLINE);
    bs.count = 3;
    // The samples lie at parameters 0, 0.5 and 1. At 0.5 the Bezier weights are 0.25, 0.5 and
    // 0.25, giving x = 0.15 + 0.15 = 0.3.
    ASSERT_EQ(VxGraphSample(&bs, 3), 1);
    EXPECT_NEAR(VxGraphSampleX(0.0f), 0.0f, 1e-6f);
    EXPECT_NEAR(VxGraphSampleX(1 / 3.0f), 0.25f * 0 + 0.5f * 0.3f + 0.25f * 0.6f, 1e-6f);
    EXPECT_NEAR(VxGraphSampleY(1 / 3.0f), 0.5f * 0.8f + 0.25f * 0.2f, 1e-6f);
    // With the count cut to 3 the curve ends at the third point, so the fourth one left in the
    // arrays has no effect.
    EXPECT_EQ(VxGraphSampleY(1.0f), 0.2f);

    VxGraph bad = FourPoints(VX_GRAPH_LINEAR);
    EXPECT_EQ(VxGraphSample(nullptr, 10), 0);
    bad.count = 9;  // more points than the record holds
    EXPECT_EQ(VxGraphSample(&bad, 10), 0);
    bad.count = 1;
    EXPECT_EQ(VxGraphSample(&bad, 10), 0);
    bad.count = 4;
    bad.kind = 3;
    EXPECT_EQ(VxGraphSample(&bad, 10), 0);
}

TEST_F(VxGraphTest, PointsAndDeletion) {
    VxGraph g = FourPoints(VX_GRAPH_LINEAR);
    // The reflected end is 2 * x[0] - x[1] = 0 - 0.3.
    EXPECT_EQ(VxGraphPointX(&g, -1), -0.3f);
    EXPECT_FLOAT_EQ(VxGraphPointX(&g, 4), 1.4f);  // reflection of the last over the one before
    EXPECT_FLOAT_EQ(VxGraphPointY(&g, 4), 1.8f);
    EXPECT_EQ(VxGraphPointY(&g, 2), 0.2f);
    // One past the reflected end is out of range and reads as 0, like a null graph.
    EXPECT_EQ(VxGraphPointX(&g, 5), 0.0f);
    EXPECT_EQ(VxGraphPointX(nullptr, 0), 0.0f);

    VxGraph before = g;
    EXPECT_EQ(VxGraphDeletePoint(&g, 0), 0);
    EXPECT_EQ(VxGraphDeletePoint(&g, 3), 0);
    EXPECT_EQ(std::memcmp(&g, &before, sizeof g), 0);
    EXPECT_EQ(VxGraphDeletePoint(nullptr, 1), 0);
    // The later points move down one place: old point 2 becomes point 1 and the last point, with y
    // = 1, becomes point 2.
    EXPECT_EQ(VxGraphDeletePoint(&g, 1), 1);
    EXPECT_EQ(g.count, 3);
    EXPECT_EQ(g.x[1], 0.6f);
    EXPECT_EQ(g.y[2], 1.0f);
}

TEST_F(VxGraphTest, LookupsAtX) {
    VxGraph lin = FourPoints(VX_GRAPH_LINEAR);
    EXPECT_NEAR(vxgraphGetYatX(&lin, 1.5f, 0), 0.4f, 1e-6f);  // x / range 10 = 0.15
    // 4.5 / 10 = 0.45 lies midway between the points at 0.3 and 0.6, so y = (0.8 + 0.2) / 2 = 0.5.
    // VxGraphEval then multiplies by the y range of 10.
    EXPECT_NEAR(vxgraphGetYatX(&lin, 4.5f, 0), 0.5f, 1e-6f);
    EXPECT_NEAR(VxGraphEval(&lin, 4.5f, 0), 5.0f, 1e-5f);
    EXPECT_NEAR(vxgraphGetYatX(&lin, 99.0f, 0), 1.0f, 1e-6f);  // clamped to 1
    // The offset is taken off after the division by the range: 2.5 / 10 - 0.1 = 0.15, the same
    // place as the first lookup.
    lin.xOffset = 0.1f;
    EXPECT_NEAR(vxgraphGetYatX(&lin, 2.5f, 0), 0.4f, 1e-6f);

    VxGraph cr;
    VxGraphInit(&cr);  // the straight curve y = x
    for (float x : {0.5f, 2.0f, 7.3f}) {
        // The iteration count sets how close the search along the curve gets: 3 rounds are held to
        // 0.02, 24 to 0.00001.
        EXPECT_NEAR(vxgraphGetYatX(&cr, x, 3), x / 10, 0.02f);
        EXPECT_NEAR(vxgraphGetYatX(&cr, x, 24), x / 10, 1e-5f);
    }
    VxGraph curved = FourPoints(VX_GRAPH_CATMULL_ROM);
    EXPECT_NEAR(vxgraphGetYatX(&curved, 3.0f, 24), 0.8f, 1e-4f);  // through a point

    VxGraph bs = FourPoints(VX_GRAPH_BSPLINE);
    // Lookups at an x are not offered for B-splines and give 0, as for a null graph.
    EXPECT_EQ(vxgraphGetYatX(&bs, 5.0f, 3), 0.0f);
    EXPECT_EQ(vxgraphGetYatX(nullptr, 5.0f, 3), 0.0f);
}

TEST_F(VxGraphTest, LookupTable) {
    VxGraph g;
    VxGraphInit(&g);
    float table[11];
    vxgraphGenerateLookupTable(&g, table, 11);
    for (int i = 0; i < 11; i++) EXPECT_NEAR(table[i], i * 1.0f, 1e-3f) << i;  // y range 10
    VxGraph over = FourPoints(VX_GRAPH_LINEAR);
    over.y[1] = 3.0f;
    vxgraphGenerateLookupTable(&over, table, 11);
    // Entry 3 of 11 is x = 0.3, exactly the raised point; its y of 3 is held to 1 and then
    // multiplied by the range of 10.
    EXPECT_EQ(table[3], 10.0f);  // held to 1.0 before the range
    vxgraphGenerateLookupTable(nullptr, table, 11);
    EXPECT_EQ(table[5], 0.0f);
}

TEST_F(VxGraphTest, FileBodiesRoundTripAndRefuseBadData) {
    VxGraph g = FourPoints(VX_GRAPH_CATMULL_ROM);
    g.xOffset = 0.25f, g.extra = 7.0f;
    u8 buf[600];
    // Four bytes of version word and the 92-byte record.
    ASSERT_EQ(VxGraphEncode(&g, buf, sizeof buf), 96u);
    EXPECT_EQ(buf[0], 2);
    EXPECT_EQ(buf[5], 4);  // the count byte
    VxGraph back;
    ASSERT_EQ(VxGraphDecode(&back, buf, 96), 96u);
    EXPECT_EQ(std::memcmp(&back, &g, sizeof g), 0);
    EXPECT_EQ(VxGraphEncode(&g, buf, 95), 0u);

    float table[VX_GRAPH_TABLE_SIZE], tableBack[VX_GRAPH_TABLE_SIZE];
    for (int i = 0; i < VX_GRAPH_TABLE_SIZE; i++) table[i] = i * 0.5f;
    // 4 + 92 + 100 * 4 bytes.
    ASSERT_EQ(VxGraphEncodeWithTable(&g, table, buf, sizeof buf), 496u);
    EXPECT_EQ(buf[0], 1);
    ASSERT_EQ(VxGraphDecodeTable(tableBack, buf, 496), 496u);
    EXPECT_EQ(std::memcmp(table, tableBack, sizeof table), 0);
    EXPECT_EQ(VxGraphDecodeTable(tableBack, buf, 495), 0u);

    // The earlier 340-byte form: the first 8 of 32 points are taken over.
    u8 old[344] = {};
    old[0] = 0;  // version 0
    // Offsets within the old record: kind at 56, count at 57, 32 x values from 60, 32 y values
    // from 188, and six floats from 316 to its end at 340.
    old[4 + 56] = 0;
    old[4 + 57] = 12;
    for (int i = 0; i < 32; i++) {
        float x = i / 31.0f, y = 1 - x;
        std::memcpy(old + 4 + 60 + 4 * i, &x, 4);
        std::memcpy(old + 4 + 188 + 4 * i, &y, 4);
    }
    float tail[6] = {1, 2, 3, 4, 5, 6};
    std::memcpy(old + 4 + 316, tail, sizeof tail);
    // The whole old body counts as used, although only 8 of its 32 points are kept.
    ASSERT_EQ(VxGraphDecode(&back, old, sizeof old), 344u);
    EXPECT_EQ(back.kind, 0);
    EXPECT_EQ(back.count, 8);
    EXPECT_EQ(back.x[7], 7 / 31.0f);
    EXPECT_EQ(back.y[1], 1 - 1 / 31.0f);
    EXPECT_EQ(back.yRange, 4.0f);
    EXPECT_EQ(back.extra, 6.0f);

    // Short data and impossible counts leave the graph alone.
    VxGraph keep = g;
    EXPECT_EQ(VxGraphDecode(&keep, old, 300), 0u);
    EXPECT_EQ(VxGraphDecode(&keep, buf, 3), 0u);
    VxGraphEncode(&g, buf, sizeof buf);
    buf[5] = 9;
    EXPECT_EQ(VxGraphDecode(&keep, buf, 96), 0u);
    // The count is a signed byte, so 0xff reads as -1.
    buf[5] = 0xff;
    EXPECT_EQ(VxGraphDecode(&keep, buf, 96), 0u);
    EXPECT_EQ(std::memcmp(&keep, &g, sizeof g), 0);
    // One warning each for the 495-byte table, the two short bodies and the two bad counts. The
    // encoder's refusal for lack of room adds none.
    EXPECT_EQ(gWarnings.size(), 5u);
}

TEST_F(VxGraphTest, DecodeSurvivesArbitraryBytes) {
    // The fixed seed makes a failing run repeatable. Lengths up to 400 cover both body sizes, 96
    // and 344.
    std::mt19937 rng(12);
    std::uniform_int_distribution<int> byte(0, 255), len(0, 400), version(0, 3);
    std::vector<u8> buf;
    for (int n = 0; n < 3000; n++) {
        buf.resize(len(rng));
        for (u8& b : buf) b = (u8)byte(rng);
        // Four random bytes would nearly always make a large version number, so small ones are
        // forced to reach the 340-byte form as well.
        if (buf.size() >= 4) buf[0] = (u8)version(rng), buf[1] = buf[2] = buf[3] = 0;
        VxGraph g;
        VxGraphInit(&g);
        u32 used = VxGraphDecode(&g, buf.data(), (u32)buf.size());
        ASSERT_LE(used, buf.size());
        // Holds either way: a refusal leaves the initial count of 2, and an accepted body has a
        // count from 2 to 8.
        ASSERT_GE(g.count, 2);
        ASSERT_LE(g.count, VX_GRAPH_MAX_POINTS);
        // Whatever was accepted can be used.
        VxGraphSample(&g, 50);
        // The coordinates can be any bit pattern, even not-a-number, so the results are ignored;
        // the calls only have to return.
        vxgraphGetYatX(&g, 3.0f, 5);
    }
}

}  // namespace
