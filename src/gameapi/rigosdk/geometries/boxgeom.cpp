// Box geom. Every query works in world space on the stored matrix: local
// components are dot products with the axis rows, measured from the centre
// in row 3. A box of zero extents is a point and answers as one.
#include "gameapi/rigosdk/geometries/boxgeom.h"

#include <cmath>
#include <utility>

#include "gameapi/rigosdk/geometries/trianglegeom.h"
#include "gameapi/rigosdk/geometries/trilistgeom.h"
#include "gameapi/rigosdk/toolkit/rigodraw.h"
#include "gameapi/rigosdk/toolkit/rigovec.h"
#include "vx2api/vxmath/vxscalar.h"

namespace {

constexpr u32 kBoxColour = 0xFF00FFFFu;
constexpr f32 kRayParallel = 0.001f;

inline VuVec Row(const VuMtx& m, int r) { return VuVec(m.m[r * 4], m.m[r * 4 + 1], m.m[r * 4 + 2]); }

}  // namespace

BoxGeom::BoxGeom(f32 hx, f32 hy, f32 hz) {
    shape = GEOM_BOX;
    half[0] = GeomCheckSize(hx);
    half[1] = GeomCheckSize(hy);
    half[2] = GeomCheckSize(hz);
    VxMtxSetIdentity(&matrix);
}

BoxGeom::~BoxGeom() = default;

void BoxGeom::GetHalfExtents(f32 out[3]) const {
    out[0] = half[0];
    out[1] = half[1];
    out[2] = half[2];
}

void BoxGeom::SetHalfExtents(f32 hx, f32 hy, f32 hz) {
    half[0] = GeomCheckSize(hx);
    half[1] = GeomCheckSize(hy);
    half[2] = GeomCheckSize(hz);
}

// The fourth floats of rows 0 to 2 hold the box's reach along world x, y and z, which GetAABB
// reads. Halves (1, 2, 3) after a quarter turn about z reach 2, 1 and 3. Only this method works
// them out, so after a change of size the bounds follow at the next SetTransform. The loop never
// reads the floats it writes, so working in place is sound.
void BoxGeom::SetTransform(const VuMtx& m) {
    matrix = m;
    const f32* a = matrix.m;
    for (int axis = 0; axis < 3; ++axis) {
        matrix.m[axis * 4 + 3] = std::fabs(a[axis]) * half[0] + std::fabs(a[4 + axis]) * half[1] +
                                 std::fabs(a[8 + axis]) * half[2];
    }
}

// The copy carries the reaches in its fourth column, so it is not a plain affine matrix.
void BoxGeom::GetTransform(VuMtx* out) const {
    if (out) *out = matrix;
}

// Either pointer may be null, and w is left unwritten.
void BoxGeom::GetAABB(VuVec* min, VuVec* max) const {
    const f32* m = matrix.m;
    if (min) min->x = m[12] - m[3], min->y = m[13] - m[7], min->z = m[14] - m[11];
    if (max) max->x = m[12] + m[3], max->y = m[13] + m[7], max->z = m[14] + m[11];
}

void BoxGeom::DebugDraw() {
    VuMtx m = matrix;
    // The reaches must not get into the drawing, so a copy gets its usual fourth column back.
    m.m[3] = m.m[7] = m.m[11] = 0.0f;
    m.m[15] = 1.0f;
    VxVec h = {half[0], half[1], half[2]};
    RigoDrawOrientedBox(m, h, kBoxColour);
    if (flags & GEOM_FAST) {
        // Less than the smallest half, so the inner box keeps a positive size: halves (1, 2, 3)
        // give a cut of 0.8 and an inner box of (0.2, 1.2, 2.2).
        f32 cut = 0.8f * VxFMin(half[0], VxFMin(half[1], half[2]));
        VxVec inner = {half[0] - cut, half[1] - cut, half[2] - cut};
        RigoDrawOrientedBox(m, inner, kBoxColour);
    }
}

// Starts from the vector from centre to p and takes away its clamped part along each axis; what is
// left runs from the nearest point to p. With halves of 1, a local point (3, 0.5, 0) leaves (2, 0,
// 0) and returns the squared distance 4. A point inside leaves nothing: out is p, give or take
// rounding. The distance limit is ignored.
f32 BoxGeom::ClosestPoint(const VuVec& p, VuVec* out, f32) {
    VuVec c = Row(matrix, 3);
    VuVec d = p.Sub(c);
    VuVec l;
    VxVecInvMtxRotate(&l, &d, &matrix);
    const f32 li[3] = {l.x, l.y, l.z};
    for (int i = 0; i < 3; ++i) {
        f32 k = li[i] <= -half[i] ? -half[i] : VxFMin(li[i], half[i]);
        VuVec axis = Row(matrix, i);
        VecAddScaled(&d, d, axis, -k);
    }
    *out = p.Sub(d);
    return d.LengthSq();
}

