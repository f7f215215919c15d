/*
 * Exercises ConvexMesh on a cube hull reaching from -1 to 1, and for ray casts also on a
 * triangular prism, both laid out as records inside a small memory image. The fixture builds the
 * image and the cube before each test and drops them afterwards. Meshes point into that image, so
 * a test that moves vertices or edits a face affects other meshes on the same hull. The refusal
 * test instead builds a fresh image per case, spoils one part of it and counts the warning.
 */
#include <cmath>
#include <functional>
#include <memory>
#include <string>

#include "gameapi/rigosdk/geometries/convexmesh.h"
#include "gameapi/rigosdk/geometries/terraintestkit.h"
#include "gameapi/rigosdk/rigotestkit.h"
#include "vx2api/vxmath/vxscalar.h"

namespace {

using rigotest::Ray;
using rigotest::ExpectVec;

class ConvexTest : public RigoKitTest {
protected:
    void SetUp() override {
        RigoKitTest::SetUp();
        img = std::make_unique<LowImage>(1 << 12);
        // Stops the test here if no image could be had, before the cube is written into it.
        ASSERT_NE(img->base(), nullptr);
        hull = LayOutCubeHull(img.get());
    }
    void TearDown() override {
        // hull points into the image, so nothing may use it after this reset.
        img.reset();
        RigoKitTest::TearDown();
    }
    std::unique_ptr<LowImage> img;
    HullImage hull;
};

TEST_F(ConvexTest, PlanesSupportAndFeatures) {
    ASSERT_TRUE(ConvexMeshCheckRecord(hull.record, hull.reference, img->base(), img->size()));
    ConvexMesh m(hull.record, hull.reference);
    // Primitive (1), castable (2) and world contacts (4) add up to 7.
    EXPECT_EQ(m.flags, 7);
    EXPECT_EQ(m.shape, GEOM_CONVEX_MESH);
    EXPECT_EQ(m.planeCount, 6);
    // The mesh does nothing with this count except carry it over from the record.
    EXPECT_EQ(m.thirdCount, 5);
    // The reference centre is the cube's middle, so each axis reaches 1 either way.
    ExpectVec(m.halfExtents, 1, 1, 1);
    const VuVec outward[6] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
    for (int k = 0; k < 6; ++k) ExpectVec(m.planes[k], outward[k].x, outward[k].y, outward[k].z);

    VuMtx at;
    VxMtxSetTranslation(&at, VxVecTemp(0, 5, 0));
    // Support, feature and box must all follow the move: the cube now spans y from 4 to 6.
    m.SetTransform(at);
    VuVec s;
    m.Support(&s, VuVec(1, 0, 0));  // four vertices tie: the first in vertex order
    ExpectVec(s, 1, 4, -1);
    m.Support(&s, VuVec(-1, 1, 1));
    ExpectVec(s, -1, 6, 1);

    ContactFeature f;
    // The direction leans slightly towards +z. The bottom face scores 1 and the +z face 0.1, so
    // the bottom face wins and its four vertices lie at y = 4.
    m.GetFeature(VuVec(0, -1, 0.1f), &f);
    EXPECT_EQ(f.vertexCount, 4);
    ExpectVec(f.normal, 0, -1, 0);
    EXPECT_EQ(f.side, 0);
    EXPECT_EQ(f.source, &m);
    for (int i = 0; i < 4; ++i) EXPECT_FLOAT_EQ(f.vertices[i].y, 4.0f);

    VuVec lo, hi;
    m.GetAABB(&lo, &hi);
    ExpectVec(lo, -1, 4, -1);
    ExpectVec(hi, 1, 6, 1);
}

TEST_F(ConvexTest, CastsAndClosestPoints) {
    ConvexMesh m(hull.record, hull.reference);
    // Set so that the ray cast below can be seen to copy it, whereas the sphere cast reports 0 in
    // the same field.
    m.userWord = 0x55;
    RigoRayHit h{};
    ASSERT_TRUE(m.SphereCast(Ray({0.2f, 5, 0.1f}, {0, -1, 0}, 10, 0.5f), &h, 0));
    // The centre starts at 5 and stops one radius above the top at 1: 5 - 1 - 0.5 = 3.5.
    EXPECT_NEAR(h.distance, 3.5f, 1e-5f);
    ExpectVec(h.point, 0.2f, 1, 0.1f);
    ExpectVec(h.normal, 0, 1, 0);
    EXPECT_EQ(h.wordA, 8);  // the top face's first index
    EXPECT_EQ(h.wordB, 0u);
    // Overlapping at the start: the face's other fan triangle is swept
    // against the shared diagonal and gives a distance below 0 (down to
    // minus the radius); flag 8 keeps only the face's own 0.
    ASSERT_TRUE(m.SphereCast(Ray({0.5f, 1.2f, 0.1f}, {0, -1, 0}, 10, 0.5f), &h, 0));
    EXPECT_LT(h.distance, 0.0f);
    EXPECT_GT(h.distance, -0.5f);
    ASSERT_TRUE(m.SphereCast(Ray({0.5f, 1.2f, 0.1f}, {0, -1, 0}, 10, 0.5f), &h, RIGO_CAST_NO_INSIDE));
    EXPECT_NEAR(h.distance, 0.0f, 1e-6f);
    // At x = 3 the sphere passes 2 units from the cube's side, well beyond its radius of 0.5.
    EXPECT_FALSE(m.SphereCast(Ray({3, 5, 0}, {0, -1, 0}, 10, 0.5f), &h, 0));
    // Across a corner: the sphere meets the vertex.
    ASSERT_TRUE(m.SphereCast(Ray({1.2f, 5, 1.2f}, {0, -1, 0}, 10, 0.5f), &h, 0));
    // The centre passes 0.2 outside the corner on both x and z, a squared offset of 0.08. Contact
    // comes when it is sqrt(0.25 - 0.08) = 0.412 above the vertex, so the distance is 4 - 0.412 =
    // 3.588.
    EXPECT_NEAR(h.distance, 4.0f - std::sqrt(0.25f - 0.08f), 1e-4f);

    RigoRayHit r{};
    ASSERT_TRUE(m.RayCast(Ray({0.3f, 5, 0}, {0, -1, 0}, 10), &r, 0));
    EXPECT_EQ(r.wordB, 0x55u);
    VuVec out;
    // ClosestPoint returns a squared distance: the point lies 2 above the top, hence 4.
    EXPECT_NEAR(m.ClosestPoint(VuVec(0, 3, 0), &out, 0.0f), 4.0f, 1e-3f);
    ExpectVec(out, 0, 1, 0, 1e-3f);
}

// A prism over the triangle (-1, -1), (1, -1), (0, 1) in x-y, from z -1 to
// 1; its slanted faces lie on 2x + y = 1 and -2x + y = 1.
HullImage LayOutPrismHull(LowImage* img) {
    // Two triangular ends and three four-sided faces, so face sizes are mixed within one hull.
    return LayOutHull(img,
                      {{-1, -1, -1}, {1, -1, -1}, {0, 1, -1}, {-1, -1, 1}, {1, -1, 1}, {0, 1, 1}},
                      {{3, 4, 5}, {0, 2, 1}, {0, 1, 4, 3}, {1, 2, 5, 4}, {0, 3, 5, 2}});
}

TEST_F(ConvexTest, RayCastMeetsTheSurfaceWithItsNormal) {
    // The slant 2x + y = 1 has the normal (2, 1), of length sqrt(5); k makes it unit length.
    const f32 k = 1.0f / std::sqrt(5.0f);
    // Distances are true lengths even where the direction is not a unit vector. From (3, 2) along
    // (-1, -1) the slant is met when 2(3 - t) + (2 - t) = 1, so t = 7/3, and each step is sqrt(2)
    // long.
    struct Case {
        const char* name;
        bool prism;
        VuVec origin, direction;
        f32 length;
        f32 distance;  // below 0: a miss
        VuVec normal;
    } cases[] = {
        {"cube, down onto the top", false, {0.3f, 5, 0}, {0, -1, 0}, 10, 4, {0, 1, 0}},
        {"cube, along -x", false, {5, 0.2f, -0.4f}, {-1, 0, 0}, 10, 4, {1, 0, 0}},
        {"cube, along +z", false, {0.2f, 0.1f, -6}, {0, 0, 1}, 10, 5, {0, 0, -1}},
        {"cube, slanting onto -x", false, {-4, 3, 0.5f}, {1, -1, 0}, 10, 3 * std::sqrt(2.0f),
         {-1, 0, 0}},
        {"cube, slanting onto the top", false, {2, 4, 0.2f}, {-1, -2, 0}, 10,
         1.5f * std::sqrt(5.0f), {0, 1, 0}},
        {"cube, beside it", false, {3, 5, 0}, {0, -1, 0}, 10, -1, {}},
        {"cube, away from it", false, {0.3f, 5, 0}, {0, 1, 0}, 10, -1, {}},
        {"cube, too short", false, {0.3f, 5, 0}, {0, -1, 0}, 3.9f, -1, {}},
        {"prism, down onto a slant", true, {0.5f, 5, 0.3f}, {0, -1, 0}, 10, 5, {2 * k, k, 0}},
        {"prism, along -x onto a slant", true, {4, 0, 0.2f}, {-1, 0, 0}, 10, 3.5f, {2 * k, k, 0}},
        {"prism, slanting onto a slant", true, {3, 2, 0.5f}, {-1, -1, 0}, 10,
         7.0f / 3.0f * std::sqrt(2.0f), {2 * k, k, 0}},
        {"prism, along +x onto the other slant", true, {-4, 0.5f, 0.1f}, {1, 0, 0}, 10, 3.75f,
         {-2 * k, k, 0}},
        {"prism, onto an end", true, {0.1f, -0.2f, 4}, {0, 0, -1}, 10, 3, {0, 0, 1}},
        {"prism, up onto the base", true, {0.2f, -4, -0.5f}, {0, 1, 0}, 10, 3, {0, -1, 0}},
        {"prism, over the ridge", true, {-3, 1.2f, 0}, {1, 0, 0}, 10, -1, {}},
        {"prism, beside a slant", true, {1.5f, 5, 0}, {0, -1, 0}, 10, -1, {}},
    };
    HullImage prism = LayOutPrismHull(img.get());
    // Each case at the origin and on a turned and moved body.
    VuMtx placements[2];
    VxMtxSetIdentity(&placements[0]);
    VxAngVec turn = {2500, 9000, -4000};
    VxMtxSetRotateXYZ(&placements[1], &turn);
    placements[1].m[12] = 3, placements[1].m[13] = -7, placements[1].m[14] = 20;
    for (const VuMtx& place : placements) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (&place == placements ? "" : ", placed"));
            // Ray casts are expected to work without a reference, so none is given.
            ConvexMesh m(c.prism ? prism.record : hull.record, nullptr);
            m.SetTransform(place);
            VuVec o, d, n;
            // The ray and the expected normal are carried along with the body. The placement only
            // turns and moves, so the expected distance holds in both placements.
            VxVecMtxTransform(&o, &c.origin, &place);
            VxVecMtxRotate(&d, &c.direction, &place);
            VxVecMtxRotate(&n, &c.normal, &place);
            RigoRayHit h{};
            const bool hit = m.RayCast(Ray(o, d, c.length), &h, RIGO_CAST_NORMAL | RIGO_CAST_POINT);
            EXPECT_EQ(hit, c.distance >= 0.0f);
            // After a miss there is no distance, normal or point to compare.
            if (!hit || c.distance < 0.0f) continue;
            EXPECT_NEAR(h.distance, c.distance, 1e-4f);
            ExpectVec(h.normal, n.x, n.y, n.z, 1e-4f);
            VuVec u = c.direction, at;
            VxVecNormalise(&u, &u);
            // The expected point is worked out in the hull's own frame and placed afterwards,
            // independently of the distance the cast returned.
            VecAddScaled(&at, c.origin, u, c.distance);
            VxVecMtxTransform(&at, &at, &place);
            ExpectVec(h.point, at.x, at.y, at.z, 1e-4f);
        }
    }
}

