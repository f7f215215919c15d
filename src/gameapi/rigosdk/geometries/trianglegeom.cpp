// Triangle geom, the triangle tests other geoms call directly, the shared
// GJK closest point and ray cast of convex primitives, and the decal builder.
//
// A triangle's vertices are already in world space, so it has no transform
// of its own. Its edge flags mark the edges it shares with a neighbour: a
// contact normal that would push a body across such an edge is a seam of
// the mesh, not a real side, and FixEdgeNormal turns it into the face
// normal. Decals gather the static triangles under a projection box into a
// temporary list and clip each one to the box with the contact clipper; the
// result is bounded by the DecalPolygons arrays and a polygon that no longer
// fits whole is not added.
#include "gameapi/rigosdk/geometries/trianglegeom.h"

#include "gameapi/rigosdk/contacts/contactpoint.h"
#include "gameapi/rigosdk/geometries/trilistgeom.h"
#include "gameapi/rigosdk/toolkit/material.h"
#include "gameapi/rigosdk/toolkit/primitives.h"
#include "gameapi/rigosdk/toolkit/rigodraw.h"
#include "gameapi/rigosdk/toolkit/rigovec.h"
#include "vx2api/vxmath/vxscalar.h"

using namespace rigovec;

namespace {

constexpr u32 kTriangleColour = 0xFFFFFFFFu;
// RayTest compares this with a determinant that grows with the triangle's area, so it drops very
// small triangles as well as rays nearly parallel to the plane.
constexpr f32 kRayDet = 0.0000001f;
constexpr f32 kSphereParallel = -0.000001f;
// Slightly below zero, so that a sphere touching at its start, at distance 0, still counts.
constexpr f32 kInsideBound = -0.000001f;
constexpr f32 kEdgeTilt = -0.001f;
// A fraction of the cast's length, not a distance: with a length of 10, hits nearer than 0.01 are
// dropped.
constexpr f32 kGjkNoInside = 0.001f;
constexpr int kDecalPlanes = 6;


// The part of the triangle nearest to a point. SphereCast chooses its swept test by it.
enum Region { REGION_FACE, REGION_A, REGION_B, REGION_C, REGION_AB, REGION_AC, REGION_BC };

// The Voronoi region of p and the nearest point in it.
Region Classify(const VuVec& a, const VuVec& b, const VuVec& c, const VuVec& p, VuVec* q) {
    // Corners are tried first, then edges, and the face is what remains. d1 to d6 are the
    // projections on ab and ac of p as seen from a, b and c; va, vb and vc are the weights of the
    // three corners before scaling. The edge tests count on the corner tests having failed, so
    // keep the order.
    VuVec ab = b.Sub(a), ac = c.Sub(a);
    VuVec ap = p.Sub(a);
    f32 d1 = Dot(ab, ap), d2 = Dot(ac, ap);
    if (d1 <= 0.0f && d2 <= 0.0f) {
        *q = a;
        return REGION_A;
    }
    VuVec bp = p.Sub(b);
    f32 d3 = Dot(ab, bp), d4 = Dot(ac, bp);
    if (d3 >= 0.0f && d4 <= d3) {
        *q = b;
        return REGION_B;
    }
    VuVec cp = p.Sub(c);
    f32 d5 = Dot(ab, cp), d6 = Dot(ac, cp);
    if (d6 >= 0.0f && d5 <= d6) {
        *q = c;
        return REGION_C;
    }
    f32 vc = d1 * d4 - d3 * d2;
    if (vc <= 0.0f && d1 >= 0.0f && d3 <= 0.0f) {
        // d1 - d3 is the squared length of ab. With a at the origin, b (4,0,0), c (0,0,4) and p
        // (1,0,-1), d1 is 4 and d3 is -12, so the point lies 4 / 16 of the way, at (1,0,0).
        VecAddScaled(q, a, ab, d1 / (d1 - d3));
        return REGION_AB;
    }
    f32 vb = d5 * d2 - d1 * d6;
    if (vb <= 0.0f && d2 >= 0.0f && d6 <= 0.0f) {
        VecAddScaled(q, a, ac, d2 / (d2 - d6));
        return REGION_AC;
    }
    f32 va = d3 * d6 - d5 * d4;
    if (va <= 0.0f && d4 - d3 >= 0.0f && d5 - d6 >= 0.0f) {
        VecAddScaled(q, b, c.Sub(b), (d4 - d3) / ((d4 - d3) + (d5 - d6)));
        return REGION_BC;
    }
    f32 k = 1.0f / (va + vb + vc);
    VuVec r;
    VecAddScaled(&r, a, ab, vb * k);
    VecAddScaled(q, r, ac, vc * k);
    return REGION_FACE;
}

// The swept sphere (a point against a rounded segment): the side of the
// segment when the contact lies between its ends, else the nearer end.
f32 SweptPointSegment(const VuVec& p, const VuVec& d, const VuVec& e0, const VuVec& e1, f32 r) {
    f32 t = SweptPointCylinder(p, d, e0, e1, r);
    // This value marks a miss and is passed on as it is.
    if (t == -VX_FLT_MAX) return t;
    VuVec axis = e1.Sub(e0);
    f32 len2 = axis.LengthSq();
    // Without length there is no axis to project on, so the segment is treated as one sphere.
    if (len2 <= 0.0f) return SweptPointSphere(p, d, e0, r);
    VuVec at;
    VecAddScaled(&at, p, d, t);
    // The place of the contact along the segment, 0 at e0 and 1 at e1. On a segment from x 0 to 4,
    // a contact at x 5 gives 1.25 and goes to the sphere at e1.
    f32 s = Dot(at.Sub(e0), axis) / len2;
    if (s < 0.0f) return SweptPointSphere(p, d, e0, r);
    if (s > 1.0f) return SweptPointSphere(p, d, e1, r);
    return t;
}

}  // namespace

