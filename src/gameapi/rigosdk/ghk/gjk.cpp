// GJK.
//
// The simplex holds up to four points of the Minkowski difference A - B
// (each with the two support points that made it) and v, its point nearest
// the origin. Every query resets it, adds one support point per step and
// keeps only the smallest sub-simplex nearest the origin. A sub-algorithm
// answers false when the new point makes no progress; that is the normal end
// of touching and degenerate configurations.
//
// Limits: each loop runs at most GJK_MAX_ITERATIONS steps. A query that has
// not settled by then gives its "no result" answer: no intersection, the
// largest float for a distance, no hit for a cast. Flat simplices (collinear
// or coplanar points) are given up as "no progress" rather than divided by
// zero, so no query returns a NaN for finite shapes.
//
// One simplex and one search direction serve the program: not re-entrant,
// main thread only.
#include "gameapi/rigosdk/ghk/gjk.h"

#include "vx2api/vxmath/vxmtx.h"
#include "vx2api/vxmath/vxscalar.h"

#include "gameapi/rigosdk/toolkit/primitives.h"
#include "gameapi/rigosdk/toolkit/rigovec.h"

using namespace rigovec;

namespace {

constexpr f32 kProgress = -0.0001f;
constexpr f32 kRelEpsilon = 1.1920929e-07f;
constexpr f32 kDistanceTolerance = 0.000001f;
constexpr f32 kPointTolerance = 0.001f;
constexpr f32 kRayHit = 0.0001f;

GjkSimplex g_simplex;
VuVec g_searchDir(0.0f, 1.0f, 0.0f);


// Point of the triangle (p0, p1, p2) nearest the origin, as weights; used by
// the tetrahedron step, which needs no winding. Returns |v|^2.
f32 TriangleNearest(const VuVec& p0, const VuVec& p1, const VuVec& p2, f32 l[3]) {
    VuVec ab = p1.Sub(p0);
    VuVec ac = p2.Sub(p0);
    VuVec ap = p0.Negate();
    f32 d1 = Dot(ab, ap), d2 = Dot(ac, ap);
    l[0] = l[1] = l[2] = 0.0f;
    if (d1 <= 0.0f && d2 <= 0.0f) {
        l[0] = 1.0f;
        return Dot(p0, p0);
    }
    VuVec bp = p1.Negate();
    f32 d3 = Dot(ab, bp), d4 = Dot(ac, bp);
    if (d3 >= 0.0f && d4 <= d3) {
        l[1] = 1.0f;
        return Dot(p1, p1);
    }
    f32 vc = d1 * d4 - d3 * d2;
    if (vc <= 0.0f && d1 >= 0.0f && d3 <= 0.0f) {
        f32 t = d1 / (d1 - d3);
        l[0] = 1.0f - t;
        l[1] = t;
    } else {
        VuVec cp = p2.Negate();
        f32 d5 = Dot(ab, cp), d6 = Dot(ac, cp);
        f32 vb = d5 * d2 - d1 * d6;
        f32 va = d3 * d6 - d5 * d4;
        if (d6 >= 0.0f && d5 <= d6) {
            l[2] = 1.0f;
        } else if (vb <= 0.0f && d2 >= 0.0f && d6 <= 0.0f) {
            f32 t = d2 / (d2 - d6);
            l[0] = 1.0f - t;
            l[2] = t;
        } else if (va <= 0.0f && (d4 - d3) >= 0.0f && (d5 - d6) >= 0.0f) {
            f32 t = (d4 - d3) / ((d4 - d3) + (d5 - d6));
            l[1] = 1.0f - t;
            l[2] = t;
        } else {
            f32 den = va + vb + vc;
            if (den <= 0.0f) {  // flat triangle: its nearest vertex
                f32 s0 = Dot(p0, p0), s1 = Dot(p1, p1), s2 = Dot(p2, p2);
                int k = s0 <= s1 ? (s0 <= s2 ? 0 : 2) : (s1 <= s2 ? 1 : 2);
                l[k] = 1.0f;
            } else {
                l[1] = vb / den;
                l[2] = vc / den;
                l[0] = 1.0f - l[1] - l[2];
            }
        }
    }
    VuVec v = p0.Scale(l[0]);
    VecAddScaled(&v, v, p1, l[1]);
    VecAddScaled(&v, v, p2, l[2]);
    return Dot(v, v);
}

// A kept edge at right angles to the new point is only a region boundary.
// The step stops there when the point is degenerate: the origin itself (the
// shapes touch, so the simplex becomes that point and the distance is zero)
// or a kept vertex once more (no progress).
bool StopsAtRightAngle(GjkSimplex& s, int kept, const VuVec& pa, const VuVec& pb,
                       const VuVec& pw) {
    if (pw.x == 0.0f && pw.y == 0.0f && pw.z == 0.0f) {
        s.SetVertex(0, pa, pb, pw);
        s.v = pw;
        s.count = 1;
        return true;
    }
    for (int i = 0; i < kept; ++i) {
        if (VecEqual(pw, s.w[i])) return true;
    }
    return false;
}

}  // namespace