TEST_F(ConvexTest, MassVolumeCloneAndInflate) {
    ConvexMesh m(hull.record, hull.reference);
    EXPECT_FLOAT_EQ(m.GetVolume(), 8.0f);
    VuMtx inertia;
    m.ComputeInertia(3.0f, &inertia);
    EXPECT_NEAR(inertia.m[0], 2.0f, 1e-5f);  // 3 x 2/3
    EXPECT_NEAR(inertia.m[5], 2.0f, 1e-5f);
    EXPECT_EQ(inertia.m[1], 0.0f);
    EXPECT_EQ(inertia.m[15], 1.0f);

    // A placement that doubles the size: eight times the volume, inertia
    // scaled by the squared axis lengths.
    VuMtx offset;
    // The mesh keeps a pointer to this matrix, which therefore has to stay in scope while m is
    // used.
    VxMtxSetScale(&offset, VxVecTemp(2, 2, 2));
    m.SetLocalOffset(&offset);
    // The determinant of a doubling is 2 x 2 x 2 = 8, and 8 x 8 = 64.
    EXPECT_NEAR(m.GetVolume(), 64.0f, 1e-3f);
    m.ComputeInertia(3.0f, &inertia);
    // Each squared axis length is 4, which turns the earlier 2 into 8.
    EXPECT_NEAR(inertia.m[0], 8.0f, 1e-4f);

    // With no reference the volume falls back to 1 and the inertia to the mass on the diagonal;
    // element 15 stays 1 because mass multiplies only the 3x3 part.
    ConvexMesh bare(hull.record, nullptr);
    EXPECT_FLOAT_EQ(bare.GetVolume(), 1.0f);
    bare.ComputeInertia(2.0f, &inertia);
    EXPECT_FLOAT_EQ(inertia.m[0], 2.0f);
    EXPECT_FLOAT_EQ(inertia.m[10], 2.0f);
    EXPECT_FLOAT_EQ(inertia.m[15], 1.0f);
    VuVec c;
    bare.GetCentreOfMass(&c);
    ExpectVec(c, 0, 0, 0);

    Geom* g = bare.Clone();
    ASSERT_NE(g, nullptr);
    ConvexMesh* clone = static_cast<ConvexMesh*>(g);
    EXPECT_EQ(clone->sharedData, 1);
    EXPECT_EQ(clone->vertices, bare.vertices);
    // Planes are the one array a clone computes for itself.
    EXPECT_NE(clone->planes, bare.planes);
    clone->Inflate(1.0f);  // a clone may not change the shared vertices
    EXPECT_FLOAT_EQ(bare.vertices[7].x, 1.0f);
    bare.Inflate(std::sqrt(3.0f));  // pushes (1, 1, 1) out to (2, 2, 2)
    VuVec s;
    // The clone sees the vertex moved through the original, which shows that the array is shared
    // and not copied.
    clone->Support(&s, VuVec(1, 1, 1));
    ExpectVec(s, 2, 2, 2, 1e-5f);
    // Clone hands back a new object that the caller has to delete.
    delete g;
}

