// Triangle list geom. Queries over big static shapes gather what lies in a
// box into one of these and then cast against the set: owned triangles
// first, then the linked geoms. A sphere that meets an owned triangle takes
// that hit without asking the linked geoms; that is how the caches behave.
#include "gameapi/rigosdk/geometries/trilistgeom.h"

#include "vx2api/vxmath/vxscalar.h"

// The box starts inside out, with min above max on each axis, which marks it as empty.
TriangleListGeom::TriangleListGeom()
    : boxMin(VX_FLT_MAX, VX_FLT_MAX, VX_FLT_MAX), boxMax(-VX_FLT_MAX, -VX_FLT_MAX, -VX_FLT_MAX) {
    shape = GEOM_TRIANGLE_LIST;
    flags = GEOM_FLAGS_BUILT;
}

// Triangles are owned and deleted here; of the links just the blocks are freed, and the geoms they
// point to live on.
TriangleListGeom::~TriangleListGeom() {
    DeleteTriangles();
    ClearGeomLinks();
}

bool TriangleListGeom::AddGeom(Geom* geom) {
    // The block comes from the kit heap without a constructor call, so both fields must be set by
    // hand, and it has to go back through RigoHeapFree with the same size.
    GeomLink* l = static_cast<GeomLink*>(RigoHeapAlloc(sizeof(GeomLink)));
    if (!l) return false;
    l->geom = geom;
    l->next = links;
    links = l;
    return true;
}

void TriangleListGeom::ClearGeomLinks() {
    while (GeomLink* l = links) {
        links = l->next;
        RigoHeapFree(l, sizeof(GeomLink));
    }
}

void TriangleListGeom::AddTriangle(TriangleGeom* t) {
    if (!t) return;
    // The chain runs through the triangle's own next field, so a triangle can be in one list at a
    // time.
    t->next = triangles;
    triangles = t;
}

void TriangleListGeom::DeleteTriangles() {
    while (TriangleGeom* t = triangles) {
        triangles = t->next;
        delete t;
    }
}

void TriangleListGeom::DebugDraw() {
    for (GeomLink* l = links; l; l = l->next) {
        if (l->geom) l->geom->DebugDraw();
    }
    for (TriangleGeom* t = triangles; t; t = t->next) t->DebugDraw();
}

bool TriangleListGeom::RayCast(const RigoRay& ray, RigoRayHit* hit, u32 flags) {
    hit->distance = ray.length;
    for (TriangleGeom* t = triangles; t; t = t->next) {
        // Each test works on a copy, so a failed or farther one leaves the best hit untouched.
        RigoRayHit h = *hit;
        if (t->RayTest(ray, &h, flags) && h.distance < hit->distance) {
            hit->distance = h.distance;
            hit->point = h.point;
            hit->normal = h.normal;
            hit->wordB = t->userWord;
        }
    }
    for (GeomLink* l = links; l; l = l->next) {
        if (!l->geom) continue;
        RigoRayHit h = *hit;
        if (l->geom->RayCast(ray, &h, flags) && h.distance < hit->distance) *hit = h;
    }
    // The distance began at ray.length and needs a strictly nearer hit to change, so contact at
    // exactly the full length counts as a miss.
    return hit->distance < ray.length;
}

bool TriangleListGeom::SphereCast(const RigoRay& ray, RigoRayHit* hit, u32 flags) {
    hit->distance = ray.length;
    hit->wordB = 0;
    TriangleGeom* best = nullptr;
    for (TriangleGeom* t = triangles; t; t = t->next) {
        RigoRayHit h = *hit;
        // With <= the last of several equal hits wins, unlike in RayCast, and contact at exactly
        // ray.length counts.
        if (t->SphereCast(ray, &h, flags) && h.distance <= hit->distance) {
            hit->distance = h.distance;
            hit->wordB = t->userWord;
            best = t;
        }
    }
    if (best) {
        // Point and normal are worked out once, for the winner. A cast from z = 1 down to the
        // plane z = 0 with radius 0.25 has distance 0.75, which puts the centre at z = 0.25 and
        // the normal at +z.
        VuVec centre;
        VecAddScaled(&centre, ray.origin, ray.direction, hit->distance);
        best->ClosestPoint(centre, &hit->point);
        VuVec away = centre.Sub(hit->point);
        VxVecNormalise(&hit->normal, &away);
        hit->normal.w = 1.0f;
        return true;
    }
    bool got = false;
    for (GeomLink* l = links; l; l = l->next) {
        if (!l->geom) continue;
        RigoRayHit h = *hit;
        if (l->geom->SphereCast(ray, &h, flags) && h.distance <= hit->distance) {
            *hit = h;
            got = true;
        }
    }
    return got;
}

void TriangleListGeom::GatherInBox(const VuVec& min, const VuVec& max, TriangleListGeom* list) {
    for (GeomLink* l = links; l; l = l->next) {
        if (l->geom) l->geom->GatherInBox(min, max, list);
    }
}

bool TriangleListGeom::Sweep(Geom* other, const VuVec& motion, RigoRayHit* hit, f32 margin) {
    // The caller's distance is kept because the loop overwrites it; true means that this call
    // improved on it. Linked geoms are not swept.
    const f32 limit = hit->distance;
    for (TriangleGeom* t = triangles; t; t = t->next) {
        RigoRayHit h = *hit;
        if (t->Sweep(other, motion, &h, margin) && h.distance < hit->distance) {
            *hit = h;
            hit->wordB = t->userWord;
        }
    }
    return hit->distance < limit;
}
