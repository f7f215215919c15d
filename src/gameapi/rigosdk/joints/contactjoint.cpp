/*
 * Builds a contact joint and turns each reported depth into the clamped position error in point.w,
 * which GetRows later reads.
 */
#include "gameapi/rigosdk/joints/contactjoint.h"

#include "vx2api/vxcore/vxerror.h"

ContactJoint::ContactJoint(RigidBody* b1, RigidBody* b2, f32 f, u32 id)
    : friction(f), featureId(id) {
    body1 = b1;
    body2 = b2;
}

void ContactJoint::Set(const VuVec& p, const VuVec& n, f32 depth) {
    if (depth < 0.0f) VX_ERROR("Negative Depth");
    if (!(n.x * n.x + n.y * n.y + n.z * n.z > 0.0f)) VX_ERROR("Bad Normal");
    point = p;
    normal[0] = n.x;
    normal[1] = n.y;
    normal[2] = n.z;
    frictionOnly = 0;
    f32 e = depth - CONTACT_ALLOWED_PENETRATION;
    // Written after point = p, which would overwrite w. A depth of 0.015 gives 0.005; 0.05 is
    // capped at 0.01.
    point.w = e < 0.0f ? 0.0f : (e > CONTACT_ALLOWED_PENETRATION ? CONTACT_ALLOWED_PENETRATION : e);
}
