#pragma once
// SphereGeom: a centre and a radius. GJK sees it as a point with the radius
// as its margin. The radius rides in the centre's w, so every copy of the
// centre as a whole vector carries it.
#include "gameapi/rigosdk/geometries/geom.h"

class SphereGeom final : public PrimitiveGeom {
public:
    explicit SphereGeom(f32 radius);
    ~SphereGeom() override;

    void SetTransform(const VuMtx& m) override;
    void GetTransform(VuMtx* out) const override;
    void GetAABB(VuVec* min, VuVec* max) const override;
    void DebugDraw() override;
    f32 ClosestPoint(const VuVec& p, VuVec* out, f32 limit) override;
    bool RayCast(const RigoRay& ray, RigoRayHit* hit, u32 flags) override;
    bool SphereCast(const RigoRay& ray, RigoRayHit* hit, u32 flags) override;
    void Inflate(f32 amount) override;
    Geom* Clone() const override;
    f32 GetVolume() const override;
    void ComputeInertia(f32 mass, VuMtx* out) const override;
    void GetFeature(const VuVec& direction, ContactFeature* out) const override;

    f32 GetMargin() const override { return centre.w; }
    void Support(VuVec* out, const VuVec& direction) const override;

    f32 GetRadius() const { return centre.w; }

    VuVec centre;  // w: the radius
};
