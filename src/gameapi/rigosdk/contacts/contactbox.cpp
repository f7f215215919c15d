// Contacts of boxes against spheres, capsules and boxes. Work happens in the
// box's frame (axes in the matrix rows, position in row 3); a separating-axis
// test picks the contact direction and, where two features meet, clipping
// builds the manifold.
#include "gameapi/rigosdk/contacts/contactgen.h"

#include <cmath>

#include "gameapi/rigosdk/geometries/boxgeom.h"
#include "gameapi/rigosdk/geometries/capsulegeom.h"
#include "gameapi/rigosdk/geometries/spheregeom.h"
#include "gameapi/rigosdk/toolkit/primitives.h"
#include "gameapi/rigosdk/toolkit/rigovec.h"
#include "vx2api/vxmath/vxmtx.h"
#include "vx2api/vxmath/vxscalar.h"

using namespace rigovec;

namespace {


// For points: the box's position takes part, as it does in ToWorld, which goes the other way.
// Directions go through RigoVecRotate instead, which uses the 3x3 part and so ignores the
// position.
VuVec ToLocal(const BoxGeom* box, const VxVec& p) {
    VuVec out;
    VxVecInvMtxTransform(&out, &p, &box->matrix);
    return out;
}
VuVec ToWorld(const BoxGeom* box, const VxVec& p) {
    VuVec out;
    VxVecMtxTransform(&out, &p, &box->matrix);
    out.w = 1.0f;
    return out;
}
// The kit's rotation of a vector by a matrix's 3x3 part.
VuVec RigoVecRotate(const VuMtx& m, const VxVec& v) {
    VuVec out;
    VxVecMtxRotate(&out, &v, &m);
    out.w = 1.0f;
    return out;
}

}  // namespace

// Box against sphere ----------------------------------------------------------

ContactPoint* BoxSphereContact(const BoxGeom* box, const SphereGeom* sphere, ContactPoint** list) {
    VuVec c = VuVec::FromVxVec(sphere->centre);
    f32 r = sphere->GetRadius();
    VuVec p = Row(box->matrix, 3);
    VuVec lc = c.Sub(p);
    VuVec l;
    VxVecInvMtxRotate(&l, &lc, &box->matrix);
    // d = c - q, q the box point nearest the centre.
    VuVec q = p;
    for (int i = 0; i < 3; ++i) {
        // Clamping the centre to the box on each axis gives the nearest point: with a half size of
        // 1, a coordinate of 1.7 gives 1 and a coordinate of 0.4 stays. A centre inside the box is
        // its own nearest point, so d becomes zero.
        f32 li = Comp(l, i), h = box->half[i];
        f32 k = li < -h ? -h : (li > h ? h : li);
        q = q.Add(Row(box->matrix, i).Scale(k));
    }
    VuVec d = c.Sub(q);
    f32 s = d.LengthSq();
    // The limit is on the squared distance, so it stands for about 0.032 units. Below it d is too
    // short to give a dependable direction, and the face search further down supplies the normal.
    if (s > 0.001f) {
        if (s >= r * r) return nullptr;
        f32 dist = VxSqrt(s);
        VuVec n = d.Scale(-1.0f / dist);
        return ContactPush(list, box, sphere, q, n, r - dist, 1, box->userWord, sphere->userWord);
    }
    // The centre is inside or on the surface: push out through the nearest face.
    int k = 0;
    // The gap is the distance from the centre to the nearer face on each axis. For half sizes 1,
    // 2, 3 and a local centre of (0.5, 1.9, 0) the gaps are 0.5, 0.1 and 3, so Y is chosen. On a
    // tie the earlier axis stays.
    f32 gap = box->half[0] - std::fabs(l.x);
    for (int i = 1; i < 3; ++i) {
        f32 g = box->half[i] - std::fabs(Comp(l, i));
        if (g < gap) {
            gap = g;
            k = i;
        }
    }
    VuVec axis = Row(box->matrix, k);
    VuVec n = Comp(l, k) <= 0.0f ? axis : axis.Negate();
    return ContactPush(list, box, sphere, c.Sub(n.Scale(r)), n, gap + r, 1, box->userWord,
                       sphere->userWord);
}

// The casts are unchecked, so the caller must pass the box first and the sphere second.
void CollideBoxSphere(Geom* box, Geom* sphere, ContactPoint** list) {
    BoxSphereContact(static_cast<const BoxGeom*>(box), static_cast<const SphereGeom*>(sphere), list);
}

// Box against capsule ---------------------------------------------------------

