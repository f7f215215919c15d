#pragma once
// StaticWorldAgent: pairs a body's geom (geom B) with the scene's static
// world (geom A) through a cache of the static triangles around the geom.
// With the keep-cache flag clear the cache is gathered for each use and
// dropped after it; with it set, the cache covers a box grown by 2.0 and is
// gathered again only when the geom leaves that box.
#include "gameapi/rigosdk/agents/agent.h"

class TriangleListGeom;

constexpr f32 STATIC_CACHE_MARGIN = 2.0f;

class StaticWorldAgent final : public Agent {
public:
    StaticWorldAgent(Geom* staticWorld, Geom* geom) : Agent(staticWorld, geom) {}
    ~StaticWorldAgent() override;
    void IslandAsleep() override { ReleaseCache(); }
    void Collide(ContactPoint** list) override;
    bool TimeOfImpact(const VuVec& motionA, const VuVec& motionB, f32* fraction) override;

    // False when the kit heap had no room for the cache. With reach, the
    // box is stretched along it (the time-of-impact query's motion).
    bool RefreshCache(const VuVec* reach = nullptr);
    void ReleaseCache();

    u8 keepCache = 0;
    TriangleListGeom* cache = nullptr;
    VuVec cacheMin;
    VuVec cacheMax;
};
