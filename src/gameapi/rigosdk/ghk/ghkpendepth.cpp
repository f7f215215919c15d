// Penetration depth (the expanding polytope).
//
// GJK ends with a simplex inside the Minkowski difference A - B. A simplex
// of two or three points is first grown into a tetrahedron around the
// origin (the segment through three turned directions, the triangle through
// its two normals). Its four facets are the starting polytope. Each step
// takes the listed facet nearest the origin, adds the difference's support
// point along that facet's nearest point, removes every facet the new point
// sees and closes the hole with a fan of new facets over the silhouette. It
// ends when the upper bound on the depth is within EPA_TOLERANCE of the
// nearest facet, or when the new point is no further out.
//
// Limits: 50 points, 50 facets, 50 listed candidates, 30 silhouette edges,
// all fixed buffers. A full facet buffer ends the search with the best facet
// so far. A simplex of one point, an origin outside every starting
// tetrahedron, a flat starting facet, a silhouette without edges, a broken
// invariant ("Bad Simplex", "Bad Facet", "Support Point Overflow") or a
// search that does not end within its step cap give no result.
//
// Rounding: a facet whose plane holds the new point counts as seen, and a new
// facet in the plane of the one it replaces is still listed, both within a
// slack of 1e-5 of the distances involved. Without them corners that lie on
// one face of the difference (as boxes give) end the search early or lose the
// nearest facet.
#include "gameapi/rigosdk/ghk/ghkpendepth.h"

#include "gameapi/rigosdk/toolkit/primitives.h"
#include "gameapi/rigosdk/toolkit/rigovec.h"
#include "vx2api/vxcore/vxerror.h"
#include "vx2api/vxmath/vxmtx.h"
#include "vx2api/vxmath/vxquat.h"
#include "vx2api/vxmath/vxscalar.h"

using namespace rigovec;

