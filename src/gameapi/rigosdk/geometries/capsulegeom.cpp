// Capsule geom. The ray cast tests the infinite cylinder first and hands the
// parts beyond the segment to the end spheres. Zero sizes are defined: a
// zero half length makes a sphere (the axis is then left undivided), a zero
// radius a segment, and a ray along the axis never meets the side.
#include "gameapi/rigosdk/geometries/capsulegeom.h"

#include "gameapi/rigosdk/toolkit/primitives.h"
#include "gameapi/rigosdk/toolkit/rigodraw.h"
#include "vx2api/vxmath/vxscalar.h"

namespace {
constexpr u32 kCapsuleColour = 0xFFFF0000u;
}  // namespace

// Both ends stay at the origin until the first SetTransform, which must therefore come before any
// query. The sizes go through GeomCheckSize here only; later writes to radius do not.
CapsuleGeom::CapsuleGeom(f32 r, f32 h) {
    shape = GEOM_CAPSULE;
    endA = {0.0f, 0.0f, 0.0f};
    endB = {0.0f, 0.0f, 0.0f};
    radius = GeomCheckSize(r);
    halfLength = GeomCheckSize(h);
}

CapsuleGeom::~CapsuleGeom() = default;

// Row 1 of the matrix is the axis and is used undivided, so it must have unit length: RayCast
// divides the distance between the ends by 2 * halfLength and relies on getting a unit vector. A
// later change to halfLength does not move the ends until this runs again.
void CapsuleGeom::SetTransform(const VuMtx& m) {
    VxVec t = {m.m[12], m.m[13], m.m[14]};
    VxVec y = {m.m[4], m.m[5], m.m[6]};
    VxVecAddScaled(&endA, &t, &y, halfLength);
    VxVecAddScaled(&endB, &t, &y, -halfLength);
}

// The centre is the midpoint of the ends and Y runs from endB to endA. The other two axes come
// from cross products with a helper vector: for Y = (0, 1, 0) the helper is (1, 1, 1) and X
// becomes (-1, 0, 1) before it is normalised.
void CapsuleGeom::GetTransform(VuMtx* out) const {
    if (!out) return;
    VuVec a = EndA(), b = EndB();
    VuVec c = a.Add(b).Scale(0.5f);
    VuVec y = a.Sub(b);
    VxVecNormalise(&y, &y);
    VuVec g = y.x > 0.0f ? VuVec(-1.0f, 1.0f, 1.0f) : VuVec(1.0f, 1.0f, 1.0f);
    VuVec x;
    x.Cross(g, y);
    VxVecNormalise(&x, &x);
    VuVec z;
    z.Cross(x, y);
    const VuVec rows[4] = {x, y, z, c};
    for (int r = 0; r < 4; ++r) {
        out->m[r * 4 + 0] = rows[r].x;
        out->m[r * 4 + 1] = rows[r].y;
        out->m[r * 4 + 2] = rows[r].z;
        out->m[r * 4 + 3] = 1.0f;
    }
}

void CapsuleGeom::GetAABB(VuVec* min, VuVec* max) const {
    VxVec lo, hi;
    VxVecMin(&lo, &endA, &endB);
    VxVecMax(&hi, &endA, &endB);
    if (min) *min = VuVec(lo.x - radius, lo.y - radius, lo.z - radius);
    if (max) *max = VuVec(hi.x + radius, hi.y + radius, hi.z + radius);
}

void CapsuleGeom::DebugDraw() {
    VuMtx m;
    GetTransform(&m);
    // GetTransform leaves 1 in the fourth entry of every row, so the first three are cleared to
    // give an ordinary affine matrix.
    m.m[3] = m.m[7] = m.m[11] = 0.0f;
    m.m[15] = 1.0f;
    RigoDrawCapsule(m, halfLength, radius, kCapsuleColour);
}

