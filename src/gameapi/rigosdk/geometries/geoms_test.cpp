/*
 * Pins the numeric answers of the box, capsule, sphere and compound shapes: casts, closest points,
 * bounds, volumes, inertia, cloning and debug drawing. Shapes are given a matrix before most
 * queries, because placement is what refreshes their world data. Ray cases for the simple shapes
 * are table rows run through one shared loop, which also checks that a hit reports the shape's
 * user word. The compound test brackets its allocations with heap readings, and the drawing test
 * swaps in a local sink that has to be detached before the test returns.
 */
#include <cmath>
#include <vector>

#include "gameapi/rigosdk/geometries/boxgeom.h"
#include "gameapi/rigosdk/geometries/capsulegeom.h"
#include "gameapi/rigosdk/geometries/compoundgeom.h"
#include "gameapi/rigosdk/geometries/spheregeom.h"
#include "gameapi/rigosdk/rigotestkit.h"
#include "gameapi/rigosdk/toolkit/rigodraw.h"

namespace {

using GeomTest = RigoKitTest;

// The direction is stored as given, without normalising, so the cases pass unit vectors and hit
// distances read directly as lengths. A radius matters to the sphere casts; ray casts leave it at
// zero.
RigoRay Ray(VuVec o, VuVec d, f32 length, f32 radius = 0.0f) {
    RigoRay r{};
    r.origin = o;
    r.direction = d;
    r.length = length;
    r.radius = radius;
    return r;
}

// Places a shape without turning it, so expected points can be worked out by adding the offset to
// the local ones.
VuMtx At(f32 x, f32 y, f32 z) {
    VuMtx m;
    VxMtxSetTranslation(&m, VxVecTemp(x, y, z));
    return m;
}

void ExpectVec(const VuVec& v, f32 x, f32 y, f32 z, f32 tol = 1e-4f) {
    EXPECT_NEAR(v.x, x, tol);
    EXPECT_NEAR(v.y, y, tol);
    EXPECT_NEAR(v.z, z, tol);
}

// One row of a cast table. On a row that expects a miss, distance, point and normal are never
// compared and may be left as zeros or {}.
struct CastCase {
    const char* name;
    VuVec origin, direction;
    f32 length;
    u32 flags;
    bool hit;
    f32 distance;
    VuVec point, normal;
};

// Runs each row against one shape. The caller must place the shape and set its userWord first, as
// both feed into the comparisons.
void RunCasts(Geom* g, const std::vector<CastCase>& cases) {
    for (const CastCase& c : cases) {
        SCOPED_TRACE(c.name);
        RigoRayHit h{};
        // The values 99 lie outside the expected results, so a cast that claims a point or normal
        // but does not write it fails the comparison.
        h.point = VuVec(99.0f, 99.0f, 99.0f);
        h.normal = VuVec(99.0f, 99.0f, 99.0f);
        bool got = g->RayCast(Ray(c.origin, c.direction, c.length), &h, c.flags);
        EXPECT_EQ(got, c.hit);
        // A wrong hit or miss has already been recorded above; the remaining fields mean something
        // only when both sides agree on a hit.
        if (!got || !c.hit) continue;
        EXPECT_NEAR(h.distance, c.distance, 1e-4f);
        // Point and normal are compared only if the row's flags request them. The sphere rows ask
        // for the normal alone, so the points listed there go unchecked.
        if (c.flags & RIGO_CAST_POINT) ExpectVec(h.point, c.point.x, c.point.y, c.point.z);
        if (c.flags & RIGO_CAST_NORMAL) ExpectVec(h.normal, c.normal.x, c.normal.y, c.normal.z);
        EXPECT_EQ(h.wordB, g->userWord);
    }
}

constexpr u32 kNP = RIGO_CAST_NORMAL | RIGO_CAST_POINT;
const VuVec kX(1.0f, 0.0f, 0.0f), kY(0.0f, 1.0f, 0.0f), kNegY(0.0f, -1.0f, 0.0f);

TEST_F(GeomTest, FreshGeomsCarryTheirHeaderAndTheBaseDefaults) {
    BoxGeom* box = new BoxGeom(0.5f, 0.5f, 0.5f);
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->flags, 7);
    EXPECT_EQ(box->shape, GEOM_BOX);
    EXPECT_EQ(box->group, 0);
    EXPECT_EQ(box->family, 0);
    EXPECT_EQ(box->owner, nullptr);
    // Groups 16 and -1 are both refused and leave the group at 0, while 15 is accepted.
    box->SetGroup(16);
    box->SetGroup(-1);
    EXPECT_EQ(box->group, 0);
    box->SetGroup(15);
    EXPECT_EQ(box->group, 15);
    delete box;

