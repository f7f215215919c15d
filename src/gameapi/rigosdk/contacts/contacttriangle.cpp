// Contacts of single triangles against boxes, spheres and capsules: the
// static world and the terrain hand their triangles over one at a time.
// Boxes and capsules behind a triangle's plane get nothing from it; a
// sphere may touch from either side. Contacts name the triangle's source
// word (its object or terrain quad) rather than the temporary triangle, so
// that a joint survives while a body rests on the same source.
#include "gameapi/rigosdk/contacts/contactgen.h"
#include "gameapi/rigosdk/geometries/boxgeom.h"
#include "gameapi/rigosdk/geometries/capsulegeom.h"
#include "gameapi/rigosdk/geometries/spheregeom.h"
#include "gameapi/rigosdk/geometries/trianglegeom.h"
#include "gameapi/rigosdk/ghk/gjk.h"
#include "gameapi/rigosdk/toolkit/primitives.h"
#include "gameapi/rigosdk/toolkit/rigovec.h"
#include "vx2api/vxcore/vxerror.h"
#include "vx2api/vxmath/vxscalar.h"

using namespace rigovec;

namespace {

constexpr f32 kFarAway = 3.4028235e38f;
// Share of the box's smallest half extent taken off to make the core: half extents of 1 leave a
// core of 0.2 with 0.8 of reach around it.
constexpr f32 kFastCore = 0.8f;
// Compared with a squared distance, so a core nearer than about 0.032 counts as touching.
constexpr f32 kFastTouch = 0.001f;
constexpr f32 kEdgeAxisMin = 1e-5f;
// Also a squared length: overlaps under 0.01 give no contact.
constexpr f32 kCapsuleMinOverlap = 0.0001f;

// For each slot, the edge that last separated a capsule from a triangle. Sources equal in their
// low five bits share a slot, so an entry may come from another triangle; it only decides which
// edge is tried first.
u8 g_edgeMemory[32];

// The number itself in pointer form, an identity to compare and not an address to follow.
inline const void* SourceWord(const TriangleGeom* t) { return (const void*)(uintptr_t)t->source; }

}  // namespace

// Box ------------------------------------------------------------------------

bool CollideTriangleFastBox(Geom* gt, Geom* gb, ContactPoint** list) {
    TriangleGeom* tri = static_cast<TriangleGeom*>(gt);
    BoxGeom* box = static_cast<BoxGeom*>(gb);
    VuVec centre(box->matrix.m[12], box->matrix.m[13], box->matrix.m[14]);
    VuVec t = Cross(tri->v[1].Sub(tri->v[0]), tri->v[2].Sub(tri->v[1]));
    // Only the sign matters, so the normal stays unscaled. True here means handled without
    // contact, which keeps the caller from running the full test.
    if (Dot(t, tri->v[0].Sub(centre)) > 0.0f) return true;

    f32 m = box->half[0];
    if (box->half[1] < m) m = box->half[1];
    if (box->half[2] < m) m = box->half[2];
    const f32 s = kFastCore * m;
    box->Inflate(-s);
    // The distance is measured to the shrunken core, and a contact exists while it is below s.
    // With half extents of 1 and the centre 0.95 above the plane, the core is 0.75 away and the
    // depth is 0.8 - 0.75 = 0.05.
    f32 d2 = GjkDistance(tri, box, s * s);
    if (d2 > kFastTouch && d2 < s * s) {
        VuVec p, q;
        GjkClosestPoints(&p, &q);
        VuVec n = q.Sub(p);
        if (n.Normalise() <= 0.0f) VX_ERROR("Bad Normal");
        n.w = 1.0f;
        f32 depth = s - VxSqrt(d2);
        ContactFeature ft, fb;
        ContactFeatureClear(&ft);
        ContactFeatureClear(&fb);
        ft.witness = p;
        fb.witness = q;
        // Both features must be taken before the box is inflated again: the box's feature is the
        // core's, and the radius s makes up the difference.
        tri->GetFeature(n, &ft);
        box->GetFeature(n.Negate(), &fb);
        fb.source = box;
        fb.radius = s;
        ContactPoint* head = *list;
        VuVec cn = n.Negate();
        ClipFeatures(list, &fb, &ft, &cn, depth);
        // The box went into the clipping first, so the new normals point from triangle to box and
        // are turned round here. Stopping at the old head leaves contacts from earlier triangles
        // alone.
        for (ContactPoint* c = *list; c && c != head; c = c->next) {
            c->normal = c->normal.Negate();
            c->normal.w = 1.0f;
        }
        // Clipping can come back empty; the closest point then serves as the single contact.
        if (*list == head) {
            ContactPush(list, tri, box, p, n.Negate(), depth, 1, tri->userWord, box->userWord);
        }
    }
    box->Inflate(s);
    // False only when the core touches the triangle, and in that case nothing was added above, so
    // the caller can run the full test without doubling contacts.
    return d2 > kFastTouch;
}