// The result is a squared distance, and the limit is ignored. With radius 1 and a point 3 away
// from the segment, d2 is 9, out lies a third of the way from s to p, and 4 is returned. A point
// inside the capsule is its own closest point at distance 0.
f32 CapsuleGeom::ClosestPoint(const VuVec& p, VuVec* out, f32) {
    VuVec s;
    ClosestPointOnSegment(p, EndA(), EndB(), &s);
    VuVec d = p.Sub(s);
    f32 d2 = d.LengthSq();
    if (d2 >= radius * radius) {
        f32 len = VxSqrt(d2);
        if (len <= 0.0f) {  // a zero radius, asked on the segment
            *out = s;
            return 0.0f;
        }
        VecAddScaled(out, s, d, radius / len);
        return (len - radius) * (len - radius);
    }
    *out = p;
    return 0.0f;
}

// Solves for the ray against the sphere round one end, taking the direction to be of unit length.
// From 5 away, aimed at the centre of a radius 1 sphere, b is -5, disc is 1, and the roots are 4
// and 6.
bool CapsuleGeom::EndTest(const VxVec& end, const RigoRay& ray, RigoRayHit* hit,
                          u32 flags) const {
    VuVec e = VuVec::FromVxVec(end);
    const VuVec& o = ray.origin;
    const VuVec& u = ray.direction;
    VuVec m = o.Sub(e);
    f32 b = VxVecDot(&m, &u);
    f32 disc = b * b - (m.LengthSq() - radius * radius);
    if (disc < 0.0f) return false;
    f32 s = VxSqrt(disc);
    f32 t0 = -b - s;
    f32 t1 = s - b;
    if (t0 >= 0.0f) {
        if (t0 > ray.length) return false;
        hit->distance = t0;
        // The normal is derived from hit->point, so asking for the normal alone must fill in the
        // point as well.
        if (flags & (RIGO_CAST_NORMAL | RIGO_CAST_POINT)) VecAddScaled(&hit->point, o, u, t0);
        if (flags & RIGO_CAST_NORMAL) {
            VuVec n = hit->point.Sub(e);
            if (radius > 0.0f) {
                n = n.Scale(1.0f / radius);
            } else {
                VxVecNormalise(&n, &n);
            }
            hit->normal = n;
        }
        return true;
    }
    // The roots lie on either side of zero, so the ray starts inside the sphere: a hit at distance
    // 0, unless the caller excludes such starts.
    if (t1 >= 0.0f) {
        if (flags & RIGO_CAST_NO_INSIDE) return false;
        hit->distance = 0.0f;
        hit->point = o;
        if (flags & RIGO_CAST_NORMAL) {
            VuVec n = o.Sub(e);
            VxVecNormalise(&n, &n);
            n.w = 1.0f;
            hit->normal = n;
        }
        return true;
    }
    return false;
}

