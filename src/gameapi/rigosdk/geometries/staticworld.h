#pragma once
// StaticWorld: everything in a scene that never moves, kept as the leaves of
// a tree of boxes that grows by insertion only. Queries walk the tree and
// hand on to the leaf geoms.
#include "gameapi/rigosdk/geometries/trilistgeom.h"

struct StaticWorldNode {
    VuVec min;
    VuVec max;
    Geom* geom;  // null for inner nodes and emptied leaves
    StaticWorldNode* parent;
    StaticWorldNode* child0;
    StaticWorldNode* child1;

    // The box of the present children.
    void Refit();
    // The volume of the box around this node's box and other's.
    f32 UnionVolume(const StaticWorldNode& other) const;
};

constexpr int STATIC_WORLD_STACK = 256;
constexpr int STATIC_WORLD_SIBLING_STACK = 512;

class StaticWorld final : public Geom {
public:
    StaticWorld();
    ~StaticWorld() override;

    // The geom's new leaf, or null when the kit heap is full.
    StaticWorldNode* AddGeom(Geom* geom);
    // Empties the leaf; its box and place in the tree stay.
    void RemoveGeom(StaticWorldNode* leaf);
    // Links every geom whose leaf box meets the box into list.
    void GatherGeoms(const VuVec& min, const VuVec& max, TriangleListGeom* list);
    StaticWorldNode* FindSibling(const StaticWorldNode* leaf) const;

    void DebugDraw() override;
    bool RayCast(const RigoRay& ray, RigoRayHit* hit, u32 flags) override;
    bool SphereCast(const RigoRay& ray, RigoRayHit* hit, u32 flags) override;
    void GatherTrianglesAt(const VuVec& p, TrianglePool* pool) override;
    void GatherInBox(const VuVec& min, const VuVec& max, TriangleListGeom* list) override;
    bool Sweep(Geom* other, const VuVec& motion, RigoRayHit* hit, f32 margin) override;

    s32 count = 0;
    StaticWorldNode* root = nullptr;
};
