// The vehicle joint's rows: three that pull the two anchors together, one
// per world axis, and with the limit on a fourth that turns the two axes back
// into their cone.
#include "gameapi/rigosdk/joints/vehiclejoint.h"

#include <cmath>

#include "gameapi/rigosdk/entities/rigidbody.h"
#include "gameapi/rigosdk/joints/constraintrow.h"
#include "gameapi/rigosdk/toolkit/rigodraw.h"

namespace {

constexpr f32 kPi = 3.14159265f;
// An excess below this is left alone.
constexpr f32 kConeDeadZone = 0.1f;
// Share of the excess angle, in radians, that the cone row asks to remove in one pass.
constexpr f32 kConeErrorFactor = 0.3f;

void Put(f32* out, const VuVec& v) {
    out[0] = v.x;
    out[1] = v.y;
    out[2] = v.z;
}

// Without a body the vector is taken as already being in world space and comes back unchanged.
VuVec Rotate(const VuVec& v, const RigidBody* b) {
    if (!b) return v;
    VuVec out;
    VxVecMtxRotate(&out, &v, &b->transform);
    out.w = 1.0f;
    return out;
}

}  // namespace

VehicleJoint::VehicleJoint() { enabled = 0; }

void VehicleJoint::GetWorldAxes(VuVec* a1, VuVec* a2) const {
    *a1 = Rotate(axis1, body1);
    *a2 = Rotate(axis2, body2);
}

// Also refreshes the world anchors and rowCount, which DebugDraw and ReadBack use afterwards.
s32 VehicleJoint::GetRows(ConstraintRow* rows) {
    RigidMass* m1 = body1 ? body1->mass : nullptr;
    RigidMass* m2 = body2 ? body2->mass : nullptr;
    const VuVec r1 = Rotate(anchor1, body1);
    const VuVec r2 = Rotate(anchor2, body2);
    // A side without a mass keeps the world anchor it already had, so that anchor must be set
    // beforehand.
    if (m1) worldAnchor1 = r1.Add(m1->position);
    if (m2) worldAnchor2 = r2.Add(m2->position);
    // The error points from anchor 1 to anchor 2. With anchor 2 ahead by 0.2 along x and a factor
    // of 0.5, row 0 gets 0.1.
    const VuVec d = worldAnchor2.Sub(worldAnchor1).Scale(errorFactor);
    const f32 dc[3] = {d.x, d.y, d.z};
    for (int i = 0; i < 3; ++i) {
        VuVec u(i == 0 ? 1.0f : 0.0f, i == 1 ? 1.0f : 0.0f, i == 2 ? 1.0f : 0.0f);
        ConstraintRow& row = rows[i];
        VuVec a1, a2;
        a1.Cross(r1, u);
        a2.Cross(r2, u);
        Put(row.linear1, u);
        Put(row.angular1, a1);
        Put(row.linear2, u.Negate());
        // Negated like the linear part, so the row measures the velocity of anchor 1 relative to
        // anchor 2 along u.
        Put(row.angular2, a2.Negate());
        row.error = dc[i];
        row.lower = -ROW_UNBOUNDED;
        row.upper = ROW_UNBOUNDED;
        row.impulse = impulses[i];
        row.softness = 0.0f;
        row.normalRow = nullptr;
        row.friction = 0.0f;
        row.mass1 = m1;
        row.mass2 = m2;
    }
    rowCount = 3;
    if (limitOn) {
        VuVec a, b, c;
        GetWorldAxes(&a, &b);
        // The order matters: a turn about c carries a towards b, so c fixes the signs of the cone
        // row below.
        c.Cross(a, b);
        const f32 limit = coneLimit * kPi / 180.0f;
        const f32 ab = VxVecDot(&a, &b);
        // Cosine falls as the angle grows, so a smaller dot product means the axes are outside the
        // cone. With a limit of 30 degrees and unit axes 60 degrees apart, 0.5 is below 0.866 and
        // the excess is about 0.524 radians.
        if (ab < std::cos(limit)) {
            // Rounding can take the dot product just below -1, where acos gives NaN. The upper
            // side needs no clamp, as ab is already below a cosine.
            f32 excess = std::acos(ab < -1.0f ? -1.0f : ab) - limit;
            // Inside the dead zone the fourth row is still written, but with no angle to remove.
            if (excess < kConeDeadZone) excess = 0.0f;
            ConstraintRow& row = rows[3];
            row.linear1[0] = row.linear1[1] = row.linear1[2] = 0.0f;
            row.linear2[0] = row.linear2[1] = row.linear2[2] = 0.0f;
            Put(row.angular1, c.Negate());
            Put(row.angular2, c);
            // With -c on body 1 and c on body 2, a positive row velocity opens the angle, so the
            // error is negative to close it. An excess of 0.524 gives about -0.157.
            row.error = -kConeErrorFactor * excess;
            row.lower = -ROW_UNBOUNDED;
            row.upper = ROW_UNBOUNDED;
            row.impulse = impulses[3];
            row.softness = 0.0f;
            row.normalRow = nullptr;
            row.friction = 0.0f;
            row.mass1 = m1;
            row.mass2 = m2;
            rowCount = 4;
        }
    }
    return rowCount;
}

s32 VehicleJoint::ReadBack(const ConstraintRow* rows) {
    for (s32 i = 0; i < rowCount; ++i) impulses[i] = rows[i].impulse;
    // With no cone row this pass, its old impulse is dropped so that the limit starts from zero
    // when it is next reached.
    if (rowCount == 3) impulses[3] = 0.0f;
    return rowCount;
}

void VehicleJoint::DebugDraw() {
    const u32 white = 0xFFFFFFFFu, blue = 0xFF0000FFu;
    // A side without a mass uses its anchor as its centre, which shrinks the line between them to
    // a point.
    VuVec c1 = body1 && body1->mass ? body1->mass->position : worldAnchor1;
    VuVec c2 = body2 && body2->mass ? body2->mass->position : worldAnchor2;
    RigoDrawMarker(c1, 0.01f, white);
    RigoDrawMarker(c2, 0.01f, white);
    RigoDrawMarker(worldAnchor1, 0.05f, blue);
    RigoDrawMarker(worldAnchor2, 0.05f, blue);
    RigoDrawLine(worldAnchor1, worldAnchor2, blue);
    RigoDrawLine(worldAnchor1, c1, white);
    RigoDrawLine(worldAnchor2, c2, white);
    if (limitOn) {
        VuVec a, b;
        GetWorldAxes(&a, &b);
        RigoDrawLine(worldAnchor1, worldAnchor1.Add(a.Scale(0.3f)), white);
        RigoDrawCone(worldAnchor1, a, coneLimit, blue);
    }
}