bool CapsuleGeom::RayCast(const RigoRay& ray, RigoRayHit* hit, u32 flags) {
    hit->wordB = userWord;
    const VuVec& o = ray.origin;
    const VuVec& u = ray.direction;
    VuVec a = EndA(), b = EndB();
    VuVec c = a.Add(b).Scale(0.5f);
    VuVec w = a.Sub(b);
    // Makes the axis a unit vector without a square root.
    if (halfLength != 0.0f) w = w.Scale(1.0f / (2.0f * halfLength));
    VuVec m = o.Sub(c);
    f32 p = VxVecDot(&m, &w);
    // q and e are the parts of m and u across the axis, both negated. The signs cancel in the
    // products, so the quadratic below is that of the infinite cylinder.
    VuVec q = w.Scale(p).Sub(m);
    f32 k = q.LengthSq() - radius * radius;
    if (k < 0.0f) {
        // Inside the cylinder but past an end, the ray can enter the capsule only through the cap
        // on that side, so one sphere is enough.
        if (VxFAbs(p) >= halfLength) return EndTest(p > 0.0f ? endA : endB, ray, hit, flags);
        if (flags & RIGO_CAST_NO_INSIDE) return false;
        hit->distance = 0.0f;
        hit->point = o;
        if (flags & RIGO_CAST_NORMAL) {
            VuVec axisPoint;
            VecAddScaled(&axisPoint, c, w, p);
            VuVec n = o.Sub(axisPoint);
            VxVecNormalise(&n, &n);
            n.w = 1.0f;
            hit->normal = n;
        }
        return true;
    }
    f32 uw = VxVecDot(&u, &w);
    VuVec e = w.Scale(uw).Sub(u);
    f32 qa = e.LengthSq();
    if (qa <= 0.0f) return false;  // along the axis, outside the radius
    f32 qb = 2.0f * VxVecDot(&e, &q);
    f32 disc = qb * qb - 4.0f * qa * k;
    if (disc < 0.0f) return false;
    f32 s = VxSqrt(disc);
    f32 t = (-qb - s) / (2.0f * qa);
    if (t < 0.0f) t = (s - qb) / (2.0f * qa);
    if (t < 0.0f) return false;
    VuVec hp;
    VecAddScaled(&hp, o, u, t);
    VuVec hc = hp.Sub(c);
    f32 h = VxVecDot(&hc, &w);
    // The ray meets the cylinder beyond the segment, so only that end's cap can be hit first.
    // EndTest does its own length check, which is why the one for the side comes after.
    if (h > halfLength) return EndTest(endA, ray, hit, flags);
    if (h < -halfLength) return EndTest(endB, ray, hit, flags);
    if (t > ray.length) return false;
    hit->distance = t;
    if (flags & RIGO_CAST_POINT) hit->point = hp;
    if (flags & RIGO_CAST_NORMAL) {
        VuVec axisPoint;
        VecAddScaled(&axisPoint, c, w, h);
        VuVec n = hp.Sub(axisPoint);
        VxVecNormalise(&n, &n);
        n.w = 1.0f;
        hit->normal = n;
    }
    return true;
}

// Sweeping a sphere equals casting a ray at a capsule thickened by the sphere's radius, so
// hit->point is the sphere's centre at contact. The member itself is changed because EndTest reads
// it too; it must be restored on every path, and nothing else may use the geom meanwhile.
bool CapsuleGeom::SphereCast(const RigoRay& ray, RigoRayHit* hit, u32 flags) {
    f32 keep = radius;
    radius = keep + ray.radius;
    bool got = CapsuleGeom::RayCast(ray, hit, flags);
    radius = keep;
    return got;
}

void CapsuleGeom::Inflate(f32 amount) { radius += amount; }

// Only the sizes are copied: the clone needs its own SetTransform.
Geom* CapsuleGeom::Clone() const { return new CapsuleGeom(radius, halfLength); }

f32 CapsuleGeom::GetVolume() const {
    f32 r = radius;
    return RIGO_PI * r * r * 2.0f * halfLength + 4.0f / 3.0f * RIGO_PI * r * r * r;
}

// Approximates the capsule by a solid cylinder of its full length, about the local axes. Mass 12,
// radius 1 and half length 2 give a length of 6, 6 about Y and 39 about X and Z.
void CapsuleGeom::ComputeInertia(f32 mass, VuMtx* out) const {
    VxMtxSetZero(out);
    f32 r2 = radius * radius;
    f32 len = 2.0f * (halfLength + radius);
    out->m[5] = mass * r2 / 2.0f;
    out->m[0] = out->m[10] = mass * len * len / 12.0f + mass * r2 / 4.0f;
}

void CapsuleGeom::GetFeature(const VuVec&, ContactFeature* out) const {
    out->vertexCount = 2;
    out->vertices[0] = EndB();
    out->vertices[1] = EndA();
    out->radius = radius;
    out->material = userWord;
    out->source = this;
}

// Gives a point of the bare segment; the radius is reported separately by GetMargin. A direction
// square to the axis yields endB.
void CapsuleGeom::Support(VuVec* out, const VuVec& v) const {
    VuVec axis = EndA().Sub(EndB());
    *out = VxVecDot(&axis, &v) > 0.0f ? EndA() : EndB();
}
