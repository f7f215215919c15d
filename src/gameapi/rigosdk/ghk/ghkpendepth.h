#pragma once
// Penetration depth: the final GJK simplex of two overlapping convex shapes
// grown into a polytope of the Minkowski difference until its face nearest
// the origin is found (the expanding polytope). Fixed program-wide buffers:
// one query at a time, main thread only.
#include "gameapi/rigosdk/ghk/gjk.h"

constexpr int EPA_MAX_POINTS = 50;
constexpr int EPA_MAX_FACETS = 50;
constexpr int EPA_MAX_CANDIDATES = 50;
constexpr int EPA_MAX_SILHOUETTE = 30;
// The search stops once the bound is within this factor of the nearest
// facet's squared distance.
constexpr f32 EPA_TOLERANCE = 1.002f;

struct EpaFacet {
    VuVec v;          // the point of the facet's plane nearest the origin
    f32 det;
    f32 lambda1;
    f32 lambda2;
    f32 dist2;
    s32 index[3];
    u8 obsolete;
    s32 adjEdge[3];
    EpaFacet* adjFacet[3];

    bool ComputeClosest(const VuVec* points);
    bool IsClosestInternal() const;
    void GetClosestPoint(const VuVec* points, VuVec* out) const;
    bool Link(int edge, EpaFacet* other, int otherEdge);
    bool HasVertex(const VuVec* points, int k) const;
};

// The squared depth, with direction the penetration vector (pA - pB) and
// the witness points on A and B; -3.4028235e38 when the shapes do not
// overlap or the expansion finds no answer.
f32 GjkPenetrationDepth(const SupportShape* a, const SupportShape* b, VuVec* direction, VuVec* pA,
                        VuVec* pB);
bool EpaPenetrationDepth(const GjkSimplex& simplex, const SupportShape* a, const SupportShape* b,
                         VuVec* v, VuVec* pA, VuVec* pB);
