#pragma once
// GJK over support shapes: intersection, distance, distance to a point, ray
// and linear casts, and the closest points of the last query. One simplex
// serves the whole program, so the queries are not re-entrant; main thread
// only.
#include "vx2api/vxmath/vxvec.h"

// The support interface of the convex primitives.
class SupportShape {
public:
    // The rounding radius around the core shape.
    virtual f32 GetMargin() const = 0;
    // The core point farthest along the world direction.
    virtual void Support(VuVec* out, const VuVec& direction) const = 0;

protected:
    ~SupportShape() = default;
};

// A support shape of two others: A - B.
class MinkowskiDifference final : public SupportShape {
public:
    MinkowskiDifference(const SupportShape* a, const SupportShape* b) : m_a(a), m_b(b) {}
    f32 GetMargin() const override { return 0.0f; }
    void Support(VuVec* out, const VuVec& direction) const override;

private:
    const SupportShape* m_a;
    const SupportShape* m_b;
};

struct GjkSimplex {
    VuVec w[4];
    VuVec a[4];
    VuVec b[4];
    VuVec v;
    s32 count;
    f32 maxW2;

    void Reset();
    void SetVertex(int i, const VuVec& pa, const VuVec& pb, const VuVec& pw);
    void CopyVertex(int from, int to);
    // Each keeps the smallest sub-simplex holding the new vertex that is
    // nearest the origin and says whether the iteration may go on.
    bool AddFirst(const VuVec& pa, const VuVec& pb, const VuVec& pw);
    bool SolveSegment(const VuVec& pa, const VuVec& pb, const VuVec& pw);
    bool SolveTriangle(const VuVec& pa, const VuVec& pb, const VuVec& pw);
    bool SolveTetrahedron(const VuVec& pa, const VuVec& pb, const VuVec& pw);
    // The sub-algorithm for the current count (false from 4 on).
    bool Solve(const VuVec& pa, const VuVec& pb, const VuVec& pw);
};

// Every loop stops after this many steps; a query that has not converged by
// then gives its "no result" answer.
constexpr int GJK_MAX_ITERATIONS = 64;

GjkSimplex* GjkGetSimplex();
// The search direction GjkDistance left behind.
const VuVec& GjkGetSearchDirection();

// direction: in, the first search direction; out, the last v.
bool GjkIntersect(const SupportShape* a, const SupportShape* b, VuVec* direction);
// The squared core distance, or 3.4028235e38 beyond bound (a squared
// distance) or when the query did not converge.
f32 GjkDistance(const SupportShape* a, const SupportShape* b, f32 bound);
// The squared distance from point to A, or 3.4028235e38 as above; direction
// (in/out) ends pointing from A's closest point to the point.
f32 GjkPointDistance(const SupportShape* a, const VuVec& point, VuVec* direction, f32 bound);
// The closest points on A and B of the last query.
void GjkClosestPoints(VuVec* pA, VuVec* pB);
// ray is the whole segment from origin; normal points from A to the hit.
bool GjkRayCast(const SupportShape* a, const VuVec& origin, const VuVec& ray, VuVec* normal,
                f32* fraction);
// A moving by motion against B, with both margins and extra.
bool GjkLinearCast(const SupportShape* a, const SupportShape* b, const VuVec& motion,
                   VuVec* normal, f32* fraction, f32* distSq, f32 extraMargin);
bool GjkTimeOfImpact(const SupportShape* a, const SupportShape* b, const VuVec& motionA,
                     const VuVec& motionB, VuVec* normal, f32* fraction);
