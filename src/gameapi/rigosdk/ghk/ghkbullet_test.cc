// GJK distance and penetration depth against an independent implementation
// (Bullet's GJK/EPA solver), on seeded random sphere, box and capsule pairs.
// Both sides compare the core shapes that GJK sees: a sphere's centre, a
// capsule's segment, the whole box (Bullet's boxes get margin 0 for this).
// The figures are printed; the test fails when fewer pairs agree than the
// stated share.
#include <BulletCollision/CollisionShapes/btBoxShape.h>
#include <BulletCollision/CollisionShapes/btCapsuleShape.h>
#include <BulletCollision/CollisionShapes/btSphereShape.h>
#include <BulletCollision/NarrowPhaseCollision/btGjkEpa2.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <random>
#include <vector>

#include "gameapi/rigosdk/geometries/boxgeom.h"
#include "gameapi/rigosdk/geometries/capsulegeom.h"
#include "gameapi/rigosdk/geometries/spheregeom.h"
#include "gameapi/rigosdk/ghk/ghkpendepth.h"
#include "gameapi/rigosdk/rigotestkit.h"
#include "vx2api/vxmath/vxquat.h"

namespace {

// Each test starts its own Rng from this seed, so its pairs do not depend on which other tests ran
// before it.
constexpr u32 kSeed = 20261219;
constexpr int kDistancePairsPerKind = 600;   // 6 kinds
constexpr int kDepthPairsPerKind = 1000;     // 3 kinds with solid overlap of cores
// Agreement: |ours - Bullet| <= absolute + relative x Bullet.
constexpr f32 kDistanceAbs = 1e-3f;
// At a distance of 4 the two terms allow an error of 0.001 + 0.004 = 0.005.
constexpr f32 kDistanceRel = 1e-3f;
constexpr f32 kDepthAbs = 1e-3f;
constexpr f32 kDepthRel = 2e-3f;
constexpr double kRequiredShare = 0.99;
// Used for box pairs in the deep overlap test alone; the shallow contact test holds them to
// kRequiredShare.
constexpr double kBoxBoxDepthShare = 0.97;

// The values index kKindName, and the test loops cast the integers 0 to 2 to this type, so the
// order and the names must change together.
enum Kind { kSphere, kBox, kCapsule };
const char* const kKindName[] = {"sphere", "box", "capsule"};

// A sphere uses a, a capsule a and b, and a box all three. The unused sizes are still drawn at
// random, so each kind takes the same draws.
struct Shape {
    Kind kind;
    f32 a, b, c;  // radius / half extents / radius and half length
    VuMtx m;
};

struct Rng {
    std::mt19937 gen{kSeed};
    f32 Uniform(f32 lo, f32 hi) { return std::uniform_real_distribution<f32>(lo, hi)(gen); }
    VuMtx Pose(VuVec at) {
        // A uniformly random turn from a normalised four-dimensional Gaussian.
        std::normal_distribution<f32> n(0.0f, 1.0f);
        VxQuat q = {n(gen), n(gen), n(gen), n(gen)};
        f32 l = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w);
        q = {q.x / l, q.y / l, q.z / l, q.w / l};
        VuMtx m;
        VxQuatToMtx(&q, &m);
        m.m[12] = at.x, m.m[13] = at.y, m.m[14] = at.z;
        return m;
    }
    Shape Make(Kind k, VuVec at) {
        // Braces fix the order of evaluation from left to right: three sizes, then the pose. With
        // a parenthesised call the order would be up to the compiler, and the same seed could give
        // other shapes.
        Shape s{k, Uniform(0.1f, 1.5f), Uniform(0.1f, 1.5f), Uniform(0.1f, 1.5f), Pose(at)};
        return s;
    }
    VuVec Direction() {
        std::normal_distribution<f32> n(0.0f, 1.0f);
        // Independent Gaussian components favour no direction, so after normalising the result is
        // uniform over the sphere.
        VuVec d(n(gen), n(gen), n(gen));
        VxVecNormalise(&d, &d);
        return d;
    }
};

// The caller owns the returned geom. The pose is copied from s.m at this point, so a later change
// to the Shape does not reach it through here.
PrimitiveGeom* KitGeom(const Shape& s) {
    PrimitiveGeom* g = nullptr;
    switch (s.kind) {
        case kSphere: g = new SphereGeom(s.a); break;
        case kBox: g = new BoxGeom(s.a, s.b, s.c); break;
        case kCapsule: g = new CapsuleGeom(s.a, s.b); break;
    }
    if (g) g->SetTransform(s.m);
    return g;
}

