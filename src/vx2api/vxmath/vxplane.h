#pragma once
// Planes, sidedness, segment and ray intersections, point-in-triangle tests,
// box outcodes and closest points between lines, segments and points.
#include "vx2api/vxmath/vxmathtypes.h"
#include "vx2api/vxmath/vxmtx.h"

// Outcode bits of a point against a box; a point on a face is outside.
enum : int {
    VX_OUT_MAX_X = 1,
    VX_OUT_MAX_Y = 2,
    VX_OUT_MAX_Z = 4,
    VX_OUT_MIN_X = 8,
    VX_OUT_MIN_Y = 16,
    VX_OUT_MIN_Z = 32,
};

void VxPlaneFromPoints(VxPlane* out, const VxVec* p0, const VxVec* p1, const VxVec* p2);
void VxPlaneFromPointNormal(VxPlane* out, const VxVec* p, const VxVec* n);
f32 VxPlaneDist(const VxPlane* plane, const VxVec* p);  // signed
// The line where two planes meet; returns 0.
int VxPlanesLine(const VxPlane* plane0, const VxPlane* plane1, VxVec* point, VxVec* dir);
// Distance of the nearer end when both ends lie strictly on one side, else 0.
f32 VxPlaneSegDist(const VxPlane* plane, const VxVec* p0, const VxVec* p1);
// 1 and the crossing point when the ends lie on opposite sides (by sign bit).
int VxSegPlane(const VxPlane* plane, const VxVec* p0, const VxVec* p1, VxVec* hit);
// Normalises dir in place; returns the distance along it to the plane.
f32 VxRayPlane(const VxPlane* plane, const VxVec* origin, VxVec* dir, VxVec* hit);
int VxBoxOutcode(const VxVec* p, const VxVec* max, const VxVec* min);
// The point of the line with the given coordinate; 0 (nothing written) when
// value is null.
int VxLineAtX(VxVec* out, const VxVec* origin, const VxVec* dir, const f32* value);
int VxLineAtY(VxVec* out, const VxVec* origin, const VxVec* dir, const f32* value);
int VxLineAtZ(VxVec* out, const VxVec* origin, const VxVec* dir, const f32* value);
// Segment against the box (min - r, max + r) in the frame of the rigid m;
// hit (optional) is in the box's frame.
int VxSegBox(const VxVec* min, const VxVec* max, const VuMtx* m, const VxVec* p0, const VxVec* p1, f32 r,
             VxVec* hit);

// 2D point-in-triangle, edges inside; the plain forms accept clockwise
// corners (in the pair's own axes), the Rev forms counter-clockwise ones.
int VxPointInTriXY(const VxVec* p, const VxVec* a, const VxVec* b, const VxVec* c);
int VxPointInTriXYRev(const VxVec* p, const VxVec* a, const VxVec* b, const VxVec* c);
int VxPointInTriXZ(const VxVec* p, const VxVec* a, const VxVec* b, const VxVec* c);
int VxPointInTriXZRev(const VxVec* p, const VxVec* a, const VxVec* b, const VxVec* c);
int VxPointInTriYZ(const VxVec* p, const VxVec* a, const VxVec* b, const VxVec* c);
int VxPointInTriYZRev(const VxVec* p, const VxVec* a, const VxVec* b, const VxVec* c);
// For a point in the triangle's plane; n is its normal, the corners running
// counter-clockwise about it.
int VxPointInTri3D(const VxVec* p, const VxVec* a, const VxVec* b, const VxVec* c, const VxVec* n);
// hit, dist and frac optional.
int VxSegTriangle(const VxPlane* plane, const VxVec* a, const VxVec* b, const VxVec* c, const VxVec* p0,
                  const VxVec* p1, VxVec* hit, f32* dist, f32* frac);

// Parameters of closest approach of p0 + s d0 and p1 + t d1; 0 (s = t = 0)
// for parallel lines, else 1.
int VxLineClosest(const VxVec* p0, const VxVec* d0, const VxVec* p1, const VxVec* d1, f32* s, f32* t);
f32 VxPointSegDistSq(const VxVec* a, const VxVec* b, const VxVec* p, VxVec* closest = nullptr);
f32 VxPointLineDistSq(const VxVec* a, const VxVec* b, const VxVec* p, VxVec* closest = nullptr);
f32 VxLineLineDist(const VxVec* p0, const VxVec* p1, const VxVec* q0, const VxVec* q1);
