#pragma once
// TriangleListGeom: the temporary container that box gathering fills. It
// owns the triangles chained into it and links (without owning) the geoms a
// static world found in a box; casts and sweeps then run over the set.
#include "gameapi/rigosdk/geometries/trianglegeom.h"

struct GeomLink {
    GeomLink* next;
    Geom* geom;
};

class TriangleListGeom final : public Geom {
public:
    TriangleListGeom();
    ~TriangleListGeom() override;

    // Pushes a link to geom at the head of the links; false when the kit
    // heap has no block for it.
    bool AddGeom(Geom* geom);
    void ClearGeomLinks();
    // Pushes t at the head of the owned chain.
    void AddTriangle(TriangleGeom* t);
    // Deletes every owned triangle.
    void DeleteTriangles();

    void DebugDraw() override;
    bool RayCast(const RigoRay& ray, RigoRayHit* hit, u32 flags) override;
    bool SphereCast(const RigoRay& ray, RigoRayHit* hit, u32 flags) override;
    void GatherInBox(const VuVec& min, const VuVec& max, TriangleListGeom* list) override;
    bool Sweep(Geom* other, const VuVec& motion, RigoRayHit* hit, f32 margin) override;

    VuVec boxMin;
    VuVec boxMax;
    TriangleGeom* triangles = nullptr;
    GeomLink* links = nullptr;
};
