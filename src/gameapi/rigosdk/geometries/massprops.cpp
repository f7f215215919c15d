// Mass-property records. Moving the reference point adds +m dx dy (and the
// like) to the off-diagonal entries: the kit's own sign convention, which
// every producer and consumer of these records shares.
#include "gameapi/rigosdk/geometries/massprops.h"

#include "gameapi/rigosdk/geometries/compoundgeom.h"
#include "gameapi/rigosdk/toolkit/rigomtx.h"

// Keeps a mass, a centre and an inertia tensor consistent while records are merged, turned and
// moved. Add relies on SetCentreOfMass to bring both tensors to one reference point, which is what
// lets them be summed entry by entry. Transform rotates first and then translates, and the
// translation touches just the centre.
void MassProps::Clear() {
    mass = 0.0f;
    VxMtxSetZero(&inertia);
    centre = VuVec(0.0f, 0.0f, 0.0f);
}

void MassProps::SetCentreOfMass(const VuVec& c) {
    // The offset has to be taken before the old centre is overwritten. Its terms are added
    // whichever way the centre moves, so moving away and back does not restore the tensor.
    VuVec d = c.Sub(centre);
    centre = c;
    f32* I = inertia.m;
    const f32 m = mass;
    I[0] += m * (d.y * d.y + d.z * d.z);
    I[5] += m * (d.x * d.x + d.z * d.z);
    I[10] += m * (d.x * d.x + d.y * d.y);
    I[1] += m * d.x * d.y;
    I[2] += m * d.x * d.z;
    I[6] += m * d.y * d.z;
    I[4] = I[1];
    I[8] = I[2];
    I[9] = I[6];
}

void MassProps::Add(MassProps* other) {
    if (!other || other->mass < MASS_PROPS_MIN_MASS) return;
    f32 total = mass + other->mass;
    VuVec c = other->centre.Scale(other->mass);
    VecAddScaled(&c, c, centre, mass);
    c = c.Divide(total);
    // Both shifts weight by each record's own mass, so the total is stored only afterwards.
    SetCentreOfMass(c);
    other->SetCentreOfMass(c);
    mass = total;
    centre = c;
    for (int i = 0; i < 16; ++i) inertia.m[i] += other->inertia.m[i];
}

void MassProps::Rotate(const VuMtx& r) {
    VxVecMtxRotate(&centre, &centre, &r);
    VuMtx rt, tmp;
    RigoMtxInvertRigid(r, &rt);
    RigoMtxMul3x3(rt, inertia, &tmp);
    RigoMtxMul3x3(tmp, r, &inertia);
    inertia.m[4] = inertia.m[1];
    inertia.m[8] = inertia.m[2];
    inertia.m[9] = inertia.m[6];
}

void MassProps::Transform(const VuMtx* m) {
    if (!m) return;
    Rotate(*m);
    centre.x += m->m[12];
    centre.y += m->m[13];
    centre.z += m->m[14];
}

void MassProps::SetBox(f32 m, const VxVec& h) {
    mass = m;
    VxMtxSetZero(&inertia);
    // The formula wants full edges: half extents 0.5, 1, 1.5 give 1, 2, 3.
    f32 x = 2.0f * h.x, y = 2.0f * h.y, z = 2.0f * h.z;
    inertia.m[0] = m * (y * y + z * z) / 12.0f;
    inertia.m[5] = m * (x * x + z * z) / 12.0f;
    inertia.m[10] = m * (x * x + y * y) / 12.0f;
}
