/*
 * Checks the quaternion routines against references computed apart from them: a double-precision
 * matrix product and slerp, the matrix builders, and values worked by hand. Each randomised test
 * seeds its own generator with a constant, so a failure can be repeated without running the other
 * tests. The helpers differ in strictness: ExpectQuat also compares the sign, while
 * ExpectSameRotation accepts q and -q as equal. Tolerances are part of what is tested: 0 demands
 * equal values, and the wider ones bound the approximation error of each routine.
 */
#include "vx2api/vxmath/vxquat.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>

#include "vx2api/vxmath/vxtrig.h"

namespace {

void ExpectQuat(const VxQuat& q, float x, float y, float z, float w, float tol = 1e-5f) {
    EXPECT_NEAR(q.x, x, tol);
    EXPECT_NEAR(q.y, y, tol);
    EXPECT_NEAR(q.z, z, tol);
    EXPECT_NEAR(q.w, w, tol);
}

// A quaternion and its negative turn space the same way, so b is first moved to a's side by the
// sign of the dot product. Use this where the sign is not determined, such as after a trip through
// a matrix.
void ExpectSameRotation(const VxQuat& a, const VxQuat& b, float tol) {
    float s = (a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w) < 0 ? -1.0f : 1.0f;
    ExpectQuat(a, s * b.x, s * b.y, s * b.z, s * b.w, tol);
}

void ExpectMtxNear(const VuMtx& a, const VuMtx& b, float tol) {
    for (int i = 0; i < 16; i++) EXPECT_NEAR(a.m[i], b.m[i], tol) << "element " << i;
}

// Row i of a times column j of b. With the translation in elements 12 to 14 this is the row-vector
// order, so the result applies a first and then b. The sum runs in double so that the reference
// adds hardly any rounding of its own.
VuMtx RefMul(const VuMtx& a, const VuMtx& b) {
    VuMtx r;
    for (int i = 0; i < 4; i++)
        for (int j = 0; j < 4; j++) {
            double s = 0;
            for (int k = 0; k < 4; k++) s += (double)a.m[4 * i + k] * b.m[4 * k + j];
            r.m[4 * i + j] = (float)s;
        }
    return r;
}

// Four independent normal draws scaled to length 1 favour no direction, so the rotations are
// spread evenly.
VxQuat RandomUnit(std::mt19937& rng) {
    std::normal_distribution<double> n;
    double x = n(rng), y = n(rng), z = n(rng), w = n(rng), l = std::sqrt(x * x + y * y + z * z + w * w);
    return {(float)(x / l), (float)(y / l), (float)(z / l), (float)(w / l)};
}

// Double-precision slerp, t = 0 giving a.
VxQuat RefSlerp(const VxQuat& a, VxQuat b, double t) {
    double d = (double)a.x * b.x + (double)a.y * b.y + (double)a.z * b.z + (double)a.w * b.w;
    // Takes the shorter arc by flipping b; the comma keeps both assignments under the if.
    if (d < 0) b = {-b.x, -b.y, -b.z, -b.w}, d = -d;
    // Rounding can leave the dot product of two unit quaternions slightly above 1, where acos
    // would give NaN.
    if (d > 1) d = 1;
    double th = std::acos(d), s = std::sin(th);
    // After the flip the angle is at most a quarter turn, so the sine nears 0 only when a and b
    // nearly coincide. The linear weights avoid 0 / 0 there.
    double wa = s < 1e-9 ? 1 - t : std::sin((1 - t) * th) / s, wb = s < 1e-9 ? t : std::sin(t * th) / s;
    return {(float)(wa * a.x + wb * b.x), (float)(wa * a.y + wb * b.y), (float)(wa * a.z + wb * b.z),
            (float)(wa * a.w + wb * b.w)};
}

TEST(VxQuat, MatrixConversions) {
    VxQuat q;
    VxQuatFromMtx(&VxMtxIdentity, &q);
    ExpectQuat(q, 0, 0, 0, 1, 0.0f);

    // Half turn about Y: trace -1, the second branch with i = 1.
    VuMtx halfY;
    // Angles count 65536 units to a full turn, so 32768 is half of one.
    VxMtxSetRotateY(&halfY, 32768);
    VxQuatFromMtx(&halfY, &q);
    // A half turn has w = 0, and (0, 1, 0, 0) and (0, -1, 0, 0) are equally valid answers, so the
    // sign is left open.
    ExpectSameRotation(q, {0, 1, 0, 0}, 1e-5f);
    VuMtx halfX, halfZ;
    VxMtxSetRotateX(&halfX, 32768);
    VxQuatFromMtx(&halfX, &q);
    ExpectSameRotation(q, {1, 0, 0, 0}, 1e-5f);
    VxMtxSetRotateZ(&halfZ, 32768);
    VxQuatFromMtx(&halfZ, &q);
    ExpectSameRotation(q, {0, 0, 1, 0}, 1e-5f);

    std::mt19937 rng(1);
    for (int n = 0; n < 200; n++) {
        VxQuat a = RandomUnit(rng), back;
        VuMtx m;
        VxQuatToMtx(&a, &m);
        EXPECT_EQ(m.m[3], 0.0f);
        EXPECT_EQ(m.m[15], 1.0f);
        // A determinant of 1 rules out a mirrored or scaled matrix.
        EXPECT_NEAR(VxMtxDet3x3(&m), 1.0f, 1e-5f);
        VxQuatFromMtx(&m, &back);
        ExpectSameRotation(back, a, 2e-5f);
    }
    // A non-unit quaternion scales the matrix by its squared length.
    VxQuat twice = {0, 0, 0, 2};
    // The squared length is 4, so the diagonal holds 4 where a unit quaternion would give 1.
    VuMtx m;
    VxQuatToMtx(&twice, &m);
    EXPECT_EQ(m.m[0], 4.0f);
    EXPECT_EQ(m.m[10], 4.0f);
}

TEST(VxQuat, ProductAppliesTheFirstOperandFirst) {
    std::mt19937 rng(2);
    for (int n = 0; n < 100; n++) {
        VxQuat a = RandomUnit(rng), b = RandomUnit(rng), ab;
        VxQuatMul(&ab, &a, &b);
        VuMtx ma, mb, mab;
        VxQuatToMtx(&a, &ma);
        VxQuatToMtx(&b, &mb);
        VxQuatToMtx(&ab, &mab);
        ExpectMtxNear(mab, RefMul(ma, mb), 1e-5f);
        VxQuat inv, id;
        VxQuatInverse(&inv, &a);
        VxQuatMul(&id, &a, &inv);
        ExpectQuat(id, 0, 0, 0, 1);
        // Must stay last in the loop, because it overwrites a. The zero tolerance requires the
        // aliased call to reproduce ab, which fails if a component is stored before its old value
        // has been read.
        VxQuatMul(&a, &a, &b);  // out may be an input
        ExpectQuat(a, ab.x, ab.y, ab.z, ab.w, 0.0f);
    }
}

TEST(VxQuat, AnglesMatchTheMatrixBuilder) {
    std::mt19937 rng(3);
    // The middle angle stays short of the quarter turn at 16384. There the outer two angles turn
    // about the same axis and could not be recovered separately.
    std::uniform_int_distribution<int> any(-32768, 32767), pitch(-16000, 16000);
    for (int n = 0; n < 200; n++) {
        VxAngVec a = {any(rng), pitch(rng), any(rng)};
        VxQuat q;
        VxQuatFromAngles(&q, a.x, a.y, a.z);
        VuMtx fromQ, direct;
        VxQuatToMtx(&q, &fromQ);
        VxMtxSetRotateXYZ(&direct, &a);
        // Half angles are halved again by the table: a unit or two of angle.
        ExpectMtxNear(fromQ, direct, 4e-4f);
        VxAngle ax, ay, az;
        VxQuatToAngles(&ax, &ay, &az, &q);
        // -32768 and 32767 are neighbouring angles, so a plain subtraction would report almost a
        // full turn. The limit of 48 units is about 0.26 degrees.
        EXPECT_LE(std::abs(VxAngDiff(ax, a.x)), 48);
        EXPECT_LE(std::abs(VxAngDiff(ay, a.y)), 24);
        EXPECT_LE(std::abs(VxAngDiff(az, a.z)), 24);
    }
}

TEST(VxQuat, SmallOperations) {
    VxQuat a = {1, 2, 3, 4}, b = {-1, 0, 1, 2}, o;
    VxQuatAdd(&o, &a, &b);
    ExpectQuat(o, 0, 2, 4, 6, 0.0f);
    VxQuatSub(&o, &a, &b);
    ExpectQuat(o, 2, 2, 2, 2, 0.0f);
    VxQuatNegate(&o, &a);
    ExpectQuat(o, -1, -2, -3, -4, 0.0f);
    EXPECT_EQ(VxQuatDot(&a, &b), 10.0f);
    EXPECT_EQ(VxQuatLengthSq(&a), 30.0f);
    VxQuatNormalise(&o, &a);
    EXPECT_NEAR(VxQuatLengthSq(&o), 1.0f, 1e-6f);
    VxQuat zero = {0, 0, 0, 0};
    VxQuatNormalise(&o, &zero);
    ExpectQuat(o, 0, 0, 0, 0, 0.0f);
    VxQuatLerp(&o, &a, &b, 0.0f);
    ExpectQuat(o, 1, 2, 3, 4, 0.0f);  // t = 0 gives the first
    VxQuatWeighted(&o, &a, &b, 2.0f, 1.0f);
    ExpectQuat(o, 1, 4, 7, 10, 0.0f);
    VxQuat c = {0, 0, 0, -1};
    // The dot product with c is -4, and it is the first operand that gets negated, so the path
    // runs from -a to c itself.
    VxQuatLerpShortest(&o, &a, &c, 0.0f);
    ExpectQuat(o, -1, -2, -3, -4, 0.0f);  // from -a
    VxQuatLerpShortest(&o, &a, &c, 1.0f);
    ExpectQuat(o, 0, 0, 0, -1, 0.0f);
    // Here the dot product is 10, so nothing is negated and the result is the plain midpoint.
    VxQuatLerpShortest(&o, &a, &b, 0.5f);
    ExpectQuat(o, 0, 1, 2, 3, 0.0f);
    VxQuat neg = {0, 0, 0, -1}, id = {0, 0, 0, 1};
    VxQuatSameHemisphere(&id, &neg);
    ExpectQuat(neg, 0, 0, 0, 1, 0.0f);
}

TEST(VxQuat, SlerpEdgesAndAccuracy) {
    VxQuat q = {0.5f, 0.5f, 0.5f, 0.5f}, nq = {-0.5f, -0.5f, -0.5f, -0.5f}, o;
    // The two inputs are opposite in sign but are one rotation, so the result must stay at q
    // instead of passing through zero.
    VxQuatSlerp(&o, &q, &nq, 0.5f);
    ExpectQuat(o, 0.5f, 0.5f, 0.5f, 0.5f, 0.0f);
    for (float t : {0.0f, 0.3f, 1.0f}) {
        // Identical inputs have an angle of 0, where dividing by its sine would give NaN.
        VxQuatSlerp(&o, &q, &q, t);
        ExpectQuat(o, 0.5f, 0.5f, 0.5f, 0.5f, 1e-7f);
    }
    std::mt19937 rng(4);
    for (int n = 0; n < 200; n++) {
        VxQuat a = RandomUnit(rng), b = RandomUnit(rng);
        // Runs through 0, 0.1 and so on to 1, so both end points are covered.
        float t = (n % 11) / 10.0f;
        VxQuat ref = RefSlerp(a, b, t), s, r, f, fs;
        VxQuatSlerp(&s, &a, &b, t);
        // Compared with its sign: the result has to start from a, with b as the operand that is
        // flipped.
        ExpectQuat(s, ref.x, ref.y, ref.z, ref.w, 3e-3f);  // integer angles
        VxQuatSlerpRad(&r, &a, &b, t);
        ExpectQuat(r, ref.x, ref.y, ref.z, ref.w, 1e-3f);
        VxQuatSlerpFast(&f, &a, &b, t);
        ExpectQuat(f, ref.x, ref.y, ref.z, ref.w, 2e-3f);
        VxQuatSlerpFastSse(&fs, &a, &b, t);
        // Measured against the scalar version, not the reference, so the two tolerances add up to
        // 4e-3 from the true slerp.
        ExpectQuat(fs, f.x, f.y, f.z, f.w, 2e-3f);  // approximate root
    }
    VxQuatSlerp(&o, &q, &nq, 0.0f);
    ExpectQuat(o, 0.5f, 0.5f, 0.5f, 0.5f, 0.0f);
}

TEST(VxQuat, FastSlerpBranchesAtZeroPointEightyFive) {
    VxQuat a = {0, 0, 0, 1};
    // The threshold itself and the next float above it, to pin down which side the comparison
    // includes.
    for (float d : {0.85f, std::nextafter(0.85f, 1.0f)}) {
        VxQuat b = {0, 0, std::sqrt(1 - d * d), d};
        // Since a is the identity, the dot product is b's w. Were it not exactly d, the case could
        // land in the wrong branch.
        ASSERT_EQ(VxQuatDot(&a, &b), d);
        VxQuat fast, lerp;
        VxQuatSlerpFast(&fast, &a, &b, 0.5f);
        VxQuatLerp(&lerp, &a, &b, 0.5f);
        VxQuatNormalise(&lerp, &lerp);
        if (d == 0.85f) {
            // At t = 0.5 a normalised lerp is mathematically the true slerp, so only the bits of
            // the four floats can tell the branches apart.
            EXPECT_NE(std::memcmp(&fast, &lerp, 16), 0);  // polynomial branch
            VxQuat ref = RefSlerp(a, b, 0.5);
            ExpectQuat(fast, ref.x, ref.y, ref.z, ref.w, 5e-4f);
        } else {
            EXPECT_EQ(std::memcmp(&fast, &lerp, 16), 0);
        }
    }
}

TEST(VxQuat, SplinesAndRotationKeys) {
    float p[4] = {1, -2, 5, 3};
    EXPECT_FLOAT_EQ(VxCubicLagrange(p[0], p[1], p[2], p[3], -1), 1);
    EXPECT_FLOAT_EQ(VxCubicLagrange(p[0], p[1], p[2], p[3], 0), -2);
    EXPECT_FLOAT_EQ(VxCubicLagrange(p[0], p[1], p[2], p[3], 1), 5);
    EXPECT_FLOAT_EQ(VxCubicLagrange(p[0], p[1], p[2], p[3], 2), 3);
    EXPECT_FLOAT_EQ(VxCatmullRom(p[0], p[1], p[2], p[3], 0), -2);
    EXPECT_FLOAT_EQ(VxCatmullRom(p[0], p[1], p[2], p[3], 1), 5);
    // Tangent at p1 is (p2 - p0) / 2.
    float h = 1e-3f;
    // The tangent is (5 - 1) / 2 = 2. The curve's square term adds 14.5 h = 0.0145 to this forward
    // difference, which the tolerance of 0.02 has to cover.
    EXPECT_NEAR((VxCatmullRom(p[0], p[1], p[2], p[3], h) - VxCatmullRom(p[0], p[1], p[2], p[3], 0)) / h, 2.0f, 0.02f);

    // The keys turn steadily about Z, but q1 and q3 are written with the opposite sign, so both
    // must be flipped to follow their neighbours.
    VxQuat q0 = {0, 0, 0, 1}, q1 = {0, 0, -0.2f, -0.98f}, q2 = {0, 0, 0.38f, 0.92f}, q3 = {0, 0, -0.55f, -0.83f}, o;
    VxQuatCubic(&o, &q0, &q1, &q2, &q3, 0.0f);
    EXPECT_GT(q1.w, 0.0f);  // flipped in place
    EXPECT_GT(q3.w, 0.0f);
    // Reads q1 after the call, so the expected value is the flipped key.
    ExpectQuat(o, q1.x, q1.y, q1.z, q1.w);
    VxQuatCatmullRom(&o, &q0, &q1, &q2, &q3, 1.0f);
    ExpectQuat(o, q2.x, q2.y, q2.z, q2.w);
}

TEST(VuMtxBlend, RotatesByTheFractionAndLimitsTheStep) {
    VuMtx current, target, out;
    VxMtxSetIdentity(&current);
    VxMtxSetRotateY(&target, 16384);
    VxVec far = {10, 0, 0};
    target.SetTrans(far);
    // With t = 1 the rotation arrives fully, while the translation gap of 10 is cut to a step of
    // 2.
    VuMtxBlend(&out, &target, &current, 1.0f, 2.0f);
    for (int i = 0; i < 11; i++) EXPECT_NEAR(out.m[i], target.m[i], 1e-5f) << i;
    EXPECT_NEAR(out.m[12], 2.0f, 1e-6f);  // exactly maxStep closer
    EXPECT_EQ(out.m[15], 1.0f);
    EXPECT_EQ(out.m[3], 0.0f);

    VuMtxBlend(&out, &target, &current, 0.0f, 2.0f);
    for (int i = 0; i < 16; i++) EXPECT_NEAR(out.m[i], current.m[i], 1e-6f) << i;

    // Half of the gap is 5, well under the limit of 100, so the fraction alone decides the step.
    VuMtxBlend(&out, &target, &current, 0.5f, 100.0f);
    VuMtx half;
    VxMtxSetRotateY(&half, 8192);
    for (int i = 0; i < 11; i++) EXPECT_NEAR(out.m[i], half.m[i], 2e-3f) << i;
    EXPECT_NEAR(out.m[12], 5.0f, 1e-5f);

    // Unclamped, t = 3 would carry the translation to 30 instead of stopping at the target's 10.
    VuMtxBlend(&current, &target, &current, 3.0f, 100.0f);  // t clamped; out aliases current
    EXPECT_NEAR(current.m[12], 10.0f, 1e-5f);
}

}  // namespace
