// The collision world and its height probe.
//
// One geom pointer names the world that game code probes directly (the
// level's static world while a level runs, null otherwise; code that swaps
// worlds for a moment puts the previous one back). The probe drops a
// vertical line through the point into the world's triangles, which it
// gathers into a buffer of 100 built once, and prefers the lowest surface a
// little above the point (within the reach) to the highest one under it, so
// a point that sank just below a floor still finds it. Surfaces whose
// material has surface flags never count. Everything here is program-wide,
// main thread only and not re-entrant.
#include "gameapi/rigosdk/geometries/collisionworld.h"

#include <cmath>

#include "gameapi/rigosdk/geometries/kdterrain.h"
#include "gameapi/rigosdk/geometries/trianglegeom.h"
#include "gameapi/rigosdk/toolkit/material.h"

namespace {

constexpr f32 kFar = 3.4028235e38f;

Geom* g_world = nullptr;
RigoRayHit g_hit;
VuVec g_probeNormal(0.0f, 1.0f, 0.0f);
f32 g_probeHeight = COLLISION_NO_HEIGHT;
TriangleGeom g_probeTriangles[COLLISION_PROBE_TRIANGLES];

bool Flagged(const TriangleGeom& t) {
    const Material* m = reinterpret_cast<const Material*>(t.userWord);
    return m && m->surfaceFlags != 0;
}

}  // namespace

void CollisionSetWorld(Geom* world) { g_world = world; }
Geom* CollisionGetWorld() { return g_world; }
const VuVec& CollisionProbeNormal() { return g_probeNormal; }

f32 CollisionProbeHeight(const VuVec& p, u32, f32 reach, u32 ignoreMask) {
    f32 height = COLLISION_NO_HEIGHT;
    VuVec normal(0.0f, 1.0f, 0.0f);
    if (g_world) {
        TrianglePool pool{0, COLLISION_PROBE_TRIANGLES, g_probeTriangles};
        const u32 mask = ignoreMask ? ignoreMask : 0xFFFFu;
        const u16 saved = KdTerrain::GetIgnoreFlags();
        KdTerrain::SetIgnoreFlags((u16)(mask & 0xFFFFu));
        g_world->GatherTrianglesAt(VuVec(p.x, p.y, p.z), &pool);
        KdTerrain::SetIgnoreFlags(saved);

        f32 above = COLLISION_NO_HEIGHT, below = -COLLISION_NO_HEIGHT;
        VuVec aboveN, belowN;
        bool haveAbove = false, haveBelow = false;
        const RigoRay line{VuVec(p.x, 0.0f, p.z), VuVec(0.0f, -1.0f, 0.0f), kFar, -kFar, kFar, 0.0f};
        for (s32 i = pool.count - 1; i >= 0; --i) {
            const TriangleGeom& t = pool.triangles[i];
            VuVec n;
            t.GetNormal(&n);
            if (n.y <= 0.0f) continue;
            RigoRayHit hit{};
            if (!t.RayTest(line, &hit, RIGO_CAST_TWO_SIDED)) continue;
            if (Flagged(t)) continue;
            const f32 h = hit.point.y;
            if (h <= p.y) {
                if (h > below) below = h, belowN = n, haveBelow = true;
            } else if (h < above || (h == above && haveAbove && n.y < aboveN.y)) {
                above = h, aboveN = n, haveAbove = true;
            }
        }
        if (haveAbove && above < COLLISION_NO_HEIGHT && above < p.y + reach) {
            height = above;
            normal = aboveN;
        } else if (haveBelow && below > -COLLISION_NO_HEIGHT) {
            height = below;
            normal = belowN;
        }
    }
    g_probeNormal = normal;
    g_probeHeight = height;
    return height;
}

RigoRayHit* CollisionGetHit() { return &g_hit; }

f32 CollisionHitClearance() {
    const f32 d = g_hit.distance;
    return (d >= 0.0f || std::isnan(d)) ? d : 0.0f;
}

f32 CollisionHitPenetration() {
    const f32 d = g_hit.distance;
    return d < 0.0f ? d : 0.0f;
}

u32 CollisionHitMaterialId() {
    const Material* m = reinterpret_cast<const Material*>(g_hit.wordB);
    return m ? (m->materialId & 0xFFFFu) : 0u;
}

void CollisionReflect(const VuVec& n, const VuVec& v, VuVec* out) {
    const f32 d = 2.0f * (n.x * v.x + n.y * v.y + n.z * v.z);
    out->x = v.x - d * n.x;
    out->y = v.y - d * n.y;
    out->z = v.z - d * n.z;
}