    CompoundGeom empty(0);
    EXPECT_EQ(empty.flags, 6);
    EXPECT_EQ(GeomAsPrimitive(&empty), nullptr);
    // The base answers of a kind without its own.
    VuVec out(5.0f, 5.0f, 5.0f);
    // The Geom:: prefix bypasses any override and reaches the base answer: the largest float as
    // the distance, with the output point left at its 5s.
    EXPECT_EQ(empty.Geom::ClosestPoint(VuVec(), &out, 1.0f), 3.4028235e38f);
    EXPECT_EQ(out.x, 5.0f);
    EXPECT_EQ(empty.Geom::GetVolume(), 1.0f);
    VuMtx inertia;
    empty.Geom::ComputeInertia(2.0f, &inertia);
    // Entries 0, 5 and 10 are the diagonal of the 3x3 part, so the base inertia is simply the
    // mass, 2, about each axis.
    for (int i = 0; i < 16; ++i) EXPECT_EQ(inertia.m[i], (i == 0 || i == 5 || i == 10) ? 2.0f : 0.0f);

    SphereGeom a(1.0f), b(1.0f);
    // Two shapes of the same nonzero family, here 3, are kept apart. With one family back at 0 the
    // pair is allowed, unless the third argument is false.
    a.family = b.family = 3;
    EXPECT_FALSE(GeomPairAllowed(a, b, true));
    b.family = 0;
    EXPECT_TRUE(GeomPairAllowed(a, b, true));
    EXPECT_FALSE(GeomPairAllowed(a, b, false));
    EXPECT_FALSE(ReturnFalse());
}

TEST_F(GeomTest, SphereQueries) {
    SphereGeom s(1.0f);
    s.SetTransform(At(0.0f, 0.0f, 0.0f));
    s.userWord = 77;
    // A ray starting inside reports the surface behind it: from the centre of a unit sphere along
    // +X the distance is -1. The tangent row passes at y = 1 and touches at x = 0, three units
    // from its start at -3, and must still count as a hit.
    RunCasts(&s, {
        {"from outside", VuVec(-3, 0, 0), kX, 10, RIGO_CAST_NORMAL, true, 2.0f, VuVec(-1, 0, 0), VuVec(-1, 0, 0)},
        {"from inside", VuVec(0, 0, 0), kX, 10, RIGO_CAST_NORMAL, true, -1.0f, VuVec(-1, 0, 0), VuVec(-1, 0, 0)},
        {"inside, flag 8", VuVec(0, 0, 0), kX, 10, RIGO_CAST_NO_INSIDE, false, 0, {}, {}},
        {"tangent", VuVec(-3, 1, 0), kX, 10, RIGO_CAST_NORMAL, true, 3.0f, VuVec(0, 1, 0), VuVec(0, 1, 0)},
        {"behind", VuVec(3, 0, 0), kX, 10, 0, false, 0, {}, {}},
        {"too short", VuVec(-3, 0, 0), kX, 1.5f, 0, false, 0, {}, {}},
    });
    VuVec out;
    EXPECT_EQ(s.ClosestPoint(VuVec(0, 0, 0), &out, 0.0f), 0.0f);
    ExpectVec(out, 0, 0, 0);
    // The result is a squared distance: (3 - 1)^2 = 4. A point inside the sphere gives 0 and comes
    // back unchanged.
    EXPECT_FLOAT_EQ(s.ClosestPoint(VuVec(3, 0, 0), &out, 0.0f), 4.0f);
    ExpectVec(out, 1, 0, 0);

    // Sphere cast: the radius grows by the cast's, the point is the swept centre.
    RigoRayHit h{};
    ASSERT_TRUE(s.SphereCast(Ray(VuVec(-5, 0, 0), kX, 10, 0.5f), &h, 0));
    // The radii add to 1 + 0.5 = 1.5, so a start at -5 travels 3.5. The normal is the offset from
    // the sphere's centre to the swept centre and has length 1.5, not 1.
    EXPECT_FLOAT_EQ(h.distance, 3.5f);
    ExpectVec(h.point, -1.5f, 0, 0);
    ExpectVec(h.normal, -1.5f, 0, 0);
    // The growth during the cast must not remain in the shape.
    EXPECT_EQ(s.GetRadius(), 1.0f);

    // A zero radius must yield zeros rather than NaN, even when the query point coincides with the
    // centre and there is no direction to normalise.
    SphereGeom point(0.0f);
    point.SetTransform(At(1, 2, 3));
    EXPECT_EQ(point.GetVolume(), 0.0f);
    EXPECT_EQ(point.ClosestPoint(VuVec(1, 2, 3), &out, 0.0f), 0.0f);
    EXPECT_FALSE(std::isnan(out.x));
    VuMtx inertia;
    point.ComputeInertia(5.0f, &inertia);
    EXPECT_EQ(inertia.m[0], 0.0f);
    // Slightly below 4/3 pi = 4.18879, and the tolerance is too tight to admit the exact figure,
    // so using a more precise constant in the volume would fail here.
    EXPECT_NEAR(s.GetVolume(), 4.188772f, 1e-5f);

    s.group = 4;
    Geom* c = s.Clone();
    ASSERT_NE(c, nullptr);
    // A clone copies the shape but not the bookkeeping: group 4 and user word 77 both come back as
    // 0.
    EXPECT_EQ(static_cast<SphereGeom*>(c)->centre.x, 0.0f);
    EXPECT_EQ(c->group, 0);
    EXPECT_EQ(c->userWord, 0u);
    delete c;

    // A negative size is replaced by 0 and reported once, instead of being kept.
    SphereGeom bad(-2.0f);
    EXPECT_EQ(bad.GetRadius(), 0.0f);
    EXPECT_EQ(RigoReportCount(VX_REPORT_WARNING, "Bad Geom Size"), 1);
}

