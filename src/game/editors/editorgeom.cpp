// The editors' geometry helpers. Rays are an origin and a direction whose
// length is the ray's; a point is measured against the part of the line
// from the origin to the origin plus the direction.
#include "game/editors/editorgeom.h"

#include <cmath>

f32 EditorPointRayDistance(const VuVec& point, const VuVec& origin, const VuVec& direction, VuVec* nearest) {
    const f32 lengthSq = direction.LengthSq();
    f32 t = 0.0f;
    if (lengthSq > 0.0f) {
        const VuVec to = point.Sub(origin);
        t = VxVecDot(&to, &direction) / lengthSq;
        t = t < 0.0f ? 0.0f : t > 1.0f ? 1.0f : t;
    }
    const VuVec at = origin.Add(direction.Scale(t));
    if (nearest) *nearest = at;
    return Dist(point, at);
}

bool EditorSegmentPlane(const VuVec& start, const VuVec& delta, const VuVec& planePoint, const VuVec& normal,
                        VuVec* hit) {
    const VuVec a = start.Sub(planePoint);
    const VuVec end = start.Add(delta);
    const VuVec b = end.Sub(planePoint);
    const f32 da = VxVecDot(&a, &normal), db = VxVecDot(&b, &normal);
    if ((da > 0.0f && db > 0.0f) || (da < 0.0f && db < 0.0f) || da == db) return false;
    const f32 t = da / (da - db);
    if (hit) *hit = start.Add(delta.Scale(t));
    return true;
}

bool EditorRaySphere(const VuVec& origin, const VuVec& direction, const VuVec& centre, f32 radius, VuVec* far,
                     VuVec* near) {
    const f32 a = direction.LengthSq();
    if (!(a > 0.0f)) return false;
    const VuVec oc = origin.Sub(centre);
    const f32 b = 2.0f * VxVecDot(&oc, &direction);
    const f32 c = oc.LengthSq() - radius * radius;
    const f32 disc = b * b - 4.0f * a * c;
    if (disc < 0.0f) return false;
    const f32 root = std::sqrt(disc);
    const f32 t0 = (-b - root) / (2.0f * a), t1 = (-b + root) / (2.0f * a);
    if (far) *far = origin.Add(direction.Scale(t1));
    if (near) *near = origin.Add(direction.Scale(t0));
    return true;
}