// Cuts the ray against the three pairs of faces in box axes, keeping the latest entry and the
// earliest exit. With halves of 1, a ray from x = -5 along +x enters at 4 and leaves at 6, so the
// distance is 4.
bool BoxGeom::RayCast(const RigoRay& ray, RigoRayHit* hit, u32 flags) {
    VuVec c = Row(matrix, 3);
    VuVec oc = ray.origin.Sub(c);
    VuVec q, w;
    VxVecInvMtxRotate(&q, &oc, &matrix);
    VxVecInvMtxRotate(&w, &ray.direction, &matrix);
    const f32 qi[3] = {q.x, q.y, q.z};
    const f32 wi[3] = {w.x, w.y, w.z};
    f32 tNear = -VX_FLT_MAX;
    // Starting at the ray's length rejects a box that begins beyond its end.
    f32 tFar = ray.length;
    int axis = 0;
    for (int i = 0; i < 3; ++i) {
        // Nearly parallel to this pair of faces, where dividing would give huge or undefined
        // values: the ray must already run between them.
        if (std::fabs(wi[i]) < kRayParallel) {
            if (qi[i] < -half[i] || qi[i] > half[i]) return false;
        } else {
            f32 t1 = (-half[i] - qi[i]) / wi[i];
            f32 t2 = (half[i] - qi[i]) / wi[i];
            // A ray going down the axis meets the positive face first.
            if (t1 > t2) {
                f32 s = t1;
                t1 = t2;
                t2 = s;
            }
            if (t2 < tFar) tFar = t2;
            if (t1 > tNear) {
                tNear = t1;
                axis = i;
            }
        }
        if (tNear > tFar) return false;
    }
    if (tFar < 0.0f) return false;
    // A negative entry means the ray starts inside. Without the flag that is still a hit, with a
    // negative distance and a point behind the start.
    if ((flags & RIGO_CAST_NO_INSIDE) && tNear < 0.0f) return false;
    if (flags & RIGO_CAST_NORMAL) {
        const f32* r = &matrix.m[axis * 4];
        VuVec n(r[0], r[1], r[2]);
        n.w = r[3];
        // Turned to face against the ray, since the axis row alone does not tell which of the two
        // faces was entered.
        if (rigovec::Dot(n, ray.direction) > 0.0f) {
            n.x = -n.x, n.y = -n.y, n.z = -n.z;
        }
        hit->normal = n;
    }
    if (flags & RIGO_CAST_POINT) VecAddScaled(&hit->point, ray.origin, ray.direction, tNear);
    hit->distance = tNear;
    hit->wordB = userWord;
    return true;
}

bool BoxGeom::SphereCast(const RigoRay& ray, RigoRayHit* hit, u32 flags) {
    const f32 r = ray.radius;
    // A sphere against the box becomes its centre against a box larger by the radius. The geom's
    // own halves change during the call, so they are put back before the miss returns and before
    // ClosestPoint needs the true size.
    for (f32& h : half) h += r;
    bool got = BoxGeom::RayCast(ray, hit, flags);
    for (f32& h : half) h -= r;
    if (!got) return false;
    VecAddScaled(&hit->point, ray.origin, ray.direction, hit->distance);
    VuVec q;
    BoxGeom::ClosestPoint(hit->point, &q, VX_FLT_MAX);
    // hit->point stays the sphere's centre at the touch, set whatever the flags ask. The normal
    // runs to it from the nearest point of the box and keeps that length, which on a face is the
    // radius.
    hit->normal = hit->point.Sub(q);
    return true;
}

void BoxGeom::Inflate(f32 amount) {
    for (f32& h : half) h += amount;
}

// Carries over the sizes alone; the copy starts at the identity, and its pose is for the caller to
// set.
Geom* BoxGeom::Clone() const { return new BoxGeom(half[0], half[1], half[2]); }

f32 BoxGeom::GetVolume() const { return 8.0f * half[0] * half[1] * half[2]; }

// The same formula as RigidMass::SetBox, as an inertia and not its inverse.
void BoxGeom::ComputeInertia(f32 mass, VuMtx* out) const {
    VxMtxSetZero(out);
    f32 x2 = half[0] * half[0], y2 = half[1] * half[1], z2 = half[2] * half[2];
    out->m[0] = mass * (y2 + z2) / 3.0f;
    out->m[5] = mass * (x2 + z2) / 3.0f;
    out->m[10] = mass * (x2 + y2) / 3.0f;
}