// Separating-axis test in the box's space: one axis without overlap ends it with no contact,
// otherwise the axis of least overlap becomes the normal and picks the features to clip.
void CollideTriangleBox(Geom* gt, Geom* gb, ContactPoint** list) {
    TriangleGeom* tri = static_cast<TriangleGeom*>(gt);
    BoxGeom* box = static_cast<BoxGeom*>(gb);
    if ((box->flags & GEOM_FAST) && !(box->flags & GEOM_WORLD_TOI)) {
        if (CollideTriangleFastBox(gt, gb, list)) return;
    }
    VuVec v[3];
    // In box space the centre is the origin and the face normals are the unit axes, so the box
    // spans -rb to rb on an axis.
    for (int i = 0; i < 3; ++i) VxVecInvMtxTransform(&v[i], &tri->v[i], &box->matrix);
    const VuVec e[3] = {v[1].Sub(v[0]), v[2].Sub(v[1]), v[0].Sub(v[2])};
    VuVec t = Unit(Cross(e[0], e[1]));
    const f32 d = Dot(t, v[0]);
    if (d > 0.0f) return;

    const f32* h = box->half;
    f32 best = kFarAway;
    VuVec bestAxis;
    // Box faces and edge axes share one test; false: separated.
    auto test = [&](const VuVec& a) {
        f32 rb = VxFAbs(a.x) * h[0] + VxFAbs(a.y) * h[1] + VxFAbs(a.z) * h[2];
        f32 lo = Dot(v[0], a), hi = lo;
        for (int i = 1; i < 3; ++i) {
            f32 p = Dot(v[i], a);
            if (p < lo) lo = p;
            if (p > hi) hi = p;
        }
        // Here pos is the overlap if the axis points from box to triangle, neg if it points the
        // other way. A box with half extents of 1, 0.95 above a flat triangle, gets 1.95 and 0.05
        // on y, so 0.05 wins with the axis negated.
        f32 pos = rb - lo;
        if (pos <= 0.0f) return false;
        if (pos < best) best = pos, bestAxis = a;
        f32 neg = rb + hi;
        if (neg < 0.0f) return false;
        if (neg <= best) best = neg, bestAxis = a.Negate();
        return true;
    };
    for (int i = 0; i < 3; ++i) {
        if (!test(Axis(i))) return;
    }
    // The triangle is a single value d on its own normal, and d is not positive here, so only one
    // direction needs testing.
    f32 r = VxFAbs(t.x) * h[0] + VxFAbs(t.y) * h[1] + VxFAbs(t.z) * h[2];
    if (d < -r) return;
    if (d + r < best) best = d + r, bestAxis = t.Negate();
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) {
            VuVec a = Cross(Axis(i), e[j]);
            // A box axis nearly parallel to an edge gives no usable direction. The edges are not
            // unit length, so this limit depends on their size too.
            if (a.LengthSq() < kEdgeAxisMin) continue;
            if (!test(Unit(a))) return;
        }
    }
    VuVec axis;
    VxVecMtxRotate(&axis, &bestAxis, &box->matrix);
    axis.w = 1.0f;
    // The axis is corrected before the features are chosen, so that both follow the final normal.
    if (!(box->flags & GEOM_NO_EDGE_FIX)) tri->FixEdgeNormal(&axis, false);

    ContactFeature ft, fb;
    ContactFeatureClear(&ft);
    ContactFeatureClear(&fb);
    box->GetFeature(axis, &fb);
    tri->GetFeature(axis.Negate(), &ft);
    fb.source = box;
    VuVec n = axis.Negate();
    ClipFeatures(list, &ft, &fb, &n, best);
}

// Sphere ---------------------------------------------------------------------

void CollideTriangleSphere(Geom* gt, Geom* gs, ContactPoint** list) {
    TriangleGeom* tri = static_cast<TriangleGeom*>(gt);
    SphereGeom* sphere = static_cast<SphereGeom*>(gs);
    VuVec c = VuVec::FromVxVec(sphere->centre);
    f32 r = sphere->GetRadius();
    VuVec q;
    f32 s = tri->ClosestPoint(c, &q);
    // Here s is a squared distance. Exact touch passes and gives depth 0; a centre on the triangle
    // has no direction for a normal and is dropped.
    if (s > r * r || s <= 1.1920929e-7f) return;
    VuVec n = Unit(q.Sub(c));
    f32 dist = VxSqrt(s);
    if (dist <= 0.0f) return;
    ContactPush(list, SourceWord(tri), sphere, q, n, r - dist, tri->source, tri->userWord,
                sphere->userWord);
}

// Capsule --------------------------------------------------------------------

u8 TriangleCapsuleEdgeMemory(u32 source) { return g_edgeMemory[source & 31]; }

// The axis must be unit length, or r would not be on the same scale as the projections.
void ProjectSegment(const VuVec& p, const VuVec& q, f32 r, const VuVec& a, f32* mn, f32* mx) {
    f32 pp = Dot(p, a), pq = Dot(q, a);
    *mn = (pp < pq ? pp : pq) - r;
    *mx = (pp > pq ? pp : pq) + r;
}

