#include "gameapi/rigosdk/ghk/gjk.h"

#include <cmath>
#include <random>

#include "gameapi/rigosdk/geometries/boxgeom.h"
#include "gameapi/rigosdk/geometries/capsulegeom.h"
#include "gameapi/rigosdk/geometries/compoundgeom.h"
#include "gameapi/rigosdk/geometries/spheregeom.h"
#include "gameapi/rigosdk/ghk/ghkpendepth.h"
#include "gameapi/rigosdk/rigotestkit.h"

namespace {

using GjkTest = RigoKitTest;

constexpr f32 kBig = 3.4028235e38f;

VuMtx At(f32 x, f32 y, f32 z) {
    VuMtx m;
    VxMtxSetTranslation(&m, VxVecTemp(x, y, z));
    return m;
}

template <typename G>
G Placed(G g, f32 x, f32 y, f32 z) {
    g.SetTransform(At(x, y, z));
    return g;
}

bool Finite(const VuVec& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

TEST_F(GjkTest, DistanceBetweenCoresAndItsBound) {
    SphereGeom a(0.5f), b(0.25f);
    a.SetTransform(At(0, 0, 0));
    b.SetTransform(At(3, 4, 0));
    EXPECT_FLOAT_EQ(GjkDistance(&a, &b, kBig), 25.0f);  // centres: the cores
    EXPECT_EQ(GjkDistance(&a, &b, 0.75f * 0.75f), kBig);

    BoxGeom p(1, 1, 1), q(1, 1, 1);
    p.SetTransform(At(0, 0, 0));
    VuMtx turned;
    VxMtxSetRotateZ(&turned, 8192);
    turned.m[12] = 4, turned.m[13] = 0.3f;
    q.SetTransform(turned);
    f32 d2 = GjkDistance(&p, &q, kBig);
    // The turned box reaches sqrt(2) towards -X: the gap is 4 - 1 - sqrt(2).
    f32 gap = 4.0f - 1.0f - std::sqrt(2.0f);
    EXPECT_NEAR(std::sqrt(d2), gap, 1e-4f);
    VuVec pa, pb;
    GjkClosestPoints(&pa, &pb);
    EXPECT_NEAR(pa.x, 1.0f, 1e-4f);
    EXPECT_NEAR(pb.x, 4.0f - std::sqrt(2.0f), 1e-4f);
    EXPECT_NEAR(pb.y, 0.3f, 1e-4f);

    CapsuleGeom c(0.5f, 1.0f);
    c.SetTransform(At(0, 0, 0));
    BoxGeom r(1, 1, 1);
    r.SetTransform(At(0, 4, 0));
    EXPECT_NEAR(GjkDistance(&c, &r, kBig), 4.0f, 1e-5f);  // segment end at 1, face at 3

    VuVec dir(1, 0, 0);
    EXPECT_NEAR(GjkPointDistance(&r, VuVec(0, 0, 0), &dir, kBig), 9.0f, 1e-3f);
    EXPECT_NEAR(dir.y, -3.0f, 1e-3f);  // from the box's nearest point to the point
}

// An axis-aligned box seen from grid points gives support points at right
// angles to a kept edge: region boundaries, not the end of the query.
TEST_F(GjkTest, PointDistanceGoesOnAtRightAngledEdges) {
    BoxGeom box(1, 1, 1);
    box.SetTransform(At(0, 0, 0));
    struct Case {
        VuVec point, start;
        f32 d2;
    } cases[] = {
        {{-2, -1, -1}, {0, -1, 0}, 1.0f},        // off an edge, level with it
        {{-2, -1, -1.5f}, {0, -1, 0}, 1.25f},    // off a corner
        {{-2, -1, -1.75f}, {0.3f, -1, 0.2f}, 1.5625f},
        {{-2, -1, -0.75f}, {0, -1, 0}, 1.0f},    // off a face, level with an edge
        {{0.3f, 1, 0}, {0, 1, 0}, 0.0f},         // on a face
        {{1, 1, 1}, {0, 1, 0}, 0.0f},            // on a corner: the origin is a support point
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.point.x << " " << c.point.y << " " << c.point.z);
        VuVec v = c.start;
        EXPECT_NEAR(GjkPointDistance(&box, c.point, &v, kBig), c.d2, 1e-5f);
        EXPECT_NEAR(v.LengthSq(), c.d2, 1e-5f);  // v runs from the box to the point
        VuVec nearest(std::fmax(-1.0f, std::fmin(1.0f, c.point.x)),
                      std::fmax(-1.0f, std::fmin(1.0f, c.point.y)),
                      std::fmax(-1.0f, std::fmin(1.0f, c.point.z)));
        VuVec at = c.point.Sub(v);
        EXPECT_NEAR(at.x, nearest.x, 1e-4f);
        EXPECT_NEAR(at.y, nearest.y, 1e-4f);
        EXPECT_NEAR(at.z, nearest.z, 1e-4f);
    }
}

TEST_F(GjkTest, IntersectionIncludesTouching) {
    BoxGeom a(0.5f, 0.5f, 0.5f), b(0.5f, 0.5f, 0.5f);
    a.SetTransform(At(0, 0, 0));
    struct Case {
        f32 x;
        bool overlap;
    } cases[] = {{0.5f, true}, {1.0f, true}, {1.01f, false}, {3.0f, false}};
    for (const Case& c : cases) {
        b.SetTransform(At(c.x, 0.2f, 0));
        VuVec v(1, 0, 0);
        EXPECT_EQ(GjkIntersect(&a, &b, &v), c.overlap) << c.x;
    }
}

TEST_F(GjkTest, RayCastAgainstSupportShapes) {
    BoxGeom box(1, 1, 1);
    box.SetTransform(At(0, 0, 0));
    VuVec n;
    f32 t = -1;
    ASSERT_TRUE(GjkRayCast(&box, VuVec(-5, 0.5f, 0), VuVec(10, 0, 0), &n, &t));
    EXPECT_NEAR(t, 0.4f, 1e-3f);
    EXPECT_LT(n.x, 0.0f);  // from the box towards the ray
    EXPECT_FALSE(GjkRayCast(&box, VuVec(-5, 2, 0), VuVec(10, 0, 0), &n, &t));
    EXPECT_FALSE(GjkRayCast(&box, VuVec(-5, 0, 0), VuVec(3, 0, 0), &n, &t));  // too short
    EXPECT_FALSE(GjkRayCast(&box, VuVec(-5, 0, 0), VuVec(-10, 0, 0), &n, &t));
    ASSERT_TRUE(GjkRayCast(&box, VuVec(0.2f, 0, 0), VuVec(10, 0, 0), &n, &t));
    EXPECT_EQ(t, 0.0f);  // from inside
}

TEST_F(GjkTest, LinearCastAndTimeOfImpact) {
    SphereGeom s(0.5f);
    s.SetTransform(At(-5, 0, 0));
    BoxGeom box(1, 1, 1);
    box.SetTransform(At(0, 0, 0));
    VuVec n;
    f32 t = -1, d2 = -1;
    ASSERT_TRUE(GjkLinearCast(&s, &box, VuVec(10, 0, 0), &n, &t, &d2, 0.0f));
    EXPECT_NEAR(t, 0.35f, 1e-3f);  // the surface meets the face after 3.5 of 10
    EXPECT_NEAR(n.x, 1.0f, 1e-3f);  // from the mover into the box
    EXPECT_FALSE(GjkLinearCast(&s, &box, VuVec(0, 10, 0), &n, &t, &d2, 0.0f));
    EXPECT_FALSE(GjkLinearCast(&s, &box, VuVec(2, 0, 0), &n, &t, &d2, 0.0f));  // stops short

    // Margins that already overlap at the start: a hit at once.
    s.SetTransform(At(-1.3f, 0, 0));
    ASSERT_TRUE(GjkLinearCast(&s, &box, VuVec(1, 0, 0), &n, &t, &d2, 0.0f));
    EXPECT_EQ(t, 0.0f);

    // Time of impact: relative motion, fixed extra margin 0.01.
    s.SetTransform(At(-5, 0, 0));
    ASSERT_TRUE(GjkTimeOfImpact(&s, &box, VuVec(6, 0, 0), VuVec(-4, 0, 0), &n, &t));
    EXPECT_NEAR(t, (3.5f - 0.01f) / 10.0f, 1e-3f);
}

TEST_F(GjkTest, SweepOfPrimitivesReportsFractionPointAndNormal) {
    SphereGeom mover(0.5f);
    mover.SetTransform(At(-5, 0, 0));
    BoxGeom wall(1, 1, 1);
    wall.SetTransform(At(0, 0, 0));
    wall.userWord = 3;
    RigoRayHit hit{};
    hit.distance = 1.0f;
    ASSERT_TRUE(wall.Sweep(&mover, VuVec(10, 0, 0), &hit, 0.0f));
    EXPECT_NEAR(hit.distance, 0.35f, 1e-3f);
    EXPECT_NEAR(hit.point.x, -1.0f, 1e-3f);
    EXPECT_NEAR(hit.normal.x, -1.0f, 1e-3f);  // the wall's face, towards the mover
    EXPECT_EQ(hit.wordB, 3u);
    // Only a nearer contact counts.
    RigoRayHit nearer{};
    nearer.distance = 0.2f;
    EXPECT_FALSE(wall.Sweep(&mover, VuVec(10, 0, 0), &nearer, 0.0f));
    EXPECT_EQ(nearer.distance, 0.2f);

    // A compound moved against a sphere: the sphere hands the sweep to the
    // compound the other way round and turns the normal back.
    VuMtx left = At(-1, 0, 0), right = At(1, 0, 0);
    CompoundGeom pair(2);
    BoxGeom* a = new BoxGeom(0.5f, 0.5f, 0.5f);
    BoxGeom* b = new BoxGeom(0.5f, 0.5f, 0.5f);
    b->userWord = 8;
    pair.AddChild(a, &left);
    pair.AddChild(b, &right);
    pair.SetTransform(VxMtxIdentity);
    SphereGeom ball(0.5f);
    ball.SetTransform(At(5, 0, 0));
    RigoRayHit h{};
    h.distance = 1.0f;
    ASSERT_TRUE(ball.Sweep(&pair, VuVec(10, 0, 0), &h, 0.0f));
    EXPECT_NEAR(h.distance, 0.3f, 1e-3f);
    EXPECT_NEAR(h.normal.x, -1.0f, 1e-3f);  // the ball's surface, facing the compound
    EXPECT_EQ(h.normal.w, 1.0f);
    EXPECT_EQ(h.wordB, 8u);
    RigoRayHit back{};
    back.distance = 1.0f;
    ASSERT_TRUE(pair.Sweep(&ball, VuVec(-10, 0, 0), &back, 0.0f));
    EXPECT_NEAR(back.distance, 0.3f, 1e-3f);
    EXPECT_NEAR(back.normal.x, 1.0f, 1e-3f);
    EXPECT_FALSE(pair.Sweep(&ball, VuVec(0, 10, 0), &back, 0.0f));
}

TEST_F(GjkTest, PenetrationDepthOfOverlappingBoxes) {
    BoxGeom a(1, 1, 1), b(1, 1, 1);
    a.SetTransform(At(0, 0, 0));
    struct Case {
        f32 x, y, z, depth;
    } cases[] = {{1.9f, 0.3f, 0.2f, 0.1f}, {0.2f, 1.5f, -0.4f, 0.5f}, {-0.5f, 0.1f, 1.2f, 0.8f}};
    for (const Case& c : cases) {
        b.SetTransform(At(c.x, c.y, c.z));
        VuVec v(1, 0, 0), pa, pb;
        f32 d2 = GjkPenetrationDepth(&a, &b, &v, &pa, &pb);
        ASSERT_GT(d2, 0.0f);
        // Within the expansion's relative tolerance on the squared depth.
        EXPECT_NEAR(d2, c.depth * c.depth, c.depth * c.depth * (EPA_TOLERANCE - 1.0f) + 1e-6f);
        VuVec centre(c.x, c.y, c.z);
        EXPECT_GT(VxVecDot(&v, &centre), 0.0f);  // it points from A into B
        VuVec diff = pa.Sub(pb);
        EXPECT_NEAR(diff.Length(), std::sqrt(d2), 1e-3f);
    }
    // Apart, or touching with no overlap: no result.
    VuVec v(1, 0, 0), pa, pb;
    b.SetTransform(At(3, 0, 0));
    EXPECT_EQ(GjkPenetrationDepth(&a, &b, &v, &pa, &pb), -kBig);
    b.SetTransform(At(2, 0, 0));
    EXPECT_EQ(GjkPenetrationDepth(&a, &b, &v, &pa, &pb), -kBig);
}

// Twelve points spread over a unit sphere about centre.
class Polyhedron final : public SupportShape {
public:
    explicit Polyhedron(VuVec centre) {
        for (int i = 0; i < kCount; ++i) {
            f32 y = 1.0f - 2.0f * ((f32)i + 0.5f) / (f32)kCount;
            f32 r = std::sqrt(1.0f - y * y);
            f32 a = 2.39996323f * (f32)i;
            m_points[i] = VuVec(centre.x + r * std::cos(a), centre.y + y, centre.z + r * std::sin(a));
        }
    }
    f32 GetMargin() const override { return 0.0f; }
    void Support(VuVec* out, const VuVec& d) const override {
        int best = 0;
        for (int i = 1; i < kCount; ++i) {
            if (VxVecDot(&m_points[i], &d) > VxVecDot(&m_points[best], &d)) best = i;
        }
        *out = m_points[best];
    }

private:
    static constexpr int kCount = 12;
    VuVec m_points[kCount];
};

TEST_F(GjkTest, ExpansionGrowsSegmentAndTriangleSimplices) {
    // A - B is a turned box moved off the origin (B is a point), whose
    // nearest face lies 1 - 0.3 from the origin.
    BoxGeom a(1, 2, 3);
    VuMtx turn;
    VxAngVec angles = {3000, 5000, 7000};
    VxMtxSetRotateXYZ(&turn, &angles);
    a.SetTransform(turn);
    VuVec ax(turn.m[0], turn.m[1], turn.m[2]), ay(turn.m[4], turn.m[5], turn.m[6]);
    VuVec az(turn.m[8], turn.m[9], turn.m[10]);
    VuVec off = ax.Scale(0.3f).Add(ay.Scale(0.5f)).Add(az.Scale(-0.2f));
    SphereGeom b(0.0f);
    b.SetTransform(At(off.x, off.y, off.z));
    GjkSimplex s{};
    VuVec v, pa, pb;
    s.count = 3;
    s.w[0] = ax.Scale(-0.5f).Add(ay.Scale(-0.5f));
    s.w[1] = ax.Scale(0.5f).Add(ay.Scale(-0.5f));
    s.w[2] = ay.Scale(1.0f);
    for (int i = 0; i < 3; ++i) s.b[i] = off, s.a[i] = s.w[i].Add(off);
    ASSERT_TRUE(EpaPenetrationDepth(s, &a, &b, &v, &pa, &pb));
    EXPECT_NEAR(v.Length(), 0.7f, 2e-3f);
    EXPECT_NEAR(VxVecDot(&v, &ax), 0.7f, 2e-3f);

    // A segment through the origin is grown by three turned directions.
    Polyhedron poly(VuVec(0.1f, 0.05f, 0.0f));
    SphereGeom origin(0.0f);
    origin.SetTransform(At(0, 0, 0));
    s.count = 2;
    s.w[0] = VuVec(-0.5f, 0.2f, 0.1f), s.w[1] = VuVec(0.5f, -0.2f, -0.1f);
    for (int i = 0; i < 2; ++i) s.a[i] = s.w[i], s.b[i] = VuVec(0, 0, 0);
    ASSERT_TRUE(EpaPenetrationDepth(s, &poly, &origin, &v, &pa, &pb));
    EXPECT_GT(v.Length(), 0.6f);  // the faces lie well inside the unit sphere
    EXPECT_LT(v.Length(), 0.95f);
    VuVec sp;
    poly.Support(&sp, v);
    EXPECT_NEAR(VxVecDot(&sp, &v), v.LengthSq(), v.LengthSq() * (EPA_TOLERANCE - 1.0f) * 2.0f);

    s.count = 1;
    EXPECT_FALSE(EpaPenetrationDepth(s, &a, &b, &v, &pa, &pb));
    s.count = 5;
    EXPECT_FALSE(EpaPenetrationDepth(s, &a, &b, &v, &pa, &pb));
    EXPECT_EQ(RigoReportCount(VX_REPORT_ERROR, "GhkPenDepth(232) : Bad Simplex"), 1);
}

TEST_F(GjkTest, DegenerateShapesGiveDefinedAnswers) {
    SphereGeom p(0.0f), q(0.0f);
    p.SetTransform(At(1, 1, 1));
    q.SetTransform(At(1, 1, 1));
    EXPECT_EQ(GjkDistance(&p, &q, kBig), 0.0f);
    VuVec v(1, 0, 0), pa, pb;
    EXPECT_EQ(GjkPenetrationDepth(&p, &q, &v, &pa, &pb), -kBig);
    EXPECT_TRUE(Finite(v));

    // A flat box against a box and against a segment: finite or no result.
    BoxGeom flat(1, 0, 1), solid(0.5f, 0.5f, 0.5f);
    flat.SetTransform(At(0, 0, 0));
    solid.SetTransform(At(0.2f, 0.1f, 0));
    v = VuVec(1, 0, 0);
    f32 d2 = GjkPenetrationDepth(&flat, &solid, &v, &pa, &pb);
    EXPECT_FALSE(std::isnan(d2));
    if (d2 > 0) {
        EXPECT_NEAR(d2, 0.16f, 0.001f);
    }
    CapsuleGeom line(0.0f, 1.0f);
    line.SetTransform(At(0.3f, 0, 0.3f));
    v = VuVec(1, 0, 0);
    d2 = GjkPenetrationDepth(&flat, &line, &v, &pa, &pb);
    EXPECT_FALSE(std::isnan(d2));
    EXPECT_TRUE(Finite(v));
    f32 dist = GjkDistance(&flat, &line, kBig);
    EXPECT_FALSE(std::isnan(dist));
}

// Random shapes, a third of them with a zero size, in random poses: no query
// may answer with a NaN.
TEST_F(GjkTest, RandomDegenerateShapesNeverGiveNaN) {
    std::mt19937 gen(7);
    auto size = [&]() {
        std::uniform_real_distribution<f32> u(0.0f, 1.0f);
        return u(gen) < 0.33f ? 0.0f : u(gen) * 1.5f;
    };
    auto coord = [&]() { return std::uniform_real_distribution<f32>(-2.0f, 2.0f)(gen); };
    auto make = [&](int kind) -> PrimitiveGeom* {
        if (kind == 0) return new SphereGeom(size());
        if (kind == 1) return new BoxGeom(size(), size(), size());
        return new CapsuleGeom(size(), size());
    };
    int nan = 0;
    auto check = [&](f32 v) { nan += std::isnan(v) ? 1 : 0; };
    auto checkVec = [&](const VuVec& v) {
        nan += (std::isnan(v.x) || std::isnan(v.y) || std::isnan(v.z)) ? 1 : 0;
    };
    for (int i = 0; i < 2000; ++i) {
        PrimitiveGeom* a = make(i % 3);
        PrimitiveGeom* b = make((i / 3) % 3);
        ASSERT_TRUE(a && b);
        VuMtx ma, mb;
        VxAngVec ra = {(VxAngle)(gen() & 0xFFFF), (VxAngle)(gen() & 0xFFFF), (VxAngle)(gen() & 0xFFFF)};
        VxAngVec rb = {(VxAngle)(gen() & 0xFFFF), (VxAngle)(gen() & 0xFFFF), (VxAngle)(gen() & 0xFFFF)};
        VxMtxSetRotateXYZ(&ma, &ra);
        VxMtxSetRotateXYZ(&mb, &rb);
        mb.m[12] = coord(), mb.m[13] = coord(), mb.m[14] = coord();
        a->SetTransform(ma);
        b->SetTransform(mb);
        check(GjkDistance(a, b, kBig));
        VuVec pa, pb, n, v(1, 0, 0);
        GjkClosestPoints(&pa, &pb);
        checkVec(pa);
        checkVec(pb);
        check(GjkPenetrationDepth(a, b, &v, &pa, &pb));
        checkVec(v);
        f32 t = 0, d2 = 0;
        VuVec motion(coord(), coord(), coord());
        GjkLinearCast(a, b, motion, &n, &t, &d2, 0.01f);
        check(t);
        GjkRayCast(a, VuVec(coord(), coord(), coord()), motion.Scale(3.0f), &n, &t);
        check(t);
        RigoRay ray{};
        ray.origin = VuVec(coord(), coord(), coord());
        ray.direction = motion;
        VxVecNormalise(&ray.direction, &ray.direction);
        ray.length = 10.0f;
        ray.radius = size();
        RigoRayHit hit{};
        if (a->RayCast(ray, &hit, RIGO_CAST_NORMAL | RIGO_CAST_POINT)) {
            check(hit.distance);
            checkVec(hit.point);
            checkVec(hit.normal);
        }
        if (a->SphereCast(ray, &hit, RIGO_CAST_NORMAL | RIGO_CAST_POINT)) {
            check(hit.distance);
            checkVec(hit.point);
            checkVec(hit.normal);
        }
        VuVec out;
        check(a->ClosestPoint(ray.origin, &out, 0.0f));
        checkVec(out);
        hit.distance = 1.0f;
        if (a->Sweep(b, motion, &hit, 0.0f)) {
            check(hit.distance);
            checkVec(hit.normal);
        }
        delete a;
        delete b;
    }
    EXPECT_EQ(nan, 0);
}

// A shape whose support never settles: every call turns a little further.
class Restless final : public SupportShape {
public:
    f32 GetMargin() const override { return 0.0f; }
    void Support(VuVec* out, const VuVec&) const override {
        ++m_calls;
        f32 a = 2.39996f * (f32)m_calls;
        *out = VuVec(5.0f + std::cos(a), std::sin(a), std::sin(3.0f * a));
    }
    mutable int m_calls = 0;
};

TEST_F(GjkTest, QueriesThatDoNotSettleStopAtTheirCap) {
    Restless r;
    SphereGeom origin(0.0f);
    origin.SetTransform(At(0, 0, 0));
    f32 d2 = GjkDistance(&r, &origin, kBig);
    EXPECT_FALSE(std::isnan(d2));
    EXPECT_LE(r.m_calls, GJK_MAX_ITERATIONS);
    r.m_calls = 0;
    VuVec n;
    f32 t;
    GjkRayCast(&r, VuVec(0, 0, 0), VuVec(10, 0, 0), &n, &t);
    EXPECT_LE(r.m_calls, GJK_MAX_ITERATIONS * GJK_MAX_ITERATIONS);
    EXPECT_FALSE(std::isnan(t));
    r.m_calls = 0;
    VuVec v(1, 0, 0), pa, pb;
    d2 = GjkPenetrationDepth(&r, &origin, &v, &pa, &pb);
    EXPECT_FALSE(std::isnan(d2));
}

}  // namespace
