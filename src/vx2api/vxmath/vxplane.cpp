// vxplane: planes and intersection tests.
//
// A plane is (a, b, c, d) with a x + b y + c z + d = 0; the signed distance
// of a point is positive on the side the normal points to. Sidedness goes by
// the sign bit of that distance, so a point at -0.0 lies behind and one at
// +0.0 in front; a segment that merely touches a plane does not cross it.
//
// Box outcodes mark the faces a point lies beyond; a point on a face counts
// as beyond it, only points strictly inside have outcode 0.
//
// The degenerate cases that divide by zero are the callers' to avoid: a ray
// parallel to its plane, a zero-length segment, parallel lines for the
// line-to-line distance. VxLineClosest alone detects parallel lines.
#include "vx2api/vxmath/vxplane.h"

#include <cmath>

#include "vx2api/vxmath/vxscalar.h"
#include "vx2api/vxmath/vxvec.h"

static VxVec Normal(const VxPlane* p) { return {p->a, p->b, p->c}; }

void VxPlaneFromPoints(VxPlane* out, const VxVec* p0, const VxVec* p1, const VxVec* p2) {
    VxVec n;
    VxVecTriCross(&n, p0, p1, p2);
    VxVecNormalise(&n, &n);
    *out = {n.x, n.y, n.z, -VxVecDot(&n, p0)};
}

void VxPlaneFromPointNormal(VxPlane* out, const VxVec* p, const VxVec* n) {
    *out = {n->x, n->y, n->z, -VxVecDot(n, p)};
}

f32 VxPlaneDist(const VxPlane* plane, const VxVec* p) {
    return plane->a * p->x + plane->b * p->y + plane->c * p->z + plane->d;
}

int VxPlanesLine(const VxPlane* plane0, const VxPlane* plane1, VxVec* point, VxVec* dir) {
    VxVec d, n0 = Normal(plane0), n1 = Normal(plane1);
    VxVecCross(&d, &n0, &n1);
    VxVecNormalise(&d, &d);
    f32 ax = VxFAbs(d.x), ay = VxFAbs(d.y), az = VxFAbs(d.z);
    // The axis of the line's largest component is set to 0; the other two
    // (u before v) are solved from both planes.
    int zero = (az >= ay && az >= ax) ? 2 : (ay >= ax ? 1 : 0);
    int u = zero == 0 ? 1 : 0, v = zero == 2 ? 1 : 2;
    const f32 k0[3] = {plane0->a, plane0->b, plane0->c}, k1[3] = {plane1->a, plane1->b, plane1->c};
    f32 pu, pv;
    if (VxFAbs(k1[u]) >= 0.0001f) {
        f32 r = k0[u] / k1[u];
        pv = (-plane0->d + r * plane1->d) / (k0[v] - r * k1[v]);
        pu = (-plane1->d - k1[v] * pv) / k1[u];
    } else {
        f32 r = k1[u] / k0[u];
        pv = (-plane1->d + r * plane0->d) / (k1[v] - r * k0[v]);
        pu = (-plane0->d - k0[v] * pv) / k0[u];
    }
    f32 c[3];
    c[zero] = 0.0f, c[u] = pu, c[v] = pv;
    *point = {c[0], c[1], c[2]};
    *dir = d;
    return 0;
}

f32 VxPlaneSegDist(const VxPlane* plane, const VxVec* p0, const VxVec* p1) {
    f32 d0 = VxPlaneDist(plane, p0), d1 = VxPlaneDist(plane, p1);
    if (d0 > 0.0f && d1 > 0.0f) return VxFMin(d0, d1);
    if (d0 < 0.0f && d1 < 0.0f) return VxFMax(d0, d1);
    return 0.0f;
}

int VxSegPlane(const VxPlane* plane, const VxVec* p0, const VxVec* p1, VxVec* hit) {
    f32 d0 = VxPlaneDist(plane, p0), d1 = VxPlaneDist(plane, p1);
    if (std::signbit(d0) == std::signbit(d1)) return 0;
    f32 f = -d0 / (d1 - d0);
    VxVec e;
    VxVecSub(&e, p1, p0);
    if (hit) VxVecAddScaled(hit, p0, &e, f);
    return 1;
}

f32 VxRayPlane(const VxPlane* plane, const VxVec* origin, VxVec* dir, VxVec* hit) {
    VxVecNormalise(dir, dir);
    f32 a = plane->a, b = plane->b, c = plane->c, d = plane->d;
    VxVec n = Normal(plane);
    f32 t = ((-(a * d) - origin->x) * a + (-(b * d) - origin->y) * b + (-(c * d) - origin->z) * c) /
            VxVecDot(&n, dir);
    if (hit) VxVecAddScaled(hit, origin, dir, t);
    return t;
}