TriangleGeom::TriangleGeom() {
    shape = GEOM_TRIANGLE;
    flags = GEOM_FLAGS_BUILT | GEOM_PRIMITIVE;
}

TriangleGeom::~TriangleGeom() = default;

// Not of unit length: it is twice the triangle's area long, so callers that need a direction pass
// it through Unit.
void TriangleGeom::GetNormal(VuVec* out) const { *out = Cross(v[1].Sub(v[0]), v[2].Sub(v[0])); }

void TriangleGeom::Set(const VuVec& a, const VuVec& b, const VuVec& c, uintptr_t user) {
    v[0] = a;
    v[1] = b;
    v[2] = c;
    // w is set to 1 whatever the given corners carry.
    v[0].w = v[1].w = v[2].w = 1.0f;
    userWord = user;
}

// Exact, by region, and the result is the squared distance. out may be null.
f32 TriangleGeom::ClosestPoint(const VuVec& p, VuVec* out) const {
    VuVec q;
    Classify(v[0], v[1], v[2], p, &q);
    q.w = 1.0f;
    if (out) *out = q;
    return DistSq(p, q);
}

bool TriangleGeom::RayTest(const RigoRay& ray, RigoRayHit* hit, u32 flags) const {
    const VuVec& o = ray.origin;
    const VuVec& u = ray.direction;
    VuVec e1 = v[1].Sub(v[0]);
    VuVec e2 = v[2].Sub(v[0]);
    VuVec n = Cross(e1, e2);
    if (!(flags & RIGO_CAST_TWO_SIDED) && Dot(n, u) > 0.0f) return false;
    VuVec h = Cross(u, e2);
    f32 det = Dot(h, e1);
    if (det < kRayDet) return false;
    VuVec s = o.Sub(v[0]);
    // beta and gamma are the weights of v[1] and v[2] times det, so the division waits until the
    // ray is known to pass inside. For corners (0,0,0), (0,0,4), (4,0,0) and a ray from (1,5,1)
    // straight down, det is 16, beta and gamma are 4, and t is 80 / 16 = 5.
    f32 beta = Dot(s, h);
    if (beta < 0.0f || beta > det) return false;
    VuVec q = Cross(s, e1);
    f32 gamma = Dot(q, u);
    if (gamma < 0.0f || beta + gamma > det) return false;
    f32 t = Dot(q, e2) / det;
    // The distance is written before the range test, so it can change even when the result is
    // false; normal and point are set on a hit alone. The upper end is fullLength, not the length
    // that the sphere cast uses.
    hit->distance = t;
    if (t < ray.minDistance || t > ray.fullLength) return false;
    hit->normal = Unit(n);
    VecAddScaled(&hit->point, o, u, t);
    return true;
}

