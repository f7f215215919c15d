// Rigid mass records. A mass of 0 means immovable: its inverse mass and
// inverse inertia are 0, and so is every inverse of a zero inertia term, so
// no record ever holds an infinity. The world inverse inertia exists only
// inside an island pass; outside it is computed on the spot where needed.
#include "gameapi/rigosdk/entities/rigidmass.h"

#include <cmath>

#include "vx2api/vxcore/vxerror.h"
#include "vx2api/vxmath/vxquat.h"
#include "vx2api/vxmath/vxscalar.h"

namespace {

inline f32 Inverse(f32 v) { return v != 0.0f ? 1.0f / v : 0.0f; }

void ZeroForces(RigidMass* r) {
    r->force = VuVec(0.0f, 0.0f, 0.0f);
    r->torque = VuVec(0.0f, 0.0f, 0.0f);
}

// The engine's quaternion matrix in place (the same products in the same
// order): rows 0 to 2, their fourth floats 0; row 3 is left to the caller.
void OrientationRows(const VxQuat& q, f32* o) {
    const f32 x = q.x, y = q.y, z = q.z, w = q.w;
    // The rows have length 1 only if q has. A quarter turn about z, with z = w = 0.7071, gives row
    // 0 = (0, 1, 0): the body's x axis now points along world y.
    const f32 xx = x * x, yy = y * y, zz = z * z, ww = w * w;
    o[0] = xx + ww - yy - zz, o[1] = 2.0f * (x * y + z * w), o[2] = 2.0f * (x * z - y * w);
    o[4] = 2.0f * (x * y - z * w), o[5] = yy + ww - xx - zz, o[6] = 2.0f * (y * z + x * w);
    o[8] = 2.0f * (x * z + y * w), o[9] = 2.0f * (y * z - x * w), o[10] = ww - xx - yy + zz;
    o[3] = o[7] = o[11] = 0.0f;
}

}  // namespace

// The other constructors start from this immovable record at the identity and then fill in mass
// and inertia.
RigidMass::RigidMass()
    : orientation{0.0f, 0.0f, 0.0f, 1.0f},
      mass(0.0f),
      inverseMass(0.0f),
      invInertia{0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f},
      flags(0),
      worldInvInertia(nullptr) {}

RigidMass::RigidMass(f32 m, f32 radius) : RigidMass() { SetSphere(m, radius); }

RigidMass::RigidMass(f32 m, const VxVec& h) : RigidMass() { SetBox(m, h); }

RigidMass::RigidMass(f32 m, const VuMtx& inertia) : RigidMass() {
    SetMassTerms(m);
    SetInertiaTensor(inertia);
}

RigidMass::RigidMass(const MassProps& props) : RigidMass() {
    SetMassTerms(props.mass);
    SetInertiaTensor(props.inertia);
    centreOfMass = props.centre;
}

// Copies what the body is, not what it is doing: pose, velocities and gathered forces are not
// taken over. The pointer to the world inverse inertia stays null too, as that matrix belongs to
// the original's pass.
RigidMass* RigidMass::Clone() const {
    RigidMass* r = new RigidMass();
    if (!r) return nullptr;
    r->mass = mass;
    r->inverseMass = inverseMass;
    r->centreOfMass = centreOfMass;
    for (int i = 0; i < 6; ++i) r->invInertia[i] = invInertia[i];
    r->flags = flags & (RIGID_MASS_ANGULAR_DAMPING | RIGID_MASS_SPIN_LIMIT);
    return r;
}

void RigidMass::SetMassTerms(f32 m) {
    mass = m;
    inverseMass = Inverse(m);
}

void RigidMass::SetMass(f32 m) {
    // Inertia is proportional to mass, so its inverse scales by old over new: going from 2 to 4
    // halves each term. This needs the old mass, so it comes before SetMassTerms. If either mass
    // is 0 the terms become 0, and a record that leaves mass 0 needs its inertia set again.
    f32 scale = (m != 0.0f && mass != 0.0f) ? mass / m : 0.0f;
    for (f32& t : invInertia) t *= scale;
    SetMassTerms(m);
}

// Leaves the inverse inertia as it is, unlike SetMass.
void RigidMass::SetMassOnly(f32 m) { SetMassTerms(m); }

void RigidMass::SetSphere(f32 m, f32 radius) {
    SetMassTerms(m);
    // Solid sphere: mass 1 and radius 0.5 give an inertia of 0.1, stored as its inverse 10.
    f32 i = 0.4f * m * radius * radius;
    SetInertiaDiagonal(i, i, i);
}

void RigidMass::SetBox(f32 m, const VxVec& h) {
    SetMassTerms(m);
    f32 a2 = h.x * h.x, b2 = h.y * h.y, c2 = h.z * h.z;
    // With half extents the divisor is 3 rather than the 12 used with full sizes. Mass 2 and
    // halves (1, 2, 3) give 2 * (4 + 9) / 3 = 8.67 about x.
    SetInertiaDiagonal(m * (b2 + c2) / 3.0f, m * (a2 + c2) / 3.0f, m * (a2 + b2) / 3.0f);
}

