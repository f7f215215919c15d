/*
 * Checks mass records against values that can be worked out by hand, then the RigidMass bodies
 * built from shapes, tensors and records. The later cases follow a body through its force and pose
 * passes, and end with friction combining and rigid matrix inversion. Cases on the MassTest
 * fixture construct RigidMass bodies, and one of them also reads the kit's collected reports.
 * Results that pass through trigonometry or many steps are compared with a tolerance.
 */
#include "gameapi/rigosdk/geometries/massprops.h"

#include "gameapi/rigosdk/entities/rigidmass.h"
#include "gameapi/rigosdk/geometries/compoundgeom.h"
#include "gameapi/rigosdk/rigotestkit.h"
#include "gameapi/rigosdk/toolkit/material.h"
#include "gameapi/rigosdk/toolkit/rigomtx.h"
#include "vx2api/vxmath/vxscalar.h"
#include "vx2api/vxmath/vxtrig.h"

namespace {

using MassTest = RigoKitTest;

// Clear leaves the tensor at zero, so the result is a point mass: whatever inertia a test sees
// later comes from a shift or from entries it set itself.
MassProps Record(f32 m, VuVec c) {
    MassProps p;
    p.Clear();
    p.mass = m;
    p.centre = c;
    return p;
}

TEST(MassProps, ClearThenAddCopiesTheRecord) {
    MassProps a;
    a.Clear();
    MassProps b = Record(2.0f, VuVec(1.0f, 0.0f, 0.0f));
    // The matrix must be symmetric, because the shift copies the upper entries over the lower
    // ones. The empty record weighs nothing, so the common centre is (0 + 2 * 1) / 2 = 1 and b is
    // shifted by zero.
    const f32 sym[16] = {4, 1, 2, 0, 1, 5, 3, 0, 2, 3, 6, 0, 0, 0, 0, 0};
    for (int i = 0; i < 16; ++i) b.inertia.m[i] = sym[i];
    a.Add(&b);
    EXPECT_EQ(a.mass, 2.0f);
    EXPECT_EQ(a.centre.x, 1.0f);
    for (int i = 0; i < 16; ++i) EXPECT_EQ(a.inertia.m[i], sym[i]) << i;
}

TEST(MassProps, TwoPointMassesMergeAboutTheirCommonCentre) {
    MassProps a = Record(1.0f, VuVec(-1.0f, 0.0f, 0.0f));
    MassProps b = Record(1.0f, VuVec(1.0f, 0.0f, 0.0f));
    a.Add(&b);
    EXPECT_EQ(a.mass, 2.0f);
    EXPECT_EQ(a.centre.x, 0.0f);
    EXPECT_EQ(a.inertia.m[0], 0.0f);
    // The common centre is 0, so each mass moves by 1 along X and adds 1 * 1 to the Y and Z
    // moments. The X moment depends on the y and z offsets alone and stays 0.
    EXPECT_EQ(a.inertia.m[5], 2.0f);
    EXPECT_EQ(a.inertia.m[10], 2.0f);
    for (int i : {1, 2, 4, 6, 8, 9}) EXPECT_EQ(a.inertia.m[i], 0.0f) << i;
    EXPECT_EQ(b.centre.x, 0.0f);  // the other record is shifted too
    EXPECT_EQ(b.inertia.m[5], 1.0f);
}

TEST(MassProps, TinyMassChangesNothingAndShiftUsesTheKitsSign) {
    MassProps a = Record(3.0f, VuVec(0.0f, 0.0f, 0.0f));
    // Half of MASS_PROPS_MIN_MASS, so Add returns before it shifts either record.
    MassProps tiny = Record(0.000005f, VuVec(5.0f, 5.0f, 5.0f));
    a.Add(&tiny);
    EXPECT_EQ(a.mass, 3.0f);
    EXPECT_EQ(tiny.centre.x, 5.0f);
    EXPECT_EQ(tiny.inertia.m[0], 0.0f);

    MassProps s = Record(2.0f, VuVec(0.0f, 0.0f, 0.0f));
    s.SetCentreOfMass(VuVec(1.0f, 2.0f, 3.0f));
    // The offset is (1, 2, 3): 4 + 9 = 13, 1 + 9 = 10 and 1 + 4 = 5, each times the mass 2. Entry
    // 9 mirrors entry 6, 2 * 2 * 3 = 12.
    EXPECT_EQ(s.inertia.m[0], 2.0f * 13.0f);
    EXPECT_EQ(s.inertia.m[5], 2.0f * 10.0f);
    EXPECT_EQ(s.inertia.m[10], 2.0f * 5.0f);
    EXPECT_EQ(s.inertia.m[1], 4.0f);   // +m dx dy
    EXPECT_EQ(s.inertia.m[4], 4.0f);
    EXPECT_EQ(s.inertia.m[9], 12.0f);
}

TEST(MassProps, BoxRotateAndTransform) {
    MassProps p = Record(0.0f, VuVec(7.0f, 0.0f, 0.0f));
    p.SetBox(12.0f, VxVec{0.5f, 1.0f, 1.5f});
    // Edges 1, 2, 3 and mass 12 cancel the division by 12, leaving 4 + 9, 1 + 9 and 1 + 4.
    EXPECT_FLOAT_EQ(p.inertia.m[0], 13.0f);
    EXPECT_FLOAT_EQ(p.inertia.m[5], 10.0f);
    EXPECT_FLOAT_EQ(p.inertia.m[10], 5.0f);
    EXPECT_EQ(p.centre.x, 7.0f);

    MassProps before = p;
    p.Transform(nullptr);
    EXPECT_EQ(VxMtxCompare(&before.inertia, &p.inertia), 0);

    // A quarter turn about Z swaps the X and Y moments and carries the centre.
    VuMtx r;
    VxMtxSetRotateZ(&r, 16384);
    r.m[12] = 1.0f;
    // The centre (7, 0, 0) turns to (0, 7, 0) and then moves to (1, 7, 0). Translating before
    // rotating would give (0, 8, 0) instead.
    p.Transform(&r);
    EXPECT_NEAR(p.inertia.m[0], 10.0f, 1e-4f);
    EXPECT_NEAR(p.inertia.m[5], 13.0f, 1e-4f);
    EXPECT_NEAR(p.inertia.m[10], 5.0f, 1e-4f);
    // Exact equality holds even after rounding, since Rotate copies one entry onto the other.
    EXPECT_EQ(p.inertia.m[4], p.inertia.m[1]);
    EXPECT_NEAR(p.centre.x, 1.0f, 1e-5f);
    EXPECT_NEAR(p.centre.y, 7.0f, 1e-5f);
}

TEST_F(MassTest, RigidMassShapesAndMassChanges) {
    RigidMass sphere(2.0f, 0.5f);
    // A solid sphere has 0.4 * 2 * 0.25 = 0.2 about each axis, whose inverse is 5.
    for (int i = 0; i < 3; ++i) EXPECT_FLOAT_EQ(sphere.invInertia[i], 5.0f);
    EXPECT_EQ(sphere.inverseMass, 0.5f);

    RigidMass box(3.0f, VxVec{1.0f, 2.0f, 3.0f});
    // The half extents give edges 2, 4, 6, so the X moment is 3 * (16 + 36) / 12 = 13; the others
    // are 10 and 5 likewise.
    EXPECT_FLOAT_EQ(box.invInertia[0], 1.0f / 13.0f);
    EXPECT_FLOAT_EQ(box.invInertia[1], 1.0f / 10.0f);
    EXPECT_FLOAT_EQ(box.invInertia[2], 1.0f / 5.0f);

    sphere.SetMass(4.0f);
    // Doubling the mass from 2 to 4 doubles the inertia, so its inverse halves from 5 to 2.5.
    for (int i = 0; i < 3; ++i) EXPECT_FLOAT_EQ(sphere.invInertia[i], 2.5f);
    sphere.SetMass(0.0f);
    EXPECT_EQ(sphere.inverseMass, 0.0f);
    for (int i = 0; i < 6; ++i) EXPECT_EQ(sphere.invInertia[i], 0.0f);
    sphere.SetMass(1.0f);  // from 0 the inertia stays 0, never infinite
    EXPECT_EQ(sphere.invInertia[0], 0.0f);

    RigidMass flat;
    // A zero moment must yield a zero inverse rather than a division by zero.
    flat.SetInertiaDiagonal(2.0f, 0.0f, 4.0f);
    EXPECT_EQ(flat.invInertia[1], 0.0f);
    flat.ScaleInertia(VuVec(2.0f, 3.0f, 0.0f));
    // Scaling takes the X moment from 2 to 4, hence 0.25; the zero factor on Z ends as a zero
    // inverse as well.
    EXPECT_EQ(flat.invInertia[0], 0.25f);
    EXPECT_EQ(flat.invInertia[2], 0.0f);
    EXPECT_TRUE(RigoReports().empty());

    VuMtx tensor;
    VxMtxSetZero(&tensor);
    tensor.m[0] = tensor.m[5] = tensor.m[10] = 2.0f;
    // The off-diagonal pair is what makes ScaleInertia report an error; the diagonal body above
    // was scaled without one.
    tensor.m[1] = tensor.m[4] = 1.0f;
    RigidMass skew(1.0f, tensor);
    skew.ScaleInertia(VuVec(2.0f, 2.0f, 2.0f));
    EXPECT_EQ(RigoReportCount(VX_REPORT_ERROR, "Inertia Tensor Is not Diagonal"), 1);

    // A tensor that cannot be inverted must leave all six inverse entries at zero.
    VuMtx singular;
    VxMtxSetZero(&singular);
    RigidMass none(1.0f, singular);
    for (int i = 0; i < 6; ++i) EXPECT_EQ(none.invInertia[i], 0.0f);

    // The caller owns the clone. The assertion stops the test before a null pointer could be
    // dereferenced.
    RigidMass* copy = box.Clone();
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->mass, 3.0f);
    EXPECT_EQ(copy->invInertia[2], box.invInertia[2]);
    delete copy;
}

