#pragma once
// RigidMass: the dynamic state of a moving body: its centre of mass and turn,
// velocities, the forces gathered for the next pass, its mass and inverse
// inertia. The island pass drives it: forces to velocities, constraint
// impulses, velocities to pose.
#include "gameapi/rigosdk/geometries/massprops.h"
#include "gameapi/rigosdk/toolkit/rigoheap.h"
#include "vx2api/vxmath/vxmathtypes.h"
#include "vx2api/vxmath/vxmtx.h"
#include "vx2api/vxmath/vxvec.h"

// Flag bits.
constexpr u32 RIGID_MASS_ANGULAR_DAMPING = 1;
constexpr u32 RIGID_MASS_SPIN_LIMIT = 2;

constexpr f32 RIGID_MASS_DAMPING = 60.0f;
constexpr f32 RIGID_MASS_MAX_SPIN = 10.0f;

class RigidMass : public RigoHeapObject {
public:
    RigidMass();
    RigidMass(f32 mass, f32 radius);
    RigidMass(f32 mass, const VxVec& halfExtents);
    RigidMass(f32 mass, const VuMtx& inertia);
    explicit RigidMass(const MassProps& props);
    RigidMass* Clone() const;

    f32 GetMass() const { return mass; }
    // The inertia follows the mass and keeps its shape.
    void SetMass(f32 m);
    void SetMassOnly(f32 m);
    void SetSphere(f32 m, f32 radius);
    void SetBox(f32 m, const VxVec& h);
    void SetInertiaDiagonal(f32 ixx, f32 iyy, f32 izz);
    void SetInertiaTensor(const VuMtx& inertia);
    void ScaleInertia(const VuVec& s);
    void GetInverseInertia(VuMtx* out) const;
    void SetCentreOfMass(const VuVec& c) { centreOfMass = c; }
    void GetPosition(VuVec* out) const { *out = position; }

    void AddForce(const VuVec& f);
    void AddForceAtPoint(const VuVec& f, const VuVec& p);
    void ApplyImpulse(const VuVec& j);
    void ApplyImpulseAtPoint(const VuVec& j, const VuVec& p);
    void GetPointVelocity(const VuVec& p, VuVec* out) const;

    void SetPose(const VuMtx& t);
    void GetTransform(VuMtx* out) const;

    void ComputeWorldInverseInertia(VuMtx* out) const;
    void IntegrateForces(f32 h);
    void ApplyVelocityChange();
    void IntegratePose(f32 h);

    VuVec position;
    VxQuat orientation;
    VuVec linearVelocity;
    VuVec angularVelocity;
    VuVec centreOfMass;   // from the body's origin, body axes
    VuVec force;          // during the solver: the linear velocity change
    VuVec torque;         // during the solver: the angular velocity change
    f32 mass;
    f32 inverseMass;
    f32 invInertia[6];    // body axes: xx, yy, zz, xy, xz, yz
    u32 flags;
    VuMtx* worldInvInertia;  // only during an island pass

private:
    void SetMassTerms(f32 m);
};