bool BoxCapsuleTestAxis(VuVec* axis, f32 e, const VuVec& q, const VuVec& p, f32 r, f32* projQ,
                        f32* projP, f32* overlap, bool* flip) {
    *projQ = Dot(q, *axis);
    *projP = Dot(p, *axis);
    // The capsule's interval on the axis is that of its two end centres widened by r, and the
    // box's is -e to e. With e = 1, r = 0.5 and projections 1.2 and 3, cmin is 0.7 and the overlap
    // on the positive side is 0.3.
    f32 cmin = (*projQ < *projP ? *projQ : *projP) - r;
    f32 cmax = (*projQ > *projP ? *projQ : *projP) + r;
    f32 oNeg = cmax + e;
    f32 oPos = e - cmin;
    if (oNeg < 0.0f || oPos < 0.0f) return false;
    // The smaller overlap shows which side of the box the capsule is on. The axis is turned where
    // needed so that it leads from the box to the capsule; later steps rely on that direction.
    if (oPos >= oNeg) {
        *axis = axis->Negate();
        *flip = true;
        *overlap = oNeg;
    } else {
        *flip = false;
        *overlap = oPos;
    }
    return true;
}

bool BoxCapsuleCrossAxis(int k, const f32 h[3], const VuVec& q, const VuVec& u, VuVec* axis,
                         f32* extent) {
    VuVec a = Cross(Axis(k), u);
    // u has unit length, so this is the squared sine of the angle between the capsule and axis k.
    // The limit is reached at about 1.8 degrees. A capsule of zero length has a zero u and takes
    // the parallel path too.
    if (a.LengthSq() >= 0.001f) {
        a.Normalise();
        *axis = a;
        *extent = std::fabs(a.x) * h[0] + std::fabs(a.y) * h[1] + std::fabs(a.z) * h[2];
        return true;
    }
    // Parallel to axis k: only a capsule beyond the box's cross-section on
    // both other axes gets an axis, from the nearest box edge to its end.
    int i = (k + 1) % 3, j = (k + 2) % 3;
    // One end is enough for this test, since a capsule nearly parallel to k has both ends at
    // almost the same place on the other two axes.
    if (std::fabs(Comp(q, i)) <= h[i] || std::fabs(Comp(q, j)) <= h[j]) return false;
    VuVec corner(0.0f, 0.0f, 0.0f);
    SetComp(&corner, i, Comp(q, i) < 0.0f ? -h[i] : h[i]);
    SetComp(&corner, j, Comp(q, j) < 0.0f ? -h[j] : h[j]);
    // With k = 2, half sizes of 1 and q = (1.3, 1.4, 0), the corner is (1, 1, 0) and v is (0.3,
    // 0.4, 0), which normalises to (0.6, 0.8, 0) with an extent of 1.4. Clearing component k keeps
    // the axis perpendicular to the box edge.
    VuVec v = q.Sub(corner);
    SetComp(&v, k, 0.0f);
    if (v.Normalise() <= 0.0f) return false;
    *axis = v;
    *extent = Dot(corner, v);
    return true;
}

