#pragma once
// KdTerrain: the level's static collision mesh, a record of quads and
// triangles with a kd-tree of leaves over them, used in place from the
// loaded scene. The records below keep the converter's byte layout.
#include <cstddef>

#include "gameapi/rigosdk/geometries/trianglegeom.h"
#include "gameapi/rigosdk/toolkit/array.h"
#include "gameapi/rigosdk/toolkit/material.h"
#include "vx2api/vxcore/vxptr32.h"

struct KdTerrainVertex {
    f32 x, y, z;
};
static_assert(sizeof(KdTerrainVertex) == 12, "terrain vertex layout");

// c2 == c3 marks a triangle. bounds: six 2-bit selectors naming the corner
// that holds min x, min y, min z, max x, max y, max z.
struct KdTerrainQuad {
    u16 c[4];
    u16 bounds;
};
static_assert(sizeof(KdTerrainQuad) == 10, "terrain quad layout");

constexpr u8 KD_AXIS_LEAF = 3;

// The high child of node n is node n + 1; index is the low child of an
// inner node or the leaf number of a leaf node.
struct KdTerrainNode {
    f32 a;  // upper bound of the low child's range
    f32 b;  // lower bound of the high child's range
    u16 index;
    u8 axis;
    u8 unused;
};
static_assert(sizeof(KdTerrainNode) == 12, "terrain node layout");

struct KdTerrainLeaf {
    f32 min[3];
    u32 count;
    f32 max[3];
    u32 first;
};
static_assert(sizeof(KdTerrainLeaf) == 32, "terrain leaf layout");

struct KdTerrainMaterial {
    u8 surfaceType;
    u8 unused;
    u16 surfaceFlags;
};
static_assert(sizeof(KdTerrainMaterial) == 4, "terrain material layout");

constexpr u8 KD_TERRAIN_VERSION_MATERIALS = 4;
constexpr u8 KD_TERRAIN_VERSION_TOO_OLD = 3;

struct KdTerrainRecord {
    u8 version;
    u8 unused0[3];
    u16 vertexCount;
    u16 unused1;
    u16 keptCount;  // kept, never read
    u16 unused2;
    u32 quadCount;
    u16 leafCount;
    u16 unused3;
    VxPtr32<KdTerrainVertex> vertices;
    VxPtr32<KdTerrainQuad> quads;
    VxPtr32<KdTerrainNode> nodes;  // node 0 is the root
    VxPtr32<KdTerrainLeaf> leaves;
    u32 materialCount;  // versions 4 and up
    VxPtr32<KdTerrainMaterial> materials;
    VxPtr32<u8> materialIndex;  // one per quad
};
static_assert(sizeof(KdTerrainRecord) == 0x30, "terrain record layout");
static_assert(offsetof(KdTerrainRecord, quadCount) == 0x0c, "terrain record layout");
static_assert(offsetof(KdTerrainRecord, leafCount) == 0x10, "terrain record layout");
static_assert(offsetof(KdTerrainRecord, vertices) == 0x14, "terrain record layout");
static_assert(offsetof(KdTerrainRecord, materialCount) == 0x24, "terrain record layout");
static_assert(offsetof(KdTerrainRecord, materialIndex) == 0x2c, "terrain record layout");

// The walks hold at most depth + 1 nodes on their 255-entry stacks.
constexpr int KD_TERRAIN_MAX_DEPTH = 200;
constexpr int KD_TERRAIN_STACK = 256;
constexpr int KD_TERRAIN_GATHER_MAX = 500;
constexpr int KD_TERRAIN_MAX_MATERIALS = 256;  // reachable by a u8 index

// Whether a resolved record, its arrays and the optional edge-flag words
// (one per quad) lie inside the image [image, image + size) and every count,
// vertex, quad, leaf and node index stays inside them; the tree must be a
// tree no deeper than KD_TERRAIN_MAX_DEPTH. Refusals are warnings.
bool KdTerrainCheckRecord(const KdTerrainRecord* record, const u16* edgeFlags, const void* image,
                          size_t size);

class KdTerrain final : public Geom {
public:
    // A null record leaves an empty terrain. The record must have passed
    // KdTerrainCheckRecord.
    KdTerrain(const KdTerrainRecord* record, const u16* edgeFlags);
    ~KdTerrain() override;

    // The mask every terrain shares: quads whose surface flags share a bit
    // with it are left out of all triangle queries.
    static void SetIgnoreFlags(u16 mask);
    static u16 GetIgnoreFlags();

    // Appends the quads that may meet the world box.
    void QueryQuads(const VuVec& min, const VuVec& max, Array<s32>* quads) const;
    // A placement applied before the world transform.
    void SetOffset(const VuMtx* offset);
    // Triangle 0 (c2, c1, c0) or 1 (c0, c3, c2) of a quad in world space.
    void GetTriangle(s32 quad, int which, VuVec out[3]) const;
    bool IsTriangle(s32 quad) const;
    const Material* QuadMaterial(s32 quad) const;

    void SetTransform(const VuMtx& m) override;
    void GetTransform(VuMtx* out) const override;
    void GetAABB(VuVec* min, VuVec* max) const override;
    void DebugDraw() override;
    f32 ClosestPoint(const VuVec& p, VuVec* out, f32 limit) override;
    bool RayCast(const RigoRay& ray, RigoRayHit* hit, u32 flags) override;
    bool SphereCast(const RigoRay& ray, RigoRayHit* hit, u32 flags) override;
    void GatherTrianglesAt(const VuVec& p, TrianglePool* pool) override;
    void GatherInBox(const VuVec& min, const VuVec& max, TriangleListGeom* list) override;
    bool Sweep(Geom* other, const VuVec& motion, RigoRayHit* hit, f32 margin) override;
    Geom* Clone() const override;

    u32 quadCount = 0;
    u16 vertexCount = 0;
    u16 keptCount = 0;
    u16 leafCount = 0;
    u8 materialCount = 0;
    u8 version = 0;
    u8 transformed = 0;
    VuVec localMin;
    VuVec localMax;
    VuMtx world;
    VuMtx inverseRotation;
    const KdTerrainQuad* quads = nullptr;
    const KdTerrainNode* nodes = nullptr;
    const KdTerrainVertex* vertices = nullptr;
    u32 zero = 0;
    const KdTerrainLeaf* leaves = nullptr;
    const u16* edgeFlags = nullptr;
    Material* materials = nullptr;
    const u8* materialIndex = nullptr;
    const VuMtx* offset = nullptr;
    const KdTerrainRecord* record = nullptr;

private:
    bool Ignored(s32 quad) const;
    void QuadBox(s32 quad, VuVec* min, VuVec* max) const;
    void LocalTriangle(s32 quad, int which, VuVec out[3]) const;
    void WorldBoxToLocal(const VuVec& min, const VuVec& max, VuVec* lo, VuVec* hi) const;
    void ToLocal(const VuVec& p, VuVec* out) const;
    void BoxQuery(const VuVec& lo, const VuVec& hi, Array<s32>* quads) const;
    void Refresh();
};
