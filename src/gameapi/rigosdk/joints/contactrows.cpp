// The solver rows of a contact joint: one non-penetration row and two
// friction rows whose bounds follow the normal impulse.
#include "gameapi/rigosdk/entities/rigidbody.h"
#include "gameapi/rigosdk/joints/constraintrow.h"
#include "gameapi/rigosdk/joints/contactjoint.h"
#include "gameapi/rigosdk/toolkit/rigodraw.h"
#include "gameapi/rigosdk/toolkit/rigovec.h"
#include "vx2api/vxmath/vxscalar.h"

namespace {

// For a unit normal this split keeps the squared length under the root in GetRows at 0.5 or more,
// so the division is never by a value near zero.
constexpr f32 kHalfRoot2 = 0.70710677f;

void Put(f32* out, const VuVec& v) {
    out[0] = v.x;
    out[1] = v.y;
    out[2] = v.z;
}


// Body 2 gets the opposite direction of body 1, and each angular part is arm x direction. Bounds,
// error, impulse and friction are left for the caller to set.
void FillRow(ConstraintRow* row, const VuVec& l1, const VuVec& r1, const VuVec& r2, RigidMass* m1,
             RigidMass* m2) {
    const VuVec l2 = l1.Negate();
    const VuVec a1 = rigovec::Cross(r1, l1);
    const VuVec a2 = rigovec::Cross(r2, l2);
    Put(row->linear1, l1);
    Put(row->angular1, a1);
    Put(row->linear2, l2);
    Put(row->angular2, a2);
    row->mass1 = m1;
    row->mass2 = m2;
    row->softness = 0.0f;
    row->normalRow = nullptr;
}

}  // namespace

s32 ContactJoint::GetRows(ConstraintRow* rows) {
    RigidMass* m1 = body1 ? body1->mass : nullptr;
    RigidMass* m2 = body2 ? body2->mass : nullptr;
    const VuVec n(normal[0], normal[1], normal[2]);
    const f32 e = point.w;
    VuVec p(point.x, point.y, point.z);
    VuVec r1(0.0f, 0.0f, 0.0f), r2(0.0f, 0.0f, 0.0f);
    if (m1) r1 = p.Sub(m1->position);
    // The normal points towards body 1, so body 2's surface point lies along +n from p. The offset
    // is the clamped error, not the full depth.
    if (m2) r2 = p.Add(n.Scale(e)).Sub(m2->position);

    VuVec t1, t2;
    // Builds two unit tangents at right angles to n and to each other. For n = (0, 0, 1), t1 is
    // (0, -1, 0) and t2 is (1, 0, 0).
    if (n.z > kHalfRoot2 || n.z < -kHalfRoot2) {
        const f32 a = n.y * n.y + n.z * n.z;
        const f32 k = 1.0f / VxSqrt(a);
        t1 = VuVec(0.0f, -n.z * k, n.y * k);
        t2 = VuVec(a * k, -n.x * t1.z, n.x * t1.y);
    } else {
        const f32 a = n.x * n.x + n.y * n.y;
        const f32 k = 1.0f / VxSqrt(a);
        t1 = VuVec(-n.y * k, n.x * k, 0.0f);
        t2 = VuVec(-n.z * t1.y, n.z * t1.x, a * k);
    }

    ConstraintRow& r0 = rows[0];
    FillRow(&r0, n, r1, r2, m1, m2);
    r0.lower = 0.0f;
    // With a lower bound of 0 the row can push the bodies apart but not pull them together. A
    // friction-only contact closes both bounds to 0, leaving no normal impulse.
    r0.upper = frictionOnly ? 0.0f : ROW_UNBOUNDED;
    r0.error = 0.5f * e;
    r0.impulse = impulses[0];
    r0.friction = friction;

    const VuVec* tangents[2] = {&t1, &t2};
    for (int i = 0; i < 2; ++i) {
        ConstraintRow& row = rows[1 + i];
        FillRow(&row, tangents[i]->Negate(), r1, r2, m1, m2);
        row.error = 0.0f;
        row.impulse = impulses[1 + i];
        row.friction = friction;
        // A friction-only contact has no normal impulse to follow, so friction itself is the fixed
        // bound. Otherwise the bounds stay open here and normalRow links to rows[0], which must
        // stay in place while the rows are in use.
        if (frictionOnly) {
            row.lower = -friction;
            row.upper = friction;
        } else {
            row.lower = -ROW_UNBOUNDED;
            row.upper = ROW_UNBOUNDED;
            row.normalRow = &r0;
        }
    }
    return 3;
}

// Expects the rows in the order GetRows wrote them: normal, t1, t2. The stored impulses become the
// next warm start.
s32 ContactJoint::ReadBack(const ConstraintRow* rows) {
    for (int i = 0; i < 3; ++i) impulses[i] = rows[i].impulse;
    return 3;
}

void ContactJoint::DebugDraw() {
    const VuVec p(point.x, point.y, point.z);
    const u32 colour = 0x0FFFFFFFu;
    const f32 s = 0.1f;
    RigoDrawLine(p.Sub(VuVec(s, 0.0f, 0.0f)), p.Add(VuVec(s, 0.0f, 0.0f)), colour);
    RigoDrawLine(p.Sub(VuVec(0.0f, s, 0.0f)), p.Add(VuVec(0.0f, s, 0.0f)), colour);
    RigoDrawLine(p.Sub(VuVec(0.0f, 0.0f, s)), p.Add(VuVec(0.0f, 0.0f, s)), colour);
}