// Takes the part of the normal that lies in the triangle's plane and looks for the edge it leans
// away from. The normal is replaced only if that edge is flagged as shared; facing then chooses
// which side of the face it points to.
void TriangleGeom::FixEdgeNormal(VuVec* normal, bool facing) const {
    VuVec n;
    GetNormal(&n);
    n = Unit(n);
    const VuVec e[3] = {v[1].Sub(v[0]), v[2].Sub(v[1]), v[0].Sub(v[2])};
    VuVec t;
    VecAddScaled(&t, *normal, n, -Dot(n, *normal));
    t = Unit(t);
    int best = -1;
    f32 bestDot = 0.0f;
    for (int i = 0; i < 3; ++i) {
        // An edge crossed with n points out of the triangle, so a negative d means that the normal
        // leans inwards from that edge.
        VuVec m = Unit(Cross(e[i], n));
        f32 d = Dot(m, t);
        if (d < kEdgeTilt && (best < 0 || d > bestDot)) {
            best = i;
            bestDot = d;
        }
    }
    // Bit i of edgeFlags belongs to the edge from v[i] to the next corner, with v[2] to v[0] as
    // bit 2, so the order of e above must match.
    if (best < 0 || !(edgeFlags & (1u << best))) return;
    *normal = facing ? n : n.Negate();
    normal->w = 1.0f;
}

void TriangleGeom::GetAABB(VuVec* min, VuVec* max) const {
    VuVec lo(VX_FLT_MAX, VX_FLT_MAX, VX_FLT_MAX);
    VuVec hi(-VX_FLT_MAX, -VX_FLT_MAX, -VX_FLT_MAX);
    for (const VuVec& p : v) {
        VxVecMin(&lo, &p, &lo);
        VxVecMax(&hi, &p, &hi);
    }
    lo.w = hi.w = 1.0f;
    if (min) *min = lo;
    if (max) *max = hi;
}

void TriangleGeom::DebugDraw() { RigoDrawTriangle(v[0], v[1], v[2], kTriangleColour); }

// Unlike the const overload this goes through the shared GJK code, and its last argument has no
// effect.
f32 TriangleGeom::ClosestPoint(const VuVec& p, VuVec* out, f32) {
    return GeomConvexClosestPoint(*this, p, out);
}

bool TriangleGeom::RayCast(const RigoRay& ray, RigoRayHit* hit, u32 flags) {
    return GeomConvexRayCast(*this, ray, hit, flags);
}

// First finds where the sphere would touch the triangle's plane. If that point lies over the face,
// the distance stands; otherwise the sphere is swept against the nearest corner or edge instead.
// Of the hit, only the distance is set.
bool TriangleGeom::SphereCast(const RigoRay& ray, RigoRayHit* hit, u32 flags) {
    const VuVec& o = ray.origin;
    const VuVec& u = ray.direction;
    const f32 r = ray.radius;
    // Without the flag, a contact up to one radius behind the start is accepted.
    f32 lower = (flags & RIGO_CAST_NO_INSIDE) ? kInsideBound : -r;
    VuVec n;
    GetNormal(&n);
    n = Unit(n);
    f32 dn = Dot(n, u);
    // The sphere has to move against the normal, which also keeps the division by dn below away
    // from zero.
    if (dn >= kSphereParallel) return false;
    f32 d0 = Dot(o.Sub(v[0]), n);
    f32 dist;
    VuVec centre;
    if (d0 < r) {
        // The centre starts behind the face, so the triangle is not met from this side.
        if (d0 < 0.0f) return false;
        dist = 0.0f;
        centre = o;
    } else {
        // The centre stops one radius above the plane: starting 5 above it with radius 0.5 and
        // moving straight down, the distance is (0.5 - 5) / -1 = 4.5.
        dist = (r - d0) / dn;
        VecAddScaled(&centre, o, u, dist);
    }
    VuVec q;
    switch (Classify(v[0], v[1], v[2], centre, &q)) {
    case REGION_FACE: break;
    case REGION_A: dist = SweptPointSphere(o, u, v[0], r); break;
    case REGION_B: dist = SweptPointSphere(o, u, v[1], r); break;
    case REGION_C: dist = SweptPointSphere(o, u, v[2], r); break;
    case REGION_AB: dist = SweptPointSegment(o, u, v[0], v[1], r); break;
    case REGION_AC: dist = SweptPointSegment(o, u, v[0], v[2], r); break;
    case REGION_BC: dist = SweptPointSegment(o, u, v[1], v[2], r); break;
    }
    // Also refuses the -VX_FLT_MAX that SweptPointSegment gives for a miss, and a result that is
    // not a number, because the comparison is negated as a whole.
    if (!(lower < dist && dist <= ray.length)) return false;
    hit->distance = dist;
    return true;
}