std::unique_ptr<btConvexShape> BulletShape(const Shape& s) {
    switch (s.kind) {
        case kSphere: return std::make_unique<btSphereShape>(s.a);
        case kBox: {
            auto b = std::make_unique<btBoxShape>(btVector3(s.a, s.b, s.c));
            b->setMargin(0.0f);  // the whole box is the core
            return b;
        }
        // Bullet takes the full length of the segment between the cap centres, whereas b is half
        // of it.
        case kCapsule: return std::make_unique<btCapsuleShape>(s.a, 2.0f * s.b);
    }
    return nullptr;
}

// Our rows are the body axes (p' = p x M); Bullet's basis holds them as columns.
btTransform BulletPose(const VuMtx& m) {
    // The constructor takes its nine numbers row by row, so m[0], m[1] and m[2], our first row,
    // end up in the first column. Passing them in storage order would turn the shape the opposite
    // way.
    btMatrix3x3 basis(m.m[0], m.m[4], m.m[8], m.m[1], m.m[5], m.m[9], m.m[2], m.m[6], m.m[10]);
    return btTransform(basis, btVector3(m.m[12], m.m[13], m.m[14]));
}

// A pair for which the kit finds no result is added to compared without being added to agreed, so
// it lowers the share. A pair that Bullet cannot answer is left out of compared.
struct Tally {
    int compared = 0, agreed = 0, oursNone = 0, bulletNone = 0;
    int oursNearer = 0;   // distance: verified nearer than Bullet
    int oursShallower = 0;  // depth: the expansion ended before Bullet's
    double sumError = 0, maxError = 0, sumSigned = 0;
    void Add(f32 ours, f32 theirs, f32 abs, f32 rel) {
        ++compared;
        double e = std::fabs((double)ours - theirs);
        sumError += e;
        sumSigned += (double)ours - theirs;
        maxError = std::max(maxError, e);
        if (e <= abs + rel * theirs) ++agreed;
    }
    // Pairs verified as nearer count as successes here. They lie outside the tolerance, so they
    // are not in agreed as well. With nothing compared the share is 0, which fails the check
    // instead of passing it by default.
    double Share() const { return compared ? (double)(agreed + oursNearer) / compared : 0.0; }
    void Print(const char* what, const char* a, const char* b) const {
        // The printed percentage covers agreed alone, so it can be lower than the share that the
        // test checks.
        std::printf("%-9s %-7s-%-7s compared %4d agreed %4d (%.2f%%) mean |err| %.2e max |err| %.2e"
                    " mean signed %+.2e; no result: ours %d, Bullet %d; ours verified nearer %d,"
                    " ours shallower %d\n",
                    what, a, b, compared, agreed, 100.0 * (double)agreed / (compared ? compared : 1),
                    compared ? sumError / compared : 0, maxError, compared ? sumSigned / compared : 0,
                    oursNone, bulletNone, oursNearer, oursShallower);
    }
};

class GjkBulletTest : public RigoKitTest {};