TEST_F(MassTest, RigidMassFromARecordKeepsItsCentre) {
    MassProps p;
    p.Clear();
    p.SetBox(12.0f, VxVec{0.5f, 1.0f, 1.5f});
    p.centre = VuVec(0.0f, 1.0f, 0.0f);
    RigidMass r(p);
    EXPECT_EQ(r.mass, 12.0f);
    EXPECT_FLOAT_EQ(r.invInertia[0], 1.0f / 13.0f);
    EXPECT_EQ(r.centreOfMass.y, 1.0f);

    // Pose round trip: the body origin comes back through the centre offset.
    VuMtx t;
    // Half the angle used for a quarter turn above, so 45 degrees.
    VxMtxSetRotateY(&t, 8192);
    t.m[12] = 3.0f, t.m[13] = 4.0f, t.m[14] = 5.0f;
    r.SetPose(t);
    // The origin's height 4 plus the centre offset 1. The offset lies on the Y axis, so the turn
    // about Y leaves it alone.
    EXPECT_NEAR(r.position.y, 5.0f, 1e-5f);
    VuMtx back;
    r.GetTransform(&back);
    for (int i = 0; i < 16; ++i) EXPECT_NEAR(back.m[i], t.m[i], 1e-5f) << i;
}

TEST_F(MassTest, PassStepsDampLimitAndIntegrate) {
    RigidMass r;
    r.SetInertiaDiagonal(1.0f, 1.0f, 1.0f);
    r.SetMassOnly(1.0f);
    r.flags = RIGID_MASS_ANGULAR_DAMPING;
    r.angularVelocity = VuVec(0.0f, 3.0f, 0.0f);
    r.IntegrateForces(1.0f / 60.0f);
    EXPECT_NEAR(r.angularVelocity.y, 0.0f, 1e-6f);  // a unit inverse inertia stops in one pass

    // A spin of 20 must come back as 10, while 9.9, just below that, must pass through unchanged.
    struct Case {
        f32 spin, after;
    } cases[] = {{20.0f, 10.0f}, {9.9f, 9.9f}};
    for (const Case& c : cases) {
        RigidMass s;
        s.flags = RIGID_MASS_SPIN_LIMIT;
        s.angularVelocity = VuVec(0.0f, c.spin, 0.0f);
        s.IntegrateForces(1.0f / 60.0f);
        EXPECT_FLOAT_EQ(s.angularVelocity.y, c.after);
    }

    RigidMass m(2.0f, 0.5f);
    m.AddForce(VuVec(4.0f, 0.0f, 0.0f));
    m.IntegrateForces(0.5f);
    // Force 4 over mass 2 for half a second gives 1. The force is then cleared, so a further pass
    // would not apply it again.
    EXPECT_FLOAT_EQ(m.linearVelocity.x, 1.0f);
    EXPECT_EQ(m.force.x, 0.0f);
    EXPECT_EQ(m.force.w, 1.0f);
    m.angularVelocity = VuVec(0.0f, 3.1415927f, 0.0f);
    for (int i = 0; i < 1000; ++i) m.IntegratePose(0.001f);
    EXPECT_NEAR(m.position.x, 1.0f, 1e-4f);
    // Half a turn about Y in a second: the quaternion ends near (0, 1, 0, 0).
    EXPECT_NEAR(VxFAbs(m.orientation.y), 1.0f, 1e-3f);

    VuVec v;
    // At the body's own position the lever arm is zero, so the spin adds nothing to the velocity.
    m.GetPointVelocity(m.position, &v);
    EXPECT_EQ(v.x, m.linearVelocity.x);
    // Mass 1 and radius 1 give an inertia of 0.4, hence the inverse of 2.5 used below.
    RigidMass k(1.0f, 1.0f);
    k.ApplyImpulseAtPoint(VuVec(0.0f, 0.0f, 1.0f), VuVec(1.0f, 0.0f, 0.0f));
    EXPECT_FLOAT_EQ(k.linearVelocity.z, 1.0f);
    EXPECT_FLOAT_EQ(k.angularVelocity.y, -2.5f);  // (1,0,0) x (0,0,1) = (0,-1,0), I^-1 = 2.5
}

