#pragma once
// The contact generators of the contact-generator table. Each takes its two
// geoms in the table's order (the lower shape code first) and pushes contacts
// whose normals point from the second geom towards the first.
#include "gameapi/rigosdk/contacts/contactpoint.h"

class BoxGeom;
class SphereGeom;
class CapsuleGeom;

typedef void (*ContactGenerator)(Geom* a, Geom* b, ContactPoint** list);

// Rounded pairs: at most one contact each.
void CollideSphereSphere(Geom* a, Geom* b, ContactPoint** list);
void CollideSphereCapsule(Geom* a, Geom* b, ContactPoint** list);
void CollideCapsuleCapsule(Geom* a, Geom* b, ContactPoint** list);
f32 Clamp01(f32 v);
// Parameters s, t in [0, 1] of the closest points p1 + s d1 and p2 + t d2.
void ClosestPointsOfSegments(const VuVec& p1, const VuVec& d1, const VuVec& p2, const VuVec& d2,
                             f32* s, f32* t);

// Box against sphere: one contact, box as geom A.
void CollideBoxSphere(Geom* box, Geom* sphere, ContactPoint** list);
// The single box-sphere contact that the generator and the box-sphere agent
// share; null when apart.
ContactPoint* BoxSphereContact(const BoxGeom* box, const SphereGeom* sphere, ContactPoint** list);

// Box against capsule.
void CollideBoxCapsule(Geom* box, Geom* capsule, ContactPoint** list);
f32 BoxCapsuleAxis(const BoxGeom* box, const CapsuleGeom* capsule, VuVec* boxPoint,
                   VuVec* capsulePoint, VuVec* axis);
bool BoxCapsuleTestAxis(VuVec* axis, f32 extent, const VuVec& q, const VuVec& p, f32 r,
                        f32* projQ, f32* projP, f32* overlap, bool* flip);
bool BoxCapsuleCrossAxis(int k, const f32 h[3], const VuVec& q, const VuVec& u, VuVec* axis,
                         f32* extent);

// Box against box.
void CollideBoxBox(Geom* a, Geom* b, ContactPoint** list);
// The face axis of least overlap, from b towards a; false when a separating
// axis exists or the centres coincide.
bool BoxBoxAxis(const BoxGeom* a, const BoxGeom* b, VuVec* axis);

// Compounds: the pieces go back through CollideGeoms.
void CollideWithCompound(Geom* shape, Geom* compound, ContactPoint** list);
void CollideCompoundCompound(Geom* a, Geom* b, ContactPoint** list);

// Convex primitives through GJK and the penetration depth.
void CollideConvexPair(Geom* a, Geom* b, ContactPoint** list);
void CollideConvexCapsule(Geom* a, Geom* b, ContactPoint** list);

// The kit-wide contact slop: the depth the agent subtracts from every
// contact and below which the convex pair makes none.
void RigoSetContactSlop(f32 slop);
f32 RigoGetContactSlop();