TEST_F(GeomTest, BoxQueries) {
    BoxGeom b(0.5f, 0.5f, 0.5f);
    b.SetTransform(At(0, 0, 0));
    b.userWord = 5;
    // From the centre the distance is -0.5, as for the sphere: the face behind the origin. The
    // parallel row has no Y movement and sits at 0.6, outside the 0.5 half extent, so it can never
    // enter.
    RunCasts(&b, {
        {"face hit", VuVec(-2, 0, 0), kX, 10, kNP, true, 1.5f, VuVec(-0.5f, 0, 0), VuVec(-1, 0, 0)},
        {"too short", VuVec(-2, 0, 0), kX, 1.0f, kNP, false, 0, {}, {}},
        {"parallel outside", VuVec(-2, 0.6f, 0), kX, 10, kNP, false, 0, {}, {}},
        {"from the centre", VuVec(0, 0, 0), kX, 10, RIGO_CAST_POINT, true, -0.5f, VuVec(-0.5f, 0, 0), {}},
        {"centre, flag 8", VuVec(0, 0, 0), kX, 10, RIGO_CAST_NO_INSIDE, false, 0, {}, {}},
        {"from above", VuVec(0, 3, 0), kNegY, 10, kNP, true, 2.5f, VuVec(0, 0.5f, 0), VuVec(0, 1, 0)},
    });
    VuVec out;
    // Squared again: (2 - 0.5)^2 = 2.25.
    EXPECT_FLOAT_EQ(b.ClosestPoint(VuVec(2, 0, 0), &out, 0.0f), 2.25f);
    ExpectVec(out, 0.5f, 0, 0);
    EXPECT_EQ(b.ClosestPoint(VuVec(0.1f, 0.1f, 0.1f), &out, 0.0f), 0.0f);
    ExpectVec(out, 0.1f, 0.1f, 0.1f);

    ContactFeature f{};
    b.GetFeature(kNegY, &f);
    EXPECT_EQ(f.vertexCount, 4);
    // Side 1 marks the face on the negative end of its axis and side 0 the positive one, as the
    // tie case below shows.
    EXPECT_EQ(f.side, 1);
    ExpectVec(f.normal, 0, -1, 0);
    for (int i = 0; i < 4; ++i) EXPECT_FLOAT_EQ(f.vertices[i].y, -0.5f);
    EXPECT_EQ(f.source, &b);
    b.GetFeature(VuVec(0.7f, 0.7f, 0), &f);
    ExpectVec(f.normal, 1, 0, 0);  // a tie keeps the earlier axis
    EXPECT_EQ(f.side, 0);

    VuVec s;
    // A zero direction still has to pick a corner, and it picks the one with positive signs.
    b.Support(&s, VuVec(0, 0, 0));
    ExpectVec(s, 0.5f, 0.5f, 0.5f);

    // New extents show in the box only after the next placement.
    b.SetHalfExtents(1, 1, 1);
    VuVec lo, hi;
    b.GetAABB(&lo, &hi);
    ExpectVec(hi, 0.5f, 0.5f, 0.5f);
    b.SetTransform(At(0, 0, 0));
    b.GetAABB(&lo, &hi);
    ExpectVec(hi, 1, 1, 1);

    // A turned box: the cached extents bound the turned corners.
    VuMtx turn;
    VxMtxSetRotateY(&turn, 8192);
    BoxGeom t(1, 1, 1);
    t.SetTransform(turn);
    t.GetAABB(&lo, &hi);
    // A half extent of 1 spans |cos| + |sin| after a turn, which is sqrt(2) at 45 degrees. Y is
    // the axis of the turn and stays at 1.
    EXPECT_NEAR(hi.x, std::sqrt(2.0f), 1e-4f);
    EXPECT_NEAR(hi.y, 1.0f, 1e-6f);

    // Sphere cast against the grown box, normal from the box to the centre.
    BoxGeom u(0.5f, 0.5f, 0.5f);
    u.SetTransform(At(0, 0, 0));
    RigoRayHit h{};
    ASSERT_TRUE(u.SphereCast(Ray(VuVec(-2, 0, 0), kX, 10, 0.25f), &h, 0));
    // The half extent grows to 0.75, so a start at -2 travels 1.25. The closest box point is at
    // -0.5, which makes the unnormalised normal -0.75 + 0.5 = -0.25.
    EXPECT_FLOAT_EQ(h.distance, 1.25f);
    ExpectVec(h.point, -0.75f, 0, 0);
    ExpectVec(h.normal, -0.25f, 0, 0);
    EXPECT_EQ(u.half[0], 0.5f);

    EXPECT_EQ(u.GetVolume(), 1.0f);
    VuMtx inertia;
    u.ComputeInertia(3.0f, &inertia);
    // Mass 3 on a unit cube: 3 * (1 + 1) / 12 = 0.5.
    EXPECT_FLOAT_EQ(inertia.m[0], 0.5f);

    // A box shrunk to a point still answers closest point queries and can still be hit by a ray
    // passing exactly through it.
    BoxGeom flat(0.0f, 0.0f, 0.0f);
    flat.SetTransform(At(1, 0, 0));
    EXPECT_FLOAT_EQ(flat.ClosestPoint(VuVec(3, 0, 0), &out, 0.0f), 4.0f);
    RigoRayHit fh{};
    EXPECT_TRUE(flat.RayCast(Ray(VuVec(0, 0, 0), kX, 10), &fh, kNP));
    EXPECT_FLOAT_EQ(fh.distance, 1.0f);
}

