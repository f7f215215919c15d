#pragma once
// Geom: the base of every collision shape. Each kind fills the shared header
// in its own constructor; queries take and return world-space points, kept
// current by SetTransform. Primitives also carry the support interface that
// GJK reads, and a feature operation for contact generation.
#include <cstdint>

#include "gameapi/rigosdk/geometries/massprops.h"
#include "gameapi/rigosdk/ghk/gjk.h"
#include "gameapi/rigosdk/toolkit/rigoheap.h"
#include "gameapi/rigosdk/toolkit/rigoray.h"
#include "vx2api/vxmath/vxmtx.h"
#include "vx2api/vxmath/vxvec.h"

class Agent;
class RigidBody;
class TriangleListGeom;
struct TrianglePool;

enum GeomShape : u8 {
    GEOM_STATIC_WORLD = 0,
    GEOM_KD_TERRAIN = 1,
    GEOM_TRIANGLE = 2,
    GEOM_CONVEX_MESH = 3,
    GEOM_BOX = 4,
    GEOM_UNUSED = 5,
    GEOM_SPHERE = 6,
    GEOM_CAPSULE = 7,
    GEOM_COMPOUND = 8,
    GEOM_TRIANGLE_LIST = 9,
};
constexpr int GEOM_SHAPE_COUNT = 10;

// Header flag bits.
constexpr u8 GEOM_PRIMITIVE = 1;
constexpr u8 GEOM_CASTABLE = 2;
constexpr u8 GEOM_WORLD_CONTACTS = 4;
constexpr u8 GEOM_FAST = 8;
constexpr u8 GEOM_NO_EDGE_FIX = 16;
constexpr u8 GEOM_WORLD_TOI = 32;
constexpr u8 GEOM_FLAGS_BUILT = GEOM_CASTABLE | GEOM_WORLD_CONTACTS;

constexpr int GEOM_GROUP_COUNT = 16;
constexpr int CONTACT_FEATURE_MAX_VERTICES = 50;

// The kit's value of pi in its volume formulas.
constexpr f32 RIGO_PI = 3.141579f;

// The face, edge or point of a primitive that faces a direction.
struct ContactFeature {
    VuVec vertices[CONTACT_FEATURE_MAX_VERTICES];
    VuVec normal;
    VuVec witness;        // closest point, stored by the generators
    uintptr_t material;   // a copy of the geom's user word
    u16 edgeFlagsA;
    u16 edgeFlagsB;
    const void* source;
    s32 vertexCount;
    u8 side;
    f32 radius;
};

class Geom : public RigoHeapObject {
public:
    virtual ~Geom();
    virtual void SetTransform(const VuMtx& m);
    virtual void GetTransform(VuMtx* out) const;
    virtual void SetGroup(int group);
    virtual void GetAABB(VuVec* min, VuVec* max) const;
    virtual void DebugDraw();
    // Squared distance from p, and in out the nearest surface point.
    virtual f32 ClosestPoint(const VuVec& p, VuVec* out, f32 limit);
    virtual bool RayCast(const RigoRay& ray, RigoRayHit* hit, u32 flags);
    virtual bool SphereCast(const RigoRay& ray, RigoRayHit* hit, u32 flags);
    virtual void GatherTrianglesAt(const VuVec& p, TrianglePool* pool);
    virtual void GatherInBox(const VuVec& min, const VuVec& max, TriangleListGeom* list);
    // Moves other by motion against this geom; hit->distance holds the best
    // fraction so far and a contact counts only when it lowers it.
    virtual bool Sweep(Geom* other, const VuVec& motion, RigoRayHit* hit, f32 margin);
    virtual void Inflate(f32 amount);
    virtual Geom* Clone() const;
    virtual f32 GetVolume() const;
    virtual void SetMassProps(f32 mass, MassProps* out);
    virtual void GetCentreOfMass(VuVec* out) const;
    virtual void ComputeInertia(f32 mass, VuMtx* out) const;

    bool IsPrimitive() const { return (flags & GEOM_PRIMITIVE) != 0; }

    u8 flags = GEOM_FLAGS_BUILT;
    u8 shape = GEOM_UNUSED;
    s8 group = 0;
    u8 family = 0;
    RigidBody* owner = nullptr;
    uintptr_t userWord = 0;
    // The agents that name this geom, linked through the agents.
    Agent* agents = nullptr;
    s32 agentCount = 0;

protected:
    Geom() = default;
    Geom(const Geom&) = delete;
    Geom& operator=(const Geom&) = delete;
};

// The convex kinds: a geom with the support interface and a feature.
class PrimitiveGeom : public Geom, public SupportShape {
public:
    virtual void GetFeature(const VuVec& direction, ContactFeature* out) const = 0;
    // The GJK sweep every primitive shares.
    bool Sweep(Geom* other, const VuVec& motion, RigoRayHit* hit, f32 margin) override;

protected:
    PrimitiveGeom() { flags = GEOM_FLAGS_BUILT | GEOM_PRIMITIVE; }
};

// The primitive behind a geom, or null for the other kinds. Told by the
// shape code, which game code never changes (it does change flag bits).
inline bool GeomShapeIsPrimitive(u8 shape) {
    return shape == GEOM_TRIANGLE || shape == GEOM_CONVEX_MESH || shape == GEOM_BOX ||
           shape == GEOM_SPHERE || shape == GEOM_CAPSULE;
}
inline PrimitiveGeom* GeomAsPrimitive(Geom* g) {
    return g && GeomShapeIsPrimitive(g->shape) ? static_cast<PrimitiveGeom*>(g) : nullptr;
}
inline const SupportShape* GeomSupport(Geom* g) {
    PrimitiveGeom* p = GeomAsPrimitive(g);
    return p ? static_cast<const SupportShape*>(p) : nullptr;
}

// Whether two geoms may be paired, given the scene's answer for their groups.
bool GeomPairAllowed(const Geom& a, const Geom& b, bool groupsCollide);

// A size for a shape (radius, half length, half extent): a negative or
// non-finite value is refused with a warning and taken as 0.
f32 GeomCheckSize(f32 value);

// Always false: a switch for extra statistics output.
bool ReturnFalse();