void RigidMass::SetInertiaDiagonal(f32 ixx, f32 iyy, f32 izz) {
    invInertia[0] = Inverse(ixx);
    invInertia[1] = Inverse(iyy);
    invInertia[2] = Inverse(izz);
    invInertia[3] = invInertia[4] = invInertia[5] = 0.0f;
}

void RigidMass::SetInertiaTensor(const VuMtx& inertia) {
    VuMtx inv;
    VxMtxInv3x3(&inv, &inertia);
    // Only the upper triangle is kept, so the tensor must be symmetric.
    invInertia[0] = inv.m[0];
    invInertia[1] = inv.m[5];
    invInertia[2] = inv.m[10];
    invInertia[3] = inv.m[1];
    invInertia[4] = inv.m[2];
    invInertia[5] = inv.m[6];
    // Drops a matrix worked out from the old inertia; IntegrateForces then computes its own.
    worldInvInertia = nullptr;
}

void RigidMass::ScaleInertia(const VuVec& s) {
    if (invInertia[3] != 0.0f || invInertia[4] != 0.0f || invInertia[5] != 0.0f) {
        VxErrorProlog(__FILE__, __LINE__)("Inertia Tensor Is not Diagonal");
    }
    // Dividing the inverse multiplies the inertia: a factor of 2 turns an inverse of 10 into 5. A
    // factor of 0 gives an inverse of 0, so torque no longer turns the body about that axis.
    invInertia[0] = s.x != 0.0f ? invInertia[0] / s.x : 0.0f;
    invInertia[1] = s.y != 0.0f ? invInertia[1] / s.y : 0.0f;
    invInertia[2] = s.z != 0.0f ? invInertia[2] / s.z : 0.0f;
}

void RigidMass::GetInverseInertia(VuMtx* out) const {
    VxMtxSetZero(out);
    f32* m = out->m;
    m[0] = invInertia[0];
    m[5] = invInertia[1];
    m[10] = invInertia[2];
    m[1] = m[4] = invInertia[3];
    m[2] = m[8] = invInertia[4];
    m[6] = m[9] = invInertia[5];
}

void RigidMass::AddForce(const VuVec& f) { force.AddAssign(f); }

// The point is in world space and the lever runs from the centre of mass: a force (0, 1, 0)
// applied 2 along x adds a torque of (0, 0, 2).
void RigidMass::AddForceAtPoint(const VuVec& f, const VuVec& p) {
    VuVec r = p.Sub(position);
    VuVec t;
    t.Cross(r, f);
    torque.AddAssign(t);
    force.AddAssign(f);
}

// Changes the velocity at once, with no time step. An immovable record has inverse mass 0 and does
// not react.
void RigidMass::ApplyImpulse(const VuVec& j) { VecAddScaled(&linearVelocity, linearVelocity, j, inverseMass); }

void RigidMass::ApplyImpulseAtPoint(const VuVec& j, const VuVec& p) {
    VecAddScaled(&linearVelocity, linearVelocity, j, inverseMass);
    VuMtx w;
    // Computed afresh, so this works outside an island pass, when worldInvInertia is null.
    ComputeWorldInverseInertia(&w);
    VuVec r = p.Sub(position);
    VuVec l;
    l.Cross(r, j);
    VuVec dw;
    VxVecMtxRotate(&dw, &l, &w);
    angularVelocity.AddAssign(dw);
}

void RigidMass::GetPointVelocity(const VuVec& p, VuVec* out) const {
    VuVec r = p.Sub(position);
    VuVec v;
    v.Cross(angularVelocity, r);
    *out = v.Add(linearVelocity);
}

// position is the centre of mass in the world, not the body's origin. GetTransform undoes this
// step.
void RigidMass::SetPose(const VuMtx& t) {
    VxQuatFromMtx(&t, &orientation);
    VxVecMtxTransform(&position, &centreOfMass, &t);
    position.w = 1.0f;
}

void RigidMass::GetTransform(VuMtx* out) const {
    f32* a = out->m;
    OrientationRows(orientation, a);
    const f32 x = centreOfMass.x, y = centreOfMass.y, z = centreOfMass.z;
    // The centre of mass turned into world axes. Taking it from position gives the origin: centre
    // (0, 1, 0), no turn and position (0, 5, 0) put the origin at (0, 4, 0).
    const VuVec c(x * a[0] + y * a[4] + z * a[8], x * a[1] + y * a[5] + z * a[9], x * a[2] + y * a[6] + z * a[10]);
    VuVec origin = position.Sub(c);
    out->m[12] = origin.x;
    out->m[13] = origin.y;
    out->m[14] = origin.z;
    out->m[15] = 1.0f;
}

