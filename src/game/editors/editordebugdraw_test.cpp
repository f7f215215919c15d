#include "game/editors/editordebugdraw.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "vx2api/vxmath/vxtrig.h"

namespace {

struct Prim {
    u32 type;
    std::vector<VxVec> points;
};
std::vector<Prim> g_prims;

const EdDrawSink kRecorder = {
    [](u32 type, int, const VuMtx*) { g_prims.push_back({type, {}}); },
    [](const VxVec* p, u32) { g_prims.back().points.push_back(*p); },
    [] { return (u32)g_prims.back().points.size(); },
};

class EditorDebugDrawTest : public ::testing::Test {
protected:
    void SetUp() override {
        VxSineTableInit();
        g_prims.clear();
        EdDrawSetSink(&kRecorder);
    }
    void TearDown() override { EdDrawSetSink(nullptr); }
};

TEST_F(EditorDebugDrawTest, LinesOfOneBatchShareAPrimitiveAndKindsDoNotMix) {
    const VxVec a{0, 0, 0}, b{1, 0, 0}, c{0, 1, 0};
    EdDrawLine(&a, &b, 1);  // nothing begun: dropped
    EXPECT_TRUE(g_prims.empty());
    EdDrawBegin(0);
    EdDrawLine(&a, &b, 1);
    EdDrawLine(&b, &c, 1);
    EdDrawTriangle(&a, &b, &c, 1);  // a line batch is open: dropped
    EdDrawEnd();
    ASSERT_EQ(g_prims.size(), 1u);
    EXPECT_EQ(EdDrawLastCount(), 4u);
    EXPECT_EQ(EdDrawState(), EDITOR_DRAW_CLOSED);
}

TEST_F(EditorDebugDrawTest, CirclesArcsAndArrowsTakeTheirShapes) {
    const VxVec o{0, 0, 0};
    EdDrawBegin(0);
    EdDrawCircle(2, &o, 1.0f, 1, 4);  // the XY plane from +Y: a square through the axes
    EdDrawEnd();
    ASSERT_EQ(g_prims.back().points.size(), 8u);
    EXPECT_NEAR(g_prims.back().points[0].y, 1.0f, 1e-5f);
    EXPECT_NEAR(g_prims.back().points[1].x, 1.0f, 1e-5f);
    EXPECT_NEAR(g_prims.back().points[7].y, 1.0f, 1e-5f);
    // From 0 to three quarters goes the quarter turn back, not three forward.
    EdDrawBegin(0);
    EdDrawArc(&o, 1.0f, 1, 0, 0xC000, 1, 4);
    EdDrawEnd();
    ASSERT_EQ(g_prims.back().points.size(), 3u);
    EXPECT_NEAR(g_prims.back().points[2].x, -1.0f, 1e-5f);
    // A zero-length arrow draws nothing; a real one is two capped cones.
    g_prims.clear();
    EdDrawArrow(&o, &o, 8, 1, 0.01f, 1.0f, 1.0f, 0.0f);
    EXPECT_TRUE(g_prims.empty());
    const VxVec up{0, 2, 0};
    EdDrawArrow(&o, &up, 8, 1, 0.01f, 1.0f, 1.0f, 0.0f);
    ASSERT_EQ(g_prims.size(), 2u);
    EXPECT_EQ(g_prims[0].points.size(), 8u * 3 * 3);
}

TEST_F(EditorDebugDrawTest, ABoxMarksItsTopAndFront) {
    EdDrawBegin(1);
    EdDrawBox(&VxMtxIdentity, 1.0f, 1);
    EdDrawEnd();
    EXPECT_EQ(EdDrawLastCount(), 2u * (12 + 2 + 2));
}

}  // namespace