namespace {

const char kSource[] = "GhkPenDepth";
constexpr int kLineOverflow = 49;
constexpr int kLineBadSimplex = 232;
constexpr int kLineBadFacet = 280;
constexpr int kLinePointOverflow = 281;
constexpr int kMaxSteps = EPA_MAX_FACETS + EPA_MAX_CANDIDATES;
constexpr f32 kVisibleSlack = 0.00001f;
constexpr f32 kLowerSlack = 0.00001f;

VuVec epaPointsA[EPA_MAX_POINTS];
VuVec epaPoints[EPA_MAX_POINTS];
VuVec epaPointsB[EPA_MAX_POINTS];
s32 epaPointCount;
EpaFacet epaFacets[EPA_MAX_FACETS];
s32 epaFacetCount;
EpaFacet* epaCandidates[EPA_MAX_CANDIDATES];
s32 epaCandidateCount;
s32 epaMinIndex;
f32 epaMinDist2;

struct SilhouetteEdge {
    EpaFacet* facet;
    s32 edge;
};
struct SilhouetteList {
    SilhouetteEdge edges[EPA_MAX_SILHOUETTE];
    s32 count;
    s32 capacity;
};

void CandidateAdd(EpaFacet* f) {
    if (epaCandidateCount >= EPA_MAX_CANDIDATES) {
        VxErrorProlog(kSource, kLineOverflow)("Ghk Facet Buffer Overflow");
        return;
    }
    epaCandidates[epaCandidateCount] = f;
    if (epaCandidateCount == 0 || f->dist2 < epaMinDist2) {
        epaMinIndex = epaCandidateCount;
        epaMinDist2 = f->dist2;
    }
    ++epaCandidateCount;
}

EpaFacet* CandidateTakeSmallest() {
    EpaFacet* f = epaCandidates[epaMinIndex];
    epaCandidates[epaMinIndex] = epaCandidates[--epaCandidateCount];
    epaMinIndex = 0;
    epaMinDist2 = VX_FLT_MAX;
    for (s32 i = 0; i < epaCandidateCount; ++i) {
        if (epaCandidates[i]->dist2 < epaMinDist2) {
            epaMinDist2 = epaCandidates[i]->dist2;
            epaMinIndex = i;
        }
    }
    return f;
}

// The fan over a silhouette may hold facets in the plane of the one it
// replaces (two corners on one face of a box); rounding must not push them
// below the lower bound, or the nearest facet is lost and the answer comes
// out too deep. The slack is in distance, scaled by the points' size.
f32 epaLowerSlack;

EpaFacet* EpaNewFacet(s32 i0, s32 i1, s32 i2, f32 lower, f32 upper) {
    if (epaFacetCount >= EPA_MAX_FACETS) return nullptr;
    EpaFacet* f = &epaFacets[epaFacetCount++];
    f->index[0] = i0;
    f->index[1] = i1;
    f->index[2] = i2;
    f->obsolete = 0;
    f->adjFacet[0] = f->adjFacet[1] = f->adjFacet[2] = nullptr;
    f->adjEdge[0] = f->adjEdge[1] = f->adjEdge[2] = 0;
    if (!f->ComputeClosest(epaPoints)) {
        --epaFacetCount;
        return nullptr;
    }
    if (f->IsClosestInternal() && lower - epaLowerSlack <= f->dist2 && f->dist2 <= upper) {
        CandidateAdd(f);
    }
    return f;
}

// A facet whose plane holds the new point (a corner already on the polytope)
// must count as seen, or rounding leaves a silhouette edge ending in that very
// point and the new facet over it is flat.
bool Sees(const EpaFacet* f, const VuVec& w, f32 wLength) {
    f32 slack = kVisibleSlack * VxSqrt(f->dist2) * wLength;
    return Dot(f->v, w) - f->dist2 >= -slack;
}

void Silhouette(EpaFacet* f, s32 e, const VuVec& w, f32 wLength, SilhouetteList* list) {
    while (f && !f->obsolete) {
        if (!Sees(f, w, wLength)) {
            if (list->count < list->capacity) {
                list->edges[list->count++] = {f, e};
            } else {
                list->edges[list->capacity - 1] = {f, e};
            }
            return;
        }
        f->obsolete = 1;
        s32 e1 = (e + 1) % 3, e2 = (e + 2) % 3;
        Silhouette(f->adjFacet[e1], f->adjEdge[e1], w, wLength, list);
        EpaFacet* next = f->adjFacet[e2];
        e = f->adjEdge[e2];
        f = next;
    }
}

void SilhouetteStart(EpaFacet* f, const VuVec& w, SilhouetteList* list) {
    f->obsolete = 1;
    list->count = 0;
    list->capacity = EPA_MAX_SILHOUETTE;
    f32 wLength = w.Length();
    for (int i = 0; i < 3; ++i) Silhouette(f->adjFacet[i], f->adjEdge[i], w, wLength, list);
}

void AddSupportPoint(int slot, const SupportShape* a, const SupportShape* b, const VuVec& d) {
    a->Support(&epaPointsA[slot], d);
    b->Support(&epaPointsB[slot], d.Negate());
    epaPoints[slot] = epaPointsA[slot].Sub(epaPointsB[slot]);
}

void CopySlot(int from, int to) {
    epaPointsA[to] = epaPointsA[from];
    epaPointsB[to] = epaPointsB[from];
    epaPoints[to] = epaPoints[from];
}

// Whether the origin lies strictly inside the tetrahedron of four slots.
bool EpaOriginInTetrahedron(int i0, int i1, int i2, int i3) {
    const VuVec* p[4] = {&epaPoints[i0], &epaPoints[i1], &epaPoints[i2], &epaPoints[i3]};
    static const int kFaces[4][4] = {{0, 1, 2, 3}, {0, 1, 3, 2}, {0, 2, 3, 1}, {1, 2, 3, 0}};
    for (const auto& f : kFaces) {
        VuVec n;
        VxVecTriCross(&n, p[f[0]], p[f[1]], p[f[2]]);
        f32 onFace = Dot(n, *p[f[0]]);
        f32 opposite = Dot(n, *p[f[3]]);
        bool differ = (onFace > 0.0f && opposite < 0.0f) || (onFace < 0.0f && opposite > 0.0f);
        if (!differ) return false;
    }
    return true;
}

bool EpaExpandSegment(const SupportShape* a, const SupportShape* b) {
    VuVec d = epaPoints[1].Sub(epaPoints[0]);
    VxVecNormalise(&d, &d);
    const f32 ad[3] = {VxFAbs(d.x), VxFAbs(d.y), VxFAbs(d.z)};
    int axis = ad[1] < ad[0] ? 1 : 0;
    if (ad[2] < ad[axis]) axis = 2;
    VuVec unit(axis == 0 ? 1.0f : 0.0f, axis == 1 ? 1.0f : 0.0f, axis == 2 ? 1.0f : 0.0f);
    VuVec u1;
    u1.Cross(d, unit);
    const f32 k = 1.2247449f;
    VxQuat q = {k * d.x, k * d.y, k * d.z, 0.5f};
    VuMtx r;
    VxQuatToMtx(&q, &r);
    VuVec u2, u3;
    VxVecMtxRotate(&u2, &u1, &r);
    VxVecMtxRotate(&u3, &u2, &r);
    AddSupportPoint(2, a, b, u1);
    AddSupportPoint(3, a, b, u2);
    AddSupportPoint(4, a, b, u3);
    if (EpaOriginInTetrahedron(0, 2, 3, 4)) {
        CopySlot(4, 1);
    } else if (EpaOriginInTetrahedron(1, 2, 3, 4)) {
        CopySlot(4, 0);
    } else {
        return false;
    }
    epaPointCount = 4;
    return true;
}

bool EpaExpandTriangle(const SupportShape* a, const SupportShape* b) {
    VuVec n;
    VxVecTriCross(&n, &epaPoints[0], &epaPoints[1], &epaPoints[2]);
    AddSupportPoint(3, a, b, n);
    AddSupportPoint(4, a, b, n.Negate());
    if (EpaOriginInTetrahedron(0, 1, 2, 4)) {
        CopySlot(4, 3);
    } else if (!EpaOriginInTetrahedron(0, 1, 2, 3)) {
        return false;
    }
    epaPointCount = 4;
    return true;
}

}  // namespace