void TriangleGeom::GetFeature(const VuVec&, ContactFeature* out) const {
    out->vertexCount = 3;
    out->vertices[0] = v[0];
    out->vertices[1] = v[1];
    out->vertices[2] = v[2];
    // The factors are swapped, so this points opposite to GetNormal.
    out->normal = Unit(Cross(v[2].Sub(v[0]), v[1].Sub(v[0])));
    out->side = 1;
    out->radius = 0.0f;
    out->material = userWord;
    out->source = (const void*)(uintptr_t)source;
    out->edgeFlagsA = edgeFlags & TRIANGLE_EDGE_INTERNAL_MASK;
    // The shift brings the feature flags down by three, so that bit 3 becomes bit 0.
    out->edgeFlagsB = (edgeFlags & TRIANGLE_EDGE_FEATURE_MASK) >> 3;
}

// The corner farthest along d, which need not be of unit length. On a tie the lower index stays.
void TriangleGeom::Support(VuVec* out, const VuVec& d) const {
    int best = 0;
    f32 bestDot = Dot(v[0], d);
    f32 d1 = Dot(v[1], d);
    if (d1 > bestDot) best = 1, bestDot = d1;
    if (Dot(v[2], d) > bestDot) best = 2;
    *out = v[best];
}

// dir goes in as the first search direction and comes back as the vector from the nearest point to
// p. With p at y 3 above a top face at y 1 it is (0,2,0), the result is 4 and the point is at y 1.
f32 GeomConvexClosestPoint(const PrimitiveGeom& g, const VuVec& p, VuVec* out) {
    VuVec dir(0.0f, 1.0f, 0.0f);
    f32 d2 = GjkPointDistance(&g, p, &dir, VX_FLT_MAX);
    // No distance was found; out is left untouched.
    if (d2 == VX_FLT_MAX) return d2;
    if (out) {
        *out = d2 > 0.0f ? p.Sub(dir) : p;
        out->w = 1.0f;
    }
    return d2;
}

bool GeomConvexRayCast(const PrimitiveGeom& g, const RigoRay& ray, RigoRayHit* hit, u32 flags) {
    VuVec segment = ray.direction.Scale(ray.length);
    VuVec n;
    f32 f = 0.0f;
    if (!GjkRayCast(&g, ray.origin, segment, &n, &f)) return false;
    if ((flags & RIGO_CAST_NO_INSIDE) && f < kGjkNoInside) return false;
    // f is the fraction of the segment covered: 0.25 of a ray of length 10 is a distance of 2.5.
    hit->distance = f * ray.length;
    VecAddScaled(&hit->point, ray.origin, ray.direction, hit->distance);
    hit->normal = Unit(n);
    hit->wordB = g.userWord;
    return true;
}

// Polygons lie back to back in vertices, so the start of one is the sum of the counts before it.
// RigoBuildDecal does not call this, and the counts must be filled in first. The first three
// corners give the normal; a polygon with fewer gets a zero one.
void DecalPolygons::ComputeNormals() {
    int first = 0;
    for (int i = 0; i < polygonCount && i < DECAL_MAX_POLYGONS; ++i) {
        int count = vertexCounts[i];
        if (count >= 3 && first + 2 < DECAL_MAX_VERTICES) {
            const VuVec* p = &vertices[first];
            normals[i] = Unit(Cross(p[1].Sub(p[0]), p[2].Sub(p[0])));
        } else {
            normals[i] = VuVec(0.0f, 0.0f, 0.0f);
        }
        first += count;
    }
}