void MinkowskiDifference::Support(VuVec* out, const VuVec& d) const {
    VuVec sa, sb;
    m_a->Support(&sa, d);
    m_b->Support(&sb, d.Negate());
    *out = sa.Sub(sb);
}

GjkSimplex* GjkGetSimplex() { return &g_simplex; }
const VuVec& GjkGetSearchDirection() { return g_searchDir; }

void GjkSimplex::Reset() {
    count = 0;
    maxW2 = 0.0f;
}

void GjkSimplex::SetVertex(int i, const VuVec& pa, const VuVec& pb, const VuVec& pw) {
    a[i] = pa;
    b[i] = pb;
    w[i] = pw;
    f32 l2 = Dot(pw, pw);
    if (l2 > maxW2) maxW2 = l2;
}

void GjkSimplex::CopyVertex(int from, int to) {
    a[to] = a[from];
    b[to] = b[from];
    w[to] = w[from];
}

bool GjkSimplex::AddFirst(const VuVec& pa, const VuVec& pb, const VuVec& pw) {
    SetVertex(0, pa, pb, pw);
    v = pw;
    count = 1;
    return true;
}

bool GjkSimplex::SolveSegment(const VuVec& pa, const VuVec& pb, const VuVec& pw) {
    VuVec d = w[0].Sub(pw);
    f32 dw = Dot(d, pw);
    if (dw >= 0.0f) {
        SetVertex(0, pa, pb, pw);
        v = pw;
        count = 1;
        return true;
    }
    VecAddScaled(&v, pw, d, -dw / Dot(d, d));
    SetVertex(1, pa, pb, pw);
    count = 2;
    return true;
}

bool GjkSimplex::SolveTriangle(const VuVec& pa, const VuVec& pb, const VuVec& pw) {
    VuVec step = pw.Sub(v);
    if (!(Dot(step, v) < kProgress)) return false;
    {
        VuVec e = w[1].Sub(w[0]);
        VuVec f = pw.Sub(w[1]);
        if (Dot(Cross(e, f), w[0]) < 0.0f) {
            VuVec ta = a[0], tb = b[0], tw = w[0];
            CopyVertex(1, 0);
            a[1] = ta, b[1] = tb, w[1] = tw;
        }
    }
    VuVec e0 = w[0].Sub(pw);
    VuVec e1 = w[1].Sub(pw);
    f32 d0 = Dot(e0, pw);
    f32 d1 = Dot(e1, pw);
    if ((d0 == 0.0f || d1 == 0.0f) && StopsAtRightAngle(*this, 2, pa, pb, pw)) return false;
    if (d0 >= 0.0f && d1 >= 0.0f) {
        SetVertex(0, pa, pb, pw);
        v = pw;
        count = 1;
        return true;
    }
    VuVec n = Cross(e0, e1);
    if (-Dot(Cross(e0, n), pw) >= 0.0f && d0 < 0.0f) {
        VecAddScaled(&v, pw, e0, -d0 / Dot(e0, e0));
        SetVertex(1, pa, pb, pw);
        count = 2;
        return true;
    }
    if (-Dot(Cross(n, e1), pw) >= 0.0f && d1 < 0.0f) {
        VecAddScaled(&v, pw, e1, -d1 / Dot(e1, e1));
        SetVertex(0, pa, pb, pw);
        count = 2;
        return true;
    }
    f32 n2 = Dot(n, n);
    if (n2 <= 0.0f) return false;  // collinear: no face to project on
    f32 k = Dot(n, pw) / n2;
    v = n.Scale(k);
    count = 3;
    if (k > 0.0f) {
        SetVertex(2, pa, pb, pw);
    } else {
        CopyVertex(0, 2);
        SetVertex(0, pa, pb, pw);
    }
    return true;
}

