/*
 * Collides a body's geom with the static world by gathering the triangles around it into a cached
 * list and testing them one by one. Collide and TimeOfImpact both refresh that list first; one
 * appends contacts, the other keeps the earliest hit. Unless keepCache is set, both release it
 * when done.
 */
#include "gameapi/rigosdk/agents/staticworldagent.h"

#include "gameapi/rigosdk/geometries/kdterrain.h"
#include "gameapi/rigosdk/geometries/trilistgeom.h"
#include "gameapi/rigosdk/toolkit/material.h"

namespace {
// How much the time-of-impact query shrinks the moving geom beyond the slop.
constexpr f32 kToiSkin = 0.011f;
}

StaticWorldAgent::~StaticWorldAgent() { ReleaseCache(); }

// The null pointer makes the next RefreshCache build a new list, so releasing twice does no harm.
void StaticWorldAgent::ReleaseCache() {
    delete cache;
    cache = nullptr;
}

bool StaticWorldAgent::RefreshCache(const VuVec* reach) {
    if (!cache) {
        cache = new TriangleListGeom();
        if (!cache) return false;
        cacheMin = VuVec(1.0f, 1.0f, 1.0f);
        cacheMax = VuVec(-1.0f, -1.0f, -1.0f);  // inverted: the first use gathers
    }
    VuVec mn, mx;
    geomB->GetAABB(&mn, &mx);
    if (reach) {
        f32* lo[3] = {&mn.x, &mn.y, &mn.z};
        f32* hi[3] = {&mx.x, &mx.y, &mx.z};
        const f32 r[3] = {reach->x, reach->y, reach->z};
        // Only the side moved towards grows: a reach of -3 turns 0..1 into -3..1.
        for (int i = 0; i < 3; ++i) *(r[i] < 0.0f ? lo[i] : hi[i]) += r[i];
    }
    if (!keepCache) {
        cacheMin = mn;
        cacheMax = mx;
    } else {
        // Strict on all six sides, so a box that touches the cached one gathers again.
        bool inside = mn.x > cacheMin.x && mn.y > cacheMin.y && mn.z > cacheMin.z &&
                      mx.x < cacheMax.x && mx.y < cacheMax.y && mx.z < cacheMax.z;
        if (inside) return true;
        const VuVec grow(STATIC_CACHE_MARGIN, STATIC_CACHE_MARGIN, STATIC_CACHE_MARGIN);
        cacheMin = mn.Sub(grow);
        cacheMax = mx.Add(grow);
    }
    u16 saved = KdTerrain::GetIgnoreFlags();
    if (geomB->userWord) {
        const Material* m = reinterpret_cast<const Material*>(geomB->userWord);
        // The ignore flags are shared by all terrain queries, so they are widened for this gather
        // only and restored after it.
        KdTerrain::SetIgnoreFlags((u16)(saved | m->surfaceFlags));
    }
    cache->DeleteTriangles();
    cache->ClearGeomLinks();
    geomA->GatherInBox(cacheMin, cacheMax, cache);
    KdTerrain::SetIgnoreFlags(saved);
    return true;
}

void StaticWorldAgent::Collide(ContactPoint** list) {
    ContactGenerator g = GetContactGenerator(GEOM_TRIANGLE, geomB->shape);
    if (!g) return;
    if (!RefreshCache()) return;
    for (TriangleGeom* t = cache->triangles; t; t = t->next) g(t, geomB, list);
    if (!keepCache) ReleaseCache();
}

bool StaticWorldAgent::TimeOfImpact(const VuVec& motionA, const VuVec& motionB, f32* fraction) {
    if (!(geomB->flags & GEOM_WORLD_TOI) || !geomB->IsPrimitive()) return false;
    const SupportShape* b = GeomSupport(geomB);
    // The triangles along the whole motion, not only around the start.
    const VuVec reach = motionB.Sub(motionA);
    if (!b || !RefreshCache(&reach)) return false;
    const f32 shrink = RigoGetContactSlop() + kToiSkin;
    geomB->Inflate(-shrink);
    bool hit = false;
    for (TriangleGeom* t = cache->triangles; t; t = t->next) {
        f32 f = 1.0f;
        VuVec normal;
        // A hit at 0 is passed over, and fraction only ever shrinks: from 1, hits at 0.6, 0.4 and
        // 0.5 leave 0.4.
        if (GjkTimeOfImpact(t, b, motionA, motionB, &normal, &f) && f < *fraction && f > 0.0f) {
            *fraction = f;
            hit = true;
        }
    }
    // Undoes the shrink above; a return between the two would leave the geom small.
    geomB->Inflate(shrink);
    if (!keepCache) ReleaseCache();
    return hit;
}
