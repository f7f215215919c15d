/*
 * Checks the 4x4 matrix routines by running them on small hand-worked inputs and on seeded random
 * matrices. Products and inverses are compared with a plain triple-loop multiply summed in double,
 * while rotations, projections and vector transforms are compared with known coordinates or undone
 * by their inverse. Where two routines must agree exactly, or an output may also be an input, the
 * results are compared bit for bit or with zero tolerance. Tests share no state, but inside a test
 * a matrix often passes from one call to the next, so reordering those lines changes the expected
 * numbers.
 */
#include "vx2api/vxmath/vxmtx.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>

#include "vx2api/vxmath/vxtrig.h"

namespace {

// A tolerance of 0 demands equal values but still lets -0 match +0, which the memcmp checks
// elsewhere do not.
void ExpectMtxNear(const VuMtx& a, const VuMtx& b, float tol, const char* what = "") {
    for (int i = 0; i < 16; i++) EXPECT_NEAR(a.m[i], b.m[i], tol) << what << " element " << i;
}

// Takes the vector by const reference, so callers can pass three matrix elements in braces to test
// one row.
void ExpectVec(const VxVec& v, float x, float y, float z, float tol = 1e-5f) {
    EXPECT_NEAR(v.x, x, tol);
    EXPECT_NEAR(v.y, y, tol);
    EXPECT_NEAR(v.z, z, tol);
}

// Double-precision reference product of two full 4x4 matrices.
VuMtx RefMul(const VuMtx& a, const VuMtx& b) {
    VuMtx r;
    for (int i = 0; i < 4; i++)
        for (int j = 0; j < 4; j++) {
            // The product of two floats is exact in a double, so practically all the error of the
            // reference comes from the final cast to float.
            double s = 0;
            for (int k = 0; k < 4; k++) s += (double)a.m[4 * i + k] * b.m[4 * k + j];
            r.m[4 * i + j] = (float)s;
        }
    return r;
}

// Angles up to 40000 units pass half a turn (32768), so wrapping is exercised too. Scaling from
// the left gives rows 0 to 2 the lengths 1.5, 0.5 and 2, so the result is invertible with
// determinant 1.5 but is not rigid.
VuMtx RandomAffine(std::mt19937& rng) {
    std::uniform_int_distribution<int> ang(-40000, 40000);
    std::uniform_real_distribution<float> pos(-50, 50);
    VxAngVec a = {ang(rng), ang(rng), ang(rng)};
    VuMtx m;
    VxMtxSetRotateXYZ(&m, &a);
    VxVec t = {pos(rng), pos(rng), pos(rng)};
    VxVec s = {1.5f, 0.5f, 2.0f};
    VxMtxPreScale(&m, &s);
    m.SetTrans(t);
    return m;
}

TEST(VxMtx, RotationConventions) {
    VuMtx m;
    VxVec z = {0, 0, 1}, o;
    // A full turn is 65536 units, so 16384 is 90 degrees. The three quarter turns fix the signs: Y
    // takes Z to X, X takes Y to Z and Z takes X to Y.
    VxMtxSetRotateY(&m, 16384);  // heading 16384 faces +X
    VxVecMtxTransform(&o, &z, &m);
    ExpectVec(o, 1, 0, 0, 1e-6f);
    VxVec y = {0, 1, 0};
    VxMtxSetRotateX(&m, 16384);
    VxVecMtxTransform(&o, &y, &m);
    ExpectVec(o, 0, 0, 1, 1e-6f);
    VxVec x = {1, 0, 0};
    VxMtxSetRotateZ(&m, 16384);
    VxVecMtxTransform(&o, &x, &m);
    ExpectVec(o, 0, 1, 0, 1e-6f);

    // An angle vector is Rx x Ry x Rz: X first.
    VxAngVec a = {3000, -12000, 25000};
    // All three angles are non-zero and different, so a wrong multiplication order would show in
    // the product.
    VuMtx rx, ry, rz, p, xyz;
    VxMtxSetRotateX(&rx, a.x);
    VxMtxSetRotateY(&ry, a.y);
    VxMtxSetRotateZ(&rz, a.z);
    p = RefMul(RefMul(rx, ry), rz);
    VxMtxSetRotateXYZ(&xyz, &a);
    ExpectMtxNear(xyz, p, 2e-7f, "xyz");
    VxAngVec onlyX = {a.x, 0, 0};
    VxMtxSetRotateXYZ(&xyz, &onlyX);
    // Zero tolerance requires the sine and cosine of angle 0 to come out as exactly 0 and 1;
    // otherwise the unused Y and Z turns would disturb the X rotation.
    ExpectMtxNear(xyz, rx, 0.0f, "x only");
    VxMtxSetRotateXY(&xyz, &a);
    ExpectMtxNear(xyz, RefMul(rx, ry), 2e-7f, "xy");
    VuMtx g;
    g.SetRotateXYZ(a);
    VxMtxSetRotateXYZ(&xyz, &a);
    EXPECT_EQ(std::memcmp(&g, &xyz, 64), 0);
}

TEST(VxMtx, RotateAboutAnAxis) {
    VuMtx m, ry;
    VxVec axisY = {0, 1, 0};
    VxMtxSetRotateAxis(&m, 10000, &axisY);
    VxMtxSetRotateY(&ry, 10000);
    ExpectMtxNear(m, ry, 2e-4f, "axis y");
    // The axis has unit length, 0.36 + 0.64 = 1, as the routine requires.
    VxVec axis = {0.6f, 0.0f, 0.8f}, o;
    VxMtxSetRotateAxis(&m, 23456, &axis);
    VxVecMtxTransform(&o, &axis, &m);
    ExpectVec(o, axis.x, axis.y, axis.z, 1e-6f);  // the axis stays put
    // A reflection could also leave the axis in place; a determinant of +1 rules it out.
    EXPECT_NEAR(VxMtxDet3x3(&m), 1.0f, 1e-5f);

    // Here p x v is (0.5*3 - 2*2, 2*1 + 4*3, -4*2 - 0.5*1) = (-2.5, 14, -8.5). Swapping the
    // operands would flip every sign.
    VxVec v = {1, 2, 3}, p = {-4, 0.5f, 2}, cross, viaM;
    VxMtxSetCrossProduct(&m, &v);
    VxVecCross(&cross, &p, &v);
    VxVecMtxTransform(&viaM, &p, &m);
    ExpectVec(viaM, cross.x, cross.y, cross.z);
}

TEST(VxMtx, AffineMultiplyMatchesReferenceAndAliases) {
    std::mt19937 rng(7);
    for (int n = 0; n < 50; n++) {
        VuMtx a = RandomAffine(rng), b = RandomAffine(rng), c;
        VxMtxMul(&c, &a, &b);
        ExpectMtxNear(c, RefMul(a, b), 2e-5f, "mul");
        // Row i of the product needs row i of a but every row of b, so writing over b is the
        // harder alias. Both cases must reproduce the bits of the separate-output result.
        VuMtx aa = a;
        VxMtxMul(&aa, &aa, &b);
        EXPECT_EQ(std::memcmp(&aa, &c, 64), 0);
        VuMtx bb = b;
        VxMtxMul(&bb, &a, &bb);
        EXPECT_EQ(std::memcmp(&bb, &c, 64), 0);
        VuMtx viaMethod = a.Mul(b);
        // The method is held to a tolerance instead of equal bits, so it may round differently
        // from the free function.
        ExpectMtxNear(viaMethod, c, 2e-5f, "method");
        const VuMtx* pb = &b;
        EXPECT_EQ(VxMtxMulIndirect(&viaMethod, &a, &pb), 0);
        EXPECT_EQ(std::memcmp(&viaMethod, &c, 64), 0);
        // aa still holds the full product here, so the 0 and 1 in row 3 show that the routine
        // resets that row. The 3x3 part does not depend on translation, hence the exact match with
        // c.
        VxMtxMul3x3(&aa, &a, &b);
        EXPECT_EQ(aa.m[12], 0.0f);
        EXPECT_EQ(aa.m[15], 1.0f);
        EXPECT_EQ(aa.m[5], c.m[5]);
    }
}

TEST(VxMtx, FullMultiplyAndRows) {
    VuMtx a, b;
    // Column 3 of both matrices has non-zero entries, for example a.m[7] = -2.5, so a routine that
    // assumed affine input would fail. All entries are multiples of 0.5, which keeps the sums
    // exact in float.
    for (int i = 0; i < 16; i++) a.m[i] = (float)(i * 3 % 7) - 2.5f, b.m[i] = (float)(i * 5 % 11) * 0.5f;
    VuMtx ref = RefMul(a, b), c = a;
    VxMtxMulD3DX(&c, &c, &b);
    ExpectMtxNear(c, ref, 1e-5f, "d3dx");
    VxMtxMulD3DX2(&c, &a, &b);
    ExpectMtxNear(c, ref, 1e-5f, "d3dx2");
    // The second pair is the first with its operands swapped, so an index that failed to advance
    // would give a x b instead of b x a.
    VuMtx arrA[2] = {a, b}, arrB[2] = {b, a}, arrO[2];
    VxMtxMulArray(arrO, arrA, arrB, 2);
    ExpectMtxNear(arrO[1], RefMul(b, a), 1e-5f, "array");
    // The same matrix is filled by the two, three and four row forms in turn. Row 3 must keep its
    // starting zeros until the last call.
    VuMtx rows = VxMtxZero;
    VxMtxMulRows2(&rows, &a, &b);
    for (int i = 0; i < 8; i++) EXPECT_NEAR(rows.m[i], ref.m[i], 1e-5f);
    for (int i = 8; i < 16; i++) EXPECT_EQ(rows.m[i], 0.0f);  // only two rows written
    VxMtxMulRows3(&rows, &a, &b);
    EXPECT_EQ(rows.m[12], 0.0f);
    VxMtxMulRows4(&rows, &a, &b);
    ExpectMtxNear(rows, ref, 1e-5f, "rows4");
}

TEST(VxMtx, GeneralInverse) {
    // Singular: the output keeps its contents.
    VuMtx keep, zero = VxMtxZero;
    // Distinct values make even a partial write to the output visible.
    for (int i = 0; i < 16; i++) keep.m[i] = (float)i;
    VuMtx before = keep;
    VxMtxInvert(&keep, &zero);
    EXPECT_EQ(std::memcmp(&keep, &before, 64), 0);
    VuMtx rank3 = VxMtxIdentity;
    // The first two columns still offer a pivot, so elimination finds the matrix singular only at
    // the third. A routine that worked directly in the output would have changed it by then.
    rank3.m[10] = 0.0f;
    VxMtxInvert(&keep, &rank3);
    EXPECT_EQ(std::memcmp(&keep, &before, 64), 0);

    // A row swap is its own inverse and needs pivoting.
    VuMtx swap = VxMtxZero, inv;
    swap.m[1] = 1, swap.m[4] = 1, swap.m[10] = 1, swap.m[15] = 1;
    VxMtxInvert(&inv, &swap);
    ExpectMtxNear(inv, swap, 0.0f, "swap");

    std::mt19937 rng(3);
    std::uniform_real_distribution<float> d(-4, 4);
    for (int n = 0; n < 100; n++) {
        VuMtx m;
        for (float& e : m.m) e = d(rng);
        // With m0 zero, the first column must take its pivot from another row.
        if (n % 3 == 0) m.m[0] = m.m[5] = 0.0f;  // zero pivots on the diagonal
        // The input is overwritten by its inverse, so m is kept for the product check. The
        // tolerance is wide because a random matrix can lie near singular, which magnifies
        // rounding.
        VuMtx mi = m;
        VxMtxInvert(&mi, &mi);  // alias-safe
        ExpectMtxNear(RefMul(m, mi), VxMtxIdentity, 2e-3f, "m x inverse");
    }
}

TEST(VxMtx, RigidAffineAnd3x3Inverses) {
    std::mt19937 rng(11);
    for (int n = 0; n < 20; n++) {
        VuMtx m = RandomAffine(rng), inv;
        VxMtxInvAffine(&inv, &m);
        ExpectMtxNear(RefMul(m, inv), VxMtxIdentity, 1e-4f, "affine");
        VxMtxInv3x3(&inv, &m);
        // The 3x3 inverse ignores translation, so it is cleared in a copy; with m itself, row 3 of
        // the product would be the translation times the inverse, not (0, 0, 0, 1).
        VuMtx r = m;
        r.m[12] = r.m[13] = r.m[14] = 0.0f;
        ExpectMtxNear(RefMul(r, inv), VxMtxIdentity, 1e-5f, "3x3");
        EXPECT_EQ(inv.m[12], 0.0f);

        // The rigid inverse needs unscaled axes, so RandomAffine does not serve here. The angles
        // run from the identity at n = 0 to more than a full turn about Z at n = 19, 19 * 4321 =
        // 82099.
        VxAngVec a = {(VxAngle)(n * 1234), (VxAngle)(n * -777), (VxAngle)(n * 4321)};
        VuMtx rigid;
        VxMtxSetRotateXYZ(&rigid, &a);
        VxVec t = {1.0f * n, -2.0f, 3.5f};
        rigid.SetTrans(t);
        VxMtxInvRigid(&inv, &rigid);
        ExpectMtxNear(RefMul(rigid, inv), VxMtxIdentity, 1e-5f, "rigid");
        // w = 1 makes q a point, so translation takes part both ways and the round trip tests its
        // inverse as well as the rotation's.
        VxVec4 q = {1, 2, 3, 1}, out, back;
        VxVec4MtxTransform(&out, &q, &rigid);
        VxVec4InvRigidTransform(&back, &out, &rigid);
        EXPECT_NEAR(back.x, 1, 1e-4f);
        EXPECT_NEAR(back.z, 3, 1e-4f);
    }
    // Here a singular input does write the output, unlike VxMtxInvert: inv starts uninitialised,
    // so the zeros and the 1 must come from the call.
    VuMtx singular = VxMtxIdentity, inv;
    singular.m[5] = 0.0f;
    singular.m[12] = 7.0f;
    VxMtxInv3x3(&inv, &singular);
    for (int i = 0; i < 12; i++)
        if (i % 4 != 3) {
            EXPECT_EQ(inv.m[i], 0.0f) << i;
        }
    EXPECT_EQ(inv.m[15], 1.0f);
}

TEST(VxMtx, TransposesAndElementwise) {
    VuMtx m;
    // With m[i] = i, a transposed element shows its source index: position 14 is row 3, column 2,
    // and must hold 4*2 + 3 = 11.
    for (int i = 0; i < 16; i++) m.m[i] = (float)i;
    VuMtx t = m;
    VxMtxTranspose(&t, &t);
    EXPECT_EQ(t.m[1], 4.0f);
    EXPECT_EQ(t.m[14], 11.0f);
    // t holds the full transpose at this point, with 12, 3 and 15 at positions 3, 12 and 15, so
    // the expected 0, 0 and 1 prove that the border is rewritten.
    VxMtxTranspose3x3(&t, &m);
    EXPECT_EQ(t.m[1], 4.0f);
    EXPECT_EQ(t.m[3], 0.0f);
    EXPECT_EQ(t.m[12], 0.0f);
    EXPECT_EQ(t.m[15], 1.0f);
    VuMtx k;
    for (float& e : k.m) e = -1.0f;
    VxMtxTranspose3x3KeepRow3(&k, &m);
    EXPECT_EQ(k.m[2], 8.0f);
    EXPECT_EQ(k.m[3], -1.0f);  // untouched
    // Row 3 is copied straight across; a full transpose would put 7 here.
    EXPECT_EQ(k.m[13], 13.0f);
    EXPECT_EQ(k.m[15], 15.0f);

    VuMtx s;
    // The sums cover the 3x3 part alone: element 10 is 10 + 10, while element 14 is 0 and not 28.
    VxMtxAdd3x3(&s, &m, &m);
    EXPECT_EQ(s.m[10], 20.0f);
    EXPECT_EQ(s.m[14], 0.0f);
    VxMtxSub3x3(&s, &m, &m);
    EXPECT_EQ(s.m[10], 0.0f);
    EXPECT_EQ(s.m[15], 1.0f);

    VuMtx b = m;
    EXPECT_EQ(VxMtxCompare(&m, &b), 0);
    b.m[3] = 2.0f;
    b.m[9] = -100.0f;
    EXPECT_EQ(VxMtxCompare(&m, &b), 1);  // element 3 decides first
    EXPECT_EQ(VxMtxCompare(&b, &m), -1);
    // Elements 3 and 9 differ, by 3 - 2 = 1 and 9 + 100 = 109, giving 1 + 11881 = 11882.
    EXPECT_FLOAT_EQ(VxMtxDiffSq(&m, &b), 1.0f + 109.0f * 109.0f);

    VuMtx q;
    m.m[0] = 1.2345678f;
    VxMtxQuantise(&q, &m);
    u32 bits;
    // Clearing the low 8 mantissa bits moves a value between 1 and 2 by less than 2^-15, about
    // 0.00003, which fits the tolerance below.
    std::memcpy(&bits, &q.m[0], 4);
    EXPECT_EQ(bits & 0xff, 0u);
    EXPECT_NEAR(q.m[0], 1.2345678f, 1e-4f);
}

TEST(VxMtx, FitImprovesOnTheIdentity) {
    VxAngVec a = {1000, 2000, 3000};
    VuMtx m, fit, qm, p;
    VxMtxSetRotateXYZ(&m, &a);
    VxVec t = {1, 2, 3};
    m.SetTrans(t);
    // The fit is a left factor for the quantised matrix: fit x quantised should come at least as
    // close to m as the quantised matrix alone. A tie passes.
    VxMtxFit(&fit, &m);
    VxMtxQuantise(&qm, &m);
    VxMtxMulD3DX(&p, &fit, &qm);
    VuMtx idp;
    VxMtxMulD3DX(&idp, &VxMtxIdentity, &qm);
    EXPECT_LE(VxMtxDiffSq(&p, &m), VxMtxDiffSq(&idp, &m));
    EXPECT_EQ(fit.m[15], 1.0f);  // column 3 is never tried
}

TEST(VxMtx, PostAndPreRotationsMatchProducts) {
    VuMtx m;
    for (int i = 0; i < 16; i++) m.m[i] = (float)((i * 7) % 5) - 1.5f;
    // With an affine column 3 the expected products do not depend on whether a routine processes
    // that column. Row 3 stays non-zero, so the test sees that a post-rotation turns the
    // translation and a pre-rotation leaves it alone.
    m.m[3] = m.m[7] = m.m[11] = 0, m.m[15] = 1;
    VxAngle a = 5000;
    using SetFn = void (*)(VuMtx*, VxAngle);
    struct Case {
        SetFn set, post, pre;
    } cases[] = {{VxMtxSetRotateX, VxMtxRotateX, VxMtxPreRotateX},
                 {VxMtxSetRotateY, VxMtxRotateY, VxMtxPreRotateY},
                 {VxMtxSetRotateZ, VxMtxRotateZ, VxMtxPreRotateZ}};
    for (const Case& c : cases) {
        VuMtx r, post = m, pre = m;
        c.set(&r, a);
        c.post(&post, a);
        c.pre(&pre, a);
        ExpectMtxNear(post, RefMul(m, r), 1e-5f, "post");
        ExpectMtxNear(pre, RefMul(r, m), 1e-5f, "pre");
    }
    VuMtx p1 = m, p2 = m;
    VxMtxPostRotateY(&p1, a);
    VxMtxRotateY(&p2, a);
    EXPECT_EQ(std::memcmp(&p1, &p2, 64), 0);

    // The flip: a turn about X by -a followed by half a turn about own Y.
    VuMtx flip = m, ref = m;
    VxMtxPreRotateXFlip(&flip, a);
    // Half a turn about the matrix's own Y negates the X and Z rows, so it must follow the turn by
    // -a to give the same product.
    VxMtxPreRotateX(&ref, -a);
    VxMtxTurnAroundY(&ref);
    ExpectMtxNear(flip, ref, 1e-5f, "flip");
}

TEST(VxMtx, TranslateScaleAndShear) {
    VuMtx m;
    // Row 0 becomes (0, 0, -1). VxMtxTranslate adds to row 3 directly, while the pre-translation
    // by (1, 0, 0) adds row 0. Each undo returns row 3 to zero, and the next check relies on that.
    VxMtxSetRotateY(&m, 16384);  // X axis now along -Z
    VxVec v = {1, 2, 3};
    VxMtxTranslate(&m, &v);
    ExpectVec({m.m[12], m.m[13], m.m[14]}, 1, 2, 3);
    VxMtxUntranslate(&m, &v);
    VxVec along = {1, 0, 0};
    VxMtxPreTranslate(&m, &along);
    ExpectVec({m.m[12], m.m[13], m.m[14]}, 0, 0, -1);
    VxMtxPreUntranslate(&m, &along);
    VxMtxMoveAlongX(&m, 2.0f);
    ExpectVec({m.m[12], m.m[13], m.m[14]}, 0, 0, -2);

    VuMtx s;
    VxMtxSetTranslation(&s, &v);
    VxVec k = {2, 3, 4};
    // Scaling from the right multiplies columns, so (1, 2, 3) becomes (2, 6, 12).
    VxMtxScale(&s, &k);  // translation scaled too
    ExpectVec({s.m[12], s.m[13], s.m[14]}, 2, 6, 12);
    EXPECT_EQ(s.m[5], 3.0f);
    VxMtxSetTranslation(&s, &v);
    // Scaling the axes leaves row 3 alone; VxMtxScaleAll then doubles everything in the affine
    // part, so m0 goes 1, 2, 4 and m14 goes from 3 to 6.
    VxMtxScaleAxes(&s, 2.0f);
    EXPECT_EQ(s.m[0], 2.0f);
    EXPECT_EQ(s.m[12], 1.0f);
    VxMtxScaleAll(&s, 2.0f);
    EXPECT_EQ(s.m[0], 4.0f);
    EXPECT_EQ(s.m[14], 6.0f);
    VxMtxSetIdentity(&s);
    VxMtxPreScale(&s, &k);
    EXPECT_EQ(s.m[10], 4.0f);
    // The shear adds s times the Y row to the X row: m1 = 0 + 0.5 * 3 = 1.5.
    VxMtxShearX(&s, 0.5f);
    EXPECT_EQ(s.m[1], 1.5f);
    VxMtxSetScale(&s, &k);
    EXPECT_EQ(s.m[5], 3.0f);
    EXPECT_EQ(s.m[15], 1.0f);
    VxMtxSetInvTranslation(&s, &v);
    EXPECT_EQ(s.m[13], -2.0f);
    VxVec sc;
    // The turn moves part of the scale off the diagonal, so the scale has to be measured as row
    // lengths; the diagonal alone would read slightly under 3.
    VxAngVec turn = {100, 200, 300};
    VxMtxSetRotateXYZ(&s, &turn);
    VxMtxScaleAxes(&s, 3.0f);
    VxMtxGetScale(&sc, &s);
    ExpectVec(sc, 3, 3, 3);
}

// Measures the x, y and z of a row and ignores column 3.
float RowLen(const VuMtx& m, int r) {
    return std::sqrt(m.m[4 * r] * m.m[4 * r] + m.m[4 * r + 1] * m.m[4 * r + 1] + m.m[4 * r + 2] * m.m[4 * r + 2]);
}
float RowDot(const VuMtx& m, int r, int s) {
    return m.m[4 * r] * m.m[4 * s] + m.m[4 * r + 1] * m.m[4 * s + 1] + m.m[4 * r + 2] * m.m[4 * s + 2];
}

TEST(VxMtx, SettingAnAxisKeepsTheFrameOrthogonal) {
    VuMtx m = VxMtxIdentity;
    VxVec x = {0.6f, 0.8f, 0};
    VxMtxSetXAxis(&m, &x);
    EXPECT_NEAR(RowDot(m, 0, 1), 0, 1e-6f);
    EXPECT_NEAR(RowDot(m, 1, 2), 0, 1e-6f);
    EXPECT_NEAR(RowLen(m, 2), 1, 1e-6f);
    // This Y has a dot product of 0.48 with the X row just set, so X must give way. The axis
    // passed in is stored as given, and the other two are rebuilt around it.
    VxVec y = {0, 0.6f, 0.8f};
    VxMtxSetYAxis(&m, &y);
    EXPECT_NEAR(RowDot(m, 0, 1), 0, 1e-6f);
    EXPECT_NEAR(RowDot(m, 0, 2), 0, 1e-6f);
    EXPECT_EQ(m.m[5], 0.6f);

    // Z parallel to the old Y takes the second branch; every row keeps its
    // length.
    VuMtx s;
    VxVec k = {2, 3, 4};
    VxMtxSetScale(&s, &k);
    s.m[12] = 9.0f;
    // Y x Z is zero when the new Z lies along the old Y, so X cannot be built from that product.
    // The input has unit length and the row keeps its old length of 4, giving (0, 4, 0).
    VxVec zUp = {0, 1, 0};
    VxMtxSetZAxis(&s, &zUp);
    EXPECT_NEAR(RowLen(s, 0), 2, 1e-5f);
    EXPECT_NEAR(RowLen(s, 1), 3, 1e-5f);
    EXPECT_NEAR(RowLen(s, 2), 4, 1e-5f);
    ExpectVec({s.m[8], s.m[9], s.m[10]}, 0, 4, 0);
    EXPECT_NEAR(RowDot(s, 0, 1), 0, 1e-5f);
    EXPECT_NEAR(RowDot(s, 1, 2), 0, 1e-5f);
    EXPECT_EQ(s.m[12], 9.0f);
    // The first branch.
    VxMtxSetScale(&s, &k);
    VxVec zSide = {1, 0, 0};
    VxMtxSetZAxis(&s, &zSide);
    ExpectVec({s.m[8], s.m[9], s.m[10]}, 4, 0, 0);
    EXPECT_NEAR(RowLen(s, 0), 2, 1e-5f);
    EXPECT_NEAR(RowLen(s, 1), 3, 1e-5f);
    EXPECT_NEAR(RowDot(s, 0, 2), 0, 1e-5f);

    // Directions run from the translation (1, 1, 1) to the point, so (1, 1, 5) gives (0, 0, 4),
    // normalised to (0, 0, 1). Each call may move the axes set earlier, so just the row it aims is
    // checked.
    VuMtx aim = VxMtxIdentity;
    aim.m[12] = 1, aim.m[13] = 1, aim.m[14] = 1;
    VxVec target = {1, 1, 5};
    VxMtxAimXAt(&aim, &target);
    ExpectVec({aim.m[0], aim.m[1], aim.m[2]}, 0, 0, 1);
    VxMtxAimYAway(&aim, &target);
    ExpectVec({aim.m[4], aim.m[5], aim.m[6]}, 0, 0, -1);
    VxVec side = {5, 1, 1};
    VxMtxAimZAt(&aim, &side);
    ExpectVec({aim.m[8], aim.m[9], aim.m[10]}, 1, 0, 0);
    VxMtxAimZAway(&aim, &side);
    ExpectVec({aim.m[8], aim.m[9], aim.m[10]}, -1, 0, 0);
    VxMtxAimYAt(&aim, &side);
    ExpectVec({aim.m[4], aim.m[5], aim.m[6]}, 1, 0, 0);
    VxMtxAimXAway(&aim, &side);
    ExpectVec({aim.m[0], aim.m[1], aim.m[2]}, -1, 0, 0);

    VuMtx o = VxMtxIdentity;
    // Row 0 has length 2 and a dot product of 1 with row 1, so both normalising and straightening
    // are needed.
    o.m[0] = 2.0f, o.m[4] = 0.5f, o.m[5] = 1.0f;
    VxMtxOrthonormalise(&o);
    EXPECT_NEAR(RowLen(o, 0), 1, 1e-6f);
    EXPECT_NEAR(RowDot(o, 0, 1), 0, 1e-6f);
}

TEST(VxMtx, AnglesComeBackFromTheMatrix) {
    std::mt19937 rng(5);
    // The Y angle stays short of a quarter turn (16384). There the X and Z turns share an axis and
    // cannot be told apart, and beyond it a different triple describes the same rotation.
    std::uniform_int_distribution<int> any(-32768, 32767), pitch(-16000, 16000);
    for (int n = 0; n < 200; n++) {
        VxAngVec a = {any(rng), pitch(rng), any(rng)};
        VuMtx m;
        VxMtxSetRotateXYZ(&m, &a);
        VxAngle ax, ay, az;
        VxMtxToAngles(&m, &ax, &ay, &az);
        // Whole turns aside, table precision: a few units.
        EXPECT_LE(std::abs(VxAngDiff(ax, a.x)), 48) << a.x << " " << a.y << " " << a.z;
        EXPECT_LE(std::abs(VxAngDiff(ay, a.y)), 24);
        EXPECT_LE(std::abs(VxAngDiff(az, a.z)), 24);
    }
}

TEST(VxMtx, LookAtAndView) {
    VxVec eye = {1, 2, 3}, target = {4, 2, 7}, up = {0, 1, 0};
    VuMtx obj, view;
    // The view direction is (3, 0, 4) / 5 = (0.6, 0, 0.8). The view matrix is the inverse of the
    // object matrix, so the target lands 5 units ahead on Z.
    VxMtxLookAt(&obj, &eye, &target, &up);
    ExpectVec({obj.m[8], obj.m[9], obj.m[10]}, 0.6f, 0, 0.8f);
    ExpectVec({obj.m[12], obj.m[13], obj.m[14]}, 1, 2, 3);
    VxMtxViewLookAt(&view, &eye, &target, &up);
    ExpectMtxNear(RefMul(obj, view), VxMtxIdentity, 1e-5f, "view inverts object");
    VxVec o;
    VxVecMtxTransform(&o, &target, &view);
    ExpectVec(o, 0, 0, 5);
}

TEST(VxMtx, ProjectionsAndTheirReadBacks) {
    VuMtx p;
    // Half of 60 degrees is 5461.33 units, which becomes 5460 at an even step. With m11 = 1 and
    // m15 = 0, w equals the view depth z.
    VxMtxPerspective(&p, 60.0f, 1.5f, 0.5f, 1000.0f);
    EXPECT_EQ(p.m[11], 1.0f);
    EXPECT_EQ(p.m[15], 0.0f);
    // The half angle is truncated to an even table step: 29.99 degrees.
    EXPECT_NEAR(p.m[5], 1.0 / std::tan(5460 * 3.14159265358979 / 32768), 1e-5);
    float fov, aspect, n, f;
    VxMtxGetProjection(&p, &fov, &aspect, &n, &f);
    // The read-back's arctangent is good to one table step (0.11 degrees of
    // the half angle).
    EXPECT_NEAR(fov, 60.0f, 0.25f);
    EXPECT_FLOAT_EQ(aspect, 1.5f);
    EXPECT_NEAR(n, 0.5f, 1e-5f);
    EXPECT_NEAR(f, 1000.0f, 0.5f);
    // Near maps to depth 0, far to 1.
    VxVec pn = {0, 0, 0.5f}, pf = {0, 0, 1000.0f}, o;
    VxVecMtxTransformProject(&o, &pn, &p);
    EXPECT_NEAR(o.z, 0.0f, 1e-5f);
    VxVecMtxTransformProject(&o, &pf, &p);
    EXPECT_NEAR(o.z, 1.0f, 1e-5f);

    VxMtxPerspectiveGL(&p, 90.0f, 1.0f, 1.0f, 100.0f);
    VxMtxGetProjectionGL(&p, &fov, &aspect, &n, &f);
    EXPECT_NEAR(fov, 90.0f, 0.25f);
    EXPECT_NEAR(n, 1.0f, 1e-5f);
    EXPECT_NEAR(f, 100.0f, 0.01f);

    float l, r, b, t;
    // The bounds are uneven on both axes, so a swapped side or a lost centre offset would show.
    // They are measured on the near plane, at depth 2.
    VxMtxPerspectiveOffCentre(&p, -1.0f, 3.0f, -2.0f, 1.0f, 2.0f, 50.0f);
    VxMtxGetFrustum(&p, &l, &r, &b, &t, &n, &f);
    EXPECT_NEAR(l, -1.0f, 1e-5f);
    EXPECT_NEAR(r, 3.0f, 1e-5f);
    EXPECT_NEAR(b, -2.0f, 1e-5f);
    EXPECT_NEAR(t, 1.0f, 1e-5f);
    EXPECT_NEAR(n, 2.0f, 1e-5f);
    EXPECT_NEAR(f, 50.0f, 1e-3f);
    VxMtxGetFrustum(&p, nullptr, nullptr, nullptr, nullptr, nullptr, &f);  // all optional
    VxMtxPerspectiveOffCentreGL(&p, -1.0f, 3.0f, -2.0f, 1.0f, 2.0f, 50.0f);
    VxMtxGetFrustumGL(&p, &l, &r, &b, &t, &n, &f);
    EXPECT_NEAR(r, 3.0f, 1e-5f);
    EXPECT_NEAR(n, 2.0f, 1e-5f);
    EXPECT_NEAR(f, 50.0f, 1e-3f);

    // The box is centred on (0, 1, 6) with half sizes 2, 2 and 5, so z = 11 maps to (11 - 6) / 5 =
    // 1 and z = 1 to -1.
    VxMtxOrtho(&p, -2, 2, -1, 3, 1, 11);
    VxVec corner = {2, 3, 11};
    VxVecMtxTransform(&o, &corner, &p);
    ExpectVec(o, 1, 1, 1);
    VxVec low = {-2, -1, 1};
    VxVecMtxTransform(&o, &low, &p);
    ExpectVec(o, -1, -1, -1);
    VxMtxOrthoUnitDepth(&p, -2, 2, -1, 3, 1, 11);
    EXPECT_FLOAT_EQ(p.m[10], 0.1f);
    EXPECT_FLOAT_EQ(p.m[14], -1.2f);  // the depth offset of the full form stays
}

TEST(VxMtx, VectorsByMatrices) {
    std::mt19937 rng(9);
    VxAngVec a = {1000, -3000, 7000};
    VuMtx m;
    VxMtxSetRotateXYZ(&m, &a);
    VxVec t = {5, -6, 7};
    m.SetTrans(t);
    VxVec p = {1, 2, 3}, o, back;
    VxVecMtxTransform(&o, &p, &m);
    VxVecInvMtxTransform(&back, &o, &m);
    ExpectVec(back, 1, 2, 3);
    VxVecMtxRotate(&o, &p, &m);
    VxVecInvMtxRotate(&o, &o, &m);  // in place
    ExpectVec(o, 1, 2, 3);
    o = p;
    VxVecMtxTransform(&o, &o, &m);
    VxVec ref;
    VxVecMtxTransform(&ref, &p, &m);
    ExpectVec(o, ref.x, ref.y, ref.z, 0.0f);

    VxVec4 h;
    VxVecMtxTransform4(&h, &p, &m);
    EXPECT_EQ(h.w, 1.0f);
    // A rotation passes w through and skips the translation, which is why r4.x equals the
    // transformed x less t.x.
    VxVec4 q = {1, 2, 3, 9}, r4;
    VxVec4MtxRotate(&r4, &q, &m);
    EXPECT_EQ(r4.w, 9.0f);
    EXPECT_NEAR(r4.x, ref.x - t.x, 1e-5f);

    VuMtx proj = VxMtxZero;  // w = 0 everywhere
    // Non-zero starting values show that the call itself writes zeros when w is 0, instead of
    // dividing.
    o = {7, 7, 7};
    EXPECT_EQ(VxVecMtxTransformProject(&o, &p, &proj), 0.0f);
    ExpectVec(o, 0, 0, 0, 0.0f);
    VuMtx persp;
    VxMtxPerspective(&persp, 90, 1, 1, 10);
    // w is the depth 4, so the call returns 0.25; at 90 degrees the x scale is 1, giving 2 * 0.25
    // = 0.5.
    VxVec far = {2, 2, 4};
    EXPECT_FLOAT_EQ(VxVecMtxTransformProject(&o, &far, &persp), 0.25f);
    VxVecMtxTransformProjectNoT(&o, &far, &persp);
    EXPECT_NEAR(o.x, 0.5f, 1e-5f);

    VuMtx cm;
    for (int i = 0; i < 16; i++) cm.m[i] = (float)(i + 1);
    // The vector is treated as a column, so each result is a row of the matrix times v: x = 1*1 +
    // 2*0 + 3*2 + 4*1 = 11.
    VxVec4 v4 = {1, 0, 2, 1}, col;
    VxMtxColumnTransform(&col, &v4, &cm);
    EXPECT_EQ(col.x, 1 + 6 + 4.0f);
    EXPECT_EQ(col.w, 13 + 30 + 16.0f);
    // One component is multiplied by a whole matrix column and all three are overwritten: x = 2
    // times (1, 5, 9) gives (2, 10, 18). That is why c is refilled before each call.
    VxVec c = {2, 3, 4};
    VxVecColumnX(&c, &cm);
    ExpectVec(c, 2, 10, 18, 0.0f);
    c = {2, 3, 4};
    VxVecColumnY(&c, &cm);
    ExpectVec(c, 6, 18, 30, 0.0f);
    c = {2, 3, 4};
    VxVecColumnZ(&c, &cm);
    ExpectVec(c, 12, 28, 44, 0.0f);
    VxVecAddTranslation(&o, &p, &cm);
    ExpectVec(o, 14, 16, 18, 0.0f);
    VxVecSubTranslation(&o, &p, &cm);
    ExpectVec(o, -12, -12, -12, 0.0f);
    VxVecRowScale1(&o, 2.0f, &cm);
    ExpectVec(o, 10, 12, 14, 0.0f);
    VxVecRowScale0(&o, 1.0f, &cm);
    ExpectVec(o, 1, 2, 3, 0.0f);
    VxVecRowScale2(&o, 1.0f, &cm);
    ExpectVec(o, 9, 10, 11, 0.0f);
    // The diagonal is (1, 6, 11), so (1, 2, 3) becomes (1, 12, 33), and the division, run in
    // place, restores it.
    VxVecMulDiagonal(&o, &p, &cm);
    ExpectVec(o, 1, 12, 33, 0.0f);
    VxVecDivDiagonal(&o, &o, &cm);
    ExpectVec(o, 1, 2, 3);
    (void)rng;
}

TEST(VuMtx, GameMethods) {
    VuMtx m;
    // The fill value 5 marks elements that a method leaves alone. The matrix is then carried from
    // call to call, so later checks depend on what earlier methods wrote.
    for (float& e : m.m) e = 5.0f;
    m.SetRotateY3x3(16384);
    EXPECT_NEAR(m.m[2], -1.0f, 1e-6f);
    EXPECT_NEAR(m.m[8], 1.0f, 1e-6f);
    EXPECT_EQ(m.m[5], 1.0f);
    EXPECT_EQ(m.m[3], 5.0f);  // column 3 and row 3 kept
    EXPECT_EQ(m.m[12], 5.0f);
    m.SetTrans(VxVec{1, 2, 3});
    EXPECT_EQ(m.m[15], 1.0f);
    EXPECT_EQ(m.m[11], 5.0f);
    m.Translate(VxVec{1, 1, 1});
    EXPECT_EQ(m.m[14], 4.0f);
    // The row setters clear the fourth element of their row, whereas SetTrans left the 5 in m11.
    m.SetRowX(VxVec{7, 8, 9});
    EXPECT_EQ(m.m[3], 0.0f);
    m.SetRowY(VxVec{7, 8, 9});
    m.SetRowZ(VxVec{7, 8, 9});
    EXPECT_EQ(m.m[11], 0.0f);
    m.SetDiagonal(VxVec4{1, 2, 3, 4});
    EXPECT_EQ(m.m[10], 3.0f);
    EXPECT_EQ(m.m[15], 4.0f);
    EXPECT_EQ(m.m[1], 0.0f);
    m.SetTranslation(VxVec{1, 2, 3});
    EXPECT_EQ(m.m[0], 1.0f);
    EXPECT_EQ(m.m[13], 2.0f);
    // SetRotateZ writes the whole matrix, so the translation from the previous call is gone.
    m.SetRotateZ(16384);
    EXPECT_NEAR(m.m[1], 1.0f, 1e-6f);
    EXPECT_EQ(m.m[13], 0.0f);
    VuMtx c;
    c.Assign(m);
    EXPECT_EQ(std::memcmp(&c, &m, 64), 0);

    std::mt19937 rng(2);
    VuMtx a = RandomAffine(rng), b = RandomAffine(rng), out;
    a.MulTo(b, &out);
    ExpectMtxNear(out, RefMul(a, b), 2e-5f, "MulTo");
    VuMtx self = a;
    self.MulAssign(b);
    ExpectMtxNear(self, out, 0.0f, "MulAssign");

    VuVec v(1, 2, 3);
    // A w other than 1 shows that TransformedBy sets w itself. It leaves v alone, so tv and ref
    // must both be computed before VuVecTransformBy overwrites v and returns a reference to it.
    v.w = 5.0f;
    VuVec tv = v.TransformedBy(a);
    EXPECT_EQ(tv.w, 1.0f);
    VxVec ref;
    VxVecMtxTransform(&ref, &v, &a);
    EXPECT_EQ(&VuVecTransformBy(v, a), &v);
    ExpectVec(v, ref.x, ref.y, ref.z, 0.0f);
    ExpectVec(tv, ref.x, ref.y, ref.z, 0.0f);
}

}  // namespace
