#pragma once
// CompoundGeom: one geom made of child geoms, each placed in the compound's
// frame by an optional local matrix that belongs to the caller. The compound
// owns its children.
#include "gameapi/rigosdk/geometries/geom.h"

class CompoundGeom final : public Geom {
public:
    explicit CompoundGeom(s16 capacity);
    ~CompoundGeom() override;

    // The child, or null (nothing added) for a null child or a full compound.
    Geom* AddChild(Geom* child, const VuMtx* local);

    void SetTransform(const VuMtx& m) override;
    void GetTransform(VuMtx* out) const override;
    void SetGroup(int group) override;
    void GetAABB(VuVec* min, VuVec* max) const override;
    void DebugDraw() override;
    f32 ClosestPoint(const VuVec& p, VuVec* out, f32 limit) override;
    bool RayCast(const RigoRay& ray, RigoRayHit* hit, u32 flags) override;
    bool SphereCast(const RigoRay& ray, RigoRayHit* hit, u32 flags) override;
    void GatherTrianglesAt(const VuVec& p, TrianglePool* pool) override;
    void GatherInBox(const VuVec& min, const VuVec& max, TriangleListGeom* list) override;
    bool Sweep(Geom* other, const VuVec& motion, RigoRayHit* hit, f32 margin) override;
    void Inflate(f32 amount) override;
    Geom* Clone() const override;
    f32 GetVolume() const override;
    void SetMassProps(f32 mass, MassProps* out) override;
    void GetCentreOfMass(VuVec* out) const override;
    void ComputeInertia(f32 mass, VuMtx* out) const override;

    VuMtx matrix;
    VuVec boundsMin;
    VuVec boundsMax;
    s16 count = 0;
    s16 capacity = 0;
    Geom** children = nullptr;
    const VuMtx** locals = nullptr;
};