// R^T x inverse inertia x R, with R the orientation's matrix, in place: the
// engine's quaternion matrix and 3x3 products (the same sums in the same
// order), without their calls and the full matrices between them, since
// every body takes it in every island pass.
void RigidMass::ComputeWorldInverseInertia(VuMtx* out) const {
    // Twelve floats are enough, as OrientationRows writes nothing to row 3.
    f32 m[12];
    OrientationRows(orientation, m);
    const f32 r[3][3] = {{m[0], m[1], m[2]}, {m[4], m[5], m[6]}, {m[8], m[9], m[10]}};
    const f32* v = invInertia;
    const f32 inv[3][3] = {{v[0], v[3], v[4]}, {v[3], v[1], v[5]}, {v[4], v[5], v[2]}};
    f32 t[3][3];
    // A world vector is taken into body axes, multiplied by the inverse inertia there and taken
    // back. After a quarter turn about z the body's xx term therefore appears as the world's yy.
    for (int i = 0; i < 3; ++i) {
        for (int c = 0; c < 3; ++c) t[i][c] = r[0][i] * inv[0][c] + r[1][i] * inv[1][c] + r[2][i] * inv[2][c];
    }
    f32* o = out->m;
    for (int i = 0; i < 3; ++i) {
        for (int c = 0; c < 3; ++c) o[4 * i + c] = t[i][0] * r[0][c] + t[i][1] * r[1][c] + t[i][2] * r[2][c];
        o[4 * i + 3] = 0.0f;
    }
    o[12] = o[13] = o[14] = 0.0f;
    o[15] = 1.0f;
}

void RigidMass::IntegrateForces(f32 h) {
    // Damping joins the torque first so that it goes through the inertia and the step like any
    // other: a spin of 2 adds -120.
    if (flags & RIGID_MASS_ANGULAR_DAMPING) {
        VecAddScaled(&torque, torque, angularVelocity, -RIGID_MASS_DAMPING);
    }
    VecAddScaled(&linearVelocity, linearVelocity, force, h * inverseMass);
    VuMtx local;
    const VuMtx* w = worldInvInertia;
    if (!w) {  // outside a pass: computed here
        ComputeWorldInverseInertia(&local);
        w = &local;
    }
    VuVec ht = torque.Scale(h);
    VuVec dw;
    VxVecMtxRotate(&dw, &ht, w);
    angularVelocity.AddAssign(dw);
    if (flags & RIGID_MASS_SPIN_LIMIT) {
        f32 s2 = angularVelocity.LengthSq();
        // Compared as squares, so the root is taken only when needed. A spin of 20 has square 400
        // and is scaled by 10 / 20, keeping its axis.
        if (s2 > RIGID_MASS_MAX_SPIN * RIGID_MASS_MAX_SPIN) {
            angularVelocity.ScaleAssign(RIGID_MASS_MAX_SPIN / VxSqrt(s2));
        }
    }
    // The solver gathers velocity changes in these same two vectors, so they must start from zero.
    ZeroForces(this);
}

// The sums are plain velocity changes by now, so neither mass nor step enters. They are not
// cleared here; IntegratePose does that, and a second call before it would add them again.
void RigidMass::ApplyVelocityChange() {
    linearVelocity.AddAssign(force);
    angularVelocity.AddAssign(torque);
}

void RigidMass::IntegratePose(f32 h) {
    VecAddScaled(&position, position, linearVelocity, h);
    const VuVec& w = angularVelocity;
    VuVec qv(orientation.x, orientation.y, orientation.z);
    // The engine's cross product and quaternion normalising written out:
    // the same products in the same order, without the calls.
    VuVec d;
    d.x = w.y * qv.z - w.z * qv.y;
    d.y = w.z * qv.x - w.x * qv.z;
    d.z = w.x * qv.y - w.y * qv.x;
    VecAddScaled(&d, d, w, orientation.w);
    f32 ds = -VxVecDot(&w, &qv);
    // Half the step times spin times orientation, with the spin in world axes. From the identity,
    // spin (0, 0, 2) and h = 0.1 give (0, 0, 0.1, 1), which normalises to about (0, 0, 0.0995,
    // 0.995), a turn of nearly 0.2 radians.
    f32 k = h * 0.5f;
    const VxQuat q = {orientation.x + k * d.x, orientation.y + k * d.y, orientation.z + k * d.z,
                      orientation.w + k * ds};
    const f32 l2 = q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w;
    // A quaternion of length 0 cannot be normalised and is stored as it is, avoiding a division by
    // zero.
    if (l2 <= 0.0f) {
        orientation = q;
    } else {
        const f32 s = 1.0f / std::sqrt(l2);
        orientation = {q.x * s, q.y * s, q.z * s, q.w * s};
    }
    // The matrix belonged to the orientation before this step.
    worldInvInertia = nullptr;
    ZeroForces(this);
}
