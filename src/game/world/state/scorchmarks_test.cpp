#include "game/world/state/scorchmarks.h"

#include <cmath>

#include "game/shell/gamestate.h"
#include "game/world/world_testkit.h"
#include "vx2api/vx3d/vxcamera.h"

namespace {

// A flat ground 200 x 200 whose top is y = 0; the default view looks down
// +z from the origin.
class ScorchMarkTest : public worldtest::WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        AddGround(MakeWorld());
        g_scorchMarks.Reset();
        g_gameState.frameCounter = 1;
    }
    void TearDown() override {
        g_scorchMarks.Reset();
        WorldTest::TearDown();
    }
    static const ScorchMark* MarkAt(f32 x, f32 z) {
        for (const ScorchMark& m : g_scorchMarks.marks)
            if ((m.flags & SCORCH_IN_USE) && std::fabs(m.centre.x - x) < 0.01f && std::fabs(m.centre.z - z) < 0.01f) return &m;
        return nullptr;
    }
};

TEST_F(ScorchMarkTest, AMarkLiesOnTheGroundItsSizeCappedAndItsMaterialBySize) {
    const struct {
        f32 x, requested;
        f32 least, most;
        u32 material;
    } cases[] = {{0.0f, 10.0f, 4.0f, 4.0f, SCORCH_ROAD_BURNT}, {10.0f, 1.0f, 0.9f, 1.1f, SCORCH_ROAD_CRACKS},
                 {20.0f, 2.0f, 1.8f, 2.2f, SCORCH_ROAD_BURNT}};
    for (const auto& c : cases) {
        AddScorchMark(&g_scorchMarks, VuVec(c.x, 0.5f, 0.0f), c.requested);
        const ScorchMark* m = MarkAt(c.x, 0.0f);
        ASSERT_NE(m, nullptr) << c.requested;
        EXPECT_GE(m->size[0], c.least - 1e-4f);
        EXPECT_LE(m->size[0], c.most + 1e-4f);
        EXPECT_EQ(m->material, c.material);
        ASSERT_GT(m->triangleCount, 0);
        // Only the up-facing top is taken, lifted just off it, inside the box.
        for (u16 t = 0; t < m->triangleCount; ++t)
            for (const VuVec& v : m->triangles[t]) {
                EXPECT_NEAR(v.y, 0.05f + (f32)(m->created % 32) * 0.001f, 1e-4f);
                EXPECT_LE(std::fabs(v.x - c.x), m->size[0] * 1.4143f);
            }
    }
    EXPECT_EQ(g_scorchMarkCount, 3);
    // The same blast at the same spot again, and a spot with no ground:
    // nothing more.
    AddScorchMark(&g_scorchMarks, VuVec(0.3f, 0.5f, 0.2f), 10.0f);
    AddScorchMark(&g_scorchMarks, VuVec(500.0f, 0.5f, 0.0f), 1.0f);
    EXPECT_EQ(g_scorchMarkCount, 3);
}

TEST_F(ScorchMarkTest, AFullStoreGivesUpAMarkBehindTheViewButNotOneOfThisFrame) {
    for (int i = 0; i < SCORCH_MARKS - 1; ++i) AddScorchMark(&g_scorchMarks, VuVec(0.0f, 0.5f, 5.0f + 3.0f * i), 0.5f);
    AddScorchMark(&g_scorchMarks, VuVec(0.0f, 0.5f, -10.0f), 0.5f);
    ASSERT_EQ(g_scorchMarkCount, SCORCH_MARKS);
    // Every mark is this frame's: none makes room.
    AddScorchMark(&g_scorchMarks, VuVec(50.0f, 0.5f, 50.0f), 0.5f);
    EXPECT_EQ(MarkAt(50.0f, 50.0f), nullptr);
    ++g_gameState.frameCounter;
    AddScorchMark(&g_scorchMarks, VuVec(50.0f, 0.5f, 50.0f), 0.5f);
    EXPECT_NE(MarkAt(50.0f, 50.0f), nullptr);
    EXPECT_EQ(MarkAt(0.0f, -10.0f), nullptr);  // the one behind went
    EXPECT_NE(MarkAt(0.0f, 5.0f), nullptr);
    EXPECT_EQ(g_scorchMarkCount, SCORCH_MARKS);
}

TEST_F(ScorchMarkTest, MarksFadeWithDistanceOneTriangleADraw) {
    // The fade is measured from the renderer's camera, which must be where
    // the play view culls from (the origin, looking down +z), whatever an
    // earlier test left current.
    VxCamera defaults;
    VxCameraSetDefaults(&defaults);
    VxCameraSet(&defaults);
    const VxCamera* cam = VxCameraGetCurrent();
    ASSERT_NE(cam, nullptr);
    const VuVec eye(cam->matrix.m[12], cam->matrix.m[13], cam->matrix.m[14]);
    AddScorchMark(&g_scorchMarks, VuVec(eye.x, 0.5f, eye.z + 10.0f), 1.0f);
    AddScorchMark(&g_scorchMarks, VuVec(eye.x, 0.5f, eye.z + 55.0f), 1.0f);
    const ScorchMark* near = MarkAt(eye.x, eye.z + 10.0f);
    const ScorchMark* far = MarkAt(eye.x, eye.z + 55.0f);
    ASSERT_NE(near, nullptr);
    ASSERT_NE(far, nullptr);
    ASSERT_GT(far->triangleCount, 1);
    g_scorchMarks.Draw();
    auto alpha = [](u32 c) { return c >> 24; };
    const f32 t = (far->centre.Sub(eye).Length() - 25.0f) * 0.02f;
    EXPECT_EQ(alpha(far->colours[0]), (u32)((1.0f - t) * 255.0f));
    EXPECT_EQ(alpha(far->colours[1]), 0x7Fu);  // its turn comes next draw
    EXPECT_EQ(alpha(near->colours[0]), 255u);
    g_scorchMarks.Draw();
    EXPECT_EQ(alpha(far->colours[1]), (u32)((1.0f - t) * 255.0f));
}

}  // namespace