bool EpaFacet::ComputeClosest(const VuVec* p) {
    const VuVec& y0 = p[index[0]];
    VuVec e1 = p[index[1]].Sub(y0);
    VuVec e2 = p[index[2]].Sub(y0);
    f32 a = Dot(e1, e1), b = Dot(e2, e1), c = Dot(e2, e2);
    f32 d = Dot(e1, y0), e = Dot(e2, y0);
    det = a * c - b * b;
    lambda1 = e * b - d * c;
    lambda2 = d * b - e * a;
    if (!(det > 0.0f)) return false;
    VuVec s = e1.Scale(lambda1);
    VecAddScaled(&s, s, e2, lambda2);
    VecAddScaled(&v, y0, s, 1.0f / det);
    dist2 = Dot(v, v);
    return true;
}

bool EpaFacet::IsClosestInternal() const {
    return lambda1 >= 0.0f && lambda2 >= 0.0f && lambda1 + lambda2 <= det;
}

void EpaFacet::GetClosestPoint(const VuVec* p, VuVec* out) const {
    const VuVec& p0 = p[index[0]];
    VuVec s = p[index[1]].Sub(p0).Scale(lambda1);
    VecAddScaled(&s, s, p[index[2]].Sub(p0), lambda2);
    VecAddScaled(out, p0, s, 1.0f / det);
}

bool EpaFacet::Link(int edge, EpaFacet* other, int otherEdge) {
    adjFacet[edge] = other;
    adjEdge[edge] = otherEdge;
    other->adjFacet[otherEdge] = this;
    other->adjEdge[otherEdge] = edge;
    return index[edge] == other->index[(otherEdge + 1) % 3] &&
           index[(edge + 1) % 3] == other->index[otherEdge];
}

bool EpaFacet::HasVertex(const VuVec* p, int k) const {
    return VecEqual(p[k], p[index[0]]) || VecEqual(p[k], p[index[1]]) ||
           VecEqual(p[k], p[index[2]]);
}