// Returns the squared depth, or -1 when there is no contact, in which case the three outputs are
// left unwritten. On success outAxis is in world space and leads from the box to the capsule.
f32 BoxCapsuleAxis(const BoxGeom* box, const CapsuleGeom* cap, VuVec* boxPoint, VuVec* capPoint,
                   VuVec* outAxis) {
    const f32* h = box->half;
    const f32 r = cap->radius;
    VuVec q = ToLocal(box, cap->endB);
    VuVec p = ToLocal(box, cap->endA);
    VuVec u = p.Sub(q);
    f32 len = 2.0f * cap->halfLength;
    // Zero length is handled apart to avoid a division by zero; u then stays zero and the cross
    // axes fall back to their parallel case.
    u = len > 0.0f ? u.Scale(1.0f / len) : VuVec(0.0f, 0.0f, 0.0f);

    VuVec axes[6];
    f32 overlaps[6];
    bool valid[6] = {};
    f32 pq, pp;
    for (int i = 0; i < 3; ++i) {
        axes[i] = Axis(i);
        bool flip;
        if (!BoxCapsuleTestAxis(&axes[i], h[i], q, p, r, &pq, &pp, &overlaps[i], &flip)) return -1.0f;
        valid[i] = true;
    }
    f32 extents[3];
    for (int k = 0; k < 3; ++k) {
        // No usable axis for this k is not a separation: the slot stays invalid and the search
        // goes on.
        if (!BoxCapsuleCrossAxis(k, h, q, u, &axes[3 + k], &extents[k])) continue;
        bool flip;
        if (!BoxCapsuleTestAxis(&axes[3 + k], extents[k], q, p, r, &pq, &pp, &overlaps[3 + k], &flip))
            return -1.0f;
        valid[3 + k] = true;
    }

    // An end beyond an edge or a corner of the box decides on its own.
    for (int e = 0; e < 2; ++e) {
        const VuVec& end = e == 0 ? q : p;
        VuVec dir = e == 0 ? u : u.Negate();
        int outside = 0;
        VuVec c = end;
        for (int i = 0; i < 3; ++i) {
            f32 v = Comp(end, i);
            if (std::fabs(v) > h[i]) {
                ++outside;
                SetComp(&c, i, v < 0.0f ? -h[i] : h[i]);
            }
        }
        if (outside < 2) continue;
        VuVec v = end.Sub(c);
        // dir leads from this end to the other one. A positive product means the capsule moves
        // away from the nearest box point c from here on, so this end is its closest part and a
        // sphere test against c settles the matter. Otherwise the other axes decide.
        if (!(Dot(v, dir) > 0.0f)) continue;
        f32 v2 = v.LengthSq();
        // With r = 0.6 and an end 0.5 from c, the depth is 0.1 and the result 0.01. At a distance
        // of exactly r there is no contact.
        if (v2 > 0.0f && v2 < r * r) {
            f32 vl = VxSqrt(v2);
            *outAxis = RigoVecRotate(box->matrix, v.Scale(1.0f / vl));
            *boxPoint = ToWorld(box, c);
            *capPoint = boxPoint->Sub(outAxis->Scale(r - vl));
            return (r - vl) * (r - vl);
        }
        return -1.0f;
    }

    int best = -1;
    for (int i = 0; i < 6; ++i) {
        if (!valid[i] || !(overlaps[i] > 0.0f)) continue;
        // Least overlap wins. The strict comparison lets the earlier axis keep a tie, so a face is
        // preferred to an edge.
        if (best < 0 || overlaps[i] < overlaps[best]) best = i;
    }
    if (best < 0) return -1.0f;
    const VuVec& a = axes[best];
    f32 o = overlaps[best];
    if (best < 3) {
        // The capsule end deeper along the axis, on its surface, kept inside the box.
        VuVec end = Dot(q, a) < Dot(p, a) ? q : p;
        VuVec cp = end.Sub(a.Scale(r));
        for (int i = 0; i < 3; ++i) {
            f32 v = Comp(cp, i);
            SetComp(&cp, i, v < -h[i] ? -h[i] : (v > h[i] ? h[i] : v));
        }
        *outAxis = RigoVecRotate(box->matrix, a);
        *capPoint = ToWorld(box, cp);
        *boxPoint = capPoint->Add(outAxis->Scale(o));
    } else {
        // Of the four box edges parallel to axis k, takes the one on the side the axis points to,
        // starting at its negative end.
        int k = best - 3;
        VuVec start(0.0f, 0.0f, 0.0f);
        for (int i = 0; i < 3; ++i) {
            if (i == k) SetComp(&start, i, -h[i]);
            else SetComp(&start, i, Comp(a, i) < 0.0f ? -h[i] : h[i]);
        }
        VuVec edge = Axis(k).Scale(2.0f * h[k]);
        f32 s, t;
        // s and t place the closest points on the box edge and on the capsule's core segment. The
        // core point is then moved back by r to lie on the capsule's surface.
        ClosestSegmentParams(start, edge, q, p.Sub(q), &s, &t);
        VuVec bp = start.Add(edge.Scale(s));
        VuVec sp = q.Add(p.Sub(q).Scale(t)).Sub(a.Scale(r));
        *outAxis = RigoVecRotate(box->matrix, a);
        *boxPoint = ToWorld(box, bp);
        *capPoint = ToWorld(box, sp);
    }
    return o * o;
}

void CollideBoxCapsule(Geom* gb, Geom* gc, ContactPoint** list) {
    const BoxGeom* box = static_cast<const BoxGeom*>(gb);
    const CapsuleGeom* cap = static_cast<const CapsuleGeom*>(gc);
    VuVec boxPoint, capPoint, axis;
    f32 v = BoxCapsuleAxis(box, cap, &boxPoint, &capPoint, &axis);
    if (v < 0.0f) return;
    ContactFeature fb, fc;
    ContactFeatureClear(&fb);
    ContactFeatureClear(&fc);
    box->GetFeature(axis, &fb);
    cap->GetFeature(axis.Negate(), &fc);
    fb.source = box;
    fc.source = cap;
    // The head is remembered to detect whether clipping added anything. If it did not, the single
    // point found by the axis search is pushed, with the square root turning the squared depth
    // back into a length.
    ContactPoint* head = *list;
    ClipFeatures(list, &fb, &fc, &axis, v);
    if (*list == head) {
        ContactPush(list, box, cap, capPoint, axis, VxSqrt(v), 1, box->userWord, cap->userWord);
    }
}

