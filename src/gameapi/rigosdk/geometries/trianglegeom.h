#pragma once
// TriangleGeom: one triangle in world space. The terrain and the static
// world hand triangles out one by one (to the height probe's pool, to
// triangle lists and to contact generation); lists chain them through next.
// Also the decal builder that clips static triangles to a projection box,
// and the GJK-based closest point and ray cast that convex primitives share.
#include "gameapi/rigosdk/geometries/geom.h"

// Edge-flag bits: the three edges first->second, second->third and
// third->first shared with a neighbour; bits 3 to 5 go on to features.
constexpr u8 TRIANGLE_EDGE_INTERNAL_MASK = 0x07;
constexpr u8 TRIANGLE_EDGE_FEATURE_MASK = 0x38;
constexpr u32 TRIANGLE_SOURCE_SECOND = 0x20000;  // second triangle of a quad

class TriangleGeom final : public PrimitiveGeom {
public:
    TriangleGeom();
    ~TriangleGeom() override;

    // (second - first) x (third - first), not unit length.
    void GetNormal(VuVec* out) const;
    // The other fields keep their values.
    void Set(const VuVec& a, const VuVec& b, const VuVec& c, uintptr_t user);
    // The nearest point of the triangle to p; returns the squared distance.
    f32 ClosestPoint(const VuVec& p, VuVec* out) const;
    // Between ray.minDistance and ray.fullLength; flag 4 lets a triangle be
    // hit from its back only in the sense that its normal may face the ray.
    bool RayTest(const RigoRay& ray, RigoRayHit* hit, u32 flags) const;
    // Turns a contact normal that would push across an internal edge into
    // the face normal (its negative unless facing).
    void FixEdgeNormal(VuVec* normal, bool facing) const;

    void GetAABB(VuVec* min, VuVec* max) const override;
    void DebugDraw() override;
    f32 ClosestPoint(const VuVec& p, VuVec* out, f32 limit) override;
    bool RayCast(const RigoRay& ray, RigoRayHit* hit, u32 flags) override;
    bool SphereCast(const RigoRay& ray, RigoRayHit* hit, u32 flags) override;
    void GetFeature(const VuVec& direction, ContactFeature* out) const override;

    f32 GetMargin() const override { return 0.0f; }
    void Support(VuVec* out, const VuVec& direction) const override;

    u8 edgeFlags = 0;
    u32 source = 0;
    TriangleGeom* next = nullptr;
    VuVec v[3];
};

// What GatherTrianglesAt fills: count entries of the caller's array.
struct TrianglePool {
    s32 count;
    s32 capacity;
    TriangleGeom* triangles;
};

// The GJK forms that every primitive without its own closest point or ray
// cast shares.
f32 GeomConvexClosestPoint(const PrimitiveGeom& g, const VuVec& p, VuVec* out);
bool GeomConvexRayCast(const PrimitiveGeom& g, const RigoRay& ray, RigoRayHit* hit, u32 flags);

constexpr int DECAL_MAX_VERTICES = 128;
constexpr int DECAL_MAX_POLYGONS = 48;

// The polygons a decal covers, one after the other.
struct DecalPolygons {
    VuVec vertices[DECAL_MAX_VERTICES];
    VuVec normals[DECAL_MAX_POLYGONS];
    u8 surfaceTypes[DECAL_MAX_POLYGONS];
    u16 surfaceFlags[DECAL_MAX_POLYGONS];
    s32 vertexCounts[DECAL_MAX_POLYGONS];
    s32 polygonCount;
    s32 vertexCount;

    void ComputeNormals();
};

// Clips the triangles of geom (the static world) under the projection box of
// d: rows 0 and 1 span the box sideways, row 2 its depth, row 3 the origin.
void RigoBuildDecal(const VuMtx& d, DecalPolygons* out, Geom* geom);
