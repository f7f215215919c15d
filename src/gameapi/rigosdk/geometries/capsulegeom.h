#pragma once
// CapsuleGeom: a segment along the local Y axis and a radius around it. It
// keeps no matrix: SetTransform turns the matrix into the two world end
// points, and every query works on those.
#include "gameapi/rigosdk/geometries/geom.h"

class CapsuleGeom final : public PrimitiveGeom {
public:
    CapsuleGeom(f32 radius, f32 halfLength);
    ~CapsuleGeom() override;

    void SetTransform(const VuMtx& m) override;
    // Rebuilt from the end points: the turn about the axis is not kept.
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

    f32 GetMargin() const override { return radius; }
    void Support(VuVec* out, const VuVec& direction) const override;

    VuVec EndA() const { return VuVec::FromVxVec(endA); }
    VuVec EndB() const { return VuVec::FromVxVec(endB); }

    VxVec endA;      // centre + half length along local Y
    f32 radius;
    VxVec endB;      // centre - half length along local Y
    f32 halfLength;

private:
    bool EndTest(const VxVec& end, const RigoRay& ray, RigoRayHit* hit, u32 flags) const;
};
