#pragma once
// ConvexMesh: a convex hull of vertices and polygonal faces that stays in
// the converted scene; the geom computes the face planes and the half
// extents and keeps its world transform.
#include <cstddef>

#include "gameapi/rigosdk/geometries/trianglegeom.h"
#include "vx2api/vxcore/vxptr32.h"

// A hull vertex as the converter writes it: four floats, w not read.
struct ConvexMeshVertex {
    f32 x, y, z, w;
};
static_assert(sizeof(ConvexMeshVertex) == 16, "hull vertex layout");

struct ConvexMeshFace {
    u16 count;
    u16 first;  // position of the face's first index
};
static_assert(sizeof(ConvexMeshFace) == 4, "hull face layout");

struct ConvexMeshRecord {
    VxPtr32<ConvexMeshVertex> vertices;
    VxPtr32<ConvexMeshFace> faces;
    VxPtr32<u16> indices;
    u16 faceCount;
    u16 vertexCount;
    u16 thirdCount;  // carried, never used
    u16 unused;
};
static_assert(sizeof(ConvexMeshRecord) == 20, "hull record layout");
static_assert(offsetof(ConvexMeshRecord, faceCount) == 12, "hull record layout");

constexpr int CONVEX_FACE_MIN_VERTICES = 3;

// Whether a resolved hull record, its arrays and its reference matrix (or
// null) lie inside the image [image, image + size): at least one vertex and
// one face, faces of 3 to 50 vertices whose indices stay in the index run
// and name real vertices. Refusals are warnings.
bool ConvexMeshCheckRecord(const ConvexMeshRecord* record, const VuMtx* reference,
                           const void* image, size_t size);

class ConvexMesh final : public PrimitiveGeom {
public:
    // The record must have passed ConvexMeshCheckRecord.
    ConvexMesh(const ConvexMeshRecord* record, const VuMtx* reference);
    ~ConvexMesh() override;

    void Init(u16 vertexCount, ConvexMeshVertex* vertices, u16 faceCount,
              const ConvexMeshFace* faces, const u16* indices, u16 thirdCount);
    void SetLocalOffset(const VuMtx* m);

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
    void GetCentreOfMass(VuVec* out) const override;
    void ComputeInertia(f32 mass, VuMtx* out) const override;
    void GetFeature(const VuVec& direction, ContactFeature* out) const override;
    virtual void SetReference(const VuMtx* m);

    f32 GetMargin() const override { return 0.0f; }
    void Support(VuVec* out, const VuVec& direction) const override;

    VuMtx world;
    VuMtx worldInverse;
    VuVec halfExtents;
    const VuMtx* reference = nullptr;
    const VuMtx* localOffset = nullptr;
    u16 faceCount = 0;
    u16 vertexCount = 0;
    u16 planeCount = 0;
    u16 thirdCount = 0;
    ConvexMeshVertex* vertices = nullptr;
    VuVec* planes = nullptr;
    const ConvexMeshFace* faces = nullptr;
    const u16* indices = nullptr;
    u8 sharedData = 0;

private:
    ConvexMesh() = default;
    VuVec LocalVertex(int i) const;
    VuVec WorldVertex(int i) const;
    void ComputeHalfExtents();
    void ComputePlanes();
};