void ProjectTriangle(const TriangleGeom* tri, const VuVec& a, f32* mn, f32* mx) {
    *mn = *mx = Dot(tri->v[0], a);
    for (int i = 1; i < 3; ++i) {
        f32 p = Dot(tri->v[i], a);
        if (p < *mn) *mn = p;
        if (p > *mx) *mx = p;
    }
}

bool OverlapIntervals(f32 capMax, f32 capMin, f32 triMax, f32 triMin, VuVec* axis, bool* flip,
                      f32* overlap) {
    if (triMax <= capMin || capMax <= triMin) return false;
    f32 o1 = triMax - capMin, o2 = capMax - triMin;
    if (o2 < o1) {
        *axis = axis->Negate();
        *flip = !*flip;
        *overlap = o2;
    } else {
        *overlap = o1;
    }
    return true;
}

// Returns the squared overlap, or -1 when the shapes are apart or the segment's midpoint is behind
// the plane; point and outAxis are written only on overlap.
f32 TriangleCapsuleAxis(const TriangleGeom* tri, const CapsuleGeom* cap, VuVec* point, VuVec* outAxis) {
    const VuVec& a = tri->v[0];
    const VuVec P = cap->EndA(), Q = cap->EndB();
    const f32 r = cap->radius;
    VuVec t = Unit(Cross(tri->v[1].Sub(a), tri->v[2].Sub(tri->v[1])));
    VuVec m = P.Add(Q).Scale(0.5f);
    if (Dot(a.Sub(m), t) > 0.0f) return -1.0f;

    f32 cmin, cmax, tmin, tmax, o;
    bool flip = false;
    VuVec axis = t;
    ProjectSegment(P, Q, r, axis, &cmin, &cmax);
    tmin = tmax = Dot(a, t);
    if (!OverlapIntervals(cmax, cmin, tmax, tmin, &axis, &flip, &o)) return -1.0f;
    f32 best = o;
    VuVec bestAxis = axis;
    VuVec bestPoint = flip ? P : Q;

    const u32 slot = tri->source & 31;
    // Bodies move little between calls, so the edge that separated last time is likely to do so
    // again and end the loop at once.
    int start = g_edgeMemory[slot] % 3;
    for (int k = 0; k < 3; ++k) {
        int i = (start + k) % 3;
        const VuVec& e0 = tri->v[i];
        VuVec edge = tri->v[(i + 1) % 3].Sub(e0);
        f32 s, u;
        ClosestSegmentParams(P, Q.Sub(P), e0, edge, &s, &u);
        VuVec sp = P.Add(Q.Sub(P).Scale(s));
        VuVec ep = e0.Add(edge.Scale(u));
        VuVec d = sp.Sub(ep);
        // The line between the closest points is the axis. When they nearly meet it has no
        // reliable direction, so the cross product stands in, and a nearly parallel pair is
        // skipped.
        if (d.LengthSq() > 0.001f) {
            axis = Unit(d);
        } else {
            axis = Cross(Q.Sub(P), edge);
            if (axis.LengthSq() < 0.0001f) continue;
            axis = Unit(axis);
        }
        ProjectSegment(P, Q, r, axis, &cmin, &cmax);
        ProjectTriangle(tri, axis, &tmin, &tmax);
        bool f = false;
        if (!OverlapIntervals(cmax, cmin, tmax, tmin, &axis, &f, &o)) {
            g_edgeMemory[slot] = (u8)i;
            return -1.0f;
        }
        // An edge replaces the face axis only when strictly shallower.
        if (o < best) {
            best = o;
            bestAxis = axis;
            bestPoint = sp;
        }
    }
    *point = bestPoint.Sub(bestAxis.Scale(r));
    *outAxis = bestAxis;
    return best * best;
}

void CollideTriangleCapsule(Geom* gt, Geom* gc, ContactPoint** list) {
    TriangleGeom* tri = static_cast<TriangleGeom*>(gt);
    CapsuleGeom* cap = static_cast<CapsuleGeom*>(gc);
    VuVec point, axis;
    f32 v = TriangleCapsuleAxis(tri, cap, &point, &axis);
    // Also catches the -1 result, for which point and axis are unset.
    if (v < kCapsuleMinOverlap) return;
    if (!(cap->flags & GEOM_NO_EDGE_FIX)) {
        VuVec n;
        tri->GetNormal(&n);
        n = Unit(n);
        if (!(Dot(axis, n) > 0.01f) || v > cap->radius) tri->FixEdgeNormal(&axis, true);
    }
    ContactFeature ft, fc;
    ContactFeatureClear(&ft);
    ContactFeatureClear(&fc);
    tri->GetFeature(axis, &ft);
    cap->GetFeature(axis.Negate(), &fc);
    ft.source = tri;
    fc.source = cap;
    ContactPoint* head = *list;
    ClipFeatures(list, &ft, &fc, &axis, v);
    if (*list == head) {
        // The overlap came back squared, hence the root: 0.01 means a depth of 0.1.
        ContactPush(list, tri, cap, point, axis, VxSqrt(v), 1, tri->userWord, cap->userWord);
    }
}