bool GjkSimplex::SolveTetrahedron(const VuVec& pa, const VuVec& pb, const VuVec& pw) {
    VuVec step = pw.Sub(v);
    if (!(Dot(step, v) < kProgress)) return false;
    VuVec e[3];
    f32 d[3];
    for (int i = 0; i < 3; ++i) {
        e[i] = w[i].Sub(pw);
        d[i] = Dot(e[i], pw);
    }
    if ((d[0] == 0.0f || d[1] == 0.0f || d[2] == 0.0f) && StopsAtRightAngle(*this, 3, pa, pb, pw))
        return false;
    if (d[0] >= 0.0f && d[1] >= 0.0f && d[2] >= 0.0f) {
        SetVertex(0, pa, pb, pw);
        v = pw;
        count = 1;
        return true;
    }
    // The faces through the new point, each with the kept point opposite.
    static const int kFace[3][3] = {{0, 1, 2}, {1, 2, 0}, {2, 0, 1}};
    f32 best = VX_FLT_MAX;
    int bestFace = -1;
    f32 bestL[3] = {0.0f, 0.0f, 0.0f};
    for (const auto& f : kFace) {
        VuVec n = Cross(e[f[0]], e[f[1]]);
        f32 side = Dot(n, e[f[2]]);   // the opposite point's side
        f32 origin = -Dot(n, pw);     // the origin's side
        // Outside this face, or a flat tetrahedron where sides cannot tell.
        if (side != 0.0f && !((side > 0.0f) != (origin > 0.0f) && origin != 0.0f)) continue;
        f32 l[3];
        f32 dist = TriangleNearest(pw, w[f[0]], w[f[1]], l);
        if (dist < best) {
            best = dist;
            bestFace = (int)(&f - kFace);
            bestL[0] = l[0], bestL[1] = l[1], bestL[2] = l[2];
        }
    }
    if (bestFace < 0) {
        SetVertex(3, pa, pb, pw);
        v = VuVec(0.0f, 0.0f, 0.0f);
        count = 4;
        return false;
    }
    // Rebuild from the vertices the nearest point uses, new point first.
    const int* f = kFace[bestFace];
    VuVec ka[2] = {a[f[0]], a[f[1]]}, kb[2] = {b[f[0]], b[f[1]]}, kw[2] = {w[f[0]], w[f[1]]};
    int n = 0;
    VuVec nv(0.0f, 0.0f, 0.0f);
    if (bestL[0] > 0.0f) {
        SetVertex(n++, pa, pb, pw);
    }
    for (int i = 0; i < 2; ++i) {
        if (bestL[i + 1] > 0.0f) SetVertex(n++, ka[i], kb[i], kw[i]);
    }
    if (n == 0) {
        SetVertex(n++, pa, pb, pw);
        bestL[0] = 1.0f;
    }
    VecAddScaled(&nv, nv, pw, bestL[0]);
    VecAddScaled(&nv, nv, kw[0], bestL[1]);
    VecAddScaled(&nv, nv, kw[1], bestL[2]);
    v = nv;
    count = n;
    return true;
}

bool GjkSimplex::Solve(const VuVec& pa, const VuVec& pb, const VuVec& pw) {
    switch (count) {
        case 0: return AddFirst(pa, pb, pw);
        case 1: return SolveSegment(pa, pb, pw);
        case 2: return SolveTriangle(pa, pb, pw);
        case 3: return SolveTetrahedron(pa, pb, pw);
        default: return false;
    }
}