TEST_F(GeomTest, CapsuleQueries) {
    CapsuleGeom c(0.5f, 1.0f);
    c.SetTransform(At(0, 0, 0));
    c.userWord = 9;
    // The cap centres sit at y = 1 and y = -1. In the end cap row the ray passes 0.2 above one, so
    // the half chord is sqrt(0.25 - 0.04) = 0.4583, the distance 2 - 0.4583 = 1.5417 and the
    // normal (-0.4583, 0.2) / 0.5. Unlike the box and sphere, an origin inside gives distance 0
    // and the origin itself as the point.
    RunCasts(&c, {
        {"side", VuVec(-2, 0, 0), kX, 10, kNP, true, 1.5f, VuVec(-0.5f, 0, 0), VuVec(-1, 0, 0)},
        {"end cap A", VuVec(-2, 1.2f, 0), kX, 10, RIGO_CAST_NORMAL, true, 1.5417f, VuVec(-0.4583f, 1.2f, 0), VuVec(-0.9165f, 0.4f, 0)},
        {"down the axis", VuVec(0, 3, 0), kNegY, 10, kNP, true, 1.5f, VuVec(0, 1.5f, 0), VuVec(0, 1, 0)},
        {"up the axis", VuVec(0, 3, 0), kY, 10, kNP, false, 0, {}, {}},
        {"inside cap", VuVec(0, 1.2f, 0), kX, 10, kNP, true, 0.0f, VuVec(0, 1.2f, 0), VuVec(0, 1, 0)},
        {"inside cap, flag 8", VuVec(0, 1.2f, 0), kX, 10, RIGO_CAST_NO_INSIDE, false, 0, {}, {}},
        {"side beyond length", VuVec(-2, 0, 0), kX, 1.0f, kNP, false, 0, {}, {}},
        {"parallel outside", VuVec(2, -5, 0), kY, 10, kNP, false, 0, {}, {}},
    });
    VuVec out;
    EXPECT_FLOAT_EQ(c.ClosestPoint(VuVec(2, 0, 0), &out, 0.0f), 2.25f);
    ExpectVec(out, 0.5f, 0, 0);
    EXPECT_EQ(c.ClosestPoint(VuVec(0.2f, 0.5f, 0), &out, 0.0f), 0.0f);
    ExpectVec(out, 0.2f, 0.5f, 0);
    // As with the sphere, the tolerance excludes the exact value 2.0943951, so the constant in use
    // is part of the expectation.
    EXPECT_NEAR(c.GetVolume(), 2.094386f, 1e-6f);
    VuMtx inertia;
    c.ComputeInertia(1.0f, &inertia);
    // The figures are those of a solid cylinder whose height includes both caps, 2 + 1 = 3: 0.25 /
    // 2 = 0.125 about the axis and (3 * 0.25 + 9) / 12 = 0.8125 across it.
    EXPECT_FLOAT_EQ(inertia.m[5], 0.125f);
    EXPECT_FLOAT_EQ(inertia.m[0], 0.8125f);
    EXPECT_FLOAT_EQ(inertia.m[10], 0.8125f);

    // Placed turned about Y: centre and axis come back, row 0 is rebuilt.
    VuMtx m;
    VxMtxSetRotateY(&m, 5000);
    m.m[12] = 1, m.m[13] = 2, m.m[14] = 3;
    c.SetTransform(m);
    VuMtx back;
    c.GetTransform(&back);
    EXPECT_NEAR(back.m[12], 1, 1e-5f);
    EXPECT_NEAR(back.m[13], 2, 1e-5f);
    EXPECT_NEAR(back.m[5], 1, 1e-5f);
    // A capsule looks the same however it spins about its axis, so the 5000 turn is lost and row 0
    // depends on the axis alone.
    EXPECT_NEAR(back.m[0], -std::sqrt(0.5f), 1e-5f);
    EXPECT_NEAR(back.m[2], std::sqrt(0.5f), 1e-5f);

    ContactFeature f{};
    c.GetFeature(kX, &f);
    EXPECT_EQ(f.vertexCount, 2);
    EXPECT_NEAR(f.vertices[0].y, 1.0f, 1e-5f);  // B first
    EXPECT_NEAR(f.vertices[1].y, 3.0f, 1e-5f);
    EXPECT_EQ(f.radius, 0.5f);

    // Sphere cast is the ray cast of the fattened capsule.
    CapsuleGeom s(0.5f, 1.0f);
    s.SetTransform(At(0, 0, 0));
    RigoRayHit h{};
    ASSERT_TRUE(s.SphereCast(Ray(VuVec(-2, 0, 0), kX, 10, 0.5f), &h, kNP));
    // The radius grows to 1 for the cast, so a start at -2 travels 1; afterwards the radius must
    // read 0.5 again.
    EXPECT_FLOAT_EQ(h.distance, 1.0f);
    EXPECT_EQ(s.radius, 0.5f);

    // Zero sizes stay defined: a point capsule and a line.
    CapsuleGeom dot(0.0f, 0.0f);
    dot.SetTransform(At(0, 0, 0));
    EXPECT_EQ(dot.ClosestPoint(VuVec(0, 0, 0), &out, 0.0f), 0.0f);
    EXPECT_FALSE(std::isnan(out.x));
    RigoRayHit dh{};
    bool got = dot.RayCast(Ray(VuVec(-2, 0, 0), kX, 10), &dh, kNP);
    EXPECT_TRUE(got);
    EXPECT_FALSE(std::isnan(dh.normal.x));
    CapsuleGeom line(0.0f, 1.0f);
    line.SetTransform(At(0, 0, 0));
    EXPECT_FLOAT_EQ(line.ClosestPoint(VuVec(2, 0, 0), &out, 0.0f), 4.0f);
}

