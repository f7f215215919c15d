#pragma once
// The contact generators of the contact-generator table. Each takes its two
// geoms in the table's order (the lower shape code first) and pushes contacts
// whose normals point from the second geom towards the first.
#include "gameapi/rigosdk/contacts/contactpoint.h"
#include "gameapi/rigosdk/toolkit/array.h"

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

// Triangles (one-sided for boxes and capsules, two-sided for spheres).
class TriangleGeom;
class KdTerrain;
void CollideTriangleBox(Geom* tri, Geom* box, ContactPoint** list);
bool CollideTriangleFastBox(Geom* tri, Geom* box, ContactPoint** list);
void CollideTriangleSphere(Geom* tri, Geom* sphere, ContactPoint** list);
void CollideTriangleCapsule(Geom* tri, Geom* capsule, ContactPoint** list);
// The squared overlap of least-overlap axis (from the triangle towards the
// capsule) or -1.0 when apart; point: on the capsule's surface.
f32 TriangleCapsuleAxis(const TriangleGeom* tri, const CapsuleGeom* capsule, VuVec* point,
                        VuVec* axis);
void ProjectSegment(const VuVec& p, const VuVec& q, f32 r, const VuVec& axis, f32* min, f32* max);
void ProjectTriangle(const TriangleGeom* tri, const VuVec& axis, f32* min, f32* max);
bool OverlapIntervals(f32 capMax, f32 capMin, f32 triMax, f32 triMin, VuVec* axis, bool* flip,
                      f32* overlap);
// The edge that last separated a capsule from a triangle, per low five bits
// of the triangle's source word.
u8 TriangleCapsuleEdgeMemory(u32 source);

// Terrain: split into the triangles of the quads in the other shape's box.
constexpr int TERRAIN_CONTACT_QUADS = 500;
void CollideTerrainPrimitive(Geom* terrain, Geom* primitive, ContactPoint** list);
void CollideTerrainCompound(Geom* terrain, Geom* compound, ContactPoint** list);
void CollideTerrainQuads(KdTerrain* terrain, Geom* shape, const Array<s32>& quads,
                         ContactPoint** list);