bool GjkIntersect(const SupportShape* sa, const SupportShape* sb, VuVec* direction) {
    if (!sa || !sb || !direction) return false;
    GjkSimplex& s = g_simplex;
    s.Reset();
    f32 d2 = VX_FLT_MAX;
    VuVec v = *direction;
    for (int it = 0; it < GJK_MAX_ITERATIONS; ++it) {
        VuVec pa, pb;
        sa->Support(&pa, v.Negate());
        sb->Support(&pb, v);
        VuVec pw = pa.Sub(pb);
        if (Dot(pw, v) > 0.0f) return false;
        if (d2 == 0.0f) return true;
        bool more = s.Solve(pa, pb, pw);
        v = s.v;
        *direction = v;
        d2 = Dot(v, v);
        if (!more || d2 <= s.maxW2 * kRelEpsilon) return true;
    }
    return false;
}

f32 GjkDistance(const SupportShape* sa, const SupportShape* sb, f32 bound) {
    if (!sa || !sb) return VX_FLT_MAX;
    GjkSimplex& s = g_simplex;
    g_searchDir = VuVec(0.0f, 1.0f, 0.0f);
    s.Reset();
    f32 d2 = VX_FLT_MAX;
    for (int it = 0; it < GJK_MAX_ITERATIONS; ++it) {
        const VuVec& v = g_searchDir;
        VuVec pa, pb;
        sa->Support(&pa, v.Negate());
        sb->Support(&pb, v);
        VuVec pw = pa.Sub(pb);
        f32 vw = Dot(v, pw);
        if (vw > 0.0f && vw * vw > d2 * bound) return VX_FLT_MAX;
        if (d2 - vw <= kDistanceTolerance * d2) return d2;
        bool more = s.Solve(pa, pb, pw);
        g_searchDir = s.v;
        d2 = Dot(s.v, s.v);
        if (!more || d2 <= s.maxW2 * kRelEpsilon) return d2;
    }
    return VX_FLT_MAX;
}

f32 GjkPointDistance(const SupportShape* sa, const VuVec& p, VuVec* direction, f32 bound) {
    if (!sa || !direction) return VX_FLT_MAX;
    GjkSimplex& s = g_simplex;
    s.Reset();
    f32 d2 = VX_FLT_MAX;
    for (int it = 0; it < GJK_MAX_ITERATIONS; ++it) {
        VuVec sp;
        sa->Support(&sp, *direction);
        VuVec pw = p.Sub(sp);
        f32 vw = Dot(pw, *direction);
        if (vw >= 0.0f && vw * vw >= d2 * bound) return VX_FLT_MAX;
        if (d2 - vw <= kDistanceTolerance * d2) return d2;
        bool more = s.Solve(p, sp, pw);
        *direction = s.v;
        f32 next = Dot(s.v, s.v);
        // A point on the shape is settled at once: the bound test cannot
        // tell a zero distance from a far one.
        bool settled = d2 - next <= kPointTolerance || next == 0.0f;
        d2 = next;  // kept with v, so that v and the result agree
        if (!more || settled) return d2;
    }
    return VX_FLT_MAX;
}

void GjkClosestPoints(VuVec* pA, VuVec* pB) {
    const GjkSimplex& s = g_simplex;
    if (!pA || !pB) return;
    switch (s.count) {
        case 1:
            *pA = s.a[0];
            *pB = s.b[0];
            break;
        case 2: {
            f32 g00 = Dot(s.w[0], s.w[0]), g01 = Dot(s.w[0], s.w[1]), g11 = Dot(s.w[1], s.w[1]);
            f32 p0 = Dot(s.v, s.w[0]), p1 = Dot(s.v, s.w[1]);
            f32 den = g00 * g11 - g01 * g01;
            if (den == 0.0f) {  // both points on one line through the origin
                *pA = s.a[0];
                *pB = s.b[0];
                break;
            }
            f32 k = 1.0f / den;
            f32 l0 = (p0 * g11 - p1 * g01) * k;
            f32 l1 = (p1 * g00 - p0 * g01) * k;
            *pA = s.a[0].Scale(l0);
            VecAddScaled(pA, *pA, s.a[1], l1);
            *pB = s.b[0].Scale(l0);
            VecAddScaled(pB, *pB, s.b[1], l1);
            break;
        }
        case 3: {
            VuMtx m;
            VxMtxSetIdentity(&m);
            for (int r = 0; r < 3; ++r) {
                m.m[r * 4 + 0] = s.w[r].x;
                m.m[r * 4 + 1] = s.w[r].y;
                m.m[r * 4 + 2] = s.w[r].z;
            }
            f32 l[3];
            if (VxMtxDet3x3(&m) != 0.0f) {
                VuMtx inv;
                VxMtxSetIdentity(&inv);
                Mtx3Inverse(&inv, m);
                for (int c = 0; c < 3; ++c) {
                    l[c] = s.v.x * inv.m[c] + s.v.y * inv.m[4 + c] + s.v.z * inv.m[8 + c];
                }
            } else {
                // The plane holds the origin: weights from the triangle itself.
                TriangleNearest(s.w[0], s.w[1], s.w[2], l);
            }
            *pA = s.a[0].Scale(l[0]);
            *pB = s.b[0].Scale(l[0]);
            for (int i = 1; i < 3; ++i) {
                VecAddScaled(pA, *pA, s.a[i], l[i]);
                VecAddScaled(pB, *pB, s.b[i], l[i]);
            }
            break;
        }
        default:
            break;
    }
}

