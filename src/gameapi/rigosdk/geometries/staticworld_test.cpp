/*
 * Checks a world of static geoms from outside: tests add boxes or a small terrain, sometimes empty
 * leaves again, then compare the answers of ray, sphere, sweep and gather queries with distances
 * worked out by hand. A box carries a number in userWord that comes back in the hit's wordB, which
 * is how a test tells which geom was met. CheckTree walks the links and boxes of the tree
 * directly, so a broken tree shows up even where the queries still answer well. The tests own the
 * geoms, and several destroy them while the world still holds leaves pointing to them.
 */
#include <functional>
#include <memory>
#include <random>
#include <vector>

#include "gameapi/rigosdk/geometries/boxgeom.h"
#include "gameapi/rigosdk/geometries/staticworld.h"
#include "gameapi/rigosdk/geometries/terraintestkit.h"
#include "gameapi/rigosdk/rigotestkit.h"
#include "vx2api/vxmath/vxscalar.h"

namespace {

using rigotest::Ray;

using StaticWorldTest = RigoKitTest;

// The caller owns the box. h is half the side, so a box at x 3 with h 0.5 spans 2.5 to 3.5.
BoxGeom* BoxAt(f32 x, f32 y, f32 z, f32 h = 0.5f, uintptr_t user = 0) {
    BoxGeom* b = new BoxGeom(h, h, h);
    VuMtx m;
    VxMtxSetTranslation(&m, VxVecTemp(x, y, z));
    b->SetTransform(m);
    b->userWord = user;
    return b;
}

// Every inner node holds its children's boxes; returns the leaves met.
int CheckTree(const StaticWorldNode* n, const StaticWorldNode* parent) {
    // A node without children counts as a leaf whether or not it still has a geom, so emptied
    // leaves are counted too.
    if (!n) return 0;
    EXPECT_EQ(n->parent, parent);
    if (!n->child0 && !n->child1) return 1;
    EXPECT_EQ(n->geom, nullptr);
    for (const StaticWorldNode* c : {n->child0, n->child1}) {
        if (!c) continue;
        // The comparison has no tolerance: a parent's box must reach at least as far as its
        // child's to the last bit.
        EXPECT_LE(n->min.x, c->min.x);
        EXPECT_LE(n->min.y, c->min.y);
        EXPECT_LE(n->min.z, c->min.z);
        EXPECT_GE(n->max.x, c->max.x);
        EXPECT_GE(n->max.y, c->max.y);
        EXPECT_GE(n->max.z, c->max.z);
    }
    return CheckTree(n->child0, n) + CheckTree(n->child1, n);
}

TEST_F(StaticWorldTest, EmptyWorldAnswersNothing) {
    StaticWorld w;
    EXPECT_EQ(w.shape, GEOM_STATIC_WORLD);
    EXPECT_EQ(w.flags, 6);
    RigoRayHit h{};
    EXPECT_FALSE(w.RayCast(Ray({0, 0, 0}, {1, 0, 0}, 5), &h, 0));
    // A miss still leaves the length of the ray in the hit.
    EXPECT_EQ(h.distance, 5.0f);
    EXPECT_FALSE(w.SphereCast(Ray({0, 0, 0}, {1, 0, 0}, 5, 0.5f), &h, 0));
    BoxGeom probe(0.5f, 0.5f, 0.5f);
    // Sweep distances are fractions of the motion, so 1 stands for the whole of it and is set
    // before the call.
    h.distance = 1.0f;
    EXPECT_FALSE(w.Sweep(&probe, VuVec(1, 0, 0), &h, 0.01f));
}

TEST_F(StaticWorldTest, InsertionKeepsEveryBoxInsideItsParent) {
    StaticWorld w;
    // The fixed seed makes a failure repeatable. The y values are scaled to a tenth, which spreads
    // the boxes over a flat slab like a level.
    std::mt19937 rng(3);
    std::uniform_real_distribution<f32> u(-50.0f, 50.0f), s(0.1f, 2.0f);
    std::vector<BoxGeom*> boxes;
    for (int i = 0; i < 200; ++i) {
        boxes.push_back(BoxAt(u(rng), u(rng) * 0.1f, u(rng), s(rng)));
        StaticWorldNode* leaf = w.AddGeom(boxes.back());
        ASSERT_NE(leaf, nullptr);
        EXPECT_EQ(leaf->geom, boxes.back());
    }
    EXPECT_EQ(w.count, 200);
    EXPECT_EQ(CheckTree(w.root, nullptr), 200);
    // The world is destroyed after this, with leaves that still point at the deleted boxes, so its
    // destructor must not reach through them.
    for (BoxGeom* b : boxes) delete b;
}

// Boxes added in order along a line are a hard case for a tree that grows by insertion, since it
// may become deep. Rays from both ends must find the end boxes, numbered 1 and 400.
TEST_F(StaticWorldTest, ALongRowOfGeomsStaysWithinTheStacks) {
    StaticWorld w;
    std::vector<std::unique_ptr<BoxGeom>> row;
    for (int i = 0; i < 400; ++i) {
        row.emplace_back(BoxAt(2.0f * i, 0, 0, 0.5f, (uintptr_t)(i + 1)));
        ASSERT_NE(w.AddGeom(row.back().get()), nullptr);
    }
    RigoRayHit h{};
    ASSERT_TRUE(w.RayCast(Ray({-1, 0, 0}, {1, 0, 0}, 1000), &h, 0));
    EXPECT_EQ(h.wordB, 1u);
    ASSERT_TRUE(w.RayCast(Ray({900, 0, 0}, {-1, 0, 0}, 1000), &h, 0));
    EXPECT_EQ(h.wordB, 400u);
    // A hit at the near end would not reveal a subtree dropped further on, hence the look at the
    // error reports as well.
    EXPECT_EQ(RigoReportCount(VX_REPORT_ERROR, "Stack"), 0);
}

TEST_F(StaticWorldTest, RaysTakeTheNearestAndPassEmptiedLeaves) {
    StaticWorld w;
    std::unique_ptr<BoxGeom> a(BoxAt(3, 0, 0, 0.5f, 1)), b(BoxAt(6, 0, 0, 0.5f, 2)),
        c(BoxAt(0, 6, 0, 0.5f, 3));
    StaticWorldNode* la = w.AddGeom(a.get());
    w.AddGeom(b.get());
    w.AddGeom(c.get());
    RigoRayHit h{};
    ASSERT_TRUE(w.RayCast(Ray({0, 0, 0}, {1, 0, 0}, 10), &h, RIGO_CAST_POINT | RIGO_CAST_NORMAL));
    EXPECT_EQ(h.wordB, 1u);
    EXPECT_NEAR(h.distance, 2.5f, 1e-5f);
    // The near face of a is at 2.5, so a ray of length 0 and one of 2.4 both end short of it.
    EXPECT_FALSE(w.RayCast(Ray({0, 0, 0}, {1, 0, 0}, 0), &h, 0));
    EXPECT_FALSE(w.RayCast(Ray({0, 0, 0}, {1, 0, 0}, 2.4f), &h, 0));

    w.RemoveGeom(la);
    EXPECT_EQ(w.count, 2);
    EXPECT_EQ(la->geom, nullptr);
    EXPECT_NEAR(la->max.x, 3.5f, 1e-6f);  // the box stays
    // With a's leaf emptied but its box still in the tree, the same ray must go on to b, whose
    // near face is at 6 - 0.5 = 5.5.
    ASSERT_TRUE(w.RayCast(Ray({0, 0, 0}, {1, 0, 0}, 10), &h, 0));
    EXPECT_EQ(h.wordB, 2u);
    EXPECT_NEAR(h.distance, 5.5f, 1e-5f);

    // A sphere along +y meets only c.
    ASSERT_TRUE(w.SphereCast(Ray({0, 0, 0}, {0, 1, 0}, 10, 0.5f), &h, 0));
    // The underside of c is at y 5.5 and the sphere's radius is 0.5, so its centre stops at 5.
    EXPECT_NEAR(h.distance, 5.0f, 1e-4f);
}

TEST_F(StaticWorldTest, InsertingBesideOnlyEmptiedLeaves) {
    StaticWorld w;
    std::unique_ptr<BoxGeom> a(BoxAt(0, 0, 0)), b(BoxAt(5, 0, 0)), c(BoxAt(10, 0, 0));
    StaticWorldNode* la = w.AddGeom(a.get());
    StaticWorldNode* lb = w.AddGeom(b.get());
    w.RemoveGeom(la);
    w.RemoveGeom(lb);
    // Emptied leaves do not qualify as siblings, so the search finds none, yet the next AddGeom
    // must still place its leaf and keep the two old ones.
    EXPECT_EQ(w.FindSibling(la), nullptr);
    ASSERT_NE(w.AddGeom(c.get()), nullptr);
    EXPECT_EQ(CheckTree(w.root, nullptr), 3);
    RigoRayHit h{};
    ASSERT_TRUE(w.RayCast(Ray({-5, 0, 0}, {1, 0, 0}, 20), &h, 0));
    // The near face of c is at 9.5, and the ray starts at -5.
    EXPECT_NEAR(h.distance, 14.5f, 1e-5f);
}

TEST_F(StaticWorldTest, TerrainLeavesGiveTrianglesColumnsAndSweeps) {
    // One ground quad from (0, 0) to (4, 4), and a box beside it.
    TerrainLayout s;
    s.vertices = {{0, 0, 0}, {4, 0, 0}, {4, 0, 4}, {0, 0, 4}};
    s.quads = {{{0, 1, 2, 3}, 0}};
    s.materialIndex = {0};
    s.materials = {{1, 0, 0}};
    s.nodes = {{0, 0, 0, KD_AXIS_LEAF, 0}};
    s.leaves = {{0, 1}};
    // The terrain record points into this block, so the image is declared first and outlives the
    // terrain and the world.
    LowImage image(1 << 12);
    TerrainImage ti = LayOutTerrain(&image, s);
    ASSERT_TRUE(KdTerrainCheckRecord(ti.record, nullptr, image.base(), image.size()));
    KdTerrain ground(ti.record, nullptr);
    std::unique_ptr<BoxGeom> box(BoxAt(2, 3, 2));
    StaticWorld w;
    w.AddGeom(&ground);
    w.AddGeom(box.get());

    TriangleGeom pool[4];
    TrianglePool p{0, 4, pool};
    // The column at x 1, z 3 passes beside the box, which starts at x 1.5. Both triangles of the
    // quad are given, not just the one over the point.
    w.GatherTrianglesAt(VuVec(1, 1000, 3), &p);  // y is not tested
    EXPECT_EQ(p.count, 2);

    TriangleListGeom list;
    w.GatherInBox(VuVec(0, -1, 0), VuVec(4, 4, 4), &list);
    int n = 0;
    for (TriangleGeom* t = list.triangles; t; t = t->next) ++n;
    EXPECT_EQ(n, 2 + 12);  // the quad's two and the box's six faces inside the query box
    EXPECT_EQ(list.links, nullptr);

    BoxGeom probe(0.25f, 0.25f, 0.25f);
    VuMtx at;
    VxMtxSetTranslation(&at, VxVecTemp(1, 1.25f, 1));
    probe.SetTransform(at);
    RigoRayHit h{};
    h.distance = 1.0f;
    ASSERT_TRUE(w.Sweep(&probe, VuVec(0, -2, 0), &h, 0.05f));
    // The probe's underside is at 1.25 - 0.25 = 1 above the ground. Less the margin of 0.05 that
    // leaves 0.95 of a motion of 2, which is 0.475.
    EXPECT_NEAR(h.distance, 0.475f, 0.01f);
    h.distance = 1.0f;
    // Going up, the probe reaches x 1.25 and so passes the box at 1.5 even with the margin.
    EXPECT_FALSE(w.Sweep(&probe, VuVec(0, 2, 0), &h, 0.05f));
}

TEST_F(StaticWorldTest, AStaticBoxGivesTheFacesAQueryMeetsWoundOutwards) {
    std::unique_ptr<BoxGeom> box(BoxAt(0, -1, 0, 1.0f));  // its top at y 0
    StaticWorld w;
    w.AddGeom(box.get());
    TriangleListGeom list;
    // The query box cuts the top at y 0 but stays clear of the sides at 1 and -1 and of the bottom
    // at -2.
    w.GatherInBox(VuVec(-0.5f, -0.1f, -0.5f), VuVec(0.5f, 0.9f, 0.5f), &list);
    int n = 0;
    for (TriangleGeom* t = list.triangles; t; t = t->next, ++n) {
        const VuVec e1 = t->v[1].Sub(t->v[0]), e2 = t->v[2].Sub(t->v[0]);
        const f32 ny = e1.z * e2.x - e1.x * e2.z;  // y of e1 x e2
        EXPECT_GT(ny, 0.0f);
        for (int k = 0; k < 3; ++k) EXPECT_FLOAT_EQ(t->v[k].y, 0.0f);
    }
    EXPECT_EQ(n, 2);  // the top only: the sides and bottom lie outside
    TriangleListGeom far;
    w.GatherInBox(VuVec(5, 5, 5), VuVec(6, 6, 6), &far);
    EXPECT_EQ(far.triangles, nullptr);
}

}  // namespace
