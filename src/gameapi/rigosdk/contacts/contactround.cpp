// Contacts between rounded shapes: the closest points of the two cores, one
// contact at most. The normal runs from B's core point towards A's, the
// point lies on A's surface facing B.
#include "gameapi/rigosdk/contacts/contactgen.h"
#include "gameapi/rigosdk/geometries/capsulegeom.h"
#include "gameapi/rigosdk/geometries/spheregeom.h"
#include "gameapi/rigosdk/toolkit/primitives.h"
#include "vx2api/vxcore/vxerror.h"
#include "vx2api/vxmath/vxscalar.h"

namespace {
// Applies until RigoSetContactSlop is called. CollideConvexPair compares its square with the
// squared depth, so at 0.01 an overlap of 0.01 or less gives no contact there.
f32 g_contactSlop = 0.01f;
}

void RigoSetContactSlop(f32 slop) { g_contactSlop = slop; }
f32 RigoGetContactSlop() { return g_contactSlop; }

f32 Clamp01(f32 v) { return v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v); }

void ClosestPointsOfSegments(const VuVec& p1, const VuVec& d1, const VuVec& p2, const VuVec& d2,
                             f32* s, f32* t) {
    ClosestSegmentParams(p1, d1, p2, d2, s, t);
}

// Two spheres of radius 1 with centres at x = 0 and x = 1.5 give the normal (-1, 0, 0), the point
// x = 1 and the depth 0.5. Spheres that just touch still give a contact, of depth 0.
void CollideSphereSphere(Geom* ga, Geom* gb, ContactPoint** list) {
    const SphereGeom* a = static_cast<const SphereGeom*>(ga);
    const SphereGeom* b = static_cast<const SphereGeom*>(gb);
    VuVec d = a->centre.Sub(b->centre);
    f32 dist = d.Length();
    // Equal centres give no direction, and the scale by 1 / dist below would divide by zero.
    if (dist == 0.0f) {
        VX_WARNING("Two Concentric Spheres!!");
        return;
    }
    f32 ra = a->GetRadius(), rb = b->GetRadius();
    if (dist > ra + rb) return;
    VuVec n = d.Scale(1.0f / dist);
    ContactPush(list, a, b, a->centre.Sub(n.Scale(ra)), n, ra + rb - dist, 1, 0, 0);
}

void CollideSphereCapsule(Geom* ga, Geom* gb, ContactPoint** list) {
    const SphereGeom* a = static_cast<const SphereGeom*>(ga);
    const CapsuleGeom* b = static_cast<const CapsuleGeom*>(gb);
    VuVec c = VuVec::FromVxVec(a->centre);
    VuVec q;
    ClosestPointOnSegment(c, b->EndA(), b->EndB(), &q);
    VuVec d = c.Sub(q);
    f32 s = d.LengthSq();
    f32 ra = a->GetRadius(), rr = ra + b->radius;
    // Written as a negated test so that a NaN is rejected along with a centre lying on the core.
    if (!(s > 0.0f) || s > rr * rr) return;
    f32 dist = VxSqrt(s);
    VuVec n = d.Scale(1.0f / dist);
    ContactPush(list, a, b, c.Sub(n.Scale(ra)), n, rr - dist, 0, a->userWord, b->userWord);
}

void CollideCapsuleCapsule(Geom* ga, Geom* gb, ContactPoint** list) {
    const CapsuleGeom* a = static_cast<const CapsuleGeom*>(ga);
    const CapsuleGeom* b = static_cast<const CapsuleGeom*>(gb);
    // Each core runs from its second end towards its first.
    VuVec qa = a->EndB(), qb = b->EndB();
    // The parameters count from EndB: 0 is EndB and 1 is EndA, for both capsules.
    VuVec da = a->EndA().Sub(qa), db = b->EndA().Sub(qb);
    f32 s, t;
    ClosestPointsOfSegments(qa, da, qb, db, &s, &t);
    VuVec pa = qa.Add(da.Scale(s));
    VuVec pb = qb.Add(db.Scale(t));
    VuVec d = pa.Sub(pb);
    f32 len2 = d.LengthSq();
    f32 rr = a->radius + b->radius;
    // Cores within 0.01 of each other (0.0001 squared) are dropped, since so short a difference
    // gives no dependable normal.
    if (len2 <= 0.0001f || len2 > rr * rr) return;
    f32 dist = VxSqrt(len2);
    f32 depth = rr - dist;
    // Rounding in the square root can leave the depth just below zero even though the squared test
    // passed.
    if (depth < 0.0f) return;
    VuVec n = d.Scale(1.0f / dist);
    ContactPush(list, a, b, pa.Sub(n.Scale(a->radius)), n, depth, 0, a->userWord, b->userWord);
}