bool EpaPenetrationDepth(const GjkSimplex& s, const SupportShape* a, const SupportShape* b,
                         VuVec* vOut, VuVec* pA, VuVec* pB) {
    if (!a || !b || !vOut || !pA || !pB) return false;
    epaPointCount = 0;
    epaFacetCount = 0;
    epaCandidateCount = 0;
    epaMinIndex = 0;
    epaMinDist2 = VX_FLT_MAX;
    epaLowerSlack = 0.0f;
    const int n = s.count;
    if (n > 4) {
        VxErrorProlog(kSource, kLineBadSimplex)("Bad Simplex");
        return false;
    }
    if (n < 2) return false;
    for (int i = 0; i < n; ++i) {
        epaPoints[i] = s.w[i];
        epaPointsA[i] = s.a[i];
        epaPointsB[i] = s.b[i];
    }
    epaPointCount = n;
    if (n == 2 && !EpaExpandSegment(a, b)) return false;
    if (n == 3 && !EpaExpandTriangle(a, b)) return false;
    if (n == 4 && !EpaOriginInTetrahedron(0, 1, 2, 3)) return false;

    EpaFacet* f0 = EpaNewFacet(0, 1, 2, 0.0f, VX_FLT_MAX);
    EpaFacet* f1 = EpaNewFacet(0, 3, 1, 0.0f, VX_FLT_MAX);
    EpaFacet* f2 = EpaNewFacet(0, 2, 3, 0.0f, VX_FLT_MAX);
    EpaFacet* f3 = EpaNewFacet(1, 3, 2, 0.0f, VX_FLT_MAX);
    if (epaCandidateCount == 0 || !f0 || !f1 || !f2 || !f3) return false;
    if (f0->dist2 == 0.0f || f1->dist2 == 0.0f || f2->dist2 == 0.0f || f3->dist2 == 0.0f) {
        return false;
    }
    f0->Link(0, f1, 2);
    f0->Link(1, f3, 2);
    f0->Link(2, f2, 0);
    f1->Link(0, f2, 2);
    f1->Link(1, f3, 0);
    f2->Link(1, f3, 1);

    f32 upper = VX_FLT_MAX;
    EpaFacet* current = nullptr;
    bool settled = false;
    for (int step = 0; step < kMaxSteps && !settled; ++step) {
        current = CandidateTakeSmallest();
        if (!current->obsolete) {
            if (current->dist2 <= 0.0f) {
                VxErrorProlog(kSource, kLineBadFacet)("Bad Facet");
                return false;
            }
            if (epaPointCount >= EPA_MAX_POINTS) {
                VxErrorProlog(kSource, kLinePointOverflow)("Support Point Overflow");
                return false;
            }
            const int k = epaPointCount++;
            AddSupportPoint(k, a, b, current->v);
            f32 wv = Dot(epaPoints[k], current->v);
            f32 bound = wv * wv / current->dist2;
            if (bound < upper) upper = bound;
            if (upper <= EPA_TOLERANCE * current->dist2 || current->HasVertex(epaPoints, k)) break;

            SilhouetteList list;
            SilhouetteStart(current, epaPoints[k], &list);
            epaLowerSlack = kLowerSlack * VxSqrt(current->dist2) * epaPoints[k].Length();
            if (list.count == 0) return false;
            EpaFacet* first = nullptr;
            EpaFacet* last = nullptr;
            bool broken = false;
            for (s32 i = 0; i < list.count && !broken; ++i) {
                EpaFacet* f = list.edges[i].facet;
                s32 e = list.edges[i].edge;
                EpaFacet* nf = EpaNewFacet(f->index[(e + 1) % 3], f->index[e], k, current->dist2,
                                           upper);
                if (!nf) {
                    broken = true;
                    break;
                }
                if (!nf->Link(0, f, e)) broken = true;
                if (last && !nf->Link(2, last, 1)) broken = true;
                if (!first) first = nf;
                last = nf;
            }
            if (broken) break;
            if (!first->Link(2, last, 1)) break;
        }
        settled = !(epaCandidateCount > 0 && epaMinDist2 <= upper);
        if (step == kMaxSteps - 1 && !settled) return false;  // no result within the cap
    }
    *vOut = current->v;
    current->GetClosestPoint(epaPointsA, pA);
    current->GetClosestPoint(epaPointsB, pB);
    return true;
}

f32 GjkPenetrationDepth(const SupportShape* a, const SupportShape* b, VuVec* direction, VuVec* pA,
                        VuVec* pB) {
    if (!a || !b || !direction || !pA || !pB) return -VX_FLT_MAX;
    if (!GjkIntersect(a, b, direction)) return -VX_FLT_MAX;
    if (!EpaPenetrationDepth(*GjkGetSimplex(), a, b, direction, pA, pB)) return -VX_FLT_MAX;
    return direction->LengthSq();
}
