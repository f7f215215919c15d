#pragma once
// The geometry the transform modes and tools measure with: a point against
// a ray, a segment against a plane, a ray against a sphere (see
// editorgeom.cpp).
#include "vx2api/vxcore/vxtypes.h"
#include "vx2api/vxmath/vxvec.h"

// The distance from point to the ray origin + t x direction, t clamped to
// 0..1 (the ray's start and its full length); the nearest point when asked.
f32 EditorPointRayDistance(const VuVec& point, const VuVec& origin, const VuVec& direction, VuVec* nearest);
// Where the segment start .. start + delta crosses the plane through
// planePoint with the normal; false when both ends lie on one side (or the
// segment lies in the plane).
bool EditorSegmentPlane(const VuVec& start, const VuVec& delta, const VuVec& planePoint, const VuVec& normal,
                        VuVec* hit);
// Where the ray (origin, direction) crosses the sphere: both points, the
// farther first; false when it misses or has no length.
bool EditorRaySphere(const VuVec& origin, const VuVec& direction, const VuVec& centre, f32 radius, VuVec* far,
                     VuVec* near);