TEST_F(GjkBulletTest, CoreDistanceAgreesOnSeparatedPairs) {
    Rng rng;
    Tally total;
    for (int ka = 0; ka < 3; ++ka) {
        // Starting kb at ka skips mirrored pairs, which leaves 6 of the 9 combinations.
        for (int kb = ka; kb < 3; ++kb) {
            Tally t;
            for (int i = 0; i < kDistancePairsPerKind; ++i) {
                Shape sa = rng.Make((Kind)ka, VuVec(0, 0, 0));
                VuVec d = rng.Direction().Scale(rng.Uniform(0.5f, 6.0f));
                Shape sb = rng.Make((Kind)kb, d);
                PrimitiveGeom* ga = KitGeom(sa);
                PrimitiveGeom* gb = KitGeom(sb);
                ASSERT_TRUE(ga && gb);
                auto ba = BulletShape(sa);
                auto bb = BulletShape(sb);
                btGjkEpaSolver2::sResults r;
                bool separated = btGjkEpaSolver2::Distance(ba.get(), BulletPose(sa.m), bb.get(),
                                                           BulletPose(sb.m), btVector3(1, 0, 0), r);
                // The largest f32 serves as the limit, so no real distance is cut off. Getting
                // that value back is treated below as no result.
                f32 d2 = GjkDistance(ga, gb, 3.4028235e38f);
                ASSERT_FALSE(std::isnan(d2));
                std::unique_ptr<PrimitiveGeom, void (*)(PrimitiveGeom*)> keepA(ga, [](PrimitiveGeom* g) { delete g; });
                std::unique_ptr<PrimitiveGeom, void (*)(PrimitiveGeom*)> keepB(gb, [](PrimitiveGeom* g) { delete g; });
                // Origins can be as little as 0.5 apart, so some cores overlap. Those pairs are
                // dropped before they are counted, which is why the total is checked against a
                // minimum at the end.
                if (!separated) continue;  // cores overlap: the depth test's business
                if (d2 >= 3.4028235e38f) {
                    ++t.oursNone;
                    ++t.compared;
                    continue;
                }
                f32 ours = std::sqrt(d2);
                if (ours < r.distance - (kDistanceAbs + kDistanceRel * r.distance)) {
                    // Nearer than Bullet: fine when our witnesses lie on both
                    // shapes, for then the true distance is at most ours.
                    VuVec pa, pb, q;
                    // GjkClosestPoints takes no shapes and so depends on the distance query before
                    // it. The query is repeated right here so that the witnesses belong to this
                    // pair.
                    GjkDistance(ga, gb, 3.4028235e38f);
                    GjkClosestPoints(&pa, &pb);
                    VuVec gap = pa.Sub(pb);
                    // ClosestPoint returns a squared distance, so 1e-8 means within 1e-4 of the
                    // shape. The gap between the witnesses must also match the reported distance,
                    // or the pair gets no credit.
                    if (ga->ClosestPoint(pa, &q, 0.0f) < 1e-8f && gb->ClosestPoint(pb, &q, 0.0f) < 1e-8f &&
                        std::fabs(gap.Length() - ours) < 1e-4f) {
                        ++t.oursNearer;
                    }
                }
                t.Add(ours, r.distance, kDistanceAbs, kDistanceRel);
            }
            t.Print("distance", kKindName[ka], kKindName[kb]);
            EXPECT_GE(t.Share(), kRequiredShare) << kKindName[ka] << "-" << kKindName[kb];
            total.compared += t.compared, total.agreed += t.agreed, total.oursNone += t.oursNone;
            total.oursNearer += t.oursNearer;
            total.sumError += t.sumError, total.sumSigned += t.sumSigned;
            // The largest error is merged with max, while the counts and sums around it are added.
            total.maxError = std::max(total.maxError, t.maxError);
        }
    }
    total.Print("distance", "all", "");
    EXPECT_GE(total.compared, 2500);
}

TEST_F(GjkBulletTest, PenetrationDepthAgreesOnOverlappingCores) {
    Rng rng;
    Tally total;
    for (int kb = 0; kb < 3; ++kb) {
        Tally t;
        for (int i = 0; i < kDepthPairsPerKind; ++i) {
            // A is a box in each pair because its core has volume. The cores of spheres and
            // capsules are a point and a segment, which have no depth of overlap among themselves.
            Shape sa = rng.Make(kBox, VuVec(0, 0, 0));
            // B's origin inside A's box, so that the cores overlap.
            VuVec local(rng.Uniform(-sa.a, sa.a), rng.Uniform(-sa.b, sa.b), rng.Uniform(-sa.c, sa.c));
            VuVec at;
            // The point is drawn in A's own axes, where the half extents bound it, and must be
            // turned into the world before it can place B.
            VxVecMtxTransform(&at, &local, &sa.m);
            Shape sb = rng.Make((Kind)kb, at);
            PrimitiveGeom* ga = KitGeom(sa);
            PrimitiveGeom* gb = KitGeom(sb);
            ASSERT_TRUE(ga && gb);
            auto ba = BulletShape(sa);
            auto bb = BulletShape(sb);
            btGjkEpaSolver2::sResults r;
            // The last argument turns Bullet's margins off, so that it measures the cores and not
            // the rounded shapes.
            bool inside = btGjkEpaSolver2::Penetration(ba.get(), BulletPose(sa.m), bb.get(),
                                                       BulletPose(sb.m), btVector3(1, 0, 0), r, false);
            VuVec v(1, 0, 0), pa, pb;
            f32 d2 = GjkPenetrationDepth(ga, gb, &v, &pa, &pb);
            ASSERT_FALSE(std::isnan(d2));
            delete ga;
            delete gb;
            // The kit returns the squared depth, and a value of 0 or less is taken as no
            // penetration.
            bool oursInside = d2 > 0.0f;
            if (!inside || r.status != btGjkEpaSolver2::sResults::Penetrating) {
                ++t.bulletNone;
                continue;
            }
            if (!oursInside) {
                ++t.oursNone;
                ++t.compared;
                continue;
            }
            // Bullet reports penetration as a negative distance, so the sign is flipped before
            // comparing.
            f32 ours = std::sqrt(d2), theirs = -r.distance;
            // This count is for the printout and earns no credit in the share. With a Bullet depth
            // of 1 the tolerance is 0.003, so answers below 0.997 are counted.
            if (ours < theirs - (kDepthAbs + kDepthRel * theirs)) ++t.oursShallower;
            t.Add(ours, theirs, kDepthAbs, kDepthRel);
        }
        t.Print("depth", "box", kKindName[kb]);
        // Deep overlaps of two turned boxes can need more than the fixed 50
        // facets; the expansion then ends early with a shallower answer.
        EXPECT_GE(t.Share(), kb == kBox ? kBoxBoxDepthShare : kRequiredShare) << "box-" << kKindName[kb];
        total.compared += t.compared, total.agreed += t.agreed, total.oursNone += t.oursNone;
        total.bulletNone += t.bulletNone, total.oursShallower += t.oursShallower;
        total.sumError += t.sumError, total.sumSigned += t.sumSigned;
        total.maxError = std::max(total.maxError, t.maxError);
    }
    total.Print("depth", "all", "");
    EXPECT_GE(total.compared, 2500);
}

