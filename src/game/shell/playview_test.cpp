/*
 * Checks the view tests, the shadow box test and the segment tracker with a made-up camera given
 * through the render and effects hooks. The camera sits at the origin, so a point's z is its depth
 * and its x is its sideways offset, and expected results can be worked out by hand. The fixture
 * resets the shell state before each test; a test that wants the camera must install it itself.
 * The tracker test keeps one tracker over several frames and changes what is visible between them.
 */
#include "game/shell/playview.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>

#include "game/shell/fxhooks.h"
#include "game/shell/gamestate.h"
#include "game/shell/renderhooks.h"
#include "game/shell/shell_testkit.h"
#include "game/shell/shellhandles.h"
#include "game/shell/worldhooks.h"

namespace {

// A camera at the origin looking along +z: 90 degrees across (slope 1),
// and a narrow frustum vertically (|y| <= 0.2 z).
void InstallCamera() {
    ShellRenderHooks r{};
    r.cameraView = [](ShellViewCamera* c) {
        c->position = VxVec{0, 0, 0};
        c->right = VxVec{1, 0, 0};
        c->forward = VxVec{0, 0, 1};
        // Elements 0, 5, 10 and 15 are the diagonal, so view space equals world space.
        for (int i = 0; i < 16; ++i) c->worldToView[i] = (i % 5 == 0) ? 1.0f : 0.0f;
        // These bring the plane normals to unit length, since (1, 0, 1) has length sqrt(2) and (0,
        // 1, 0.2) has sqrt(1.04). Without them the side distances could not be compared with a
        // radius.
        const f32 h = 1.0f / std::sqrt(2.0f), v = 1.0f / std::sqrt(1.04f);
        c->sides[0] = VxPlane{h, 0, h, 0};
        c->sides[1] = VxPlane{-h, 0, h, 0};
        c->sides[2] = VxPlane{0, -v, 0.2f * v, 0};
        c->sides[3] = VxPlane{0, v, 0.2f * v, 0};
    };
    // The answer depends on min.x alone, which shows that the box reaches the hook. The view
    // pointer is never followed.
    r.shadowTestBox = [](VxShadowMapSet*, const VxVec* min, const VxVec*) { return min->x < 0 ? 0x3u : 0x1u; };
    ShellSetRenderHooks(&r);
    ShellFxHooks fx{};
    fx.gameCameraViewSlope = [] { return 1.0f; };
    ShellSetFxHooks(&fx);
}

class PlayViewTest : public ::testing::Test {
protected:
    void SetUp() override { shelltest::ResetShellState(); }
};

TEST_F(PlayViewTest, DepthRangeAndViewCone) {
    InstallCamera();
    const GameState& gs = g_gameState;  // activity range -10 .. 100
    // The point at depth -4 is past the -5 limit of the weight, yet its half width is -4, so it
    // still counts as out of view. The point at 100.1 fails both range tests but weighs 1, because
    // the weight has no far limit.
    const struct {
        VxVec p;
        bool depth, cone;
        f32 weight;
    } cases[] = {
        {{0, 0, 5}, true, true, 1.0f},     {{5, 0, 5}, true, true, 1.0f},     {{6, 0, 5}, true, false, 3.0f},
        {{0, 0, -10}, true, false, 3.0f},  {{0, 0, -10.1f}, false, false, 3.0f}, {{0, 0, 100}, true, true, 1.0f},
        {{0, 0, 100.1f}, false, false, 1.0f}, {{0, 0, 0}, true, true, 1.0f}, {{0, 0, -4}, true, false, 3.0f},
        {{0, 80, 50}, true, true, 1.0f},  // the cone looks across, not up
    };
    for (const auto& c : cases) {
        EXPECT_EQ(gs.PointInDepthRange(&c.p), c.depth) << c.p.x << "," << c.p.y << "," << c.p.z;
        EXPECT_EQ(gs.PointInViewCone(&c.p), c.cone) << c.p.x << "," << c.p.y << "," << c.p.z;
        EXPECT_EQ(ViewPointWeight(&c.p), c.weight) << c.p.x << "," << c.p.y << "," << c.p.z;
    }
    VxVec p = {0, 0, 5};
    EXPECT_TRUE(InViewDepthRange(&p, 5.0f, 5.0f));
    EXPECT_FALSE(InViewDepthRange(&p, 6.0f, 10.0f));
}

TEST_F(PlayViewTest, Spheres) {
    InstallCamera();
    const GameState& gs = g_gameState;
    // The sphere at x 50.5 is about 0.35 outside the right plane, less than its radius. The one at
    // x 60 is about 7.1 outside it, and the cone needs 50 >= 59, so both tests refuse it. The one
    // at y 30 is about 19.6 above the upper plane and is let in by the cone.
    const struct {
        VxVec c;
        f32 r;
        bool depth, view;
    } cases[] = {
        {{0, 0, 50}, 1, true, true},
        {{0, 0, 102}, 1, false, false},    // past the far end
        {{0, 0, 101}, 1, true, true},      // touching it
        {{0, 0, -11}, 1, false, false},    // behind: outside the side planes and the cone
        {{0, 30, 50}, 1, false, true},     // above the frustum, within the cone
        {{60, 0, 50}, 1, false, false},
        {{50.5f, 0, 50}, 1, true, true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(gs.SphereInDepthRange(&c.c, c.r), c.depth) << c.c.x << "," << c.c.y << "," << c.c.z;
        EXPECT_EQ(gs.SphereInView(&c.c, c.r, -10.0f, 100.0f), c.view) << c.c.x << "," << c.c.y << "," << c.c.z;
    }
    VxVec min = {-1, 0, 0}, max = {1, 1, 1};
    EXPECT_EQ(ShadowFrustumTestBox(&min, &max), 0u);  // no shadow view
    int view;
    // Just the address is used; it is cleared again below because view ends with the test.
    g_levelState.shadowView = reinterpret_cast<VxShadowMapSet*>(&view);
    EXPECT_EQ(ShadowFrustumTestBox(&min, &max), 3u);
    g_levelState.shadowView = nullptr;
}

TEST_F(PlayViewTest, WithoutARendererTheCameraSitsAtTheOrigin) {
    VxVec ahead = {0, 0, 5}, aside = {1, 0, 5};
    EXPECT_TRUE(g_gameState.PointInViewCone(&ahead));
    // With slope 0 the cone asks for 0 >= 1 here, and for 0 >= 0 straight ahead.
    EXPECT_FALSE(g_gameState.PointInViewCone(&aside));  // no game camera: no cone
    EXPECT_TRUE(g_gameState.SphereInDepthRange(&aside, 0.5f));
}

// At file level because the hook's lambda cannot capture.
std::map<s32, f32> g_visible;  // segment index -> distance

TEST_F(PlayViewTest, NearestSegmentTrackerOverFrames) {
    InstallCamera();
    ShellWorldHooks w{};
    w.pathSegmentVisible = [](const NearestPathTracker*, s32 i, f32* d) {
        auto it = g_visible.find(i);
        // A segment that is not listed counts as hidden, and its distance is left unwritten.
        if (it == g_visible.end()) return 0;
        *d = it->second;
        return 1;
    };
    ShellSetWorldHooks(&w);
    // The points lie straight ahead, so their weight is 1 and a score equals its distance. The
    // listed distances match the points' z except for segment 4, which is given 5 to make it win.
    const VxVec points[] = {{0, 0, 10}, {0, 0, 11}, {0, 0, 20}, {0, 0, 21}, {0, 0, 30}, {0, 0, 32}};
    NearestPathTracker t{};
    t.points = points;
    t.pointCount = 6;
    t.bestIndex = -1;
    t.enabled = 1;
    // walk and best are the values after the call. In the fourth frame the walk is back at segment
    // 0, finds it hidden and drops it; segment 2 is not taken up until its own turn in the fifth.
    const struct {
        std::map<s32, f32> visible;
        s32 walk, best;
        f32 score;
    } frames[] = {
        {{{0, 10.0f}, {2, 20.0f}}, 2, 0, 10.0f},
        {{{0, 10.0f}, {2, 20.0f}}, 4, 0, 10.0f},  // 20 does not beat 10
        {{{0, 10.0f}, {2, 20.0f}}, 0, 0, 10.0f},  // segment 4 is hidden; the walk starts over
        {{{2, 20.0f}}, 2, -1, TRACKER_NO_SCORE},  // the best one went out of sight
        {{{2, 20.0f}}, 4, 2, 20.0f},
        {{{2, 20.0f}, {4, 5.0f}}, 0, 4, 5.0f},
    };
    for (size_t f = 0; f < sizeof frames / sizeof frames[0]; ++f) {
        g_visible = frames[f].visible;
        NearestPathPointTracker(&t);
        EXPECT_EQ(t.walkIndex, frames[f].walk) << f;
        EXPECT_EQ(t.bestIndex, frames[f].best) << f;
        EXPECT_EQ(t.bestScore, frames[f].score) << f;
    }
    // Segment 4 runs from z 30 to z 32, so the direction is the plain difference of 2, not a unit
    // vector.
    EXPECT_EQ(t.bestPoint.z, 30.0f);
    EXPECT_EQ(t.bestDirection.z, 2.0f);
    EXPECT_EQ(t.bestDirection.w, 1.0f);
    t.enabled = 0;
    NearestPathPointTracker(&t);
    EXPECT_EQ(t.walkIndex, 0);  // a switched-off tracker stands still
}

}  // namespace
