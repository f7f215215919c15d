/*
 * Pins down how single triangles, triangle lists and the decal builder behave, using shapes small
 * enough to work out by hand. The single-triangle tests share one right triangle with unit legs in
 * the plane z = 0, so expected points and distances can be read off its corners. The list test
 * builds its state up step by step: later checks rely on the two triangles and the linked sphere
 * added earlier. The decal tests feed first a real terrain and then a made-up geom through the
 * same gather and clip path, and check how the output arrays fill up.
 */
#include <cmath>
#include <string>
#include <memory>
#include <vector>

#include "gameapi/rigosdk/geometries/boxgeom.h"
#include "gameapi/rigosdk/geometries/spheregeom.h"
#include "gameapi/rigosdk/geometries/terraintestkit.h"
#include "gameapi/rigosdk/geometries/trianglegeom.h"
#include "gameapi/rigosdk/geometries/trilistgeom.h"
#include "gameapi/rigosdk/rigotestkit.h"
#include "vx2api/vxmath/vxscalar.h"

namespace {

using rigotest::Ray;
using rigotest::ExpectVec;

using TriangleTest = RigoKitTest;

// a = origin, b = +x, c = +y: the plane normal is +z.
TriangleGeom* Unit(TriangleGeom* t, uintptr_t user = 0) {
    t->Set(VuVec(0, 0, 0), VuVec(1, 0, 0), VuVec(0, 1, 0), user);
    return t;
}

// The support checks fix the tie rule: the earliest vertex with the greatest dot product wins. For
// (1, 1, 0) the products are 0, 1 and 1, so b is returned although c is as far along.
TEST_F(TriangleTest, FreshTriangleAndItsBoxSupportAndFeature) {
    TriangleGeom t;
    EXPECT_EQ(t.flags, 7);
    EXPECT_EQ(t.shape, GEOM_TRIANGLE);
    EXPECT_EQ(t.next, nullptr);
    EXPECT_EQ(t.Clone(), nullptr);
    Unit(&t, 0x1234);
    // 0x1E is binary 011110. The low three bits, 110, come out as edgeFlagsA = 6, and bits 3 to 5,
    // 011, are shifted down to edgeFlagsB = 3.
    t.edgeFlags = 0x1E;
    t.source = 7 + TRIANGLE_SOURCE_SECOND;
    VuVec lo, hi, n;
    t.GetAABB(&lo, &hi);
    ExpectVec(lo, 0, 0, 0);
    ExpectVec(hi, 1, 1, 0);
    t.GetNormal(&n);
    ExpectVec(n, 0, 0, 1);
    VuVec s;
    t.Support(&s, VuVec(0, 0, 1));  // all tied: the first
    ExpectVec(s, 0, 0, 0);
    t.Support(&s, VuVec(1, 1, 0));  // b and c tied: b
    ExpectVec(s, 1, 0, 0);
    t.Support(&s, VuVec(-1, 2, 0));
    ExpectVec(s, 0, 1, 0);
    ContactFeature f;
    // The feature normal is wound the other way round from GetNormal: the same triangle gives +z
    // there and -z here. Code that mixes the two has to allow for the sign.
    t.GetFeature(VuVec(0, 0, 1), &f);
    EXPECT_EQ(f.vertexCount, 3);
    ExpectVec(f.normal, 0, 0, -1);  // (c - a) x (b - a)
    EXPECT_EQ(f.side, 1);
    EXPECT_EQ(f.radius, 0.0f);
    EXPECT_EQ(f.material, 0x1234u);
    EXPECT_EQ(f.source, (const void*)(uintptr_t)(7 + TRIANGLE_SOURCE_SECOND));
    EXPECT_EQ(f.edgeFlagsA, 6);
    EXPECT_EQ(f.edgeFlagsB, 3);
}

TEST_F(TriangleTest, ClosestPointByRegion) {
    TriangleGeom t;
    Unit(&t);
    // The seven cases visit corner a, edge ab, the face, edge bc, corner b, corner c and edge ca,
    // in that order. The distances are squared: (2, -0.5, 0) lies 1 and 0.5 away from b along the
    // axes, which gives 1 + 0.25 = 1.25.
    struct Case {
        VuVec p, want;
        f32 d2;
    } cases[] = {
        {{-1, -1, 0}, {0, 0, 0}, 2.0f},          {{0.5f, -1, 0}, {0.5f, 0, 0}, 1.0f},
        {{0.25f, 0.25f, 1}, {0.25f, 0.25f, 0}, 1.0f}, {{1, 1, 0}, {0.5f, 0.5f, 0}, 0.5f},
        {{2, -0.5f, 0}, {1, 0, 0}, 1.25f},        {{-0.5f, 2, 0}, {0, 1, 0}, 1.25f},
        {{-1, 0.5f, 0}, {0, 0.5f, 0}, 1.0f},
    };
    for (const Case& c : cases) {
        VuVec out;
        EXPECT_NEAR(t.ClosestPoint(c.p, &out), c.d2, 1e-5f);
        ExpectVec(out, c.want.x, c.want.y, c.want.z);
        // The GJK form agrees.
        VuVec g;
        // The third argument selects the virtual overload. Its tolerances are wider than those of
        // the direct two-argument form above.
        EXPECT_NEAR(t.ClosestPoint(c.p, &g, 0.0f), c.d2, 1e-4f);
        ExpectVec(g, c.want.x, c.want.y, c.want.z, 1e-3f);
    }
}

TEST_F(TriangleTest, RayTestAndTheGjkRayCast) {
    TriangleGeom t;
    Unit(&t, 99);
    RigoRayHit h{};
    ASSERT_TRUE(t.RayTest(Ray({0.25f, 0.25f, 1}, {0, 0, -1}, 10), &h, 0));
    EXPECT_FLOAT_EQ(h.distance, 1.0f);
    ExpectVec(h.normal, 0, 0, 1);
    ExpectVec(h.point, 0.25f, 0.25f, 0);
    // A ray that comes from below, along the normal, misses with or without RIGO_CAST_TWO_SIDED.
    EXPECT_FALSE(t.RayTest(Ray({0.25f, 0.25f, -1}, {0, 0, 1}, 10), &h, 0));
    EXPECT_FALSE(t.RayTest(Ray({0.25f, 0.25f, -1}, {0, 0, 1}, 10), &h, RIGO_CAST_TWO_SIDED));
    // Inside the triangle x + y is at most 1. Here it is 1.5, so the ray meets the plane but not
    // the triangle.
    EXPECT_FALSE(t.RayTest(Ray({0.75f, 0.75f, 1}, {0, 0, -1}, 10), &h, 0));
    RigoRay r = Ray({0.25f, 0.25f, 1}, {0, 0, -1}, 10);
    // The plane is met at distance 1, so a minimum of 2 rules the hit out from one end and a
    // length of 0.5, below, from the other.
    r.minDistance = 2.0f;
    EXPECT_FALSE(t.RayTest(r, &h, 0));
    r = Ray({0.25f, 0.25f, 1}, {0, 0, -1}, 0.5f);
    EXPECT_FALSE(t.RayTest(r, &h, 0));

    RigoRayHit g{};
    ASSERT_TRUE(t.RayCast(Ray({0.25f, 0.25f, 1}, {0, 0, -1}, 10), &g, 0));
    EXPECT_NEAR(g.distance, 1.0f, 1e-3f);
    // The virtual ray cast fills in wordB from the user word that Unit passed to Set.
    EXPECT_EQ(g.wordB, 99u);
    EXPECT_FALSE(t.RayCast(Ray({2, 2, 1}, {0, 0, -1}, 10), &g, 0));
}

TEST_F(TriangleTest, SphereCastsByRegion) {
    TriangleGeom t;
    Unit(&t);
    // A face hit stops one radius above the plane: 2 - 0.25 = 1.75. At a corner or an edge the
    // sphere sinks further. Corner a is sqrt(0.02) to the side, so the centre is sqrt(0.0625 -
    // 0.02) = sqrt(0.0425) above the plane at contact. Flag 8 separates the two starts in contact:
    // over the face the distance is 0 with or without it, while at the corner the distance is
    // negative without it and there is no hit with it.
    struct Case {
        const char* name;
        VuVec o, d;
        f32 r;
        u32 flags;
        bool hit;
        f32 distance;
    } cases[] = {
        {"face", {0.25f, 0.25f, 2}, {0, 0, -1}, 0.25f, 0, true, 1.75f},
        {"vertex a", {-0.1f, -0.1f, 2}, {0, 0, -1}, 0.25f, 0, true, 2.0f - std::sqrt(0.0425f)},
        {"edge ab", {0.5f, -0.1f, 2}, {0, 0, -1}, 0.25f, 0, true, 2.0f - std::sqrt(0.0525f)},
        {"passes beside", {-1, -1, 2}, {0, 0, -1}, 0.25f, 0, false, 0},
        {"moving away", {0.25f, 0.25f, 2}, {0, 0, 1}, 0.25f, 0, false, 0},
        {"along the plane", {-1, 0.25f, 0.1f}, {1, 0, 0}, 0.25f, 0, false, 0},
        {"centre behind", {0.25f, 0.25f, -0.1f}, {0, 0, -1}, 0.25f, 0, false, 0},
        {"touching at the start", {0.25f, 0.25f, 0.1f}, {0, 0, -1}, 0.25f, 0, true, 0.0f},
        {"touching, no inside", {0.25f, 0.25f, 0.1f}, {0, 0, -1}, 0.25f, 8, true, 0.0f},
        {"vertex behind start", {-0.1f, -0.1f, 0.05f}, {0, 0, -1}, 0.25f, 0, true,
         0.05f - std::sqrt(0.0425f)},
        {"vertex behind, no inside", {-0.1f, -0.1f, 0.05f}, {0, 0, -1}, 0.25f, 8, false, 0},
        {"too short", {0.25f, 0.25f, 2}, {0, 0, -1}, 0.25f, 0, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RigoRayHit h{};
        // The face would be met at 1.75, so a length of 1.5 ends the cast before contact.
        f32 length = std::string(c.name) == "too short" ? 1.5f : 10.0f;
        bool got = t.SphereCast(Ray(c.o, c.d, length, c.r), &h, c.flags);
        EXPECT_EQ(got, c.hit);
        if (got && c.hit) {
            EXPECT_NEAR(h.distance, c.distance, 1e-5f);
        }
    }
}

TEST_F(TriangleTest, FixEdgeNormalTurnsOnlyInternalEdges) {
    TriangleGeom t;
    Unit(&t);
    // The edge that counts is the one whose inward direction the normal leans along most. For (0,
    // 1, 1) that is edge 0, which lies on y = 0 with the triangle on its +y side, so flags 0x6
    // leave the normal alone. (1, 1, 0) leans equally into edges 0 and 2; edge 0 comes first and
    // is not flagged, so flag 0x4 on edge 2 has no effect.
    struct Case {
        const char* name;
        VuVec n;
        u8 edges;
        bool facing;
        VuVec want;
    } cases[] = {
        {"edge 0 internal", {0, 1, 1}, 0x1, false, {0, 0, -1}},
        {"edge 0 internal, facing", {0, 1, 1}, 0x1, true, {0, 0, 1}},
        {"edge 0 not internal", {0, 1, 1}, 0x6, false, {0, 1, 1}},
        {"edge 1 internal", {-1, -1, 0.5f}, 0x2, false, {0, 0, -1}},
        {"along the face normal", {0, 0, 1}, 0x7, false, {0, 0, 1}},
        {"a tie keeps the first edge", {1, 1, 0}, 0x4, false, {1, 1, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        t.edgeFlags = c.edges;
        VuVec n = c.n;
        t.FixEdgeNormal(&n, c.facing);
        ExpectVec(n, c.want.x, c.want.y, c.want.z);
    }
}

TEST_F(TriangleTest, ListCastsPickTheirTiesAndPreferOwnedTriangles) {
    // An empty list still writes the ray length into the hit distance, even though the cast
    // reports a miss.
    TriangleListGeom list;
    EXPECT_EQ(list.shape, GEOM_TRIANGLE_LIST);
    EXPECT_EQ(list.flags, 6);
    RigoRayHit h{};
    EXPECT_FALSE(list.RayCast(Ray({0.25f, 0.25f, 1}, {0, 0, -1}, 10), &h, 0));
    EXPECT_EQ(h.distance, 10.0f);
    EXPECT_FALSE(list.SphereCast(Ray({0.25f, 0.25f, 1}, {0, 0, -1}, 10, 0.1f), &h, 0));
    EXPECT_EQ(h.distance, 10.0f);

    // Two equal triangles: the chain holds 2 then 1.
    list.AddTriangle(Unit(new TriangleGeom(), 1));
    // The list deletes its triangles, so they have to come from new. Both lie in the same place
    // and differ just in their user word, which shows which one wins a tie.
    list.AddTriangle(Unit(new TriangleGeom(), 2));
    ASSERT_TRUE(list.RayCast(Ray({0.25f, 0.25f, 1}, {0, 0, -1}, 10), &h, 0));
    EXPECT_EQ(h.wordB, 2u);  // first in chain order
    ASSERT_TRUE(list.SphereCast(Ray({0.25f, 0.25f, 1}, {0, 0, -1}, 10, 0.25f), &h, 0));
    EXPECT_EQ(h.wordB, 1u);  // last in chain order
    EXPECT_NEAR(h.distance, 0.75f, 1e-5f);
    ExpectVec(h.point, 0.25f, 0.25f, 0);
    ExpectVec(h.normal, 0, 0, 1);

    // A nearer linked sphere: the ray takes it, the sphere cast does not.
    SphereGeom ball(0.1f);
    // The ball's top is at z = 0.5 + 0.1 = 0.6, so the ray from z = 1 meets it after 0.4, ahead of
    // the triangles at 1. The list merely links the ball, which may therefore live on the stack.
    VuMtx at;
    VxMtxSetTranslation(&at, VxVecTemp(0.25f, 0.25f, 0.5f));
    ball.SetTransform(at);
    ball.userWord = 77;
    ASSERT_TRUE(list.AddGeom(&ball));
    ASSERT_TRUE(list.RayCast(Ray({0.25f, 0.25f, 1}, {0, 0, -1}, 10), &h, RIGO_CAST_NORMAL));
    EXPECT_EQ(h.wordB, 77u);
    EXPECT_NEAR(h.distance, 0.4f, 1e-5f);
    ASSERT_TRUE(list.SphereCast(Ray({0.25f, 0.25f, 1}, {0, 0, -1}, 10, 0.25f), &h, 0));
    EXPECT_EQ(h.wordB, 1u);
    TriangleListGeom other;
    // Gathering passes the call on to the linked geoms and does not hand over the list's own
    // triangles, so the other list stays empty.
    list.GatherInBox(VuVec(-5, -5, -5), VuVec(5, 5, 5), &other);  // the sphere adds nothing
    EXPECT_EQ(other.triangles, nullptr);

    // A box swept onto the owned triangles, touching at the margin.
    BoxGeom box(0.1f, 0.1f, 0.1f);
    VxMtxSetTranslation(&at, VxVecTemp(0.25f, 0.25f, 1));
    box.SetTransform(at);
    RigoRayHit s{};
    // Sweep reads the incoming distance as the bound to beat, so it must be set beforehand. The
    // result is a fraction of the motion: the box's underside starts at 0.9 and stops 0.05 above
    // the plane, and 0.85 of a motion of 2 is 0.425.
    s.distance = 1.0f;
    ASSERT_TRUE(list.Sweep(&box, VuVec(0, 0, -2), &s, 0.05f));
    EXPECT_NEAR(s.distance, 0.425f, 0.01f);
    EXPECT_EQ(s.wordB, 2u);  // strictly nearer only: the first of the tie
    s.distance = 0.2f;  // a better hit already known
    EXPECT_FALSE(list.Sweep(&box, VuVec(0, 0, -2), &s, 0.05f));
    list.ClearGeomLinks();
    EXPECT_EQ(list.links, nullptr);
}

TEST_F(TriangleTest, DecalsClipTheGroundTrianglesToTheBox) {
    // A 6 x 6 grid of unit quads on y = 0, each split along c0-c2.
    TerrainLayout layout;
    for (int z = 0; z <= 6; ++z)
        for (int x = 0; x <= 6; ++x) layout.vertices.push_back({(f32)x, 0, (f32)z});
    for (int z = 0; z < 6; ++z) {
        for (int x = 0; x < 6; ++x) {
            u16 c0 = (u16)(z * 7 + x);
            // Each row holds 7 vertices, so c0 + 7 is the vertex one step along z, and c0 + 8 the
            // corner diagonally opposite c0.
            layout.quads.push_back({{c0, (u16)(c0 + 1), (u16)(c0 + 8), (u16)(c0 + 7)}, 0});
            layout.materialIndex.push_back(0);
        }
    }
    layout.materials = {{9, 0, 0x0042}};
    BuildKdTree(&layout, nullptr);
    LowImage image(1 << 16);
    TerrainImage ti = LayOutTerrain(&image, layout);
    ASSERT_TRUE(KdTerrainCheckRecord(ti.record, nullptr, image.base(), image.size()));
    KdTerrain ground(ti.record, nullptr);

    auto decal = [](f32 cx, f32 cz, f32 half) {
        // Row 2 is the whole depth while rows 0 and 1 are half widths. The box starts at y = 1 and
        // goes down 2, to y = -1, which puts the ground at y = 0 halfway through.
        VuMtx d;
        VxMtxSetZero(&d);
        d.m[0] = half;    // sideways
        d.m[6] = half;    // and across
        d.m[9] = -2.0f;   // two down
        d.m[12] = cx, d.m[13] = 1.0f, d.m[14] = cz, d.m[15] = 1.0f;
        return d;
    };
    auto out = std::make_unique<DecalPolygons>();
    // Half-size 0.5 around (1, 1): a unit square over four quads whose
    // diagonals cut two of them, so six triangles, one polygon each, of
    // total area 1.
    RigoBuildDecal(decal(1.0f, 1.0f, 0.5f), out.get(), &ground);
    ASSERT_EQ(out->polygonCount, 6);
    out->ComputeNormals();
    f32 area = 0.0f;
    int first = 0;
    for (int i = 0; i < out->polygonCount; ++i) {
        // Polygons lie back to back without stored offsets, so the start of each is the sum of the
        // counts before it. Adding up a fan of triangles from corner 0 then gives the area of each
        // convex piece.
        const VuVec* p = &out->vertices[first];
        for (int k = 0; k < out->vertexCounts[i]; ++k) {
            EXPECT_NEAR(p[k].y, 0.0f, 1e-6f);
            EXPECT_GE(p[k].x, 0.5f - 1e-5f);
            EXPECT_LE(p[k].x, 1.5f + 1e-5f);
        }
        for (int k = 1; k + 1 < out->vertexCounts[i]; ++k) {
            VuVec n;
            n.Cross(p[k].Sub(p[0]), p[k + 1].Sub(p[0]));
            area += 0.5f * n.Length();
        }
        EXPECT_NEAR(std::fabs(out->normals[i].y), 1.0f, 1e-5f);
        EXPECT_EQ(out->surfaceTypes[i], 9);
        EXPECT_EQ(out->surfaceFlags[i], 0x0042);
        first += out->vertexCounts[i];
    }
    EXPECT_EQ(first, out->vertexCount);
    EXPECT_NEAR(area, 1.0f, 1e-4f);

    // Over the whole grid the vertex room runs out before 48 polygons.
    RigoBuildDecal(decal(3.0f, 3.0f, 3.0f), out.get(), &ground);
    EXPECT_LE(out->polygonCount, DECAL_MAX_POLYGONS);
    EXPECT_LE(out->vertexCount, DECAL_MAX_VERTICES);
    EXPECT_GE(out->vertexCount + 6, DECAL_MAX_VERTICES);

    // Without a geom the builder still resets both counts, so nothing of the previous decal
    // remains.
    RigoBuildDecal(decal(1.0f, 1.0f, 0.5f), out.get(), nullptr);
    EXPECT_EQ(out->polygonCount, 0);
    EXPECT_EQ(out->vertexCount, 0);
}

// A geom that hands out some small triangles inside the unit decal box and,
// after them, one that the box cuts into a polygon of several corners.
class DecalSoup final : public Geom {
public:
    DecalSoup(int small, f32 reach) : m_small(small), m_reach(reach) {}
    // The box arguments are ignored and the same triangles are handed out whatever is asked for.
    // The list takes ownership of them.
    void GatherInBox(const VuVec&, const VuVec&, TriangleListGeom* list) override {
        // In the plane x + y + z = 0 the box is a hexagon; a triangle whose
        // sides cut off alternate corners of it leaves nine, a larger one
        // all six.
        const f32 k = m_reach;
        TriangleGeom* big = new TriangleGeom();
        big->Set(VuVec(-k, k, 0), VuVec(0, -k, k), VuVec(k, 0, -k), 0);
        list->AddTriangle(big);  // the chain runs from the last one added
        for (int i = 0; i < m_small; ++i) {
            TriangleGeom* t = new TriangleGeom();
            // The small triangles are 0.02 wide and 0.04 apart, so 40 of them run from -0.8 to
            // 0.78 and stay inside the box uncut, with three corners each.
            const f32 x = -0.8f + 0.04f * (f32)i;
            t->Set(VuVec(x, 0, 0), VuVec(x + 0.02f, 0, 0), VuVec(x, 0, 0.02f), 0);
            list->AddTriangle(t);
        }
    }

private:
    int m_small;
    f32 m_reach;
};

TEST_F(TriangleTest, DecalsAddOnlyPolygonsThatFitWhole) {
    VuMtx d;
    VxMtxSetZero(&d);
    d.m[0] = 1.0f, d.m[6] = 1.0f, d.m[9] = -2.0f;  // x and z within 1, y from 1 down to -1
    d.m[13] = 1.0f, d.m[15] = 1.0f;
    const f32 nine = 1.3f * std::sqrt(2.0f), six = 4.0f;
    // Forty small triangles use 120 vertices. Nine more would make 129, over the limit of 128, so
    // the big polygon is dropped whole and the last one stored has 3 corners. Six more make 126
    // and fit. With at most 41 polygons the limit of 48 plays no part.
    struct Case {
        const char* name;
        int small;
        f32 reach;
        int polygons, vertices, lastCorners;
    } cases[] = {
        {"nine corners alone", 0, nine, 1, 9, 9},
        {"nine corners after 120 vertices", 40, nine, 40, 120, 3},  // 129 would not fit
        {"six corners after 120 vertices", 40, six, 41, 126, 6},
    };
    auto out = std::make_unique<DecalPolygons>();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DecalSoup soup(c.small, c.reach);
        RigoBuildDecal(d, out.get(), &soup);
        ASSERT_EQ(out->polygonCount, c.polygons);
        EXPECT_EQ(out->vertexCount, c.vertices);
        EXPECT_EQ(out->vertexCounts[c.polygons - 1], c.lastCorners);
    }
}

}  // namespace