bool GjkRayCast(const SupportShape* sa, const VuVec& o, const VuVec& r, VuVec* normal,
                f32* fraction) {
    if (!sa || !normal || !fraction) return false;
    f32 t = 0.0f;
    VuVec x = o;
    VuVec v = r;
    VuVec lastV(0.0f, 0.0f, 0.0f);
    f32 bound = Dot(r, r);
    *fraction = 0.0f;
    for (int it = 0; it < GJK_MAX_ITERATIONS; ++it) {
        f32 d2 = GjkPointDistance(sa, x, &v, bound);
        if (d2 <= kRayHit) {
            // A step that lands on the surface leaves v zero within rounding,
            // pointing anywhere; the plane it stepped to faces the right way.
            const bool rounding = d2 <= g_simplex.maxW2 * kRelEpsilon;
            *normal = (rounding && it > 0) ? lastV : v;
            *fraction = t;
            return true;
        }
        if (d2 > bound) return false;
        f32 vr = Dot(v, r);
        // A ray parallel to the separating plane never reaches it either.
        if (vr >= 0.0f) return false;
        lastV = v;
        VuVec c = x.Sub(v);
        VuVec co = c.Sub(o);
        t = Dot(co, v) / vr;
        VecAddScaled(&x, o, r, t);
        *fraction = t;
        if (!(t < 1.0f)) return false;
    }
    return false;
}

bool GjkLinearCast(const SupportShape* sa, const SupportShape* sb, const VuVec& m,
                   VuVec* normal, f32* fraction, f32* distSq, f32 extra) {
    if (!sa || !sb || !normal || !fraction || !distSq) return false;
    MinkowskiDifference diff(sa, sb);
    f32 t = 0.0f;
    VuVec n = m.Negate();
    f32 margin = sa->GetMargin() + sb->GetMargin() + extra;
    f32 reach = m.Length() + margin + 0.001f;
    f32 bound = reach * reach;
    *fraction = 0.0f;
    for (int it = 0; it < GJK_MAX_ITERATIONS && t < 1.0f; ++it) {
        VuVec p = m.Scale(-t);
        f32 d2 = GjkPointDistance(&diff, p, &n, bound);
        *distSq = d2;
        if (d2 <= 0.0f) return false;
        if (d2 >= VX_FLT_MAX) return false;  // out of reach, or no result
        VuVec c = p.Sub(n);
        n.Normalise();
        f32 approach = -Dot(n, m);
        if (approach >= -0.001f) return false;
        VuVec touch;
        VecAddScaled(&touch, c, n, margin);
        t = Dot(touch, n) / approach;
        if (t < 0.0f) t = 0.0f;
        if (t > 1.0f) return false;
        *normal = n;
        *fraction = t;
        if (d2 - margin * margin <= 0.0001f) return true;
    }
    return false;
}

bool GjkTimeOfImpact(const SupportShape* sa, const SupportShape* sb, const VuVec& ma,
                     const VuVec& mb, VuVec* normal, f32* fraction) {
    f32 d2;
    return GjkLinearCast(sa, sb, ma.Sub(mb), normal, fraction, &d2, 0.01f);
}