// Returns the face that looks most nearly along v. For an unturned box and v = (0.2, -0.9, 0.1)
// that is the face with normal (0, -1, 0) and side 1. On a tie the lower axis wins.
void BoxGeom::GetFeature(const VuVec& v, ContactFeature* out) const {
    VuVec axes[3] = {Row(matrix, 0), Row(matrix, 1), Row(matrix, 2)};
    int k = 0;
    f32 best = rigovec::Dot(axes[0], v);
    for (int i = 1; i < 3; ++i) {
        f32 p = rigovec::Dot(axes[i], v);
        if (std::fabs(p) > std::fabs(best)) {
            best = p;
            k = i;
        }
    }
    f32 s = best >= 0.0f ? 1.0f : -1.0f;
    out->normal = axes[k].Scale(s);
    out->side = s < 0.0f ? 1 : 0;
    out->vertexCount = 4;
    out->radius = 0.0f;
    out->material = userWord;
    out->source = this;
    // The two axes after and before k, wrapping round: k = 0 gives 1 and 2, k = 2 gives 0 and 1.
    const int j = k == 2 ? 0 : k + 1, l = k == 0 ? 2 : k - 1;
    VuVec u = axes[j].Scale(half[j]);
    VuVec w = axes[l].Scale(half[l]);
    VuVec f = axes[k].Scale(s * half[k]);
    VuVec cf = Row(matrix, 3).Add(f);
    // The corners go round the rim, so neighbours share an edge. The order is the same for both
    // sides, so the winding seen from outside is opposite on the negative face.
    out->vertices[0] = cf.Add(u).Add(w);
    out->vertices[1] = cf.Add(u).Sub(w);
    out->vertices[2] = cf.Sub(u).Sub(w);
    out->vertices[3] = cf.Sub(u).Add(w);
}

// The corner farthest along v: each axis adds its half on the side v points to. A component of 0
// takes the positive side, so the answer is always a corner.
void BoxGeom::Support(VuVec* out, const VuVec& v) const {
    VuVec w;
    VxVecInvMtxRotate(&w, &v, &matrix);
    const f32 wi[3] = {w.x, w.y, w.z};
    VuVec p = Row(matrix, 3);
    for (int i = 0; i < 3; ++i) {
        VuVec axis = Row(matrix, i);
        VecAddScaled(&p, p, axis, wi[i] >= 0.0f ? half[i] : -half[i]);
    }
    *out = p;
}

// The static world hands its geoms the contact query as a gathering of
// triangles; a box that gave none would let every body through it. Each
// face becomes two triangles wound outwards, gathered when the face's own
// bounds meet the query box.
void BoxGeom::GatherInBox(const VuVec& min, const VuVec& max, TriangleListGeom* list) {
    if (!list) return;
    VuVec lo, hi;
    GetAABB(&lo, &hi);
    // Strict comparisons, so boxes that just touch still count as meeting.
    if (lo.x > max.x || lo.y > max.y || lo.z > max.z || hi.x < min.x || hi.y < min.y || hi.z < min.z) return;
    list->owner = owner;
    const VuVec axis[3] = {VuVec(matrix.m[0], matrix.m[1], matrix.m[2]), VuVec(matrix.m[4], matrix.m[5], matrix.m[6]),
                           VuVec(matrix.m[8], matrix.m[9], matrix.m[10])};
    const VuVec centre(matrix.m[12], matrix.m[13], matrix.m[14]);
    for (int k = 0; k < 3; ++k) {
        for (int side = 0; side < 2; ++side) {
            const f32 s = side ? -1.0f : 1.0f;
            // (u, v, normal) right-handed, so the corners run anticlockwise
            // seen from outside.
            int a = (k + 1) % 3, b = (k + 2) % 3;
            // The negative face has its normal turned round, so u and v change places to keep the
            // set right-handed.
            if (side) std::swap(a, b);
            const VuVec n = axis[k].Scale(s * half[k]);
            const VuVec u = axis[a].Scale(half[a]), v = axis[b].Scale(half[b]);
            const VuVec c = centre.Add(n);
            const VuVec p[4] = {c.Sub(u).Sub(v), c.Add(u).Sub(v), c.Add(u).Add(v), c.Sub(u).Add(v)};
            VuVec flo = p[0], fhi = p[0];
            for (const VuVec& q : p) {
                flo = VuVec(VxFMin(flo.x, q.x), VxFMin(flo.y, q.y), VxFMin(flo.z, q.z));
                fhi = VuVec(VxFMax(fhi.x, q.x), VxFMax(fhi.y, q.y), VxFMax(fhi.z, q.z));
            }
            if (flo.x > max.x || flo.y > max.y || flo.z > max.z || fhi.x < min.x || fhi.y < min.y || fhi.z < min.z) continue;
            for (int t = 0; t < 2; ++t) {
                TriangleGeom* tri = new TriangleGeom();
                // Triangles added before a failed allocation stay in the list.
                if (!tri) return;
                // The triangles are corners 0, 1, 2 and 0, 2, 3, sharing the diagonal from corner
                // 0.
                tri->Set(p[0], p[t + 1], p[t + 2], userWord);
                // Both triangles carry their face's number, 0 to 5, with the mark telling the
                // second from the first: the negative z face is 2 * 2 + 1 = 5.
                tri->source = (u32)(k * 2 + side) + (t ? TRIANGLE_SOURCE_SECOND : 0);
                list->AddTriangle(tri);
            }
        }
    }
}
