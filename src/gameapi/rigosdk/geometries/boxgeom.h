#pragma once
// BoxGeom: an oriented box of three half extents placed by a world matrix.
// The fourth entries of the matrix's rows 0 to 2 cache the half extents of
// the box's world bounding box.
#include "gameapi/rigosdk/geometries/geom.h"

class BoxGeom final : public PrimitiveGeom {
public:
    BoxGeom(f32 hx, f32 hy, f32 hz);
    ~BoxGeom() override;

    void GetHalfExtents(f32 out[3]) const;
    // The cached bounds keep the old size until the next SetTransform.
    void SetHalfExtents(f32 hx, f32 hy, f32 hz);

    void SetTransform(const VuMtx& m) override;
    void GetTransform(VuMtx* out) const override;
    void GetAABB(VuVec* min, VuVec* max) const override;
    void DebugDraw() override;
    f32 ClosestPoint(const VuVec& p, VuVec* out, f32 limit) override;
    bool RayCast(const RigoRay& ray, RigoRayHit* hit, u32 flags) override;
    bool SphereCast(const RigoRay& ray, RigoRayHit* hit, u32 flags) override;
    // A box of the static world: its faces' triangles that may meet the box.
    void GatherInBox(const VuVec& min, const VuVec& max, TriangleListGeom* list) override;
    void Inflate(f32 amount) override;
    Geom* Clone() const override;
    f32 GetVolume() const override;
    void ComputeInertia(f32 mass, VuMtx* out) const override;
    void GetFeature(const VuVec& direction, ContactFeature* out) const override;

    f32 GetMargin() const override { return 0.0f; }
    void Support(VuVec* out, const VuVec& direction) const override;

    f32 half[3];
    VuMtx matrix;
};