TEST_F(GeomTest, CompoundOfTwoCubes) {
    // The compound keeps the addresses of these matrices, as the locals check on the clone shows,
    // so they have to outlive both compounds.
    VuMtx left = At(-1, 0, 0), right = At(1, 0, 0);
    RigoHeapInfo start;
    // Read before the first allocation so that the comparison at the end covers the compound, its
    // children and the clone.
    RigoHeapGetInfo(&start);
    CompoundGeom* c = new CompoundGeom(2);
    ASSERT_NE(c, nullptr);
    BoxGeom* a = new BoxGeom(0.5f, 0.5f, 0.5f);
    BoxGeom* b = new BoxGeom(0.5f, 0.5f, 0.5f);
    a->userWord = 11;
    b->userWord = 22;
    EXPECT_EQ(c->AddChild(nullptr, nullptr), nullptr);
    c->AddChild(a, &left);
    c->AddChild(b, &right);
    SphereGeom* extra = new SphereGeom(1.0f);
    EXPECT_EQ(c->AddChild(extra, nullptr), nullptr);  // beyond the capacity
    EXPECT_EQ(RigoReportCount(VX_REPORT_WARNING, "Compound Full"), 1);
    // A refused child stays with the caller, who has to delete it.
    delete extra;
    // Children are placed through the compound, so this comes after they are added and before any
    // query.
    c->SetTransform(VxMtxIdentity);

    VuVec lo, hi;
    c->GetAABB(&lo, &hi);
    ExpectVec(lo, -1.5f, -0.5f, -0.5f);
    ExpectVec(hi, 1.5f, 0.5f, 0.5f);
    EXPECT_FLOAT_EQ(c->GetVolume(), 2.0f);
    VuVec com;
    c->GetCentreOfMass(&com);
    ExpectVec(com, 0, 0, 0);

    RigoRayHit h{};
    ASSERT_TRUE(c->RayCast(Ray(VuVec(-5, 0, 0), kX, 10), &h, kNP));
    EXPECT_FLOAT_EQ(h.distance, 3.5f);
    EXPECT_EQ(h.wordB, 11u);
    // The ray drops through the gap between the cubes. A miss still writes the distance, setting
    // it to the ray's length.
    EXPECT_FALSE(c->RayCast(Ray(VuVec(0, 5, 0), kNegY, 10), &h, kNP));
    EXPECT_EQ(h.distance, 10.0f);
    ASSERT_TRUE(c->SphereCast(Ray(VuVec(5, 0, 0), VuVec(-1, 0, 0), 10, 0.5f), &h, 0));
    // The right face at 1.5 is pushed out by the radius to 2, three units from the start at 5.
    EXPECT_FLOAT_EQ(h.distance, 3.0f);

    VuVec out(7, 7, 7);
    // The nearest cube point is 0.5 across and 1 down, beyond the limit. The result is then just
    // above the limit, 0.251 for 0.25, and the output point keeps its 7s.
    EXPECT_FLOAT_EQ(c->ClosestPoint(VuVec(0, 1.5f, 0), &out, 0.25f), 0.251f);
    EXPECT_EQ(out.x, 7.0f);
    EXPECT_FLOAT_EQ(c->ClosestPoint(VuVec(-1, 1.5f, 0), &out, 10.0f), 1.0f);
    ExpectVec(out, -1, 0.5f, 0);

    MassProps p;
    p.Clear();
    c->SetMassProps(4.0f, &p);
    EXPECT_EQ(p.mass, 4.0f);
    ExpectVec(p.centre, 0, 0, 0);
    EXPECT_NEAR(p.inertia.m[0], 0.6667f, 1e-4f);
    EXPECT_NEAR(p.inertia.m[5], 3.3333f, 1e-4f);
    EXPECT_NEAR(p.inertia.m[10], 3.3333f, 1e-4f);

    VuMtx inertia;
    c->ComputeInertia(4.0f, &inertia);
    // Each cube: 2 (0.25 + 0.25) / 3 about its centre, plus 2 * 1^2 off the axis.
    EXPECT_NEAR(inertia.m[0], 2.0f * 2.0f / 6.0f, 1e-5f);
    EXPECT_NEAR(inertia.m[5], 2.0f * 2.0f / 6.0f + 4.0f, 1e-5f);

    c->SetGroup(3);
    // Setting the group on the compound passes it down to its children; the clone's children start
    // again at 0.
    EXPECT_EQ(a->group, 3);
    Geom* copy = c->Clone();
    ASSERT_NE(copy, nullptr);
    CompoundGeom* cc = static_cast<CompoundGeom*>(copy);
    EXPECT_EQ(cc->count, 2);
    EXPECT_EQ(cc->locals[1], &right);
    EXPECT_EQ(cc->children[0]->group, 0);
    delete copy;

    delete c;  // the children and both arrays go back to the heap
    RigoHeapInfo after;
    RigoHeapGetInfo(&after);
    EXPECT_EQ(after.inUse, start.inUse);
    EXPECT_GT(after.inPools, 0);
}