void RigoBuildDecal(const VuMtx& d, DecalPolygons* out, Geom* geom) {
    if (!out) return;
    // The counts are cleared before geom is looked at, so a null geom gives an empty decal rather
    // than the previous one.
    out->polygonCount = 0;
    out->vertexCount = 0;
    if (!geom) return;
    const VuVec r0(d.m[0], d.m[1], d.m[2]);
    const VuVec r1(d.m[4], d.m[5], d.m[6]);
    const VuVec r2(d.m[8], d.m[9], d.m[10]);
    const VuVec r3(d.m[12], d.m[13], d.m[14]);
    VuVec centre;
    // The projection box reaches r0 and r1 to both sides of r3, but along r2 it runs from r3 to r3
    // + r2, so its middle is half of r2 further on.
    VecAddScaled(&centre, r3, r2, 0.5f);
    // The gathering box takes r2 in full, so it is larger than the projection box; clipping
    // removes the surplus. With r2 (0,0,4) and r3 at the origin it covers z -2 to 6, where the
    // projection box covers 0 to 4.
    VuVec half(VxFAbs(r0.x) + VxFAbs(r1.x) + VxFAbs(r2.x), VxFAbs(r0.y) + VxFAbs(r1.y) + VxFAbs(r2.y),
               VxFAbs(r0.z) + VxFAbs(r1.z) + VxFAbs(r2.z));
    TriangleListGeom list;
    geom->GatherInBox(centre.Sub(half), centre.Add(half), &list);
    // The normals are not of unit length, so the offsets carry the same scale. For r0 (2,0,0) and
    // r3 (5,0,0), s0 is 4 and o0 is 10: 2x = 14 puts one side at x 7, and -2x = -6 the other at x
    // 3.
    const f32 s0 = r0.LengthSq(), s1 = r1.LengthSq(), s2 = r2.LengthSq();
    const f32 o0 = Dot(r0, r3), o1 = Dot(r1, r3), o2 = Dot(r2, r3);
    // The clipper's planes carry their offset in w.
    auto plane = [](const VuVec& n, f32 offset) {
        VuVec p = n;
        p.w = offset;
        return p;
    };
    const VuVec planes[kDecalPlanes] = {
        plane(r0, s0 + o0),         plane(r1, s1 + o1),         plane(r0.Negate(), s0 - o0),
        plane(r1.Negate(), s1 - o1), plane(r2.Negate(), -o2), plane(r2, o2 + s2),
    };
    // Triangles are taken in list order until the arrays are full, and the rest are dropped. Geoms
    // that were put in the list as links add nothing.
    for (TriangleGeom* t = list.triangles; t; t = t->next) {
        if (out->polygonCount >= DECAL_MAX_POLYGONS) break;
        if (out->vertexCount + 6 >= DECAL_MAX_VERTICES) break;
        VuVec clipped[CLIP_MAX_VERTICES];
        int n = ClipPolygon(kDecalPlanes, 3, t->v, planes, clipped, nullptr);
        if (n < 1) continue;
        // A triangle cut by six planes can have nine corners: keep the
        // arrays whole rather than trust the six-vertex margin.
        if (out->vertexCount + n > DECAL_MAX_VERTICES) break;
        for (int i = 0; i < n; ++i) out->vertices[out->vertexCount + i] = clipped[i];
        // userWord must be zero or the address of a Material for all triangles gathered here.
        const Material* m = reinterpret_cast<const Material*>(t->userWord);
        int k = out->polygonCount;
        out->vertexCounts[k] = n;
        out->surfaceTypes[k] = m ? (u8)m->materialId : 0;
        out->surfaceFlags[k] = m ? m->surfaceFlags : 0;
        out->polygonCount += 1;
        out->vertexCount += n;
    }
}
