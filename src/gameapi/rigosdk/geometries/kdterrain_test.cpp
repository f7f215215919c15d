/*
 * Checks how a terrain loads its record, answers queries, follows its placement and draws itself,
 * and which records the check refuses. The small cases share one hand-made layout whose answers
 * can be worked out on paper; the large ones build random geometry and compare the tree's answers
 * with a plain loop over the same triangles. A layout is written into a memory image, passed
 * through KdTerrainCheckRecord and then wrapped by a KdTerrain. The terrain reads its arrays in
 * place, so the image has to outlive it. The ignore mask is shared by all terrains and is
 * therefore cleared after every fixture test.
 */
#include <array>
#include <cmath>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <set>
#include <vector>

#include "gameapi/rigosdk/geometries/kdterrain.h"
#include "gameapi/rigosdk/geometries/staticworld.h"
#include "gameapi/rigosdk/geometries/terraintestkit.h"
#include "gameapi/rigosdk/geometries/trilistgeom.h"
#include "gameapi/rigosdk/rigotestkit.h"
#include "gameapi/rigosdk/toolkit/primitives.h"
#include "gameapi/rigosdk/toolkit/rigodraw.h"
#include "vx2api/vxmath/vxrand.h"
#include "vx2api/vxmath/vxscalar.h"