// Contacts as the solver meets them: B first placed apart, then pushed into
// A along the separating normal by at most 0.1.
TEST_F(GjkBulletTest, PenetrationDepthAgreesOnShallowContacts) {
    Rng rng;
    Tally total;
    for (int kb = 0; kb < 3; ++kb) {
        Tally t;
        for (int i = 0; i < kDepthPairsPerKind; ++i) {
            Shape sa = rng.Make(kBox, VuVec(0, 0, 0));
            Shape sb = rng.Make((Kind)kb, rng.Direction().Scale(rng.Uniform(2.0f, 5.0f)));
            auto ba = BulletShape(sa);
            auto bb = BulletShape(sb);
            btGjkEpaSolver2::sResults r;
            // Pairs that already overlap are skipped, since they have no separating gap to close.
            if (!btGjkEpaSolver2::Distance(ba.get(), BulletPose(sa.m), bb.get(), BulletPose(sb.m),
                                           btVector3(1, 0, 0), r)) {
                continue;
            }
            // Bullet's normal is in A's frame; the witnesses are in the world.
            btVector3 n = (r.witnesses[0] - r.witnesses[1]).normalized();
            // The normal points from B's witness to A's. Moving B by r.distance just closes the
            // gap, and the extra amount becomes the overlap: for a gap of 0.3 and a draw of 0.05,
            // B moves 0.35 and the depth is at most 0.05.
            f32 push = r.distance + rng.Uniform(0.001f, 0.1f);
            sb.m.m[12] += n.x() * push;
            sb.m.m[13] += n.y() * push;
            sb.m.m[14] += n.z() * push;
            bool inside = btGjkEpaSolver2::Penetration(ba.get(), BulletPose(sa.m), bb.get(),
                                                       BulletPose(sb.m), btVector3(1, 0, 0), r, false);
            // The kit geoms are built after the push, so that they take the moved pose. The Bullet
            // shapes hold no pose and can be reused, because BulletPose reads sb.m afresh on each
            // call.
            PrimitiveGeom* ga = KitGeom(sa);
            PrimitiveGeom* gb = KitGeom(sb);
            ASSERT_TRUE(ga && gb);
            VuVec v(1, 0, 0), pa, pb;
            f32 d2 = GjkPenetrationDepth(ga, gb, &v, &pa, &pb);
            ASSERT_FALSE(std::isnan(d2));
            delete ga;
            delete gb;
            if (!inside || r.status != btGjkEpaSolver2::sResults::Penetrating) {
                ++t.bulletNone;
                continue;
            }
            if (!(d2 > 0.0f)) {
                ++t.oursNone;
                ++t.compared;
                continue;
            }
            f32 ours = std::sqrt(d2), theirs = -r.distance;
            if (ours < theirs - (kDepthAbs + kDepthRel * theirs)) ++t.oursShallower;
            t.Add(ours, theirs, kDepthAbs, kDepthRel);
        }
        t.Print("shallow", "box", kKindName[kb]);
        // Shallow overlaps get no allowance for box pairs: each kind must reach the full required
        // share.
        EXPECT_GE(t.Share(), kRequiredShare) << "box-" << kKindName[kb];
        total.compared += t.compared, total.agreed += t.agreed, total.oursNone += t.oursNone;
        total.bulletNone += t.bulletNone, total.oursShallower += t.oursShallower;
        total.sumError += t.sumError, total.sumSigned += t.sumSigned;
        total.maxError = std::max(total.maxError, t.maxError);
    }
    total.Print("shallow", "all", "");
    // Of at most 3000 pairs, 2500 must really have been compared, so skipped pairs cannot hollow
    // out the test unnoticed.
    EXPECT_GE(total.compared, 2500);
}

}  // namespace
