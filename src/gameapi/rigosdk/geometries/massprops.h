#pragma once
// MassProps: the mass distribution a geom reports for a given mass: total
// mass, the inertia tensor about the centre of mass (rows and columns 0 to 2)
// and the centre of mass in the geom's local frame.
#include "vx2api/vxmath/vxmtx.h"
#include "vx2api/vxmath/vxvec.h"

// Below this a record adds nothing.
constexpr f32 MASS_PROPS_MIN_MASS = 0.00001f;

struct MassProps {
    f32 mass;
    VuMtx inertia;
    VuVec centre;

    void Clear();
    void SetMass(f32 m) { mass = m; }
    f32 GetMass() const { return mass; }
    void SetInertia(const VuMtx& m) { inertia = m; }
    void GetInertia(VuMtx* out) const { *out = inertia; }
    void GetCentreOfMass(VuVec* out) const { *out = centre; }
    // Moves the tensor's reference point to c (parallel axes) and stores c.
    void SetCentreOfMass(const VuVec& c);
    // Merges other in; other's tensor is shifted to the common centre too.
    void Add(MassProps* other);
    void Rotate(const VuMtx& r);
    void Transform(const VuMtx* m);  // nothing for null
    // Solid box of half extents h; the centre is kept.
    void SetBox(f32 m, const VxVec& h);
};