TEST_F(ConvexTest, CheckRefusesHullsThatPointOutside) {
    // Each spoil function gets the image's end so that it can aim a pointer too close to it: 8
    // bytes hold two faces where six are needed, and 32 bytes hold half a matrix. The bad index is
    // 8 because the cube's vertices run from 0 to 7.
    struct Case {
        const char* name;
        std::function<void(HullImage*, u8* end)> spoil;
    } cases[] = {
        {"face of two", [](HullImage* h, u8*) { h->record->faces.Get()[2].count = 2; }},
        {"face of 51", [](HullImage* h, u8*) { h->record->faces.Get()[2].count = 51; }},
        {"index", [](HullImage* h, u8*) { h->record->indices.Get()[5] = 8; }},
        {"index run", [](HullImage* h, u8*) { h->record->faces.Get()[5].first = 2000; }},
        {"no vertices", [](HullImage* h, u8*) { h->record->vertexCount = 0; }},
        {"no faces", [](HullImage* h, u8*) { h->record->faceCount = 0; }},
        {"vertex count", [](HullImage* h, u8*) { h->record->vertexCount = 4000; }},
        {"faces outside", [](HullImage* h, u8* end) { h->record->faces = (ConvexMeshFace*)(end - 8); }},
        {"reference outside", [](HullImage* h, u8* end) { h->reference = (VuMtx*)(end - 32); }},
        {"null indices", [](HullImage* h, u8*) { h->record->indices = nullptr; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Cleared for each case, so the count below belongs to this case alone.
        RigoReports().clear();
        LowImage image(1 << 12);
        HullImage h = LayOutCubeHull(&image);
        // The unspoilt hull must pass first; otherwise the refusal below would prove nothing about
        // the spoilt part.
        ASSERT_TRUE(ConvexMeshCheckRecord(h.record, h.reference, image.base(), image.size()));
        c.spoil(&h, image.base() + image.size());
        EXPECT_FALSE(ConvexMeshCheckRecord(h.record, h.reference, image.base(), image.size()));
        // One warning exactly: the check stops at the first thing it refuses.
        EXPECT_EQ(RigoReportCount(VX_REPORT_WARNING, "ConvexMesh refused: bad record"), 1);
    }
}

// The constructor does not run ConvexMeshCheckRecord, so a face of two reaches ComputePlanes,
// which reports it. Clone computes the planes again and so raises the count to 2.
TEST_F(ConvexTest, DegeneratePolygonsAreReportedWhenPlanesAreBuilt) {
    hull.record->faces.Get()[1].count = 2;
    ConvexMesh m(hull.record, hull.reference);
    EXPECT_EQ(RigoReportCount(VX_REPORT_ERROR, "Degenerate Poly"), 1);
    delete m.Clone();
    EXPECT_EQ(RigoReportCount(VX_REPORT_ERROR, "Degenerate Poly"), 2);
}

}  // namespace