TEST(Material, DefaultsAndTheSmallerFrictionWins) {
    Material a, b;
    EXPECT_EQ(a.friction, 0.5f);
    EXPECT_EQ(a.materialId, 0u);
    b.SetFriction(0.0f);
    // The smaller of 0.5 and 0 is 0, whereas an average would give 0.25.
    EXPECT_EQ(MaterialCombinedFriction(a, b), 0.0f);
}

TEST(RigoMtx, InvertRigidUndoesTheTransform) {
    VuMtx t;
    VxMtxSetTranslation(&t, VxVecTemp(1.0f, 2.0f, 3.0f));
    VuMtx inv;
    RigoMtxInvertRigid(t, &inv);
    EXPECT_EQ(inv.m[12], -1.0f);
    EXPECT_EQ(inv.m[13], -2.0f);
    EXPECT_EQ(inv.m[14], -3.0f);

    VuMtx r;
    VxMtxSetRotateY(&r, 16384);
    r.m[12] = 1.0f;
    RigoMtxInvertRigid(r, &inv);
    // This point is where r sends the origin, so the inverse must bring it back to zero. Negating
    // the translation without also rotating it would fail here.
    VxVec p = {1.0f, 0.0f, 0.0f};
    VxVecMtxTransform(&p, &p, &inv);
    EXPECT_NEAR(p.x, 0.0f, 1e-6f);
    EXPECT_NEAR(p.y, 0.0f, 1e-6f);
    EXPECT_NEAR(p.z, 0.0f, 1e-6f);
}

}  // namespace
