// Streak trails: the handle word's life, the strips across a ribbon, the
// subdivision of bends, the fade, and the pools.
#include "game/fx/streaktrails.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace {

class StreakTest : public ::testing::Test {
protected:
    void SetUp() override {
        trails = std::make_unique<StreakTrails>();
        trails->Init(nullptr, nullptr, nullptr, nullptr);  // no renderer: no materials
    }
    // A pair of edges across x at a point, `width` apart.
    static void Edges(VuVec out[2], f32 x, f32 y, f32 z, f32 width = 0.1f) {
        out[0] = VuVec(x - width / 2, y, z);
        out[1] = VuVec(x + width / 2, y, z);
    }
    void Add(u32* handle, f32 x, f32 y, f32 z, f32 width = 0.1f, f32 life = 1.0f) {
        VuVec e[2];
        Edges(e, x, y, z, width);
        trails->AddPoint(e, life, 0xFF00FF00u, handle, 0, 0);
    }
    int Active() const {
        int n = 0;
        for (const StreakTrail* t = trails->active; t; t = t->next) ++n;
        return n;
    }
    std::unique_ptr<StreakTrails> trails;
};

TEST_F(StreakTest, AHandleLetGoIsClearedAndStartsAFreshTrail) {
    u32 handle = 0;
    Add(&handle, 0, 0, 0);
    ASSERT_NE(handle, 0u);
    const u32 first = handle;
    trails->Age(1.0f / 60.0f, 0);  // a point came: it stays
    EXPECT_EQ(handle, first);
    trails->Age(1.0f / 60.0f, 0);  // none this frame: let go
    EXPECT_EQ(handle, 0u);
    EXPECT_EQ(Active(), 1);  // still fading
    Add(&handle, 1, 0, 0);
    EXPECT_NE(handle, 0u);
    EXPECT_EQ(Active(), 2);
    // The let-go trail goes back with its last point; a frozen frame ages nothing.
    trails->Age(2.0f, 1);
    EXPECT_EQ(Active(), 2);
    trails->Age(0.0f, 0);
    EXPECT_EQ(Active(), 2);
    Add(&handle, 2, 0, 0);
    trails->Age(0.99f, 0);
    EXPECT_EQ(Active(), 1);
}

TEST_F(StreakTest, WideRibbonsSplitIntoStrips) {
    const struct { f32 width; u16 strips; } cases[] = {{0.6f, 2}, {2.0f, 5}, {0.1f, 1}, {1.0f, 4}, {9.0f, 5}};
    for (const auto& c : cases) {
        u32 handle = 0;
        Add(&handle, 0, 0, 0, c.width);
        ASSERT_NE(handle, 0u);
        EXPECT_EQ(trails->trails[handle - 1].strips, c.strips) << c.width;
        trails->Clear();
    }
}

TEST_F(StreakTest, BendsSetTheSubdivisionsOfTheOlderSegment) {
    u32 straight = 0, turned = 0;
    for (int i = 0; i < 3; ++i) Add(&straight, 0, 0, (f32)i);
    Add(&turned, 0, 0, 0);
    Add(&turned, 0, 0, 1);
    Add(&turned, 1, 0, 1);  // a right angle at the middle point
    const StreakPoint* s = trails->trails[straight - 1].newest->older;
    const StreakPoint* t = trails->trails[turned - 1].newest->older;
    EXPECT_EQ(s->subdivisions, 1u);
    EXPECT_EQ(t->subdivisions, 8u);
    // The intermediate pairs lie on the curve from the middle point to the
    // first, between the two.
    const StreakPoint* first = t->older;
    for (u32 k = 0; k + 1 < t->subdivisions; ++k) {
        const VuVec& a = t->pairs[k][0];
        EXPECT_GE(a.z, first->edges[0].z - 1e-4f);
        EXPECT_LE(a.z, t->edges[0].z + 1e-4f);
    }
    // A later straighter point never lowers a count already set.
    Add(&turned, 2, 0, 1);
    EXPECT_EQ(t->subdivisions, 8u);
}

TEST_F(StreakTest, AlphaFallsWithTheSquareRootOfTheTimeLeft) {
    u32 handle = 0;
    Add(&handle, 0, 0, 0, 0.1f, 0.25f);
    StreakTrail* t = &trails->trails[handle - 1];
    t->colour = 0x80FFFFFFu;
    EXPECT_FLOAT_EQ(t->fade, 1.0f);
    const struct { f32 left; u32 alpha; } cases[] = {{0.25f, 64}, {0.0625f, 32}, {0.01f, 12}, {0.0f, 0}, {-1.0f, 0}};
    for (const auto& c : cases) {
        t->newest->timeLeft = c.left;
        EXPECT_EQ(StreakAlpha(t, t->newest), c.alpha) << c.left;
    }
    t->colour = 0xFFFFFFFFu;
    t->fade = 4.0f;
    t->newest->timeLeft = 1.0f;
    EXPECT_EQ(StreakAlpha(t, t->newest), 255u);  // limited
}

TEST_F(StreakTest, PoolsRunOutQuietly) {
    u32 handles[STREAK_TRAILS + 1] = {};
    for (u32& h : handles) Add(&h, 0, 0, 0);
    EXPECT_EQ(handles[STREAK_TRAILS], 0u);
    EXPECT_EQ(Active(), STREAK_TRAILS);
    // 64 points in all: the rest of the adds take none, and say nothing.
    for (int i = 0; i < 100; ++i) Add(&handles[0], (f32)i, 0, 0);
    int points = 0;
    for (const StreakTrail* t = trails->active; t; t = t->next)
        for (const StreakPoint* p = t->newest; p; p = p->older) ++points;
    EXPECT_EQ(points, STREAK_POINTS);
    EXPECT_EQ(trails->freePoints, nullptr);
    trails->Draw();  // no renderer: nothing is drawn, nothing fails
    trails->Clear();
    EXPECT_EQ(Active(), 0);
    EXPECT_NE(trails->freePoints, nullptr);
}

TEST_F(StreakTest, OwnerEntriesServeCallersByKey) {
    u32* a = trails->HandleFor(0x1234);
    u32* b = trails->HandleFor(0x5678);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_NE(a, b);
    EXPECT_EQ(trails->HandleFor(0x1234), a);
    VuVec e[2];
    Edges(e, 0, 0, 0);
    trails->AddPoint(e, 1.0f, 0xFFFFFFFFu, a, 0, 0);
    EXPECT_NE(*a, 0u);
    trails->Age(0.1f, 0);
    trails->Age(0.1f, 0);  // the key's caller added nothing: the entry goes free
    EXPECT_EQ(*a, 0u);
    for (u32 key = 1; key <= STREAK_OWNERS; ++key) trails->HandleFor(0x9000 + key);
    EXPECT_EQ(trails->HandleFor(0xABCD), nullptr);  // a full table
}

}  // namespace