int VxBoxOutcode(const VxVec* p, const VxVec* max, const VxVec* min) {
    int code = 0;
    if (p->x >= max->x) code |= VX_OUT_MAX_X;
    else if (p->x <= min->x) code |= VX_OUT_MIN_X;
    if (p->y >= max->y) code |= VX_OUT_MAX_Y;
    else if (p->y <= min->y) code |= VX_OUT_MIN_Y;
    if (p->z >= max->z) code |= VX_OUT_MAX_Z;
    else if (p->z <= min->z) code |= VX_OUT_MIN_Z;
    return code;
}

static int LineAt(VxVec* out, const VxVec* origin, const VxVec* dir, const f32* value, int axis) {
    if (!value) return 0;
    const f32 o[3] = {origin->x, origin->y, origin->z}, d[3] = {dir->x, dir->y, dir->z};
    f32 s = (*value - o[axis]) / d[axis];
    f32 r[3];
    for (int i = 0; i < 3; i++) r[i] = i == axis ? *value : o[i] + d[i] * s;
    *out = {r[0], r[1], r[2]};
    return 1;
}
int VxLineAtX(VxVec* out, const VxVec* origin, const VxVec* dir, const f32* value) {
    return LineAt(out, origin, dir, value, 0);
}
int VxLineAtY(VxVec* out, const VxVec* origin, const VxVec* dir, const f32* value) {
    return LineAt(out, origin, dir, value, 1);
}
int VxLineAtZ(VxVec* out, const VxVec* origin, const VxVec* dir, const f32* value) {
    return LineAt(out, origin, dir, value, 2);
}

int VxSegBox(const VxVec* min, const VxVec* max, const VuMtx* m, const VxVec* p0, const VxVec* p1, f32 r,
             VxVec* hit) {
    VxVec lo = {min->x - r, min->y - r, min->z - r}, hi = {max->x + r, max->y + r, max->z + r};
    VxVec a, b;
    VxVecInvMtxTransform(&a, p0, m);
    int o0 = VxBoxOutcode(&a, &hi, &lo);
    if (o0 == 0 && !hit) return 1;
    VxVecInvMtxTransform(&b, p1, m);
    int o1 = VxBoxOutcode(&b, &hi, &lo);
    if (o1 == 0 && !hit) return 1;
    // Both ends inside: a hit without an entry point. A segment that only
    // starts inside has no entry face either; with a point asked for, the
    // face walk below finds none and it gives no hit.
    if (o0 == 0 && o1 == 0) {
        *hit = {0.0f, 0.0f, 0.0f};
        return 1;
    }
    if (o0 & o1) return 0;
    VxVec dir;
    VxVecSub(&dir, &b, &a);
    VxVecNormalise(&dir, &dir);
    const f32 l[3] = {lo.x, lo.y, lo.z}, h[3] = {hi.x, hi.y, hi.z};
    for (int axis = 0; axis < 3; axis++) {
        int maxBit = VX_OUT_MAX_X << axis, minBit = VX_OUT_MIN_X << axis;
        const f32* face = (o0 & maxBit) ? &h[axis] : (o0 & minBit) ? &l[axis] : nullptr;
        if (!face) continue;
        VxVec p;
        LineAt(&p, &a, &dir, face, axis);
        const f32 c[3] = {p.x, p.y, p.z};
        int inside = 1;
        for (int i = 0; i < 3; i++)
            if (i != axis && !(c[i] > l[i] && c[i] < h[i])) inside = 0;
        if (inside) {
            if (hit) *hit = p;
            return 1;
        }
    }
    return 0;
}

// Edge tests in one coordinate pair: sign -1 for the plain forms, +1 for Rev.
static int PointInTri2D(f32 pu, f32 pv, f32 au, f32 av, f32 bu, f32 bv, f32 cu, f32 cv, int rev) {
    auto cross = [](f32 eu, f32 ev, f32 fu, f32 fv) { return eu * fv - ev * fu; };
    f32 e1 = cross(bu - au, bv - av, pu - bu, pv - bv);
    f32 e2 = cross(cu - bu, cv - bv, pu - cu, pv - cv);
    f32 e3 = cross(au - cu, av - cv, pu - au, pv - av);
    if (rev) {
        if (e1 < 0.0f || e2 < 0.0f || e3 < 0.0f) return 0;
    } else {
        if (e1 > 0.0f || e2 > 0.0f || e3 > 0.0f) return 0;
    }
    if ((au == bu && av == bv) || (bu == cu && bv == cv) || (cu == au && cv == av)) return 0;
    return 1;
}