// Box against box -------------------------------------------------------------

bool BoxBoxAxis(const BoxGeom* a, const BoxGeom* b, VuVec* axis) {
    VuVec pa = Row(a->matrix, 3), pb = Row(b->matrix, 3);
    VuVec T = pb.Sub(pa);
    if (!(T.LengthSq() > 0.0f)) return false;
    VuVec A[3] = {Row(a->matrix, 0), Row(a->matrix, 1), Row(a->matrix, 2)};
    VuVec B[3] = {Row(b->matrix, 0), Row(b->matrix, 1), Row(b->matrix, 2)};
    const f32* ha = a->half;
    const f32* hb = b->half;
    f32 t[3], R[3][3], AR[3][3];
    for (int i = 0; i < 3; ++i) {
        t[i] = Dot(T, A[i]);
        for (int j = 0; j < 3; ++j) {
            R[i][j] = Dot(A[i], B[j]);
            AR[i][j] = std::fabs(R[i][j]);
        }
    }
    f32 s[6];
    for (int i = 0; i < 3; ++i) {
        // Overlap along a face axis: both half extents minus the centre distance. Two aligned
        // boxes of half size 1 whose centres are 1.5 apart on X get 1 + 1 - 1.5 = 0.5 there.
        s[i] = ha[i] + (AR[i][0] * hb[0] + AR[i][1] * hb[1] + AR[i][2] * hb[2]) - std::fabs(t[i]);
        if (s[i] < 0.0f) return false;
    }
    for (int j = 0; j < 3; ++j) {
        // Expresses the centre offset on b's axis through the values already projected on a's
        // axes.
        f32 tj = t[0] * R[0][j] + t[1] * R[1][j] + t[2] * R[2][j];
        s[3 + j] = hb[j] + (AR[0][j] * ha[0] + AR[1][j] * ha[1] + AR[2][j] * ha[2]) - std::fabs(tj);
        if (s[3 + j] < 0.0f) return false;
    }
    // Edge axes only separate; they never give the normal.
    for (int i = 0; i < 3; ++i) {
        int i1 = (i + 1) % 3, i2 = (i + 2) % 3;
        for (int j = 0; j < 3; ++j) {
            int j1 = (j + 1) % 3, j2 = (j + 2) % 3;
            // The cross product of the two axes is not normalised, so these sizes are scaled by
            // the sine of the angle between them. Their sign is valid, but they cannot be compared
            // with the overlaps in s.
            f32 ra = ha[i1] * AR[i2][j] + ha[i2] * AR[i1][j];
            f32 rb = hb[j1] * AR[i][j2] + hb[j2] * AR[i][j1];
            f32 d = std::fabs(t[i2] * R[i1][j] - t[i1] * R[i2][j]);
            if (ra + rb - d < 0.0f) return false;
        }
    }
    int k = 0;
    for (int i = 1; i < 6; ++i) {
        if (s[i] < s[k]) k = i;
    }
    VuVec n = k < 3 ? A[k] : B[k - 3];
    // Makes the axis lead from b to a. On a tie in s the axes of a come first, which settles the
    // choice for aligned boxes.
    if (Dot(pa.Sub(pb), n) < 0.0f) n = n.Negate();
    *axis = n;
    return true;
}

void CollideBoxBox(Geom* ga, Geom* gb, ContactPoint** list) {
    const BoxGeom* a = static_cast<const BoxGeom*>(ga);
    const BoxGeom* b = static_cast<const BoxGeom*>(gb);
    VuVec axis;
    if (!BoxBoxAxis(a, b, &axis)) return;
    ContactFeature fa, fb;
    ContactFeatureClear(&fa);
    ContactFeatureClear(&fb);
    // The axis leads from b to a, so a's feature facing b lies along its negative. The normal
    // passed to the clipping is negated too and leads from the first geometry to the second, as
    // for the capsule.
    a->GetFeature(axis.Negate(), &fa);
    b->GetFeature(axis, &fb);
    fa.source = a;
    fb.source = b;
    VuVec n = axis.Negate();
    ClipFeatures(list, &fa, &fb, &n, 0.0f);
}