namespace {

using rigotest::Ray;

// Two leaves split at x = 2: leaf 0 holds a unit square (quad 0) and a
// triangle (quad 1); leaf 1 a square on the ground (quad 2) and a square
// raised to y = 1 (quad 3). Material 1 carries surface flag 0x4, material 2
// flag 0x80.
TerrainLayout TwoLeafLayout() {
    TerrainLayout s;
    s.vertices = {{0, 0, 0}, {1, 0, 0}, {1, 0, 1}, {0, 0, 1}, {2, 0, 0}, {2, 0, 1},
                  {3, 0, 0}, {3, 0, 1}, {3, 1, 0}, {4, 1, 0}, {4, 1, 1}, {3, 1, 1}};
    // Quad 1 repeats vertex 5 as its last two corners, which marks it as a triangle. The corner
    // order makes these faces point up, and the one-sided ray cases depend on that.
    s.quads = {{{0, 1, 2, 3}, 0}, {{1, 4, 5, 5}, 0}, {{4, 6, 7, 5}, 0}, {{8, 9, 10, 11}, 0}};
    s.materials = {{3, 0, 0x0000}, {5, 0, 0x0004}, {7, 0, 0x0080}};
    s.materialIndex = {0, 1, 0, 2};
    // The low byte belongs to triangle 0 and the high byte to triangle 1, so 0x0201 gives quad 0
    // the flags 0x01 and 0x02.
    s.edgeFlags = {0x0201, 0x0000, 0x0c03, 0x0000};
    // Node 0 splits on x. Its high child is node 1, which names leaf 1, and its low child is node
    // 2, which names leaf 0, so node order and leaf order run opposite ways.
    s.nodes = {{2.0f, 2.0f, 2, 0, 0}, {0, 0, 1, KD_AXIS_LEAF, 0}, {0, 0, 0, KD_AXIS_LEAF, 0}};
    // Each pair is the first quad and the quad count, so the second leaf covers quads 2 and 3.
    s.leaves = {{0, 2}, {2, 2}};
    return s;
}

class TerrainTest : public RigoKitTest {
protected:
    void SetUp() override {
        RigoKitTest::SetUp();
        // The record stores its pointers in four bytes each, so the layout goes into memory
        // obtained from LowImage and not into an ordinary vector.
        img = std::make_unique<LowImage>(1 << 16);
        ASSERT_NE(img->base(), nullptr);
    }
    void TearDown() override {
        // The mask is static and would otherwise leak from a test that sets it into the next one.
        KdTerrain::SetIgnoreFlags(0);
        img.reset();
        RigoKitTest::TearDown();
    }
    // Writes the layout into the fixture's image and returns a terrain that the caller must delete
    // before TearDown drops the image. The check is an EXPECT because a fatal assertion cannot be
    // used in a function that returns a value. Without edges the terrain gets a null flag array.
    KdTerrain* Make(const TerrainLayout& layout, bool withEdges = true) {
        TerrainImage t = LayOutTerrain(img.get(), layout);
        EXPECT_TRUE(KdTerrainCheckRecord(t.record, t.edgeFlags, img->base(), img->size()));
        return new KdTerrain(t.record, withEdges ? t.edgeFlags : nullptr);
    }
    std::unique_ptr<LowImage> img;
};

// Returns the hits as a set, so a comparison does not depend on the order in which the leaves are
// visited. A quad reported twice would not show up here.
std::set<s32> Quads(const KdTerrain& t, VuVec lo, VuVec hi) {
    ArrayBuffer<s32, 16> found;
    t.QueryQuads(lo, hi, &found);
    return std::set<s32>(found.data, found.data + found.count);
}

TEST_F(TerrainTest, LoadsTheRecordAndReportsItsCounts) {
    KdTerrain* t = Make(TwoLeafLayout());
    EXPECT_EQ(t->shape, GEOM_KD_TERRAIN);
    EXPECT_EQ(t->flags, 6);
    EXPECT_EQ(t->quadCount, 4u);
    EXPECT_EQ(t->materialCount, 3);
    // The quad count includes the triangles: four entries, one of which is a triangle.
    EXPECT_EQ(RigoReportCount(VX_REPORT_WARNING, "KdTerrain : VxVerts(12), NumQuads(4) of which Tris(1)"), 1);
    VuVec lo, hi;
    t->GetAABB(&lo, &hi);
    EXPECT_FLOAT_EQ(lo.x, 0.0f);
    EXPECT_FLOAT_EQ(hi.x, 4.0f);
    EXPECT_FLOAT_EQ(hi.y, 1.0f);
    ASSERT_NE(t->QuadMaterial(1), nullptr);
    // Quad 1 has material index 1, so its material comes from entry {5, 0, 0x0004}: the surface
    // type becomes the id and the flags carry over.
    EXPECT_EQ(t->QuadMaterial(1)->materialId, 5u);
    EXPECT_EQ(t->QuadMaterial(1)->surfaceFlags, 0x0004);
    delete t;
}

TEST_F(TerrainTest, FlatRecordsGetThinBoundsAndOldVersionsNoMaterials) {
    TerrainLayout s = TwoLeafLayout();
    // Quad 3 is the only one off the ground. Dropping it, along with its material index, its edge
    // word and its place in leaf 1, leaves every quad at y = 0, and the box is then widened to
    // 0.001 on either side.
    s.quads.pop_back();
    s.materialIndex.pop_back();
    s.edgeFlags.pop_back();
    s.leaves = {{0, 2}, {2, 1}};
    KdTerrain* flat = Make(s);
    VuVec lo, hi;
    flat->GetAABB(&lo, &hi);
    EXPECT_FLOAT_EQ(lo.y, -0.001f);
    EXPECT_FLOAT_EQ(hi.y, 0.001f);
    delete flat;

    s.version = 3;
    KdTerrain* old = Make(s);
    EXPECT_EQ(RigoReportCount(VX_REPORT_ERROR, "Scene is too old : reconvert"), 1);
    EXPECT_EQ(old->materials, nullptr);
    RigoRayHit h{};
    // Without materials every quad takes part and carries no record.
    KdTerrain::SetIgnoreFlags(0xFFFF);
    ASSERT_TRUE(old->RayCast(Ray({1.8f, 5, 0.1f}, {0, -1, 0}, 10), &h, 0));
    // The ray lands on quad 1, whose flag 0x4 would have left it out under this mask had the
    // materials been loaded.
    EXPECT_EQ(h.wordA, 1);
    EXPECT_EQ(h.wordB, 0u);
    delete old;
    s.version = 2;
    delete Make(s);
    EXPECT_EQ(RigoReportCount(VX_REPORT_ERROR, "Scene is too old"), 1);
}

TEST_F(TerrainTest, BoxQueriesHonourTheIgnoreMask) {
    KdTerrain* t = Make(TwoLeafLayout());
    struct Case {
        VuVec lo, hi;
        // The mask is compared with the flags of each quad's material. For example 0x0084 covers
        // both 0x04 and 0x80, so quads 1 and 3 drop out and a box over the whole ground keeps 0
        // and 2.
        u16 mask;
        std::set<s32> want;
    } cases[] = {
        {{2.5f, -1, 0.2f}, {3.5f, 2, 0.8f}, 0, {2, 3}},
        {{0.2f, -1, 0.2f}, {1.8f, 1, 0.8f}, 0, {0, 1}},
        {{0.2f, -1, 0.2f}, {1.8f, 1, 0.8f}, 0x0004, {0}},
        {{0.2f, -1, 0.2f}, {4.0f, 1, 0.8f}, 0x0084, {0, 2}},
        {{1.0f, 0, 0}, {1.0f, 0, 0}, 0, {0, 1}},  // touching counts
        {{5, 0, 0}, {6, 1, 1}, 0, {}},
    };
    for (const Case& c : cases) {
        KdTerrain::SetIgnoreFlags(c.mask);
        EXPECT_EQ(Quads(*t, c.lo, c.hi), c.want);
    }
    delete t;
}

TEST_F(TerrainTest, ColumnQueryFillsThePoolInWorldSpace) {
    KdTerrain* t = Make(TwoLeafLayout());
    TriangleGeom tris[4];
    // Starts empty with room for four triangles, stored in tris. The pools below reuse the same
    // storage, so each query's triangles must be examined before the next query.
    TrianglePool pool{0, 4, tris};
    t->GatherTrianglesAt(VuVec(0.5f, 100, 0.5f), &pool);  // y does not matter
    ASSERT_EQ(pool.count, 2);
    EXPECT_EQ(tris[0].userWord, (uintptr_t)t->QuadMaterial(0));
    // Zeroed between queries so that the count speaks for one query alone.
    pool.count = 0;
    t->GatherTrianglesAt(VuVec(1.9f, -50, 0.1f), &pool);
    EXPECT_EQ(pool.count, 1);
    pool.count = 0;
    KdTerrain::SetIgnoreFlags(0x0004);
    t->GatherTrianglesAt(VuVec(1.9f, -50, 0.1f), &pool);
    EXPECT_EQ(pool.count, 0);
    // Quad 0 has no surface flags and still takes part under the mask set above. Its second
    // triangle does not fit, so the gather stops at one instead of writing past the pool.
    TrianglePool small{0, 1, tris};
    t->GatherTrianglesAt(VuVec(0.5f, 0, 0.5f), &small);
    EXPECT_EQ(small.count, 1);

    VuMtx m;
    VxMtxSetTranslation(&m, VxVecTemp(10, 2, 0));
    t->SetTransform(m);
    pool.count = 0;
    // World x = 10.5 is local x = 0.5 after the move by 10, so the column meets quad 0 again, and
    // its corners come back raised to y = 2.
    t->GatherTrianglesAt(VuVec(10.5f, 0, 0.5f), &pool);
    ASSERT_EQ(pool.count, 2);
    EXPECT_FLOAT_EQ(tris[0].v[0].y, 2.0f);
    EXPECT_GE(tris[0].v[0].x, 10.0f);
    delete t;
}

TEST_F(TerrainTest, RayCasts) {
    KdTerrain* t = Make(TwoLeafLayout());
    struct Case {
        const char* name;
        VuVec o, d;
        // Only the value 4 is used besides 0: it lets the upward ray hit the underside of quad 0,
        // which the same ray misses without it.
        u32 flags;
        u16 mask;
        s32 quad;  // -1: miss
        // Measured in world units along the ray. The slanted one goes from (-0.5, 1) to (0.5, 0)
        // in x and y, which is the square root of 2, and the raised quad lies at 5 - 1 = 4.
        f32 distance;
    } cases[] = {
        {"down onto quad 0", {0.5f, 5, 0.25f}, {0, -1, 0}, 0, 0, 0, 5},
        {"up from below is one-sided", {0.5f, -5, 0.25f}, {0, 1, 0}, 0, 0, -1, 0},
        {"up from below, two-sided", {0.5f, -5, 0.25f}, {0, 1, 0}, 4, 0, 0, 5},
        {"raised quad", {3.5f, 5, 0.5f}, {0, -1, 0}, 0, 0, 3, 4},
        {"starts inside a leaf box", {2.5f, 0.5f, 0.5f}, {0, -1, 0}, 0, 0, 2, 0.5f},
        {"slanted", {-0.5f, 1, 0.5f}, {1, -1, 0}, 0, 0, 0, std::sqrt(2.0f)},
        {"grazes a quad box only", {2.5f, 1, 0.5f}, {1, 0, 0}, 0, 0, -1, 0},
        {"ignored triangle", {1.8f, 5, 0.1f}, {0, -1, 0}, 0, 0x0004, -1, 0},
        {"unflagged quads stay", {0.5f, 5, 0.5f}, {0, -1, 0}, 0, 0xFFFF, 0, 5},
        {"too short", {0.5f, 5, 0.5f}, {0, -1, 0}, 0, 0, -1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        KdTerrain::SetIgnoreFlags(c.mask);
        RigoRayHit h{};
        // This case is picked by its name, so renaming it would give it the full length. With 10
        // units the ray would reach quad 0 at distance 5; with 4 it ends above it.
        f32 length = std::string(c.name) == "too short" ? 4.0f : 10.0f;
        bool got = t->RayCast(Ray(c.o, c.d, length), &h, c.flags);
        EXPECT_EQ(got, c.quad >= 0);
        // The hit starts zeroed, so on a miss this also proves that the cast writes -1; a 0 left
        // behind would read as quad 0.
        EXPECT_EQ(h.wordA, c.quad);
        if (!got) continue;
        EXPECT_NEAR(h.distance, c.distance, 1e-5f);
        EXPECT_EQ(h.wordB, (uintptr_t)t->QuadMaterial(c.quad));
        EXPECT_GT(h.normal.y, 0.0f);  // every quad faces up, whichever side was hit
    }
    delete t;
}

TEST_F(TerrainTest, SphereCastsGatherInBoxAndClosestPoint) {
    KdTerrain* t = Make(TwoLeafLayout());
    RigoRayHit h{};
    ASSERT_TRUE(t->SphereCast(Ray({0.5f, 5, 0.5f}, {0, -1, 0}, 10, 0.25f), &h, 0));
    // The distance is that of the sphere's centre, which stops one radius above the ground: 5 -
    // 0.25 = 4.75. The reported point is the contact on the surface, at y = 0.
    EXPECT_NEAR(h.distance, 4.75f, 1e-5f);
    EXPECT_EQ(h.wordB, (uintptr_t)t->QuadMaterial(0));
    EXPECT_NEAR(h.point.y, 0.0f, 1e-5f);
    EXPECT_NEAR(h.normal.y, 1.0f, 1e-5f);
    EXPECT_FALSE(t->SphereCast(Ray({0.5f, 5, 0.5f}, {0, 1, 0}, 10, 0.25f), &h, 0));

    TriangleListGeom list;
    t->GatherInBox(VuVec(0.1f, -1, 0.1f), VuVec(1.9f, 1, 0.9f), &list);
    std::vector<TriangleGeom*> got;
    for (TriangleGeom* g = list.triangles; g; g = g->next) got.push_back(g);
    ASSERT_EQ(got.size(), 3u);
    std::set<std::pair<u32, int>> sources;
    for (TriangleGeom* g : got) sources.insert({g->source, g->edgeFlags});
    // The source is the quad number, with 0x20000 added for its second triangle. Quad 0 yields two
    // entries with the two bytes of 0x0201, and quad 1 yields one with no flags.
    EXPECT_EQ(sources, (std::set<std::pair<u32, int>>{{0, 0x01}, {0x20000, 0x02}, {1, 0}}));

    VuVec out(9, 9, 9);
    // The result is the squared distance while the limit is a plain distance: the point is 2 above
    // the ground, the result is 4, and a limit of 3 still accepts it.
    EXPECT_NEAR(t->ClosestPoint(VuVec(0.5f, 2, 0.5f), &out, 3.0f), 4.0f, 1e-5f);
    EXPECT_NEAR(out.y, 0.0f, 1e-6f);
    out = VuVec(9, 9, 9);
    // Nothing lies within 1, so the result is VX_FLT_MAX and the output point keeps its old value.
    EXPECT_EQ(t->ClosestPoint(VuVec(0.5f, 2, 0.5f), &out, 1.0f), VX_FLT_MAX);
    EXPECT_EQ(out.x, 9.0f);
    delete t;
}

TEST_F(TerrainTest, PlacedTerrainAnswersInWorldSpace) {
    KdTerrain* t = Make(TwoLeafLayout());
    VuMtx offset, m;
    VxMtxSetTranslation(&offset, VxVecTemp(10, 0, 0));
    VxMtxSetRotateY(&m, 0x4000);  // a quarter turn
    // Element 13 is the y translation, so the terrain is lifted by 5 after the turn.
    m.m[13] = 5.0f;
    t->SetOffset(&offset);
    t->SetTransform(m);
    VuVec local(0.5f, 0, 0.5f), world;
    // The expected place is taken from the terrain's combined matrix, so the test need not know
    // which way the turn goes. It shows that the queries agree with that matrix; the lower bound
    // of 5 checks the lift on its own.
    VxVecMtxTransform(&world, &local, &t->world);
    world.w = 1.0f;
    RigoRayHit h{};
    ASSERT_TRUE(t->RayCast(Ray(world.Add(VuVec(0, 3, 0)), {0, -1, 0}, 10), &h, 0));
    EXPECT_NEAR(h.distance, 3.0f, 1e-4f);
    EXPECT_EQ(h.wordA, 0);
    EXPECT_NEAR(h.point.x, world.x, 1e-4f);
    EXPECT_NEAR(h.point.z, world.z, 1e-4f);
    EXPECT_NEAR(h.normal.Length(), 1.0f, 1e-5f);
    EXPECT_NEAR(h.normal.y, 1.0f, 1e-5f);
    VuVec out;
    EXPECT_NEAR(t->ClosestPoint(world.Add(VuVec(0, 2, 0)), &out, 3.0f), 4.0f, 1e-4f);
    EXPECT_NEAR(out.x, world.x, 1e-4f);
    EXPECT_NEAR(out.y, world.y, 1e-4f);
    VuVec lo, hi;
    t->GetAABB(&lo, &hi);
    EXPECT_LE(lo.x, world.x);
    EXPECT_GE(hi.x, world.x);
    EXPECT_NEAR(lo.y, 5.0f, 1e-4f);
    // The clone does not take over the placement, so its box ends at the local x = 4. It is a
    // separate object and is deleted separately.
    Geom* c = t->Clone();
    ASSERT_NE(c, nullptr);
    VuVec clo, chi;
    c->GetAABB(&clo, &chi);  // untransformed
    EXPECT_FLOAT_EQ(chi.x, 4.0f);
    delete c;
    delete t;
}

TEST_F(TerrainTest, GatheringStopsAtFiveHundredQuads) {
    // 600 small ground triangles in one leaf.
    TerrainLayout s;
    s.materials = {{1, 0, 0}};
    // A grid of 30 by 20 cells one unit apart, with triangles half a unit wide so that neighbours
    // do not touch. Their 1800 vertices fit the 16-bit corner indices.
    for (int i = 0; i < 600; ++i) {
        f32 x = (f32)(i % 30), z = (f32)(i / 30);
        u16 b = (u16)s.vertices.size();
        s.vertices.push_back({x, 0, z});
        s.vertices.push_back({x + 0.5f, 0, z});
        s.vertices.push_back({x, 0, z + 0.5f});
        s.quads.push_back({{b, (u16)(b + 2), (u16)(b + 1), (u16)(b + 1)}, 0});
        s.materialIndex.push_back(0);
    }
    s.nodes = {{0, 0, 0, KD_AXIS_LEAF, 0}};
    s.leaves = {{0, 600}};
    LowImage big(1 << 16);
    TerrainImage ti = LayOutTerrain(&big, s);
    ASSERT_TRUE(KdTerrainCheckRecord(ti.record, nullptr, big.base(), big.size()));
    KdTerrain t(ti.record, nullptr);
    TriangleListGeom list;
    // The box encloses the whole grid, so all 600 quads are candidates and only the limit can
    // reduce the number.
    t.GatherInBox(VuVec(-1, -1, -1), VuVec(40, 1, 40), &list);
    int n = 0;
    for (TriangleGeom* g = list.triangles; g; g = g->next) ++n;
    EXPECT_EQ(n, KD_TERRAIN_GATHER_MAX);
    // One warning for each quad turned away: 600 - 500 = 100.
    EXPECT_EQ(RigoReportCount(VX_REPORT_WARNING, "Array Overflow"), 100);
}

// Holds the colour of each line drawn. The sink's callbacks capture nothing, so they reach their
// results through this function and a static counter.
std::vector<u32>& DrawnLines() {
    static std::vector<u32> lines;
    return lines;
}

TEST_F(TerrainTest, DebugDrawOutlinesEveryTriangleAndMarksSurfaces) {
    KdTerrain* t = Make(TwoLeafLayout());
    StaticWorld w;
    w.AddGeom(t);
    DrawnLines().clear();
    static int boxes;
    // A static keeps its value between runs of the test, so it is reset here and not only
    // initialised.
    boxes = 0;
    RigoDrawSink sink{};
    sink.line = [](const VuVec&, const VuVec&, u32 colour) { DrawnLines().push_back(colour); };
    sink.box = [](const VuVec&, const VuVec&, u32 colour) { boxes += colour == 0xFFFFFFFFu; };
    RigoDrawSetSink(&sink);
    w.DebugDraw();
    // The sink is a local, so it is unhooked before it goes out of scope.
    RigoDrawSetSink(nullptr);
    EXPECT_EQ(boxes, 1);
    ASSERT_EQ(DrawnLines().size(), 7u * 3u);  // seven triangles
    int marked = 0;
    for (u32 c : DrawnLines()) marked += c == 0xFFFFFFFFu;
    // Two triangles of three lines each are drawn in white for quad 3.
    EXPECT_EQ(marked, 6);  // quad 3 has surface bit 0x80
    // The generator was reseeded and stepped three times per leaf.
    u32 seed = 1;
    // Two leaves at three steps each make six steps from seed 1.
    for (int i = 0; i < 6; ++i) VxRandFloatSeed(&seed);
    EXPECT_EQ(VxRandGetSeed(), seed);
    delete t;
}

// Each mutation of a sound image must be refused with a warning.
TEST_F(TerrainTest, CheckRefusesRecordsThatPointOutside) {
    struct Case {
        const char* name;
        // Receives the end of the image so that a case can place an array too close to it: end -
        // 20 has room for two quads of ten bytes where four are needed. The other values sit just
        // past a limit, such as vertex 12 of 12. A quad count of 0x80000000 times ten bytes would
        // wrap to 0 in 32 bits and seem to fit.
        std::function<void(KdTerrainRecord*, u8* end)> spoil;
    } cases[] = {
        {"vertex index", [](KdTerrainRecord* r, u8*) { r->quads.Get()[1].c[0] = 12; }},
        {"vertex count", [](KdTerrainRecord* r, u8*) { r->vertexCount = 60000; }},
        {"leaf quads", [](KdTerrainRecord* r, u8*) { r->leaves.Get()[1].count = 3; }},
        {"leaf index", [](KdTerrainRecord* r, u8*) { r->nodes.Get()[1].index = 2; }},
        {"low child beyond", [](KdTerrainRecord* r, u8*) { r->nodes.Get()[0].index = 60000; }},
        {"cycle", [](KdTerrainRecord* r, u8*) { r->nodes.Get()[0].index = 0; }},
        {"axis", [](KdTerrainRecord* r, u8*) { r->nodes.Get()[0].axis = 4; }},
        {"quads outside", [](KdTerrainRecord* r, u8* end) { r->quads = (KdTerrainQuad*)(end - 20); }},
        {"null nodes", [](KdTerrainRecord* r, u8*) { r->nodes = nullptr; }},
        {"quad count", [](KdTerrainRecord* r, u8*) { r->quadCount = 0x80000000u; }},
        {"material index", [](KdTerrainRecord* r, u8*) { r->materialIndex.Get()[2] = 3; }},
        {"material table", [](KdTerrainRecord* r, u8* end) { r->materials = (KdTerrainMaterial*)(end - 8); }},
        {"misaligned leaves", [](KdTerrainRecord* r, u8*) { r->leaves = (KdTerrainLeaf*)((u8*)r->leaves.Get() + 1); }},
        {"record outside", [](KdTerrainRecord*, u8*) {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RigoReports().clear();
        LowImage image(1 << 12);
        TerrainImage t = LayOutTerrain(&image, TwoLeafLayout());
        // The untouched image must pass first, so that the refusal below can only come from the
        // mutation. Each case builds a new image, so no damage carries over.
        ASSERT_TRUE(KdTerrainCheckRecord(t.record, t.edgeFlags, image.base(), image.size()));
        c.spoil(t.record, image.base() + image.size());
        // This case spoils nothing and instead claims an image of 40 bytes, less than the 48 bytes
        // of the record itself. It is chosen by name, so the name must stay as it is.
        size_t size = std::string(c.name) == "record outside" ? 40 : image.size();
        EXPECT_FALSE(KdTerrainCheckRecord(t.record, t.edgeFlags, image.base(), size));
        EXPECT_EQ(RigoReportCount(VX_REPORT_WARNING, "KdTerrain refused: bad record"), 1);
    }
    // Edge flags must lie in the image too.
    LowImage image(1 << 12);
    TerrainImage t = LayOutTerrain(&image, TwoLeafLayout());
    // Four bytes hold two edge words, while the four quads need eight bytes. The record itself is
    // intact here.
    u16* outside = (u16*)(image.base() + image.size() - 4);
    EXPECT_FALSE(KdTerrainCheckRecord(t.record, outside, image.base(), image.size()));
}

TEST_F(TerrainTest, CheckRefusesTreesDeeperThanTheStacks) {
    // A chain of inner nodes, each with a leaf as its high child.
    auto chain = [](int depth) {
        TerrainLayout s = TwoLeafLayout();
        s.nodes.clear();
        for (int i = 0; i < depth; ++i) {
            // The size is read before the push, so inner node 2i gets its high leaf at 2i + 1 and
            // its low child at 2i + 2, which is the next inner node or the closing leaf. All the
            // high leaves name leaf 1; the check allows several nodes to share a leaf.
            s.nodes.push_back({2.0f, 2.0f, (u16)(s.nodes.size() + 2), 0, 0});
            s.nodes.push_back({0, 0, 1, KD_AXIS_LEAF, 0});
        }
        s.nodes.push_back({0, 0, 0, KD_AXIS_LEAF, 0});
        return s;
    };
    LowImage deep(1 << 14);
    TerrainImage ok = LayOutTerrain(&deep, chain(KD_TERRAIN_MAX_DEPTH));
    EXPECT_TRUE(KdTerrainCheckRecord(ok.record, nullptr, deep.base(), deep.size()));
    KdTerrain* t = new KdTerrain(ok.record, nullptr);
    RigoRayHit h{};
    // Quad 0 belongs to leaf 0, which sits at the very bottom of the chain, so a hit means the
    // walk got through all 200 levels.
    EXPECT_TRUE(t->RayCast(Ray({0.5f, 5, 0.5f}, {0, -1, 0}, 10), &h, 0));
    EXPECT_EQ(RigoReportCount(VX_REPORT_ERROR, "Stack"), 0);
    delete t;
    LowImage deeper(1 << 14);
    TerrainImage bad = LayOutTerrain(&deeper, chain(KD_TERRAIN_MAX_DEPTH + 1));
    EXPECT_FALSE(KdTerrainCheckRecord(bad.record, nullptr, deeper.base(), deeper.size()));
}

// A random soup of triangles and quads, in one terrain and split over four
// terrains in a static world, must give the hits of testing every triangle.
struct Soup {
    TerrainLayout layout;
    // Copies of the corners in the order GetTriangle gives them, independent of the layout, so
    // that the plain loops never touch the tree.
    std::vector<std::array<VuVec, 3>> triangles;
};

Soup RandomSoup(u32 seed, int count, f32 x0, f32 x1) {
    // Several draws are arguments of one call, and the compiler may order those as it likes. The
    // soup can thus differ between builds, so tests must compare with its own triangles and not
    // with stored numbers.
    std::mt19937 rng(seed);
    std::uniform_real_distribution<f32> pos(0.0f, 1.0f), off(-1.5f, 1.5f);
    Soup s;
    s.layout.materials = {{1, 0, 0}};
    for (int i = 0; i < count; ++i) {
        VuVec c(x0 + (x1 - x0) * pos(rng), 6.0f * pos(rng) - 3.0f, 20.0f * pos(rng));
        u16 base = (u16)s.layout.vertices.size();
        // Every third entry is a quad, so 240 entries give 80 quads and 160 triangles, 320
        // triangles in all.
        bool quad = (i % 3) == 0;
        int corners = quad ? 4 : 3;
        if (quad) {
            // A planar quad: a parallelogram.
            VuVec u(off(rng), off(rng), off(rng)), w(off(rng), off(rng), off(rng));
            VuVec p[4] = {c, c.Add(u), c.Add(u).Add(w), c.Add(w)};
            for (const VuVec& v : p) s.layout.vertices.push_back({v.x, v.y, v.z});
        } else {
            for (int k = 0; k < corners; ++k) {
                s.layout.vertices.push_back({c.x + off(rng), c.y + off(rng), c.z + off(rng)});
            }
        }
        // A triangle repeats its third corner as the fourth, the mark that IsTriangle and the
        // split below rely on.
        KdTerrainQuad q{{base, (u16)(base + 1), (u16)(base + 2), (u16)(base + (quad ? 3 : 2))}, 0};
        s.layout.quads.push_back(q);
        s.layout.materialIndex.push_back(0);
        auto V = [&](int k) {
            const KdTerrainVertex& v = s.layout.vertices[q.c[k]];
            return VuVec(v.x, v.y, v.z);
        };
        // The corner order decides which side a one-sided ray can hit, so both triangles must be
        // wound exactly as the terrain winds them.
        s.triangles.push_back({V(2), V(1), V(0)});
        if (quad) s.triangles.push_back({V(0), V(3), V(2)});
    }
    // Runs last because it needs the finished quads; nothing above fills in the nodes and leaves.
    BuildKdTree(&s.layout, nullptr);
    return s;
}

// Returns the nearest distance over all triangles, or the ray's length when none is hit, so the
// caller has to look at hit first. A negative distance means a miss, and the best value shrinks as
// hits are found.
f32 BruteRay(const std::vector<std::array<VuVec, 3>>& tris, const RigoRay& r, bool* hit) {
    f32 best = r.length;
    *hit = false;
    for (const auto& t : tris) {
        VuVec n;
        f32 d = RayTriangle(t[0], t[1], t[2], r.origin, r.direction, &n, false);
        if (d >= 0.0f && d <= best) best = d, *hit = true;
    }
    return best;
}

f32 BruteSphere(const std::vector<std::array<VuVec, 3>>& tris, const RigoRay& r, bool* hit) {
    f32 best = r.length;
    *hit = false;
    for (const auto& t : tris) {
        TriangleGeom g;
        g.Set(t[0], t[1], t[2], 0);
        RigoRayHit h{};
        // Uses the same flag as the terrain casts it is compared with; with different flags,
        // spheres that start in contact could be judged differently.
        if (g.SphereCast(r, &h, RIGO_CAST_NO_INSIDE) && h.distance <= best) best = h.distance, *hit = true;
    }
    return best;
}

RigoRay RandomRay(std::mt19937& rng, f32 radius) {
    std::uniform_real_distribution<f32> u(0.0f, 1.0f), s(-1.0f, 1.0f);
    // Origins reach two units beyond the soup in each direction, so some rays start outside it and
    // others amid the triangles.
    VuVec o(-2.0f + 24.0f * u(rng), -5.0f + 10.0f * u(rng), -2.0f + 24.0f * u(rng));
    VuVec d(s(rng), s(rng), s(rng));
    // A direction shorter than 0.1 is replaced, since a vector near zero gives no reliable
    // direction.
    if (d.LengthSq() < 0.01f) d = VuVec(0, -1, 0);
    return Ray(o, d, 2.0f + 14.0f * u(rng), radius);
}

TEST_F(TerrainTest, RaysAndSpheresMatchTestingEveryTriangle) {
    LowImage big(1 << 20);
    Soup soup = RandomSoup(7, 240, 0.0f, 20.0f);
    TerrainImage image = LayOutTerrain(&big, soup.layout);
    ASSERT_TRUE(KdTerrainCheckRecord(image.record, nullptr, big.base(), big.size()));
    KdTerrain* t = new KdTerrain(image.record, nullptr);

    // The same soup in four strips, each its own terrain in a static world.
    StaticWorld world;
    std::vector<std::array<VuVec, 3>> all;
    std::vector<KdTerrain*> pieces;
    for (int i = 0; i < 4; ++i) {
        // Corners are scattered around their centre, so a piece can reach into the next strip. The
        // nearest hit may therefore belong to a later terrain, and the world must not settle for
        // the first one it finds.
        Soup part = RandomSoup(100 + i, 60, 5.0f * i, 5.0f * (i + 1));
        all.insert(all.end(), part.triangles.begin(), part.triangles.end());
        // All five layouts go into the same image and stay in use together.
        TerrainImage pi = LayOutTerrain(&big, part.layout);
        ASSERT_TRUE(KdTerrainCheckRecord(pi.record, nullptr, big.base(), big.size()));
        pieces.push_back(new KdTerrain(pi.record, nullptr));
        ASSERT_NE(world.AddGeom(pieces.back()), nullptr);
    }

    std::mt19937 rng(11);
    int hits = 0, worldHits = 0;
    for (int i = 0; i < 3000; ++i) {
        RigoRay r = RandomRay(rng, 0.0f);
        bool want;
        f32 d = BruteRay(soup.triangles, r, &want);
        RigoRayHit h{};
        ASSERT_EQ(t->RayCast(r, &h, 0), want) << "ray " << i;
        if (want) {
            EXPECT_NEAR(h.distance, d, 1e-4f) << "ray " << i;
            ++hits;
        }
        d = BruteRay(all, r, &want);
        RigoRayHit w{};
        ASSERT_EQ(world.RayCast(r, &w, 0), want) << "world ray " << i;
        if (want) {
            EXPECT_NEAR(w.distance, d, 1e-4f) << "world ray " << i;
            ++worldHits;
        }
    }
    // Guards against an empty success: if nearly every ray missed, agreement would prove little.
    EXPECT_GT(hits, 150);
    EXPECT_GT(worldHits, 150);

    hits = worldHits = 0;
    for (int i = 0; i < 2000; ++i) {
        // Runs through seven radii from 0.1 to about 0.61.
        RigoRay r = RandomRay(rng, 0.1f + 0.6f * (i % 7) / 7.0f);
        bool want;
        f32 d = BruteSphere(soup.triangles, r, &want);
        RigoRayHit h{};
        ASSERT_EQ(t->SphereCast(r, &h, RIGO_CAST_NO_INSIDE), want) << "sphere " << i;
        if (want) {
            EXPECT_NEAR(h.distance, d, 1e-4f) << "sphere " << i;
            ++hits;
        }
        d = BruteSphere(all, r, &want);
        RigoRayHit w{};
        ASSERT_EQ(world.SphereCast(r, &w, RIGO_CAST_NO_INSIDE), want) << "world sphere " << i;
        if (want) {
            EXPECT_NEAR(w.distance, d, 1e-4f) << "world sphere " << i;
            ++worldHits;
        }
    }
    EXPECT_GT(hits, 150);
    EXPECT_GT(worldHits, 150);
    for (KdTerrain* p : pieces) delete p;
    delete t;
}

}  // namespace
