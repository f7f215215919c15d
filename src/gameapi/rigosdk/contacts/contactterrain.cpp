// The terrain hands the triangles of the quads in the other shape's box to
// the triangle generators, one temporary triangle at a time; a quad whose
// last two corners are one vertex is a single triangle.
#include "gameapi/rigosdk/agents/agent.h"
#include "gameapi/rigosdk/contacts/contactgen.h"
#include "gameapi/rigosdk/geometries/compoundgeom.h"
#include "gameapi/rigosdk/geometries/kdterrain.h"
#include "gameapi/rigosdk/geometries/trianglegeom.h"
#include "gameapi/rigosdk/toolkit/material.h"

namespace {

// The quads in the box, leaving out the surfaces the shape ignores.
void ListQuads(KdTerrain* terrain, Geom* shape, Array<s32>* quads) {
    VuVec mn, mx;
    shape->GetAABB(&mn, &mx);
    u16 saved = KdTerrain::GetIgnoreFlags();
    if (shape->userWord) {
        const Material* m = reinterpret_cast<const Material*>(shape->userWord);
        KdTerrain::SetIgnoreFlags((u16)(saved | m->surfaceFlags));
    }
    terrain->QueryQuads(mn, mx, quads);
    KdTerrain::SetIgnoreFlags(saved);
}

}  // namespace

void CollideTerrainQuads(KdTerrain* terrain, Geom* shape, const Array<s32>& quads,
                         ContactPoint** list) {
    ContactGenerator g = GetContactGenerator(GEOM_TRIANGLE, shape->shape);
    if (!g) return;
    for (s32 i = 0; i < quads.count; ++i) {
        s32 q = quads.data[i];
        u16 word = terrain->edgeFlags && (u32)q < terrain->quadCount ? terrain->edgeFlags[q] : 0;
        TriangleGeom tri;
        VuVec v[3];
        terrain->GetTriangle(q, 0, v);
        tri.Set(v[0], v[1], v[2], 0);
        tri.edgeFlags = (u8)(word & 0xFF);
        tri.source = (u32)q;
        g(&tri, shape, list);
        if (!terrain->IsTriangle(q)) {
            terrain->GetTriangle(q, 1, v);
            tri.Set(v[0], v[1], v[2], 0);
            tri.edgeFlags = (u8)(word >> 8);
            tri.source = (u32)q + TRIANGLE_SOURCE_SECOND;
            g(&tri, shape, list);
        }
    }
}

void CollideTerrainPrimitive(Geom* gt, Geom* shape, ContactPoint** list) {
    KdTerrain* terrain = static_cast<KdTerrain*>(gt);
    ArrayBuffer<s32, TERRAIN_CONTACT_QUADS> quads;
    ListQuads(terrain, shape, &quads);
    CollideTerrainQuads(terrain, shape, quads, list);
}

void CollideTerrainCompound(Geom* gt, Geom* gc, ContactPoint** list) {
    KdTerrain* terrain = static_cast<KdTerrain*>(gt);
    CompoundGeom* c = static_cast<CompoundGeom*>(gc);
    ArrayBuffer<s32, TERRAIN_CONTACT_QUADS> quads;
    ListQuads(terrain, c, &quads);
    for (s16 i = 0; i < c->count; ++i) CollideTerrainQuads(terrain, c->children[i], quads, list);
}
