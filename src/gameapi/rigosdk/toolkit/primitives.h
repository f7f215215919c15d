#pragma once
// The geometric primitives that casts and contact generators share. They
// work on x, y and z of VuVec points and return plain floats; none allocates
// or reports.
#include "vx2api/vxmath/vxmtx.h"
#include "vx2api/vxmath/vxvec.h"

// Slab test: the entry distance of the ray (0 from inside), or
// 3.4028235e38 for a miss or an entry beyond limit.
f32 RayAabbEntry(const VuVec& min, const VuVec& max, const VuVec& o, const VuVec& d, f32 limit);
// Single-sided unless twoSided; the ray parameter of the hit or -1.0.
// normal receives (b - a) x (c - a), not unit length.
f32 RayTriangle(const VuVec& a, const VuVec& b, const VuVec& c, const VuVec& o, const VuVec& d,
                VuVec* normal, bool twoSided);
f32 RayTriangleTwoSided(const VuVec& a, const VuVec& b, const VuVec& c, const VuVec& o,
                        const VuVec& d, VuVec* normal);
// The smaller root t of |p + t d - c| = r, or -3.4028235e38.
f32 SweptPointSphere(const VuVec& p, const VuVec& d, const VuVec& c, f32 r);
// The smaller root t of dist(p + t d, line e0 e1) = r, or -3.4028235e38.
f32 SweptPointCylinder(const VuVec& p, const VuVec& d, const VuVec& e0, const VuVec& e1, f32 r);
// q = the point of segment ab nearest p; a segment of zero length gives a.
void ClosestPointOnSegment(const VuVec& p, const VuVec& a, const VuVec& b, VuVec* q);
// Parameters (0..1) of the closest points p1 + s d1 and p2 + t d2.
void ClosestSegmentParams(const VuVec& p1, const VuVec& d1, const VuVec& p2, const VuVec& d2,
                          f32* s, f32* t);
bool VecEqual(const VuVec& u, const VuVec& v);
// Rows 0 to 2 of out: the inverse of in's 3x3 part (the plain cofactors when
// the determinant is 0). Row 3 and the fourth column are not written.
void Mtx3Inverse(VuMtx* out, const VuMtx& in);