int VxPointInTriXY(const VxVec* p, const VxVec* a, const VxVec* b, const VxVec* c) {
    return PointInTri2D(p->x, p->y, a->x, a->y, b->x, b->y, c->x, c->y, 0);
}
int VxPointInTriXYRev(const VxVec* p, const VxVec* a, const VxVec* b, const VxVec* c) {
    return PointInTri2D(p->x, p->y, a->x, a->y, b->x, b->y, c->x, c->y, 1);
}
int VxPointInTriXZ(const VxVec* p, const VxVec* a, const VxVec* b, const VxVec* c) {
    return PointInTri2D(p->x, p->z, a->x, a->z, b->x, b->z, c->x, c->z, 0);
}
int VxPointInTriXZRev(const VxVec* p, const VxVec* a, const VxVec* b, const VxVec* c) {
    return PointInTri2D(p->x, p->z, a->x, a->z, b->x, b->z, c->x, c->z, 1);
}
int VxPointInTriYZ(const VxVec* p, const VxVec* a, const VxVec* b, const VxVec* c) {
    return PointInTri2D(p->y, p->z, a->y, a->z, b->y, b->z, c->y, c->z, 0);
}
int VxPointInTriYZRev(const VxVec* p, const VxVec* a, const VxVec* b, const VxVec* c) {
    return PointInTri2D(p->y, p->z, a->y, a->z, b->y, b->z, c->y, c->z, 1);
}

int VxPointInTri3D(const VxVec* p, const VxVec* a, const VxVec* b, const VxVec* c, const VxVec* n) {
    f32 nx = VxFAbs(n->x), ny = VxFAbs(n->y), nz = VxFAbs(n->z);
    if (nx <= ny) {
        if (ny <= nz) return n->z > 0.0f ? VxPointInTriXYRev(p, a, b, c) : VxPointInTriXY(p, a, b, c);
        // The X-Z pair turns the other way about Y.
        return n->y > 0.0f ? VxPointInTriXZ(p, a, b, c) : VxPointInTriXZRev(p, a, b, c);
    }
    if (nx <= nz) return n->z > 0.0f ? VxPointInTriXYRev(p, a, b, c) : VxPointInTriXY(p, a, b, c);
    return n->x > 0.0f ? VxPointInTriYZRev(p, a, b, c) : VxPointInTriYZ(p, a, b, c);
}

int VxSegTriangle(const VxPlane* plane, const VxVec* a, const VxVec* b, const VxVec* c, const VxVec* p0,
                  const VxVec* p1, VxVec* hit, f32* dist, f32* frac) {
    VxVec h;
    if (!VxSegPlane(plane, p0, p1, &h)) return 0;
    VxVec n = Normal(plane);
    if (!VxPointInTri3D(&h, a, b, c, &n)) return 0;
    if (hit) *hit = h;
    if (dist || frac) {
        f32 d = VxVecDist(&h, p0, nullptr);
        if (dist) *dist = d;
        if (frac) *frac = d / VxVecDist(p1, p0, nullptr);
    }
    return 1;
}

int VxLineClosest(const VxVec* p0, const VxVec* d0, const VxVec* p1, const VxVec* d1, f32* s, f32* t) {
    VxVec cr;
    VxVecCross(&cr, d0, d1);
    if (cr.x == 0.0f && cr.y == 0.0f && cr.z == 0.0f) {
        if (s) *s = 0.0f;
        if (t) *t = 0.0f;
        return 0;
    }
    VxVec w;
    VxVecSub(&w, p0, p1);
    f32 a = VxVecDot(d0, d0), b = VxVecDot(d0, d1), c = VxVecDot(d1, d1);
    f32 d = VxVecDot(d0, &w), e = VxVecDot(d1, &w);
    f32 denom = a * c - b * b;
    if (s) *s = (b * e - c * d) / denom;
    if (t) *t = (a * e - b * d) / denom;
    return 1;
}

static f32 PointToSeg(const VxVec* a, const VxVec* b, const VxVec* p, VxVec* closest, int clampEnds) {
    VxVec u, ap, q;
    VxVecSub(&u, b, a);
    f32 len = VxVecLength(&u);
    VxVecScale(&u, &u, 1.0f / len);
    VxVecSub(&ap, p, a);
    f32 s = VxVecDot(&ap, &u);
    if (clampEnds && s <= 0.0f) q = *a;
    else if (!clampEnds || s < len) VxVecAddScaled(&q, a, &u, s);
    else q = *b;
    f32 d = VxVecDistSq(&q, p, nullptr);
    if (closest) *closest = q;
    return d;
}

f32 VxPointSegDistSq(const VxVec* a, const VxVec* b, const VxVec* p, VxVec* closest) {
    return PointToSeg(a, b, p, closest, 1);
}

f32 VxPointLineDistSq(const VxVec* a, const VxVec* b, const VxVec* p, VxVec* closest) {
    return PointToSeg(a, b, p, closest, 0);
}

f32 VxLineLineDist(const VxVec* p0, const VxVec* p1, const VxVec* q0, const VxVec* q1) {
    VxVec e, f, n, w;
    VxVecSub(&e, p1, p0);
    VxVecSub(&f, q1, q0);
    VxVecCross(&n, &e, &f);
    VxVecSub(&w, q0, p0);
    return VxVecDot(&n, &w) / VxVecLength(&n);
}