TEST_F(GeomTest, EmptyCompoundAndDrawing) {
    CompoundGeom e(2);
    e.SetTransform(VxMtxIdentity);
    VuVec lo, hi;
    e.GetAABB(&lo, &hi);
    // With no children the box stays inverted, minimum above maximum, so it cannot be taken for a
    // real volume.
    EXPECT_GT(lo.x, hi.x);
    EXPECT_EQ(e.GetVolume(), 0.0f);
    RigoRayHit h{};
    EXPECT_FALSE(e.RayCast(Ray(VuVec(0, 0, 0), kX, 4), &h, 0));
    EXPECT_EQ(h.distance, 4.0f);
    EXPECT_FALSE(e.SphereCast(Ray(VuVec(0, 0, 0), kX, 4, 1), &h, 0));
    MassProps p;
    p.Clear();
    e.SetMassProps(1.0f, &p);  // no volume to share the mass by
    EXPECT_EQ(p.mass, 0.0f);
    VuMtx inertia;
    e.ComputeInertia(1.0f, &inertia);
    EXPECT_FALSE(std::isnan(inertia.m[0]));

    // Static because the lambdas below capture nothing. They are reset by hand since statics keep
    // their values if the test is repeated in one process.
    static int boxes, spheres, capsules;
    boxes = spheres = capsules = 0;
    RigoDrawSink sink{};
    sink.orientedBox = [](const VuMtx& m, const VxVec&, u32 colour) {
        EXPECT_EQ(colour, 0xFF00FFFFu);
        EXPECT_EQ(m.m[3], 0.0f);
        ++boxes;
    };
    sink.sphere = [](const VuMtx&, f32 r, u32 colour) {
        EXPECT_EQ(colour, 0xFFFF0000u);
        EXPECT_EQ(r, 1.0f);
        ++spheres;
    };
    sink.capsule = [](const VuMtx&, f32, f32, u32 colour) {
        EXPECT_EQ(colour, 0xFFFF0000u);
        ++capsules;
    };
    RigoDrawSetSink(&sink);
    BoxGeom b(1, 1, 1);
    b.SetTransform(At(0, 0, 0));
    b.DebugDraw();
    // The flag changes how a box is drawn: the two box calls together must produce three
    // callbacks, not two.
    b.flags |= GEOM_FAST;
    b.DebugDraw();
    SphereGeom s(1.0f);
    s.DebugDraw();
    CapsuleGeom c(1, 1);
    c.DebugDraw();
    // The sink lives on this stack frame, so it must be detached before the test returns.
    RigoDrawSetSink(nullptr);
    EXPECT_EQ(boxes, 3);
    EXPECT_EQ(spheres, 1);
    EXPECT_EQ(capsules, 1);
}

}  // namespace
