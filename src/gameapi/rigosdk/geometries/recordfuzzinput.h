#pragma once
// One input of the terrain and hull record fuzzer, shared by the fuzz target
// and the test that replays its corpus. Byte 0 picks the record kind (bit 0:
// hull) and whether an edge-flag or reference word follows the record (bit
// 1); the remaining bytes become an image in low memory with the record at
// its start. Pointer words are resolved as the scene loader does, as offsets
// from the image start (zero stays null), reduced so that some land just past
// the image. A record the check accepts is then built and queried.
#include <cstring>
#include <initializer_list>

#include "gameapi/rigosdk/geometries/convexmesh.h"
#include "gameapi/rigosdk/geometries/kdterrain.h"
#include "gameapi/rigosdk/geometries/trilistgeom.h"
#include "gameapi/rigosdk/toolkit/rigoheap.h"
#include "platform/os/oslowmem.h"
#include "vx2api/vxcore/vxasan.h"

constexpr size_t RIGO_FUZZ_IMAGE = 1 << 16;
constexpr size_t RIGO_FUZZ_HEAP = 4 << 20;

inline void RigoFuzzResolve(u8* image, size_t size, size_t at, bool keepNull = true) {
    u32 w;
    std::memcpy(&w, image + at, 4);
    if (!w && keepNull) return;
    u32 resolved = (u32)(uintptr_t)(image + w % (u32)(size + 64));
    std::memcpy(image + at, &resolved, 4);
}

inline bool RigoFuzzTerrain(u8* image, size_t size, bool edges) {
    static const size_t words[] = {0x14, 0x18, 0x1c, 0x20, 0x28, 0x2c};
    for (size_t at : words) RigoFuzzResolve(image, size, at);
    const u16* edgeFlags = nullptr;
    if (edges && size >= 0x34) {
        RigoFuzzResolve(image, size, 0x30, false);
        u32 w;
        std::memcpy(&w, image + 0x30, 4);
        edgeFlags = reinterpret_cast<const u16*>((uintptr_t)w);
    }
    const auto* r = reinterpret_cast<const KdTerrainRecord*>(image);
    if (!KdTerrainCheckRecord(r, edgeFlags, image, size)) return false;
    KdTerrain* t = new KdTerrain(r, edgeFlags);
    if (!t) return true;
    VuVec lo, hi;
    t->GetAABB(&lo, &hi);
    VuVec mid = lo.Add(hi).Scale(0.5f);
    for (u16 mask : {(u16)0, (u16)0x0004}) {
        KdTerrain::SetIgnoreFlags(mask);
        ArrayBuffer<s32, 64> quads;
        t->QueryQuads(lo, hi, &quads);
        TriangleGeom pool[8];
        TrianglePool p{0, 8, pool};
        t->GatherTrianglesAt(mid, &p);
        const VuVec dirs[3] = {VuVec(0, -1, 0), VuVec(0.6f, -0.8f, 0), VuVec(0, 0, 1)};
        for (const VuVec& d : dirs) {
            RigoRay ray{};
            VecAddScaled(&ray.origin, mid, d, -10.0f);
            ray.direction = d;
            ray.length = 20.0f;
            ray.fullLength = 20.0f;
            ray.radius = 0.5f;
            RigoRayHit h{};
            t->RayCast(ray, &h, RIGO_CAST_TWO_SIDED);
            t->SphereCast(ray, &h, 0);
        }
        VuVec out;
        t->ClosestPoint(mid, &out, 2.0f);
        TriangleListGeom list;
        t->GatherInBox(lo, mid, &list);
    }
    VuMtx m;
    VxMtxSetTranslation(&m, VxVecTemp(1, 2, 3));
    t->SetTransform(m);
    RigoRay ray{};
    ray.origin = mid.Add(VuVec(1, 12, 3));
    ray.direction = VuVec(0, -1, 0);
    ray.length = ray.fullLength = 30.0f;
    RigoRayHit h{};
    t->RayCast(ray, &h, 0);
    t->DebugDraw();
    delete t;
    return true;
}

inline bool RigoFuzzHull(u8* image, size_t size, bool withReference) {
    for (size_t at : {(size_t)0, (size_t)4, (size_t)8}) RigoFuzzResolve(image, size, at);
    const VuMtx* reference = nullptr;
    if (withReference && size >= 24) {
        RigoFuzzResolve(image, size, 20, false);
        u32 w;
        std::memcpy(&w, image + 20, 4);
        reference = reinterpret_cast<const VuMtx*>((uintptr_t)w);
    }
    const auto* r = reinterpret_cast<const ConvexMeshRecord*>(image);
    if (!ConvexMeshCheckRecord(r, reference, image, size)) return false;
    ConvexMesh* c = new ConvexMesh(r, reference);
    if (!c) return true;
    VuMtx m;
    VxMtxSetTranslation(&m, VxVecTemp(0, 1, 0));
    c->SetTransform(m);
    VuVec lo, hi, s;
    c->GetAABB(&lo, &hi);
    c->Support(&s, VuVec(1, 0.5f, 0.25f));
    ContactFeature f;
    c->GetFeature(VuVec(0, -1, 0), &f);
    RigoRay ray{};
    ray.origin = VuVec(0, 10, 0);
    ray.direction = VuVec(0, -1, 0);
    ray.length = ray.fullLength = 20.0f;
    ray.radius = 0.5f;
    RigoRayHit h{};
    c->SphereCast(ray, &h, 0);
    c->RayCast(ray, &h, 0);
    VuVec out;
    c->ClosestPoint(VuVec(0, 5, 0), &out, 0.0f);
    VuMtx inertia;
    c->ComputeInertia(2.0f, &inertia);
    c->GetCentreOfMass(&out);
    (void)c->GetVolume();
    c->DebugDraw();
    Geom* clone = c->Clone();
    delete clone;
    delete c;
    return true;
}

// Runs one input; true when its record passed the check.
inline bool RigoRecordFuzzRun(const u8* data, size_t size) {
    static u8* image = static_cast<u8*>(OsLowMemReserve(RIGO_FUZZ_IMAGE));
    static u8* heap = static_cast<u8*>(OsLowMemReserve(RIGO_FUZZ_HEAP));
    if (!image || !heap || size < 1) return false;
    size_t n = size - 1 < RIGO_FUZZ_IMAGE ? size - 1 : RIGO_FUZZ_IMAGE;
    // The image sits at the end of its block so a read past it is caught.
    u8* at = image + RIGO_FUZZ_IMAGE - ((n + 15) & ~(size_t)15);
    VX_UNPOISON(image, RIGO_FUZZ_IMAGE);
    std::memset(at, 0, (n + 15) & ~(size_t)15);
    std::memcpy(at, data + 1, n);
    VX_POISON(image, (size_t)(at - image));
    VX_UNPOISON(heap, RIGO_FUZZ_HEAP);
    static VxPtr32<u8> cursor, end;
    cursor = heap;
    end = heap + RIGO_FUZZ_HEAP;
    if (RigoHeapInit(&cursor, &end) != 0) return false;
    if (data[0] & 1) {
        return n >= sizeof(ConvexMeshRecord) && RigoFuzzHull(at, n, (data[0] & 2) != 0);
    }
    return n >= sizeof(KdTerrainRecord) && RigoFuzzTerrain(at, n, (data[0] & 2) != 0);
}
